#pragma once

#include <QString>

namespace testsupport {

// The root of the source tree, for tests that read the code itself.
QString sourceDir();

} // namespace testsupport

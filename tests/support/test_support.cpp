#include "support/test_support.h"

namespace testsupport {

QString sourceDir()
{
    return QStringLiteral(ORVELA_SOURCE_DIR);
}

} // namespace testsupport

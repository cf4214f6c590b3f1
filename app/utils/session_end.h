#pragma once

#include <exception>

// Whether the failure is the end of the session. The sign-in page is what the user
// then sees; a toast naming the failed action would only repeat it.
bool sessionEnd(const std::exception &failure);
bool sessionEnd(const std::exception_ptr &failure);

#pragma once

#include <string>
#include <vector>

namespace orvela::host {

// UTF-16 to UTF-8; a null pointer or text that is not valid UTF-16 gives an
// empty string rather than a half-converted one.
std::string WideToUtf8(const wchar_t *utf16);

// Splits a command line by the Windows rules and returns every argument after
// the program's own name as UTF-8, in order; empty when it cannot be split.
std::vector<std::string> SplitCommandLineArguments(const wchar_t *commandLine);

// The arguments this process was started with, program name excluded.
std::vector<std::string> ReadCommandLineArguments();

} // namespace orvela::host

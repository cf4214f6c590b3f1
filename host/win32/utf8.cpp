/*
 * Turns the UTF-16 text that Windows supplies into UTF-8 strings, both for single texts and for a
 * whole command line.
 */
#include "utf8.h"

#include <windows.h>
#include <shellapi.h>

namespace orvela::host {

std::string WideToUtf8(const wchar_t *utf16)
{
    if (utf16 == nullptr)
        return {};
    // -1: the input is terminated, so the length reported includes the terminator.
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1,
                                             nullptr, 0, nullptr, nullptr);
    // 0 means the conversion failed and 1 means the terminator alone.
    if (length <= 1)
        return {};
    std::string utf8(static_cast<size_t>(length - 1), '\0');
    // For "abc" length is 4 and the string holds 3; the fourth byte written is a zero over the
    // string's own terminator.
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1,
                                                utf8.data(), length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

std::vector<std::string> SplitCommandLineArguments(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **argv = ::CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr)
        return arguments;
    // An argument that cannot be converted stays as an empty string, so later ones keep their
    // positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::vector<std::string> ReadCommandLineArguments()
{
    return SplitCommandLineArguments(::GetCommandLineW());
}

} // namespace orvela::host

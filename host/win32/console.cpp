#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace orvela::host {

void AttachDebugConsole()
{
    if (::AllocConsole() == 0)
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    // The engine would re-synchronise its own output streams here; the stand-in
    // engine writes through the C streams, which are already redirected.
}

void PrepareConsole()
{
    const bool attached = ::AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (ShouldOpenDebugConsole(attached, ::IsDebuggerPresent() != 0))
        AttachDebugConsole();
}

} // namespace orvela::host

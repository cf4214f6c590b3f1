#pragma once

namespace orvela::host {

// A console is opened only when nothing else shows the output: started from a
// console the parent's is reused, and a plain start from the desktop stays
// silent. Under a debugger without a parent console the output would be lost.
constexpr bool ShouldOpenDebugConsole(bool attachedToParentConsole, bool debuggerPresent)
{
    return !attachedToParentConsole && debuggerPresent;
}

// Opens a console and points the standard output and error at it.
void AttachDebugConsole();

// Attaches to the parent's console, or opens one under a debugger.
void PrepareConsole();

} // namespace orvela::host

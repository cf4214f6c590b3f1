#pragma once

// What every program that runs the app asks for once its QApplication exists: the
// application's name and version, service text shown as plain text in every label,
// containers named for assistive tools, the input guard and keyboard access. The
// libraries register the hooks at start-up as well, but a static build may drop that
// registration, so a program's `main` asks for them itself.
namespace ProgramStart {

// First thing in `main`, before the QApplication: lets go of the loader's relocation table
// and starts fontconfig on a thread of its own (see FreedMemory and FontWarmUp).
void beforeApplication();

void prepare();

} // namespace ProgramStart

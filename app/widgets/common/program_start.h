#pragma once

// What every program that runs the app asks for once its QApplication exists: the
// application's name and version, service text shown as plain text in every label,
// containers named for assistive tools, the input guard and keyboard access. The
// libraries register the hooks at start-up as well, but a static build may drop that
// registration, so a program's `main` asks for them itself.
namespace ProgramStart {

void prepare();

} // namespace ProgramStart

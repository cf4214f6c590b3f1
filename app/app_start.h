#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

// Start-up pieces that need no window: the guard for errors nothing else catches and
// the installed version.
namespace AppStart {

// The line sink of the guards (debug output unless a test captures it).
using LogSink = std::function<void(const QString &line)>;
void setLogSink(LogSink sink);

// "[Uncaught] <error>\n<where>": an error that escaped asynchronous work. The process
// goes on.
void logUncaught(std::exception_ptr error);
// "[PlatformError] <error>": an error raised while Qt delivered an event; it counts as
// handled.
void logPlatformError(std::exception_ptr error);

// Installs std::set_terminate so that an error escaping everything is at least logged
// with the "[Uncaught] " line before the process ends.
void installUncaughtGuard();

// Qt's own warnings and errors: the usual output first, then a debug line
// "[QtError] <text>" so they stand out among the app's lines. Installed once.
void installFrameworkMessageHook();
inline constexpr const char *kFrameworkErrorTag = "[QtError] ";

// Starts `task` without awaiting it; its failure is logged, never lost and never fatal.
void runDetached(QCoro::Task<void> task);
// How many tasks started with runDetached have not ended yet; tests wait for none
// before tearing down what those tasks still use.
int detachedRunning();

// Work the first painted page does not need (the realtime channel, say) waits for that
// page: `afterFirstFrame` runs `work` at once, unless a start is holding such work back
// (`holdUntilFirstFrame`), in which case it runs when `firstFrameDrawn` is called, or
// after `kFirstFrameWaitMs` at the latest (a window started hidden may not paint).
// A test that checks the gate itself on a slow machine passes a longer wait.
inline constexpr int kFirstFrameWaitMs = 3000;
void holdUntilFirstFrame(int waitMs = kFirstFrameWaitMs);
void firstFrameDrawn();
void afterFirstFrame(std::function<void()> work);

// "<version>+<build>", or "desconhecida" when either is unknown.
QString installedVersion(const QString &version, const QString &buildNumber);
// From the application's version and the build number this binary was made with.
QString installedVersion();

inline constexpr const char *kUnknownVersion = "desconhecida";

} // namespace AppStart

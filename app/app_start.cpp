#include "app_start.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace AppStart {
namespace {

// Lines come from any thread: Qt's warnings from its network thread, the decoders and
// the media threads. The sink is called under the lock, so one put in or taken away on
// the window's thread is never read half changed, nor called once it has been taken
// away. Recursive, as a sink's own warning comes back here on the same thread.
struct LogSinkSlot
{
    std::recursive_mutex mutex;
    LogSink sink;
};

LogSinkSlot &sinkSlot()
{
    static LogSinkSlot slot;
    return slot;
}

void write(const QString &line)
{
    {
        LogSinkSlot &slot = sinkSlot();
        const std::lock_guard lock(slot.mutex);
        if (slot.sink) {
            slot.sink(line);
            return;
        }
    }
    qDebug().noquote() << line;
}

QString describe(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

int &running()
{
    static int count = 0;
    return count;
}

QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    ++running();
    try {
        co_await std::move(task);
    } catch (...) {
        logUncaught(std::current_exception());
    }
    --running();
}

} // namespace

void setLogSink(LogSink s)
{
    LogSinkSlot &slot = sinkSlot();
    const std::lock_guard lock(slot.mutex);
    slot.sink.swap(s);
}

void logUncaught(std::exception_ptr error)
{
    // The frame that threw is gone once a coroutine has caught it, so no trace is given.
    write(QStringLiteral("[Uncaught] ") + describe(error) + QStringLiteral("\n(stack trace unavailable)"));
}

void logPlatformError(std::exception_ptr error)
{
    write(QStringLiteral("[PlatformError] ") + describe(error));
}

void installUncaughtGuard()
{
    std::set_terminate([] {
        logUncaught(std::current_exception());
        std::abort();
    });
}

namespace {
QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void frameworkMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (const QtMessageHandler previous = previousHandler())
        previous(type, context, message);
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        write(QLatin1String(kFrameworkErrorTag) + message);
}
} // namespace

void installFrameworkMessageHook()
{
    static const bool installed = [] {
        previousHandler() = qInstallMessageHandler(&frameworkMessage);
        return true;
    }();
    Q_UNUSED(installed)
}

void runDetached(QCoro::Task<void> task)
{
    // The wrapper's frame outlives the dropped task object; QCoro frees it when it ends.
    [[maybe_unused]] auto running = guarded(std::move(task));
}

int detachedRunning()
{
    return running();
}

namespace {

struct FirstFrameGate
{
    bool held = false;
    // Which hold the safety timer belongs to: a timer left from a hold that its frame
    // already opened must not open a later one early.
    quint64 hold = 0;
    std::vector<std::function<void()>> waiting;
};

FirstFrameGate &gate()
{
    static FirstFrameGate g;
    return g;
}

} // namespace

void holdUntilFirstFrame(int waitMs)
{
    if (gate().held)
        return;
    gate().held = true;
    const quint64 hold = ++gate().hold;
    if (QCoreApplication::instance())
        QTimer::singleShot(waitMs, QCoreApplication::instance(), [hold] {
            if (gate().hold == hold)
                firstFrameDrawn();
        });
}

void firstFrameDrawn()
{
    if (!gate().held)
        return;
    gate().held = false;
    // Work queued while this runs (none is expected) runs at once: the gate is open.
    const std::vector<std::function<void()>> waiting = std::exchange(gate().waiting, {});
    for (const auto &work : waiting)
        work();
}

void afterFirstFrame(std::function<void()> work)
{
    if (gate().held)
        gate().waiting.push_back(std::move(work));
    else
        work();
}

QString installedVersion(const QString &version, const QString &buildNumber)
{
    if (version.trimmed().isEmpty() || buildNumber.trimmed().isEmpty())
        return QLatin1String(kUnknownVersion);
    return version.trimmed() + QLatin1Char('+') + buildNumber.trimmed();
}

QString installedVersion()
{
    return installedVersion(QStringLiteral(ORVELA_VERSION),
                           QStringLiteral(ORVELA_BUILD_NUMBER));
}

} // namespace AppStart

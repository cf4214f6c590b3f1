/*
 * Lets a test drive playback, recording, file picking, sharing and timers by hand, without
 * devices, dialogs or real waiting. Calls from the code under test are noted in public lists, and
 * the test answers by emitting player signals, waking a gate or advancing the clock. FakePlayers
 * and ManualClock hook themselves into static setters when built and clear them when destroyed, so
 * one must be alive while the code makes players or timers. The recorder and the picker are
 * coroutines that can be held halfway, which lets a test act in between.
 */
#pragma once

// Fakes of the support media layers that record what the code asked of them.

#include "platform/ui/audio_recorder.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/media_player.h"
#include "platform/ui/share.h"
#include "services/tickets/ui/media_timers.h"
#include "utils/wake_gate.h"

#include <QCoroSignal>
#include <QFile>
#include <QPointer>
#include <QStringList>

#include <map>
#include <stdexcept>

namespace fakes {

// A player that does what the test says: it records calls and emits what the test
// pushes.
class FakeMediaPlayer : public MediaPlayer
{
public:
    using MediaPlayer::MediaPlayer;
    QStringList calls;
    QUrl source;
    qint64 pos = 0, dur = 0;
    State st = State::stopped;

    void setSource(const QUrl &url) override
    {
        source = url;
        calls << QStringLiteral("setSource");
    }
    void play() override
    {
        // Leaves the state as it was; playback counts as started once the test calls emitState.
        calls << QStringLiteral("play");
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
    }
    void seek(qint64 ms) override
    {
        calls << QStringLiteral("seek:%1").arg(ms);
        pos = ms;
    }
    void stop() override { calls << QStringLiteral("stop"); }
    void setMuted(bool muted) override { calls << QStringLiteral("muted:%1").arg(muted); }
    qint64 position() const override { return pos; }
    qint64 duration() const override { return dur; }
    State state() const override { return st; }
    bool hasSoundOutput() const override { return true; }

    void emitState(State s)
    {
        // Stored before the signal goes out, so a slot that asks state() already sees the new
        // value.
        st = s;
        Q_EMIT stateChanged(s);
    }
    void emitPosition(qint64 ms)
    {
        pos = ms;
        Q_EMIT positionChanged(ms);
    }
    void emitOpened() { Q_EMIT opened(); }
    void emitDuration(qint64 ms)
    {
        dur = ms;
        Q_EMIT durationChanged(ms);
    }
};

// Installs a factory of FakeMediaPlayer and keeps every one made.
struct FakePlayers
{
    // Guarded pointers, because a player's parent may delete it first; last() is then null, just
    // as when none was made.
    QList<QPointer<FakeMediaPlayer>> made;
    FakePlayers()
    {
        // The factory captures this object's address, so the object must stay where it was built
        // and must not be copied.
        MediaPlayer::setFactory([this](QObject *parent) {
            auto *p = new FakeMediaPlayer(parent);
            made << p;
            return p;
        });
    }
    ~FakePlayers() { MediaPlayer::setFactory({}); }
    FakeMediaPlayer *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
};

// A recorder whose start completes when the test releases it, so a test can act
// while it is still starting.
class FakeRecorder : public AudioRecorder
{
public:
    // Shared with the test, so it can be read and released even after the recorder itself is gone.
    struct Log
    {
        QStringList calls;
        bool holdStart = false;      // start waits for release()
        QString failStart;           // start throws this
        WakeGate gate;
    };
    explicit FakeRecorder(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    bool available() const override { return true; }
    QCoro::Task<void> start(QString path) override
    {
        m_log->calls << QStringLiteral("start");
        m_path = path;
        if (!m_log->failStart.isEmpty())
            throw std::runtime_error(m_log->failStart.toStdString());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("fake m4a");
        f.close();
        // While held, the file already exists but isRecording() is still false.
        if (m_log->holdStart)
            co_await m_log->gate;
        m_recording = true;
    }
    QCoro::Task<QString> stop() override
    {
        m_log->calls << QStringLiteral("stop");
        m_recording = false;
        co_return QString(m_path);
    }
    bool isRecording() const override { return m_recording; }

private:
    std::shared_ptr<Log> m_log;
    QString m_path;
    bool m_recording = false;
};

// Lets a held start go on.
inline void releaseStart(FakeRecorder::Log &log)
{
    log.gate.wake();
}

// Runs MediaTimers by hand: `advance` fires what is due, in order of time.
struct ManualClock
{
    qint64 now = 1'000'000;
    struct Entry
    {
        qint64 due;
        QPointer<QObject> owner;
        // Tells a timer without an owner from one whose owner has died, since the guarded pointer
        // is null in both cases.
        bool hadOwner;
        std::function<void()> fire;
    };
    std::vector<Entry> pending;

    ManualClock()
    {
        MediaTimers::setClock([this] { return now; });
        MediaTimers::setScheduler([this](std::chrono::milliseconds d, QObject *owner, std::function<void()> fire) {
            pending.push_back({now + d.count(), owner, owner != nullptr, std::move(fire)});
        });
    }
    ~ManualClock()
    {
        MediaTimers::setClock({});
        MediaTimers::setScheduler({});
    }
    void advance(qint64 ms)
    {
        const qint64 end = now + ms;
        for (;;) {
            auto next = std::min_element(pending.begin(), pending.end(),
                                         [](const Entry &a, const Entry &b) { return a.due < b.due; });
            if (next == pending.end() || next->due > end)
                break;
            // Taken out before it fires, because the callback may schedule another timer, and
            // growing the vector would invalidate the iterator.
            Entry e = std::move(*next);
            pending.erase(next);
            // Time stands at the due moment during the callback. A 400 ms timer that renews itself
            // thus fires at 400 and 800 within advance(1000), and its next run waits at 1200.
            now = e.due;
            if (!e.hadOwner || e.owner)
                e.fire();
        }
        now = end;
    }
};

class FakeFilePicker : public FilePicker
{
public:
    std::optional<QString> answer;
    QString failure;
    QList<QStringList> asked;
    // The dialog stays open until `release` when set.
    bool hold = false;
    WakeGate gate;
    void release() { gate.wake(); }
    QCoro::Task<std::optional<QString>> pickFile(QPointer<QWidget>, QString, QString, QStringList patterns) override
    {
        asked << patterns;
        if (hold)
            co_await gate;
        // Read after the gate, so a test can still set the failure or the answer while the dialog
        // is open.
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return std::optional<QString>(answer);
    }
};

class FakeShare : public Share
{
public:
    QStringList copied;
    QCoro::Task<QString> sharePdf(QByteArray, QString) override { co_return QString(); }
    void shareText(const QString &text, const QString &) override { copied << text; }
    void copyText(const QString &text) override { copied << text; }
};

} // namespace fakes

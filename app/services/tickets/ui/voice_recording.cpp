/*
 * Records voice messages one at a time, moving from idle through starting, recording and stopping
 * back to idle. start opens the recorder on a file in the session folder; finish and cancel both
 * lead to end, which stops it and either announces the file or deletes it. setPhase keeps the tick
 * timer and the signals in step with the phase. The object may be destroyed during an await, so a
 * QPointer is tested before members are used again.
 */
#include "services/tickets/ui/voice_recording.h"

#include "platform/ui/audio_recorder.h"
#include "services/tickets/ui/media_timers.h"
#include "services/session_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

VoiceRecording::VoiceRecording(QObject *parent) : QObject(parent)
{
    m_tick = new QTimer(this);
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, [this] { Q_EMIT elapsedChanged(elapsedMs()); });
}

// end clears m_path before it announces a file, so a finished recording is not deleted here.
VoiceRecording::~VoiceRecording()
{
    // A recording still open when the chat goes is thrown away.
    if (!m_path.isEmpty() && m_phase != Phase::idle)
        QFile::remove(m_path);
}

std::function<qint64()> &VoiceRecording::wallClock()
{
    static std::function<qint64()> clock;
    return clock;
}

void VoiceRecording::setWallClockForTesting(std::function<qint64()> clock)
{
    wallClock() = std::move(clock);
}

QString VoiceRecording::fileNameFor(qint64 epochMs)
{
    return QStringLiteral("audio_%1.m4a").arg(epochMs);
}

qint64 VoiceRecording::elapsedMs() const
{
    return m_phase == Phase::recording ? std::max<qint64>(0, MediaTimers::now() - m_startedAt) : 0;
}

void VoiceRecording::setPhase(Phase phase)
{
    const bool was = running();
    m_phase = phase;
    // A move between two phases that running() treats alike emits nothing and leaves the timer
    // alone.
    if (was != running()) {
        if (running())
            m_tick->start();
        else
            m_tick->stop();
        Q_EMIT runningChanged(running());
        Q_EMIT elapsedChanged(elapsedMs());
    }
}

QCoro::Task<void> VoiceRecording::start()
{
    if (m_phase != Phase::idle)
        co_return;
    QPointer<VoiceRecording> self(this);
    m_recorder = AudioRecorder::create();
    m_pendingEnd = End::none;
    m_fileName = fileNameFor(wallClock() ? wallClock()() : QDateTime::currentMSecsSinceEpoch());
    // A recording is kept for a retry when its upload fails; it stays the user's own and
    // leaves with the session.
    const QString folder = SessionFiles::folder();
    QDir().mkpath(folder);
    // Set before the await, so the destructor can remove the file if the object goes while the
    // recorder is starting.
    m_path = QDir(folder).filePath(m_fileName);
    setPhase(Phase::starting);
    QString error;
    try {
        co_await m_recorder->start(m_path);
    } catch (const std::exception &e) {
        // The error is only noted here, because the object may be gone by now; it is handled after
        // the check of `self`.
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        QFile::remove(m_path);
        m_path.clear();
        setPhase(Phase::idle);
        Q_EMIT failed(error);
        co_return;
    }
    // Time counts from the moment the recorder has started, so the wait for it is not part of the
    // duration.
    m_startedAt = MediaTimers::now();
    setPhase(Phase::recording);
    // An end asked for while starting is carried out now.
    if (m_pendingEnd != End::none)
        co_await end(std::exchange(m_pendingEnd, End::none));
}

QCoro::Task<void> VoiceRecording::finish()
{
    return end(End::send);
}

QCoro::Task<void> VoiceRecording::cancel()
{
    return end(End::discard);
}

QCoro::Task<void> VoiceRecording::end(End how)
{
    if (m_phase == Phase::starting) {
        // The request is left for start to carry out, and this call returns at once. The latest
        // one wins: finish and then cancel discards the recording.
        m_pendingEnd = how;
        co_return;
    }
    if (m_phase != Phase::recording)
        co_return;
    QPointer<VoiceRecording> self(this);
    // Must be read before the phase changes, since elapsedMs gives 0 outside recording.
    const qint64 duration = elapsedMs();
    setPhase(Phase::stopping);
    QString path;
    QString error;
    try {
        path = co_await m_recorder->stop();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // After a failed stop the path is still empty, and the planned one is used so that the file
    // can be removed.
    if (path.isEmpty())
        path = m_path;
    m_path.clear();
    setPhase(Phase::idle);
    if (how == End::discard || !error.isEmpty()) {
        QFile::remove(path);
        if (!error.isEmpty())
            Q_EMIT failed(error);
        co_return;
    }
    // A voice message is named by the moment it was finished, as its sender knows it.
    m_fileName = fileNameFor(wallClock() ? wallClock()() : QDateTime::currentMSecsSinceEpoch());
    // Only the announced name is new; the file itself is not renamed here.
    Q_EMIT finished(path, m_fileName, duration);
}

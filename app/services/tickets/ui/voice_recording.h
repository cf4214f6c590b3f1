#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AudioRecorder;
class QTimer;

// One voice message being recorded: starts the recorder on a new file in the
// temporary folder, counts the elapsed time on MediaTimers' clock, and ends by sending
// (`finished` with the file and its length) or by throwing the file away. An end asked
// for while the recorder is still starting is carried out as soon as it runs.
class VoiceRecording : public QObject
{
    Q_OBJECT
public:
    enum class Phase { idle, starting, recording, stopping };
    static inline constexpr int kTickMs = 250;

    explicit VoiceRecording(QObject *parent = nullptr);
    ~VoiceRecording() override;

    Phase phase() const { return m_phase; }
    bool running() const { return m_phase == Phase::recording; }
    qint64 elapsedMs() const;
    // Name of a recording's file: "audio_" and the milliseconds since the epoch, which
    // marks it as a voice message wherever it is shown.
    static QString fileNameFor(qint64 epochMs);
    // The wall clock the names are taken from (tests); empty restores the real one.
    static void setWallClockForTesting(std::function<qint64()> clock);

    // The chat's three actions.
    QCoro::Task<void> start();
    QCoro::Task<void> finish();
    QCoro::Task<void> cancel();

Q_SIGNALS:
    void runningChanged(bool running);
    void elapsedChanged(qint64 ms);
    // The recording ended and is to be sent; the file belongs to the receiver now.
    void finished(const QString &path, const QString &fileName, qint64 durationMs);
    // The recorder could not start or stop; no file is left behind.
    void failed(const QString &message);

private:
    enum class End { none, send, discard };
    QCoro::Task<void> end(End how);
    void setPhase(Phase phase);
    static std::function<qint64()> &wallClock();

    std::unique_ptr<AudioRecorder> m_recorder;
    Phase m_phase = Phase::idle;
    End m_pendingEnd = End::none;
    qint64 m_startedAt = 0;
    QString m_path;
    QString m_fileName;
    QTimer *m_tick = nullptr;
};

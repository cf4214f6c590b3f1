#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>

class GrowingFile;
class QThread;

// One GET streamed into a file on a thread of its own, for a player that reads the file
// while it grows: the player's reading thread waits for bytes, and those must arrive
// even while the GUI thread itself waits on that reader (the backend takes its locks
// from the GUI thread). Only a 200 reply counts; its body goes to the file as it
// arrives, the cap is checked against the announced length and the bytes written, and
// only silence is limited. The outcome comes back to the GUI thread as `finished`.
class ThreadedFileDownload : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { running, complete, refused, tooLarge, cancelled, timedOut, connectionFailed, writeFailed };

    // `cap` may rise while the download runs (a second asker with a larger cap).
    ThreadedFileDownload(QUrl url, std::shared_ptr<GrowingFile> file, std::shared_ptr<std::atomic<qint64>> cap,
                         std::chrono::milliseconds silenceLimit, QObject *parent = nullptr);
    ~ThreadedFileDownload() override;

    void start();
    // Stops the download; `finished` follows with `cancelled` (unless it ended first).
    void cancel();

    Outcome outcome() const { return m_outcome; }
    int status() const { return m_status; }
    int networkError() const { return m_networkError; }
    // The cap that stopped a download over it.
    qint64 appliedCap() const { return m_appliedCap; }
    qint64 received() const { return m_received; }

Q_SIGNALS:
    // Bytes on the disk so far and the announced length (-1 when none); a few times a
    // second at most.
    void progress(qint64 received, qint64 total);
    void finished();

private:
    friend class DownloadWorker;
    void conclude(int outcome, int status, int networkError, qint64 appliedCap, qint64 received);

    QUrl m_url;
    std::shared_ptr<GrowingFile> m_file;
    std::shared_ptr<std::atomic<qint64>> m_cap;
    std::chrono::milliseconds m_silence;
    QThread *m_thread = nullptr;
    class DownloadWorker *m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    Outcome m_outcome = Outcome::running;
    int m_status = 0;
    int m_networkError = 0;
    qint64 m_appliedCap = 0;
    qint64 m_received = 0;
};

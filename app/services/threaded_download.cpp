/*
 * Streams one HTTP GET into a file on a dedicated thread and reports back to the owning object
 * through queued calls. start() moves a worker to that thread, where run() opens the file, sends
 * the request and connects the reply's signals. Headers and data pass through checkHead() and
 * drain(), end() settles the outcome, and finish() closes the file and queues conclude() on the
 * owner. The cap and the cancel flag are atomics, since both threads touch them. The first stop
 * reason stored in m_stop wins over whatever the reply reports later.
 */
#include "services/threaded_download.h"

#include "services/growing_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {
// The most of the body held in memory at once.
constexpr qint64 kChunkBytes = 64 * 1024;
// Progress reaches the GUI thread at most this often.
constexpr int kProgressEveryMs = 100;
} // namespace

// Lives on the download's own thread: its network access, its reply and its file.
class DownloadWorker : public QObject
{
public:
    DownloadWorker(ThreadedFileDownload *owner, QUrl url, std::shared_ptr<GrowingFile> file,
                   std::shared_ptr<std::atomic<qint64>> cap, std::shared_ptr<std::atomic<bool>> cancel,
                   std::chrono::milliseconds silence)
        : m_owner(owner), m_url(std::move(url)), m_growing(std::move(file)), m_cap(std::move(cap)),
          m_cancel(std::move(cancel)), m_silence(silence)
    {
    }

    // Must run on the download thread, because the network manager, the reply and the timers
    // created here belong to the thread that creates them. It returns at once; the rest happens in
    // the signal handlers.
    void run()
    {
        m_file.setFileName(m_growing->path());
        // Unbuffered: what the growing file says is written is on the disk for a reader.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            finish(ThreadedFileDownload::Outcome::writeFailed);
            return;
        }
        m_network = new QNetworkAccessManager(this);
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkRequest get(m_url);
        // Cookies are neither stored from this reply nor sent with the request.
        get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        // A limit of zero or less sets no transfer timeout at all.
        if (m_silence.count() > 0)
            get.setTransferTimeout(int(m_silence.count()));
        m_reply = m_network->get(get);
        // The reply holds at most 256 KiB unread (4 times 64 KiB), so a slow disk slows the
        // transfer instead of filling memory.
        m_reply->setReadBufferSize(kChunkBytes * 4);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkHead(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { drain(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { end(); });
        // A cancel is asked from the GUI thread; it is heard here within a moment.
        auto *watch = new QTimer(this);
        watch->setInterval(50);
        connect(watch, &QTimer::timeout, this, [this] {
            if (m_cancel->load())
                halt(ThreadedFileDownload::Outcome::cancelled);
        });
        watch->start();
        m_tellLater = new QTimer(this);
        m_tellLater->setSingleShot(true);
        connect(m_tellLater, &QTimer::timeout, this, [this] {
            m_lastProgress = m_clock.elapsed();
            tell();
        });
        m_clock.start();
    }

private:
    // The announced body length, or -1 when the reply names none.
    qint64 announced() const
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : -1;
    }

    // The abort is queued: the reply must not end inside one of its own signals.
    void halt(ThreadedFileDownload::Outcome why)
    {
        // Only the first reason is kept; a cancel that comes after a cap stop changes nothing.
        if (m_stop != ThreadedFileDownload::Outcome::running)
            return;
        m_stop = why;
        // The reply may be gone or finished by the time the queued call runs, hence the guarded
        // pointer. The abort makes the reply emit finished, which leads to end().
        QPointer<QNetworkReply> reply(m_reply);
        QTimer::singleShot(0, this, [reply] {
            if (reply && !reply->isFinished())
                reply->abort();
        });
    }

    // Answers whether the body may be written. It runs on header changes and again from each
    // drain() of a running download, so it has to stand being repeated; with no HTTP status yet it
    // answers true.
    bool checkHead()
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true;
        // A refused reply is read to its end and dropped, never written.
        if (status.toInt() != 200) {
            if (m_stop == ThreadedFileDownload::Outcome::running) {
                m_stop = ThreadedFileDownload::Outcome::refused;
                m_status = status.toInt();
            }
            return false;
        }
        // An unknown length of -1 passes here, and the count in drain() then enforces the cap.
        const qint64 length = announced();
        if (length > m_cap->load()) {
            m_appliedCap = m_cap->load();
            halt(ThreadedFileDownload::Outcome::tooLarge);
            return false;
        }
        // The total is given to the growing file once, however often this check runs.
        if (length >= 0 && !m_told) {
            m_told = true;
            m_growing->setTotal(length);
        }
        return true;
    }

    // Moves what has arrived into the file piece by piece. Called for each readyRead, and once
    // more by end() for the rest of a reply without error.
    void drain()
    {
        if (m_stop != ThreadedFileDownload::Outcome::running || !checkHead()) {
            // The read buffer is bounded, so a dropped body must still be read: left alone, it
            // would fill the buffer and hold up the end of the reply.
            while (m_reply->bytesAvailable() > 0 && !m_reply->read(kChunkBytes).isEmpty()) {
            }
            return;
        }
        while (m_reply->bytesAvailable() > 0) {
            const QByteArray piece = m_reply->read(kChunkBytes);
            if (piece.isEmpty())
                break;
            m_received += piece.size();
            // The cap is loaded anew for each piece, so a raise during the download counts from
            // the next piece on. The value compared is the one reported.
            if (const qint64 cap = m_cap->load(); m_received > cap) {
                m_appliedCap = cap;
                halt(ThreadedFileDownload::Outcome::tooLarge);
                return;
            }
            if (m_file.write(piece) != piece.size()) {
                halt(ThreadedFileDownload::Outcome::writeFailed);
                return;
            }
            // Announced only after the write succeeded, so a waiting reader is never sent to bytes
            // that are not there yet.
            m_growing->grew(m_received);
        }
        // At most every so often, and never a last piece left untold: a download that
        // pauses has told all it has.
        if (m_clock.elapsed() - m_lastProgress >= kProgressEveryMs) {
            m_lastProgress = m_clock.elapsed();
            tell();
        } else if (!m_tellLater->isActive()) {
            // Waits out the rest of the interval: last report at 200 ms, now 230 ms, so the timer
            // runs 70 ms.
            m_tellLater->start(int(kProgressEveryMs - (m_clock.elapsed() - m_lastProgress)));
        }
    }

    void tell()
    {
        // This report covers what the delayed one would have said.
        if (m_tellLater)
            m_tellLater->stop();
        // The numbers are copied into the call, which runs on the owner's thread and must not read
        // the worker's fields there.
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, received = m_received, total = announced()] {
            Q_EMIT owner->progress(received, total);
        }, Qt::QueuedConnection);
    }

    // Runs when the reply finishes, whether by itself, by a timeout or by the abort from halt().
    void end()
    {
        // This last drain may itself exceed the cap or fail to write, so it has to come before
        // m_stop is read below.
        if (m_reply->error() == QNetworkReply::NoError)
            drain();
        tell();
        using O = ThreadedFileDownload::Outcome;
        O outcome = m_stop;
        if (outcome == O::running) {
            const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QNetworkReply::NetworkError error = m_reply->error();
            const qint64 length = announced();
            // An abort from halt() has already set m_stop, so a cancelled operation seen here
            // comes from the transfer timeout.
            if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
                outcome = O::timedOut;
            else if (status == 0)
                outcome = O::connectionFailed;
            else if (status != 200) {
                outcome = O::refused;
                m_status = status;
            } else if (error != QNetworkReply::NoError)
                outcome = O::connectionFailed;
            // A connection that closed early leaves fewer bytes than announced.
            else if (length >= 0 && m_reply->rawHeader("Content-Encoding").isEmpty() && length != m_received) {
                outcome = O::connectionFailed;
                m_networkError = int(QNetworkReply::RemoteHostClosedError);
            } else
                outcome = O::complete;
            // Keeps the code set just above for a short body, where the reply itself reports no
            // error.
            if (outcome == O::connectionFailed && m_networkError == 0)
                m_networkError = int(error);
        }
        finish(outcome);
    }

    // The file is closed before the growing file is told the end. The results travel as copies,
    // and the queued call is dropped if the owner is destroyed first.
    void finish(ThreadedFileDownload::Outcome outcome)
    {
        m_file.close();
        m_growing->end(outcome == ThreadedFileDownload::Outcome::complete);
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, outcome, status = m_status, error = m_networkError, cap = m_appliedCap,
             received = m_received] { owner->conclude(int(outcome), status, error, cap, received); },
            Qt::QueuedConnection);
    }

    ThreadedFileDownload *m_owner;
    QUrl m_url;
    std::shared_ptr<GrowingFile> m_growing;
    std::shared_ptr<std::atomic<qint64>> m_cap;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::chrono::milliseconds m_silence;
    QFile m_file;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    // `running` means that nothing has asked for a stop yet.
    ThreadedFileDownload::Outcome m_stop = ThreadedFileDownload::Outcome::running;
    int m_status = 0;
    int m_networkError = 0;
    qint64 m_appliedCap = 0;
    qint64 m_received = 0;
    bool m_told = false;
    QElapsedTimer m_clock;
    // Starts one interval in the past, so the first data is reported at once: 0 - (-100) reaches
    // the 100 ms.
    qint64 m_lastProgress = -kProgressEveryMs;
    QTimer *m_tellLater = nullptr;
};

ThreadedFileDownload::ThreadedFileDownload(QUrl url, std::shared_ptr<GrowingFile> file,
                                           std::shared_ptr<std::atomic<qint64>> cap,
                                           std::chrono::milliseconds silenceLimit, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_file(std::move(file)), m_cap(std::move(cap)), m_silence(silenceLimit)
{
}

// Blocks until the thread has ended, so the worker never outlives the owner it points to.
ThreadedFileDownload::~ThreadedFileDownload()
{
    if (!m_thread)
        return;
    m_cancel->store(true);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    // Whoever still reads the file hears that no more is coming.
    if (m_outcome == Outcome::running)
        m_file->end(false);
}

void ThreadedFileDownload::start()
{
    // The thread pointer is never reset, so one object downloads once.
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("MediaDownload"));
    m_worker = new DownloadWorker(this, m_url, m_file, m_cap, m_cancel, m_silence);
    m_worker->moveToThread(m_thread);
    // With the worker as context, the call runs on the thread the worker was moved to.
    connect(m_thread, &QThread::started, m_worker, [worker = m_worker] { worker->run(); });
    // The worker is deleted as its thread finishes, and its child objects go with it.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

void ThreadedFileDownload::cancel()
{
    m_cancel->store(true);
}

void ThreadedFileDownload::conclude(int outcome, int status, int networkError, qint64 appliedCap, qint64 received)
{
    // The first conclusion stands.
    if (m_outcome != Outcome::running)
        return;
    m_outcome = Outcome(outcome);
    m_status = status;
    m_networkError = networkError;
    m_appliedCap = appliedCap;
    m_received = received;
    // Only asks the thread to stop; the destructor waits for it. The signal comes last, when the
    // getters hold their final values.
    m_thread->quit();
    Q_EMIT finished();
}

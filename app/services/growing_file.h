#pragma once

#include <QIODevice>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <optional>

// A file on the disk that a download is still writing: how much of it is there, how
// long it will be, and whether the download has ended (and how). The download updates
// it on the GUI thread; readers on other threads wait on it for more bytes.
class GrowingFile
{
public:
    GrowingFile(QString path, qint64 total) : m_path(std::move(path)), m_total(total) {}

    QString path() const { return m_path; }
    // The announced length, or -1 when the server did not say.
    qint64 total() const;
    qint64 written() const;
    bool ended() const;
    bool failed() const;

    void setTotal(qint64 total);
    void grew(qint64 written);
    // The download is over: complete, or failed (readers then get an error).
    void end(bool ok);

    // Waits until bytes past `position` are there, the download ended or `gone` is set,
    // at most `ms`; answers the bytes written then.
    qint64 waitFor(qint64 position, const std::atomic<bool> &gone, int ms) const;
    // Wakes every waiter (a reader that has to give up).
    void wakeAll() const;

private:
    const QString m_path;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_more;
    qint64 m_total;
    qint64 m_written = 0;
    bool m_ended = false;
    bool m_failed = false;
};

// Where the first bytes of a fast-start ISO media file (its index box before its data)
// say it can be opened: the end of the index box. Nothing while too few bytes are there
// to tell; -1 for a file that cannot be played before it is whole (the data first, or
// not an ISO media file at all).
std::optional<qint64> fastStartIndexEnd(const QString &path, qint64 written);

// Reads a growing file as if it were whole: its size is the announced length, and a
// read past what is written waits for the download (on the backend's reading thread;
// the player opens it only once what it reads to open is there). `abort` ends every
// wait at once, so a player that stops never hangs on a read.
class GrowingFileDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit GrowingFileDevice(std::shared_ptr<GrowingFile> file, QObject *parent = nullptr);
    ~GrowingFileDevice() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;
    // Every wait ends and later reads fail.
    void abort();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<GrowingFile> m_file;
    std::unique_ptr<class QFile> m_reader;
    std::atomic<bool> m_aborted{false};
};

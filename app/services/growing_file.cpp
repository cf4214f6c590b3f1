/*
 * Lets a reader use a file while it is still being written. The writing side reports through
 * setTotal, grew and end; GrowingFileDevice opens the same path with its own QFile and, off its
 * own thread, waits until bytes past its position, the end or an abort arrive. One mutex guards
 * the counters, and m_more wakes the waiters. fastStartIndexEnd tells from the leading boxes
 * whether an MP4 can be opened before it is complete.
 */
#include "services/growing_file.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>

qint64 GrowingFile::total() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

qint64 GrowingFile::written() const
{
    QMutexLocker lock(&m_mutex);
    return m_written;
}

bool GrowingFile::ended() const
{
    QMutexLocker lock(&m_mutex);
    return m_ended;
}

bool GrowingFile::failed() const
{
    QMutexLocker lock(&m_mutex);
    return m_failed;
}

void GrowingFile::setTotal(qint64 total)
{
    QMutexLocker lock(&m_mutex);
    m_total = total;
}

void GrowingFile::grew(qint64 written)
{
    QMutexLocker lock(&m_mutex);
    // The count never goes back, even if reports arrive out of order. Bytes must be in the file
    // before they are reported, as readers use another handle.
    m_written = std::max(m_written, written);
    m_more.wakeAll();
}

void GrowingFile::end(bool ok)
{
    QMutexLocker lock(&m_mutex);
    m_ended = true;
    m_failed = !ok;
    // On success the size reached replaces whatever total was announced.
    if (ok)
        m_total = m_written;
    m_more.wakeAll();
}

qint64 GrowingFile::waitFor(qint64 position, const std::atomic<bool> &gone, int ms) const
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(ms);
    // The loop absorbs wake-ups that bring nothing new, and the single deadline limits the whole
    // wait to `ms`.
    while (m_written <= position && !m_ended && !gone) {
        if (!m_more.wait(&m_mutex, deadline))
            break;
    }
    return m_written;
}

void GrowingFile::wakeAll() const
{
    // Taking the lock means a waiter has either seen the abort flag or is already asleep, so the
    // wake-up is not lost.
    QMutexLocker lock(&m_mutex);
    m_more.wakeAll();
}

std::optional<qint64> fastStartIndexEnd(const QString &path, qint64 written)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    qint64 pos = 0;
    for (int guard = 0; guard < 64; ++guard) {
        // No result means "not known yet". Sixteen bytes cover the 32-bit size, the type and the
        // 64-bit size used when the first is 1.
        if (pos + 16 > written)
            return std::nullopt;
        if (!file.seek(pos))
            return std::nullopt;
        const QByteArray head = file.read(16);
        if (head.size() < 16)
            return std::nullopt;
        qint64 size = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (size == 1)
            size = qint64(qFromBigEndian<quint64>(head.constData() + 8));
        // A box that runs to the end of the file, a damaged length, or the data before
        // the index: the player would read the end first.
        if (size < 8 || type == "mdat")
            return -1;
        // A 32-byte ftyp followed by a 5000-byte moov gives 5032, which may lie beyond `written`.
        if (type == "moov")
            return pos + size;
        if (pos == 0 && type != "ftyp")
            return -1;
        pos += size;
    }
    return -1;
}

GrowingFileDevice::GrowingFileDevice(std::shared_ptr<GrowingFile> file, QObject *parent)
    : QIODevice(parent), m_file(std::move(file)), m_reader(std::make_unique<QFile>(m_file->path()))
{
}

GrowingFileDevice::~GrowingFileDevice()
{
    abort();
}

bool GrowingFileDevice::open(OpenMode mode)
{
    if ((mode & WriteOnly) || !m_reader->open(QIODevice::ReadOnly))
        return false;
    return QIODevice::open(mode | Unbuffered);
}

void GrowingFileDevice::close()
{
    abort();
    QIODevice::close();
}

qint64 GrowingFileDevice::size() const
{
    const qint64 total = m_file->total();
    // A negative total stands for an unknown size.
    return total >= 0 ? total : m_file->written();
}

bool GrowingFileDevice::seek(qint64 pos)
{
    if (pos < 0 || pos > size())
        return false;
    return QIODevice::seek(pos);
}

void GrowingFileDevice::abort()
{
    m_aborted = true;
    m_file->wakeAll();
}

qint64 GrowingFileDevice::readData(char *data, qint64 maxSize)
{
    const qint64 at = pos();
    qint64 written = m_file->written();
    // A read past what is there waits for the download, or for an abort; never on the
    // GUI thread (the player opens the copy there once what it reads to open is here).
    const bool mayWait = QThread::currentThread() != thread();
    while (mayWait && written <= at && !m_file->ended() && !m_aborted)
        written = m_file->waitFor(at, m_aborted, 100);
    if (m_aborted)
        return -1;
    if (m_file->failed())
        return -1;
    if (written <= at)
        return 0;
    if (!m_reader->seek(at))
        return -1;
    // Stops at the reported count, so bytes not yet announced are not read.
    return m_reader->read(data, std::min(maxSize, written - at));
}

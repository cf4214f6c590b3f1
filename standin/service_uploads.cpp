#include "service_state.h"

#include "utils/download_file.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include <functional>
#include <memory>

namespace standin::detail {

namespace {

constexpr qint64 MiB = 1024 * 1024;
// A file of any type may come through the attachment picker's "Files" option, whose
// limit is the largest of its kinds: so the service takes that much whatever the type.
constexpr qint64 kMaxAttachment = 1024 * MiB;
constexpr qint64 kMaxAvatar = 10 * MiB;
// Room in a body for the multipart wrapping around the file: boundaries, the part's
// headers and any small fields before it.
constexpr qint64 kWrappingAllowance = 64 * 1024;
// The headers of one part; longer ones are not a client's.
constexpr qsizetype kMaxPartHead = 16 * 1024;
// The body is read in pieces of this size: what it holds in memory at once.
constexpr qint64 kReadPiece = 256 * 1024;
const QString kFilesPrefix = QStringLiteral("/api/upload/files/");
// A stored file this small is answered from memory; a larger one is sent as it is read.
constexpr qint64 kServedFromMemory = 1 * MiB;

struct Extension
{
    const char *ext;
    const char *type;
};

// The served type comes from this table, never from what the uploader declared,
// so an upload cannot make the service hand out HTML or script.
constexpr Extension kAttachmentTypes[] = {
    {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"},
    {"webp", "image/webp"}, {"mp4", "video/mp4"}, {"webm", "video/webm"}, {"mov", "video/quicktime"},
    {"m4a", "audio/mp4"}, {"mp3", "audio/mpeg"}, {"wav", "audio/wav"}, {"ogg", "audio/ogg"},
    {"aac", "audio/aac"}, {"pdf", "application/pdf"}, {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"csv", "text/csv"}, {"txt", "text/plain"}};

constexpr Extension kAvatarTypes[] = {
    {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"}, {"webp", "image/webp"}};

template<size_t N>
QString typeFor(const QString &name, const Extension (&table)[N])
{
    const QString ext = name.section(u'.', -1).toLower();
    for (const auto &e : table)
        if (name.contains(u'.') && ext == QLatin1String(e.ext))
            return QLatin1String(e.type);
    return {};
}

// Avatars must really be the image they claim to be.
bool looksLikeImage(const QByteArray &d)
{
    return d.startsWith("\x89PNG\r\n\x1a\n") || d.startsWith("\xFF\xD8\xFF") || d.startsWith("GIF87a")
        || d.startsWith("GIF89a") || (d.startsWith("RIFF") && d.mid(8, 4) == "WEBP");
}

QByteArray boundaryOf(const QByteArray &contentType)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return {};
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("boundary=")) {
            QByteArray b = p.mid(9);
            if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
                b = b.mid(1, b.size() - 2);
            return b;
        }
    }
    return {};
}

QString dispositionParam(const QByteArray &header, const QByteArray &name)
{
    static const QRegularExpression re(QStringLiteral(R"re(;\s*([A-Za-z*]+)\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^;]*)))re"));
    auto it = re.globalMatch(QString::fromUtf8(header));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return m.captured(2).isNull() ? m.captured(3).trimmed() : m.captured(2);
    }
    return {};
}

// The Content-Disposition value among a part's header lines.
QByteArray dispositionOf(const QByteArray &partHead)
{
    QByteArray disposition;
    for (const QByteArray &line : partHead.split('\n'))
        if (line.trimmed().toLower().startsWith("content-disposition:"))
            disposition = line.trimmed().mid(20);
    return disposition;
}

// Reads a multipart body piece by piece: it never holds more than a piece and a
// delimiter of it, whatever the size of the parts.
class MultipartReader
{
public:
    MultipartReader(QIODevice &in, const QByteArray &boundary) : m_in(in), m_delimiter("\r\n--" + boundary) {}

    // Goes past the next delimiter, handing everything before it to `take`; false when
    // the body ends first or `take` answers false.
    bool passDelimiter(const std::function<bool(QByteArrayView)> &take)
    {
        for (;;) {
            const qsizetype at = m_window.indexOf(m_delimiter);
            if (at >= 0) {
                if (!take(QByteArrayView(m_window).first(at)))
                    return false;
                m_window.remove(0, at + m_delimiter.size());
                return true;
            }
            // Only the end that could begin a delimiter waits for the next piece.
            const qsizetype done = std::max<qsizetype>(0, m_window.size() - (m_delimiter.size() - 1));
            if (done > 0 && !take(QByteArrayView(m_window).first(done)))
                return false;
            m_window.remove(0, done);
            if (!fill())
                return false;
        }
    }

    // Bytes read from the device that the reader has not handed on yet.
    qsizetype buffered() const { return m_window.size(); }

    // Right after a delimiter: whether a part follows it (rather than the closing "--").
    bool partFollows()
    {
        while (m_window.size() < 2)
            if (!fill())
                return false;
        if (m_window.startsWith("--"))
            return false;
        if (m_window.startsWith("\r\n"))
            m_window.remove(0, 2);
        return true;
    }

    // The headers of the part that begins here, up to the empty line after them.
    std::optional<QByteArray> partHead()
    {
        for (;;) {
            if (m_window.startsWith("\r\n")) {
                m_window.remove(0, 2);
                return QByteArray();
            }
            const qsizetype end = m_window.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = m_window.left(end);
                m_window.remove(0, end + 4);
                return head;
            }
            if (m_window.size() > kMaxPartHead || !fill())
                return std::nullopt;
        }
    }

private:
    bool fill()
    {
        const QByteArray piece = m_in.read(kReadPiece);
        if (piece.isEmpty())
            return false;
        m_window += piece;
        return true;
    }

    QIODevice &m_in;
    const QByteArray m_delimiter;
    // Every delimiter but a body's very first follows a line break: one put in front
    // lets the first be found like the others.
    QByteArray m_window = "\r\n";
};

struct FilePart
{
    QString fileName;
    qint64 size = 0;
};

enum class PartResult { found, missing, tooLarge, failed };

// Copies the content of the first part named "file" to `out` as it is read, up to
// `limit` bytes.
PartResult copyFilePart(QIODevice &in, const QByteArray &boundary, qint64 limit, QIODevice &out, FilePart &part)
{
    MultipartReader reader(in, boundary);
    // Whatever comes before the first delimiter is no part.
    if (!reader.passDelimiter([](QByteArrayView) { return true; }))
        return PartResult::missing;
    while (reader.partFollows()) {
        const std::optional<QByteArray> head = reader.partHead();
        if (!head)
            return PartResult::missing;
        const QByteArray disposition = dispositionOf(*head);
        const bool wanted = dispositionParam(disposition, "name") == u"file";
        qint64 size = 0;
        PartResult refusal = PartResult::found;
        const bool whole = reader.passDelimiter([&](QByteArrayView piece) {
            if (!wanted)
                return true;
            size += piece.size();
            if (size > limit)
                refusal = PartResult::tooLarge;
            else if (out.write(piece.data(), piece.size()) != piece.size())
                refusal = PartResult::failed;
            return refusal == PartResult::found;
        });
        if (refusal != PartResult::found)
            return refusal;
        if (!whole)
            return PartResult::missing; // the body ends inside the part
        if (wanted) {
            part = FilePart{dispositionParam(disposition, "filename"), size};
            return PartResult::found;
        }
    }
    return PartResult::missing;
}

// The file part of a body the server wrote to the disk, found where it lies: its
// content runs from the end of the part's headers to the closing delimiter, when it is
// the body's last part (as the clients send it). Only the part's headers and the body's
// last few kilobytes are read, so a large file costs no pass over it. `trailing` is set
// when a part follows the file, which this cannot tell where the file ends.
PartResult locateFilePart(QIODevice &in, const QByteArray &boundary, qint64 &offset, qint64 &size,
                          QString &fileName, bool &trailing)
{
    MultipartReader reader(in, boundary);
    const auto skip = [](QByteArrayView) { return true; };
    if (!reader.passDelimiter(skip))
        return PartResult::missing;
    for (;;) {
        if (!reader.partFollows())
            return PartResult::missing;
        const std::optional<QByteArray> head = reader.partHead();
        if (!head)
            return PartResult::missing;
        const QByteArray disposition = dispositionOf(*head);
        if (dispositionParam(disposition, "name") == u"file") {
            fileName = dispositionParam(disposition, "filename");
            offset = in.pos() - reader.buffered();
            break;
        }
        if (!reader.passDelimiter(skip))
            return PartResult::missing;
    }
    constexpr qint64 kTail = 64 * 1024;
    const qint64 tailStart = std::max(offset, in.size() - kTail);
    if (!in.seek(tailStart))
        return PartResult::failed;
    const QByteArray tail = in.read(in.size() - tailStart);
    const QByteArray delimiter = "\r\n--" + boundary;
    const qsizetype closing = tail.lastIndexOf(delimiter);
    if (closing < 0 || tail.mid(closing + delimiter.size(), 2) != "--")
        return PartResult::missing;
    trailing = closing > 0 && tail.lastIndexOf(delimiter, closing - 1) >= 0;
    size = tailStart + closing - offset;
    return PartResult::found;
}

// An upload's place among its account's uploads under way, given back when the server
// lets go of it.
struct UploadUnderWay
{
    std::weak_ptr<QHash<QString, int>> counts;
    QString userId;
    ~UploadUnderWay()
    {
        const std::shared_ptr<QHash<QString, int>> open = counts.lock();
        if (!open)
            return;
        const auto it = open->find(userId);
        if (it != open->end() && --*it <= 0)
            open->erase(it);
    }
};

HttpResponse uploadsThrottled(const QString &message, std::chrono::milliseconds wait)
{
    HttpResponse reply = errorReply(429, message);
    reply.headers.append({"Retry-After", QByteArray::number(std::max<qint64>(1, wait.count() / 1000))});
    return reply;
}

HttpResponse spaceUsedUp()
{
    return errorReply(413, QStringLiteral("Your files have used up the space the service keeps for you"));
}

// A name for the readers of Content-Disposition that know only its plain form: what is
// not printable ASCII, and the quote and backslash, become "_".
QByteArray asciiFallback(const QString &name)
{
    QByteArray out;
    for (const QChar ch : name)
        out += ch.unicode() >= 0x20 && ch.unicode() < 0x7F && ch != u'"' && ch != u'\\' ? char(ch.unicode()) : '_';
    return out;
}

// The address part of a stored file: its name as a path segment.
QString encodedName(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

// The last path element of whatever the client called the file, in the client's own
// safe form: letters, marks and digits of every script stay; separators, control and
// direction characters, characters Windows refuses and leading dots go. The address
// carries it percent-encoded.
QString safeBaseName(const QString &raw)
{
    return safeFileName(raw);
}

std::optional<HttpResponse> uploadRefusedOnHead(ServiceState &s, const HttpRequest &head)
{
    auto auth = authenticate(s, head, false);
    if (auto *refusal = std::get_if<HttpResponse>(&auth))
        return *refusal;
    if (!std::get<Caller>(auth).uploadsFiles())
        return errorReply(403, QStringLiteral("The kiosk account cannot upload files"));
    return std::nullopt;
}

qint64 storedBytesOf(const ServiceState &s, const QString &userId)
{
    qint64 total = 0;
    for (const StoredFile &f : s.files)
        if (f.ownerId == userId)
            total += f.size;
    return total;
}

RequestHandler::BodyAdmission admitUpload(ServiceState &s, const HttpRequest &head)
{
    if (std::optional<HttpResponse> refusal = uploadRefusedOnHead(s, head))
        return {refusal, {}};
    auto auth = authenticate(s, head, false);
    const QString userId = std::get<Caller>(auth).user->id;
    const ServiceLimits &limits = s.limits;
    if (s.uploadsUnderWay->value(userId) >= limits.uploadsAtOnce)
        return {uploadsThrottled(QStringLiteral("Too many requests: wait for your uploads under way to finish"),
                                 std::chrono::seconds(10)),
                {}};
    bool announced = false;
    const qint64 length = head.header("Content-Length").trimmed().toLongLong(&announced);
    if (announced && storedBytesOf(s, userId) + length > limits.storedBytes + kWrappingAllowance)
        return {spaceUsedUp(), {}};
    if (!s.takeTurn(s.recentUploads, userId, limits.uploadsPerWindow, limits.uploadWindow))
        return {uploadsThrottled(QStringLiteral("Too many requests: wait a moment before uploading more files"),
                                 limits.uploadWindow),
                {}};
    ++(*s.uploadsUnderWay)[userId];
    auto hold = std::make_shared<UploadUnderWay>();
    hold->counts = s.uploadsUnderWay;
    hold->userId = userId;
    return {std::nullopt, hold};
}

std::optional<qint64> uploadBodyLimit(const HttpRequest &head)
{
    const QStringList seg = head.path().split(u'/', Qt::SkipEmptyParts);
    if (head.method != "POST" || seg.size() != 3 || seg[0] != u"api" || seg[1] != u"upload")
        return std::nullopt;
    if (seg[2] == u"attachment")
        return kMaxAttachment + kWrappingAllowance;
    if (seg[2] == u"avatar")
        return kMaxAvatar + kWrappingAllowance;
    return std::nullopt;
}

std::optional<HttpResponse> handleUploads(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (r.method != "POST" || seg.size() != 3 || (seg[2] != u"attachment" && seg[2] != u"avatar"))
        return std::nullopt;
    if (!c.uploadsFiles())
        return errorReply(403, QStringLiteral("The kiosk account cannot upload files"));
    const bool avatar = seg[2] == u"avatar";
    const qint64 limit = avatar ? kMaxAvatar : kMaxAttachment;
    const auto notStored = [] { return errorReply(500, QStringLiteral("The file could not be stored")); };
    const QString temp = s.folder(QStringLiteral("temp"));
    const QString files = s.folder(QStringLiteral("files"));
    if (temp.isEmpty() || files.isEmpty())
        return notStored();
    const QByteArray boundary = boundaryOf(r.header("Content-Type"));
    const QString id = ServiceState::randomHex(16);
    // On the disk by its id alone: the name is the client's.
    const QString target = files + u'/' + id;
    const auto badForm = [] {
        return errorReply(400, QStringLiteral("Send the file as multipart/form-data in a part named \"file\""));
    };
    if (boundary.isEmpty())
        return badForm();

    StoredFile stored;
    stored.path = target;
    stored.ownerId = c.user->id;
    QString fileName;
    bool adopted = false;
    if (!r.bodyFile.isEmpty()) {
        // A large body is on the disk already: it becomes the stored file where it lies,
        // so the only thread of the service never copies a gigabyte while others wait.
        QFile body(r.bodyFile);
        if (!body.open(QIODevice::ReadOnly))
            return notStored();
        bool trailing = false;
        const PartResult found = locateFilePart(body, boundary, stored.offset, stored.size, fileName, trailing);
        body.close();
        if (found == PartResult::failed)
            return notStored();
        if (found == PartResult::missing)
            return badForm();
        if (!trailing) {
            if (stored.size > limit)
                return errorReply(413, QStringLiteral("The file is too large"));
            if (stored.size > 0 && storedBytesOf(s, c.user->id) + stored.size > s.limits.storedBytes)
                return spaceUsedUp();
            adopted = QFile::rename(r.bodyFile, target);
        }
    }
    if (!adopted) {
        // A body held in memory, or one whose file part is not the last: the content is
        // written out as it is read.
        QTemporaryFile content(temp + QStringLiteral("/upload-XXXXXX"));
        if (!content.open())
            return notStored();
        const std::unique_ptr<QIODevice> body = r.openBody();
        FilePart part;
        const PartResult read = !body ? PartResult::missing : copyFilePart(*body, boundary, limit, content, part);
        switch (read) {
        case PartResult::missing:
            return badForm();
        case PartResult::tooLarge:
            return errorReply(413, QStringLiteral("The file is too large"));
        case PartResult::failed:
            return notStored();
        case PartResult::found:
            break;
        }
        if (part.size > 0 && storedBytesOf(s, c.user->id) + part.size > s.limits.storedBytes)
            return spaceUsedUp();
        if (part.size > 0) {
            if (!content.rename(target))
                return notStored();
            content.setAutoRemove(false);
        }
        fileName = part.fileName;
        stored.offset = 0;
        stored.size = part.size;
    }
    if (stored.size == 0) {
        if (adopted)
            QFile::remove(target);
        return errorReply(400, QStringLiteral("The file is empty"));
    }
    // A file refused below leaves the disk with its refusal.
    struct Discard
    {
        QString path;
        ~Discard()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } discard{target};

    const QString name = safeBaseName(fileName);
    QString type;
    if (avatar) {
        type = typeFor(name, kAvatarTypes);
        QFile content(target);
        if (!content.open(QIODevice::ReadOnly) || !content.seek(stored.offset))
            return notStored();
        if (type.isEmpty() || !looksLikeImage(content.read(std::min<qint64>(12, stored.size))))
            return errorReply(400, QStringLiteral("The avatar must be a JPEG, PNG, GIF or WebP image"));
    } else {
        type = typeFor(name, kAttachmentTypes);
        if (type.isEmpty())
            type = QStringLiteral("application/octet-stream");
    }

    discard.path.clear();
    stored.name = name;
    stored.type = type;
    const QString key = id + u'/' + encodedName(name);
    s.files.insert(key, stored);
    const QString url = kFilesPrefix + key;
    if (avatar) {
        c.user->avatarUrl = url;
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("url"), url}});
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("filename"), name},
                                               {QStringLiteral("url"), url},
                                               {QStringLiteral("size"), stored.size},
                                               {QStringLiteral("type"), type}});
}

std::optional<HttpResponse> serveFile(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    if (r.method != "GET" && r.method != "HEAD")
        return std::nullopt;
    // Files are reached only by the unguessable address the upload returned, so image
    // and document viewers that send no cookie can still open them.
    const auto it = seg.size() == 5 ? s.files.constFind(seg[3] + u'/' + encodedName(seg[4])) : s.files.constEnd();
    if (it == s.files.constEnd())
        return errorReply(404, QStringLiteral("File not found"));
    HttpResponse reply;
    reply.status = 200;
    if (r.method == "HEAD") {
        // Headers only.
    } else if (it->path.isEmpty()) {
        reply.body = it->data;
    } else if (it->size > kServedFromMemory) {
        reply.bodyFile = it->path;
        reply.bodyFileOffset = it->offset;
        reply.bodyFileLength = it->size;
    } else {
        QFile file(it->path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(it->offset))
            return errorReply(500, QStringLiteral("The file cannot be read"));
        reply.body = file.read(it->size);
    }
    const bool inlineType = it->type.startsWith(u"image/") || it->type.startsWith(u"audio/")
        || it->type.startsWith(u"video/") || it->type == u"application/pdf";
    reply.headers = {{"Content-Type", it->type.toLatin1()},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Cache-Control", "private, max-age=3600"},
                     {"Content-Disposition",
                      (inlineType ? QByteArray("inline") : QByteArray("attachment")) + "; filename=\""
                          + asciiFallback(it->name) + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(it->name)}};
    return reply;
}

} // namespace standin::detail

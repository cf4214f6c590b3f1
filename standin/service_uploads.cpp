#include "service_state.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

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
constexpr int kMaxNameLength = 100;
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
        QByteArray disposition;
        for (const QByteArray &line : head->split('\n'))
            if (line.trimmed().toLower().startsWith("content-disposition:"))
                disposition = line.trimmed().mid(20);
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

} // namespace

// The last path element of whatever the client called the file, reduced to
// characters that are safe in a URL and on any disk.
QString safeBaseName(const QString &raw)
{
    QString name = raw.section(u'/', -1).section(u'\\', -1);
    QString out;
    for (const QChar ch : name) {
        const bool plain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')
            || ch == u'.' || ch == u'-' || ch == u'_';
        out += plain ? ch : u'_';
    }
    while (out.startsWith(u'.') || out.startsWith(u'_'))
        out.remove(0, 1);
    out.replace(QRegularExpression(QStringLiteral("\\.{2,}")), QStringLiteral("."));
    if (out.size() > kMaxNameLength) {
        const QString ext = out.contains(u'.') ? out.section(u'.', -1).left(10) : QString();
        out = out.left(kMaxNameLength - ext.size() - 1) + (ext.isEmpty() ? QString() : u'.' + ext);
    }
    return out.isEmpty() ? QStringLiteral("file") : out;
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
    const bool avatar = seg[2] == u"avatar";
    const auto notStored = [] { return errorReply(500, QStringLiteral("The file could not be stored")); };
    const QString temp = s.folder(QStringLiteral("temp"));
    const QString files = s.folder(QStringLiteral("files"));
    if (temp.isEmpty() || files.isEmpty())
        return notStored();
    // Written to the disk as it is read from the body: the file is never whole in memory.
    QTemporaryFile content(temp + QStringLiteral("/upload-XXXXXX"));
    if (!content.open())
        return notStored();
    const QByteArray boundary = boundaryOf(r.header("Content-Type"));
    const std::unique_ptr<QIODevice> body = r.openBody();
    FilePart part;
    const PartResult read = boundary.isEmpty() || !body
                                ? PartResult::missing
                                : copyFilePart(*body, boundary, avatar ? kMaxAvatar : kMaxAttachment, content, part);
    switch (read) {
    case PartResult::missing:
        return errorReply(400, QStringLiteral("Send the file as multipart/form-data in a part named \"file\""));
    case PartResult::tooLarge:
        return errorReply(413, QStringLiteral("The file is too large"));
    case PartResult::failed:
        return notStored();
    case PartResult::found:
        break;
    }
    if (part.size == 0)
        return errorReply(400, QStringLiteral("The file is empty"));

    const QString name = safeBaseName(part.fileName);
    QString type;
    if (avatar) {
        type = typeFor(name, kAvatarTypes);
        if (!content.seek(0))
            return notStored();
        if (type.isEmpty() || !looksLikeImage(content.read(12)))
            return errorReply(400, QStringLiteral("The avatar must be a JPEG, PNG, GIF or WebP image"));
    } else {
        type = typeFor(name, kAttachmentTypes);
        if (type.isEmpty())
            type = QStringLiteral("application/octet-stream");
    }

    const QString id = ServiceState::randomHex(16);
    // On the disk by its id alone: the name is the client's.
    if (!content.rename(files + u'/' + id))
        return notStored();
    content.setAutoRemove(false);
    const QString key = id + u'/' + name;
    s.files.insert(key, StoredFile{name, type, {}, content.fileName(), part.size});
    const QString url = kFilesPrefix + key;
    if (avatar) {
        c.user->avatarUrl = url;
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("url"), url}});
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("filename"), name},
                                               {QStringLiteral("url"), url},
                                               {QStringLiteral("size"), part.size},
                                               {QStringLiteral("type"), type}});
}

std::optional<HttpResponse> serveFile(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    if (r.method != "GET" && r.method != "HEAD")
        return std::nullopt;
    // Files are reached only by the unguessable address the upload returned, so image
    // and document viewers that send no cookie can still open them.
    const auto it = seg.size() == 5 ? s.files.constFind(seg[3] + u'/' + seg[4]) : s.files.constEnd();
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
    } else {
        QFile file(it->path);
        if (!file.open(QIODevice::ReadOnly))
            return errorReply(500, QStringLiteral("The file cannot be read"));
        reply.body = file.readAll();
    }
    const bool inlineType = it->type.startsWith(u"image/") || it->type.startsWith(u"audio/")
        || it->type.startsWith(u"video/") || it->type == u"application/pdf";
    reply.headers = {{"Content-Type", it->type.toLatin1()},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Cache-Control", "private, max-age=3600"},
                     {"Content-Disposition",
                      (inlineType ? QByteArray("inline") : QByteArray("attachment")) + "; filename=\""
                          + it->name.toLatin1() + "\""}};
    return reply;
}

} // namespace standin::detail

#include "service_state.h"

#include <QRegularExpression>

namespace standin::detail {

namespace {

// The client's attachment picker states this limit before an upload.
constexpr qsizetype kMaxAttachment = 50 * 1024 * 1024;
constexpr qsizetype kMaxAvatar = 10 * 1024 * 1024;
constexpr int kMaxNameLength = 100;
const QString kFilesPrefix = QStringLiteral("/api/upload/files/");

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

struct FilePart
{
    QString fileName;
    QByteArray data;
};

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

std::optional<FilePart> filePart(const HttpRequest &r)
{
    const QByteArray boundary = boundaryOf(r.header("Content-Type"));
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = r.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        QByteArray part = body.mid(pos, next - pos);
        if (part.startsWith("\r\n"))
            part.remove(0, 2);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            QByteArray disposition;
            for (const QByteArray &line : part.left(headerEnd).split('\n'))
                if (line.trimmed().toLower().startsWith("content-disposition:"))
                    disposition = line.trimmed().mid(20);
            if (dispositionParam(disposition, "name") == u"file")
                return FilePart{dispositionParam(disposition, "filename"), part.mid(headerEnd + 4)};
        }
        pos = next + 2;
    }
    return std::nullopt;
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

std::optional<HttpResponse> handleUploads(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (r.method != "POST" || seg.size() != 3 || (seg[2] != u"attachment" && seg[2] != u"avatar"))
        return std::nullopt;
    const bool avatar = seg[2] == u"avatar";
    const std::optional<FilePart> part = filePart(r);
    if (!part)
        return errorReply(400, QStringLiteral("Send the file as multipart/form-data in a part named \"file\""));
    if (part->data.isEmpty())
        return errorReply(400, QStringLiteral("The file is empty"));
    if (part->data.size() > (avatar ? kMaxAvatar : kMaxAttachment))
        return errorReply(413, QStringLiteral("The file is too large"));

    const QString name = safeBaseName(part->fileName);
    QString type;
    if (avatar) {
        type = typeFor(name, kAvatarTypes);
        if (type.isEmpty() || !looksLikeImage(part->data))
            return errorReply(400, QStringLiteral("The avatar must be a JPEG, PNG, GIF or WebP image"));
    } else {
        type = typeFor(name, kAttachmentTypes);
        if (type.isEmpty())
            type = QStringLiteral("application/octet-stream");
    }

    const QString key = ServiceState::randomHex(16) + u'/' + name;
    s.files.insert(key, StoredFile{name, type, part->data});
    const QString url = kFilesPrefix + key;
    if (avatar) {
        c.user->avatarUrl = url;
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("url"), url}});
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("filename"), name},
                                               {QStringLiteral("url"), url},
                                               {QStringLiteral("size"), int(part->data.size())},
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
    reply.body = r.method == "HEAD" ? QByteArray() : it->data;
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

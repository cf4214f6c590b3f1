/*
 * Supplies the reading side of a request, builders for common replies, and the default body policy
 * of a RequestHandler. A request body lies either in memory or in a file; openBody and bodyStart
 * hide the difference from their callers. Path, query, headers and cookies are worked out anew
 * from the raw request on each call.
 */
#include "http_types.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QUrl>

namespace standin {

QString HttpRequest::path() const
{
    // The split comes before the decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?x=1" gives "/a?b".
    const qsizetype q = target.indexOf('?');
    return QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
}

QUrlQuery HttpRequest::query() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QUrlQuery() : QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    // An absent header and one with an empty value look the same to the caller.
    return {};
}

QList<QByteArray> HttpRequest::headerValues(const QByteArray &name) const
{
    QList<QByteArray> out;
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            out << h.second;
    return out;
}

std::optional<QString> HttpRequest::cookie(const QString &name) const
{
    for (const QByteArray &line : headerValues("Cookie")) {
        for (const QByteArray &pair : line.split(';')) {
            const QByteArray p = pair.trimmed();
            const qsizetype eq = p.indexOf('=');
            // Splits at the first equals sign, so "t=a=b" gives "a=b" for "t". Pairs without a
            // name are skipped, and names must match in case.
            if (eq > 0 && QString::fromUtf8(p.left(eq)) == name)
                return QString::fromUtf8(p.mid(eq + 1));
        }
    }
    return std::nullopt;
}

std::unique_ptr<QIODevice> HttpRequest::openBody() const
{
    if (!bodyFile.isEmpty()) {
        auto file = std::make_unique<QFile>(bodyFile);
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    }
    auto buffer = std::make_unique<QBuffer>();
    // Must precede open, because setData does nothing on an open QBuffer.
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

QByteArray HttpRequest::bodyStart(qint64 size) const
{
    if (bodyFile.isEmpty())
        return body.left(size);
    const std::unique_ptr<QIODevice> in = openBody();
    return in ? in->read(size) : QByteArray();
}

HttpResponse HttpResponse::json(int status, const QJsonValue &body)
{
    HttpResponse r;
    r.status = status;
    r.headers.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")));
    if (body.isObject())
        r.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        r.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument writes only objects and arrays; wrap and strip for scalars.
        const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        // Cuts the brackets off again: 42 is written as "[42]" and leaves as "42".
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse r;
    r.status = status;
    return r;
}

qint64 RequestHandler::bodyLimit(const HttpRequest &) const
{
    return kInMemoryBodyBytes;
}

HttpResponse RequestHandler::bodyTooLarge(const HttpRequest &) const
{
    return HttpResponse::json(413, QJsonObject{{QStringLiteral("error"), QStringLiteral("The request is too large")}});
}

RequestHandler::BodyAdmission RequestHandler::admitBody(const HttpRequest &) const
{
    // With neither refusal nor hold, the default lets the body in and tracks nothing.
    return {};
}

HttpResponse HttpResponse::droppedAfterHandling()
{
    HttpResponse r;
    // Makes the handler run before the connection closes, so its effects remain although no answer
    // is sent.
    r.afterHandler = true;
    r.dropConnection = true;
    return r;
}

} // namespace standin

#include "standin_server.h"

#include <QHash>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace standin {

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 256 * 1024 * 1024;
constexpr const char *kBusyProperty = "standinReplyPending";

enum class ParseResult { Incomplete, Complete, Bad, Upgrade };

QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases{
        {100, "Continue"},          {101, "Switching Protocols"},
        {200, "OK"},                {201, "Created"},
        {202, "Accepted"},          {204, "No Content"},
        {301, "Moved Permanently"}, {302, "Found"},
        {304, "Not Modified"},      {400, "Bad Request"},
        {401, "Unauthorized"},      {403, "Forbidden"},
        {404, "Not Found"},         {405, "Method Not Allowed"},
        {409, "Conflict"},          {413, "Payload Too Large"},
        {422, "Unprocessable Entity"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    return phrases.value(status, QByteArrayLiteral("Status"));
}

bool hasToken(const QByteArray &value, const QByteArray &token)
{
    for (const QByteArray &part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads a chunked body starting at `from`; returns the offset past it, or -1 while
// incomplete, -2 when malformed.
qsizetype readChunked(const QByteArray &data, qsizetype from, QByteArray &body)
{
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        const qsizetype size =
            data.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || body.size() + size > kMaxBodyBytes)
            return -2;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer lines, then the empty line that ends the message.
            for (;;) {
                const qsizetype end = data.indexOf("\r\n", pos);
                if (end < 0)
                    return -1;
                const bool empty = end == pos;
                pos = end + 2;
                if (empty)
                    return pos;
            }
        }
        if (data.size() < pos + size + 2)
            return -1;
        body += data.mid(pos, size);
        pos += size + 2;
    }
}

// Parses one request from the front of `data` without consuming it.
ParseResult parseRequest(const QByteArray &data, HttpRequest &request, qsizetype &consumed,
                         bool &keepAlive)
{
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return data.size() > kMaxHeadBytes ? ParseResult::Bad : ParseResult::Incomplete;

    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return ParseResult::Bad;
    request = HttpRequest();
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return ParseResult::Bad;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const bool http10 = requestLine.at(2) == "HTTP/1.0";
    const QByteArray connection = request.header("Connection");
    keepAlive = http10 ? hasToken(connection, "keep-alive") : !hasToken(connection, "close");

    if (hasToken(request.header("Upgrade"), "websocket"))
        return ParseResult::Upgrade;

    const qsizetype bodyStart = headEnd + 4;
    if (hasToken(request.header("Transfer-Encoding"), "chunked")) {
        const qsizetype end = readChunked(data, bodyStart, request.body);
        if (end == -2)
            return ParseResult::Bad;
        if (end < 0)
            return ParseResult::Incomplete;
        consumed = end;
        return ParseResult::Complete;
    }
    qsizetype length = 0;
    const QByteArray lengthHeader = request.header("Content-Length");
    if (!lengthHeader.isEmpty()) {
        bool ok = false;
        length = lengthHeader.trimmed().toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxBodyBytes)
            return ParseResult::Bad;
    }
    if (data.size() < bodyStart + length)
        return ParseResult::Incomplete;
    request.body = data.mid(bodyStart, length);
    consumed = bodyStart + length;
    return ParseResult::Complete;
}

QByteArray routeKey(const QByteArray &method, const QString &path)
{
    return method.toUpper() + ' ' + path.toUtf8();
}

} // namespace

struct StandinServer::Private
{
    StandinServer *q = nullptr;
    QTcpServer server;
    std::shared_ptr<RequestHandler> handler;
    QHash<QByteArray, QQueue<HttpResponse>> scripted;
    QList<HttpRequest> received;

    void accept();
    void process(QTcpSocket *socket);
    HttpResponse replyFor(const HttpRequest &request);
    void respond(QTcpSocket *socket, const HttpResponse &reply, bool keepAlive);
    void finishReply(QTcpSocket *socket, bool keepAlive);
};

void StandinServer::Private::accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, q, [this, socket] { process(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void StandinServer::Private::process(QTcpSocket *socket)
{
    // One request at a time per connection: while a reply is held back the next
    // request waits in the socket's buffer.
    while (socket->state() == QAbstractSocket::ConnectedState
           && !socket->property(kBusyProperty).toBool() && socket->bytesAvailable() > 0) {
        // Peek, so a websocket upgrade can be handed on with its head unread.
        const QByteArray data = socket->peek(socket->bytesAvailable());
        HttpRequest request;
        qsizetype consumed = 0;
        bool keepAlive = true;
        switch (parseRequest(data, request, consumed, keepAlive)) {
        case ParseResult::Incomplete:
            return;
        case ParseResult::Bad:
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        case ParseResult::Upgrade:
            if (q->isSignalConnected(QMetaMethod::fromSignal(&StandinServer::webSocketUpgradeRequested))) {
                received.append(request);
                Q_EMIT q->requestReceived(request);
                QObject::disconnect(socket, nullptr, q, nullptr);
                QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->setParent(nullptr);
                Q_EMIT q->webSocketUpgradeRequested(socket, request);
                return;
            }
            // Nobody takes websockets: read it as a plain request (no body).
            consumed = data.indexOf("\r\n\r\n") + 4;
            break;
        case ParseResult::Complete:
            break;
        }
        socket->read(consumed);
        request.peerAddress = socket->peerAddress().toString();
        const QHostAddress local = socket->localAddress();
        const QString host = local.protocol() == QAbstractSocket::IPv6Protocol
            ? u'[' + local.toString() + u']' : local.toString();
        request.localOrigin = QStringLiteral("http://") + host + u':' + QString::number(socket->localPort());

        received.append(request);
        Q_EMIT q->requestReceived(request);
        respond(socket, replyFor(request), keepAlive);
    }
}

HttpResponse StandinServer::Private::replyFor(const HttpRequest &request)
{
    const qsizetype mark = request.target.indexOf('?');
    const QString rawPath =
        QString::fromUtf8(mark < 0 ? request.target : request.target.left(mark));
    for (const QString &path : {request.path(), rawPath}) {
        auto it = scripted.find(routeKey(request.method, path));
        if (it != scripted.end() && !it->isEmpty()) {
            HttpResponse reply = it->dequeue();
            if (it->isEmpty())
                scripted.erase(it);
            if (reply.afterHandler && handler)
                handler->handle(request);
            return reply;
        }
    }
    if (handler) {
        if (std::optional<HttpResponse> reply = handler->handle(request))
            return *reply;
    }
    return HttpResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("Not found")}});
}

void StandinServer::Private::respond(QTcpSocket *socket, const HttpResponse &reply, bool keepAlive)
{
    socket->setProperty(kBusyProperty, true);
    QPointer<QTcpSocket> guard(socket);

    auto sendAll = [this, guard, reply, keepAlive] {
        if (!guard)
            return;
        if (reply.dropConnection) {
            guard->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                          + reasonPhrase(reply.status) + "\r\n";
        bool hasLength = false;
        for (const auto &header : reply.headers) {
            head += header.first + ": " + header.second + "\r\n";
            hasLength |= header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        const bool bodyless = reply.status < 200 || reply.status == 204 || reply.status == 304;
        if (reply.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!hasLength && !bodyless)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        head += "\r\n";
        guard->write(head);

        auto sendBody = [this, guard, reply, keepAlive] {
            if (!guard)
                return;
            if (reply.cutShortAfter >= 0) {
                guard->write(reply.body.left(reply.cutShortAfter));
                guard->flush();
                guard->disconnectFromHost();
                return;
            }
            if (reply.chunked) {
                constexpr qsizetype kPiece = 16 * 1024;
                for (qsizetype at = 0; at < reply.body.size(); at += kPiece) {
                    const QByteArray piece = reply.body.mid(at, kPiece);
                    guard->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
                }
                guard->write("0\r\n\r\n");
            } else {
                guard->write(reply.body);
            }
            finishReply(guard, keepAlive);
        };
        if (reply.bodyDelayMs > 0) {
            guard->flush();
            QTimer::singleShot(reply.bodyDelayMs, guard, sendBody);
        } else {
            sendBody();
        }
    };

    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, sendAll);
    else
        sendAll();
}

void StandinServer::Private::finishReply(QTcpSocket *socket, bool keepAlive)
{
    socket->setProperty(kBusyProperty, false);
    if (!keepAlive) {
        socket->disconnectFromHost();
        return;
    }
    // Requests that arrived while this reply was held back.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, [this, socket] { process(socket); }, Qt::QueuedConnection);
}

StandinServer::StandinServer(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    connect(&d->server, &QTcpServer::newConnection, this, [this] { d->accept(); });
}

StandinServer::~StandinServer()
{
    close();
}

void StandinServer::setHandler(std::shared_ptr<RequestHandler> handler)
{
    d->handler = std::move(handler);
}

bool StandinServer::listen(const QHostAddress &address, quint16 port)
{
    return d->server.listen(address, port);
}

quint16 StandinServer::port() const
{
    return d->server.serverPort();
}

QHostAddress StandinServer::address() const
{
    return d->server.serverAddress();
}

QString StandinServer::baseUrl() const
{
    const QHostAddress host = address();
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(host.toString())
                             : host.toString();
    return QStringLiteral("http://%1:%2").arg(name).arg(port());
}

void StandinServer::scriptNextReply(const QByteArray &method, const QString &path,
                                    const HttpResponse &reply)
{
    d->scripted[routeKey(method, path)].enqueue(reply);
}

void StandinServer::clearScriptedReplies()
{
    d->scripted.clear();
}

int StandinServer::pendingScriptedReplies() const
{
    int count = 0;
    for (const auto &queue : std::as_const(d->scripted))
        count += int(queue.size());
    return count;
}

void StandinServer::noteWebSocketFrame(bool fromClient, const QString &text)
{
    Q_EMIT webSocketFrame(fromClient, text);
}

QList<HttpRequest> StandinServer::receivedRequests() const
{
    return d->received;
}

void StandinServer::clearReceivedRequests()
{
    d->received.clear();
}

void StandinServer::close()
{
    d->server.close();
    const auto sockets = d->server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace standin

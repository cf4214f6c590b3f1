/*
 * Serves canned replies over a loopback socket. Bytes from each connection gather in its own
 * buffer until the header block ends, then the request path selects silence, a stored reply or a
 * 404. A reply without filler is written whole and the socket closed; a streamed one is fed piece
 * by piece as earlier bytes leave. The public counters are updated along the way, so a test can
 * tell how much was produced and whether the client left early.
 */
#include "support/fakes/tiny_http_server.h"

#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace fakes {

namespace {
constexpr qint64 kPiece = 64 * 1024;
}

TinyHttpServer::TinyHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TinyHttpServer::onConnection);
}

TinyHttpServer::~TinyHttpServer() = default;

bool TinyHttpServer::listen()
{
    // Port 0 lets the system pick a free port, so url() gives a usable address only after this
    // succeeds.
    return m_server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
}

QString TinyHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.2:%1%2").arg(m_server.serverPort()).arg(path);
}

void TinyHttpServer::setReply(const QString &path, Reply reply)
{
    m_replies.insert(path, std::move(reply));
}

void TinyHttpServer::setHanging(const QString &path)
{
    m_hanging << path;
}

void TinyHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TinyHttpServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request can arrive split over several reads; until the blank line that ends the headers is
    // there, wait for more.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    const QString target = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    // The lookup ignores the query: "/a?x=1" finds the reply for "/a", while requestedPaths keeps
    // the full target.
    const QString path = QUrl(target).path();
    requestedPaths << target;
    if (m_hanging.contains(path))
        return;

    const Reply reply = m_replies.value(path, Reply{404, "Not Found", "text/plain", 0});
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.streamedBytes < 0) {
        out += "Transfer-Encoding: chunked\r\n";
        out += "Connection: close\r\n\r\n";
        if (!reply.body.isEmpty())
            out += QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n";
    } else {
        out += "Content-Length: " + QByteArray::number(reply.body.size() + reply.streamedBytes) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += reply.body;
    }
    sentBytes[path] += reply.body.size();
    socket->write(out);
    if (reply.streamedBytes == 0) {
        // Closes only after the pending bytes are written out.
        socket->disconnectFromHost();
        return;
    }
    const bool chunked = reply.streamedBytes < 0;
    // Shared by both handlers below: it reaches 0 once a sized reply is fully queued, but stays
    // negative for a chunked one, whose end therefore counts as abandoned.
    auto left = std::make_shared<qint64>(reply.streamedBytes);
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, path, left, chunked] {
        if (*left == 0)
            return;
        // No more than a few pieces wait in the socket at any time.
        if (socket->bytesToWrite() > 4 * kPiece)
            return;
        // A streamedBytes of 153600 goes out as 65536, 65536 and 22528.
        const qint64 size = chunked ? kPiece : std::min<qint64>(kPiece, *left);
        const QByteArray piece(size, 'x');
        if (chunked)
            socket->write(QByteArray::number(size, 16) + "\r\n" + piece + "\r\n");
        else
            socket->write(piece);
        sentBytes[path] += size;
        if (!chunked) {
            *left -= size;
            if (*left == 0)
                socket->disconnectFromHost();
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, path, left] {
        if (*left != 0)
            abandonedPaths << path;
    });
}

} // namespace fakes

#include "support/fakes/tiny_http_server.h"

#include <QTcpSocket>
#include <QUrl>

namespace fakes {

TinyHttpServer::TinyHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TinyHttpServer::onConnection);
}

TinyHttpServer::~TinyHttpServer() = default;

bool TinyHttpServer::listen()
{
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
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    const QString target = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    const QString path = QUrl(target).path();
    requestedPaths << target;
    if (m_hanging.contains(path))
        return;

    const Reply reply = m_replies.value(path, Reply{404, "Not Found", "text/plain"});
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}

} // namespace fakes

#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace fakes {

// A minimal HTTP/1.1 answerQuestion on 127.0.0.2 for download tests: one canned reply per
// path, or silence for paths marked as hanging. Replies close the connection.
class TinyHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        // Filler sent after `body` only as fast as the client reads it, so a reply of
        // any size costs the test nothing: announced in the Content-Length when
        // positive, sent in chunks without end when negative.
        qint64 streamedBytes = 0;
    };

    explicit TinyHttpServer(QObject *parent = nullptr);
    ~TinyHttpServer() override;

    bool listen();
    QString url(const QString &path) const; // "http://127.0.0.2:<port><path>"

    void setReply(const QString &path, Reply reply);
    // Requests for this path are read and never answered.
    void setHanging(const QString &path);

    QStringList requestedPaths;
    // Body bytes handed to the connection per path, and the paths whose connection the
    // client closed before the reply was complete.
    QHash<QString, qint64> sentBytes;
    QStringList abandonedPaths;

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
    QStringList m_hanging;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace fakes

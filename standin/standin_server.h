#pragma once

#include "http_types.h"

#include <QHostAddress>
#include <QObject>

#include <memory>

namespace standin {

// The stand-in scheduling service's transport: an HTTP/1.1 server on a loopback
// address. Requests go first to the scripted replies (a test sets the next reply of a
// route), then to the handler (the stateful service); anything else answers 404.
// Every request is recorded so tests can read back what the client sent.
class StandinServer : public QObject
{
    Q_OBJECT
public:
    explicit StandinServer(QObject *parent = nullptr);
    ~StandinServer() override;

    void setHandler(std::shared_ptr<RequestHandler> handler);

    // Tests listen on 127.0.0.2 so a fixed port used on localhost never collides.
    bool listen(const QHostAddress &address = QHostAddress(QStringLiteral("127.0.0.2")),
                quint16 port = 0);
    quint16 port() const;
    QHostAddress address() const;
    QString baseUrl() const; // "http://<address>:<port>", no trailing slash

    // The next request with this method and path (the query not compared) gets this
    // reply instead of the handler's. Several calls for one route queue up in order.
    void scriptNextReply(const QByteArray &method, const QString &path, const HttpResponse &reply);
    void clearScriptedReplies();

    QList<HttpRequest> receivedRequests() const;
    void clearReceivedRequests();

Q_SIGNALS:
    void requestReceived(const standin::HttpRequest &request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace standin

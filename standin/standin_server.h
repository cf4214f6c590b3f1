#pragma once

#include "http_types.h"

#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <memory>

class QTcpSocket;

namespace standin {

// The stand-in scheduling service's transport: an HTTP/1.1 server on a loopback
// address. Requests go first to the scripted replies (a test sets the next reply of a
// route), then to the handler (the stateful service); anything else answers 404.
// While recording is on, every request is kept so tests can read back what the client
// sent; requests the server refuses itself (malformed, too large, stalled) are not.
// Recording is off unless a test turns it on: a service that runs for hours keeps no
// copy of what it was sent. requestReceived() is emitted either way.
//
// A body is read as it arrives: up to RequestHandler::kInMemoryBodyBytes into memory,
// a larger one (only where the handler allows it) into a file in the handler's
// bodyFolder(). One announced larger than the handler's bodyLimit() is refused with its
// bodyTooLarge() reply before any of it is read, and so is one the handler's
// admitBody() turns away; a request that stops arriving before it is whole is refused
// with 408 after the stall timeout, and so is a body not whole within the body time
// limit however it trickles in; all of these close the connection. One client address
// holds at most the connection limit of open connections; more are answered 429 and
// closed.
class StandinServer : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultStallTimeout{60'000};
    // Twice what the client gives its largest upload, so only a body held open on
    // purpose meets it.
    static constexpr std::chrono::milliseconds kDefaultBodyTimeLimit{600'000};
    static constexpr int kDefaultConnectionLimit = 64;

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

    // Scripted replies not yet used, over all routes.
    int pendingScriptedReplies() const;

    // Keeps every request from now on (off by default); turning it off forgets them.
    void setRecording(bool on);
    bool isRecording() const;
    // The requests received while recording, oldest first.
    QList<HttpRequest> receivedRequests() const;
    void clearReceivedRequests();

    // How long a request may go without a byte arriving before it is whole.
    void setStallTimeout(std::chrono::milliseconds timeout);
    // How long a body may take from its head to its last byte.
    void setBodyTimeLimit(std::chrono::milliseconds limit);
    // How many connections one client address may hold open at once.
    void setConnectionLimit(int perAddress);

    // Stops listening and closes every open connection.
    void close();

    // A websocket frame on a channel of this server (the websockets side reports it), so
    // whoever watches the server's requests sees the live channels' traffic too.
    void noteWebSocketFrame(bool fromClient, const QString &text);

Q_SIGNALS:
    void requestReceived(const standin::HttpRequest &request);

    // A request head that asks for "Upgrade: websocket". The server lets go of the
    // socket at once: nothing of it has been read (the head is still in its buffer) and
    // no signal of it is connected any more, so it can go straight to
    // QWebSocketServer::handleConnection. The receiver takes ownership. Without a
    // receiver connected, such a request is answered like any other.
    void webSocketUpgradeRequested(QTcpSocket *socket, const standin::HttpRequest &request);

    // A text frame the client sent (`fromClient`) or the service sent on a live channel.
    void webSocketFrame(bool fromClient, const QString &text);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace standin

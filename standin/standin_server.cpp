/*
 * Answers HTTP/1.x requests on a TCP listener, from replies queued per method and path, then from
 * an optional handler, then with a 404. Each accepted socket owns a Connection, whose phase and
 * byte counts let parsing stop when bytes run out and resume on the next readyRead. Control runs
 * from accept to process, which loops through readHead and readBody, then dispatch, respond and
 * finishReply. While a reply is pending the connection is busy, so later requests wait unread in
 * the socket. Requests that are malformed, too large or too slow go through refuse, which ends the
 * connection, and websocket upgrades leave the server altogether.
 */
#include "standin_server.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

namespace standin {

namespace {

// A head is only peeked until it is complete, so it has to fit in the socket's read buffer: keep
// this below kReadBufferBytes, or a long head could never be seen whole.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// A chunk-size line; anything longer is not one.
constexpr qsizetype kMaxChunkLineBytes = 1024;
// The socket holds at most this much that has not been read: a sender faster than the
// disk is held back by the connection itself, so an upload never piles up in memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;
// Bodies are read, and files sent, in pieces of this size; the next piece of a file
// goes out once less than one waits to be sent.
constexpr qint64 kPieceBytes = 256 * 1024;
// After a refusal sent before the body was read, what the client still sends is
// thrown away for this long, so it reads the refusal instead of a reset connection.
constexpr int kLingerMs = 2000;

// Upgrade is a valid head that asks for a websocket; unlike Complete, it leaves readHead with its
// bytes still in the socket.
enum class HeadResult { Incomplete, Complete, Bad, Upgrade };
// TooLarge is answered with the handler's own reply, while Failed means the body could not be
// written to disk and becomes a 500.
enum class BodyResult { Incomplete, Complete, Bad, TooLarge, Failed };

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
        {408, "Request Timeout"},   {409, "Conflict"},
        {413, "Payload Too Large"}, {422, "Unprocessable Entity"},
        {429, "Too Many Requests"}, {500, "Internal Server Error"},
        {502, "Bad Gateway"},       {503, "Service Unavailable"},
    };
    return phrases.value(status, QByteArrayLiteral("Status"));
}

// Header values such as "keep-alive, Upgrade" are comma-separated lists, so each part is trimmed
// and compared whole, without regard to case. An absent header gives one empty part and matches
// nothing.
bool hasToken(const QByteArray &value, const QByteArray &token)
{
    for (const QByteArray &part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The status line and headers of a reply whose body is `length` bytes long.
QByteArray headOf(const HttpResponse &reply, qint64 length, bool keepAlive)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool hasLength = false;
    for (const auto &header : reply.headers) {
        head += header.first + ": " + header.second + "\r\n";
        // A Content-Length the reply brings itself is kept, and the computed one is then left out,
        // so that two lengths are not sent.
        hasLength |= header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // HTTP gives these statuses no body, so no length is computed for them.
    const bool bodyless = reply.status < 200 || reply.status == 204 || reply.status == 304;
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!hasLength && !bodyless)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    return head + "\r\n";
}

// Parses the head of one request at the front of `data`, without its body.
HeadResult parseHead(const QByteArray &data, HttpRequest &request, qsizetype &headLength, bool &keepAlive)
{
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    // Without the blank line, the head is incomplete up to the limit and bad beyond it. Waiting
    // any longer would be pointless, because readHead peeks at no more than four bytes past the
    // limit.
    if (headEnd < 0 || headEnd > kMaxHeadBytes)
        return data.size() > kMaxHeadBytes ? HeadResult::Bad : HeadResult::Incomplete;

    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // The split is on single spaces and must give exactly method, target and version; a doubled
    // space gives four parts and is rejected.
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return HeadResult::Bad;
    request = HttpRequest();
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Rejects a line without a colon as well as one with an empty name, where the colon is at
        // position 0.
        if (colon <= 0)
            return HeadResult::Bad;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const bool http10 = requestLine.at(2) == "HTTP/1.0";
    const QByteArray connection = request.header("Connection");
    // HTTP/1.0 closes unless asked to keep the connection, later 1.x versions keep it unless asked
    // to close.
    keepAlive = http10 ? hasToken(connection, "keep-alive") : !hasToken(connection, "close");
    // Counts the four bytes of the blank line too: a terminator found at 120 gives a length of
    // 124, where the body begins.
    headLength = headEnd + 4;
    return hasToken(request.header("Upgrade"), "websocket") ? HeadResult::Upgrade : HeadResult::Complete;
}

// The body rules when no handler is set: the defaults.
class NoHandler : public RequestHandler
{
public:
    // Only the inherited body rules are used, through rules(); replyFor tests the handler pointer
    // itself and does not come here.
    std::optional<HttpResponse> handle(const HttpRequest &) override { return std::nullopt; }
};

// Scripting and lookup both build their key here, so "get" and "/a" meet as "GET /a". The method
// ignores case, the path does not.
QByteArray routeKey(const QByteArray &method, const QString &path)
{
    return method.toUpper() + ' ' + path.toUtf8();
}

// What one connection is in the middle of: the request being read, or a reply going out.
struct Connection : QObject
{
    // A plain request goes from head to body. A chunked one cycles through chunkSize, chunkData
    // and chunkEnd until a zero size leads to trailer. Both return to head in dispatch; draining
    // is final and only discards input.
    enum class Phase { head, body, chunkSize, chunkData, chunkEnd, trailer, draining };

    // Open connections by client address, shared with the server: a connection leaves
    // the count when it goes, whenever that is.
    using OpenCounts = std::shared_ptr<QHash<QString, int>>;

    // The socket is the parent, so this object dies with it, and the count taken here is given
    // back in the destructor.
    Connection(QTcpSocket *socket, OpenCounts counts, QString address)
        : QObject(socket), open(std::move(counts)), peer(std::move(address))
    {
        stall.setSingleShot(true);
        whole.setSingleShot(true);
        ++(*open)[peer];
    }
    ~Connection() override
    {
        const auto it = open->find(peer);
        // The entry is erased at zero, or the table would keep one for every address that ever
        // connected.
        if (it != open->end() && --*it <= 0)
            open->erase(it);
    }

    OpenCounts open;
    QString peer;

    Phase phase = Phase::head;
    HttpRequest request;
    bool keepAlive = true;
    // The most body bytes this request may have, asked of the rules anew for each head.
    qint64 limit = 0;
    // Body bytes still to come: of the whole body, or of the chunk being read.
    qint64 remaining = 0;
    // A body too large for memory, written here as it arrives.
    std::unique_ptr<QTemporaryFile> spool;
    // A reply is on its way: the next request waits in the socket.
    bool busy = false;
    // Runs while a request has begun to arrive and is not whole.
    QTimer stall;
    // Runs from a head to the end of its body: a sender that keeps a trickle going is
    // still given up once the whole body has taken this long.
    QTimer whole;
    // What the handler gave for a large body it let in; let go once it is answered.
    std::shared_ptr<void> admission;
};

} // namespace

struct StandinServer::Private
{
    StandinServer *q = nullptr;
    QTcpServer server;
    std::shared_ptr<RequestHandler> handler;
    // Replies wait per route key in the order they were scripted; a queue is removed once its last
    // reply is taken.
    QHash<QByteArray, QQueue<HttpResponse>> scripted;
    bool recording = false;
    QList<HttpRequest> received;
    std::chrono::milliseconds stallTimeout = kDefaultStallTimeout;
    std::chrono::milliseconds bodyTimeLimit = kDefaultBodyTimeLimit;
    int connectionLimit = kDefaultConnectionLimit;
    // Members are destroyed in reverse order, so this pointer goes before the server that deletes
    // the remaining sockets. Their connections still hold the table through their own shared
    // pointers.
    Connection::OpenCounts openConnections = std::make_shared<QHash<QString, int>>();

    // Whose rules a body follows.
    const RequestHandler &rules() const
    {
        // Static, so the reference handed out stays valid after the call.
        static const NoHandler none;
        if (handler)
            return *handler;
        return none;
    }

    void accept();
    void process(QTcpSocket *socket, Connection *c);
    HeadResult readHead(QTcpSocket *socket, Connection *c);
    void admit(QTcpSocket *socket, Connection *c);
    BodyResult readBody(QTcpSocket *socket, Connection *c);
    bool takeBody(Connection *c, const QByteArray &piece);
    void dispatch(QTcpSocket *socket, Connection *c);
    void handOver(QTcpSocket *socket, Connection *c);
    void refuse(QTcpSocket *socket, Connection *c, const HttpResponse &reply, bool linger);
    void stalled(QTcpSocket *socket, Connection *c);
    void tookTooLong(QTcpSocket *socket, Connection *c);
    HttpResponse replyFor(const HttpRequest &request);
    void respond(QTcpSocket *socket, Connection *c, const HttpResponse &reply, bool keepAlive);
    void sendFile(QTcpSocket *socket, Connection *c, std::shared_ptr<QFile> file, qint64 length, bool keepAlive);
    void finishReply(QTcpSocket *socket, Connection *c, bool keepAlive);
};

void StandinServer::Private::accept()
{
    // Several connections may be pending for one signal, so the queue is emptied each time.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        // This is what frees the socket, and its Connection with it. It is connected before the
        // limit check so that refused sockets are freed too.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->setReadBufferSize(kReadBufferBytes);
        const QString peer = socket->peerAddress().toString();
        // The new socket is not counted yet: with a limit of 4 and 4 open, the fifth is refused.
        // Refused sockets get no Connection and so never count.
        if (openConnections->value(peer) >= connectionLimit) {
            // One address holds no more than its share of the server; the others keep theirs.
            const HttpResponse reply = HttpResponse::json(
                429, QJsonObject{{QStringLiteral("error"), QStringLiteral("Too many connections from this address")}});
            socket->write(headOf(reply, reply.body.size(), false) + reply.body);
            // Closes only after the reply just queued has been written.
            socket->disconnectFromHost();
            continue;
        }
        auto *c = new Connection(socket, openConnections, peer);
        // With the Connection as context, these handlers stop as soon as it is deleted, so the
        // captured pointers are not used after that.
        QObject::connect(socket, &QTcpSocket::readyRead, c, [this, socket, c] { process(socket, c); });
        QObject::connect(&c->stall, &QTimer::timeout, c, [this, socket, c] { stalled(socket, c); });
        QObject::connect(&c->whole, &QTimer::timeout, c, [this, socket, c] { tookTooLong(socket, c); });
    }
}

// Runs on readyRead, and again from finishReply for bytes that came during a reply. It goes round
// once per request, so several requests sent back to back are answered in order.
void StandinServer::Private::process(QTcpSocket *socket, Connection *c)
{
    // One request at a time per connection: while a reply is held back the next
    // request waits in the socket's buffer.
    while (socket->state() == QAbstractSocket::ConnectedState && !c->busy) {
        if (c->phase == Connection::Phase::draining) {
            socket->skip(socket->bytesAvailable());
            return;
        }
        if (c->phase == Connection::Phase::head) {
            if (socket->bytesAvailable() == 0) {
                // Nothing of a next request has arrived: an idle kept connection is under no time
                // limit here.
                c->stall.stop();
                return;
            }
            switch (readHead(socket, c)) {
            case HeadResult::Incomplete:
                // Starting a running timer restarts it, so each arrival gives the client the full
                // timeout again.
                c->stall.start(stallTimeout);
                return;
            case HeadResult::Bad:
                refuse(socket, c, HttpResponse::empty(400), false);
                return;
            case HeadResult::Upgrade:
                handOver(socket, c);
                return;
            case HeadResult::Complete:
                break;
            }
            // readHead also returns Complete when it or admit has already refused the request;
            // only the phase tells the two apart. The next round throws away what has arrived.
            if (c->phase == Connection::Phase::draining)
                continue; // refused on its head
        }
        switch (readBody(socket, c)) {
        case BodyResult::Incomplete:
            // The phase and the remaining count stay in the Connection, so the next call goes on
            // where this one stopped.
            c->stall.start(stallTimeout);
            return;
        case BodyResult::Bad:
            refuse(socket, c, HttpResponse::empty(400), false);
            return;
        case BodyResult::TooLarge:
            refuse(socket, c, rules().bodyTooLarge(c->request), true);
            return;
        case BodyResult::Failed:
            refuse(socket, c, HttpResponse::json(500, QJsonObject{{QStringLiteral("error"),
                                                                   QStringLiteral("The request could not be stored")}}),
                   true);
            return;
        case BodyResult::Complete:
            break;
        }
        c->stall.stop();
        dispatch(socket, c);
    }
}

HeadResult StandinServer::Private::readHead(QTcpSocket *socket, Connection *c)
{
    // Peeked, so a websocket upgrade can be handed on with its head unread.
    const QByteArray data = socket->peek(std::min<qint64>(socket->bytesAvailable(), kMaxHeadBytes + 4));
    qsizetype headLength = 0;
    const HeadResult result = parseHead(data, c->request, headLength, c->keepAlive);
    // Only a complete head is taken out of the socket. An incomplete one is parsed again from its
    // start when more arrives, and an upgrade keeps its bytes for handOver.
    if (result != HeadResult::Complete)
        return result;
    socket->skip(headLength);
    c->limit = rules().bodyLimit(c->request);
    c->remaining = 0;
    // Chunked coding comes first, and a Content-Length beside it is not looked at. With no total
    // announced, the limit is checked chunk by chunk in readBody.
    if (hasToken(c->request.header("Transfer-Encoding"), "chunked")) {
        c->phase = Connection::Phase::chunkSize;
        admit(socket, c);
        return result;
    }
    const QByteArray lengthHeader = c->request.header("Content-Length").trimmed();
    // Without a length the remaining count stays 0, and readBody reports the body complete at
    // once.
    if (!lengthHeader.isEmpty()) {
        bool ok = false;
        c->remaining = lengthHeader.toLongLong(&ok);
        if (!ok || c->remaining < 0)
            return HeadResult::Bad;
    }
    // The phase must be set before refuse or admit runs: either may change it to draining, which a
    // later assignment would undo, and admit reads it to choose the timer.
    c->phase = Connection::Phase::body;
    // Refused on its announced length, before any of the body is read.
    if (c->remaining > c->limit) {
        refuse(socket, c, rules().bodyTooLarge(c->request), true);
        return result;
    }
    admit(socket, c);
    return result;
}

// A body on its way: the handler may turn a large one away on its head, and every body
// has a time to be whole in.
void StandinServer::Private::admit(QTcpSocket *socket, Connection *c)
{
    // Decided by what the rules allow, not by what the client announces: under a large limit, even
    // a short body is put to admitBody.
    if (c->limit > RequestHandler::kInMemoryBodyBytes) {
        RequestHandler::BodyAdmission admission = rules().admitBody(c->request);
        if (admission.refusal) {
            refuse(socket, c, *admission.refusal, true);
            return;
        }
        // Held until dispatch has its reply or refuse drops the request.
        c->admission = std::move(admission.hold);
    }
    // A plain request with nothing left to read needs no deadline; a chunked one gets it in any
    // case, since its size is unknown.
    if (c->phase != Connection::Phase::body || c->remaining > 0)
        c->whole.start(bodyTimeLimit);
}

// Adds one piece to the body, in memory or in the spool file, and returns false when the disk
// fails. Once a spool exists, all later pieces go there and the in-memory body stays empty.
bool StandinServer::Private::takeBody(Connection *c, const QByteArray &piece)
{
    HttpRequest &r = c->request;
    // A body of exactly the in-memory size stays in memory; the piece that would pass it moves
    // everything so far to disk first, which keeps the bytes in order.
    if (!c->spool && r.body.size() + piece.size() > RequestHandler::kInMemoryBodyBytes) {
        QString folder = rules().bodyFolder();
        if (folder.isEmpty())
            folder = QDir::tempPath();
        if (!QDir().mkpath(folder))
            return false;
        c->spool = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/body-XXXXXX"));
        if (!c->spool->open() || c->spool->write(r.body) != r.body.size())
            return false;
        // Starts the count at what was just moved; the current piece is added below.
        r.bodyFileSize = r.body.size();
        r.body.clear();
    }
    if (c->spool) {
        r.bodyFileSize += piece.size();
        return c->spool->write(piece) == piece.size();
    }
    r.body += piece;
    return true;
}

// Works through the body phases until input runs out or a result is certain. Each step takes bytes
// only when it can finish with them or record its progress, so returning Incomplete loses nothing.
BodyResult StandinServer::Private::readBody(QTcpSocket *socket, Connection *c)
{
    for (;;) {
        switch (c->phase) {
        case Connection::Phase::body:
            while (c->remaining > 0) {
                const QByteArray piece = socket->read(std::min(c->remaining, kPieceBytes));
                // An empty read means nothing more has arrived yet.
                if (piece.isEmpty())
                    return BodyResult::Incomplete;
                if (!takeBody(c, piece))
                    return BodyResult::Failed;
                c->remaining -= piece.size();
            }
            return BodyResult::Complete;
        case Connection::Phase::chunkSize: {
            // Waiting for a whole line leaves a half-arrived size in the socket; the cap ends the
            // wait for a line that never finishes.
            if (!socket->canReadLine())
                return socket->bytesAvailable() > kMaxChunkLineBytes ? BodyResult::Bad : BodyResult::Incomplete;
            const QByteArray line = socket->readLine(kMaxChunkLineBytes + 1);
            // A line over the cap comes back cut off before its newline.
            if (!line.endsWith('\n'))
                return BodyResult::Bad;
            bool ok = false;
            // The size is hexadecimal and anything after a semicolon is dropped: "1a;x=1" is 26
            // bytes.
            const qint64 size = line.split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return BodyResult::Bad;
            // After the move to disk the in-memory body is empty, so the count has to come from
            // the file size.
            const qint64 arrived = c->spool ? c->request.bodyFileSize : c->request.body.size();
            // Checked before any of the chunk is read: with a limit of 100 and 90 arrived, a chunk
            // of "10", 16 bytes, makes 106 and is refused.
            if (arrived + size > c->limit)
                return BodyResult::TooLarge;
            c->remaining = size;
            // The zero chunk has no data and no line end of its own, so it skips chunkData and
            // chunkEnd.
            c->phase = size == 0 ? Connection::Phase::trailer : Connection::Phase::chunkData;
            break;
        }
        case Connection::Phase::chunkData:
            while (c->remaining > 0) {
                const QByteArray piece = socket->read(std::min(c->remaining, kPieceBytes));
                if (piece.isEmpty())
                    return BodyResult::Incomplete;
                if (!takeBody(c, piece))
                    return BodyResult::Failed;
                c->remaining -= piece.size();
            }
            c->phase = Connection::Phase::chunkEnd;
            break;
        case Connection::Phase::chunkEnd:
            // Both bytes are awaited together, so a lone carriage return is not consumed and lost.
            if (socket->bytesAvailable() < 2)
                return BodyResult::Incomplete;
            if (socket->read(2) != "\r\n")
                return BodyResult::Bad;
            c->phase = Connection::Phase::chunkSize;
            break;
        case Connection::Phase::trailer: {
            // Trailer lines, then the empty line that ends the message.
            if (!socket->canReadLine())
                return socket->bytesAvailable() > kMaxHeadBytes ? BodyResult::Bad : BodyResult::Incomplete;
            // Trailer fields are read only to find the end of the message; they are not added to
            // the request's headers.
            const QByteArray line = socket->readLine(kMaxHeadBytes);
            if (line.trimmed().isEmpty())
                return BodyResult::Complete;
            break;
        }
        // process does not call this in either phase; the cases complete the switch.
        case Connection::Phase::head:
        case Connection::Phase::draining:
            return BodyResult::Bad;
        }
    }
}

void StandinServer::Private::dispatch(QTcpSocket *socket, Connection *c)
{
    c->whole.stop();
    // The connection is reset before any outside code runs, so the next request starts clean
    // whatever the signal or handler does.
    HttpRequest request = std::move(c->request);
    c->request = HttpRequest();
    c->phase = Connection::Phase::head;
    // The file goes when the request has been answered.
    const std::unique_ptr<QTemporaryFile> spool = std::move(c->spool);
    if (spool) {
        // Closing writes out buffered bytes, so whoever opens the file by name sees the whole
        // body. The name is good only until this method returns, also in recorded requests.
        spool->close();
        request.bodyFile = spool->fileName();
    }
    request.peerAddress = socket->peerAddress().toString();
    const QHostAddress local = socket->localAddress();
    // An IPv6 address contains colons, so brackets set it apart from the port.
    const QString host = local.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + local.toString() + u']'
                                                                           : local.toString();
    request.localOrigin = QStringLiteral("http://") + host + u':' + QString::number(socket->localPort());

    // Slots and handlers may delete the socket, and the Connection goes with it; both are touched
    // again only if the guard still holds.
    QPointer<QTcpSocket> guard(socket);
    if (recording)
        received.append(request);
    Q_EMIT q->requestReceived(request);
    const HttpResponse reply = replyFor(request);
    if (!guard)
        return;
    // Let go as soon as there is an answer, not when a slow client has finished taking it.
    c->admission.reset();
    respond(socket, c, reply, c->keepAlive);
}

void StandinServer::Private::handOver(QTcpSocket *socket, Connection *c)
{
    if (!q->isSignalConnected(QMetaMethod::fromSignal(&StandinServer::webSocketUpgradeRequested))) {
        // Nobody takes websockets: read it as a plain request (no body).
        c->phase = Connection::Phase::head;
        // readHead left the head unread, so it is skipped here; otherwise it would be parsed again
        // as the next request.
        socket->skip(socket->peek(kMaxHeadBytes + 4).indexOf("\r\n\r\n") + 4);
        dispatch(socket, c);
        return;
    }
    // Copied, because the Connection holding the original is about to be deleted.
    HttpRequest request = c->request;
    if (recording)
        received.append(request);
    Q_EMIT q->requestReceived(request);
    // All ties to the socket are cut before it is handed on. If the deleteLater connection stayed,
    // the socket would be deleted on disconnect under its new owner.
    QObject::disconnect(socket, nullptr, q, nullptr);
    QObject::disconnect(socket, nullptr, c, nullptr);
    QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    c->stall.stop();
    c->whole.stop();
    // Deferred, since this runs inside a slot that has the Connection as its context. Once it is
    // gone, the websocket no longer counts against its address.
    c->deleteLater();
    // Zero lifts the size limit on the read buffer for the new owner.
    socket->setReadBufferSize(0);
    // Without a parent the socket belongs to the signal's receiver, and close() no longer finds
    // it.
    socket->setParent(nullptr);
    Q_EMIT q->webSocketUpgradeRequested(socket, request);
}

// Answers with the reply's status, headers and in-memory body; its bodyFile and delays are not
// used here. With linger the connection drains for a while before closing, otherwise it closes
// once the reply is written.
void StandinServer::Private::refuse(QTcpSocket *socket, Connection *c, const HttpResponse &reply, bool linger)
{
    // The rest of the request cannot be told from the next one: the connection ends.
    c->stall.stop();
    c->whole.stop();
    c->admission.reset();
    c->spool.reset();
    c->request = HttpRequest();
    c->busy = false;
    socket->write(headOf(reply, reply.body.size(), false) + reply.body);
    if (!linger) {
        socket->disconnectFromHost();
        return;
    }
    c->phase = Connection::Phase::draining;
    socket->skip(socket->bytesAvailable());
    // Tied to the Connection, so the timer is dropped if the client leaves first.
    QTimer::singleShot(kLingerMs, c, [socket] { socket->disconnectFromHost(); });
}

void StandinServer::Private::stalled(QTcpSocket *socket, Connection *c)
{
    // Nothing is owed by the client while a reply is going out, while draining, or between
    // requests.
    if (c->busy || c->phase == Connection::Phase::draining
        || (c->phase == Connection::Phase::head && socket->bytesAvailable() == 0))
        return;
    // Bytes that reached the machine while this thread was busy elsewhere are progress:
    // reading them goes on with the request and starts the wait again.
    if (socket->waitForReadyRead(0))
        return;
    refuse(socket, c,
           HttpResponse::json(408, QJsonObject{{QStringLiteral("error"),
                                                QStringLiteral("The request stopped arriving before it was whole")}}),
           false);
}

void StandinServer::Private::tookTooLong(QTcpSocket *socket, Connection *c)
{
    if (c->busy || c->phase == Connection::Phase::head || c->phase == Connection::Phase::draining)
        return;
    refuse(socket, c,
           HttpResponse::json(408, QJsonObject{{QStringLiteral("error"),
                                                QStringLiteral("The request took too long to arrive")}}),
           false);
}

// Looks for a scripted reply first, then asks the handler, and falls back to 404 when neither has
// an answer.
HttpResponse StandinServer::Private::replyFor(const HttpRequest &request)
{
    const qsizetype mark = request.target.indexOf('?');
    const QString rawPath =
        QString::fromUtf8(mark < 0 ? request.target : request.target.left(mark));
    // A script may be filed under the request's own path() or under the target as sent, without
    // its query: "/a?x=1" is also looked up as "/a".
    for (const QString &path : {request.path(), rawPath}) {
        auto it = scripted.find(routeKey(request.method, path));
        if (it != scripted.end() && !it->isEmpty()) {
            HttpResponse reply = it->dequeue();
            // The reply has been taken out by value, so the empty queue can go; the iterator is
            // not used after this.
            if (it->isEmpty())
                scripted.erase(it);
            // The handler runs for its effects only; the scripted reply is sent whatever it
            // returns.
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

// Sends the reply in two steps, head then body, each of which may be delayed. The connection stays
// busy until finishReply, which keeps replies in request order.
void StandinServer::Private::respond(QTcpSocket *socket, Connection *c, const HttpResponse &reply, bool keepAlive)
{
    c->busy = true;
    QPointer<QTcpSocket> guard(socket);
    QPointer<Connection> conn(c);

    // May run long after this method returned, so it holds copies of the reply and guarded
    // pointers, and does nothing if the client has gone.
    auto sendAll = [this, guard, conn, reply, keepAlive] {
        if (!guard || !conn)
            return;
        if (reply.dropConnection) {
            guard->abort();
            return;
        }
        std::shared_ptr<QFile> file;
        qint64 length = reply.body.size();
        if (!reply.bodyFile.isEmpty()) {
            file = std::make_shared<QFile>(reply.bodyFile);
            // The file is opened and positioned before the head is written, so a failure drops the
            // connection without a status that promises content.
            if (!file->open(QIODevice::ReadOnly)) {
                guard->abort();
                return;
            }
            // Offset and length are fitted to the file: with 1000 bytes, offset 900 and length 500
            // send 100, a negative length sends the rest, and offset 2000 sends none.
            const qint64 from = std::clamp<qint64>(reply.bodyFileOffset, 0, file->size());
            length = reply.bodyFileLength < 0 ? file->size() - from
                                              : std::min(reply.bodyFileLength, file->size() - from);
            if (!file->seek(from)) {
                guard->abort();
                return;
            }
        }
        guard->write(headOf(reply, length, keepAlive));

        auto sendBody = [this, guard, conn, reply, keepAlive, file, length] {
            if (!guard || !conn)
                return;
            if (file) {
                sendFile(guard, conn, file, length, keepAlive);
                return;
            }
            // The head has already announced the full length, so a body of 10 cut after 4 reaches
            // the client as visibly truncated. File replies return above and are not cut.
            if (reply.cutShortAfter >= 0) {
                guard->write(reply.body.left(reply.cutShortAfter));
                guard->flush();
                guard->disconnectFromHost();
                return;
            }
            if (reply.chunked) {
                constexpr qsizetype kPiece = 16 * 1024;
                // Each piece is preceded by its size in hexadecimal: 40000 bytes go out as "4000",
                // "4000" and "1c40", then the zero chunk that ends the body.
                for (qsizetype at = 0; at < reply.body.size(); at += kPiece) {
                    const QByteArray piece = reply.body.mid(at, kPiece);
                    guard->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
                }
                guard->write("0\r\n\r\n");
            } else {
                guard->write(reply.body);
            }
            finishReply(guard, conn, keepAlive);
        };
        if (reply.bodyDelayMs > 0) {
            // Pushes the head out now, so the client has it during the pause.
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

void StandinServer::Private::sendFile(QTcpSocket *socket, Connection *c, std::shared_ptr<QFile> file, qint64 length,
                                     bool keepAlive)
{
    // A piece at a time, as the socket sends them: a large file never sits whole in memory.
    auto pump = std::make_shared<QMetaObject::Connection>();
    // Shared, because the step is copied into the signal connection and both copies must count
    // down the same number.
    auto left = std::make_shared<qint64>(length);
    auto step = [this, socket, c, file, keepAlive, pump, left] {
        // Tops up the socket until a full piece is waiting, then returns; bytesWritten calls it
        // again as the socket empties.
        while (socket->bytesToWrite() < kPieceBytes) {
            if (*left <= 0) {
                // Disconnected before finishing, or the bytes of the next reply would run this
                // step again.
                QObject::disconnect(*pump);
                finishReply(socket, c, keepAlive);
                return;
            }
            const QByteArray piece = file->read(std::min(*left, kPieceBytes));
            *left -= piece.size();
            if (piece.isEmpty()) {
                // Shorter than announced: the client must not take it for the whole file.
                QObject::disconnect(*pump);
                socket->abort();
                return;
            }
            socket->write(piece);
        }
    };
    *pump = QObject::connect(socket, &QTcpSocket::bytesWritten, c, step);
    // The first call starts the sending. It comes after the connect because a short file can
    // finish right here and must find a connection to remove.
    step();
}

void StandinServer::Private::finishReply(QTcpSocket *socket, Connection *c, bool keepAlive)
{
    // Bytes already in the socket raise no new readyRead, so process is called for them. The call
    // is queued because this often runs inside process itself, through dispatch and respond.
    c->busy = false;
    if (!keepAlive) {
        socket->disconnectFromHost();
        return;
    }
    // Requests that arrived while this reply was held back.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(c, [this, socket, c] { process(socket, c); }, Qt::QueuedConnection);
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

// Takes effect with the next rule or request looked up; with null, the default body rules apply
// and unscripted requests get 404.
void StandinServer::setHandler(std::shared_ptr<RequestHandler> handler)
{
    d->handler = std::move(handler);
}

// With port 0 the system picks a free port, which port() and baseUrl() then report.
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

// Each call adds one reply that is used once; several for the same route are given out in order.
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

// The server does not see frames after handing a socket over, so whoever holds it reports them
// here for the signal to pass on.
void StandinServer::noteWebSocketFrame(bool fromClient, const QString &text)
{
    Q_EMIT webSocketFrame(fromClient, text);
}

void StandinServer::setRecording(bool on)
{
    d->recording = on;
    // Switching off also discards what was recorded, so fetch the requests first.
    if (!on)
        d->received.clear();
}

bool StandinServer::isRecording() const
{
    return d->recording;
}

QList<HttpRequest> StandinServer::receivedRequests() const
{
    return d->received;
}

void StandinServer::clearReceivedRequests()
{
    d->received.clear();
}

// Read when the timer is next started; a wait already running keeps its old length.
void StandinServer::setStallTimeout(std::chrono::milliseconds timeout)
{
    d->stallTimeout = timeout;
}

void StandinServer::setBodyTimeLimit(std::chrono::milliseconds limit)
{
    d->bodyTimeLimit = limit;
}

// Checked only when a connection is accepted, so lowering it closes none that are open.
void StandinServer::setConnectionLimit(int perAddress)
{
    d->connectionLimit = perAddress;
}

void StandinServer::close()
{
    // Stops listening first, so no connection is added while the open ones are being ended.
    d->server.close();
    const auto sockets = d->server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        // Aborting drops replies not yet sent. Sockets given away as websockets are no longer
        // children of the server and stay open.
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace standin

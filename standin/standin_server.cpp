#include "standin_server.h"

// Interim: the transport is not wired yet.
namespace standin {

struct StandinServer::Private
{
};

StandinServer::StandinServer(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}
StandinServer::~StandinServer() = default;
void StandinServer::setHandler(std::shared_ptr<RequestHandler>) {}
bool StandinServer::listen(const QHostAddress &, quint16) { return false; }
quint16 StandinServer::port() const { return 0; }
QHostAddress StandinServer::address() const { return {}; }
QString StandinServer::baseUrl() const { return {}; }
void StandinServer::scriptNextReply(const QByteArray &, const QString &, const HttpResponse &) {}
void StandinServer::clearScriptedReplies() {}
QList<HttpRequest> StandinServer::receivedRequests() const { return {}; }
void StandinServer::clearReceivedRequests() {}

} // namespace standin

// The ticket chat's requests.
#include "services/api_service.h"

#include "utils/url_encoding.h"

namespace {

// Encodes the id before joining it, so that it stays one path segment. Id 42 with the tail "/read"
// gives "/api/tickets/42/read"; a null tail addresses the ticket itself.
QString ticketPath(const QString &ticketId, const char *tail = nullptr)
{
    QString path = QStringLiteral("/api/tickets/") + UrlEncoding::component(ticketId);
    if (tail)
        path += QLatin1String(tail);
    return path;
}

} // namespace

// Hands back the reply's text undecoded, so reading the JSON is left to the caller.
QCoro::Task<QByteArray> ApiService::loadTicketChatText(const QString &ticketId)
{
    return getText(ticketPath(ticketId));
}

QCoro::Task<QJsonObject> ApiService::postTicketMessage(const QString &ticketId, const QJsonObject &message)
{
    return post(ticketPath(ticketId, "/messages"), message);
}

// The ids go out as one JSON array; an empty list is sent as an empty array.
QCoro::Task<QJsonObject> ApiService::markTicketMessagesRead(const QString &ticketId, const QStringList &messageIds)
{
    return post(ticketPath(ticketId, "/read"),
                QJsonObject{{QStringLiteral("messageIds"), QJsonArray::fromStringList(messageIds)}});
}

// Both the start and the end of typing are sent, told apart by the flag alone.
QCoro::Task<QJsonObject> ApiService::sendTicketTyping(const QString &ticketId, bool isTyping)
{
    return post(ticketPath(ticketId, "/typing"), QJsonObject{{QStringLiteral("isTyping"), isTyping}});
}

QCoro::Task<QJsonObject> ApiService::sendTicketRecording(const QString &ticketId, bool isRecording)
{
    return post(ticketPath(ticketId, "/recording"), QJsonObject{{QStringLiteral("isRecording"), isRecording}});
}

QCoro::Task<QJsonObject> ApiService::changeTicketStatus(const QString &ticketId, const QString &status,
                                                        std::optional<QString> resolutionNote,
                                                        const QString &requestId)
{
    QJsonObject body{{QStringLiteral("status"), status}};
    // The key is left out when there is no note, while a note that is present but empty is still
    // sent.
    if (resolutionNote)
        body.insert(QStringLiteral("resolutionNote"), *resolutionNote);
    return patch(ticketPath(ticketId), body, requestId);
}

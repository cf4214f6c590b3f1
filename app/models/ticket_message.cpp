/*
 * Converts a conversation message between JSON and TicketMessage. Both directions use the same
 * keys and leave the author and the attachments to their own types, so a field added to one
 * function belongs in the other too.
 */
#include "models/ticket_message.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

TicketMessage TicketMessage::fromJson(const QJsonObject &json)
{
    TicketMessage m;
    m.m_id = json::text(json, "id"_L1);
    m.m_content = json::text(json, "content"_L1);
    m.m_isInternal = json::flagOr(json, "isInternal"_L1, false);
    m.m_ticketId = json::text(json, "ticketId"_L1);
    m.m_author = json::nested<User>(json, "author"_L1);
    // When the reader yields no list the message gets an empty one, so users of attachments() need
    // no separate case for it.
    m.m_attachments = json::optObjectList<TicketAttachment>(json, "attachments"_L1)
                          .value_or(QList<TicketAttachment>());
    m.m_readAt = json::optDateTime(json, "readAt"_L1);
    m.m_createdAt = json::dateTime(json, "createdAt"_L1);
    m.m_updatedAt = json::dateTime(json, "updatedAt"_L1);
    return m;
}

QJsonObject TicketMessage::toJson() const
{
    return QJsonObject{
        {u"id"_s, m_id},
        {u"content"_s, m_content},
        {u"isInternal"_s, m_isInternal},
        {u"ticketId"_s, m_ticketId},
        {u"author"_s, m_author.toJson()},
        {u"attachments"_s, json::writeList(m_attachments)},
        {u"readAt"_s, json::writeOptDateTime(m_readAt)},
        {u"createdAt"_s, json::writeDateTime(m_createdAt)},
        {u"updatedAt"_s, json::writeDateTime(m_updatedAt)},
    };
}

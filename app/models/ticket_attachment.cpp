/*
 * Maps an attachment to and from JSON under the same eight keys, with duration as the sole
 * optional one.
 */
#include "models/ticket_attachment.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

TicketAttachment TicketAttachment::fromJson(const QJsonObject &json)
{
    TicketAttachment a;
    a.m_id = json::text(json, "id"_L1);
    a.m_fileName = json::text(json, "fileName"_L1);
    a.m_fileUrl = json::text(json, "fileUrl"_L1);
    // Read as 64 bits because a size such as 3,000,000,000 exceeds the int maximum of
    // 2,147,483,647.
    a.m_fileSize = json::integer64(json, "fileSize"_L1);
    a.m_mimeType = json::text(json, "mimeType"_L1);
    a.m_duration = json::optInteger(json, "duration"_L1);
    a.m_uploadedById = json::text(json, "uploadedById"_L1);
    a.m_createdAt = json::dateTime(json, "createdAt"_L1);
    return a;
}

QJsonObject TicketAttachment::toJson() const
{
    // A missing duration is written as null, so the key is there either way.
    return QJsonObject{
        {u"id"_s, m_id},
        {u"fileName"_s, m_fileName},
        {u"fileUrl"_s, m_fileUrl},
        {u"fileSize"_s, m_fileSize},
        {u"mimeType"_s, m_mimeType},
        {u"duration"_s, m_duration ? QJsonValue(*m_duration) : QJsonValue(QJsonValue::Null)},
        {u"uploadedById"_s, m_uploadedById},
        {u"createdAt"_s, json::writeDateTime(m_createdAt)},
    };
}

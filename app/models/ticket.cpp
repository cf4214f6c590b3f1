/*
 * Turns a ticket's JSON into a record and back, and supplies translated labels for its enums.
 * Decoding is split between required fields, fields with a fallback and optional ones, and builds
 * nested users, attachments and messages through their own types. Labels come from constant tables
 * indexed by enum value: the member getters pass their field to the static functions, which pick
 * the English source and hand it to label() for translation.
 */
#include "models/ticket.h"

#include "l10n/l10n.h"
#include "models/json_read.h"

using namespace Qt::StringLiterals;

namespace {

// Indexed by the numeric value of TicketStatus, so entries must stand in enum order. The size
// assertion below compares counts and does not see two labels swapped; the same holds for the
// other two tables.
constexpr const char *kStatusLabels[] = {
    ORV_TR_NOOP("Open"),
    ORV_TR_NOOP("In Progress"),
    ORV_TR_NOOP("Waiting for You"),
    ORV_TR_NOOP("Waiting for Support"),
    ORV_TR_NOOP("Resolved"),
    ORV_TR_NOOP("Closed"),
};

constexpr const char *kCategoryLabels[] = {
    ORV_TR_NOOP("Bug"),
    ORV_TR_NOOP("Feature Request"),
    ORV_TR_NOOP("Question"),
    ORV_TR_NOOP("Improvement"),
    ORV_TR_NOOP("Other"),
};

constexpr const char *kPriorityLabels[] = {
    ORV_TR_NOOP("Low"),
    ORV_TR_NOOP("Medium"),
    ORV_TR_NOOP("High"),
    ORV_TR_NOOP("Urgent"),
};

// A wire name added without its label stops the build here, before a lookup could read past the
// end of a table.
static_assert(std::size(kStatusLabels) == json::WireNames<TicketStatus>::names.size());
static_assert(std::size(kCategoryLabels) == json::WireNames<TicketCategory>::names.size());
static_assert(std::size(kPriorityLabels) == json::WireNames<TicketPriority>::names.size());

// The tables are constants built at compile time, so translation has to wait until a label is
// asked for.
QString label(const char *source)
{
    return L10n::tr(QString::fromLatin1(source));
}

} // namespace

Ticket Ticket::fromJson(const QJsonObject &json)
{
    Ticket t;
    t.m_id = json::text(json, "id"_L1);
    t.m_title = json::text(json, "title"_L1);
    t.m_description = json::text(json, "description"_L1);
    t.m_reference = json::optText(json, "reference"_L1);
    t.m_status = json::enumOr(json, "status"_L1, TicketStatus::OPEN);
    t.m_priority = json::enumOr(json, "priority"_L1, TicketPriority::LOW);
    t.m_category = json::enumOr(json, "category"_L1, TicketCategory::OTHER);
    t.m_platform = json::optEnum(json, "platform"_L1, Platform::WEB);
    t.m_createdBy = json::nested<User>(json, "createdBy"_L1);
    t.m_assignedTo = json::optNested<User>(json, "assignedTo"_L1);
    // A missing list becomes an empty one, here and for the messages, so the record does not tell
    // the two cases apart.
    t.m_attachments = json::optObjectList<TicketAttachment>(json, "attachments"_L1)
                          .value_or(QList<TicketAttachment>());
    t.m_messages =
        json::optObjectList<TicketMessage>(json, "messages"_L1).value_or(QList<TicketMessage>());
    t.m_createdAt = json::dateTime(json, "createdAt"_L1);
    t.m_updatedAt = json::dateTime(json, "updatedAt"_L1);
    t.m_closedAt = json::optDateTime(json, "closedAt"_L1);
    // Counts are taken as sent, not derived from the lists: with a "messages" count of 12 and no
    // message list, messageCount() gives 12 while messages() is empty.
    if (const auto count = json::optObject(json, "_count"_L1)) {
        try {
            t.m_messageCount = json::optInteger(*count, "messages"_L1);
            t.m_attachmentCount = json::optInteger(*count, "attachments"_L1);
        } catch (const DecodeError &e) {
            // The inner reads are handed just the nested object and cannot know its key, so the
            // error is passed on with "_count" added.
            throw e.within(u"_count"_s);
        }
    }
    return t;
}

QJsonObject Ticket::toJson() const
{
    // Since the counts are left out, a ticket that had them does not equal the one read back from
    // this object.
    return QJsonObject{
        {u"id"_s, m_id},
        {u"title"_s, m_title},
        {u"reference"_s, m_reference ? QJsonValue(*m_reference) : QJsonValue(QJsonValue::Null)},
        {u"description"_s, m_description},
        {u"status"_s, json::writeEnum(m_status)},
        {u"priority"_s, json::writeEnum(m_priority)},
        {u"category"_s, json::writeEnum(m_category)},
        {u"platform"_s, m_platform ? json::writeEnum(*m_platform) : QJsonValue(QJsonValue::Null)},
        {u"createdBy"_s, m_createdBy.toJson()},
        {u"assignedTo"_s, m_assignedTo ? QJsonValue(m_assignedTo->toJson()) : QJsonValue(QJsonValue::Null)},
        {u"attachments"_s, json::writeList(m_attachments)},
        {u"messages"_s, json::writeList(m_messages)},
        {u"createdAt"_s, json::writeDateTime(m_createdAt)},
        {u"updatedAt"_s, json::writeDateTime(m_updatedAt)},
        {u"closedAt"_s, json::writeOptDateTime(m_closedAt)},
    };
}

QString Ticket::statusLabel(TicketStatus status)
{
    return label(kStatusLabels[static_cast<std::size_t>(status)]);
}

QString Ticket::categoryLabel(TicketCategory category)
{
    return label(kCategoryLabels[static_cast<std::size_t>(category)]);
}

QString Ticket::priorityLabel(TicketPriority priority)
{
    return label(kPriorityLabels[static_cast<std::size_t>(priority)]);
}

QString Ticket::getStatusLabel() const
{
    return statusLabel(m_status);
}

QString Ticket::getCategoryLabel() const
{
    return categoryLabel(m_category);
}

QString Ticket::getPriorityLabel() const
{
    return priorityLabel(m_priority);
}

/*
 * Holds one conversation message as a value without setters: fromJson() fills the private fields
 * and the getters expose them. Most getters return references into the message, so a caller that
 * outlives it has to copy what it needs.
 */
#pragma once

#include "models/ticket_attachment.h"
#include "models/user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One message of a ticket's conversation.
class TicketMessage
{
public:
    static TicketMessage fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &content() const { return m_content; }
    // A note only support staff see.
    bool isInternal() const { return m_isInternal; }
    const QString &ticketId() const { return m_ticketId; }
    const User &author() const { return m_author; }
    const QList<TicketAttachment> &attachments() const { return m_attachments; }
    // When the other side read it.
    const std::optional<QDateTime> &readAt() const { return m_readAt; }
    const QDateTime &createdAt() const { return m_createdAt; }
    const QDateTime &updatedAt() const { return m_updatedAt; }

    // Compares every field, author and attachments included, so two copies that differ just in
    // readAt are unequal.
    bool operator==(const TicketMessage &other) const = default;

private:
    QString m_id;
    QString m_content;
    bool m_isInternal = false;
    QString m_ticketId;
    User m_author;
    QList<TicketAttachment> m_attachments;
    std::optional<QDateTime> m_readAt;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
};

/*
 * Holds a support ticket as a value: fromJson() builds it, const accessors read it, and toJson()
 * writes it out again. No setter exists, so a changed conversation is made by withMessages(),
 * which returns an altered copy. The message and attachment counts are stored apart from the lists
 * and may disagree with them.
 */
#pragma once

#include "models/ticket_attachment.h"
#include "models/ticket_enums.h"
#include "models/ticket_message.h"
#include "models/user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A support request with its conversation.
class Ticket
{
public:
    static Ticket fromJson(const QJsonObject &json);
    // Every key is written, absent optional values as null; the "_count" summary is the
    // service's and is not written back.
    QJsonObject toJson() const;

    // The references returned here and below point into this ticket, so they must not be kept
    // beyond its lifetime.
    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }
    const std::optional<QString> &reference() const { return m_reference; }
    TicketStatus status() const { return m_status; }
    TicketPriority priority() const { return m_priority; }
    TicketCategory category() const { return m_category; }
    const std::optional<Platform> &platform() const { return m_platform; }
    const User &createdBy() const { return m_createdBy; }
    const std::optional<User> &assignedTo() const { return m_assignedTo; }
    const QList<TicketAttachment> &attachments() const { return m_attachments; }
    const QList<TicketMessage> &messages() const { return m_messages; }
    // The same ticket holding `messages` as its conversation.
    Ticket withMessages(QList<TicketMessage> messages) const
    {
        // The copy keeps its old m_messageCount: a ticket with a count of 5, given two messages,
        // still reports 5.
        Ticket t = *this;
        t.m_messages = std::move(messages);
        return t;
    }
    const QDateTime &createdAt() const { return m_createdAt; }
    const QDateTime &updatedAt() const { return m_updatedAt; }
    const std::optional<QDateTime> &closedAt() const { return m_closedAt; }
    const std::optional<int> &messageCount() const { return m_messageCount; }
    const std::optional<int> &attachmentCount() const { return m_attachmentCount; }

    // Translated labels, for the current language.
    QString getStatusLabel() const;
    QString getCategoryLabel() const;
    QString getPriorityLabel() const;

    // These take a bare enum value, so a label can be had without a ticket at hand.
    static QString statusLabel(TicketStatus status);
    static QString categoryLabel(TicketCategory category);
    static QString priorityLabel(TicketPriority priority);

    // Compares every member, counts and lists included, so two readings of one ticket differ if
    // just one of them carried the counts.
    bool operator==(const Ticket &other) const = default;

private:
    QString m_id;
    QString m_title;
    QString m_description;
    std::optional<QString> m_reference;
    // The defaults of these three enums equal the fallbacks in fromJson(); change them together.
    TicketStatus m_status = TicketStatus::OPEN;
    TicketPriority m_priority = TicketPriority::LOW;
    TicketCategory m_category = TicketCategory::OTHER;
    std::optional<Platform> m_platform;
    User m_createdBy;
    std::optional<User> m_assignedTo;
    QList<TicketAttachment> m_attachments;
    QList<TicketMessage> m_messages;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
    std::optional<QDateTime> m_closedAt;
    // Empty means no count was read, which is not the same as zero.
    std::optional<int> m_messageCount;
    std::optional<int> m_attachmentCount;
};

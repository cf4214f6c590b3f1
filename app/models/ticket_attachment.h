/*
 * Describes an attached file by its metadata and URL, without holding the file's bytes; fromJson()
 * fills it and callers get read access.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A file attached to a ticket or to one of its messages.
class TicketAttachment
{
public:
    static TicketAttachment fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &fileName() const { return m_fileName; }
    const QString &fileUrl() const { return m_fileUrl; }
    qint64 fileSize() const { return m_fileSize; }
    const QString &mimeType() const { return m_mimeType; }
    // Playing length of a voice recording.
    const std::optional<int> &duration() const { return m_duration; }
    const QString &uploadedById() const { return m_uploadedById; }
    const QDateTime &createdAt() const { return m_createdAt; }

    bool operator==(const TicketAttachment &other) const = default;

private:
    QString m_id;
    QString m_fileName;
    QString m_fileUrl;
    // Needs its initialiser: unlike the Qt members, a plain integer has no constructor to give it
    // a defined value.
    qint64 m_fileSize = 0;
    QString m_mimeType;
    // Stays empty when no duration was read, so test it before use.
    std::optional<int> m_duration;
    QString m_uploadedById;
    QDateTime m_createdAt;
};

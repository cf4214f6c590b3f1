#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace json {
class TapeObject;
}

// A guest of a booking.
class Attendee
{
public:
    // The longest name the service keeps: a badge prints it and its QR code carries it.
    static constexpr int kNameMax = 120;
    static Attendee fromJson(const QJsonObject &json);
    static Attendee fromJson(const json::TapeObject &json);
    // What a booking request sends: the service assigns "id" and "shortCode" itself.
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const std::optional<QString> &shortCode() const { return m_shortCode; }
    const QString &name() const { return m_name; }
    const QString &email() const { return m_email; }
    const std::optional<QString> &role() const { return m_role; }
    const std::optional<QString> &position() const { return m_position; }

    bool operator==(const Attendee &other) const = default;

private:
    // One decoding logic for both kinds of map.
    template <typename O>
    static Attendee decode(const O &json);
    QString m_id;
    std::optional<QString> m_shortCode;
    QString m_name;
    QString m_email;
    std::optional<QString> m_role;
    std::optional<QString> m_position;
};

/*
 * Decodes a guest from either of two JSON object types through one shared template, and writes the
 * part of a guest that a booking request carries.
 */
#include "models/attendee.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

// The template can live in this file because both overloads that instantiate it are below. A field
// added here is read from both object types.
template <typename O>
Attendee Attendee::decode(const O &json)
{
    Attendee a;
    a.m_id = json::text(json, "id"_L1);
    a.m_shortCode = json::optText(json, "shortCode"_L1);
    a.m_name = json::text(json, "name"_L1);
    a.m_email = json::text(json, "email"_L1);
    a.m_role = json::optText(json, "role"_L1);
    a.m_position = json::optText(json, "position"_L1);
    return a;
}

Attendee Attendee::fromJson(const QJsonObject &json)
{
    return decode(json);
}

Attendee Attendee::fromJson(const json::TapeObject &json)
{
    return decode(json);
}

QJsonObject Attendee::toJson() const
{
    // Name and email are sent even when empty. Role and position get a key only when set, so an
    // unset one is left out and not sent as null.
    QJsonObject o{{u"name"_s, m_name}, {u"email"_s, m_email}};
    if (m_role)
        o.insert(u"role"_s, *m_role);
    if (m_position)
        o.insert(u"position"_s, *m_position);
    return o;
}

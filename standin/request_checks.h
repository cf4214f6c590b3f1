#pragma once

// Checks every route module runs on what a request would store. The clients decode each
// stored record with strict readers, and a record one of them cannot read empties the
// list it arrives in for every user who loads it; so a value of the wrong type or shape
// is refused (400) before anything is kept, never stored and left for the readers.

#include "http_types.h"

#include "models/decode_error.h"

#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <optional>

namespace standin::detail {

// What one writable field must hold when it is present and not null. Whether a field is
// required is the route's own rule.
struct FieldRule
{
    enum Kind {
        Text,     // a text of at most `max` characters (kDefaultTextMax when 0)
        Integer,  // a whole number from `min` to `max`
        Flag,     // true or false
        DateTime, // an ISO-8601 date or date-time, as the clients parse it
        Day,      // a calendar date "yyyy-MM-dd"
        Time,     // "HH:mm"
        TextList, // a list of at most `max` texts
        Map,      // a JSON map
        List,     // a list of at most `max` values of any type
        MapList,  // a list of at most `max` maps
    };
    const char *key;
    Kind kind;
    qint64 max = 0;
    qint64 min = 0;
};

inline constexpr int kDefaultTextMax = 2000;
// Lists without a bound of their own.
inline constexpr int kDefaultListMax = 100;

// The first field of `body` that breaks its rule, as a sentence for the user.
std::optional<QString> checkFields(const QJsonObject &body, std::initializer_list<FieldRule> rules);
// The same as a 400 reply.
std::optional<HttpResponse> refuseFields(const QJsonObject &body, std::initializer_list<FieldRule> rules);

// Runs the client's own reader of `Record` over a record about to be stored, and says
// what it would refuse; the last guard of a route after its field rules.
template <typename Record>
std::optional<QString> undecodable(const QJsonObject &record)
{
    try {
        (void)Record::fromJson(record);
        return std::nullopt;
    } catch (const DecodeError &e) {
        return QStringLiteral("Invalid value for %1: %2").arg(e.key(), e.problem());
    }
}

// A cancelled or refused booking takes no more work: sign-offs, budget items and agenda
// blocks belong to engagements that are still going ahead.
bool isClosedBooking(const QJsonObject &booking);
HttpResponse closedBookingReply();

} // namespace standin::detail

#pragma once

// The field rules of the booking requests the app's booking flow sends: the shape of
// each writable value, and the fields a new booking of each kind must carry.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace standin::detail {

// A problem with a value that is present (any request that writes booking data).
std::optional<QString> checkBookingValues(const QJsonObject &body);

// What a new booking of the body's "kind" must carry. A body that names no kind is an
// engagement, held to the same fields as one that says so.
std::optional<QString> checkNewBookingOfKind(const QJsonObject &body);

// The most attendees one booking lists (the booking flow's own bound), and the longest
// free-text note it keeps.
inline constexpr int kMaxAttendees = 50;
inline constexpr int kNotesMax = 5000;

// The calendar days a booking takes: its event days when it lists them, else its date.
QList<QDate> bookingDays(const QJsonObject &booking);

// Why the calendar would not offer `days` to this caller: a past day, a Saturday or
// Sunday, a day inside the notice period (requesters; reviewers may book closer in), or
// a day whose morning and afternoon are both taken by approved bookings or preparation
// blocks. `others` are the stored bookings; the one with `ownId` is the booking being
// moved and does not count against itself. The rules are the calendar's own functions.
std::optional<QString> checkBookableDays(const QList<QDate> &days, const QList<QJsonObject> &others,
                                         const QString &ownId, const QDate &today, bool reviewer);

} // namespace standin::detail

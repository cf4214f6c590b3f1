// Availability of the venue: the booking list the calendar draws and one day's free
// halves. Requesters get other people's bookings without their company and personal
// fields, so hiding them is not left to the client.
#include "service_modules.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace standin::detail {

namespace {

// What any signed-in user may learn of someone else's booking: when it is and how
// much of the day it takes, nothing about who asked or for whom.
const QStringList &reservedFields()
{
    // This is an allow list, so a key added to bookings later stays hidden from other requesters
    // until it is named here.
    static const QStringList fields = {
        QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("endDate"), QStringLiteral("startTime"),
        QStringLiteral("endTime"), QStringLiteral("duration"), QStringLiteral("status"), QStringLiteral("kind"),
        QStringLiteral("engagementType"), QStringLiteral("eventDates"), QStringLiteral("totalDays"),
        QStringLiteral("bufferBefore"), QStringLiteral("bufferAfter"), QStringLiteral("prepStartDate"),
        QStringLiteral("createdAt"), QStringLiteral("updatedAt")};
    return fields;
}

// Reviewers and the booking's own creator get the object untouched; anyone else gets a copy
// limited to reservedFields(). A listed key the booking lacks is left out rather than sent as
// null. c.user must be set when the caller is not a reviewer.
QJsonObject visibleTo(const Caller &c, const QJsonObject &b)
{
    if (c.isReviewer() || b.value(QStringLiteral("createdById")).toString() == c.user->id)
        return b;
    QJsonObject out;
    for (const QString &key : reservedFields())
        if (b.contains(key))
            out.insert(key, b.value(key));
    return out;
}

// Cutting to ten characters lets a plain date and a full timestamp both parse. A missing or
// malformed date gives an invalid QDate, which equals no valid day.
QDate dayOf(const QJsonObject &b)
{
    return QDate::fromString(b.value(QStringLiteral("date")).toString().left(10), Qt::ISODate);
}

// Qt numbers Monday 1 to Sunday 7. An invalid date has day 0 and so is no weekend, which lets the
// loops in halvesOf() end for a booking without a date.
bool weekend(const QDate &d)
{
    return d.dayOfWeek() >= 6;
}

// Minutes are dropped, so "14:30" gives 14. A start that cannot be read gives 0 and falls on the
// morning side of the tests in halvesOf().
int hourOf(const QJsonObject &b)
{
    return b.value(QStringLiteral("startTime")).toString().section(u':', 0, 0).toInt();
}

bool wholeDay(const QJsonObject &b)
{
    const QString type = b.value(QStringLiteral("engagementType")).toString();
    return b.value(QStringLiteral("kind")).toString() == u"EVENT" || type == u"INNOVATION_EXCHANGE"
        || type == u"HACKATHON";
}

// The hours are the position in the list plus one, so the order of names matters: THREE_HOURS is
// at index 2 and gives 3. An unknown or missing duration has index -1, is raised to 0 and counts
// as one hour.
int durationHours(const QJsonObject &b)
{
    static const QStringList names = {QStringLiteral("ONE_HOUR"),  QStringLiteral("TWO_HOURS"),
                                      QStringLiteral("THREE_HOURS"), QStringLiteral("FOUR_HOURS"),
                                      QStringLiteral("FIVE_HOURS"), QStringLiteral("SIX_HOURS"),
                                      QStringLiteral("SEVEN_HOURS"), QStringLiteral("EIGHT_HOURS")};
    return std::max(0, int(names.indexOf(b.value(QStringLiteral("duration")).toString()))) + 1;
}

struct Half
{
    bool taken = false;
    QString by;
};

// The two halves of a day as approved bookings and the preparation and tear-down of
// approved Innovation Exchanges on the days around it leave them.
std::array<Half, 2> halvesOf(const ServiceState &s, const QDate &day)
{
    std::array<Half, 2> h;
    // The first claim on a half keeps its reason, so a later booking cannot replace the text the
    // client shows.
    auto take = [&](int i, const QString &by) {
        if (!h[i].taken)
            h[i] = {true, by};
    };
    for (const QJsonObject &b : s.bookings) {
        // Bookings still waiting for a decision block nothing here, though the lists sent to the
        // client do show them.
        if (b.value(QStringLiteral("status")).toString() != u"APPROVED")
            continue;
        const QDate d = dayOf(b);
        const int hour = hourOf(b);
        if (d == day) {
            if (wholeDay(b)) {
                take(0, QStringLiteral("Booked"));
                take(1, QStringLiteral("Booked"));
            } else {
                // The end hour is exclusive. 10:00 for three hours ends at 13 and takes the
                // morning alone; 11:00 for three hours ends at 14 and takes both halves.
                const int end = hour + durationHours(b);
                if (hour <= 12 && end > 9)
                    take(0, QStringLiteral("Booked"));
                if (hour <= 16 && end > 13)
                    take(1, QStringLiteral("Booked"));
            }
        }
        // This runs for bookings on other dates too, since an Exchange also claims time on a
        // neighbouring working day.
        if (b.value(QStringLiteral("engagementType")).toString() != u"INNOVATION_EXCHANGE")
            continue;
        // Neighbours are working days: after a Friday comes Monday, and before a Monday comes
        // Friday.
        QDate next = d.addDays(1), previous = d.addDays(-1);
        while (weekend(next))
            next = next.addDays(1);
        while (weekend(previous))
            previous = previous.addDays(-1);
        // An afternoon Exchange is torn down the next working morning, a morning one is prepared
        // the working afternoon before. One on Friday at 14:00 therefore takes Monday morning.
        if (hour > 12 && next == day)
            take(0, QStringLiteral("Teardown of an Innovation Exchange"));
        if (hour <= 12 && previous == day)
            take(1, QStringLiteral("Preparation of an Innovation Exchange"));
    }
    return h;
}

// The admin flag affects who may ask, not what is sent: visibleTo() goes by the caller, so a
// reviewer sees full bookings on either route.
HttpResponse availabilityList(ServiceState &s, const Caller &c, bool admin)
{
    if (admin && !c.isReviewer())
        return errorReply(403, QStringLiteral("Forbidden"));
    QJsonArray out;
    for (const QJsonObject &b : std::as_const(s.bookings))
        if (b.value(QStringLiteral("status")).toString() != u"CANCELLED")
            out.append(visibleTo(c, b));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("bookings"), out}});
}

HttpResponse dayAvailability(ServiceState &s, const HttpRequest &r, const Caller &c, const QString &dateText)
{
    const QDate day = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return errorReply(400, QStringLiteral("Invalid date"));
    const QString type = r.query().queryItemValue(QStringLiteral("engagementType"));
    static const QStringList types = {QStringLiteral("ORVELA_VISIT"), QStringLiteral("INNOVATION_EXCHANGE"),
                                      QStringLiteral("HACKATHON")};
    if (!type.isEmpty() && !types.contains(type))
        return errorReply(400, QStringLiteral("Unknown engagement type"));

    std::array<Half, 2> h = halvesOf(s, day);
    // The weekend reason replaces whatever the bookings left, and with both halves taken the
    // whole-day rule below changes nothing.
    if (weekend(day))
        h = {Half{true, QStringLiteral("Closed on weekends")}, Half{true, QStringLiteral("Closed on weekends")}};
    // A whole-day format needs both halves.
    const bool needsWholeDay = type == u"INNOVATION_EXCHANGE" || type == u"HACKATHON";
    // With the morning booked and HACKATHON asked for, the afternoon is closed as well and the day
    // reports full. The booked half keeps its own reason.
    if (needsWholeDay && (h[0].taken || h[1].taken)) {
        for (Half &half : h)
            if (!half.taken)
                half = {true, QStringLiteral("Needs the whole day")};
    }

    // Index 0 is the morning and 1 the afternoon, as in halvesOf(); names, labels and starts must
    // keep that order.
    static const char *const names[] = {"MORNING", "AFTERNOON"};
    // The same hours as the app's period presets (morning 09:00-13:00, afternoon
    // 14:00-18:00); the app's tests hold the two tables together.
    static const char *const labels[] = {"Morning (09:00 - 13:00)", "Afternoon (14:00 - 18:00)"};
    static const char *const starts[] = {"09:00", "14:00"};
    QJsonArray freeSlots, available, all;
    for (int i = 0; i < 2; ++i) {
        QJsonObject period{{QStringLiteral("period"), QLatin1String(names[i])},
                           {QStringLiteral("label"), QLatin1String(labels[i])},
                           {QStringLiteral("startTime"), QLatin1String(starts[i])},
                           {QStringLiteral("available"), !h[i].taken}};
        if (h[i].taken)
            period.insert(QStringLiteral("blockedBy"), h[i].by);
        all.append(period);
        if (!h[i].taken) {
            available.append(period);
            freeSlots.append(QJsonObject{{QStringLiteral("time"), QLatin1String(starts[i])},
                                     {QStringLiteral("maxDuration"), 4}});
        }
    }
    // Pending and refused bookings are listed as well, so a day can have entries here while both
    // halves are free.
    QJsonArray existing;
    for (const QJsonObject &b : std::as_const(s.bookings))
        if (dayOf(b) == day && b.value(QStringLiteral("status")).toString() != u"CANCELLED")
            existing.append(visibleTo(c, b));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("date"), day.toString(Qt::ISODate)},
                                               {QStringLiteral("isFull"), h[0].taken && h[1].taken},
                                               {QStringLiteral("availableTimeSlots"), freeSlots},
                                               {QStringLiteral("availablePeriods"), available},
                                               {QStringLiteral("allPeriods"), all},
                                               {QStringLiteral("existingBookings"), existing}});
}

// An empty optional means the request is not one of this module's routes. The exact segment counts
// keep deeper paths from being taken for the list or a day.
std::optional<HttpResponse> handleCalendar(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                           Caller &c)
{
    if (r.method != "GET" || seg.size() < 3)
        return std::nullopt;
    if (seg.size() == 3 && seg[2] == u"availability")
        return availabilityList(s, c, false);
    if (seg.size() == 3 && seg[2] == u"availability-admin")
        return availabilityList(s, c, true);
    if (seg.size() == 4 && seg[2] == u"availability")
        return dayAvailability(s, r, c, seg[3]);
    return std::nullopt;
}

} // namespace

const RouteModule &calendarModule()
{
    static const RouteModule module{{QStringLiteral("bookings")}, &handleCalendar, {}, nullptr, nullptr};
    return module;
}

} // namespace standin::detail

/*
 * Turns the service's queue reply into tabs, listed bookings, cards and counters. Nothing is
 * stored between calls: each function reads the reply it is given, takes a booking's approval
 * records and mostly narrows them to the visible areas. Showing a booking takes two steps, first
 * the filter that lists it and then the check whether it draws a card, and the card counter runs
 * both so that it agrees with the screen. Missing or mistyped values fall back to empty text, zero
 * or no result.
 */
#include "services/areas/area_queue_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/json_read.h"
#include "services/booking/engagement_options.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace AreaQueue {

namespace {

// Entries that are not objects are skipped, and a booking without the array has no records.
QList<QJsonObject> records(const QJsonObject &booking)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : booking.value(QStringLiteral("areaApprovals")).toArray())
        if (v.isObject())
            out << v.toObject();
    return out;
}

// A missing status reads as empty text and therefore counts as still open.
bool isReady(const QJsonObject &record)
{
    return record.value(QStringLiteral("status")).toString() == u"READY";
}

} // namespace

int areaPending(const QJsonArray &bookings, const QString &area)
{
    int n = 0;
    for (const QJsonValue &b : bookings) {
        for (const QJsonObject &r : records(b.toObject())) {
            if (r.value(QStringLiteral("area")).toString() == area && !isReady(r)) {
                ++n;
                // Counts bookings, not records: one with two open records of the same area adds 1.
                break;
            }
        }
    }
    return n;
}

std::optional<QString> pickTab(const QStringList &areas, const QJsonArray &bookings,
                                   const std::optional<QString> &currentArea)
{
    // A selection that is no longer among the held areas falls through and is chosen anew.
    if (currentArea && areas.contains(*currentArea))
        return currentArea;
    // With fewer than two areas there is nothing to choose; `visibleAreas` reads the empty result
    // as all held areas.
    if (areas.size() < 2)
        return std::nullopt;
    QString best = areas.first();
    int bestCount = areaPending(bookings, best);
    for (const QString &a : areas) {
        const int c = areaPending(bookings, a);
        // Strictly greater, so the earlier area wins a tie: pending counts of 2, 3 and 3 pick the
        // second area.
        if (c > bestCount) {
            best = a;
            bestCount = c;
        }
    }
    return best;
}

QStringList visibleAreas(const QStringList &areas, const std::optional<QString> &selectedArea)
{
    return selectedArea ? QStringList{*selectedArea} : areas;
}

QList<QJsonObject> lines(const QJsonObject &booking, const QStringList &visibleSet)
{
    QList<QJsonObject> out;
    for (const QJsonObject &r : records(booking))
        if (visibleSet.contains(r.value(QStringLiteral("area")).toString()))
            out << r;
    return out;
}

bool allSignedOff(const QJsonObject &booking, const QStringList &visibleSet)
{
    const QList<QJsonObject> rows = lines(booking, visibleSet);
    // `all_of` is true for an empty range, so without the first test a booking with no visible
    // record would pass as signed off.
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), isReady);
}

QList<QJsonObject> visibleSet(const QJsonArray &bookings, QueueFilter filter, const QStringList &visibleAreas)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : bookings) {
        const QJsonObject b = v.toObject();
        // The waiting flag comes from the service for the whole booking and must be a JSON true;
        // the visible areas play no part here. That is why `drawsCard` still has to look at the
        // records.
        const bool listed = filter == QueueFilter::waitingMe
                                ? b.value(QStringLiteral("esperandoMim")) == QJsonValue(true)
                                : allSignedOff(b, visibleAreas);
        if (listed)
            out << b;
    }
    return out;
}

bool drawsCard(const QJsonObject &booking, QueueFilter filter, const QStringList &visibleAreas)
{
    const QList<QJsonObject> rows = lines(booking, visibleAreas);
    if (rows.isEmpty())
        return false;
    if (filter == QueueFilter::signedOff)
        return std::all_of(rows.begin(), rows.end(), isReady);
    // A booking may wait on the viewer for one area while the selected tab shows another whose
    // record is already READY. It is listed then, but draws no card on that tab.
    return !std::all_of(rows.begin(), rows.end(), isReady);
}

QString cardTitle(const QJsonObject &booking)
{
    const QString org = booking.value(QStringLiteral("organizationName")).toString();
    if (!org.trimmed().isEmpty())
        return org;
    const QJsonValue company = booking.value(QStringLiteral("companyName"));
    if (company.isString())
        return company.toString();
    // The venue's own name for a visit; never translated.
    return QStringLiteral("Orvela Visit");
}

std::optional<QDate> bookingDay(const QString &date)
{
    // The day as the service wrote it, as the calendar reads it: a booking's date
    // names a day of the venue, so a zone on it does not move it to another day.
    const QDateTime dt = json::parseDateTime(date.trimmed());
    // An unreadable or empty date gives no day, and `subtitle` then shows the start time alone.
    if (!dt.isValid())
        return std::nullopt;
    return dt.date();
}

QString dayChipText(int days)
{
    if (days == 0)
        return L10n::tr(QStringLiteral("Today"));
    if (days == 1)
        return L10n::tr(QStringLiteral("in 1 day"));
    if (days > 1)
        return L10n::trArgs(QStringLiteral("in %s days"), {days});
    if (days == -1)
        return L10n::tr(QStringLiteral("1 day ago"));
    // Only values of -2 and below get here, and the sign is turned for the text: -3 reads as 3
    // days ago.
    return L10n::trArgs(QStringLiteral("%s days ago"), {-days});
}

QString subtitle(const QJsonObject &booking)
{
    const QString start = booking.value(QStringLiteral("startTime")).toString();
    const auto day = bookingDay(booking.value(QStringLiteral("date")).toString());
    if (!day)
        return start;
    return DateFormat::format(*day, QStringLiteral("EEE, MMM d")) + QStringLiteral(" · ") + start;
}

// Applies the listing filter and then the card check: three listed bookings of which one has no
// open visible record give 2 under the waiting filter.
int filterCards(const QJsonArray &bookings, QueueFilter filter, const QStringList &visibleAreas)
{
    int n = 0;
    for (const QJsonObject &b : visibleSet(bookings, filter, visibleAreas))
        n += drawsCard(b, filter, visibleAreas) ? 1 : 0;
    return n;
}

int waitingRequester(const QJsonArray &bookings, const QStringList &visibleAreas)
{
    int n = 0;
    for (const QJsonValue &v : bookings) {
        const QList<QJsonObject> rows = lines(v.toObject(), visibleAreas);
        // A booking counts once even when several of its visible records were sent back.
        n += std::any_of(rows.begin(), rows.end(),
                         [](const QJsonObject &r) {
                             return r.value(QStringLiteral("status")).toString() == u"CHANGES_REQUESTED";
                         })
                 ? 1
                 : 0;
    }
    return n;
}

int summaryCount(const QJsonObject &summary, const QString &key)
{
    const QJsonValue v = summary.value(key);
    if (!v.isDouble())
        return 0;
    const double n = v.toDouble();
    // A count is whole and far below the int range; anything else is no count.
    if (!std::isfinite(n) || n < 0 || n > 1e9 || n != std::floor(n))
        return 0;
    // The checks above run before the conversion because turning an out-of-range double into an
    // int is undefined: 3.0 gives 3, while 2.5 and -1 have already returned 0.
    return int(n);
}

} // namespace AreaQueue

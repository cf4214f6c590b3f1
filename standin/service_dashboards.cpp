// The dashboards' statistics and metrics, computed from the service's own data: the
// bookings and room bookings (with the archive of earlier months from the seed), the
// saved fit assessments, the support tickets and the areas' sign-offs and ratings. Only
// administrators and managers read them. A test (or the run command) can hold a reply
// back or make it fail, per route.
#include "service_modules.h"
#include "wire_names.h"

#include <QJsonArray>
#include <QTime>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace standin::detail {

namespace {

// The answers that make up an assessment. fitMetrics() averages these keys and loadDashboardSeed()
// adds them up, so a key added here changes both.
const QStringList kFitKeys = {QStringLiteral("problem"), QStringLiteral("sponsorship"), QStringLiteral("ambiguity"),
                              QStringLiteral("timing"), QStringLiteral("openness")};
// Zero means no lower bound. An unknown period must be refused before the lookup, because value()
// would return 0 for it and select the whole history.
const QHash<QString, int> kPeriodDays = {{QStringLiteral("week"), 7},     {QStringLiteral("month"), 30},
                                         {QStringLiteral("3months"), 90}, {QStringLiteral("6months"), 180},
                                         {QStringLiteral("year"), 365},   {QStringLiteral("all"), 0}};

// Rounds to one decimal, with halves going away from zero: 12.25 becomes 12.3.
double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

// One engagement or event as the statistics count it.
struct Visit
{
    // May be invalid when the source has no readable date; statistics() leaves such visits out.
    QDate date;
    QDateTime createdAt;
    QString kind; // ENGAGEMENT or EVENT
    QString type;
    QString status;
    QString company;
    QString vertical;
    QString organizationType;
    // Filled from the archive alone. When it is empty, statistics() works out whether the company
    // is new or returning.
    QString relationship;
    int expected = 0;
    // Unset means the attendance is unknown, which differs from a known attendance of 0.
    std::optional<int> attended;
    QString startTime;
    QStringList techDomains;
    QStringList demoSelection;
    std::optional<double> daysToDecision;
    int setupDays = 0;
    bool rescheduled = false;
    bool reopened = false;
    // Stays empty for the service's own bookings, so the cost figures rest on archive entries.
    QJsonObject budget;
    std::optional<int> fitScore;
};

// One use of a room. The name in room is matched against RoomRecord::type when occupancy is
// computed, and minutes is not negative.
struct RoomUse
{
    QDate date;
    QString room;
    int minutes = 0;
};

// Minutes since midnight, so "09:30" gives 570. Text that is not a valid HH:mm time gives -1.
int minutesOf(const QString &hhmm)
{
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

// Reads the leading date of a plain date or a timestamp; anything that is not such a text gives an
// invalid date.
QDate dateOf(const QJsonValue &v)
{
    const QString text = v.toString();
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

// Brings live bookings and archive entries into one shape, live ones first. Nothing is filtered
// here, neither by date nor by status; that is left to statistics(). Fields a live booking does
// not carry, such as attendance, setup days and budget, keep their defaults.
QList<Visit> visits(const ServiceState &s)
{
    QList<Visit> out;
    for (const QJsonObject &b : s.bookings) {
        Visit v;
        v.date = dateOf(b.value(QStringLiteral("date")));
        v.createdAt = QDateTime::fromString(str(b, "createdAt"), Qt::ISODateWithMs);
        v.kind = b.value(QStringLiteral("kind")).toString(QStringLiteral("ENGAGEMENT"));
        v.type = str(b, "engagementType");
        v.status = str(b, "status");
        // The organization name steps in when companyName is missing or not a string; an empty
        // companyName stays empty.
        v.company = b.value(QStringLiteral("companyName")).toString(str(b, "organizationName"));
        v.vertical = str(b, "vertical");
        v.organizationType = str(b, "organizationType");
        v.expected = b.value(QStringLiteral("expectedAttendees")).toInt();
        v.startTime = str(b, "startTime");
        for (const QJsonValue &d : b.value(QStringLiteral("techDomains")).toArray())
            v.techDomains << d.toString();
        for (const QJsonValue &d : b.value(QStringLiteral("demoSelection")).toArray())
            v.demoSelection << d.toString();
        // A missing assessment yields an undefined value through the whole chain, so the score
        // stays unset instead of becoming 0.
        const QJsonValue fit = b.value(QStringLiteral("fitAssessment")).toObject().value(QStringLiteral("total"));
        if (fit.isDouble())
            v.fitScore = fit.toInt();
        out << v;
    }
    const QDate today = s.venueToday();
    for (const QJsonValue &ev : s.dashboardArchive.value(QStringLiteral("engagements")).toArray()) {
        const QJsonObject e = ev.toObject();
        Visit v;
        // The archive places its entries relative to today, so they keep their age as time passes.
        // The day is cut to the month's length: day 31 in an April becomes the 30th. A missing day
        // means the 1st.
        const QDate first = today.addMonths(-e.value(QStringLiteral("monthsAgo")).toInt());
        v.date = QDate(first.year(), first.month(), std::min(e.value(QStringLiteral("day")).toInt(1), first.daysInMonth()));
        v.createdAt = QDateTime(v.date.addDays(-21), QTime(9, 0), Qt::UTC);
        v.kind = str(e, "kind");
        v.type = str(e, "engagementType");
        v.status = str(e, "status");
        v.company = str(e, "companyName");
        v.vertical = str(e, "vertical");
        v.organizationType = str(e, "organizationType");
        v.relationship = str(e, "relationship");
        v.expected = e.value(QStringLiteral("expectedAttendees")).toInt();
        // Presence of the key decides, so a recorded attendance of 0 is kept as known.
        if (e.contains(QStringLiteral("attended")))
            v.attended = e.value(QStringLiteral("attended")).toInt();
        v.startTime = str(e, "startTime");
        for (const QJsonValue &d : e.value(QStringLiteral("techDomains")).toArray())
            v.techDomains << d.toString();
        for (const QJsonValue &d : e.value(QStringLiteral("demoSelection")).toArray())
            v.demoSelection << d.toString();
        // Checking for a number keeps a null or missing figure out of the average, where it would
        // count as a decision in 0 days.
        if (e.value(QStringLiteral("daysToDecision")).isDouble())
            v.daysToDecision = e.value(QStringLiteral("daysToDecision")).toDouble();
        v.setupDays = e.value(QStringLiteral("setupDays")).toInt();
        v.rescheduled = e.value(QStringLiteral("rescheduled")).toBool();
        v.reopened = e.value(QStringLiteral("reopened")).toBool();
        v.budget = e.value(QStringLiteral("budget")).toObject();
        if (e.value(QStringLiteral("fitScore")).isDouble())
            v.fitScore = e.value(QStringLiteral("fitScore")).toInt();
        out << v;
    }
    return out;
}

// Gathers live room bookings and archive ones. Cancelled and rejected live bookings use no room
// and are skipped; archive entries are taken as they are.
QList<RoomUse> roomUses(const ServiceState &s)
{
    QList<RoomUse> out;
    for (const QJsonObject &rb : s.roomBookings) {
        const QString st = str(rb, "status");
        if (st == u"CANCELLED" || st == u"REJECTED")
            continue;
        // An end before the start, or one that cannot be read, makes the difference negative and
        // counts as 0 minutes.
        out << RoomUse{dateOf(rb.value(QStringLiteral("date"))), str(rb, "room"),
                       std::max(0, minutesOf(str(rb, "endTime")) - minutesOf(str(rb, "startTime")))};
    }
    const QDate today = s.venueToday();
    for (const QJsonValue &rv : s.dashboardArchive.value(QStringLiteral("roomBookings")).toArray()) {
        const QJsonObject r = rv.toObject();
        // The same placing as in visits(): months back from today, with the day cut to the month's
        // length.
        const QDate first = today.addMonths(-r.value(QStringLiteral("monthsAgo")).toInt());
        const QDate d(first.year(), first.month(), std::min(r.value(QStringLiteral("day")).toInt(1), first.daysInMonth()));
        out << RoomUse{d, str(r, "room"), std::max(0, minutesOf(str(r, "endTime")) - minutesOf(str(r, "startTime")))};
    }
    return out;
}

// Year before month makes the text sort in time order, which the QMaps in statistics() rely on to
// list months chronologically.
QString monthOf(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM"));
}

// Counts of a text list as a map, in first-seen order of the keys.
QJsonObject countMap(const QStringList &items)
{
    QJsonObject o;
    // A missing key reads as 0, so its first sighting stores 1. Empty texts are skipped, so the
    // counts can add up to less than the number of visits.
    for (const QString &k : items)
        if (!k.isEmpty())
            o.insert(k, o.value(k).toInt() + 1);
    return o;
}

// Filters the visits by period and kind, tallies them in one pass, then writes the reply. A days
// value of 0 means no lower bound. There is no upper bound in either case, so visits booked for
// future dates count.
QJsonObject statistics(const ServiceState &s, int days, const QString &kind)
{
    const QDate today = s.venueToday();
    // The start day itself counts: with 7 days the period reaches from today minus 7, which makes
    // eight dates up to today.
    const std::optional<QDate> start = days > 0 ? std::optional<QDate>(today.addDays(-days)) : std::nullopt;
    // A visit without a valid date is left out even when the period is unbounded.
    auto inPeriod = [&](const QDate &d) { return d.isValid() && (!start || d >= *start); };
    const QList<Visit> all = visits(s);
    QList<Visit> vs;
    // The full list is kept beside the filtered one, because the search for earlier clients needs
    // visits from before the period.
    for (const Visit &v : all)
        if (inPeriod(v.date) && (kind == u"all" || v.kind == kind))
            vs << v;
    QList<RoomUse> rooms;
    for (const RoomUse &r : roomUses(s))
        if (inPeriod(r.date))
            rooms << r;
    // Events count as events whatever the filter; room bookings only for "everything".
    const bool withRooms = kind == u"all";

    int engagements = 0, events = 0;
    QHash<QString, int> breakdown;
    QStringList verticals, orgTypes, timeSlots, domains, demos, relationships, companies;
    QSet<QString> unique;
    // Companies seen before the period, whatever the kind or status of the visit. With no period
    // start the set stays empty and each company counts as new.
    QSet<QString> earlier;
    for (const Visit &v : all)
        if (start && v.date.isValid() && v.date < *start)
            earlier.insert(v.company);
    // attendedExpected sums the expected numbers of just those visits whose attendance is known,
    // so the fill rate compares like with like. attendeesTotal covers the other visits too.
    int expected = 0, attended = 0, attendedExpected = 0, attendeesTotal = 0;
    double decisionSum = 0;
    int decisions = 0, awaiting = 0, rescheduled = 0, reopened = 0, daysTotal = 0, setup = 0;
    int thisMonth = 0;
    // Per month, the number of visits and how many of them are approved.
    QMap<QString, QPair<int, int>> trend;
    // Per month, the counts of engagements, events and room bookings, in that order. A new month
    // starts with zeros.
    QMap<QString, std::array<int, 3>> usage;
    // Per format, the sum of cents and the number of visits with a budget.
    QHash<QString, QPair<qint64, int>> formats;
    qint64 totalCents = 0;
    int items = 0, withoutPrice = 0, comParceiro = 0;
    double requestQuote = 0, quotePartner = 0, send = 0;
    int budgets = 0;
    int assessed = 0, scheduled = 0, approved = 0;
    double scoreAp = 0, scoreNotApproved = 0;
    int nAp = 0, nNotApproved = 0;
    for (const Visit &v : vs) {
        (v.kind == u"EVENT" ? events : engagements)++;
        const QString st = v.status;
        // A status outside these six, such as CANCELLED, gets no key: the visit still counts in
        // the totals but not in the breakdown.
        const QString key = st == u"CREATED"            ? QStringLiteral("created")
                            : st == u"UNDER_REVIEW"     ? QStringLiteral("underReview")
                            : st == u"NEED_EDIT"        ? QStringLiteral("needEdit")
                            : st == u"NEED_RESCHEDULE"  ? QStringLiteral("needReschedule")
                            : st == u"APPROVED"         ? QStringLiteral("approved")
                            : st == u"NOT_APPROVED"     ? QStringLiteral("notApproved")
                                                        : QString();
        if (!key.isEmpty())
            breakdown[key]++;
        verticals << v.vertical;
        orgTypes << v.organizationType;
        timeSlots << v.startTime;
        domains << v.techDomains;
        demos << v.demoSelection;
        companies << v.company;
        // A company gets one relationship, taken from its first visit in the list. Live bookings
        // come first and carry none, so for them the earlier set decides; a relationship stated by
        // an archive entry wins when that entry is the first.
        if (!v.company.isEmpty() && !unique.contains(v.company)) {
            unique.insert(v.company);
            relationships << (v.relationship.isEmpty() ? (earlier.contains(v.company) ? QStringLiteral("RETURNING_CLIENT")
                                                                                    : QStringLiteral("NEW_LOGO"))
                                                       : v.relationship);
        }
        expected += v.expected;
        // Expected numbers stand in where attendance is unknown. With 8 of 10 attended in one
        // visit and 20 expected in another, the total is 28 and the average 14.
        attendeesTotal += v.attended.value_or(v.expected);
        if (v.attended) {
            attended += *v.attended;
            attendedExpected += v.expected;
        }
        if (v.daysToDecision) {
            decisionSum += *v.daysToDecision;
            ++decisions;
        }
        // Narrower than the pending figure below, which also counts visits sent back for an edit
        // or a new date.
        if (st == u"CREATED" || st == u"UNDER_REVIEW")
            ++awaiting;
        // A visit with both the flag and the status adds 1, not 2.
        rescheduled += v.rescheduled || st == u"NEED_RESCHEDULE";
        reopened += v.reopened;
        // An approved visit occupies its own day plus its setup days: two setup days add 3 to the
        // total and 2 to the setup part.
        if (st == u"APPROVED") {
            daysTotal += 1 + v.setupDays;
            setup += v.setupDays;
        }
        // Counts within the filtered visits, so a short period or a kind filter lowers this figure
        // as well. Comparing the year keeps out the same month of other years.
        if (v.date.year() == today.year() && v.date.month() == today.month())
            ++thisMonth;
        // A reference into the map, so both counters of the month change in place.
        auto &t = trend[monthOf(v.date)];
        t.first++;
        t.second += st == u"APPROVED";
        usage[monthOf(v.date)][v.kind == u"EVENT" ? 1 : 0]++;
        if (!v.budget.isEmpty()) {
            const qint64 cents = qint64(v.budget.value(QStringLiteral("cents")).toDouble());
            // A visit without a type has its budget counted under ORVELA_VISIT.
            auto &f = formats[v.type.isEmpty() ? QStringLiteral("ORVELA_VISIT") : v.type];
            f.first += cents;
            f.second++;
            totalCents += cents;
            items += v.budget.value(QStringLiteral("itens")).toInt();
            withoutPrice += v.budget.value(QStringLiteral("semPreco")).toInt();
            comParceiro += v.budget.value(QStringLiteral("comParceiro")).toInt();
            // These sums are divided by the number of budgets at the end, so a budget without one
            // of the figures adds 0 but still counts in the average.
            requestQuote += v.budget.value(QStringLiteral("diasParaCotar")).toDouble();
            quotePartner += v.budget.value(QStringLiteral("diasComParceiro")).toDouble();
            send += v.budget.value(QStringLiteral("diasParaEnviar")).toDouble();
            ++budgets;
        }
        // A funnel in which each step is part of the one before: assessed, then not cancelled,
        // then approved. A cancelled visit with a score raises the first count alone, and a
        // pending one the first two without entering either average.
        if (v.fitScore) {
            ++assessed;
            if (st != u"CANCELLED") {
                ++scheduled;
                if (st == u"APPROVED") {
                    ++approved;
                    scoreAp += *v.fitScore;
                    ++nAp;
                } else if (st == u"NOT_APPROVED") {
                    scoreNotApproved += *v.fitScore;
                    ++nNotApproved;
                }
            }
        }
    }
    // Stays 0 under a kind filter, and the room column of each month with it.
    int roomCount = 0;
    QHash<QString, int> roomMinutes;
    if (withRooms) {
        for (const RoomUse &r : rooms) {
            ++roomCount;
            // This can add a month that has no visits, so the space usage may list months missing
            // from the monthly trend.
            usage[monthOf(r.date)][2]++;
            roomMinutes[r.room] += r.minutes;
        }
    }
    QJsonObject o;
    // Left out for the unbounded period, where there is no start to name.
    if (start)
        o.insert(QStringLiteral("periodStart"), start->toString(Qt::ISODate));
    const int total = int(vs.size());
    o.insert(QStringLiteral("totalBookings"), total);
    o.insert(QStringLiteral("thisMonthBookings"), thisMonth);
    // An average is a real number on the wire even when it comes out whole.
    o.insert(QStringLiteral("avgAttendees"), total ? round1(double(attendeesTotal) / total) : 0.0);
    o.insert(QStringLiteral("uniqueClients"), int(unique.size()));
    // Compares companies with the earlier set alone, so it can differ from the relationship
    // counts, where a stated relationship takes precedence.
    int fresh = 0;
    for (const QString &c : std::as_const(unique))
        fresh += !earlier.contains(c);
    o.insert(QStringLiteral("newClients"), fresh);
    // Room bookings are part of this total but not of totalBookings, which counts visits.
    o.insert(QStringLiteral("activityByKind"),
             QJsonObject{{QStringLiteral("total"), engagements + events + roomCount},
                         {QStringLiteral("engagements"), engagements},
                         {QStringLiteral("events"), events},
                         {QStringLiteral("roomBookings"), roomCount}});
    const int pending = breakdown.value(QStringLiteral("created")) + breakdown.value(QStringLiteral("underReview"))
                        + breakdown.value(QStringLiteral("needEdit")) + breakdown.value(QStringLiteral("needReschedule"));
    o.insert(QStringLiteral("statusDistribution"),
             QJsonObject{{QStringLiteral("pending"), pending},
                         {QStringLiteral("approved"), breakdown.value(QStringLiteral("approved"))},
                         {QStringLiteral("notApproved"), breakdown.value(QStringLiteral("notApproved"))}});
    QJsonObject sb;
    // value() gives 0 for a status nobody had, so the six keys are present in each reply.
    for (const char *k : {"created", "underReview", "needEdit", "needReschedule", "approved", "notApproved"})
        sb.insert(QLatin1String(k), breakdown.value(QLatin1String(k)));
    o.insert(QStringLiteral("statusBreakdown"), sb);
    QJsonObject visitTypes;
    for (const char *k : {"ORVELA_VISIT", "INNOVATION_EXCHANGE", "HACKATHON"}) {
        int c = 0;
        for (const Visit &v : vs)
            c += v.type == QLatin1String(k);
        visitTypes.insert(QLatin1String(k), c);
    }
    o.insert(QStringLiteral("visitTypeDistribution"), visitTypes);
    o.insert(QStringLiteral("organizationTypeDistribution"), countMap(orgTypes));
    o.insert(QStringLiteral("verticalDistribution"), countMap(verticals));
    o.insert(QStringLiteral("timeSlotDistribution"), countMap(timeSlots));
    o.insert(QStringLiteral("techDomainDistribution"), countMap(domains));
    o.insert(QStringLiteral("demoSelectionDistribution"), countMap(demos));
    o.insert(QStringLiteral("clientsByRelationship"), countMap(relationships));
    QJsonObject attendees{{QStringLiteral("expected"), expected}};
    // Left out when no attendance is known, which also avoids dividing by zero. It can pass 100
    // when more people came than were expected.
    if (attendedExpected > 0)
        attendees.insert(QStringLiteral("fillRate"), round1(attended * 100.0 / attendedExpected));
    o.insert(QStringLiteral("attendees"), attendees);
    o.insert(QStringLiteral("daysOccupied"), QJsonObject{{QStringLiteral("total"), daysTotal}, {QStringLiteral("setup"), setup}});
    QJsonObject cycle{{QStringLiteral("awaitingDecision"), awaiting},
                      {QStringLiteral("rescheduled"), rescheduled},
                      {QStringLiteral("reopened"), reopened}};
    // Without a decision the average is omitted, so that it does not read as zero days.
    if (decisions)
        cycle.insert(QStringLiteral("avgDaysToDecision"), round1(decisionSum / decisions));
    o.insert(QStringLiteral("cycle"), cycle);
    QJsonArray monthly;
    for (auto it = trend.begin(); it != trend.end(); ++it)
        monthly.append(QJsonObject{{QStringLiteral("month"), it.key()},
                                   {QStringLiteral("count"), it->first},
                                   {QStringLiteral("approved"), it->second}});
    o.insert(QStringLiteral("monthlyTrend"), monthly);
    QJsonArray space;
    for (auto it = usage.begin(); it != usage.end(); ++it)
        space.append(QJsonObject{{QStringLiteral("month"), it.key()},
                                 {QStringLiteral("engagements"), (*it)[0]},
                                 {QStringLiteral("events"), (*it)[1]},
                                 {QStringLiteral("roomBookings"), (*it)[2]}});
    o.insert(QStringLiteral("spaceUsage"), space);
    QHash<QString, int> visitsBy;
    for (const QString &c : std::as_const(companies))
        if (!c.isEmpty())
            visitsBy[c]++;
    // The hash has no fixed order, so the pairs are copied to a list that can be sorted.
    QList<QPair<QString, int>> ranked;
    for (auto it = visitsBy.begin(); it != visitsBy.end(); ++it)
        ranked.append({it.key(), it.value()});
    // Most visits first, then by name. Without the second rule, equal counts would follow the hash
    // and could change places between runs. B with 3, A with 3 and C with 5 come out as C, A, B.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QJsonArray top;
    // Cut after sorting, so the list holds the 14 highest ranks.
    for (int i = 0; i < ranked.size() && i < 14; ++i)
        top.append(QJsonObject{{QStringLiteral("company"), ranked[i].first}, {QStringLiteral("visits"), ranked[i].second}});
    o.insert(QStringLiteral("topCompanies"), top);
    QJsonObject perFormat;
    // Whole cents by integer division: 1000 cents over 3 visits give 333.
    for (auto it = formats.begin(); it != formats.end(); ++it)
        perFormat.insert(it.key(), QJsonObject{{QStringLiteral("mediaCents"), int(it->first / std::max(1, it->second))},
                                                {QStringLiteral("eventos"), it->second}});
    QJsonObject costs{{QStringLiteral("totalCents"), double(totalCents)},
                      {QStringLiteral("itensSemPreco"), withoutPrice},
                      {QStringLiteral("itensComParceiro"), comParceiro},
                      {QStringLiteral("itensTotais"), items},
                      {QStringLiteral("porFormato"), perFormat}};
    // The averages are left out when no visit has a budget; the sums above are still sent, as
    // zeros.
    if (budgets) {
        costs.insert(QStringLiteral("diasParaCotar"), round1(requestQuote / budgets));
        costs.insert(QStringLiteral("diasParaCotarComParceiro"), round1(quotePartner / budgets));
        costs.insert(QStringLiteral("diasParaEnviar"), round1(send / budgets));
    }
    o.insert(QStringLiteral("costs"), costs);
    // Open hours: weekdays 08:00 to 20:00 over the period (the archive's year for "all").
    const QDate from = start.value_or(today.addMonths(-12));
    // Both ends are included, so a seven-day period that starts on a Monday covers eight dates and
    // six weekdays.
    int weekdays = 0;
    for (QDate d = from; d <= today; d = d.addDays(1))
        weekdays += d.dayOfWeek() <= 5;
    // Twelve hours per weekday in minutes: six weekdays give 4320, and 432 booked minutes make a
    // rate of 10.0. The floor of one day keeps the divisor above zero.
    const int open = std::max(1, weekdays) * 12 * 60;
    QJsonObject perRoom;
    // Goes through the service's rooms, so one without bookings appears with 0. Under a kind
    // filter the object stays empty.
    if (withRooms)
        for (const RoomRecord &room : s.rooms)
            perRoom.insert(room.type,
                           QJsonObject{{QStringLiteral("taxa"), round1(roomMinutes.value(room.type) * 100.0 / open)},
                                       {QStringLiteral("minutos"), roomMinutes.value(room.type)}});
    o.insert(QStringLiteral("roomOccupancy"), QJsonObject{{QStringLiteral("porSala"), perRoom}});
    QJsonObject fit{{QStringLiteral("avaliadas"), assessed},
                    {QStringLiteral("agendadas"), scheduled},
                    {QStringLiteral("aprovadas"), approved}};
    // Each average is over the scored visits of its own status and is left out when there are
    // none.
    if (nAp)
        fit.insert(QStringLiteral("scoreMedioAprovado"), round1(scoreAp / nAp));
    if (nNotApproved)
        fit.insert(QStringLiteral("scoreMedioNaoAprovado"), round1(scoreNotApproved / nNotApproved));
    o.insert(QStringLiteral("fitConversion"), fit);
    return o;
}

// Looks back from the present moment, time of day included, not from the start of a day. An
// assessment whose createdAt cannot be read is counted, whereas ticketMetrics() skips such a
// ticket.
QJsonObject fitMetrics(const ServiceState &s, int days)
{
    const QDateTime since = s.now().addDays(-days);
    int count = 0, ready = 0;
    double sum = 0;
    QJsonObject byVerdict;
    QHash<QString, double> dims;
    for (const QJsonObject &a : s.fitAssessments) {
        const QDateTime when = QDateTime::fromString(str(a, "createdAt"), Qt::ISODateWithMs);
        if (when.isValid() && when < since)
            continue;
        ++count;
        const int total = a.value(QStringLiteral("total")).toInt();
        sum += total;
        // Taken from the total and not from the verdict. By the bands in loadDashboardSeed() a
        // total of 18 has the verdict RACE, yet it is not counted here.
        ready += total >= 20;
        const QString verdict = str(a, "verdict");
        byVerdict.insert(verdict, byVerdict.value(verdict).toInt() + 1);
        const QJsonObject answers = a.value(QStringLiteral("answers")).toObject();
        // A missing answer adds 0 and its assessment still counts in the divisor, which lowers
        // that average.
        for (const QString &k : kFitKeys)
            dims[k] += answers.value(k).toDouble();
    }
    QJsonObject avg;
    // With no assessments the object stays empty, which also avoids dividing by zero.
    if (count)
        for (const QString &k : kFitKeys)
            avg.insert(k, round1(dims.value(k) / count));
    return {{QStringLiteral("count"), count},
            {QStringLiteral("averageScore"), count ? round1(sum / count) : 0.0},
            {QStringLiteral("readyToRace"), ready},
            {QStringLiteral("byVerdict"), byVerdict},
            {QStringLiteral("averageByDimension"), avg}};
}

// Takes its own copy, so sorting does not disturb the caller's list. An odd count gives the middle
// value, an even one the mean of the middle two: 1, 2, 4 and 10 give 3. An empty list gives no
// value.
std::optional<double> median(QList<double> v)
{
    if (v.isEmpty())
        return std::nullopt;
    std::sort(v.begin(), v.end());
    const qsizetype m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

// Takes the tickets created within the window and reads their message threads to find the first
// answer and whose turn it is. Response times are medians, so one ticket left lying for weeks
// hardly moves them.
QJsonObject ticketMetrics(const ServiceState &s, int days)
{
    const QDateTime since = s.now().addDays(-days);
    int total = 0, resolved = 0, waiting = 0, unanswered = 0;
    QJsonObject categories, priorities;
    QList<double> firstResponse, toResolve;
    for (const QJsonObject &t : s.tickets) {
        const QDateTime created = QDateTime::fromString(str(t, "createdAt"), Qt::ISODateWithMs);
        // The times below are measured from the creation, so a ticket without a readable one
        // cannot be used.
        if (!created.isValid() || created < since)
            continue;
        ++total;
        const QString status = str(t, "status");
        const bool done = isClosedTicket(status);
        resolved += done;
        const QString author = str(t, "createdById");
        std::optional<QDateTime> first;
        QString lastAuthor;
        for (const QJsonValue &mv : t.value(QStringLiteral("messages")).toArray()) {
            const QJsonObject m = mv.toObject();
            // An internal note neither answers the requester nor passes the turn, so it must be
            // skipped before lastAuthor is set.
            if (m.value(QStringLiteral("isInternal")).toBool())
                continue;
            const QString by = str(m, "authorId");
            lastAuthor = by;
            const QDateTime at = QDateTime::fromString(str(m, "createdAt"), Qt::ISODateWithMs);
            // The first answer is the first dated public message by someone other than the
            // ticket's author, in the order the messages are stored.
            if (by != author && !first && at.isValid())
                first = at;
        }
        // A ticket whose author alone has written counts as unanswered, however many messages it
        // holds.
        if (first)
            firstResponse << created.secsTo(*first) / 3600.0;
        else
            ++unanswered;
        // Support has the turn on an open ticket when the last public message is the author's or
        // there is none. A ticket answered once returns to this count when the author writes
        // again.
        if (!done && (lastAuthor.isEmpty() || lastAuthor == author))
            ++waiting;
        if (done) {
            // A closed ticket without a resolvedAt text falls back to its last update.
            const QDateTime at = QDateTime::fromString(t.value(QStringLiteral("resolvedAt")).toString(str(t, "updatedAt")),
                                                       Qt::ISODateWithMs);
            if (at.isValid())
                toResolve << created.secsTo(at) / 3600.0;
        }
        const QString c = str(t, "category"), p = str(t, "priority");
        categories.insert(c, categories.value(c).toInt() + 1);
        priorities.insert(p, priorities.value(p).toInt() + 1);
    }
    QJsonObject o{{QStringLiteral("total"), total},
                  {QStringLiteral("resolvidos"), resolved},
                  {QStringLiteral("esperandoSuporte"), waiting},
                  {QStringLiteral("semResposta"), unanswered},
                  {QStringLiteral("porCategoria"), categories},
                  {QStringLiteral("porPrioridade"), priorities}};
    // Hours with two decimals, so 5400 seconds give 1.5. The key is left out when no ticket has
    // such a time.
    if (const auto m = median(firstResponse))
        o.insert(QStringLiteral("horasAtePrimeiraResposta"), std::round(*m * 100) / 100);
    if (const auto m = median(toResolve))
        o.insert(QStringLiteral("horasAteResolver"), std::round(*m * 100) / 100);
    return o;
}

// Counts the true values at any depth of objects and arrays: {"a": true, "b": [true, false], "c":
// "x"} gives 2. Texts, numbers and null count nothing.
int countDone(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    int n = 0;
    if (v.isObject())
        for (const QJsonValue &x : v.toObject())
            n += countDone(x);
    if (v.isArray())
        for (const QJsonValue &x : v.toArray())
            n += countDone(x);
    return n;
}

// Works per area in two passes: the bookings give the sign-off figures, the feedback gives ratings
// and the promoter score. The window goes by the booking's date in the first and by the feedback's
// creation in the second.
QJsonObject areaMetrics(const ServiceState &s, int days)
{
    const QDate since = s.venueToday().addDays(-days);
    QJsonArray areas;
    for (const QString &area : areaCodes()) {
        int involved = 0, signedOff = 0, checklist = 0, changes = 0;
        for (const QJsonObject &b : s.bookings) {
            const QString st = str(b, "status");
            // A booking without a kind counts as an engagement, the same default as in visits().
            if (b.value(QStringLiteral("kind")).toString(QStringLiteral("ENGAGEMENT")) != u"ENGAGEMENT"
                || st == u"NOT_APPROVED" || st == u"CANCELLED")
                continue;
            const QDate d = dateOf(b.value(QStringLiteral("date")));
            // Bookings without a readable date stay in, and so do future ones, whose sign-offs may
            // still be due.
            if (d.isValid() && d < since)
                continue;
            ++involved;
            // Records are keyed by booking id, a slash and the area. Where there is none, the
            // empty object adds nothing below, so the booking counts as involved and not signed
            // off.
            const QJsonObject rec = s.areaRecords.value(str(b, "id") + u'/' + area);
            // Adds 1 per booking however many people signed, so signedOff cannot exceed involved
            // and pending cannot go below zero.
            signedOff += !rec.value(QStringLiteral("signers")).toArray().isEmpty();
            checklist += countDone(rec.value(QStringLiteral("checklist")));
            changes += rec.value(QStringLiteral("status")).toString() == u"CHANGES_REQUESTED";
        }
        int p = 0, q = 0, dtr = 0;
        double sum = 0;
        for (auto it = s.areaFeedback.begin(); it != s.areaFeedback.end(); ++it) {
            // The slash belongs to the match, so an area code that ends like another one does not
            // pick up its feedback.
            if (!it.key().endsWith(u'/' + area))
                continue;
            for (const QJsonObject &r : *it) {
                const QDate when = dateOf(r.value(QStringLiteral("createdAt")));
                if (when.isValid() && when < since)
                    continue;
                // A 5 is a promoter, a 4 a passive, and 3 or less a detractor. A missing rating
                // reads as 0 and lands among the detractors.
                const int rating = r.value(QStringLiteral("rating")).toInt();
                sum += rating;
                (rating >= 5 ? p : rating == 4 ? q : dtr)++;
            }
        }
        const int count = p + q + dtr;
        QJsonObject rating{{QStringLiteral("count"), count}};
        QJsonObject nps{{QStringLiteral("promoters"), p}, {QStringLiteral("passives"), q}, {QStringLiteral("detractors"), dtr}};
        if (count) {
            rating.insert(QStringLiteral("average"), round1(sum / count));
            // The share of promoters minus that of detractors, from -100 to 100. Five promoters,
            // two passives and three detractors give 20, which falls in the band "atencao".
            const int score = int(std::lround((p - dtr) * 100.0 / count));
            nps.insert(QStringLiteral("score"), score);
            nps.insert(QStringLiteral("band"), score >= 70   ? QStringLiteral("excelente")
                                               : score >= 30 ? QStringLiteral("bom")
                                               : score >= 0  ? QStringLiteral("atencao")
                                                             : QStringLiteral("critico"));
        } else {
            // Without feedback there is no average and no score, and this band tells that apart
            // from a score of 0.
            nps.insert(QStringLiteral("band"), QStringLiteral("sem-dado"));
        }
        areas.append(QJsonObject{{QStringLiteral("area"), area},
                                 {QStringLiteral("rating"), rating},
                                 {QStringLiteral("nps"), nps},
                                 {QStringLiteral("signedOff"), signedOff},
                                 {QStringLiteral("involved"), involved},
                                 {QStringLiteral("pending"), involved - signedOff},
                                 {QStringLiteral("checklistItemsDone"), checklist},
                                 {QStringLiteral("changeRequestsRaised"), changes}});
    }
    return {{QStringLiteral("areas"), areas}};
}

// "days" must be a whole number from 1 to 3650.
std::optional<int> daysOf(const HttpRequest &r)
{
    // toInt() clears ok for an empty text and for "7.5", so a request without days is refused
    // rather than given a default.
    bool ok = false;
    const int d = r.query().queryItemValue(QStringLiteral("days")).toInt(&ok);
    if (!ok || d < 1 || d > 3650)
        return std::nullopt;
    return d;
}

// Applies the next planned outcome of a route to a finished reply. Each plan entry serves one
// reply, in order; a route without entries left answers normally. The handler calls this after its
// checks, so a refused request uses up no entry.
HttpResponse planned(ServiceState &s, const QString &path, HttpResponse reply)
{
    auto it = s.dashboardPlans.find(path);
    if (it == s.dashboardPlans.end() || it->isEmpty())
        return reply;
    // The pair is a delay in milliseconds and a status. Status 0 keeps the computed reply; any
    // other one replaces it with an error, which is held back just the same.
    const auto [delay, status] = it->takeFirst();
    if (status)
        reply = errorReply(status, QStringLiteral("The service could not compute this figure"));
    reply.delayMs = delay;
    return reply;
}

// Answers four routes and returns an empty optional for others in the same groups. The path is
// matched first, so a wrong method gives 405 and a caller without the role 403 before any
// parameter is read.
std::optional<HttpResponse> handleDashboards(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    const QString path = r.path();
    const bool stats = seg.size() == 3 && seg[1] == u"dashboard" && seg[2] == u"stats";
    const bool fit = seg.size() == 3 && seg[1] == u"fit" && seg[2] == u"metrics";
    const bool tickets = seg.size() == 3 && seg[1] == u"tickets" && seg[2] == u"metrics";
    const bool areas = seg.size() == 4 && seg[1] == u"area-feedback" && seg[2] == u"metrics" && seg[3] == u"summary";
    if (!stats && !fit && !tickets && !areas)
        return std::nullopt;
    if (r.method != "GET")
        return errorReply(405, QStringLiteral("Method not allowed"));
    if (!c.isReviewer())
        return errorReply(403, QStringLiteral("Forbidden"));
    if (stats) {
        const QString period = r.query().queryItemValue(QStringLiteral("period"));
        const QString kind = r.query().queryItemValue(QStringLiteral("kind"));
        // A missing or empty parameter means everything, for the period and the kind alike.
        const QString p = period.isEmpty() ? QStringLiteral("all") : period;
        const QString k = kind.isEmpty() ? QStringLiteral("all") : kind;
        if (!kPeriodDays.contains(p))
            return errorReply(400, QStringLiteral("Unknown period"));
        if (k != u"all" && k != u"ENGAGEMENT" && k != u"EVENT")
            return errorReply(400, QStringLiteral("Unknown kind"));
        return planned(s, path, HttpResponse::json(200, statistics(s, kPeriodDays.value(p), k)));
    }
    // The three remaining routes share this parameter, and unlike the statistics they have no
    // default for it.
    const auto days = daysOf(r);
    if (!days)
        return errorReply(400, QStringLiteral("days must be a whole number from 1 to 3650"));
    if (fit)
        return planned(s, path, HttpResponse::json(200, fitMetrics(s, *days)));
    if (tickets)
        return planned(s, path, HttpResponse::json(200, ticketMetrics(s, *days)));
    return planned(s, path, HttpResponse::json(200, areaMetrics(s, *days)));
}

// Stores the archive, scores the seed's assessments and turns relative ticket times into
// timestamps. The tickets are changed in place, so they must be in s.tickets before this runs.
void loadDashboardSeed(ServiceState &s, const QJsonObject &seed)
{
    s.dashboardArchive = seed.value(QStringLiteral("dashboardArchive")).toObject();
    // Saved assessments of the seed, scored as the fit routes score them.
    for (const QJsonValue &v : seed.value(QStringLiteral("fitAssessments")).toArray()) {
        const QJsonObject in = v.toObject();
        const QJsonObject answers = in.value(QStringLiteral("answers")).toObject();
        int total = 0;
        for (const QString &k : kFitKeys)
            total += answers.value(k).toInt();
        // Up to 12 is NOT_READY, 13 to 17 QUALIFYING, 18 to 21 RACE and from 22 CHAMPIONSHIP. The
        // first match wins, so the limits must stay in rising order. All but the first verdict may
        // proceed.
        const QString verdict = total <= 12 ? QStringLiteral("NOT_READY")
                                : total <= 17 ? QStringLiteral("QUALIFYING")
                                : total <= 21 ? QStringLiteral("RACE")
                                              : QStringLiteral("CHAMPIONSHIP");
        s.fitAssessments.append(QJsonObject{
            {QStringLiteral("id"), s.nextId(QStringLiteral("fit-"))},
            {QStringLiteral("organizationName"), in.value(QStringLiteral("organizationName"))},
            {QStringLiteral("answers"), answers},
            {QStringLiteral("total"), total},
            {QStringLiteral("verdict"), verdict},
            {QStringLiteral("canProceed"), verdict != u"NOT_READY"},
            {QStringLiteral("createdById"), in.value(QStringLiteral("createdById"))},
            {QStringLiteral("createdAt"),
             s.now().addDays(-in.value(QStringLiteral("daysAgo")).toInt()).toUTC().toString(Qt::ISODateWithMs)}});
    }
    // Tickets of this seed give their times relative to now.
    for (QJsonObject &t : s.tickets) {
        // A ticket without this key keeps the times it has. take() below removes the key, so a
        // ticket already converted would be passed over.
        if (!t.contains(QStringLiteral("daysAgo")))
            continue;
        const QDateTime created = s.now().addDays(-t.take(QStringLiteral("daysAgo")).toInt());
        t.insert(QStringLiteral("createdAt"), created.toUTC().toString(Qt::ISODateWithMs));
        // Follows the latest moment of the ticket: its creation, then its messages, then its
        // resolution.
        QDateTime updated = created;
        QJsonArray messages;
        for (const QJsonValue &mv : t.value(QStringLiteral("messages")).toArray()) {
            QJsonObject m = mv.toObject();
            // Hours may be fractions: 1.5 becomes 5400 seconds after the creation. take() removes
            // the relative value, so the message keeps just the timestamp.
            const QDateTime at = created.addSecs(qint64(m.take(QStringLiteral("hoursAfter")).toDouble() * 3600));
            m.insert(QStringLiteral("createdAt"), at.toUTC().toString(Qt::ISODateWithMs));
            updated = std::max(updated, at);
            messages.append(m);
        }
        // The loop worked on copies of the messages, so the rebuilt array has to be put back.
        t.insert(QStringLiteral("messages"), messages);
        // A ticket without this key gets no resolvedAt here.
        if (t.contains(QStringLiteral("resolvedHoursAfter"))) {
            const QDateTime done = created.addSecs(qint64(t.take(QStringLiteral("resolvedHoursAfter")).toDouble() * 3600));
            t.insert(QStringLiteral("resolvedAt"), done.toUTC().toString(Qt::ISODateWithMs));
            updated = std::max(updated, done);
        }
        t.insert(QStringLiteral("updatedAt"), updated.toUTC().toString(Qt::ISODateWithMs));
    }
    // The run command can hold every dashboard reply back, to see a reload at work.
    bool ok = false;
    // ok stays false when the variable is unset or not a number, and then no plan is made.
    const int delay = qEnvironmentVariableIntValue("ORVELA_STANDIN_DASHBOARD_DELAY_MS", &ok);
    // Gives each route 10000 entries that delay the reply and leave its status alone, in place of
    // any plan it had. The paths must equal r.path(), by which planned() looks them up.
    if (ok && delay > 0)
        for (const QString &p : {QStringLiteral("/api/dashboard/stats"), QStringLiteral("/api/fit/metrics"),
                                 QStringLiteral("/api/tickets/metrics"), QStringLiteral("/api/area-feedback/metrics/summary")})
            s.dashboardPlans[p] = QList<QPair<int, int>>(10000, {delay, 0});
}

} // namespace

// Registers the groups of the four dashboard routes with the handler and the seed loader. Each
// call builds a new value, unlike calendarModule(), which hands out one shared instance.
RouteModule dashboardsModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("dashboard"), QStringLiteral("fit"), QStringLiteral("tickets"), QStringLiteral("area-feedback")};
    m.handle = &handleDashboards;
    m.loadSeed = &loadDashboardSeed;
    return m;
}

} // namespace standin::detail

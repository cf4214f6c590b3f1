// Area feedback: after an engagement, the people who took part rate each area that
// prepared it. The service alone decides who may rate: the booking's creator or an
// attendee with the caller's e-mail, once the engagement is approved and its day has
// come. Everyone else who may see the booking reads the averages and comments only.
#include "service_modules.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace standin::detail {

namespace {

// Answers two requests on one booking: a GET returns the ratings of its areas with their averages,
// and a PUT stores the caller's rating of one area. handleAreaFeedback finds the booking and
// checks that the caller may see it, then hands over to feedbackOf or rate; both ask mayRate, the
// first to report the right and the second to enforce it. Ratings live in s.areaFeedback, one list
// for each booking and area under the key from feedbackKey, and the seed loader fills the same
// lists. Entries keep the user id of their author, which the replies leave out.
constexpr int kMaxComment = 2000;

QString feedbackKey(const QString &bookingId, const QString &area)
{
    return bookingId + u'/' + area;
}

const QJsonObject *feedbackBooking(const ServiceState &s, const QString &id)
{
    for (const QJsonObject &b : s.bookings)
        if (b.value(QStringLiteral("id")).toString() == id)
            return &b;
    return nullptr;
}

bool isEvent(const QJsonObject &b)
{
    return b.value(QStringLiteral("kind")).toString() == u"EVENT";
}

bool attended(const Caller &c, const QJsonObject &b)
{
    const QString mine = c.user->email.trimmed();
    // An attendee entry without an e-mail also trims to an empty text, so a caller without one
    // would otherwise match it.
    if (mine.isEmpty())
        return false;
    for (const QJsonValue &v : b.value(QStringLiteral("attendees")).toArray())
        if (v.toObject().value(QStringLiteral("email")).toString().trimmed().compare(mine, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool tookPart(const Caller &c, const QJsonObject &b)
{
    return b.value(QStringLiteral("createdById")).toString() == c.user->id || attended(c, b);
}

bool maySeeFeedback(const Caller &c, const QJsonObject &b)
{
    // Reading is wider than rating: a reviewer or a holder of any area gets in without having
    // taken part, while mayRate still refuses them unless tookPart holds.
    return c.isReviewer() || !c.user->areas.isEmpty() || tookPart(c, b);
}

// Approved and its day has come: feedback on a day still ahead would be a guess.
bool isOver(const ServiceState &s, const QJsonObject &b)
{
    if (isEvent(b) || b.value(QStringLiteral("status")).toString() != u"APPROVED")
        return false;
    const QDateTime day = QDateTime::fromString(b.value(QStringLiteral("date")).toString(), Qt::ISODateWithMs);
    // The day itself counts, so an engagement dated today can already be rated. A missing or
    // unreadable date gives an invalid value and counts as not over; the date is taken as written,
    // without a shift to the venue's time zone.
    return day.isValid() && day.date() <= s.venueToday();
}

bool mayRate(const ServiceState &s, const Caller &c, const QJsonObject &b)
{
    return tookPart(c, b) && isOver(s, b);
}

// Copies only the fields fit to show, so the user id and time stamps stay behind; the comment key
// is absent, not empty, when nothing was written.
QJsonObject ownView(const QJsonObject &f)
{
    QJsonObject out{{QStringLiteral("id"), f.value(QStringLiteral("id"))},
                    {QStringLiteral("rating"), f.value(QStringLiteral("rating"))}};
    if (f.contains(QStringLiteral("comment")))
        out.insert(QStringLiteral("comment"), f.value(QStringLiteral("comment")));
    return out;
}

QJsonObject areaEntry(ServiceState &s, const QString &bookingId, const QString &area, const Caller &c)
{
    QList<QJsonObject> list = s.areaFeedback.value(feedbackKey(bookingId, area));
    // Newest first, so the few comments a card shows are the recent ones.
    std::stable_sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
        // Compares the stamps as text, which gives time order as long as all share one ISO form
        // and time zone, as the seeded ones do.
        return a.value(QStringLiteral("updatedAt")).toString() > b.value(QStringLiteral("updatedAt")).toString();
    });
    QJsonObject entry{{QStringLiteral("area"), area}, {QStringLiteral("count"), int(list.size())}};
    QJsonArray feedbacks;
    int sum = 0;
    for (const QJsonObject &f : list) {
        sum += f.value(QStringLiteral("rating")).toInt();
        QJsonObject shown = ownView(f);
        const UserRecord *author = s.userById(f.value(QStringLiteral("userId")).toString());
        shown.insert(QStringLiteral("author"), QJsonObject{{QStringLiteral("name"), author ? author->name : QString()}});
        shown.insert(QStringLiteral("createdAt"), f.value(QStringLiteral("createdAt")));
        feedbacks.append(shown);
        if (f.value(QStringLiteral("userId")).toString() == c.user->id)
            entry.insert(QStringLiteral("myFeedback"), ownView(f));
    }
    // One decimal place: ratings 5, 4 and 4 sum to 13, 10.0 * 13 / 3 is 43.33, which rounds to 43
    // and gives 4.3. The double 10.0 keeps the division from dropping the fraction, and the check
    // on the list avoids dividing by zero.
    if (!list.isEmpty())
        entry.insert(QStringLiteral("average"), std::round(10.0 * sum / list.size()) / 10.0);
    entry.insert(QStringLiteral("feedbacks"), feedbacks);
    return entry;
}

HttpResponse feedbackOf(ServiceState &s, const Caller &c, const QJsonObject &b)
{
    const QString id = b.value(QStringLiteral("id")).toString();
    QJsonArray areas;
    // Only engagements are prepared by the areas; an event has none to rate.
    if (!isEvent(b))
        for (const QString &a : areaCodes())
            areas.append(areaEntry(s, id, a, c));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("canRate"), mayRate(s, c, b)},
                                               {QStringLiteral("areas"), areas}});
}

HttpResponse rate(ServiceState &s, const HttpRequest &r, const Caller &c, const QJsonObject &b, const QString &area)
{
    if (!mayRate(s, c, b))
        return errorReply(403, QStringLiteral("Only the people who took part may rate this engagement, once it has taken place"));
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("The body must be a JSON object"));
    const QJsonValue rating = body->value(QStringLiteral("rating"));
    const double n = rating.toDouble(-1);
    // A text such as "4" is refused, 4.5 fails the trunc test, and 4.0 passes and is stored as 4.
    if (!rating.isDouble() || n != std::trunc(n) || n < 1 || n > 5)
        return errorReply(400, QStringLiteral("The rating must be a whole number from 1 to 5"));
    const QJsonValue commentValue = body->value(QStringLiteral("comment"));
    if (!commentValue.isUndefined() && !commentValue.isNull() && !commentValue.isString())
        return errorReply(400, QStringLiteral("The comment must be a text"));
    const QString comment = commentValue.toString().trimmed();
    // Counted after trimming. The message spells the number out, so it has to change together with
    // kMaxComment.
    if (comment.size() > kMaxComment)
        return errorReply(400, QStringLiteral("The comment may hold at most 2000 characters"));

    const QString key = feedbackKey(b.value(QStringLiteral("id")).toString(), area);
    // The [] creates an empty list for a first rating, so it comes after all the checks: a refused
    // request leaves no trace in the map.
    QList<QJsonObject> &list = s.areaFeedback[key];
    auto mine = std::find_if(list.begin(), list.end(), [&](const QJsonObject &f) {
        return f.value(QStringLiteral("userId")).toString() == c.user->id;
    });
    QJsonObject f;
    if (mine == list.end()) {
        f.insert(QStringLiteral("id"), s.nextId(QStringLiteral("af-")));
        f.insert(QStringLiteral("userId"), c.user->id);
        f.insert(QStringLiteral("createdAt"), s.nowText());
    } else {
        // Working from the stored entry keeps its id, userId and createdAt, so rating again
        // changes the user's entry instead of adding a second one.
        f = *mine;
    }
    f.insert(QStringLiteral("rating"), int(n));
    // A second rating replaces the first one whole: a comment left out was cleared.
    if (comment.isEmpty())
        f.remove(QStringLiteral("comment"));
    else
        f.insert(QStringLiteral("comment"), comment);
    f.insert(QStringLiteral("updatedAt"), s.nowText());
    // Appending can move the list's storage and make mine invalid, so it is not used after this
    // point.
    if (mine == list.end())
        list.append(f);
    else
        *mine = f;
    QJsonObject reply = ownView(f);
    reply.insert(QStringLiteral("area"), area);
    return HttpResponse::json(200, reply);
}

std::optional<HttpResponse> handleAreaFeedback(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                               Caller &c)
{
    // The metrics summary under the same group is another feature's.
    if (seg.size() < 3 || seg.size() > 4 || seg[2] == u"metrics")
        return std::nullopt;
    if (seg.size() == 3 && r.method != "GET")
        return std::nullopt;
    if (seg.size() == 4 && r.method != "PUT")
        return std::nullopt;
    if (seg.size() == 4 && !areaCodes().contains(seg[3]))
        return errorReply(404, QStringLiteral("Unknown area"));
    const QJsonObject *booking = feedbackBooking(s, seg[2]);
    // Someone else's booking answers exactly as an unknown one.
    if (!booking || !maySeeFeedback(c, *booking))
        return errorReply(404, QStringLiteral("Booking not found"));
    if (seg.size() == 3)
        return feedbackOf(s, c, *booking);
    if (isEvent(*booking))
        return errorReply(404, QStringLiteral("Unknown area"));
    return rate(s, r, c, *booking, seg[3]);
}

// "areaFeedback": a list of {"bookingId", "area", "userId", "rating", "comment",
// "daysAgo"}; the time stamps count back from now.
void loadAreaFeedbackSeed(ServiceState &s, const QJsonObject &seed)
{
    for (const QJsonValue &v : seed.value(QStringLiteral("areaFeedback")).toArray()) {
        const QJsonObject in = v.toObject();
        // A missing daysAgo reads as 0, so the entry is stamped with the present moment.
        const QString when = s.now().addDays(-in.value(QStringLiteral("daysAgo")).toInt()).toUTC().toString(Qt::ISODateWithMs);
        QJsonObject f{{QStringLiteral("id"), s.nextId(QStringLiteral("af-"))},
                      {QStringLiteral("userId"), in.value(QStringLiteral("userId"))},
                      {QStringLiteral("rating"), in.value(QStringLiteral("rating")).toInt()},
                      {QStringLiteral("createdAt"), when},
                      {QStringLiteral("updatedAt"), when}};
        const QString comment = in.value(QStringLiteral("comment")).toString().trimmed();
        if (!comment.isEmpty())
            f.insert(QStringLiteral("comment"), comment);
        // Appends without looking for an earlier entry by the same user, so the seed itself has to
        // hold at most one per user, booking and area.
        s.areaFeedback[feedbackKey(in.value(QStringLiteral("bookingId")).toString(),
                                   in.value(QStringLiteral("area")).toString())]
            .append(f);
    }
}

} // namespace

RouteModule areaFeedbackModule()
{
    return {{QStringLiteral("area-feedback")}, &handleAreaFeedback, {}, nullptr, &loadAreaFeedbackSeed};
}

} // namespace standin::detail

/*
 * Checks how notifications, invitations, activity logs, dashboard statistics and room labels are
 * decoded and shown. A test takes a complete, valid JSON fixture and lays a small fragment over
 * it, so a row differs from good input in one known way. Refused input is recognised by the key
 * path in the DecodeError, while some unknown enum values must fall back or come out empty
 * instead. The display language is shared state that some tests switch, and cleanup() sets it back
 * to English.
 */
#include "l10n/l10n.h"
#include "models/activity_log.h"
#include "models/app_notification.h"
#include "models/dashboard_stats.h"
#include "models/invitation.h"
#include "models/room_booking.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Bad fixture text ends the run at once, so a typo in a row cannot be mistaken for a model
// refusing its input.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(err.errorString()));
    return doc.object();
}

// Lays the keys of extra over base, at the top level only: a nested object in extra replaces the
// whole one in base and is not blended with it. A null is stored as null, so a test that needs a
// key gone calls remove() on the result.
QJsonObject merged(QJsonObject base, const QByteArray &extra)
{
    const QJsonObject more = parse(extra);
    for (auto it = more.begin(); it != more.end(); ++it) {
        if (it.value().isUndefined())
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// There is no readAt here, so the rows that test it bring their own.
QJsonObject notification(const QByteArray &extra = "{}")
{
    return merged(parse(R"({"id": "n1", "type": "BOOKING_APPROVED", "title": "Approved",
        "message": "Your booking was approved", "userId": "u1", "bookingId": "b1",
        "isRead": false, "actionUrl": "/app/bookings/b1", "forRole": "USER",
        "forArea": "MARKETING", "metadata": {"screen": "bookings"},
        "createdAt": "2025-03-01T10:00:00.000Z"})"),
                  extra);
}

// The 4.7 for events is deliberate input for dashboardStats(), which expects 4. Each call parses
// afresh, so a test may change its copy.
QJsonObject stats()
{
    return parse(R"({"totalBookings": 40, "thisMonthBookings": 6, "avgAttendees": 11.5,
        "activityByKind": {"engagements": 20, "events": 4.7, "roomBookings": 16, "total": 40},
        "statusDistribution": {"pending": 5, "approved": 30, "notApproved": 5},
        "statusBreakdown": {"created": 1, "underReview": 4, "needEdit": 0, "needReschedule": 0,
                            "approved": 30, "notApproved": 5},
        "visitTypeDistribution": {"ORVELA_TOUR": 12, "HACKATHON": 2},
        "organizationTypeDistribution": {"PARTNER": 3}, "verticalDistribution": {"BFSI": 9},
        "monthlyTrend": [{"month": "2025-02", "count": 9, "approved": 7}],
        "timeSlotDistribution": {"09:00": 4},
        "topCompanies": [{"company": "Northwind", "visits": 3}]})");
}

// Gives the key path of the DecodeError, or an empty string when T decodes. An expected empty key
// therefore means that the input must be accepted. Other exception types pass through.
template <typename T>
QString failureKey(const QJsonObject &o)
{
    try {
        T::fromJson(o);
    } catch (const DecodeError &e) {
        return e.key();
    }
    return QString();
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and each data row, even when a comparison failed and left
    // the slot early, so a French or Portuguese setting cannot leak into the next one.
    void cleanup() { L10n::setLanguage(u"en"_s); }

    void notificationType_data();
    void notificationType();
    void notificationRejects_data();
    void notificationRejects();
    void copyWithMarksRead();
    void invitationStatus_data();
    void invitationStatus();
    void invitationRejects();
    void activityLog();
    void dashboardStats();
    void dashboardRejects_data();
    void dashboardRejects();
    void rooms();
};

void TestRecords::notificationType_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<NotificationType>("type");
    QTest::newRow("matched") << R"({"type": "PARTICIPANT_REJECTED"})"_ba
                             << NotificationType::PARTICIPANT_REJECTED;
    // The null replaces the type in the fixture, so this is the case of a notification that names
    // no type.
    QTest::newRow("absent") << R"({"type": null})"_ba << NotificationType::BOOKING_UPDATED;
    QTest::newRow("kind added later") << R"({"type": "BOOKING_ARCHIVED"})"_ba
                                      << NotificationType::BOOKING_UPDATED;
    // Even a value of the wrong JSON type falls back here instead of throwing, unlike the fields
    // in notificationRejects_data().
    QTest::newRow("not a text") << R"({"type": {"x": 1}})"_ba << NotificationType::BOOKING_UPDATED;
}

void TestRecords::notificationType()
{
    QFETCH(QByteArray, extra);
    QFETCH(NotificationType, type);
    QCOMPARE(AppNotification::fromJson(notification(extra)).type(), type);
}

void TestRecords::notificationRejects_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("key");
    // The null overwrites the false in the fixture: isRead is required and has no default.
    QTest::newRow("isRead missing") << R"({"isRead": null})"_ba << u"isRead"_s;
    QTest::newRow("readAt not a date") << R"({"readAt": "earlier"})"_ba << u"readAt"_s;
    QTest::newRow("userId number") << R"({"userId": 1})"_ba << u"userId"_s;
    QTest::newRow("forArea list") << R"({"forArea": ["BUSINESS"]})"_ba << u"forArea"_s;
    QTest::newRow("metadata text") << R"({"metadata": "screen"})"_ba << u"metadata"_s;
    // Minute 61 has the right number of digits but is no time, so the text is refused.
    QTest::newRow("createdAt bad") << R"({"createdAt": "2025-03-01T10:61:00Z"})"_ba << u"createdAt"_s;
    // The counterpart of the "earlier" row: it shows that readAt is refused for its text and not
    // for being there.
    QTest::newRow("valid readAt accepted") << R"({"readAt": "2025-03-01T11:00:00Z"})"_ba << QString();
}

void TestRecords::notificationRejects()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, key);
    QCOMPARE(failureKey<AppNotification>(notification(extra)), key);
}

void TestRecords::copyWithMarksRead()
{
    const AppNotification unread = AppNotification::fromJson(notification());
    const AppNotification read = unread.copyWith(true);
    QVERIFY(!unread.isRead());
    QVERIFY(read.isRead());
    // Flipping the flag back must give an equal object, so copyWith() changed nothing else that
    // the comparison looks at. The checks that follow name single fields, which makes a failure
    // easier to place.
    QCOMPARE(read.copyWith(false), unread);
    QCOMPARE(read.id(), unread.id());
    QCOMPARE(read.metadata(), unread.metadata());
    QCOMPARE(read.forArea(), std::optional<QString>(u"MARKETING"_s));
    QCOMPARE(read.createdAt(), unread.createdAt());
}

void TestRecords::invitationStatus_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("expired");
    // The clock is 2025-03-01T12:00Z; the invitation expires a minute earlier or a day later.
    const QByteArray later = R"("expiresAt": "2025-03-02T12:00:00.000Z")";
    const QByteArray earlier = R"("expiresAt": "2025-03-01T11:59:00.000Z")";
    // This invitation is used, expired and inactive at once, so the row fixes the order: "Used"
    // comes first. The expired column is still true, because expiry is judged apart from use.
    QTest::newRow("used wins") << "{" + earlier + R"(, "usedAt": "2025-02-20T00:00:00Z", "isActive": false})"
                               << u"Used"_s << true;
    // The flag still says active, but a passed expiry date wins over it.
    QTest::newRow("expired a minute ago") << "{" + earlier + R"(, "isActive": true})" << u"Expired"_s
                                          << true;
    QTest::newRow("active") << "{" + later + R"(, "isActive": true})" << u"Active"_s << false;
    QTest::newRow("inactive") << "{" + later + R"(, "isActive": false})" << u"Inactive"_s << false;
}

void TestRecords::invitationStatus()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, status);
    QFETCH(bool, expired);
    // The base leaves out expiresAt and isActive, so each row has to supply both.
    const QJsonObject o = merged(parse(R"({"id": "i1", "token": "ABC123", "createdById": "u1",
        "createdAt": "2025-02-01T00:00:00Z", "createdBy": {"id": "u1", "name": "Ana", "email": "a@x"}})"),
                                 extra);
    const Invitation inv = Invitation::fromJson(o);
    // The time is passed in instead of read from the system clock, so the result does not depend
    // on the day the test runs.
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    QCOMPARE(inv.isExpiredAt(now), expired);
    QCOMPARE(inv.statusAt(now), status);
    QCOMPARE(inv.createdBy()->name(), u"Ana"_s);
    // The invitation was decoded under English. The label must follow the language at the moment
    // statusAt() is called, not the one at decoding.
    L10n::setLanguage(u"pt"_s);
    QCOMPARE(inv.statusAt(now), L10n::tr(status));
    // If the translation were missing and tr() returned its input, the comparison above could pass
    // with English text; this line rules that out.
    QVERIFY(inv.statusAt(now) != status);
}

void TestRecords::invitationRejects()
{
    const QJsonObject ok = parse(R"({"id": "i1", "token": "T", "expiresAt": "2025-03-01T00:00:00Z",
        "isActive": true, "createdById": "u1", "createdAt": "2025-02-01T00:00:00Z"})");
    // The unchanged fixture must decode first, or the failures below could come from something
    // else in it. It has no usedAt or createdBy, so both may be absent.
    QCOMPARE(failureKey<Invitation>(ok), QString());
    QCOMPARE(failureKey<Invitation>(merged(ok, R"({"id": 1})")), u"id"_s);
    QCOMPARE(failureKey<Invitation>(merged(ok, R"({"usedAt": "never"})")), u"usedAt"_s);
    // An error inside the nested user is reported with the outer key in front.
    QCOMPARE(failureKey<Invitation>(merged(ok, R"({"createdBy": {"id": "u1", "name": "A"}})")),
             u"createdBy.email"_s);
}

void TestRecords::activityLog()
{
    const QJsonObject base = parse(R"({"id": "l1", "action": "DELETE", "resource": "SESSION",
        "description": "Signed out everywhere", "user": {"id": "u1", "name": "Ana", "email": "a@x"},
        "ipAddress": "10.0.0.1", "userAgent": "desk", "createdAt": "2025-03-01T10:00:00Z"})");
    const ActivityLog l = ActivityLog::fromJson(base);
    QCOMPARE(l.action(), ActivityAction::DELETE);
    // The fallback differs from the expected value on purpose: an empty resource fails the
    // comparison instead of being dereferenced.
    QCOMPARE(l.resource().value_or(ActivityResource::BOOKING), ActivityResource::SESSION);
    QCOMPARE(l.user()->email(), u"a@x"_s);

    const ActivityLog unknown = ActivityLog::fromJson(merged(base, R"({"action": "EXPORT", "resource": null})"));
    // An action that is not recognised becomes LOGIN, whereas a resource that is not recognised
    // stays empty.
    QCOMPARE(unknown.action(), ActivityAction::LOGIN);
    // A resource this client does not know is not taken for one it knows.
    QVERIFY(!unknown.resource());
    QVERIFY(!ActivityLog::fromJson(merged(base, R"({"resource": "TICKET"})")).resource());
    QCOMPARE(failureKey<ActivityLog>(merged(base, R"({"userAgent": 3})")), u"userAgent"_s);
    // The base has no resourceId and still decodes, so the key may be absent, but a value of the
    // wrong type is refused.
    QCOMPARE(failureKey<ActivityLog>(merged(base, R"({"resourceId": false})")), u"resourceId"_s);
}

void TestRecords::dashboardStats()
{
    const DashboardStats s = DashboardStats::fromJson(stats());
    // The fixture's 4.7 is cut to 4 here, while a fraction in statusDistribution is an error, as
    // dashboardRejects_data() shows. The two groups of counts follow different rules.
    QCOMPARE(s.activityByKind().events(), 4);
    QCOMPARE(s.activityByKind().total(), 40);
    QCOMPARE(s.thisMonthBookings(), 6);
    QCOMPARE(s.statusDistribution().approved(), 30);
    QCOMPARE(s.monthlyTrend().size(), 1);
    QCOMPARE(s.monthlyTrend().at(0).month(), u"2025-02"_s);

    QJsonObject noActivity = stats();
    noActivity.remove(u"activityByKind"_s);
    // Without the whole block the result equals a default-constructed ActivityByKind. Other
    // blocks, such as topCompanies, must be present.
    QCOMPARE(DashboardStats::fromJson(noActivity).activityByKind(), ActivityByKind());
}

void TestRecords::dashboardRejects_data()
{
    // Names a key to take out of the fixture; empty means that none is removed and the fault is in
    // extra.
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("key");
    QTest::newRow("no topCompanies") << u"topCompanies"_s << "{}"_ba << u"topCompanies"_s;
    QTest::newRow("no totalBookings") << u"totalBookings"_s << "{}"_ba << u"totalBookings"_s;
    QTest::newRow("avgAttendees text") << QString() << R"({"avgAttendees": "11"})"_ba << u"avgAttendees"_s;
    QTest::newRow("pending fraction") << QString()
                                      << R"({"statusDistribution": {"pending": 1.5, "approved": 1, "notApproved": 0}})"_ba
                                      << u"statusDistribution.pending"_s;
    // The fragment replaces the whole statusBreakdown, so only created is left and underReview is
    // the missing key that gets reported.
    QTest::newRow("breakdown incomplete") << QString() << R"({"statusBreakdown": {"created": 1}})"_ba
                                          << u"statusBreakdown.underReview"_s;
    // In these maps the keys are data, so the path must repeat the key just as it was received.
    QTest::newRow("visit type text") << QString() << R"({"visitTypeDistribution": {"ORVELA_VISIT": "3"}})"_ba
                                     << u"visitTypeDistribution.ORVELA_VISIT"_s;
    QTest::newRow("old visit name text") << QString() << R"({"visitTypeDistribution": {"ORVELA_TOUR": "3"}})"_ba
                                         << u"visitTypeDistribution.ORVELA_TOUR"_s;
    QTest::newRow("vertical count text") << QString() << R"({"verticalDistribution": {"BFSI": "9"}})"_ba
                                         << u"verticalDistribution.BFSI"_s;
    QTest::newRow("activity map a list") << QString() << R"({"activityByKind": [1]})"_ba << u"activityByKind"_s;
    QTest::newRow("trend month number") << QString()
                                        << R"({"monthlyTrend": [{"month": 2, "count": 1, "approved": 1}]})"_ba
                                        << u"monthlyTrend[0].month"_s;
    // The company name is fine and only its visits count is a text, so the path has to lead to the
    // field inside the list element.
    QTest::newRow("company visits text") << QString()
                                         << R"({"topCompanies": [{"company": "N", "visits": "3"}]})"_ba
                                         << u"topCompanies[0].visits"_s;
}

void TestRecords::dashboardRejects()
{
    QFETCH(QString, remove);
    QFETCH(QByteArray, extra);
    QFETCH(QString, key);
    QJsonObject o = merged(stats(), extra);
    // Removal comes after the merge, so a key named here is gone even if extra contains it.
    if (!remove.isEmpty())
        o.remove(remove);
    QCOMPARE(failureKey<DashboardStats>(o), key);
}

void TestRecords::rooms()
{
    QList<RoomType> order = RoomBooking::displayOrder();
    // The extra parentheses keep the commas in the braces from being read as separate macro
    // arguments.
    QCOMPARE(order, (QList<RoomType>{RoomType::CONFERENCE_ROOM, RoomType::BRIEFING_ROOM,
                                     RoomType::THINKING_SPACE, RoomType::AGILE_SPACE}));
    // Emptying the list obtained above must not affect what the next call returns.
    order.clear();
    QCOMPARE(RoomBooking::displayOrder().size(), 4);

    QCOMPARE(RoomBooking::roomLabel(RoomType::THINKING_SPACE), u"Thinking Space"_s);
    L10n::setLanguage(u"fr"_s);
    // Written out in full, so the French text itself is checked; the next line only compares with
    // whatever tr() returns.
    QCOMPARE(RoomBooking::roomLabel(RoomType::THINKING_SPACE), u"Espace de réflexion"_s);
    QCOMPARE(RoomBooking::roomLabel(RoomType::AGILE_SPACE), L10n::tr(u"Agile Space"_s));
}

// The slots are found through the meta-object code in the .moc include below, which must stay
// after the class.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

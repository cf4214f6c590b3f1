// Lists of records in replies: one record that does not decode is left out and logged
// (where it sat and what its decoder said, never its content); the others still show.
#include "models/booking.h"
#include "models/invitation.h"
#include "models/ticket.h"
#include "services/api_service.h"
#include "services/badges/invitation_list.h"
#include "services/bookings/booking_review_rules.h"
#include "services/token_storage.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using testsupport::runTask;

namespace {

// What a bad record carries beside its fault; it must never reach the log.
const QString kPrivate = QStringLiteral("private-note-7731");

// Has none of endTime, approvedAt or totalDays, so the rows that expect "a" and "c" to show also
// rely on a booking being readable without them.
QJsonObject booking(const QString &id)
{
    return {{"id", id}, {"date", "2030-03-10T00:00:00.000Z"}, {"startTime", "09:00"},
            {"createdAt", "2030-02-01T08:00:00.000Z"}, {"updatedAt", "2030-02-02T08:00:00.000Z"}};
}

QJsonObject ticket(const QString &id)
{
    return {{"id", id}, {"title", "Export is broken"}, {"description", "Nothing happens"},
            {"createdBy", QJsonObject{{"id", "u-user"}, {"email", "ueli.user"}, {"name", "Ueli User"}}},
            {"createdAt", "2030-02-01T08:00:00.000Z"}, {"updatedAt", "2030-02-02T08:00:00.000Z"}};
}

QJsonObject invitation(const QString &id)
{
    // The token is built from the id because read() gets the id back from it: "tok-a" with its
    // first four characters cut gives "a". Change the prefix and that cut together.
    return {{"id", id}, {"token", "tok-" + id}, {"expiresAt", "2030-02-08T08:00:00.000Z"}, {"isActive", true},
            {"createdById", "u-admin"}, {"createdAt", "2030-02-01T08:00:00.000Z"}};
}

// A good record with one field of the wrong type or form, and a private note.
QJsonObject spoilt(QJsonObject record, const QString &key, const QJsonValue &value)
{
    // insert() replaces a key the record already has (createdAt, isActive) and adds one it lacks
    // (endTime, approvedAt, totalDays), so one helper serves both cases. The record is passed by
    // value, so the caller's copy stays good.
    record.insert(key, value);
    record.insert(QStringLiteral("additionalNotes"), kPrivate);
    return record;
}

// Kept outside the test class because a Qt message handler is a plain function with no object to
// write to. It outlives a row, so each row has to clear it first.
QStringList warnings;
// While this is installed, messages of other levels are dropped, not passed on to the earlier
// handler.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

QByteArray text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestRecordLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;

    // The ids a list shows, by the way the app reads it.
    QStringList read(const QString &list, const QJsonObject &reply)
    {
        // A list name that matches no branch gives no ids, so a mistyped row fails on the id
        // comparison.
        QStringList ids;
        if (list == "calendar") {
            // The reply has to be scripted before the call below sends its request.
            fx->server().scriptNextReply("GET", "/api/bookings/availability",
                                         standin::HttpResponse::json(200, reply));
            for (const Booking &b : runTask(ApiService::instance().getAvailabilityBookings(false)))
                ids << b.id();
        } else if (list == "approvals and my bookings") {
            for (const Booking &b : BookingReview::bookingsFromReply(reply, true))
                ids << b.id();
        } else if (list == "tickets") {
            // Only the array under "data" is scripted, without the object around it, yet the row
            // still expects the logged path to start with data[1].
            fx->server().scriptNextReply("GET", "/api/tickets",
                                         standin::HttpResponse::json(200, reply.value("data")));
            for (const Ticket &t : runTask(ApiService::instance().getTickets()))
                ids << t.id();
        } else if (list == "invitations") {
            for (const Invitation &i : invitationsFromReply(reply))
                ids << i.token().mid(4);
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test paths and the fake store are set before the fixture is built, so whatever runs
        // later finds them in place.
        QStandardPaths::setTestModeEnabled(true);
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
    }

    void oneBadRecordLeavesTheOthers_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("logged"); // where and why, as the decoder said

        // The bad record always sits between two good ones, at index 1. This shows that reading
        // goes on after it, and gives the [1] in the expected paths.
        const auto bookings = [](const QJsonObject &bad) {
            return QJsonObject{{"bookings", QJsonArray{booking("a"), bad, booking("c")}}};
        };
        QTest::newRow("calendar: wrong type") << "calendar" << bookings(spoilt(booking("b"), "endTime", 5))
                                              << "bookings[1].endTime - expected a text";
        QTest::newRow("calendar: not a date")
            << "calendar" << bookings(spoilt(booking("b"), "approvedAt", "garbage"))
            << "bookings[1].approvedAt - not an ISO-8601 date-time";
        // The number 3 has no fields, so the path ends at the index. The helper above takes only
        // objects, hence the reply written out here.
        QTest::newRow("calendar: not a map") << "calendar"
                                             << QJsonObject{{"bookings", QJsonArray{booking("a"), 3, booking("c")}}}
                                             << "bookings[1] - expected a map";
        QTest::newRow("approvals and my bookings")
            << "approvals and my bookings" << bookings(spoilt(booking("b"), "totalDays", "x"))
            << "bookings[1].totalDays - expected an integer";
        QTest::newRow("tickets") << "tickets"
                                 << QJsonObject{{"data", QJsonArray{ticket("a"), spoilt(ticket("b"), "createdAt", 7),
                                                                    ticket("c")}}}
                                 << "data[1].createdAt";
        QTest::newRow("invitations")
            << "invitations"
            << QJsonObject{{"invitations", QJsonArray{invitation("a"), spoilt(invitation("b"), "isActive", "yes"),
                                                      invitation("c")}}}
            << "invitations[1].isActive - expected a flag";
    }

    void oneBadRecordLeavesTheOthers()
    {
        QFETCH(QString, list);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, logged);

        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QStringList ids;
        try {
            ids = read(list, reply);
        } catch (const std::exception &e) {
            // QFAIL returns from the function, so the handler must be put back before it, or it
            // would stay installed for later rows.
            qInstallMessageHandler(previous);
            QFAIL(e.what());
        }
        qInstallMessageHandler(previous);

        QCOMPARE(ids, (QStringList{"a", "c"}));
        // Exactly one warning: the fault is neither passed over nor reported twice. A mismatch
        // returns here, so first() below is never called on an empty list.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(logged), qPrintable(warnings.first()));
        QVERIFY(!warnings.first().contains(kPrivate));
        // Catches a dump of the whole reply. Qt writes object keys in sorted order, so for
        // bookings the 40 characters are {"bookings":[{"createdAt":"2030-02-01T08.
        QVERIFY(!warnings.first().contains(QString::fromUtf8(text(reply)).left(40)));
    }

    // The list itself must still be a list: that is a reply of the wrong shape.
    void aListOfTheWrongShapeStillFails()
    {
        QVERIFY_THROWS_EXCEPTION(DecodeError, BookingReview::bookingsFromReply(QJsonObject{{"bookings", "none"}}, true));
        // A missing list counts as a wrong shape too, not as an empty list.
        QVERIFY_THROWS_EXCEPTION(DecodeError, BookingReview::bookingsFromReply(QJsonObject{}, true));
        // This entry point reports the wrong shape, an array at the top where an object should
        // hold "bookings", by returning no value instead of throwing.
        QCOMPARE(Booking::recordsFromJsonText("[]", QLatin1StringView("bookings")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRecordLists)
#include "tst_record_lists.moc"

// What a requester hears of a reviewer's decision, and what the booking's details are
// given: the stand-in stores and pushes a notification for each review action, and a
// booking requested with a fit assessment comes back with that assessment.
#include "bookings/review_standin.h"
#include "models/booking.h"
#include "standin_service.h"

#include <QtTest>

using namespace reviewtest;

class TestReviewNotifications : public QObject
{
    Q_OBJECT

    // How many notifications the signed-in user has.
    static int countOf(standin::StandinService &service, const QString &session)
    {
        // Takes the reply's own total, not the length of its list. A reply without a total counts
        // as 0.
        return object(call(service, "GET", "/api/notifications", {}, session)).value(QStringLiteral("total")).toInt();
    }
    // The user's notifications about one booking.
    static QJsonArray aboutBooking(standin::StandinService &service, const QString &session, const QString &id)
    {
        // Filters a single reply of at most 100 entries, so a notification beyond that limit would
        // not be found.
        const QJsonObject reply = object(call(service, "GET", "/api/notifications?limit=100", {}, session));
        QJsonArray out;
        for (const QJsonValue &v : reply.value(QStringLiteral("notifications")).toArray())
            if (v.toObject().value(QStringLiteral("bookingId")).toString() == id)
                out.append(v);
        return out;
    }

private Q_SLOTS:
    void reviewActionsReachTheRequester_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("type");
        QTest::newRow("approve") << QByteArray("approve") << QJsonObject{} << "BOOKING_APPROVED";
        QTest::newRow("ask for an edit") << QByteArray("request-edit") << QJsonObject{{"message", "Add the agenda"}}
                                         << "BOOKING_NEED_EDIT";
        QTest::newRow("ask for a new date") << QByteArray("request-reschedule") << QJsonObject{}
                                            << "BOOKING_NEED_RESCHEDULE";
        QTest::newRow("cancel") << QByteArray("cancel") << QJsonObject{{"cancellationReason", "The client withdrew"}}
                                << "BOOKING_CANCELLED";
    }
    void reviewActionsReachTheRequester()
    {
        QFETCH(QByteArray, action);
        QFETCH(QJsonObject, body);
        QFETCH(QString, type);
        // A new service for each row puts b-review back in its starting state. Otherwise the
        // approval in the first row would affect the later actions.
        standin::StandinService service;
        QList<std::pair<QString, QString>> pushed; // user id, event type
        // Must be set before the action, or its events would be missed. The checks below only ask
        // whether an event is in the list, so events for other users do no harm.
        service.setEventSink([&pushed](const QString &userId, const QJsonObject &event) {
            pushed.append({userId, event.value(QStringLiteral("type")).toString()});
        });
        const QString requester = signIn(service, QStringLiteral("ueli.user"));
        const QString manager = signIn(service, QStringLiteral("marco.manager"));
        // The requester may already have notifications, so only the difference from these counts
        // is checked.
        const int before = countOf(service, requester);
        const int aboutBefore = int(aboutBooking(service, requester, QStringLiteral("b-review")).size());

        const auto reply = call(service, "POST", "/api/bookings/b-review/" + action, body, manager);
        QCOMPARE(reply.status, 200);

        QCOMPARE(countOf(service, requester), before + 1);
        const QJsonArray about = aboutBooking(service, requester, QStringLiteral("b-review"));
        // The total and the count for this booking both rise by one, so the single new
        // notification is about this booking.
        QCOMPARE(about.size(), aboutBefore + 1);
        // Looks through the whole list, so no order is assumed. An entry without isRead counts as
        // unread, since toBool gives false for a missing value.
        bool found = false;
        for (const QJsonValue &v : about)
            found = found || (v.toObject().value(QStringLiteral("type")).toString() == type
                              && !v.toObject().value(QStringLiteral("isRead")).toBool());
        QVERIFY2(found, qPrintable(type));
        // Pushed live to the requester too, with the booking's own change.
        QVERIFY(pushed.contains(std::pair{QStringLiteral("u-user"), QStringLiteral("notification")}));
        QVERIFY(pushed.contains(std::pair{QStringLiteral("u-user"), QStringLiteral("booking_updated")}));
    }

    // A requester who changes their own booking gets no notification about it.
    void ownChangesAreNotNotified()
    {
        standin::StandinService service;
        const QString requester = signIn(service, QStringLiteral("ueli.user"));
        const int before = countOf(service, requester);
        const auto reply = call(service, "POST", "/api/bookings/b-review/cancel", {}, requester);
        // Without this check a refused cancel would also leave the count unchanged, and the test
        // would pass for the wrong reason.
        QCOMPARE(reply.status, 200);
        QCOMPARE(countOf(service, requester), before);
    }

    // The details read the fit assessment from the booking itself.
    void bookingCarriesItsFitAssessment()
    {
        standin::StandinService service;
        const QString requester = signIn(service, QStringLiteral("ueli.user"));
        // The five answers add up to 5 + 4 + 4 + 3 + 4 = 20, the total score expected below.
        const QJsonObject answers{{"problem", 5}, {"sponsorship", 4}, {"ambiguity", 4}, {"timing", 3}, {"openness", 4}};
        const auto fit = call(service, "POST", "/api/fit", {{"answers", answers}, {"organizationName", "Lakeside Bank"}},
                              requester);
        QCOMPARE(fit.status, 201);
        const QString fitId = object(fit).value(QStringLiteral("id")).toString();
        QJsonObject request = visitRequest(40, QStringLiteral("Lakeside Bank"));
        // The request carries only the id of the assessment. The scores checked below must be
        // filled in by the service when the booking is read.
        request.insert("fitAssessmentId", fitId);
        const auto created = call(service, "POST", "/api/bookings", request, requester);
        // Prints the service's reply on failure, which shows why the request was turned down.
        QVERIFY2(created.status == 201, created.body.constData());
        const QString id = object(created).value(QStringLiteral("id")).toString();
        const auto shown = call(service, "GET", "/api/bookings/" + id.toUtf8(), {}, requester);
        QCOMPARE(shown.status, 200);
        const Booking b = Booking::fromJson(object(shown));
        // Has to come first: the lines below dereference the optional, and a failed QVERIFY leaves
        // the test before they run.
        QVERIFY(b.scoreDoFit().has_value());
        QCOMPARE(b.scoreDoFit()->totalScore(), 20);
        QCOMPARE(b.scoreDoFit()->verdict(), QStringLiteral("RACE"));
        QVERIFY(b.scoreDoFit()->canProceed());
    }
};

// No widgets are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestReviewNotifications)
#include "tst_review_notifications.moc"

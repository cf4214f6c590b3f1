// The reschedule drawer against the stand-in: the availability it asks for, the
// period picker it opens, the one request a confirmation sends, and its failures.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "screens/bookings/reschedule_drawer.h"
#include "services/api_service.h"
#include "support/standin_app.h"
#include "widgets/calendar/slot_picker_content.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/toast_notification.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(standin::HttpResponse)

using testsupport::runTask;

namespace {

// An undefined argument leaves allPeriods out of the reply, while an empty array is sent as an
// empty list, so a test can tell the two cases apart.
QJsonObject day(const QJsonValue &periods)
{
    QJsonObject o{{"date", "2099-05-04"}, {"isFull", false}, {"availableTimeSlots", QJsonArray{}},
                  {"existingBookings", QJsonArray{}}};
    if (!periods.isUndefined())
        o.insert("allPeriods", periods);
    return o;
}

// The morning start has a one-digit hour: "9:05" here must reach the service as "09:05". Both
// periods are available, so either card can be clicked.
const QJsonArray kPeriods{
    QJsonObject{{"period", "MORNING"}, {"label", "Morning"}, {"startTime", "9:05"}, {"available", true}},
    QJsonObject{{"period", "AFTERNOON"}, {"label", "Afternoon"}, {"startTime", "14:00"}, {"available", true}}};

} // namespace

class TestRescheduleDrawer : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    int rescheduled = 0;

    // Reads the booking from the service, lays the changes over that copy and builds the drawer on
    // it. The stored booking keeps its own values, so a changed field exists only in the drawer.
    // The app must already be started, because nav and service are used at once.
    RescheduleDrawer *open(const QString &id, const QJsonObject &changes = {})
    {
        // One token serves twice: as the cookie for the requests the drawer sends through
        // ApiService, and as the session for the direct read below.
        const QString token = reviewtest::signIn(*service, "ueli.user");
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        QJsonObject b = reviewtest::object(reviewtest::call(*service, "GET", "/api/bookings/" + id.toUtf8(), {}, token));
        // Insert replaces a key that is already there. A QJsonValue() therefore turns the field
        // into JSON null instead of removing it.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            b.insert(it.key(), it.value());
        auto *drawer = new RescheduleDrawer(Booking::fromJson(b), {}, [this] { ++rescheduled; }, nav->currentPage());
        drawer->resize(700, 600);
        drawer->show();
        return drawer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        // Toast texts are compared word for word in English, so the language must not depend on
        // the machine.
        L10n::setLanguage(QStringLiteral("en"));
        // This scheduler drops the function it is given, so nothing a toast schedules runs and its
        // text is still there when a test reads it.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    void init()
    {
        startApp(QStringLiteral("USER"), QStringLiteral("/app/book"), {1280, 800});
        // Qt Test uses one object for all test functions and data rows, so the count would
        // otherwise carry over from the test before.
        rescheduled = 0;
    }

    void cleanup()
    {
        stopApp();
    }

    // Without an engagement type the day is asked as an Orvela visit; a start of 9:05
    // goes out padded, with the booking's own duration; a second confirmation sends nothing.
    void dayToReschedule()
    {
        fx->server().scriptNextReply("GET", "/api/bookings/availability/2099-05-04",
                                     standin::HttpResponse::json(200, day(kPeriods)));
        // The null type brings out the fallback in the availability request, and FOUR_HOURS has to
        // come back unchanged in the POST body below.
        auto *drawer = open("b-need-reschedule", {{"engagementType", QJsonValue()}, {"duration", "FOUR_HOURS"}});
        drawer->handleDaySelected(QDate(2099, 5, 4));
        // No event loop has run since the call, so the reply cannot have been handled yet and the
        // busy state must already show.
        QVERIFY(drawer->isChecking());
        QVERIFY(drawer->busyLayer()->isVisible());
        SlotPickerContent *picker = nullptr;
        // The assignment sits inside the polled condition, so the search is repeated until the
        // reply has opened the picker. It looks under nav, not under the drawer.
        QTRY_VERIFY((picker = nav->findChild<SlotPickerContent *>()));
        QVERIFY(!drawer->isChecking());
        // With no recorded request, value(0) gives an empty entry, and the comparison fails
        // instead of reading past the end of the list.
        QCOMPARE(sentUnder("GET", "/api/bookings/availability/2099-05-04").value(0).target,
                 QByteArray("/api/bookings/availability/2099-05-04?engagementType=ORVELA_VISIT"));
        QCOMPARE(picker->findChild<QLabel *>("slotPickerSubtitle")->text(), QStringLiteral("ORVELA_VISIT"));
        auto *confirm = picker->findChild<QPushButton *>("slotPickerConfirm");
        QVERIFY(!confirm->isEnabled());
        picker->findChild<QAbstractButton *>("periodCard-MORNING")->click();
        // Both clicks happen before the event loop runs again, so the first request is still open
        // at the second click. The single POST counted below shows that the second was ignored.
        confirm->click();
        confirm->click();
        QVERIFY(drawer->isRescheduling());
        QTRY_COMPARE(rescheduled, 1);
        const auto posts = sentUnder("POST", "/api/bookings/b-need-reschedule/user-reschedule");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(posts[0].body).object();
        // The whole object is compared, so an extra key in the request fails the test as well.
        QCOMPARE(body, (QJsonObject{{"date", "2099-05-04"}, {"startTime", "09:05"}, {"duration", "FOUR_HOURS"}}));
        QTRY_VERIFY(!nav->findChild<SlotPickerContent *>());
        QVERIFY(toasts().contains("Booking rescheduled successfully! Status changed to Under Review."));
    }

    void dayWithoutPeriodsOrFailing_data()
    {
        // A complete reply can be a data column because HttpResponse is declared as a metatype at
        // the top.
        QTest::addColumn<standin::HttpResponse>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("periods missing") << standin::HttpResponse::json(200, day(QJsonValue::Undefined))
                                         << "No time slots available for this date";
        QTest::newRow("no periods") << standin::HttpResponse::json(200, day(QJsonArray{}))
                                    << "No time slots available for this date";
        QTest::newRow("failure") << standin::HttpResponse::json(500, QJsonObject{{"error", "Calendar asleep"}})
                                 << "Error loading availability: Calendar asleep";
    }
    void dayWithoutPeriodsOrFailing()
    {
        QFETCH(standin::HttpResponse, reply);
        QFETCH(QString, toast);
        fx->server().scriptNextReply("GET", "/api/bookings/availability/2099-05-04", reply);
        auto *drawer = open("b-need-reschedule", {{"engagementType", "HACKATHON"}});
        drawer->handleDaySelected(QDate(2099, 5, 4));
        // The flag is set before handleDaySelected returns, so seeing it false means the reply has
        // been dealt with.
        QTRY_VERIFY(!drawer->isChecking());
        // Comparing the full list also proves that no second toast was shown.
        QTRY_COMPARE(toasts(), QStringList{toast});
        QVERIFY(!nav->findChild<SlotPickerContent *>());
        QVERIFY(!drawer->busyLayer()->isVisible());
        QVERIFY(sentUnder("GET", "/api/bookings/availability/2099-05-04").value(0).target.endsWith("engagementType=HACKATHON"));
    }

    // A refusal keeps the picker open for another choice; closing it sends nothing.
    // The panel's Close is a round button: square round its cross, with a round ring.
    void closeIsARoundButton()
    {
        auto *drawer = open("b-need-reschedule");
        auto *close = drawer->findChild<QToolButton *>("rescheduleCloseButton");
        QVERIFY(close);
        QCOMPARE(close->width(), close->height());
        // Half the height gives a full circle only because width and height are equal: a button of
        // 40 by 40 needs a radius of 20.
        QCOMPARE(close->property("focusRingRadius").toReal(), close->height() / 2.0);
    }

    void refusalThenClose()
    {
        fx->server().scriptNextReply("GET", "/api/bookings/availability/2099-05-04",
                                     standin::HttpResponse::json(200, day(kPeriods)));
        fx->server().scriptNextReply("POST", "/api/bookings/b-need-reschedule/user-reschedule",
                                     standin::HttpResponse::json(409, QJsonObject{{"error", "That day is full"}}));
        auto *drawer = open("b-need-reschedule");
        drawer->handleDaySelected(QDate(2099, 5, 4));
        SlotPickerContent *picker = nullptr;
        QTRY_VERIFY((picker = nav->findChild<SlotPickerContent *>()));
        picker->findChild<QAbstractButton *>("periodCard-AFTERNOON")->click();
        picker->findChild<QPushButton *>("slotPickerConfirm")->click();
        QTRY_VERIFY(!drawer->isRescheduling());
        QTRY_VERIFY(toasts().contains("Error rescheduling booking: That day is full"));
        QVERIFY(nav->findChild<SlotPickerContent *>());
        QCOMPARE(rescheduled, 0);
        picker->findChild<QPushButton *>("slotPickerClose")->click();
        QTRY_VERIFY(!nav->findChild<SlotPickerContent *>());
        // The path is matched as a prefix, so this counts POSTs for any booking. The one found is
        // the refused request, and closing added none.
        QCOMPARE(sentUnder("POST", "/api/bookings/").size(), 1);
    }

    // A confirmation whose answer was lost: confirming the same period again is the same
    // request. When the service had moved the booking, that answer comes back and the
    // move is not made a second time, so the booking still records the date it was
    // moved from; when the first never arrived, the second one moves it.
    void aConfirmationWhoseAnswerWasLost_data()
    {
        QTest::addColumn<bool>("carriedOut");
        QTest::newRow("the first one went through") << true;
        QTest::newRow("the first one never arrived") << false;
    }
    void aConfirmationWhoseAnswerWasLost()
    {
        QFETCH(bool, carriedOut);
        const QByteArray path = "/api/bookings/b-need-reschedule/user-reschedule";
        const QString token = reviewtest::signIn(*service, "ueli.user");
        // Asks the service anew at each call, past the scripted server replies, so it shows what
        // is really stored at that moment.
        auto stored = [&] {
            return reviewtest::object(reviewtest::call(*service, "GET", "/api/bookings/b-need-reschedule", {}, token));
        };
        const QJsonObject before = stored();
        fx->server().scriptNextReply("GET", "/api/bookings/availability/2099-05-04",
                                     standin::HttpResponse::json(200, day(kPeriods)));
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        // When true, the service handles the request first and the 502 only replaces its answer.
        // When false, the service never sees the request.
        lost.afterHandler = carriedOut;
        fx->server().scriptNextReply("POST", QString::fromLatin1(path), lost);
        auto *drawer = open("b-need-reschedule");
        drawer->handleDaySelected(QDate(2099, 5, 4));
        SlotPickerContent *picker = nullptr;
        QTRY_VERIFY((picker = nav->findChild<SlotPickerContent *>()));
        picker->findChild<QAbstractButton *>("periodCard-MORNING")->click();
        picker->findChild<QPushButton *>("slotPickerConfirm")->click();
        QTRY_VERIFY(toasts().contains("Error rescheduling booking: Bad gateway"));
        QTRY_VERIFY(!drawer->isRescheduling());
        QCOMPARE(rescheduled, 0);
        // The first ten characters are the date without any time part. The booking must have moved
        // exactly when the first request was carried out.
        QCOMPARE(stored().value("date").toString().left(10) == u"2099-05-04", carriedOut);

        // The picker stayed open with the morning card still chosen, so confirming needs no new
        // click on a card.
        picker->findChild<QPushButton *>("slotPickerConfirm")->click();
        QTRY_COMPARE(rescheduled, 1);
        const QJsonObject after = stored();
        QCOMPARE(after.value("date").toString().left(10), QStringLiteral("2099-05-04"));
        QCOMPARE(after.value("startTime").toString(), QStringLiteral("09:05"));
        // If the retry moved the booking a second time, previousDate would hold 2099-05-04 instead
        // of the original date.
        QCOMPARE(after.value("previousDate"), before.value("date"));
        QCOMPARE(after.value("previousStartTime"), before.value("startTime"));
        const auto posts = sentUnder("POST", QString::fromLatin1(path));
        QCOMPARE(posts.size(), 2);
        // Two missing headers would compare as equal, so the key must first be shown to exist.
        QVERIFY(!posts.at(0).header("Idempotency-Key").isEmpty());
        QCOMPARE(posts.at(1).header("Idempotency-Key"), posts.at(0).header("Idempotency-Key"));
    }
};

QTEST_MAIN(TestRescheduleDrawer)
#include "tst_reschedule_drawer.moc"

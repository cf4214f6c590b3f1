// The booking details drawer while the booking changes under it, in the whole program
// against the stand-in: a change that another reviewer makes, or a reload, draws the
// booking anew, and the reader stays where they were in it, on the button they were on.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/reschedule_drawer.h"
#include "widgets/common/adaptive_panel.h"
#include "services/realtime_service.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/areas/area_feedback_card.h"
#include "widgets/areas/area_journey.h"
#include "widgets/areas/engagement_readiness.h"
#include "widgets/calendar/slot_picker_content.h"

#include <QApplication>
#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using BookingDetails::DetailsAction;

class TestDetailsLiveUpdate : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    // The drawer's scroll area, which holds the details.
    static QScrollArea *drawerScroll(const QWidget *details)
    {
        for (QWidget *w = details->parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                return area;
        return nullptr;
    }

    // Until every area card of the drawer drawn anew has its records (on a busy
    // machine a card may ask for them after the service has been quiet a while).
    void waitForCards(BookingDetailsScreen *details) const
    {
        QTRY_VERIFY([&] {
            settle();
            const auto *readiness = details->findChild<EngagementReadiness *>();
            const auto *journey = details->findChild<AreaJourney *>();
            const auto *feedback = details->findChild<AreaFeedbackCard *>();
            return readiness && journey && feedback && !(!readiness->isHidden() && readiness->loadingNow())
                && !journey->isLoading() && !feedback->isLoading();
        }());
    }

private Q_SLOTS:
    void initTestCase() { testsupport::switchOffDelays(); }
    void init() { startProgram(); }
    void cleanup() { stopProgram(); }

    void changeKeepsPlaceAndFocus_data()
    {
        QTest::addColumn<bool>("fromAnotherReviewer");
        QTest::newRow("another reviewer's change arrives") << true;
        QTest::newRow("the booking is reloaded") << false;
    }
    void changeKeepsPlaceAndFocus()
    {
        QFETCH(bool, fromAnotherReviewer);
        signIn(QStringLiteral("marco.manager"));
        BookingDetailsScreen *details = openBookingDetails(QStringLiteral("b-review"));
        QVERIFY(details);
        QPointer<BookingDetailsScreen> alive(details);
        QScrollArea *area = drawerScroll(details);
        QVERIFY(area);
        QScrollBar *bar = area->verticalScrollBar();

        // Down at the actions, on the approve button.
        scrollToSettledEnd(bar, 200);
        const int place = bar->value();
        QPushButton *approve = details->actionButton(DetailsAction::approve);
        QVERIFY(approve);
        approve->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), approve);

        // A change that moves nothing: the requester's name is spelt out in full.
        const QString name = QStringLiteral("Ueli Urs User");
        const auto reply = reviewtest::call(*service, "PATCH", "/api/bookings/b-review",
                                            {{QStringLiteral("requesterName"), name}},
                                            reviewtest::signIn(*service, QStringLiteral("ana.admin")));
        QCOMPARE(reply.status, 200);
        // The channel brings the service's map of the changed booking; a reload (a pull,
        // the end of an edit) asks for it.
        if (fromAnotherReviewer) {
            const QJsonObject event{{QStringLiteral("type"), QStringLiteral("booking_updated")},
                                    {QStringLiteral("data"),
                                     QJsonObject{{QStringLiteral("booking"),
                                                  QJsonDocument::fromJson(reply.body).object()}}}};
            RealtimeService::instance()._handleMessage(
                QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
        } else {
            AppStart::runDetached(details->_loadBookingDetails());
        }
        QTRY_COMPARE(details->booking()->requesterName().value_or(QString()), name);
        waitForCards(details);
        QVERIFY(alive);

        QCOMPARE(bar->value(), place);
        QPushButton *again = details->actionButton(DetailsAction::approve);
        QVERIFY(again);
        QTRY_COMPARE(QApplication::focusWidget(), again);
    }

    // The requester is on "Reschedule" when a reviewer's decision takes that button
    // away: the keyboard stays in the drawer, on the first action the booking now
    // offers, or on the drawer's Close when it offers none, instead of being dropped
    // where neither a ring nor the next Tab shows it.
    void focusedActionGoneKeepsKeyboardInDrawer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expectedFocus");
        QTest::newRow("asked to fix the information")
            << QStringLiteral("request-edit") << QStringLiteral("message") << QStringLiteral("editInformation");
        QTest::newRow("cancelled by the reviewer")
            << QStringLiteral("cancel") << QStringLiteral("cancellationReason") << QStringLiteral("closeButton");
    }
    void focusedActionGoneKeepsKeyboardInDrawer()
    {
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(QString, expectedFocus);
        signIn(QStringLiteral("ueli.user"));
        BookingDetailsScreen *details = openBookingDetails(QStringLiteral("b-review"));
        QVERIFY(details);
        QPointer<BookingDetailsScreen> alive(details);
        QPushButton *reschedule = details->actionButton(DetailsAction::reschedule);
        QVERIFY(reschedule);
        reschedule->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), reschedule);

        const auto reply = reviewtest::call(
            *service, "POST", "/api/bookings/b-review/" + action.toLatin1(),
            {{field, QStringLiteral("The client moved the visit, please look again")}},
            reviewtest::signIn(*service, QStringLiteral("marco.manager")));
        QCOMPARE(reply.status, 200);
        QJsonObject booking = QJsonDocument::fromJson(reply.body).object();
        if (booking.contains(QStringLiteral("booking")))
            booking = booking.value(QStringLiteral("booking")).toObject();
        const QJsonObject event{{QStringLiteral("type"), QStringLiteral("booking_updated")},
                                {QStringLiteral("data"), QJsonObject{{QStringLiteral("booking"), booking}}}};
        RealtimeService::instance()._handleMessage(
            QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
        QTRY_VERIFY(!details->actionButton(DetailsAction::reschedule));
        settle();
        QVERIFY(alive);

        // The drawer's header lies over its scroll area, beside the content.
        QScrollArea *area = drawerScroll(details);
        QVERIFY(area);
        QWidget *expected = expectedFocus == u"closeButton"
            ? area->findChild<QPushButton *>(QStringLiteral("closeButton"))
            : details->actionButton(DetailsAction::editInformation);
        QVERIFY(expected);
        QTRY_COMPARE(QApplication::focusWidget(), expected);
    }

    // Down at the actions, the manager moves the booking to another day from
    // "Reschedule" by keyboard. The booking is drawn anew while its area cards load
    // their records again, slowly on a busy service: the drawer stays at the actions,
    // and once everything has come in the keyboard is back on "Reschedule", with the
    // view where it was.
    void rescheduleKeepsPlaceAndKeyboard_data()
    {
        QTest::addColumn<int>("cardDelayMs");
        QTest::newRow("the cards answer at once") << 0;
        QTest::newRow("the cards answer slowly") << 400;
    }
    void rescheduleKeepsPlaceAndKeyboard()
    {
        QFETCH(int, cardDelayMs);
        const QString id = QStringLiteral("b-area-1");
        // Moved once before, so moving it again changes what its rows say, not how many
        // there are: the actions stay where they were in the drawer.
        const auto moved = reviewtest::call(*service, "POST", "/api/bookings/" + id.toUtf8() + "/user-reschedule",
                                            {{"date", "2099-05-05"}, {"startTime", "10:00"}, {"duration", "EIGHT_HOURS"}},
                                            reviewtest::signIn(*service, QStringLiteral("marco.manager")));
        QCOMPARE(moved.status, 200);
        signIn(QStringLiteral("marco.manager"));
        BookingDetailsScreen *details = openBookingDetails(id);
        QVERIFY(details);
        QPointer<BookingDetailsScreen> alive(details);
        QScrollArea *area = drawerScroll(details);
        QVERIFY(area);
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(details->findChild<QWidget *>(QStringLiteral("engagementReadiness")));

        scrollToSettledEnd(bar, 400);
        const int place = bar->value();
        QPushButton *reschedule = details->actionButton(DetailsAction::reschedule);
        QVERIFY(reschedule);
        reschedule->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), reschedule);
        QCOMPARE(bar->value(), place);
        QTest::keyClick(reschedule, Qt::Key_Return);
        RescheduleDrawer *drawer = nullptr;
        QTRY_VERIFY((drawer = nav()->findChild<RescheduleDrawer *>()));

        const QJsonObject day{
            {"date", "2099-05-04"}, {"isFull", false}, {"availableTimeSlots", QJsonArray{}},
            {"existingBookings", QJsonArray{}},
            {"allPeriods",
             QJsonArray{QJsonObject{{"period", "MORNING"}, {"label", "Morning"}, {"startTime", "9:00"}, {"available", true}}}}};
        fx->server().scriptNextReply("GET", "/api/bookings/availability/2099-05-04",
                                     standin::HttpResponse::json(200, day));
        drawer->handleDaySelected(QDate(2099, 5, 4));
        SlotPickerContent *picker = nullptr;
        QTRY_VERIFY((picker = nav()->findChild<SlotPickerContent *>()));
        auto *morning = picker->findChild<QAbstractButton *>(QStringLiteral("periodCard-MORNING"));
        QVERIFY(morning);
        morning->setFocus(Qt::TabFocusReason);
        QTest::keyClick(morning, Qt::Key_Space);
        auto *confirm = picker->findChild<QPushButton *>(QStringLiteral("slotPickerConfirm"));
        QTRY_VERIFY(confirm->isEnabled());

        // The area cards of the booking drawn anew answer with what the service holds,
        // as late as the row says.
        if (cardDelayMs > 0) {
            const QString token = reviewtest::signIn(*service, QStringLiteral("marco.manager"));
            for (const QString &path : {QStringLiteral("/api/areas/") + id, QStringLiteral("/api/areas/") + id + QStringLiteral("/journey"),
                                        QStringLiteral("/api/area-feedback/") + id}) {
                standin::HttpResponse reply = reviewtest::call(*service, "GET", path.toUtf8(), {}, token);
                QCOMPARE(reply.status, 200);
                reply.delayMs = cardDelayMs;
                fx->server().scriptNextReply("GET", path, reply);
            }
        }
        confirm->setFocus(Qt::TabFocusReason);
        QTest::keyClick(confirm, Qt::Key_Return);
        QTRY_VERIFY(!nav()->findChild<RescheduleDrawer *>());
        QTRY_COMPARE(details->booking()->startTime(), QStringLiteral("09:00"));
        waitForCards(details);
        QVERIFY(alive);
        QCOMPARE(bar->value(), place);

        QPushButton *again = details->actionButton(DetailsAction::reschedule);
        QVERIFY(again);
        QTRY_COMPARE(QApplication::focusWidget(), again);
        QCOMPARE(bar->value(), place);
        const QRect shownAt(again->mapTo(area->viewport(), QPoint(0, 0)), again->size());
        QVERIFY(area->viewport()->rect().contains(shownAt));
    }
};

QTEST_MAIN(TestDetailsLiveUpdate)
#include "tst_details_live_update.moc"

// The booking details drawer while the booking changes under it, in the whole program
// against the stand-in: a change that another reviewer makes, or a reload, draws the
// booking anew, and the reader stays where they were in it, on the button they were on.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "screens/bookings/booking_details_screen.h"
#include "services/realtime_service.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"

#include <QApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using BookingDetails::DetailsAction;

class TestDetailsLiveUpdate : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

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
        QScrollArea *area = nullptr;
        for (QWidget *w = details->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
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
        settle();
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
        QScrollArea *area = nullptr;
        for (QWidget *w = details->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        QVERIFY(area);
        QWidget *expected = expectedFocus == u"closeButton"
            ? area->findChild<QPushButton *>(QStringLiteral("closeButton"))
            : details->actionButton(DetailsAction::editInformation);
        QVERIFY(expected);
        QTRY_COMPARE(QApplication::focusWidget(), expected);
    }
};

QTEST_MAIN(TestDetailsLiveUpdate)
#include "tst_details_live_update.moc"

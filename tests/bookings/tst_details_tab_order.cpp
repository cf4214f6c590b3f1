// The booking details drawer by keys alone, in the whole program against the stand-in:
// opened with Enter from My Bookings, Tab reads the drawer as it stands on screen, the
// header's Close and Share first, then the booking from the top down to its actions;
// and so again once the booking is drawn anew.
#include "app_start.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/my_bookings_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QtTest>

class TestDetailsTabOrder : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }
    void init() { startProgram(); }
    void cleanup() { stopProgram(); }

    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<bool>("drawnAgain");
        QTest::newRow("as opened") << false;
        QTest::newRow("after a reload") << true;
    }
    void tabFollowsReadingOrder()
    {
        QFETCH(bool, drawnAgain);
        signIn(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/my-bookings"));
        MyBookingsScreen *list = nullptr;
        QTRY_VERIFY((list = shown<MyBookingsScreen>()) && !list->isLoading() && list->shownView() == u"lists");
        settle();
        BookingCard *card = nullptr;
        for (BookingSection *section : {list->newRequestsSection(), list->historySection()})
            for (QWidget *w : section->cards())
                if (auto *c = qobject_cast<BookingCard *>(w); c && !card && c->booking().id() == u"b-review")
                    card = c;
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), card);
        testsupport::press(Qt::Key_Return);
        BookingDetailsScreen *details = nullptr;
        QTRY_VERIFY((details = nav()->findChild<BookingDetailsScreen *>()) && details->booking().has_value());
        settle();
        AdaptivePanel *panel = topPanel();
        QVERIFY(panel);
        QScrollArea *area = nullptr;
        for (QWidget *w = details->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        QVERIFY(area);
        if (drawnAgain) {
            // The reload's answer draws the header anew: wait for that, not for a quiet
            // spell, or the round below walks controls that are about to go.
            const QPointer<QWidget> drawn = area->findChild<QWidget *>(QStringLiteral("detailsHeader"));
            QVERIFY(drawn);
            AppStart::runDetached(details->_loadBookingDetails());
            QTRY_VERIFY(!drawn);
            settle();
        }
        QWidget *header = area->findChild<QWidget *>(QStringLiteral("detailsHeader"));
        QVERIFY(header);
        QWidget *close = header->findChild<QWidget *>(QStringLiteral("closeButton"));
        QWidget *share = header->findChild<QWidget *>(QStringLiteral("shareButton"));
        QVERIFY(close && share);

        // The first Tab from the drawer's opening stays at its top.
        QList<QWidget *> stops = testsupport::tabRound();
        QVERIFY(!stops.isEmpty());
        QVERIFY2(header->isAncestorOf(stops.first()),
                 qPrintable(QStringLiteral("the first Tab went to ") + stops.first()->objectName() + u' '
                            + stops.first()->accessibleName()));
        for (QWidget *w : std::as_const(stops))
            QVERIFY2(panel->isAncestorOf(w), qPrintable(QStringLiteral("Tab left the drawer for ") + w->objectName()));

        // Once round, read from the drawer's Close: the header, then the booking in order.
        const qsizetype at = stops.indexOf(close);
        QVERIFY(at >= 0);
        stops = stops.mid(at) + stops.mid(0, at);
        QVERIFY(stops.size() > 4);
        QCOMPARE(stops.at(1), share);
        for (qsizetype i = 2; i < stops.size(); ++i)
            QVERIFY2(details->isAncestorOf(stops.at(i)),
                     qPrintable(QStringLiteral("after the header Tab went to ") + stops.at(i)->objectName()));
        const QStringList back = testsupport::backwardSteps(stops);
        QVERIFY2(back.isEmpty(), qPrintable(back.join(u'\n')));
    }
};

QTEST_MAIN(TestDetailsTabOrder)
#include "tst_details_tab_order.moc"

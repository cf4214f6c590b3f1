// A guest's link handed to the running program while someone is signed in: the guest's
// page covers the window, and the back button, Escape and Alt+Left take the person back
// to the page they were on. Opened by a guest (nobody signed in), the page has no way
// back: there is nowhere to go.
#include "platform/single_instance.h"
#include "screens/badges/event_invite_screen.h"
#include "screens/badges/invite_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "widgets/badges/guest_way_back.h"

#include <QApplication>
#include <QtTest>

class TestGuestLinkWayBack : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    GuestWayBack *wayBack() const
    {
        QWidget *page = nav()->currentPage();
        return page ? page->findChild<GuestWayBack *>(QStringLiteral("guestWayBack")) : nullptr;
    }

private Q_SLOTS:
    void cleanup() { stopProgram(); }

    void signedInPersonGoesBack_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("how");
        QTest::newRow("badge link, back button") << "orvela://b/K7Q2" << "button";
        QTest::newRow("badge link, Escape") << "https://venue.example/b/K7Q2" << "escape";
        QTest::newRow("attendee link, Alt+Left") << "orvela://attendee/a-1" << "alt-left";
        QTest::newRow("event link, Escape") << "orvela://e/ORV-DEMO-DAY" << "escape";
    }
    void signedInPersonGoesBack()
    {
        QFETCH(QString, link);
        QFETCH(QString, how);
        startProgram();
        signIn(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/my-bookings"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/my-bookings"));
        const QString before = nav()->currentLocation();

        IncomingLinks::instance()->deliver(link);
        QTRY_VERIFY(nav()->currentLocation() != before);
        QWidget *page = nav()->currentPage();
        QVERIFY(qobject_cast<InviteScreen *>(page) || qobject_cast<EventInviteScreen *>(page));
        QTRY_VERIFY(wayBack() && wayBack()->isVisible());
        QCOMPARE(wayBack()->accessibleName(), QStringLiteral("Back"));

        if (how == u"button") {
            QTest::mouseClick(wayBack(), Qt::LeftButton);
        } else {
            // The keyboard on the page: here on its first control.
            wayBack()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
            if (how == u"escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        }
        QTRY_COMPARE(nav()->currentLocation(), before);
        settle();
    }

    void guestHasNoWayBack()
    {
        startProgram();
        IncomingLinks::instance()->deliver(QStringLiteral("orvela://b/K7Q2"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/b/K7Q2"));
        QTRY_VERIFY(wayBack());
        QVERIFY(!wayBack()->isVisible());
        QTest::keyClick(nav()->currentPage(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/b/K7Q2"));
        settle();
    }
};

QTEST_MAIN(TestGuestLinkWayBack)
#include "tst_guest_link_way_back.moc"

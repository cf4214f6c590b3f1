// What comes over an open booking drawer takes the keyboard from it, in the program as
// it is put together: the badges page opened from the drawer's "Open all badges", and a
// guest's page opened from a link handed to the running program. Tab walks the page on
// top and never the drawer under it; Escape closes the page on top, and the drawer is
// back as it was, with the keyboard in it.
#include "l10n/l10n.h"
#include "platform/single_instance.h"
#include "screens/badges/badges_screen.h"
#include "screens/badges/invite_screen.h"
#include "screens/bookings/booking_details_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"

#include <QPushButton>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;

namespace {

// The object names Tab reaches in `presses` presses; fails when it leaves `scope`.
QStringList tabWalk(QWidget *scope, int presses)
{
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        press(Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !(focus == scope || scope->isAncestorOf(focus))) {
            [&] { QFAIL(qPrintable(QStringLiteral("Tab %1 left the page for ").arg(i + 1) + focusDescription())); }();
            return names;
        }
        names << focus->objectName();
    }
    return names;
}

} // namespace

class TestLayersKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    // Signs in as a manager and opens the approved booking's drawer, with the keyboard
    // on its "Open all badges".
    QPushButton *drawerWithBadges(AdaptivePanel *&drawer)
    {
        signIn(QStringLiteral("marco.manager"));
        BookingDetailsScreen *details = openBookingDetails(QStringLiteral("b-approved"));
        if (!details)
            return nullptr;
        drawer = AdaptivePanel::of(details);
        auto *open = qobject_cast<QPushButton *>(testsupport::reach(QStringLiteral("openBadges"), drawer));
        return open;
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }

    void cleanup() { stopProgram(); }

    void badgesPageTakesTheKeyboardFromTheDrawer()
    {
        startProgram();
        AdaptivePanel *drawer = nullptr;
        QPushButton *open = drawerWithBadges(drawer);
        QVERIFY(open && drawer);
        const QString location = nav()->currentLocation();
        press(Qt::Key_Return);

        BadgesScreen *badges = nullptr;
        QTRY_VERIFY((badges = shown<BadgesScreen>()));
        QWidget *page = badges->parentWidget();
        // The page itself has the keyboard, not the drawer under it.
        QTRY_VERIFY2(testsupport::focusWithin(page), qPrintable(focusDescription()));
        const QStringList reached = tabWalk(page, 14);
        for (const char *name : {"badgesBack", "badgesDownload", "badgesPrint"})
            QVERIFY2(reached.contains(QString::fromLatin1(name)), qPrintable(reached.join(u' ')));
        QVERIFY(drawer->isVisible());

        // Escape closes the page, not the drawer, and the keyboard is back on the button.
        press(Qt::Key_Escape);
        QTRY_VERIFY(!shown<BadgesScreen>());
        QVERIFY(drawer->isVisible());
        QCOMPARE(nav()->findChildren<AdaptivePanel *>().size(), 1);
        QCOMPARE(nav()->currentLocation(), location);
        QTRY_VERIFY2(QApplication::focusWidget() == open, qPrintable(focusDescription()));
        settle();
    }

    void guestPageComesOverTheDrawer()
    {
        startProgram();
        AdaptivePanel *drawer = nullptr;
        QPushButton *open = drawerWithBadges(drawer);
        QVERIFY(open && drawer);
        const QString location = nav()->currentLocation();

        IncomingLinks::instance()->deliver(QStringLiteral("orvela://b/K7Q2"));
        InviteScreen *guest = nullptr;
        QTRY_VERIFY((guest = qobject_cast<InviteScreen *>(nav()->currentPage())));
        // In front, as over a bare page: the drawer is out of sight and out of reach.
        QTRY_VERIFY(guest->isVisible() && !drawer->isVisible());
        QWidget *atCentre = window->childAt(window->rect().center());
        QVERIFY(atCentre && (atCentre == guest || guest->isAncestorOf(atCentre)));
        QTRY_VERIFY(!QApplication::focusWidget() || guest->isAncestorOf(QApplication::focusWidget()));
        const QStringList reached = tabWalk(guest, 6);
        QVERIFY2(reached.contains(QStringLiteral("guestWayBack")), qPrintable(reached.join(u' ')));

        // Escape goes back to where the person was: the drawer, open as it was.
        press(Qt::Key_Escape);
        QTRY_COMPARE(nav()->currentLocation(), location);
        QTRY_VERIFY(drawer->isVisible());
        QCOMPARE(nav()->findChildren<AdaptivePanel *>().size(), 1);
        QTRY_VERIFY2(testsupport::focusWithin(drawer), qPrintable(focusDescription()));
        // The drawer closes with its own Escape.
        press(Qt::Key_Escape);
        QTRY_VERIFY(nav()->findChildren<AdaptivePanel *>().isEmpty());
        settle();
    }
};

QTEST_MAIN(TestLayersKeyboard)
#include "tst_layers_keyboard.moc"

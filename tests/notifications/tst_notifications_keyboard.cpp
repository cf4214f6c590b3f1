// The notifications by keys alone, in the whole signed-in window against the stand-in:
// the bell opens the drawer, which keeps the keyboard; Tab walks its cards, each a Tab
// stop with a ring; Enter or Space opens one (marked read at the service, the drawer
// gone, the page of the notification shown) and Delete removes one with the keyboard
// staying in the drawer; Escape closes it with the keyboard back on the bell.
#include "app_start.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/notifications/notification_item.h"
#include "widgets/notifications/notifications_drawer.h"

#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

class TestNotificationsKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    // Opens the drawer from the bell; returns its panel with the keyboard inside.
    AdaptivePanel *openFromTheBell(int key)
    {
        QWidget *bell = reach(QStringLiteral("notificationBellButton"));
        if (!bell)
            return nullptr;
        [&] { QVERIFY(KeyboardAccess::focusRingShown(bell)); }();
        press(key);
        AdaptivePanel *panel = nullptr;
        [&] {
            QTRY_VERIFY(shown<NotificationsDrawer>());
            QTRY_VERIFY((panel = testsupport::topPanel(nav())));
            QTRY_VERIFY(!shown<NotificationsDrawer>()->findChild<QWidget *>(QStringLiteral("drawerSpinner")));
            QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        }();
        return panel;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }
    void init()
    {
        startProgram();
        signIn(QStringLiteral("ueli.user"));
    }
    void cleanup()
    {
        stopProgram();
    }

    void opensANotification_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    // The cards are Tab stops with a ring, read out as buttons; one opens by the key,
    // is marked read at the service and leads to its booking.
    void opensANotification()
    {
        QFETCH(int, key);
        AdaptivePanel *panel = openFromTheBell(key);
        QVERIFY(panel);
        tabStaysIn(panel, 20);
        QWidget *first = reach(QStringLiteral("notificationCard_n-1"), panel);
        QVERIFY(first);
        QVERIFY(KeyboardAccess::focusRingShown(first));
        shot(QStringLiteral("notifications-card"));
        QCOMPARE(QAccessible::queryAccessibleInterface(first)->role(), QAccessible::ListItem);
        QWidget *card = reach(QStringLiteral("notificationCard_n-2"), panel);
        QVERIFY(card);
        press(key);
        QTRY_COMPARE(sent("PATCH", QStringLiteral("/api/notifications/n-2/read")).size(), 1);
        QTRY_VERIFY(!shown<NotificationsDrawer>());
        QTRY_VERIFY(nav()->currentLocation().contains(QStringLiteral("b-need-reschedule")));
        settle();
        // The booking opens over its page with the keyboard inside.
        AdaptivePanel *details = nullptr;
        QTRY_VERIFY((details = testsupport::topPanel(nav())));
        QTRY_VERIFY2(testsupport::focusWithin(details), qPrintable(focusDescription()));
    }

    // Delete takes a card away with the keyboard on the card that takes its place, and
    // Ctrl+Z (its snack bar's Undo lies outside the drawer) brings it back; Escape closes
    // the drawer with the keyboard back on the bell.
    void deletesUndoesAndCloses()
    {
        AdaptivePanel *panel = openFromTheBell(Qt::Key_Return);
        QVERIFY(panel);
        QWidget *bell = window->findChild<QWidget *>(QStringLiteral("notificationBellButton"));
        auto gone = [this](const QString &id) {
            const auto shownOnes = shown<NotificationsDrawer>()->shownNotifications();
            return std::none_of(shownOnes.begin(), shownOnes.end(), [&id](const AppNotification &n) { return n.id() == id; });
        };
        QVERIFY(reach(QStringLiteral("notificationCard_n-3"), panel));
        press(Qt::Key_Delete);
        QTRY_VERIFY(gone(QStringLiteral("n-3")));
        QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u"notificationCard_n-4",
                     qPrintable(focusDescription()));
        QVERIFY(testsupport::focusWithin(panel));
        press(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!gone(QStringLiteral("n-3")));
        QVERIFY(sent("DELETE", QStringLiteral("/api/notifications/n-3")).isEmpty());
        QVERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));

        // Deleted again and left to go: the service hears of it.
        QVERIFY(reach(QStringLiteral("notificationCard_n-3"), panel));
        press(Qt::Key_Delete);
        QTRY_VERIFY(gone(QStringLiteral("n-3")));
        QVERIFY(DeletionSnackBar::current());
        DeletionSnackBar::current()->dismiss();
        QTRY_COMPARE(sent("DELETE", QStringLiteral("/api/notifications/n-3")).size(), 1);

        press(Qt::Key_Escape);
        QTRY_VERIFY(!shown<NotificationsDrawer>());
        QTRY_COMPARE(QApplication::focusWidget(), bell);
        QVERIFY(KeyboardAccess::focusRingShown(bell));
    }
};

QTEST_MAIN(TestNotificationsKeyboard)
#include "tst_notifications_keyboard.moc"

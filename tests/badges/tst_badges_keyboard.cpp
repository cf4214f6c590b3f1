// The badge carousel by keys alone: the badge in front takes the focus, the arrows
// bring the next one forward (the focus follows), Enter opens it full screen, Escape
// closes it and the focus is back on the badge; every focusable object is named.
#include "badges/badge_fakes.h"
#include "l10n/l10n.h"
#include "screens/badges/badges_screen.h"
#include "support/accessibility_tree.h"
#include "support/key_walk.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/theme.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QtTest>

using testsupport::press;

namespace {
// Order matters: Ann becomes badge 0 and Ben badge 1, and the test expects Ben's name once the
// carousel has moved by one.
Booking twoGuests()
{
    const QJsonArray attendees{QJsonObject{{"id", "a-1"}, {"name", "Ann Marie One"}, {"email", "a@x.example"}},
                               QJsonObject{{"id", "a-2"}, {"name", "Ben Two"}, {"email", "b@x.example"}}};
    return Booking::fromJson(QJsonObject{{"id", "bk-1234567890"}, {"date", "2026-03-10T00:00:00.000Z"},
                                         {"startTime", "14:00"}, {"duration", "TWO_HOURS"}, {"status", "APPROVED"},
                                         {"companyName", "Harbour Ltd"}, {"createdById", "u-user"},
                                         {"createdAt", "2026-01-01T00:00:00.000Z"},
                                         {"updatedAt", "2026-01-01T00:00:00.000Z"}, {"attendees", attendees}});
}
} // namespace

// The one test is a single walk through the keys. Each step starts from the focus and the index
// the step before it left behind, so a step taken out or moved changes what the later ones check.
class TestBadgesKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::installFonts();
        // With the scale at 0 animations end at once, so the index and the focus can be compared
        // straight after a key press, without waiting for a slide.
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
        KeyboardAccess::install();
        DocumentPrinter::setInstance(std::make_shared<FakePrinter>());
        Share::setInstance(std::make_shared<FakeShare>());
    }

    void opensABadgeByKeysAlone()
    {
        QWidget window;
        window.resize(480, 860);
        auto *screen = new BadgesScreen(twoGuests(), &window);
        screen->resize(480, 860);
        window.show();
        // QApplication::focusWidget() gives a widget only while one of the application's windows
        // is active, so the window must be active before any key is pressed.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY2(testsupport::accessibilityProblems(screen).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(screen).join(u'\n')));

        QString where;
        QWidget *front = testsupport::tabTo(QStringLiteral("accessBadge"), nullptr, QString(), false, 40, &where);
        QVERIFY2(front, qPrintable(where));
        // This compares pointers, so reaching the second badge instead of the first would fail
        // here.
        QCOMPARE(front, screen->badges().at(0));
        QVERIFY(KeyboardAccess::focusRingShown(front));
        QCOMPARE(QAccessible::queryAccessibleInterface(front)->role(), QAccessible::Button);

        // Only the badge in front is a Tab stop; the arrows move the carousel.
        press(Qt::Key_Right);
        QCOMPARE(screen->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), screen->badges().at(1));
        QCOMPARE(screen->badges().at(1)->accessibleName(), QStringLiteral("Access badge of Ben Two"));
        press(Qt::Key_Left);
        QCOMPARE(screen->currentIndex(), 0);
        // Going back to 0 and forward again shows that both arrows work, and it leaves Ben's badge
        // in front. The Enter and the last focus check below both rely on index 1.
        press(Qt::Key_Right);
        QCOMPARE(screen->currentIndex(), 1);

        press(Qt::Key_Return);
        QTRY_VERIFY(window.findChild<ModalOverlay *>(QStringLiteral("badgeFullScreen")));
        auto *full = window.findChild<ModalOverlay *>(QStringLiteral("badgeFullScreen"));
        // The focus has to be inside the view before the test goes on, as Escape is meant to be
        // pressed from there and not from the badge behind it.
        QTRY_VERIFY(testsupport::focusWithin(full));
        QVERIFY2(testsupport::accessibilityProblems(full).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(full).join(u'\n')));
        // A change of language while the view is open sets its texts again in place.
        L10n::setLanguage(QStringLiteral("pt"));
        AdaptivePanel::rebuildForLanguage();
        auto *share = full->findChild<QAbstractButton *>(QStringLiteral("badgeFullScreenShare"));
        QVERIFY(share);
        // The expected text comes from the translation table, so a new Portuguese wording does not
        // break the test.
        QCOMPARE(share->text(), L10n::translation(QStringLiteral("pt"), QStringLiteral("Share")));
        QCOMPARE(full->findChild<QWidget *>(QStringLiteral("badgeFullScreenClose"))->accessibleName(),
                 L10n::translation(QStringLiteral("pt"), QStringLiteral("Close")));
        L10n::setLanguage(QStringLiteral("en"));
        AdaptivePanel::rebuildForLanguage();
        // The pointer found before this second rebuild is read again after it. That holds only
        // because the rebuild keeps the button and changes its text; a rebuild that made new
        // buttons would leave the pointer dangling.
        QCOMPARE(share->text(), QStringLiteral("Share"));
        press(Qt::Key_Escape);
        // Focus must return to badge 1, which opened the view, and not to the first badge of the
        // carousel.
        QTRY_COMPARE(QApplication::focusWidget(), screen->badges().at(1));
    }
};

QTEST_MAIN(TestBadgesKeyboard)
#include "tst_badges_keyboard.moc"

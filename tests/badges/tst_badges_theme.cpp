// The invitations and a booking's badges under the header's theme switch, in the whole
// signed-in window against the stand-in: the switch only restyles them. The invitations
// keep their filter, the reader's place and the keyboard's card; the badges keep the
// badge in front and the keyboard on it. Neither page asks the service anything again,
// and both show the new theme's colours.
#include "providers/theme_provider.h"
#include "screens/badges/badges_route_page.h"
#include "screens/badges/badges_screen.h"
#include "screens/badges/invitations_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/keyboard_access.h"

#include <QFrame>
#include <QLabel>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Card surface expected after a switch to dark; a switch to light is compared with plain white
// instead.
const QColor kDarkSurface(0x18, 0x18, 0x1B);

// The demo service with twenty more unused invitations, enough for the list to scroll.
std::shared_ptr<standin::StandinService> serviceWithManyInvitations()
{
    // Starting from the demo seed keeps its accounts and its own invitations, so the twenty are
    // added to that list rather than replacing it.
    QJsonObject seed = standin::StandinService::demoSeed();
    QJsonArray invitations = seed.value(QStringLiteral("invitations")).toArray();
    // Each token is the counter in hexadecimal, padded with zeros to 32 digits: i = 0 ends in
    // abc0, i = 19 in abd3. No two of the twenty share a token, so a token can identify a card
    // later.
    for (int i = 0; i < 20; ++i)
        invitations.append(QJsonObject{{"id", QStringLiteral("inv-many-%1").arg(i)},
                                       {"token", QStringLiteral("%1").arg(0xabc0 + i, 32, 16, QLatin1Char('0'))},
                                       {"isActive", true},
                                       {"createdById", "u-admin"},
                                       {"createdDaysAgo", 1},
                                       {"expiresInDays", 7}});
    // The array taken out above is a copy; without this insert the seed would keep its old list.
    seed.insert(QStringLiteral("invitations"), invitations);
    return std::make_shared<standin::StandinService>(seed);
}

// The invitation card that holds `w`, if any.
QWidget *cardOf(QWidget *w)
{
    // The search starts at `w` itself and climbs through its parents, so a card passed in is
    // returned as it is. A null `w`, or one outside a card, gives null.
    for (; w; w = w->parentWidget())
        if (w->objectName() == u"invitationCard")
            return w;
    return nullptr;
}

} // namespace

class TestBadgesTheme : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = true;

    // Starts the program, signs in and waits for the loaded list. The caller sets the theme first,
    // and must check the result: it is null when the page has not finished loading within five
    // seconds.
    InvitationsScreen *openInvitations()
    {
        testsupport::ProgramStart start;
        start.service = serviceWithManyInvitations();
        start.themeProvider = &ThemeProvider::instance();
        start.size = QSize(1280, 700);
        startProgram(start);
        signIn(QStringLiteral("ana.admin"));
        nav()->go(QStringLiteral("/app/invitations"));
        InvitationsScreen *screen = nullptr;
        // The lambda also assigns `screen`, so once the wait succeeds the pointer is the page that
        // was seen loaded.
        if (!QTest::qWaitFor([&] { return (screen = shown<InvitationsScreen>()) && !screen->isLoading(); }, 5000))
            return nullptr;
        settle();
        return screen;
    }

    static void directions()
    {
        addThemeDirections();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        // ThemeProvider is one instance for the whole process, so the theme found at the start is
        // kept and put back after each test row.
        m_wasDark = ThemeProvider::instance().isDark();
    }
    void cleanup()
    {
        // The program stops before the theme is restored, so the restoring does not restyle a
        // window still under test.
        stopProgram();
        useTheme(m_wasDark);
    }

    void invitationsKeepFilterPlaceAndFocus_data() { directions(); }
    void invitationsKeepFilterPlaceAndFocus()
    {
        QFETCH(bool, startDark);
        useTheme(startDark);
        // A QPointer turns null if the page is destroyed, so a page replaced by the switch fails
        // the later comparison instead of leaving a dangling pointer.
        QPointer<InvitationsScreen> screen = openInvitations();
        QVERIFY(screen);
        auto *active = screen->findChild<QPushButton *>(QStringLiteral("invitationFilter_active"));
        QVERIFY(active);
        active->click();
        QCOMPARE(screen->filter(), InvitationRules::Filter::active);
        const int listed = int(screen->shown().size());
        QVERIFY(listed >= 20);
        // The filter must hide at least one invitation; otherwise a filter lost in the switch
        // would leave the same number of cards.
        QVERIFY(listed < screen->invitations().size());

        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("invitationsList"));
        QVERIFY(list);
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 300);
        // Half way down, at 150 or more given the range above, a jump to either end of the list
        // would show.
        bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        // The keyboard on the copy button of a card in view, away from the first.
        QToolButton *copy = nullptr;
        // The visible region is clipped by the scroll area, so equal heights mean that the button
        // is not cut off at the top or bottom.
        for (QToolButton *b : list->widget()->findChildren<QToolButton *>(QStringLiteral("invitationCopy")))
            if (b->isVisible() && b->visibleRegion().boundingRect().height() == b->height()) {
                copy = b;
                break;
            }
        QVERIFY(copy);
        // The card is remembered by its token, not its pointer, so the check still holds if the
        // switch builds new cards.
        const QString token = cardOf(copy)->property("token").toString();
        copy->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(copy));
        // Counted after loading and focusing, so only requests sent from the switch onwards are
        // reported.
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<InvitationsScreen>(), screen.data());
        QCOMPARE(screen->filter(), InvitationRules::Filter::active);
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("invitationFilter_active"))->isChecked());
        // Looked up afresh after the switch; the count would also reveal old cards left beside new
        // ones.
        const QList<QWidget *> cards = list->widget()->findChildren<QWidget *>(QStringLiteral("invitationCard"));
        QCOMPARE(cards.size(), listed);
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("invitationCopy"));
        QCOMPARE(cardOf(QApplication::focusWidget())->property("token").toString(), token);
        // The cards are drawn on the new theme's surface.
        QWidget *card = cards.constFirst();
        QCOMPARE(testsupport::shownColour(card, QPoint(8, card->height() / 2)), startDark ? QColor(Qt::white) : kDarkSurface);
        QTRY_COMPARE(bar->value(), place);
        settle();
        // The first check waits for the place to come back; this one, after settling, catches a
        // later scroll that would move it again.
        QCOMPARE(bar->value(), place);
    }

    void badgesKeepTheBadgeInFront_data() { directions(); }
    void badgesKeepTheBadgeInFront()
    {
        QFETCH(bool, startDark);
        useTheme(startDark);
        testsupport::ProgramStart start;
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("marco.manager"));
        QPointer<BadgesRoutePage> page;
        {
            nav()->go(QStringLiteral("/app/booking/b-approved/badges"));
            QTRY_VERIFY((page = shown<BadgesRoutePage>()));
        }
        QPointer<BadgesScreen> screen;
        QTRY_VERIFY((screen = page->findChild<BadgesScreen *>()) && screen->isVisible());
        settle();
        QCOMPARE(screen->badges().size(), 2);
        screen->badges().at(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->badges().at(0), Qt::Key_Right);
        // The second badge is in front before the switch, so a fall back to the first would be
        // noticed.
        QCOMPARE(screen->currentIndex(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->badges().at(1)));
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<BadgesRoutePage>(), page.data());
        // The inner screen must be the same object too: the route page could survive while its
        // content was rebuilt.
        QCOMPARE(page->findChild<BadgesScreen *>(), screen.data());
        QCOMPARE(screen->currentIndex(), 1);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("badgesCurrentName"))->text(), QStringLiteral("Eva Marx"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->badges().at(1)));
        // The page's ground and its main button are in the new theme's colours.
        QCOMPARE(testsupport::shownColour(screen, QPoint(screen->width() - 4, 4)), startDark ? QColor(Qt::white) : QColor(Qt::black));
        auto *print = screen->findChild<QPushButton *>(QStringLiteral("badgesPrint"));
        QVERIFY(print);
        // The button contrasts with the ground: starting dark, the switch gives a black button on
        // white; starting light, a white one on black.
        QCOMPARE(testsupport::shownColour(print, QPoint(12, print->height() / 2)), startDark ? QColor(Qt::black) : QColor(Qt::white));
    }
};

QTEST_MAIN(TestBadgesTheme)
#include "tst_badges_theme.moc"

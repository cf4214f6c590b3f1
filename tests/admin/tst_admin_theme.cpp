// The administration pages under the header's theme switch, in the whole signed-in
// window against the stand-in: the switch only restyles them. The audit log keeps its
// search, the pages loaded with "Load More" and the reader's place; the users page keeps
// both lists, its place and the keyboard's; neither asks the service anything again.
#include "app_start.h"
#include "providers/theme_provider.h"
#include "screens/admin/activity_logs_screen.h"
#include "screens/admin/users_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/keyboard_access.h"

#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The demo service with `count` more audit records whose description holds "Checked",
// enough for a search to need "Load More".
std::shared_ptr<standin::StandinService> serviceWithCheckedRecords(int count)
{
    // QJsonArray is a value type, so the records are appended to a copy. The seed changes only
    // when the array is put back under the same key.
    QJsonObject seed = standin::StandinService::demoSeed();
    QJsonArray log = seed.value(QStringLiteral("auditLog")).toArray();
    for (int i = 0; i < count; ++i)
        log.append(QJsonObject{{"userId", "u-admin"},
                               {"activeRole", "ADMIN"},
                               {"action", "VIEW"},
                               {"resource", "BOOKING"},
                               {"description", QStringLiteral("Checked booking %1").arg(i)},
                               {"ipAddress", "10.20.4.17"},
                               {"minutesAgo", 3000 + i}});
    seed.insert(QStringLiteral("auditLog"), log);
    return std::make_shared<standin::StandinService>(seed);
}

// The card that holds `w`, if any.
QString userOf(const QWidget *w)
{
    // Climbs from the widget itself through its parents to the nearest user card and returns that
    // card's user id. A null widget, or one outside a card, gives an empty string.
    for (; w; w = w->parentWidget())
        if (w->objectName() == u"userCard")
            return w->property("userId").toString();
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, apart from the special ones: initTestCase runs once
// before the first, cleanup after every data row, and a slot ending in _data supplies the rows for
// its namesake.
class TestAdminTheme : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = true;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        // Read before a test changes the theme, so cleanup can put back the one the process began
        // with.
        m_wasDark = ThemeProvider::instance().isDark();
    }
    void cleanup()
    {
        // Runs after failed rows too. The program is stopped first, so the theme is restored after
        // the row's own window has had its turn.
        stopProgram();
        useTheme(m_wasDark);
    }

    void auditKeepsItsSearchAndPages_data()
    {
        addThemeDirections();
    }
    void auditKeepsItsSearchAndPages()
    {
        // The rows must carry a bool column named startDark, or the fetch fails.
        QFETCH(bool, startDark);
        useTheme(startDark);
        testsupport::ProgramStart start;
        start.service = serviceWithCheckedRecords(30);
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("ana.admin"));
        nav()->go(QStringLiteral("/app/audit"));
        QPointer<ActivityLogsScreen> screen;
        // The assignment is repeated at each poll, and the null check before isLoading covers the
        // time when the page is not yet shown.
        QTRY_VERIFY((screen = shown<ActivityLogsScreen>()) && !screen->isLoading());
        settle();

        screen->searchField()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(screen->searchField(), QStringLiteral("Checked"));
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        // Waiting for loading to end is not enough, as that may already hold before the search
        // starts. The total of 30 also needs the demo seed to have no "Checked" match of its own.
        QTRY_VERIFY(!screen->isLoading() && screen->total() == 30);
        settle();
        // The list and its scroll bar are used again after the switch, so the page has to keep
        // this scroll area; its contents are looked up afresh.
        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("auditList"));
        QVERIFY(list);
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        const int firstPage = bar->maximum();
        QTRY_VERIFY(screen->loadMoreButton());
        screen->loadMoreButton()->click();
        QTRY_VERIFY(!screen->isLoadingMore() && screen->logs().size() == 30);
        settle();
        // Down among the records of the second page.
        QTRY_VERIFY(bar->maximum() > firstPage);
        // Halfway into the stretch added by the second page: with maxima of 1000 and then 1600,
        // the place is 1300. A page rebuilt with only its first records could not scroll that far.
        bar->setValue(firstPage + (bar->maximum() - firstPage) / 2);
        const int place = bar->value();
        QVERIFY(place > firstPage);
        screen->searchField()->setFocus(Qt::OtherFocusReason);
        // Taken last before the switch, so anything counted beyond it was sent because of the
        // switch or while settling.
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        // The same object must still be shown; a rebuilt page would fail here even if it looked
        // alike.
        QCOMPARE(shown<ActivityLogsScreen>(), screen.data());
        QCOMPARE(screen->searchField()->text(), QStringLiteral("Checked"));
        QVERIFY(screen->clearButton()->isVisible());
        QCOMPARE(screen->logs().size(), 30);
        QCOMPARE(screen->total(), 30);
        QCOMPARE(screen->countLabel()->text(), QStringLiteral("Showing 30 of 30 logs"));
        const QList<QLabel *> descriptions = list->widget()->findChildren<QLabel *>(QStringLiteral("logDescription"));
        QCOMPARE(descriptions.size(), 30);
        for (const QLabel *d : descriptions)
            QVERIFY2(d->text().startsWith(u"Checked"), qPrintable(d->text()));
        // The cards are in the new theme's colours.
        const QFrame *card = list->widget()->findChild<QFrame *>(QStringLiteral("logCard"));
        QVERIFY(card);
        // The expected colour is that of the opposite theme: a dark start must end with #FFFFFF
        // cards, a light start with #18181B.
        QVERIFY2(card->styleSheet().contains(startDark ? u"#FFFFFF" : u"#18181B"), qPrintable(card->styleSheet()));
        QTRY_COMPARE(bar->value(), place);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->searchField()));
        // The place is checked again after settling, since a late layout pass could still move a
        // bar that was right for a moment.
        settle();
        QCOMPARE(bar->value(), place);
    }

    void usersKeepTheirListsAndPlace_data()
    {
        addThemeDirections();
    }
    void usersKeepTheirListsAndPlace()
    {
        QFETCH(bool, startDark);
        useTheme(startDark);
        testsupport::ProgramStart start;
        start.themeProvider = &ThemeProvider::instance();
        start.size = QSize(1280, 700);
        startProgram(start);
        signIn(QStringLiteral("ana.admin"));
        nav()->go(QStringLiteral("/app/users"));
        QPointer<UsersScreen> screen;
        QTRY_VERIFY((screen = shown<UsersScreen>()) && !screen->isLoading() && !screen->users().isEmpty());
        settle();
        const int users = int(screen->users().size());
        const int pending = int(screen->pendingUsers().size());
        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("usersList"));
        QVERIFY(list);
        QScrollBar *bar = list->verticalScrollBar();
        // With more than 200 to scroll, the halfway place is at least 100, well clear of the top
        // where a reset list would land.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        // The keyboard on one user's button that is in view.
        QToolButton *button = nullptr;
        // Takes the first button whose full height is visible, passing over those cut off by the
        // edge of the view. If there is none, the null check below fails the test.
        for (QToolButton *b : list->widget()->findChildren<QToolButton *>(QStringLiteral("manageRolesButton")))
            if (b->visibleRegion().boundingRect().height() == b->height()) {
                button = b;
                break;
            }
        QVERIFY(button);
        // The owner is kept as an id because the switch may replace the buttons; afterwards the
        // focused widget is matched by name and owner, not by pointer.
        const QString owner = userOf(button);
        QVERIFY(!owner.isEmpty());
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<UsersScreen>(), screen.data());
        QCOMPARE(screen->users().size(), users);
        QCOMPARE(screen->pendingUsers().size(), pending);
        // One card per user shows that restyling neither dropped cards nor left old ones beside
        // the new.
        QCOMPARE(list->widget()->findChildren<QFrame *>(QStringLiteral("userCard")).size(), users);
        const QFrame *card = list->widget()->findChild<QFrame *>(QStringLiteral("userCard"));
        QVERIFY2(card->styleSheet().contains(startDark ? u"#FFFFFF" : u"#18181B"), qPrintable(card->styleSheet()));
        QTRY_COMPARE(bar->value(), place);
        // Focus may be briefly absent while widgets are replaced. Waiting for it also guards the
        // dereference on the next line.
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("manageRolesButton"));
        QCOMPARE(userOf(QApplication::focusWidget()), owner);
        settle();
        QCOMPARE(bar->value(), place);
    }
};

QTEST_MAIN(TestAdminTheme)
#include "tst_admin_theme.moc"

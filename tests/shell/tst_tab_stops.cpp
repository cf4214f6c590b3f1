// Tab through each screen: a collection of many items (days, slots, cards, chips) is one
// Tab stop walked by the arrows, so a keyboard user gets round a screen in a few dozen
// presses; and nothing the keyboard could reach before is lost on the way.
#include "l10n/l10n.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

namespace {

// A page still loading shows its spinner where the controls it is about to draw will
// stand: the service can fall quiet before the answer is drawn (a slow build), and a
// round walked then misses them.
bool stillLoading(const QWidget *root)
{
    const QList<Spinner *> spinners = root->findChildren<Spinner *>();
    return std::any_of(spinners.begin(), spinners.end(), [](const Spinner *s) { return s->isVisible(); });
}

QString describe(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

// The groups of items that share one Tab stop under `root`.
QList<RovingFocus *> rovingGroups(QWidget *root)
{
    QList<RovingFocus *> out;
    for (RovingFocus *g : root->findChildren<RovingFocus *>())
        if (g->parent() && static_cast<QWidget *>(g->parent())->isVisible())
            out << g;
    return out;
}

} // namespace

class TestTabStops : public QObject, testsupport::StandinApp
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    void cleanup() { stopApp(); }

    void screensStayShortByTab_data();
    void screensStayShortByTab();
    void firstTabInTheWindowFollowsTheScreen();
};

void TestTabStops::screensStayShortByTab_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("control"); // clicked before the walk, when given; a panel it
                                          // opens is walked instead of the page

    QTest::newRow("booking entry") << "USER" << "ueli.user" << "/app/book" << "";
    // A draft that does not exist: the calendar stays, without a flow panel over it.
    QTest::newRow("calendar, months") << "MANAGER" << "marco.manager" << "/app/book/engagement?draftId=none" << "";
    QTest::newRow("calendar, year") << "MANAGER" << "marco.manager" << "/app/book/engagement?draftId=none"
                                    << "calendarYearToggle";
    QTest::newRow("room booking") << "USER" << "ueli.user" << "/app/book/rooms" << "";
    // The room's day in its panel: the walk stays inside the panel.
    QTest::newRow("room panel") << "USER" << "ueli.user" << "/app/book/rooms" << "roomCard_CONFERENCE_ROOM";
    QTest::newRow("new ticket") << "USER" << "ueli.user" << "/app/support/create" << "";
    QTest::newRow("my bookings") << "USER" << "ueli.user" << "/app/my-bookings" << "";
    QTest::newRow("agenda") << "MANAGER" << "marco.manager" << "/app/agenda" << "";
    QTest::newRow("approvals") << "MANAGER" << "marco.manager" << "/app/pending" << "";
    QTest::newRow("area queue") << "MANAGER" << "mira.multi" << "/app/my-area" << "";
    QTest::newRow("dashboard") << "MANAGER" << "marco.manager" << "/app/dashboard" << "";
    QTest::newRow("support") << "USER" << "ueli.user" << "/app/support" << "";
    QTest::newRow("notifications panel") << "MANAGER" << "mira.multi" << "/app/book" << "notificationBellButton";
    QTest::newRow("users") << "ADMIN" << "ana.admin" << "/app/users" << "";
    QTest::newRow("audit log") << "ADMIN" << "ana.admin" << "/app/audit" << "";
    QTest::newRow("invitations") << "ADMIN" << "ana.admin" << "/app/invitations" << "";
}

void TestTabStops::screensStayShortByTab()
{
    QFETCH(QString, role);
    QFETCH(QString, login);
    QFETCH(QString, route);
    QFETCH(QString, control);

    startApp(role, QStringLiteral("/app/book"));
    signInAs(login);
    nav->go(route);
    nav->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    testsupport::waitUntilQuiet(fx->server());
    QCOMPARE(nav->currentLocation(), route);
    // A panel the page opened by itself would keep the keyboard from the page.
    QVERIFY2(!testsupport::topPanel(nav.get()), "a panel is open over the page");
    QWidget *scope = nav.get();
    if (!control.isEmpty()) {
        QWidget *item = nullptr;
        QTRY_VERIFY2((item = nav->findChild<QWidget *>(control)) && item->isVisible(), qPrintable(control));
        item->setFocus(Qt::TabFocusReason);
        testsupport::press(Qt::Key_Return);
        testsupport::waitUntilQuiet(fx->server());
        if (QWidget *panel = testsupport::topPanel(nav.get()))
            scope = panel;
    }

    QTRY_VERIFY2(!stillLoading(nav.get()), "a page is still loading");

    const QList<QWidget *> stops = testsupport::tabRound();
    QStringList names;
    for (QWidget *w : stops)
        names << describe(w);
    qInfo().noquote() << route << control << stops.size() << "Tab stops";
    QVERIFY2(stops.size() >= 3, qPrintable(names.join(QStringLiteral(", "))));
    QVERIFY2(stops.size() < 60, qPrintable(QString::number(stops.size()) + QStringLiteral(": ")
                                           + names.join(QStringLiteral(", "))));
    // Each stop is something a person acts on or reads as one thing: a plain container
    // that takes Tab only costs a press and is heard as nothing.
    for (QWidget *w : stops) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
        QVERIFY2(role != QAccessible::NoRole && role != QAccessible::Client && role != QAccessible::Pane
                     && role != QAccessible::Grouping && role != QAccessible::StaticText,
                 qPrintable(describe(w) + QStringLiteral(" is a Tab stop that does nothing")));
    }
    // Tab follows the screen as it reads: only the wrap at the end goes back.
    const QStringList back = testsupport::backwardSteps(stops);
    QVERIFY2(back.size() <= 1, qPrintable(back.join(QStringLiteral("; "))));
    // A group of exclusive choices (the radio buttons side by side in one row or box)
    // is one stop: the arrows walk it.
    QHash<QWidget *, QWidget *> radioOf;
    for (QWidget *w : stops) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->role() != QAccessible::RadioButton)
            continue;
        if (QWidget *other = radioOf.value(w->parentWidget()))
            QFAIL(qPrintable(describe(other) + QStringLiteral(" and ") + describe(w)
                             + QStringLiteral(" are two Tab stops of one group")));
        radioOf.insert(w->parentWidget(), w);
    }

    // Everything stays reachable: each shown control that takes Tab is on the round,
    // and an item that gave up its stop to its group is reached by the arrows from the
    // group's stop, which is on the round.
    const QList<RovingFocus *> groups = rovingGroups(scope);
    for (QWidget *w : scope->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || w->focusProxy() || !w->window()->isActiveWindow())
            continue;
        if (w->focusPolicy() & Qt::TabFocus) {
            QVERIFY2(stops.contains(w), qPrintable(describe(w) + QStringLiteral(" is not reached by Tab")));
            continue;
        }
        for (RovingFocus *g : groups) {
            if (!g->items().contains(w) || !g->isOpen(w))
                continue;
            QVERIFY2(g->stop() && stops.contains(g->stop()),
                     qPrintable(describe(w) + QStringLiteral("'s group has no Tab stop on the round")));
        }
    }
}

// In the program the navigator sits inside the window. When nothing holds the focus
// (just signed in, the focused control gone) the first Tab reaches the window itself;
// it still starts at the top bar and goes on down the side menu, its toggle, then the
// page, not in the order the widgets were made in.
void TestTabStops::firstTabInTheWindowFollowsTheScreen()
{
    startApp(QStringLiteral("MANAGER"), QStringLiteral("/app/book"));
    signInAs(QStringLiteral("marco.manager"));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(nav.get());
    const auto giveBack = qScopeGuard([this] { nav->setParent(nullptr); });
    window.resize(1280, 820);
    window.show();
    nav->go(QStringLiteral("/app/dashboard"));
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testsupport::waitUntilQuiet(fx->server());
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/dashboard"));
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QVERIFY(!QApplication::focusWidget());

    QTRY_VERIFY2(!stillLoading(nav.get()), "a page is still loading");

    const QList<QWidget *> stops = testsupport::tabRound();
    QStringList names;
    for (QWidget *w : stops)
        names << describe(w);
    const QString seen = names.join(QStringLiteral(", "));
    QVERIFY2(stops.size() > 8, qPrintable(seen));
    QStringList top;
    for (QWidget *w : stops.mid(0, 4))
        top << w->objectName();
    QCOMPARE(top, (QStringList{"notificationBellButton", "themeToggle", "languageSelector", "profileButton"}));
    qsizetype lastEntry = -1;
    for (qsizetype i = 0; i < stops.size(); ++i)
        if (stops[i]->objectName() == QLatin1String("sideMenuItem"))
            lastEntry = i;
    QVERIFY2(lastEntry > 4, qPrintable(seen));
    QCOMPARE(stops.value(4)->objectName(), QStringLiteral("sideMenuItem"));
    QCOMPARE(stops.value(lastEntry + 1)->objectName(), QStringLiteral("sideBarToggle"));
    // The page comes last, and the round reads forward all the way.
    QVERIFY2(stops.size() > lastEntry + 2, qPrintable(seen));
    QVERIFY2(nav->currentPage()->isAncestorOf(stops.value(lastEntry + 2)), qPrintable(seen));
    const QStringList back = testsupport::backwardSteps(stops);
    QVERIFY2(back.isEmpty(), qPrintable(back.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestTabStops)
#include "tst_tab_stops.moc"

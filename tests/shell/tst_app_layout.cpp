/*
 * Drives the application shell through a real RootNavigator on top of a fake session and checks
 * what the widgets show. Most tests call shellFor, which stores the user in `current`, signs the
 * session in, sizes and shows the window, navigates, and hands back the AppLayout to inspect. The
 * shell gets its user from `current` through the user source installed once in initTestCase, so a
 * test changes the user there and then calls signIn or rebuild to make it visible. Results are
 * read from object names, dynamic properties and accessibility data. Language, theme and avatar
 * loader are process-wide, so what a test changes is put back for the next one.
 */
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "utils/commands.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/fitted_text.h"
#include "widgets/shell/app_layout.h"
#include "widgets/profile/profile_drawer.h"
#include "widgets/shell/camada_de_atalhos.h"
#include "widgets/shell/command_palette.h"
#include "widgets/shell/role_menu.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/language_selector.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/user_avatar.h"
#include "utils/wake_gate.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Builds the user from JSON, as User::fromJson expects it. The id and email are fixed, so two
// users made here with the same role and areas differ only in name or avatar;
// sameSessionKeepsTheHeader relies on that.
User makeUser(const QString &role, const QStringList &areas = {}, const QString &name = "Ana Souza",
              const QString &avatar = {})
{
    QJsonObject o{{"id", "u1"}, {"email", "ana@example.org"}, {"name", name}, {"role", role},
                  {"areas", QJsonArray::fromStringList(areas)}};
    // Without an avatar the key is left out altogether instead of being sent as an empty string.
    if (!avatar.isEmpty())
        o.insert("avatarUrl", avatar);
    return User::fromJson(o);
}

// Keeps the menu's order, so comparing the result checks the sequence of the entries as well as
// which ones are there.
QStringList paths(const QList<MenuItem> &items)
{
    QStringList out;
    for (const MenuItem &i : items)
        out << i.path;
    return out;
}

// Lists the paths of the bar's buttons marked active. A list is returned rather than one path so
// that a comparison also fails when no entry, or a second one, is highlighted.
QStringList activePaths(QWidget *bar, const char *objectName)
{
    QStringList out;
    for (auto *b : bar->findChildren<QAbstractButton *>(QString::fromLatin1(objectName)))
        if (b->property("active").toBool())
            out << b->property("path").toString();
    return out;
}

} // namespace

// Holds one session and one navigator per test run. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row, with init and cleanup around each row.
class TestAppLayout : public QObject
{
    Q_OBJECT

private:
    // Declared before `nav`, which receives it as a raw pointer: members are destroyed in reverse
    // order, so the navigator goes first.
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;
    // The user the shell is told about; empty means nobody is signed in. It is separate from the
    // session's role, so a test can change one without the other.
    std::optional<User> current;

    // Lets queued work finish without waiting on the clock. processEvents leaves deleteLater
    // requests pending when called outside a running event loop, so they are sent explicitly;
    // without that, replaced shells would linger and QPointer checks would still see them. The
    // steps repeat because one round's events can post others.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Signs `user` in and lands on `location` in a window `width` wide.
    AppLayout *shellFor(const User &user, const QString &location, int width = 1280)
    {
        // Set before signing in, so whatever reacts to the session or the navigation already finds
        // the matching user.
        current = user;
        // The enum value is the index into the wire names, so the two must stay in the same order;
        // the session is then signed in with text such as "ADMIN".
        session->signIn(QString(json::WireNames<UserRole>::names[size_t(user.role())]));
        nav->resize(width, 820);
        nav->show();
        nav->go(location);
        settle();
        // Null when the location shows no shell, so callers check the result before using it.
        auto *layout = nav->findChild<AppLayout *>();
        // Makes the shell read `current` again, and the second settle clears away what that
        // replaced.
        if (layout)
            layout->rebuild();
        settle();
        return layout;
    }

private Q_SLOTS:
    // Process-wide settings, made once for all tests. With animations off and the drawer delay at
    // zero, the few event rounds in settle are enough to reach the final state.
    void initTestCase()
    {
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        RouterAnimations::setDrawerOpenDelay(std::chrono::milliseconds(0));
        // The lambda reads `current` at the time of each call, so assigning a new user has no
        // effect on screen until something makes the shell ask again.
        AppLayout::setUserSource([this](SessionSource *) { return current; });
    }
    // Each row gets a new session and navigator, so location, collapsed state and open panels
    // don't carry over.
    void init()
    {
        session = std::make_unique<FakeSession>();
        nav = std::make_unique<RootNavigator>(session.get(), appRouterConfig());
    }
    // The navigator is destroyed while the session it points to still exists. The language goes
    // back to English because other tests compare English texts, and the last settle runs the
    // deletions still queued.
    void cleanup()
    {
        nav.reset();
        session.reset();
        current.reset();
        L10n::setLanguage(QStringLiteral("en"));
        settle();
    }

    void menuPerRole_data();
    void menuPerRole();
    void activeEntry_data();
    void activeEntry();
    void names_data();
    void names();
    void barSwitchesAt768_data();
    void barSwitchesAt768();
    void menuEntriesNavigate();
    void menuEntriesByKeys();
    void collapseHidesLabelsAndAddsTooltips();
    void roleSwitchBuildsExpandedShell();
    void signedOutShellIsEmpty();
    void avatarOpensProfileSheet();
    void menuFollowsLanguage();
    void sameSessionKeepsTheHeader();
    void builtOnceForItsWindow_data();
    void builtOnceForItsWindow();
    void bottomBarLabelsKeepToOneLine_data();
    void bottomBarLabelsKeepToOneLine();
    void sideBarLabelsKeepToOneLine_data();
    void sideBarLabelsKeepToOneLine();
    void roleLabelIsTheRoleName_data();
    void roleLabelIsTheRoleName();
    void shortcutsReachTheRouter_data();
    void shortcutsReachTheRouter();
    void logoFollowsTheTheme_data();
    void logoFollowsTheTheme();
    void avatarLoadsWithARingAndFailsToOneInitial_data();
    void avatarLoadsWithARingAndFailsToOneInitial();
    void collapsedEntryShowsItsLabelAfterItsDelay();
};

// Expected paths are in drawing order. The two manager rows differ only in their areas: with
// TECH_DESIGN, /app/my-area appears between /app/book and /app/my-bookings. An admin gets that
// entry with no areas, while a plain user doesn't get it even with one.
void TestAppLayout::menuPerRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("areas");
    QTest::addColumn<QStringList>("expected");
    const QString book = "/app/book", mine = "/app/my-bookings", sup = "/app/support",
                  dash = "/app/dashboard", pend = "/app/pending", area = "/app/my-area",
                  agenda = "/app/agenda", users = "/app/users", audit = "/app/audit";
    QTest::newRow("user") << "USER" << QStringList{} << QStringList{book, mine, sup};
    QTest::newRow("user with areas still has no My Area")
        << "USER" << QStringList{"BUSINESS"} << QStringList{book, mine, sup};
    QTest::newRow("support") << "SUPPORT" << QStringList{} << QStringList{sup};
    QTest::newRow("kiosk") << "KIOSK" << QStringList{} << QStringList{};
    QTest::newRow("manager without areas")
        << "MANAGER" << QStringList{} << QStringList{dash, pend, book, mine, agenda, users, sup};
    QTest::newRow("manager with an area")
        << "MANAGER" << QStringList{"TECH_DESIGN"}
        << QStringList{dash, pend, book, area, mine, agenda, users, sup};
    QTest::newRow("admin always has My Area")
        << "ADMIN" << QStringList{} << QStringList{dash, pend, book, area, mine, agenda, users, audit, sup};
}

void TestAppLayout::menuPerRole()
{
    QFETCH(QString, role);
    QFETCH(QStringList, areas);
    QFETCH(QStringList, expected);
    const User user = makeUser(role, areas);
    // Checks the menu rule by itself first, so a failure here points at RoleMenu and not at the
    // bars that draw it.
    QCOMPARE(paths(RoleMenu::_getMenuItems(user)), expected);

    // The bars draw exactly that menu: the side bar wide, the bottom bar narrow.
    AppLayout *wide = shellFor(user, role == "KIOSK" ? "/app/support" : expected.value(0, "/app/support"));
    if (role == "KIOSK")
        return; // the router keeps kiosk users off the shell
    // Every role that gets this far landed on the first entry of its own menu, for example
    // /app/dashboard for a manager and /app/support for support.
    QVERIFY(wide);
    QStringList side;
    for (auto *b : wide->sidebar()->findChildren<QAbstractButton *>("sideMenuItem"))
        side << b->property("path").toString();
    QCOMPARE(side, expected);
    // The same shell is narrowed from 1280 to 700, so the bottom bar is checked after a live
    // switch. Only the number of entries is compared on this side.
    nav->resize(700, 820);
    settle();
    QCOMPARE(wide->bottomBar()->findChildren<QAbstractButton *>("bottomNavItem").size(),
             expected.size());
}

// An entry is active for its own path and for anything below it after a slash. "/app/users-x"
// starts with "/app/users", but the next character is a dash, so nothing is active.
void TestAppLayout::activeEntry_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("active");
    QTest::newRow("own path") << "/app/book" << QStringList{"/app/book"};
    QTest::newRow("below it") << "/app/book/engagement" << QStringList{"/app/book"};
    QTest::newRow("rooms") << "/app/book/rooms" << QStringList{"/app/book"};
    QTest::newRow("query is ignored") << "/app/my-bookings?bookingId=7" << QStringList{"/app/my-bookings"};
    QTest::newRow("support create") << "/app/support/create" << QStringList{"/app/support"};
    QTest::newRow("prefix without slash is not below") << "/app/users-x" << QStringList{};
}

void TestAppLayout::activeEntry()
{
    QFETCH(QString, location);
    QFETCH(QStringList, active);
    // Drops the query, as "/app/my-bookings?bookingId=7" must match the plain "/app/my-bookings".
    const QString path = Location::parse(location).path;
    // Collects every match over the admin menu, the longest one, so an entry that wrongly matches
    // as well shows up as an extra path.
    QStringList rule;
    for (const MenuItem &i : RoleMenu::_getMenuItems(makeUser("ADMIN")))
        if (RoleMenu::_isMenuItemActive(i.path, path))
            rule << i.path;
    QCOMPARE(rule, active);
    // The "/app/users-x" row is checked against the rule alone; the other rows are also opened in
    // a real shell.
    if (!location.startsWith("/app/users-")) {
        AppLayout *layout = shellFor(makeUser("ADMIN"), location);
        QVERIFY(layout);
        QCOMPARE(activePaths(layout->sidebar(), "sideMenuItem"), active);
        // A screen reader hears the menu as a list whose selected entry is the page shown.
        QStringList selected;
        for (auto *b : layout->sidebar()->findChildren<QAbstractButton *>(QStringLiteral("sideMenuItem"))) {
            // The highlight is only visual, so the same fact has to be exposed as the selected
            // state, on a list item whose parent is a list.
            QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(b);
            QCOMPARE(entry->role(), QAccessible::ListItem);
            QCOMPARE(entry->parent()->role(), QAccessible::List);
            if (entry->state().selected)
                selected << b->property("path").toString();
        }
        QCOMPARE(selected, active);
    }
}

// The limit is 15 characters. "Maximiliano Cruz" has 16, so its first 15 are kept and three dots
// are added, while "Maximiliano Cru" fits exactly and stays as it is. The initial is upper-cased,
// accents included, and an empty name falls back to "U".
void TestAppLayout::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("initial");
    QTest::newRow("16 characters") << "Maximiliano Cruz" << "Maximiliano Cru..." << "M";
    QTest::newRow("exactly 15") << "Maximiliano Cru" << "Maximiliano Cru" << "M";
    QTest::newRow("short, lower case") << "élise" << "élise" << "É";
    QTest::newRow("empty") << "" << "" << "U";
}

void TestAppLayout::names()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, initial);
    // The helpers are checked directly first, then the header button must carry the same values as
    // properties.
    QCOMPARE(RoleMenu::shortName(name), shown);
    QCOMPARE(RoleMenu::initial(name), initial);
    AppLayout *layout = shellFor(makeUser("MANAGER", {}, name), "/app/dashboard");
    QVERIFY(layout && layout->profileButton());
    QCOMPARE(layout->profileButton()->property("shownName").toString(), shown);
    QCOMPARE(layout->profileButton()->property("initial").toString(), initial);
    QCOMPARE(layout->profileButton()->property("roleLabel").toString(), QStringLiteral("Manager"));
    // A screen reader hears whose profile the button opens.
    QCOMPARE(layout->profileButton()->accessibleName(), QStringLiteral("Profile of ") + name);
}

// 768 is the first wide width and 767 the last narrow one, so an off-by-one in the comparison
// fails one of the two rows.
void TestAppLayout::barSwitchesAt768_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    QTest::newRow("767") << 767 << true;
    QTest::newRow("768") << 768 << false;
    QTest::newRow("between panel and shell breakpoints") << 650 << true;
}

void TestAppLayout::barSwitchesAt768()
{
    QFETCH(int, width);
    QFETCH(bool, narrow);
    // Start on the other side so the switch itself is exercised.
    AppLayout *layout = shellFor(makeUser("MANAGER", {"BUSINESS"}), "/app/dashboard", narrow ? 1280 : 600);
    QVERIFY(layout);
    nav->resize(width, 820);
    settle();
    // All three must agree after the resize: the layout's own flag and the visibility of each bar,
    // with exactly one bar on screen.
    QCOMPARE(layout->isNarrow(), narrow);
    QCOMPARE(layout->sidebar()->isVisible(), !narrow);
    QCOMPARE(layout->bottomBar()->isVisible(), narrow);
    // The header drops the name and role when narrow.
    QCOMPARE(layout->profileButton()->width() > 60, !narrow);
    // Eight is the manager menu with one area, the same list as in the "manager with an area" row
    // of menuPerRole.
    if (narrow)
        QCOMPARE(layout->bottomBar()->findChildren<QAbstractButton *>("bottomNavItem").size(), 8);
    QCOMPARE(AppLayout::isNarrowWidth(767), true);
    QCOMPARE(AppLayout::isNarrowWidth(768), false);
}

void TestAppLayout::menuEntriesNavigate()
{
    AppLayout *layout = shellFor(makeUser("USER"), "/app/book");
    QVERIFY(layout);
    // The buttons come in menu order, so for a plain user index 0 is /app/book, 1 is
    // /app/my-bookings and 2 is /app/support.
    auto entries = layout->sidebar()->findChildren<QAbstractButton *>("sideMenuItem");
    QCOMPARE(entries.size(), 3);
    entries[1]->click();
    settle();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/my-bookings"));
    // The entries are looked up again here instead of reusing `entries`, since navigating draws
    // the menu anew and the earlier buttons may be gone.
    QCOMPARE(activePaths(layout->sidebar(), "sideMenuItem"), QStringList{"/app/my-bookings"});

    nav->resize(700, 820);
    settle();
    auto bottom = layout->bottomBar()->findChildren<QAbstractButton *>("bottomNavItem");
    QCOMPARE(bottom.size(), 3);
    bottom[2]->click();
    settle();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
    QCOMPARE(activePaths(layout->bottomBar(), "bottomNavItem"), QStringList{"/app/support"});
}

// The side menu from the keyboard: Tab shows the ring, Enter opens the page, and the
// focus stays on the entry (the menu is drawn again for the new page).
void TestAppLayout::menuEntriesByKeys()
{
    KeyboardAccess::install();
    AppLayout *layout = shellFor(makeUser("USER"), "/app/book");
    QVERIFY(layout);
    // Keyboard focus exists only in an active window, so the test activates it and waits before it
    // sends keys.
    QApplication::setActiveWindow(nav.get());
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    auto entries = layout->sidebar()->findChildren<QAbstractButton *>("sideMenuItem");
    // Focus starts on the first entry with the Tab reason, and the key press then has to move it
    // to the next entry in menu order.
    entries[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(entries[0], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), entries[1]);
    QVERIFY(KeyboardAccess::focusRingShown(entries[1]));
    // Taken before Enter is pressed, because the button may be replaced by the redraw and must not
    // be read afterwards. The later checks therefore compare name and object name, not the
    // pointer.
    const QString name = entries[1]->accessibleName();
    QTest::keyClick(entries[1], Qt::Key_Return);
    settle();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/my-bookings"));
    // Focus may come back to the new entry a little later than settle covers, so this polls until
    // some widget has it.
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("sideMenuItem"));
    QCOMPARE(QApplication::focusWidget()->accessibleName(), name);
    QVERIFY(QApplication::focusWidget()->property("active").toBool());
}

void TestAppLayout::collapseHidesLabelsAndAddsTooltips()
{
    AppLayout *layout = shellFor(makeUser("ADMIN"), "/app/dashboard");
    QVERIFY(layout);
    QCOMPARE(layout->sidebar()->width(), AppLayout::kSidebarExpanded);
    // Looked up once and clicked again further down, so collapsing the bar must keep this same
    // button alive.
    auto *toggle = layout->sidebar()->findChild<QAbstractButton *>("sideBarToggle");
    QVERIFY(toggle);
    toggle->click();
    settle();
    QVERIFY(layout->collapsed());
    QCOMPARE(layout->sidebar()->width(), AppLayout::kSidebarCollapsed);
    for (auto *e : layout->sidebar()->findChildren<QAbstractButton *>("sideMenuItem")) {
        // Too narrow for a label, so the tooltip has to supply the text instead.
        QVERIFY(e->width() < AppLayout::kLabelMinWidth);
        QCOMPARE(e->toolTip(), e->text());
    }
    toggle->click();
    settle();
    QVERIFY(!layout->collapsed());
    for (auto *e : layout->sidebar()->findChildren<QAbstractButton *>("sideMenuItem")) {
        // Expanding must undo both effects: there is room for the label again, and the tooltip
        // that would repeat it is cleared.
        QVERIFY(e->width() >= AppLayout::kLabelMinWidth);
        QVERIFY(e->toolTip().isEmpty());
    }
}

// A change of role must throw the old shell away and build a new one, not refill the existing one.
void TestAppLayout::roleSwitchBuildsExpandedShell()
{
    AppLayout *layout = shellFor(makeUser("ADMIN"), "/app/dashboard");
    QVERIFY(layout);
    // Collapses the old shell first; otherwise the later check for an expanded shell would pass
    // even if the state had been carried over.
    layout->toggleCollapsed();
    // Becomes null once the old shell is deleted, which is how the replacement is detected.
    QPointer<AppLayout> old(layout);
    current = makeUser("USER");
    session->signIn("USER");
    settle();
    QVERIFY(!old);
    auto *fresh = nav->findChild<AppLayout *>();
    QVERIFY(fresh);
    QVERIFY(!fresh->collapsed());
    QCOMPARE(paths(fresh->menuItems()), (QStringList{"/app/book", "/app/my-bookings", "/app/support"}));
}

// Only `current` is emptied; the session stays signed in, so the router has no change to act on
// and the shell itself must hide its header, both bars and the page.
void TestAppLayout::signedOutShellIsEmpty()
{
    AppLayout *layout = shellFor(makeUser("USER"), "/app/book");
    QVERIFY(layout);
    // The session ends while the shell is still on screen.
    current.reset();
    layout->rebuild();
    QVERIFY(!layout->header()->isVisible());
    QVERIFY(!layout->sidebar()->isVisible());
    QVERIFY(!layout->bottomBar()->isVisible());
    QVERIFY(!layout->page()->isVisible());
}

void TestAppLayout::avatarOpensProfileSheet()
{
    AppLayout *layout = shellFor(makeUser("USER", {}, "Ana Souza"), "/app/book");
    QVERIFY(layout);
    layout->profileButton()->click();
    settle();
    // The panel lives on the navigator's overlay host and not inside the shell, so the search
    // starts there.
    auto *panel = nav->overlayHost()->findChild<AdaptivePanel *>();
    QVERIFY(panel);
    // At the default width of 1280 the panel takes the side sheet form; its drawn surface has the
    // fixed profile width, whatever the window's size.
    QCOMPARE(panel->form(), PanelForm::SideSheet);
    QVERIFY(panel->findChild<ProfileDrawer *>());
    QCOMPARE(panel->surface()->width(), AppLayout::kProfileSheetWidth);
}

// A session re-read that changes nothing (the app back in the foreground) keeps the
// header: the language menu open under it stays open and the focus stays on its button.
// A changed user still rebuilds it.
void TestAppLayout::sameSessionKeepsTheHeader()
{
    AppLayout *layout = shellFor(makeUser("USER", {}, "Ana Souza"), "/app/book");
    QVERIFY(layout);
    // The probe for the whole test: if the header is rebuilt, its selector is deleted and this
    // pointer turns null.
    QPointer<LanguageSelector> language = layout->header()->findChild<LanguageSelector *>();
    QVERIFY(language);
    language->setFocus(Qt::TabFocusReason);
    language->openMenu();
    QVERIFY(language->isMenuOpen());
    // Signs in again with the same role while `current` is untouched, so the shell is told of a
    // session that says nothing new.
    session->signIn(QStringLiteral("USER"));
    settle();
    QVERIFY(language);
    QVERIFY(language->isMenuOpen());
    // An open QMenu is a window of its own, so it is found among the top-level widgets. Once it is
    // closed, focus must be back on the selector.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(t); menu && menu->isVisible())
            menu->close();
    QCOMPARE(QApplication::focusWidget(), language.data());

    // Only the name differs; id, email and role are the same. A check that compared just the id or
    // the role would miss this change and leave the old name in the header.
    current = makeUser("USER", {}, "Ana Lima");
    session->signIn(QStringLiteral("USER"));
    settle();
    QVERIFY(!language);
    QCOMPARE(layout->profileButton()->accessibleName(), QStringLiteral("Profile of Ana Lima"));
}

void TestAppLayout::builtOnceForItsWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    QTest::newRow("wide window") << 1280 << false;
    QTest::newRow("narrow window") << 600 << true;
}

// The router makes the shell before placing it in the window: made for that window from
// the start, its first show does not build the header and menus a second time.
void TestAppLayout::builtOnceForItsWindow()
{
    QFETCH(int, width);
    QFETCH(bool, narrow);
    // Doesn't use shellFor, because the shell is constructed by hand below and must be seen before
    // it has been shown or rebuilt.
    current = makeUser("USER", {}, "Ana Souza");
    session->signIn(QStringLiteral("USER"));
    nav->resize(width, 820);
    nav->show();
    settle();
    // The shell has no parent yet and takes its form from the navigator passed in. At a window
    // width of 600 it must already be narrow here, before any resize reaches it.
    auto *layout = new AppLayout(new QWidget, *nav);
    QCOMPARE(layout->isNarrow(), narrow);
    QPointer<LanguageSelector> language = layout->header()->findChild<LanguageSelector *>();
    QVERIFY(language);
    // setParent hides a widget, so an explicit show is needed after it. The geometry is set in
    // between, so the first show already has the window's size.
    layout->setParent(nav.get());
    layout->setGeometry(nav->rect());
    layout->show();
    settle();
    QCOMPARE(layout->isNarrow(), narrow);
    QVERIFY2(language, "the header was built again when the shell was first shown");
    // The navigator is the parent by now; deleting the shell here takes it out of the parent's
    // children, so it isn't deleted a second time in cleanup.
    delete layout;
}

void TestAppLayout::menuFollowsLanguage()
{
    AppLayout *layout = shellFor(makeUser("USER"), "/app/book");
    QVERIFY(layout);
    // The language changes after the shell was built, so the labels can be right only if rebuild
    // translates them again.
    L10n::setLanguage(QStringLiteral("pt"));
    layout->rebuild();
    settle();
    QStringList labels;
    for (auto *e : layout->sidebar()->findChildren<QAbstractButton *>("sideMenuItem"))
        labels << e->text();
    QCOMPARE(labels, (QStringList{"Agendar", "Meus agendamentos", "Suporte"}));
}

// All widths are below 768, so the bottom bar is the one shown. ADMIN gives nine entries and USER
// three, which covers both text sizes the bar uses.
void TestAppLayout::bottomBarLabelsKeepToOneLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::newRow("ta 767 light") << "ta" << "ADMIN" << 767 << false;
    QTest::newRow("ta 600 dark") << "ta" << "ADMIN" << 600 << true;
    QTest::newRow("ml 767 dark") << "ml" << "ADMIN" << 767 << true;
    QTest::newRow("ml 600 light") << "ml" << "ADMIN" << 600 << false;
    QTest::newRow("fr 600 light") << "fr" << "ADMIN" << 600 << false;
    QTest::newRow("pt 420 light") << "pt" << "ADMIN" << 420 << false;
    QTest::newRow("en 360 light") << "en" << "ADMIN" << 360 << false;
    QTest::newRow("ta 360 dark") << "ta" << "ADMIN" << 360 << true;
    QTest::newRow("ml 360 light") << "ml" << "ADMIN" << 360 << false;
    QTest::newRow("ta user 360 light") << "ta" << "USER" << 360 << false;
    QTest::newRow("ml user 360 dark") << "ml" << "USER" << 360 << true;
}

// Every bottom-bar entry shows its label on one line at the bar's size, semibold when
// active, so all entries read alike in every language: a translation wider than its
// entry ends in an ellipsis, and the whole label is still the accessible name and the
// tooltip.
void TestAppLayout::bottomBarLabelsKeepToOneLine()
{
    QFETCH(QString, language);
    QFETCH(QString, role);
    QFETCH(int, width);
    QFETCH(bool, dark);
    L10n::setLanguage(language);
    // The theme can only be toggled, so the current one is compared first; a blind toggle would
    // give the wrong theme whenever the right one was already set.
    if (ThemeProvider::instance().isDark() != dark)
        ThemeProvider::instance().toggleTheme();
    // Leaves the dark theme behind, also when a failed check returns early, so the next test
    // starts from a known theme.
    const auto restore = qScopeGuard([] {
        if (!ThemeProvider::instance().isDark())
            ThemeProvider::instance().toggleTheme();
    });
    AppLayout *layout = shellFor(makeUser(role, {"BUSINESS"}), "/app/my-bookings", width);
    QVERIFY(layout);
    // A picture for a look by eye when a folder is named.
    if (const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR"); !dir.isEmpty())
        nav->grab().save(QDir(dir).filePath(QStringLiteral("shell_menu_%1_%2_%3_%4.png")
                                                .arg(language, role.toLower())
                                                .arg(width)
                                                .arg(dark ? "dark" : "light")));
    QVERIFY(AppLayout::isNarrowWidth(width));
    const auto entries = layout->bottomBar()->findChildren<QAbstractButton *>("bottomNavItem");
    QVERIFY(entries.size() >= 3);
    // Above five entries the text is set at 11 px, otherwise at 12: an admin's nine entries use
    // 11, a user's three use 12.
    const int px = entries.size() > 5 ? 11 : 12;
    int active = 0;
    int cut = 0;
    for (QAbstractButton *entry : entries) {
        const QString label = entry->text();
        QCOMPARE(entry->accessibleName(), label);
        QCOMPARE(entry->height(), entries.first()->height());
        const QStringList lines = entry->property("labelLines").toStringList();
        QVERIFY2(lines.size() == 1, qPrintable(label + QStringLiteral(": ") + lines.join(u'|')));
        QCOMPARE(entry->property("labelPixelSize").toInt(), px);
        const bool isActive = entry->property("active").toBool();
        active += isActive;
        // The width has to be measured with the font the entry is drawn in. Semibold text is
        // usually wider, so measuring the active entry at normal weight could let an overflow
        // pass.
        const QFontMetrics fm(FittedText::font(px, isActive ? QFont::DemiBold : QFont::Normal));
        // The text may use the entry's width less 4 px; an entry 60 px wide leaves 56.
        const int room = entry->width() - 4;
        const QString line = lines.first();
        QVERIFY2(fm.horizontalAdvance(line) <= room,
                 qPrintable(QStringLiteral("%1 is %2 px wide in %3").arg(line).arg(fm.horizontalAdvance(line)).arg(room)));
        // The one line sits under the icon, inside the bar.
        QVERIFY2(fm.lineSpacing() <= entry->height() - 44, qPrintable(label));
        if (entry->property("labelWhole").toBool()) {
            // simplified() trims the label and folds runs of white space into one space, so a line
            // break inside a translation doesn't count as a difference.
            QCOMPARE(line, label.simplified());
            QVERIFY(entry->toolTip().isEmpty());
        } else {
            // Cut only when the whole label is too wide, and cut at its end.
            ++cut;
            QVERIFY(fm.horizontalAdvance(label.simplified()) > room);
            // The ellipsis is a single character, so chopping one off leaves the kept text, which
            // must be the start of the label: "Meus age…" gives "Meus age".
            QVERIFY2(line.endsWith(QChar(0x2026)), qPrintable(line));
            QVERIFY(label.simplified().startsWith(line.chopped(1)));
            QCOMPARE(entry->toolTip(), label);
        }
    }
    // /app/my-bookings is in both the ADMIN and the USER menu, so exactly one entry is highlighted
    // in every row.
    QCOMPARE(active, 1);
    // The long Tamil and Malayalam labels of the full menu are the ones that wrapped
    // onto a second line before.
    if ((language == QStringLiteral("ta") || language == QStringLiteral("ml")) && width <= 600)
        QVERIFY(cut > 0);
}

// All widths are 768 or more, so the side bar is shown, and each location is an entry of the row's
// role, so one entry is semibold. The two Tamil user rows measure "My Bookings" once active and
// once not.
void TestAppLayout::sideBarLabelsKeepToOneLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("width");
    QTest::newRow("ta user 1600") << "ta" << "USER" << "/app/my-bookings" << 1600;
    QTest::newRow("ta user 900") << "ta" << "USER" << "/app/book" << 900;
    QTest::newRow("ta admin 1280") << "ta" << "ADMIN" << "/app/my-bookings" << 1280;
    QTest::newRow("ml admin 1280") << "ml" << "ADMIN" << "/app/pending" << 1280;
    QTest::newRow("pt admin 768") << "pt" << "ADMIN" << "/app/my-bookings" << 768;
    QTest::newRow("fr manager 1280") << "fr" << "MANAGER" << "/app/dashboard" << 1280;
    QTest::newRow("en admin 1280") << "en" << "ADMIN" << "/app/audit" << 1280;
    QTest::newRow("pt user 1280, my bookings active") << "pt" << "USER" << "/app/my-bookings" << 1280;
    QTest::newRow("pt manager 1280") << "pt" << "MANAGER" << "/app/dashboard" << 1280;
}

// Every side-bar entry is one line at the entry's size, semibold when active, and the
// same height in every language: a translation longer than the bar ends in an
// ellipsis, and a screen reader still hears the whole label.
void TestAppLayout::sideBarLabelsKeepToOneLine()
{
    QFETCH(QString, language);
    QFETCH(QString, role);
    QFETCH(QString, location);
    QFETCH(int, width);
    L10n::setLanguage(language);
    AppLayout *layout = shellFor(makeUser(role, {"BUSINESS"}), location, width);
    QVERIFY(layout);
    const auto entries = layout->sidebar()->findChildren<QAbstractButton *>("sideMenuItem");
    QVERIFY(!entries.isEmpty());
    int active = 0;
    for (QAbstractButton *entry : entries) {
        const QString label = entry->text();
        QCOMPARE(entry->height(), AppLayout::kEntryHeight);
        QCOMPARE(entry->accessibleName(), label);
        // Expanded, the bar carries no tooltips.
        QVERIFY(entry->toolTip().isEmpty());
        const QStringList lines = entry->property("labelLines").toStringList();
        QVERIFY2(lines.size() == 1, qPrintable(label + QStringLiteral(": ") + lines.join(u'|')));
        // A label a little too wide is set smaller (not below 12 px) before anything is cut.
        const int px = entry->property("labelPixelSize").toInt();
        QVERIFY2(px >= 12 && px <= 14, qPrintable(label));
        const bool isActive = entry->property("active").toBool();
        active += isActive;
        const QFontMetrics fm(FittedText::font(px, isActive ? QFont::DemiBold : QFont::Normal));
        // The text may use the entry's width less 58 px.
        const int room = entry->width() - 58;
        const QString line = lines.first();
        QVERIFY2(fm.horizontalAdvance(line) <= room,
                 qPrintable(QStringLiteral("%1 is %2 px wide in %3").arg(line).arg(fm.horizontalAdvance(line)).arg(room)));
        if (entry->property("labelWhole").toBool()) {
            QCOMPARE(line, label.simplified());
            // A label may shrink only as far as it has to. One set at 13 px must have been too
            // wide at 14, and one at 12 too wide at 13.
            if (px < 14)
                QVERIFY(QFontMetrics(FittedText::font(px + 1, isActive ? QFont::DemiBold : QFont::Normal))
                            .horizontalAdvance(label.simplified())
                        > room);
        } else {
            // Cut only when the whole label is too wide even at 12 px, and cut at its end.
            QCOMPARE(px, 14);
            QVERIFY(QFontMetrics(FittedText::font(12, isActive ? QFont::DemiBold : QFont::Normal)).horizontalAdvance(label)
                    > room);
            QVERIFY2(line.endsWith(QChar(0x2026)), qPrintable(line));
            QVERIFY(label.startsWith(line.chopped(1)));
        }
    }
    QCOMPARE(active, 1);
    // Portuguese "Meus agendamentos", the active entry in its heavier weight, reads whole.
    if (language == QStringLiteral("pt") && width >= 1280) {
        // Applies to the Portuguese rows at 1280; the one at 768 is left out and may have
        // shortened labels.
        for (QAbstractButton *entry : entries)
            QVERIFY2(entry->property("labelWhole").toBool(), qPrintable(entry->property("labelLines").toStringList().join(u'|')));
    }
    // The long Tamil "My Bookings" is the case that wrapped before.
    if (language == QStringLiteral("ta") && role == QStringLiteral("USER")) {
        auto it = std::find_if(entries.begin(), entries.end(), [](QAbstractButton *e) {
            return e->property("path").toString() == QStringLiteral("/app/my-bookings");
        });
        // The entry must exist before the iterator is dereferenced below.
        QVERIFY(it != entries.end());
        // It no longer fits at the entry's size: it is set smaller or cut, on one line.
        QVERIFY(!(*it)->property("labelWhole").toBool() || (*it)->property("labelPixelSize").toInt() < 14);
    }
}

// The expected label is the same word whatever the language, so a translated role name fails the
// row.
void TestAppLayout::roleLabelIsTheRoleName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("label");
    QTest::newRow("en admin") << "en" << "ADMIN" << "Admin";
    QTest::newRow("ta support") << "ta" << "SUPPORT" << "Support";
    QTest::newRow("ta user") << "ta" << "USER" << "User";
    QTest::newRow("ml manager") << "ml" << "MANAGER" << "Manager";
    QTest::newRow("pt admin") << "pt" << "ADMIN" << "Admin";
    QTest::newRow("fr manager") << "fr" << "MANAGER" << "Manager";
}

// Under the name, the header shows the role by its own name in every language, as the
// role switcher in the profile panel does.
void TestAppLayout::roleLabelIsTheRoleName()
{
    QFETCH(QString, language);
    QFETCH(QString, role);
    QFETCH(QString, label);
    L10n::setLanguage(language);
    AppLayout *layout = shellFor(makeUser(role), "/app/support");
    QVERIFY(layout && layout->profileButton());
    QCOMPARE(layout->profileButton()->property("roleLabel").toString(), label);
    // The button still reads as whose profile it opens, in the user's language.
    QCOMPARE(layout->profileButton()->accessibleName(),
             L10n::trArgs(QStringLiteral("Profile of %s"), {QStringLiteral("Ana Souza")}));
    // The button must get at least the width it asks for, otherwise name and role would be
    // squeezed in languages with longer texts.
    QVERIFY(layout->profileButton()->width() >= layout->profileButton()->sizeHint().width());
}

// An empty role stands for nobody signed in, where each shortcut must be refused.
void TestAppLayout::shortcutsReachTheRouter_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("bound");
    QTest::newRow("admin") << "ADMIN" << true;
    QTest::newRow("signed out") << "" << false;
}

void TestAppLayout::shortcutsReachTheRouter()
{
    QFETCH(QString, role);
    QFETCH(bool, bound);
    if (!role.isEmpty())
        shellFor(makeUser(role), "/app/dashboard");
    // The layer does not know the router; it passes the location to this callback, which sends it
    // to the navigator.
    CamadaDeAtalhos layer(nav.get(), [this](const QString &l) { nav->go(l); });
    layer.setActiveRole(role);
    // Every navigating shortcut of the role lands the router on its page.
    int tried = 0;
    // With no role the admin's links are used, so the refused keys are real shortcuts and not an
    // empty list.
    for (const CommandLink &v : linksFor(role.isEmpty() ? "ADMIN" : role)) {
        if (v.shortcutAction != ShortcutAction::NavigateTo)
            continue;
        Qt::KeyboardModifiers mods;
        if (v.shortcutSpec.ctrl) mods |= Qt::ControlModifier;
        if (v.shortcutSpec.shift) mods |= Qt::ShiftModifier;
        if (v.shortcutSpec.alt) mods |= Qt::AltModifier;
        // The return value tells whether the key was taken. Signed out it must be false, so the
        // key stays free for others.
        QCOMPARE(layer.handleKey(v.shortcutSpec.keyCode, mods), bound);
        settle();
        // Drawer routes send their page home under the drawer.
        if (bound && v.routeKey != QLatin1String("/app/notifications"))
            QCOMPARE(Location::parse(nav->currentLocation()).path, Location::parse(v.routeKey).path);
        ++tried;
    }
    // Without this the test would pass having checked nothing if no link had a navigating
    // shortcut.
    QVERIFY(tried > 0);
    // Ctrl+K opens the palette on the navigator's overlay.
    QCOMPARE(layer.handleKey(Qt::Key_K, Qt::ControlModifier), bound);
    settle();
    // Checks both directions: the palette is there when the shortcuts are bound and absent when
    // they aren't.
    QCOMPARE(nav->overlayHost()->findChild<CommandPalette *>() != nullptr, bound);
}

// Generates main with a QApplication and runs the test slots. Tests defined below this line run
// too, because the class declaration already lists them.
QTEST_MAIN(TestAppLayout)
// The header's logo is the brand's mark: the white one in the dark theme, the black one
// in the light theme, at the height of the window's form.
void TestAppLayout::logoFollowsTheTheme_data()
{
    // Three rows cover both themes and both forms: the file depends on the theme, the height on
    // the width, with 700 falling below the 768 limit.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("height");
    QTest::newRow("dark, wide") << true << 1280 << "orvela-mark-w.svg" << 34;
    QTest::newRow("light, wide") << false << 1280 << "orvela-mark-b.svg" << 34;
    QTest::newRow("light, narrow") << false << 700 << "orvela-mark-b.svg" << 30;
}

void TestAppLayout::logoFollowsTheTheme()
{
    QFETCH(bool, dark);
    QFETCH(int, width);
    QFETCH(QString, file);
    QFETCH(int, height);
    if (ThemeProvider::instance().isDark() != dark)
        ThemeProvider::instance().toggleTheme();
    const auto restore = qScopeGuard([] {
        if (!ThemeProvider::instance().isDark())
            ThemeProvider::instance().toggleTheme();
    });
    AppLayout *layout = shellFor(makeUser("USER"), "/app/book", width);
    QVERIFY(layout);
    layout->rebuild();
    settle();
    auto *logo = layout->header()->findChild<QWidget *>("appLogo");
    QVERIFY(logo);
    QCOMPARE(logo->property("logoFile").toString(), file);
    QCOMPARE(logo->height(), height);
    // The property only holds a name; this proves that the picture is really in the application's
    // resources.
    QVERIFY(QFile::exists(QStringLiteral(":/assets/logos/") + file));
    // The mark is drawn: its ring in the theme's ink.
    const QImage shot = logo->grab().toImage();
    // Counts solid pixels in the expected ink. Lightness runs from 0 to 255, so above 230 is
    // nearly white and below 25 nearly black; softened edge pixels mostly fall in between and are
    // not counted.
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            ink += c.alpha() == 255 && (dark ? c.lightness() > 230 : c.lightness() < 25);
        }
    // Asks only for more than a few stray pixels, enough to tell a drawn mark from an empty
    // widget.
    QVERIFY(ink > 20);
}

// The header's avatar: a ring while the picture loads, the picture once it came, and the
// one initial of the name when it failed.
void TestAppLayout::avatarLoadsWithARingAndFailsToOneInitial_data()
{
    QTest::addColumn<bool>("arrives");
    QTest::newRow("picture arrives") << true;
    QTest::newRow("picture fails") << false;
}

void TestAppLayout::avatarLoadsWithARingAndFailsToOneInitial()
{
    QFETCH(bool, arrives);
    // A gate holds one waiter, and the header may start a load more than once: each load
    // waits at its own gate, so that none is left suspended when the test ends.
    std::vector<std::unique_ptr<WakeGate>> gates;
    // Once true, loads that start later return at once instead of waiting at a gate nobody will
    // wake.
    bool open = false;
    // The loader refers to this function's `gates` and `open`, and reads `arrives` from its own
    // captures after the wait. So the locals must outlive it, and the loader must stay in place
    // until the suspended loads have resumed.
    AvatarDoUsuario::setLoader([&gates, &open, arrives](const QUrl &,
                                                        const std::function<void()> &) -> QCoro::Task<QImage> {
        if (!open) {
            // Each gate is allocated on its own, so its address stays valid for the waiting load
            // when the vector grows.
            WakeGate *gate = gates.emplace_back(std::make_unique<WakeGate>()).get();
            co_await *gate;
        }
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // A null image is how the loader reports that the picture could not be fetched.
        co_return arrives ? picture : QImage();
    });
    // Declared after `gates` and `open`, so on any return it runs before they are destroyed and no
    // later load can reach them.
    const auto noLoader = qScopeGuard([] { AvatarDoUsuario::setLoader({}); });
    AppLayout *layout = shellFor(makeUser("USER", {}, "Ana Souza", "/uploads/ana.png"), "/app/book");
    QVERIFY(layout);
    QAbstractButton *button = layout->profileButton();
    // No gate has been woken yet, so the load is held and the ring state can be checked without
    // racing it.
    QVERIFY(button->property("avatarLoading").toBool());
    // A guarded pointer, because a failed load may delete the avatar widget; the failure branch
    // accepts either a deleted or a hidden one.
    QPointer<AvatarDoUsuario> avatar = button->findChild<AvatarDoUsuario *>("profileAvatar");
    QVERIFY(avatar);
    QVERIFY(!avatar->isVisible());
    QCOMPARE(button->property("initial").toString(), QStringLiteral("A"));
    // Must come before the gates are woken: a load started by a wake would otherwise wait at a new
    // gate, and adding that gate would change the vector while the loop walks through it.
    open = true;
    for (const auto &gate : gates)
        gate->wake();
    QTRY_VERIFY(!button->property("avatarLoading").toBool());
    settle();
    if (arrives) {
        // Visibility alone isn't enough here; the avatar must also report that it shows the image.
        QVERIFY(avatar && avatar->isVisible() && avatar->showingImage());
    } else {
        // Not the picture's two letters: the button's one initial.
        QVERIFY(!avatar || !avatar->isVisible());
        QCOMPARE(button->property("initial").toString(), QStringLiteral("A"));
    }
}

// A collapsed entry shows its label after 600 ms of rest, by its own timer.
void TestAppLayout::collapsedEntryShowsItsLabelAfterItsDelay()
{
    AppLayout *layout = shellFor(makeUser("ADMIN"), "/app/dashboard");
    QVERIFY(layout);
    // The label tooltip belongs to the collapsed form, as an expanded entry has none.
    layout->toggleCollapsed();
    settle();
    auto *entry = layout->sidebar()->findChild<QAbstractButton *>("sideMenuItem");
    QVERIFY(entry);
    QVERIFY(!entry->toolTip().isEmpty());
    auto *delay = entry->findChild<QTimer *>("sideMenuTipDelay");
    QVERIFY(delay);
    QCOMPARE(delay->interval(), 600);
    QTest::mouseMove(entry, entry->rect().center());
    // The enter event is built and sent directly, with its local, window and global positions, so
    // the test doesn't depend on the platform delivering a hover.
    QEnterEvent enter(entry->rect().center(), entry->mapTo(entry->window(), entry->rect().center()),
                      entry->mapToGlobal(entry->rect().center()));
    QApplication::sendEvent(entry, &enter);
    // The hover must have started the timer, and the tooltip comes only when it fires. The check
    // after it polls well beyond 600 ms, so it waits out the real delay.
    QVERIFY(delay->isActive());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), entry->toolTip());
    // Leaving has to take the tooltip away; the poll allows for it fading or closing a little
    // later.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(entry, &leave);
    QTRY_VERIFY(!QToolTip::isVisible());
}

#include "tst_app_layout.moc"

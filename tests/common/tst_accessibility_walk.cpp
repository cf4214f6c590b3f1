// What a screen reader lists on every screen and panel of every role: the real program
// (the signed-in shell included) against the stand-in's demo data, one row per screen.
// Every object the keyboard reaches must be named in words, with the role of what it
// is (a check box, a list item, a button), its state as a state, and a name that says
// which row it acts on when the same action repeats.
#include "bookings/review_standin.h"
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/accessibility_tree.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/standin_app.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/budget_panel.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/language_selector.h"
#include "widgets/common/toast_notification.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/watch/watch_device.h"
#include "widgets/watch/watch_pager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::runTask;

namespace {

// What a row does once its screen is shown: open a panel, a menu or a dialog over it.
// It returns the widget whose tree is judged (the window when null).
using Opener = std::function<QWidget *(QWidget *window, RootNavigator *nav)>;

// Several pages can hold a control of the same name, so hidden and disabled ones are passed over
// and the first usable one wins. Null means "not there yet" or "not there at all"; it is up to the
// caller to wait.
QWidget *visibleControl(QWidget *root, const QString &name)
{
    for (auto *w : root->findChildren<QWidget *>(name))
        if (w->isVisible() && w->isEnabled())
            return w;
    return nullptr;
}

// Waits (at most 5 s) until nothing under `root` shows a spinner: what loads has come.
void waitForContent(QWidget *root)
{
    // Searches the tree anew at each call, since loading adds and removes widgets. The spinners
    // are recognised by class name, and one that is hidden does not count.
    const auto loading = [root] {
        const auto all = root->findChildren<QWidget *>();
        return std::any_of(all.cbegin(), all.cend(), [](QWidget *w) {
            return w->isVisible() && (w->inherits("BusyRing") || w->inherits("Spinner"));
        });
    };
    // On a timeout the macro records the failure and leaves this function, not the caller. The
    // short wait after it lets the event loop handle what the arrived content has queued.
    QTRY_VERIFY_WITH_TIMEOUT(!loading(), 5000);
    QTest::qWait(50);
}

} // namespace

// Builds a small screen under `root` for the walk's own checks.
using Fixture = std::function<void(QWidget *root)>;

// Makes the two function types known to Qt's meta-type system, so that a test's data table can
// carry them as column values.
Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Fixture)

class TestAccessibilityWalk : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    // Held here as well as by the server, because `signInAs()` looks up the passwords in it.
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    // Not owned: the window's layout makes it a child of `window`, and it goes when `window` is
    // reset.
    RootView *view = nullptr;
    // The login of the running session, empty when signed out. `signInAs()` and `signOut()` keep
    // it in step with the app, and both rely on it to skip work.
    QString signedIn;

    void settle() { testsupport::waitUntilQuiet(fx->server(), 300); }

    // Brings the app to the session a row asks for. Rows in sequence with the same login share one
    // session; a change signs the former user out first. Going from "ueli.user" to an empty login
    // signs out and stops there.
    void signInAs(const QString &login)
    {
        if (login == signedIn)
            return;
        signOut();
        if (login.isEmpty())
            return;
        runTask(view->auth()->login(login, reviewtest::passwordOf(*service, login)));
        signedIn = login;
        settle();
    }

    // Returns early when nobody is signed in, so it can be called at any time. Overlays are closed
    // first, while the session they belong to still exists.
    void signOut()
    {
        if (signedIn.isEmpty())
            return;
        view->navigator()->closeAllOverlays();
        runTask(view->auth()->logout());
        signedIn.clear();
        settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each step is done when its loads are: nothing waits out an animation or a delay.
        testsupport::switchOffDelays();
        // Moves the standard paths to Qt's test locations, which keeps the run away from the files
        // of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        // Set before any screen is built, since the checks compare English text such as "Page 2
        // of".
        L10n::setLanguage(QStringLiteral("en"));
        // Replaces the toasts' scheduler with one that drops the callback, so no delayed work of a
        // toast runs in the middle of a later row.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        // From here on the order matters: credential store, server and handler are in place before
        // the root view is built, because that view starts on them.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        KeyboardAccess::install();
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        // Clears the stored session, so the first row begins signed out, as the empty `signedIn`
        // says.
        runTask(TokenStorage::instance().deleteSessionCookie());

        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new RootView(false);
        layout->addWidget(view);
        window->resize(1400, 900);
        window->show();
        // The navigator may not exist yet when the constructor returns. Every row goes through it,
        // so the tests wait for it here.
        QTRY_VERIFY(view->navigator());
    }

    // Takes things down in the reverse order of need: signing out uses the window and the server,
    // and the server stays until the detached tasks have ended.
    void cleanupTestCase()
    {
        signOut();
        // The handler is static and would outlive the window, so it is cleared before the window
        // goes.
        ApiService::sessionExpiredHandler = nullptr;
        window.reset();
        // A detached task may still be using the server; `fx` is released after the count has
        // reached zero.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
    }

    // Runs after every row, also after one that failed, so that a row finds the usual window size
    // and nothing open. The narrow row, for example, leaves the window 480 wide.
    void cleanup()
    {
        window->resize(1400, 900);
        // A menu is a top-level window of its own. Closing the navigator's overlays is not relied
        // on to reach it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
                menu->close();
        if (view && view->navigator())
            view->navigator()->closeAllOverlays();
    }

    // The walk's own checks: each fault is caught and said, and a screen that reads
    // well passes.
    void checkerCatchesFaults_data()
    {
        QTest::addColumn<Fixture>("build");
        // A piece of the message that every reported problem must contain. Empty means that no
        // problem may be reported.
        QTest::addColumn<QString>("caught");
        // Needs a parent that already has a layout. It returns the button so that a row can go on
        // to change it.
        const auto button = [](QWidget *parent, const QString &name) {
            auto *b = new QPushButton(parent);
            b->setAccessibleName(name);
            parent->layout()->addWidget(b);
            return b;
        };
        // The lambdas are captured by value here and in the rows below: the fixtures run after
        // this function has returned, when a reference to its locals would dangle.
        const auto row = [button](QWidget *root, const QString &rowName, const QString &action) {
            auto *r = new QWidget(root);
            r->setAccessibleName(rowName);
            new QHBoxLayout(r);
            button(r, action);
            root->layout()->addWidget(r);
        };
        QTest::newRow("no name") << Fixture([](QWidget *root) {
            // Reachable by keyboard but without text, name or tooltip, so there is nothing a
            // reader could say.
            auto *b = new QToolButton(root);
            b->setFocusPolicy(Qt::StrongFocus);
            root->layout()->addWidget(b);
        }) << "not named in words";
        // None of these names is empty, so a check for missing names alone would let them pass.
        // They have to be told apart from words.
        const std::pair<const char *, QString> badNames[] = {
            {"an icon's name", QStringLiteral("chevron_right")}, {"a time picker's digits", QStringLiteral("09")},
            {"an ellipsis", QStringLiteral("…")},                {"an icon glyph", QString(QChar(0xE5CC))},
            {"an object name", QStringLiteral("saveChanges")},
        };
        // Each entry becomes a row of its own, such as "named by an ellipsis", so a failure says
        // which kind of name slipped through.
        for (const auto &[what, name] : badNames)
            QTest::addRow("named by %s", what) << Fixture([button, name](QWidget *root) {
                button(root, name);
            }) << "not named in words";
        QTest::newRow("a label named by an icon's glyph") << Fixture([](QWidget *root) {
            // A label takes no keyboard focus, yet a reader still lists it by its text. The
            // sentence beside it is plain words and must not be reported, since any second message
            // would miss the expected phrase.
            auto *icon = new QLabel(QStringLiteral("error_outline"), root);
            root->layout()->addWidget(icon);
            auto *text = new QLabel(QStringLiteral("Couldn't reach the server."), root);
            root->layout()->addWidget(text);
        }) << "an icon's glyph name";
        QTest::newRow("a sign read as a symbol") << Fixture([button](QWidget *root) {
            button(root, QStringLiteral("Acme, Mar 7 • 09:30"));
        }) << "read out as a symbol";
        QTest::newRow("state in the description") << Fixture([button](QWidget *root) {
            // The name is fine, but the state is told as text and not through the checked state of
            // the accessibility interface.
            button(root, QStringLiteral("Rehearsed end to end"))->setAccessibleDescription(QStringLiteral("Checked"));
        }) << "state in the description";
        QTest::newRow("open section told in words") << Fixture([button](QWidget *root) {
            // Here the state word sits on a plain container, not on the control, so descriptions
            // must be looked at beyond what takes the focus.
            auto *section = new QWidget(root);
            section->setAccessibleDescription(QStringLiteral("expanded"));
            root->layout()->addWidget(section);
            button(root, QStringLiteral("Account"));
        }) << "state in the description";
        QTest::newRow("a card read as a container") << Fixture([](QWidget *root) {
            auto *card = new QWidget(root);
            // Named in words and activatable, so the role alone is left to complain about.
            KeyboardAccess::makeActivatable(card, [] {}, QAccessible::Client);
            card->setAccessibleName(QStringLiteral("Conference Room"));
            root->layout()->addWidget(card);
        }) << "read as a container";
        QTest::newRow("the same action in rows without names") << Fixture([row](QWidget *root) {
            // Each "Edit" is well named on its own. The fault appears when the two are compared,
            // as neither row has a name to tell them apart; the row that reads well repeats "Edit"
            // inside named rows.
            row(root, QString(), QStringLiteral("Edit"));
            row(root, QString(), QStringLiteral("Edit"));
        }) << "repeated 2 times";
        QTest::newRow("rows of a list that are buttons") << Fixture([button](QWidget *root) {
            auto *list = new QWidget(root);
            list->setAccessibleName(QStringLiteral("Bookings"));
            new QVBoxLayout(list);
            // Once the container says it is a list, a reader expects list items in it. The two
            // buttons keep their own role, which is the fault.
            KeyboardAccess::setAccessibleRole(list, QAccessible::List);
            button(list, QStringLiteral("Lakeside Bank"));
            button(list, QStringLiteral("Globex Energy"));
            root->layout()->addWidget(list);
        }) << "not list items";
        QTest::newRow("one of a group read as a check box") << Fixture([button](QWidget *root) {
            // A button group is exclusive by default, so its members are one choice among several.
            // Checkable buttons alone would be announced as independent check boxes.
            auto *group = new QButtonGroup(root);
            for (const QString &room : {QStringLiteral("No room"), QStringLiteral("Agile Space")}) {
                QPushButton *b = button(root, room);
                b->setCheckable(true);
                group->addButton(b);
            }
            group->buttons().first()->setChecked(true);
        }) << "read as a check box";
        QTest::newRow("a choice with no value") << Fixture([](QWidget *root) {
            auto *combo = new QComboBox(root);
            combo->setAccessibleName(QStringLiteral("Action"));
            combo->addItems({QStringLiteral("All"), QStringLiteral("Create")});
            // Index -1 leaves the box without a current entry: it has a name, but no value to read
            // after it.
            combo->setCurrentIndex(-1);
            root->layout()->addWidget(combo);
        }) << "does not say its value";
        QTest::newRow("a button on a scroll area, beside its viewport") << Fixture([](QWidget *root) {
            auto *area = new QScrollArea(root);
            area->setAccessibleName(QStringLiteral("Booking"));
            root->layout()->addWidget(area);
            // The parent is the scroll area itself and not its viewport. The button is visible and
            // takes the focus, but the expected message says that the accessible tree misses it.
            auto *close = new QPushButton(QStringLiteral("Close"), area);
            close->setGeometry(0, 0, 80, 30);
        }) << "the tree does not list it";
        // The counterpart of the faults above, using the same building blocks in a form that
        // passes. It guards against a checker that complains about everything.
        QTest::newRow("reads well") << Fixture([row, button](QWidget *root) {
            row(root, QStringLiteral("Ana Souza"), QStringLiteral("Edit"));
            row(root, QStringLiteral("Lena Ford"), QStringLiteral("Edit"));
            auto *list = new QWidget(root);
            list->setAccessibleName(QStringLiteral("Bookings"));
            new QVBoxLayout(list);
            KeyboardAccess::setAccessibleRole(list, QAccessible::List);
            for (const QString &name : {QStringLiteral("Lakeside Bank"), QStringLiteral("Globex Energy")}) {
                auto *card = new QWidget(list);
                card->setAccessibleName(name);
                // The list item role on each card is what sets this list apart from the faulty one
                // with buttons.
                KeyboardAccess::makeActivatable(card, [] {}, QAccessible::ListItem);
                list->layout()->addWidget(card);
            }
            root->layout()->addWidget(list);
            auto *tick = new QCheckBox(QStringLiteral("Rehearsed end to end"), root);
            // The state comes from the check box itself, with no word for it in the description.
            tick->setChecked(true);
            root->layout()->addWidget(tick);
            auto *combo = new QComboBox(root);
            combo->setAccessibleName(QStringLiteral("Priority"));
            combo->addItems({QStringLiteral("Medium"), QStringLiteral("High")});
            root->layout()->addWidget(combo);
            auto *count = new QSpinBox(root);
            count->setAccessibleName(QStringLiteral("Guests"));
            root->layout()->addWidget(count);
            auto *area = new QScrollArea(root);
            area->setAccessibleName(QStringLiteral("Booking"));
            root->layout()->addWidget(area);
            // Same button, same place as in the faulty row, but as a child of the viewport.
            auto *close = new QPushButton(QStringLiteral("Close"), area->viewport());
            close->setGeometry(0, 0, 80, 30);
            button(root, QStringLiteral("Save"));
            // Icons beside words: hidden from the reader, whichever way they were made
            // (a glyph in the icon font, a picture, a glyph given its text and its name
            // before its font).
            root->layout()->addWidget(Icon::glyphLabel(QStringLiteral("badge"), 20, root));
            root->layout()->addWidget(Icon::label(QStringLiteral("history"), 20, Qt::white, root));
            // Text and name are set while the label still has an ordinary font, and the icon font
            // comes last. Hiding it from the reader must work in that order too.
            auto *late = new QLabel(QStringLiteral("celebration"), root);
            late->setAccessibleName(late->text());
            late->setFont(Icon::font(28));
            root->layout()->addWidget(late);
            // Ordinary text that begins with a single letter and holds no icon name: it must not
            // be mistaken for one.
            root->layout()->addWidget(new QLabel(QStringLiteral("A new version is available"), root));
        }) << QString();
    }

    // Puts one fixture on a small screen and runs on it the same checker as the walk over the real
    // screens. The layout has to exist before `build`, since the fixtures add to it. The root
    // lives on the stack and takes its children with it.
    void checkerCatchesFaults()
    {
        QFETCH(Fixture, build);
        QFETCH(QString, caught);
        QWidget root;
        root.setAccessibleName(QStringLiteral("Screen"));
        new QVBoxLayout(&root);
        build(&root);
        // Shown before the check, because widgets that are not visible are not what a reader would
        // list.
        root.show();
        const QStringList problems = testsupport::accessibilityProblems(&root);
        if (caught.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        } else {
            // Without this the loop would pass on an empty list. Together the two checks ask that
            // the fault is found and that nothing else is reported beside it.
            QVERIFY(!problems.isEmpty());
            for (const QString &problem : problems)
                QVERIFY2(problem.contains(caught), qPrintable(problem));
        }
    }

    void screensAreNamedInWords_data()
    {
        // The login a row needs; empty stands for signed out. Rows of the same login stand
        // together as far as possible, which saves signing in again for each.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("route");
        QTest::addColumn<Opener>("open");
        // An empty function: the test skips the opening step and judges the window as the route
        // left it.
        const Opener none;
        // Presses each named control in turn (the first one shown), as its press action
        // would, waiting for what it opens.
        const auto click = [](const QStringList &names) {
            // The names are copied into the opener, which runs long after this call. It returns
            // the window, so what was opened is judged together with the screen behind it; null
            // says that a step could not be done.
            return Opener([names](QWidget *w, RootNavigator *) -> QWidget * {
                for (const QString &name : names) {
                    QWidget *control = visibleControl(w, name);
                    // Tries again up to 100 times at 50 ms, about 5 s for each control, since a
                    // control can arrive with its data or out of the panel opened before it.
                    for (int i = 0; !control && i < 100; ++i) {
                        QTest::qWait(50);
                        control = visibleControl(w, name);
                    }
                    if (!control)
                        return nullptr;
                    // A control that offers no press action makes the row fail, even if a mouse
                    // click would work on it.
                    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
                    if (!iface || !iface->actionInterface())
                        return nullptr;
                    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    // The next name may belong to what this press has opened, so its content is
                    // waited for before the search goes on.
                    waitForContent(w);
                }
                return w;
            });
        };

        // Signed out: sign-in, the access request, the guest pages.
        QTest::newRow("sign-in") << QString() << "/login" << none;
        QTest::newRow("request access") << QString() << "/request-access" << none;
        QTest::newRow("request access, user help") << QString() << "/request-access"
                                                   << click({QStringLiteral("usernameHelpLink")});
        QTest::newRow("event invitation") << QString() << "/e/ORV-DEMO-DAY" << none;
        QTest::newRow("badge") << QString() << "/b/a-6" << none;
        // The same badge route as the row before, judged once more after the consent control has
        // been pressed.
        QTest::newRow("badge, after consent") << QString() << "/b/a-6" << click({QStringLiteral("imageRightsAccept")});
        QTest::newRow("attendee page") << QString() << "/attendee/a-7" << none;
        QTest::newRow("intro film") << QString() << "/intro" << none;
        QTest::newRow("watch sign-in") << QString() << "/watch/entrar" << none;

        // Signed in, before the app: a turned-down request, a password to set.
        QTest::newRow("pending approval") << "rita.rejected" << "/pending-approval" << none;
        QTest::newRow("password change") << "carla.change" << "/change-password" << none;

        // The user (host).
        QTest::newRow("user: book") << "ueli.user" << "/app/book" << none;
        QTest::newRow("user: calendar") << "ueli.user" << "/app/book/engagement" << none;
        QTest::newRow("user: rooms") << "ueli.user" << "/app/book/rooms" << none;
        QTest::newRow("user: my bookings") << "ueli.user" << "/app/my-bookings" << none;
        QTest::newRow("user: booking details") << "ueli.user" << "/app/booking/b-created" << none;
        QTest::newRow("manager: badges") << "marco.manager" << "/app/booking/b-approved/badges" << none;
        QTest::newRow("user: event request") << "ueli.user" << "/app/book" << click({QStringLiteral("bookCardEvent")});
        // The window is resized after the route has loaded, so the row covers the change to the
        // narrow layout as well; `cleanup()` restores the size.
        QTest::newRow("user: narrow window") << "ueli.user" << "/app/my-bookings"
                                             << Opener([](QWidget *w, RootNavigator *) -> QWidget * {
                                                    w->resize(480, 900);
                                                    return w;
                                                });
        QTest::newRow("user: notifications") << "ueli.user" << "/app/notifications" << none;
        QTest::newRow("user: support") << "ueli.user" << "/app/support" << none;
        QTest::newRow("user: new ticket") << "ueli.user" << "/app/support/create" << none;
        QTest::newRow("user: ticket chat") << "ueli.user" << "/app/support/t-1" << none;
        QTest::newRow("user: room's day") << "ueli.user" << "/app/book/rooms"
                                          << click({QStringLiteral("roomCard_BRIEFING_ROOM")});
        QTest::newRow("user: room booking") << "ueli.user" << "/app/book/rooms"
                                            << click({QStringLiteral("roomCard_BRIEFING_ROOM"), QStringLiteral("bookRoom")});
        // Three presses, each on something the one before has brought up: the room's card, the
        // booking button, then the start time.
        QTest::newRow("user: room booking's time picker")
            << "ueli.user" << "/app/book/rooms"
            << click({QStringLiteral("roomCard_BRIEFING_ROOM"), QStringLiteral("bookRoom"), QStringLiteral("startTime")});
        QTest::newRow("user: engagement request") << "ueli.user" << "/app/book"
                                                  << click({QStringLiteral("bookCardEngagement")});
        QTest::newRow("user: a ticket from the list") << "ueli.user" << "/app/support"
                                                      << click({QStringLiteral("ticketRow_t-3")});
        QTest::newRow("user: profile, notifications") << "ueli.user" << "/app/book"
                                                      << click({QStringLiteral("profileButton"),
                                                                QStringLiteral("profileNotificationsHeader")});
        QTest::newRow("user: profile, security") << "ueli.user" << "/app/book"
                                                 << click({QStringLiteral("profileButton"),
                                                           QStringLiteral("profileSecurityHeader")});
        QTest::newRow("user: a booking after its day") << "ueli.user" << "/app/booking/b-feedback-done" << none;
        QTest::newRow("several roles: profile") << "mira.multi" << "/app/book" << click({QStringLiteral("profileButton")});
        QTest::newRow("user: profile") << "ueli.user" << "/app/book" << click({QStringLiteral("profileButton")});
        QTest::newRow("user: command palette") << "ueli.user" << "/app/book"
                                               << Opener([](QWidget *w, RootNavigator *) -> QWidget * {
                                                      // The shortcut goes to the widget with the focus, as
                                                      // a real key press would, or to the window when
                                                      // nothing in it has the focus.
                                                      QTest::keyClick(w->focusWidget() ? w->focusWidget() : w,
                                                                      Qt::Key_K, Qt::ControlModifier);
                                                      return w;
                                                  });
        QTest::newRow("user: language menu") << "ueli.user" << "/app/book"
                                             << Opener([](QWidget *w, RootNavigator *) -> QWidget * {
                                                    // More than one page may hold a selector; the last
                                                    // visible one is taken, and with none shown the row
                                                    // fails.
                                                    LanguageSelector *s = nullptr;
                                                    for (auto *shown : w->findChildren<LanguageSelector *>())
                                                        if (shown->isVisible())
                                                            s = shown;
                                                    if (!s)
                                                        return nullptr;
                                                    s->openMenu();
                                                    // The menu is not a child of the window, so it is
                                                    // searched for among the top-level widgets. It is
                                                    // returned itself, and its tree is judged in place
                                                    // of the window's.
                                                    for (QWidget *t : QApplication::topLevelWidgets())
                                                        if (auto *m = qobject_cast<QMenu *>(t); m && m->isVisible())
                                                            return m;
                                                    return nullptr;
                                                });

        // The manager and the area approvers.
        QTest::newRow("manager: approvals") << "marco.manager" << "/app/pending" << none;
        QTest::newRow("manager: approval of a booking") << "marco.manager" << "/app/pending?bookingId=b-review" << none;
        QTest::newRow("manager: my area") << "marco.manager" << "/app/my-area" << none;
        QTest::newRow("manager: agenda") << "marco.manager" << "/app/agenda" << none;
        QTest::newRow("manager: invitations") << "marco.manager" << "/app/invitations" << none;
        QTest::newRow("manager: new invitation") << "marco.manager" << "/app/invitations"
                                                 << click({QStringLiteral("newInvitationButton")});
        QTest::newRow("manager: dashboard") << "marco.manager" << "/app/dashboard" << none;
        QTest::newRow("manager: dashboard advanced") << "marco.manager" << "/app/dashboard"
                                                     << click({QStringLiteral("dashboardTabAdvanced")});
        QTest::newRow("approver: my area") << "tiago.tech" << "/app/my-area" << none;
        QTest::newRow("approver: area sign-off") << "tiago.tech" << "/app/my-area"
                                                 << Opener([](QWidget *w, RootNavigator *nav) -> QWidget * {
                                                        // Started as a detached task, so the opener can
                                                        // return while the panel is still open.
                                                        // `cleanupTestCase()` waits for such tasks to end.
                                                        AppStart::runDetached(showAreaApprovalPanel(
                                                            nav->currentPage(), AreaAprovacao::techDesign,
                                                            QStringLiteral("b-review"), {}, QStringLiteral("Sign-off"),
                                                            QString()));
                                                        return w;
                                                    });
        QTest::newRow("approver: sign-off from the queue") << "tiago.tech" << "/app/my-area"
                                                           << click({QStringLiteral("areaQueueRow_TECH_DESIGN")});
        QTest::newRow("approver: budget") << "tiago.tech" << "/app/my-area"
                                          << Opener([](QWidget *, RootNavigator *nav) -> QWidget * {
                                                 // The panel is made directly and not through a
                                                 // press, then judged alone. The current page is its
                                                 // parent and owns it; the size is given by hand
                                                 // because no layout places it.
                                                 auto *p = new BudgetPanel(QStringLiteral("b-review"), QStringLiteral("TECH_DESIGN"), nav->currentPage());
                                                 p->resize(560, 900);
                                                 p->show();
                                                 return p;
                                             });
        QTest::newRow("approver: agenda block's time picker") << "tiago.tech" << "/app/my-area"
                                                << Opener([](QWidget *w, RootNavigator *nav) -> QWidget * {
                                                       auto *p = new AgendaBuilder(QStringLiteral("b-review"), true, nav->currentPage());
                                                       p->resize(560, 900);
                                                       p->show();
                                                       // The add button is looked for once, without trying
                                                       // again, so the builder's data has to be there
                                                       // first.
                                                       waitForContent(p);
                                                       auto *add = p->findChild<QAbstractButton *>(QStringLiteral("agendaAdd"));
                                                       if (!add)
                                                           return nullptr;
                                                       add->click();
                                                       waitForContent(w);
                                                       // The start time's picker over the block's dialog.
                                                       QWidget *start = visibleControl(w, QStringLiteral("agendaStart"));
                                                       // Looked for under the whole window and not under
                                                       // `p`, as the dialog need not be a child of the
                                                       // builder.
                                                       if (!start)
                                                           return nullptr;
                                                       // The cast is unchecked: it relies on the control
                                                       // named `agendaStart` being a button.
                                                       static_cast<QAbstractButton *>(start)->click();
                                                       return w;
                                                   });
        QTest::newRow("approver: agenda builder") << "tiago.tech" << "/app/my-area"
                                                  << Opener([](QWidget *, RootNavigator *nav) -> QWidget * {
                                                         // The builder itself is returned here, whereas the
                                                         // row before judges the window with the dialog and
                                                         // the picker over it.
                                                         auto *p = new AgendaBuilder(QStringLiteral("b-review"), true, nav->currentPage());
                                                         p->resize(560, 900);
                                                         p->show();
                                                         return p;
                                                     });

        // The administrator.
        QTest::newRow("admin: users") << "ana.admin" << "/app/users" << none;
        QTest::newRow("admin: roles of a user") << "ana.admin" << "/app/users"
                                                << click({QStringLiteral("manageRolesButton")});
        QTest::newRow("admin: areas of a user") << "ana.admin" << "/app/users"
                                                << click({QStringLiteral("manageAreasButton")});
        QTest::newRow("admin: new user") << "ana.admin" << "/app/users" << click({QStringLiteral("newUserButton")});
        QTest::newRow("admin: audit") << "ana.admin" << "/app/audit" << none;
        QTest::newRow("admin: support") << "ana.admin" << "/app/support" << none;
        QTest::newRow("admin: ticket chat") << "ana.admin" << "/app/support/t-2" << none;
        QTest::newRow("admin: booking details") << "ana.admin" << "/app/booking/b-review" << none;

        // The kiosk account's screens and the watch preview.
        QTest::newRow("wall TV") << "kiosk.lobby" << "/tv" << none;
        QTest::newRow("kiosk") << "kiosk.lobby" << "/kiosk" << none;
        QTest::newRow("kiosk room") << "kiosk.lobby" << "/kiosk/conference_room" << none;
        QTest::newRow("kiosk room from its card") << "kiosk.lobby" << "/kiosk"
                                                  << click({QStringLiteral("kioskRoomCard_BRIEFING_ROOM")});
        // Every face of the watch, turned by the arrow keys as a user turns them.
        for (int page = 0; page < 5; ++page)
            QTest::addRow("watch, face %d", page + 1)
                << "marco.manager" << "/watch" << Opener([page](QWidget *w, RootNavigator *) -> QWidget * {
                       // The watch app lives in the device's scene, not among the window's children.
                       auto *device = w->findChild<WatchDevice *>();
                       QWidget *pager = device && device->child()
                                            ? device->child()->findChild<QWidget *>(QStringLiteral("watchPager"))
                                            : nullptr;
                       if (!pager)
                           return nullptr;
                       QWidget *dots = device->child()->findChild<QWidget *>(QStringLiteral("watchPageDots"));
                       auto *pages = qobject_cast<WatchPages *>(pager);
                       // Goes one face at a time. For page 2 it presses Right twice, waiting first
                       // for "Page 2 of" at position 1, then for "Page 3 of" at position 2.
                       for (int i = 0; i < page; ++i) {
                           QTest::keyClick(pager, Qt::Key_Right);
                           // The turn is over when the pager rests on the next face (the
                           // dots change half way, while both faces still show).
                           const QString shown = QStringLiteral("Page %1 of").arg(i + 2);
                           // Both signs are needed: the spoken page text can change before the
                           // movement ends, and the position tells that the pager has come to
                           // rest. A turn that takes longer than 3 s fails the row.
                           const bool turned = QTest::qWaitFor([&] {
                               return dots && dots->accessibleName().startsWith(shown) && pages
                                      && pages->position() == i + 1;
                           }, 3000);
                           if (!turned)
                               return nullptr;
                       }
                       // Asked again at the end because the loop does not run for the first face,
                       // which would otherwise go unchecked.
                       return dots && dots->accessibleName().startsWith(QStringLiteral("Page %1 of").arg(page + 1))
                                  && pages && pages->position() == page
                              ? w
                              : nullptr;
                   });

        QTest::newRow("media viewer") << "ueli.user" << "/app/support/t-1"
                                      << Opener([](QWidget *w, RootNavigator *) -> QWidget * {
                                             // A child of the window that fills it by hand, as no
                                             // layout places it. The viewer is returned, so the
                                             // chat behind it is not judged with it.
                                             auto *v = new MediaFullscreenViewer(QStringLiteral("http://127.0.0.2:1/d.png"),
                                                                                 QStringLiteral("Floor plan.png"),
                                                                                 QStringLiteral("image/png"), w);
                                             v->setGeometry(w->rect());
                                             v->show();
                                             return v;
                                         });
    }

    // One row from start to end: session, route, loads, opener if there is one, then the checker.
    // Waiting for the server comes before waiting for the spinners, so that a request just sent is
    // not taken for a finished screen.
    void screensAreNamedInWords()
    {
        QFETCH(QString, login);
        QFETCH(QString, route);
        QFETCH(Opener, open);
        signInAs(login);
        view->navigator()->go(route);
        settle();
        waitForContent(window.get());
        // What was opened can be deleted while the test waits. The guarded pointer then turns
        // null, and the checks below report it instead of using a dead widget.
        QPointer<QWidget> judged = window.get();
        if (open) {
            judged = open(window.get(), view->navigator());
            QVERIFY2(judged, "nothing opened");
            // Two waits with a check after each: the first for the requests of what opened, the
            // second for its spinners. A panel that disappears during either one is named as the
            // cause.
            settle();
            QVERIFY2(judged, "what opened closed by itself");
            waitForContent(judged);
            QVERIFY2(judged, "what opened closed by itself");
        }
        // The tree as a screen reader lists it, for a person looking at one screen.
        if (qEnvironmentVariableIsSet("ORVELA_TREE_DUMP"))
            qInfo().noquote() << testsupport::accessibilityTree(judged).join(u'\n');
        // The problems are joined into one message, so a failing row lists all that was found on
        // that screen at once.
        const QStringList problems = testsupport::accessibilityProblems(judged);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TestAccessibilityWalk)
#include "tst_accessibility_walk.moc"

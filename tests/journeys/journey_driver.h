#pragma once

// The whole program as the host's main starts it (the start-up steps, the root view with
// its router, navigator, drawers and builders) against the stand-in service, driven the
// way a person drives it: clicks on named controls or the keyboard alone, and reading
// what the accessibility interface says. A journey test inherits it (after QObject),
// starts the program once and walks one role's day through it.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "providers/start_up_prefs.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "support/accessibility_tree.h"
#include "support/fake_credential_store.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

// A step that failed inside a helper ends the journey there: what follows would only
// fail for the same reason.
#define JOURNEY_STOP_ON_FAILURE()                                                                  \
    do {                                                                                           \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

namespace journeys {

// How the person drives the program.
enum class Input { mouse, keys };

class JourneyProgram
{
protected:
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    Input input = Input::mouse;

    bool byKeys() const { return input == Input::keys; }

    // What main does: the host window, then every start-up step ending with the root
    // view inside it. The intro has been seen (it plays for a new version only), and
    // the session's secrets live in memory.
    void startProgram()
    {
        QStandardPaths::setTestModeEnabled(true);
        KeyboardAccess::install();
        // Toasts stay until the journey has read them.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        auto prefs = std::make_shared<InMemoryStartUpPrefs>();
        StartUpPrefs::setInstance(prefs);
        StartUp::marcarIntroVista(AppStart::versaoInstalada(), *prefs);
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        DrawerService::instance().reset();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));

        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("hostWindow"));
        AppStart::runDetached(StartUp::run(window.get()));
        QTRY_VERIFY(view() && view()->navigator());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        toSignInPage();
    }

    // From the welcome pages (shown to a signed-out window) on to the sign-in page, as
    // a person who skips them does.
    void toSignInPage()
    {
        QTRY_VERIFY_WITH_TIMEOUT(nav() && !view()->auth()->currentUser()
                                     && (nav()->currentLocation().startsWith(QLatin1String("/intro"))
                                         || nav()->currentLocation().startsWith(QLatin1String("/login"))),
                                 8000);
        if (nav()->currentLocation().startsWith(QLatin1String("/intro")))
            use(QStringLiteral("introSkipButton"));
        QVERIFY(waitForRoute(QStringLiteral("/login")));
    }

    void stopProgram()
    {
        if (view() && view()->auth()->currentUser())
            testsupport::runTask(view()->auth()->logout());
        ApiService::sessionExpiredHandler = nullptr;
        window.reset();
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
        service.reset();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
    }

    RootView *view() const { return window ? window->findChild<RootView *>() : nullptr; }
    RootNavigator *nav() const { return view() ? view()->navigator() : nullptr; }

    // Waits until the program has sent the service nothing for a moment.
    void settle(int quietMs = 250) const { testsupport::waitUntilQuiet(fx->server(), quietMs); }

    // Waits until the router shows a page whose path starts with `prefix`.
    bool waitForRoute(const QString &prefix, int timeoutMs = 8000)
    {
        bool reached = false;
        [&] {
            QTRY_VERIFY2_WITH_TIMEOUT(nav() && nav()->currentLocation().startsWith(prefix),
                                      qPrintable(QStringLiteral("at ") + (nav() ? nav()->currentLocation() : QString())
                                                 + QStringLiteral(", waiting for ") + prefix),
                                      timeoutMs);
            reached = true;
        }();
        return reached;
    }

    // A text as the program shows it in the language in force.
    static QString tr(const char *english) { return L10n::tr(QString::fromUtf8(english)); }

    // The last shown widget named `objectName` (and spoken as `accessibleName`, when
    // given) in the window, open panels and overlays included.
    QWidget *named(const QString &objectName, const QString &accessibleName = {}, QWidget *within = nullptr) const
    {
        QWidget *root = within ? within : window.get();
        const auto all = root->findChildren<QWidget *>(objectName);
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all[i]->isVisible() && (accessibleName.isEmpty() || all[i]->accessibleName() == accessibleName))
                return all[i];
        return nullptr;
    }

    // Waits for the control and uses it as the person does: a click, or the keyboard
    // brought to it by Tab and `key`.
    QWidget *use(const QString &objectName, const QString &accessibleName = {}, QWidget *within = nullptr,
                 int key = Qt::Key_Space)
    {
        QWidget *w = nullptr;
        [&] {
            QTRY_VERIFY2((w = named(objectName, accessibleName, within)) && w->isEnabled(),
                         qPrintable(QStringLiteral("no usable ") + objectName + QStringLiteral(" '") + accessibleName
                                    + QStringLiteral("' at ") + nav()->currentLocation()));
        }();
        if (!w)
            return nullptr;
        if (byKeys()) {
            QWidget *reached = testsupport::tabTo(objectName, within, accessibleName);
            if (!reached)
                reached = testsupport::tabTo(objectName, within, accessibleName, true);
            if (!reached) {
                [&] {
                    QFAIL(qPrintable(QStringLiteral("Tab does not reach ") + objectName + QStringLiteral(" '")
                                     + accessibleName + QStringLiteral("'; focus on ")
                                     + testsupport::focusDescription()));
                }();
                return nullptr;
            }
            testsupport::press(key);
            return reached;
        }
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return w;
    }

    // Puts `text` into the field, clicked into or reached by Tab, as typed keys.
    void fill(const QString &objectName, const QString &text, const QString &accessibleName = {},
              QWidget *within = nullptr)
    {
        QWidget *w = nullptr;
        [&] { QTRY_VERIFY2((w = named(objectName, accessibleName, within)), qPrintable(objectName)); }();
        if (!w)
            return;
        // The offscreen platform can leave the window inactive after a pop-up closes,
        // where a desktop's window manager hands activation back.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        }
        if (byKeys()) {
            QVERIFY2(testsupport::tabTo(objectName, within, accessibleName)
                         || testsupport::tabTo(objectName, within, accessibleName, true),
                     qPrintable(objectName + QStringLiteral(" not reached; focus on ") + testsupport::focusDescription()));
        } else {
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        }
        QTRY_COMPARE(QApplication::focusWidget(), w);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        if (byKeys())
            testsupport::type(text);
        else
            QTest::keyClicks(w, text);
    }

    // Picks a language in the sign-in page's selector (its menu, by click or arrows).
    void chooseLanguage(const QString &code)
    {
        if (LocaleProvider::instance().languageCode() == code)
            return;
        use(QStringLiteral("languageSelector"));
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *wanted = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QStringLiteral("language_") + code)
                wanted = a;
        QVERIFY(wanted);
        if (byKeys()) {
            for (int i = 0; i < 12 && menu->activeAction() != wanted; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(menu->activeAction(), wanted);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
        }
        QTRY_COMPARE(LocaleProvider::instance().languageCode(), code);
    }

    // Signs in through the sign-in page (with a demo account's password when none is
    // given) and waits until the router has taken the user to `landing`.
    void signIn(const QString &login, const QString &password = {}, const QString &landing = QStringLiteral("/app"))
    {
        QVERIFY(waitForRoute(QStringLiteral("/login")));
        fill(QStringLiteral("usernameInput"), login);
        fill(QStringLiteral("passwordInput"), password.isEmpty() ? reviewtest::passwordOf(*service, login) : password);
        if (byKeys())
            testsupport::press(Qt::Key_Return);
        else
            use(QStringLiteral("loginButton"));
        // A device with biometrics offers them once: not now.
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("offerNotNowButton"))
                                     || (nav()->currentLocation().startsWith(landing)
                                         && view()->auth()->currentUser()),
                                 10000);
        if (named(QStringLiteral("offerNotNowButton")))
            use(QStringLiteral("offerNotNowButton"));
        QVERIFY(waitForRoute(landing));
        settle();
    }

    // Signs out through the profile panel (left open by the sign-out) and waits for the
    // sign-in page.
    void signOutThroughProfile()
    {
        use(QStringLiteral("profileButton"));
        QWidget *profile = nullptr;
        QTRY_VERIFY((profile = named(QStringLiteral("profileDrawer"))));
        use(QStringLiteral("signOutCard"), {}, profile);
        use(QStringLiteral("confirmLogoutButton"));
        QTRY_VERIFY(!view()->auth()->currentUser());
        toSignInPage();
        settle();
    }

    // After a journey row that failed half-way: out of the session and back on the
    // sign-in page, in English, so the next row starts where a row starts.
    void backToSignIn()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (view() && view()->auth()->currentUser())
            testsupport::runTask(view()->auth()->logout());
        settle();
        toSignInPage();
        input = Input::mouse;
        chooseLanguage(QStringLiteral("en"));
    }

    // A side menu entry's name as the menu says it in the language in force.
    static QString menuName(const char *english) { return L10n::trIn(QStringLiteral("menu"), QString::fromUtf8(english)); }

    // Opens a page from the side menu, by the name a screen reader hears (given in
    // English).
    void openFromMenu(const char *english, const QString &route)
    {
        const QString spokenName = menuName(english);
        if (!QTest::qWaitFor([&] { return named(QStringLiteral("sideMenuItem"), spokenName); }, 3000)) {
            QStringList there;
            for (QWidget *w : window->findChildren<QWidget *>(QStringLiteral("sideMenuItem")))
                there << w->accessibleName() + (w->isVisible() ? QString() : QStringLiteral(" (hidden)"));
            QFAIL(qPrintable(QStringLiteral("no menu item '") + spokenName + QStringLiteral("' among: ")
                             + there.join(QStringLiteral(", "))));
        }
        use(QStringLiteral("sideMenuItem"), spokenName, nullptr, Qt::Key_Return);
        QVERIFY(waitForRoute(route));
        settle();
    }

    // Open panels (one that is closing does not count).
    int openPanels() const
    {
        int n = 0;
        for (auto *p : window->findChildren<AdaptivePanel *>())
            n += !p->isClosing();
        return n;
    }

    // Everything a screen reader could read in the window now.
    QString spoken() const { return testsupport::accessibilityTree(window.get()).join(u'\n'); }
    // Whether a screen reader finds `text` anywhere in the window now.
    bool heard(const QString &text) const { return spoken().contains(text); }

    // The messages of the toasts the window shows now.
    QStringList toasts() const
    {
        QStringList out;
        for (ToastCard *t : window->findChildren<ToastCard *>(QStringLiteral("toast")))
            if (t->isVisible())
                out << t->message();
        return out;
    }
};

// The rows every journey runs: by clicks in English, by keys alone, and in another
// language.
inline void inputAndLanguageRows()
{
    QTest::addColumn<Input>("mode");
    QTest::addColumn<QString>("language");
    QTest::newRow("clicks, English") << Input::mouse << QStringLiteral("en");
    QTest::newRow("keys alone, English") << Input::keys << QStringLiteral("en");
    QTest::newRow("clicks, French") << Input::mouse << QStringLiteral("fr");
}

} // namespace journeys

Q_DECLARE_METATYPE(journeys::Input)

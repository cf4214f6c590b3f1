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
#include "services/web_socket_service.h"
#include "standin_websockets.h"
#include "support/accessibility_tree.h"
#include "support/fake_credential_store.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "support/standin_fixture.h"
#include "support/fakes/fake_platform.h"
#include "support/test_support.h"
#include "tickets/media_fakes.h"
#include "utils/venue_clock.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    // Live events (ticket messages, status and booking changes) for journeys that wait
    // on them; see listenLive().
    std::unique_ptr<standin::StandinWebSockets> sockets;
    // The file picker answers with pictures made here; see usePicturePicker().
    std::shared_ptr<fakes::FakeFilePicker> picker;
    std::unique_ptr<QTemporaryDir> pictures;
    // The toasts' timers, run by hand.
    std::shared_ptr<QList<QPair<QPointer<QObject>, std::function<void()>>>> toastTimers;

    bool byKeys() const { return input == Input::keys; }

    // What main does: the host window, then every start-up step ending with the root
    // view inside it. The intro has been seen (it plays for a new version only), and
    // the session's secrets live in memory. A journey whose steps depend on the day
    // gives a clock: the program and the service then share that fixed moment, so the
    // demo days, notice periods and free days fall alike in every zone.
    void startProgram(std::function<QDateTime()> clock = {})
    {
        QStandardPaths::setTestModeEnabled(true);
        KeyboardAccess::install();
        // Toasts stay until the journey has read them; their time runs out when the
        // journey waits past them (see expireToasts()).
        toastTimers = std::make_shared<QList<QPair<QPointer<QObject>, std::function<void()>>>>();
        ToastNotification::setScheduler([timers = toastTimers](auto, QObject *owner, std::function<void()> fire) {
            timers->append({QPointer<QObject>(owner), std::move(fire)});
        });
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        auto prefs = std::make_shared<InMemoryStartUpPrefs>();
        StartUpPrefs::setInstance(prefs);
        StartUp::markIntroSeen(AppStart::installedVersion(), *prefs);
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        VenueClock::setClock(clock);
        service = clock ? std::make_shared<standin::StandinService>(standin::StandinService::demoSeed(), clock)
                        : std::make_shared<standin::StandinService>();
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
        if (sockets) {
            WebSocketService::instance().resetForTesting();
            sockets.reset();
        }
        fx.reset();
        service.reset();
        VenueClock::setClock({});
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

    // Whether the keyboard is on a control named `objectName` (spoken as `accessibleName`).
    static bool focusedOn(const QString &objectName, const QString &accessibleName)
    {
        QWidget *f = QApplication::focusWidget();
        return f && f->objectName() == objectName && (accessibleName.isEmpty() || f->accessibleName() == accessibleName);
    }

    // The offscreen platform can leave the window inactive after a pop-up closes,
    // where a desktop's window manager hands activation back.
    void handActivationBack()
    {
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        }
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
            handActivationBack();
            QWidget *reached = focusedOn(objectName, accessibleName) ? QApplication::focusWidget() : nullptr;
            if (!reached)
                reached = testsupport::tabTo(objectName, within, accessibleName);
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
        if (!(w = reachable(objectName, accessibleName, within)))
            return nullptr;
        QTest::mouseClick(w, Qt::LeftButton, {}, clickPoint(w));
        return w;
    }

    // Where a person clicks `w`: its middle, or a check box's box (a wide check box
    // takes clicks on its box and words only).
    static QPoint clickPoint(QWidget *w)
    {
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            return QPoint(std::min(10, w->width() / 2), w->height() / 2);
        return w->rect().center();
    }

    // The control as a person's click finds it: scrolled into view, with nothing over
    // its middle (a toast there goes when its time is up, as a person waits for it; a
    // page still moving into place is waited for). Found anew while waiting, since a
    // list may be rebuilt under the pointer; nullptr (and the test failed) when no click
    // can reach it.
    QWidget *reachable(const QString &objectName, const QString &accessibleName = {}, QWidget *within = nullptr)
    {
        QPointer<QWidget> scope(within);
        QWidget *w = nullptr;
        QWidget *hit = nullptr;
        const auto overToast = [](const QWidget *h) {
            for (; h; h = h->parentWidget())
                if (qobject_cast<const ToastCard *>(h) || h->objectName() == u"snackBar")
                    return true;
            return false;
        };
        const bool reached = QTest::qWaitFor([&] {
            hit = nullptr;
            if (within && !scope)
                return false;
            // A click while a menu is still up only closes the menu; a person sees it
            // go first.
            if (QApplication::activePopupWidget())
                return false;
            w = named(objectName, accessibleName, scope);
            if (!w || !w->isEnabled())
                return false;
            for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
                    area->ensureWidgetVisible(w, 8, 8);
            QWidget *top = w->window();
            hit = top->childAt(w->mapTo(top, clickPoint(w)));
            if (overToast(hit))
                expireToasts();
            return hit && (hit == w || w->isAncestorOf(hit));
        }, 5000);
        [&] {
            QVERIFY2(reached, qPrintable(QStringLiteral("a click on ") + (w ? testsupport::widgetPath(w) : objectName)
                                         + QStringLiteral(" lands on ")
                                         + (QApplication::activePopupWidget()
                                                ? testsupport::widgetPath(QApplication::activePopupWidget())
                                                : hit ? testsupport::widgetPath(hit) : QStringLiteral("nothing"))));
        }();
        return reached ? w : nullptr;
    }

    // Puts `text` into the field, clicked into or reached by Tab, as typed keys.
    void fill(const QString &objectName, const QString &text, const QString &accessibleName = {},
              QWidget *within = nullptr)
    {
        QWidget *w = nullptr;
        [&] { QTRY_VERIFY2((w = named(objectName, accessibleName, within)), qPrintable(objectName)); }();
        if (!w)
            return;
        handActivationBack();
        if (byKeys()) {
            QVERIFY2(focusedOn(objectName, accessibleName) || testsupport::tabTo(objectName, within, accessibleName)
                         || testsupport::tabTo(objectName, within, accessibleName, true),
                     qPrintable(objectName + QStringLiteral(" not reached; focus on ") + testsupport::focusDescription()));
        } else {
            if (!(w = reachable(objectName, accessibleName, within)))
                return;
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

    // The service pushes its live events over websockets to the program.
    void listenLive()
    {
        sockets = std::make_unique<standin::StandinWebSockets>(service);
        sockets->attach(fx->server());
    }

    // The system's file picker is replaced by one that answers with a picture made for
    // the journey (set before the program starts).
    void usePicturePicker()
    {
        picker = std::make_shared<fakes::FakeFilePicker>();
        FilePicker::setInstance(picker);
        pictures = std::make_unique<QTemporaryDir>();
    }
    void dropPicturePicker()
    {
        FilePicker::setInstance(nullptr);
        picker.reset();
        pictures.reset();
    }
    QString pngFile(const QString &name) const
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x66, 0x99));
        const QString path = pictures->filePath(name);
        image.save(path, "PNG");
        return path;
    }
    // Picks a picture named `file` through the attach control's picker panel.
    void attachPicture(const QString &control, const QString &file)
    {
        picker->answer = pngFile(file);
        use(control);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(named(QStringLiteral("pickImage")));
        use(QStringLiteral("pickImage"));
    }

    // The row of the ticket titled `title` on the tickets screen.
    QWidget *ticketRow(const QString &title) const
    {
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isVisible() && w->objectName().startsWith(QLatin1String("ticketRow_"))
                && w->accessibleName().contains(title))
                return w;
        return nullptr;
    }

    // Opens the conversation titled `title` from the support inbox: a click on its row,
    // or the keyboard brought to the list (one Tab stop) and walked by the arrows to it.
    void openTicket(const QString &title)
    {
        QWidget *row = nullptr;
        [&] { QTRY_VERIFY2((row = ticketRow(title)), qPrintable(title)); }();
        if (!row)
            return;
        const QString name = row->objectName();
        if (!byKeys()) {
            use(name);
            return;
        }
        const auto onARow = [] {
            const QWidget *f = QApplication::focusWidget();
            return f && f->objectName().startsWith(QLatin1String("ticketRow_"));
        };
        for (int i = 0; i < 80 && !onARow(); ++i)
            testsupport::press(Qt::Key_Tab);
        for (int key : {Qt::Key_Down, Qt::Key_Up})
            for (int i = 0; i < 40 && onARow() && !testsupport::focusIsOn(name); ++i)
                testsupport::press(key);
        if (!testsupport::focusIsOn(name)) {
            [&] {
                QFAIL(qPrintable(QStringLiteral("the keyboard does not reach ") + name + QStringLiteral("; focus on ")
                                 + testsupport::focusDescription()));
            }();
            return;
        }
        testsupport::press(Qt::Key_Space);
    }

    // The panel on top of the open ones (one that is closing does not count).
    AdaptivePanel *topPanel() const
    {
        AdaptivePanel *top = nullptr;
        for (auto *p : window->findChildren<AdaptivePanel *>())
            if (p->isVisible() && !p->isClosing())
                top = p;
        return top;
    }

    // Picks `objectName` among a group of choices that is one Tab stop (radio buttons,
    // chips, cards): a click on it, or Tab to the group's member named `entry` and the
    // arrow `arrow` until the keyboard is on the choice (the arrows take what they reach).
    void choose(const QString &objectName, const QString &entry, QWidget *within = nullptr, int arrow = Qt::Key_Right)
    {
        if (!byKeys()) {
            use(objectName, {}, within);
            return;
        }
        QWidget *w = nullptr;
        [&] { QTRY_VERIFY2((w = named(entry, {}, within)) && w->isEnabled(), qPrintable(entry)); }();
        if (!w)
            return;
        if (!testsupport::focusIsOn(objectName)
            && !testsupport::tabTo(entry, within) && !testsupport::tabTo(entry, within, {}, true)) {
            QFAIL(qPrintable(QStringLiteral("Tab does not reach ") + entry + QStringLiteral("; focus on ")
                             + testsupport::focusDescription()));
        }
        for (int i = 0; i < 16 && !testsupport::focusIsOn(objectName); ++i)
            testsupport::press(arrow);
        QVERIFY2(testsupport::focusIsOn(objectName),
                 qPrintable(objectName + QStringLiteral(" not reached by arrows; focus on ")
                            + testsupport::focusDescription()));
    }

    // Picks the entry at `index` of a drop-down: clicked open and the entry clicked, or
    // reached by Tab and walked to by the arrows without opening it.
    void pickInComboBox(const QString &objectName, int index, QWidget *within = nullptr)
    {
        QComboBox *box = nullptr;
        [&] { QTRY_VERIFY2((box = qobject_cast<QComboBox *>(named(objectName, {}, within))), qPrintable(objectName)); }();
        if (!box)
            return;
        if (byKeys()) {
            QVERIFY2(testsupport::tabTo(objectName, within) || testsupport::tabTo(objectName, within, {}, true),
                     qPrintable(objectName + QStringLiteral(" not reached; focus on ") + testsupport::focusDescription()));
            for (int i = 0; i < 20 && box->currentIndex() != index; ++i)
                testsupport::press(box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        } else {
            if (!reachable(objectName, {}, within))
                return;
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            QElapsedTimer opened;
            opened.start();
            QAbstractItemView *list = box->view();
            QTRY_VERIFY(list->isVisible());
            const QRect at = list->visualRect(box->model()->index(index, box->modelColumn()));
            QTest::mouseMove(list->viewport(), at.center());
            // The list takes no click within a double click's time of opening (the
            // opening click's own release must not pick); a person is slower than that.
            QVERIFY(QTest::qWaitFor([&] { return opened.elapsed() > QApplication::doubleClickInterval(); }));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
            QTRY_VERIFY(!list->isVisible());
        }
        QCOMPARE(box->currentIndex(), index);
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

    // Time runs out for every toast shown so far: each leaves as it does by itself.
    void expireToasts()
    {
        const auto due = std::exchange(*toastTimers, {});
        for (const auto &[owner, fire] : due)
            if (owner)
                fire();
    }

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
// language (French unless a journey names another; Tamil is the script most likely to
// stretch a layout or trip a key).
inline void inputAndLanguageRows(const QString &other = QStringLiteral("fr"))
{
    QTest::addColumn<Input>("mode");
    QTest::addColumn<QString>("language");
    QTest::newRow("clicks, English") << Input::mouse << QStringLiteral("en");
    QTest::newRow("keys alone, English") << Input::keys << QStringLiteral("en");
    const QString name = other == u"ta" ? QStringLiteral("Tamil")
                       : other == u"fr" ? QStringLiteral("French")
                                        : other;
    QTest::newRow(qPrintable(QStringLiteral("clicks, ") + name)) << Input::mouse << other;
}

} // namespace journeys

Q_DECLARE_METATYPE(journeys::Input)

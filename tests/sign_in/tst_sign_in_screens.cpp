#include "screens/sign_in/change_password_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/pending_approval_screen.h"
#include "screens/sign_in/request_access_screen.h"
#include "sign_in/sign_in_test_support.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/language_selector.h"
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "widgets/common/palette_colors.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/root_page_slide.h"
#include "services/ui/router/route_table.h"
#include "support/key_walk.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QPushButton>
#include <QVariantAnimation>
#include <QtTest>

#include <functional>

using testsupport::runTask;

namespace {

// Holds what captureLog() was given. It is global because a Qt message handler is a plain function
// pointer and cannot carry state; a test that installs the handler clears the list first so that
// lines of an earlier row are not searched again.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
}

// Searches the whole tree below root, so the input may sit at any depth in the screen's layout. A
// name that matches nothing gives a null pointer, and callers here mostly use the result directly,
// so an object renamed in a screen must be renamed in these tests too.
QLineEdit *edit(QWidget *root, const char *name)
{
    return root->findChild<QLineEdit *>(QLatin1String(name));
}

QPushButton *button(QWidget *root, const char *name)
{
    return root->findChild<QPushButton *>(QLatin1String(name));
}

// Finds the message label by the input's own name with "Error" added: "usernameInput" leads to
// "usernameInputError". It asks isHidden(), which is true after an explicit hide, and not
// isVisible(), which would be false for every label while the window has not been shown; some
// tests validate a form that never appears. A missing label gives the same empty result as a
// hidden one.
QString errorOf(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QLatin1String(name) + QStringLiteral("Error"));
    return label && !label->isHidden() ? label->text() : QString();
}

// What a screen reader hears as the field's description: its current error, else its hint.
QString heardDescription(QWidget *root, const char *name)
{
    // The accessible interface belongs to Qt's cache, so it is not deleted here. The text is asked
    // for anew on each call, which lets a test compare the description before and after a message
    // comes or goes.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit(root, name));
    return iface ? iface->text(QAccessible::Description) : QString();
}

} // namespace

// Qt Test calls the private slots in order, and init() and cleanup() around each data row. Screens
// made with new are children of the world's window and go with it; screens made on the stack are
// destroyed at the end of their slot, while the window and the provider they point to still exist.
class TestSignInScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;

    // The screen is built before the window is shown, so that showing the window shows it as well.
    // The window owns it: a caller may drop the pointer, or delete the screen early when a second
    // one has to be opened in the same world. The window has no layout, which is why the screen
    // gets its size by hand.
    LoginScreen *openLogin()
    {
        auto *screen = new LoginScreen(w->auth.get(), &w->navigator, w->window.get());
        screen->resize(1280, 820);
        w->window->show();
        return screen;
    }

    // The sign-in ("login"), password change ("change", as carla.change) or access
    // request ("request") screen, in the window made active for the keyboard.
    QWidget *openActive(const QString &screenName)
    {
        // Focus tests need an active window, because QApplication::focusWidget() reports a widget
        // only in the window that has the keyboard. The result is null when the window does not
        // become active before the wait runs out, so callers verify it before using it. Every name
        // other than "login" and "change" opens the access request screen.
        QWidget *screen = nullptr;
        if (screenName == u"login") {
            screen = openLogin();
        } else if (screenName == u"change") {
            // The account has to be signed in before the screen is built, since the password
            // change acts on the provider's current user. runTask() returns when the sign-in is
            // over, so the screen does not meet a half-finished one.
            runTask(w->auth->login(QStringLiteral("carla.change"), w->passwordOf(QStringLiteral("carla.change"))));
            screen = new ChangePasswordScreen(w->auth.get(), &w->navigator, w->window.get());
        } else {
            screen = new RequestAccessScreen(&w->navigator, w->window.get());
        }
        screen->resize(1280, 820);
        w->window->show();
        QApplication::setActiveWindow(w->window.get());
        return QTest::qWaitForWindowActive(w->window.get()) ? screen : nullptr;
    }

private Q_SLOTS:
    // A fresh world per data row means that rejected accounts, changed passwords and stored
    // credentials do not leak from one row into the next.
    void init() { w = std::make_unique<SignInWorld>(); }
    void cleanup()
    {
        // The world goes first, taking its screens with it, and the language changes afterwards
        // with no screen of this test left. The language is shared by the whole process, and many
        // tests compare English texts, so a row that ran in another language must not leave it
        // set.
        w.reset();
        L10n::setLanguage(QStringLiteral("en"));
    }

    // The rows sit close to the limits: "Abc#123" has 7 characters and is one short, while
    // "12345678" has exactly 8 and passes, so in those rows the user name alone is at fault. "an"
    // has 2 of the 3 characters needed, and "ana." is long enough but ends with a dot.
    void loginValidation_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("empty") << "" << "" << "Username is required" << "Password is required";
        QTest::newRow("seven") << "ana.admin" << "Abc#123" << "" << "Password must be at least 8 characters";
        QTest::newRow("short user") << "an" << "12345678" << "At least 3 characters" << "";
        QTest::newRow("dot end") << "ana." << "12345678"
                                 << "Letters, numbers, dots, hyphen and underscore only" << "";
    }
    void loginValidation()
    {
        // Both fields are judged in one submit, and a message in one must not appear in the other
        // or alter its description. A refused form must also never become busy or reach the
        // service.
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, userError);
        QFETCH(QString, passwordError);
        auto *screen = openLogin();
        edit(screen, "usernameInput")->setText(user);
        edit(screen, "passwordInput")->setText(password);
        // The provider may already have talked to the service when the world was built. Emptying
        // the list here makes the last check speak of this submit and nothing earlier.
        w->fx->server().clearReceivedRequests();
        screen->submit();
        QCOMPARE(errorOf(screen, "usernameInput"), userError);
        QCOMPARE(errorOf(screen, "passwordInput"), passwordError);
        // Each message is heard with its own field; a field without one keeps its hint.
        QCOMPARE(heardDescription(screen, "usernameInput"),
                 userError.isEmpty() ? edit(screen, "usernameInput")->placeholderText() : userError);
        QCOMPARE(heardDescription(screen, "passwordInput"),
                 passwordError.isEmpty() ? QStringLiteral("Enter your password") : passwordError);
        QVERIFY(!screen->isBusy());
        // A request sent by mistake would reach the server through the event loop, not during
        // submit(). Without these 20 milliseconds the list would be empty whether or not something
        // had been sent.
        QTest::qWait(20);
        QVERIFY(w->fx->server().receivedRequests().isEmpty());
    }

    // The hint comes back to a field once its message goes.
    void fieldDescriptionFollowsItsMessage()
    {
        // The user name stays empty through both submits, so the second one is refused as well and
        // no sign-in starts. Between them the password goes from "short", 5 characters, to "long
        // enough", 11 with its blank, so its message is the one that must disappear while the
        // other field's message is shown.
        auto *screen = openLogin();
        edit(screen, "usernameInput")->setText(QString());
        edit(screen, "passwordInput")->setText(QStringLiteral("short"));
        screen->submit();
        QCOMPARE(heardDescription(screen, "passwordInput"), QStringLiteral("Password must be at least 8 characters"));
        edit(screen, "passwordInput")->setText(QStringLiteral("long enough"));
        screen->submit();
        QCOMPARE(errorOf(screen, "usernameInput"), QStringLiteral("Username is required"));
        QCOMPARE(heardDescription(screen, "passwordInput"), QStringLiteral("Enter your password"));
    }

    // Each row fills one of the three results: an address the user is sent to, the title of the
    // waiting panel, or a toast. The columns left empty are checked too, so a row that navigates
    // must not also show a panel or a toast.
    void loginOutcomes_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password"); // empty: the demo password
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("pendingTitle");
        QTest::addColumn<QString>("toast");
        QTest::newRow("admin") << "ana.admin" << "" << "/app/dashboard" << "" << "";
        QTest::newRow("manager") << "marco.manager" << "" << "/app/dashboard" << "" << "";
        // Every role lands on its own home, which its menu holds.
        QTest::newRow("support") << "sofia.support" << "" << "/app/support" << "" << "";
        QTest::newRow("must change") << "carla.change" << "" << "/change-password" << "" << "";
        QTest::newRow("rejected signs in") << "rita.rejected" << "" << "/app/book" << "" << "";
        QTest::newRow("wrong password") << "ana.admin" << "Wrong#pass1" << "" << "" << "error: Unauthorized";
        QTest::newRow("pending") << "pedro.pending" << "" << "" << "Pending Approval" << "";
        QTest::newRow("just created") << "nina.new" << "" << "" << "Account Created!" << "";
    }
    void loginOutcomes()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, destination);
        QFETCH(QString, pendingTitle);
        QFETCH(QString, toast);
        auto *screen = openLogin();
        // Demo passwords are looked up by login and not written into the table, so the rows keep
        // working when the demo accounts get other passwords.
        const QString typed = password.isEmpty() ? w->passwordOf(login) : password;
        // Pasting a whole address with capitals leaves the lower-cased part before "@".
        edit(screen, "usernameInput")->setText(login.toUpper() + QStringLiteral("@Corp.Example"));
        QCOMPARE(edit(screen, "usernameInput")->text(), login);
        edit(screen, "passwordInput")->setText(typed);
        w->device->supported = false; // no offer in this table
        screen->submit();
        QTRY_VERIFY(!screen->isBusy());
        // The whole list is compared, not just the last address, so going to the right place
        // twice, or by way of another page, fails the row as well.
        QCOMPARE(w->navigator.visited, destination.isEmpty() ? QStringList() : QStringList{destination});
        QCOMPARE(screen->pendingView(), !pendingTitle.isEmpty());
        // An account that is waiting gets a panel in the same screen and no navigation. Going back
        // must return the form with the typed password still in it, so the user can try again once
        // the account is approved.
        if (!pendingTitle.isEmpty()) {
            QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("pendingTitle"))->text(), pendingTitle);
            button(screen, "backToLoginButton")->click();
            QVERIFY(!screen->pendingView());
            QCOMPARE(edit(screen, "passwordInput")->text(), typed);
        }
        QCOMPARE(w->toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    // The exchange itself failing speaks the app's own English inside; the user reads the
    // fixed message in their language.
    void transportFailureIsTranslated_data()
    {
        // The rows use languages other than English on purpose, since in English a message that
        // skipped translation would look the same as a translated one. The two kinds of failure
        // have different texts: no reply at all, and a reply that cannot be read.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("drop"); // else the reply's text cannot be decoded
        QTest::addColumn<QString>("message");
        QTest::newRow("pt, dropped") << "pt" << true << "Couldn't reach the server. Try again in a moment.";
        QTest::newRow("ml, dropped") << "ml" << true << "Couldn't reach the server. Try again in a moment.";
        QTest::newRow("fr, malformed") << "fr" << false << "Something went wrong. Try again.";
    }
    void transportFailureIsTranslated()
    {
        QFETCH(QString, language);
        QFETCH(bool, drop);
        QFETCH(QString, message);
        L10n::setLanguage(language);
        auto *screen = openLogin();
        standin::HttpResponse r;
        if (drop) {
            r.dropConnection = true;
        } else {
            r.status = 200;
            r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
            // The bytes 0xff and 0xfe never occur in UTF-8, so decoding fails although the status
            // is 200 and the JSON around them is well formed. The escaped quote straight after
            // them also ends the hex escape; a hex digit in that place would be taken into it.
            r.body = QByteArray("{\"message\":\"\xff\xfe\"}");
        }
        w->fx->server().scriptNextReply("POST", "/api/auth/login", r);
        // Qt sends a request again once when a reused connection closes without a reply.
        if (drop)
            w->fx->server().scriptNextReply("POST", "/api/auth/login", r);
        edit(screen, "usernameInput")->setText(QStringLiteral("ana.admin"));
        edit(screen, "passwordInput")->setText(w->passwordOf(QStringLiteral("ana.admin")));
        w->device->supported = false;
        screen->submit();
        QTRY_VERIFY(!screen->isBusy());
        const QString expected = L10n::translation(language, message);
        // Guards the comparison below: if the catalogue had no entry for this message, the English
        // text could match itself and the row would pass without showing any translation.
        QVERIFY(!expected.isEmpty() && expected != message);
        QCOMPARE(w->toasts(), QStringList{QStringLiteral("error: ") + expected});
    }

    void passwordIsSentUntrimmed()
    {
        // The user name field rewrites its text, but the password must reach the service character
        // for character. The demo password with one blank in front shows this: trimmed, it would
        // sign in and leave no error toast.
        auto *screen = openLogin();
        edit(screen, "usernameInput")->setText(QStringLiteral("ana.admin"));
        edit(screen, "passwordInput")->setText(QStringLiteral(" ") + w->passwordOf(QStringLiteral("ana.admin")));
        screen->submit();
        QTRY_VERIFY(!screen->isBusy());
        // The service refuses the password with the blank: it was not trimmed away.
        QCOMPARE(w->toasts(), QStringList{QStringLiteral("error: Unauthorized")});
    }

    // The offer to use biometrics comes after a sign-in with a password on a device that supports
    // them. Both answers lead to the same page; they differ in what is stored.
    void offerAfterPasswordSignIn_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("enable") << true;
        QTest::newRow("not now") << false;
    }
    void offerAfterPasswordSignIn()
    {
        // Accepting must store the typed password and turn the feature on; declining must leave no
        // password behind. The sign-in goes on to /app/book in both rows, so the offer never
        // decides whether the user gets in.
        QFETCH(bool, accept);
        auto *screen = openLogin();
        const QString password = w->passwordOf(QStringLiteral("ueli.user"));
        edit(screen, "usernameInput")->setText(QStringLiteral("ueli.user"));
        edit(screen, "passwordInput")->setText(password);
        screen->submit();
        QPushButton *choice = nullptr;
        // The offer appears after the service has answered, so the button is searched for again on
        // every try until it exists. The search starts at the window and not at the screen because
        // the offer is laid over the window. The inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((choice = button(w->window.get(), accept ? "offerEnableButton" : "offerNotNowButton")));
        choice->click();
        QTRY_COMPARE(w->navigator.visited, QStringList{QStringLiteral("/app/book")});
        QCOMPARE(w->credentials->entry(QLatin1String(BiometricService::kPasswordKey)).has_value(), accept);
        if (accept)
            QCOMPARE(*w->credentials->entry(QLatin1String(BiometricService::kPasswordKey)), password);
        QCOMPARE(runTask(BiometricService::instance().isEnabled()), accept);
    }

    // The offer follows the app's theme: a light card with dark ink in the light theme.
    void offerFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void offerFollowsTheTheme()
    {
        QFETCH(bool, dark);
        // The theme provider is shared by the process and can only be toggled here, so its state
        // is compared first; an unconditional toggle would give the wrong theme whenever it
        // already matched the row.
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        // The guard leaves the dark theme in place for later tests. A failing QVERIFY or QCOMPARE
        // returns from the slot at once, and plain code at its end would then be skipped.
        const auto restore = qScopeGuard([] {
            if (!ThemeProvider::instance().isDark())
                ThemeProvider::instance().toggleTheme();
        });
        auto *screen = openLogin();
        QCOMPARE(Palette::isDarkTheme(screen), dark);
        edit(screen, "usernameInput")->setText(QStringLiteral("ueli.user"));
        edit(screen, "passwordInput")->setText(w->passwordOf(QStringLiteral("ueli.user")));
        screen->submit();
        QPushButton *notNow = nullptr;
        QTRY_VERIFY((notNow = button(w->window.get(), "offerNotNowButton")));
        // findChild() looks at descendants and not at the object it is called on, so it misses the
        // case where the button's window is itself the card. The loop then climbs from the button
        // through its parents and includes the window; it does not run when the first search found
        // the card.
        QWidget *card = notNow->window()->findChild<QWidget *>(QStringLiteral("overlayCard"));
        for (QWidget *p = notNow; p && !card; p = p->parentWidget())
            if (p->objectName() == QLatin1String("overlayCard"))
                card = p;
        QVERIFY(card);
        const QImage shot = card->grab().toImage();
        // Takes the card's own colour from the middle of its width, 6 pixels down, away from its
        // edge and corners. Lightness runs from 0 to 255: below 60 passes as a dark card and above
        // 230 as a light one, so a middle grey fails both rows.
        const QColor ground = shot.pixelColor(shot.width() / 2, 6);
        QVERIFY2(dark ? ground.lightness() < 60 : ground.lightness() > 230, qPrintable(ground.name()));
        auto *title = card->findChild<QLabel *>(QStringLiteral("offerTitle"));
        QVERIFY(title);
        // Ink that reads on the ground: far from it in lightness.
        const QImage words = title->grab().toImage();
        // The start values are the wrong way round so that the first opaque pixel replaces both.
        // If the title had no opaque pixel, darkest would stay 255 and lightest 0, and the check
        // below would fail in either theme. Pixels that are partly transparent are left out
        // because they do not show the ink's full colour.
        int darkest = 255, lightest = 0;
        for (int y = 0; y < words.height(); ++y)
            for (int x = 0; x < words.width(); ++x) {
                const int l = words.pixelColor(x, y).lightness();
                if (words.pixelColor(x, y).alpha() == 255) {
                    darkest = std::min(darkest, l);
                    lightest = std::max(lightest, l);
                }
            }
        QVERIFY(dark ? lightest > 200 : darkest < 60);
        // Answering the offer lets the sign-in run to its end inside the test, so it is not still
        // waiting when the world is taken down.
        notNow->click();
        QTRY_COMPARE(w->navigator.visited, QStringList{QStringLiteral("/app/book")});
    }

    // The switch is on and the user name is stored, but no password is. Such a half-filled state
    // must count as off: the button stays hidden and the device is not asked. hasOpened() is
    // awaited first because the screen looks up the stored state after it has been built, and an
    // earlier check could pass too soon.
    void biometricSwitchNeedsBothEntries()
    {
        w->settings->setBool(QLatin1String(BiometricService::kEnabledKey), true);
        w->credentials->setEntry(QLatin1String(BiometricService::kNicknameKey), QStringLiteral("ana.admin"));
        QVERIFY(!runTask(BiometricService::instance().isEnabled()));
        auto *screen = openLogin();
        QTRY_VERIFY(screen->hasOpened());
        QVERIFY(button(screen, "biometricButton")->isHidden());
        QVERIFY(w->device->checks.isEmpty());
    }

    // With biometrics on, opening the screen signs in without a click, at the cost of one device
    // check. After a sign-out the next screen must wait for the button, otherwise the user would
    // be signed in again at once. The count of checks staying at 1 is what shows that no second
    // prompt came.
    void automaticPromptOnceAndNotAfterSignOut()
    {
        const QString login = QStringLiteral("ana.admin");
        w->turnBiometricsOn(login, w->passwordOf(login));
        auto *screen = openLogin();
        QTRY_COMPARE(w->navigator.visited, QStringList{QStringLiteral("/app/dashboard")});
        QCOMPARE(w->device->checks.size(), 1);
        QCOMPARE(w->device->checks[0].reason, QStringLiteral("Unlock Orvela Scheduler"));
        QVERIFY(w->device->checks[0].options.stickyAuth && !w->device->checks[0].options.biometricOnly);
        // The first screen is removed before the sign-out so that it cannot react to it, and so
        // that the button found later belongs to the new screen.
        delete screen;

        runTask(w->auth->logout());
        w->navigator.visited.clear();
        screen = openLogin();
        QTRY_VERIFY(screen->hasOpened());
        QCOMPARE(w->device->checks.size(), 1); // no prompt of its own after a sign-out
        QVERIFY(!button(screen, "biometricButton")->isHidden());
        button(screen, "biometricButton")->click();
        QTRY_COMPARE(w->navigator.visited, QStringList{QStringLiteral("/app/dashboard")});
    }

    // The automatic column matters as much as the error code. "NotEnrolled" is explained after a
    // tap and passed over in silence on an automatic start, which the user did not ask for; a
    // lock-out is reported even then. The fake's answer travels through the table as an int and is
    // turned back into the enum by the test.
    void biometricOutcomes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("toast");
        using A = fakes::FakeDeviceAuth::Answer;
        QTest::newRow("cancelled") << int(A::NotConfirmed) << "" << false << "";
        QTest::newRow("in progress") << int(A::PlatformError) << "AUTH_IN_PROGRESS" << false << "";
        QTest::newRow("not enrolled tap") << int(A::PlatformError) << "NotEnrolled" << false
                                          << "info: No biometrics enrolled on this device.";
        QTest::newRow("not enrolled auto") << int(A::PlatformError) << "NotEnrolled" << true << "";
        QTest::newRow("locked auto") << int(A::PlatformError) << "PermanentlyLockedOut" << true
                                     << "error: Too many attempts. Sign in with your password.";
        QTest::newRow("other code tap") << int(A::PlatformError) << "Weird" << false
                                        << "error: Could not read your fingerprint. Try again.";
        QTest::newRow("crash auto") << int(A::OtherError) << "" << true << "";
    }
    void biometricOutcomes()
    {
        QFETCH(int, answer);
        QFETCH(QString, code);
        QFETCH(bool, automatic);
        QFETCH(QString, toast);
        const QString login = QStringLiteral("ana.admin");
        w->turnBiometricsOn(login, w->passwordOf(login));
        // Biometrics are on, so the screen would otherwise start a check of its own on opening,
        // before the row's answer and code have been set on the fake device. With that prompt held
        // back, the check started below by hand is the one that is judged.
        BiometricService::instance().suppressNextAutoPrompt();
        auto *screen = openLogin();
        QTRY_VERIFY(screen->hasOpened());
        w->device->answer = fakes::FakeDeviceAuth::Answer(answer);
        w->device->code = code;
        screen->startBiometricSignIn(automatic);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(w->toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // However the check fails, the user stays on the sign-in page and the saved sign-in stays
        // usable: a cancelled or broken check is no reason to turn the feature off.
        QVERIFY(w->navigator.visited.isEmpty());
        QVERIFY(runTask(BiometricService::instance().isEnabled()));
    }

    // The fake device holds the first check open. The second call must be told that a check is in
    // progress and not wait behind the first, which shows that authenticate() starts its work when
    // called, before anyone awaits the task. After release() the first check still ends in
    // success, undisturbed by the refused one.
    void secondDeviceCheckAnswersInProgress()
    {
        w->device->hold = true;
        auto first = BiometricService::instance().authenticate();
        QCOMPARE(runTask(BiometricService::instance().authenticate()), BiometricOutcome::inProgress);
        w->device->release();
        QCOMPARE(runTask(std::move(first)), BiometricOutcome::success);
    }

    // Three steps depend on their order: a real sign-in leaves the cookie, then biometrics are
    // switched on with a password that would be refused, then a second provider stands for a
    // restart of the program. The opening screen asks the device by itself, so reaching the
    // dashboard without a call to the login address means the cookie was used.
    void storedCookieSignsInWithoutThePassword()
    {
        const QString login = QStringLiteral("marco.manager");
        runTask(w->auth->login(login, w->passwordOf(login)));
        // The saved password is wrong on purpose: only the cookie can sign this in.
        w->turnBiometricsOn(login, QStringLiteral("Stale#password1"));
        // A new start with biometrics on stays signed out and keeps the cookie.
        w->auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!w->auth->isLoading());
        QVERIFY(!w->auth->isSignedIn());
        // Drops the login request made at the top of the test, which the loop below would
        // otherwise find.
        w->fx->server().clearReceivedRequests();
        openLogin();
        QTRY_COMPARE(w->navigator.visited, QStringList{QStringLiteral("/app/dashboard")});
        for (const auto &r : w->fx->server().receivedRequests())
            QVERIFY(r.path() != QStringLiteral("/api/auth/login"));
    }

    // The "missing" row has no stored password at all, so its saved sign-in cannot work again and
    // is discarded. The other row is refused by the service but keeps its saved sign-in. Its
    // password is an unusual text so that finding it in a label or a log line could not be a
    // coincidence.
    void refusedSavedSignInIsDiscardedWithoutShowingThePassword_data()
    {
        QTest::addColumn<QString>("savedPassword");
        QTest::addColumn<bool>("discarded");
        QTest::addColumn<QString>("toast");
        // The stand-in answers a wrong password with a plain 401: "Unauthorized" holds
        // none of the words that discard the saved sign-in.
        QTest::newRow("unauthorized") << "Secret#Wrong9" << false << "error: Biometric login failed: Unauthorized";
        QTest::newRow("missing") << "" << true << "info: Saved sign-in expired. Enter your password once more.";
    }
    void refusedSavedSignInIsDiscardedWithoutShowingThePassword()
    {
        QFETCH(QString, savedPassword);
        QFETCH(bool, discarded);
        QFETCH(QString, toast);
        // Capturing starts before the credentials are stored and the screen is opened, so the
        // lines written while the saved password is read and sent are covered too.
        g_log.clear();
        auto previous = qInstallMessageHandler(captureLog);
        const QString login = QStringLiteral("ana.admin");
        w->turnBiometricsOn(login, savedPassword.isEmpty() ? QStringLiteral("x") : savedPassword);
        // Removing the entry leaves the switch and the user name in place, which is the state the
        // "missing" row needs. The removal is a task, so it is run to its end before the screen
        // reads the store.
        if (savedPassword.isEmpty())
            runTask(w->credentials->remove(QLatin1String(BiometricService::kPasswordKey)));
        // Opening with the switch on and the entry gone shows no button: start the flow by hand.
        auto *screen = openLogin();
        QTRY_VERIFY(screen->hasOpened());
        if (savedPassword.isEmpty())
            screen->startBiometricSignIn(false);
        QTRY_COMPARE(w->toasts(), QStringList{toast});
        QTRY_VERIFY(!screen->isBusy());
        // A message handler applies to the whole process; left in place it would keep collecting
        // the output of later tests. The captured lines stay in g_log for the search below.
        qInstallMessageHandler(previous);
        // Discarding removes the setting's key and does not just set it to false, which is why the
        // test asks whether the key exists. The screen's own copy of the state must agree, or it
        // would still offer the button.
        QCOMPARE(w->settings->contains(QLatin1String(BiometricService::kEnabledKey)), !discarded);
        QCOMPARE(screen->biometricEnabled(), !discarded);
        // The password must not reach the user or the log. visibleTexts() covers labels, tool tips
        // and accessible names, so a password that a screen reader alone would speak is found as
        // well. The "missing" row has no password to look for.
        if (!savedPassword.isEmpty()) {
            for (const QString &t : w->visibleTexts())
                QVERIFY2(!t.contains(savedPassword), qPrintable(t));
            for (const QString &line : std::as_const(g_log))
                QVERIFY2(!line.contains(savedPassword), qPrintable(line));
        }
    }

    // ---- access request
    void accessRequestPasswordRules_data()
    {
        // One message is given at a time, for the first rule that fails: "Abcdefgh" lacks both a
        // digit and a symbol and is told about the number. The caret is not among the accepted
        // symbols on this screen, though the password change screen does accept it, so the two
        // rule sets must not be merged without a look at both tables.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Choose a password";
        QTest::newRow("short") << "Ab1#" << "At least 8 characters";
        QTest::newRow("no upper") << "abcdefg1#" << "Add an uppercase letter";
        QTest::newRow("no lower") << "ABCDEFG1#" << "Add a lowercase letter";
        QTest::newRow("no digit nor symbol") << "Abcdefgh" << "Add a number";
        QTest::newRow("no symbol") << "Abcdefg1" << "Add a symbol (@ $ ! % * ? & #)";
        QTest::newRow("caret only") << "Abcdefg1^" << "Add a symbol (@ $ ! % * ? & #)";
        QTest::newRow("hash") << "Abcdefg1#" << "";
    }
    void accessRequestPasswordRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        // The rule returns no value for an acceptable password; the empty string stands in for
        // that so that one column serves both cases.
        QCOMPARE(RequestAccessScreen::passwordRule(password).value_or(QString()), message);
    }

    // Follows one request from a refused form to a created account. The typed address shrinks to
    // "nova.person", a name of blanks is left out of the body, and the password keeps its trailing
    // blank all the way to the later sign-in.
    void accessRequestReplies()
    {
        RequestAccessScreen screen(&w->navigator, w->window.get());
        w->window->show();
        QSignalSpy done(&screen, &RequestAccessScreen::finishedSubmission);
        edit(&screen, "corporateUserInput")->setText(QStringLiteral("Nova.Person@corp.example"));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("requestingAsLine"))->text(),
                 QStringLiteral("Requesting access as nova.person"));
        edit(&screen, "fullNameInput")->setText(QStringLiteral("   "));
        // The two entries differ by one trailing blank, so they match only if the form trims them,
        // which it must not. The message belongs to the confirmation, and the first field keeps
        // its hint.
        edit(&screen, "newPasswordInput")->setText(QStringLiteral("Good#Pass1 "));
        edit(&screen, "confirmPasswordInput")->setText(QStringLiteral("Good#Pass1"));
        screen.submit();
        QCOMPARE(errorOf(&screen, "confirmPasswordInput"), QStringLiteral("Passwords do not match"));
        QCOMPARE(heardDescription(&screen, "confirmPasswordInput"), QStringLiteral("Passwords do not match"));
        QCOMPARE(heardDescription(&screen, "newPasswordInput"), QStringLiteral("At least 8 characters"));
        // The signal tells that an attempt with the service is over. A form refused by its own
        // checks has made no attempt, so the count stays at 0 and the later wait for 1 refers to
        // the real request.
        QCOMPARE(done.count(), 0);

        edit(&screen, "confirmPasswordInput")->setText(QStringLiteral("Good#Pass1 "));
        w->fx->server().clearReceivedRequests();
        screen.submit();
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(screen.isSent());
        const auto sent = w->fx->server().receivedRequests();
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
        QCOMPARE(body.value(QStringLiteral("username")).toString(), QStringLiteral("nova.person"));
        QVERIFY(!body.contains(QStringLiteral("name")));
        QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral("Good#Pass1 "));
        // The new account is waiting: signing in with it shows the "Account Created!" panel.
        auto *login = openLogin();
        // Without device support no offer to save the sign-in can come up, and the waiting panel
        // is the one result left to look for.
        w->device->supported = false;
        edit(login, "usernameInput")->setText(QStringLiteral("nova.person"));
        edit(login, "passwordInput")->setText(QStringLiteral("Good#Pass1 "));
        login->submit();
        QTRY_VERIFY(login->pendingView());
        QVERIFY(login->accountCreated());
    }

    // The request was carried out but its answer failed: sending the same entries again
    // is the same request, answered as the first, not "already exists".
    void aRetriedAccessRequestIsTheSameRequest()
    {
        // The window is never shown here; filling and sending the form does not depend on it being
        // visible.
        RequestAccessScreen screen(&w->navigator, w->window.get());
        QSignalSpy done(&screen, &RequestAccessScreen::finishedSubmission);
        edit(&screen, "corporateUserInput")->setText(QStringLiteral("nova.person"));
        edit(&screen, "newPasswordInput")->setText(QStringLiteral("Good#Pass1"));
        edit(&screen, "confirmPasswordInput")->setText(QStringLiteral("Good#Pass1"));
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        // With afterHandler set, the service first creates the account and the 502 replaces its
        // answer on the way back. A reply scripted without it would leave nothing to repeat, and
        // the second attempt would be an ordinary first request.
        lost.afterHandler = true;
        w->fx->server().scriptNextReply("POST", "/api/auth/request-access", lost);
        w->fx->server().clearReceivedRequests();
        screen.submit();
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(!screen.isSent());
        screen.submit();
        QTRY_COMPARE(done.count(), 2);
        QVERIFY2(screen.isSent(), qPrintable(screen.errorMessage().value_or(QString())));
        const auto sent = w->fx->server().receivedRequests();
        QCOMPARE(sent.size(), 2);
        // The equal key is what lets the service recognise the second request as the first one. A
        // new key for each attempt would make the retry meet the account that it created itself.
        QCOMPARE(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    }

    // "ana.admin" already has an account, so the service refuses the request. The reason is shown
    // inside the form, where it stays while the user corrects the entry, and no toast repeats it.
    void accessRequestFailureShowsTheBox()
    {
        RequestAccessScreen screen(&w->navigator, w->window.get());
        QSignalSpy done(&screen, &RequestAccessScreen::finishedSubmission);
        edit(&screen, "corporateUserInput")->setText(QStringLiteral("ana.admin"));
        edit(&screen, "newPasswordInput")->setText(QStringLiteral("Good#Pass1"));
        edit(&screen, "confirmPasswordInput")->setText(QStringLiteral("Good#Pass1"));
        screen.submit();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(screen.errorMessage().value_or(QString()), QStringLiteral("An account for this user already exists."));
        QVERIFY(!screen.isSent());
        QVERIFY(w->toasts().isEmpty());
    }

    // The corporate user's label keeps the help link at the end of its line while both
    // fit; a language that makes them wider than the column puts the link on a line of
    // its own. Neither is squeezed: the link keeps its icon and its whole text.
    void accessRequestHelpLinkIsWhole_data()
    {
        // Pairs every supported language with a wide window and one of 380 pixels, where a long
        // label and link are most likely to need two lines.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const L10n::Language &language : L10n::supportedLanguages())
            for (int width : {1280, 380})
                QTest::addRow("%s, %d wide", qPrintable(language.code), width) << language.code << width;
    }
    void accessRequestHelpLinkIsWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        // The language and the program's look are set before the screen is built, so it is laid
        // out with the right texts and fonts from the start. The guard must have a name: a
        // temporary would be destroyed at the end of its statement and put the old fonts back
        // before the screen exists.
        L10n::setLanguage(language);
        const auto look = programLook();
        auto *screen = new RequestAccessScreen(&w->navigator, w->window.get());
        w->window->resize(width, 820);
        screen->resize(width, 820);
        w->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        auto *label = screen->findChild<QLabel *>(QStringLiteral("corporateUserLabel"));
        QPushButton *link = button(screen, "usernameHelpLink");
        auto *input = screen->findChild<QWidget *>(QStringLiteral("corporateUserInputField"));
        QVERIFY(label && link && input);
        QCOMPARE(link->text(), L10n::tr("What is my user?"));
        QVERIFY(!link->icon().isNull());
        // sizeHint() covers the icon and the whole text, so a narrower link would have to cut one
        // of them.
        QVERIFY2(link->width() >= link->sizeHint().width(),
                 qPrintable(QStringLiteral("the link has %1 of the %2 pixels it needs").arg(link->width()).arg(link->sizeHint().width())));
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // The label, the link and the input may have different parents, and their own positions
        // could not be compared. Mapping each to the screen puts the three rectangles into one
        // coordinate system.
        const auto inScreen = [screen](QWidget *part) { return QRect(part->mapTo(screen, QPoint()), part->size()); };
        const QRect l = inScreen(label), k = inScreen(link), f = inScreen(input);
        QVERIFY(!l.intersects(k));
        // At the end of the line, above the input, inside the column.
        QCOMPARE(k.right(), f.right());
        QVERIFY(k.bottom() < f.top() && l.left() >= f.left());
        // Two parts share a line when their vertical spans overlap. A label from 100 to 119 and a
        // link from 98 to 121 do, as 98 < 119 and 100 < 121, and the link must then start to the
        // right of the label. A link that starts at 124 does not, and it must lie wholly below the
        // label.
        const bool sameLine = k.top() < l.bottom() && l.top() < k.bottom();
        QVERIFY(sameLine ? k.left() > l.right() : k.top() > l.bottom());
        if (language == u"en")
            QVERIFY(sameLine);
        // Its line's height is made room for: the texts above are not squeezed.
        const QStringList cut = cutLabels(screen);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // The keyboard's ring is drawn over the link's own edges (a 2-pixel line and a thin
    // one inside it): the icon and every mark of the text, the vowel signs above and
    // below a Tamil or Malayalam letter included, lie inside it, not under it.
    void helpLinkTextClearsTheFocusRing_data()
    {
        // Covers two languages in Latin script and two whose vowel signs reach further above and
        // below the letters, where the text comes closest to the link's edges.
        QTest::addColumn<QString>("language");
        for (const char *l : {"en", "fr", "ta", "ml"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }
    void helpLinkTextClearsTheFocusRing()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        const auto look = programLook();
        auto *screen = new RequestAccessScreen(&w->navigator, w->window.get());
        w->window->resize(1280, 820);
        screen->resize(1280, 820);
        w->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        QPushButton *link = button(screen, "usernameHelpLink");
        QVERIFY(link);
        // Drawn without focus: what differs from the corner is the link's ink.
        const QImage image = link->grab().toImage();
        // The corner pixel serves as the background. Every pixel of another colour is joined into
        // one rectangle, which starts empty and grows to the bounds of the icon and the text,
        // accents and vowel signs included.
        const QRgb ground = image.pixel(0, 0);
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != ground)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        // The band is kept clear on all four sides. In a link of 100 by 30 pixels the ink may
        // reach from 4 to 95 across and from 4 to 25 down; one pixel beyond would lie under the
        // ring.
        constexpr int kRingBand = 4;
        const QRect clear = image.rect().adjusted(kRingBand, kRingBand, -kRingBand, -kRingBand);
        QVERIFY2(clear.contains(ink),
                 qPrintable(QStringLiteral("the ink spans %1,%2 to %3,%4 in a link of %5x%6")
                                .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom())
                                .arg(image.width()).arg(image.height())));
    }

    // ---- forced password change
    // The column is 400 pixels wide in every language: each hint must fit its input
    // whole, not end in an ellipsis.
    void changePasswordHintsFit_data()
    {
        // Runs in every supported language because the length of the hint changes with the
        // translation while the column's width does not.
        QTest::addColumn<QString>("language");
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void changePasswordHintsFit()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        runTask(w->auth->login(QStringLiteral("carla.change"), w->passwordOf(QStringLiteral("carla.change"))));
        auto *screen = new ChangePasswordScreen(w->auth.get(), &w->navigator, w->window.get());
        screen->resize(1280, 820);
        w->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        for (const char *name : {"newPasswordInput", "confirmPasswordInput"}) {
            QLineEdit *e = edit(screen, name);
            QVERIFY(!e->placeholderText().isEmpty());
            // QLineEdit fills its style option in a protected method, so the parts needed here are
            // filled by hand. The style then tells which part of the input is left for text.
            QStyleOptionFrame option;
            option.initFrom(e);
            option.rect = e->rect();
            option.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e);
            QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
            // The text margins take away room inside the input that the hint cannot use. With
            // contents 300 wide and a right margin of 40, 260 remain, and the inset of 2 on either
            // side leaves 256 for the hint.
            const QMargins margins = e->textMargins();
            room = room.marginsRemoved(margins).adjusted(2, 0, -2, 0); // the line edit's own inset
            const int needed = e->fontMetrics().horizontalAdvance(e->placeholderText());
            QVERIFY2(needed <= room.width(),
                     qPrintable(QStringLiteral("%1: \"%2\" needs %3 of %4 pixels")
                                    .arg(QLatin1String(name), e->placeholderText()).arg(needed).arg(room.width())));
        }
    }

    // Each eye control is a Tab stop after its input, named by what it does, and flips
    // the masking with Space and with Enter.
    void eyeControlsWorkFromTheKeyboard_data()
    {
        // The two inputs of the password change have an eye control each, and they are tested
        // apart: a control wired to the wrong input would leave the named field masked.
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("eye");
        QTest::newRow("password change, new") << "change" << "newPasswordInput" << "newPasswordEye";
        QTest::newRow("password change, confirmation") << "change" << "confirmPasswordInput" << "confirmPasswordEye";
        QTest::newRow("access request") << "request" << "newPasswordInput" << "passwordEye";
    }
    void eyeControlsWorkFromTheKeyboard()
    {
        // One eye control is reached by Tab from its input and pressed twice, with different keys.
        // Its name must change together with the masking, since it tells what the next press will
        // do: "Show password" while the text is masked, "Hide password" while it can be read.
        QFETCH(QString, screenName);
        QFETCH(QString, input);
        QFETCH(QString, eye);
        QWidget *screen = openActive(screenName);
        QVERIFY(screen);
        QLineEdit *field = edit(screen, qPrintable(input));
        field->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        testsupport::press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(screen, qPrintable(eye)));
        // The interface is taken once and asked again after each press. The control stays the same
        // widget with the same focus, so a changed name must come from the control itself.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Show password"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        testsupport::press(Qt::Key_Space);
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Hide password"));
        QCOMPARE(QApplication::focusWidget()->toolTip(), QStringLiteral("Hide password"));
        testsupport::press(Qt::Key_Return);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Show password"));
    }

    // The inputs have no frame of their own: the box around the one the keyboard is in
    // takes the accent colour, and gives it up when the keyboard leaves.
    void theFieldBeingTypedInIsMarked_data()
    {
        // Takes one input from each of the three forms, so a form whose boxes do not follow the
        // focus is noticed.
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("input");
        QTest::newRow("sign-in, user") << "login" << "usernameInput";
        QTest::newRow("password change, confirmation") << "change" << "confirmPasswordInput";
        QTest::newRow("access request, name") << "request" << "fullNameInput";
    }
    void theFieldBeingTypedInIsMarked()
    {
        // The colour is read from a drawing of the box, so the test covers what is painted and not
        // a property. The box is the input's direct parent, and the middle of its top row is a
        // point where its line is certain to pass if the box is marked.
        QFETCH(QString, screenName);
        QFETCH(QString, input);
        QWidget *screen = openActive(screenName);
        QVERIFY(screen);
        QLineEdit *field = edit(screen, qPrintable(input));
        QVERIFY(field);
        QWidget *box = field->parentWidget();
        const auto topEdge = [box] {
            const QImage shot = box->grab().toImage();
            return QColor(shot.pixel(shot.width() / 2, 0));
        };
        const QColor accent(0xFF, 0x6A, 0x13);
        field->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Polled, because the box may be redrawn a little after the focus has moved. The same
        // holds for the check that the colour has gone.
        QTRY_COMPARE(topEdge(), accent);
        testsupport::press(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != field);
        QTRY_VERIFY(topEdge() != accent);
    }

    // A keyboard user who sends a form with Enter (on its button, or in the password
    // input of the sign-in) is on the same control when the attempt is over, or on the
    // one button of the face that replaced the form: not on the control that came next
    // while the form was disabled (an eye control, a link, the language selector).
    void theKeyboardStaysWithTheFormAfterSending_data()
    {
        // An empty enterOn means that Enter is pressed on the form's send button. A refused
        // attempt must return the keyboard to the control that was pressed, while an attempt that
        // replaces the form must move it to the button of the new face, so focusAfter depends on
        // the outcome and not on the form alone.
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<QString>("enterOn");
        QTest::newRow("sign-in refused") << "login" << "ana.admin" << "Wrong#pass1" << "loginButton" << "";
        QTest::newRow("sign-in awaits approval") << "login" << "pedro.pending" << "" << "backToLoginButton" << "";
        QTest::newRow("sign-in refused, Enter in the password")
            << "login" << "ana.admin" << "Wrong#pass1" << "passwordInput" << "passwordInput";
        QTest::newRow("sign-in awaits approval, Enter in the password")
            << "login" << "pedro.pending" << "" << "backToLoginButton" << "passwordInput";
        QTest::newRow("access request refused") << "request" << "ana.admin" << "Good#Pass1" << "requestAccessButton" << "";
        QTest::newRow("access request sent") << "request" << "nova.person" << "Good#Pass1" << "backToSignInButton" << "";
        QTest::newRow("password change failed") << "change" << "carla.change" << "Fresh^Pass9" << "setPasswordButton" << "";
    }
    void theKeyboardStaysWithTheFormAfterSending()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, focusAfter);
        QFETCH(QString, enterOn);
        QWidget *screen = nullptr;
        // The three screens are handled below as plain widgets, which have no isBusy(), so each
        // branch wraps the question for its own type. The captured pointer stays valid because the
        // window owns the screen for the whole test.
        std::function<bool()> busy;
        const char *send = nullptr;
        if (screenName == u"login") {
            auto *s = openLogin();
            w->device->supported = false;
            edit(s, "usernameInput")->setText(login);
            edit(s, "passwordInput")->setText(password.isEmpty() ? w->passwordOf(login) : password);
            busy = [s] { return s->isBusy(); };
            screen = s;
            send = "loginButton";
        } else if (screenName == u"request") {
            auto *s = new RequestAccessScreen(&w->navigator, w->window.get());
            edit(s, "corporateUserInput")->setText(login);
            edit(s, "newPasswordInput")->setText(password);
            edit(s, "confirmPasswordInput")->setText(password);
            busy = [s] { return s->isBusy(); };
            screen = s;
            send = "requestAccessButton";
        } else {
            // For this form the table's password is the new one. The sign-in before it uses the
            // demo account's current password.
            runTask(w->auth->login(login, w->passwordOf(login)));
            auto *s = new ChangePasswordScreen(w->auth.get(), &w->navigator, w->window.get());
            edit(s, "newPasswordInput")->setText(password);
            edit(s, "confirmPasswordInput")->setText(password);
            // The entered password meets the rules, so the change would succeed and leave the
            // screen. The scripted 500 makes it fail after it was sent, which is the case where
            // the form comes back.
            w->fx->server().scriptNextReply("POST", "/api/auth/me/set-password",
                                            standin::HttpResponse::json(500, QJsonObject{{"error", "Try later"}}));
            busy = [s] { return s->isBusy(); };
            screen = s;
            send = "setPasswordButton";
        }
        screen->resize(1280, 820);
        w->window->show();
        QApplication::setActiveWindow(w->window.get());
        QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
        // A push button and a line edit have no common type that the conditional operator would
        // find by itself, so both sides are cast to QWidget.
        QWidget *pressed = enterOn.isEmpty() ? static_cast<QWidget *>(button(screen, send))
                                             : static_cast<QWidget *>(edit(screen, qPrintable(enterOn)));
        pressed->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), pressed);
        testsupport::press(Qt::Key_Return);
        // Asked right after the key press and without waiting: if Enter had sent nothing, the wait
        // for the end of the attempt below would pass at once and the focus check would prove
        // nothing.
        QVERIFY(busy());
        QTRY_VERIFY(!busy());
        // A field disabled while busy gets the keyboard back on the next turn of the
        // event loop, once it is enabled again.
        const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        QTRY_COMPARE(focused(), focusAfter);
    }

    // Each letter stands for one row of the list, so the string must be as long as
    // kRequirementCount. "A" meets the second row, the capital, and misses the other four. The
    // last row is the symbol: a caret meets it, an underscore or a blank does not. With nothing
    // typed the rows are neutral and not failed.
    void changePasswordRequirements_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("rows"); // n neutral, y met, x unmet
        QTest::newRow("empty") << "" << "nnnnn";
        QTest::newRow("one capital") << "A" << "xyxxx";
        QTest::newRow("caret counts") << "Abcdefg1^" << "yyyyy";
        QTest::newRow("underscore does not") << "Abcdefg1_" << "yyyyx";
        QTest::newRow("blank does not") << "Abcdefg1 " << "yyyyx";
    }
    void changePasswordRequirements()
    {
        QFETCH(QString, password);
        QFETCH(QString, rows);
        runTask(w->auth->login(QStringLiteral("carla.change"), w->passwordOf(QStringLiteral("carla.change"))));
        ChangePasswordScreen screen(w->auth.get(), &w->navigator, w->window.get());
        edit(&screen, "newPasswordInput")->setText(password);
        // The same five letters are built twice, once from the screen's state and once from what a
        // screen reader is given. Comparing both with the table shows that the two cannot drift
        // apart.
        QString seen;
        QString heard;
        for (int i = 0; i < ChangePasswordScreen::kRequirementCount; ++i) {
            const auto s = screen.rowState(i);
            seen += s == ChangePasswordScreen::RowState::neutral ? u'n' : s == ChangePasswordScreen::RowState::met ? u'y' : u'x';
            // A screen reader hears whether the row is met in its words, not from its
            // icon or colour.
            auto *row = screen.findChild<QLabel *>(QStringLiteral("requirement%1").arg(i));
            const QString name = QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name);
            // The spoken name is the row's text alone while neutral, with ": met" or ": not met"
            // added otherwise. Whole names are compared, and any other wording gives "?", which no
            // row of the table contains.
            heard += name == row->text()                           ? u'n'
                     : name == row->text() + QStringLiteral(": met")     ? u'y'
                     : name == row->text() + QStringLiteral(": not met") ? u'x'
                                                                     : u'?';
        }
        QCOMPARE(seen, rows);
        QCOMPARE(heard, rows);
    }

    // Two refused submits cover the four messages. First a password with an unaccepted symbol and
    // no confirmation, then no password and a confirmation of "x", which counts as a mismatch. The
    // form must not become busy, as nothing was sent.
    void changePasswordValidation()
    {
        runTask(w->auth->login(QStringLiteral("carla.change"), w->passwordOf(QStringLiteral("carla.change"))));
        ChangePasswordScreen screen(w->auth.get(), &w->navigator, w->window.get());
        edit(&screen, "newPasswordInput")->setText(QStringLiteral("Abcdefg1_"));
        screen.submit();
        QCOMPARE(errorOf(&screen, "newPasswordInput"), QStringLiteral("Password does not meet all requirements"));
        QCOMPARE(errorOf(&screen, "confirmPasswordInput"), QStringLiteral("Please confirm your password"));
        edit(&screen, "newPasswordInput")->setText(QString());
        edit(&screen, "confirmPasswordInput")->setText(QStringLiteral("x"));
        screen.submit();
        QCOMPARE(errorOf(&screen, "newPasswordInput"), QStringLiteral("Password is required"));
        QCOMPARE(errorOf(&screen, "confirmPasswordInput"), QStringLiteral("Passwords do not match"));
        QCOMPARE(heardDescription(&screen, "newPasswordInput"), QStringLiteral("Password is required"));
        QCOMPARE(heardDescription(&screen, "confirmPasswordInput"), QStringLiteral("Passwords do not match"));
        QVERIFY(!screen.isBusy());
    }

    // A saved sign-in has to follow the new password, but one that was never set up must not be
    // created by the change; the two rows cover both sides.
    void changePasswordSucceeds_data()
    {
        QTest::addColumn<bool>("biometricOn");
        QTest::newRow("biometrics on") << true;
        QTest::newRow("biometrics off") << false;
    }
    void changePasswordSucceeds()
    {
        QFETCH(bool, biometricOn);
        const QString login = QStringLiteral("carla.change");
        runTask(w->auth->login(login, w->passwordOf(login)));
        // The old password is what gets saved here, so finding the new one afterwards shows that
        // the screen replaced it.
        if (biometricOn)
            w->turnBiometricsOn(login, w->passwordOf(login));
        ChangePasswordScreen screen(w->auth.get(), &w->navigator, w->window.get());
        QSignalSpy done(&screen, &ChangePasswordScreen::finishedSubmission);
        // The blanks at both ends must survive the form, the service and the credential store. A
        // trim in one of these places would make the stored entry or the second sign-in differ
        // from what was typed.
        const QString next = QStringLiteral(" Fresh^Pass9 ");
        edit(&screen, "newPasswordInput")->setText(next);
        edit(&screen, "confirmPasswordInput")->setText(next);
        screen.submit();
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(!w->auth->currentUser()->mustChangePassword());
        QCOMPARE(w->navigator.visited, QStringList{QStringLiteral("/app/book")});
        QCOMPARE(w->toasts(), QStringList{QStringLiteral("success: Password set successfully")});
        // With biometrics off the store must hold no entry at all, which is not the same as an
        // empty password; comparing optionals keeps the two apart.
        QCOMPARE(w->credentials->entry(QLatin1String(BiometricService::kPasswordKey)),
                 biometricOn ? std::optional<QString>(next) : std::nullopt);
        // The new password works exactly as typed.
        AuthProvider again;
        // A second provider starts with work of its own, and it has to finish before the sign-in
        // below so that the two do not overlap.
        QTRY_VERIFY(!again.isLoading());
        runTask(again.login(login, next));
        QVERIFY(again.isSignedIn());
    }

    // The new password was set but its answer was lost: sending the same password again
    // is the same request, answered as the first, not refused because the flag is gone.
    void aRetriedPasswordChangeIsTheSameRequest()
    {
        // The service changes the password and clears its flag, but the client receives a 502.
        // Client and service disagree until the retry, whose answer must be the first one
        // repeated, so that the user can move on.
        const QString login = QStringLiteral("carla.change");
        runTask(w->auth->login(login, w->passwordOf(login)));
        ChangePasswordScreen screen(w->auth.get(), &w->navigator, w->window.get());
        QSignalSpy done(&screen, &ChangePasswordScreen::finishedSubmission);
        const QString next = QStringLiteral("Fresh^Pass9");
        edit(&screen, "newPasswordInput")->setText(next);
        edit(&screen, "confirmPasswordInput")->setText(next);
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        lost.afterHandler = true;
        w->fx->server().scriptNextReply("POST", "/api/auth/me/set-password", lost);
        w->fx->server().clearReceivedRequests();
        screen.submit();
        QTRY_COMPARE(done.count(), 1);
        // The client trusts no change it was not told of: its user still has to change the
        // password, and the typed text is kept so that the second submit sends the same entries.
        QVERIFY(w->auth->currentUser()->mustChangePassword());
        QCOMPARE(edit(&screen, "newPasswordInput")->text(), next);
        screen.submit();
        QTRY_COMPARE(done.count(), 2);
        QVERIFY2(!w->auth->currentUser()->mustChangePassword(), qPrintable(w->toasts().join(u'\n')));
        // The failed first attempt may have left a toast of its own, so the last one is looked at
        // and not the whole list.
        QCOMPARE(w->toasts().last(), QStringLiteral("success: Password set successfully"));
        QCOMPARE(w->navigator.visited, QStringList{QStringLiteral("/app/book")});
        // The provider may talk to the service about other things in the meantime, so the requests
        // are filtered by address before they are counted and their keys compared.
        QList<standin::HttpRequest> sent;
        for (const standin::HttpRequest &r : w->fx->server().receivedRequests())
            if (r.path() == u"/api/auth/me/set-password")
                sent << r;
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    }

    // ---- pending approval
    void pendingPollMovesOnWhenApproved()
    {
        // The account can sign in, and it is rejected while signed in. checkAuth() then brings
        // that decision to the provider before the screen is built, so the screen opens on the
        // refusal. The approval below is made in the service alone; with a check every 5
        // milliseconds, the screen has to find it without a click.
        const QString login = QStringLiteral("rita.rejected");
        runTask(w->auth->login(login, w->passwordOf(login)));
        w->service->rejectUser(login, QString());
        runTask(w->auth->checkAuth(true));
        PendingApprovalScreen screen(w->auth.get(), w->window.get(), std::chrono::milliseconds(5));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("statusBadge"))->text(), QStringLiteral("ACCESS DENIED"));
        QVERIFY(screen.findChild<QFrame *>(QStringLiteral("reasonBox"))->isHidden());
        w->service->approveUser(login);
        QTRY_COMPARE(w->auth->currentUser()->accessStatus(), QStringLiteral("APPROVED"));
        QVERIFY(w->toasts().isEmpty()); // automatic checks say nothing
    }

    // Walks through the life of one screen: refused with a reason, asked again, checked by hand,
    // signed out. The primary button changes its task on the way: it sends the request again while
    // the account is refused, and looks for a decision once the account is waiting.
    void pendingRejectedShowsReasonAndRequestsAgain()
    {
        const QString login = QStringLiteral("rita.rejected");
        runTask(w->auth->login(login, w->passwordOf(login)));
        w->service->rejectUser(login, QStringLiteral("Not a staff member"));
        runTask(w->auth->checkAuth(true));
        PendingApprovalScreen screen(w->auth.get(), w->window.get());
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("pendingTitle"))->text(), QStringLiteral("Not approved."));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("rejectionReason"))->text(), QStringLiteral("Not a staff member"));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("identityName"))->text(), QStringLiteral("Rita Rejected"));
        QSignalSpy again(&screen, &PendingApprovalScreen::requestAgainFinished);
        button(&screen, "pendingPrimaryButton")->click();
        QTRY_COMPARE(again.count(), 1);
        QCOMPARE(w->toasts(), QStringList{QStringLiteral("success: Request sent again.")});
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("pendingTitle"))->text(), QStringLiteral("Waiting for approval."));
        // The spy is made after the new request has gone out, so it counts the checks started from
        // here on. The click and the direct call fall into the same moment and must give one
        // finished check between them.
        QSignalSpy checked(&screen, &PendingApprovalScreen::checkFinished);
        button(&screen, "pendingPrimaryButton")->click();
        screen.check(false); // meets the running check: skipped
        QTRY_COMPARE(checked.count(), 1);
        QCOMPARE(w->toasts().last(), QStringLiteral("info: No decision yet."));
        button(&screen, "signOutButton")->click();
        QTRY_VERIFY(!w->auth->isSignedIn());
    }

    // A service that answers the sign-out slowly: the button stays closed until the
    // answer, so pressing it again sends no second sign-out, and the user is signed out.
    void aSlowSignOutIsSentOnce_data()
    {
        // Both screens have a sign-out button of their own under different object names, so each
        // is tested with an account that would be shown that screen.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("awaiting approval") << "rita.rejected" << "signOutButton";
        QTest::newRow("must change the password") << "carla.change" << "logoutButton";
    }
    void aSlowSignOutIsSentOnce()
    {
        QFETCH(QString, login);
        QFETCH(QString, buttonName);
        runTask(w->auth->login(login, w->passwordOf(login)));
        // This account needs the refusal to be known to the provider before its screen is built;
        // the other one has to change its password from the moment it signs in.
        if (login == u"rita.rejected") {
            w->service->rejectUser(login, QString());
            runTask(w->auth->checkAuth(true));
        }
        QWidget *screen = login == u"rita.rejected"
            ? static_cast<QWidget *>(new PendingApprovalScreen(w->auth.get(), w->window.get()))
            : static_cast<QWidget *>(new ChangePasswordScreen(w->auth.get(), &w->navigator, w->window.get()));
        screen->resize(1280, 820);
        w->window->show();
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{{"ok", true}});
        // The answer takes 400 milliseconds, long enough for the third click, made after a wait of
        // 50, to fall while the first sign-out is still under way.
        slow.delayMs = 400;
        w->fx->server().scriptNextReply("POST", "/api/auth/logout", slow);
        auto countSignOuts = [this] {
            const auto received = w->fx->server().receivedRequests();
            return std::count_if(received.begin(), received.end(),
                                 [](const standin::HttpRequest &r) { return r.path() == u"/api/auth/logout"; });
        };
        QAbstractButton *signOut = button(screen, qPrintable(buttonName));
        signOut->click();
        // The button has to be disabled by the click itself. QAbstractButton::click() does nothing
        // on a disabled button, so the clicks that follow cannot start another sign-out.
        QVERIFY(!signOut->isEnabled());
        signOut->click();
        QTest::qWait(50);
        signOut->click();
        QTRY_VERIFY(!w->auth->isSignedIn());
        QCOMPARE(countSignOuts(), 1);
        delete screen;
    }

    // The dark sign-in screens, the pending approval among them, carry the language
    // selector in its light-on-dark look in the top-right corner.
    void languageSelectorOnTheDarkScreens_data()
    {
        // Names the three screens that share the dark look; the password change screen is not
        // among them.
        QTest::addColumn<QString>("screenName");
        QTest::newRow("sign-in") << "login";
        QTest::newRow("access request") << "request";
        QTest::newRow("pending approval") << "pending";
    }
    void languageSelectorOnTheDarkScreens()
    {
        QFETCH(QString, screenName);
        QWidget *screen = nullptr;
        if (screenName == u"login") {
            screen = openLogin();
        } else if (screenName == u"request") {
            screen = new RequestAccessScreen(&w->navigator, w->window.get());
        } else {
            runTask(w->auth->login(QStringLiteral("rita.rejected"), w->passwordOf(QStringLiteral("rita.rejected"))));
            screen = new PendingApprovalScreen(w->auth.get(), w->window.get());
        }
        screen->resize(1280, 820);
        w->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        auto *selector = screen->findChild<LanguageSelector *>(QStringLiteral("languageSelector"));
        QVERIFY(selector);
        QVERIFY(selector->isVisible());
        QVERIFY(selector->lightOnDark());
        // The selector keeps its preferred size, 24 pixels from the right edge and 20 from the
        // top. If it is 120 wide, its left edge is at 1280 - 24 - 120 = 1136.
        QCOMPARE(selector->geometry(), QRect(QPoint(1280 - 24 - selector->sizeHint().width(), 20), selector->sizeHint()));
    }

    // ---- root page changes

    // With motion allowed, sign-in and request access come in with the sliding page
    // transition, and the page that comes is in place at once: its field takes the
    // keyboard and its link the click while the slide still runs. (This suite runs under
    // reduced motion, where nothing slides.)
    void rootPagesSlideAndTakeInputAtOnce()
    {
        class MotionAllowed : public ReducedMotion
        {
        public:
            bool enabled() const override { return false; }
        };
        ReducedMotion::setInstance(std::make_shared<MotionAllowed>());
        const auto restore = qScopeGuard([] { ReducedMotion::setInstance(std::make_shared<NoMotion>()); });
        // Returns the slide that is under way, or null. An ended slide may remain a child of the
        // navigator for a while, so finding one is not enough and its state is asked.
        const auto running = [](QWidget *nav) -> RootPageSlide * {
            for (RootPageSlide *slide : nav->findChildren<RootPageSlide *>())
                if (slide->running())
                    return slide;
            return nullptr;
        };
        RootNavigator nav(w->auth.get(), appRouterConfig());
        // The spy must exist before show(), or the first frame could be drawn before anyone counts
        // it. The first page comes in without a slide, so the navigation below starts from rest.
        QSignalSpy drawn(&nav, &RootNavigator::firstFrameDrawn);
        nav.resize(1280, 760);
        nav.show();
        QApplication::setActiveWindow(&nav);
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        QTRY_COMPARE(drawn.size(), 1);
        QVERIFY(!running(&nav));

        nav.go(QStringLiteral("/login"));
        auto *login = qobject_cast<LoginScreen *>(nav.currentPage());
        QVERIFY(login);
        // A guarded pointer, because the slide may be deleted when it ends; it then becomes null,
        // and the later check reads it without touching freed memory.
        QPointer<RootPageSlide> slide = running(&nav);
        QVERIFY(slide);
        // Pausing stops the 220-millisecond animation from ending on its own. A slow machine would
        // otherwise finish the slide before the typing and the click, and the test would no longer
        // show that a page takes input during the slide.
        slide->animation()->pause();
        QCOMPARE(slide->animation()->duration(), 220);
        QCOMPARE(login->geometry(), nav.rect());
        // The focus drop that follows every root change has run.
        QCoreApplication::processEvents();
        QLineEdit *user = login->findChild<QLineEdit *>(QStringLiteral("usernameInput"));
        QVERIFY(user);
        user->setFocus();
        QCOMPARE(QApplication::focusWidget(), user);
        QTest::keyClicks(user, QStringLiteral("ana"));
        QCOMPARE(user->text(), QStringLiteral("ana"));
        QCoreApplication::processEvents();
        QWidget *link = button(login, "requestAccessLink");
        QVERIFY(link->isVisible());
        // The click is sent to the native window, not to the link, so Qt has to find the widget
        // under the point. A slide drawn on top that caught the mouse would take this click, which
        // a click sent straight to the link would not reveal.
        QTest::mouseClick(nav.windowHandle(), Qt::LeftButton, {}, link->mapTo(&nav, link->rect().center()));
        QVERIFY(qobject_cast<RequestAccessScreen *>(nav.currentPage()));
        // The slide that ran ended; the new one starts from the page as it stood.
        QVERIFY(!slide || !slide->running());
        QVERIFY(running(&nav));
        QTRY_VERIFY(!running(&nav));
        QCOMPARE(nav.currentPage()->geometry(), nav.rect());
    }

    // ---- the user help sheet
    void usernameHelpIsAnAdaptivePanel_data()
    {
        // The window's width decides the form: 480 and 599 give a sheet at the bottom, 900 and
        // 1280 a dialog. The last column names the way out: Escape, the object name of a button in
        // the sheet, or a change of address.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("closeWith");
        const int dialog = int(PanelForm::Dialog), sheet = int(PanelForm::BottomSheet);
        QTest::newRow("wide, Escape") << 1280 << dialog << "escape";
        QTest::newRow("narrow, Escape") << 480 << sheet << "escape";
        QTest::newRow("wide, Got it") << 1280 << dialog << "usernameHelpGotIt";
        QTest::newRow("wide, close") << 900 << dialog << "usernameHelpClose";
        QTest::newRow("narrow, Got it") << 599 << sheet << "usernameHelpGotIt";
        QTest::newRow("wide, a guest link opens") << 1280 << dialog << "route";
    }
    void usernameHelpIsAnAdaptivePanel()
    {
        QFETCH(int, width);
        QFETCH(int, form);
        QFETCH(QString, closeWith);
        // Uses a real navigator because the panel is laid over the root window and counted there.
        // For the same reason the sheet is searched for below the navigator and not below the page
        // that opened it.
        RootNavigator nav(w->auth.get(), appRouterConfig());
        nav.resize(width, 760);
        nav.show();
        QApplication::setActiveWindow(&nav);
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        nav.go(QStringLiteral("/request-access"));
        QVERIFY(qobject_cast<RequestAccessScreen *>(nav.currentPage()));
        button(nav.currentPage(), "usernameHelpLink")->click();
        auto *sheet = nav.findChild<QWidget *>(QStringLiteral("usernameHelpSheet"));
        QVERIFY(sheet);
        AdaptivePanel *panel = AdaptivePanel::of(sheet);
        QVERIFY(panel);
        QCOMPARE(int(panel->form()), form);
        QCOMPARE(panel->accessibleName(), QStringLiteral("Your user"));
        QCOMPARE(nav.overlayCount(), 1);
        const QRect surface = panel->surface()->geometry();
        if (form == int(PanelForm::Dialog)) {
            QCOMPARE(surface.width(), 460);
        } else {
            QCOMPARE(surface.width(), width);
            // QRect::bottom() is the last row inside the rectangle, so a surface that touches the
            // lower edge of a window 760 high ends at 759.
            QCOMPARE(surface.bottom(), nav.height() - 1);
        }
        // The whole sheet fits: "Got it" is on screen, inside the surface.
        QWidget *gotIt = button(sheet, "usernameHelpGotIt");
        QVERIFY(gotIt->isVisible());
        QVERIFY(surface.contains(QRect(gotIt->mapTo(panel, QPoint()), gotIt->size())));

        // The keyboard goes round the sheet's own controls, never to the form below.
        QTRY_VERIFY(testsupport::focusWithin(panel));
        // Six presses of Tab must not leave the panel, and both of its buttons must be among the
        // stops. Checking the focus after each press, not just at the end, catches a stop in the
        // form behind that a later press would hide.
        QList<QWidget *> reached;
        for (int i = 0; i < 6; ++i) {
            testsupport::press(Qt::Key_Tab);
            QVERIFY2(testsupport::focusWithin(panel), qPrintable(testsupport::focusDescription()));
            reached << QApplication::focusWidget();
        }
        QVERIFY(reached.contains(gotIt));
        QVERIFY(reached.contains(button(sheet, "usernameHelpClose")));

        if (closeWith == u"escape")
            testsupport::press(Qt::Key_Escape);
        else if (closeWith == u"route")
            nav.go(QStringLiteral("/e/ORV-DEMO-DAY"));
        else
            button(sheet, qPrintable(closeWith))->click();
        // The overlay stops counting at once, while its widgets may be deleted on a later turn of
        // the event loop; that is why the next check waits and this one does not.
        QCOMPARE(nav.overlayCount(), 0);
        QTRY_VERIFY(!nav.findChild<QWidget *>(QStringLiteral("usernameHelpSheet")));
        // Opening a page may start tasks that nobody awaits. They are left to end while the
        // navigator still exists, and the world verifies on its way out that none is running.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // ---- screenshots
    void screenshots()
    {
        // Pictures are made on request: without a folder in the environment the slot is skipped
        // and the rest of the suite is not slowed down.
        const QString folder = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("ORVELA_SCREENSHOT_DIR is not set");
        for (const QString lang : {QStringLiteral("en"), QStringLiteral("pt")}) {
            LocaleProvider::instance().setLocale(lang);
            // Saves one picture per screen and language, such as login_en.png and login_pt.png. A
            // failed save returns from this lambda alone, so the remaining pictures are still
            // taken. The wait of 150 milliseconds lets the screen settle before it is drawn.
            auto shot = [&](QWidget *screen, const QString &name) {
                screen->resize(1280, 820);
                screen->show();
                QTest::qWait(150);
                QVERIFY(screen->grab().save(folder + QLatin1Char('/') + name + QLatin1Char('_') + lang + QStringLiteral(".png")));
            };
            {
                // These screens have no parent and are windows of their own. Each lives in a
                // block, so it is gone before the next account signs in on the provider it points
                // to.
                LoginScreen s(w->auth.get(), &w->navigator);
                shot(&s, QStringLiteral("login"));
            }
            {
                RequestAccessScreen s(&w->navigator);
                edit(&s, "corporateUserInput")->setText(QStringLiteral("maria.silva"));
                shot(&s, QStringLiteral("request_access"));
            }
            runTask(w->auth->login(QStringLiteral("carla.change"), w->passwordOf(QStringLiteral("carla.change"))));
            {
                ChangePasswordScreen s(w->auth.get(), &w->navigator);
                edit(&s, "newPasswordInput")->setText(QStringLiteral("Abc1"));
                shot(&s, QStringLiteral("change_password"));
            }
            // The refusal is recorded before the sign-in, so the provider learns it with the
            // account and the screen opens on the reason.
            w->service->rejectUser(QStringLiteral("rita.rejected"), QStringLiteral("Please ask your team lead first."));
            runTask(w->auth->login(QStringLiteral("rita.rejected"), w->passwordOf(QStringLiteral("rita.rejected"))));
            {
                PendingApprovalScreen s(w->auth.get());
                shot(&s, QStringLiteral("pending_rejected"));
            }
            // The second language starts signed out like the first, with the sign-in page as its
            // first picture.
            runTask(w->auth->logout());
        }
        // cleanup() resets the language but not this provider, which is shared by the process, so
        // its locale is put back here.
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestSignInScreens)
#include "tst_sign_in_screens.moc"

#include "support/signed_in_window.h"

#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/web_socket_service.h"
#include "support/fake_credential_store.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

namespace testsupport {

void SignedInWindow::prepareOnce()
{
    QStandardPaths::setTestModeEnabled(true);
    L10n::setLanguage(QStringLiteral("en"));
    Motion::setScale(0);
    ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    // This one store serves the tests that follow, which is why `signIn` deletes the session
    // cookie from it.
    TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    KeyboardAccess::install();
}

void SignedInWindow::signIn(const QString &login, QSize size, const QString &landing,
                            const std::function<void()> &beforeSignIn)
{
    LocaleProvider::instance().setLocale(QStringLiteral("en"));
    fx = std::make_unique<StandinFixture>();
    QVERIFY(fx->isListening());
    service = std::make_shared<standin::StandinService>();
    fx->server().setHandler(service);
    sockets = std::make_unique<standin::StandinWebSockets>(service);
    sockets->attach(fx->server());
    ApiService::instance().resetForTesting();
    // Done before the root view exists, so that it cannot start with the session of an earlier
    // test.
    runTask(TokenStorage::instance().deleteSessionCookie());
    DrawerService::instance().reset();
    // The service exists but no window does yet, so changes made here are in place before the
    // program sends its first request.
    if (beforeSignIn)
        beforeSignIn();
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new RootView(false, &LocaleProvider::instance());
    layout->addWidget(view);
    window->resize(size);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_VERIFY(view->navigator());
    if (!login.isEmpty())
        runTask(view->auth()->login(login, reviewtest::passwordOf(*service, login)));
    settle();
    // A prefix test: "/app" also accepts "/app/bookings". It runs for an empty `login` too, so
    // such a caller passes the path where a signed-out program stands.
    QTRY_VERIFY(nav()->currentLocation().startsWith(landing));
}

// The checks on `view` and `fx` let this run after a sign-in that failed early, or twice.
// `service` is kept, so its records can still be read until the next `signIn` replaces it.
void SignedInWindow::close()
{
    if (view && view->auth()->currentUser())
        runTask(view->auth()->logout());
    if (fx)
        settle();
    LocaleProvider::instance().setLocale(QStringLiteral("en"));
    window.reset();
    view = nullptr;
    // The client's socket is reset before the server's side, and `sockets` goes before `fx`, to
    // whose server it is attached.
    WebSocketService::instance().resetForTesting();
    sockets.reset();
    fx.reset();
}

RootNavigator *SignedInWindow::nav() const
{
    return view->navigator();
}

void SignedInWindow::settle(int quietMs) const
{
    waitUntilQuiet(fx->server(), quietMs);
}

QList<standin::HttpRequest> SignedInWindow::sent(const QByteArray &method, const QString &path) const
{
    QList<standin::HttpRequest> out;
    for (const auto &r : fx->server().receivedRequests())
        if (r.method == method && r.path() == path)
            out << r;
    return out;
}

void SignedInWindow::snap(const QString &name) const
{
    const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    // Lets pending layout and focus changes take effect before the grab. The folder has to exist
    // already, since saving does not create it.
    QCoreApplication::processEvents();
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

bool SignedInWindow::focusIn(const QWidget *scope)
{
    QWidget *f = QApplication::focusWidget();
    return scope && f && (f == scope || scope->isAncestorOf(f));
}

QWidget *SignedInWindow::reach(const QString &name, QWidget *within, const QString &spoken, bool back)
{
    QString where;
    QWidget *w = tabTo(name, within, spoken, back, 120, &where);
    // The lambda takes the bare return of a failed QVERIFY2, so the caller goes on with nullptr
    // and has to check for it.
    [&] { QVERIFY2(w, qPrintable(name + QStringLiteral(": ") + where)); }();
    return w;
}

void SignedInWindow::tabStaysIn(QWidget *scope, int presses)
{
    for (int i = 0; i < presses; ++i) {
        press(Qt::Key_Tab);
        // A failure ends this walk but not the calling test. Tabs are counted from 1 in the
        // message.
        QVERIFY2(focusIn(scope), qPrintable(QStringLiteral("Tab %1 left it for ").arg(i + 1) + focusDescription()));
    }
}

} // namespace testsupport

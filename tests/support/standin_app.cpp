#include "support/standin_app.h"

#include "app_start.h"

#include "bookings/review_standin.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "support/fake_credential_store.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkReply>

#include <QTest>

namespace testsupport {

void waitUntilQuiet(const standin::StandinServer &server, int quietMs)
{
    // The API client's exchanges can be seen: a reply lives from the request until its
    // answer has been read. When the test has switched off what makes a page wait before
    // it loads (animations, page transitions, a drawer's opening delay), no exchange
    // alive and no new request for a short while means the page has loaded and handled
    // what it asked for. Otherwise, or for clients this cannot see, the long quiet rules.
    constexpr int kCalmMs = 100;
    const auto exchanging = [] { return !ApiService::instance().findChildren<QNetworkReply *>().isEmpty(); };
    const bool instant = Motion::scale() == 0 && !RouterAnimations::enabled()
                         && RouterAnimations::drawerOpenDelay() == std::chrono::milliseconds(0);
    int last = -1;
    QElapsedTimer quiet;
    QElapsedTimer calm;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 6000) {
        const int now = int(server.receivedRequests().size());
        if (now != last) {
            last = now;
            quiet.restart();
            calm.restart();
        } else if (quiet.elapsed() > quietMs || (instant && calm.elapsed() > std::min(kCalmMs, quietMs))) {
            break;
        }
        if (exchanging())
            calm.restart();
        QTest::qWait(10);
    }
}

void switchOffDelays()
{
    Motion::setScale(0);
    RouterAnimations::setEnabled(false);
    RouterAnimations::setDrawerOpenDelay(std::chrono::milliseconds(0));
}

AdaptivePanel *topPanel(const QWidget *root)
{
    AdaptivePanel *top = nullptr;
    for (AdaptivePanel *p : root->findChildren<AdaptivePanel *>())
        if (p->isVisible() && !p->isClosing())
            top = p;
    return top;
}

void StandinApp::startApp(const QString &role, const QString &route, QSize size)
{
    NavigatorStart start;
    start.role = role;
    start.route = route;
    start.size = size;
    startApp(start);
}

void StandinApp::startApp(const NavigatorStart &start)
{
    TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    fx = std::make_unique<StandinFixture>();
    service = start.service ? start.service : std::make_shared<standin::StandinService>();
    fx->server().setHandler(service);
    ApiService::instance().resetForTesting();
    DrawerService::instance().reset();
    if (!start.login.isEmpty())
        signInAs(start.login);
    session = std::make_unique<FakeSession>();
    session->signIn(start.role);
    RouterConfig config = appRouterConfig();
    config.shell = start.shell;
    nav = std::make_unique<RootNavigator>(session.get(), std::move(config));
    nav->resize(start.size);
    nav->show();
    if (start.active) {
        QApplication::setActiveWindow(nav.get());
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    }
    nav->go(start.route);
}

void StandinApp::stopApp()
{
    nav.reset();
    // Closing the window ends the waits of its drawers and panels; their tasks finish on
    // the next turns of the loop (a task cut off here would be reported as a leak).
    [[maybe_unused]] const bool ended = QTest::qWaitFor([] { return AppStart::detachedRunning() == 0; }, 5000);
    fx.reset();
}

void StandinApp::signInAs(const QString &login)
{
    const QString token = reviewtest::signIn(*service, login);
    QVERIFY2(!token.isEmpty(), qPrintable(login));
    runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
}

QList<standin::HttpRequest> StandinApp::sent(const QByteArray &method, const QString &path) const
{
    QList<standin::HttpRequest> out;
    for (const auto &r : fx->server().receivedRequests())
        if (r.method == method && r.path() == path)
            out << r;
    return out;
}

QList<standin::HttpRequest> StandinApp::sentUnder(const QByteArray &method,
                                                  const QString &prefix) const
{
    QList<standin::HttpRequest> out;
    for (const auto &r : fx->server().receivedRequests())
        if (r.method == method && r.path().startsWith(prefix))
            out << r;
    return out;
}

QStringList StandinApp::toasts() const
{
    QStringList out;
    for (auto *t : nav->findChildren<ToastCard *>())
        out << t->message();
    return out;
}

} // namespace testsupport

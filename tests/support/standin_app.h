#pragma once

#include "router/fake_session.h"
#include "services/ui/router/root_navigator.h"
#include "support/standin_fixture.h"
#include "standin_service.h"

#include <QSize>
#include <QStringList>

#include <memory>

class AdaptivePanel;

namespace testsupport {

// Waits until the client has sent nothing for `quietMs` (at most 6 s): the page has
// made the requests it makes. When animations, page transitions and the drawer delay are
// off (switchOffDelays), it ends sooner: once the API client has no
// exchange on its way and nothing new came for 100 ms.
void waitUntilQuiet(const standin::StandinServer &server, int quietMs = 250);

// Animations end at once, pages change without a transition and a drawer's route opens
// it without waiting for the page to leave, so a step is done when its loads are.
void switchOffDelays();

// The panel on top of `root`'s open panels (one that is closing does not count).
AdaptivePanel *topPanel(const QWidget *root);

// What a test may change about the navigator it starts.
struct NavigatorStart
{
    // The role the navigator's session acts in.
    QString role;
    QString route = QStringLiteral("/app/book");
    QSize size{1280, 900};
    // The service, built (seeded, its clock set) by the test; a fresh one on the demo
    // records when none is given.
    std::shared_ptr<standin::StandinService> service;
    // When given, the API client is signed in as this demo account before the first
    // page asks the service anything.
    QString login;
    // Shown as the active window, for tests that drive the keyboard.
    bool active = false;
    // What the navigator's drawers and ticket hosts build (the root view's, or parts of it).
    ShellContext shell;
};

// The signed-in program a widget test drives: a fresh stand-in service on loopback, the
// API client pointed at it with an in-memory credential store, and a root navigator
// shown on a route for a role. A test class inherits it (after QObject) so that its
// members read as they would in the test itself.
class StandinApp
{
protected:
    std::unique_ptr<StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;

    // Everything anew for one test function; the navigator is shown on `route`.
    void startApp(const QString &role, const QString &route = QStringLiteral("/app/book"),
                  QSize size = {1280, 900});
    void startApp(const NavigatorStart &start);
    // The window first (it closes its panels), then the service.
    void stopApp();

    // Signs the API client in as one of the service's demo accounts (a refused account
    // fails the test).
    void signInAs(const QString &login);

    // What the client sent the service, in order.
    QList<standin::HttpRequest> sent(const QByteArray &method, const QString &path) const;
    QList<standin::HttpRequest> sentUnder(const QByteArray &method, const QString &prefix) const;

    // The messages of the toasts the window shows now.
    QStringList toasts() const;
};

} // namespace testsupport

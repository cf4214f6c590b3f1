#pragma once

#include "support/standin_fixture.h"
#include "standin_service.h"
#include "standin_websockets.h"

#include <QApplication>
#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

class RootNavigator;
class RootView;

namespace testsupport {

// The whole program as a user meets it: the root view (sign-in, shell with its side
// menu, pages and panels) in a window, signed in as one of the stand-in's demo accounts,
// with the realtime channel attached. The keyboard walks of the features drive it by
// key events alone. A test class inherits it (after QObject).
class SignedInWindow
{
protected:
    std::unique_ptr<StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<standin::StandinWebSockets> sockets;
    std::unique_ptr<QWidget> window;
    RootView *view = nullptr;

    // Settings every walk shares (English, no motion, toasts that stay, the keyboard
    // rules in place); for initTestCase.
    static void prepareOnce();
    // A fresh service and window, signed in as `login` (nobody when empty), on the
    // role's start page (under `landing`). `beforeSignIn` runs once the service is up
    // (a clock to set).
    void signIn(const QString &login, QSize size = {1400, 900}, const QString &landing = QStringLiteral("/app"),
                const std::function<void()> &beforeSignIn = {});
    // Signs out, closes the window, then stops the service.
    void close();

    RootNavigator *nav() const;
    // Waits until the client has sent nothing for `quietMs`.
    void settle(int quietMs = 250) const;
    // What the client sent the service, in order.
    QList<standin::HttpRequest> sent(const QByteArray &method, const QString &path) const;

    // The last shown widget of that type in the window.
    template<typename T>
    T *shown() const
    {
        const auto all = window->findChildren<T *>();
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all[i]->isVisible())
                return all[i];
        return nullptr;
    }

    // Whether the keyboard is on `scope` or inside it.
    static bool focusIn(const QWidget *scope);
    // Tabs to the control named `name` (spoken as `spoken` when given), failing the test
    // when it is not reached or when the focus leaves `within` on the way.
    static QWidget *reach(const QString &name, QWidget *within = nullptr, const QString &spoken = QString(),
                          bool back = false);
    // Keeps a picture of the window as `name`.png in $ORVELA_SCREENSHOT_DIR, for a look
    // at the focus rings by eye; nothing when it is not set.
    void snap(const QString &name) const;
    // Presses Tab `presses` times and fails the test if the focus ever leaves `scope`.
    static void tabStaysIn(QWidget *scope, int presses = 30);
};

} // namespace testsupport

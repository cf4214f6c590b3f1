#pragma once

#include "support/standin_fixture.h"
#include "standin_service.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class AdaptivePanel;
class BookingDetailsScreen;
class QScrollBar;
class RootNavigator;
class RootView;

namespace testsupport {

// What a test may change about the program it starts.
struct ProgramStart
{
    // The service the program talks to, built (seeded, its clock set) by the test;
    // a fresh one on the demo records when none is given.
    std::shared_ptr<standin::StandinService> service;
    QSize size{1400, 900};
    // Handed to the root view: the language holder whose changes reach it.
    QObject *localeProvider = nullptr;
    // Handed to the root view too: the theme whose palette the program runs in.
    QObject *themeProvider = nullptr;
};

// The whole program as a person meets it: a stand-in service on loopback, the API client
// pointed at it with an in-memory credential store, and a window holding the root view,
// shown and active. A test class inherits it (after QObject) so that its members read
// as they would in the test itself; the test signs in and out as a person does.
class SignedInProgram
{
protected:
    std::unique_ptr<StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    RootView *view = nullptr;

    // Everything anew: service, API client, open drawers, window (in English).
    void startProgram(const ProgramStart &start = {});
    // The same in English at `size`, following the app's language and theme holders: a
    // language or theme chosen in the header reaches the pages as it does for a person.
    void startFollowingChanges(QSize size);
    // Signs out when someone is signed in, closes the window and waits for the tasks it
    // left running, then stops the service.
    void stopProgram();

    // Signs in as one of the service's demo accounts (with its password from the
    // service) and waits until the router has taken the user where signing in leads
    // (the role's home, from the sign-in page) and the page has loaded. A refused
    // account throws, as the login does.
    void signIn(const QString &login);
    // Signs out through the session, as the profile's button does (the program itself
    // must close what is open), and waits until the program is quiet.
    void signOut();

    // Opens a booking's details drawer as the app's links do and waits until it shows
    // the booking (nullptr, and the test failed, when it does not).
    BookingDetailsScreen *openBookingDetails(const QString &bookingId);

    // Turns the theme to dark or light at once, without the switch's motion.
    static void useTheme(bool dark);
    // The two ways a theme switch goes, as `_data` rows of a bool column "startDark":
    // "dark to light" and "light to dark".
    static void addThemeDirections();
    // Clicks the header's theme button, as a person does, and waits for the theme to turn.
    void switchTheme();
    // How many requests the service has received.
    qsizetype requestCount() const;
    // What the program asked the service ("GET /api/...") since it had received `from`
    // requests; the realtime channel opens (and opens again) on its own time and is left out.
    QStringList sentSince(qsizetype from) const;

    RootNavigator *nav() const;
    // The panel on top of the open panels.
    AdaptivePanel *topPanel() const;
    // Waits until the program has sent the service nothing for `quietMs`.
    void settle(int quietMs = 250) const;
    // Scrolls `bar` to its end once the content's height has settled: two readings with
    // the events between them agree, and the end lies over `atLeast` (on a busy machine
    // a drawer's first layout can still be a narrower, taller one, and cards still
    // loading change it after).
    void scrollToSettledEnd(QScrollBar *bar, int atLeast = 100) const;
    // A picture of the window, named after the test program and `name`, when the
    // environment names a folder for them (ORVELA_SCREENSHOT_DIR).
    void shot(const QString &name) const;
    // What the program sent the service, in order.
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
};

// The colour a widget shows at `at`, as drawn on screen.
QColor shownColour(QWidget *w, const QPoint &at);

} // namespace testsupport

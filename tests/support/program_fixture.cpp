#include "support/program_fixture.h"

#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/router/redirect.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "support/fake_credential_store.h"
#include "support/standin_app.h"
#include "widgets/common/toast_notification.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace testsupport {

void SignedInProgram::startFollowingChanges(QSize size)
{
    // The provider is shared by the whole process, so a language chosen by an earlier test would
    // otherwise still be in force.
    LocaleProvider::instance().setLocale(QStringLiteral("en"));
    ProgramStart start;
    start.themeProvider = &ThemeProvider::instance();
    start.localeProvider = &LocaleProvider::instance();
    start.size = size;
    startProgram(start);
}

// A failed check returns from this function only, possibly with `view` still null, so the calling
// test has to look for a failure before it goes on.
void SignedInProgram::startProgram(const ProgramStart &start)
{
    QStandardPaths::setTestModeEnabled(true);
    L10n::setLanguage(QStringLiteral("en"));
    // Toasts stay until the test has read them.
    ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    fx = std::make_unique<StandinFixture>();
    QVERIFY(fx->isListening());
    service = start.service ? start.service : std::make_shared<standin::StandinService>();
    // The handler is in place before the root view is built, so that requests made while it starts
    // are answered.
    fx->server().setHandler(service);
    ApiService::instance().resetForTesting();
    DrawerService::instance().reset();

    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new RootView(false, start.localeProvider, start.themeProvider);
    // The layout gives the view to `window`, which then owns it; `view` is only a borrowed
    // pointer.
    layout->addWidget(view);
    window->resize(start.size);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_VERIFY(view->navigator());
}

// The order matters: signing out needs the server, and detached tasks may still use it after the
// window has gone, so `fx` goes only when none is running. The check on `view` lets this run after
// a start that failed early. If the wait times out, the function returns with the server still up.
void SignedInProgram::stopProgram()
{
    if (view && view->auth()->currentUser())
        signOut();
    ApiService::sessionExpiredHandler = nullptr;
    window.reset();
    view = nullptr;
    QTRY_COMPARE(AppStart::detachedRunning(), 0);
    fx.reset();
    service.reset();
}

void SignedInProgram::signIn(const QString &login)
{
    // Where the router takes a user who signs in here: the role's home from the sign-in
    // page, the same page from a guest page it keeps.
    const Location from = Location::parse(nav()->currentLocation());
    runTask(view->auth()->login(login, reviewtest::passwordOf(*service, login)));
    // `from` was read before the login moved the program, while the redirect input is read after
    // it, with the user signed in. The expected page thus comes from the router's own rules.
    const QString landing = resolveLocation(nav()->redirectInput(), from).location.toString();
    QTRY_COMPARE(nav()->currentLocation(), landing);
    settle();
}

void SignedInProgram::useTheme(bool dark)
{
    // Toggling only on a difference makes repeated calls harmless.
    if (ThemeProvider::instance().isDark() != dark)
        ThemeProvider::instance().toggleTheme();
}

void SignedInProgram::addThemeDirections()
{
    QTest::addColumn<bool>("startDark");
    QTest::newRow("dark to light") << true;
    QTest::newRow("light to dark") << false;
}

void SignedInProgram::switchTheme()
{
    auto *toggle = nav()->window()->findChild<QToolButton *>(QStringLiteral("themeToggle"));
    QVERIFY(toggle);
    const bool dark = ThemeProvider::instance().isDark();
    toggle->click();
    QTRY_COMPARE(ThemeProvider::instance().isDark(), !dark);
    QCoreApplication::processEvents();
}

qsizetype SignedInProgram::requestCount() const
{
    return fx->server().receivedRequests().size();
}

QStringList SignedInProgram::sentSince(qsizetype from) const
{
    QStringList out;
    const auto all = fx->server().receivedRequests();
    // `from` is an earlier `requestCount()`: with 12 requests then, indexes 0 to 11 are old and
    // reading starts at 12.
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i].path() != u"/ws")
            out << QString::fromLatin1(all[i].method + ' ' + all[i].target);
    return out;
}

void SignedInProgram::signOut()
{
    runTask(view->auth()->logout());
    settle();
}

BookingDetailsScreen *SignedInProgram::openBookingDetails(const QString &bookingId)
{
    QVariantMap params;
    params.insert(QStringLiteral("bookingId"), bookingId);
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its frame, while captures would die with the temporary lambda. The QPointer
    // covers a navigator deleted before the task gets to run.
    AppStart::runDetached([](QPointer<RootNavigator> at, QVariantMap p) -> QCoro::Task<void> {
        if (at)
            co_await DrawerService::instance().openDrawer(at, DrawerType::bookingDetails, p);
    }(QPointer<RootNavigator>(nav()), params));
    BookingDetailsScreen *screen = nullptr;
    // The search is repeated on each try, since the screen appears before its booking has loaded.
    // After a timeout `screen` may be set without a booking, hence the second check in the return.
    [&] { QTRY_VERIFY((screen = nav()->findChild<BookingDetailsScreen *>()) && screen->booking().has_value()); }();
    settle();
    return screen && screen->booking().has_value() ? screen : nullptr;
}

RootNavigator *SignedInProgram::nav() const
{
    return view->navigator();
}

AdaptivePanel *SignedInProgram::topPanel() const
{
    // Qualified because the member's own name hides the free function; without it the call would
    // not reach that function.
    return testsupport::topPanel(nav());
}

void SignedInProgram::settle(int quietMs) const
{
    waitUntilQuiet(fx->server(), quietMs);
}

void SignedInProgram::scrollToSettledEnd(QScrollBar *bar, int atLeast) const
{
    int lastMaximum = -1;
    // Starting from -1 keeps the first reading from matching. Readings of 480, 620 and 620 agree
    // at the third, whereas 0 and 0 agree but do not exceed `atLeast`. On a timeout the bar is not
    // moved.
    QTRY_VERIFY([&] {
        settle();
        const bool same = bar->maximum() == lastMaximum;
        lastMaximum = bar->maximum();
        return same && lastMaximum > atLeast;
    }());
    bar->setValue(bar->maximum());
}

void SignedInProgram::shot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    window->grab().save(QDir(dir).filePath(QCoreApplication::applicationName() + QLatin1Char('-') + name
                                           + QStringLiteral(".png")));
}

QList<standin::HttpRequest> SignedInProgram::sent(const QByteArray &method, const QString &path) const
{
    QList<standin::HttpRequest> out;
    for (const auto &r : fx->server().receivedRequests())
        if (r.method == method && r.path() == path)
            out << r;
    return out;
}

QColor shownColour(QWidget *w, const QPoint &at)
{
    const QImage image = w->grab().toImage();
    // `at` is in the widget's logical pixels, so (10, 4) reads image pixel (20, 8) at ratio 2. A
    // point outside the widget gives an invalid colour.
    return image.pixelColor(QPointF(at * image.devicePixelRatio()).toPoint());
}

} // namespace testsupport

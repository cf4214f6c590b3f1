#pragma once

#include "l10n/l10n.h"
#include "screens/waiting_screen.h"
#include "services/ui/router/shell_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AuthProvider;
class RootNavigator;
class StartUpPrefs;


// The root of the app's view: it owns the session provider, shows the waiting screen
// while the session is restored and then the routed app for the rest of the process.
class RootView : public QWidget
{
    Q_OBJECT
public:
    // The intro film, laid over every routed page until it calls `done`. Without one the
    // intro decision is taken and stored, and nothing is overlaid.
    using IntroFactory = std::function<QWidget *(QWidget *parent, std::function<void()> done)>;

    // `localeProvider` and `themeProvider` are the app-wide language and theme holders;
    // each is optional and, when given, its `changed()` signal reaches the view: a
    // language change re-runs the router's redirect and rebuilds its pages, a theme
    // change repaints. `intro` makes the film when `playIntro` is set.
    explicit RootView(bool playIntro, QObject *localeProvider = nullptr,
                      QObject *themeProvider = nullptr, QWidget *parent = nullptr, IntroFactory intro = {});
    ~RootView() override;

    // What the shell's parts build for one another on `auth`'s session: the drawers'
    // contents (notifications, booking and room booking details), the opener of drawer
    // addresses and the ticket conversation. The routed app is made with it; tests that
    // build their own navigator take it (or the parts they need) from here.
    static ShellContext shellContext(AuthProvider *auth);

    AuthProvider *auth() const { return m_auth; }
    // None while the waiting screen shows.
    RootNavigator *navigator() const { return _router; }
    WaitingScreen *waitingScreen() const { return m_waiting; }
    bool showIntro() const { return _mostrarIntro; }
    QWidget *introOverlay() const { return m_intro; }

    // Shown as a warning when a session lives in memory only.
    static constexpr const char *kNotRememberedMessage = ORV_TR_NOOP("You are signed in until you close the app: the system keyring is not available, so you will need to sign in again next time.");

    // A theme change cross-fades from the old look to the new one, linearly, over this
    // long (none with reduced motion).
    static constexpr int kThemeAnimationMs = 200;

    // Coming back to the foreground while signed in re-reads the session quietly.
    void onApplicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    void routedAppShown(RootNavigator *navigator);

protected:
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onLanguageChanged();
    void onThemeChanged();

private:
    void rebuild();
    void showRoutedApp();
    void introDone();
    void openIncomingLinks();
    void openGuestRoute(const QString &route);
    void retranslate();
    void startThemeCrossFade();

    AuthProvider *m_auth;
    QPointer<WaitingScreen> m_waiting;
    // Created once, when the session check first ends.
    RootNavigator *_router = nullptr;
    IntroFactory m_introFactory;
    QPointer<QWidget> m_intro;
    bool _mostrarIntro;
    // The ThemeMode of the theme provider last applied (-1 for none).
    int m_drawnTheme = -1;
};

// The start-up of the app in the host's main window.
namespace StartUp {

// Whether the intro plays: always unless `onlyOnce`; otherwise until it has been seen
// for the installed version. A failing store makes it play.
bool deveTocarIntro(bool onlyOnce, const QString &version, StartUpPrefs &prefs);
bool deveTocarIntro(bool onlyOnce, const QString &version);
// Stores the version as seen once the film has played or was skipped (never before,
// and not when this build has no film); a failing store is ignored.
void markIntroSeen(const QString &version, StartUpPrefs &prefs);
void markIntroSeen(const QString &version);

// The page shown instead of the app when the configured service address is refused.
void showDeclinedAddress(QWidget *window);

// Size, place, colour and title of the main window, then shows and focuses it.
void prepararJanelaDoDesktop(QWidget *window);

// Every start-up step in order, ending with the root view inside `window`.
QCoro::Task<void> run(QWidget *window);

inline constexpr QSize kWindowSize{1280, 820};
inline constexpr QSize kMinimumWindowSize{880, 620};
// The first size of the window and its least size on a screen whose free area (without
// panels and docks) is `available`, `frame` being what the window's frame adds: the
// usual size, made smaller where the screen is, so the whole window, title bar
// included, is on screen at the start.
QSize firstWindowSize(const QSize &available, const QSize &frame);
QSize leastWindowSize(const QSize &available, const QSize &frame);
// Where the window's inside goes at the start on a screen whose free area is
// `available`, the frame adding `frame` around it: the first size, the whole window with
// its frame centred on the free area (and within it).
QRect firstWindowGeometry(const QRect &available, const QMargins &frame);
inline constexpr const char *kWindowTitle = "Orvela Scheduler";

} // namespace StartUp

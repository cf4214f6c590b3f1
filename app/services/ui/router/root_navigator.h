#pragma once

#include "services/router/location.h"
#include "services/router/navigator.h"
#include "services/router/redirect.h"
#include "services/router/session_source.h"
#include "services/ui/router/route_types.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class FocusDiscipline;
class KeyedShell;
class OverlayHost;
class QKeyEvent;
class ShellPageArea;

// The app's root navigator: a stack of routed pages, the signed-in shell around the
// "/app" pages (with its own nested stack), and an overlay layer on top for panels,
// drawers, dialogs and toasts. Every navigation runs the redirect first; a session
// change runs it again for the current location.
class RootNavigator : public QWidget, public Navigator
{
    Q_OBJECT
public:
    enum class RootChange { Push, Pop, Replace };
    Q_ENUM(RootChange)

    // The router starts at "/" (the redirect takes it on from there).
    explicit RootNavigator(SessionSource *session, RouterConfig config, QWidget *parent = nullptr);
    ~RootNavigator() override;

    void go(const QString &location) override;
    void push(const QString &location) override;
    // A root page that stands on its own over what is open: the overlays under it (a
    // drawer, its panels) are hidden while it is there and come back when it goes.
    void pushOverOverlays(const QString &location);
    // Closes the topmost overlay route if there is one, else the top shell page, else the
    // top root page; does nothing on the last page.
    void pop() override;
    // Closes the current page: back to the previous page of the shell when there is
    // one, else (a page opened directly, from a link or a notification) on to
    // `fallback`.
    void closePage(const QString &fallback);
    void replace(const QString &location) override;
    QString currentLocation() const override;
    void refresh() override;
    // The pages of the signed-in shell are built in the theme of their day: every page
    // that does not follow the theme itself (property "followsTheme") is built again.
    void rebuildForTheme();

    // Always covers the navigator and stays above its pages. Widgets parented to it
    // directly (toasts) take input only where they are shown.
    QWidget *overlayHost() const;
    // Overlay routes (panels, drawers, dialogs): they count as root navigator changes
    // and pop() closes the topmost. The navigator takes ownership; an overlay that
    // deletes itself is popped.
    void pushOverlay(QWidget *overlay);
    // Removes the given overlay route (the topmost shown when none is given) and
    // deletes it.
    void popOverlay(QWidget *overlay = nullptr);
    int overlayCount() const;
    // The newest overlay that is shown; none when there is none (the overlays under a
    // page pushed over them wait, hidden, until that page goes).
    QWidget *topOverlay() const;
    // Closes every overlay at once, newest first (nothing of one user's session may
    // stay on screen once the signed-in shell goes).
    void closeAllOverlays();

    // The page shown for the current location (inside the shell for "/app" pages).
    QWidget *currentPage() const;
    // The shell on top, or none when the current page is not a shell page.
    KeyedShell *currentShell() const;
    int rootDepth() const { return int(_entries.size()); }

    SessionSource *session() const { return m_session; }
    // The shell context the navigator was made with (its RouterConfig's).
    const ShellContext &shellContext() const { return m_config.shell; }
    RedirectInput redirectInput() const;
    static QString shellKeyFor(const std::optional<SessionUser> &user);

Q_SIGNALS:
    void locationChanged(const QString &location);
    // A push, pop or replace of the root navigator itself (not of the shell's pages).
    void rootChanged(RootNavigator::RootChange change);
    void firstFrameDrawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Tab follows the screen as it reads, not the order its widgets were made in: pages,
    // lists and the side menu are drawn anew at different times.
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

private:
    struct Target
    {
        Location location;
        const RouteEntry *route = nullptr;
        std::optional<RouteMatch> match;
        bool tooManyRedirects = false;
        bool inShell() const { return route && route->inShell; }
    };
    struct Entry
    {
        Location location; // of a root page; a shell keeps its own locations
        QPointer<QWidget> widget;
        QPointer<KeyedShell> shell;
        bool coversOverlays = false; // the overlays opened under it wait, hidden
    };

    void pushPage(const QString &location, bool coversOverlays);
    Target resolve(const QString &requested) const;
    Target matchOnly(const Location &location) const;
    QWidget *buildPage(const Target &target);
    KeyedShell *buildShell();
    Entry buildEntry(const Target &target);
    KeyedShell *topShellForCurrentKey() const;
    // Hands the target's query values to the shell's top page when it shows the same
    // route and takes them in place; false when a page must be built.
    bool retargetTop(KeyedShell *shell, const Target &target) const;
    void adopt(QWidget *widget);
    void retire(QWidget *widget);
    void stackTop();
    void changedRoot(RootChange change);
    void announce(const QString &before);
    void onSessionChanged();
    void rebuildStaleShells();
    // Builds page `index` of `area` anew, carrying over what the user put into it.
    void rebuildShellPage(ShellPageArea *area, int index);
    void forgetOverlay(QObject *overlay);
    // Hides the overlays of root pages under the top one and shows those of the top one.
    void coverOverlays();
    // Follows the window the navigator sits in, for the Tab that reaches the window.
    void watchWindow();
    bool takesWindowTab(QKeyEvent *key) const;

    QPointer<SessionSource> m_session;
    RouterConfig m_config;
    QList<Entry> _entries;
    QList<QPointer<QWidget>> m_overlays;
    OverlayHost *m_overlayHost;
    FocusDiscipline *m_focus;
    bool m_firstFrameDrawn = false;
    bool m_signedIn = false; // whether the session had a user at its last change
    QPointer<QWidget> m_window;
    // Marks the first frame once, whoever painted it (this widget or a page over it).
    void noteFirstFrame();
};

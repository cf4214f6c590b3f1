#pragma once

#include "models/user.h"
#include "widgets/shell/role_menu.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class RootNavigator;
class SessionSource;

namespace detail {
class SideMenuEntry;
class BottomNavEntry;
} // namespace detail

// The signed-in shell around every "/app" page: a header across the top (logo,
// notifications, theme, language, profile), the active role's menu as a collapsible
// side bar on wide windows or a bottom bar on narrow ones, and the page. It keeps no
// data of its own besides the side bar's collapsed flag: the user comes from the
// session, the active entry from the router's location.
class AppLayout : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kNarrowBelow = 768;
    static inline constexpr int kHeaderHeight = 64;
    static inline constexpr int kSidebarExpanded = 205;
    static inline constexpr int kSidebarCollapsed = 64;
    static inline constexpr int kSidebarMs = 350;
    static inline constexpr int kEntryHeight = 44;
    static inline constexpr int kLabelMinWidth = 90;
    // How long the pointer rests on a collapsed side-bar entry before its label shows.
    static inline constexpr int kTooltipDelayMs = 600;
    static inline constexpr int kBottomBarHeight = 80;
    static inline constexpr int kProfileSheetWidth = 380;

    static bool isNarrowWidth(int windowWidth) { return windowWidth < kNarrowBelow; }

    // `page` is the router's page area; `navigator` is what the menu navigates with
    // and whose location marks the active entry.
    AppLayout(QWidget *page, RootNavigator &navigator, QWidget *parent = nullptr);

    // Where the shell reads the signed-in user; by default the session provider behind
    // the navigator. Tests give their own.
    using UserSource = std::function<std::optional<User>(SessionSource *session)>;
    static void setUserSource(UserSource source);

    std::optional<User> user() const { return m_user; }
    bool isNarrow() const { return m_narrow; }
    bool collapsed() const { return m_collapsed; }
    void toggleCollapsed();
    QList<MenuItem> menuItems() const { return m_items; }

    QWidget *header() const { return _header; }
    QWidget *sidebar() const { return m_sidebar; }
    QWidget *bottomBar() const { return m_bottomBar; }
    QWidget *page() const { return _page; }
    QAbstractButton *profileButton() const { return m_profileButton; }

    // Opens the profile side sheet (what the profile button does).
    void openProfile();
    // Re-reads the user, the theme and the width and builds header and menus again.
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _initializeNotifications();
    void buildHeader();
    void buildMenus();
    void updateForm();
    void setSidebarWidth(int width);
    int windowWidth() const;

    QPointer<RootNavigator> m_navigator;
    QWidget *_page;
    QWidget *_header = nullptr;
    QWidget *m_sidebar = nullptr;
    QScrollArea *m_sideScroll = nullptr;
    QVBoxLayout *m_sideList = nullptr;
    QAbstractButton *m_toggle = nullptr;
    QWidget *m_bottomBar = nullptr;
    QAbstractButton *m_profileButton = nullptr;
    QList<detail::SideMenuEntry *> m_sideEntries;
    QPointer<QWidget> m_watchedWindow;

    std::optional<User> m_user;
    // What the header and menus were last built for.
    bool m_built = false;
    QString m_builtLanguage;
    QList<MenuItem> m_items;
    bool m_collapsed = false;
    bool m_startedNotifications = false;
    bool m_narrow = false;
    bool m_dark = true;
    int m_sidebarWidth = kSidebarExpanded;
};

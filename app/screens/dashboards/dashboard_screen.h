#pragma once

#include "models/dashboard_stats.h"
#include "services/ui/router/retranslatable_page.h"
#include "widgets/dashboards/dashboard_advanced.h"
#include "widgets/dashboards/painel_simples.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;
class Spinner;

// The home of administrators and managers: a Simple tab of all-time statistics that
// this screen loads and keeps, and an Advanced tab that loads its own.
class DashboardScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    // The one failure text, in English on purpose: the cause is never shown.
    static constexpr const char *kFixedError =
        "We couldn't load the dashboard data. Please check your connection and try again.";

    explicit DashboardScreen(QWidget *parent = nullptr);

    // Loads the all-time statistics; never fails.
    QCoro::Task<void> _loadData();

    int selectedTab() const { return m_tabIndex; }
    void selectTab(int tab);
    const std::optional<DashboardStats> &statistics() const { return m_stats; }
    std::optional<QString> errorText() const { return m_error; }
    void closeBanner();
    Dashboards::DashboardAdvanced *advancedPanel() const { return m_advanced; }
    Dashboards::PainelSimples *simple() const { return m_simple; }
    QScrollArea *simplePage() const { return m_scroll; }
    // F5: reloads the tab shown.
    void refreshNow();

    void retranslate() override;

Q_SIGNALS:
    void finishedLoading();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void changeTheme();
    void paintBackground();
    void redoTabs();
    void adjustHeight();
    void renderPrincipal();
    void renderBanner();
    QWidget *_buildErrorBanner();
    QWidget *_buildDashboardTabs();
    QWidget *_buildTabButton(int tab);
    QWidget *_buildFullErrorState();
    QCoro::Task<void> pull();
    bool isDark() const;

    std::optional<DashboardStats> m_stats;
    std::optional<QString> m_error;
    int m_tabIndex = 0;
    bool m_firstFrame = false;
    int m_pulling = 0;

    QVBoxLayout *m_root;
    QWidget *m_tab = nullptr;          // the current tab's whole structure
    QScrollArea *m_scroll = nullptr;  // the Simple tab's page
    QWidget *m_page = nullptr;
    QVBoxLayout *m_slotBanner = nullptr;
    QVBoxLayout *m_slotPrincipal = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_principal = nullptr;
    Spinner *m_pullIndicator = nullptr;
    QPointer<Dashboards::PainelSimples> m_simple;
    QPointer<Dashboards::DashboardAdvanced> m_advanced;
};

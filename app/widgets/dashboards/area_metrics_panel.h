#pragma once

#include "services/dashboards/dashboard_rules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class RovingFocus;

namespace Dashboards {

class DashboardChip;

// Each approval area's NPS, ratings and sign-off effort over a period chosen here
// (30, 90, 180 or 365 days), loaded by the panel itself.
class AreaMetricsPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Situation { loadingNow, failed, empty, showing };

    explicit AreaMetricsPanel(bool dark, QWidget *parent = nullptr);

    int days() const { return m_days; }
    Situation currentState() const;
    const QList<QJsonObject> &areas() const { return m_areas; }
    // Taps a period chip (30, 90, 180, 365).
    void pickDays(int days);
    void reload();
    // Rebuilds the texts from the areas held, without a request.
    void retranslate();
    // Draws the panel in the other theme from what it holds; its period stays and
    // nothing is asked again.
    void setTheme(bool dark);

    // Sign-off share of an area: signedOff / involved, 0 when involved is below 1.
    static double contrastRatio(int signedOff, int involved);

Q_SIGNALS:
    void finishedLoading();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> _carregar();
    void render();
    QWidget *cardPolo(const QJsonObject &area, int itemIndex);
    QWidget *npsBar(const QJsonObject &nps);

    bool m_dark;
    int m_days = 180;
    bool m_loading = true;
    bool m_failed = false;
    QList<QJsonObject> m_areas;
    PanelAnswer m_answer;
    int m_request = 0;
    bool m_sideBySide = false;
    QList<DashboardChip *> m_chips;
    // The period chips are one Tab stop, held by the chosen period.
    RovingFocus *m_periods = nullptr;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
};

} // namespace Dashboards

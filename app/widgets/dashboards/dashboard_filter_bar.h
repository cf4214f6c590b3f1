#pragma once

#include "services/dashboards/dashboard_rules.h"
#include "widgets/dashboards/clipped_label.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;
class RovingFocus;
class Spinner;
class CappedLabel;

namespace Dashboards {

// The "Filters" button with its count, the caption, and the panel of kind and period
// chips that opens under it. It never changes the filters itself.
class DashboardFilterBar : public QWidget
{
    Q_OBJECT
public:
    DashboardFilterBar(bool dark, QWidget *parent = nullptr);

    void assign(PeriodoPainel periodo, TipoPainel tipo, const QString &legenda, bool atualizando);
    // Draws the bar again in the other theme; its choices and open panel stay.
    void setTheme(bool dark);

    std::function<void(PeriodoPainel)> aoMudarPeriodo;
    std::function<void(TipoPainel)> aoMudarTipo;

    bool isOpen() const { return m_open; }
    void setOpen(bool isOpen);
    int activeShown() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refreshNow();

    bool m_dark;
    bool m_open = false;
    PeriodoPainel m_period = kDefaultPeriod;
    TipoPainel m_type = kDefaultType;
    QString m_legend;
    bool m_updating = false;
    QWidget *m_button = nullptr;
    Spinner *m_spinner = nullptr;
    QWidget *m_spinnerGap = nullptr;
    ClippedLabel *m_labelLegend = nullptr;
    CappedLabel *m_legendLabel = nullptr;
    QWidget *m_wrapper = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_typeTitle = nullptr;
    QLabel *m_periodTitle = nullptr;
    QList<QWidget *> m_chipsType;
    QList<QWidget *> m_chipsPeriod;
    // Each row of chips is one Tab stop, held by its chosen chip.
    RovingFocus *m_rovingType = nullptr;
    RovingFocus *m_rovingPeriod = nullptr;
    QWidget *m_reset = nullptr;
    QVariantAnimation *m_height = nullptr;
};

} // namespace Dashboards

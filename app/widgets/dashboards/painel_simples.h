#pragma once

#include "models/dashboard_stats.h"

#include <QWidget>

class QVBoxLayout;

namespace Painel {

class ChartCard;
class ResponsiveCardGrid;

// The Simple tab: four number tiles, the requests-over-time chart and the donut of
// visits, events and room bookings, all from one statistics record. It fills the
// height it is given; the charts take what the tiles leave.
class PainelSimples : public QWidget
{
    Q_OBJECT
public:
    PainelSimples(const DashboardStats &stats, bool escuro, QWidget *parent = nullptr);

    ChartCard *cartaoDoTempo() const { return m_tempo; }
    bool escuro() const { return m_escuro; }
    ChartCard *cartaoDaRosca() const { return m_rosca; }
    ResponsiveCardGrid *faixa() const { return m_faixa; }
    // Whether the two chart cards stand side by side (else stacked).
    bool ladoALado() const { return m_lado; }
    // Whether the donut stands above its legend (a narrow card) rather than beside it.
    bool roscaEmPe() const { return m_roscaEmPe; }
    // The least height the tab needs at a width so that neither chart is squeezed: a
    // shorter window scrolls instead.
    int alturaMinima(int largura) const;

    // The least height of a chart's body.
    static constexpr int kCorpoMinimo = 180;
    // The donut's own height when it stands above its legend, and each legend entry's.
    static constexpr int kRoscaEmPe = 170;
    static constexpr int kEntradaEmPe = 30;

Q_SIGNALS:
    // alturaMinima() for the current width changed.
    void alturaMinimaMudou();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construirFaixa();
    void disporGraficos();
    bool roscaEmPePara(int largura) const;
    int minimoDaRosca(int largura) const;
    int minimoDaArea(int largura) const;
    QWidget *corpoDoTempo();
    QWidget *corpoDaRosca();

    DashboardStats m_stats;
    bool m_escuro;
    int m_porLinha = 0;
    bool m_lado = true;
    bool m_roscaEmPe = false;
    int m_alturaMinima = -1;
    QVBoxLayout *m_coluna;
    ResponsiveCardGrid *m_faixa = nullptr;
    QWidget *m_area;
    ChartCard *m_tempo;
    ChartCard *m_rosca;
};

// Tiles per row of the number band for a width: 4 from 660, 2 from 340, else 1.
int tilesPorLinha(int largura);

// The donut's legend: roomy (share over label), tight (share and label on a line) or
// tiny (share only), by the height each entry gets.
class LegendaDaRosca : public QWidget
{
    Q_OBJECT
public:
    enum class Densidade { folgada, justa, minima };
    struct Item
    {
        QString rotulo;
        QColor cor;
        QString parcela;
    };
    LegendaDaRosca(QList<Item> itens, bool escuro, QWidget *parent = nullptr);
    static Densidade densidadePara(double alturaPorItem);
    Densidade densidade() const;
    // Under the donut the entries stand as a block in the middle, not at the left edge.
    void setCentrada(bool centrada);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Item> m_itens;
    bool m_escuro;
    bool m_centrada = false;
};

} // namespace Painel

/*
 * Arranges cards in rows or in one sideways strip through a single routine, layOut, which returns
 * the height needed and moves the cards only when told to apply. Resizes and layout requests apply
 * it; heightForWidth and sizeHint only measure.
 */
#pragma once

#include "services/dashboards/dashboard_rules.h"

#include <QList>
#include <QWidget>

class QScrollArea;

namespace Dashboards {

// Cards in rows by the width available (or a sideways strip when narrow).
class ResponsiveCardGrid : public QWidget
{
    Q_OBJECT
public:
    ResponsiveCardGrid(const QList<QWidget *> &cartoes, double larguraMinima, int espaco, int maxPorLinha,
                       QList<int> colunas = {}, bool rolarQuandoEstreito = false, QWidget *parent = nullptr);

    const QList<QWidget *> &cartoes() const { return m_cards; }
    // What the last layout did, for tests.
    bool inBand() const { return m_inBand; }
    Lines currentLines() const { return m_lines; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int widthPx) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int layOut(int widthPx, bool apply) const;

    QList<QWidget *> m_cards;
    double m_minWidth;
    int m_space;
    int m_maxPerLine;
    QList<int> m_columns;
    bool m_scroll;
    QScrollArea *m_area = nullptr;
    QWidget *m_content;
    // Mutable because layOut writes both even when only measuring. heightForWidth puts the old
    // values back, so they keep describing the last applied layout.
    mutable bool m_inBand = false;
    mutable Lines m_lines;
    int m_lastHeight = -1;
};

} // namespace Dashboards

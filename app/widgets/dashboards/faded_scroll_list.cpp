/*
 * Builds a scrolling column of rows and lays two gradient strips over its ends. The constructor
 * creates the rows through a callback, and `resizeEvent` places the scroll area and then the
 * strips above it. The strips are siblings of the scroll area, so they stay put while the rows
 * move beneath them.
 */
#include "widgets/dashboards/faded_scroll_list.h"

#include "widgets/dashboards/dashboard_blocks.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Dashboards {

namespace {

class Border : public QWidget
{
public:
    Border(QColor surface, bool topEdge, QWidget *parent) : QWidget(parent), m_colour(surface), m_top(topEdge)
    {
        // Lets clicks and the wheel reach the rows under the strip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        // Same colour with zero alpha, so only the opacity changes along the strip. The solid end
        // is the outer one: position 0 for the top strip, 1 for the bottom.
        QColor clear = m_colour;
        clear.setAlphaF(0);
        g.setColorAt(m_top ? 0 : 1, m_colour);
        g.setColorAt(m_top ? 1 : 0, clear);
        p.fillRect(rect(), g);
    }

private:
    QColor m_colour;
    bool m_top;
};

} // namespace

FadedScrollList::FadedScrollList(bool dark, int quantidade, const std::function<QWidget *(int)> &construirItem,
                                 int espaco, QWidget *parent)
    : QWidget(parent), m_amount(quantidade)
{
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(true);
    m_area->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(espaco);
    // The callback runs here, once per index from 0, and is not kept; the layout's widget becomes
    // the parent of each row.
    for (int i = 0; i < quantidade; ++i)
        col->addWidget(construirItem(i));
    // Takes up spare height, so a short list stays at the top.
    col->addStretch(1);
    m_area->setWidget(content);
    // A scroll area fills the widget it is given with the window's colour; the rows sit
    // on the card's surface, which the edges fade into.
    content->setAutoFillBackground(false);
    const Tones t = Tones::de(dark);
    m_top = new Border(t.surface, true, this);
    m_base = new Border(t.surface, false, this);
}

void FadedScrollList::resizeEvent(QResizeEvent *)
{
    m_area->setGeometry(rect());
    // The 14 matches the fixed height set in `Border`.
    m_top->setGeometry(0, 0, width(), 14);
    m_base->setGeometry(0, height() - 14, width(), 14);
    m_top->raise();
    m_base->raise();
}

} // namespace Dashboards

#include "widgets/dashboards/responsive_card_grid.h"

#include "l10n/l10n.h"
#include "services/dashboards/dashboard_rules.h"
#include "widgets/common/palette_colors.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace Dashboards {

namespace {

// The strip's border, where its focus mark shows.
constexpr int kStripBorder = 2;

QString stripName()
{
    return L10n::tr(QStringLiteral("Cards, scroll sideways with the arrow keys"));
}

int heightOf(QWidget *w, int widthPx)
{
    const int h = w->hasHeightForWidth() ? w->heightForWidth(widthPx) : -1;
    return h >= 0 ? h : w->sizeHint().height();
}

} // namespace

ResponsiveCardGrid::ResponsiveCardGrid(const QList<QWidget *> &cartoes, double larguraMinima, int espaco,
                                       int maxPorLinha, QList<int> colunas, bool rolarQuandoEstreito, QWidget *parent)
    : QWidget(parent), m_cards(cartoes), m_minWidth(larguraMinima), m_space(espaco),
      m_maxPerLine(maxPorLinha), m_columns(std::move(colunas)), m_scroll(rolarQuandoEstreito)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(false);
    for (QWidget *c : cartoes)
        c->setParent(m_content);
    if (cartoes.isEmpty())
        hide();
}

int ResponsiveCardGrid::layOut(int widthPx, bool apply) const
{
    const int n = int(m_cards.size());
    if (n == 0 || widthPx <= 0)
        return 0;
    const int p = perLine(widthPx, m_minWidth, m_maxPerLine);
    m_inBand = Dashboards::inBand(m_scroll, p, n);
    if (m_inBand) {
        const int w = int(std::lround(widthInBand(widthPx)));
        int h = 0;
        for (QWidget *c : m_cards)
            h = std::max(h, heightOf(c, w));
        if (apply) {
            int x = 0;
            for (QWidget *c : m_cards) {
                c->setGeometry(x, 0, w, h);
                x += w + m_space;
            }
            m_content->resize(x - m_space, h);
        }
        m_lines = {};
        return h;
    }
    m_lines = lines(n, p, m_columns);
    int y = 0;
    for (const auto &row : std::as_const(m_lines)) {
        int flexes = 0;
        for (const DashboardCell &c : row)
            flexes += c.flex;
        const double free = widthPx - m_space * (row.size() - 1);
        QList<int> ws;
        int used = 0;
        for (int i = 0; i < row.size(); ++i) {
            const int w = i + 1 == row.size() ? int(free) - used : int(std::floor(free * row[i].flex / flexes));
            ws.append(w);
            used += w;
        }
        int h = 0;
        for (int i = 0; i < row.size(); ++i)
            h = std::max(h, heightOf(m_cards[row[i].itemIndex], ws[i]));
        if (apply) {
            int x = 0;
            for (int i = 0; i < row.size(); ++i) {
                m_cards[row[i].itemIndex]->setGeometry(x, y, ws[i], h);
                x += ws[i] + m_space;
            }
        }
        y += h + m_space;
    }
    const int total = y - m_space;
    if (apply)
        m_content->resize(widthPx, total);
    return total;
}

int ResponsiveCardGrid::heightForWidth(int widthPx) const
{
    const bool band = m_inBand;
    const Lines l = m_lines;
    const int h = layOut(widthPx, false);
    m_inBand = band;
    m_lines = l;
    return h;
}

QSize ResponsiveCardGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

QSize ResponsiveCardGrid::minimumSizeHint() const
{
    return {0, 0};
}

void ResponsiveCardGrid::resizeEvent(QResizeEvent *)
{
    const int h = layOut(width(), true);
    if (m_inBand) {
        // The strip scrolls sideways; the scroll area is made only when a strip is needed.
        if (!m_area) {
            m_area = new QScrollArea(this);
            m_area->setFrameShape(QFrame::NoFrame);
            m_area->setWidgetResizable(false);
            m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_area->viewport()->setAutoFillBackground(false);
            m_area->setAutoFillBackground(false);
            m_area->setWidget(m_content);
            // The cards past the edge are reached by keys too: the strip is a Tab stop
            // whose arrow keys scroll it. Its focus mark is its own border, round the
            // cards rather than under them; the border is always there, clear when the
            // keyboard is elsewhere, so nothing moves when it comes.
            m_area->setObjectName(QStringLiteral("cardStrip"));
            m_area->setFocusPolicy(Qt::StrongFocus);
            m_area->setAccessibleName(stripName());
            m_area->setStyleSheet(QStringLiteral("QScrollArea#cardStrip { border: %1px solid transparent;"
                                                 " border-radius: 12px; background: transparent; }"
                                                 "QScrollArea#cardStrip:focus { border-color: %2; }")
                                      .arg(kStripBorder)
                                      .arg(Palette::colour(Palette::kAccent).name()));
            // The scroll area makes the cards' holder fill its background, which marks it
            // opaque: under the page's dimming effect Qt then keeps whatever was drawn
            // there before (the strip as it stood while loading) beneath the cards. The
            // holder stays as clear as it is outside a strip.
            m_content->setAutoFillBackground(false);
            m_area->show();
        }
        // The strip's scroll bar sits below the cards, not over them.
        const int barChart = m_area->horizontalScrollBar()->sizeHint().height();
        const int stripHeight = h + barChart + 2 * kStripBorder;
        m_area->setGeometry(0, 0, width(), stripHeight);
        if (height() != stripHeight) {
            setMinimumHeight(stripHeight);
            setMaximumHeight(stripHeight);
        }
    } else {
        if (m_area) {
            m_area->takeWidget();
            m_content->setParent(this);
            m_content->show();
            delete m_area;
            m_area = nullptr;
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
        m_content->move(0, 0);
        if (h != m_lastHeight)
            updateGeometry();
    }
    m_lastHeight = h;
}

bool ResponsiveCardGrid::event(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange && m_area)
        m_area->setAccessibleName(stripName());
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        layOut(width(), true);
    }
    return QWidget::event(e);
}

} // namespace Dashboards

/*
 * Lays out and paints a card whose title, subtitle, icon and divider are drawn directly, while the
 * body and the optional accessory are child widgets. The header's height drives the size hint, the
 * body's position and the divider, so those offsets must change together. It is measured lazily
 * and dropped on a font change. The body's height is set by the caller, not by the space
 * available, and the body can be swapped or taken by another card, after which the card has none.
 */
#include "widgets/dashboards/chart_card.h"

#include "widgets/common/spinner.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/panel_card.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Dashboards {

ChartCard::ChartCard(bool dark, const QString &titulo, const QString &subtitulo, const QString &icone, int altura,
                     QWidget *corpo, QWidget *acessorio, QWidget *parent)
    : PanelCard(dark, parent), m_title(titulo), m_subtitle(subtitulo), m_icon(icone), m_body(corpo),
      m_accessory(acessorio), m_height(std::max(0, altura))
{
    setAccessibleName(titulo);
    setAccessibleDescription(subtitulo);
    // The height is fixed to sizeHint(), so whatever changes that hint has to call
    // updateGeometry().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_body)
        m_body->setParent(this);
    if (m_accessory)
        m_accessory->setParent(this);
}

QFont ChartCard::titleFont() const
{
    return baseFont(this, 13.5, QFont::Bold, -0.1);
}

QFont ChartCard::subtitleFont() const
{
    return baseFont(this, 11.5);
}

int ChartCard::headerHeight() const
{
    // -1 means not measured yet; changeEvent() puts it back when the font changes.
    if (m_textsHeight < 0)
        m_textsHeight = QFontMetrics(titleFont()).height() + 1 + QFontMetrics(subtitleFont()).height();
    int h = std::max(26, m_textsHeight);
    // A widget without height-for-width answers -1 here, which the max ignores.
    if (m_accessory)
        h = std::max(h, m_accessory->heightForWidth(std::min(260, std::max(0, width() / 2))));
    return h;
}

QSize ChartCard::sizeHint() const
{
    // 14 above the header, 25 between header and body, 16 below the body, then the shadow.
    // paintEvent() and resizeEvent() repeat the first two.
    return {320, 14 + headerHeight() + 25 + m_height + 16 + kShadow};
}

QSize ChartCard::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void ChartCard::setBodyHeight(int altura)
{
    altura = std::max(0, altura);
    if (altura == m_height)
        return;
    m_height = altura;
    updateGeometry();
    // updateGeometry() only asks the layout for a later pass, so the body is placed now. The null
    // event is fine because resizeEvent() does not use its argument.
    resizeEvent(nullptr);
}

bool ChartCard::swapBody(QWidget *de, QWidget *forType)
{
    if (!de || !forType || de != m_body)
        return false;
    const QRect place = de->geometry();
    // Reparenting lets a card that held this widget clear its own pointer through childEvent(). It
    // also hides the widget, so showing it is left to the caller, as is disposing of `de`, which
    // remains a child here.
    forType->setParent(this);
    m_body = forType;
    forType->setGeometry(place);
    return true;
}

void ChartCard::childEvent(QChildEvent *e)
{
    // A body taken by another card is no longer this one's.
    if (e->removed() && e->child() == m_body)
        m_body = nullptr;
    PanelCard::childEvent(e);
}

void ChartCard::resizeEvent(QResizeEvent *)
{
    const int cab = headerHeight();
    const int usableWidth = std::max(0, width() - 32);
    if (m_accessory) {
        // At most 260 and at most half the usable width: in a card 400 wide, 368 is usable, so an
        // accessory hinting 300 gets 184 and starts at x = 200, ending 16 from the right edge.
        const int w = std::min(m_accessory->sizeHint().width(), std::min(260, usableWidth / 2));
        m_accessory->setGeometry(16 + usableWidth - w, 14 + 2, w, m_accessory->heightForWidth(w) > 0
                                                                    ? m_accessory->heightForWidth(w)
                                                                    : m_accessory->sizeHint().height());
    }
    if (m_body)
        m_body->setGeometry(16, 14 + cab + 25, usableWidth, m_height);
}

void ChartCard::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        m_textsHeight = -1;
        updateGeometry();
    }
    PanelCard::changeEvent(e);
}

void ChartCard::paintEvent(QPaintEvent *e)
{
    PanelCard::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(isDark());
    const QRectF box(16, 14, 26, 26);
    // Both colours go into the saved picture's key, so a theme with other colours gets its own
    // picture.
    QColor boxRect = t.text;
    boxRect.setAlphaF(0.055);
    // The icon in its box, on the card's surface: one picture per icon and look.
    ChartKit::drawSaved(
        p, box, QStringLiteral("cardIcon|%1|%2|%3").arg(m_icon).arg(boxRect.rgba(), 0, 16).arg(t.secondary.rgba(), 0, 16),
        [&](QPainter &q, const QRectF &r) {
            q.setPen(Qt::NoPen);
            q.setBrush(boxRect);
            q.drawRoundedRect(r, 8, 8);
            ChartKit::drawIcon(q, r, m_icon, 14, t.secondary);
        },
        t.surface);
    const int x = 16 + 26 + 9;
    // Width left for the texts, which start at x = 51: a card 400 wide leaves 333, or 141 beside
    // an accessory of 184 and its gap of 8. It can go negative in a narrow card, hence the max at
    // each use.
    int free = width() - 16 - x;
    if (m_accessory)
        free -= m_accessory->width() + 8;
    const QFont ft = titleFont(), fs = subtitleFont();
    const QFontMetrics mt(ft), ms(fs);
    p.setPen(t.text);
    ChartKit::drawTextIn(p, ft, QRectF(x, 14, std::max(0, free), mt.height()), Qt::AlignLeft | Qt::AlignVCenter,
                            m_title, std::max(0, free), t.surface);
    p.setPen(t.secondary);
    ChartKit::drawTextIn(p, fs, QRectF(x, 14 + mt.height() + 1, std::max(0, free), ms.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, m_subtitle, std::max(0, free), t.surface);
    QColor div = t.rowLine;
    div.setAlphaF(0.7);
    // The one-pixel line sits in the middle of the 25 between header and body: 12 above it and 12
    // below.
    const int y = 14 + headerHeight() + 12;
    p.fillRect(QRect(16, y, std::max(0, width() - 32), 1), div);
}

} // namespace Dashboards

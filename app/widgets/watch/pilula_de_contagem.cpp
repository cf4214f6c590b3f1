/*
 * Sizes and paints a capsule around one short text, measuring and drawing with the same bold font
 * so that the hint fits what is painted.
 */
#include "widgets/watch/pilula_de_contagem.h"

#include "widgets/watch/watch_kit.h"

#include <QPainter>

#include <cmath>
#include <random>

using namespace OrvelaWatch;

PilulaDeContagem::PilulaDeContagem(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("watchCountdown"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PilulaDeContagem::sizeHint() const
{
    const QFontMetricsF fm(numero(10, QFont::Bold));
    // Adds padding and 2 px for the border: a text 20 wide and 12 high gives 36 by 18.
    return {int(std::ceil(fm.horizontalAdvance(m_text))) + 14 + 2, int(std::ceil(fm.height())) + 4 + 2};
}

void PilulaDeContagem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1 px border is not clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(orange(0.16));
    p.setPen(QPen(orange(0.35), 1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(numero(10, QFont::Bold));
    p.setPen(orange());
    p.drawText(r, Qt::AlignCenter, m_text);
}

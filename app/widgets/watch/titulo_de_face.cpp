/*
 * Sizes and paints an upper-case title with a thin line under it. sizeHint and paintEvent each
 * derive the line's place from the font height, so the two must change together.
 */
#include "widgets/watch/titulo_de_face.h"

#include "widgets/watch/watch_kit.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <random>

using namespace OrvelaWatch;

TituloDeFace::TituloDeFace(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("watchFaceTitle"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TituloDeFace::sizeHint() const
{
    const QFontMetricsF fm(titleFont(m_text));
    // Measures the upper-case form, as painted. Below it come a 5 px gap and the 1 px line: a font
    // height of 16 gives 22.
    return {int(std::ceil(fm.horizontalAdvance(m_text.toUpper()))) + 4, int(std::ceil(fm.height())) + 5 + 1};
}

void TituloDeFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = titleFont(m_text);
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(orange());
    const QString t = fm.elidedText(m_text.toUpper(), Qt::ElideRight, width());
    p.drawText(QRectF(0, 0, width(), fm.height()), Qt::AlignCenter, t);
    const qreal y = fm.height() + 5;
    // Spans the 30 px line about the centre, clear at both ends: in a width of 200 it runs from 85
    // to 115.
    QLinearGradient g(width() / 2.0 - 15, 0, width() / 2.0 + 15, 0);
    g.setColorAt(0, orange(0));
    g.setColorAt(0.5, orange(0.55));
    g.setColorAt(1, orange(0));
    p.fillRect(QRectF(width() / 2.0 - 15, y, 30, 1), g);
}

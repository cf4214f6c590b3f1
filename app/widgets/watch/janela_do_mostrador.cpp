#include "widgets/watch/janela_do_mostrador.h"

#include "l10n/l10n.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <random>

namespace {

// The dial behind every viewport is black, so fading the content out at both ends is
// a black veil that thins from the edge to `fade` of the height. It is painted over
// the content instead of masking it: nested graphics effects garble text when Qt
// renders them into one another.
// Fades what is scrolled under the edges. An edge fades only as far as there is
// content beyond it: at rest the title at the top stands in full, and the band deepens
// over the first band's height of scrolling.
class EdgeVeil : public QWidget
{
public:
    EdgeVeil(qreal fade, QScrollBar *bar, QWidget *parent) : QWidget(parent), m_fade(fade), m_bar(bar)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto [top, bottom] = JanelaDoMostrador::intensities(m_bar->value(), m_bar->maximum(), m_fade * height());
        if (top <= 0 && bottom <= 0)
            return;
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 0, 0, int(255 * top)));
        g.setColorAt(m_fade, QColor(0, 0, 0, 0));
        g.setColorAt(1 - m_fade, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, int(255 * bottom)));
        p.fillRect(rect(), g);
    }

private:
    qreal m_fade;
    QScrollBar *m_bar;
};

} // namespace

JanelaDoMostrador::JanelaDoMostrador(qreal fade, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("watchFaceViewport"));
    // A Tab stop of its own (the keys scroll it): named, as the watch app is rebuilt in
    // a new language.
    setAccessibleName(L10n::tr(QStringLiteral("Watch screen")));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);
    setAutoFillBackground(false);
    viewport()->setPalette(clear);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    m_veil = new EdgeVeil(fade, verticalScrollBar(), this);
}

std::pair<qreal, qreal> JanelaDoMostrador::intensities(int valor, int maxValue, qreal band)
{
    if (band <= 0)
        return {0, 0};
    const qreal top = std::clamp(qreal(valor) / band, 0.0, 1.0);
    const qreal bottom = std::clamp(qreal(maxValue - valor) / band, 0.0, 1.0);
    return {top, bottom};
}

void JanelaDoMostrador::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    m_veil->setGeometry(viewport()->geometry());
    m_veil->raise();
}

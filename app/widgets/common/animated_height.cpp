#include "widgets/common/animated_height.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/value_transition.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QVariantAnimation>

#include <cmath>

void relayoutUpwards(QWidget *widget)
{
    // Each activation ends by telling the level above that its size hint changed, so
    // going up one level at a time carries the new height to the top in one pass.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w && w->isVisible(); w = w->parentWidget()) {
        if (!w->layout()) {
            // A level without a layout (a scroll area's viewport) learns of the change
            // by a request Qt would only deliver on the next turn: it is sent now.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(w, &request);
            break;
        }
        w->layout()->activate();
        if (w->isWindow())
            break;
    }
}

AnimatedHeight::AnimatedHeight(QWidget *conteudo, int ms, int lacuna, QWidget *parent)
    : QWidget(parent)
    , m_conteudo(conteudo)
    , m_lacuna(lacuna)
{
    // Never taller than it says: a layout with room to spare must not stretch it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    conteudo->setParent(this);
    m_passo = new ValueTransition(this, ms, Motion::easeOutCubic(), [this](double) {
        updateGeometry();
        relayoutUpwards(this);
        posicionar();
    }, 1.0);
    m_alvoVisto = alvoPara(conteudo->sizeHint().width());
}

int AnimatedHeight::alvoPara(int w) const
{
    if (m_conteudo->isHidden())
        return 0;
    const int h = m_conteudo->hasHeightForWidth() ? m_conteudo->heightForWidth(w) : m_conteudo->sizeHint().height();
    return m_lacuna + std::max(h, 0);
}

int AnimatedHeight::alturaAlvo() const
{
    return alvoPara(width() > 0 ? width() : m_conteudo->sizeHint().width());
}

QVariantAnimation *AnimatedHeight::animacao() const
{
    return m_passo->animacao();
}

int AnimatedHeight::heightForWidth(int w) const
{
    const int alvo = alvoPara(w);
    const double t = m_passo->valor();
    if (t >= 1.0)
        return alvo;
    return int(std::lround(m_de + (alvo - m_de) * t));
}

QSize AnimatedHeight::sizeHint() const
{
    const int w = width() > 0 ? width() : m_conteudo->sizeHint().width();
    return {m_conteudo->sizeHint().width(), heightForWidth(w)};
}

QSize AnimatedHeight::minimumSizeHint() const
{
    return {m_conteudo->minimumSizeHint().width(), 0};
}

void AnimatedHeight::atualizar()
{
    const int alvo = alturaAlvo();
    posicionar();
    if (alvo == m_alvoVisto)
        return;
    m_alvoVisto = alvo;
    // Not on screen yet (or already there): nothing to watch move.
    if (!isVisible() || width() <= 0 || (!animacao() && height() == alvo)) {
        m_passo->definir(1.0);
        return;
    }
    m_de = height();
    m_passo->definir(0.0);
    m_passo->irPara(1.0);
}

bool AnimatedHeight::event(QEvent *event)
{
    // The content asks for another size (it was shown, hidden or laid out anew).
    if (event->type() == QEvent::LayoutRequest)
        atualizar();
    return QWidget::event(event);
}

void AnimatedHeight::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    posicionar();
}

void AnimatedHeight::posicionar()
{
    if (m_conteudo->isHidden())
        return;
    const int w = width();
    const int h = m_conteudo->hasHeightForWidth() ? m_conteudo->heightForWidth(w) : m_conteudo->sizeHint().height();
    m_conteudo->setGeometry(0, m_lacuna, w, std::max(h, 0));
}

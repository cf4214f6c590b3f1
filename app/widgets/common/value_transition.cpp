#include "widgets/common/value_transition.h"

#include "widgets/common/adaptive_panel_modal.h"

#include <QVariantAnimation>

ValueTransition::ValueTransition(QObject *owner, int ms, const QEasingCurve &curve,
                                 std::function<void(double)> onValue, double inicial)
    : QObject(owner)
    , m_ms(ms)
    , m_curve(curve)
    , m_onValue(std::move(onValue))
    , m_valor(inicial)
    , m_alvo(inicial)
{
}

QVariantAnimation *ValueTransition::animacao() const
{
    // A stopped animation waits for its deletion; it moves nothing any more.
    return m_animacao && m_animacao->state() != QAbstractAnimation::Stopped ? m_animacao.data() : nullptr;
}

void ValueTransition::irPara(double alvo)
{
    if (alvo == m_alvo && (animacao() || m_valor == alvo))
        return;
    m_alvo = alvo;
    if (QVariantAnimation *a = animacao())
        a->stop();
    m_animacao = Motion::run(this, m_ms, m_valor, alvo, m_curve, [this](double v) {
        m_valor = v;
        if (m_onValue)
            m_onValue(v);
    });
}

void ValueTransition::definir(double valor)
{
    if (QVariantAnimation *a = animacao())
        a->stop();
    m_alvo = valor;
    m_valor = valor;
    if (m_onValue)
        m_onValue(valor);
}

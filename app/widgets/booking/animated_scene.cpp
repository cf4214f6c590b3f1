#include "widgets/booking/animated_scene.h"

#include "platform/reduced_motion.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QTimer>
#include <QVariantAnimation>

CenaAnimada::CenaAnimada(int duracaoMs, std::function<void()> aoEncerrar, QWidget *parent)
    : QWidget(parent)
    , m_duracaoMs(duracaoMs)
    , m_aoEncerrar(std::move(aoEncerrar))
{
}

bool CenaAnimada::rodando() const
{
    return m_animacao && m_animacao->state() == QAbstractAnimation::Running;
}

void CenaAnimada::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_agendado)
        return;
    m_agendado = true;
    // After the first frame has been drawn; a scene gone by then does nothing.
    QPointer<CenaAnimada> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->iniciar();
    });
}

void CenaAnimada::iniciar()
{
    if (m_encerrado)
        return;
    const auto motion = ReducedMotion::instance();
    if (motion && motion->enabled()) {
        encerrar();
        return;
    }
    aoIniciar();
    const int ms = Motion::duration(m_duracaoMs);
    if (ms <= 0) {
        definirProgresso(1.0);
        encerrar();
        return;
    }
    auto *a = new QVariantAnimation(this);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { definirProgresso(v.toDouble()); });
    connect(a, &QVariantAnimation::finished, this, [this] {
        definirProgresso(1.0);
        encerrar();
    });
    m_animacao = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void CenaAnimada::definirProgresso(double t)
{
    m_t = std::clamp(t, 0.0, 1.0);
    aoAvancar(m_t);
    update();
}

void CenaAnimada::encerrar()
{
    if (m_encerrado)
        return;
    m_encerrado = true;
    if (m_animacao)
        m_animacao->stop();
    if (m_aoEncerrar)
        m_aoEncerrar();
}

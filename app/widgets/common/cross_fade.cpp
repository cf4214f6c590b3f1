#include "widgets/common/cross_fade.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/animated_height.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
const char *const kObjectName = "crossFade";
}

double CrossFade::opacidadeDoAntigo(double t)
{
    return 1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

double CrossFade::opacidadeDoNovo(double t)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

QPixmap CrossFade::retrato(QWidget *w)
{
    if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return {};
    return w->grab();
}

QVariantAnimation *CrossFade::animacao() const
{
    return m_animacao.data();
}

CrossFade *CrossFade::em(QWidget *host)
{
    if (!host)
        return nullptr;
    // A layer that has ended waits for its deletion; it plays no more.
    for (CrossFade *c : host->findChildren<CrossFade *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        if (!c->m_terminado)
            return c;
    return nullptr;
}

CrossFade *CrossFade::tocar(QWidget *host, const QPixmap &antigo, QWidget *novo, Entrada entrada, int ms)
{
    if (CrossFade *playing = em(host))
        playing->terminar();
    if (!host || !novo || Motion::duration(ms) <= 0 || !host->isVisible())
        return nullptr;
    // Where the host stands now: showing the new content below lays the window out
    // again, which already gives the host its new height.
    const int alturaDe = host->height();
    const int minimaAntes = host->minimumHeight();
    const int maximaAntes = host->maximumHeight();
    // A widget just put into a shown layout is shown on the next turn of the event
    // loop; it is shown now so its picture can be taken.
    if (!novo->isVisible() && !(novo->testAttribute(Qt::WA_WState_ExplicitShowHide) && novo->isHidden()))
        novo->show();
    // With the height moving, the host is laid out at its final height first, so the
    // new content's picture is the one it will end with; then it goes back to where it
    // stood and grows or shrinks from there.
    int alturaPara = alturaDe;
    if (entrada.altura) {
        alturaPara = host->hasHeightForWidth() ? host->heightForWidth(host->width()) : host->sizeHint().height();
        alturaPara = std::clamp(alturaPara, minimaAntes, maximaAntes);
        host->setFixedHeight(alturaPara);
        if (host->layout())
            host->layout()->activate();
    }
    // The new content as it will stand, taken before it is hidden under the layer.
    const QPixmap novoRetrato = novo->isVisible() ? novo->grab() : QPixmap();
    const QPoint pos = novo->mapTo(host, QPoint(0, 0));
    auto *layer = new CrossFade(host, antigo, novoRetrato, pos, entrada);
    layer->m_alvo = novo;
    layer->m_host = host;
    layer->m_alturaDe = alturaDe;
    layer->m_alturaPara = alturaPara;
    if (entrada.altura) {
        layer->m_segurandoAltura = true;
        layer->m_minimaAntes = minimaAntes;
        layer->m_maximaAntes = maximaAntes;
        // The layer covers the host whatever height it has on the way.
        host->installEventFilter(layer);
        host->setFixedHeight(alturaDe);
    }
    auto *hidden = new QGraphicsOpacityEffect(novo);
    hidden->setOpacity(0.0);
    novo->setGraphicsEffect(hidden);
    QPointer<CrossFade> self(layer);
    layer->m_animacao = Motion::run(
        layer, ms, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear),
        [self](double t) {
            if (self)
                self->definir(t);
        },
        [self] {
            if (self)
                self->terminar();
        });
    return self;
}

CrossFade::CrossFade(QWidget *host, const QPixmap &antigo, const QPixmap &novo, QPoint posNovo, Entrada entrada)
    : QWidget(host)
    , m_antigo(antigo)
    , m_novo(novo)
    , m_posNovo(posNovo)
    , m_entrada(entrada)
{
    setObjectName(QLatin1String(kObjectName));
    // Clicks reach the content under it; the layer only paints.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(host->rect());
    raise();
    show();
}

int CrossFade::alturaEm(double t) const
{
    const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
    return int(std::lround(m_alturaDe + (m_alturaPara - m_alturaDe) * e));
}

void CrossFade::definir(double t)
{
    m_t = std::clamp(t, 0.0, 1.0);
    if (m_segurandoAltura && m_host) {
        m_host->setFixedHeight(alturaEm(m_t));
        // What stands below the host moves with it on this same frame.
        relayoutUpwards(m_host);
    }
    update();
}

void CrossFade::soltarAltura()
{
    if (!m_segurandoAltura)
        return;
    m_segurandoAltura = false;
    if (!m_host)
        return;
    m_host->removeEventFilter(this);
    m_host->setMinimumHeight(m_minimaAntes);
    m_host->setMaximumHeight(m_maximaAntes);
}

bool CrossFade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && !m_terminado)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void CrossFade::terminar()
{
    if (m_terminado)
        return;
    m_terminado = true;
    if (m_animacao)
        m_animacao->stop();
    if (m_alvo)
        m_alvo->setGraphicsEffect(nullptr);
    soltarAltura();
    hide();
    deleteLater();
}

void CrossFade::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal dpr = m_novo.isNull() ? 1.0 : m_novo.devicePixelRatio();
    if (!m_antigo.isNull()) {
        const double o = opacidadeDoAntigo(m_t);
        p.setOpacity(o);
        const double w = m_antigo.width() / m_antigo.devicePixelRatio();
        p.drawPixmap(QPointF((1 - o) * m_entrada.lateral * w, 0), m_antigo);
    }
    if (m_novo.isNull())
        return;
    const double e = opacidadeDoNovo(m_t);
    p.setOpacity(e);
    const QSizeF size = QSizeF(m_novo.size()) / dpr;
    const QRectF target(QPointF(m_posNovo) + QPointF((1 - e) * m_entrada.lateral * size.width(),
                                                      (1 - e) * m_entrada.subida * size.height()),
                        size);
    const double s = m_entrada.crescerDe + (1 - m_entrada.crescerDe) * e;
    p.translate(target.center());
    p.scale(s, s);
    p.translate(-target.center());
    p.drawPixmap(target, m_novo, QRectF(QPointF(0, 0), QSizeF(m_novo.size())));
}

#include "widgets/watch/watch_pager.h"

#include "l10n/l10n.h"

#include "widgets/watch/watch_kit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr double kLimiar = 8;      // px before a press becomes a drag
constexpr double kArremesso = 300; // px/s that carries a swipe to the next page
} // namespace

PaginasDoRelogio::PaginasDoRelogio(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchPager"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    m_anim = new QVariantAnimation(this);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPosicao(v.toDouble()); });
    qApp->installEventFilter(this);
}

PaginasDoRelogio::~PaginasDoRelogio()
{
    qApp->removeEventFilter(this);
}

void PaginasDoRelogio::addPagina(QWidget *page)
{
    page->setParent(this);
    m_paginas << page;
    posicionar();
    page->show();
}

void PaginasDoRelogio::setPosicao(double pos)
{
    pos = std::clamp(pos, 0.0, double(std::max(0, count() - 1)));
    if (pos == m_pos)
        return;
    m_pos = pos;
    posicionar();
    emit posicaoMudou(m_pos);
    const int rounded = int(std::lround(m_pos));
    if (rounded != m_atual) {
        m_atual = rounded;
        emit paginaMudou(m_atual);
    }
}

void PaginasDoRelogio::posicionar()
{
    const int w = width();
    for (int i = 0; i < m_paginas.size(); ++i) {
        const int x = int(std::lround((i - m_pos) * w));
        m_paginas[i]->setGeometry(x, 0, w, height());
        // Pages out of sight cost nothing to paint.
        m_paginas[i]->setVisible(std::abs(i - m_pos) < 1.0);
    }
}

void PaginasDoRelogio::resizeEvent(QResizeEvent *)
{
    posicionar();
}

void PaginasDoRelogio::animarPara(int page, int ms)
{
    page = std::clamp(page, 0, std::max(0, count() - 1));
    m_anim->stop();
    if (ms <= 0 || OrvelaWatch::semMovimento()) {
        setPosicao(page);
        return;
    }
    m_anim->setDuration(ms);
    m_anim->setStartValue(m_pos);
    m_anim->setEndValue(double(page));
    m_anim->start();
}

void PaginasDoRelogio::irPara(int page)
{
    animarPara(page, 0);
}

void PaginasDoRelogio::soltar()
{
    int alvo = int(std::lround(m_pos));
    if (m_velocidade < -kArremesso)
        alvo = int(std::ceil(m_pos - 1e-9));
    else if (m_velocidade > kArremesso)
        alvo = int(std::floor(m_pos + 1e-9));
    alvo = std::clamp(alvo, int(std::floor(m_posInicial)) - 1, int(std::ceil(m_posInicial)) + 1);
    animarPara(alvo, 300);
}

QAbstractScrollArea *PaginasDoRelogio::rolagemDe(QWidget *w) const
{
    for (; w && w != this; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    return nullptr;
}

bool PaginasDoRelogio::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        m_anim->stop();
        m_gesto = Gesto::Pendente;
        m_inicio = m_ultimo = me->globalPosition();
        m_ultimoMs = now;
        m_velocidade = 0;
        m_posInicial = m_pos;
        m_alvo = w;
        m_rolagem = rolagemDe(w);
        m_rolagemInicial = m_rolagem ? m_rolagem->verticalScrollBar()->value() : 0;
        return false;
    }
    if (m_gesto == Gesto::Nenhum)
        return false;
    if (type == QEvent::MouseMove) {
        const QPointF d = me->globalPosition() - m_inicio;
        const qint64 dt = std::max<qint64>(1, now - m_ultimoMs);
        m_velocidade = 0.6 * m_velocidade + 0.4 * (me->globalPosition().x() - m_ultimo.x()) * 1000.0 / dt;
        m_ultimo = me->globalPosition();
        m_ultimoMs = now;
        if (m_gesto == Gesto::Pendente) {
            if (std::hypot(d.x(), d.y()) < kLimiar)
                return false;
            m_gesto = std::abs(d.x()) > std::abs(d.y()) ? Gesto::Horizontal : Gesto::Vertical;
            // The drag owns the touch now: the chip under it must not tap on release.
            for (QWidget *p = m_alvo; p && p != this; p = p->parentWidget()) {
                if (auto *chip = qobject_cast<ChipDoPulso *>(p)) {
                    chip->cancelarToque();
                    break;
                }
                if (auto *button = qobject_cast<QAbstractButton *>(p)) {
                    button->setDown(false);
                    break;
                }
            }
        }
        if (m_gesto == Gesto::Horizontal && width() > 0)
            setPosicao(m_posInicial - d.x() / width());
        else if (m_gesto == Gesto::Vertical && m_rolagem)
            m_rolagem->verticalScrollBar()->setValue(m_rolagemInicial - int(d.y()));
        return true;
    }
    // Release.
    const Gesto gesto = m_gesto;
    m_gesto = Gesto::Nenhum;
    if (gesto == Gesto::Horizontal) {
        soltar();
        return true;
    }
    return gesto == Gesto::Vertical;
}

void PaginasDoRelogio::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_PageUp) {
        animarPara(m_atual - 1);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Right || e->key() == Qt::Key_PageDown) {
        animarPara(m_atual + 1);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PaginasDoRelogio::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    if (std::abs(d.x()) > std::abs(d.y()) && d.x() != 0) {
        animarPara(m_atual + (d.x() < 0 ? 1 : -1));
        e->accept();
        return;
    }
    e->ignore();
}

// ---------------------------------------------------------------- dots

PontosDePagina::PontosDePagina(int count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setObjectName(QStringLiteral("watchPageDots"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    for (int i = 0; i < count; ++i) {
        m_tamanho << (i == 0 ? 5.5 : 3.5);
        m_laranja << (i == 0 ? 1.0 : 0.0);
    }
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(180);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        for (int i = 0; i < m_count; ++i) {
            const double alvoT = i == m_atual ? 5.5 : 3.5;
            const double alvoL = corDoPonto(i) == OrvelaWatch::laranja() ? 1.0 : 0.0;
            m_tamanho[i] = m_deTamanho[i] + (alvoT - m_deTamanho[i]) * t;
            m_laranja[i] = m_deLaranja[i] + (alvoL - m_deLaranja[i]) * t;
        }
        update();
    });
    resize(sizeHint());
}

QSize PontosDePagina::sizeHint() const
{
    return {int(std::ceil(m_count * 3.5 + 2 + m_count * 5)), 6};
}

QColor PontosDePagina::corDoPonto(int i) const
{
    if (i == m_atual || (i == 3 && m_naoLidos))
        return OrvelaWatch::laranja();
    return OrvelaWatch::branco(0.25);
}

void PontosDePagina::setEstado(int atual, bool alertasNaoLidos)
{
    if (atual == m_atual && alertasNaoLidos == m_naoLidos)
        return;
    m_atual = atual;
    m_naoLidos = alertasNaoLidos;
    setAccessibleName(L10n::trArgs(QStringLiteral("Page %s of %s"), {atual + 1, m_count}));
    m_deTamanho = m_tamanho;
    m_deLaranja = m_laranja;
    m_anim->stop();
    if (OrvelaWatch::semMovimento()) {
        m_anim->setCurrentTime(180);
        for (int i = 0; i < m_count; ++i) {
            m_tamanho[i] = i == m_atual ? 5.5 : 3.5;
            m_laranja[i] = corDoPonto(i) == OrvelaWatch::laranja() ? 1.0 : 0.0;
        }
        update();
        return;
    }
    m_anim->start();
}

void PontosDePagina::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double total = 0;
    for (double t : m_tamanho)
        total += t + 5;
    double x = (width() - total) / 2;
    const double cy = height() / 2.0;
    for (int i = 0; i < m_count; ++i) {
        x += 2.5;
        const double d = m_tamanho[i];
        const QColor a = OrvelaWatch::branco(0.25);
        const QColor b = OrvelaWatch::laranja();
        const double t = m_laranja[i];
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                    float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                    float(a.alphaF() + (b.alphaF() - a.alphaF()) * t)));
        p.drawEllipse(QPointF(x + d / 2, cy), d / 2, d / 2);
        x += d + 2.5;
    }
}

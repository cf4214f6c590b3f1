#include "widgets/dashboards/dashboard_chip.h"
#include "widgets/common/keyboard_access.h"

#include "widgets/common/icon.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"

#include <QPainter>
#include <QVariantAnimation>

namespace Painel {

namespace {
QColor misturar(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

DashboardChip::DashboardChip(bool escuro, const QString &texto, const QString &icone, QWidget *parent, bool pilula)
    : QAbstractButton(parent), m_escuro(escuro), m_icone(icone), m_pilula(pilula)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(false);
    m_animacao = new QVariantAnimation(this);
    m_animacao->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animacao, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_mistura = v.toDouble();
        update();
    });
    setTexto(texto);
}

void DashboardChip::setTexto(const QString &texto)
{
    setText(texto);
    setAccessibleName(texto);
    updateGeometry();
}

void DashboardChip::setEscuro(bool escuro)
{
    m_escuro = escuro;
    update();
}

void DashboardChip::setSelecionado(bool s)
{
    // A chip that can be selected is one answer among its row's: read as a radio button
    // that is checked when selected.
    KeyboardAccess::setChoiceRole(this, QAccessible::RadioButton);
    KeyboardAccess::setChoiceState(this, s);
    if (s == m_selecionado)
        return;
    m_selecionado = s;
    m_animacao->stop();
    const int ms = ChartKit::duracao(160);
    if (ms <= 0) {
        m_mistura = s ? 1 : 0;
        update();
        return;
    }
    m_animacao->setStartValue(m_mistura);
    m_animacao->setEndValue(s ? 1.0 : 0.0);
    m_animacao->setDuration(ms);
    m_animacao->start();
    updateGeometry();
}

QFont DashboardChip::fonteDoRotulo() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(m_pilula || m_selecionado ? QFont::Bold : QFont::Medium);
    return f;
}

QSize DashboardChip::sizeHint() const
{
    QFont f = fonteDoRotulo();
    f.setWeight(QFont::Bold);
    const int mx = 11;
    const int my = m_pilula ? 6 : 8;
    int w = 2 * mx + QFontMetrics(f).horizontalAdvance(text());
    if (!m_icone.isEmpty())
        w += 13 + 6;
    return {w, 2 * my + QFontMetrics(f).height()};
}

void DashboardChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tons t = Tons::de(m_escuro);
    const double raio = m_pilula ? height() / 2.0 : 8.0;
    QColor fill = t.texto;
    fill.setAlphaF(m_mistura);
    QColor borda = t.linha;
    borda.setAlphaF(1.0 - m_mistura);
    p.setPen(QPen(borda, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), raio, raio);
    const QColor fora = m_pilula ? t.secundario : t.texto;
    const QColor dentro = m_escuro ? QColor(Qt::black) : QColor(Qt::white);
    const QColor c = misturar(fora, dentro, m_mistura);
    const QFont f = fonteDoRotulo();
    const int tw = QFontMetrics(f).horizontalAdvance(text());
    int x = (width() - tw - (m_icone.isEmpty() ? 0 : 19)) / 2;
    if (!m_icone.isEmpty()) {
        Icon::paint(p, QRectF(x, 0, 13, height()), m_icone, 13, c);
        x += 19;
    }
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRect(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

DashboardTextButton::DashboardTextButton(bool escuro, const QString &icone, QWidget *parent, QColor cor, bool negrito)
    : QAbstractButton(parent), m_escuro(escuro), m_icone(icone), m_cor(cor), m_negrito(negrito)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void DashboardTextButton::setTexto(const QString &texto)
{
    setText(texto);
    setAccessibleName(texto);
    updateGeometry();
}

QFont DashboardTextButton::fonteDoRotulo() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(m_negrito);
    return f;
}

QSize DashboardTextButton::sizeHint() const
{
    const int ic = m_icone.isEmpty() ? 0 : 15 + 6;
    return {16 + ic + QFontMetrics(fonteDoRotulo()).horizontalAdvance(text()), 30};
}

void DashboardTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tons t = Tons::de(m_escuro);
    const QColor c = m_cor.isValid() ? m_cor : t.secundario;
    if (underMouse() || hasFocus()) {
        QColor h = c;
        h.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(h);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    int x = 8;
    if (!m_icone.isEmpty()) {
        Icon::paint(p, QRectF(x, 0, 15, height()), m_icone, 15, c);
        x += 21;
    }
    p.setFont(fonteDoRotulo());
    p.setPen(c);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace Painel

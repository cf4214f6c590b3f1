/*
 * Builds, sizes and paints a capsule button from a Fields value that is set once, in the
 * constructor. Qt's pressed and released signals go to setPressed, which drives m_press between 0
 * and 1; paintEvent turns that number into the shrink and the lighter fill. sizeHint adds up the
 * same pads, mark sizes and gaps that paintEvent later steps through, so a change to one needs the
 * same change in the other. Without an aoTocar function the chip is disabled and takes no focus.
 */
#include "widgets/watch/chip_do_pulso.h"

#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/watch/watch_kit.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <random>

using namespace OrvelaWatch;

namespace {

constexpr int kChipPadX = 12;

constexpr int kChipPadY = 9;

// Clear band above and below the painted capsule. It still belongs to the widget's rect, so a tap
// there counts as one on the chip.
constexpr qreal kChipGap = 2.5;

// Widest a detail may get, in pixels. The size hint and the painting must share this limit, or the
// reserved room and the drawn text drift apart.
constexpr int kDetailMax = 78;

} // namespace

// The body reads m_fields throughout, because fieldValues has already been moved from.
ChipDoPulso::ChipDoPulso(Fields fieldValues, QWidget *parent) : QAbstractButton(parent), m_fields(std::move(fieldValues))
{
    setObjectName(QStringLiteral("watchChip"));
    setText(m_fields.rotulo);
    QString name = m_fields.rotulo;
    // spokenDetail replaces the detail only in the accessible name; the painted text stays
    // detalhe.
    if (m_fields.detalhe)
        name += QStringLiteral(", ") + m_fields.spokenDetail.value_or(*m_fields.detalhe);
    setAccessibleName(name);
    setSizePolicy(m_fields.compacto ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(180);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_press = v.toReal();
        update();
    });
    if (m_fields.aoTocar) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::pressed, this, [this] { setPressed(true); });
        connect(this, &QAbstractButton::released, this, [this] { setPressed(false); });
        // Queued: the tap's work may rebuild the face this chip sits on.
        connect(this, &QAbstractButton::clicked, this, [this] {
            // With the chip as context object, Qt drops the queued call if the chip is deleted
            // before the event loop reaches it.
            QMetaObject::invokeMethod(this, [this] { if (m_fields.aoTocar) m_fields.aoTocar(); },
                                      Qt::QueuedConnection);
        });
    } else {
        // Without an action the chip is a picture: no press, no focus.
        setEnabled(false);
        setFocusPolicy(Qt::NoFocus);
    }
}

// Animates from the present m_press, not from a fixed end, so a release halfway does not jump: let
// go at 0.6 and it runs from 0.6 down to 0.
void ChipDoPulso::setPressed(bool on)
{
    if (on == m_pressed)
        return;
    m_pressed = on;
    m_anim->stop();
    // Under reduced motion the end value is set at once, and update() has to be called here
    // because no valueChanged will do it.
    if (withoutMotion()) {
        m_press = on ? 1 : 0;
        update();
        return;
    }
    m_anim->setStartValue(m_press);
    m_anim->setEndValue(on ? 1.0 : 0.0);
    m_anim->start();
}

void ChipDoPulso::cancelTouch()
{
    // A release that finds the button up emits no click. setDown emits no released signal either,
    // so the painted press has to be undone separately by the next call.
    setDown(false);
    setPressed(false);
}

void ChipDoPulso::focusInEvent(QFocusEvent *e)
{
    QAbstractButton::focusInEvent(e);
    update();
}

void ChipDoPulso::focusOutEvent(QFocusEvent *e)
{
    QAbstractButton::focusOutEvent(e);
    update();
}

void ChipDoPulso::resizeEvent(QResizeEvent *e)
{
    QAbstractButton::resizeEvent(e);
    // The keyboard's ring follows the capsule, inside the clear band above and below it.
    KeyboardAccess::setFocusRingShape(this, QMarginsF(0, kChipGap, 0, kChipGap), (height() - 2 * kChipGap) / 2);
}

// Only one mark is counted on each side: the dot wins over the icon, the check over the chevron.
// With a dot, a check and no detail the width is 24 + label + 15 + 18, so the label plus 57.
QSize ChipDoPulso::sizeHint() const
{
    const QFontMetricsF label(corpo(12, QFont::DemiBold));
    const QFontMetricsF detail(numero(10.5));
    qreal w = kChipPadX * 2 + label.horizontalAdvance(m_fields.rotulo);
    if (m_fields.cor)
        w += 7 + 8;
    else if (m_fields.icone)
        w += 13 + 8;
    if (m_fields.detalhe)
        w += 6 + std::min<qreal>(kDetailMax, detail.horizontalAdvance(*m_fields.detalhe));
    if (m_fields.marcado)
        w += 5 + 13;
    else if (m_fields.seta)
        w += 3 + 15;
    // Both pads and both clear bands are added to the label's height: a label 15 high gives 15 +
    // 18 + 5 = 38.
    const int h = int(std::ceil(label.height() + kChipPadY * 2 + kChipGap * 2));
    return {int(std::ceil(w)), h};
}

QSize ChipDoPulso::minimumSizeHint() const
{
    // A stretching chip may be squeezed to 60 px, where paintEvent elides its texts; a compact one
    // keeps its full hint.
    return {m_fields.compacto ? sizeHint().width() : 60, sizeHint().height()};
}

void ChipDoPulso::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra half pixel centres the 1 px border on pixel rows and keeps its outer edge inside
    // the widget.
    QRectF r = QRectF(rect()).adjusted(0.5, kChipGap + 0.5, -0.5, -kChipGap - 0.5);
    // The chip shrinks a little under the finger.
    const qreal scale = 1.0 - 0.03 * m_press;
    // Scaling between the two translations keeps the centre still; without them the chip would
    // shrink towards the widget's top left corner. Everything painted below is scaled too, down to
    // 97% at full press.
    p.translate(r.center());
    p.scale(scale, scale);
    p.translate(-r.center());

    const qreal radius = r.height() / 2;
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    const auto mix = [](const QColor &a, const QColor &b, qreal t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    fill.setColorAt(0, mix(trilho(), realce(), m_press));
    fill.setColorAt(1, mix(branco(0.04), branco(0.14), m_press));
    p.setBrush(fill);
    // The mark's white border takes precedence over the orange one for focus.
    p.setPen(QPen(m_fields.marcado ? branco(0.5) : (hasFocus() ? orange(0.8) : branco(0.08)), 1));
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus() && KeyboardAccess::lastInputWasKeyboard() && !KeyboardAccess::focusRingShown(this)) {
        // The keyboard's ring where the app's shared one is not drawn: inside the
        // desktop preview the application's focus stays on the device showing the watch.
        p.setPen(QPen(orange(), 2));
        // Another half pixel inwards, so the 2 px pen ends at the same outer edge as the 1 px
        // border.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

    // x and right close in from both ends as each part is drawn, and the label gets what is left
    // between them. That is why the label comes last.
    qreal x = r.left() + kChipPadX;
    qreal right = r.right() - kChipPadX;
    const qreal cy = r.center().y();
    if (m_fields.cor) {
        const QColor c = *m_fields.cor;
        // The glow reaches 3.5 px beyond the dot on each side, yet x moves on by the dot's own 7
        // px plus the gap.
        QRadialGradient glow(QPointF(x + 3.5, cy), 7);
        QColor g = c;
        g.setAlphaF(0.5f * c.alphaF());
        glow.setColorAt(0, g);
        glow.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(x + 3.5, cy), 7, 7);
        p.setBrush(c);
        p.drawEllipse(QPointF(x + 3.5, cy), 3.5, 3.5);
        x += 7 + 8;
    } else if (m_fields.icone) {
        Icon::paint(p, QRectF(x, cy - 6.5, 13, 13), *m_fields.icone, 13, branco(0.75));
        x += 13 + 8;
    }
    if (m_fields.marcado) {
        Icon::paint(p, QRectF(right - 13, cy - 6.5, 13, 13), QStringLiteral("check"), 13, orange());
        right -= 13 + 5;
    } else if (m_fields.seta) {
        Icon::paint(p, QRectF(right - 15, cy - 7.5, 15, 15), QStringLiteral("chevron_right"), 15, branco(0.35));
        right -= 15 + 3;
    }
    if (m_fields.detalhe) {
        const QFont f = numero(10.5);
        const QFontMetricsF fm(f);
        // Keeps 30 px back for the label before the detail gets any: 100 px free gives the detail
        // 70, 120 px gives the capped 78, and under 30 px gives 0.
        const qreal avail = std::max<qreal>(0, std::min<qreal>(kDetailMax, right - x - 30));
        const QString d = fm.elidedText(*m_fields.detalhe, Qt::ElideRight, avail);
        const qreal w = fm.horizontalAdvance(d);
        p.setFont(f);
        p.setPen(branco(0.55));
        p.drawText(QRectF(right - w, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignRight, d);
        right -= w + 6;
    }
    const QFont lf = corpo(12, QFont::DemiBold);
    const QFontMetricsF lfm(lf);
    p.setFont(lf);
    p.setPen(Qt::white);
    const QString label = lfm.elidedText(m_fields.rotulo, Qt::ElideRight, std::max<qreal>(0, right - x));
    p.drawText(QRectF(x, r.top(), std::max<qreal>(0, right - x), r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

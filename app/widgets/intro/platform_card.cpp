/*
 * Paints one platform's card as a button and gives it a ripple when it is pressed. Mouse and
 * keyboard both go through startRipple(), whose animation does no drawing: each step asks for a
 * repaint, and paintEvent() reads the current value to size and fade the circle. Whether the card
 * is available decides nearly everything else: cursor, focus, input, colours and the extra tag.
 * The layout is worked out afresh at each paint, in a centred form or, for mobile, a row with the
 * icon beside the text.
 */
#include "widgets/intro/platform_card.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/reduced_motion.h"
#include "services/intro/landing_rules.h"
#include "widgets/common/icon.h"
#include "widgets/intro/landing_widgets.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <random>

namespace LandingUi {

namespace {

constexpr QColor kOrange{0xFF, 0x98, 0x00};

// The alpha must lie between 0 and 1; unlike whiteAlpha(), nothing clamps it here.
QColor cardOrange(double alpha)
{
    QColor c = kOrange;
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

PlatformCard::PlatformCard(const Landing::PlatformCard &card, bool mobile, QWidget *parent)
    : QAbstractButton(parent), m_card(card), m_mobile(mobile)
{
    // Built from the card's own title field, whereas the text shown and read out comes from
    // Landing::cardTitle().
    setObjectName(QStringLiteral("platformCard-%1").arg(QString::fromUtf8(card.title)));
    setCursor(card.available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Without focus an unavailable card is skipped by the Tab key and shows no focus ring.
    setFocusPolicy(card.available ? Qt::StrongFocus : Qt::NoFocus);
    retranslate();
}

void PlatformCard::retranslate()
{
    const QString title = Landing::cardTitle(m_card);
    setText(title);
    setAccessibleName(title);
    // The card paints its own text, so a screen reader learns the details only from this string;
    // it has to follow what paintEvent() shows.
    QString description = Landing::cardDescription(m_card) + QStringLiteral(". ")
                          + QString::fromUtf8(m_card.size) + QStringLiteral(", ")
                          + Landing::cardRequirement(m_card);
    if (!m_card.available)
        description += QStringLiteral(". ") + L10n::tr("COMING SOON");
    setAccessibleDescription(description);
    // paintEvent() fetches the translated strings itself, so a repaint is enough to change the
    // visible text.
    update();
}

bool PlatformCard::rippling() const
{
    return m_ripple != nullptr;
}

void PlatformCard::startRipple(const QPointF &at)
{
    // With reduced motion the press still acts; only the circle is left out.
    if (!m_card.available || ReducedMotion::instance()->enabled())
        return;
    // One circle at a time: a press during a running ripple ends that one and starts again from
    // the new point.
    if (m_ripple)
        m_ripple->stop();
    m_rippleAt = at;
    auto *ripple = new QVariantAnimation(this);
    ripple->setStartValue(0.0);
    ripple->setEndValue(1.0);
    ripple->setDuration(450);
    // Fast at first, then slowing: halfway, at 225 ms, the value is already 1 - 0.5³ = 0.875.
    ripple->setEasingCurve(QEasingCurve::OutCubic);
    connect(ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(ripple, &QVariantAnimation::finished, this, [this, ripple] {
        ripple->deleteLater();
        update();
    });
    m_ripple = ripple;
    ripple->start();
}

void PlatformCard::mousePressEvent(QMouseEvent *event)
{
    // A card that is not available takes no press at all: no ripple, no action.
    if (!m_card.available) {
        // Accepted so that the press does not travel on to the parent widget; the base class never
        // sees it, so the button does not go down and no click follows.
        event->accept();
        return;
    }
    startRipple(event->position());
    QAbstractButton::mousePressEvent(event);
}

void PlatformCard::keyPressEvent(QKeyEvent *event)
{
    if (m_card.available && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                             || event->key() == Qt::Key_Enter)) {
        // A key press has no position, so the circle grows from the middle.
        startRipple(QPointF(width() / 2.0, height() / 2.0));
        // Return and Enter click at once and stop here. Space goes on to the base class, which
        // holds the button down and clicks on release; calling click() for it too would act twice.
        if (event->key() != Qt::Key_Space) {
            event->accept();
            click();
            return;
        }
    }
    QAbstractButton::keyPressEvent(event);
}

void PlatformCard::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void PlatformCard::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void PlatformCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = m_card.available;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 16, 16);
    // An unavailable card does not react to the pointer, so it keeps its faint colours.
    const bool hot = on && underMouse();
    p.setPen(QPen(whiteAlpha(on ? (hot ? 0.18 : 0.10) : 0.05), 1));
    p.setBrush(whiteAlpha(on ? (hot ? 0.07 : 0.05) : 0.02));
    p.drawPath(shape);
    if (m_ripple) {
        p.save();
        // Keeps the circle inside the rounded corners; the restore() below lifts the clip again
        // before the focus ring and the contents are drawn.
        p.setClipPath(shape);
        const double v = m_ripple->currentValue().toDouble();
        // The full radius is the card's diagonal, so the circle covers the whole card from
        // whatever point inside it starts. At a value of 0.875 it has 87.5% of that radius and an
        // alpha of 0.10 × 0.125 = 0.0125, fading to nothing as it ends.
        const double radius = std::hypot(width(), height()) * v;
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAlpha(0.10 * (1 - v)));
        p.drawEllipse(m_rippleAt, radius, radius);
        p.restore();
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(kAccent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 15, 15);
    }

    const QColor iconColour = on ? QColor(Qt::white) : whiteAlpha(0.30);
    const QColor titleColour = iconColour;
    const QColor descColour = on ? whiteAlpha(0.60) : whiteAlpha(0.20);
    const QColor metaColour = on ? whiteAlpha(0.50) : whiteAlpha(0.20);
    const QString title = Landing::cardTitle(m_card);
    const QString description = Landing::cardDescription(m_card);
    const QString size = QString::fromUtf8(m_card.size);
    const QString requirement = Landing::cardRequirement(m_card);
    const QString icon = QString::fromLatin1(m_card.icon);

    // The point means two things. Centred, it is the middle of the top edge: a box 80 px wide at x
    // = 100 starts at 60. Otherwise it is the middle of the left edge, which lines the tag up with
    // a title beside it.
    auto drawTag = [&](const QString &text, const QPointF &centreOrStart, bool centred, double px,
                       double spacing, const QMarginsF &pad) -> QRectF {
        const QFont f = landingFont(kTextFamily, px, QFont::Bold, LetterSpacing::forText(text, spacing));
        const QFontMetricsF fm(f);
        const QSizeF s(fm.horizontalAdvance(text) + pad.left() + pad.right(), fm.height() + pad.top() + pad.bottom());
        const QRectF box(centred ? centreOrStart.x() - s.width() / 2 : centreOrStart.x(),
                         centred ? centreOrStart.y() : centreOrStart.y() - s.height() / 2, s.width(), s.height());
        p.setPen(QPen(cardOrange(0.30), 1));
        p.setBrush(cardOrange(0.10));
        // The radius is more than half the height of so low a box, so the ends come out fully
        // round.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        p.setFont(f);
        p.setPen(cardOrange(0.70));
        p.drawText(box, Qt::AlignCenter, text);
        return box;
    };

    // `startX` counts only when left-aligned and `centreX` only when not, so callers pass 0 for
    // the other.
    auto metaRow = [&](double centreX, double y, double iconPx, double sizePx, double reqPx, bool leftAligned,
                       double startX) {
        const QFont sizeFont = landingFont(kTextFamily, sizePx, QFont::Normal);
        const QFont reqFont = landingFont(kTextFamily, reqPx, QFont::Normal);
        const double sw = QFontMetricsF(sizeFont).horizontalAdvance(size);
        const double rw = QFontMetricsF(reqFont).horizontalAdvance(requirement);
        // Both icon and text pairs with 12 px between them. With 12 px icons and texts of 40 and
        // 80 px this is 164, so a row centred on 100 starts at 18.
        const double total = iconPx + 4 + sw + 12 + iconPx + 4 + rw;
        double x = leftAligned ? startX : centreX - total / 2;
        // Both texts and both icons share this height, which puts them on one middle line despite
        // different font sizes.
        const double h = std::max(iconPx, QFontMetricsF(sizeFont).height());
        Icon::paint(p, QRectF(x, y, iconPx, h), QStringLiteral("download"), int(iconPx), metaColour);
        x += iconPx + 4;
        p.setFont(sizeFont);
        p.setPen(metaColour);
        p.drawText(QRectF(x, y, sw + 2, h), Qt::AlignLeft | Qt::AlignVCenter, size);
        x += sw + 12;
        Icon::paint(p, QRectF(x, y, iconPx, h), QStringLiteral("info_outline"), int(iconPx), metaColour);
        x += iconPx + 4;
        p.setFont(reqFont);
        p.drawText(QRectF(x, y, rw + 2, h), Qt::AlignLeft | Qt::AlignVCenter, requirement);
        return h;
    };

    if (!m_mobile) {
        const double pad = 20;
        const QRectF inner = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
        double y = inner.top();
        Icon::paint(p, QRectF(inner.center().x() - 20, y, 40, 40), icon, 40, iconColour);
        y += 40 + 12;
        const QFont titleFont = landingFont(kHeadingFamily, 18, QFont::Bold);
        p.setFont(titleFont);
        p.setPen(titleColour);
        const double th = QFontMetricsF(titleFont).height();
        p.drawText(QRectF(inner.left(), y, inner.width(), th), Qt::AlignCenter, title);
        y += th + 8;
        const QFont descFont = landingFont(kTextFamily, 13, QFont::Normal);
        p.setFont(descFont);
        p.setPen(descColour);
        const double lineH = 13 * 1.4;
        // Room for two lines of 18.2 px each; the text wraps at the inner width.
        p.drawText(QRectF(inner.left(), y, inner.width(), lineH * 2),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, description);
        // The metadata sits at the bottom, above the tag when there is one.
        double bottom = inner.bottom();
        if (!on) {
            const QFontMetricsF tm(landingFont(kTextFamily, 9, QFont::Bold, 0.8));
            // Must equal the height drawTag() works out: the same 9 px bold font plus 4 px of
            // padding above and below. Letter spacing does not alter the height.
            const double tagH = tm.height() + 8;
            drawTag(L10n::tr("COMING SOON"), QPointF(inner.center().x(), bottom - tagH), true, 9, 0.8,
                    QMarginsF(10, 4, 10, 4));
            // With the inner bottom at 180 and a tag 19 px high, the tag starts at 161 and the row
            // above it must end at 149.
            bottom -= tagH + 12;
        }
        // The same height metaRow() finds for a 12 px icon and font, needed beforehand because the
        // row is placed by its top edge.
        const double metaH = std::max(12.0, QFontMetricsF(landingFont(kTextFamily, 12)).height());
        metaRow(inner.center().x(), bottom - metaH, 12, 12, 11, false, 0);
    } else {
        const double pad = 16;
        const QRectF inner = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
        Icon::paint(p, QRectF(inner.left(), inner.center().y() - 16, 32, 32), icon, 32, iconColour);
        // The text column starts 16 + 32 + 16 = 64 px from the card's left edge.
        const double x = inner.left() + 32 + 16;
        const double w = inner.right() - x;
        const QFont titleFont = landingFont(kHeadingFamily, 16, QFont::Bold);
        const QFont descFont = landingFont(kTextFamily, 12, QFont::Normal);
        const double th = QFontMetricsF(titleFont).height();
        const double dh = 12 * 1.4;
        const double mh = std::max(10.0, QFontMetricsF(landingFont(kTextFamily, 10)).height());
        // The three lines are centred as one block. With a title of 20 px and details of 12 px it
        // is 20 + 4 + 16.8 + 6 + 12 = 58.8, so in a card 88 px high it starts at 14.6. The steps
        // added to `y` below must match these gaps.
        const double total = th + 4 + dh + 6 + mh;
        double y = inner.center().y() - total / 2;
        p.setFont(titleFont);
        p.setPen(titleColour);
        // Measured because the tag follows 8 px after the end of the title.
        const double tw = QFontMetricsF(titleFont).horizontalAdvance(title);
        p.drawText(QRectF(x, y, tw + 2, th), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (!on)
            drawTag(QStringLiteral("SOON"), QPointF(x + tw + 8, y + th / 2), false, 8, 0.5, QMarginsF(8, 2, 8, 2));
        y += th + 4;
        p.setFont(descFont);
        p.setPen(descColour);
        // There is room for one line only, so a long description ends in an ellipsis; the
        // accessible description keeps it whole.
        p.drawText(QRectF(x, y, w, dh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(descFont).elidedText(description, Qt::ElideRight, w));
        y += dh + 6;
        metaRow(0, y, 10, 10, 10, true, x);
    }
}

} // namespace LandingUi

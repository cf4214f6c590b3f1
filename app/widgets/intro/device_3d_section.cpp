/*
 * Draws a decorative device, a phone or a notebook, over a soft accent glow. The key's last
 * character picks both the device and its side, and everything else follows from the widget's size
 * at paint time. The phone comes as a ready picture from phonePicture, while the notebook is built
 * here from lid, screen, bars and base. Mouse events pass through it.
 */
#include "widgets/intro/device_3d_section.h"

#include "widgets/intro/intro_chapter_widgets.h"
#include "widgets/intro/landing_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <random>

namespace LandingUi {

Device3DSection::Device3DSection(const QString &key, QWidget *parent) : QWidget(parent), m_key(key)
{
    setObjectName(key);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(sizeHint().height());
}

QSize Device3DSection::sizeHint() const
{
    return {600, 460};
}

void Device3DSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A key ending in 1 gives the notebook; any other gives the phone.
    const bool notebook = m_key.endsWith(QLatin1Char('1'));
    const QColor accent = QColor::fromRgba(kAccent);
    // From 600 pixels up the device moves off centre: at width 1000 the notebook sits at 340 and
    // the phone at 660. Narrower, both are centred.
    const bool narrow = width() < 600;
    // The device sits off centre, on alternating sides, over a soft glow.
    const double cx = narrow ? width() / 2.0 : (notebook ? width() * 0.34 : width() * 0.66);
    const double cy = height() / 2.0;
    QRadialGradient glow(QPointF(cx, cy), 260);
    QColor g = accent;
    g.setAlphaF(0.16f);
    glow.setColorAt(0, g);
    g.setAlphaF(0);
    glow.setColorAt(1, g);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(cx, cy), 260, 260);
    if (!notebook) {
        const double a = std::min(170.0, height() * 0.36);
        QRectF body;
        const QImage phone = IntroUi::phonePicture(a, accent, QStringLiteral("event_available"), &body);
        // With the origin at the device's centre and the picture offset by the body's centre, the
        // tilt turns the phone about its own middle.
        p.translate(cx, cy);
        p.rotate(-8);
        p.drawImage(QPointF(-body.center().x(), -body.center().y()), phone);
        return;
    }
    const double w = std::min(440.0, width() * 0.7);
    const double h = w * 0.62;
    // Raised by 14 to make room for the base, which reaches 20 below the lid.
    const QRectF lid(cx - w / 2, cy - h / 2 - 14, w, h);
    QLinearGradient shell(lid.topLeft(), lid.bottomRight());
    shell.setColorAt(0, QColor(0x3F, 0x3F, 0x46));
    shell.setColorAt(1, QColor(0x12, 0x12, 0x14));
    p.setPen(QPen(whiteAlpha(0.16), 1));
    p.setBrush(shell);
    p.drawRoundedRect(lid, 14, 14);
    const QRectF screen = lid.adjusted(10, 10, -10, -10);
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    QColor top = accent;
    top.setAlphaF(0.22f);
    glass.setColorAt(0, top);
    glass.setColorAt(0.5, QColor(0x0A, 0x0A, 0x0B));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRoundedRect(screen, 8, 8);
    // A calendar of bars on the screen.
    p.setBrush(whiteAlpha(0.12));
    // With a 440 wide lid the screen is 420, so a column takes 76 and its bar 68.
    const double col = (screen.width() - 40) / 5;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The remainder varies the height between 14 and 38, which stays below the row step of
            // 46, so bars never touch the row beneath.
            const double bh = 14 + ((i * 7 + j * 5) % 4) * 8;
            QRectF bar(screen.left() + 20 + i * col + 4, screen.top() + 40 + j * 46, col - 8, bh);
            p.setBrush((i + j) % 4 == 1 ? QColor(accent.red(), accent.green(), accent.blue(), 200) : whiteAlpha(0.12));
            p.drawRoundedRect(bar, 4, 4);
        }
    }
    QPainterPath base;
    base.moveTo(lid.left() - 30, lid.bottom() + 4);
    base.lineTo(lid.right() + 30, lid.bottom() + 4);
    base.lineTo(lid.right() + 10, lid.bottom() + 20);
    base.lineTo(lid.left() - 10, lid.bottom() + 20);
    base.closeSubpath();
    QLinearGradient baseFill(0, lid.bottom(), 0, lid.bottom() + 20);
    baseFill.setColorAt(0, QColor(0x52, 0x52, 0x5B));
    baseFill.setColorAt(1, QColor(0x18, 0x18, 0x1B));
    p.setBrush(baseFill);
    p.drawPath(base);
}

} // namespace LandingUi

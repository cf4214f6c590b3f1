#include "widgets/intro/phone_layer.h"

#include "app_start.h"
#include "services/intro/intro_chapters.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/intro/intro_chapter_widgets.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace IntroUi {

// The phone's drawing changes only with the accent (while paging); the float only moves
// it. One picture is kept: the part of the drawing that can be seen in the layer, with
// the rectangle of the phone's body (in the whole drawing's coordinates).
struct PhonePicture
{
    QImage picture;
    QRectF body;
    QRect shown;
    std::tuple<double, QRgb, QString, double, QSize, bool, bool> key;
};

namespace {

// Float positions the part that can be seen is worked out for, and the room left around
// it for the positions in between and the smoothing at its edges.
constexpr int kFloatSamples = 24;
constexpr int kRoom = 16;
constexpr int kRevealMs = 400;

} // namespace

PhoneLayer::PhoneLayer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("intro-aparelho"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // While the app starts, the phone waits for the page's first frame: its picture is a
    // backdrop, yet making it would take a good part of that frame's time and memory.
    // Any other time this runs at once and the phone is simply there.
    m_reveal = 0;
    AppStart::afterFirstFrame([self = QPointer<PhoneLayer>(this)] {
        if (self)
            self->reveal();
    });
}

void PhoneLayer::reveal()
{
    if (m_reveal > 0)
        return;
    if (!isVisible()) {
        m_reveal = 1;
        return;
    }
    Motion::run(this, Motion::duration(kRevealMs), 0.0, 1.0, Motion::easeOutCubic(), [this](double v) {
        m_reveal = std::max(v, 1e-3);
        update(drawnArea());
    });
}

void PhoneLayer::setState(double page, double floatValue, const QColor &accent, const QString &icon)
{
    m_page = page;
    m_float = floatValue;
    m_accent = accent;
    m_icon = icon;
    update();
}

double PhoneLayer::opacity() const
{
    return (1 - IntroChapters::endingShare(m_page)) * 0.42;
}

double PhoneLayer::phoneWidth() const
{
    const QWidget *w = window();
    return 0.62 * std::min(w->width(), w->height());
}

void PhoneLayer::setFloat(double floatValue)
{
    if (floatValue == m_float)
        return;
    const QRect before = drawnArea();
    m_float = floatValue;
    const QRect after = drawnArea();
    if (!before.isEmpty() || !after.isEmpty())
        update(before.united(after));
}

QTransform PhoneLayer::placement(double a, const QRectF &body) const
{
    return placement(a, body, m_float);
}

QTransform PhoneLayer::placement(double a, const QRectF &body, double floatValue) const
{
    const bool low = IntroChapters::isLowScreen(window()->height());
    const double phi = 2 * M_PI * floatValue;
    const double ry = (m_page - IntroChapters::indexAt(m_page)) * 0.6 - 0.34 + 0.045 * std::sin(phi);
    const double rx = 0.13 + 0.035 * std::cos(0.8 * phi);
    const double rz = -0.05 + 0.02 * std::sin(0.6 * phi);

    // Rotation about z, then x, then y; then a perspective of depth factor 0.0011.
    auto mul = [](const std::array<double, 9> &A, const std::array<double, 9> &B) {
        std::array<double, 9> C{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    C[size_t(i * 3 + j)] += A[size_t(i * 3 + k)] * B[size_t(k * 3 + j)];
        return C;
    };
    const std::array<double, 9> Ry{std::cos(ry), 0, std::sin(ry), 0, 1, 0, -std::sin(ry), 0, std::cos(ry)};
    const std::array<double, 9> Rx{1, 0, 0, 0, std::cos(rx), -std::sin(rx), 0, std::sin(rx), std::cos(rx)};
    const std::array<double, 9> Rz{std::cos(rz), -std::sin(rz), 0, std::sin(rz), std::cos(rz), 0, 0, 0, 1};
    const auto R = mul(Ry, mul(Rx, Rz));
    constexpr double depth = 0.0011;
    const QTransform projection(R[0], R[3], depth * R[6], R[1], R[4], depth * R[7], 0, 0, 1);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double top = (low ? 0.04 : 0.10) * height();
    const double left = rtl ? -0.48 * a : width() - 0.52 * a;
    const QPointF centre(left + a / 2, top + 1.05 * a + 12 * std::sin(phi));
    return QTransform::fromTranslate(-body.center().x(), -body.center().y()) * projection
           * QTransform::fromTranslate(centre.x(), centre.y());
}

const PhonePicture &PhoneLayer::picture() const
{
    static PhonePicture kept;
    const double a = phoneWidth();
    const auto key = std::make_tuple(a, m_accent.rgba(), m_icon, m_page, size(),
                                     layoutDirection() == Qt::RightToLeft,
                                     IntroChapters::isLowScreen(window()->height()));
    if (kept.picture.isNull() || kept.key != key) {
        // The phone stands at the layer's edge, much of it outside: only the part that
        // lands inside the layer at some point of the float is drawn and kept, the layer
        // mapped back onto the drawing for a round of float positions.
        const QRectF body = phoneBody(a);
        const QRect whole(QPoint(0, 0), phonePictureSize(a));
        QRectF seen;
        bool mapped = true;
        for (int i = 0; i < kFloatSamples && mapped; ++i) {
            const QTransform back = placement(a, body, double(i) / (kFloatSamples - 1)).inverted(&mapped);
            seen |= back.mapRect(QRectF(rect()));
        }
        const QRect shown = mapped ? seen.toAlignedRect().adjusted(-kRoom, -kRoom, kRoom, kRoom) & whole : whole;
        kept.picture = phonePicture(a, m_accent, m_icon, &kept.body, shown.isEmpty() ? whole : shown);
        kept.shown = shown.isEmpty() ? whole : shown;
        kept.key = key;
    }
    return kept;
}

QRect PhoneLayer::drawnArea() const
{
    if (opacity() * m_reveal <= 0.001 || !window())
        return {};
    const double a = phoneWidth();
    const PhonePicture &kept = picture();
    // A pixel of room for the smoothed edges.
    return placement(a, kept.body).mapRect(QRectF(kept.shown)).toAlignedRect().adjusted(-2, -2, 2, 2) & rect();
}

void PhoneLayer::paintEvent(QPaintEvent *)
{
    const double alpha = opacity() * m_reveal;
    if (alpha <= 0.001)
        return;
    const double a = phoneWidth();
    const PhonePicture &kept = picture();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(alpha);
    p.setTransform(placement(a, kept.body));
    p.drawImage(kept.shown.topLeft(), kept.picture);
}

} // namespace IntroUi

#include "widgets/intro/landing_widgets.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/intro/intro_chapter_widgets.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <random>

namespace LandingUi {

namespace {

constexpr QColor kOrange{0xFF, 0x98, 0x00};
constexpr unsigned kAccent = 0xFFF05E1B;

QColor white(double alpha)
{
    return QColor(255, 255, 255, int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)));
}

QColor orange(double alpha)
{
    QColor c = kOrange;
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

void installFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    AppTheme::installFonts();
    const QStringList display = QFont::substitutes(QString::fromLatin1(kDisplayFontFamily));
    const QStringList body = QFont::substitutes(QString::fromLatin1(kBodyFontFamily));
    QFont::insertSubstitutions(QString::fromLatin1(kHeadingFamily),
                               display.isEmpty() ? QStringList{QStringLiteral("Sans Serif")} : display);
    QFont::insertSubstitutions(QString::fromLatin1(kTextFamily),
                               body.isEmpty() ? QStringList{QStringLiteral("Sans Serif")} : body);
}

QFont landingFont(const char *family, double px, QFont::Weight weight, double spacing)
{
    installFonts();
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(weight);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// ---- BrandMark

BrandMark::BrandMark(int height, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("landingMark"));
    setAccessibleName(QStringLiteral("Orvela Scheduler"));
    setMarkHeight(height);
}

void BrandMark::setMarkHeight(int height)
{
    setFixedSize(height, height);
    update();
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(QStringLiteral(":/assets/logos/orvela-mark-w.svg"));
    if (svg.isValid())
        svg.render(&p, QRectF(rect()));
}

// ---- LandingHeader

namespace {

class HeaderButton : public QAbstractButton
{
public:
    explicit HeaderButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("landingHeaderButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    bool signedIn = false;
    bool mobile = false;

    QSize sizeHint() const override
    {
        if (mobile)
            return {48, 48};
        const QFontMetrics fm(landingFont(kTextFamily, 15, QFont::DemiBold));
        return {24 + 18 + 8 + fm.horizontalAdvance(text()) + 24, 16 + std::max(18, fm.height()) + 16};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hot = underMouse() || isDown();
        const QString icon = signedIn ? QStringLiteral("dashboard") : QStringLiteral("login");
        if (mobile) {
            p.setPen(QPen(white(0.2), 1));
            p.setBrush(white((signedIn ? 0.10 : 0.15) + (hot ? 0.06 : 0)));
            p.drawRoundedRect(r, 8, 8);
            Icon::paint(p, QRectF(rect()), icon, 20, Qt::white);
        } else {
            QColor ink;
            if (signedIn) {
                p.setPen(QPen(white(0.2), 1));
                p.setBrush(white(0.10 + (hot ? 0.06 : 0)));
                ink = Qt::white;
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(hot ? QColor(0xE4, 0xE4, 0xE7) : QColor(Qt::white));
                ink = Qt::black;
            }
            p.drawRoundedRect(r, 10, 10);
            const QFont f = landingFont(kTextFamily, 15, QFont::DemiBold);
            const int textWidth = QFontMetrics(f).horizontalAdvance(text());
            const double contentWidth = 18 + 8 + textWidth;
            const double x = (width() - contentWidth) / 2;
            Icon::paint(p, QRectF(x, (height() - 18) / 2.0, 18, 18), icon, 18, ink);
            p.setFont(f);
            p.setPen(ink);
            p.drawText(QRectF(x + 26, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
        if (hasFocus()) {
            p.setPen(QPen(QColor::fromRgba(kAccent), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), mobile ? 7 : 9, mobile ? 7 : 9);
        }
    }
    void enterEvent(QEnterEvent *e) override
    {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

} // namespace

LandingHeader::LandingHeader(bool signedIn, QWidget *parent)
    : QWidget(parent), m_signedIn(signedIn), m_mark(new BrandMark(30, this)),
      m_button(new HeaderButton(this))
{
    setObjectName(QStringLiteral("landingHeader"));
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QAbstractButton::clicked, this, &LandingHeader::buttonPressed);
    restyle();
}

void LandingHeader::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    restyle();
}

void LandingHeader::setMobile(bool mobile)
{
    if (mobile == m_mobile)
        return;
    m_mobile = mobile;
    restyle();
}

void LandingHeader::retranslate()
{
    restyle();
}

void LandingHeader::restyle()
{
    auto *button = static_cast<HeaderButton *>(m_button);
    button->signedIn = m_signedIn;
    button->mobile = m_mobile;
    // "Open App" stays in English: it names the product's app.
    button->setText(m_signedIn ? QStringLiteral("Open App") : L10n::tr("Sign In"));
    button->setAccessibleName(button->text());
    button->setToolTip(m_mobile ? button->text() : QString());
    button->setFixedSize(button->sizeHint());
    m_mark->setMarkHeight(m_mobile ? 26 : 30);
    setFixedHeight(m_mobile ? 64 : 80);
    layout()->setContentsMargins(m_mobile ? 20 : 80, 0, m_mobile ? 20 : 80, 0);
    update();
}

void LandingHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = kPageColour;
    fill.setAlphaF(0.8f);
    p.fillRect(rect(), fill);
    p.fillRect(QRect(0, height() - 1, width(), 1), white(0.10));
}

// ---- ScrollReveal

ScrollReveal::ScrollReveal(QWidget *child, std::chrono::milliseconds delay,
                           std::chrono::milliseconds duration, QWidget *parent)
    : QWidget(parent), m_child(child), m_fade(new QGraphicsOpacityEffect(this)),
      m_controller(new QVariantAnimation(this)), m_delay(delay)
{
    setObjectName(QStringLiteral("scroll-reveal-%1").arg(quintptr(this), 0, 16));
    child->setParent(this);
    child->setGraphicsEffect(m_fade);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(int(duration.count()));
    m_controller->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        apply();
    });
    setSizePolicy(child->sizePolicy());
    apply();
}

void ScrollReveal::apply()
{
    // The curve is applied by the animation; opacity and slide share it.
    m_fade->setOpacity(m_progress);
    m_fade->setEnabled(m_progress < 1.0);
    const int shift = int(std::lround(0.5 * height() * (1.0 - m_progress)));
    m_child->setGeometry(0, shift, width(), height());
}

void ScrollReveal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    apply();
}

double ScrollReveal::visibleFractionIn(const QWidget *viewport) const
{
    if (!viewport || !isVisibleTo(viewport->window()) || width() <= 0 || height() <= 0)
        return 0.0;
    const QRect mine(mapTo(viewport->window(), QPoint(0, 0)), size());
    const QRect view(viewport->mapTo(viewport->window(), QPoint(0, 0)), viewport->size());
    const QRect seen = mine.intersected(view);
    if (seen.isEmpty())
        return 0.0;
    return double(seen.width()) * seen.height() / (double(width()) * height());
}

void ScrollReveal::setVisibleFraction(double fraction)
{
    if (fraction >= 0.2 && !m_started)
        _triggerAnimation();
}

void ScrollReveal::_triggerAnimation()
{
    m_started = true;
    QPointer<ScrollReveal> self(this);
    auto run = [self] {
        if (!self)
            return;
        if (ReducedMotion::instance()->enabled()) {
            self->m_progress = 1.0;
            self->apply();
            return;
        }
        self->m_controller->start();
    };
    if (m_delay.count() <= 0 || ReducedMotion::instance()->enabled())
        run();
    else
        QTimer::singleShot(m_delay, this, run);
}

// ---- AnimatedBackground

AnimatedBackground::AnimatedBackground(QWidget *parent)
    : QWidget(parent), m_controller(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("landingBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(20000);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AnimatedBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!ReducedMotion::instance()->enabled() && m_controller->state() != QAbstractAnimation::Running)
        m_controller->start();
}

void AnimatedBackground::hideEvent(QHideEvent *event)
{
    m_controller->pause();
    QWidget::hideEvent(event);
}

void AnimatedBackground::paintBackground(QPainter &p, const QRectF &area, double t)
{
    p.fillRect(area, kPageColour);
    p.save();
    p.translate(area.topLeft());
    const double w = area.width();
    const double h = area.height();
    p.setPen(QPen(white(0.02), 1));
    for (double x = 100 * t - 100; x < w + 100; x += 100)
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (double y = 100 * t - 100; y < h + 100; y += 100)
        p.drawLine(QPointF(0, y), QPointF(w, y));
    // The same seed on every paint, so the dots keep their places and only bob.
    std::mt19937 random(42);
    auto unit = [&random] { return double(random()) / 4294967296.0; };
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.10));
    for (int i = 0; i < 30; ++i) {
        const double u1 = unit(), u2 = unit(), u3 = unit();
        const double r = 2 + 2 * u3;
        p.drawEllipse(QPointF(u1 * w, u2 * h + 20 * std::sin(i + 2 * M_PI * t)), r, r);
    }
    p.restore();
}

void AnimatedBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBackground(p, rect(), m_controller->currentValue().toDouble());
}

// ---- Device3DSection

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
    const bool notebook = m_key.endsWith(QLatin1Char('1'));
    const QColor accent = QColor::fromRgba(kAccent);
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
        p.translate(cx, cy);
        p.rotate(-8);
        p.drawImage(QPointF(-body.center().x(), -body.center().y()), phone);
        return;
    }
    const double w = std::min(440.0, width() * 0.7);
    const double h = w * 0.62;
    const QRectF lid(cx - w / 2, cy - h / 2 - 14, w, h);
    QLinearGradient shell(lid.topLeft(), lid.bottomRight());
    shell.setColorAt(0, QColor(0x3F, 0x3F, 0x46));
    shell.setColorAt(1, QColor(0x12, 0x12, 0x14));
    p.setPen(QPen(white(0.16), 1));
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
    p.setBrush(white(0.12));
    const double col = (screen.width() - 40) / 5;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double bh = 14 + ((i * 7 + j * 5) % 4) * 8;
            QRectF bar(screen.left() + 20 + i * col + 4, screen.top() + 40 + j * 46, col - 8, bh);
            p.setBrush((i + j) % 4 == 1 ? QColor(accent.red(), accent.green(), accent.blue(), 200) : white(0.12));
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

// ---- GlobeSection

GlobeSection::GlobeSection(bool showArcs, bool showPoints, QWidget *parent)
    : QWidget(parent), m_arcs(showArcs), m_points(showPoints)
{
    setObjectName(QStringLiteral("landingGlobe"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(sizeHint().height());
}

QSize GlobeSection::sizeHint() const
{
    return {600, 440};
}

void GlobeSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = std::min(170.0, height() * 0.38);
    const QColor accent = QColor::fromRgba(kAccent);
    QRadialGradient halo(c, r * 1.5);
    QColor h = accent;
    h.setAlphaF(0.14f);
    halo.setColorAt(0.55, h);
    h.setAlphaF(0);
    halo.setColorAt(1, h);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, r * 1.5, r * 1.5);
    QRadialGradient sphere(c - QPointF(r * 0.35, r * 0.35), r * 1.4);
    sphere.setColorAt(0, QColor(0x27, 0x27, 0x2A));
    sphere.setColorAt(1, QColor(0x09, 0x09, 0x0B));
    p.setBrush(sphere);
    p.setPen(QPen(white(0.18), 1));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(0.08), 1));
    for (int i = 1; i < 6; ++i) {
        const double lat = -M_PI / 2 + i * M_PI / 6;
        const double y = c.y() + r * std::sin(lat);
        const double rx = r * std::cos(lat);
        p.drawEllipse(QPointF(c.x(), y), rx, rx * 0.16);
    }
    for (int i = 0; i < 6; ++i) {
        const double rx = r * std::abs(std::cos(i * M_PI / 6));
        p.drawEllipse(c, rx, r);
    }
    // Venues as glowing points, joined by arcs.
    const QPointF points[] = {{-0.35, -0.2}, {0.25, -0.45}, {0.45, 0.15}, {-0.1, 0.4}, {0.05, -0.05}};
    if (m_arcs) {
        p.setPen(QPen(QColor(accent.red(), accent.green(), accent.blue(), 150), 1.5));
        for (int i = 1; i < 5; ++i) {
            const QPointF a = c + points[0] * r, b = c + points[i] * r;
            QPainterPath arc(a);
            arc.quadTo((a + b) / 2 - QPointF(0, r * 0.35), b);
            p.drawPath(arc);
        }
    }
    if (m_points) {
        p.setPen(Qt::NoPen);
        for (const QPointF &pt : points) {
            const QPointF at = c + pt * r;
            p.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 60));
            p.drawEllipse(at, 9, 9);
            p.setBrush(accent);
            p.drawEllipse(at, 3.5, 3.5);
        }
    }
}

// ---- PlatformCard

PlatformCard::PlatformCard(const Landing::PlatformCard &card, bool mobile, QWidget *parent)
    : QAbstractButton(parent), m_card(card), m_mobile(mobile)
{
    setObjectName(QStringLiteral("platformCard-%1").arg(QString::fromUtf8(card.title)));
    setCursor(card.available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(card.available ? Qt::StrongFocus : Qt::NoFocus);
    retranslate();
}

void PlatformCard::retranslate()
{
    const QString title = Landing::cardTitle(m_card);
    setText(title);
    setAccessibleName(title);
    QString description = Landing::cardDescription(m_card) + QStringLiteral(". ")
                          + QString::fromUtf8(m_card.size) + QStringLiteral(", ")
                          + Landing::cardRequirement(m_card);
    if (!m_card.available)
        description += QStringLiteral(". ") + L10n::tr("COMING SOON");
    setAccessibleDescription(description);
    update();
}

bool PlatformCard::rippling() const
{
    return m_ripple != nullptr;
}

void PlatformCard::startRipple(const QPointF &at)
{
    if (!m_card.available || ReducedMotion::instance()->enabled())
        return;
    if (m_ripple)
        m_ripple->stop();
    m_rippleAt = at;
    auto *ripple = new QVariantAnimation(this);
    ripple->setStartValue(0.0);
    ripple->setEndValue(1.0);
    ripple->setDuration(450);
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
        startRipple(QPointF(width() / 2.0, height() / 2.0));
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
    const bool hot = on && underMouse();
    p.setPen(QPen(white(on ? (hot ? 0.18 : 0.10) : 0.05), 1));
    p.setBrush(white(on ? (hot ? 0.07 : 0.05) : 0.02));
    p.drawPath(shape);
    if (m_ripple) {
        p.save();
        p.setClipPath(shape);
        const double v = m_ripple->currentValue().toDouble();
        const double radius = std::hypot(width(), height()) * v;
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.10 * (1 - v)));
        p.drawEllipse(m_rippleAt, radius, radius);
        p.restore();
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(kAccent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 15, 15);
    }

    const QColor iconColour = on ? QColor(Qt::white) : white(0.30);
    const QColor titleColour = iconColour;
    const QColor descColour = on ? white(0.60) : white(0.20);
    const QColor metaColour = on ? white(0.50) : white(0.20);
    const QString title = Landing::cardTitle(m_card);
    const QString description = Landing::cardDescription(m_card);
    const QString size = QString::fromUtf8(m_card.size);
    const QString requirement = Landing::cardRequirement(m_card);
    const QString icon = QString::fromLatin1(m_card.icon);

    auto drawTag = [&](const QString &text, const QPointF &centreOrStart, bool centred, double px,
                       double spacing, const QMarginsF &pad) -> QRectF {
        const QFont f = landingFont(kTextFamily, px, QFont::Bold, spacing);
        const QFontMetricsF fm(f);
        const QSizeF s(fm.horizontalAdvance(text) + pad.left() + pad.right(), fm.height() + pad.top() + pad.bottom());
        const QRectF box(centred ? centreOrStart.x() - s.width() / 2 : centreOrStart.x(),
                         centred ? centreOrStart.y() : centreOrStart.y() - s.height() / 2, s.width(), s.height());
        p.setPen(QPen(orange(0.30), 1));
        p.setBrush(orange(0.10));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        p.setFont(f);
        p.setPen(orange(0.70));
        p.drawText(box, Qt::AlignCenter, text);
        return box;
    };

    auto metaRow = [&](double centreX, double y, double iconPx, double sizePx, double reqPx, bool leftAligned,
                       double startX) {
        const QFont sizeFont = landingFont(kTextFamily, sizePx, QFont::Normal);
        const QFont reqFont = landingFont(kTextFamily, reqPx, QFont::Normal);
        const double sw = QFontMetricsF(sizeFont).horizontalAdvance(size);
        const double rw = QFontMetricsF(reqFont).horizontalAdvance(requirement);
        const double total = iconPx + 4 + sw + 12 + iconPx + 4 + rw;
        double x = leftAligned ? startX : centreX - total / 2;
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
        p.drawText(QRectF(inner.left(), y, inner.width(), lineH * 2),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, description);
        // The metadata sits at the bottom, above the tag when there is one.
        double bottom = inner.bottom();
        if (!on) {
            const QFontMetricsF tm(landingFont(kTextFamily, 9, QFont::Bold, 0.8));
            const double tagH = tm.height() + 8;
            drawTag(L10n::tr("COMING SOON"), QPointF(inner.center().x(), bottom - tagH), true, 9, 0.8,
                    QMarginsF(10, 4, 10, 4));
            bottom -= tagH + 12;
        }
        const double metaH = std::max(12.0, QFontMetricsF(landingFont(kTextFamily, 12)).height());
        metaRow(inner.center().x(), bottom - metaH, 12, 12, 11, false, 0);
    } else {
        const double pad = 16;
        const QRectF inner = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
        Icon::paint(p, QRectF(inner.left(), inner.center().y() - 16, 32, 32), icon, 32, iconColour);
        const double x = inner.left() + 32 + 16;
        const double w = inner.right() - x;
        const QFont titleFont = landingFont(kHeadingFamily, 16, QFont::Bold);
        const QFont descFont = landingFont(kTextFamily, 12, QFont::Normal);
        const double th = QFontMetricsF(titleFont).height();
        const double dh = 12 * 1.4;
        const double mh = std::max(10.0, QFontMetricsF(landingFont(kTextFamily, 10)).height());
        const double total = th + 4 + dh + 6 + mh;
        double y = inner.center().y() - total / 2;
        p.setFont(titleFont);
        p.setPen(titleColour);
        const double tw = QFontMetricsF(titleFont).horizontalAdvance(title);
        p.drawText(QRectF(x, y, tw + 2, th), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (!on)
            drawTag(QStringLiteral("SOON"), QPointF(x + tw + 8, y + th / 2), false, 8, 0.5, QMarginsF(8, 2, 8, 2));
        y += th + 4;
        p.setFont(descFont);
        p.setPen(descColour);
        p.drawText(QRectF(x, y, w, dh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(descFont).elidedText(description, Qt::ElideRight, w));
        y += dh + 6;
        metaRow(0, y, 10, 10, 10, true, x);
    }
}

// ---- CardGrid

CardGrid::CardGrid(bool mobile, QWidget *parent) : QWidget(parent), m_mobile(mobile)
{
    setObjectName(QStringLiteral("platformGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::addCard(PlatformCard *card)
{
    card->setParent(this);
    m_cards.append(card);
    updateGeometry();
}

int CardGrid::heightForWidth(int width) const
{
    const int cols = columns();
    const double cardWidth = (width - 16.0 * (cols - 1)) / cols;
    const double cardHeight = cardWidth / (m_mobile ? 2.5 : 1.4);
    const int rows = int((m_cards.size() + cols - 1) / cols);
    return int(std::ceil(rows * cardHeight + 16.0 * std::max(0, rows - 1)));
}

QSize CardGrid::sizeHint() const
{
    return {1000, heightForWidth(1000)};
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cols = columns();
    const double cardWidth = (width() - 16.0 * (cols - 1)) / cols;
    const double cardHeight = cardWidth / (m_mobile ? 2.5 : 1.4);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / cols;
        const int col = i % cols;
        const int x = int(std::lround(col * (cardWidth + 16)));
        const int y = int(std::lround(row * (cardHeight + 16)));
        m_cards[i]->setGeometry(x, y, int(std::lround(cardWidth)), int(std::lround(cardHeight)));
    }
}

} // namespace LandingUi

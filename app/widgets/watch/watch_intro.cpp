/*
 * Plays a short logo film over the watch, with every frame computed from one progress value
 * between 0 and 1. The first show event queues startIntro(), which starts the sound and the
 * animation; each tick stores the value and asks for a repaint, and paintIntro() draws that
 * instant. A tap or key shortens what is left instead of cutting it off. The natural end, a skip
 * and reduced motion all meet in closeSession(), which silences the sound and runs the callback a
 * single time.
 */
#include "widgets/watch/watch_intro.h"

#include "l10n/l10n.h"
#include "platform/ui/sound_player.h"
#include "services/watch/intro_sound.h"
#include "widgets/common/theme.h"
#include "widgets/watch/watch_kit.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <random>

using namespace OrvelaWatch;

namespace {

double introClamp(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double introEaseOut(double t)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

double easeInOut(double t)
{
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
}

QSvgRenderer &logo()
{
    static QSvgRenderer renderer(QString::fromLatin1(OrvelaWatch::kMarkAsset));
    return renderer;
}

} // namespace

// Each layer has its own window of v: the mark grows from 0 to 0.55, the glow from 0.15 to 0.60,
// the wordmark from 0.35 to 0.60, and everything fades from 0.72 on. In a 2800 ms film that fade
// begins at about 2016 ms.
void paintIntro(QPainter &p, const QSizeF &size, qreal v)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double fade = easeInOut(introClamp((v - 0.72) / 0.28));
    p.setOpacity(1 - fade);
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::black);

    // Dust rising as the film runs.
    std::mt19937 rng(7);
    // The generator has a fixed seed, so every repaint draws the same 26 specks and only v moves
    // them. A changing seed would scatter the dust anew on each frame.
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 26; ++i) {
        const double x = uni(rng);
        const double start = uni(rng);
        const double sz = uni(rng);
        double pr = start + 0.35 * v;
        // Keeps the fraction only, so a speck leaving the top comes back at the bottom: start 0.8
        // at v = 1 gives 1.15, hence 0.15, drawn at 85% of the height.
        pr -= std::floor(pr);
        p.setBrush(branco(std::clamp((1 - pr) * 0.3 * v, 0.0, 0.3)));
        const double r = 0.5 + 1.4 * sz;
        p.drawEllipse(QPointF(x * size.width(), (1 - pr) * size.height()), r, r);
    }

    const QPointF c(size.width() / 2, size.height() / 2);
    // Glow behind the mark.
    const double b = introEaseOut(introClamp((v - 0.15) / 0.45));
    if (b > 0) {
        const double radius = 60 * b + 18 + 60;
        QRadialGradient g(c, radius);
        QColor orange = QColor::fromRgb(0xFFF55324);
        orange.setAlphaF(float(0.28 * b));
        g.setColorAt(0, orange);
        // The full tint reaches 60 * b px and the rest fades out: at b = 1 that is 60 of 138 px, a
        // stop at about 0.43. The 0.01 floor keeps this stop apart from the one at 0.
        g.setColorAt(std::max(0.01, (60 * b) / radius), orange);
        g.setColorAt(1, Qt::transparent);
        p.setBrush(g);
        p.drawEllipse(c, radius, radius);
    }

    // The mark.
    const double a = entryCurve(introClamp(v / 0.55));
    if (a > 0 && logo().isValid()) {
        const QSizeF natural = logo().defaultSize();
        const double h = 54 * (0.6 + 0.4 * a);
        const double w = natural.height() > 0 ? h * natural.width() / natural.height() : h;
        p.save();
        // Multiplied into the current opacity, so the mark still goes with the closing fade.
        p.setOpacity(p.opacity() * a);
        logo().render(&p, QRectF(c.x() - w / 2, c.y() - h / 2, w, h));
        p.restore();
    }

    // The wordmark, 46 px below the middle.
    const double word = introClamp((v - 0.35) / 0.25);
    if (word > 0) {
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(9);
        f.setWeight(QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 3.2);
        p.setFont(f);
        p.setPen(branco(0.7 * word));
        p.drawText(QRectF(0, c.y() + 46 - 10, size.width(), 20), Qt::AlignCenter, QStringLiteral("ORVELA SCHEDULER"));
    }
    p.restore();
}

WatchIntro::WatchIntro(std::function<void()> aoTerminar, QWidget *parent)
    : QWidget(parent), m_onFinish(std::move(aoTerminar))
{
    setObjectName(QStringLiteral("watchIntro"));
    setAccessibleName(L10n::tr("Intro film. Tap to skip."));
    setFocusPolicy(Qt::StrongFocus);
    m_filmAnimation = new QVariantAnimation(this);
    m_filmAnimation->setStartValue(0.0);
    m_filmAnimation->setEndValue(1.0);
    m_filmAnimation->setDuration(kSceneDurationMs);
    connect(m_filmAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setProgressValue(v.toReal()); });
    connect(m_filmAnimation, &QVariantAnimation::finished, this, [this] { closeSession(); });
}

// Stopping midway does not emit finished(), so a film destroyed early ends without running the
// callback.
WatchIntro::~WatchIntro()
{
    m_filmAnimation->stop();
    stopSound();
}

void WatchIntro::showEvent(QShowEvent *)
{
    // Show events come again whenever the widget is hidden and shown; the film runs for the first
    // one only.
    if (m_started)
        return;
    m_started = true;
    // After the first frame is on screen.
    QTimer::singleShot(0, this, [this] { startIntro(); });
}

namespace {

// The system's sound player behind the watch intro's sound layer.
class SystemIntroSound : public IntroSound
{
public:
    // The player is made on first use. If none can be created the call does nothing and the film
    // runs silent.
    void play(const QString &asset) override
    {
        if (!m_player)
            m_player = SoundPlayer::create();
        if (m_player)
            m_player->play(asset);
    }
    void stop() override
    {
        if (m_player)
            m_player->stop();
    }

private:
    std::unique_ptr<SoundPlayer> m_player;
};

} // namespace

void WatchIntro::startIntro()
{
    if (withoutMotion()) {
        closeSession();
        return;
    }
    // The audio player belongs to this showing and goes with it.
    m_sound = IntroSound::instance();
    // A sound layer already installed wins over the system player.
    if (!m_sound)
        m_sound = std::make_shared<SystemIntroSound>();
    try {
        m_sound->play(QString::fromLatin1(kSoundAsset));
    } catch (...) {
        // Silent film then.
    }
    m_filmAnimation->start();
}

void WatchIntro::stopSound()
{
    try {
        if (m_sound)
            m_sound->stop();
    } catch (...) {
    }
}

void WatchIntro::setProgressValue(qreal v)
{
    m_v = v;
    // Once it has faded out the faces below take the touches.
    setAttribute(Qt::WA_TransparentForMouseEvents, v >= 1.0 - 1e-6);
    update();
}

// Runs from the current value to 1 in 260 ms, so the film still fades out and closes through
// finished(). The sound stops at once.
void WatchIntro::skip()
{
    if (m_closed)
        return;
    stopSound();
    const qreal from = m_v;
    m_filmAnimation->stop();
    if (withoutMotion()) {
        closeSession();
        return;
    }
    m_filmAnimation->setStartValue(from);
    m_filmAnimation->setEndValue(1.0);
    m_filmAnimation->setDuration(260);
    m_filmAnimation->start();
}

void WatchIntro::closeSession()
{
    if (m_closed)
        return;
    // Set before the callback, so a call that comes back in here returns at the check above. The
    // callback runs last, with the sound off and touches already passing through.
    m_closed = true;
    setProgressValue(1.0);
    stopSound();
    if (m_onFinish)
        m_onFinish();
}

void WatchIntro::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    skip();
}

void WatchIntro::keyPressEvent(QKeyEvent *e)
{
    // Space and Enter are the keyboard's tap. Escape is left to the page around the
    // watch: the desktop preview leaves with it, wherever the keyboard is.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        skip();
        return;
    }
    QWidget::keyPressEvent(e);
}

void WatchIntro::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintIntro(p, size(), m_v);
}

/*
 * Plays the brand film over its window, mapping a clock value from 0 to 1 onto the painted frame
 * and onto whether input is blocked. Each clock tick goes to onTime, which updates mouse
 * transparency and schedules a paint. Showing the widget installs an application-wide key filter,
 * and the first paint queues the start of an own clock. A click or Escape goes through skip, which
 * hurries the clock to its end, where completion leads to closeSession.
 */
#include "widgets/intro/cinematic_intro.h"

#include "platform/reduced_motion.h"
#include "platform/ui/sound_player.h"
#include "services/intro/intro_film.h"
#include "widgets/intro/cinematic_scene.h"
#include "widgets/intro/film_clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

// Sound is a garnish: a failure to load, play or stop it never reaches the film.
template<typename Call>
void withoutDrama(Call &&call)
{
    try {
        call();
    } catch (...) {
    }
}

} // namespace

CinematicIntro::CinematicIntro(std::function<void()> onDone, FilmClock *controller, bool mute,
                               QWidget *parent)
    : QWidget(parent), m_onDone(std::move(onDone)),
      _filme(controller ? controller : new FilmClock(IntroFilm::kDurationMs, this)),
      _controllerEhNosso(!controller), m_mute(mute), _som(SoundPlayer::create())
{
    setObjectName(QStringLiteral("cinematicIntro"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    changeEvent(nullptr);
    connect(_filme, &FilmClock::valueChanged, this, &CinematicIntro::onTime);
    // Only the own clock's completion ends the session. A given clock may be destroyed first, so
    // its pointer is then cleared and the null checks below take over.
    if (_controllerEhNosso)
        connect(_filme, &FilmClock::completed, this, &CinematicIntro::closeSession);
    else
        connect(_filme, &QObject::destroyed, this, [this] { _filme = nullptr; });
}

CinematicIntro::~CinematicIntro()
{
    if (m_keyWindow)
        qApp->removeEventFilter(this);
    // The own clock goes with the film (it is a child); a given one is left alone. The
    // player ends any sound still playing when it is dropped.
    _som.reset();
}

void CinematicIntro::changeEvent(QEvent *event)
{
    // The constructor passes null to set the texts for the first time; later calls renew them when
    // the language changes.
    if (!event || event->type() == QEvent::LanguageChange) {
        setAccessibleName(L10n::tr(QString::fromLatin1(kAccessibleName)));
        setAccessibleDescription(L10n::tr(QString::fromLatin1(kSkipHint)));
    }
    if (event)
        QWidget::changeEvent(event);
}

double CinematicIntro::shorterSide() const
{
    const QWidget *w = window();
    return std::min(w->width(), w->height());
}

bool CinematicIntro::holdsInput() const
{
    if (!_filme || _filme->isCompleted())
        return false;
    return IntroFilm::holdsInput(IntroFilm::phasesAt(_filme->value()));
}

void CinematicIntro::onTime()
{
    // Once the film lets go of input, clicks fall through to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !holdsInput());
    update();
}

void CinematicIntro::paintEvent(QPaintEvent *)
{
    if (!m_firstFrameDrawn) {
        // The flag keeps later repaints from queuing another start. The zero timer lets this paint
        // return to the event loop first.
        m_firstFrameDrawn = true;
        // Only the own clock runs by itself, and only after a first frame is on screen.
        if (_controllerEhNosso)
            QTimer::singleShot(0, this, &CinematicIntro::startIntro);
    }
    if (!_filme || _filme->isCompleted())
        return;
    QPainter p(this);
    CinematicScene::paint(p, rect(), _filme->value(), shorterSide());
}

void CinematicIntro::startIntro()
{
    if (!isVisible())
        return;
    if (ReducedMotion::instance()->enabled()) {
        closeSession();
        return;
    }
    if (!m_mute)
        withoutDrama([this] { _som->play(QString::fromLatin1(kSoundAsset)); });
    _filme->forward();
}

void CinematicIntro::closeSession()
{
    // The flag is set before the callback, so a nested or second call returns here and the end is
    // reported once.
    if (_encerrado)
        return;
    _encerrado = true;
    update();
    if (m_onDone)
        m_onDone();
}

void CinematicIntro::skip()
{
    if (_encerrado || !_filme)
        return;
    withoutDrama([this] { _som->stop(); });
    _filme->animateTo(1.0, IntroFilm::kSkipMs);
}

void CinematicIntro::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    skip();
}

void CinematicIntro::showEvent(QShowEvent *event)
{
    // Keys go to the focused widget, which this one never is, so the filter sits on the
    // application. A set m_keyWindow means it is already installed.
    QWidget::showEvent(event);
    // Escape skips too, wherever the focus is in this window, while the film covers it.
    if (!m_keyWindow) {
        m_keyWindow = window();
        qApp->installEventFilter(this);
    }
    onTime();
}

void CinematicIntro::hideEvent(QHideEvent *event)
{
    if (m_keyWindow)
        qApp->removeEventFilter(this);
    m_keyWindow = nullptr;
    QWidget::hideEvent(event);
}

bool CinematicIntro::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // Qt sends ShortcutOverride before KeyPress. Accepting it keeps an Escape shortcut elsewhere
    // from firing, and the KeyPress that follows does the skip. Auto-repeats are swallowed without
    // skipping again.
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && m_keyWindow
        && holdsInput() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_keyWindow) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (type == QEvent::KeyPress && !key->isAutoRepeat())
                skip();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

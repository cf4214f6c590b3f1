/*
 * Turns a long press of the mouse or a key into the start, finish and cancel actions, and shows
 * the running recording in a pill beside the button. A press moves from m_pressed to m_held and
 * then m_startCalled; the owner answers through setRecording(), possibly after the release, and
 * m_endWhenRunning covers that gap. Sliding left or Escape sets m_cancelling, which picks cancel
 * over finish at the end. The pill reads the press, the slide and the time from the button's
 * getters, so refresh() has to follow a change of them.
 */
#include "widgets/tickets/audio_recording_button.h"

#include "l10n/l10n.h"
#include "platform/haptics.h"
#include "platform/reduced_motion.h"
#include "services/tickets/media_rules.h"
#include "widgets/common/icon.h"
#include "widgets/tickets/media_controls.h"

#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVariantAnimation>

namespace detail {

// The recording state beside the button: arrow, pulsing dot, time, cancel hint.
class RecordingPill : public QWidget
{
public:
    // Sets up three independent animations: the dot's pulse, the change of colour and width, and
    // the arrow's fade. None of them starts here; setRunning(), sync() and syncArrow() do that.
    explicit RecordingPill(AudioRecordingButton *button, QWidget *parent) : QWidget(parent), m_button(button)
    {
        setObjectName(QStringLiteral("recordingPill"));
        // The pill lies over its siblings, so clicks on it pass through to what is beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pulse = new QVariantAnimation(this);
        m_pulse->setStartValue(0.0);
        m_pulse->setEndValue(1.0);
        m_pulse->setDuration(1000);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_pulseValue = v.toDouble();
            update();
        });
        // Forth and back, without end.
        connect(m_pulse, &QVariantAnimation::finished, this, [this] {
            // The direction is turned before the restart, so the value runs 0 to 1 and back to 0
            // in two seconds. Stopping the animation midway does not emit finished, which is how
            // setRunning(false) ends the loop.
            m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                       : QAbstractAnimation::Forward);
            m_pulse->start();
        });
        m_look = new QVariantAnimation(this);
        m_look->setDuration(200);
        m_look->setEasingCurve(QEasingCurve::InOutCubic);
        m_look->setStartValue(0.0);
        m_look->setEndValue(1.0);
        // One run from 0 to 1 drives colour and width together, between the from and target fields
        // set by sync(). Going from 100 to 200 px, a value of 0.25 gives 125 px.
        connect(m_look, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const double t = v.toDouble();
            m_shownColour = mix(m_fromColour, m_targetColour, t);
            m_shownWidth = m_fromWidth + (m_targetWidth - m_fromWidth) * t;
            m_button->update();
            placeSelf();
        });
        m_arrow = new QVariantAnimation(this);
        m_arrow->setDuration(150);
        connect(m_arrow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_arrowOpacity = v.toDouble();
            update();
        });
    }

    double arrowOpacity() const { return m_arrowOpacity; }

    // Blends each channel on its own, alpha included, since the cancelling red is slightly
    // transparent and the dark grey is not. Halfway from red 34 to 244 is 139.
    static QColor mix(const QColor &a, const QColor &b, double t)
    {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t,
                                a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    }

    QFont timeFont() const
    {
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        return f;
    }

    QFont hintFont() const
    {
        QFont f = font();
        f.setPixelSize(12);
        return f;
    }

    // Must add up the same steps that paintEvent() draws: 16 px at each end, 24 for the arrow, 18
    // for the dot, then the time and the hint with its 8 px gap. A change in one needs the same
    // change in the other, or the text is cut or the pill too wide.
    double contentWidth() const
    {
        double w = 16;
        if (m_button->arrowShown())
            w += 18 + 6;
        if (m_button->dotShown())
            w += 10 + 8;
        w += QFontMetricsF(timeFont()).horizontalAdvance(m_button->elapsedText());
        if (m_button->cancelling())
            w += 8 + QFontMetricsF(hintFont()).horizontalAdvance(L10n::tr(QStringLiteral("Release to cancel")));
        return w + 16;
    }

    // The arrow fades in when it appears and between its grey and white strengths.
    void syncArrow()
    {
        const double target = !m_button->arrowShown() ? 0.0 : m_button->cancelling() ? 1.0 : 0.5;
        // sync() runs at every change of the elapsed time, so an unchanged target must return here
        // or the fade would start over each time.
        if (target == m_arrowTarget)
            return;
        m_arrowTarget = target;
        m_arrow->stop();
        // A hidden arrow goes at once: paintEvent() skips it as soon as arrowShown() is false, so
        // a fade out would never be seen.
        if (ReducedMotion::instance()->enabled() || !isVisible() || target == 0.0) {
            m_arrowOpacity = target;
            update();
            return;
        }
        // Starts from the opacity drawn now, so a fade interrupted halfway does not jump.
        m_arrow->setStartValue(m_arrowOpacity);
        m_arrow->setEndValue(target);
        m_arrow->start();
    }

    // Brings the pill in line with the button. A new target starts from the colour and width on
    // show, even in the middle of an earlier change, so nothing jumps; with reduced motion or
    // while hidden the new look is taken at once.
    void sync()
    {
        syncArrow();
        const QColor colour = m_button->cancelling() ? QColor(244, 67, 54, 230) : QColor(0xFF222222);
        const double width = contentWidth();
        if (colour == m_targetColour && width == m_targetWidth)
            return;
        m_fromColour = m_shownColour.isValid() ? m_shownColour : colour;
        m_fromWidth = m_shownWidth > 0 ? m_shownWidth : width;
        m_targetColour = colour;
        m_targetWidth = width;
        if (ReducedMotion::instance()->enabled() || !isVisible()) {
            m_look->stop();
            m_shownColour = colour;
            m_shownWidth = width;
            placeSelf();
        } else {
            m_look->stop();
            m_look->start();
        }
        update();
    }

    void setRunning(bool running)
    {
        setVisible(running);
        if (running && !ReducedMotion::instance()->enabled()) {
            if (m_pulse->state() != QAbstractAnimation::Running)
                m_pulse->start();
        } else {
            m_pulse->stop();
            // A dot that does not pulse is drawn at full strength: 0.5 + 0.5 * 1.0 is an alpha of
            // 1.
            m_pulseValue = 1.0;
        }
        if (running) {
            // Forgets the look of the last recording. The target width of -1 can equal no real
            // width, so sync() does not return early, and with nothing shown it takes the new
            // colour and width as its starting point too.
            m_shownColour = {};
            m_shownWidth = 0;
            m_targetWidth = -1;
            sync();
            raise();
        }
    }

    void placeSelf()
    {
        const QRect b = m_button->geometry();
        // Rounded up so the last letter is not cut, and at least 40 px wide: 120.3 becomes 121.
        const int w = int(std::ceil(std::max(m_shownWidth, 40.0)));
        // Its right edge 60 px left of the button's right edge.
        setGeometry(b.right() + 1 - 60 - w, b.top(), w, AudioRecordingButton::kDiameter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_shownColour.isValid() ? m_shownColour : QColor(0xFF222222));
        p.drawRoundedRect(QRectF(rect()), 20, 20);
        const bool cancelling = m_button->cancelling();
        double x = 16;
        const double cy = height() / 2.0;
        if (m_button->arrowShown()) {
            QColor arrow = cancelling ? QColor(Qt::white) : QColor(158, 158, 158);
            arrow.setAlphaF(std::clamp(m_arrowOpacity, 0.0, 1.0));
            Icon::paint(p, QRectF(x, cy - 9, 18, 18), QStringLiteral("arrow_back"), 18, arrow);
            x += 18 + 6;
        }
        if (m_button->dotShown()) {
            QColor dot(0xFFF44336);
            // The pulse moves the alpha between 0.5 and 1, so the dot never disappears.
            dot.setAlphaF(0.5 + 0.5 * m_pulseValue);
            p.setBrush(dot);
            p.drawEllipse(QPointF(x + 5, cy), 5, 5);
            x += 10 + 8;
        }
        p.setFont(timeFont());
        p.setPen(cancelling ? QColor(Qt::white) : QColor(0xFFBDBDBD));
        const QString time = m_button->elapsedText();
        const double tw = QFontMetricsF(timeFont()).horizontalAdvance(time);
        p.drawText(QRectF(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, time);
        x += tw + 8;
        if (cancelling) {
            p.setFont(hintFont());
            p.setPen(Qt::white);
            p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                       L10n::tr(QStringLiteral("Release to cancel")));
        }
    }

private:
    AudioRecordingButton *m_button;
    QVariantAnimation *m_pulse;
    QVariantAnimation *m_look;
    QVariantAnimation *m_arrow;
    double m_arrowOpacity = 0.0;
    double m_arrowTarget = 0.0;
    double m_pulseValue = 1.0;
    QColor m_fromColour, m_targetColour, m_shownColour;
    double m_fromWidth = 0, m_targetWidth = -1, m_shownWidth = 0;
};

} // namespace detail

namespace {
// Held with the mouse or with Space and Enter, it is a button to a screen reader.
QAccessibleInterface *recordingButtonAccessible(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<AudioRecordingButton *>(object))
        return new QAccessibleWidget(button, QAccessible::Button);
    // Null tells Qt that this factory does not know the object, and it goes on to the others.
    return nullptr;
}
} // namespace

AudioRecordingButton::AudioRecordingButton(QWidget *parent) : QWidget(parent)
{
    // A static initialiser runs once, so the factory is installed with the first button and serves
    // the later ones.
    static const bool factory = [] {
        QAccessible::installFactory(recordingButtonAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("audioRecordingButton"));
    setFixedSize(kDiameter, kDiameter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_iconAnimation = new QVariantAnimation(this);
    m_iconAnimation->setDuration(200);
    m_iconAnimation->setStartValue(0.0);
    m_iconAnimation->setEndValue(1.0);
    connect(m_iconAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_iconScale = v.toDouble();
        update();
    });
    // Made as a sibling of the button so that it can reach outside the button's 48 px. Without a
    // parent it is a child of the button until changeEvent() moves it.
    m_pill = new detail::RecordingPill(this, parent ? parent : this);
    m_pill->hide();
    retranslate();
}

AudioRecordingButton::~AudioRecordingButton()
{
    // As a sibling the pill is not deleted with the button, so that is done here. The QPointer is
    // null if the shared parent deleted it first.
    if (m_pill && m_pill->parent() != this)
        delete m_pill.data();
}

// The actions are looked up when they are called, so replacing them during a press makes the rest
// of that press use the new ones. An empty one is skipped.
void AudioRecordingButton::setActions(std::function<void()> start, std::function<void()> finish,
                                      std::function<void()> cancel)
{
    m_start = std::move(start);
    m_finish = std::move(finish);
    m_cancel = std::move(cancel);
}

void AudioRecordingButton::setElapsed(qint64 ms)
{
    if (ms == m_elapsed)
        return;
    m_elapsed = ms;
    refresh();
}

// The owner's report that a recording runs or has ended; the gesture never sets m_recording
// itself. Repeated values return early, so the icon animation does not restart.
void AudioRecordingButton::setRecording(bool recording)
{
    if (recording == m_recording)
        return;
    m_recording = recording;
    // Every change of icon scales the new one in: the filled one when a recording starts,
    // the outlined one when it stops.
    if (!ReducedMotion::instance()->enabled()) {
        m_iconScale = 0.0;
        m_iconAnimation->stop();
        m_iconAnimation->start();
    }
    if (m_pill)
        m_pill->setRunning(recording);
    placePill();
    refresh();
    // The pointer was let go while the recording was still starting: it holds nothing
    // the user meant to send, so it ends (and is thrown away) as soon as it runs.
    if (recording && m_endWhenRunning && !m_held) {
        m_endWhenRunning = false;
        m_startCalled = false;
        if (m_cancel)
            m_cancel();
    }
    // With nothing held, the end of a recording also ends the press that started it.
    if (!recording && !m_held)
        m_startCalled = false;
}

void AudioRecordingButton::setRecordingDisabled(bool disabled)
{
    m_disabled = disabled;
    refresh();
}

void AudioRecordingButton::setDark(bool dark)
{
    m_dark = dark;
    refresh();
}

QString AudioRecordingButton::elapsedText() const
{
    return media::formatDuration(m_elapsed);
}

bool AudioRecordingButton::pillVisible() const
{
    // isHidden() looks at the pill's own state and not at its ancestors', so the answer does not
    // depend on whether the window is on screen.
    return m_pill && m_recording && !m_pill->isHidden();
}

QWidget *AudioRecordingButton::pill() const
{
    return m_pill;
}

QColor AudioRecordingButton::buttonColour() const
{
    // Disabled wins over recording: the button is grey even while a recording runs.
    if (m_disabled)
        return QColor(0xFF9E9E9E);
    if (m_recording)
        return QColor(0xFFF44336);
    return m_dark ? QColor(Qt::white) : QColor(Qt::black);
}

QString AudioRecordingButton::iconName() const
{
    return m_recording ? QStringLiteral("mic") : QStringLiteral("mic_none");
}

// Called after each change of state. The name read to a screen reader carries the elapsed time, so
// retranslate() is needed here and not just when the language changes.
void AudioRecordingButton::refresh()
{
    if (m_pill && m_recording)
        m_pill->sync();
    retranslate();
    update();
}

void AudioRecordingButton::retranslate()
{
    if (m_recording)
        setAccessibleName(L10n::trArgs(QStringLiteral("Recording %s. Release to send"), {elapsedText()}));
    else
        setAccessibleName(L10n::tr(QStringLiteral("Hold to record a voice message")));
    setToolTip(L10n::tr(QStringLiteral("Hold to record a voice message")));
}

void AudioRecordingButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    // The pill stands beside the button, in the same parent.
    if (event->type() == QEvent::ParentChange && m_pill && parentWidget() && m_pill->parent() != parentWidget()) {
        m_pill->setParent(parentWidget());
        // setParent() hides a widget, so the pill has to be shown again if a recording is running.
        m_pill->setVisible(m_recording);
        placePill();
    }
    QWidget::changeEvent(event);
}

void AudioRecordingButton::placePill()
{
    // While the pill is the button's own child, the parent's coordinates used by placeSelf() do
    // not apply.
    if (m_pill && m_pill->parent() != this)
        m_pill->placeSelf();
}

void AudioRecordingButton::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placePill();
}

void AudioRecordingButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePill();
}

void AudioRecordingButton::hideEvent(QHideEvent *event)
{
    // Hiding the button does not hide a sibling, so the pill is hidden by hand.
    if (m_pill)
        m_pill->hide();
    QWidget::hideEvent(event);
}

void AudioRecordingButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(buttonColour());
    p.drawEllipse(r);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x25, 0x63, 0xEB), 2));
        p.drawEllipse(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    const QColor icon = iconColour();
    const double size = 24 * m_iconScale;
    // The icon grows from nothing when it changes; below one pixel there is nothing to draw, as at
    // a scale of 0.04 (0.96 px).
    if (size >= 1)
        Icon::paint(p, QRectF(r.center().x() - size / 2, r.center().y() - size / 2, size, size), iconName(),
                    int(std::round(size)), icon);
}

QColor AudioRecordingButton::iconColour() const
{
    return !m_recording && m_dark ? QColor(Qt::black) : QColor(Qt::white);
}

double AudioRecordingButton::arrowOpacity() const
{
    return m_pill ? m_pill->arrowOpacity() : 0.0;
}

// ---- The gesture

void AudioRecordingButton::beginPress()
{
    m_pressed = true;
    const int serial = ++m_pressSerial;
    const int delay = QGuiApplication::styleHints()->mousePressAndHoldInterval();
    MediaTimers::schedule(std::chrono::milliseconds(delay), this, [this, serial] {
        if (m_pressed && serial == m_pressSerial)
            _onLongPressStart();
    });
}

// The press becomes a hold, unless recording is disabled at this moment. The start action follows
// after another 100 ms and only if the hold still lasts, so letting go within that time records
// nothing and leaves nothing to cancel.
void AudioRecordingButton::_onLongPressStart()
{
    m_pressed = false;
    if (m_disabled)
        return;
    m_held = true;
    m_slide = 0;
    m_cancelling = false;
    m_endWhenRunning = false;
    Haptics::instance()->mediumImpact();
    const int serial = m_pressSerial;
    MediaTimers::schedule(std::chrono::milliseconds(kStartDelayMs), this, [this, serial] {
        if (m_held && serial == m_pressSerial && isVisible()) {
            // Set before the action runs, because the action may report the recording at once
            // through setRecording().
            m_startCalled = true;
            if (m_start)
                m_start();
        }
    });
}

// Takes a position relative to the button and measures from its left edge, not from where the
// press began. x = 20 gives 0, x = -60 gives 60 and shows the arrow, x = -151 cancels. Sliding
// back under 150 px takes the cancelling back. Moves before the recording runs are ignored.
void AudioRecordingButton::_onLongPressMoveUpdate(QPointF local)
{
    if (!m_held || !m_recording)
        return;
    const double x = local.x();
    m_slide = x < 0 ? -x : 0;
    const bool was = m_cancelling;
    m_cancelling = m_slide > kCancelDistance;
    // One firm tap where the slide crosses into cancelling.
    if (m_cancelling && m_slide > kCancelDistance && m_slide < kCancelDistance + 5 && !was)
        Haptics::instance()->heavyImpact();
    refresh();
}

// Ends the hold in one of four ways: cancel, finish, wait for a recording that was started but
// does not run yet, or nothing if the start action was never called. m_held is cleared first, so a
// setRecording(false) made from within an action already sees the button released.
void AudioRecordingButton::_onLongPressEnd()
{
    m_held = false;
    if (m_cancelling) {
        if (m_cancel)
            m_cancel();
        Haptics::instance()->lightImpact();
        m_startCalled = false;
    } else if (m_recording) {
        if (m_finish)
            m_finish();
        Haptics::instance()->mediumImpact();
        m_startCalled = false;
    } else if (m_startCalled) {
        // There is nothing to stop yet; setRecording(true) will see this flag and cancel.
        m_endWhenRunning = true;
    }
    m_slide = 0;
    m_cancelling = false;
    refresh();
}

void AudioRecordingButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Key presses go to the widget with focus, so Escape can cancel a hold made with the mouse.
    setFocus(Qt::MouseFocusReason);
    beginPress();
}

void AudioRecordingButton::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the widget on which the button went down, so x turns negative once
    // the pointer is left of it.
    if (m_held)
        _onLongPressMoveUpdate(event->position());
}

void AudioRecordingButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A short tap does nothing.
    m_pressed = false;
    if (m_held)
        _onLongPressEnd();
}

void AudioRecordingButton::keyPressEvent(QKeyEvent *event)
{
    const bool trigger = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                      || event->key() == Qt::Key_Enter;
    if (trigger) {
        // A key held down repeats its press; only the first one may begin a hold, and the repeats
        // are swallowed.
        if (!event->isAutoRepeat() && !m_pressed && !m_held)
            beginPress();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_held) {
        // The keyboard's slide to cancel.
        m_cancelling = m_recording || m_startCalled;
        _onLongPressEnd();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AudioRecordingButton::keyReleaseEvent(QKeyEvent *event)
{
    const bool trigger = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                      || event->key() == Qt::Key_Enter;
    // Some platforms send a release with each repeat of a held key; taking those for real ones
    // would end the recording while the key is still down.
    if (trigger && !event->isAutoRepeat()) {
        m_pressed = false;
        if (m_held)
            _onLongPressEnd();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

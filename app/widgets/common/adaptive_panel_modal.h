#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractAnimation;
class QPainter;
class QVariantAnimation;

// Timing of the shell's animations. Tests switch every animation to instant with
// `setScale(0)`; a reduced-motion setting can do the same.
namespace Motion {

void setScale(double scale);
double scale();
// `ms` scaled; 0 when animations are instant or the user asked for reduced motion.
int duration(int ms);

// Lets a looping `animation` run only while `widget` can be seen: a hidden widget or a
// minimised window costs no frames, and under instant or reduced motion it never
// starts. The animation is started or resumed when the widget is seen again.
void loopWhileSeen(QWidget *widget, QAbstractAnimation *animation);

// Runs a value from `from` to `to` over `ms` (scaled) with `curve`, calling `onValue`
// on every frame and `onDone` once at the end. With a zero duration both run before
// this returns and no animation is made. The animation belongs to `owner`.
QVariantAnimation *run(QObject *owner, int ms, double from, double to,
                       const QEasingCurve &curve, std::function<void(double)> onValue,
                       std::function<void()> onDone = {});

// The ease curves the shell uses.
QEasingCurve easeOutCubic();
QEasingCurve fastOutSlowIn();

} // namespace Motion

// Soft shadows drawn under cards: a blurred copy of the rounded shape, cached by size.
namespace CardShadow {
void paintShadow(QPainter &painter, const QRectF &rect, qreal radius, const QColor &colour,
            qreal dy, qreal blur);
}

// A modal layer on the overlay: a dimming barrier over the whole overlay and one card
// placed by the subclass. A tap on the barrier or Escape closes it when it is
// dismissible; `finished` carries the result once the exit has played, and the layer
// deletes itself after.
class ModalOverlay : public QWidget
{
    Q_OBJECT
public:
    ModalOverlay(QWidget *host, qreal barrierOpacity, bool dismissible);
    ~ModalOverlay() override;

    QWidget *card() const { return m_card; }
    bool isClosing() const { return m_closing; }
    bool isDismissible() const { return m_dismissible; }

    // Plays the exit and then finishes with `result`. A second call does nothing.
    void closeWith(const QVariant &result = {});
    // Finishes with `result` without an exit (the shell it belongs to is going away).
    void closeAtOnce(const QVariant &result = {});

    // Starts the entrance; subclasses call it at the end of their set-up.
    void open();

    // Places the card again (after its content changed size).
    void relayout();

Q_SIGNALS:
    // The exit starts: the layer no longer counts as open.
    void closeStarted();
    void finished(const QVariant &result);

protected:
    void setCard(QWidget *card);
    virtual QRect cardGeometry(const QSize &area) const = 0;
    virtual int enterMs() const { return 150; }
    virtual int exitMs() const { return 150; }
    // Called on every frame of entrance (0 -> 1) and exit (1 -> 0); the default fades
    // the card. `progress()` already holds `t`.
    virtual void animateCard(double t);
    virtual QEasingCurve enterCurve() const { return QEasingCurve(QEasingCurve::Linear); }
    // Paints what lies under the card (its surface, shadow); the barrier is already
    // painted.
    virtual void paintBackdrop(QPainter &painter, const QRect &cardRect);
    // Escape and barrier taps land here.
    virtual void dismiss();
    // The exit is about to start.
    virtual void closing() {}

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    // Tab and Backtab go round the layer's own controls and never reach the page below.
    bool focusNextPrevChild(bool next) override;

    double progress() const { return m_progress; }

private:
    void applyProgress(double t);
    void finish();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_card;
    QPointer<QVariantAnimation> m_animation;
    qreal m_barrierOpacity;
    bool m_dismissible;
    bool m_closing = false;
    bool m_finished = false;
    QVariant m_result;
    double m_progress = 0.0;
};

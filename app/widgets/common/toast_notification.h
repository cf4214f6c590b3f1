#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

// The kind of a toast, in this order.
enum class ToastType { success, error, info, warning };

// "ToastType.success" and so on.
QString toString(ToastType type);

// Colours and icon of one kind in one theme.
struct ToastStyle
{
    QString icon;
    QColor background;
    QColor text;
    QColor accent;
};

ToastStyle toastStyle(ToastType type, bool dark);

class ToastCard;

// Short messages in a coloured card at the top of the window's overlay. Every call
// shows a toast of its own: no queue, no replacement, no de-duplication.
class ToastNotification
{
public:
    static inline constexpr std::chrono::milliseconds kDefaultDuration{6000};

    // Shows `message` (already translated) and returns at once. The toast leaves by
    // itself `duration` after this call, or earlier by its close control.
    static void show(QWidget *context, const QString &message, ToastType type = ToastType::info,
                     std::chrono::milliseconds duration = kDefaultDuration);

    // Takes every toast of `window` away at once, with no exit animation: what was said
    // to one user must not stay on screen for the next.
    static void dismissAll(QWidget *window);
    // The same for the toasts of one kind only.
    static void dismissAll(QWidget *window, ToastType type);

    // A shown widget of the window that carries this property set to true (the signed-in
    // shell's top bar) keeps the toasts below it, so its controls stay reachable while a
    // toast shows. Such a widget calls standBelowChanged when it is shown, hidden, moved
    // or resized, and the toasts of its window move with it.
    static inline constexpr const char *kKeepsToastsBelow = "keepsToastsBelow";
    static void standBelowChanged(QWidget *widget);

    // Runs `fire` once after `delay`, unless `owner` is gone by then. Tests replace it
    // to run time by hand; pass an empty function to restore the real timer.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, QObject *owner,
                                         std::function<void()> fire)>;
    static void setScheduler(Scheduler scheduler);
    static void schedule(std::chrono::milliseconds delay, QObject *owner,
                         std::function<void()> fire);
};

// The card of one toast, a child of the overlay. Its own animation (400 ms) slides,
// fades and scales it in, and plays backwards to take it out.
class ToastCard : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message CONSTANT)
public:
    static inline constexpr int kMargin = 16;       // from the overlay's edges
    static inline constexpr int kShadowPad = 24;    // room for the shadow around the card
    static inline constexpr int kAnimationMs = 400;

    ToastCard(QWidget *overlay, const QString &message, ToastType type, bool dark);
    ~ToastCard() override;

    QString message() const { return m_message; }
    ToastType type() const { return m_type; }
    ToastStyle style() const { return m_style; }
    // The card's own rectangle in overlay coordinates, where it rests when shown.
    QRect cardRect() const;
    double progress() const { return m_t; }
    bool leaving() const { return m_leaving; }

    // Plays the exit from wherever the entrance got to, then calls `done`.
    void animateOut(std::function<void()> done);
    // The close control: exit, then removal.
    void closeByUser();
    QRect closeButtonRect() const;   // in card-widget coordinates
    // Moves the card to where it now belongs (a bar above it came, went or moved).
    void placeAgain();

Q_SIGNALS:
    void removed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    // How far down the overlay the card's margin starts: below a shown bar that keeps
    // toasts below it, or 0. Looked up when the card is made and when a bar changes, not
    // on each frame of the card's motion (it walks the whole window).
    int topInset() const;
    void setProgress(double t);
    int cardHeightFor(int width) const;
    QFont messageFont() const;
    QRect textRect(const QRect &card) const;
    void handBackFocus();

    QString m_message;
    ToastType m_type;
    ToastStyle m_style;
    double m_t = 0.0;
    int m_topInset = 0;
    bool m_leaving = false;
    bool m_hoverClose = false;
    QPointer<class QVariantAnimation> m_animation;
    class QPushButton *m_closeButton = nullptr;
    // Where the keyboard was before Tab reached the close control.
    QPointer<QWidget> m_focusBefore;
    QMetaObject::Connection m_focusWatch; // ended in the destructor, before QWidget's moves the focus
};

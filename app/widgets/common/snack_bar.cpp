/*
 * Puts a message bar at the bottom of the window's overlay. The static calls end in the show()
 * that takes options, which sends off the current bar, builds a new one, announces it and
 * schedules its dismissal. One progress value, m_t, drives both the slide in place() and the fade
 * in paintEvent(): the constructor runs it up to 1, and dismiss() runs it back to 0 and then
 * deletes the bar.
 */
#include "widgets/common/snack_bar.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
constexpr int kPad = 24;   // shadow room
constexpr int kSnackAnimMs = 250;
} // namespace

// A dismissed bar stays a child of the overlay until its slide out ends, so bars that are leaving
// are passed over here; otherwise a caller could be handed one about to be deleted.
SnackBar *SnackBar::current(QWidget *context)
{
    QWidget *overlay = OverlayHost::of(context);
    if (!overlay)
        return nullptr;
    const auto bars = overlay->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly);
    for (SnackBar *b : bars)
        if (!b->m_leaving)
            return b;
    return nullptr;
}

SnackBar *SnackBar::show(QWidget *context, const QString &message)
{
    return show(context, message, Options{});
}

SnackBar *SnackBar::success(QWidget *context, const QString &message,
                            std::chrono::milliseconds duration)
{
    Options o;
    o.background = Palette::colour(0xFF065F46);
    o.duration = duration;
    return show(context, message, o);
}

SnackBar *SnackBar::failure(QWidget *context, const QString &message,
                            std::chrono::milliseconds duration)
{
    Options o;
    o.background = Palette::colour(0xFF991B1B);
    o.duration = duration;
    return show(context, message, o);
}

SnackBar *SnackBar::show(QWidget *context, const QString &message, const Options &options)
{
    QWidget *overlay = OverlayHost::of(context);
    if (!overlay)
        return nullptr;
    if (SnackBar *old = current(context))
        old->dismiss();
    auto *bar = new SnackBar(overlay, message, options);
    // Named with its class because the static show() overloads hide the inherited one.
    bar->QWidget::show();
    bar->raise();
    // Announced once it shows, so a reader that looks at the bar finds it on screen.
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // The bar may be gone before the time is up, for instance after its action was clicked, so the
    // callback checks a guarded pointer.
    QPointer<SnackBar> self(bar);
    ToastNotification::schedule(options.duration, bar, [self] {
        if (self)
            self->dismiss();
    });
    return bar;
}

SnackBar::SnackBar(QWidget *overlay, const QString &message, const Options &options)
    : QWidget(overlay)
    , m_message(message)
    , m_options(options)
{
    setObjectName(QStringLiteral("snackBar"));
    setAccessibleName(message);
    // The bar is the only word the user gets on what an action did: like a toast, it is
    // an alert to assistive technology, spoken as it arrives.
    KeyboardAccess::setAccessibleRole(this, QAccessible::AlertMessage);
    if (!m_options.background.isValid())
        m_options.background = Palette::colour(0xFF27272A);
    if (!m_options.text.isValid())
        m_options.text = Qt::white;

    auto *row = new QHBoxLayout(this);
    // The widget is larger than the bar it paints by kPad on each side, so the content margins
    // start from there.
    row->setContentsMargins(kPad + 16, kPad + 12, kPad + 8, kPad + 12);
    row->setSpacing(12);
    m_label = new QLabel(message, this);
    m_label->setObjectName(QStringLiteral("snackBarMessage"));
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent;")
                               .arg(m_options.text.name()));
    row->addWidget(m_label, 1);
    if (!m_options.actionLabel.isEmpty()) {
        m_action = new QPushButton(m_options.actionLabel, this);
        m_action->setObjectName(QStringLiteral("snackBarAction"));
        m_action->setAccessibleName(m_options.actionLabel);
        m_action->setCursor(Qt::PointingHandCursor);
        m_action->setFlat(true);
        m_action->setStyleSheet(
            QStringLiteral("QPushButton { color: #F05E1B; font-weight: 600; border: none;"
                           " padding: 6px 10px; background: transparent; border-radius: 6px; }"
                           " QPushButton:hover { background: rgba(255,255,255,0.08); }"));
        // The action runs first. If it shows another bar in the same window, that call already
        // dismisses this one, and the dismiss() below then returns at once.
        connect(m_action, &QPushButton::clicked, this, [this] {
            if (m_options.onAction)
                m_options.onAction();
            dismiss();
        });
        row->addWidget(m_action);
    }
    overlay->installEventFilter(this);
    place();
    Motion::run(this, kSnackAnimMs, 0.0, 1.0, Motion::easeOutCubic(), [this](double t) {
        m_t = t;
        place();
        update();
    });
}

void SnackBar::place()
{
    QWidget *overlay = parentWidget();
    const int w = std::min(kMaxWidth, overlay->width() - 2 * kMargin);
    // The label wraps, so the height depends on the width; the layout is asked with the full
    // widget width, shadow room included.
    const int h = layout()->hasHeightForWidth() ? layout()->heightForWidth(w + 2 * kPad)
                                                : layout()->sizeHint().height();
    // The painted bar, not the widget, ends kMargin above the overlay's bottom. With an overlay
    // 600 high and h 92, restY is 516 and the painted edge is at 516 + 92 - 24 = 584. At m_t 0 the
    // offset is 84, so y is 600, just out of view.
    const int restY = overlay->height() - kMargin - (h - kPad);
    const int y = restY + int((1.0 - m_t) * (h - kPad + kMargin));
    setGeometry((overlay->width() - w) / 2 - kPad, y, w + 2 * kPad, h);
    // The painted bar in the widget's own coordinates, without the shadow room.
    setProperty("overlayHitRect", QRect(kPad, kPad, w, h - 2 * kPad));
}

void SnackBar::dismiss()
{
    if (m_leaving)
        return;
    m_leaving = true;
    QPointer<SnackBar> self(this);
    // Starts from the present m_t, so a bar dismissed while still sliding in turns back from where
    // it is instead of jumping to its resting place.
    Motion::run(this, kSnackAnimMs, m_t, 0.0, QEasingCurve(QEasingCurve::InCubic),
                [this](double t) {
                    m_t = t;
                    place();
                    update();
                },
                [self] {
                    if (self)
                        self->deleteLater();
                });
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Full opacity comes at two thirds of the slide: m_t 0.4 gives 0.6.
    p.setOpacity(std::min(1.0, m_t * 1.5));
    const QRectF r = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
    CardShadow::paintShadow(p, r, 10, QColor(0, 0, 0, 90), 6, 18);
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    p.setBrush(m_options.background);
    // The half-pixel inset puts the one-pixel outline on whole pixels, so antialiasing does not
    // smear it over two.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    // A child gets no resize event when its parent changes size, so the overlay is watched to keep
    // the bar centred and at the bottom.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

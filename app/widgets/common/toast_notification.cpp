/*
 * Shows short messages as animated cards on a window's overlay and takes them away again after a
 * delay, on a press of the cross, or all at once. ToastNotification::show makes a ToastCard, which
 * starts its own entrance in the constructor, and then schedules the exit. One progress value,
 * m_t, running from 0 to 1 and back, drives both the geometry set in place() and the opacity and
 * scale used in paintEvent. Timed exits and user closes both run through animateOut, while
 * dismissAll skips it. Callbacks that can outlive a card hold it through a QPointer and check it
 * before use.
 */
#include "widgets/common/toast_notification.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"

#include "l10n/l10n.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

QString toString(ToastType type)
{
    // With no default case, a compiler that warns about switches can point out a kind that was
    // added but not handled here. A value outside the four gives a null string.
    switch (type) {
    case ToastType::success:
        return QStringLiteral("ToastType.success");
    case ToastType::error:
        return QStringLiteral("ToastType.error");
    case ToastType::info:
        return QStringLiteral("ToastType.info");
    case ToastType::warning:
        return QStringLiteral("ToastType.warning");
    }
    return {};
}

namespace {

// The kind as a reader hears it.
QString spokenKind(ToastType type)
{
    switch (type) {
    case ToastType::success:
        return L10n::tr("Success");
    case ToastType::error:
        return L10n::tr("Error");
    case ToastType::info:
        return L10n::tr("Information");
    case ToastType::warning:
        return L10n::tr("Warning");
    }
    return {};
}

// A toast is an alert to assistive technology, so a screen reader speaks it on arrival.
QAccessibleInterface *toastAccessible(const QString &className, QObject *object)
{
    // Qt passes the class name as text, so this literal has to follow any renaming of ToastCard.
    // Returning null for other classes lets Qt go on to its other factories.
    if (className == QLatin1String("ToastCard") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

// Picks one table row by the kind and one column of each colour pair by the theme. For success,
// error and warning the two themes swap background and text; info has its own four values.
ToastStyle toastStyle(ToastType type, bool dark)
{
    struct Row
    {
        const char *icon;
        QRgb bgDark, bgLight, textDark, textLight, accentDark, accentLight;
    };
    // The rows are indexed by the enum's numeric value, so they must stay in the order of
    // ToastType: warning is 3 and reads the fourth row. Reordering the enum or adding a kind means
    // changing this table too.
    static constexpr Row kRows[] = {
        {"check_circle", 0xFF14532D, 0xFFBBF7D0, 0xFFBBF7D0, 0xFF14532D, 0xFF22C55E, 0xFF16A34A},
        {"error", 0xFF7F1D1D, 0xFFFECDD3, 0xFFFECDD3, 0xFF7F1D1D, 0xFFEF4444, 0xFFDC2626},
        {"info", 0xFF18181B, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
        {"warning", 0xFF78350F, 0xFFFEF3C7, 0xFFFEF3C7, 0xFF78350F, 0xFFF05E1B, 0xFFD97706},
    };
    const Row &r = kRows[int(type)];
    return {QString::fromLatin1(r.icon), QColor::fromRgba(dark ? r.bgDark : r.bgLight),
            QColor::fromRgba(dark ? r.textDark : r.textLight),
            QColor::fromRgba(dark ? r.accentDark : r.accentLight)};
}

namespace {

// Holds the replacement scheduler in a function-local static, made on first use. It is returned by
// reference so that setScheduler can overwrite it and schedule can test whether it is empty.
ToastNotification::Scheduler &schedulerRef()
{
    static ToastNotification::Scheduler s;
    return s;
}

// Layout sizes in pixels, shared by measuring, painting and hit testing. The close control takes
// kClose + 2 * kClosePad = 26 pixels each way, and everything beside the text adds up to 100
// pixels of width.
constexpr int kPadH = 16;
constexpr int kPadV = 14;
constexpr int kIcon = 22;
constexpr int kGapIcon = 12;
constexpr int kGapClose = 8;
constexpr int kClose = 18;
constexpr int kClosePad = 4;
constexpr qreal kToastRadius = 12;

} // namespace

void ToastNotification::setScheduler(Scheduler scheduler)
{
    schedulerRef() = std::move(scheduler);
}

void ToastNotification::schedule(std::chrono::milliseconds delay, QObject *owner,
                                 std::function<void()> fire)
{
    if (schedulerRef()) {
        schedulerRef()(delay, owner, std::move(fire));
        return;
    }
    // The owner is the timer's context object, so Qt drops the call if the owner is destroyed
    // first.
    QTimer::singleShot(delay, owner, std::move(fire));
}

void ToastNotification::show(QWidget *context, const QString &message, ToastType type,
                             std::chrono::milliseconds duration)
{
    // Without an overlay nothing is shown and nothing is scheduled.
    QWidget *overlay = OverlayHost::of(context);
    if (!overlay)
        return;
    // The theme is read once, here, and the card keeps the resulting style in m_style.
    auto *card = new ToastCard(overlay, message, type, Palette::isDarkTheme(context));
    card->show();
    card->raise();
    QPointer<ToastCard> entry(card);
    // The timer counts from this call; a toast the user already closed is left alone.
    schedule(duration, card, [entry] {
        // A card that is already leaving has its own removal under way. Starting a second exit
        // would stop that animation and emit removed() by another route.
        if (!entry || entry->leaving())
            return;
        entry->animateOut([entry] {
            if (entry) {
                Q_EMIT entry->removed();
                entry->deleteLater();
            }
        });
    });
}

namespace {

// Removes the cards the predicate accepts. Hiding comes first because deleteLater only takes
// effect once control returns to the event loop; until then the card still exists, so slots
// connected to removed() can use it.
void dismissCards(QWidget *window, const std::function<bool(const ToastCard *)> &which)
{
    if (!window)
        return;
    const auto cards = window->findChildren<ToastCard *>();
    for (ToastCard *card : cards) {
        if (!which(card))
            continue;
        card->hide();
        Q_EMIT card->removed();
        card->deleteLater();
    }
}

} // namespace

void ToastNotification::dismissAll(QWidget *window)
{
    dismissCards(window, [](const ToastCard *) { return true; });
}

void ToastNotification::dismissAll(QWidget *window, ToastType type)
{
    dismissCards(window, [type](const ToastCard *card) { return card->type() == type; });
}

void ToastNotification::standBelowChanged(QWidget *widget)
{
    // Called on each move and resize of the bar (a window being resized): the cards are
    // looked for on the overlay they stand on, not through the whole window.
    // Never made here: a bar shown before its window has an overlay has no toasts.
    QWidget *overlay = widget ? widget->window()->findChild<QWidget *>(QLatin1String(OverlayHost::kObjectName)) : nullptr;
    if (!overlay)
        return;
    const auto cards = overlay->findChildren<ToastCard *>(Qt::FindDirectChildrenOnly);
    for (ToastCard *card : cards)
        card->placeAgain();
}

ToastCard::ToastCard(QWidget *overlay, const QString &message, ToastType type, bool dark)
    : QWidget(overlay)
    , m_message(message)
    , m_type(type)
    , m_style(toastStyle(type, dark))
{
    // The static initialiser runs once per process, so later toasts don't install the factory
    // again. It stands before the name is set and the alert is sent, so an interface asked for by
    // either is already the alert kind.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(toastAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(message);
    setAccessibleDescription(spokenKind(type));
    // Without tracking, move events would come only while a button is held, and the cross could
    // not show its hover state.
    setMouseTracking(true);
    // The painted cross has a button behind it for assistive technology and the
    // keyboard; the card's own press handling still closes it for the mouse. Tab reaches
    // it, but the toast never takes the focus by itself: typing goes on where it was.
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("toastCloseButton"));
    m_closeButton->setAccessibleName(L10n::tr("Close"));
    m_closeButton->setFocusPolicy(Qt::TabFocus);
    KeyboardAccess::setFocusRingShape(m_closeButton, QMarginsF(), (kClose + 2 * kClosePad) / 2.0);
    // Remembers the last widget outside this card that had the focus before the close button got
    // it. A null old widget, as when the window is activated, leaves the earlier memory in place.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now == m_closeButton && old && old != this && !isAncestorOf(old))
            m_focusBefore = old;
    });
    m_closeButton->setFlat(true);
    // Mouse events pass through the button to the card, which does its own hit test; the clicked
    // signal therefore serves the keyboard and assistive technology.
    m_closeButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(m_closeButton, &QPushButton::clicked, this, &ToastCard::closeByUser);
    overlay->installEventFilter(this);
    // The inset must be known before place() uses it, and the button must exist by then to get its
    // geometry. The entrance starts last, since each of its steps calls place() again.
    m_topInset = topInset();
    place();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    m_animation = Motion::run(this, kAnimationMs, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear),
                              [this](double t) { setProgress(t); });
}

ToastCard::~ToastCard()
{
    // QWidget's own destructor takes the focus off the close control, after this
    // object's members are gone: the handler must not hear that.
    disconnect(m_focusWatch);
}

QFont ToastCard::messageFont() const
{
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    return f;
}

// Leaves 50 pixels free on either side: padding, icon and gap on the left; gap, close control and
// padding on the right. The resulting width, card width minus 100, must match textWidth in
// cardHeightFor, or the painted lines would wrap differently from the measured ones.
QRect ToastCard::textRect(const QRect &card) const
{
    const int left = card.left() + kPadH + kIcon + kGapIcon;
    const int right = card.right() - kPadH - (kClose + 2 * kClosePad) - kGapClose;
    return QRect(QPoint(left, card.top() + kPadV), QPoint(right, card.bottom() - kPadV));
}

int ToastCard::cardHeightFor(int width) const
{
    // One line needs ceil(19.6) = 20 pixels, less than the 26 of the close control, so the card is
    // 26 + 28 = 54 high. Two lines need 40 and give 68.
    const int textWidth = width - 2 * kPadH - kIcon - kGapIcon - kGapClose - (kClose + 2 * kClosePad);
    const QFontMetricsF fm(messageFont());
    const qreal lineHeight = 14 * 1.4;
    // Count wrapped lines with a text layout so long words break like the paint does.
    QTextLayout layout(m_message, messageFont());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The floor of 10 keeps the line width positive on a very narrow overlay, where textWidth
        // can drop below zero.
        line.setLineWidth(std::max(10, textWidth));
        ++lines;
    }
    layout.endLayout();
    const int textHeight = int(std::ceil(std::max(1, lines) * lineHeight));
    return std::max(kIcon, std::max(textHeight, kClose + 2 * kClosePad)) + 2 * kPadV;
}

int ToastCard::topInset() const
{
    // The overlay covers the whole window, the shell's top bar included; the card stands
    // below the lowest shown bar that keeps toasts below it, as it would in the page area.
    const QWidget *overlay = parentWidget();
    QWidget *window = overlay->window();
    int inset = 0;
    const auto widgets = window->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (!w->property(ToastNotification::kKeepsToastsBelow).toBool() || !w->isVisible())
            continue;
        // The bar and the overlay may sit at different depths of the window, so the bar's bottom
        // edge goes through window coordinates into the overlay's. A bar ending at 56 puts the
        // card's top at 56 + 16 = 72. With several bars the lowest edge wins; with none the inset
        // stays 0.
        const QPoint bottom = overlay->mapFrom(window, w->mapTo(window, QPoint(0, w->height())));
        inset = std::max(inset, bottom.y());
    }
    return inset;
}

QRect ToastCard::cardRect() const
{
    const QWidget *overlay = parentWidget();
    // The card spans the overlay, a margin in from either edge, however wide it is.
    const int w = std::max(0, overlay->width() - 2 * kMargin);
    return QRect(kMargin, m_topInset + kMargin, w, cardHeightFor(w));
}

void ToastCard::place()
{
    const QRect card = cardRect();
    // Slides from 1.2 card heights above its place.
    const double slide = Motion::fastOutSlowIn().valueForProgress(m_t);
    // At progress 0 a card 54 high sits 65 pixels above its resting place; at 1 the offset is 0.
    // The widget is larger than the card by kShadowPad on each side, so the shadow is not clipped.
    const int dy = int(std::lround(-1.2 * card.height() * (1.0 - slide)));
    setGeometry(card.adjusted(-kShadowPad, -kShadowPad, kShadowPad, kShadowPad).translated(0, dy));
    if (m_closeButton)
        m_closeButton->setGeometry(closeButtonRect());
    // Only the card itself takes the mouse, not its shadow.
    setProperty("overlayHitRect", QRect(kShadowPad, kShadowPad, card.width(), card.height()));
}

void ToastCard::setProgress(double t)
{
    m_t = t;
    place();
    update();
}

void ToastCard::animateOut(std::function<void()> done)
{
    m_leaving = true;
    // Done while the button still has the focus, before the card goes away.
    handBackFocus();
    if (m_animation)
        m_animation->stop();
    // Read after the entrance is stopped, so the exit begins exactly where the card stands and
    // doesn't jump.
    const double from = m_t;
    m_animation = Motion::run(this, int(kAnimationMs * from), from, 0.0,
                              QEasingCurve(QEasingCurve::Linear),
                              [this](double t) { setProgress(t); }, std::move(done));
}

void ToastCard::closeByUser()
{
    if (m_leaving)
        return;
    QPointer<ToastCard> self(this);
    animateOut([self] {
        if (self) {
            Q_EMIT self->removed();
            self->deleteLater();
        }
    });
}

void ToastCard::handBackFocus()
{
    if (!m_closeButton || !m_closeButton->hasFocus())
        return;
    // A toast that leaves while the keyboard is on its close control gives the focus
    // back to where it came from, rather than to nothing.
    if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    else
        m_closeButton->clearFocus();
}

// Derived from the widget's current size, so place() must set the card's geometry before asking
// for it. Shifting right by kClosePad puts the 18-pixel cross, not its padded box, 16 pixels from
// the card's edge.
QRect ToastCard::closeButtonRect() const
{
    const QRect card(kShadowPad, kShadowPad, width() - 2 * kShadowPad, height() - 2 * kShadowPad);
    const int s = kClose + 2 * kClosePad;
    return QRect(card.right() - kPadH - s + 1 + kClosePad, card.top() + (card.height() - s) / 2,
                 s, s);
}

void ToastCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(kShadowPad, kShadowPad, width() - 2 * kShadowPad, height() - 2 * kShadowPad);
    const double eased = Motion::fastOutSlowIn().valueForProgress(m_t);
    // Opacity is complete at 70% of the progress and grows quadratically: at 0.35 it is 0.5
    // squared, or 0.25. The exit runs through the same values in reverse.
    const double opacity = QEasingCurve(QEasingCurve::InQuad).valueForProgress(std::min(1.0, m_t / 0.7));
    const double scale = 0.85 + 0.15 * eased;

    p.setOpacity(opacity);
    // Moving the origin to the card's centre and back makes the scale, from 0.85 to 1, work around
    // the centre instead of the widget's corner.
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());

    CardShadow::paintShadow(p, card, kToastRadius, QColor(0, 0, 0, 38), 8, 20);

    QPainterPath shape;
    // The 1.5-pixel pen is centred on the path, so an inset of half its width keeps the border
    // inside the card.
    shape.addRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), kToastRadius, kToastRadius);
    QColor border = m_style.accent;
    border.setAlphaF(0.3);
    p.setPen(QPen(border, 1.5));
    p.setBrush(m_style.background);
    p.drawPath(shape);

    const QRect cr = card.toRect();
    Icon::paint(p, QRectF(cr.left() + kPadH, cr.center().y() - kIcon / 2.0 + 0.5, kIcon, kIcon),
                m_style.icon, kIcon, m_style.accent);

    // The message wraps onto as many lines as it needs.
    const QRect tr = textRect(cr);
    QTextLayout layout(m_message, messageFont());
    QTextOption opt;
    // Wrap mode, font and width have to agree with cardHeightFor, or the text would not fit the
    // height worked out there.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    qreal y = 0;
    const qreal lineHeight = 14 * 1.4;
    const QFontMetricsF fm(messageFont());
    QList<QTextLine> lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(tr.width());
        // Centres the font's own height within the 19.6-pixel line.
        line.setPosition(QPointF(0, y + (lineHeight - fm.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
    // Centres the whole block: a single line in the 26-pixel text area starts 3.2 pixels down.
    const qreal top = tr.top() + (tr.height() - y) / 2;
    p.setPen(m_style.text);
    layout.draw(&p, QPointF(tr.left(), top));

    const QRect close = closeButtonRect();
    if (m_hoverClose) {
        QColor hover = m_style.text;
        hover.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawEllipse(close);
    }
    QColor closeColour = m_style.text;
    closeColour.setAlphaF(0.7);
    Icon::paint(p, close, QStringLiteral("close"), kClose, closeColour);
}

void ToastCard::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press, whatever the button, stops it from going on to the overlay beneath.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QRect close = closeButtonRect();
    const QPointF d = event->position() - QPointF(close.center()) - QPointF(0.5, 0.5);
    // The target is a circle of radius 26 / 2 + 0.5 = 13.5 pixels, in keeping with the round hover
    // mark.
    if (std::hypot(d.x(), d.y()) <= close.width() / 2.0 + 0.5)
        closeByUser();
}

void ToastCard::mouseMoveEvent(QMouseEvent *event)
{
    const bool over = closeButtonRect().contains(event->position().toPoint());
    // Cursor and repaint change only when the pointer crosses the control's edge, not on each
    // move.
    if (over != m_hoverClose) {
        m_hoverClose = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

// Looks the inset up again before placing. The current progress is kept, so a card in
// mid-animation carries on from its new position.
void ToastCard::placeAgain()
{
    m_topInset = topInset();
    place();
}

bool ToastCard::eventFilter(QObject *watched, QEvent *event)
{
    // An overlay resize changes the card's width, and with it the wrapping and height, so it is
    // placed again using the stored inset. The event is then passed on, and the overlay still
    // handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

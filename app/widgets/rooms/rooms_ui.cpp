/*
 * Supplies the colours, buttons, header row and week-strip cell that the rooms widgets draw with.
 * The colour helpers turn a dark flag into a fixed shade, and hex() carries such shades into style
 * sheets. FlowHeader creates its widgets once and leaves their restyling to followTheme(), which
 * runs it straight away and again on a theme switch. WeekDayCell keeps a start, a shown and a
 * target look: setLook() animates from the first to the last, and paintEvent() draws only the
 * shown one.
 */
#include "widgets/rooms/rooms_ui.h"
#include "utils/error_message.h"
#include "utils/venue_clock.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/api_exceptions.h"
#include "services/rooms/room_rules.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace RoomsUi {

QDateTime now()
{
    return VenueClock::now();
}

QColor roomColour(RoomType room)
{
    return QColor::fromRgba(Rooms::facts(room).colour);
}

QColor panelBackground(bool dark)
{
    return dark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white);
}

QColor textColour(bool dark)
{
    return dark ? QColor(0xF4, 0xF4, 0xF5) : QColor(0x11, 0x18, 0x27);
}

QColor mutedColour(bool dark)
{
    return dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
}

QColor borderColour(bool dark)
{
    return dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xE5, 0xE7, 0xEB);
}

// HexArgb writes #AARRGGBB, so the half-faded colours of styleTodayButton() keep their alpha in
// the style sheet; the default name() would drop it.
QString hex(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

void styleTodayButton(QPushButton *button, bool enabled, bool dark)
{
    button->setEnabled(enabled);
    button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QColor faint = mutedColour(dark);
    faint.setAlphaF(0.45);
    QColor faintBorder = borderColour(dark);
    faintBorder.setAlphaF(0.5);
    QIcon icon(Icon::pixmap(QStringLiteral("calendar_today"), 16, mutedColour(dark), 2.0));
    // QIcon picks this pixmap by itself while the button is disabled, so nothing has to swap icons
    // when the state changes.
    icon.addPixmap(Icon::pixmap(QStringLiteral("calendar_today"), 16, faint, 2.0), QIcon::Disabled);
    button->setIcon(icon);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 16px;"
                       " padding: 5px 12px; }"
                       " QPushButton:disabled { color: %3; border-color: %4; }")
            .arg(hex(textColour(dark)), hex(borderColour(dark)), hex(faint), hex(faintBorder)));
}

QString errorMessage(const std::exception_ptr &failure)
{
    return mensagemDeErro(failure, ServiceMessage::asItStands);
}

void setButtonIcon(QPushButton *button, const QString &icon, const QColor &colour)
{
    button->setIcon(QIcon(Icon::pixmap(icon, 22, colour, 2.0)));
}

void followTheme(QWidget *owner, bool dark, std::function<void(bool)> apply)
{
    // Runs before the connection is made, so the owner is styled when this returns. Every widget
    // `apply` touches must therefore exist before followTheme() is called.
    apply(dark);
    // Heard only while `owner` stands: the connection ends with it.
    QObject::connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, owner,
                     [owner, apply = std::move(apply)] { apply(Palette::isDarkTheme(owner)); });
}

QPushButton *iconButton(const QString &icon, const QString &tooltip, const QColor &colour, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    setButtonIcon(b, icon, colour);
    b->setIconSize(QSize(22, 22));
    // A 36 pixel square with the 18 pixel radius of the style sheet makes the hover patch a full
    // circle; change one and the other has to follow.
    b->setFixedSize(36, 36);
    b->setToolTip(tooltip);
    // The button has no text, so the tooltip doubles as the name a screen reader speaks.
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 18px; background: transparent; }"
                                    " QPushButton:hover { background: rgba(127,127,127,0.15); }"));
    return b;
}

FlowHeader::FlowHeader(bool dark, std::function<void()> back, const QString &stepLabel, const QString &title,
                       const QString &subtitle, QList<QWidget *> extras, QWidget *parent)
    : QWidget(parent), m_dark(dark)
{
    setObjectName(QStringLiteral("roomsFlowHeader"));
    auto *row = new QHBoxLayout(this);
    // The arrow button is 36 wide around a 22 pixel icon and so brings 7 pixels of its own space;
    // without it the title needs the wider margin.
    row->setContentsMargins(back ? 6 : 20, 12, 12, 12);
    row->setSpacing(8);
    if (back) {
        m_back = iconButton(QStringLiteral("arrow_back"), L10n::tr("Back"), textColour(dark), this);
        m_back->setObjectName(QStringLiteral("headerBack"));
        connect(m_back, &QPushButton::clicked, this, [back] { back(); });
        row->addWidget(m_back);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    // An explicit minimum replaces the label's own, which is as wide as its text, so a long title
    // gets squeezed instead of pushing the buttons out of the row.
    m_title->setMinimumWidth(40);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("headerSubtitle"));
    m_subtitle->setMinimumWidth(40);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    if (!stepLabel.isEmpty()) {
        m_step = new QLabel(stepLabel, this);
        m_step->setObjectName(QStringLiteral("headerStep"));
        row->addWidget(m_step);
    }
    for (QWidget *w : extras) {
        // The header becomes the parent of each extra widget and deletes it with itself, so the
        // list must hold no null pointers.
        w->setParent(this);
        row->addWidget(w);
    }
    m_close = iconButton(QStringLiteral("close"), L10n::tr("Close"), textColour(dark), this);
    m_close->setObjectName(QStringLiteral("headerClose"));
    connect(m_close, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this); });
    row->addWidget(m_close);
    // Has to come last: applyTheme() runs inside this call and uses the title, the subtitle and
    // the close button without a check. Only the back arrow and the step chip, which may be
    // absent, are tested there.
    followTheme(this, dark, [this](bool d) { applyTheme(d); });
}

void FlowHeader::applyTheme(bool dark)
{
    m_dark = dark;
    if (m_back)
        setButtonIcon(m_back, QStringLiteral("arrow_back"), textColour(dark));
    // The icons are pixmaps drawn in a fixed colour, so a new theme needs new pixmaps; a style
    // sheet cannot recolour them.
    setButtonIcon(m_close, QStringLiteral("close"), textColour(dark));
    m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 700;").arg(hex(textColour(dark))));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(hex(mutedColour(dark))));
    if (m_step)
        m_step->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 11px; padding: 3px 10px;"
                                             " font-size: 12px; font-weight: 600;")
                                  .arg(hex(mutedColour(dark)), dark ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6")));
    update();
}

void FlowHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(borderColour(m_dark));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

namespace {

// Blends channel by channel, after a fully transparent end has taken the other end's red, green
// and blue. Qt::transparent is black with alpha 0, so halfway to opaque white this gives (255,
// 255, 255, 128) and not (128, 128, 128, 128).
QColor mixColour(QColor from, QColor to, double t)
{
    if (from.alpha() == 0)
        from = QColor(to.red(), to.green(), to.blue(), 0);
    if (to.alpha() == 0)
        to = QColor(from.red(), from.green(), from.blue(), 0);
    const auto lerp = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()),
                  lerp(from.alpha(), to.alpha()));
}

} // namespace

WeekDayCell::WeekDayCell(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

WeekDayCell::Look WeekDayCell::mix(const Look &from, const Look &to, double t)
{
    // The ends are the looks themselves, not a colour rebuilt from its channels.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    return {mixColour(from.fill, to.fill, t), mixColour(from.text, to.text, t),
            mixColour(from.outline, to.outline, t), from.opacity + (to.opacity - from.opacity) * t};
}

void WeekDayCell::setLook(const Look &look)
{
    // Compared with the target, not with the shown look, so that repeating the look already under
    // way does not restart its animation.
    if (m_hasLook && look == m_target)
        return;
    // The old run has to end before the fields change: its callback reads m_from and m_target and
    // would write m_shown alongside the new run.
    if (m_animation)
        m_animation->stop();
    m_target = look;
    if (!m_hasLook) {
        m_hasLook = true;
        m_shown = look;
        update();
        return;
    }
    // Starting from what is on screen lets a change that arrives midway carry on from there
    // without a jump.
    m_from = m_shown;
    QPointer<WeekDayCell> self(this);
    m_animation = Motion::run(this, kAnimationMs, 0.0, 1.0, QEasingCurve(QEasingCurve::InOutQuad), [self](double t) {
        if (!self)
            return;
        self->m_shown = mix(self->m_from, self->m_target, t);
        self->update();
    });
}

QSize WeekDayCell::sizeHint() const
{
    const QFontMetrics fm(font());
    // The text holds the weekday and the day number on two lines, and the first alone sets the
    // width. A 20 pixel weekday gives 20 + 12 = 32, so the floor of 40 applies.
    return {qMax(40, fm.horizontalAdvance(text().section(u'\n', 0, 0)) + 12), 56};
}

QSize WeekDayCell::minimumSizeHint() const
{
    return {40, 56};
}

void WeekDayCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_shown.opacity);
    // Pulled in by a pixel on each side, as the outline is centred on the box's edge and would
    // otherwise be cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_shown.outline.alpha() > 0 ? QPen(m_shown.outline, 1) : QPen(Qt::NoPen));
    p.setBrush(m_shown.fill);
    p.drawRoundedRect(box, 12, 12);
    // Read with value() below, so a text without a line break draws an empty second line instead
    // of reading past the list.
    const QStringList lines = text().split(u'\n');
    QFont small = font();
    small.setPixelSize(11);
    small.setWeight(QFont::DemiBold);
    QFont big = font();
    big.setPixelSize(16);
    big.setWeight(QFont::Bold);
    const QFontMetrics smallMetrics(small);
    const QFontMetrics bigMetrics(big);
    const int gap = 2;
    const int total = smallMetrics.height() + gap + bigMetrics.height();
    // Both lines and the gap are centred as one block: heights of 13 and 19 make 34, which starts
    // at 11 in a cell 56 high.
    const int top = (height() - total) / 2;
    p.setPen(m_shown.text);
    p.setFont(small);
    p.drawText(QRect(0, top, width(), smallMetrics.height()), Qt::AlignCenter,
               smallMetrics.elidedText(lines.value(0), Qt::ElideRight, width() - 4));
    p.setFont(big);
    p.drawText(QRect(0, top + smallMetrics.height() + gap, width(), bigMetrics.height()), Qt::AlignCenter,
               lines.value(1));
    if (hasFocus()) {
        QColor ring = m_shown.text;
        ring.setAlphaF(0.6);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    }
}

} // namespace RoomsUi

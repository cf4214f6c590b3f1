/*
 * Draws a row of role segments over one sliding fill and turns a click into a role switch on the
 * session provider. The provider is the source of truth: its change signal leads to syncWithUser,
 * which rebuilds the segments when the role list differs and otherwise slides the fill. A click
 * runs the other way, through _handleSwitchRole into the switchTo coroutine, which marks the
 * control as switching while it waits. The segments paint only labels and focus rings; the track
 * beneath them paints the fill, so both must agree on the geometry.
 */
#include "widgets/profile/profile_role_switcher.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "models/json_read.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "utils/session_end.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/palette_colors.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/toast_notification.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Shared by the track's height, its layout margins and the painted fill. The three must match or
// the fill no longer lies under its segment; the height comes to 40 + 2 * 3 = 46.
constexpr int kTrackPad = 3;

QColor fillColour(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(0x09, 0x09, 0x0B);
}

} // namespace

// ---- segments

namespace detail {

RoleTrack::RoleTrack(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("roleSwitcherTrack"));
    setFixedHeight(ProfileRoleSwitcher::kSegmentHeight + 2 * kTrackPad);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each tick writes the position alone and leaves the visibility as setFill last put it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fill = v.toDouble();
        update();
    });
}

void RoleTrack::setCount(int count)
{
    _count = count;
    update();
}

// The position counts segment widths, so 1.5 lies halfway between the second and third segments. A
// running animation is not stopped here and would overwrite the position on its next tick, which
// is why moveFill stops it first.
void RoleTrack::setFill(double position, bool visible)
{
    m_fill = position;
    m_fillVisible = visible;
    update();
}

void RoleTrack::paintEvent(QPaintEvent *)
{
    const bool dark = Palette::isDarkTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 px outline on whole pixels and keeps it inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7), 1));
    p.setBrush(RoleSegment::trackColour(dark));
    p.drawRoundedRect(outer, 12, 12);
    // Also keeps the division below away from a count of zero.
    if (!m_fillVisible || _count <= 0)
        return;
    // With a width of 306 and three roles, w is 300 / 3 = 100, and position 1 puts the left edge
    // at 3 + 100 = 103.
    const double w = double(width() - 2 * kTrackPad) / _count;
    const QRectF fill(kTrackPad + m_fill * w, kTrackPad, w, height() - 2 * kTrackPad);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColour(dark));
    p.drawRoundedRect(fill, 9, 9);
}

RoleSegment::RoleSegment(UserRole role, QWidget *parent) : QAbstractButton(parent), m_role(role)
{
    const QString label = ProfileRoleSwitcher::_roleLabel(role);
    setObjectName(QStringLiteral("roleSegment_") + json::writeEnum(role).toString());
    setText(label);
    setAccessibleName(L10n::trArgs(QStringLiteral("View as %s"), {label}));
    setCheckable(true);
    // One role is in use at a time: read as radio buttons.
    KeyboardAccess::setChoiceRole(this, QAccessible::RadioButton);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(ProfileRoleSwitcher::kSegmentHeight);
    // Ignoring the label's width lets the equal stretch in the row give equal segments, as the
    // track assumes when it places the fill.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Checked is the selected state; taps must not toggle it on their own.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // A click on a checkable button flips it before clicked is emitted. Putting the state back
        // here leaves the mark on the active role until the provider reports another, while
        // clicked still arrives and starts the switch.
        if (on != m_active) {
            const QSignalBlocker block(this);
            setChecked(m_active);
        }
    });
    m_spinner = new Spinner(QColor(0xA1, 0xA1, 0xAA), this);
    m_spinner->setFixedSize(ProfileRoleSwitcher::kSpinnerSize, ProfileRoleSwitcher::kSpinnerSize);
    m_spinner->hide();
}

void RoleSegment::setState(bool active, bool busy)
{
    m_active = active;
    // The active segment keeps its label during a switch; the others trade theirs for a spinner.
    m_busy = busy && !active;
    {
        const QSignalBlocker block(this);
        setChecked(active);
    }
    setCursor(active || busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_spinner->setVisible(m_busy);
    update();
}

void RoleSegment::paintEvent(QPaintEvent *)
{
    // Centred again here because the layout may have resized the segment since setState, which
    // first runs before the row has been laid out.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    if (m_busy)
        return;
    const bool dark = Palette::isDarkTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(m_active ? QFont::DemiBold : QFont::Medium);
    p.setFont(f);
    p.setPen(textColour(m_active, dark));
    const QRect area = rect().adjusted(8, 0, -8, 0);
    p.drawText(area, Qt::AlignCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(Palette::colour(Palette::kAccent), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
}

// The active label sits on the fill, which is white in the dark theme and near black in the light
// one, so its colours are the reverse of fillColour.
QColor RoleSegment::textColour(bool active, bool dark)
{
    if (active)
        return dark ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white);
    // Zinc 400 reads on the dark track; the light track needs zinc 600.
    return dark ? Palette::colour(Palette::kSoftText) : QColor(0x52, 0x52, 0x5B);
}

QColor RoleSegment::trackColour(bool dark)
{
    return dark ? Palette::colour(Palette::kSurface) : QColor(0xF4, 0xF4, 0xF5);
}

void RoleSegment::focusInEvent(QFocusEvent *event)
{
    // The ring is for keyboard users (Tab, or an arrow moving along the segments); a
    // click or a window gaining focus draws none.
    const Qt::FocusReason reason = event->reason();
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                     || (reason == Qt::OtherFocusReason && KeyboardAccess::lastInputWasKeyboard());
    QAbstractButton::focusInEvent(event);
}

} // namespace detail

// ---- the control

ProfileRoleSwitcher::ProfileRoleSwitcher(AuthProvider *auth, QWidget *parent)
    : QWidget(parent), m_auth(auth)
{
    setObjectName(QStringLiteral("profileRoleSwitcher"));
    setAccessibleName(L10n::tr(QStringLiteral("VIEWING AS")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_caption = new QLabel(L10n::tr(QStringLiteral("VIEWING AS")), this);
    m_caption->setObjectName(QStringLiteral("roleSwitcherCaption"));
    QFont cf = m_caption->font();
    cf.setPixelSize(11);
    cf.setBold(true);
    cf.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(m_caption->text(), 1.6));
    m_caption->setFont(cf);
    // No colour of its own: the panel's caption style follows the theme.
    m_caption->setProperty("role", QStringLiteral("caption"));
    m_caption->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700;"));
    column->addWidget(m_caption);

    m_track = new detail::RoleTrack(this);
    auto *row = new QHBoxLayout(m_track);
    row->setContentsMargins(kTrackPad, kTrackPad, kTrackPad, kTrackPad);
    row->setSpacing(0);
    column->addWidget(m_track);
    // Choosing a role asks the service to switch and closes the panel: the arrows only
    // move along the segments, and Space or Enter switches.
    m_roving = new RovingFocus(m_track);

    // Without a provider there is no user, so the control stays empty and clicks have nothing to
    // act on.
    if (m_auth)
        connect(m_auth, &SessionSource::changed, this, &ProfileRoleSwitcher::syncWithUser);
    rebuildSegments();
}

QString ProfileRoleSwitcher::_roleLabel(UserRole role)
{
    const QString wire = json::writeEnum(role).toString();
    // A wire name of "ADMIN" becomes "A" + "dmin"; an empty one stays empty.
    return wire.left(1).toUpper() + wire.mid(1).toLower();
}

QAbstractButton *ProfileRoleSwitcher::segment(UserRole role) const
{
    for (auto *s : m_segments)
        if (s->role() == role)
            return s;
    return nullptr;
}

std::optional<UserRole> ProfileRoleSwitcher::activeRole() const
{
    if (!m_auth || !m_auth->currentUser())
        return std::nullopt;
    return m_auth->currentUser()->role();
}

void ProfileRoleSwitcher::syncWithUser()
{
    const QList<UserRole> roles =
        m_auth && m_auth->currentUser() ? m_auth->currentUser()->roles() : QList<UserRole>{};
    // The comparison includes the order, so reordered roles are rebuilt too. With an unchanged
    // list the widgets survive and the fill can slide from the old role to the new one.
    if (roles != m_roles)
        rebuildSegments();
    else
        moveFill(true);
    refreshSegments();
}

void ProfileRoleSwitcher::rebuildSegments()
{
    // Deleting a widget also takes it out of its layout, so the row is empty before the new
    // segments go in.
    qDeleteAll(m_segments);
    m_segments.clear();
    m_roles = m_auth && m_auth->currentUser() ? m_auth->currentUser()->roles() : QList<UserRole>{};
    auto *row = static_cast<QHBoxLayout *>(m_track->layout());
    for (UserRole role : m_roles) {
        auto *s = new detail::RoleSegment(role, m_track);
        connect(s, &QAbstractButton::clicked, this, [this, role] { _handleSwitchRole(role); });
        row->addWidget(s, 1);
        m_segments << s;
    }
    // The count, m_roles and m_segments must all be up to date before moveFill looks up the active
    // index and refreshSegments looks up the segment for the Tab stop. The fill jumps, since its
    // old position belonged to the old list.
    m_track->setCount(int(m_roles.size()));
    m_roving->setItems(QList<QWidget *>(m_segments.cbegin(), m_segments.cend()));
    moveFill(false);
    refreshSegments();
}

void ProfileRoleSwitcher::refreshSegments()
{
    const auto active = activeRole();
    // All segments get the same switching flag; setState drops it for the active one.
    for (auto *s : m_segments)
        s->setState(active && s->role() == *active, m_switching);
    m_roving->setStop(active ? segment(*active) : nullptr);
}

void ProfileRoleSwitcher::moveFill(bool animate)
{
    const auto active = activeRole();
    const qsizetype index = active ? m_roles.indexOf(*active) : -1;
    QVariantAnimation *a = m_track->animation();
    a->stop();
    // Reached with no user, or when the active role is not in the list. The fill is hidden and put
    // back to position 0.
    if (index < 0) {
        m_track->setFill(0, false);
        return;
    }
    const double to = double(index);
    const int ms = ReducedMotion::instance()->enabled() ? 0 : Motion::duration(kAnimationMs);
    // qFuzzyCompare is relative and unreliable next to zero, which is the first segment's
    // position, so both sides are shifted by one.
    if (!animate || ms <= 0 || qFuzzyCompare(m_track->fill() + 1, to + 1)) {
        m_track->setFill(to, true);
        return;
    }
    // Shows the fill where it stands, so a slide interrupted at 0.6 carries on from 0.6 instead of
    // jumping.
    m_track->setFill(m_track->fill(), true);
    a->setDuration(ms);
    a->setStartValue(m_track->fill());
    a->setEndValue(to);
    a->start();
}

void ProfileRoleSwitcher::_handleSwitchRole(UserRole role)
{
    const auto active = activeRole();
    // Refusing while m_switching is set keeps requests from overlapping, and a click on the active
    // segment ends here without asking the service.
    if (m_switching || !active || *active == role)
        return;
    AppStart::runDetached(switchTo(role));
}

QCoro::Task<void> ProfileRoleSwitcher::switchTo(UserRole role)
{
    // The control can be destroyed while the coroutine waits, so after the co_await no member may
    // be touched until this pointer has been checked.
    QPointer<ProfileRoleSwitcher> self(this);
    // Set before refreshSegments, which reads it, so the spinners show before the request begins.
    m_switching = true;
    refreshSegments();
    std::exception_ptr failure;
    try {
        if (!m_auth)
            throw std::runtime_error("no session provider");
        co_await m_auth->switchRole(role);
    } catch (...) {
        // Kept for later so that the single check of self below covers success and failure alike.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (!sessionEnd(failure))
            ToastNotification::show(this, SignIn::failureText(failure), ToastType::error);
        // Clearing the flag brings the labels back and lets the user try again. The fill needs no
        // undoing, as it moves only when the provider reports a change.
        m_switching = false;
        refreshSegments();
        co_return;
    }
    // The switching state stays: the panel goes away with this control.
    Q_EMIT switched(role);
}

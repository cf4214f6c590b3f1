#include "widgets/profile/profile_role_switcher.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "models/json_read.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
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
    _animation = new QVariantAnimation(this);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _fill = v.toDouble();
        update();
    });
}

void RoleTrack::setCount(int count)
{
    _count = count;
    update();
}

void RoleTrack::setFill(double position, bool visible)
{
    _fill = position;
    _fillVisible = visible;
    update();
}

void RoleTrack::paintEvent(QPaintEvent *)
{
    const bool dark = Cores::temaEscuro(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(dark ? Cores::cor(Cores::kBorda) : QColor(0xE4, 0xE4, 0xE7), 1));
    p.setBrush(RoleSegment::trackColour(dark));
    p.drawRoundedRect(outer, 12, 12);
    if (!_fillVisible || _count <= 0)
        return;
    const double w = double(width() - 2 * kTrackPad) / _count;
    const QRectF fill(kTrackPad + _fill * w, kTrackPad, w, height() - 2 * kTrackPad);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColour(dark));
    p.drawRoundedRect(fill, 9, 9);
}

RoleSegment::RoleSegment(UserRole role, QWidget *parent) : QAbstractButton(parent), _role(role)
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
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Checked is the selected state; taps must not toggle it on their own.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != _active) {
            const QSignalBlocker block(this);
            setChecked(_active);
        }
    });
    _spinner = new Spinner(QColor(0xA1, 0xA1, 0xAA), this);
    _spinner->setFixedSize(ProfileRoleSwitcher::kSpinnerSize, ProfileRoleSwitcher::kSpinnerSize);
    _spinner->hide();
}

void RoleSegment::setState(bool active, bool busy)
{
    _active = active;
    _busy = busy && !active;
    {
        const QSignalBlocker block(this);
        setChecked(active);
    }
    setCursor(active || busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _spinner->setVisible(_busy);
    update();
}

void RoleSegment::paintEvent(QPaintEvent *)
{
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    if (_busy)
        return;
    const bool dark = Cores::temaEscuro(this);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(_active ? QFont::DemiBold : QFont::Medium);
    p.setFont(f);
    p.setPen(textColour(_active, dark));
    const QRect area = rect().adjusted(8, 0, -8, 0);
    p.drawText(area, Qt::AlignCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    if (hasFocus() && _keyboardFocus) {
        p.setPen(QPen(Cores::cor(Cores::kAcento), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
}

QColor RoleSegment::textColour(bool active, bool dark)
{
    if (active)
        return dark ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white);
    // Zinc 400 reads on the dark track; the light track needs zinc 600.
    return dark ? Cores::cor(Cores::kTextoSuave) : QColor(0x52, 0x52, 0x5B);
}

QColor RoleSegment::trackColour(bool dark)
{
    return dark ? Cores::cor(Cores::kSuperficie) : QColor(0xF4, 0xF4, 0xF5);
}

void RoleSegment::focusInEvent(QFocusEvent *event)
{
    // The ring is for keyboard users (Tab, or an arrow moving along the segments); a
    // click or a window gaining focus draws none.
    const Qt::FocusReason reason = event->reason();
    _keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                     || (reason == Qt::OtherFocusReason && KeyboardAccess::lastInputWasKeyboard());
    QAbstractButton::focusInEvent(event);
}

} // namespace detail

// ---- the control

ProfileRoleSwitcher::ProfileRoleSwitcher(AuthProvider *auth, QWidget *parent)
    : QWidget(parent), _auth(auth)
{
    setObjectName(QStringLiteral("profileRoleSwitcher"));
    setAccessibleName(L10n::tr(QStringLiteral("VIEWING AS")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _caption = new QLabel(L10n::tr(QStringLiteral("VIEWING AS")), this);
    _caption->setObjectName(QStringLiteral("roleSwitcherCaption"));
    QFont cf = _caption->font();
    cf.setPixelSize(11);
    cf.setBold(true);
    cf.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    _caption->setFont(cf);
    // No colour of its own: the panel's caption style follows the theme.
    _caption->setProperty("role", QStringLiteral("caption"));
    _caption->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700;"));
    column->addWidget(_caption);

    _track = new detail::RoleTrack(this);
    auto *row = new QHBoxLayout(_track);
    row->setContentsMargins(kTrackPad, kTrackPad, kTrackPad, kTrackPad);
    row->setSpacing(0);
    column->addWidget(_track);
    // Choosing a role asks the service to switch and closes the panel: the arrows only
    // move along the segments, and Space or Enter switches.
    _roving = new RovingFocus(_track);

    if (_auth)
        connect(_auth, &SessionSource::changed, this, &ProfileRoleSwitcher::syncWithUser);
    rebuildSegments();
}

QString ProfileRoleSwitcher::_roleLabel(UserRole role)
{
    const QString wire = json::writeEnum(role).toString();
    return wire.left(1).toUpper() + wire.mid(1).toLower();
}

QAbstractButton *ProfileRoleSwitcher::segment(UserRole role) const
{
    for (auto *s : _segments)
        if (s->role() == role)
            return s;
    return nullptr;
}

std::optional<UserRole> ProfileRoleSwitcher::activeRole() const
{
    if (!_auth || !_auth->currentUser())
        return std::nullopt;
    return _auth->currentUser()->role();
}

void ProfileRoleSwitcher::syncWithUser()
{
    const QList<UserRole> roles =
        _auth && _auth->currentUser() ? _auth->currentUser()->roles() : QList<UserRole>{};
    if (roles != _roles)
        rebuildSegments();
    else
        moveFill(true);
    refreshSegments();
}

void ProfileRoleSwitcher::rebuildSegments()
{
    qDeleteAll(_segments);
    _segments.clear();
    _roles = _auth && _auth->currentUser() ? _auth->currentUser()->roles() : QList<UserRole>{};
    auto *row = static_cast<QHBoxLayout *>(_track->layout());
    for (UserRole role : _roles) {
        auto *s = new detail::RoleSegment(role, _track);
        connect(s, &QAbstractButton::clicked, this, [this, role] { _handleSwitchRole(role); });
        row->addWidget(s, 1);
        _segments << s;
    }
    _track->setCount(int(_roles.size()));
    _roving->setItems(QList<QWidget *>(_segments.cbegin(), _segments.cend()));
    moveFill(false);
    refreshSegments();
}

void ProfileRoleSwitcher::refreshSegments()
{
    const auto active = activeRole();
    for (auto *s : _segments)
        s->setState(active && s->role() == *active, _switching);
    _roving->setStop(active ? segment(*active) : nullptr);
}

void ProfileRoleSwitcher::moveFill(bool animate)
{
    const auto active = activeRole();
    const qsizetype index = active ? _roles.indexOf(*active) : -1;
    QVariantAnimation *a = _track->animation();
    a->stop();
    if (index < 0) {
        _track->setFill(0, false);
        return;
    }
    const double to = double(index);
    const int ms = ReducedMotion::instance()->enabled() ? 0 : Motion::duration(kAnimationMs);
    if (!animate || ms <= 0 || qFuzzyCompare(_track->fill() + 1, to + 1)) {
        _track->setFill(to, true);
        return;
    }
    _track->setFill(_track->fill(), true);
    a->setDuration(ms);
    a->setStartValue(_track->fill());
    a->setEndValue(to);
    a->start();
}

void ProfileRoleSwitcher::_handleSwitchRole(UserRole role)
{
    const auto active = activeRole();
    if (_switching || !active || *active == role)
        return;
    AppStart::runDetached(switchTo(role));
}

QCoro::Task<void> ProfileRoleSwitcher::switchTo(UserRole role)
{
    QPointer<ProfileRoleSwitcher> self(this);
    _switching = true;
    refreshSegments();
    std::exception_ptr failure;
    try {
        if (!_auth)
            throw std::runtime_error("no session provider");
        co_await _auth->switchRole(role);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        ToastNotification::show(this, SignIn::failureText(failure), ToastType::error);
        _switching = false;
        refreshSegments();
        co_return;
    }
    // The switching state stays: the panel goes away with this control.
    Q_EMIT switched(role);
}

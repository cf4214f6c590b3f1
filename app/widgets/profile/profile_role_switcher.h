#pragma once

#include "models/user.h"

#include <QAbstractButton>
#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AuthProvider;
class QLabel;
class QVariantAnimation;
class RovingFocus;

namespace detail {
class RoleSegment;
class RoleTrack;
} // namespace detail

// "VIEWING AS": one segment per role the signed-in user holds, the active one filled.
// Tapping another segment asks the service to switch; on success `switched` is all it
// does, since the panel that holds it closes itself, navigates and says so. A failure
// shows an error toast and leaves everything as it was.
class ProfileRoleSwitcher : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kSegmentHeight = 40;
    static inline constexpr int kAnimationMs = 180;
    static inline constexpr int kSpinnerSize = 15;

    explicit ProfileRoleSwitcher(AuthProvider *auth, QWidget *parent = nullptr);

    // "Admin", "Manager", …: the wire name with only its first letter in capitals; never
    // translated.
    static QString _roleLabel(UserRole role);

    // Switches to `role` unless it is the active one or a switch is running.
    void _handleSwitchRole(UserRole role);

    bool isSwitching() const { return m_switching; }
    // The segments' roles, in the order shown.
    QList<UserRole> roles() const { return m_roles; }
    // The segment of `role`, if shown.
    QAbstractButton *segment(UserRole role) const;

Q_SIGNALS:
    // The service made `role` the active one and the provider holds the new user.
    void switched(UserRole role);

private:
    QCoro::Task<void> switchTo(UserRole role);
    void syncWithUser();
    void rebuildSegments();
    void refreshSegments();
    void moveFill(bool animate);
    std::optional<UserRole> activeRole() const;

    QPointer<AuthProvider> m_auth;
    QLabel *m_caption = nullptr;
    detail::RoleTrack *m_track = nullptr;
    QList<UserRole> m_roles;
    QList<detail::RoleSegment *> m_segments;
    // The segments are one Tab stop, held by the active role.
    RovingFocus *m_roving = nullptr;
    bool m_switching = false;
};

namespace detail {

// The rounded track; paints the filled segment at `fillX` (in segment widths).
class RoleTrack : public QWidget
{
    Q_OBJECT
public:
    explicit RoleTrack(QWidget *parent);
    void setCount(int count);
    void setFill(double position, bool visible);
    double fill() const { return m_fill; }
    QVariantAnimation *animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _count = 0;
    double m_fill = 0;
    bool m_fillVisible = false;
    QVariantAnimation *m_animation = nullptr;
};

// One role: its label, or a small spinner while another role is being switched to.
class RoleSegment : public QAbstractButton
{
    Q_OBJECT
public:
    // The label colour of a segment and the track behind it, per theme.
    static QColor textColour(bool active, bool dark);
    static QColor trackColour(bool dark);
    RoleSegment(UserRole role, QWidget *parent);
    UserRole role() const { return m_role; }
    void setState(bool active, bool busy);
    bool showsSpinner() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    UserRole m_role;
    bool m_keyboardFocus = false;
    bool m_active = false;
    bool m_busy = false;
    QWidget *m_spinner = nullptr;
};

} // namespace detail

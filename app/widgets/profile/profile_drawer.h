#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AuthProvider;
class AvatarDoUsuario;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace profile {
class Section;
class Field;
class ActionButton;
class AvatarGroup;
} // namespace profile

// The signed-in user's own panel, opened from the shell's header as an adaptive side
// sheet: identity card with the picture upload, the role switcher, the Account
// (name), Notifications and Security (password) sections, the watch entries and the
// way out of the account. Results that arrive after the panel closed are dropped.
class ProfileDrawer : public QWidget
{
    Q_OBJECT
    // The narrow sheet's height, carried over when the panel is built again in another
    // language (the sections it was sized for are carried too).
    Q_PROPERTY(double sheetShare READ sheetFactor WRITE setSheetShare USER true)
public:
    // 10 MiB: a picture of exactly this size is taken, one byte more is refused.
    static inline constexpr qint64 kAvatarMaxBytes = 10 * 1024 * 1024;
    static inline constexpr int kMinPasswordLength = 8;
    // Narrow windows: the sheet's height as a share of the window's.
    static inline constexpr double kSheetCollapsed = 0.62;
    static inline constexpr double kSheetExpanded = 0.82;
    static inline constexpr int kSheetMs = 350;
    // The range a drag of the handle can give the narrow sheet.
    static inline constexpr double kSheetMin = 0.40;
    static inline constexpr double kSheetMax = 0.90;
    static inline constexpr double kSheetDismissSlack = 0.15;
    // Large windows open with the name form visible.
    static inline constexpr int kAccountOpenMinWidth = 600;
    static inline constexpr int kAccountOpenMinHeight = 700;

    enum class SectionId { account, notifications, security };

    // `auth` null means the session behind the root navigator.
    explicit ProfileDrawer(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~ProfileDrawer() override;

    // At least one ASCII capital, one ASCII small letter, one digit and one of
    // @ $ ! % * ? & #.
    static bool _isPasswordStrong(const QString &text);
    // "Image must be less than 10MB (10.0 MB)" for a picture of `bytes`.
    static QString avatarTooLargeMessage(qint64 bytes);

    // After the role switcher's switch succeeded: closes the panel, replaces the
    // location with the new role's home and confirms the switch in a toast.
    void afterRoleSwitch(UserRole role);
    // The "Connect a watch" entry: the pairing dialog over the panel, which stays open.
    void openWatchPairing();
    // Closes the panel that holds this content (what the close button does).
    void closePanel();

    bool isExpanded(SectionId id) const;
    void toggleSection(SectionId id);
    bool isSaving() const { return m_saving; }
    bool isUploading() const { return m_uploading; }
    bool isChanging() const { return m_changing; }
    bool isNarrow() const { return m_narrow; }
    // The sheet's height share now and where it is heading (narrow windows only).
    double sheetFactor() const { return m_sheetFactor; }
    double sheetTarget() const { return m_sheetTarget; }
    // Takes the height the sheet had (applied as the panel shows).
    void setSheetShare(double share) { m_sheetFactor = m_sheetTarget = share; }

    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const std::optional<User> &user() const;
    AuthProvider *auth() const;
    void build();
    void applyTheme();
    void firstLayout();
    void onUserChanged();
    void fillIdentity();

    QWidget *buildHeader();
    QWidget *buildIdentityCard();
    // The other sections' widgets plug in here.
    QWidget *buildRoleSwitcherSlot();
    QWidget *buildNotificationsBody();
    QWidget *buildExitSlot();
    QWidget *buildAccountBody();
    QWidget *buildSecurityBody();
    QWidget *buildWatchEntries();
    profile::Section *section(SectionId id) const;
    void setSectionExpanded(SectionId id, bool expanded);

    QCoro::Task<> _updateProfile();
    QCoro::Task<> _uploadAvatar();
    QCoro::Task<> _changePassword();
    void _animateSheetSize();
    void applySheetFactor(double factor);
    void dragSheet(int dy, bool released);
    void _showError(std::exception_ptr failure);
    void setSaving(bool saving);
    void setUploading(bool uploading);
    void setChanging(bool changing);
    void openWatchPreview();
    QList<profile::Field *> passwordFields() const;

    QPointer<AuthProvider> m_auth;
    bool m_explicitAuth = false;
    bool m_started = false;
    bool m_narrow = false;
    bool m_dark = true;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_handle = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_roleSlot = nullptr;
    QWidget *m_notificationsBody = nullptr;
    profile::AvatarGroup *m_avatar = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_loginLabel = nullptr;
    QLabel *m_roleBadge = nullptr;
    QLabel *m_emailValue = nullptr;
    profile::Section *m_account = nullptr;
    profile::Section *m_notifications = nullptr;
    profile::Section *m_security = nullptr;
    profile::Field *m_nameField = nullptr;
    profile::ActionButton *m_saveButton = nullptr;
    profile::Field *m_currentPassword = nullptr;
    profile::Field *m_newPassword = nullptr;
    profile::Field *m_confirmPassword = nullptr;
    profile::ActionButton *m_changeButton = nullptr;

    bool m_saving = false;
    bool m_uploading = false;
    bool m_changing = false;
    double m_sheetFactor = kSheetCollapsed;
    double m_sheetTarget = kSheetCollapsed;
    double m_dragStartFactor = kSheetCollapsed;
    QList<UserRole> m_shownRoles;
};

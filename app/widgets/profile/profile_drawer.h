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
    bool isSaving() const { return _saving; }
    bool isUploading() const { return _uploading; }
    bool isChanging() const { return _changing; }
    bool isNarrow() const { return _narrow; }
    // The sheet's height share now and where it is heading (narrow windows only).
    double sheetFactor() const { return _sheetFactor; }
    double sheetTarget() const { return _sheetTarget; }
    // Takes the height the sheet had (applied as the panel shows).
    void setSheetShare(double share) { _sheetFactor = _sheetTarget = share; }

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

    QPointer<AuthProvider> _auth;
    bool _explicitAuth = false;
    bool _started = false;
    bool _narrow = false;
    bool _dark = true;

    QVBoxLayout *_column = nullptr;
    QWidget *_handle = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_content = nullptr;
    QWidget *_roleSlot = nullptr;
    QWidget *_notificationsBody = nullptr;
    profile::AvatarGroup *_avatar = nullptr;
    QLabel *_nameLabel = nullptr;
    QLabel *_loginLabel = nullptr;
    QLabel *_roleBadge = nullptr;
    QLabel *_emailValue = nullptr;
    profile::Section *_account = nullptr;
    profile::Section *_notifications = nullptr;
    profile::Section *_security = nullptr;
    profile::Field *_nameField = nullptr;
    profile::ActionButton *_saveButton = nullptr;
    profile::Field *_currentPassword = nullptr;
    profile::Field *_newPassword = nullptr;
    profile::Field *_confirmPassword = nullptr;
    profile::ActionButton *_changeButton = nullptr;

    bool _saving = false;
    bool _uploading = false;
    bool _changing = false;
    double _sheetFactor = kSheetCollapsed;
    double _sheetTarget = kSheetCollapsed;
    double _dragStartFactor = kSheetCollapsed;
    QList<UserRole> _shownRoles;
};

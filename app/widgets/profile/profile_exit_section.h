#pragma once

#include "widgets/common/overlay_dialogs.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>

class AuthProvider;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QVariantAnimation;

// "Logout" / "Are you sure you want to logout?": Cancel, Escape or a tap outside the card
// refuse; "Logout" confirms.
class LogoutConfirmDialog : public OverlayDialog
{
    Q_OBJECT
public:
    LogoutConfirmDialog(QWidget *context, std::shared_ptr<bool> confirmed);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<bool> _confirmed;
};

// The account deletion dialog: the user types DELETE to arm "Yes, delete my account".
// While the deletion runs nothing closes it (neither Escape nor Cancel), and a tap
// outside it never does. `confirmRequested` asks its owner to delete; the owner then
// reports back with setDeleting / setError / closeConfirmed.
class DeleteAccountDialog : public OverlayDialog
{
    Q_OBJECT
public:
    DeleteAccountDialog(QWidget *context, std::shared_ptr<bool> confirmed);

    // The typed word, trimmed and in capitals, is exactly DELETE.
    static bool palavraConfirma(const QString &typed);

    bool isDeleting() const { return _deleting; }
    QString errorText() const;
    void setDeleting(bool deleting);
    void setError(const QString &message);
    // Closes it as a confirmation.
    void closeConfirmed();

Q_SIGNALS:
    void confirmRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    std::shared_ptr<bool> _confirmed;
    QLineEdit *_field = nullptr;
    QLabel *_error = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_delete = nullptr;
    QWidget *_spinner = nullptr;
    bool _deleting = false;
};

// The foot of the profile panel: the sign-out card and the red "Delete account" link,
// each behind its confirmation dialog. Both end with the user signed out here; the
// router then takes the signed-in shell (and this section) away.
class ProfileExitSection : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kFadeMs = 200;

    explicit ProfileExitSection(AuthProvider *auth, QWidget *parent = nullptr);

    // Asks for confirmation, then signs out.
    void _handleLogout();
    // Opens the deletion dialog; a confirmed deletion signs out and says so.
    void _handleDeleteAccount();

    bool isSigningOut() const { return _signingOut; }
    bool isDeleting() const { return _deleting; }
    QAbstractButton *signOutCard() const { return _signOut; }
    QPushButton *deleteLink() const { return _deleteLink; }

private:
    QCoro::Task<void> logout();
    QCoro::Task<void> deleteAccount();
    // Static: the dialog outlives the panel, so a deletion may run without it.
    static QCoro::Task<void> runDeletion(QPointer<ProfileExitSection> self, QPointer<DeleteAccountDialog> dialog);
    void render();

    QPointer<AuthProvider> _auth;
    QAbstractButton *_signOut = nullptr;
    QGraphicsOpacityEffect *_fade = nullptr;
    QVariantAnimation *_fadeAnimation = nullptr;
    QPushButton *_deleteLink = nullptr;
    bool _signingOut = false;
    bool _deleting = false;
};

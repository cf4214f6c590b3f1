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
    std::shared_ptr<bool> m_confirmed;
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
    static bool wordConfirms(const QString &typed);

    bool isDeleting() const { return m_deleting; }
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

    std::shared_ptr<bool> m_confirmed;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
    QWidget *m_spinner = nullptr;
    bool m_deleting = false;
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

    bool isSigningOut() const { return m_signingOut; }
    bool isDeleting() const { return m_deleting; }
    QAbstractButton *signOutCard() const { return m_signOut; }
    QPushButton *deleteLink() const { return m_deleteLink; }

private:
    QCoro::Task<void> logout();
    QCoro::Task<void> deleteAccount();
    // Static: the dialog outlives the panel, so a deletion may run without it.
    static QCoro::Task<void> runDeletion(QPointer<ProfileExitSection> self, QPointer<DeleteAccountDialog> dialog);
    void render();

    QPointer<AuthProvider> m_auth;
    QAbstractButton *m_signOut = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QVariantAnimation *_fadeAnimation = nullptr;
    QPushButton *m_deleteLink = nullptr;
    bool m_signingOut = false;
    bool m_deleting = false;
};

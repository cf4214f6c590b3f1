#pragma once

#include "models/user.h"
#include "services/ui/router/retranslatable_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class PullToRefresh;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class SessionSource;

namespace AdminUi {
class AdminDialog;
class OneTimePasswordDialog;
}

// Every account of the service and, above them, the access requests that wait for a
// decision; the start of every administrative action on an account (create, approve or
// reject a request, roles, approval areas, password reset, delete). The viewer is the
// signed-in user of `session`; what the viewer is offered follows the role they act in,
// and the service refuses whatever that role may not do.
class UsersScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    explicit UsersScreen(SessionSource *session = nullptr, QWidget *parent = nullptr);

    // Loads both lists; the latest load started is the one that shows.
    QCoro::Task<void> _loadUsers();

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<User> &users() const { return m_users; }
    const QList<User> &pendingUsers() const { return m_pendingUsers; }

    // The dialogs; each opens over the window and returns the dialog (none when the
    // action opens nothing).
    AdminUi::AdminDialog *_showCreateUserDialog();
    AdminUi::AdminDialog *_showApproveDialog(const User &user);
    AdminUi::AdminDialog *_showRejectConfirmation(const User &user);
    AdminUi::AdminDialog *_showManageRolesDialog(const User &user);
    AdminUi::AdminDialog *_showManageAreasDialog(const User &user);
    AdminUi::AdminDialog *_showResetPasswordDialog(const User &user);
    AdminUi::AdminDialog *_showDeleteConfirmation(const User &user);

    // What the dialogs send; each answers whether its dialog may close.
    // `requestId` names the user's action: a retry of it passes the same id, and the
    // service answers that with its first reply (a new account's one-time password
    // included) instead of doing it again. Empty: one made for this call.
    QCoro::Task<bool> _createUser(QString name, QString nickname, QStringList roles, QString requestId = {});
    QCoro::Task<bool> _approveUser(QString userId, QStringList roles, QStringList areas, QString requestId = {});
    QCoro::Task<bool> _rejectAccess(QString userId, QString reason);
    QCoro::Task<bool> _updateUserRoles(QString userId, QStringList roles);
    QCoro::Task<bool> _updateUserAreas(QString userId, QStringList areas);
    QCoro::Task<bool> _resetPassword(QString userId, QString password);
    QCoro::Task<bool> _deleteUser(QString userId);

    void retranslate() override;

Q_SIGNALS:
    void loaded();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString viewerId() const;
    UserRole viewerRole() const;
    bool dark() const;
    void render();
    QWidget *_buildPendingSection(bool dark);
    QWidget *_buildPendingUserCard(const User &user, bool dark);
    QWidget *_buildUserCard(const User &user, bool dark);
    void placeNewButton();
    void reloadLater();
    void keyboardToPendingRow(int index);

    QPointer<SessionSource> m_session;
    QList<User> m_users;
    QList<User> m_pendingUsers;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_loadSerial = 0;
    // Where the approved account's row stood: the reload after an approval puts the
    // keyboard on the row now there.
    std::optional<int> m_approvedRow;

    QStackedWidget *m_body = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyText = nullptr;
    QScrollArea *m_listPage = nullptr;
    PullToRefresh *m_pull = nullptr;
    QPushButton *m_newUser = nullptr;
};

#pragma once

#include "models/user.h"
#include "services/admin/admin_rules.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

#include <chrono>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Spinner;

namespace AdminUi {

// The window's overlay layer that a dialog opened from `context` sits on.
QWidget *overlayFor(QWidget *context);

// Ticks for roles: each offered role a checkbox labelled with its wire name (bold when
// ticked). The chosen set keeps the order of ticking and never becomes empty.
class RoleTicks : public QWidget
{
    Q_OBJECT
public:
    RoleTicks(const AdminRules::RoleSet &offered, const AdminRules::RoleSet &initial, bool dark,
              QWidget *parent = nullptr);
    const AdminRules::RoleSet &chosen() const { return m_chosen; }
    QCheckBox *tick(UserRole role) const;
    void setTicksEnabled(bool enabled);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    AdminRules::RoleSet m_chosen;
    QList<QPair<UserRole, QCheckBox *>> m_ticks;
};

// Ticks for the three approval areas, in their fixed order; optionally with the
// description under each label. Codes outside the three stay in the chosen list.
class AreaTicks : public QWidget
{
    Q_OBJECT
public:
    AreaTicks(const QStringList &initial, bool withDescriptions, bool dark, QWidget *parent = nullptr);
    const QStringList &chosen() const { return m_chosen; }
    QCheckBox *tick(const QString &code) const;
    void setTicksEnabled(bool enabled);

private:
    QStringList m_chosen;
    QList<QPair<QString, QCheckBox *>> m_ticks;
};

// A dialog of user administration: a title, a line under it, the dialog's own fields,
// and "Cancel" beside a confirming button. Confirming checks the fields, then makes
// the dialog busy (everything disabled, a spinner in the button, no dismissal) and
// runs the sender with what was entered; the dialog closes when the sender answers
// true and otherwise stays open with everything as the user left it.
class AdminDialog : public ModalOverlay
{
    Q_OBJECT
public:
    using Sender = std::function<QCoro::Task<bool>(QVariantMap values)>;

    AdminDialog(QWidget *host, const QString &name, const QString &title, const QString &subtitle,
                const QString &confirmLabel, QColor confirmColour);

    void setSender(Sender sender) { m_sender = std::move(sender); }
    bool isBusy() const { return m_busy; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // Runs what the confirming button runs.
    void confirm();

Q_SIGNALS:
    // The sender said yes; the dialog is closing.
    void done(const QVariantMap &values);

protected:
    // The dialog's fields go here, between the title and the buttons.
    QVBoxLayout *body() const { return m_body; }
    bool dark() const { return m_dark; }
    // What the fields hold, or nothing when a check failed (the check shows why).
    virtual std::optional<QVariantMap> values() = 0;
    // Inputs of the subclass go with the busy state.
    virtual void setInputsEnabled(bool enabled) = 0;

    QRect cardGeometry(const QSize &area) const override;
    void dismiss() override;
    void keyPressEvent(QKeyEvent *event) override;

    // Places the card for its content and shows the dialog; subclasses call it last.
    void present();
    QLabel *addText(const QString &text, const QString &name, bool small = false);
    QLabel *addError(const QString &name);

private:
    QCoro::Task<void> send(QVariantMap values);
    void setBusy(bool busy);

    bool m_dark;
    bool m_busy = false;
    Sender m_sender;
    QFrame *m_cardFrame = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    QString m_confirmLabel;
    Spinner *m_spinner = nullptr;
};

class CreateUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    CreateUserDialog(QWidget *host, UserRole viewerRole);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *nicknameField() const { return m_nickname; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *nicknameError() const { return m_nicknameError; }
    RoleTicks *roles() const { return m_roles; }

protected:
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_nickname = nullptr;
    QLabel *m_nameError = nullptr;
    QLabel *m_nicknameError = nullptr;
    RoleTicks *m_roles = nullptr;
};

class ApproveUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    ApproveUserDialog(QWidget *host, const User &user, UserRole viewerRole);
    RoleTicks *roles() const { return m_roles; }
    // None when the viewer is not offered approval areas.
    AreaTicks *areas() const { return m_areas; }
    QWidget *areaSection() const { return m_areaSection; }

protected:
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    void buildAreaSection();
    RoleTicks *m_roles = nullptr;
    QWidget *m_areaSection = nullptr;
    AreaTicks *m_areas = nullptr;
};

class RejectUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    RejectUserDialog(QWidget *host, const User &user);
    QPlainTextEdit *reasonField() const { return m_reason; }
    QLabel *counter() const { return m_counter; }

protected:
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    QPlainTextEdit *m_reason = nullptr;
    QLabel *m_counter = nullptr;
};

class ManageRolesDialog : public AdminDialog
{
    Q_OBJECT
public:
    ManageRolesDialog(QWidget *host, const User &user);
    RoleTicks *roles() const { return m_roles; }

protected:
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    RoleTicks *m_roles = nullptr;
};

class ManageAreasDialog : public AdminDialog
{
    Q_OBJECT
public:
    ManageAreasDialog(QWidget *host, const User &user);
    AreaTicks *areas() const { return m_areas; }

protected:
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    AreaTicks *m_areas = nullptr;
};

class ResetPasswordDialog : public AdminDialog
{
    Q_OBJECT
public:
    ResetPasswordDialog(QWidget *host, const User &user);
    QLineEdit *passwordField() const { return m_password; }
    QLabel *passwordError() const { return m_error; }

protected:
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    QLineEdit *m_password = nullptr;
    QLabel *m_error = nullptr;
};

class DeleteUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    DeleteUserDialog(QWidget *host, const User &user);

protected:
    std::optional<QVariantMap> values() override { return QVariantMap(); }
    void setInputsEnabled(bool) override {}
};

// Shows a new account's one-time password once, with a control that copies it. Only
// its "Done" button closes it, so a stray click cannot lose the password.
class OneTimePasswordDialog : public ModalOverlay
{
    Q_OBJECT
public:
    OneTimePasswordDialog(QWidget *host, const QString &userName, const QString &login, const QString &password);
    QLabel *passwordLabel() const { return m_password; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *doneButton() const { return m_done; }

    // How long a copied password may stay on the clipboard (tests shorten it).
    static std::chrono::milliseconds clipboardLife();
    static void setClipboardLife(std::chrono::milliseconds life);

protected:
    QRect cardGeometry(const QSize &area) const override;

private:
    QLabel *m_password = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace AdminUi

// The Account (name, picture) and Security (password) actions of the profile panel.
#include "widgets/profile/profile_drawer.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/ui/image_picker.h"
#include "providers/auth_provider.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/sign_in/biometric_service.h"
#include "utils/visible_user.h"
#include "widgets/common/icon.h"
#include "widgets/profile/action_button.h"
#include "widgets/profile/field.h"
#include "widgets/common/toast_notification.h"
#include "widgets/profile/section.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string_view>

namespace {

// _isPasswordStrong accepts only these symbols as special, so "Abcdefg1-" is refused while
// "Abcdefg1!" passes.
constexpr char16_t kPasswordSpecials[] = u"@$!%*?&#";

// Folds a section whose form was just saved. The keyboard was on that form, or on the
// panel itself, where it fell while the busy button could not hold it: it goes to the
// section's header, so the next Tab goes on from there and not from the top of the
// panel. A control elsewhere that the user moved to meanwhile keeps it.
void foldSavedSection(profile::Section *section, QWidget *drawer)
{
    // Read before folding: closing ends in hiding the body, and Qt takes the focus away from a
    // widget that gets hidden.
    QWidget *focus = QApplication::focusWidget();
    const bool keyboardOnForm = focus && (section->isAncestorOf(focus) || focus->isAncestorOf(drawer));
    section->setExpanded(false);
    // Focus given inside a hidden panel would take effect only when the panel is shown again, so
    // it is skipped then.
    if (keyboardOnForm && drawer->isVisible())
        section->header()->setFocus(Qt::OtherFocusReason);
}

// The saved biometric sign-in must keep working with the new password. It belongs to
// whoever enabled it on this machine, so another account's password never lands
// there. Runs on its own: the panel may close meanwhile, and a failure here does not
// undo the change the service already made.
QCoro::Task<void> keepBiometricSignInCurrent(QString login, QString password)
{
    // The login and password came in by value because the task runs detached: _changePassword can
    // finish, and its locals vanish, while this one is still waiting.
    try {
        auto &bio = BiometricService::instance();
        const auto stored = co_await bio.getStoredCredentials();
        // No saved entry means there is nothing to compare or bring up to date.
        if (!stored)
            co_return;
        const QString nickname = stored->value(QString::fromLatin1("nickname")).trimmed();
        // Both names pass through the same function and are compared without case, so neither the
        // form of the login nor its capitals make one account look like two.
        if (usuarioVisivel(nickname).compare(usuarioVisivel(login), Qt::CaseInsensitive) != 0)
            co_return;
        // Rewrites the entry only while biometric sign-in is switched on.
        co_await bio.updateStoredPassword(password);
    } catch (...) {
        // Never the password itself in the log.
        qWarning("Profile: the saved biometric sign-in could not be updated");
    }
}

// Builds the box and hands its value label back through `value`, which must not be null; the
// caller fills in the text. The widgets are children of the box, so the label pointer is good only
// as long as the box lives.
QFrame *readOnlyEmailBox(QWidget *parent, QLabel **value)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("profileEmailBox"));
    box->setProperty("role", QStringLiteral("readonlyBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *mail = Icon::glyphLabel(QStringLiteral("mail_outline"), 18, box);
    mail->setProperty("role", QStringLiteral("boxIcon"));
    row->addWidget(mail);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(L10n::tr("Email"), box);
    caption->setProperty("role", QStringLiteral("caption"));
    texts->addWidget(caption);
    *value = new QLabel(box);
    (*value)->setObjectName(QStringLiteral("profileEmailValue"));
    (*value)->setTextInteractionFlags(Qt::NoTextInteraction);
    texts->addWidget(*value);
    // The stretch gives the texts all the spare width, which holds the lock at the far edge.
    row->addLayout(texts, 1);
    auto *lock = Icon::glyphLabel(QStringLiteral("lock"), 16, box);
    lock->setProperty("role", QStringLiteral("boxIcon"));
    row->addWidget(lock);
    return box;
}

} // namespace

// Lists the fields in form order. buildSecurityBody sets these pointers, which is why
// _changePassword tests m_currentPassword before it walks the list.
QList<profile::Field *> ProfileDrawer::passwordFields() const
{
    return {m_currentPassword, m_newPassword, m_confirmPassword};
}

// One pass sets a flag for each kind of character found, and all four must be set. Only ASCII
// letters and digits count: "É" is allowed in a password but does not serve as its uppercase
// letter. Length is not judged here, so "Aa1!" returns true; _changePassword checks the length
// first.
bool ProfileDrawer::_isPasswordStrong(const QString &text)
{
    bool upper = false, lower = false, digit = false, special = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        upper |= (u >= u'A' && u <= u'Z');
        lower |= (u >= u'a' && u <= u'z');
        digit |= (u >= u'0' && u <= u'9');
        special |= std::u16string_view(kPasswordSpecials).find(u) != std::u16string_view::npos;
    }
    return upper && lower && digit && special;
}

// Adds the actual size to the limit message, counted in units of 1024 * 1024 bytes with one
// decimal: 11,010,048 bytes gives "(10.5 MB)". QString::number ignores the locale, so the decimal
// mark is a point in every language.
QString ProfileDrawer::avatarTooLargeMessage(qint64 bytes)
{
    const double mib = double(bytes) / (1024.0 * 1024.0);
    return L10n::tr("Image must be less than 10MB") + QStringLiteral(" (")
        + QString::number(mib, 'f', 1) + QStringLiteral(" MB)");
}

// ---- Account ------------------------------------------------------------------------

QWidget *ProfileDrawer::buildAccountBody()
{
    // Created without a parent: it belongs to no one until it is put into a layout, as Section
    // does with the body it is given.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("profileAccountForm"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_nameField = new profile::Field(QStringLiteral("profileNameField"), L10n::tr("Full Name"),
                           QStringLiteral("person_outline"), body);
    m_nameField->setText(user() ? user()->name() : QString());
    // Asks input methods not to offer dictionary words, which could replace an unusual name.
    m_nameField->edit()->setInputMethodHints(Qt::ImhNoPredictiveText);
    column->addWidget(m_nameField);
    column->addWidget(readOnlyEmailBox(body, &m_emailValue));
    const QString login = user() ? usuarioVisivel(user()->email()) : QString();
    m_emailValue->setText(login);
    m_emailValue->setAccessibleName(login);
    m_saveButton = new profile::ActionButton(QStringLiteral("profileSaveName"), L10n::tr("Save Changes"),
                                   QStringLiteral("save"), body);
    // A click handler cannot wait for a coroutine, so the task is started and left to run;
    // _updateProfile reports its own failures.
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { AppStart::runDetached(_updateProfile()); });
    column->addWidget(m_saveButton);
    return body;
}

// Checks the name, sends it, and copies the user record from the reply into the AuthProvider.
// Failures of the request and of the reply are both collected in `failure`, so there is a single
// place that shows the error and ends the busy state.
QCoro::Task<> ProfileDrawer::_updateProfile()
{
    // A second click during a save does nothing, and neither does a call made before the form
    // exists.
    if (m_saving || !m_nameField)
        co_return;
    // Outer spaces are dropped, so "  Ana " is saved as "Ana" and a name of spaces alone counts as
    // empty.
    const QString name = m_nameField->text().trimmed();
    m_nameField->setError(std::nullopt);
    if (name.isEmpty()) {
        const QString message = L10n::tr("Name cannot be empty");
        m_nameField->setError(message);
        ToastNotification::show(this, message, ToastType::error);
        co_return;
    }
    // From here on, every way out that still has the drawer must call setSaving(false), or the
    // form stays busy.
    setSaving(true);
    // The drawer can be destroyed while the request is under way. The QPointer then turns null, so
    // it must be tested after the wait before any member is touched.
    QPointer<ProfileDrawer> self(this);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        QJsonObject change;
        change.insert(QString::fromLatin1("name"), name);
        reply = co_await ApiService::instance().updateProfile(change);
    } catch (...) {
        // Kept rather than handled here, because the drawer has to be checked before _showError
        // may be called on it.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // Without the record there is nothing to show: the change is not confirmed.
        const QJsonValue updated = reply.value(QString::fromLatin1("user"));
        // A reply without a user object is thrown into the catch below, so it takes the same path
        // as a failed request.
        try {
            if (!updated.isObject())
                throw ApiException(L10n::tr("The profile could not be updated. Please try again."));
            if (AuthProvider *a = auth())
                a->updateUser(updated.toObject());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // updateUser runs code outside this class, so the drawer is checked once more before its
    // members are used.
    if (!self)
        co_return;
    if (failure) {
        _showError(failure);
        setSaving(false);
        co_return;
    }
    ToastNotification::show(this, L10n::tr("Profile updated successfully!"), ToastType::success);
    // Folded before the busy state ends, so the focus is judged where the save left it.
    foldSavedSection(m_account, this);
    setSaving(false);
    m_nameField->setError(std::nullopt);
    _animateSheetSize();
}

// Picks a picture, checks it on disk, uploads it and puts the new address into the user record.
// The busy state starts only after the file checks, so the early exits have nothing to undo.
QCoro::Task<> ProfileDrawer::_uploadAvatar()
{
    if (m_uploading)
        co_return;
    QPointer<ProfileDrawer> self(this);
    std::optional<QString> path;
    try {
        path = co_await ImagePicker::instance()->pickImage(QPointer<QWidget>(this));
    } catch (...) {
        if (self)
            _showError(std::current_exception());
        co_return;
    }
    // An empty path means no picture was chosen: that is no error, so it ends without a message.
    if (!self || !path)
        co_return;

    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        _showError(std::make_exception_ptr(ApiException(L10n::tr("The picture could not be read."))));
        co_return;
    }
    // Judged before reading, so a huge file is never loaded just to be refused.
    if (file.size() > kAvatarMaxBytes) {
        ToastNotification::show(this, avatarTooLargeMessage(file.size()), ToastType::error);
        co_return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it managed to read and does not report a failure itself; only
    // error() tells a broken read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        _showError(std::make_exception_ptr(ApiException(L10n::tr("The picture could not be read."))));
        co_return;
    }
    // Measured again on the bytes really read: the file may have grown since the first check, and
    // size() can be 0 for special files. A picture of exactly kAvatarMaxBytes is accepted.
    if (bytes.size() > kAvatarMaxBytes) {
        ToastNotification::show(this, avatarTooLargeMessage(bytes.size()), ToastType::error);
        co_return;
    }
    // Keeps only the last part of the path, whichever separator it uses: "/home/ana/me.png" and
    // "C:\pics\me.png" both give "me.png", so local folder names are not sent.
    const QString fileName = path->section(u'/', -1).section(u'\\', -1);

    setUploading(true);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        reply = co_await ApiService::instance().uploadAvatar(bytes, fileName);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A reply without an address still means the picture was stored: the old address
    // stays until the profile is read again, which then shows the new picture.
    const QString url = reply.value(QString::fromLatin1("url")).toString();
    if (!failure) {
        try {
            if (AuthProvider *a = auth(); a && a->currentUser()) {
                // Starts from the whole current record and replaces only the address, so the other
                // values survive updateUser.
                QJsonObject json = a->currentUser()->toJson();
                if (!url.isEmpty())
                    json.insert(QString::fromLatin1("avatarUrl"), url);
                a->updateUser(json);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    if (failure) {
        _showError(failure);
        setUploading(false);
        co_return;
    }
    ToastNotification::show(this, L10n::tr("Avatar updated successfully!"), ToastType::success);
    setUploading(false);
}

// ---- Security -----------------------------------------------------------------------

QWidget *ProfileDrawer::buildSecurityBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("profileSecurityForm"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Qt's default Tab order follows the order in which widgets are created, so the fields are
    // made in the order they are filled in.
    m_currentPassword = new profile::Field(QStringLiteral("profileCurrentPassword"),
                                 L10n::tr("Current Password"), QStringLiteral("lock_outline"), body);
    m_currentPassword->makePassword(QStringLiteral("profileCurrentPasswordEye"));
    m_newPassword = new profile::Field(QStringLiteral("profileNewPassword"), L10n::tr("New Password"),
                             QStringLiteral("lock_outline"), body);
    m_newPassword->makePassword(QStringLiteral("profileNewPasswordEye"));
    m_confirmPassword = new profile::Field(QStringLiteral("profileConfirmPassword"),
                                 L10n::tr("Confirm New Password"), QStringLiteral("lock_outline"), body);
    m_confirmPassword->makePassword(QStringLiteral("profileConfirmPasswordEye"));
    // Enter moves on and never submits.
    connect(m_currentPassword->edit(), &QLineEdit::returnPressed, this,
            [this] { m_newPassword->edit()->setFocus(); });
    connect(m_newPassword->edit(), &QLineEdit::returnPressed, this,
            [this] { m_confirmPassword->edit()->setFocus(); });
    connect(m_confirmPassword->edit(), &QLineEdit::returnPressed, this,
            [this] { m_confirmPassword->edit()->clearFocus(); });
    column->addWidget(m_currentPassword);
    column->addWidget(m_newPassword);
    column->addWidget(m_confirmPassword);

    auto *note = new QFrame(body);
    note->setProperty("role", QStringLiteral("noteBox"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    auto *info = Icon::glyphLabel(QStringLiteral("info_outline"), 18, note);
    info->setProperty("role", QStringLiteral("boxIcon"));
    // Top alignment keeps the icon beside the first line when the text wraps.
    noteRow->addWidget(info, 0, Qt::AlignTop);
    auto *noteText = new QLabel(
        L10n::tr("Password must be at least 8 characters with uppercase, lowercase, number, and special character"),
        note);
    noteText->setObjectName(QStringLiteral("profilePasswordRules"));
    noteText->setProperty("role", QStringLiteral("note"));
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);

    m_changeButton = new profile::ActionButton(QStringLiteral("profileChangePassword"), L10n::tr("Change Password"),
                                     QStringLiteral("lock"), body);
    connect(m_changeButton, &QPushButton::clicked, this,
            [this] { AppStart::runDetached(_changePassword()); });
    column->addWidget(m_changeButton);
    return body;
}

// The checks run in a fixed order and stop at the first failure, so the user sees one problem at a
// time and the service is asked only when all have passed. After a failed request the typed
// passwords stay in the fields for another try.
QCoro::Task<> ProfileDrawer::_changePassword()
{
    if (m_changing || !m_currentPassword)
        co_return;
    // Passwords are taken exactly as typed: trimming would set a password other than
    // the one the user will type at the next sign-in.
    const QString current = m_currentPassword->text();
    const QString next = m_newPassword->text();
    const QString confirmation = m_confirmPassword->text();
    // Clears the marks of the previous attempt, so only the field refused this time shows an
    // error.
    for (profile::Field *f : passwordFields())
        f->setError(std::nullopt);

    // Captures the bare `this`, which is fine only because it is used before the first co_await;
    // after that the drawer may be gone.
    auto refuse = [this](profile::Field *field, const QString &fieldMessage, const QString &toast) {
        field->setError(fieldMessage);
        ToastNotification::show(this, toast, ToastType::error);
    };
    if (current.isEmpty()) {
        const QString m = L10n::tr("Please enter your current password");
        refuse(m_currentPassword, m, m);
        co_return;
    }
    if (next.isEmpty()) {
        const QString m = L10n::tr("Please enter a new password");
        refuse(m_newPassword, m, m);
        co_return;
    }
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (next.size() < kMinPasswordLength) {
        const QString m = L10n::tr("New password must be at least 8 characters");
        refuse(m_newPassword, m, m);
        co_return;
    }
    // Compared before strength is judged, so a weak password with a slip in its repetition is
    // first told of the mismatch.
    if (next != confirmation) {
        const QString m = L10n::tr("Passwords do not match");
        refuse(m_confirmPassword, m, m);
        co_return;
    }
    if (!_isPasswordStrong(next)) {
        refuse(m_newPassword, L10n::tr("Must include uppercase, lowercase, number, and special character"),
               L10n::tr("Password must contain at least one uppercase letter, one lowercase letter, one number, and one special character"));
        co_return;
    }

    setChanging(true);
    QPointer<ProfileDrawer> self(this);
    // Copied before the wait, because user() cannot be called once the drawer is gone.
    const QString login = user() ? user()->email() : QString();
    std::exception_ptr failure;
    try {
        QJsonObject change;
        change.insert(QString::fromLatin1("currentPassword"), current);
        change.insert(QString::fromLatin1("newPassword"), next);
        co_await ApiService::instance().changePassword(change);
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the drawer is checked: the service has accepted the new password, so the saved
    // entry must follow even if the panel has closed. Only local values are passed.
    if (!failure)
        AppStart::runDetached(keepBiometricSignInCurrent(login, next));
    if (!self)
        co_return;
    if (failure) {
        _showError(failure);
        setChanging(false);
        co_return;
    }
    for (profile::Field *f : passwordFields())
        f->setText(QString());
    ToastNotification::show(this, L10n::tr("Password changed successfully!"), ToastType::success);
    foldSavedSection(m_security, this);
    setChanging(false);
    for (profile::Field *f : passwordFields())
        f->setError(std::nullopt);
    _animateSheetSize();
}

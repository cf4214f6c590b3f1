/*
 * Shows a form for choosing a new password, checks it locally, sends it to the service and then
 * lets the user on into the app. Typing in the first input repaints the requirement rows, and
 * pressing the button runs the same requirement test again before anything is sent. Sending and
 * signing out are detached coroutines that may outlive the screen, so both hold a guarded pointer
 * and test it after waiting. Two flags, one for a running submission and one for a running
 * sign-out, together decide whether the log-out button is open.
 */
#include "screens/sign_in/change_password_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "screens/sign_in/login_screen.h"
#include "services/api_service.h"
#include "services/sign_in/biometric_service.h"
#include "services/router/navigator.h"
#include "utils/session_end.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/toast_notification.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order is shared with requirements(): entry i is the text for result i, so a change to one
// needs the same change to the other. The texts are only marked for translation here and looked up
// when shown, which lets them follow a language change.
constexpr std::array<const char *, ChangePasswordScreen::kRequirementCount> kRequirementTexts = {
    ORV_TR_NOOP("At least 8 characters"), ORV_TR_NOOP("One uppercase letter"),
    ORV_TR_NOOP("One lowercase letter"), ORV_TR_NOOP("One number"),
    ORV_TR_NOOP("One special character")};

// The twenty characters that count as special here.
const QString kSpecials = QStringLiteral("!@#$%^&*(),.?\":{}|<>");

} // namespace

// Gives one result per row, in the order of kRequirementTexts. For example, "Passw0rd" has 8
// characters, an upper-case letter, a lower-case letter and a digit but no special character, so
// it gives true, true, true, true, false.
std::array<bool, ChangePasswordScreen::kRequirementCount>
ChangePasswordScreen::requirements(const QString &p)
{
    auto any = [&p](auto predicate) { return std::any_of(p.begin(), p.end(), predicate); };
    // Letters and digits are matched by ASCII range, so "É" counts neither as upper case nor as
    // special. The length is in UTF-16 units, so a character outside the basic plane counts as
    // two.
    return {p.size() >= 8, any([](QChar c) { return c >= u'A' && c <= u'Z'; }),
            any([](QChar c) { return c >= u'a' && c <= u'z'; }),
            any([](QChar c) { return c >= u'0' && c <= u'9'; }),
            any([](QChar c) { return kSpecials.contains(c); })};
}

// The request id is made once per screen, so repeated attempts from the same screen carry the same
// id.
ChangePasswordScreen::ChangePasswordScreen(AuthProvider *auth, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_navigator(navigator), m_requestId(ApiService::newRequestId())
{
    setObjectName(QStringLiteral("signInRoot"));
    m_texts.accessibleName(this, ORV_TR_NOOP("Set Password"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SignIn::styleSheet()
                  + QStringLiteral("QFrame#passwordCard { background: #111113; border: 1px solid #27272A;"
                                   " border-radius: 16px; }"));
    build();
}

// Builds the widgets once. Texts are registered with m_texts rather than set directly, so that
// retranslate() can renew them without rebuilding the form.
void ChangePasswordScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new SignInPage(400, this);
    outer->addWidget(page);
    auto *column = page->column();

    auto *title = SignIn::title(QString(), page->columnWidget());
    m_texts.label(title, ORV_TR_NOOP("Welcome to Orvela Scheduler"));
    title->setObjectName(QStringLiteral("changePasswordTitle"));
    title->setAlignment(Qt::AlignHCenter);
    QFont tf = title->font();
    tf.setPixelSize(28);
    title->setFont(tf);
    column->addWidget(title);
    column->addSpacing(8);
    auto *line = SignIn::subtitle(QString(), page->columnWidget());
    m_texts.label(line, ORV_TR_NOOP("Please set a new password to continue"));
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    column->addSpacing(28);

    auto *card = new QFrame(page->columnWidget());
    card->setObjectName(QStringLiteral("passwordCard"));
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(0);
    auto *newLabel = SignIn::fieldLabel(QString(), card);
    m_texts.label(newLabel, ORV_TR_NOOP("New Password"));
    form->addWidget(newLabel);
    form->addSpacing(8);
    m_new = new SignInField(QStringLiteral("newPasswordInput"), QString(), card);
    m_texts.accessibleName(m_new->edit(), ORV_TR_NOOP("New Password"));
    // Each input with its eye is a group named as the input, so the two "Show password"
    // controls are told apart.
    KeyboardAccess::setAccessibleRole(m_new, QAccessible::Grouping);
    m_texts.accessibleName(m_new, ORV_TR_NOOP("New Password"));
    m_texts.placeholder(m_new->edit(), ORV_TR_NOOP("Enter new password"));
    m_new->addEyeControl(QStringLiteral("newPasswordEye"));
    m_new->setHidden(true);
    connect(m_new, &SignInField::eyeClicked, this, [this] {
        m_newHidden = !m_newHidden;
        m_new->setHidden(m_newHidden);
    });
    // The slot writes to the requirement rows, which are created further down, so the input's text
    // must not be changed before the loop below has run.
    connect(m_new->edit(), &QLineEdit::textChanged, this, &ChangePasswordScreen::followPassword);
    form->addWidget(m_new);
    form->addSpacing(14);

    for (int i = 0; i < kRequirementCount; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        m_rowIcons[i] = SignIn::icon(QStringLiteral("radio_button_unchecked"), 18, SignIn::kGrey, card);
        m_rowIcons[i]->setObjectName(QStringLiteral("requirementIcon%1").arg(i));
        m_rowTexts[i] = new QLabel(card);
        m_rowTexts[i]->setObjectName(QStringLiteral("requirement%1").arg(i));
        m_texts.label(m_rowTexts[i], kRequirementTexts[i]);
        QFont f = m_rowTexts[i]->font();
        f.setPixelSize(13);
        m_rowTexts[i]->setFont(f);
        row->addWidget(m_rowIcons[i]);
        row->addWidget(m_rowTexts[i], 1);
        form->addLayout(row);
        form->addSpacing(6);
    }
    form->addSpacing(12);

    auto *confirmLabel = SignIn::fieldLabel(QString(), card);
    m_texts.label(confirmLabel, ORV_TR_NOOP("Confirm Password"));
    form->addWidget(confirmLabel);
    form->addSpacing(8);
    m_confirm = new SignInField(QStringLiteral("confirmPasswordInput"), QString(), card);
    m_texts.accessibleName(m_confirm->edit(), ORV_TR_NOOP("Confirm Password"));
    KeyboardAccess::setAccessibleRole(m_confirm, QAccessible::Grouping);
    m_texts.accessibleName(m_confirm, ORV_TR_NOOP("Confirm Password"));
    m_texts.placeholder(m_confirm->edit(), ORV_TR_NOOP("Confirm new password"));
    m_confirm->addEyeControl(QStringLiteral("confirmPasswordEye"));
    m_confirm->setHidden(true);
    connect(m_confirm, &SignInField::eyeClicked, this, [this] {
        m_confirmHidden = !m_confirmHidden;
        m_confirm->setHidden(m_confirmHidden);
    });
    form->addWidget(m_confirm);
    form->addSpacing(24);
    _submit = new SignInButton(QString(), QStringLiteral("setPasswordButton"),
                               SignInButton::Kind::primary, card);
    // The button's text goes through setLabel(), so it is bound as a function instead of being
    // registered like the plain labels.
    m_texts.bind([this] { _submit->setLabel(L10n::tr("Set Password")); });
    connect(_submit, &QPushButton::clicked, this, &ChangePasswordScreen::submit);
    form->addWidget(_submit);
    column->addWidget(card);
    column->addSpacing(16);

    m_logout = new QPushButton(page->columnWidget());
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_texts.button(m_logout, ORV_TR_NOOP("Log out"));
    m_logout->setProperty("kind", QStringLiteral("text"));
    m_logout->setCursor(Qt::PointingHandCursor);
    connect(m_logout, &QPushButton::clicked, this, [this] { AppStart::runDetached(signOut()); });
    column->addWidget(m_logout, 0, Qt::AlignHCenter);
    // The input is still empty, so this gives the rows their first neutral state, colours and
    // accessible names; textChanged has not fired yet.
    followPassword();
    playEntrance(page->columnWidget());
}

// Returns what followPassword() last stored. The index follows kRequirementTexts and must be from
// 0 to kRequirementCount - 1.
ChangePasswordScreen::RowState ChangePasswordScreen::rowState(int index) const
{
    return m_rowStates.at(index);
}

// Recomputes all rows from the current text, keeping nothing from the previous one, so it can be
// called at any time after build().
void ChangePasswordScreen::followPassword()
{
    const QString password = m_new->edit()->text();
    const auto met = requirements(password);
    for (int i = 0; i < kRequirementCount; ++i) {
        // An empty input is neutral rather than unmet, so the rows do not turn red before the user
        // has typed. With "abc" only the lower-case row is met and the others are unmet.
        RowState state = password.isEmpty() ? RowState::neutral : met[i] ? RowState::met : RowState::unmet;
        m_rowStates[i] = state;
        const QColor color = state == RowState::neutral ? SignIn::kGrey
            : state == RowState::met                    ? SignIn::kGreen
                                                        : SignIn::kRed;
        m_rowIcons[i]->setText(state == RowState::neutral ? QStringLiteral("radio_button_unchecked")
                              : state == RowState::met  ? QStringLiteral("check_circle")
                                                        : QStringLiteral("cancel"));
        m_rowIcons[i]->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
        m_rowTexts[i]->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        // The icon and the colour are not heard: the row says whether it is met.
        const QString text = L10n::tr(QString::fromUtf8(kRequirementTexts[i]));
        m_rowTexts[i]->setAccessibleName(state == RowState::neutral ? text
                                         : state == RowState::met   ? L10n::trArgs("%s: met", {text})
                                                                    : L10n::trArgs("%s: not met", {text}));
    }
}

void ChangePasswordScreen::setBusy(bool busy)
{
    m_busy = busy;
    _submit->setBusy(busy);
    // A sign-out may still be waiting when a submission ends, so the end of the submission alone
    // must not reopen this button.
    m_logout->setEnabled(!busy && !m_signingOut);
    m_new->edit()->setEnabled(!busy);
    m_confirm->edit()->setEnabled(!busy);
}

void ChangePasswordScreen::submit()
{
    // send() raises the flag before its first wait, so a second press during a request stops here.
    if (m_busy)
        return;
    AppStart::runDetached(send());
}

QCoro::Task<void> ChangePasswordScreen::send()
{
    if (!validateForm())
        co_return;
    // Sent and stored exactly as typed.
    const QString password = m_new->edit()->text();

    // The screen can be destroyed during the waits below. The coroutine goes on regardless, so
    // members may be touched only after this pointer has been tested.
    QPointer<ChangePasswordScreen> self(this);
    AuthProvider *auth = m_auth;
    setBusy(true);
    QJsonObject body;
    body.insert(QStringLiteral("newPassword"), password);
    const QString path = QStringLiteral("/api/auth/me/set-password");
    try {
        // A change carried out whose answer was lost is answered as the first when the
        // same password is sent again; a fresh id would meet the cleared flag and fail.
        co_await ApiService::instance().post(path, body, m_requestId);
        // Runs before the screen is tested: the service has accepted the new password by now, so
        // the stored copy is updated even if the screen has gone.
        co_await BiometricService::instance().updateStoredPassword(password);
        if (self) {
            // Clearing the flag lets the router move on, which may close this screen
            // right away: everything after it works from locals.
            QPointer<QWidget> window(this->window());
            Navigator *navigator = m_navigator;
            auth->clearMustChangePassword();
            // The message is shown on the screen if it survived, otherwise on its window, and is
            // left out if both are gone.
            if (self || window)
                ToastNotification::show(self ? static_cast<QWidget *>(self) : window.data(),
                                  L10n::tr("Password set successfully"), ToastType::success);
            // If clearing the flag has already removed the screen, the router has moved on and no
            // second navigation is made.
            if (self)
                LoginScreen::goToDestination(navigator, auth);
        }
    } catch (...) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (self && !sessionEnd(std::current_exception()))
            ToastNotification::show(this, SignIn::failureText(std::current_exception()), ToastType::error);
    }
    // Success and failure both arrive here, so the form reopens after either. The signal is not
    // sent when validation refused the form or the screen has gone.
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT finishedSubmission();
}

// Checks both inputs before returning, so both messages can appear at once. With "abc" typed twice
// only the first input gets an error; with both empty, both do.
bool ChangePasswordScreen::validateForm()
{
    const QString password = m_new->edit()->text();
    const QString confirmation = m_confirm->edit()->text();
    const auto met = requirements(password);
    const bool allMet = std::all_of(met.begin(), met.end(), [](bool b) { return b; });
    std::optional<QString> newError;
    if (password.isEmpty())
        newError = L10n::tr("Password is required");
    else if (!allMet)
        newError = L10n::tr("Password does not meet all requirements");
    std::optional<QString> confirmError;
    if (confirmation.isEmpty())
        confirmError = L10n::tr("Please confirm your password");
    else if (confirmation != password)
        confirmError = L10n::tr("Passwords do not match");
    // An empty optional clears an earlier message, so a corrected input loses its error on the
    // next check.
    m_new->setError(newError);
    m_confirm->setError(confirmError);
    return !newError && !confirmError && allMet;
}

void ChangePasswordScreen::retranslate()
{
    m_texts.retranslate();
    // The rows' accessible names are composed from translated parts in followPassword(), so they
    // have to be made again after the labels.
    followPassword();
    m_new->setHidden(m_newHidden);
    m_confirm->setHidden(m_confirmHidden);
    // Messages already shown follow the language too; nothing new appears.
    if (m_new->error() || m_confirm->error())
        validateForm();
}

QCoro::Task<void> ChangePasswordScreen::signOut()
{
    // A service that answers slowly keeps the sign-out waiting for its time-out: the
    // button stays closed meanwhile, so another press sends no second sign-out.
    if (m_signingOut)
        co_return;
    // Taken before the wait, since the logout may lead to this screen being destroyed.
    QPointer<ChangePasswordScreen> self(this);
    Navigator *navigator = m_navigator;
    m_signingOut = true;
    m_logout->setEnabled(false);
    co_await m_auth->logout();
    if (!self)
        co_return;
    m_signingOut = false;
    // A submission may have started during the wait; the button then stays closed until
    // setBusy(false) opens it.
    m_logout->setEnabled(!m_busy);
    navigator->go(QStringLiteral("/login"));
}

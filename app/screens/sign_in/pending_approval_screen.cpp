/*
 * Shows a signed-in user whose access is undecided or turned down, with every state read from the
 * provider's current user. The widgets are created once, and one redraw routine then sets their
 * texts, colours and visibility whenever the provider changes, a request starts or ends, or the
 * language changes. The poll timer and the main button both lead into coroutines, and a flag for
 * each kind of request keeps a second one of that kind from starting. The screen can be destroyed
 * while a coroutine waits, so each coroutine tests a guarded pointer before it touches the screen
 * again.
 */
#include "screens/sign_in/pending_approval_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "providers/auth_provider.h"
#include "screens/sign_in/username_help.h"
#include "services/api_service.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "utils/visible_user.h"
#include "widgets/common/icon.h"
#include "widgets/common/language_selector.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/toast_notification.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PendingApprovalScreen::PendingApprovalScreen(AuthProvider *auth, QWidget *parent,
                                             std::chrono::milliseconds interval)
    : QWidget(parent), m_auth(auth), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("signInRoot"));
    setAccessibleName(L10n::tr("Waiting for approval."));
    // A QWidget subclass paints no style sheet background of its own unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SignIn::styleSheet()
                  + QStringLiteral("QFrame#reasonBox { background: #1A0B0B; border: 1px solid #7F1D1D;"
                                   " border-radius: 12px; }"
                                   " QFrame#identityCard { background: #111113; border: 1px solid #27272A;"
                                   " border-radius: 12px; }"));
    // The widgets must exist before the provider's signal is connected and before the first
    // redraw, because rebuild() uses their pointers without testing them.
    build();
    connect(m_auth, &AuthProvider::changed, this, &PendingApprovalScreen::rebuild);
    rebuild();
    // The first automatic check comes one interval after opening; none runs at once.
    m_timer->setObjectName(QStringLiteral("pendingPollTimer"));
    m_timer->setInterval(interval);
    // Automatic checks pass false, so a tick that finds no decision stays silent; only a press of
    // the button asks for the toast.
    connect(m_timer, &QTimer::timeout, this, [this] { check(false); });
    m_timer->start();
}

// Runs once, from the constructor. Labels whose text depends on the user's state are created empty
// here and filled by rebuild(), so a new state-dependent text belongs there and not here.
void PendingApprovalScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new SignInPage(420, this);
    outer->addWidget(page);
    auto *column = page->column();
    QWidget *host = page->columnWidget();

    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    m_badgeDot = new QLabel(host);
    // The word beside it says it all.
    Icon::markDecorative(m_badgeDot);
    m_badgeDot->setFixedSize(8, 8);
    badgeRow->addWidget(m_badgeDot, 0, Qt::AlignVCenter);
    _badge = new QLabel(host);
    _badge->setObjectName(QStringLiteral("statusBadge"));
    QFont bf = _badge->font();
    bf.setPixelSize(11);
    bf.setWeight(QFont::Bold);
    _badge->setFont(bf);
    badgeRow->addWidget(_badge);
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);
    column->addSpacing(16);

    m_title = SignIn::title(QString(), host);
    m_title->setObjectName(QStringLiteral("pendingTitle"));
    column->addWidget(m_title);
    column->addSpacing(10);
    m_text = SignIn::subtitle(QString(), host);
    m_text->setObjectName(QStringLiteral("pendingText"));
    column->addWidget(m_text);
    column->addSpacing(22);

    m_reasonBox = new QFrame(host);
    // The constructor's style sheet selects this frame and the identity card by object name, so
    // renaming either one here alone loses its background and border.
    m_reasonBox->setObjectName(QStringLiteral("reasonBox"));
    auto *reason = new QVBoxLayout(m_reasonBox);
    reason->setContentsMargins(16, 12, 16, 14);
    reason->setSpacing(6);
    // This heading is plain text outside the translations, so retranslate() has nothing to do for
    // it.
    auto *reasonLabel = new QLabel(QStringLiteral("REASON"), m_reasonBox);
    reasonLabel->setStyleSheet(QStringLiteral("color: #F87171; font-size: 11px; font-weight: 700;"
                                              " letter-spacing: 2px;"));
    reason->addWidget(reasonLabel);
    m_reason = new QLabel(m_reasonBox);
    m_reason->setObjectName(QStringLiteral("rejectionReason"));
    m_reason->setWordWrap(true);
    reason->addWidget(m_reason);
    column->addWidget(m_reasonBox);
    column->addSpacing(16);

    m_identity = new QFrame(host);
    m_identity->setObjectName(QStringLiteral("identityCard"));
    auto *id = new QHBoxLayout(m_identity);
    id->setContentsMargins(16, 14, 16, 14);
    id->setSpacing(14);
    id->addWidget(SignIn::icon(QStringLiteral("badge"), 26, SignIn::kMuted, m_identity));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_identityName = new QLabel(m_identity);
    m_identityName->setObjectName(QStringLiteral("identityName"));
    QFont nf = m_identityName->font();
    nf.setPixelSize(15);
    nf.setWeight(QFont::Bold);
    m_identityName->setFont(nf);
    names->addWidget(m_identityName);
    m_identityLogin = new QLabel(m_identity);
    m_identityLogin->setObjectName(QStringLiteral("identityLogin"));
    m_identityLogin->setProperty("role", QStringLiteral("subtitle"));
    names->addWidget(m_identityLogin);
    id->addLayout(names, 1);
    column->addWidget(m_identity);
    column->addSpacing(24);

    m_primary = new SignInButton(QString(), QStringLiteral("pendingPrimaryButton"),
                                SignInButton::Kind::primary, host);
    // The button has two jobs, and the choice is made at the moment of the click, not when it is
    // built. A user turned down while the screen is open gets "request again" from the same button
    // without any reconnecting.
    connect(m_primary, &QPushButton::clicked, this, [this] {
        const bool rejected = m_auth->currentUser() && m_auth->currentUser()->isRejected();
        if (rejected)
            requestAgain();
        else
            check(true);
    });
    column->addWidget(m_primary);
    column->addSpacing(14);
    column->addWidget(UsernameHelp::button(host), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_signOut = new QPushButton(L10n::tr("Sign out"), host);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setAccessibleName(m_signOut->text());
    m_signOut->setProperty("kind", QStringLiteral("text"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    connect(m_signOut, &QPushButton::clicked, this, [this] { AppStart::runDetached(signOut()); });
    column->addWidget(m_signOut, 0, Qt::AlignHCenter);
    playEntrance(host);

    // A user who started in the wrong language changes it here, without signing out.
    m_language = new LanguageSelector(true, this);
    // The selector is a child of the screen and not of the page's column, so no layout places it;
    // resizeEvent() does.
    m_language->setObjectName(QStringLiteral("languageSelector"));
}

// Pins the language selector to the top right, 24 pixels from the edge and 20 from the top. With a
// screen 1000 wide and a hint of 120 by 36, it lands at x = 1000 - 120 - 24 = 856. Raising it
// keeps the page, which fills the same area, from covering it.
void PendingApprovalScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize hint = m_language->sizeHint();
    m_language->setGeometry(width() - hint.width() - 24, 20, hint.width(), hint.height());
    m_language->raise();
}

// Sets again only the texts that rebuild() does not own, then lets rebuild() do the rest. A fixed
// translated text added to build() needs a line here too.
void PendingApprovalScreen::retranslate()
{
    setAccessibleName(L10n::tr("Waiting for approval."));
    m_signOut->setText(L10n::tr("Sign out"));
    m_signOut->setAccessibleName(m_signOut->text());
    // No member keeps the help button, so it is looked up by object name; if none is found, its
    // text is simply skipped.
    if (auto *help = findChild<QPushButton *>(QStringLiteral("usernameHelpLink"))) {
        help->setText(L10n::tr("What is my user?"));
        help->setAccessibleName(help->text());
    }
    rebuild();
}

// Redraws the whole face from the current user and the two request flags, and starts no request,
// so it can be called at any time after build(). With no user it falls back to the waiting face
// and hides the identity card.
void PendingApprovalScreen::rebuild()
{
    const auto &user = m_auth->currentUser();
    const bool rejected = user && user->isRejected();
    const QColor color = rejected ? SignIn::kRed : SignIn::kAccent;
    // The dot is 8 by 8 pixels, so a radius of 4 makes it a full circle.
    m_badgeDot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color.name()));
    // The turned-down texts are the same in every language.
    _badge->setText(rejected ? QStringLiteral("ACCESS DENIED") : L10n::tr("PENDING REVIEW"));
    QFont bf = _badge->font();
    // The spacing is worked out from the text itself, so this has to come after setText() and be
    // repeated for each new text.
    bf.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(_badge->text(), 2));
    _badge->setFont(bf);
    _badge->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    _badge->setAccessibleName(_badge->text());
    m_title->setText(rejected ? QStringLiteral("Not approved.") : L10n::tr("Waiting for approval."));
    m_title->setAccessibleName(m_title->text());
    m_text->setText(rejected ? QStringLiteral("A manager did not approve your request. You can send it again.")
                            : L10n::tr("A manager needs to approve your access. You will get a notification the moment it happens — you can close the app."));
    m_text->setAccessibleName(m_text->text());
    const QString reason = user ? user->accessRejectionReason().value_or(QString()) : QString();
    // Both conditions count: a reason still stored on a user who is waiting again stays hidden,
    // and a rejection without a reason shows no empty box.
    m_reasonBox->setVisible(rejected && !reason.isEmpty());
    m_reason->setText(reason);
    m_reason->setAccessibleName(reason);
    m_identity->setVisible(user.has_value());
    if (user) {
        const QString login = usuarioVisivel(user->email());
        // A user without a name gets the login on both lines, so the card never has a blank
        // heading.
        m_identityName->setText(user->name().isEmpty() ? login : user->name());
        m_identityLogin->setText(login);
        m_identityName->setAccessibleName(m_identityName->text());
        m_identityLogin->setAccessibleName(login);
    }
    m_primary->setLabel(rejected ? L10n::tr("Request access again") : L10n::tr("Check again"));
    // Busy follows the action the button offers now. On the waiting face a timer check also shows
    // as busy, while on the turned-down face a background check leaves "Request access again" free
    // to press.
    m_primary->setBusy(rejected ? m_requestingAgain : m_checking);
}

// A call during a running check is dropped, not queued, so a slow answer cannot pile up ticks. The
// dropped call's feedback is lost with it.
void PendingApprovalScreen::check(bool feedback)
{
    if (m_checking)
        return;
    AppStart::runDetached(runCheck(feedback));
}

void PendingApprovalScreen::requestAgain()
{
    if (m_requestingAgain)
        return;
    AppStart::runDetached(runRequestAgain());
}

QCoro::Task<void> PendingApprovalScreen::runCheck(bool feedback)
{
    // The guard is taken before the first wait, while the screen surely exists; it turns null if
    // the screen is destroyed.
    QPointer<PendingApprovalScreen> self(this);
    AuthProvider *auth = m_auth;
    // QCoro tasks start running at once, so the flag is already set when check() returns and the
    // next call sees it.
    m_checking = true;
    rebuild();
    try {
        co_await auth->checkAuth(true);
        // The guard is tested before the toast, which needs the living screen as its first
        // argument.
        if (feedback && self && auth->currentUser()
            && auth->currentUser()->accessStatus() != QLatin1String("APPROVED"))
            ToastNotification::show(this, L10n::tr("No decision yet."), ToastType::info);
    } catch (...) {
        // A failed check keeps the face; the next tick tries again.
    }
    if (!self)
        co_return;
    // Reached after success and failure alike. If the flag stayed set, check() would drop every
    // later tick and press.
    m_checking = false;
    rebuild();
    // Sent after the flag is cleared, so a listener already reads isChecking() as false.
    Q_EMIT checkFinished();
}

QCoro::Task<void> PendingApprovalScreen::runRequestAgain()
{
    QPointer<PendingApprovalScreen> self(this);
    // A local copy of the pointer, because the second wait below starts even if the screen went
    // away during the first, and m_auth could not be read then. The provider must therefore
    // outlive the running task.
    AuthProvider *auth = m_auth;
    m_requestingAgain = true;
    rebuild();
    const QString path = QStringLiteral("/api/auth/me/request-again");
    const QJsonObject empty;
    try {
        co_await ApiService::instance().post(path, empty);
        // Asks for the user again only after the post has succeeded, so that the redraw below
        // works from the state after the new request.
        co_await auth->checkAuth(true);
        if (self)
            ToastNotification::show(this, L10n::tr("Request sent again."), ToastType::success);
    } catch (...) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (self && !sessionEnd(std::current_exception()))
            ToastNotification::show(this, mensagemDeErro(std::current_exception()), ToastType::error);
    }
    if (!self)
        co_return;
    m_requestingAgain = false;
    rebuild();
    Q_EMIT requestAgainFinished();
}

QCoro::Task<void> PendingApprovalScreen::signOut()
{
    // A service that answers slowly keeps the sign-out waiting for its time-out: the
    // button stays closed meanwhile, so another press sends no second sign-out.
    if (!m_signOut->isEnabled())
        co_return;
    // Signing out can lead away from this screen before the wait ends, so the button is touched
    // afterwards only if the screen is still there.
    QPointer<PendingApprovalScreen> self(this);
    m_signOut->setEnabled(false);
    co_await m_auth->logout();
    if (self)
        m_signOut->setEnabled(true);
}

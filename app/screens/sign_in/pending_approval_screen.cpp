#include "screens/sign_in/pending_approval_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "screens/sign_in/username_help.h"
#include "services/api_service.h"
#include "utils/error_message.h"
#include "utils/visible_user.h"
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
    : QWidget(parent), _auth(auth), _timer(new QTimer(this))
{
    setObjectName(QStringLiteral("signInRoot"));
    setAccessibleName(L10n::tr("Waiting for approval."));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SignIn::styleSheet()
                  + QStringLiteral("QFrame#reasonBox { background: #1A0B0B; border: 1px solid #7F1D1D;"
                                   " border-radius: 12px; }"
                                   " QFrame#identityCard { background: #111113; border: 1px solid #27272A;"
                                   " border-radius: 12px; }"));
    build();
    connect(_auth, &AuthProvider::changed, this, &PendingApprovalScreen::rebuild);
    rebuild();
    // The first automatic check comes one interval after opening; none runs at once.
    _timer->setObjectName(QStringLiteral("pendingPollTimer"));
    _timer->setInterval(interval);
    connect(_timer, &QTimer::timeout, this, [this] { check(false); });
    _timer->start();
}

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
    _badgeDot = new QLabel(host);
    _badgeDot->setFixedSize(8, 8);
    badgeRow->addWidget(_badgeDot, 0, Qt::AlignVCenter);
    _badge = new QLabel(host);
    _badge->setObjectName(QStringLiteral("statusBadge"));
    QFont bf = _badge->font();
    bf.setPixelSize(11);
    bf.setWeight(QFont::Bold);
    bf.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    _badge->setFont(bf);
    badgeRow->addWidget(_badge);
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);
    column->addSpacing(16);

    _title = SignIn::title(QString(), host);
    _title->setObjectName(QStringLiteral("pendingTitle"));
    column->addWidget(_title);
    column->addSpacing(10);
    _text = SignIn::subtitle(QString(), host);
    _text->setObjectName(QStringLiteral("pendingText"));
    column->addWidget(_text);
    column->addSpacing(22);

    _reasonBox = new QFrame(host);
    _reasonBox->setObjectName(QStringLiteral("reasonBox"));
    auto *reason = new QVBoxLayout(_reasonBox);
    reason->setContentsMargins(16, 12, 16, 14);
    reason->setSpacing(6);
    auto *reasonLabel = new QLabel(QStringLiteral("REASON"), _reasonBox);
    reasonLabel->setStyleSheet(QStringLiteral("color: #F87171; font-size: 11px; font-weight: 700;"
                                              " letter-spacing: 2px;"));
    reason->addWidget(reasonLabel);
    _reason = new QLabel(_reasonBox);
    _reason->setObjectName(QStringLiteral("rejectionReason"));
    _reason->setWordWrap(true);
    reason->addWidget(_reason);
    column->addWidget(_reasonBox);
    column->addSpacing(16);

    _identity = new QFrame(host);
    _identity->setObjectName(QStringLiteral("identityCard"));
    auto *id = new QHBoxLayout(_identity);
    id->setContentsMargins(16, 14, 16, 14);
    id->setSpacing(14);
    id->addWidget(SignIn::icon(QStringLiteral("badge"), 26, SignIn::kMuted, _identity));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    _identityName = new QLabel(_identity);
    _identityName->setObjectName(QStringLiteral("identityName"));
    QFont nf = _identityName->font();
    nf.setPixelSize(15);
    nf.setWeight(QFont::Bold);
    _identityName->setFont(nf);
    names->addWidget(_identityName);
    _identityLogin = new QLabel(_identity);
    _identityLogin->setObjectName(QStringLiteral("identityLogin"));
    _identityLogin->setProperty("role", QStringLiteral("subtitle"));
    names->addWidget(_identityLogin);
    id->addLayout(names, 1);
    column->addWidget(_identity);
    column->addSpacing(24);

    _primary = new SignInButton(QString(), QStringLiteral("pendingPrimaryButton"),
                                SignInButton::Kind::primary, host);
    connect(_primary, &QPushButton::clicked, this, [this] {
        const bool rejected = _auth->currentUser() && _auth->currentUser()->isRejected();
        if (rejected)
            requestAgain();
        else
            check(true);
    });
    column->addWidget(_primary);
    column->addSpacing(14);
    column->addWidget(UsernameHelp::button(host), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    _signOut = new QPushButton(L10n::tr("Sign out"), host);
    _signOut->setObjectName(QStringLiteral("signOutButton"));
    _signOut->setAccessibleName(_signOut->text());
    _signOut->setProperty("kind", QStringLiteral("text"));
    _signOut->setCursor(Qt::PointingHandCursor);
    connect(_signOut, &QPushButton::clicked, this, [this] { AppStart::runDetached(_auth->logout()); });
    column->addWidget(_signOut, 0, Qt::AlignHCenter);
    playEntrance(host);
}

void PendingApprovalScreen::retranslate()
{
    setAccessibleName(L10n::tr("Waiting for approval."));
    _signOut->setText(L10n::tr("Sign out"));
    _signOut->setAccessibleName(_signOut->text());
    if (auto *help = findChild<QPushButton *>(QStringLiteral("usernameHelpLink"))) {
        help->setText(L10n::tr("What is my user?"));
        help->setAccessibleName(help->text());
    }
    rebuild();
}

void PendingApprovalScreen::rebuild()
{
    const auto &user = _auth->currentUser();
    const bool rejected = user && user->isRejected();
    const QColor color = rejected ? SignIn::kRed : SignIn::kAccent;
    _badgeDot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color.name()));
    // The turned-down texts are the same in every language.
    _badge->setText(rejected ? QStringLiteral("ACCESS DENIED") : L10n::tr("PENDING REVIEW"));
    _badge->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    _badge->setAccessibleName(_badge->text());
    _title->setText(rejected ? QStringLiteral("Not approved.") : L10n::tr("Waiting for approval."));
    _title->setAccessibleName(_title->text());
    _text->setText(rejected ? QStringLiteral("A manager did not approve your request. You can send it again.")
                            : L10n::tr("A manager needs to approve your access. You will get a notification the moment it happens — you can close the app."));
    _text->setAccessibleName(_text->text());
    const QString reason = user ? user->accessRejectionReason().value_or(QString()) : QString();
    _reasonBox->setVisible(rejected && !reason.isEmpty());
    _reason->setText(reason);
    _reason->setAccessibleName(reason);
    _identity->setVisible(user.has_value());
    if (user) {
        const QString login = usuarioVisivel(user->email());
        _identityName->setText(user->name().isEmpty() ? login : user->name());
        _identityLogin->setText(login);
        _identityName->setAccessibleName(_identityName->text());
        _identityLogin->setAccessibleName(login);
    }
    _primary->setLabel(rejected ? L10n::tr("Request access again") : L10n::tr("Check again"));
    _primary->setBusy(rejected ? _requestingAgain : _checking);
}

void PendingApprovalScreen::check(bool feedback)
{
    if (_checking)
        return;
    AppStart::runDetached(runCheck(feedback));
}

void PendingApprovalScreen::requestAgain()
{
    if (_requestingAgain)
        return;
    AppStart::runDetached(runRequestAgain());
}

QCoro::Task<void> PendingApprovalScreen::runCheck(bool feedback)
{
    QPointer<PendingApprovalScreen> self(this);
    AuthProvider *auth = _auth;
    _checking = true;
    rebuild();
    try {
        co_await auth->checkAuth(true);
        if (feedback && self && auth->currentUser()
            && auth->currentUser()->accessStatus() != QLatin1String("APPROVED"))
            ToastNotification::show(this, L10n::tr("No decision yet."), ToastType::info);
    } catch (...) {
        // A failed check keeps the face; the next tick tries again.
    }
    if (!self)
        co_return;
    _checking = false;
    rebuild();
    Q_EMIT checkFinished();
}

QCoro::Task<void> PendingApprovalScreen::runRequestAgain()
{
    QPointer<PendingApprovalScreen> self(this);
    AuthProvider *auth = _auth;
    _requestingAgain = true;
    rebuild();
    const QString path = QStringLiteral("/api/auth/me/request-again");
    const QJsonObject empty;
    try {
        co_await ApiService::instance().post(path, empty);
        co_await auth->checkAuth(true);
        if (self)
            ToastNotification::show(this, L10n::tr("Request sent again."), ToastType::success);
    } catch (...) {
        if (self)
            ToastNotification::show(this, mensagemDeErro(std::current_exception()), ToastType::error);
    }
    if (!self)
        co_return;
    _requestingAgain = false;
    rebuild();
    Q_EMIT requestAgainFinished();
}

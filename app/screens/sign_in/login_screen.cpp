#include "screens/sign_in/login_screen.h"
#include "widgets/common/overlay_end.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "services/api_exceptions.h"
#include "services/sign_in/biometric_service.h"
#include "services/router/navigator.h"
#include "services/router/redirect.h"
#include "services/token_storage.h"
#include "utils/corporate_user.h"
#include "utils/ui/corporate_user_input.h"
#include "widgets/common/language_selector.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/toast_notification.h"

#include <QCoroSignal>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// The brand side of the wide layout: a softly breathing accent halo behind the mark,
// the wordmark and the tagline.
class PainelDaMarca : public QWidget
{
public:
    explicit PainelDaMarca(QWidget *parent) : QWidget(parent), _fole(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("brandPanel"));
        setAccessibleName(QStringLiteral("ORVELA SCHEDULER"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(48, 48, 48, 48);
        column->setSpacing(0);
        column->addStretch(1);
        column->addWidget(new SignInMark(190, this), 0, Qt::AlignHCenter);
        column->addSpacing(28);
        auto *wordmark = new QLabel(QStringLiteral("ORVELA SCHEDULER"), this);
        wordmark->setObjectName(QStringLiteral("brandWordmark"));
        QFont wf = wordmark->font();
        wf.setPixelSize(12);
        wf.setWeight(QFont::DemiBold);
        wf.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        wordmark->setFont(wf);
        wordmark->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
        column->addWidget(wordmark, 0, Qt::AlignHCenter);
        column->addSpacing(14);
        _tagline = new QLabel(this);
        _tagline->setObjectName(QStringLiteral("brandTagline"));
        _tagline->setAlignment(Qt::AlignCenter);
        _tagline->setWordWrap(true);
        QFont tf = _tagline->font();
        tf.setPixelSize(17);
        _tagline->setFont(tf);
        _tagline->setStyleSheet(QStringLiteral("color: #E4E4E7;"));
        // No alignment flag: a wrapped label placed with one is sized from its one-line
        // hint and its second line is cut off. Spacers keep the lines to a readable width.
        auto *taglineRow = new QHBoxLayout;
        taglineRow->addStretch(1);
        taglineRow->addWidget(_tagline, 4);
        taglineRow->addStretch(1);
        column->addLayout(taglineRow);
        column->addStretch(1);
        retranslate();

        if (ReducedMotion::instance()->enabled()) {
            _t = 0.5;
            return;
        }
        // Forwards over 5 s and back over 5 s, for as long as the panel lives.
        _fole->setDuration(10000);
        _fole->setKeyValueAt(0.0, 0.0);
        _fole->setKeyValueAt(0.5, 1.0);
        _fole->setKeyValueAt(1.0, 0.0);
        _fole->setLoopCount(-1);
        connect(_fole, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _t = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(v.toReal());
            update();
        });
        _fole->start();
    }

    void retranslate()
    {
        _tagline->setText(L10n::tr("Client visits, engagements and events — one front door."));
        _tagline->setAccessibleName(_tagline->text());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal diameter = 460 + 60 * _t;
        const qreal opacity = 0.10 + 0.07 * _t;
        // Centred on the mark, which sits a little above the middle of the text block.
        const QPointF centre(width() / 2.0, height() / 2.0 - 40);
        QRadialGradient halo(centre, diameter / 2);
        QColor inner = SignIn::kAccent;
        inner.setAlphaF(opacity);
        QColor outer = SignIn::kAccent;
        outer.setAlphaF(0);
        halo.setColorAt(0, inner);
        halo.setColorAt(1, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(centre, diameter / 2, diameter / 2);
    }

private:
    QVariantAnimation *_fole;
    QLabel *_tagline = nullptr;
    qreal _t = 0;
};

// "Sign in with your fingerprint?" over the whole window, so it stays answerable after
// the router has moved on from the sign-in page.
class BiometricOfferDialog : public OverlayDialog
{
public:
    BiometricOfferDialog(QWidget *context, std::shared_ptr<bool> answer) : OverlayDialog(context)
    {
        setObjectName(QStringLiteral("biometricOfferDialog"));
        const QString heading = L10n::tr("Sign in with your fingerprint?");
        setAccessibleName(heading);
        card()->setStyleSheet(QStringLiteral(
            "QFrame#overlayCard { background: #18181B; border: 1px solid #27272A; border-radius: 16px; }"
            " QLabel { color: #FAFAFA; background: transparent; }"
            " QPushButton#offerEnableButton { background: #FAFAFA; color: #09090B; border: none;"
            " border-radius: 10px; padding: 10px 20px; font-weight: 600; }"
            " QPushButton#offerNotNowButton { background: transparent; color: #E4E4E7; border: none;"
            " padding: 10px 16px; }"));
        auto *head = new QHBoxLayout;
        head->setSpacing(14);
        auto *circle = SignIn::icon(QStringLiteral("fingerprint"), 26, Qt::white, card());
        circle->setFixedSize(48, 48);
        circle->setStyleSheet(QStringLiteral("color: white; background: #16A34A; border-radius: 24px;"));
        head->addWidget(circle);
        auto *title = new QLabel(heading, card());
        title->setObjectName(QStringLiteral("offerTitle"));
        title->setWordWrap(true);
        QFont tf = title->font();
        tf.setPixelSize(19);
        tf.setWeight(QFont::DemiBold);
        title->setFont(tf);
        head->addWidget(title, 1);
        cardLayout()->addLayout(head);
        auto *text = new QLabel(L10n::tr("Next time, enter with a touch instead of typing your password."), card());
        text->setObjectName(QStringLiteral("offerText"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: #A1A1AA;"));
        cardLayout()->addWidget(text);
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto *notNow = new QPushButton(L10n::tr("Not now"), card());
        notNow->setObjectName(QStringLiteral("offerNotNowButton"));
        notNow->setAccessibleName(notNow->text());
        auto *enable = new QPushButton(L10n::tr("Enable"), card());
        enable->setObjectName(QStringLiteral("offerEnableButton"));
        enable->setAccessibleName(enable->text());
        actions->addWidget(notNow);
        actions->addWidget(enable);
        cardLayout()->addLayout(actions);
        connect(notNow, &QPushButton::clicked, this, [this] { dismiss(); });
        connect(enable, &QPushButton::clicked, this, [this, answer] {
            *answer = true;
            dismiss();
        });
    }
};

QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("kind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

LoginScreen::LoginScreen(AuthProvider *auth, Navigator *navigator, QWidget *parent)
    : QWidget(parent), _auth(auth), _navigator(navigator)
{
    setObjectName(QStringLiteral("signInRoot"));
    _texts.accessibleName(this, ORV_TR_NOOP("Sign in"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SignIn::styleSheet());
    build();
    applyLayout();
    playEntrance(_formFace->parentWidget());
    AppStart::runDetached(open());
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::build()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _brandPanel = new PainelDaMarca(this);
    row->addWidget(_brandPanel, 1);
    _divider = new QWidget(this);
    _divider->setObjectName(QStringLiteral("brandDivider"));
    _divider->setFixedWidth(1);
    _divider->setStyleSheet(QStringLiteral("background: #1F1F23;"));
    row->addWidget(_divider);
    auto *page = new SignInPage(440, this);
    _formSide = page;
    row->addWidget(page);

    // --- the sign-in form
    _formFace = new QWidget(page->columnWidget());
    _formFace->setObjectName(QStringLiteral("signInForm"));
    auto *form = new QVBoxLayout(_formFace);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    _mark = new SignInMark(40, _formFace);
    form->addWidget(_mark);
    form->addSpacing(28);
    _eyebrow = SignIn::eyebrow(QString(), _formFace);
    _texts.bind([this] { SignIn::setEyebrowText(_eyebrow, L10n::tr("Sign in")); });
    form->addWidget(_eyebrow);
    form->addSpacing(14);
    _title = SignIn::title(QString(), _formFace);
    _texts.label(_title, ORV_TR_NOOP("Welcome back."));
    _title->setObjectName(QStringLiteral("loginTitle"));
    form->addWidget(_title);
    form->addSpacing(8);
    _subtitle = SignIn::subtitle(QString(), _formFace);
    _texts.label(_subtitle, ORV_TR_NOOP("Your corporate user and your password."));
    _subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    form->addWidget(_subtitle);
    form->addSpacing(32);

    auto *userLabel = SignIn::fieldLabel(QString(), _formFace);
    _texts.label(userLabel, ORV_TR_NOOP("Username"));
    form->addWidget(userLabel, 0, Qt::AlignLeft);
    form->addSpacing(8);
    _user = new SignInField(QStringLiteral("usernameInput"), QString(), _formFace);
    _texts.accessibleName(_user->edit(), ORV_TR_NOOP("Username"));
    _user->edit()->setPlaceholderText(QStringLiteral("first.last"));
    _user->setSuffixText(QStringLiteral("@…"));
    CorporateUser::inputFormatters(_user->edit());
    form->addWidget(_user);
    form->addSpacing(18);

    auto *passwordLabel = SignIn::fieldLabel(QString(), _formFace);
    _texts.label(passwordLabel, ORV_TR_NOOP("Password"));
    form->addWidget(passwordLabel, 0, Qt::AlignLeft);
    form->addSpacing(8);
    _password = new SignInField(QStringLiteral("passwordInput"), QString(), _formFace);
    _texts.accessibleName(_password->edit(), ORV_TR_NOOP("Password"));
    _texts.placeholder(_password->edit(), ORV_TR_NOOP("Enter your password"));
    _password->setHidden(true);
    form->addWidget(_password);
    form->addSpacing(28);

    connect(_user->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
    connect(_password->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!_busy)
            submit();
    });

    _loginButton = new SignInButton(QString(), QStringLiteral("loginButton"),
                                    SignInButton::Kind::primary, _formFace);
    _texts.bind([this] { _loginButton->setLabel(L10n::tr("Login")); });
    connect(_loginButton, &QPushButton::clicked, this, &LoginScreen::submit);
    form->addWidget(_loginButton);
    form->addSpacing(12);
    _requestAccess = textButton(QString(), QStringLiteral("requestAccessLink"), _formFace);
    _texts.button(_requestAccess, ORV_TR_NOOP("No account yet? Request access"));
    connect(_requestAccess, &QPushButton::clicked, this,
            [this] { _navigator->go(QStringLiteral("/request-access")); });
    form->addWidget(_requestAccess, 0, Qt::AlignHCenter);

    _biometricBox = new QWidget(_formFace);
    _biometricBox->setObjectName(QStringLiteral("biometricBox"));
    auto *bio = new QVBoxLayout(_biometricBox);
    bio->setContentsMargins(0, 24, 0, 0);
    bio->setSpacing(8);
    _biometricButton = new QPushButton(QStringLiteral("fingerprint"), _biometricBox);
    _biometricButton->setObjectName(QStringLiteral("biometricButton"));
    _texts.accessibleName(_biometricButton, ORV_TR_NOOP("Use biometrics"));
    _biometricButton->setFixedSize(60, 60);
    _biometricButton->setCursor(Qt::PointingHandCursor);
    _biometricButton->setStyleSheet(QStringLiteral(
        "QPushButton { font-family: 'Material Icons'; font-size: 30px; color: #FAFAFA;"
        " background: #18181B; border: 1px solid #3F3F46; border-radius: 30px; }"
        " QPushButton:hover { border-color: #FF6A13; color: #FF6A13; }"));
    bio->addWidget(_biometricButton, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(_biometricBox);
    _texts.label(caption, ORV_TR_NOOP("Use biometrics"));
    caption->setObjectName(QStringLiteral("biometricCaption"));
    caption->setProperty("role", QStringLiteral("note"));
    bio->addWidget(caption, 0, Qt::AlignHCenter);
    connect(_biometricButton, &QPushButton::clicked, this, [this] {
        if (!_busy)
            startBiometricSignIn(false);
    });
    form->addWidget(_biometricBox);
    _biometricBox->hide();

    // --- the pending-approval panel
    _pendingFace = new QWidget(page->columnWidget());
    _pendingFace->setObjectName(QStringLiteral("pendingPanel"));
    auto *pending = new QVBoxLayout(_pendingFace);
    pending->setContentsMargins(0, 0, 0, 0);
    pending->setSpacing(0);
    pending->addWidget(new SignInMark(40, _pendingFace));
    pending->addSpacing(28);
    auto *pendingEyebrow = SignIn::eyebrow(QString(), _pendingFace);
    _texts.bind([pendingEyebrow] { SignIn::setEyebrowText(pendingEyebrow, L10n::tr("Pending Approval")); });
    pending->addWidget(pendingEyebrow);
    pending->addSpacing(14);
    _pendingTitle = SignIn::title(QString(), _pendingFace);
    _pendingTitle->setObjectName(QStringLiteral("pendingTitle"));
    pending->addWidget(_pendingTitle);
    pending->addSpacing(10);
    _pendingText = SignIn::subtitle(QString(), _pendingFace);
    _pendingText->setObjectName(QStringLiteral("pendingText"));
    pending->addWidget(_pendingText);
    pending->addSpacing(32);
    auto *back = new SignInButton(QString(), QStringLiteral("backToLoginButton"),
                                  SignInButton::Kind::outlined, _pendingFace);
    _texts.bind([back] { back->setLabel(L10n::tr("Back to Login")); });
    connect(back, &QPushButton::clicked, this, [this] { setPendingView(false, _accountCreated); });
    pending->addWidget(back);
    _pendingFace->hide();

    page->column()->addWidget(_formFace);
    page->column()->addWidget(_pendingFace);

    _language = new LanguageSelector(true, this);
    _language->setObjectName(QStringLiteral("languageSelector"));
    _language->raise();
}

bool LoginScreen::isWide() const
{
    return width() >= kWideBreakpoint;
}

void LoginScreen::applyLayout()
{
    const bool wide = isWide();
    _brandPanel->setVisible(wide);
    _divider->setVisible(wide);
    if (wide)
        _formSide->setFixedWidth(520);
    else {
        _formSide->setMinimumWidth(0);
        _formSide->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const Qt::Alignment text = wide ? Qt::AlignLeft : Qt::AlignHCenter;
    for (QLabel *label : {_title, _subtitle, _pendingTitle, _pendingText})
        label->setAlignment(text | Qt::AlignVCenter);
    const Qt::Alignment item = wide ? Qt::AlignLeft : Qt::AlignHCenter;
    for (QWidget *face : {_formFace, _pendingFace}) {
        auto *layout = static_cast<QVBoxLayout *>(face->layout());
        for (int i = 0; i < layout->count(); ++i) {
            QWidget *w = layout->itemAt(i)->widget();
            if (w && (qobject_cast<SignInMark *>(w) || w->objectName() == QLatin1String("eyebrow")))
                layout->setAlignment(w, item);
        }
    }
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
    const QSize hint = _language->sizeHint();
    _language->setGeometry(width() - hint.width() - 24, 20, hint.width(), hint.height());
    _language->raise();
}

void LoginScreen::setBusy(bool busy)
{
    _busy = busy;
    _loginButton->setBusy(busy);
    _requestAccess->setEnabled(!busy);
    _user->edit()->setEnabled(!busy);
    _password->edit()->setEnabled(!busy);
    _biometricButton->setEnabled(!busy);
}

void LoginScreen::setPendingView(bool on, bool accountCreated)
{
    _pendingView = on;
    _accountCreated = accountCreated;
    _pendingTitle->setText(accountCreated ? L10n::tr("Account Created!") : L10n::tr("Pending Approval"));
    _pendingTitle->setAccessibleName(_pendingTitle->text());
    _pendingText->setText(
        accountCreated ? L10n::tr("Your account has been created successfully. An administrator will review and approve your access shortly.")
                       : L10n::tr("Your account is still waiting for approval. Please contact your administrator."));
    _pendingText->setAccessibleName(_pendingText->text());
    _formFace->setVisible(!on);
    _pendingFace->setVisible(on);
}

bool LoginScreen::validateForm()
{
    const auto userError = CorporateUser::validate(_user->edit()->text());
    const QString password = _password->edit()->text();
    std::optional<QString> passwordError;
    if (password.isEmpty())
        passwordError = L10n::tr("Password is required");
    else if (password.size() < 8)
        passwordError = L10n::tr("Password must be at least 8 characters");
    _user->setError(userError);
    _password->setError(passwordError);
    return !userError && !passwordError;
}

void LoginScreen::retranslate()
{
    _texts.retranslate();
    if (auto *brand = dynamic_cast<PainelDaMarca *>(_brandPanel))
        brand->retranslate();
    if (_pendingView)
        setPendingView(true, _accountCreated);
    // Messages already shown follow the language too; nothing new appears.
    if (_user->error() || _password->error())
        validateForm();
}

void LoginScreen::refreshBiometricButton()
{
    const bool on = _biometricAvailable && _biometricEnabled;
    // The button itself is hidden too, so it reads as hidden wherever it is asked.
    _biometricButton->setVisible(on);
    _biometricBox->setVisible(on);
}

void LoginScreen::handleFailureText(const QString &text)
{
    if (text.contains(QLatin1String("pending approval")))
        setPendingView(true, text.contains(QLatin1String("Account created")));
    else
        ToastNotification::show(this, text, ToastType::error);
}

QString LoginScreen::destinationFor(const AuthProvider *auth)
{
    const auto &user = auth ? auth->currentUser() : std::optional<User>();
    if (user && user->mustChangePassword())
        return QStringLiteral("/change-password");
    // The role's own home: a fixed "/app/book" for every other role sent SUPPORT to a
    // page that is not in her menu.
    if (user)
        return roleHome(json::writeEnum(user->role()).toString());
    return roleHome(QString());
}

QCoro::Task<void> LoginScreen::open()
{
    QPointer<LoginScreen> self(this);
    auto &bio = BiometricService::instance();
    bool available = false;
    bool enabled = false;
    try {
        available = co_await bio.isAvailable();
        enabled = co_await bio.isEnabled();
    } catch (...) {
    }
    if (!self)
        co_return;
    _biometricAvailable = available;
    _biometricEnabled = enabled;
    refreshBiometricButton();
    if (available && enabled && !_autoPromptTried) {
        _autoPromptTried = true;
        if (!bio.consumeAutoPromptSuppression())
            startBiometricSignIn(true);
    }
    _opened = true;
    Q_EMIT opened();
}

void LoginScreen::submit()
{
    if (_busy)
        return;
    AppStart::runDetached(passwordSignIn());
}

void LoginScreen::startBiometricSignIn(bool automatic)
{
    AppStart::runDetached(biometricSignIn(automatic));
}

QCoro::Task<void> LoginScreen::passwordSignIn()
{
    if (!validateForm())
        co_return;
    // What the user typed is what is sent: the password is never trimmed.
    const QString password = _password->edit()->text();

    QPointer<LoginScreen> self(this);
    QPointer<QWidget> window(this->window());
    AuthProvider *auth = _auth;
    Navigator *navigator = _navigator;
    setBusy(true);
    const QString userName = _user->edit()->text().trimmed();
    std::exception_ptr failure;
    try {
        co_await auth->login(userName, password);
        auto &bio = BiometricService::instance();
        // The router may take the page away as soon as the session changes; the offer
        // lives on the window so it can still be answered.
        if (auth->currentUser() && !auth->currentUser()->mustChangePassword()) {
            const bool available = co_await bio.isAvailable();
            if (available) {
                const bool enabled = co_await bio.isEnabled();
                if (enabled) {
                    co_await bio.enable(userName, password);
                } else if (window) {
                    auto answer = std::make_shared<bool>(false);
                    auto *dialog = new BiometricOfferDialog(self ? static_cast<QWidget *>(self) : window.data(), answer);
                    dialog->open();
                    auto closed = OverlayEnd(static_cast<OverlayDialog *>(dialog));
                    co_await std::move(closed);
                    if (*answer)
                        co_await bio.enable(userName, password);
                }
            }
        }
        if (!self)
            co_return;
        navigator->go(destinationFor(auth));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        handleFailureText(SignIn::failureText(failure));
    setBusy(false);
}

QCoro::Task<void> LoginScreen::biometricSignIn(bool automatic)
{
    auto &bio = BiometricService::instance();
    if (bio.isAuthenticating())
        co_return;
    QPointer<LoginScreen> self(this);
    AuthProvider *auth = _auth;
    Navigator *navigator = _navigator;
    setBusy(true);

    bool expired = false;
    try {
        const BiometricOutcome outcome = co_await bio.authenticate();
        switch (outcome) {
        case BiometricOutcome::success: {
            if (!self)
                co_return;
            bool restored = false;
            try {
                const auto cookie = co_await TokenStorage::instance().readSessionCookie();
                if (cookie && !cookie->isEmpty()) {
                    co_await auth->restoreSessionFromCookie(*cookie);
                    restored = true;
                }
            } catch (...) {
            }
            if (!restored) {
                const auto credentials = co_await bio.getStoredCredentials();
                if (!credentials) {
                    expired = true;
                } else {
                    if (!self)
                        co_return;
                    try {
                        const QString savedUser = credentials->value(QStringLiteral("nickname"));
                        const QString savedPassword = credentials->value(QStringLiteral("password"));
                        auto signIn = auth->login(savedUser, savedPassword);
                        co_await std::move(signIn);
                    } catch (...) {
                        const QString text = SignIn::failureText(std::current_exception()).toLower();
                        const bool refused = text.contains(QLatin1String("invalid"))
                            || text.contains(QLatin1String("incorrect"))
                            || text.contains(QLatin1String("credential"))
                            || text.contains(QLatin1String("401"));
                        if (!refused)
                            throw;
                        expired = true;
                    }
                }
            }
            if (expired) {
                // The saved sign-in is gone or refused: the feature is off from here on.
                co_await bio.disable();
                if (self) {
                    _biometricEnabled = false;
                    refreshBiometricButton();
                    ToastNotification::show(this, L10n::tr("Saved sign-in expired. Enter your password once more."),
                                      ToastType::info);
                }
                break;
            }
            if (self)
                navigator->go(destinationFor(auth));
            break;
        }
        case BiometricOutcome::cancelled:
        case BiometricOutcome::inProgress:
            break;
        case BiometricOutcome::unavailable:
            if (!automatic && self)
                ToastNotification::show(this, L10n::tr("No biometrics enrolled on this device."), ToastType::info);
            break;
        case BiometricOutcome::lockedOut:
            if (self)
                ToastNotification::show(this, L10n::tr("Too many attempts. Sign in with your password."),
                                  ToastType::error);
            break;
        case BiometricOutcome::failed:
            if (!automatic && self)
                ToastNotification::show(this, L10n::tr("Could not read your fingerprint. Try again."),
                                  ToastType::error);
            break;
        }
    } catch (...) {
        // Only the failure's own text is shown; the saved password never is.
        if (self) {
            const QString text = SignIn::failureText(std::current_exception());
            if (text.contains(QLatin1String("pending approval")))
                setPendingView(true, text.contains(QLatin1String("Account created")));
            else
                ToastNotification::show(this, L10n::trArgs("Biometric login failed: %s", {text}),
                                  ToastType::error);
        }
    }
    if (self)
        setBusy(false);
}

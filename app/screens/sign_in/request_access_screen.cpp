#include "screens/sign_in/request_access_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "screens/sign_in/username_help.h"
#include "services/api_service.h"
#include "services/router/navigator.h"
#include "utils/corporate_user.h"
#include "utils/error_message.h"
#include "widgets/common/language_selector.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/theme.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("kind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *note(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(text);
    label->setProperty("role", QStringLiteral("note"));
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(13);
    label->setFont(f);
    return label;
}

bool hasAny(const QString &text, auto predicate)
{
    return std::any_of(text.begin(), text.end(), predicate);
}

} // namespace

std::optional<QString> RequestAccessScreen::passwordRule(const QString &password)
{
    static const QString kSymbols = QStringLiteral("@$!%*?&#");
    if (password.isEmpty())
        return L10n::tr("Choose a password");
    if (password.size() < 8)
        return L10n::tr("At least 8 characters");
    if (!hasAny(password, [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        return L10n::tr("Add an uppercase letter");
    if (!hasAny(password, [](QChar c) { return c >= u'a' && c <= u'z'; }))
        return L10n::tr("Add a lowercase letter");
    if (!hasAny(password, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return L10n::tr("Add a number");
    if (!hasAny(password, [](QChar c) { return kSymbols.contains(c); }))
        return L10n::tr("Add a symbol (@ $ ! % * ? & #)");
    return std::nullopt;
}

RequestAccessScreen::RequestAccessScreen(Navigator *navigator, QWidget *parent)
    : QWidget(parent), _navigator(navigator)
{
    setObjectName(QStringLiteral("signInRoot"));
    _texts.accessibleName(this, ORV_TR_NOOP("Request access"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SignIn::styleSheet());
    build();
}

void RequestAccessScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new SignInPage(420, this);
    outer->addWidget(page);

    _formFace = new QWidget(page->columnWidget());
    _formFace->setObjectName(QStringLiteral("requestAccessForm"));
    auto *form = new QVBoxLayout(_formFace);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    // Bound texts are set now and again on a language change.
    const auto label = [this](QLabel *l, const char *source) {
        _texts.label(l, source);
        return l;
    };
    const auto eyebrow = [this](QWidget *row, const char *source) {
        _texts.bind([row, source] { SignIn::setEyebrowText(row, L10n::tr(QString::fromUtf8(source))); });
        return row;
    };
    auto *back = textButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"), _formFace);
    _texts.button(back, ORV_TR_NOOP("Back"));
    {
        QPixmap pm(18, 18);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QFont f(QString::fromLatin1(kIconFontFamily));
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(QColor(0xE4, 0xE4, 0xE7));
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("arrow_back"));
        p.end();
        back->setIcon(QIcon(pm));
    }
    back->setStyleSheet(QStringLiteral("padding-left: 0px;"));
    connect(back, &QPushButton::clicked, this, [this] { _navigator->go(QStringLiteral("/login")); });
    form->addWidget(back, 0, Qt::AlignLeft);
    form->addSpacing(20);
    form->addWidget(eyebrow(SignIn::eyebrow(QString(), _formFace), ORV_TR_NOOP("Request access")), 0, Qt::AlignLeft);
    form->addSpacing(14);
    auto *title = label(SignIn::title(QString(), _formFace), ORV_TR_NOOP("What is your corporate user?"));
    title->setObjectName(QStringLiteral("requestAccessTitle"));
    form->addWidget(title);
    form->addSpacing(8);
    form->addWidget(label(SignIn::subtitle(QString(), _formFace),
                          ORV_TR_NOOP("Only the part before the @ of your corporate e-mail.")));
    form->addSpacing(28);

    auto *userHead = new QHBoxLayout;
    userHead->addWidget(label(SignIn::fieldLabel(QString(), _formFace), ORV_TR_NOOP("Corporate user")));
    userHead->addStretch(1);
    auto *help = UsernameHelp::button(_formFace);
    _texts.button(help, ORV_TR_NOOP("What is my user?"));
    userHead->addWidget(help);
    form->addLayout(userHead);
    form->addSpacing(8);
    _user = new SignInField(QStringLiteral("corporateUserInput"), QString(), _formFace);
    _texts.accessibleName(_user->edit(), ORV_TR_NOOP("Corporate user"));
    _user->edit()->setPlaceholderText(QStringLiteral("first.last"));
    _user->setSuffixText(QStringLiteral("@…"));
    CorporateUser::inputFormatters(_user->edit());
    form->addWidget(_user);
    _asLine = new QLabel(_formFace);
    _asLine->setObjectName(QStringLiteral("requestingAsLine"));
    _asLine->setFixedHeight(26);
    _asLine->setStyleSheet(QStringLiteral("color: #4ADE80; font-size: 13px;"));
    form->addWidget(_asLine);
    connect(_user->edit(), &QLineEdit::textChanged, this, &RequestAccessScreen::followUser);
    form->addSpacing(6);

    form->addWidget(label(SignIn::fieldLabel(QString(), _formFace), ORV_TR_NOOP("Full name (optional)")));
    form->addSpacing(8);
    _name = new SignInField(QStringLiteral("fullNameInput"), QString(), _formFace);
    _texts.accessibleName(_name->edit(), ORV_TR_NOOP("Full name (optional)"));
    _texts.placeholder(_name->edit(), ORV_TR_NOOP("How your name should appear"));
    form->addWidget(_name);
    form->addSpacing(18);

    form->addWidget(label(SignIn::fieldLabel(QString(), _formFace), ORV_TR_NOOP("Choose a password")));
    form->addSpacing(8);
    _password = new SignInField(QStringLiteral("newPasswordInput"), QString(), _formFace);
    _texts.accessibleName(_password->edit(), ORV_TR_NOOP("Choose a password"));
    _texts.placeholder(_password->edit(), ORV_TR_NOOP("At least 8 characters"));
    _password->addEyeControl(QStringLiteral("passwordEye"));
    connect(_password, &SignInField::eyeClicked, this, [this] { setPasswordHidden(!_passwordHidden); });
    form->addWidget(_password);
    form->addSpacing(8);
    form->addWidget(label(note(QString(), QStringLiteral("passwordHint"), _formFace),
                          ORV_TR_NOOP("You will use it to sign in as soon as a manager approves your request. At least 8 characters, with upper and lower case, a number and a symbol.")));
    form->addSpacing(18);

    form->addWidget(label(SignIn::fieldLabel(QString(), _formFace), ORV_TR_NOOP("Confirm password")));
    form->addSpacing(8);
    _confirm = new SignInField(QStringLiteral("confirmPasswordInput"), QString(), _formFace);
    _texts.accessibleName(_confirm->edit(), ORV_TR_NOOP("Confirm password"));
    _texts.placeholder(_confirm->edit(), ORV_TR_NOOP("Repeat the password"));
    connect(_confirm->edit(), &QLineEdit::returnPressed, this, &RequestAccessScreen::submit);
    connect(_user->edit(), &QLineEdit::returnPressed, this, [this] { _name->edit()->setFocus(); });
    connect(_name->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
    connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { _confirm->edit()->setFocus(); });
    form->addWidget(_confirm);
    setPasswordHidden(true);
    form->addSpacing(20);

    _errorBox = new QFrame(_formFace);
    _errorBox->setObjectName(QStringLiteral("requestErrorBox"));
    _errorBox->setStyleSheet(QStringLiteral("QFrame#requestErrorBox { background: #2A0E0E; border: 1px solid #EF4444;"
                                            " border-radius: 10px; }"));
    auto *errorRow = new QHBoxLayout(_errorBox);
    errorRow->setContentsMargins(14, 12, 14, 12);
    errorRow->setSpacing(10);
    errorRow->addWidget(SignIn::icon(QStringLiteral("error_outline"), 18, SignIn::kRed, _errorBox), 0, Qt::AlignTop);
    _errorText = new QLabel(_errorBox);
    _errorText->setObjectName(QStringLiteral("requestErrorText"));
    _errorText->setWordWrap(true);
    _errorText->setStyleSheet(QStringLiteral("color: #FCA5A5;"));
    errorRow->addWidget(_errorText, 1);
    form->addWidget(_errorBox);
    _errorBox->hide();
    form->addSpacing(12);

    _submit = new SignInButton(QString(), QStringLiteral("requestAccessButton"),
                               SignInButton::Kind::primary, _formFace);
    _texts.bind([this] { _submit->setLabel(L10n::tr("Request access")); });
    connect(_submit, &QPushButton::clicked, this, &RequestAccessScreen::submit);
    form->addWidget(_submit);
    form->addSpacing(14);
    auto *reviewNote = label(note(QString(), QStringLiteral("reviewNote"), _formFace),
                             ORV_TR_NOOP("A manager reviews the request. Once approved you sign in with this user and set your password on first entry."));
    reviewNote->setAlignment(Qt::AlignHCenter);
    form->addWidget(reviewNote);
    form->addSpacing(10);
    auto *signIn = textButton(QString(), QStringLiteral("signInLink"), _formFace);
    _texts.button(signIn, ORV_TR_NOOP("Already have access? Sign in"));
    connect(signIn, &QPushButton::clicked, this, [this] { _navigator->go(QStringLiteral("/login")); });
    form->addWidget(signIn, 0, Qt::AlignHCenter);

    // --- sent
    _sentFace = new QWidget(page->columnWidget());
    _sentFace->setObjectName(QStringLiteral("requestSentPanel"));
    auto *sent = new QVBoxLayout(_sentFace);
    sent->setContentsMargins(0, 0, 0, 0);
    sent->setSpacing(0);
    sent->addWidget(eyebrow(SignIn::eyebrow(QString(), _sentFace, SignIn::kGreen), ORV_TR_NOOP("Request sent")), 0,
                    Qt::AlignLeft);
    sent->addSpacing(14);
    auto *sentTitle = label(SignIn::title(QString(), _sentFace), ORV_TR_NOOP("Waiting for approval."));
    sentTitle->setObjectName(QStringLiteral("requestSentTitle"));
    sent->addWidget(sentTitle);
    sent->addSpacing(10);
    _sentText = SignIn::subtitle(QString(), _sentFace);
    _sentText->setObjectName(QStringLiteral("requestSentText"));
    sent->addWidget(_sentText);
    sent->addSpacing(28);
    auto *backToSignIn = new SignInButton(QString(), QStringLiteral("backToSignInButton"),
                                          SignInButton::Kind::primary, _sentFace);
    _texts.bind([backToSignIn] { backToSignIn->setLabel(L10n::tr("Back to sign in")); });
    connect(backToSignIn, &QPushButton::clicked, this, [this] { _navigator->go(QStringLiteral("/login")); });
    sent->addWidget(backToSignIn);
    _sentFace->hide();

    page->column()->addWidget(_formFace);
    page->column()->addWidget(_sentFace);
    playEntrance(page->columnWidget());

    _language = new LanguageSelector(true, this);
    _language->setObjectName(QStringLiteral("languageSelector"));
    followUser();
}

void RequestAccessScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize hint = _language->sizeHint();
    _language->setGeometry(width() - hint.width() - 24, 20, hint.width(), hint.height());
    _language->raise();
}

void RequestAccessScreen::followUser()
{
    const QString clean = CorporateUser::sanitize(_user->edit()->text());
    _asLine->setText(clean.isEmpty() ? QString() : L10n::trArgs("Requesting access as %s", {clean}));
    _asLine->setAccessibleName(_asLine->text());
}

void RequestAccessScreen::setPasswordHidden(bool hidden)
{
    _passwordHidden = hidden;
    _password->setHidden(hidden);
    _confirm->setHidden(hidden);
    _password->eye()->setToolTip(hidden ? L10n::tr(QStringLiteral("Show password")) : L10n::tr(QStringLiteral("Hide password")));
    _password->eye()->setAccessibleName(_password->eye()->toolTip());
}

void RequestAccessScreen::setBusy(bool busy)
{
    _busy = busy;
    _submit->setBusy(busy);
    for (SignInField *f : {_user, _name, _password, _confirm})
        f->edit()->setEnabled(!busy);
}

void RequestAccessScreen::setError(std::optional<QString> message)
{
    _errorMessage = std::move(message);
    _errorText->setText(_errorMessage.value_or(QString()));
    _errorBox->setAccessibleName(_errorText->text());
    _errorBox->setVisible(_errorMessage.has_value());
}

void RequestAccessScreen::submit()
{
    if (_busy)
        return;
    AppStart::runDetached(send());
}

QCoro::Task<void> RequestAccessScreen::send()
{
    if (!validateForm())
        co_return;
    const QString password = _password->edit()->text();

    QPointer<RequestAccessScreen> self(this);
    setBusy(true);
    setError(std::nullopt);
    const QString user = CorporateUser::sanitize(_user->edit()->text());
    QJsonObject body;
    body.insert(QStringLiteral("username"), user);
    const QString name = _name->edit()->text().trimmed();
    if (!name.isEmpty())
        body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("password"), password);
    const QString path = QStringLiteral("/api/auth/request-access");
    // Kept as a digest only: the entries hold the password.
    const QByteArray entries =
        QCryptographicHash::hash(QJsonDocument(body).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
    if (_requestId.isEmpty() || entries != _requestOf) {
        _requestOf = entries;
        _requestId = ApiService::newRequestId();
    }
    std::exception_ptr failure;
    try {
        co_await ApiService::instance().post(path, body, _requestId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setBusy(false);
    _failure = failure;
    if (failure) {
        setError(mensagemDeErro(failure));
    } else {
        _sentUser = user;
        showSent();
    }
    Q_EMIT finishedSubmission();
}

bool RequestAccessScreen::validateForm()
{
    const QString password = _password->edit()->text();
    const auto userError = CorporateUser::validate(_user->edit()->text());
    const auto passwordError = passwordRule(password);
    std::optional<QString> confirmError;
    if (_confirm->edit()->text() != password)
        confirmError = L10n::tr("Passwords do not match");
    _user->setError(userError);
    _password->setError(passwordError);
    _confirm->setError(confirmError);
    return !userError && !passwordError && !confirmError;
}

void RequestAccessScreen::retranslate()
{
    _texts.retranslate();
    followUser();
    setPasswordHidden(_passwordHidden);
    if (_errorMessage && _failure)
        setError(mensagemDeErro(_failure));
    if (_sent)
        showSent();
    // Messages already shown follow the language too; nothing new appears.
    if (_user->error() || _password->error() || _confirm->error())
        validateForm();
}

void RequestAccessScreen::showSent()
{
    _sent = true;
    _sentText->setText(L10n::trArgs("We saved %s. As soon as a manager approves it you can sign in with this user — there is no second form to fill in. You will set your password on first entry.",
                                    {_sentUser}));
    _sentText->setAccessibleName(_sentText->text());
    _formFace->hide();
    _sentFace->show();
}

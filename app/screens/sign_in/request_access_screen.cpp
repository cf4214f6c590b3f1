/*
 * Takes a request for access: a form with user, optional name and password, and a second face that
 * confirms the request was sent. Both faces sit in the same column and only one is visible. A
 * submission is validated, posted in a coroutine, and ends either in the error box or on the sent
 * face. Most texts are bound to a translation list that can run again on a language change, while
 * texts that hold entered data or an error are rebuilt by their own methods. A small layout class
 * at the top places a field's label and its help link.
 */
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

#include <QApplication>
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

// The accessible name is fixed to the text given here, so a caller that passes an empty text has
// to set both later, as the bound buttons do.
QPushButton *requestTextButton(const QString &text, const QString &objectName, QWidget *parent)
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

// A field's label with a small control at the end of its line (the help link). When
// the two are wider than the column together (a long translation), the control moves
// to a line of its own under the label, still at the end; a label wider than the
// column on its own wraps. Nothing is squeezed or cut.
class FieldHeadLayout final : public QLayout
{
public:
    // The order matters: the rest of the class takes item 0 as the label and item 1 as the
    // control. Word wrap is what gives the label a height that depends on its width.
    FieldHeadLayout(QLabel *label, QWidget *control) : m_label(label)
    {
        setContentsMargins(0, 0, 0, 0);
        label->setWordWrap(true);
        addWidget(label);
        addWidget(control);
    }
    // A QLayout subclass has to delete its own items. takeAt(0) returns null once the list is
    // empty, which ends the loop; the widgets themselves belong to their parent and stay.
    ~FieldHeadLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value() gives null for an index out of range, which is how Qt's walk over a layout's
    // items learns that it is done.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same code that places the items, only without moving them, so the height
    // promised to the parent layout matches what setGeometry() uses.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // Prefers the one-line form: the unwrapped label, the gap and the control side by side.
    QSize sizeHint() const override
    {
        if (m_items.size() < 2)
            return {};
        const QSize control = m_items[1]->sizeHint();
        return {naturalLabelWidth() + kSpacing + control.width(),
                std::max(m_items[0]->sizeHint().height(), control.height())};
    }
    // The minimum width is that of the wider item alone, not of both together. This lets the
    // column become narrow enough for the two-line form to be used.
    QSize minimumSize() const override
    {
        if (m_items.size() < 2)
            return {};
        const QSize control = m_items[1]->minimumSize();
        return {std::max(m_items[0]->minimumSize().width(), control.width()),
                std::max(m_items[0]->minimumSize().height(), control.height())};
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    static constexpr int kSpacing = 12;
    static constexpr int kRowSpacing = 4;

    // The label's width on one line, as its words need it.
    int naturalLabelWidth() const
    {
        const QMargins m = m_label->contentsMargins();
        return m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2 * m_label->margin() + m.left()
               + m.right() + 1;
    }

    int labelHeight(int width) const
    {
        QLayoutItem *item = m_items[0];
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }

    // Chooses between one line and two, and returns the height used; geometry changes only when
    // apply is true. Take a width of 300 and a control 120 by 20. A label of 100 needs 100 + 12 +
    // 120 = 232 and fits, so it gets 168 and the control starts at x = 180. A label of 200 needs
    // 332, so the control drops below; with a label 18 high the result is 18 + 4 + 20 = 42.
    int arrange(const QRect &rect, bool apply) const
    {
        if (m_items.size() < 2)
            return 0;
        const int width = rect.width();
        // The control is capped at the line's width, so its right-aligned position never falls
        // left of the column.
        const QSize control = m_items[1]->sizeHint().boundedTo(QSize(width, QWIDGETSIZE_MAX));
        const int natural = naturalLabelWidth();
        if (natural + kSpacing + control.width() <= width) {
            const int labelWidth = width - kSpacing - control.width();
            const int labelH = labelHeight(labelWidth);
            const int height = std::max(labelH, control.height());
            if (apply) {
                // The lower of the two items is centred against the higher one.
                m_items[0]->setGeometry(QRect(rect.x(), rect.y() + (height - labelH) / 2, labelWidth, labelH));
                m_items[1]->setGeometry(QRect(QPoint(rect.x() + width - control.width(),
                                                     rect.y() + (height - control.height()) / 2),
                                              control));
            }
            return height;
        }
        const int labelH = labelHeight(width);
        if (apply) {
            m_items[0]->setGeometry(QRect(rect.x(), rect.y(), width, labelH));
            m_items[1]->setGeometry(
                QRect(QPoint(rect.x() + width - control.width(), rect.y() + labelH + kRowSpacing), control));
        }
        return labelH + kRowSpacing + control.height();
    }

    QLabel *m_label;
    QList<QLayoutItem *> m_items;
};

// An empty text gives false, whatever the predicate.
bool hasAny(const QString &text, auto predicate)
{
    return std::any_of(text.begin(), text.end(), predicate);
}

} // namespace

// Returns the first rule the password breaks, or nothing when it passes, so the user sees one
// message at a time. "abcdefgh" has its 8 characters and is asked for an uppercase letter;
// "Abcdef1!" passes. Letters and digits count only in the ASCII ranges, so "É" does not serve as
// the uppercase letter. The length is QString's count of UTF-16 units, in which an emoji can take
// two.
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
    : QWidget(parent), m_navigator(navigator)
{
    setObjectName(QStringLiteral("signInRoot"));
    m_texts.accessibleName(this, ORV_TR_NOOP("Request access"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SignIn::styleSheet());
    build();
}

// Runs once, from the constructor. Bound texts start empty and get their words from m_texts; the
// lines that depend on input are left to followUser(), setError() and showSent().
void RequestAccessScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new SignInPage(420, this);
    outer->addWidget(page);

    m_formFace = new QWidget(page->columnWidget());
    m_formFace->setObjectName(QStringLiteral("requestAccessForm"));
    auto *form = new QVBoxLayout(m_formFace);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    // Bound texts are set now and again on a language change.
    const auto label = [this](QLabel *l, const char *source) {
        m_texts.label(l, source);
        return l;
    };
    const auto eyebrow = [this](QWidget *row, const char *source) {
        // The callback keeps the row and the source pointer, not copies of them. The source must
        // therefore be a literal or otherwise live as long as the binding, and so must the row.
        m_texts.bind([row, source] { SignIn::setEyebrowText(row, L10n::tr(QString::fromUtf8(source))); });
        return row;
    };
    // The text given here is only a start; the binding on the next line replaces it with the
    // translated word, and the arrow becomes an icon.
    auto *back = requestTextButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"), m_formFace);
    m_texts.button(back, ORV_TR_NOOP("Back"));
    {
        QPixmap pm(18, 18);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QFont f(QString::fromLatin1(kIconFontFamily));
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(QColor(0xE4, 0xE4, 0xE7));
        // In the icon font the name "arrow_back" is drawn as a single glyph, so the pixmap holds
        // an arrow and not the word.
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("arrow_back"));
        // Painting has to end before the pixmap is handed to the icon, since the painter is still
        // active in this block.
        p.end();
        back->setIcon(QIcon(pm));
    }
    back->setStyleSheet(QStringLiteral("padding-left: 0px;"));
    connect(back, &QPushButton::clicked, this, [this] { m_navigator->go(QStringLiteral("/login")); });
    form->addWidget(back, 0, Qt::AlignLeft);
    form->addSpacing(20);
    form->addWidget(eyebrow(SignIn::eyebrow(QString(), m_formFace), ORV_TR_NOOP("Request access")), 0, Qt::AlignLeft);
    form->addSpacing(14);
    auto *title = label(SignIn::title(QString(), m_formFace), ORV_TR_NOOP("What is your corporate user?"));
    title->setObjectName(QStringLiteral("requestAccessTitle"));
    form->addWidget(title);
    form->addSpacing(8);
    form->addWidget(label(SignIn::subtitle(QString(), m_formFace),
                          ORV_TR_NOOP("Only the part before the @ of your corporate e-mail.")));
    form->addSpacing(28);

    auto *userLabel = label(SignIn::fieldLabel(QString(), m_formFace), ORV_TR_NOOP("Corporate user"));
    userLabel->setObjectName(QStringLiteral("corporateUserLabel"));
    auto *help = UsernameHelp::button(m_formFace);
    m_texts.button(help, ORV_TR_NOOP("What is my user?"));
    form->addLayout(new FieldHeadLayout(userLabel, help));
    form->addSpacing(8);
    m_user = new SignInField(QStringLiteral("corporateUserInput"), QString(), m_formFace);
    m_texts.accessibleName(m_user->edit(), ORV_TR_NOOP("Corporate user"));
    m_user->edit()->setPlaceholderText(QStringLiteral("first.last"));
    m_user->setSuffixText(QStringLiteral("@…"));
    CorporateUser::inputFormatters(m_user->edit());
    form->addWidget(m_user);
    m_asLine = new QLabel(m_formFace);
    m_asLine->setObjectName(QStringLiteral("requestingAsLine"));
    // The height is fixed so that the fields below do not jump when the line fills or empties as
    // the user types.
    m_asLine->setFixedHeight(26);
    m_asLine->setStyleSheet(QStringLiteral("color: #4ADE80; font-size: 13px;"));
    form->addWidget(m_asLine);
    connect(m_user->edit(), &QLineEdit::textChanged, this, &RequestAccessScreen::followUser);
    form->addSpacing(6);

    form->addWidget(label(SignIn::fieldLabel(QString(), m_formFace), ORV_TR_NOOP("Full name (optional)")));
    form->addSpacing(8);
    m_name = new SignInField(QStringLiteral("fullNameInput"), QString(), m_formFace);
    m_texts.accessibleName(m_name->edit(), ORV_TR_NOOP("Full name (optional)"));
    m_texts.placeholder(m_name->edit(), ORV_TR_NOOP("How your name should appear"));
    form->addWidget(m_name);
    form->addSpacing(18);

    form->addWidget(label(SignIn::fieldLabel(QString(), m_formFace), ORV_TR_NOOP("Choose a password")));
    form->addSpacing(8);
    m_password = new SignInField(QStringLiteral("newPasswordInput"), QString(), m_formFace);
    m_texts.accessibleName(m_password->edit(), ORV_TR_NOOP("Choose a password"));
    m_texts.placeholder(m_password->edit(), ORV_TR_NOOP("At least 8 characters"));
    m_password->addEyeControl(QStringLiteral("passwordEye"));
    // Only the first password field has the eye, but its click switches both fields.
    connect(m_password, &SignInField::eyeClicked, this, [this] { setPasswordHidden(!m_passwordHidden); });
    form->addWidget(m_password);
    form->addSpacing(8);
    form->addWidget(label(note(QString(), QStringLiteral("passwordHint"), m_formFace),
                          ORV_TR_NOOP("You will use it to sign in as soon as a manager approves your request. At least 8 characters, with upper and lower case, a number and a symbol.")));
    form->addSpacing(18);

    form->addWidget(label(SignIn::fieldLabel(QString(), m_formFace), ORV_TR_NOOP("Confirm password")));
    form->addSpacing(8);
    m_confirm = new SignInField(QStringLiteral("confirmPasswordInput"), QString(), m_formFace);
    m_texts.accessibleName(m_confirm->edit(), ORV_TR_NOOP("Confirm password"));
    m_texts.placeholder(m_confirm->edit(), ORV_TR_NOOP("Repeat the password"));
    // Return walks through the form: user, name, password, confirmation, and from the last one it
    // submits.
    connect(m_confirm->edit(), &QLineEdit::returnPressed, this, &RequestAccessScreen::submit);
    connect(m_user->edit(), &QLineEdit::returnPressed, this, [this] { m_name->edit()->setFocus(); });
    connect(m_name->edit(), &QLineEdit::returnPressed, this, [this] { m_password->edit()->setFocus(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] { m_confirm->edit()->setFocus(); });
    form->addWidget(m_confirm);
    // Has to wait until both password fields exist, because it sets the two together.
    setPasswordHidden(true);
    form->addSpacing(20);

    m_errorBox = new QFrame(m_formFace);
    m_errorBox->setObjectName(QStringLiteral("requestErrorBox"));
    m_errorBox->setStyleSheet(QStringLiteral("QFrame#requestErrorBox { background: #2A0E0E; border: 1px solid #EF4444;"
                                            " border-radius: 10px; }"));
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(14, 12, 14, 12);
    errorRow->setSpacing(10);
    errorRow->addWidget(SignIn::icon(QStringLiteral("error_outline"), 18, SignIn::kRed, m_errorBox), 0, Qt::AlignTop);
    m_errorText = new QLabel(m_errorBox);
    m_errorText->setObjectName(QStringLiteral("requestErrorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("color: #FCA5A5;"));
    errorRow->addWidget(m_errorText, 1);
    form->addWidget(m_errorBox);
    // Hidden until setError() gets a message. A hidden widget takes no room in the layout, so the
    // button moves down when the box appears.
    m_errorBox->hide();
    form->addSpacing(12);

    _submit = new SignInButton(QString(), QStringLiteral("requestAccessButton"),
                               SignInButton::Kind::primary, m_formFace);
    // The label is set through a callback, which runs again on a language change like the other
    // bindings.
    m_texts.bind([this] { _submit->setLabel(L10n::tr("Request access")); });
    connect(_submit, &QPushButton::clicked, this, &RequestAccessScreen::submit);
    form->addWidget(_submit);
    form->addSpacing(14);
    auto *reviewNote = label(note(QString(), QStringLiteral("reviewNote"), m_formFace),
                             ORV_TR_NOOP("A manager reviews the request. Once approved you sign in with this user and set your password on first entry."));
    reviewNote->setAlignment(Qt::AlignHCenter);
    form->addWidget(reviewNote);
    form->addSpacing(10);
    auto *signIn = requestTextButton(QString(), QStringLiteral("signInLink"), m_formFace);
    m_texts.button(signIn, ORV_TR_NOOP("Already have access? Sign in"));
    connect(signIn, &QPushButton::clicked, this, [this] { m_navigator->go(QStringLiteral("/login")); });
    form->addWidget(signIn, 0, Qt::AlignHCenter);

    // --- sent
    m_sentFace = new QWidget(page->columnWidget());
    m_sentFace->setObjectName(QStringLiteral("requestSentPanel"));
    auto *sent = new QVBoxLayout(m_sentFace);
    sent->setContentsMargins(0, 0, 0, 0);
    sent->setSpacing(0);
    sent->addWidget(eyebrow(SignIn::eyebrow(QString(), m_sentFace, SignIn::kGreen), ORV_TR_NOOP("Request sent")), 0,
                    Qt::AlignLeft);
    sent->addSpacing(14);
    auto *sentTitle = label(SignIn::title(QString(), m_sentFace), ORV_TR_NOOP("Waiting for approval."));
    sentTitle->setObjectName(QStringLiteral("requestSentTitle"));
    sent->addWidget(sentTitle);
    sent->addSpacing(10);
    // Not bound like its neighbours, because the sentence names the user who was sent; showSent()
    // writes it.
    m_sentText = SignIn::subtitle(QString(), m_sentFace);
    m_sentText->setObjectName(QStringLiteral("requestSentText"));
    sent->addWidget(m_sentText);
    sent->addSpacing(28);
    auto *backToSignIn = new SignInButton(QString(), QStringLiteral("backToSignInButton"),
                                          SignInButton::Kind::primary, m_sentFace);
    m_texts.bind([backToSignIn] { backToSignIn->setLabel(L10n::tr("Back to sign in")); });
    connect(backToSignIn, &QPushButton::clicked, this, [this] { m_navigator->go(QStringLiteral("/login")); });
    sent->addWidget(backToSignIn);
    m_sentFace->hide();

    // Both faces go into one column. Since the hidden one takes no space, swapping them needs only
    // hide() and show().
    page->column()->addWidget(m_formFace);
    page->column()->addWidget(m_sentFace);
    playEntrance(page->columnWidget());

    // Created after the page and kept out of its layout, so that it can float over the form;
    // resizeEvent() gives it its place.
    m_language = new LanguageSelector(true, this);
    m_language->setObjectName(QStringLiteral("languageSelector"));
    // Gives the "Requesting access as" line its first state, now that the field and the label both
    // exist.
    followUser();
}

// Keeps the selector in the top right corner and above the page. For a width of 800 and a hint 100
// wide, x is 800 - 100 - 24 = 676. It relies on build() having created the selector, which the
// constructor does before any resize event arrives.
void RequestAccessScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize hint = m_language->sizeHint();
    m_language->setGeometry(width() - hint.width() - 24, 20, hint.width(), hint.height());
    m_language->raise();
}

// Shows the user name as it will be sent, through the same sanitize() call that send() uses, so
// the preview and the request agree. If nothing is left after cleaning, the line goes blank.
void RequestAccessScreen::followUser()
{
    const QString clean = CorporateUser::sanitize(m_user->edit()->text());
    m_asLine->setText(clean.isEmpty() ? QString() : L10n::trArgs("Requesting access as %s", {clean}));
    m_asLine->setAccessibleName(m_asLine->text());
}

// The state is remembered so that the eye can flip it and retranslate() can apply it again
// unchanged.
void RequestAccessScreen::setPasswordHidden(bool hidden)
{
    m_passwordHidden = hidden;
    m_password->setHidden(hidden);
    m_confirm->setHidden(hidden);
}

// The fields are locked while a request runs, so what is on screen stays what was sent and a retry
// after a failure starts from the same entries.
void RequestAccessScreen::setBusy(bool busy)
{
    m_busy = busy;
    _submit->setBusy(busy);
    for (SignInField *f : {m_user, m_name, m_password, m_confirm})
        f->edit()->setEnabled(!busy);
}

// An empty optional clears the text and hides the box. The message is kept as shown, in the
// language of that moment; the cause is held apart in m_failure so that it can be worded again.
void RequestAccessScreen::setError(std::optional<QString> message)
{
    _errorMessage = std::move(message);
    m_errorText->setText(_errorMessage.value_or(QString()));
    m_errorBox->setAccessibleName(m_errorText->text());
    m_errorBox->setVisible(_errorMessage.has_value());
}

// Serves both the button and the Return key, so the busy test has to be here: Return does not go
// through the button. The flag is set inside send() before its first wait, and a QCoro task starts
// at once, so a second press already finds it.
void RequestAccessScreen::submit()
{
    if (m_busy)
        return;
    AppStart::runDetached(send());
}

QCoro::Task<void> RequestAccessScreen::send()
{
    // Checked before anything is marked busy: a form with errors sends nothing, and
    // finishedSubmission() is not emitted for it.
    if (!validateForm())
        co_return;
    const QString password = m_password->edit()->text();

    // Guards the wait below, during which the user can leave for the sign-in page and the screen
    // can be destroyed.
    QPointer<RequestAccessScreen> self(this);
    setBusy(true);
    setError(std::nullopt);
    const QString user = CorporateUser::sanitize(m_user->edit()->text());
    QJsonObject body;
    body.insert(QStringLiteral("username"), user);
    const QString name = m_name->edit()->text().trimmed();
    // An empty name, or one of spaces only, is left out of the body instead of being sent as an
    // empty string. The password goes in exactly as typed, without trimming.
    if (!name.isEmpty())
        body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("password"), password);
    const QString path = QStringLiteral("/api/auth/request-access");
    // Kept as a digest only: the entries hold the password.
    const QByteArray entries =
        QCryptographicHash::hash(QJsonDocument(body).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
    // The same entries keep the same request id, so a retry after a lost answer repeats the first
    // request under its id. Any change, such as a corrected name, changes the digest and gets a
    // new id. The comparison is stable because QJsonObject keeps its keys sorted and the compact
    // form adds no variable spacing.
    if (m_requestId.isEmpty() || entries != m_requestOf) {
        m_requestOf = entries;
        m_requestId = ApiService::newRequestId();
    }
    std::exception_ptr failure;
    try {
        co_await ApiService::instance().post(path, body, m_requestId);
    } catch (...) {
        // The exception is only stored here and handled after the guard test, so success and
        // failure share one check that the screen still exists.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setBusy(false);
    // On success this stores null, which also drops the cause of an earlier failed attempt.
    m_failure = failure;
    if (failure) {
        setError(mensagemDeErro(failure));
    } else {
        // Takes the name that was posted, not the field's present text, so the sent face names the
        // user in the request.
        m_sentUser = user;
        showSent();
    }
    // Emitted for success and failure alike, after the face is up to date; a listener tells them
    // apart by the screen's state.
    Q_EMIT finishedSubmission();
}

// Checks all the fields before returning, so every faulty one is marked in the same pass, and a
// field that is now right has its old message cleared. The confirmation is compared exactly: with
// "Abcdef1!" and "Abcdef1" only the confirmation is marked. Two empty fields match, so there only
// the password gets an error.
bool RequestAccessScreen::validateForm()
{
    const QString password = m_password->edit()->text();
    const auto userError = CorporateUser::validate(m_user->edit()->text());
    const auto passwordError = passwordRule(password);
    std::optional<QString> confirmError;
    if (m_confirm->edit()->text() != password)
        confirmError = L10n::tr("Passwords do not match");
    m_user->setError(userError);
    m_password->setError(passwordError);
    m_confirm->setError(confirmError);
    return !userError && !passwordError && !confirmError;
}

// Runs the bound texts first, then rebuilds the ones that depend on input or on an outcome. A text
// added outside m_texts needs its own step here.
void RequestAccessScreen::retranslate()
{
    m_texts.retranslate();
    followUser();
    setPasswordHidden(m_passwordHidden);
    // Both are tested because send() clears the message at the start of a retry while the old
    // cause is still stored. Testing the cause alone would bring the old error back if the
    // language changed during that retry.
    if (_errorMessage && m_failure)
        setError(mensagemDeErro(m_failure));
    if (m_sent)
        showSent();
    // Messages already shown follow the language too; nothing new appears.
    if (m_user->error() || m_password->error() || m_confirm->error())
        validateForm();
}

// Called once the request succeeds and again on each language change after that, so it has to
// stand repeating: the second time the faces already have their state and only the text changes.
void RequestAccessScreen::showSent()
{
    m_sent = true;
    m_sentText->setText(L10n::trArgs("We saved %s. As soon as a manager approves it you can sign in with this user — there is no second form to fill in. You will set your password on first entry.",
                                    {m_sentUser}));
    m_sentText->setAccessibleName(m_sentText->text());
    // The keyboard goes with the face it was on, to the sent face's one button, not to
    // the language selector at the top where Qt would hand it.
    QWidget *focus = QApplication::focusWidget();
    // Focus moves only if nothing held it or the form did. On a language change the form no longer
    // holds it, so a user on the language selector stays there.
    const bool follow = !focus || m_formFace->isAncestorOf(focus);
    m_formFace->hide();
    m_sentFace->show();
    if (follow && isVisible())
        if (auto *back = m_sentFace->findChild<SignInButton *>(QStringLiteral("backToSignInButton")))
            back->setFocus(Qt::OtherFocusReason);
}

/*
 * Signs a user in by password or by the device's biometric check and then sends them to the page
 * their account calls for. The constructor builds a form and a pending-approval panel in one
 * column, applies the wide or narrow layout, and starts the opening biometric checks as a detached
 * coroutine. Both sign-in routes are coroutines bracketed by setBusy(), and both end in
 * goToDestination(), the pending panel or a toast. The session change can destroy the page while a
 * coroutine waits, so each one holds a QPointer to the page and tests it before touching members
 * again.
 */
#include "screens/sign_in/login_screen.h"
#include "widgets/common/palette_colors.h"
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

#include <QApplication>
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
class MarkPanel : public QWidget
{
public:
    // The animation is created even when motion is reduced; it is then never started and m_t keeps
    // one fixed value.
    explicit MarkPanel(QWidget *parent) : QWidget(parent), _fole(new QVariantAnimation(this))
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
        m_tagline = new QLabel(this);
        m_tagline->setObjectName(QStringLiteral("brandTagline"));
        m_tagline->setAlignment(Qt::AlignCenter);
        m_tagline->setWordWrap(true);
        QFont tf = m_tagline->font();
        tf.setPixelSize(17);
        m_tagline->setFont(tf);
        m_tagline->setStyleSheet(QStringLiteral("color: #E4E4E7;"));
        // No alignment flag: a wrapped label placed with one is sized from its one-line
        // hint and its second line is cut off. Spacers keep the lines to a readable width.
        auto *taglineRow = new QHBoxLayout;
        taglineRow->addStretch(1);
        taglineRow->addWidget(m_tagline, 4);
        taglineRow->addStretch(1);
        column->addLayout(taglineRow);
        column->addStretch(1);
        // Must come before the reduced-motion return below, or the tagline would stay empty for
        // users who have motion turned off.
        retranslate();

        // A still halo is drawn at the middle of its range: with m_t at 0.5 the diameter is 490
        // and the opacity 0.135.
        if (ReducedMotion::instance()->enabled()) {
            m_t = 0.5;
            return;
        }
        // Forwards over 5 s and back over 5 s, for as long as the panel lives.
        _fole->setDuration(10000);
        // The value climbs from 0 to 1 in the first half of the loop and falls back in the second,
        // so the end equals the start and the endless repeat has no visible jump.
        _fole->setKeyValueAt(0.0, 0.0);
        _fole->setKeyValueAt(0.5, 1.0);
        _fole->setKeyValueAt(1.0, 0.0);
        _fole->setLoopCount(-1);
        // Easing is applied to the value rather than to the loop, so each half slows at both of
        // its ends. After 1.25 s the raw value is 0.25 and the eased one 0.125, which gives a
        // diameter of 467.5.
        connect(_fole, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_t = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(v.toReal());
            update();
        });
        _fole->start();
    }

    // The accessible name is taken from the label after its text is set, so a screen reader hears
    // the same language that is shown.
    void retranslate()
    {
        m_tagline->setText(L10n::tr("Client visits, engagements and events — one front door."));
        m_tagline->setAccessibleName(m_tagline->text());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setRenderHint(QPainter::Antialiasing);
        // m_t runs from 0 to 1, so the diameter moves between 460 and 520 and the opacity at the
        // centre between 0.10 and 0.17.
        const qreal diameter = 460 + 60 * m_t;
        const qreal opacity = 0.10 + 0.07 * m_t;
        // Centred on the mark, which sits a little above the middle of the text block.
        const QPointF centre(width() / 2.0, height() / 2.0 - 40);
        // The gradient's radius equals that of the ellipse drawn below, so the colour reaches zero
        // alpha exactly at the ellipse's edge and no rim shows. If one size changes, the other
        // must change with it.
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
    QLabel *m_tagline = nullptr;
    qreal m_t = 0;
};

// "Sign in with your fingerprint?" over the whole window, so it stays answerable after
// the router has moved on from the sign-in page.
class BiometricOfferDialog : public OverlayDialog
{
public:
    // The result goes out through the shared bool, not through the dialog, so the waiting
    // coroutine can read it without touching the dialog after it has closed. The caller starts it
    // at false, and only the Enable button changes it.
    BiometricOfferDialog(QWidget *context, std::shared_ptr<bool> answer) : OverlayDialog(context)
    {
        setObjectName(QStringLiteral("biometricOfferDialog"));
        const QString heading = L10n::tr("Sign in with your fingerprint?");
        setAccessibleName(heading);
        // Drawn in the app's theme: it may stand over the next page, light or dark.
        const bool dark = Palette::isDarkTheme(context);
        const QString surface = dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF");
        const QString edge = dark ? QStringLiteral("#27272A") : QStringLiteral("#E4E4E7");
        const QString ink = dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#09090B");
        const QString soft = dark ? QStringLiteral("#E4E4E7") : QStringLiteral("#3F3F46");
        // The Enable button uses the card's colours the other way round: on the dark theme it is
        // #FAFAFA with #18181B text, on the light theme #09090B with #FFFFFF text. A new theme
        // colour therefore has to stay readable in both roles.
        card()->setStyleSheet(QStringLiteral(
            "QFrame#overlayCard { background: %1; border: 1px solid %2; border-radius: 16px; }"
            " QLabel { color: %3; background: transparent; }"
            " QPushButton#offerEnableButton { background: %3; color: %1; border: none;"
            " border-radius: 10px; padding: 10px 20px; font-weight: 600; }"
            " QPushButton#offerNotNowButton { background: transparent; color: %4; border: none;"
            " padding: 10px 16px; }").arg(surface, edge, ink, soft));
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
        text->setStyleSheet(dark ? QStringLiteral("color: #A1A1AA;") : QStringLiteral("color: #52525B;"));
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
        // Dismisses without writing the answer, so declining leaves the caller's false in place.
        connect(notNow, &QPushButton::clicked, this, [this] { dismiss(); });
        // The lambda holds its own copy of the shared pointer, which keeps the bool alive for as
        // long as the button can be clicked. The answer is written before dismiss(), because
        // closing the dialog is what the waiting coroutine resumes on.
        connect(enable, &QPushButton::clicked, this, [this, answer] {
            *answer = true;
            dismiss();
        });
    }
};

// The given text doubles as the accessible name. build() passes an empty text and leaves the
// wording to m_texts, so that it can follow the language.
QPushButton *loginTextButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("kind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The order matters: applyLayout() and open() both use widgets that build() creates, and a QCoro
// task starts running as soon as it is called, so open() comes last.
LoginScreen::LoginScreen(AuthProvider *auth, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_navigator(navigator)
{
    setObjectName(QStringLiteral("signInRoot"));
    m_texts.accessibleName(this, ORV_TR_NOOP("Sign in"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(SignIn::styleSheet());
    build();
    applyLayout();
    // The parent of the form is the column widget that holds both faces, so the entrance plays on
    // the column and not on the form alone.
    playEntrance(m_formFace->parentWidget());
    AppStart::runDetached(open());
}

LoginScreen::~LoginScreen() = default;

// Creates every widget once; later changes only show, hide, align or relabel them. Most labels
// start empty and take their wording through m_texts, which is what lets retranslate() change the
// language without rebuilding the page and losing typed input.
void LoginScreen::build()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_brandPanel = new MarkPanel(this);
    // The brand panel is the only item with a stretch, so in the wide layout it takes what the
    // fixed form side leaves. At a width of 980 that is 980 - 520 - 1 = 459 pixels.
    row->addWidget(m_brandPanel, 1);
    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("brandDivider"));
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background: #1F1F23;"));
    row->addWidget(m_divider);
    auto *page = new SignInPage(440, this);
    m_formSide = page;
    row->addWidget(page);

    // --- the sign-in form
    m_formFace = new QWidget(page->columnWidget());
    m_formFace->setObjectName(QStringLiteral("signInForm"));
    auto *form = new QVBoxLayout(m_formFace);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    m_mark = new SignInMark(40, m_formFace);
    form->addWidget(m_mark);
    form->addSpacing(28);
    m_eyebrow = SignIn::eyebrow(QString(), m_formFace);
    // The eyebrow is set through a helper rather than a plain label text, so it is bound as a
    // callback that fetches the translation anew each time it runs.
    m_texts.bind([this] { SignIn::setEyebrowText(m_eyebrow, L10n::tr("Sign in")); });
    form->addWidget(m_eyebrow);
    form->addSpacing(14);
    m_title = SignIn::title(QString(), m_formFace);
    m_texts.label(m_title, ORV_TR_NOOP("Welcome back."));
    m_title->setObjectName(QStringLiteral("loginTitle"));
    form->addWidget(m_title);
    form->addSpacing(8);
    m_subtitle = SignIn::subtitle(QString(), m_formFace);
    m_texts.label(m_subtitle, ORV_TR_NOOP("Your corporate user and your password."));
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    form->addWidget(m_subtitle);
    form->addSpacing(32);

    auto *userLabel = SignIn::fieldLabel(QString(), m_formFace);
    m_texts.label(userLabel, ORV_TR_NOOP("Username"));
    form->addWidget(userLabel, 0, Qt::AlignLeft);
    form->addSpacing(8);
    m_user = new SignInField(QStringLiteral("usernameInput"), QString(), m_formFace);
    m_texts.accessibleName(m_user->edit(), ORV_TR_NOOP("Username"));
    m_user->edit()->setPlaceholderText(QStringLiteral("first.last"));
    m_user->setSuffixText(QStringLiteral("@…"));
    CorporateUser::inputFormatters(m_user->edit());
    form->addWidget(m_user);
    form->addSpacing(18);

    auto *passwordLabel = SignIn::fieldLabel(QString(), m_formFace);
    m_texts.label(passwordLabel, ORV_TR_NOOP("Password"));
    form->addWidget(passwordLabel, 0, Qt::AlignLeft);
    form->addSpacing(8);
    m_password = new SignInField(QStringLiteral("passwordInput"), QString(), m_formFace);
    m_texts.accessibleName(m_password->edit(), ORV_TR_NOOP("Password"));
    m_texts.placeholder(m_password->edit(), ORV_TR_NOOP("Enter your password"));
    m_password->setHidden(true);
    form->addWidget(m_password);
    form->addSpacing(28);

    connect(m_user->edit(), &QLineEdit::returnPressed, this, [this] { m_password->edit()->setFocus(); });
    // Enter bypasses the login button, so the button's own busy state does not cover it. submit()
    // makes the same check for its other callers.
    connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            submit();
    });

    m_loginButton = new SignInButton(QString(), QStringLiteral("loginButton"),
                                    SignInButton::Kind::primary, m_formFace);
    m_texts.bind([this] { m_loginButton->setLabel(L10n::tr("Login")); });
    connect(m_loginButton, &QPushButton::clicked, this, &LoginScreen::submit);
    form->addWidget(m_loginButton);
    form->addSpacing(12);
    m_requestAccess = loginTextButton(QString(), QStringLiteral("requestAccessLink"), m_formFace);
    m_texts.button(m_requestAccess, ORV_TR_NOOP("No account yet? Request access"));
    connect(m_requestAccess, &QPushButton::clicked, this,
            [this] { m_navigator->go(QStringLiteral("/request-access")); });
    form->addWidget(m_requestAccess, 0, Qt::AlignHCenter);

    m_biometricBox = new QWidget(m_formFace);
    m_biometricBox->setObjectName(QStringLiteral("biometricBox"));
    auto *bio = new QVBoxLayout(m_biometricBox);
    // The 24 pixel gap above the button belongs to the box itself, so it disappears together with
    // the box when biometrics are not on offer.
    bio->setContentsMargins(0, 24, 0, 0);
    bio->setSpacing(8);
    m_biometricButton = new QPushButton(QStringLiteral("fingerprint"), m_biometricBox);
    m_biometricButton->setObjectName(QStringLiteral("biometricButton"));
    m_texts.accessibleName(m_biometricButton, ORV_TR_NOOP("Use biometrics"));
    m_biometricButton->setFixedSize(60, 60);
    m_biometricButton->setCursor(Qt::PointingHandCursor);
    m_biometricButton->setStyleSheet(QStringLiteral(
        "QPushButton { font-family: 'Material Icons'; font-size: 30px; color: #FAFAFA;"
        " background: #18181B; border: 1px solid #3F3F46; border-radius: 30px; }"
        " QPushButton:hover { border-color: #FF6A13; color: #FF6A13; }"));
    bio->addWidget(m_biometricButton, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(m_biometricBox);
    m_texts.label(caption, ORV_TR_NOOP("Use biometrics"));
    caption->setObjectName(QStringLiteral("biometricCaption"));
    caption->setProperty("role", QStringLiteral("note"));
    bio->addWidget(caption, 0, Qt::AlignHCenter);
    // startBiometricSignIn() does not look at m_busy itself, so the check is made here to keep a
    // click from starting a second attempt beside a running one.
    connect(m_biometricButton, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            startBiometricSignIn(false);
    });
    form->addWidget(m_biometricBox);
    // Hidden until open() has learned that biometrics are both available and enabled;
    // refreshBiometricButton() decides from then on.
    m_biometricBox->hide();

    // --- the pending-approval panel
    m_pendingFace = new QWidget(page->columnWidget());
    m_pendingFace->setObjectName(QStringLiteral("pendingPanel"));
    auto *pending = new QVBoxLayout(m_pendingFace);
    pending->setContentsMargins(0, 0, 0, 0);
    pending->setSpacing(0);
    pending->addWidget(new SignInMark(40, m_pendingFace));
    pending->addSpacing(28);
    auto *pendingEyebrow = SignIn::eyebrow(QString(), m_pendingFace);
    m_texts.bind([pendingEyebrow] { SignIn::setEyebrowText(pendingEyebrow, L10n::tr("Pending Approval")); });
    pending->addWidget(pendingEyebrow);
    pending->addSpacing(14);
    // The title and the text below it are not bound to m_texts because their wording depends on
    // whether the account was just created. setPendingView() fills them before the panel is shown,
    // and retranslate() calls it again for a new language.
    m_pendingTitle = SignIn::title(QString(), m_pendingFace);
    m_pendingTitle->setObjectName(QStringLiteral("pendingTitle"));
    pending->addWidget(m_pendingTitle);
    pending->addSpacing(10);
    m_pendingText = SignIn::subtitle(QString(), m_pendingFace);
    m_pendingText->setObjectName(QStringLiteral("pendingText"));
    pending->addWidget(m_pendingText);
    pending->addSpacing(32);
    // Kept only as a local here. setPendingView() finds it again by its object name to give it the
    // keyboard, so the name must stay the same in both places.
    auto *back = new SignInButton(QString(), QStringLiteral("backToLoginButton"),
                                  SignInButton::Kind::outlined, m_pendingFace);
    m_texts.bind([back] { back->setLabel(L10n::tr("Back to Login")); });
    // Passes the current m_accountCreated back, so the wording of the panel being left does not
    // change on the way out.
    connect(back, &QPushButton::clicked, this, [this] { setPendingView(false, m_accountCreated); });
    pending->addWidget(back);
    m_pendingFace->hide();

    page->column()->addWidget(m_formFace);
    page->column()->addWidget(m_pendingFace);

    // The selector is a direct child of the screen and in no layout: resizeEvent() places it in
    // the corner, and raise() keeps it above the brand panel and the form. It stays usable during
    // an attempt, since setBusy() does not disable it.
    m_language = new LanguageSelector(true, this);
    m_language->setObjectName(QStringLiteral("languageSelector"));
    m_language->raise();
}

// The breakpoint itself counts as wide: 980 pixels gives two columns and 979 gives one.
bool LoginScreen::isWide() const
{
    return width() >= kWideBreakpoint;
}

// Runs once from the constructor, when the real size is not yet known, and again on each resize.
// It therefore has to set every property in both directions, so that going from wide to narrow and
// back leaves nothing behind.
void LoginScreen::applyLayout()
{
    const bool wide = isWide();
    m_brandPanel->setVisible(wide);
    m_divider->setVisible(wide);
    if (wide)
        m_formSide->setFixedWidth(520);
    else {
        // setFixedWidth() in the wide case sets both the minimum and the maximum to 520. Both have
        // to be released here, or the narrow page would stay 520 pixels wide.
        m_formSide->setMinimumWidth(0);
        m_formSide->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const Qt::Alignment text = wide ? Qt::AlignLeft : Qt::AlignHCenter;
    for (QLabel *label : {m_title, m_subtitle, m_pendingTitle, m_pendingText})
        label->setAlignment(text | Qt::AlignVCenter);
    const Qt::Alignment item = wide ? Qt::AlignLeft : Qt::AlignHCenter;
    for (QWidget *face : {m_formFace, m_pendingFace}) {
        auto *layout = static_cast<QVBoxLayout *>(face->layout());
        for (int i = 0; i < layout->count(); ++i) {
            // Spacings are layout items too and have no widget, so widget() returns null for them.
            // Only marks and eyebrows are moved; fields and buttons keep the alignment they were
            // added with.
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
    const QSize hint = m_language->sizeHint();
    // Places the selector 24 pixels from the right edge and 20 from the top: on a 1000 pixel page
    // with a hint 120 wide, x is 856. The size is set as well, because no layout does it.
    m_language->setGeometry(width() - hint.width() - 24, 20, hint.width(), hint.height());
    m_language->raise();
}

// Both sign-in coroutines switch this on before their first wait and off at their end if the page
// still exists. While it is on, the inputs, the access link and the biometric button are disabled.
void LoginScreen::setBusy(bool busy)
{
    // Read before the form is disabled: Qt then hands the keyboard on to the language
    // selector, and the face shown at the end of the attempt must still know it was here.
    if (busy && !m_busy) {
        QWidget *focus = QApplication::focusWidget();
        // Recorded only on the change from idle to busy; by the time of a second call the focus
        // would already have moved off the disabled inputs.
        m_keyboardInForm = focus && m_formFace->isAncestorOf(focus);
    }
    m_busy = busy;
    m_loginButton->setBusy(busy);
    m_requestAccess->setEnabled(!busy);
    m_user->edit()->setEnabled(!busy);
    m_password->edit()->setEnabled(!busy);
    m_biometricButton->setEnabled(!busy);
}

// Swaps the form and the pending panel, and also rewrites the panel's texts, so retranslate() can
// call it with the same state just to change the language.
void LoginScreen::setPendingView(bool on, bool accountCreated)
{
    m_pendingView = on;
    m_accountCreated = accountCreated;
    m_pendingTitle->setText(accountCreated ? L10n::tr("Account Created!") : L10n::tr("Pending Approval"));
    m_pendingTitle->setAccessibleName(m_pendingTitle->text());
    m_pendingText->setText(
        accountCreated ? L10n::tr("Your account has been created successfully. An administrator will review and approve your access shortly.")
                       : L10n::tr("Your account is still waiting for approval. Please contact your administrator."));
    m_pendingText->setAccessibleName(m_pendingText->text());
    // The keyboard goes with the face it was on: the control it pressed is hidden now,
    // and Qt would hand it to the language selector at the top.
    QWidget *focus = QApplication::focusWidget();
    // The keyboard follows when nothing has it, when it is on either face, or when the running
    // attempt began in the form. The last case needs m_busy still to be true, so callers must show
    // the panel before they call setBusy(false). If the user's focus is elsewhere and no such
    // attempt is running, it is left alone.
    const bool follow = !focus || m_formFace->isAncestorOf(focus) || m_pendingFace->isAncestorOf(focus)
        || (m_busy && m_keyboardInForm);
    m_formFace->setVisible(!on);
    m_pendingFace->setVisible(on);
    // Focus is moved only after the faces have been switched, because a hidden widget cannot take
    // the keyboard at once.
    if (follow && isVisible()) {
        QWidget *next = on ? static_cast<QWidget *>(m_pendingFace->findChild<SignInButton *>(QStringLiteral("backToLoginButton")))
                           : m_user->edit();
        if (next)
            next->setFocus(Qt::OtherFocusReason);
    }
}

// Both inputs are checked on each call, so the user sees both problems together. An empty password
// gets its own message, seven characters is too short and eight passes. A password without a
// problem hands over an empty optional in place of an earlier message.
bool LoginScreen::validateForm()
{
    const auto userError = CorporateUser::validate(m_user->edit()->text());
    const QString password = m_password->edit()->text();
    std::optional<QString> passwordError;
    if (password.isEmpty())
        passwordError = L10n::tr("Password is required");
    else if (password.size() < 8)
        passwordError = L10n::tr("Password must be at least 8 characters");
    m_user->setError(userError);
    m_password->setError(passwordError);
    return !userError && !passwordError;
}

void LoginScreen::retranslate()
{
    m_texts.retranslate();
    // MarkPanel has no Q_OBJECT macro, so qobject_cast cannot be used to reach it and dynamic_cast
    // is needed.
    if (auto *brand = dynamic_cast<MarkPanel *>(m_brandPanel))
        brand->retranslate();
    // Only a panel that is showing needs this; a hidden one gets fresh texts the next time it is
    // opened.
    if (m_pendingView)
        setPendingView(true, m_accountCreated);
    // Messages already shown follow the language too; nothing new appears.
    if (m_user->error() || m_password->error())
        validateForm();
}

void LoginScreen::refreshBiometricButton()
{
    // Both flags must hold: a device that can do biometrics shows no button until the user has
    // turned the feature on.
    const bool on = m_biometricAvailable && m_biometricEnabled;
    // The button itself is hidden too, so it reads as hidden wherever it is asked.
    m_biometricButton->setVisible(on);
    m_biometricBox->setVisible(on);
}

// The failure's wording decides the route. A text with "pending approval" opens the panel, and
// "Account created" in the same text selects the new-account wording. The match is case-sensitive,
// so a change to either phrase where it is produced must be made here too.
void LoginScreen::handleFailureText(const QString &text)
{
    if (text.contains(QLatin1String("pending approval")))
        setPendingView(true, text.contains(QLatin1String("Account created")));
    else
        ToastNotification::show(this, text, ToastType::error);
}

// The forced password change comes before the role's home, so such a user is not sent into the app
// first. A null provider or a missing user falls through to the home for an empty role.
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

// Static and given its own pointers, so it needs no living page. A null navigator makes it do
// nothing.
void LoginScreen::goToDestination(Navigator *navigator, const AuthProvider *auth)
{
    if (!navigator)
        return;
    // The session's change has usually moved the router on already: going there again
    // would build the page a second time and send its first requests twice.
    const QString destination = destinationFor(auth);
    // Compares parsed locations rather than raw strings, and navigates only when they differ.
    if (Location::parse(navigator->currentLocation()) != Location::parse(destination))
        navigator->go(destination);
}

// Learns whether biometrics can be used, shows or hides the button, and may start the automatic
// prompt. A failed check is swallowed and leaves its flag false, so the page simply opens with the
// password form alone.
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
    // The page can be destroyed during either wait above, and no member may be touched after that.
    if (!self)
        co_return;
    m_biometricAvailable = available;
    m_biometricEnabled = enabled;
    refreshBiometricButton();
    if (available && enabled && !m_autoPromptTried) {
        m_autoPromptTried = true;
        // The suppression is consumed only here, when a prompt would otherwise start, so it is not
        // used up on a page where biometrics are off.
        if (!bio.consumeAutoPromptSuppression())
            startBiometricSignIn(true);
    }
    // Set before the signal, so a slot that asks hasOpened() gets true. The prompt started above
    // runs detached, so this does not wait for the user's fingerprint.
    m_opened = true;
    Q_EMIT opened();
}

void LoginScreen::submit()
{
    if (m_busy)
        return;
    AppStart::runDetached(passwordSignIn());
}

void LoginScreen::startBiometricSignIn(bool automatic)
{
    AppStart::runDetached(biometricSignIn(automatic));
}

// Validates, logs in, deals with the biometric offer and then navigates. The page stays busy
// throughout, including while the offer is open, so a second attempt cannot be started from the
// form.
QCoro::Task<void> LoginScreen::passwordSignIn()
{
    if (!validateForm())
        co_return;
    // What the user typed is what is sent: the password is never trimmed.
    const QString password = m_password->edit()->text();

    QPointer<LoginScreen> self(this);
    // The pointers and the typed values are copied into locals because the coroutine carries on
    // after the page may be gone, when its members can no longer be read.
    QPointer<QWidget> window(this->window());
    AuthProvider *auth = m_auth;
    Navigator *navigator = m_navigator;
    setBusy(true);
    const QString userName = m_user->edit()->text().trimmed();
    std::exception_ptr failure;
    try {
        co_await auth->login(userName, password);
        auto &bio = BiometricService::instance();
        // The router may take the page away as soon as the session changes; the offer
        // lives on the window so it can still be answered.
        if (auth->currentUser() && !auth->currentUser()->mustChangePassword()) {
            // The offer is skipped for a user who must change the password, since the one just
            // typed is about to be replaced.
            const bool available = co_await bio.isAvailable();
            if (available) {
                const bool enabled = co_await bio.isEnabled();
                if (enabled) {
                    // Already enabled: the pair that has just been accepted is handed over again
                    // without asking.
                    co_await bio.enable(userName, password);
                } else if (window) {
                    // Starts as a no, so closing the dialog in any way other than Enable leaves
                    // biometrics off.
                    auto answer = std::make_shared<bool>(false);
                    // The page is the dialog's context while it exists, otherwise the window is.
                    // The branch above has made sure that the window is still there.
                    auto *dialog = new BiometricOfferDialog(self ? static_cast<QWidget *>(self) : window.data(), answer);
                    dialog->open();
                    auto closed = OverlayEnd(static_cast<OverlayDialog *>(dialog));
                    co_await std::move(closed);
                    if (*answer)
                        co_await bio.enable(userName, password);
                }
            }
        }
        // If the page went away in the meantime, the router has already left it and there is
        // nothing more to navigate.
        if (!self)
            co_return;
        goToDestination(navigator, auth);
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested again because goToDestination() can itself cause the page to be removed.
    if (!self)
        co_return;
    // Must run before setBusy(false): setPendingView() relies on m_busy and m_keyboardInForm to
    // know that the keyboard was in the form when the attempt began.
    if (failure)
        handleFailureText(SignIn::failureText(failure));
    setBusy(false);
}

// After the device has recognised the user, it first tries to restore the session from the stored
// cookie and falls back to the saved user and password. The automatic flag only silences messages
// the user did not ask for; the sign-in itself is the same.
QCoro::Task<void> LoginScreen::biometricSignIn(bool automatic)
{
    auto &bio = BiometricService::instance();
    // Leaves before setBusy(true), so a second call does not clear the busy state that belongs to
    // the attempt already running.
    if (bio.isAuthenticating())
        co_return;
    QPointer<LoginScreen> self(this);
    AuthProvider *auth = m_auth;
    Navigator *navigator = m_navigator;
    setBusy(true);

    bool expired = false;
    try {
        const BiometricOutcome outcome = co_await bio.authenticate();
        switch (outcome) {
        case BiometricOutcome::success: {
            if (!self)
                co_return;
            bool restored = false;
            // A missing cookie, an empty one and a failed restore all leave restored false and
            // lead on to the saved credentials. The failure is not reported, because the second
            // way may still succeed.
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
                    // With nothing saved there is nothing to sign in with, so this is treated like
                    // a refused password.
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
                        // Lower-cased first, so that "Invalid credentials" matches "invalid". Only
                        // a refusal may turn the feature off; a text such as "Connection timed
                        // out" matches none of the words.
                        const QString text = SignIn::failureText(std::current_exception()).toLower();
                        const bool refused = text.contains(QLatin1String("invalid"))
                            || text.contains(QLatin1String("incorrect"))
                            || text.contains(QLatin1String("credential"))
                            || text.contains(QLatin1String("401"));
                        // Any other failure goes on to the outer handler, which reports it and
                        // leaves biometric sign-in enabled for another try.
                        if (!refused)
                            throw;
                        // Only noted here, because C++ does not allow co_await inside a catch
                        // handler; disable() is awaited further down.
                        expired = true;
                    }
                }
            }
            if (expired) {
                // The saved sign-in is gone or refused: the feature is off from here on.
                co_await bio.disable();
                if (self) {
                    m_biometricEnabled = false;
                    refreshBiometricButton();
                    ToastNotification::show(this, L10n::tr("Saved sign-in expired. Enter your password once more."),
                                      ToastType::info);
                }
                break;
            }
            if (self)
                goToDestination(navigator, auth);
            break;
        }
        // Neither case gets a message: the user closed the prompt, or another one is already
        // running.
        case BiometricOutcome::cancelled:
        case BiometricOutcome::inProgress:
            break;
        case BiometricOutcome::unavailable:
            // A prompt that opened by itself stays quiet here; someone who pressed the button is
            // told why nothing happened.
            if (!automatic && self)
                ToastNotification::show(this, L10n::tr("No biometrics enrolled on this device."), ToastType::info);
            break;
        case BiometricOutcome::lockedOut:
            // Shown even for the automatic prompt, because the user has to know that only the
            // password will work now.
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
    // Each outcome that breaks out of the switch and each caught failure arrives here, so the form
    // is usable again unless the page has gone.
    if (self)
        setBusy(false);
}

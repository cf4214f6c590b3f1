/*
 * Shows the invitations held by the service and lets the user filter them, reload them, copy a
 * link or make a new one. loadInvitations fetches the whole list into m_invitations; filter,
 * clock, language and theme changes then work on that copy through rebuild, which picks one of
 * four stacked pages (loading, error, empty, list) from m_loading, m_error and the filtered list.
 * The cards are thrown away and made anew whenever rebuild reaches the list, so nothing may keep
 * pointers to them. Creation runs from the dialog's result to createInvitation, which ends in a
 * reload. Both service coroutines test a QPointer before touching the screen again after a wait.
 */
#include "screens/badges/invitations_screen.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"

#include "app_start.h"

#include "config/api_config.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/create_check.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/toast_notification.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace InvitationRules;
using Palette::colour;

namespace {

// Width in pixels below which the header button takes its short text: 767 gives "New", 768 the
// full label.
constexpr int kNarrow = 768;

// Tokens, addresses and names come from outside, so the format is fixed to plain text: by default
// QLabel guesses, and would read a name holding "<b>" as markup.
QLabel *plainInvitationLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    return l;
}

// Shared by the constructor and applyTheme, so the title looks the same whether the theme was set
// before or after the screen opened.
QString titleStyle(bool dark)
{
    return QStringLiteral("font-size:22px;font-weight:700;color:%1;").arg(dark ? "#FFFFFF" : "#111827");
}

} // namespace

// Opens itself at the end of its constructor and reports once through the finished signal. The
// result is a string for "Create" or Enter, possibly empty, and an invalid QVariant for "Cancel";
// the caller must tell these two apart with isValid, not by testing for an empty text.
class CreateInvitationDialog : public ModalOverlay
{
public:
    explicit CreateInvitationDialog(QWidget *host)
        : ModalOverlay(host, 0.5, true)
    {
        setObjectName(QStringLiteral("createInvitationDialog"));
        setAccessibleName(L10n::tr("Create Invitation"));
        const bool dark = Palette::isDarkTheme(host);
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("createInvitationCard"));
        // The id selector keeps background and radius on the card itself, while the bare QLabel
        // rule is meant to reach the labels inside it.
        card->setStyleSheet(QStringLiteral("#createInvitationCard{background:%1;border-radius:16px;}"
                                           "QLabel{color:%2;}")
                                .arg(dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                                     dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#111111")));
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(24, 22, 24, 18);
        auto *title = new QLabel(L10n::tr("Create Invitation"), card);
        title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
        col->addWidget(title);
        col->addSpacing(12);
        col->addWidget(new QLabel(L10n::tr("Email (optional)"), card));
        m_email = new QLineEdit(card);
        m_email->setObjectName(QStringLiteral("createInvitationEmail"));
        m_email->setAccessibleName(L10n::tr("Email (optional)"));
        m_email->setPlaceholderText(QStringLiteral("guest@company.com"));
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        col->addWidget(m_email);
        auto *note = new QLabel(L10n::tr("Expires in 7 days"), card);
        // A widget's own style sheet wins over an inherited one, so the note is muted in spite of
        // the card's QLabel colour.
        note->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(dark ? "#A1A1AA" : "#6B7280"));
        col->addWidget(note);
        col->addSpacing(14);
        auto *row = new QHBoxLayout;
        row->addStretch();
        auto *cancel = new QPushButton(L10n::tr("Cancel"), card);
        cancel->setObjectName(QStringLiteral("createInvitationCancel"));
        cancel->setAccessibleName(cancel->text());
        cancel->setFlat(true);
        auto *create = new QPushButton(L10n::tr("Create"), card);
        create->setObjectName(QStringLiteral("createInvitationCreate"));
        create->setAccessibleName(create->text());
        create->setDefault(true);
        row->addWidget(cancel);
        row->addWidget(create);
        col->addLayout(row);
        setCard(card);
        connect(cancel, &QPushButton::clicked, this, [this] { closeWith(); });
        connect(create, &QPushButton::clicked, this, [this] { closeWith(m_email->text()); });
        // Enter closes with the same value as the button, so the caller handles one kind of
        // result.
        connect(m_email, &QLineEdit::returnPressed, this, [this] { closeWith(m_email->text()); });
        open();
        m_email->setFocus();
    }

protected:
    // Centres the card, at most 420 wide and with 16 pixels free on either side of a narrow host.
    // For an area of 400 x 600 and a card asking for a height of 260: the width is min(420, 368) =
    // 368, x is 16 and y is 170. Until a card is set, 240 stands in for its height.
    QRect cardGeometry(const QSize &area) const override
    {
        const int w = std::min(420, area.width() - 32);
        const int h = card() ? card()->sizeHint().height() : 240;
        return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
    }

private:
    QLineEdit *m_email = nullptr;
};

// Builds the lasting parts once: header, filter chips and the stack of pages. Their translated
// texts are left blank and filled by the retranslate call near the end, so a widget that
// retranslate touches has to be created before that call.
InvitationsScreen::InvitationsScreen(QWidget *parent)
    : QWidget(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("invitationsScreen"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 12);
    col->setSpacing(14);

    auto *header = new QHBoxLayout;
    m_title = plainInvitationLabel({}, titleStyle(Palette::isDarkTheme(this)), this);
    m_title->setObjectName(QStringLiteral("invitationsTitle"));
    header->addWidget(m_title, 1);
    m_new = new QPushButton(this);
    m_new->setObjectName(QStringLiteral("newInvitationButton"));
    m_new->setIcon(QIcon(Icon::pixmap(QStringLiteral("add"), 18, Qt::white, 2.0)));
    m_new->setCursor(Qt::PointingHandCursor);
    m_new->setStyleSheet(QStringLiteral("QPushButton{background:#F05E1B;color:white;border:none;border-radius:18px;"
                                        "padding:8px 16px;font-weight:600;}"));
    header->addWidget(m_new);
    col->addLayout(header);

    // The chips sit in their own scroll area, so a narrow window scrolls them sideways instead of
    // forcing the whole screen to be as wide as the row.
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(44);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    chipScroll->viewport()->setAutoFillBackground(false);
    auto *chipRow = new QWidget;
    chipRow->setObjectName(QStringLiteral("invitationChips"));
    // Limited by id to the row: a bare "background:transparent" would be inherited by the chips
    // too.
    chipRow->setStyleSheet(QStringLiteral("#invitationChips{background:transparent;}"));
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    // The index doubles as the Filter value here and in rebuild, so the order of kFilterKeys,
    // kFilterLabels and the Filter enum must stay the same; a reordering in one of them would make
    // a chip select another chip's filter.
    for (int i = 0; i < 4; ++i) {
        auto *chip = new QPushButton(chipRow);
        chip->setObjectName(QStringLiteral("invitationFilter_%1").arg(QString::fromLatin1(kFilterKeys[i])));
        chip->setCheckable(true);
        // One filter at a time: read as radio buttons, not as check boxes.
        KeyboardAccess::setChoiceRole(chip, QAccessible::RadioButton);
        chip->setCursor(Qt::PointingHandCursor);
        // A checkable button has already toggled itself when clicked arrives. setFilter leads to
        // rebuild, which sets the checked state of the chips again, so a click on the chosen chip
        // cannot leave the row with none checked.
        connect(chip, &QPushButton::clicked, this, [this, i] { setFilter(Filter(i)); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch();
    // A filter only narrows the list already loaded, so the arrows choose as they move.
    m_filterFocus = new RovingFocus(chipRow);
    m_filterFocus->setItems(QList<QWidget *>(m_chips.cbegin(), m_chips.cend()));
    m_filterFocus->setChoosesOnMove(true);
    chipScroll->setWidget(chipRow);
    col->addWidget(chipScroll);

    m_body = new QStackedWidget(this);
    col->addWidget(m_body, 1);
    // Must stay the first page added: rebuild reaches it by index 0, the other pages by pointer.
    auto *loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new Spinner(QColor(0xFFF05E1B), loading, 28), 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    m_errorPage = new QWidget;
    auto *ecol = new QVBoxLayout(m_errorPage);
    ecol->addStretch();
    ecol->addWidget(Icon::label(QStringLiteral("error_outline"), 48, QColor(0xFFF44336), m_errorPage), 0,
                    Qt::AlignHCenter);
    // Starts empty; rebuild writes m_error into it just before the page is shown. It wraps because
    // the message can be of any length.
    m_errorLabel = plainInvitationLabel({}, QStringLiteral("color:#F44336;font-size:14px;"), m_errorPage);
    m_errorLabel->setObjectName(QStringLiteral("invitationsError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignHCenter);
    ecol->addWidget(m_errorLabel);
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(QStringLiteral("invitationsRetry"));
    ecol->addWidget(m_retry, 0, Qt::AlignHCenter);
    ecol->addStretch();
    m_body->addWidget(m_errorPage);

    m_emptyPage = new QWidget;
    auto *mcol = new QVBoxLayout(m_emptyPage);
    mcol->addStretch();
    mcol->addWidget(Icon::label(QStringLiteral("link_off"), 48, QColor(0xFF9E9E9E), m_emptyPage), 0, Qt::AlignHCenter);
    m_emptyLabel = plainInvitationLabel({}, QStringLiteral("color:#9E9E9E;font-size:15px;"), m_emptyPage);
    m_emptyLabel->setObjectName(QStringLiteral("invitationsEmpty"));
    mcol->addWidget(m_emptyLabel, 0, Qt::AlignHCenter);
    mcol->addStretch();
    m_body->addWidget(m_emptyPage);

    // This page is the scroll area itself and has no content until rebuild first finds something
    // to list, which is why applyTheme tests widget() for null.
    m_listPage = new QScrollArea;
    m_listPage->setObjectName(QStringLiteral("invitationsList"));
    m_listPage->setWidgetResizable(true);
    m_listPage->setFrameShape(QFrame::NoFrame);
    m_listPage->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_listPage->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_listPage);

    // No m_loading test is needed here: the button is on the error page, and rebuild shows that
    // page only once loading has ended.
    connect(m_retry, &QPushButton::clicked, this, [this] { loadInvitations(); });
    // Pull the list (or its empty and error views) down, or press F5, to load it again.
    QScrollBar *bar = m_listPage->verticalScrollBar();
    // A pull counts only with the list at its very top, where scrolling has nothing left to do.
    // The m_loading test keeps a second request from starting beside a running one, since both
    // would write m_invitations and the last answer would win.
    m_pull = new PullToRefresh(this, [bar] { return bar->value() <= bar->minimum(); }, [this] {
        if (!m_loading)
            AppStart::runDetached(loadInvitations());
    });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The key works only while the keyboard is in this screen or one of its children, so F5
    // pressed elsewhere in the window does not reload it.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] {
        if (!m_loading)
            AppStart::runDetached(loadInvitations());
    });
    connect(m_new, &QPushButton::clicked, this, [this] { showCreateDialog(); });
    retranslate();
    // A theme switch only restyles the page: the filter, the list held, the reader's
    // place and the keyboard's stay, and nothing is asked of the service again.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &InvitationsScreen::applyTheme);
    // Comes last because the coroutine starts at once and calls rebuild before its first wait,
    // which needs the chips, their focus helper and the stack in place.
    loadInvitations();
}

// Title and chips are restyled in place, but a card's colours are fixed when it is built, so the
// cards go through rebuild. That destroys the focused control and may move the scroll bar, hence
// the order: read both, rebuild, then put both back.
void InvitationsScreen::applyTheme()
{
    m_title->setStyleSheet(titleStyle(Palette::isDarkTheme(this)));
    // The chips take their colours with their texts.
    retranslate();
    QScrollBar *bar = m_listPage->verticalScrollBar();
    // A plain offset is enough, as the invitations held and the filter do not change here.
    const int place = bar->value();
    // The card the keyboard is in, and the control in it, to be found again after the
    // cards are drawn anew from the invitations held.
    QString focusedToken;
    QString focusedControl;
    // Climbs from the focused control to its card. The loop ends at m_listPage, since a widget is
    // not its own ancestor; with the focus anywhere else the token stays empty and the focus is
    // left alone afterwards.
    for (QWidget *w = QApplication::focusWidget(); w && m_listPage->isAncestorOf(w); w = w->parentWidget()) {
        if (w->objectName() == u"invitationCard") {
            focusedToken = w->property("token").toString();
            focusedControl = QApplication::focusWidget()->objectName();
            break;
        }
    }
    rebuild();
    FormState::scrollBackTo(bar, place);
    if (focusedToken.isEmpty() || !m_listPage->widget())
        return;
    for (QWidget *c : m_listPage->widget()->findChildren<QWidget *>(QStringLiteral("invitationCard"))) {
        if (c->property("token").toString() != focusedToken)
            continue;
        // The control can be missing from the new card: the copy button depends on the time of
        // drawing, and the invitation may have expired since. No other control is given the focus
        // in its place.
        if (auto *control = c->findChild<QWidget *>(focusedControl))
            control->setFocus(Qt::OtherFocusReason);
        break;
    }
}

// The clock must be callable: rebuild may call it right away, and an empty std::function throws
// std::bad_function_call.
void InvitationsScreen::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    rebuild();
}

// Asks nothing of the service. During a load only the chips change, as rebuild then stops at the
// loading page; the new filter reaches the list when the load ends.
void InvitationsScreen::setFilter(Filter filter)
{
    m_filter = filter;
    rebuild();
}

// Worked out afresh with the present time at each call, so it can already leave out or include an
// invitation whose card was drawn before it expired.
QList<Invitation> InvitationsScreen::shown() const
{
    return filtered(m_invitations, m_filter, m_clock());
}

// Goes through the loading page to either a new list or an error text. After a failure
// m_invitations still holds the earlier list, though the error page covers it. loaded is emitted
// in both cases, so a listener has to read errorText to know which it was; it is not emitted if
// the screen is gone by then.
QCoro::Task<void> InvitationsScreen::loadInvitations()
{
    // The coroutine can outlive the screen. After each wait this pointer is tested first, because
    // the members would otherwise be read from a destroyed object.
    QPointer<InvitationsScreen> self(this);
    m_loading = true;
    m_error.clear();
    rebuild();
    try {
        auto request = ApiService::instance().listInvitations();
        QList<Invitation> list = co_await std::move(request);
        if (!self)
            co_return;
        m_invitations = list;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_error = mensagemDeErro(e, ServiceMessage::asItStands);
    }
    // Cleared before rebuild, which would otherwise stop at the loading page and leave the spinner
    // turning.
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

// Sends one creation request and tells the outcome in a toast. A request that ended without a
// clear answer is settled by looking at the service's list; only then is it treated as a success
// or a failure. Passing nullopt creates an invitation with no e-mail address.
QCoro::Task<void> InvitationsScreen::createInvitation(std::optional<QString> email)
{
    QPointer<InvitationsScreen> self(this);
    // Read before the request leaves, because the check below takes it as the time of sending;
    // read afterwards, it could be later than the creation it should find.
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    std::exception_ptr failure;
    try {
        auto request = ApiService::instance().createInvitation(email, ApiService::newRequestId());
        co_await std::move(request);
    } catch (...) {
        // Kept for later instead of being handled here: C++ does not allow co_await inside a catch
        // block, and the check below has to wait for the service.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    std::optional<CreateCheck::CheckFinding> finding;
    if (CreateCheck::uncertain(failure)) {
        // No answer is no proof of failure: the list says whether the invitation was
        // made before anyone makes a second one.
        QJsonObject sent;
        // With no address the key is left out altogether, not set to an empty string.
        if (email)
            sent.insert(QStringLiteral("email"), *email);
        // The lambda captures nothing on purpose to keep: captures of a coroutine lambda live in
        // the lambda object, not in the coroutine frame, and could be gone after the wait.
        auto look = CreateCheck::check(
            []() -> QCoro::Task<QJsonArray> {
                auto listed = ApiService::instance().getInvitations();
                const QJsonObject reply = co_await std::move(listed);
                co_return reply.value(QStringLiteral("invitations")).toArray();
            },
            sent, {{QStringLiteral("email"), QStringLiteral("email")}}, sentAt);
        const CreateCheck::Result found = co_await std::move(look);
        if (!self)
            co_return;
        // Kept for a failure as well, so the toast can say what the look at the list showed
        // instead of repeating the request's error.
        finding = found.finding;
        if (found.finding == CreateCheck::CheckFinding::wasCreated)
            failure = nullptr;
    }
    if (failure) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (!sessionEnd(failure))
            ToastNotification::show(this, finding ? CreateCheck::message(*finding)
                                                 : mensagemDeErro(failure, ServiceMessage::asItStands),
                                    ToastType::error);
        // Leaves without a reload, so the list on show stays as it was.
        co_return;
    }
    // A finding can be present here only as wasCreated, since the others leave the failure set. It
    // then brings its own message in place of the usual one.
    ToastNotification::show(this, finding ? CreateCheck::message(*finding) : L10n::tr("Invitation created successfully!"),
                            ToastType::success);
    // The new invitation is not added by hand: the reload brings it with the token and dates the
    // service gave it. Nothing of the screen is used after this wait, so no further pointer test
    // follows.
    auto reload = loadInvitations();
    co_await std::move(reload);
}

// The try block covers both building the link and handing it over, so an exception from either
// ends in the error toast and not in the caller.
void InvitationsScreen::copyInvitationLink(const Invitation &invitation)
{
    try {
        Share::instance()->copyText(link(ApiConfig::baseUrl(), invitation));
        ToastNotification::show(this, L10n::tr("Invitation link copied to clipboard!"), ToastType::info,
                                std::chrono::milliseconds(2000));
    } catch (const std::exception &e) {
        ToastNotification::show(this, L10n::trArgs("Error copying link: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                ToastType::error);
    }
}

// Places the dialog over the root navigator's overlay host and registers it there; without a
// navigator it falls back to the window and is not registered. The dialog returned is already
// open.
QWidget *InvitationsScreen::showCreateDialog()
{
    RootNavigator *nav = rootNavigatorOf(this);
    auto *dialog = new CreateInvitationDialog(nav ? nav->overlayHost() : window());
    if (nav)
        nav->pushOverlay(dialog);
    QPointer<InvitationsScreen> self(this);
    // An invalid result is a cancel and creates nothing. A valid one creates even if blank: "  "
    // is trimmed to an empty string and becomes nullopt, so no invitation is tied to an address
    // made of spaces.
    connect(dialog, &ModalOverlay::finished, this, [this, self](const QVariant &result) {
        if (!self || !result.isValid())
            return;
        const QString email = result.toString().trimmed();
        createInvitation(email.isEmpty() ? std::nullopt : std::optional<QString>(email));
    });
    return dialog;
}

// Returns a card without a parent; the layout in rebuild takes it over. The time is passed in, so
// that status, copy button and filter judge expiry by the same instant.
QWidget *InvitationsScreen::card(const Invitation &inv, const QDateTime &now)
{
    const bool dark = Palette::isDarkTheme(this);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("invitationCard"));
    // All cards share one object name, so applyTheme uses this property to find the right one
    // after a redraw.
    card->setProperty("token", inv.token());
    card->setStyleSheet(QStringLiteral("#invitationCard{background:%1;border:1px solid %2;border-radius:12px;}")
                            .arg(dark ? "#18181B" : "#FFFFFF", dark ? "#27272A" : "#E5E7EB"));
    const QString muted = dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#6B7280");
    const QString ink = dark ? QStringLiteral("#F4F4F5") : QStringLiteral("#111827");
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);

    auto *top = new QHBoxLayout;
    const QColor status = QColor::fromRgba(statusColor(inv, now));
    // Text in the status colour on a faint fill of the same colour. The fill needs HexArgb: a
    // plain name() drops the alpha and would give a solid block that hides the text.
    auto *badge = plainInvitationLabel(inv.statusAt(now), QStringLiteral("color:%1;background:%2;border-radius:8px;padding:3px 10px;"
                                                          "font-size:12px;font-weight:700;")
                                               .arg(status.name(), colour(status.rgba(), 0.10).name(QColor::HexArgb)),
                        card);
    badge->setObjectName(QStringLiteral("invitationStatus"));
    top->addWidget(badge);
    top->addStretch();
    if (canCopy(inv, now)) {
        auto *copy = new QToolButton(card);
        copy->setObjectName(QStringLiteral("invitationCopy"));
        copy->setToolTip(L10n::tr("Copy Link"));
        copy->setAccessibleName(L10n::tr("Copy Link"));
        copy->setIcon(QIcon(Icon::pixmap(QStringLiteral("content_copy"), 18, QColor(muted), 2.0)));
        copy->setAutoRaise(true);
        // Captures a copy, because inv refers to a list local to rebuild that is long gone when
        // the button is clicked.
        connect(copy, &QToolButton::clicked, this, [this, inv] { copyInvitationLink(inv); });
        top->addWidget(copy);
    }
    col->addLayout(top);

    // Adds one line with an icon and returns its label, so that the caller can name it or give it
    // a tooltip. It captures by reference and may be used only within this call.
    auto iconRow = [&](const QString &icon, const QString &text, const QString &style) {
        auto *row = new QHBoxLayout;
        row->addWidget(Icon::label(icon, 16, QColor(muted), card));
        auto *l = plainInvitationLabel(text, style, card);
        // Without wrapping, a label's minimum is the full width of its text; the lower limit lets
        // a long token be cut instead of widening the card past the page.
        l->setMinimumWidth(40);
        row->addWidget(l, 1);
        col->addLayout(row);
        return l;
    };
    auto *token = iconRow(QStringLiteral("link"), inv.token(),
                          QStringLiteral("font-family:'DejaVu Sans Mono',monospace;font-size:13px;color:%1;").arg(ink));
    token->setObjectName(QStringLiteral("invitationToken"));
    // Gives the whole token when the label is too narrow to show it.
    token->setToolTip(inv.token());
    if (inv.email())
        iconRow(QStringLiteral("email"), *inv.email(), QStringLiteral("font-size:13px;color:%1;").arg(ink));
    auto *rule = new QFrame(card);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background:%1;").arg(dark ? "#27272A" : "#E5E7EB"));
    col->addWidget(rule);

    auto *cols = new QHBoxLayout;
    auto column = [&](const QString &caption, const QDateTime &when) {
        auto *c = new QVBoxLayout;
        c->addWidget(plainInvitationLabel(caption, QStringLiteral("color:%1;font-size:11px;").arg(muted), card));
        c->addWidget(plainInvitationLabel(DateFormat::format(when, QStringLiteral("MMM d, yyyy HH:mm")),
                           QStringLiteral("font-size:13px;font-weight:600;color:%1;").arg(ink), card));
        cols->addLayout(c, 1);
    };
    column(L10n::tr("Created"), inv.createdAt());
    // The second column shows one date or the other: once an invitation is used, the time of use
    // replaces the expiry.
    if (inv.usedAt())
        column(QStringLiteral("Used At"), *inv.usedAt());
    else
        column(L10n::tr("Expires"), inv.expiresAt());
    col->addLayout(cols);
    if (inv.createdBy())
        iconRow(QStringLiteral("person"), L10n::trArgs("Created by %s", {inv.createdBy()->name()}),
                QStringLiteral("color:%1;font-size:12px;").arg(muted));
    return card;
}

// Puts the state on screen in a fixed order of precedence: loading, then error, then empty, then
// the list. An error therefore hides invitations that are still held. The chips are brought in
// line first, before any early return, so they follow the filter on every page.
void InvitationsScreen::rebuild()
{
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(int(m_filter) == i);
    m_filterFocus->setStop(m_chips.value(int(m_filter)));
    if (m_loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (!m_error.isEmpty()) {
        m_errorLabel->setText(m_error);
        m_body->setCurrentWidget(m_errorPage);
        return;
    }
    // Read once for the whole pass; with separate readings an invitation could pass the filter as
    // open and be drawn as expired.
    const QDateTime now = m_clock();
    const QList<Invitation> list = filtered(m_invitations, m_filter, now);
    if (list.isEmpty()) {
        m_body->setCurrentWidget(m_emptyPage);
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("invitationsListBody"));
    content->setStyleSheet(QStringLiteral("#invitationsListBody{background:transparent;}"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(12);
    QList<QList<QWidget *>> actions;
    for (const Invitation &inv : list) {
        QWidget *c = card(inv, now);
        col->addWidget(c);
        QList<QWidget *> row;
        for (const char *name : {"invitationCopy"})
            if (auto *b = c->findChild<QToolButton *>(QLatin1String(name)))
                row << b;
        // Added even when empty, as for a card without a copy button, so that rows and cards keep
        // the same count and order.
        actions << row;
    }
    col->addStretch();
    // The cards' actions are one Tab stop, a card to a row walked by the arrows.
    (new RovingFocus(content))->setRows(actions);
    m_listPage->setWidget(content); // deletes the previous list
    m_body->setCurrentWidget(m_listPage);
}

// The header button's text depends on the width, so it is chosen again at every resize.
void InvitationsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    retranslate();
}

// retranslate covers the lasting widgets only. Captions, status and dates in the cards are written
// when a card is built, so a new language needs the cards rebuilt too.
void InvitationsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        rebuild();
    }
    QWidget::changeEvent(event);
}

// Runs on construction, language change, theme change and each resize, so it must stay repeatable
// and must not start a load. It sets the chips' colours as well as their texts, which is what
// applyTheme relies on.
void InvitationsScreen::retranslate()
{
    setAccessibleName(L10n::tr("Invitations"));
    m_title->setText(L10n::tr("Invitations"));
    // Only the visible text is shortened; the accessible name below stays complete at any width.
    m_new->setText(width() < kNarrow ? QStringLiteral("New") : L10n::tr("New Invitation"));
    m_new->setAccessibleName(L10n::tr("New Invitation"));
    const bool dark = Palette::isDarkTheme(this);
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setText(L10n::tr(QString::fromLatin1(kFilterLabels[i])));
        m_chips[i]->setAccessibleName(m_chips[i]->text());
        m_chips[i]->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid %1;border-radius:16px;padding:6px 14px;background:transparent;"
                           "color:%2;}QPushButton:checked{background:#F05E1B;border-color:#F05E1B;color:white;}")
                .arg(dark ? "#3F3F46" : "#D1D5DB", dark ? "#E4E4E7" : "#111827"));
    }
    m_retry->setText(L10n::tr("Retry"));
    m_retry->setAccessibleName(m_retry->text());
    m_emptyLabel->setText(L10n::tr("No invitations found"));
}

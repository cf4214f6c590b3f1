#include "widgets/tickets/ticket_inbox.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/router/navigator.h"
#include "services/tickets/ticket_chat_rules.h"
#include "services/web_socket_service.h"
#include "utils/error_message.h"
#include "utils/responsive_helper.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/spinner.h"
#include "widgets/tickets/ticket_list_rows.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *kCreatePath = "/app/support/create";
// The list pane is never narrower than this on wide windows: its rows need it.
constexpr int kListMinWidth = 220;

// The narrowest width at which `text` takes at most two lines: one line, or the two
// halves of the line break that leaves the wider one narrowest.
int twoLineWidth(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const auto advance = [&](const QString &part) { return int(std::ceil(metrics.horizontalAdvance(part.trimmed()))); };
    int best = advance(text);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary())
        best = std::min(best, std::max(advance(text.left(at)), advance(text.mid(at))));
    // A pixel for the rounding of the laid-out line.
    return best + 1;
}

QLabel *centredLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TicketInbox::TicketInbox(Mode mode, AuthProvider *auth, TicketChatBuilder chat, QWidget *parent)
    : QWidget(parent), m_mode(mode), m_auth(auth), m_chatBuilder(std::move(chat))
{
    setObjectName(mode == Mode::user ? QStringLiteral("ticketsUserView") : QStringLiteral("ticketsAdminView"));
    m_sessionUser = viewerId();
    build();
    retranslate();
    applyTheme();
    render();
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] {
        applyTheme();
        render();
    });
    connect(&WebSocketService::instance(), &WebSocketService::messageReceived, this,
            &TicketInbox::handleSocketMessage);
    if (!m_sessionUser.isEmpty())
        AppStart::runDetached(WebSocketService::instance().connect(m_sessionUser));
    // The time labels ("5m", "yesterday") move on while the list stays open.
    auto *tick = new QTimer(this);
    tick->setInterval(60'000);
    connect(tick, &QTimer::timeout, this, [this] {
        if (isVisible())
            renderRows();
    });
    tick->start();
}

TicketInbox::~TicketInbox() = default;

QString TicketInbox::viewerId() const
{
    return m_auth && m_auth->currentUser() ? m_auth->currentUser()->id() : QString();
}

std::optional<UserRole> TicketInbox::viewerRole() const
{
    if (m_auth && m_auth->currentUser())
        return m_auth->currentUser()->role();
    return std::nullopt;
}

bool TicketInbox::dark() const
{
    return ThemeProvider::instance().isDark();
}

bool TicketInbox::isNarrow() const
{
    return ResponsiveHelper::isMobile(this);
}

void TicketInbox::build()
{
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_listPane = new QWidget(this);
    m_listPane->setObjectName(QStringLiteral("ticketListPane"));
    m_listPane->setAttribute(Qt::WA_StyledBackground);
    auto *list = new QVBoxLayout(m_listPane);
    // Leaves the pane's right border uncovered by the rows.
    list->setContentsMargins(0, 0, 1, 0);
    list->setSpacing(0);

    m_head = new QWidget(m_listPane);
    auto *head = new QHBoxLayout(m_head);
    m_headLayout = head;
    head->setContentsMargins(16, 16, 16, 8);
    m_title = new QLabel(m_head);
    m_title->setObjectName(QStringLiteral("ticketListTitle"));
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    head->addWidget(m_title, 1);
    m_newButton = new QPushButton(m_head);
    m_newButton->setObjectName(QStringLiteral("newTicketButton"));
    m_newButton->setIcon(QIcon(Icon::pixmap(QStringLiteral("add"), 18, QColor(0xFF9E9E9E))));
    m_newButton->setCursor(Qt::PointingHandCursor);
    connect(m_newButton, &QPushButton::clicked, this, &TicketInbox::openCreate);
    head->addWidget(m_newButton);
    list->addWidget(m_head);

    auto *searchRow = new QWidget(m_listPane);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 4, 16, 8);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("ticketSearchField"));
    m_search->setClearButtonEnabled(true);
    KeyboardAccess::addFieldIcon(m_search, QIcon(Icon::pixmap(QStringLiteral("search"), 18, QColor(0xFF9E9E9E))));
    connect(m_search, &QLineEdit::returnPressed, this, &TicketInbox::startLoad);
    searchLayout->addWidget(m_search);
    list->addWidget(searchRow);

    m_listArea = new QStackedWidget(m_listPane);
    m_listArea->setObjectName(QStringLiteral("ticketListArea"));

    m_loadingPage = new QWidget(m_listArea);
    auto *loading = new QVBoxLayout(m_loadingPage);
    auto *spinner = new Spinner(QColor(0xFF9E9E9E), m_loadingPage, 28);
    spinner->setObjectName(QStringLiteral("ticketListSpinner"));
    loading->addStretch();
    loading->addWidget(spinner, 0, Qt::AlignCenter);
    loading->addStretch();
    m_listArea->addWidget(m_loadingPage);

    m_errorPage = new QWidget(m_listArea);
    auto *error = new QVBoxLayout(m_errorPage);
    error->setContentsMargins(24, 24, 24, 24);
    m_errorIcon = Icon::label(QStringLiteral("error_outline"), 48, QColor(244, 67, 54, 128), m_errorPage);
    m_errorIcon->setAlignment(Qt::AlignCenter);
    m_errorLabel = centredLabel(m_errorPage, "ticketListError");
    m_errorLabel->setAccessibleDescription(QStringLiteral("alert"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: #F44336;"));
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(QStringLiteral("ticketListRetry"));
    m_retry->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 18, QColor(0xFF9E9E9E))));
    m_retry->setFlat(true);
    connect(m_retry, &QPushButton::clicked, this, &TicketInbox::startLoad);
    error->addStretch();
    error->addWidget(m_errorIcon);
    error->addWidget(m_errorLabel);
    error->addWidget(m_retry, 0, Qt::AlignCenter);
    error->addStretch();
    m_retry->setVisible(m_mode == Mode::user);
    if (m_mode == Mode::staff)
        m_errorIcon->hide();
    m_listArea->addWidget(m_errorPage);

    m_emptyPage = new QWidget(m_listArea);
    auto *empty = new QVBoxLayout(m_emptyPage);
    m_emptyIcon = Icon::label(QStringLiteral("chat_bubble_outline"), 48, QColor(0xFF9E9E9E), m_emptyPage);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyLabel = centredLabel(m_emptyPage, "ticketListEmpty");
    m_emptyLabel->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    empty->addStretch();
    empty->addWidget(m_emptyIcon);
    empty->addWidget(m_emptyLabel);
    empty->addStretch();
    m_listArea->addWidget(m_emptyPage);

    m_scroll = new QScrollArea(m_listArea);
    m_scroll->setObjectName(QStringLiteral("ticketListScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsHost->setObjectName(QStringLiteral("ticketRows"));
    KeyboardAccess::setAccessibleRole(m_rowsHost, QAccessible::List);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch();
    m_scroll->setWidget(m_rowsHost);
    m_listArea->addWidget(m_scroll);
    list->addWidget(m_listArea, 1);

    // The requester pulls the list down to reload it; staff reload by searching.
    if (m_mode == Mode::user)
        new PullToRefresh(
            m_listArea, [this] { return m_scroll->verticalScrollBar()->value() == 0; },
            [this] { startLoad(); });

    root->addWidget(m_listPane);

    m_detail = new QStackedWidget(this);
    m_detail->setObjectName(QStringLiteral("ticketDetailPane"));
    m_emptyPanel = new QWidget(m_detail);
    m_emptyPanel->setObjectName(QStringLiteral("ticketEmptyPanel"));
    auto *panel = new QVBoxLayout(m_emptyPanel);
    panel->setSpacing(12);
    m_panelIcon = new QLabel(m_emptyPanel);
    m_panelIcon->setAlignment(Qt::AlignCenter);
    m_panelTitle = centredLabel(m_emptyPanel, "ticketEmptyPanelTitle");
    QFont panelFont = m_panelTitle->font();
    panelFont.setPixelSize(18);
    panelFont.setWeight(QFont::DemiBold);
    m_panelTitle->setFont(panelFont);
    m_panelText = centredLabel(m_emptyPanel, "ticketEmptyPanelText");
    m_panelText->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    m_panelNew = new QPushButton(m_emptyPanel);
    m_panelNew->setObjectName(QStringLiteral("emptyPanelNewTicket"));
    m_panelNew->setIcon(QIcon(Icon::pixmap(QStringLiteral("add"), 18, Qt::white)));
    m_panelNew->setCursor(Qt::PointingHandCursor);
    connect(m_panelNew, &QPushButton::clicked, this, &TicketInbox::openCreate);
    panel->addStretch();
    panel->addWidget(m_panelIcon);
    panel->addWidget(m_panelTitle);
    panel->addWidget(m_panelText);
    panel->addWidget(m_panelNew, 0, Qt::AlignCenter);
    panel->addStretch();
    m_detail->addWidget(m_emptyPanel);

    m_chatHost = new QWidget(m_detail);
    m_chatHost->setObjectName(QStringLiteral("ticketChatHost"));
    m_chatLayout = new QVBoxLayout(m_chatHost);
    m_chatLayout->setContentsMargins(0, 0, 0, 0);
    m_chatLayout->setSpacing(0);
    m_detail->addWidget(m_chatHost);
    // The conversation takes what the list pane leaves: the pane's width already keeps
    // the conversation's room where there is any, and on a window too small for both the
    // conversation gives way rather than being drawn over the list.
    m_detail->setSizePolicy(QSizePolicy::Ignored, m_detail->sizePolicy().verticalPolicy());
    root->addWidget(m_detail, 1);

    m_fab = new QPushButton(this);
    m_fab->setObjectName(QStringLiteral("floatingNewTicketButton"));
    m_fab->setIcon(QIcon(Icon::pixmap(QStringLiteral("add"), 20, Qt::white)));
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setMinimumHeight(48);
    connect(m_fab, &QPushButton::clicked, this, &TicketInbox::openCreate);
    m_fab->hide();
}

void TicketInbox::retranslate()
{
    m_title->setText(L10n::tr("Support Tickets"));
    m_newButton->setText(L10n::tr("New Ticket"));
    m_newButton->setAccessibleName(L10n::tr("New Ticket"));
    m_fab->setText(L10n::tr("New Ticket"));
    m_fab->setAccessibleName(L10n::tr("New Ticket"));
    m_panelNew->setText(L10n::tr("New Ticket"));
    m_panelNew->setAccessibleName(L10n::tr("New Ticket"));
    m_search->setAccessibleName(L10n::tr("Search tickets"));
    m_retry->setText(L10n::tr("Retry"));
    m_retry->setAccessibleName(L10n::tr("Retry"));
    m_rowsHost->setAccessibleName(L10n::tr("Support Tickets"));
    render();
    // The open conversation keeps its typed text and sends; it only sets its texts again.
    if (m_chat) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_chat, &change);
        // Its new texts may need another width beside the list.
        layoutPanes();
    }
}

void TicketInbox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void TicketInbox::applyTheme()
{
    const bool d = dark();
    const QString text = d ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    const QString background = d ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    const QString border = d ? QStringLiteral("rgba(255,255,255,0.12)") : QStringLiteral("rgba(0,0,0,0.12)");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TicketInbox, TicketsUserView, TicketsAdminView { background: %1; }"
                                 "#ticketListPane { background: %1; border-right: 1px solid %3; }"
                                 "#ticketListTitle, #ticketEmptyPanelTitle { color: %2; }"
                                 "#ticketRows, #ticketListScroll, #ticketChatHost, #ticketEmptyPanel { background: %1; }")
                      .arg(background, text, border));
    m_panelIcon->setPixmap(Icon::pixmap(QStringLiteral("support_agent"), 64, QColor(0xFF9E9E9E)));
}

void TicketInbox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        startLoad();
    } else if (m_createOpen) {
        // Back from the create page: whatever it did, the list is read again.
        m_createOpen = false;
        m_focusWrittenTicket = true;
        startLoad();
    }
    render();
}

void TicketInbox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rows are built again only when the width class changes (the selected row is
    // marked on wide windows only); otherwise the panes are only laid out again.
    const bool narrow = isNarrow();
    if (narrow != m_wasNarrow) {
        m_wasNarrow = narrow;
        render();
    } else {
        layoutPanes();
    }
}

void TicketInbox::startLoad()
{
    AppStart::runDetached(_loadTickets());
}

QCoro::Task<void> TicketInbox::_loadTickets()
{
    QPointer<TicketInbox> self(this);
    const QString user = m_sessionUser;
    m_error.reset();
    // The requester's list shows the progress every time; the inbox only while empty.
    m_loading = m_mode == Mode::user || m_tickets.isEmpty();
    render();
    // Only the newest of overlapping loads is taken, with every read heard meanwhile:
    // its reply may have been written before those reads.
    const quint64 mine = ++m_loadsStarted;
    if (m_loadsRunning++ == 0)
        m_readsHeard.clear();
    try {
        auto request = ApiService::instance().getTickets(m_search->text());
        QList<Ticket> tickets = co_await std::move(request);
        if (!self)
            co_return;
        --m_loadsRunning;
        if (viewerId() != user || mine != m_loadsStarted)
            co_return;
        TicketList::ReadTimes known = TicketList::readTimes(m_tickets);
        known.insert(m_readsHeard);
        TicketList::keepReads(tickets, known);
        TicketList::sortTickets(tickets);
        m_tickets = tickets;
        if (m_selected)
            for (const Ticket &t : std::as_const(m_tickets))
                if (t.id() == m_selected->id())
                    m_selected = t;
        m_loading = false;
    } catch (...) {
        if (!self)
            co_return;
        --m_loadsRunning;
        if (viewerId() != user || mine != m_loadsStarted)
            co_return;
        m_loading = false;
        m_error = mensagemDeErro(std::current_exception());
    }
    render();
    if (std::exchange(m_focusWrittenTicket, false) && !m_error)
        focusWrittenTicket();
    Q_EMIT loadFinished();
}

void TicketInbox::focusWrittenTicket()
{
    // The create page took the keyboard with it; one the user has put in this list
    // since, or a layer opened over it, keeps it.
    const auto free = [this] {
        QWidget *focus = QApplication::focusWidget();
        return !(focus && isAncestorOf(focus)) && !FocusKeeper::topLayer(window());
    };
    if (!free())
        return;
    for (const Ticket &t : std::as_const(m_tickets)) {
        if (m_idsBeforeCreate.contains(t.id()))
            continue;
        focusRowWhenShown(t.id(), free, 0);
        return;
    }
}

void TicketInbox::focusRowWhenShown(const QString &ticketId, const std::function<bool()> &free, int turns)
{
    // A row just built is shown once the layout runs, and the list may be built anew
    // meanwhile (a realtime update, the page coming back into view): the row is looked
    // up by its ticket on each turn of the event loop until it is shown, for a few turns.
    constexpr int kTurns = 50;
    QTimer::singleShot(0, this, [this, ticketId, free, turns] {
        if (!free())
            return;
        TicketRow *row = rowFor(ticketId);
        if (row && row->isVisible())
            row->setFocus(Qt::OtherFocusReason);
        else if (turns < kTurns)
            focusRowWhenShown(ticketId, free, turns + 1);
    });
}

QList<TicketList::Row> TicketInbox::rows() const
{
    return m_mode == Mode::user ? TicketList::userRows(m_tickets)
                                : TicketList::adminRows(m_tickets, m_archivedExpanded);
}

TicketRow *TicketInbox::rowFor(const QString &ticketId) const
{
    for (QWidget *w : m_rowWidgets)
        if (auto *row = qobject_cast<TicketRow *>(w); row && row->ticketId() == ticketId)
            return row;
    return nullptr;
}

void TicketInbox::selectTicket(const QString &ticketId)
{
    for (const Ticket &t : std::as_const(m_tickets)) {
        if (t.id() == ticketId) {
            m_selected = t;
            render();
            return;
        }
    }
}

void TicketInbox::clearSelection()
{
    const QString was = m_selected ? m_selected->id() : QString();
    m_selected.reset();
    render();
    if (!isNarrow())
        return;
    // Back on the list, the keyboard is on the conversation it left (the first one when
    // that one is no longer listed).
    QWidget *row = was.isEmpty() ? nullptr : rowFor(was);
    if (!row && !m_rowWidgets.isEmpty())
        row = m_rowWidgets.first();
    if (row)
        row->setFocus(Qt::OtherFocusReason);
}

void TicketInbox::toggleArchived()
{
    m_archivedExpanded = !m_archivedExpanded;
    render();
    if (auto *header = m_rowsHost->findChild<QWidget *>(QStringLiteral("archivedHeader")))
        header->setFocus();
}

void TicketInbox::_onTicketUpdated(const Ticket &ticket)
{
    TicketList::replaceTicket(m_tickets, ticket);
    if (m_selected && m_selected->id() == ticket.id())
        m_selected = ticket;
    render();
}

void TicketInbox::handleSocketMessage(const QJsonObject &message)
{
    if (viewerId() != m_sessionUser || m_sessionUser.isEmpty())
        return;
    if (m_loadsRunning > 0)
        m_readsHeard.insert(TicketList::readsOf(message));
    switch (TicketList::applyEvent(m_tickets, message)) {
    case TicketList::EventEffect::none:
        return;
    case TicketList::EventEffect::reload:
        startLoad();
        return;
    case TicketList::EventEffect::changed:
        if (m_selected)
            for (const Ticket &t : std::as_const(m_tickets))
                if (t.id() == m_selected->id())
                    m_selected = t;
        render();
        return;
    }
}

void TicketInbox::openCreate()
{
    Navigator *nav = NavigationService::instance().context();
    if (!nav)
        return;
    m_createOpen = true;
    m_idsBeforeCreate.clear();
    for (const Ticket &t : std::as_const(m_tickets))
        m_idsBeforeCreate.insert(t.id());
    nav->push(QString::fromLatin1(kCreatePath));
}

void TicketInbox::layoutPanes()
{
    const bool narrow = isNarrow();
    if (narrow) {
        m_listPane->setVisible(!m_selected);
        m_detail->setVisible(m_selected.has_value());
        m_listPane->setMaximumWidth(QWIDGETSIZE_MAX);
        m_listPane->setMinimumWidth(0);
    }
    const bool user = m_mode == Mode::user;
    m_head->setVisible(!narrow && user);
    if (!narrow) {
        m_listPane->setVisible(true);
        m_detail->setVisible(true);
        const int share = std::max(kListMinWidth, int(width() * 0.3));
        // What is left once the conversation beside has the room it needs to show whole.
        const int room = width() - m_detail->minimumSizeHint().width();
        int list = std::max(kListMinWidth, std::min(share, room));
        if (m_head->isVisibleTo(m_listPane)) {
            // The head is never cut: the title takes at most two lines and "New Ticket"
            // stands beside it, or under it when the conversation would lose room (a
            // long translation on a small window).
            m_title->setMinimumWidth(twoLineWidth(m_title->text(), m_title->font()));
            m_headLayout->setDirection(QBoxLayout::LeftToRight);
            m_headLayout->setAlignment(m_newButton, {});
            const int beside = m_head->minimumSizeHint().width() + 1;
            if (std::max(share, beside) <= room) {
                list = std::max(share, beside);
            } else {
                m_headLayout->setDirection(QBoxLayout::TopToBottom);
                m_headLayout->setAlignment(m_newButton, Qt::AlignLeft);
                const int stacked = m_head->minimumSizeHint().width() + 1;
                list = std::max({kListMinWidth, stacked, std::min(share, room)});
            }
        }
        // The archived heading wraps between words only: its widest word, beside the
        // list's scroll bar and the pane's border, fits in the pane (a long Tamil word
        // would otherwise be split across lines).
        list = std::max(list, archivedHeadingMinWidth(this, m_mode == Mode::staff)
                                  + m_scroll->verticalScrollBar()->sizeHint().width() + 1);
        m_listPane->setFixedWidth(list);
    }
    m_fab->setVisible(user && narrow && !m_selected && viewerRole() != UserRole::ADMIN);
    placeFab();
}

void TicketInbox::render()
{
    const bool narrow = isNarrow();
    const bool user = m_mode == Mode::user;
    m_wasNarrow = narrow;
    layoutPanes();
    m_search->setPlaceholderText(narrow && user ? L10n::tr("Search conversations...") : L10n::tr("Search..."));

    // The list area, by precedence.
    if (m_loading)
        m_listArea->setCurrentWidget(m_loadingPage);
    else if (m_error) {
        m_errorLabel->setText(*m_error);
        m_listArea->setCurrentWidget(m_errorPage);
    } else if (m_tickets.isEmpty()) {
        m_emptyLabel->setText(user ? L10n::tr("No conversations yet") : L10n::tr("No tickets yet"));
        m_emptyIcon->setVisible(!user || narrow);
        m_listArea->setCurrentWidget(m_emptyPage);
    } else {
        m_listArea->setCurrentWidget(m_scroll);
    }
    renderRows();
    renderDetail();
    layoutPanes();
}

void TicketInbox::renderRows()
{
    // The rows are updated in place: a redraw (the theme, the language, a realtime
    // update, the time labels moving on) keeps the widgets of the tickets still listed,
    // so the keyboard stays on its row and the list keeps its scroll place. Only rows
    // of tickets no longer listed go, and rows of new ones come.
    const bool d = dark();
    const bool narrow = isNarrow();
    const QString viewer = viewerId();
    const std::optional<UserRole> role = viewerRole();
    const bool staffViewer = role == UserRole::ADMIN || role == UserRole::SUPPORT;
    const QList<TicketList::Row> wanted = m_tickets.isEmpty() ? QList<TicketList::Row>() : rows();

    QHash<QString, QWidget *> kept;
    QWidget *archived = nullptr;
    for (QWidget *w : std::as_const(m_rowWidgets)) {
        if (auto *row = qobject_cast<TicketRow *>(w))
            kept.insert(row->ticketId(), w);
        else
            archived = w;
    }
    QList<QWidget *> next;
    for (const TicketList::Row &r : wanted) {
        QWidget *w = nullptr;
        if (r.archivedMarker) {
            if (m_mode == Mode::user) {
                if (auto *separator = qobject_cast<ArchivedSeparator *>(std::exchange(archived, nullptr))) {
                    separator->restyle(d);
                    w = separator;
                } else {
                    w = new ArchivedSeparator(d, m_rowsHost);
                }
            } else {
                const int count = int(m_tickets.size()) - TicketList::activeCount(m_tickets);
                if (auto *header = qobject_cast<ArchivedHeaderRow *>(std::exchange(archived, nullptr))) {
                    header->setState(count, m_archivedExpanded, d);
                    w = header;
                } else {
                    auto *made = new ArchivedHeaderRow(count, m_archivedExpanded, d, m_rowsHost);
                    connect(made, &QAbstractButton::clicked, this, &TicketInbox::toggleArchived);
                    w = made;
                }
            }
        } else {
            const Ticket &t = m_tickets[r.ticket];
            TicketRow::Look look;
            look.dark = d;
            look.selected = !narrow && m_selected && m_selected->id() == t.id();
            look.avatarSize = m_mode == Mode::user ? 56 : 48;
            look.selectedAlpha = m_mode == Mode::user ? (d ? 0.05 : 0.03) : (d ? 0.10 : 0.05);
            const User &person = (staffViewer || m_mode == Mode::staff || !t.assignedTo()) ? t.createdBy()
                                                                                             : *t.assignedTo();
            if (auto *row = qobject_cast<TicketRow *>(kept.take(t.id()))) {
                row->setTicket(t, person, viewer, look);
                w = row;
            } else {
                auto *made = new TicketRow(t, person, viewer, look, m_rowsHost);
                const QString id = t.id();
                connect(made, &QAbstractButton::clicked, this, [this, id] { selectTicket(id); });
                w = made;
            }
        }
        next << w;
    }

    // What is no longer listed goes. A focused one that hides would hand the keyboard
    // to the next control, which would run down every row to go; the rows' holder keeps
    // it meanwhile.
    QList<QWidget *> gone = kept.values();
    if (archived)
        gone << archived;
    for (QWidget *w : std::as_const(gone)) {
        if (w->hasFocus()) {
            m_rowsHost->setFocus(Qt::OtherFocusReason);
        }
        // Out of the tree at once (a row may be the sender of the click that got here).
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    // The layout follows the list's order; the rows kept only move where it changed.
    for (int i = 0; i < next.size(); ++i) {
        QWidget *w = next[i];
        if (m_rowsLayout->indexOf(w) != i) {
            m_rowsLayout->removeWidget(w);
            m_rowsLayout->insertWidget(i, w);
        }
    }
    m_rowWidgets = next;
    // A screen reader walks the rows in the order of their widgets, not of the layout:
    // a row made for a ticket that came in live is put where it is drawn.
    QList<QWidget *> inTree;
    for (QObject *c : m_rowsHost->children())
        if (next.contains(c))
            inTree << static_cast<QWidget *>(c);
    if (inTree != next)
        for (QWidget *w : std::as_const(next))
            w->raise();

    // A long inbox is one Tab stop: Tab enters on the open conversation (or the row last
    // left) and leaves the list at once; the arrows walk the rows.
    QList<QWidget *> keyed;
    QWidget *stop = nullptr;
    QWidget *focused = nullptr;
    for (QWidget *w : std::as_const(m_rowWidgets)) {
        auto *row = qobject_cast<TicketRow *>(w);
        if (row || qobject_cast<ArchivedHeaderRow *>(w))
            keyed << w;
        if (w->hasFocus())
            focused = w;
        if (row && m_selected && row->ticketId() == m_selected->id())
            stop = w;
    }
    if (!m_rowKeys)
        m_rowKeys = new RovingFocus(m_rowsHost);
    m_rowKeys->setItems(keyed);
    m_rowKeys->setStop(focused ? focused : stop);
}

QWidget *TicketInbox::buildChat(const Ticket &ticket)
{
    const auto &builder = m_chatBuilder;
    if (!builder) {
        auto *empty = new QWidget(m_chatHost);
        empty->setObjectName(QStringLiteral("ticketChatPlaceholder"));
        return empty;
    }
    QPointer<TicketInbox> self(this);
    // Staff change the status from the conversation's header. Its back arrow (shown on
    // narrow windows) leads back to the list.
    TicketChatOptions options;
    options.staffControls = m_mode == Mode::staff && ticketchat::mayChangeStatus(viewerRole());
    options.onBack = [self] {
        if (self)
            self->clearSelection();
    };
    QWidget *chat = builder(
        ticket.id(),
        [self](const Ticket &t) {
            if (self)
                self->_onTicketUpdated(t);
        },
        options);
    if (chat)
        chat->setParent(m_chatHost);
    return chat;
}

void TicketInbox::renderDetail()
{
    if (!m_selected) {
        if (m_chat) {
            m_chat->hide();
            m_chat->deleteLater();
            m_chat.clear();
            m_chatTicketId.clear();
        }
        const bool none = m_tickets.isEmpty();
        const bool user = m_mode == Mode::user;
        if (user && none) {
            m_panelIcon->setPixmap(Icon::pixmap(QStringLiteral("support_agent"), 64, QColor(0xFF9E9E9E)));
            m_panelTitle->setText(L10n::tr("No conversations yet"));
            m_panelText->setText(L10n::tr("Open a ticket and the support team answers here."));
            m_panelText->show();
            m_panelNew->setVisible(viewerRole() != UserRole::ADMIN);
        } else {
            m_panelIcon->setPixmap(Icon::pixmap(QStringLiteral("chat_bubble_outline"), 64, QColor(0xFF9E9E9E)));
            m_panelTitle->setText(user ? L10n::tr("Select a conversation to start chatting")
                                       : L10n::tr("Select a ticket to view conversation"));
            m_panelText->hide();
            m_panelNew->hide();
        }
        m_detail->setCurrentWidget(m_emptyPanel);
        return;
    }
    if (m_chatTicketId != m_selected->id() || !m_chat) {
        if (m_chat) {
            m_chat->hide();
            m_chat->deleteLater();
        }
        m_chat = buildChat(*m_selected);
        m_chatTicketId = m_selected->id();
        if (m_chat)
            m_chatLayout->addWidget(m_chat, 1);
    }
    m_detail->setCurrentWidget(m_chatHost);
}

void TicketInbox::placeFab()
{
    if (!m_fab->isVisible())
        return;
    m_fab->adjustSize();
    const QSize s = m_fab->sizeHint().expandedTo(QSize(140, 48));
    m_fab->setGeometry(width() - s.width() - 20, height() - s.height() - 20, s.width(), s.height());
    m_fab->raise();
}

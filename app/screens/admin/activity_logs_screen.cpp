/*
 * Shows the service's activity log as cards, with filters, a search and paging, in a stack of
 * loading, empty, error and list pages. Filter changes, refreshes and retries go through
 * reloadLater() to _loadLogs(false), while "Load More" goes through _loadMore() to
 * _loadLogs(true). A load writes the records, the total, the error and the loading flags, and
 * render() turns that state into widgets. Theme, width and language changes call render() on the
 * records held, without a request. m_loadSerial lets only the newest load write its result.
 */
#include "screens/admin/activity_logs_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/admin/admin_rules.h"
#include "services/api_service.h"
#include "utils/error_message.h"
#include "utils/service_text.h"
#include "widgets/admin/admin_look.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"
#include "widgets/common/keyboard_access.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace AdminRules;
using namespace AdminLook;

namespace {

QString logFieldStyle(bool dark)
{
    // One arg() call fills the three places in a single pass. The background and text colours
    // occur twice, so the drop-down list of a box matches its field. The sheet is set on the
    // header and reaches the search field and both boxes from there.
    return QStringLiteral("QLineEdit, QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                          " padding: 8px 10px; font-size: 14px; min-height: 22px; }"
                          "QLineEdit:focus, QComboBox:focus { border: 2px solid #F05E1B; }"
                          "QComboBox::drop-down { border: none; width: 26px; }"
                          "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: #F05E1B; }")
        .arg(dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"), ink(dark),
             dark ? QStringLiteral("#3F3F46") : QStringLiteral("#D1D5DB"));
}

QString countStyle(bool dark)
{
    return QStringLiteral("color: %1; font-size: 13px; padding-top: 12px;").arg(muted(dark));
}

} // namespace

// Builds the widgets once and leaves their texts empty; retranslate() fills them in and draws. It
// touches the header, both boxes and the pages of the stack, so it has to come after all of them,
// and the first load comes last because it draws as well.
ActivityLogsScreen::ActivityLogsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("activityLogsScreen"));
    const bool d = dark();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *header = new QWidget(this);
    m_header = header;
    header->setObjectName(QStringLiteral("auditHeader"));
    header->setStyleSheet(logFieldStyle(d));
    m_headerLayout = new QVBoxLayout(header);
    m_headerLayout->setSpacing(0);

    m_clear = new QPushButton(header);
    m_clear->setObjectName(QStringLiteral("clearFiltersButton"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 16, QColor(0xFFF05E1B), 2.0)));
    m_clear->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #F05E1B; border: none; padding: 4px 6px;"
                                          " font-size: 13px; font-weight: 600; }"
                                          "QPushButton:hover:!focus { text-decoration: underline; } QPushButton:focus { outline: none; }"));
    connect(m_clear, &QPushButton::clicked, this, &ActivityLogsScreen::_clearFilters);
    m_headerLayout->addWidget(m_clear, 0, Qt::AlignRight);
    m_headerLayout->addSpacing(4);

    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("auditSearch"));
    // The built-in clear button would only empty the field. The action added below also starts a
    // load, so the list follows the emptied search.
    m_search->setClearButtonEnabled(false);
    m_searchIcon = KeyboardAccess::addFieldIcon(m_search, QIcon(Icon::pixmap(QStringLiteral("search"), 18, QColor(muted(d)), 2.0)));
    auto *clearSearch = m_search->addAction(QIcon(Icon::pixmap(QStringLiteral("clear"), 18, QColor(muted(d)), 2.0)),
                                            QLineEdit::TrailingPosition);
    clearSearch->setObjectName(QStringLiteral("auditSearchClear"));
    clearSearch->setVisible(false);
    connect(clearSearch, &QAction::triggered, this, [this] {
        m_search->clear();
        reloadLater();
    });
    // Typing updates the clear mark and the header but asks nothing of the service. The text is
    // sent on Return, or with whatever load starts next, since _loadLogs() reads the field itself.
    connect(m_search, &QLineEdit::textChanged, this, [this, clearSearch](const QString &text) {
        clearSearch->setVisible(!text.isEmpty());
        renderHeader();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { reloadLater(); });
    m_headerLayout->addWidget(m_search);
    m_headerLayout->addSpacing(16);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_action = new QComboBox(header);
    m_action->setObjectName(QStringLiteral("auditActionFilter"));
    m_resource = new QComboBox(header);
    m_resource->setObjectName(QStringLiteral("auditResourceFilter"));
    for (QComboBox *box : {m_action, m_resource}) {
        box->setCursor(Qt::PointingHandCursor);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Row 0 gets its text in retranslate(). It carries no data, which the handlers below read
        // as "no filter".
        box->addItem(QString());
        filters->addWidget(box, 1);
    }
    // The names follow from row 1 on, as both text and data. setActionFilter() relies on this: it
    // selects the enum value plus one, so the names must stand in enum order, starting at 0.
    for (const auto name : json::WireNames<ActivityAction>::names)
        m_action->addItem(QString(name), QString(name));
    for (const auto name : json::WireNames<ActivityResource>::names)
        m_resource->addItem(QString(name), QString(name));
    // Nothing chosen yet: the boxes show their hints ("Action", "Resource"), and "All
    // Actions" is there to take a filter back.
    m_action->setCurrentIndex(-1);
    m_resource->setCurrentIndex(-1);
    // activated() fires for the user's choice only, not for setCurrentIndex(). Setting a box from
    // code therefore starts no load of its own, and the caller does that once.
    connect(m_action, &QComboBox::activated, this, [this](int index) {
        const QString v = m_action->itemData(index).toString();
        m_actionFilter = v.isEmpty() ? std::nullopt : std::optional<QString>(v);
        reloadLater();
    });
    connect(m_resource, &QComboBox::activated, this, [this](int index) {
        const QString v = m_resource->itemData(index).toString();
        m_resourceFilter = v.isEmpty() ? std::nullopt : std::optional<QString>(v);
        reloadLater();
    });
    m_headerLayout->addLayout(filters);

    m_count = plain({}, countStyle(d), header);
    m_count->setObjectName(QStringLiteral("auditCount"));
    m_headerLayout->addWidget(m_count);
    col->addWidget(header);

    m_body = new QStackedWidget(this);
    col->addWidget(m_body, 1);

    // The pages are made without a parent; addWidget() hands them to the stack, which owns them
    // from then on.
    m_loadingPage = new QWidget;
    auto *lcol = new QVBoxLayout(m_loadingPage);
    auto *spinner = new Spinner(QColor(0xFFF05E1B), m_loadingPage, 32);
    spinner->setObjectName(QStringLiteral("auditSpinner"));
    lcol->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingPage);

    m_emptyPage = new QWidget;
    auto *mcol = new QVBoxLayout(m_emptyPage);
    mcol->addStretch();
    mcol->addWidget(Icon::label(QStringLiteral("history"), 56, QColor(0xFF9CA3AF), m_emptyPage), 0, Qt::AlignHCenter);
    m_emptyText = plain({}, QStringLiteral("color: #9CA3AF; font-size: 15px;"), m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("auditEmpty"));
    mcol->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    mcol->addStretch();
    m_body->addWidget(m_emptyPage);

    const AdminLook::ErrorPage failed = AdminLook::errorPage(QStringLiteral("audit"));
    m_errorPage = failed.page;
    m_errorText = failed.text;
    m_retry = failed.retry;
    connect(m_retry, &QPushButton::clicked, this, [this] { reloadLater(); });
    m_body->addWidget(m_errorPage);

    m_listPage = new QScrollArea;
    m_listPage->setObjectName(QStringLiteral("auditList"));
    // The content takes the width of the viewport, so long descriptions wrap instead of running
    // out sideways.
    m_listPage->setWidgetResizable(true);
    m_listPage->setFrameShape(QFrame::NoFrame);
    m_listPage->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_listPage->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_listPage);
    QScrollBar *bar = m_listPage->verticalScrollBar();
    // The first callback is true only while the list stands at its top; the second loads the first
    // page again.
    m_pull = new PullToRefresh(m_listPage, [bar] { return bar->value() <= bar->minimum(); }, [this] { reloadLater(); });
    // F5 loads the first page again with the filters on screen, as on every other list page.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The key works only while the focus is inside this screen, so it does not compete with an F5
    // shortcut elsewhere in the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { reloadLater(); });

    retranslate();
    // A theme switch only restyles the page: the search, the filters, the pages already
    // loaded and the reader's place stay, and nothing is asked of the service again.
    setProperty("followsTheme", true);
    // The provider lives as long as the process. Naming this screen as the receiver lets Qt drop
    // the connection when the screen is destroyed.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &ActivityLogsScreen::applyTheme);
    reloadLater();
}

// The colours are baked into style strings and icon pixmaps, so each has to be made again. What a
// new header widget takes from the theme must be added both here and in the constructor.
void ActivityLogsScreen::applyTheme()
{
    const bool d = dark();
    m_header->setStyleSheet(logFieldStyle(d));
    m_searchIcon->setIcon(QIcon(Icon::pixmap(QStringLiteral("search"), 18, QColor(muted(d)), 2.0)));
    // The clear mark is not kept in a member; it is found by the object name the constructor gave
    // it, so the two strings must stay equal.
    if (auto *clearSearch = m_search->findChild<QAction *>(QStringLiteral("auditSearchClear")))
        clearSearch->setIcon(QIcon(Icon::pixmap(QStringLiteral("clear"), 18, QColor(muted(d)), 2.0)));
    m_count->setStyleSheet(countStyle(d));
    // The cards are drawn again from the records held, in the new colours.
    render();
}

bool ActivityLogsScreen::dark() const
{
    return Palette::isDarkTheme(this);
}

// The load runs up to its first suspension before this returns, so the page is already redrawn by
// then. Nobody waits for the rest: _loadLogs() itself puts a failure on the page.
void ActivityLogsScreen::reloadLater()
{
    AppStart::runDetached(_loadLogs(false));
}

void ActivityLogsScreen::setActionFilter(std::optional<ActivityAction> action)
{
    // The filter is held as the name sent to the service, the same form the box handlers store.
    m_actionFilter = action ? std::optional<QString>(QString(json::toWire(*action))) : std::nullopt;
    // An enum value of 2 selects row 3, since row 0 is "All Actions". No action selects row 0,
    // whereas _clearFilters() goes back to the hint with -1.
    m_action->setCurrentIndex(action ? int(*action) + 1 : 0);
    reloadLater();
}

void ActivityLogsScreen::setResourceFilter(std::optional<ActivityResource> resource)
{
    m_resourceFilter = resource ? std::optional<QString>(QString(json::toWire(*resource))) : std::nullopt;
    m_resource->setCurrentIndex(resource ? int(*resource) + 1 : 0);
    reloadLater();
}

// Loads one page of records: with append false it replaces those held, with append true it adds to
// them. The state is changed and drawn once before the request and once after the reply.
QCoro::Task<void> ActivityLogsScreen::_loadLogs(bool append)
{
    // The screen can be destroyed during the await, so self is tested before any member is touched
    // again. The serial settles overlapping loads: if load 5 starts while load 4 waits, load 4
    // finds 5 in m_loadSerial and leaves without changing records or flags.
    QPointer<ActivityLogsScreen> self(this);
    const int serial = ++m_loadSerial;
    if (!append) {
        m_loading = true;
        // A next-page load still under way is overtaken by this one and will leave without
        // clearing its flag, so the flag is cleared here.
        m_loadingMore = false;
        m_offset = 0;
    } else {
        m_loadingMore = true;
    }
    m_error.reset();
    // Drawn before the request: with no records held the loading page appears, otherwise the old
    // cards stay on screen until the reply comes.
    render();
    const QString search = m_search->text().trimmed();
    std::optional<QString> failure;
    LogPage page;
    // Arguments are named before the await: a temporary built by a conditional inside a
    // co_await expression is destroyed twice by this compiler.
    const std::optional<QString> searchArg = search.isEmpty() ? std::nullopt : std::optional<QString>(search);
    const int offset = append ? m_offset : 0;
    // A failure is only noted in the catch block, so the check after it drops a stale load's error
    // as well as its records. Reading the reply stands inside the block too, and an exception from
    // it is shown like one from the request.
    try {
        const QJsonObject reply = co_await ApiService::instance().getActivityLogs(
            m_actionFilter, m_resourceFilter, searchArg, offset);
        page = logPageOf(reply);
    } catch (const std::exception &e) {
        failure = mensagemDeErro(e);
    }
    // A later load (a new filter, a refresh) owns the page now.
    if (!self || serial != m_loadSerial)
        co_return;
    // The records and the total survive a failure, though render() puts the error page before
    // them. A retry clears the error, so the old cards show again while it runs. It loads the
    // first page, even when a next page was what failed.
    if (failure) {
        m_error = failure;
    } else {
        if (append) {
            m_logs.append(page.logs);
        } else {
            m_logs = page.logs;
            // Besides the scroll position, this makes render() build the list anew, which is
            // needed because the cards shown belong to the replaced records.
            m_scrollToTop = true;
        }
        m_total = page.total;
    }
    m_loading = false;
    m_loadingMore = false;
    render();
    // Sent after a failure too, but not by a load that a later one has overtaken.
    Q_EMIT loaded();
}

void ActivityLogsScreen::_loadMore()
{
    if (!nextPageDue(int(m_logs.size()), m_total, m_loading, m_loadingMore))
        return;
    // The next page starts after the records held: with 50 of 120 loaded, the request asks from
    // offset 50.
    m_offset = int(m_logs.size());
    AppStart::runDetached(_loadLogs(true));
}

void ActivityLogsScreen::_clearFilters()
{
    m_actionFilter.reset();
    m_resourceFilter.reset();
    m_action->setCurrentIndex(-1);
    m_resource->setCurrentIndex(-1);
    {
        // With its signals blocked the field does not run the textChanged handler, so the clear
        // mark is hidden by hand below. The header is brought up to date by the single reload at
        // the end.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    if (auto *clearSearch = m_search->findChild<QAction *>(QStringLiteral("auditSearchClear")))
        clearSearch->setVisible(false);
    reloadLater();
}

// Gives the button only when the reader could press it, else null. The footer and the button are
// created together in render(), so testing the button first covers the time before any list
// exists. isVisibleTo() asks about the parts within the list, so the answer does not depend on the
// window being shown.
QPushButton *ActivityLogsScreen::loadMoreButton() const
{
    const bool shown = m_loadMoreButton && m_body->currentWidget() == m_listPage && m_footer->isVisibleTo(m_listBody)
        && m_loadMoreButton->isVisibleTo(m_footer);
    return shown ? m_loadMoreButton : nullptr;
}

// Runs on each keystroke as well as from render(), so it only adjusts existing widgets.
void ActivityLogsScreen::renderHeader()
{
    const int side = width() >= kWide ? 24 : 16;
    // The top margin is 20 on a wide screen and 12 on a narrow one.
    m_headerLayout->setContentsMargins(side, side - 4, side, 8);
    m_clear->setVisible(m_actionFilter || m_resourceFilter || !m_search->text().isEmpty());
    // m_loading stands for a first page only, so the count stays visible while a next page loads.
    const bool showCount = !m_loading && !m_logs.isEmpty();
    m_count->setVisible(showCount);
    if (showCount)
        m_count->setText(countLine(int(m_logs.size()), m_total));
}

void ActivityLogsScreen::render()
{
    renderHeader();
    // The order of these tests decides the page. Loading counts only with no records held, so a
    // refresh keeps the cards. The error comes before the empty page, so a failed first load is
    // not shown as a log without entries.
    if (m_loading && m_logs.isEmpty()) {
        m_body->setCurrentWidget(m_loadingPage);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_body->setCurrentWidget(m_errorPage);
        return;
    }
    if (m_logs.isEmpty()) {
        m_body->setCurrentWidget(m_emptyPage);
        return;
    }
    const bool d = dark();
    const int side = width() >= kWide ? 24 : 16;
    // A next page only adds its cards below the ones shown: the list, its "Load More"
    // button and the keyboard's place in it stay. A new first page, another language or
    // another width draws the list anew.
    const bool fresh = !m_listBody || m_scrollToTop || m_redrawList || side != m_listSide || d != m_listDark
        || m_shownCards > m_logs.size();
    // Cleared only once the list is really drawn. The early returns above leave it set, so a
    // language change made while another page is showing still reaches the cards later.
    m_redrawList = false;
    // Focus and scroll position are noted before the old list is taken out, since both are lost
    // with it.
    const QString focusedName = KeyboardAccess::focusedNameWithin(m_listPage);
    const bool focusInList = QApplication::focusWidget() && m_listPage->isAncestorOf(QApplication::focusWidget());
    const int scroll = m_listPage->verticalScrollBar()->value();
    // The record whose card the keyboard is on: a list drawn anew puts it back on that
    // record's card, wherever the record now stands.
    std::optional<ActivityLog> keyboardRecord;
    qsizetype keyboardPlace = -1;
    if (focusInList) {
        // m_cards and m_cardLogs run in parallel: the same index means the same record. The record
        // is copied because m_cardLogs is emptied when the list is built anew.
        for (qsizetype i = 0; i < m_cards.size() && i < m_cardLogs.size(); ++i) {
            if (m_cards.at(i) && m_cards.at(i)->hasFocus()) {
                keyboardRecord = m_cardLogs.at(i);
                keyboardPlace = i;
            }
        }
    }
    if (fresh) {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("auditListBody"));
        content->setStyleSheet(QStringLiteral("#auditListBody { background: transparent; }"));
        m_listColumn = new QVBoxLayout(content);
        m_listColumn->setContentsMargins(side, 8, side, 8);
        m_listColumn->setSpacing(10);
        m_footer = new QWidget(content);
        m_footer->setObjectName(QStringLiteral("auditFooter"));
        auto *frow = new QHBoxLayout(m_footer);
        frow->setContentsMargins(0, 6, 0, 6);
        frow->addStretch();
        m_footerSpinner = new Spinner(QColor(0xFFF05E1B), m_footer, 24);
        m_footerSpinner->setObjectName(QStringLiteral("auditFooterSpinner"));
        frow->addWidget(m_footerSpinner);
        // Translated when built and not touched by retranslate(), so a new language reaches it
        // only through a fresh list.
        auto *more = new QPushButton(L10n::tr("Load More"), m_footer);
        more->setObjectName(QStringLiteral("auditLoadMore"));
        more->setAccessibleName(more->text());
        more->setCursor(Qt::PointingHandCursor);
        more->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: #F05E1B; border: 1px solid #F05E1B;"
                           " border-radius: 10px; padding: 8px 20px; font-weight: 600; }"
                           "QPushButton:hover:!focus { background: rgba(240,94,27,0.12); } QPushButton:focus { outline: none; }"));
        connect(more, &QPushButton::clicked, this, &ActivityLogsScreen::_loadMore);
        frow->addWidget(more);
        frow->addStretch();
        m_listColumn->addWidget(m_footer);
        m_listColumn->addStretch();
        m_cardKeys = new RovingFocus(content);
        // With the lists emptied and the count at zero, the loop further down builds a card for
        // each record held, not just for the added ones.
        m_cards.clear();
        m_cardLogs.clear();
        m_shownCards = 0;
        m_listSide = side;
        m_listDark = d;
        // The old list may hold the button whose click got us here: it goes once that
        // click is over.
        if (QWidget *old = m_listPage->takeWidget())
            old->deleteLater();
        m_listBody = content;
        // setWidget() deletes at once a widget the area still holds, which is why the old list was
        // taken out before this call.
        m_listPage->setWidget(content);
        m_loadMoreButton = more;
    }
    // The cards come before the footer and its closing stretch.
    for (qsizetype i = m_shownCards; i < m_logs.size(); ++i) {
        // With 50 cards shown and 100 records held, only the cards for indexes 50 to 99 are built.
        // Inserting at the record's own index keeps the cards in record order and pushes the
        // footer down.
        QWidget *card = _buildLogCard(m_logs.at(i), d);
        m_listColumn->insertWidget(int(i), card);
        // Shown now rather than on the next pass, so the walk below can hold it.
        card->show();
        m_cards << QPointer<QWidget>(card);
        m_cardLogs << m_logs.at(i);
    }
    m_shownCards = m_logs.size();
    // A next page adds its cards to the walk; the stop stays on the card it was on.
    QList<QWidget *> cards;
    for (const QPointer<QWidget> &card : std::as_const(m_cards))
        cards << card.data();
    m_cardKeys->setItems(cards);
    // A next-page load keeps the button (a click meanwhile is ignored); only a new first
    // page under way puts the spinner in its place.
    const bool more = m_logs.size() < m_total;
    // The button goes: the keyboard steps back to the control before it (the cards)
    // rather than falling out of the page.
    if (m_loadMoreButton->hasFocus() && (!more || m_loading))
        KeyboardAccess::cycleFocus(this, false);
    // The footer goes once as many records are held as the service counts, which leaves nothing
    // more to load.
    m_footer->setVisible(more);
    m_footerSpinner->setVisible(m_loading);
    m_loadMoreButton->setVisible(!m_loading);
    m_body->setCurrentWidget(m_listPage);
    // After a next page the old cards are still in place, so focus and scroll position need no
    // restoring.
    if (!fresh)
        return;
    QWidget *keptCard = nullptr;
    if (keyboardRecord) {
        // The same record nearest to where it stood, else the card now in its place.
        qsizetype best = -1;
        // Equal records can occur more than once, so the nearest wins. If the keyboard was at
        // place 3 and matches now stand at 1 and 4, card 4 is taken. At equal distance the earlier
        // one stays, as the comparison is strict.
        for (qsizetype i = 0; i < m_cardLogs.size(); ++i)
            if (m_cardLogs.at(i) == *keyboardRecord
                && (best < 0 || std::abs(i - keyboardPlace) < std::abs(best - keyboardPlace)))
                best = i;
        // The record is gone: the old place is used, cut to the last card. Place 7 in a list of 5
        // cards becomes 4.
        if (best < 0)
            best = std::min(keyboardPlace, m_cards.size() - 1);
        keptCard = best >= 0 ? m_cards.at(best).data() : nullptr;
    }
    if (keptCard) {
        m_cardKeys->focusItem(keptCard);
    } else if (focusInList) {
        // The focus was on something in the list other than a card, such as the "Load More"
        // button, so its counterpart is sought by the name noted earlier. If the focus is still
        // outside the list after that, it moves on within the screen.
        KeyboardAccess::focusTwin(m_listPage, focusedName);
        if (!m_listPage->isAncestorOf(QApplication::focusWidget()))
            KeyboardAccess::cycleFocus(this, true);
    }
    // The new list is laid out in later passes; the reader's place comes back with it.
    // A new first page starts at the top, unless the keyboard's card is kept: the
    // reader stays where that card is.
    FormState::scrollBackTo(m_listPage->verticalScrollBar(), m_scrollToTop && !keptCard ? 0 : scroll);
    // An empty first page returns before this point and leaves the flag set, so the next list
    // drawn also starts at the top.
    m_scrollToTop = false;
}

// Builds one card from a record and returns it without a parent; inserting it into the list's
// layout gives it one. The colours are fixed for the given theme, so a theme switch needs new
// cards.
QWidget *ActivityLogsScreen::_buildLogCard(const ActivityLog &log, bool d)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("logCard"));
    // The name selector keeps the background and border on the frame itself, and the second rule
    // lets that background show behind the labels.
    card->setStyleSheet(QStringLiteral("#logCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                       "#logCard QLabel { background: transparent; }")
                            .arg(d ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                                 d ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB")));
    // Read, not acted on: the keyboard stops on a card to bring it into view and to
    // hear what it says, with the shared ring round its border.
    KeyboardAccess::setAccessibleRole(card, QAccessible::ListItem);
    KeyboardAccess::setFocusRingShape(card, QMarginsF(), 12);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    const ActionStyle style = actionStyle(log.action());
    const QColor colour = QColor::fromRgba(style.colour);
    auto *chip = new QFrame(card);
    chip->setObjectName(QStringLiteral("actionChip"));
    // The chip's background is the action's own colour at a tenth of its strength, behind text in
    // the full colour.
    chip->setStyleSheet(QStringLiteral("#actionChip { background: %1; border-radius: 8px; }").arg(rgba(colour, 0.10)));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 3, 10, 3);
    chipRow->setSpacing(4);
    chipRow->addWidget(Icon::label(QString::fromLatin1(style.icon), 14, colour, chip));
    auto *actionText = plain(QString(json::toWire(log.action())),
                             QStringLiteral("color: %1; font-size: 11px; font-weight: 700;").arg(colour.name()), chip);
    actionText->setObjectName(QStringLiteral("actionChipText"));
    chipRow->addWidget(actionText);
    top->addWidget(chip);
    // A record without a resource shows a translated "Unknown"; a known one shows its wire name,
    // which is not translated.
    auto *resource = plain(log.resource() ? QString(json::toWire(*log.resource())) : L10n::tr("Unknown"),
                           QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 10px;"
                                          " font-size: 11px; font-weight: 600;")
                               .arg(d ? QStringLiteral("#D4D4D8") : QStringLiteral("#4B5563"),
                                    d ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6")),
                           card);
    resource->setObjectName(QStringLiteral("resourceChip"));
    top->addWidget(resource);
    top->addStretch();
    auto *time = plain(auditTime(log.createdAt()), QStringLiteral("color: %1; font-size: 12px;").arg(muted(d)), card);
    time->setObjectName(QStringLiteral("logTime"));
    top->addWidget(time);
    col->addLayout(top);

    auto *description = plain(log.description(), QStringLiteral("color: %1; font-size: 14px;").arg(ink(d)), card);
    description->setObjectName(QStringLiteral("logDescription"));
    description->setWordWrap(true);
    col->addWidget(description);

    // A record without a user gets no row here, rather than an empty one.
    if (log.user()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(Icon::label(QStringLiteral("person_outline"), 16, QColor(muted(d)), card));
        auto *name = plain(ServiceText::inStoredOrder(log.user()->name()),
                           QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(ink(d)), card);
        name->setObjectName(QStringLiteral("logUserName"));
        row->addWidget(name);
        // The badge needs a string under "activeRole". Missing metadata, a missing key or a value
        // of another type is not a string, and the user's handle is shown instead.
        const QJsonValue role = log.metadata() ? log.metadata()->value(QStringLiteral("activeRole")) : QJsonValue();
        if (role.isString()) {
            const RoleBadge badge = activeRoleBadge(role.toString(), d);
            auto *b = plain(role.toString(), QStringLiteral("color: %1; background: %2; border-radius: 7px; padding: 1px 8px;"
                                                            " font-size: 11px; font-weight: 700;")
                                                 .arg(QColor::fromRgba(badge.text).name(), QColor::fromRgba(badge.background).name()),
                            card);
            b->setObjectName(QStringLiteral("logRoleBadge"));
            row->addWidget(b);
        } else {
            auto *login = plain(QStringLiteral("@") + handleOf(log.user()->email()),
                                QStringLiteral("color: %1; font-size: 13px;").arg(muted(d)), card);
            login->setObjectName(QStringLiteral("logUserLogin"));
            row->addWidget(login);
        }
        row->addStretch();
        col->addLayout(row);
    }
    if (log.ipAddress()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(Icon::label(QStringLiteral("location_on"), 16, QColor(muted(d)), card));
        auto *ip = plain(*log.ipAddress(), QStringLiteral("color: %1; font-size: 12px;").arg(muted(d)), card);
        ip->setObjectName(QStringLiteral("logIpAddress"));
        // The style sheet above sets only colour and size, so the fixed-width family comes from
        // here.
        ip->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        row->addWidget(ip);
        row->addStretch();
        col->addLayout(row);
    }
    // The card is heard by what it shows, in the order it shows it.
    QStringList spoken;
    // findChildren() walks the object tree in the order the children were added, so a new label
    // must be created at the point where it should be heard. Labels that hold only a pixmap have
    // no text and are passed over.
    for (const QLabel *label : card->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            spoken << label->text();
    card->setAccessibleName(spoken.join(QStringLiteral(", ")));
    return card;
}

void ActivityLogsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A property not yet set reads as false, so the first resize to a wide width counts as a
    // change. Later resizes redraw only when they cross kWide, the point where the side margins
    // switch between 16 and 24.
    const bool wasWide = property("wide").toBool();
    const bool wide = width() >= kWide;
    setProperty("wide", wide);
    if (wide != wasWide)
        render();
}

void ActivityLogsScreen::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Sets the texts of the widgets that outlive a redraw; the constructor also uses it to set them
// for the first time. In the boxes only row 0 is translated, as the other rows show wire names.
void ActivityLogsScreen::retranslate()
{
    setAccessibleName(L10n::tr("Activity log"));
    m_clear->setText(L10n::tr("Clear Filters"));
    m_clear->setAccessibleName(m_clear->text());
    m_search->setPlaceholderText(L10n::tr("Search by description..."));
    m_search->setAccessibleName(L10n::tr("Search by description..."));
    m_action->setPlaceholderText(L10n::tr("Action"));
    m_action->setItemText(0, L10n::tr("All Actions"));
    m_action->setAccessibleName(L10n::tr("Action"));
    m_resource->setPlaceholderText(L10n::tr("Resource"));
    m_resource->setItemText(0, L10n::tr("All Resources"));
    m_resource->setAccessibleName(L10n::tr("Resource"));
    m_emptyText->setText(L10n::tr("No activity logs found"));
    m_retry->setText(L10n::tr("Retry"));
    m_retry->setAccessibleName(m_retry->text());
    // The cards and the footer button took their texts when they were built, so the list has to be
    // drawn anew.
    m_redrawList = true;
    render();
}

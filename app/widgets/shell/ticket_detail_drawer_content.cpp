/*
 * Shows one support ticket in a drawer as one of three views: a spinner, an error, or the title
 * above the chat. The first show starts _loadTicket(), whose outcome goes into m_ticket, m_error
 * and m_loading, and rebuild() draws the view those three call for. Once a chat exists, a ticket
 * that arrives, from a load or from the chat's own callback, goes through _onTicketUpdated(),
 * which swaps the header alone. The view, header and chat are held in QPointers, which read null
 * once their widget is gone.
 */
#include "widgets/shell/ticket_detail_drawer_content.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/tickets/ticket_chat_rules.h"
#include "utils/error_message.h"
#include "utils/service_text.h"
#include "utils/url_encoding.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/palette_colors.h"
#include "widgets/notifications/notification_bell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kDetailRed = 0xFFEF4444;

} // namespace

TicketDetailDrawerContent::TicketDetailDrawerContent(QString ticketId, std::function<void()> close,
                                                     ChatBuilder chat, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(ticketId))
    , m_close(std::move(close))
    , m_chatBuilder(std::move(chat))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ticketDrawerContent"));
    setAccessibleName(L10n::tr("Support Ticket"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void TicketDetailDrawerContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        // Set before the load starts, so hiding and showing the drawer again does not start a
        // second one from here.
        m_started = true;
        AppStart::runDetached(_loadTicket());
    }
}

bool TicketDetailDrawerContent::isStaff() const
{
    AuthProvider *auth = appAuth();
    // No provider or no signed-in user is passed on as nullopt, leaving the answer for that case
    // to the chat rules.
    return ticketchat::mayChangeStatus(auth && auth->currentUser() ? std::optional(auth->currentUser()->role())
                                                                   : std::nullopt);
}

QCoro::Task<void> TicketDetailDrawerContent::_loadTicket()
{
    // The drawer can be closed while the request is out; after the co_await, `self` tells whether
    // the members still exist.
    QPointer<TicketDetailDrawerContent> self(this);
    const QString path = QString::fromUtf8("/api/tickets/") + UrlEncoding::component(m_id);
    std::optional<Ticket> loaded;
    std::optional<QString> failure;
    try {
        auto pending = ApiService::instance().get(path);
        const QJsonObject reply = co_await std::move(pending);
        loaded = Ticket::fromJson(reply);
    } catch (...) {
        // The text has to be made here: std::current_exception() is null once the handler is left.
        failure = mensagemDeErro(std::current_exception());
    }
    if (!self)
        co_return;
    if (loaded && !failure && m_chat) {
        // The chat below keeps its conversation, typed text and sends in flight.
        _onTicketUpdated(*loaded);
        co_return;
    }
    if (loaded)
        m_ticket = loaded;
    // Assigned even when empty, which clears the error of an earlier attempt.
    m_error = failure;
    m_loading = false;
    rebuild();
}

void TicketDetailDrawerContent::_onTicketUpdated(const Ticket &ticket)
{
    m_ticket = ticket;
    // The chat reports every load it makes; only the header above it is redrawn, so
    // the chat is never made again (which would load and report again, without end).
    if (!m_chat || !_header) {
        rebuild();
        return;
    }
    // Built only after m_ticket was set, since buildHeader() reads the title from it.
    QWidget *fresh = buildHeader();
    if (QLayout *column = _header->parentWidget() ? _header->parentWidget()->layout() : nullptr) {
        // replaceWidget() hands back the old layout item, which the caller owns, but leaves the
        // old widget alone; that one is hidden and deleted separately.
        delete column->replaceWidget(_header, fresh);
        _header->hide();
        _header->deleteLater();
        _header = fresh;
    } else {
        // No layout took it, so it has no parent that would delete it.
        delete fresh;
    }
}

void TicketDetailDrawerContent::rebuild()
{
    // Cleared first: the old view and its children live on until deleteLater() takes effect, and
    // these pointers must not lead to them meanwhile.
    m_chat = nullptr;
    _header = nullptr;
    if (m_view) {
        m_layout->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
    }
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("ticketView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_loading) {
        column->addStretch(1);
        auto *ring = new BusyRing(view);
        ring->setObjectName(QStringLiteral("ticketSpinner"));
        column->addWidget(ring, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (m_error || !m_ticket) {
        column->addStretch(1);
        auto *glyph = new QLabel(view);
        glyph->setPixmap(Icon::pixmap(QStringLiteral("error_outline"), 48, Palette::colour(kDetailRed, 0.5)));
        glyph->setAlignment(Qt::AlignCenter);
        column->addWidget(glyph);
        auto *text = new QLabel(m_error.value_or(L10n::tr("Ticket not found")), view);
        text->setObjectName(QStringLiteral("ticketError"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #EF4444;"));
        column->addWidget(text);
        column->addStretch(1);
    } else {
        _header = buildHeader();
        column->addWidget(_header);
        ChatOptions options;
        options.staffControls = isStaff();
        options.titleShown = false;
        // The callback holds a QPointer because a copy of it may be called after the drawer is
        // gone.
        QWidget *chat = m_chatBuilder
            ? m_chatBuilder(m_id, [self = QPointer<TicketDetailDrawerContent>(this)](const Ticket &t) {
                  if (self)
                      self->_onTicketUpdated(t);
              }, options)
            : nullptr;
        // An empty widget takes the chat's place, so m_chat is set either way and later updates
        // still redraw only the header.
        if (!chat)
            chat = new QWidget;
        chat->setObjectName(chat->objectName().isEmpty() ? QStringLiteral("ticketChat") : chat->objectName());
        column->addWidget(chat, 1);
        m_chat = chat;
    }
    m_view = view;
    m_layout->addWidget(view, 1);
}

// Needs m_ticket to hold a value. The header is returned without a parent; the layout that takes
// it gives it one.
QWidget *TicketDetailDrawerContent::buildHeader()
{
    const bool dark = Palette::isDarkTheme(this);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("ticketHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#ticketHeader { border-bottom: 1px solid %1; }")
                              .arg(dark ? QStringLiteral("#27272A") : QStringLiteral("#E4E4E7")));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(12, 8, 16, 12);
    auto *row = new QHBoxLayout;
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("drawerCloseButton"));
    close->setToolTip(L10n::tr("Close"));
    close->setAccessibleName(L10n::tr("Close"));
    close->setAutoRaise(true);
    close->setFixedSize(36, 36);
    close->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 22, dark ? QColor(Qt::white) : QColor(Qt::black))));
    connect(close, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, and the drawer may be made without a close
        // action.
        if (m_close)
            m_close();
    });
    row->addWidget(close);
    auto *title = new QLabel(ServiceText::inStoredOrder(m_ticket->title()), header);
    title->setObjectName(QStringLiteral("ticketTitle"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(17);
    title->setFont(f);
    row->addWidget(title, 1);
    column->addLayout(row);
    return header;
}

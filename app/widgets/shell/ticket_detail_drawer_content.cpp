#include "widgets/shell/ticket_detail_drawer_content.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "utils/error_message.h"
#include "utils/url_encoding.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/snack_bar.h"
#include "widgets/notifications/notification_bell.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TicketDetailDrawerContent::ChatBuilder &chatBuilder()
{
    static TicketDetailDrawerContent::ChatBuilder b;
    return b;
}

constexpr QRgb kRed = 0xFFEF4444;

} // namespace

const std::array<TicketDetailDrawerContent::StatusRow, 6> &TicketDetailDrawerContent::statusRows()
{
    static const std::array<StatusRow, 6> rows{{
        {TicketStatus::OPEN, 0xFF3B82F6, "mark_email_unread", ORV_TR_NOOP("Open")},
        {TicketStatus::IN_PROGRESS, 0xFFA855F7, "pending", ORV_TR_NOOP("In Progress")},
        {TicketStatus::WAITING_USER, 0xFFF97316, "schedule", ORV_TR_NOOP("Waiting for User")},
        {TicketStatus::WAITING_ADMIN, 0xFFF59E0B, "support_agent", ORV_TR_NOOP("Waiting for Admin")},
        {TicketStatus::RESOLVED, 0xFF22C55E, "check_circle", ORV_TR_NOOP("Resolved")},
        {TicketStatus::CLOSED, 0xFF9CA3AF, "cancel", ORV_TR_NOOP("Closed")},
    }};
    return rows;
}

const TicketDetailDrawerContent::StatusRow &TicketDetailDrawerContent::rowOf(TicketStatus status)
{
    for (const StatusRow &r : statusRows())
        if (r.status == status)
            return r;
    return statusRows()[0];
}

TicketDetailDrawerContent::ChatBuilder TicketDetailDrawerContent::registeredChatBuilder()
{
    return chatBuilder();
}

void TicketDetailDrawerContent::setChatBuilder(ChatBuilder builder)
{
    chatBuilder() = std::move(builder);
}

TicketDetailDrawerContent::TicketDetailDrawerContent(QString ticketId, std::function<void()> close,
                                                     QWidget *parent)
    : QWidget(parent), _id(std::move(ticketId)), _close(std::move(close)), _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ticketDrawerContent"));
    setAccessibleName(L10n::tr("Support Ticket"));
    _layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void TicketDetailDrawerContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_started) {
        _started = true;
        AppStart::runDetached(_loadTicket());
    }
}

bool TicketDetailDrawerContent::isAdmin() const
{
    AuthProvider *auth = authDoApp();
    return auth && auth->currentUser() && auth->currentUser()->role() == UserRole::ADMIN;
}

QCoro::Task<void> TicketDetailDrawerContent::_loadTicket()
{
    QPointer<TicketDetailDrawerContent> self(this);
    const QString path = QString::fromUtf8("/api/tickets/") + UrlEncoding::component(_id);
    std::optional<Ticket> loaded;
    std::optional<QString> failure;
    try {
        auto pending = ApiService::instance().get(path);
        const QJsonObject reply = co_await std::move(pending);
        loaded = Ticket::fromJson(reply);
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
    }
    if (!self)
        co_return;
    if (loaded && !failure && _chat) {
        // The chat below keeps its conversation, typed text and sends in flight.
        _onTicketUpdated(*loaded);
        co_return;
    }
    if (loaded)
        _ticket = loaded;
    _error = failure;
    _loading = false;
    rebuild();
}

QCoro::Task<void> TicketDetailDrawerContent::_updateTicketStatus(TicketStatus status)
{
    if (!_ticket || _ticket->status() == status)
        co_return;
    QPointer<TicketDetailDrawerContent> self(this);
    const QString path = QString::fromUtf8("/api/tickets/") + UrlEncoding::component(_id);
    QJsonObject body;
    body.insert(QString::fromUtf8("status"), QString(json::toWire(status)));
    std::optional<QString> failure;
    try {
        auto pending = ApiService::instance().patch(path, body);
        co_await std::move(pending);
    } catch (...) {
        failure = mensagemDeErro(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        statusFailed(*failure);
        co_return;
    }
    auto reload = _loadTicket();
    co_await std::move(reload);
    if (self)
        statusChanged(status);
}

void TicketDetailDrawerContent::statusFailed(const QString &text)
{
    rebuild();   // the selector goes back to the status the ticket still has
    SnackBar::failure(this, L10n::trArgs(QStringLiteral("Error updating status: %s"), {text}));
}

void TicketDetailDrawerContent::statusChanged(TicketStatus status)
{
    SnackBar::success(this,
                      L10n::trArgs(QStringLiteral("Status updated to %s"),
                                   {L10n::tr(QString::fromUtf8(rowOf(status).label))}),
                      std::chrono::seconds(2));
}

void TicketDetailDrawerContent::_onTicketUpdated(const Ticket &ticket)
{
    _ticket = ticket;
    // The chat reports every load it makes; only the header above it is redrawn, so
    // the chat is never made again (which would load and report again, without end).
    if (!_chat || !_header) {
        rebuild();
        return;
    }
    QWidget *fresh = buildHeader();
    if (QLayout *column = _header->parentWidget() ? _header->parentWidget()->layout() : nullptr) {
        delete column->replaceWidget(_header, fresh);
        _header->hide();
        _header->deleteLater();
        _header = fresh;
    } else {
        delete fresh;
    }
}

void TicketDetailDrawerContent::rebuild()
{
    _chat = nullptr;
    _header = nullptr;
    if (_view) {
        _layout->removeWidget(_view);
        _view->hide();
        _view->deleteLater();
    }
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("ticketView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_loading) {
        column->addStretch(1);
        auto *ring = new BusyRing(view);
        ring->setObjectName(QStringLiteral("ticketSpinner"));
        column->addWidget(ring, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (_error || !_ticket) {
        column->addStretch(1);
        auto *glyph = new QLabel(view);
        glyph->setPixmap(Icon::pixmap(QStringLiteral("error_outline"), 48, Cores::cor(kRed, 0.5)));
        glyph->setAlignment(Qt::AlignCenter);
        column->addWidget(glyph);
        auto *text = new QLabel(_error.value_or(L10n::tr("Ticket not found")), view);
        text->setObjectName(QStringLiteral("ticketError"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #EF4444;"));
        column->addWidget(text);
        column->addStretch(1);
    } else {
        _header = buildHeader();
        column->addWidget(_header);
        QWidget *chat = chatBuilder()
            ? chatBuilder()(_id, [self = QPointer<TicketDetailDrawerContent>(this)](const Ticket &t) {
                  if (self)
                      self->_onTicketUpdated(t);
              }, isAdmin())
            : nullptr;
        if (!chat)
            chat = new QWidget;
        chat->setObjectName(chat->objectName().isEmpty() ? QStringLiteral("ticketChat") : chat->objectName());
        column->addWidget(chat, 1);
        _chat = chat;
    }
    _view = view;
    _layout->addWidget(view, 1);
}

QWidget *TicketDetailDrawerContent::buildHeader()
{
    const bool dark = Cores::temaEscuro(this);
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
        if (_close)
            _close();
    });
    row->addWidget(close);
    auto *title = new QLabel(_ticket->title(), header);
    title->setObjectName(QStringLiteral("ticketTitle"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(17);
    title->setFont(f);
    row->addWidget(title, 1);
    column->addLayout(row);
    if (isAdmin()) {
        column->addSpacing(12);
        column->addWidget(buildAdminStatusSelector());
    } else {
        auto *status = new QLabel(_ticket->getStatusLabel(), header);
        status->setObjectName(QStringLiteral("ticketStatusLabel"));
        status->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                  .arg(QColor::fromRgba(rowOf(_ticket->status()).colour).name()));
        column->addWidget(status);
    }
    return header;
}

QWidget *TicketDetailDrawerContent::buildAdminStatusSelector()
{
    auto *box = new QComboBox;
    box->setObjectName(QStringLiteral("ticketStatusSelector"));
    box->setAccessibleName(L10n::tr("Ticket status"));
    const QColor current = QColor::fromRgba(rowOf(_ticket->status()).colour);
    int at = 0;
    for (const StatusRow &r : statusRows()) {
        const QColor c = QColor::fromRgba(r.colour);
        if (r.status == _ticket->status())
            at = box->count();
        box->addItem(QIcon(Icon::pixmap(QLatin1String(r.glyph), 16, c)), L10n::tr(QString::fromUtf8(r.label)),
                     QVariant::fromValue(int(r.status)));
        box->setItemData(box->count() - 1, c, Qt::ForegroundRole);
    }
    box->setCurrentIndex(at);
    QColor border = current;
    border.setAlphaF(0.3f);
    QColor tint = current;
    tint.setAlphaF(0.08f);
    const bool dark = Cores::temaEscuro(this);
    box->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; background: %2; border-radius: 8px;"
                                      " padding: 4px 10px; color: %3; font-size: 14px; font-weight: 600; }"
                                      "QComboBox QAbstractItemView { background: %4; }")
                           .arg(border.name(QColor::HexArgb), tint.name(QColor::HexArgb), current.name(),
                                dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF")));
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        const auto status = TicketStatus(box->itemData(index).toInt());
        AppStart::runDetached(_updateTicketStatus(status));
    });
    _selector = box;
    return box;
}

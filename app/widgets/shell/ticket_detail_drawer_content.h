#pragma once

#include "models/ticket.h"

#include <QCoroTask>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <array>

#include <functional>
#include <optional>

class QComboBox;
class QVBoxLayout;

// What the support-ticket drawer shows: the ticket's title and status over its
// conversation. An administrator changes the status from a selector; everyone else
// reads it. The conversation itself is the tickets feature's widget, plugged in with
// `setChatBuilder`; until then the body stays empty.
class TicketDetailDrawerContent : public QWidget
{
    Q_OBJECT
public:
    using ChatBuilder = std::function<QWidget *(const QString &ticketId,
                                                std::function<void(const Ticket &)> onUpdated,
                                                bool isAdmin)>;
    static void setChatBuilder(ChatBuilder builder);
    // The builder set last; empty while no conversation widget is registered. The ticket
    // page embeds the same conversation through it.
    static ChatBuilder registeredChatBuilder();

    struct StatusRow
    {
        TicketStatus status;
        QRgb colour;
        const char *glyph;
        const char *label;   // English source of the selector's label
    };
    // Every status in the selector's order, with its colour, glyph and label.
    static const std::array<StatusRow, 6> &statusRows();
    static const StatusRow &rowOf(TicketStatus status);

    TicketDetailDrawerContent(QString ticketId, std::function<void()> close, QWidget *parent = nullptr);

    bool isLoading() const { return _loading; }
    std::optional<QString> errorText() const { return _error; }
    const std::optional<Ticket> &ticket() const { return _ticket; }
    QComboBox *statusSelector() const { return _selector; }

    QCoro::Task<void> _loadTicket();
    QCoro::Task<void> _updateTicketStatus(TicketStatus status);
    void _onTicketUpdated(const Ticket &ticket);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isAdmin() const;
    void statusFailed(const QString &text);
    void statusChanged(TicketStatus status);
    void rebuild();
    QWidget *buildHeader();
    QWidget *buildAdminStatusSelector();

    QString _id;
    std::function<void()> _close;
    bool _started = false;
    bool _loading = true;
    std::optional<QString> _error;
    std::optional<Ticket> _ticket;
    QVBoxLayout *_layout;
    QPointer<QWidget> _view;
    QPointer<QComboBox> _selector;
    QPointer<QWidget> _header;
    QPointer<QWidget> _chat;
};

#pragma once

#include "models/ticket.h"
#include "services/ui/router/shell_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// What the support-ticket drawer shows: the ticket's title over its conversation. The
// status, and for support staff the one control that changes it, is the
// conversation's own header, the same as on the ticket lists and the ticket page. The
// conversation itself is the tickets feature's widget, built by the `chat` it is made
// with (the shell context's); without one the body stays empty.
class TicketDetailDrawerContent : public QWidget
{
    Q_OBJECT
public:
    using ChatOptions = TicketChatOptions;
    using ChatBuilder = TicketChatBuilder;

    TicketDetailDrawerContent(QString ticketId, std::function<void()> close, ChatBuilder chat = {},
                              QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    const std::optional<Ticket> &ticket() const { return m_ticket; }
    // The conversation below the header (nullptr while loading or failed).
    QWidget *chat() const { return m_chat; }

    QCoro::Task<void> _loadTicket();
    void _onTicketUpdated(const Ticket &ticket);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isStaff() const;
    void rebuild();
    QWidget *buildHeader();

    QString m_id;
    std::function<void()> m_close;
    ChatBuilder m_chatBuilder;
    bool m_started = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<Ticket> m_ticket;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_view;
    QPointer<QWidget> _header;
    QPointer<QWidget> m_chat;
};

#pragma once

#include "models/ticket.h"
#include "services/ui/router/retranslatable_page.h"
#include "services/ui/router/shell_context.h"
#include "widgets/tickets/ticket_reference_chip.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AuthProvider;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;


// One ticket's conversation as a page: a title bar with the back arrow, "Support
// ticket" and the ticket's reference chip, over the conversation widget. The page
// loads the ticket only for its reference.
class TicketDetailScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    // `chat` builds the conversation (the shell context's); without one the page shows an
    // empty stand-in under its header.
    TicketDetailScreen(QString ticketId, AuthProvider *auth, TicketChatBuilder chat = {},
                       QWidget *parent = nullptr);

    const QString &ticketId() const { return m_id; }
    bool isLoading() const { return m_loading; }
    const std::optional<Ticket> &headerTicket() const { return m_ticket; }
    TicketReferenceChip *referenceChip() const { return m_chip; }
    QWidget *chatArea() const { return m_chat; }
    QPushButton *backButton() const { return m_back; }
    // Whether the conversation was built with the staff controls.
    bool chatIsAdmin() const { return m_chatAdmin; }

    QCoro::Task<void> _loadTicketHeader();
    void _onTicketUpdated(const Ticket &ticket);
    void goBack();
    void retranslate() override;

Q_SIGNALS:
    void headerLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool dark() const;
    void applyTheme();
    void renderHeader();
    void showChat();

    QString m_id;
    QPointer<AuthProvider> m_auth;
    TicketChatBuilder m_chatBuilder;
    bool m_loading = true;
    bool m_started = false;
    bool m_chatAdmin = false;
    std::optional<Ticket> m_ticket;
    QWidget *m_bar = nullptr;
    QHBoxLayout *m_barLayout = nullptr;
    QPushButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QPointer<TicketReferenceChip> m_chip;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_spinner = nullptr;
    QPointer<QWidget> m_chat;
};

#pragma once

#include "services/ui/router/retranslatable_page.h"
#include "services/ui/router/shell_context.h"
#include "widgets/tickets/ticket_inbox.h"

#include <QPointer>
#include <QWidget>

class AuthProvider;


// The support section: staff (acting as ADMIN or SUPPORT) get the inbox of every
// ticket, everyone else their own conversations; nobody signed in, an empty page.
class TicketsScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    // `chat` builds the open conversation of the list (the shell context's).
    explicit TicketsScreen(AuthProvider *auth, TicketChatBuilder chat = {}, QWidget *parent = nullptr);
    TicketInbox *view() const { return m_view; }
    void retranslate() override;

private:
    void choose();

    QPointer<AuthProvider> m_auth;
    TicketChatBuilder m_chatBuilder;
    QString m_key;
    QPointer<TicketInbox> m_view;
};

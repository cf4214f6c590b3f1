/*
 * Shows one support view at a time, chosen from the signed-in account. The constructor and each
 * AuthProvider::changed signal both go through choose(), which reduces the account to a key and
 * swaps the view only when that key differs from the stored one.
 */
#include "screens/tickets/tickets_screen.h"

#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "widgets/tickets/ticket_inbox.h"

#include <QVBoxLayout>

TicketsScreen::TicketsScreen(AuthProvider *auth, TicketChatBuilder chat, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_chatBuilder(std::move(chat))
{
    setObjectName(QStringLiteral("ticketsScreen"));
    // The views restyle themselves when the theme changes.
    setProperty("followsTheme", true);
    setAccessibleName(L10n::tr("Support Tickets"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    choose();
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &TicketsScreen::choose);
}

void TicketsScreen::retranslate()
{
    setAccessibleName(L10n::tr("Support Tickets"));
    if (m_view)
        m_view->retranslate();
}

void TicketsScreen::choose()
{
    const auto &user = m_auth ? m_auth->currentUser() : std::optional<User>();
    const bool staff = user && (user->role() == UserRole::ADMIN || user->role() == UserRole::SUPPORT);
    // User id "42" gives "42/staff" or "42/user", so a role change alone also swaps the view.
    const QString key = !user ? QString() : user->id() + (staff ? QStringLiteral("/staff") : QStringLiteral("/user"));
    if (key == m_key && (m_view || key.isEmpty()))
        return;
    m_key = key;
    if (m_view) {
        // deleteLater() waits for the event loop, so the old view is hidden now and does not
        // appear beside its replacement.
        m_view->hide();
        m_view->deleteLater();
    }
    if (!user)
        return;
    if (staff)
        m_view = new TicketsAdminView(m_auth, m_chatBuilder, this);
    else
        m_view = new TicketsUserView(m_auth, m_chatBuilder, this);
    layout()->addWidget(m_view);
    setAccessibleName(L10n::tr("Support Tickets"));
}

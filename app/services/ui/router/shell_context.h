#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

class QScrollArea;
class QWidget;
class RootNavigator;
class Ticket;
enum class DrawerType;

// How a ticket host (the drawer, the ticket lists, the ticket page) shows the conversation.
struct TicketChatOptions
{
    // The status menu of the conversation's header (support staff only).
    bool staffControls = false;
    // Off where the host shows the ticket's title itself (the drawer).
    bool titleShown = true;
    // The header's back arrow; without it the arrow closes the page.
    std::function<void()> onBack;
};

// Builds the conversation of a ticket; `onUpdated` hears every new state of the ticket.
using TicketChatBuilder = std::function<QWidget *(const QString &ticketId, std::function<void(const Ticket &)> onUpdated,
                                                  const TicketChatOptions &options)>;

// Builds what a drawer shows for its record. `scroll` is the panel's scroll area, `close`
// closes the drawer.
using DrawerContentBuilder = std::function<QWidget *(const QString &target, QScrollArea *scroll,
                                                     std::function<void()> close)>;

// Opens the drawer of `drawerType` with `params` over the navigator (without changing the
// address) and finishes when the drawer has closed.
using DrawerOpener = std::function<QCoro::Task<>(RootNavigator &navigator, const QString &drawerType,
                                                 const QVariantMap &params)>;

// What the parts of the signed-in shell build for one another. The shell's own pieces (the
// drawer service, the drawer route pages, the ticket hosts) live below the screens and
// features they show, so the root view makes this once (RootView::shellContext) and hands
// it to the root navigator in its RouterConfig; the route factories and the drawer service
// read it from the navigator they work on. Anything left empty shows its plain stand-in,
// which is what a test gets unless it fills the parts it needs.
struct ShellContext
{
    // The content of each drawer type; a type without one shows a card naming its record
    // (a support ticket shows its title over `ticketChat`).
    std::map<DrawerType, DrawerContentBuilder> drawerContents;
    // How a drawer address ("/app/notifications", "/app/booking/42") opens its drawer;
    // without one the address only leads home.
    DrawerOpener drawerOpener;
    // The conversation every ticket host shows; without one the body stays empty.
    TicketChatBuilder ticketChat;
};

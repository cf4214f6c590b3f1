#pragma once

class TicketChatList;

// How the conversation list appears on the accessibility bus: a list whose items are the
// rows (each message, the opening card, the messages still on their way), and, under a
// row drawn by widgets, the controls it holds (its picture, player, Retry). The item
// view's own interface lists bare cells and would leave those controls out of the tree.
namespace ticketchataccess {

// Installs the interface factory once; the list calls it when it is made.
void install(TicketChatList *list);

} // namespace ticketchataccess

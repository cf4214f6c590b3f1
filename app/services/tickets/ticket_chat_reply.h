#pragma once

#include "models/ticket.h"

#include <QByteArray>
#include <QList>

#include <memory>

// A ticket's reply as the chat reads it: the ticket itself at once, and its messages
// decoded when they are asked for. A conversation of thousands of messages shows its
// newest page without waiting for the rest to be read; the rest is read page by page
// as the user scrolls up, or in slices between frames.
//
// One quick pass finds where each message stands in the text; Qt's reader then reads
// the ticket without them at once, and each message when it is asked for. A text the
// pass declines is read whole by Qt's reader, with the same result. A copy shares the
// same text and the messages decoded so far.
namespace ticketchat {

class ChatReply
{
public:
    // Throws what Ticket::fromJson throws for the ticket, and ApiException when the
    // text is no JSON map.
    static ChatReply read(QByteArray text);

    // The ticket with no messages in it.
    const Ticket &head() const;
    int messageCount() const;
    // Messages [from, to) in the service's order; throws DecodeError for one that does
    // not decode (named by its place in "messages").
    QList<TicketMessage> messages(int from, int to) const;
    // The ticket with its whole conversation (decodes what is left).
    Ticket whole() const;

private:
    struct Data;
    std::shared_ptr<Data> d;
};

} // namespace ticketchat

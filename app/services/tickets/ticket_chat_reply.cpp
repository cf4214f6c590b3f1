#include "services/tickets/ticket_chat_reply.h"

#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "models/json_tape.h"
#include "services/api_exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>
#include <vector>

namespace ticketchat {

struct ChatReply::Data
{
    QByteArray text; // the tape views it
    std::optional<json::Tape> tape;
    Ticket head;
    std::vector<std::uint32_t> elements; // tape token of each message
    QJsonArray dom;                      // the messages when the tape declined the text
    QList<std::optional<TicketMessage>> decoded;
};

namespace {

[[noreturn]] void unreadable()
{
    throw ApiException(L10n::tr("Server returned an invalid response."));
}

} // namespace

ChatReply ChatReply::read(QByteArray text)
{
    ChatReply r;
    r.d = std::make_shared<Data>();
    Data &d = *r.d;
    d.text = std::move(text);
    d.tape = json::Tape::parse(d.text);
    QJsonObject head;
    QJsonValue messages;
    bool hasMessages = false;
    if (d.tape) {
        const json::TapeValue root = d.tape->root();
        if (!root.isObject())
            unreadable();
        // Every member but the conversation goes into Qt's map for the ticket's decoder.
        const json::Tape &tape = *d.tape;
        std::uint32_t i = root.index() + 1;
        const std::uint32_t pairs = tape.token(root.index()).length;
        for (std::uint32_t n = 0; n < pairs; ++n) {
            const QString key = json::TapeValue(&tape, i).toString();
            const json::TapeValue value(&tape, i + 1);
            if (key == u"messages") {
                hasMessages = !value.isNull();
                if (hasMessages && !value.isArray())
                    throw DecodeError(key, QStringLiteral("expected a list"));
                if (hasMessages)
                    for (const json::TapeValue element : value.toArray())
                        d.elements.push_back(element.index());
            } else {
                head.insert(key, value.toQJsonValue());
            }
            i = tape.token(i + 1).end;
        }
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(d.text, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            unreadable();
        head = doc.object();
        messages = head.take(QStringLiteral("messages"));
        hasMessages = !messages.isUndefined() && !messages.isNull();
        if (hasMessages && !messages.isArray())
            throw DecodeError(QStringLiteral("messages"), QStringLiteral("expected a list"));
        d.dom = messages.toArray();
        d.text.clear();
    }
    d.head = Ticket::fromJson(head);
    d.decoded.resize(d.tape ? qsizetype(d.elements.size()) : d.dom.size());
    return r;
}

const Ticket &ChatReply::head() const
{
    return d->head;
}

int ChatReply::messageCount() const
{
    return int(d->decoded.size());
}

QList<TicketMessage> ChatReply::messages(int from, int to) const
{
    QList<TicketMessage> out;
    from = std::max(0, from);
    to = std::min(to, messageCount());
    out.reserve(std::max(0, to - from));
    for (int i = from; i < to; ++i) {
        std::optional<TicketMessage> &slot = d->decoded[i];
        if (!slot) {
            const QJsonValue value = d->tape ? json::TapeValue(&*d->tape, d->elements[std::size_t(i)]).toQJsonValue()
                                             : d->dom.at(i);
            if (!value.isObject())
                throw DecodeError(QStringLiteral("messages[%1]").arg(i), QStringLiteral("expected a map"));
            try {
                slot = TicketMessage::fromJson(value.toObject());
            } catch (const DecodeError &e) {
                throw e.within(QStringLiteral("messages[%1]").arg(i));
            }
        }
        out.append(*slot);
    }
    return out;
}

Ticket ChatReply::whole() const
{
    return d->head.withMessages(messages(0, messageCount()));
}

} // namespace ticketchat

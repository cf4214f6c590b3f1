#include "services/tickets/ticket_chat_reply.h"

#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "services/api_exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace ticketchat {

struct ChatReply::Data
{
    QByteArray text;
    Ticket head;
    // Where each message stands in the text; empty when Qt's reader took the text whole.
    std::vector<std::pair<qsizetype, qsizetype>> slices;
    QJsonArray dom; // the messages when Qt's reader took the text whole
    QList<std::optional<TicketMessage>> decoded;
};

namespace {

[[noreturn]] void unreadable()
{
    throw ApiException(L10n::tr("Server returned an invalid response."));
}

// Finds, in one pass that builds no values, where the "messages" list of a reply's top
// map stands and where each of its elements begins and ends. Whatever is unusual (an
// escaped or repeated "messages" key, a list that is not one) is declined, and the text
// goes through Qt's reader whole. What it finds is checked by Qt's reader when it is
// decoded: the rest of the map at once, each message when it is asked for.
class Scanner
{
public:
    explicit Scanner(const QByteArray &text) : m_begin(text.constData()), m_p(m_begin), m_end(m_begin + text.size()) {}

    bool scan(qsizetype &listStart, qsizetype &listEnd, std::vector<std::pair<qsizetype, qsizetype>> &slices)
    {
        skipSpace();
        if (!take('{'))
            return false;
        bool found = false;
        skipSpace();
        if (take('}'))
            return false;
        while (true) {
            skipSpace();
            const char *key = m_p;
            if (!skipString())
                return false;
            const QByteArray name = QByteArray::fromRawData(key + 1, m_p - key - 2);
            if (name.contains('\\'))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (name == "messages") {
                if (found || m_p >= m_end || *m_p != '[')
                    return false;
                found = true;
                listStart = m_p - m_begin;
                ++m_p;
                skipSpace();
                if (!take(']')) {
                    while (true) {
                        skipSpace();
                        const char *element = m_p;
                        if (!skipValue())
                            return false;
                        slices.emplace_back(element - m_begin, m_p - element);
                        skipSpace();
                        if (take(']'))
                            break;
                        if (!take(','))
                            return false;
                    }
                }
                listEnd = m_p - m_begin;
            } else if (!skipValue()) {
                return false;
            }
            skipSpace();
            if (take('}'))
                return found;
            if (!take(','))
                return false;
        }
    }

private:
    bool take(char c)
    {
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool skipString()
    {
        if (!take('"'))
            return false;
        // Most of a reply is text inside strings: jump from quote to quote, and count
        // the backslashes before one to know whether it ends the string.
        while (m_p < m_end) {
            const auto *quote = static_cast<const char *>(std::memchr(m_p, '"', std::size_t(m_end - m_p)));
            if (!quote)
                return false;
            const char *back = quote;
            while (back > m_p && back[-1] == '\\')
                --back;
            m_p = quote + 1;
            if ((quote - back) % 2 == 0)
                return true;
        }
        return false;
    }
    bool skipValue()
    {
        if (m_p >= m_end)
            return false;
        if (*m_p == '"')
            return skipString();
        if (*m_p == '{' || *m_p == '[') {
            int depth = 0;
            while (m_p < m_end) {
                const char c = *m_p;
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_p;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const char *start = m_p;
        while (m_p < m_end && *m_p != ',' && *m_p != '}' && *m_p != ']' && *m_p != ' ' && *m_p != '\n'
               && *m_p != '\r' && *m_p != '\t')
            ++m_p;
        return m_p > start;
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

QJsonObject parseMap(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        unreadable();
    return doc.object();
}

} // namespace

ChatReply ChatReply::read(QByteArray text)
{
    ChatReply r;
    r.d = std::make_shared<Data>();
    Data &d = *r.d;
    qsizetype listStart = -1, listEnd = -1;
    if (Scanner(text).scan(listStart, listEnd, d.slices)) {
        // The map without its conversation goes through Qt's reader (and so is checked
        // whole); the messages wait in the text.
        const QJsonObject head = parseMap(text.left(listStart) + "[]" + text.mid(listEnd));
        d.head = Ticket::fromJson(head);
        d.text = std::move(text);
    } else {
        d.slices.clear();
        QJsonObject head = parseMap(text);
        const QJsonValue messages = head.take(QStringLiteral("messages"));
        if (!messages.isUndefined() && !messages.isNull() && !messages.isArray())
            throw DecodeError(QStringLiteral("messages"), QStringLiteral("expected a list"));
        d.dom = messages.toArray();
        d.head = Ticket::fromJson(head);
    }
    d.decoded.resize(d.text.isEmpty() ? d.dom.size() : qsizetype(d.slices.size()));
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
            QJsonValue value = d->dom.isEmpty() ? QJsonValue() : d->dom.at(i);
            if (!d->text.isEmpty()) {
                // A message is read alone from where it stands, as a one-element list so
                // any value reads as Qt's reader would read it inside the list.
                const auto [at, length] = d->slices[std::size_t(i)];
                QJsonParseError error{};
                QByteArray element;
                element.reserve(length + 2);
                element.append('[').append(d->text.constData() + at, length).append(']');
                const QJsonDocument doc = QJsonDocument::fromJson(element, &error);
                if (error.error != QJsonParseError::NoError || !doc.isArray())
                    unreadable();
                value = doc.array().at(0);
            }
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

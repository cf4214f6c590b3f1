#pragma once

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A flat, read-only view of a JSON text, for the hot path of long list replies: one
// pass lays every value out in a token array (no allocation per value), and texts are
// made into QString only when a record keeps them.
//
// The reader only takes plain, well-formed JSON: whatever is unusual (invalid UTF-8, a
// lone surrogate, an escaped or repeated key, deep nesting, a number Qt might read
// differently, trailing bytes...) makes parse() decline, and the caller goes the
// QJsonDocument way, so odd input behaves exactly as it always did.
namespace json {

class TapeValue;
class TapeObject;
class TapeArray;

class Tape
{
public:
    enum class Type : std::uint8_t { Null, False, True, Number, String, Array, Object };

    struct Token
    {
        Type type;
        // String: holds an escape. Number: written as an integer (no '.', no exponent).
        bool flag;
        std::uint32_t offset; // String, Number: first byte of the raw text; Object: first key slot
        std::uint32_t length; // String, Number: raw length; Array: elements; Object: pairs
        std::uint32_t end;    // one past the last token of this value
    };

    // Declines (nullopt) whatever it does not handle; see above.
    static std::optional<Tape> parse(QByteArrayView text);

    TapeValue root() const;

    const Token &token(std::uint32_t i) const { return m_tokens[i]; }
    const char *data() const { return m_text.data(); }

    // Object keys sorted by hash, for lookups: per object, `length` slots from its `offset`.
    struct KeySlot
    {
        std::uint32_t hash;
        std::uint32_t token; // the key's token; its value follows it
    };
    const KeySlot *keys(std::uint32_t object) const { return m_keys.data() + m_tokens[object].offset; }

    static std::uint32_t hashKey(const char *s, std::size_t n);

private:
    friend class TapeParser;
    QByteArrayView m_text;
    std::vector<Token> m_tokens;
    std::vector<KeySlot> m_keys;
};

// The QJsonValue-like face of one token, so one decoding logic serves both.
class TapeValue
{
public:
    TapeValue() = default;
    TapeValue(const Tape *tape, std::uint32_t index)
        : m_tape(tape)
        , m_index(index)
    {
    }

    bool isUndefined() const { return !m_tape; }
    bool isNull() const { return m_tape && type() == Tape::Type::Null; }
    bool isBool() const { return m_tape && (type() == Tape::Type::True || type() == Tape::Type::False); }
    bool isDouble() const { return m_tape && type() == Tape::Type::Number; }
    bool isString() const { return m_tape && type() == Tape::Type::String; }
    bool isArray() const { return m_tape && type() == Tape::Type::Array; }
    bool isObject() const { return m_tape && type() == Tape::Type::Object; }

    bool toBool() const { return m_tape && type() == Tape::Type::True; }
    double toDouble() const;
    // As QJsonValue::toInteger: integers as written, integral doubles in range, else the fallback.
    qint64 toInteger(qint64 defaultValue = 0) const;
    QString toString() const;
    TapeObject toObject() const;
    TapeArray toArray() const;
    // The same value as Qt's DOM would hold it.
    QJsonValue toQJsonValue() const;

    const Tape *tape() const { return m_tape; }
    std::uint32_t index() const { return m_index; }

private:
    Tape::Type type() const { return m_tape->token(m_index).type; }

    const Tape *m_tape = nullptr;
    std::uint32_t m_index = 0;
};

class TapeObject
{
public:
    TapeObject() = default;
    TapeObject(const Tape *tape, std::uint32_t index)
        : m_tape(tape)
        , m_index(index)
    {
    }

    // Undefined when the key is not there.
    TapeValue value(QLatin1StringView key) const;
    qsizetype size() const { return m_tape ? m_tape->token(m_index).length : 0; }
    bool isEmpty() const { return size() == 0; }
    QJsonObject toQJsonObject() const;

private:
    const Tape *m_tape = nullptr;
    std::uint32_t m_index = 0;
};

class TapeArray
{
public:
    class const_iterator
    {
    public:
        const_iterator(const Tape *tape, std::uint32_t index)
            : m_tape(tape)
            , m_index(index)
        {
        }
        TapeValue operator*() const { return TapeValue(m_tape, m_index); }
        const_iterator &operator++()
        {
            m_index = m_tape->token(m_index).end;
            return *this;
        }
        bool operator!=(const const_iterator &o) const { return m_index != o.m_index; }
        bool operator==(const const_iterator &o) const { return m_index == o.m_index; }

    private:
        const Tape *m_tape;
        std::uint32_t m_index;
    };

    TapeArray() = default;
    TapeArray(const Tape *tape, std::uint32_t index)
        : m_tape(tape)
        , m_index(index)
    {
    }

    qsizetype size() const { return m_tape ? m_tape->token(m_index).length : 0; }
    bool isEmpty() const { return size() == 0; }
    const_iterator begin() const { return m_tape ? const_iterator(m_tape, m_index + 1) : end(); }
    const_iterator end() const
    {
        return m_tape ? const_iterator(m_tape, m_tape->token(m_index).end) : const_iterator(nullptr, 0);
    }
    // Walks from the start: for the first elements only.
    TapeValue at(qsizetype i) const;
    QJsonArray toQJsonArray() const;

private:
    const Tape *m_tape = nullptr;
    std::uint32_t m_index = 0;
};

// Converters that let generic decoders keep Qt's own containers where a record stores them.
inline QJsonObject toQt(const QJsonObject &o) { return o; }
inline QJsonObject toQt(const TapeObject &o) { return o.toQJsonObject(); }
inline QJsonArray toQt(const QJsonArray &a) { return a; }
inline QJsonArray toQt(const TapeArray &a) { return a.toQJsonArray(); }
inline QJsonValue toQt(const QJsonValue &v) { return v; }
inline QJsonValue toQt(const TapeValue &v) { return v.toQJsonValue(); }

// An element of a list, as a value: QJsonArray iterators hand out references.
inline QJsonValue asValue(const QJsonValue &v) { return v; }
inline TapeValue asValue(const TapeValue &v) { return v; }

} // namespace json

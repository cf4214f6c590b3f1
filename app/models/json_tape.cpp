/*
 * Parses JSON text once into a flat list of tokens and a key index, then converts values only when
 * they are asked for. Tape::parse runs TapeParser over the text; value, object and array views
 * then find their data by token index. Tokens hold offsets into the text, and a container's token
 * also holds the index just past its contents, so a whole subtree can be skipped in one step. Text
 * that Qt might read differently is declined as a whole, which lets callers fall back on Qt's
 * parser.
 */
#include "models/json_tape.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace json {

namespace {

// Far below Qt's own limit, so that whatever is accepted here Qt would accept too.
constexpr int kMaxDepth = 200;

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads four bytes without a bounds check, so the caller must know that they exist. Gives -1 if
// one of them is not a hex digit.
int hex4(const unsigned char *p)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// Encodes one code point in one to four bytes: U+20AC becomes e2 82 ac. Surrogates are not checked
// here, so a pair must be joined before the call.
void appendUtf8(QVarLengthArray<char, 256> &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xc0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.append(char(0xe0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3f)));
        out.append(char(0x80 | (cp & 0x3f)));
    } else {
        out.append(char(0xf0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3f)));
        out.append(char(0x80 | ((cp >> 6) & 0x3f)));
        out.append(char(0x80 | (cp & 0x3f)));
    }
}

} // namespace

// Indexing and lookup must both use this function, or keys would not be found. Different keys may
// share a hash, so both sides also compare the bytes.
std::uint32_t Tape::hashKey(const char *s, std::size_t n)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(s[i]);
        h *= 16777619u;
    }
    return h;
}

// Recursive descent with one cursor, m_p. Each value method starts on the first byte of its value,
// pushes its tokens and leaves the cursor just after it. A false result is passed straight up and
// ends the parse, so nothing has to undo tokens already pushed.
class TapeParser
{
public:
    TapeParser(Tape &tape, QByteArrayView text)
        : m_tape(tape)
        , m_begin(reinterpret_cast<const unsigned char *>(text.data()))
        , m_p(m_begin)
        , m_end(m_begin + text.size())
    {
    }

    // The outermost value must be a map or a list, and nothing but white space may follow it: "{}
    // x" is declined.
    bool run()
    {
        skipSpace();
        if (m_p == m_end || (*m_p != '{' && *m_p != '['))
            return false;
        if (!value(0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    void skipSpace()
    {
        while (m_p != m_end && isSpace(*m_p))
            ++m_p;
    }

    // Sets the end to the next index, which is right for a value of one token; containers
    // overwrite it once their contents are known. The index is returned because, unlike a
    // reference, it stays good while the list grows.
    std::uint32_t push(Tape::Type type, bool flag, std::uint32_t offset, std::uint32_t length)
    {
        const auto index = static_cast<std::uint32_t>(m_tape.m_tokens.size());
        m_tape.m_tokens.push_back({type, flag, offset, length, index + 1});
        return index;
    }

    std::uint32_t pos(const unsigned char *p) const { return static_cast<std::uint32_t>(p - m_begin); }

    bool literal(const char *word, Tape::Type type)
    {
        const std::size_t n = std::strlen(word);
        // The length check must come first to keep memcmp inside the text. "truex" passes here,
        // but the enclosing container then finds an x where it needs a comma or a closing bracket.
        if (std::size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        push(type, false, pos(m_p), std::uint32_t(n));
        m_p += n;
        return true;
    }

    bool value(int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string(false);
        case 't':
            return literal("true", Tape::Type::True);
        case 'f':
            return literal("false", Tape::Type::False);
        case 'n':
            return literal("null", Tape::Type::Null);
        default:
            // Any other byte lands here, and number declines it unless it is a minus sign or a
            // digit.
            return number();
        }
    }

    bool array(int depth)
    {
        // The outermost container has depth 1, so 200 nested levels are accepted and the 201st is
        // declined. This also bounds the recursion.
        if (depth > kMaxDepth)
            return false;
        const std::uint32_t self = push(Tape::Type::Array, false, pos(m_p), 0);
        ++m_p;
        skipSpace();
        std::uint32_t count = 0;
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
        } else {
            for (;;) {
                skipSpace();
                // A value is required after each comma, so "[1,]" fails here on the closing
                // bracket.
                if (!value(depth))
                    return false;
                ++count;
                skipSpace();
                if (m_p == m_end)
                    return false;
                if (*m_p == ',') {
                    ++m_p;
                    continue;
                }
                if (*m_p != ']')
                    return false;
                ++m_p;
                break;
            }
        }
        // The reference is taken only now, since tokens pushed for the elements may have moved the
        // list. For [1,[2,3]] the outer token gets length 2, its direct elements, and end 5, past
        // all five tokens.
        auto &t = m_tape.m_tokens[self];
        t.length = count;
        t.end = static_cast<std::uint32_t>(m_tape.m_tokens.size());
        return true;
    }

    bool object(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        // The offset is a placeholder until indexKeys sets it.
        const std::uint32_t self = push(Tape::Type::Object, false, 0, 0);
        ++m_p;
        skipSpace();
        std::uint32_t count = 0;
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                skipSpace();
                // A key takes exactly one token and its value starts at the next. indexKeys,
                // lookups and the conversion to QJsonObject all rely on this layout.
                if (m_p == m_end || *m_p != '"' || !string(true))
                    return false;
                skipSpace();
                if (m_p == m_end || *m_p != ':')
                    return false;
                ++m_p;
                skipSpace();
                if (!value(depth))
                    return false;
                ++count;
                skipSpace();
                if (m_p == m_end)
                    return false;
                if (*m_p == ',') {
                    ++m_p;
                    continue;
                }
                if (*m_p != '}')
                    return false;
                ++m_p;
                break;
            }
        }
        // Must wait until the map is complete: nested maps have then added their own slots, and
        // this map's slots form one unbroken block.
        return indexKeys(self, count);
    }

    // Sorted by hash for lookups; a repeated key declines (Qt keeps only one of them).
    bool indexKeys(std::uint32_t self, std::uint32_t count)
    {
        auto &tokens = m_tape.m_tokens;
        auto &keys = m_tape.m_keys;
        const auto start = static_cast<std::uint32_t>(keys.size());
        std::uint32_t i = self + 1;
        const char *text = reinterpret_cast<const char *>(m_begin);
        for (std::uint32_t n = 0; n < count; ++n) {
            const auto &k = tokens[i];
            keys.push_back({Tape::hashKey(text + k.offset, k.length), i});
            // Jumps over the value to the next key. In {"a":[1,2],"b":3} key "a" is token 1 and
            // its list is token 2 with end 5, where "b" sits.
            i = tokens[i + 1].end;
        }
        auto first = keys.begin() + start;
        std::sort(first, keys.end(), [](const Tape::KeySlot &a, const Tape::KeySlot &b) { return a.hash < b.hash; });
        // Written so that no iterator is formed past the end, an empty map included.
        for (auto it = first; it != keys.end() && std::next(it) != keys.end(); ++it) {
            if (it->hash != std::next(it)->hash)
                continue;
            // Looks through the whole run of equal hashes, not just the neighbour, because another
            // key with the same hash may lie between two repeats. Equal hashes alone prove
            // nothing, so the bytes decide.
            for (auto other = it + 1; other != keys.end() && other->hash == it->hash; ++other) {
                const auto &a = tokens[it->token];
                const auto &b = tokens[other->token];
                if (a.length == b.length && std::memcmp(text + a.offset, text + b.offset, a.length) == 0)
                    return false;
            }
        }
        auto &t = tokens[self];
        // For a map the offset counts into the key slots, not into the text as for other tokens.
        t.offset = start;
        t.length = count;
        t.end = static_cast<std::uint32_t>(tokens.size());
        return true;
    }

    // Valid UTF-8 only, without surrogates, overlong forms or noncharacters.
    bool utf8()
    {
        const unsigned char c = *m_p;
        const std::ptrdiff_t left = m_end - m_p;
        char32_t cp;
        int n;
        // The lead byte sets the length and the first bits. Bytes 0x80 to 0xbf cannot start a
        // character, 0xc0 and 0xc1 would only start overlong forms, and those above 0xf4 lie past
        // U+10FFFF.
        if (c >= 0xc2 && c <= 0xdf) {
            n = 2;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 3;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (left < n)
            return false;
        for (int i = 1; i < n; ++i) {
            const unsigned char cc = m_p[i];
            if ((cc & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Two-byte forms need no check here, since a lead byte from 0xc2 up already gives at least
        // 0x80.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)))
            return false;
        // The mask catches the last two code points of every plane, such as U+FFFE and U+1FFFF.
        if ((cp >= 0xd800 && cp <= 0xdfff) || (cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) == 0xfffe)
            return false;
        m_p += n;
        return true;
    }

    // Starts on the opening quote. The token covers the raw bytes between the quotes, and its flag
    // says whether they hold escapes that toString must resolve.
    bool string(bool isKey)
    {
        ++m_p;
        const unsigned char *start = m_p;
        bool escaped = false;
        for (;;) {
            if (m_p == m_end)
                return false;
            const unsigned char c = *m_p;
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            if (c < 0x80 && c != '\\') {
                ++m_p;
                continue;
            }
            if (c >= 0x80) {
                // A byte-order mark inside a text: Qt drops it at the start of a key or
                // value and keeps it elsewhere, so a key "\uFEFFid" would be "id" to Qt
                // only. Such rare texts are left to Qt's parser.
                if (c == 0xef && m_end - m_p >= 3 && m_p[1] == 0xbb && m_p[2] == 0xbf)
                    return false;
                if (!utf8())
                    return false;
                continue;
            }
            // An escape.
            if (isKey)
                return false;
            // Only values get this far. Keys with escapes were declined, so the raw bytes of a key
            // can be hashed and compared as they stand.
            escaped = true;
            if (m_end - m_p < 2)
                return false;
            const unsigned char e = m_p[1];
            if (e == 'u') {
                if (m_end - m_p < 6)
                    return false;
                const int cp = hex4(m_p + 2);
                // Zero or less covers both a bad hex digit (-1) and an escaped null character. A
                // low surrogate is valid only as the second half of a pair, read below.
                if (cp <= 0 || (cp >= 0xdc00 && cp <= 0xdfff))
                    return false;
                if (cp >= 0xd800 && cp <= 0xdbff) {
                    if (m_end - m_p < 12 || m_p[6] != '\\' || m_p[7] != 'u')
                        return false;
                    const int low = hex4(m_p + 8);
                    if (low < 0xdc00 || low > 0xdfff)
                        return false;
                    // Joins the halves: d83d and de00 give 0x10000 + (0x3d << 10) + 0x200 =
                    // 0x1f600.
                    const char32_t full = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                    if ((full & 0xfffe) == 0xfffe)
                        return false;
                    m_p += 12;
                } else {
                    if ((cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) == 0xfffe || cp == 0xfeff)
                        return false;
                    m_p += 6;
                }
                continue;
            }
            // strchr also finds the terminating null of its list, so a null byte needs the second
            // test.
            if (!std::strchr("\"\\/bfnrt", e) || e == 0)
                return false;
            m_p += 2;
        }
        push(Tape::Type::String, escaped, pos(start), std::uint32_t(m_p - start));
        ++m_p;
        return true;
    }

    // Checks the JSON grammar by hand before converting, because from_chars alone would let "01"
    // or "1." through. The token's flag records whether the number is held as a qint64 or as a
    // double.
    bool number()
    {
        const unsigned char *start = m_p;
        bool integral = true;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        // Nothing is read past a leading zero, so in "012" the 1 is left over and the enclosing
        // container declines it.
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        // Qt wants something after a number, even at the very end of the text.
        if (m_p == m_end)
            return false;
        const char *first = reinterpret_cast<const char *>(start);
        const char *last = reinterpret_cast<const char *>(m_p);
        if (integral) {
            qint64 n;
            const auto r = std::from_chars(first, last, n);
            // Too big for an integer: Qt reads it as a double, and so does the tape.
            if (r.ec != std::errc() || r.ptr != last)
                integral = false;
        }
        if (!integral) {
            double d;
            // Numbers beyond a double's range, such as 1e999, are declined along with subnormal
            // ones.
            const auto r = std::from_chars(first, last, d);
            if (r.ec != std::errc() || r.ptr != last || !std::isfinite(d)
                || (d != 0 && std::fpclassify(d) == FP_SUBNORMAL))
                return false;
        }
        push(Tape::Type::Number, integral, pos(start), std::uint32_t(m_p - start));
        return true;
    }

    Tape &m_tape;
    const unsigned char *m_begin;
    const unsigned char *m_p;
    const unsigned char *m_end;
};

std::optional<Tape> Tape::parse(QByteArrayView text)
{
    // Offsets, lengths and token indexes are 32 bits wide. Each token uses up at least one byte of
    // text, so this one limit covers them all.
    if (text.isEmpty() || text.size() >= qsizetype(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    Tape tape;
    tape.m_text = text;
    // A guess at one token per 12 bytes, so 1200 bytes reserve room for 116. It affects only
    // reallocation; the list may grow past it.
    tape.m_tokens.reserve(std::size_t(text.size() / 12) + 16);
    TapeParser parser(tape, text);
    if (!parser.run())
        return std::nullopt;
    return tape;
}

TapeValue Tape::root() const
{
    // Token 0 is the outermost container, which is pushed before its contents. The view keeps a
    // pointer to this tape, so the tape must neither move nor be destroyed while views are in use.
    return TapeValue(this, 0);
}

double TapeValue::toDouble() const
{
    if (!isDouble())
        return 0;
    const auto &t = m_tape->token(m_index);
    const char *first = m_tape->data() + t.offset;
    if (t.flag) {
        qint64 n = 0;
        // The result goes unchecked because the parser has already converted these same bytes with
        // success. The text is converted anew on every call.
        std::from_chars(first, first + t.length, n);
        return double(n);
    }
    double d = 0;
    std::from_chars(first, first + t.length, d);
    return d;
}

qint64 TapeValue::toInteger(qint64 defaultValue) const
{
    if (!isDouble())
        return defaultValue;
    const auto &t = m_tape->token(m_index);
    if (t.flag) {
        qint64 n = 0;
        const char *first = m_tape->data() + t.offset;
        std::from_chars(first, first + t.length, n);
        return n;
    }
    // Numbers written with a fraction or an exponent count when they are whole and in range: 1e3
    // gives 1000, while 4.5 and 1e19 give the default.
    const double d = toDouble();
    // The bounds of qint64 as doubles: -2^63 is exact, 2^63 is already out.
    if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return static_cast<qint64>(d);
    return defaultValue;
}

QString TapeValue::toString() const
{
    if (!isString())
        return {};
    const auto &t = m_tape->token(m_index);
    const char *s = m_tape->data() + t.offset;
    // Without escapes the bytes are plain UTF-8 and convert in one step.
    if (!t.flag)
        return QString::fromUtf8(s, t.length);
    QVarLengthArray<char, 256> out;
    const char *end = s + t.length;
    // The loop reads ahead without bounds checks, relying on the parser to have admitted only
    // complete, valid escapes.
    while (s < end) {
        if (*s != '\\') {
            out.append(*s++);
            continue;
        }
        const char e = s[1];
        s += 2;
        switch (e) {
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u': {
            char32_t cp = char32_t(hex4(reinterpret_cast<const unsigned char *>(s)));
            s += 4;
            if (cp >= 0xd800 && cp <= 0xdbff) {
                // s stands on the backslash of the second escape, so its digits begin two bytes
                // on. The step of six then passes that whole escape.
                const char32_t low = char32_t(hex4(reinterpret_cast<const unsigned char *>(s + 2)));
                s += 6;
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
            }
            appendUtf8(out, cp);
            break;
        }
        default: out.append(e); break; // " \ /
        }
    }
    return QString::fromUtf8(out.constData(), out.size());
}

TapeObject TapeValue::toObject() const
{
    return isObject() ? TapeObject(m_tape, m_index) : TapeObject();
}

TapeArray TapeValue::toArray() const
{
    return isArray() ? TapeArray(m_tape, m_index) : TapeArray();
}

// Converts the value with everything below it, recursing through lists and maps. A view without a
// tape gives Undefined, which keeps an absent key distinct from a null.
QJsonValue TapeValue::toQJsonValue() const
{
    if (!m_tape)
        return QJsonValue(QJsonValue::Undefined);
    const auto &t = m_tape->token(m_index);
    switch (t.type) {
    case Tape::Type::Null:
        return QJsonValue(QJsonValue::Null);
    case Tape::Type::False:
        return QJsonValue(false);
    case Tape::Type::True:
        return QJsonValue(true);
    case Tape::Type::Number: {
        if (t.flag)
            return QJsonValue(toInteger());
        // Qt keeps a whole number written as 1e16 or 4.0 as an integer when it fits, and
        // writes it back that way; a double would come out as "1e+16".
        const double d = toDouble();
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return QJsonValue(static_cast<qint64>(d));
        return QJsonValue(d);
    }
    case Tape::Type::String:
        return QJsonValue(toString());
    case Tape::Type::Array:
        return toArray().toQJsonArray();
    case Tape::Type::Object:
        return toObject().toQJsonObject();
    }
    return {};
}

TapeValue TapeObject::value(QLatin1StringView key) const
{
    if (!m_tape)
        return {};
    const auto &self = m_tape->token(m_index);
    const Tape::KeySlot *first = m_tape->keys(m_index);
    const Tape::KeySlot *last = first + self.length;
    const char *text = m_tape->data();
    const auto matches = [&](const Tape::KeySlot &slot) {
        const auto &k = m_tape->token(slot.token);
        // The lengths are compared first, which keeps memcmp within both keys.
        return k.length == std::uint32_t(key.size()) && std::memcmp(text + k.offset, key.data(), k.length) == 0;
    };
    const std::uint32_t hash = Tape::hashKey(key.data(), std::size_t(key.size()));
    // Finds the first slot with this hash by binary search, which needs the order made by
    // indexKeys. The loop below then compares the bytes of each slot sharing the hash; as repeated
    // keys are declined, one match at most exists.
    const Tape::KeySlot *it = std::lower_bound(first, last, hash,
                                               [](const Tape::KeySlot &s, std::uint32_t h) { return s.hash < h; });
    for (; it != last && it->hash == hash; ++it) {
        if (matches(*it))
            return TapeValue(m_tape, it->token + 1);
    }
    return {};
}

QJsonObject TapeObject::toQJsonObject() const
{
    QJsonObject out;
    if (!m_tape)
        return out;
    const auto &self = m_tape->token(m_index);
    std::uint32_t i = m_index + 1;
    // Walks the tokens in text order, not the key slots, which are sorted by hash. The value's end
    // leads to the next key.
    for (std::uint32_t n = 0; n < self.length; ++n) {
        const QString key = TapeValue(m_tape, i).toString();
        out.insert(key, TapeValue(m_tape, i + 1).toQJsonValue());
        i = m_tape->token(i + 1).end;
    }
    return out;
}

// Walks from the first element, since elements take differing numbers of tokens and cannot be
// reached by arithmetic. To visit a whole list use the iterators: calling this for each index
// costs quadratic time. An index that is negative or too large gives an empty value.
TapeValue TapeArray::at(qsizetype i) const
{
    for (auto it = begin(); it != end(); ++it, --i) {
        if (i == 0)
            return *it;
    }
    return {};
}

QJsonArray TapeArray::toQJsonArray() const
{
    QJsonArray out;
    for (auto it = begin(); it != end(); ++it)
        out.append((*it).toQJsonValue());
    return out;
}

} // namespace json

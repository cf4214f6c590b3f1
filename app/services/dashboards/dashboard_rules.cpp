/*
 * Turns filter choices and service replies into the texts, numbers, colours and card rows a
 * dashboard draws. Filters go through constant tables to the words sent in queries, and
 * PanelAnswer holds a reply both as a map for values and as text for what the map loses: key order
 * and number form. The readers take counts out of that map with defaults for absent or mistyped
 * values, and the formatters and label functions make them presentable. Apart from a cache of
 * month names, a few constant tables and the reply's tape, nothing is kept between calls.
 */
#include "services/dashboards/dashboard_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "models/json_tape.h"
#include "services/api_exceptions.h"
#include "services/booking/engagement_options.h"
#include "services/booking/verticals.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Dashboards {

namespace {

struct PeriodInfo
{
    PeriodoPainel valor;
    const char *chip;
    const char *wire;
    int days;
};

// info() indexes this table by the enumerator's value, so the rows must stay in the order of
// PeriodoPainel; a row out of place would pair a chip with another period's query. "All" still
// needs a finite day count, hence 3650.
constexpr PeriodInfo kPeriods[] = {
    {PeriodoPainel::semana, "7d", "week", 7},
    {PeriodoPainel::mes, "30d", "month", 30},
    {PeriodoPainel::tresMeses, "3M", "3months", 90},
    {PeriodoPainel::seisMeses, "6M", "6months", 180},
    {PeriodoPainel::ano, "1Y", "year", 365},
    {PeriodoPainel::tudo, ORV_TR_NOOP("All"), "all", 3650},
};

struct TypeInfo
{
    TipoPainel valor;
    const char *rotulo;
    const char *icon;
    const char *wire;
};

// Indexed the same way by TipoPainel. Labels are only marked for translation here; rotulo()
// translates them on each call, so a language change takes effect.
constexpr TypeInfo kTypes[] = {
    {TipoPainel::tudo, ORV_TR_NOOP("Everything"), "all_inclusive", "all"},
    {TipoPainel::engajamento, ORV_TR_NOOP("Engagements"), "handshake", "ENGAGEMENT"},
    {TipoPainel::evento, ORV_TR_NOOP("Events"), "celebration", "EVENT"},
};

const PeriodInfo &info(PeriodoPainel p)
{
    return kPeriods[int(p)];
}

const TypeInfo &info(TipoPainel t)
{
    return kTypes[int(t)];
}

} // namespace

const QList<PeriodoPainel> &periods()
{
    static const QList<PeriodoPainel> all = {PeriodoPainel::semana, PeriodoPainel::mes,
                                             PeriodoPainel::tresMeses, PeriodoPainel::seisMeses,
                                             PeriodoPainel::ano, PeriodoPainel::tudo};
    return all;
}

const QList<TipoPainel> &panelTypes()
{
    static const QList<TipoPainel> all = {TipoPainel::tudo, TipoPainel::engajamento, TipoPainel::evento};
    return all;
}

QString periodChip(PeriodoPainel p)
{
    // The short chips read the same in every language; only "All" is a word.
    return p == PeriodoPainel::tudo ? L10n::tr(QString::fromLatin1(info(p).chip))
                                    : QString::fromLatin1(info(p).chip);
}

QString periodWire(PeriodoPainel p)
{
    return QString::fromLatin1(info(p).wire);
}

int periodDays(PeriodoPainel p)
{
    return info(p).days;
}

QString rotulo(TipoPainel t)
{
    return L10n::tr(QString::fromLatin1(info(t).rotulo));
}

QString typeWire(TipoPainel t)
{
    return QString::fromLatin1(info(t).wire);
}

QString typeIcon(TipoPainel t)
{
    return QString::fromLatin1(info(t).icon);
}

int activeCount(PeriodoPainel p, TipoPainel t)
{
    return (p != kDefaultPeriod ? 1 : 0) + (t != kDefaultType ? 1 : 0);
}

// ---- Card grid

int perLine(double widthPx, double larguraMinima, int maxPorLinha)
{
    // A width of 1000 with a minimum of 300 gives 3. A minimum of zero or less gives 1 without
    // dividing.
    const int p = larguraMinima > 0 ? int(std::floor(widthPx / larguraMinima)) : 1;
    // The inner max keeps the upper bound from falling below 1, which std::clamp does not allow.
    return std::clamp(p, 1, std::max(1, maxPorLinha));
}

bool inBand(bool rolarQuandoEstreito, int p, int cards)
{
    // Two cards or fewer stay in rows, as do cards on a width that fits three or more.
    return rolarQuandoEstreito && p < 3 && cards > 2;
}

double widthInBand(double widthPx)
{
    // At 400 the card is 184 wide. The bounds take over below about 283 and above about 478.
    return std::clamp(0.46 * widthPx, 130.0, 220.0);
}

// Works in one of two ways: with spans it fills rows greedily in card order, without them it evens
// out the row lengths so that the last row is not left nearly empty.
Lines lines(int n, int p, const QList<int> &columns)
{
    Lines out;
    if (n <= 0)
        return out;
    p = std::max(1, p);
    const bool spans = std::any_of(columns.begin(), columns.end(), [](int c) { return c > 1; });
    if (spans) {
        QList<DashboardCell> row;
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            // Cards beyond the end of `columns` take one column, and a span wider than the row is
            // cut to p, so a card always fits on a row of its own.
            const int span = std::clamp(i < columns.size() ? columns[i] : 1, 1, p);
            // With p = 3 and spans 2, 2, 1 the second card would reach 4, so it opens a new row
            // and the third joins it there. Testing for an empty row avoids appending one without
            // cards.
            if (!row.isEmpty() && sum + span > p) {
                out.append(row);
                row.clear();
                sum = 0;
            }
            row.append({i, span});
            sum += span;
        }
        if (!row.isEmpty())
            out.append(row);
        return out;
    }
    int divisor = 0;
    // Looks for the largest row length up to p that divides n exactly. Six cards with p = 4 give
    // 3, so two rows of three instead of four and two.
    for (int d = p; d >= 2; --d)
        if (n % d == 0) {
            divisor = d;
            break;
        }
    QList<int> sizeList;
    // A divisor under half of p would make rows too short and too many: nine cards with p = 7
    // divide by 3, but are laid out as 5 and 4 instead.
    if (divisor && 2 * divisor >= p) {
        for (int r = 0; r < n / divisor; ++r)
            sizeList.append(divisor);
    } else {
        // Uses the fewest rows that hold n, then gives the first e rows one card more. Seven cards
        // with p = 3 make 3 rows, b = 2 and e = 1, so 3, 2, 2.
        const int rows = (n + p - 1) / p;
        const int b = n / rows;
        const int e = n % rows;
        for (int r = 0; r < rows; ++r)
            sizeList.append(r < e ? b + 1 : b);
    }
    int i = 0;
    for (int t : sizeList) {
        QList<DashboardCell> row;
        for (int k = 0; k < t; ++k)
            row.append({i++, 1});
        out.append(row);
    }
    return out;
}

// ---- Numbers

std::int64_t roundHalfAway(double x)
{
    // The cast is undefined for NaN and for values outside 64 bits, so x must be finite and in
    // range.
    return std::int64_t(std::round(x));
}

QString withDecimals(double x, int places)
{
    const double scaleFactor = std::pow(10.0, places);
    // Scaled first so the half goes away from zero (printf would round it to even);
    // the tiny nudge keeps 0.15 (stored as 0.1499…) from rounding down.
    const double v = std::round(x * scaleFactor + std::copysign(1e-9, x)) / scaleFactor;
    QString s = QString::number(v, 'f', places);
    // A small negative can round to "-0.0", as -0.04 does with one place; the sign is dropped so
    // it reads "0.0".
    if (s.startsWith(u'-') && s.mid(1).toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

int percentage(std::int64_t part, std::int64_t whole)
{
    // The conversion to double comes before the multiplication, so a large part cannot overflow
    // the integer type. 2 of 3 gives 67.
    return whole == 0 ? 0 : int(roundHalfAway(double(part) * 100.0 / double(whole)));
}

QString asSentText(double valor, bool writtenAsDecimal)
{
    // Below 9e15 a double holds whole numbers exactly, so the conversion to qint64 loses nothing.
    if (!writtenAsDecimal && std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < 9e15)
        return QString::number(qint64(valor));
    // Fifteen significant digits hide the binary tail of values such as 0.1.
    QString s = QString::number(valor, 'g', 15);
    if (s.contains(u'e')) // 1e21 and the like: written out in full
        s = QString::number(valor, 'f', 0);
    // The 'g' format writes 4.0 as "4", so the fraction is put back for a number that was sent
    // with one.
    if (!s.contains(u'.'))
        s += QStringLiteral(".0");
    return s;
}

QString moneyText(std::int64_t cents)
{
    const double x = double(cents) / 100.0;
    const QString real = QStringLiteral("R$ ");
    // The cut-offs compare what is shown: 99999 cents round to 1000 and stay without "k".
    if (x < 1000.0)
        return real + QString::number(roundHalfAway(x));
    // 250000 cents are 2500, shown as "R$ 2.5k". From 10000 on the decimal goes: 1500000 cents
    // read "R$ 15k".
    if (x < 10000.0)
        return real + withDecimals(x / 1000.0, 1) + u'k';
    return real + QString::number(roundHalfAway(x / 1000.0)) + u'k';
}

QString shortDurationText(std::optional<double> hours)
{
    if (!hours || !std::isfinite(*hours))
        return QStringLiteral("—");
    const double h = *hours;
    // 0.25 hours read "15m". Hours last up to and including 36, so 36 reads "36.0h" and 48 reads
    // "2.0d".
    if (h < 1.0)
        return QString::number(roundHalfAway(h * 60.0)) + u'm';
    if (h <= 36.0)
        return withDecimals(h, 1) + u'h';
    return withDecimals(h / 24.0, 1) + u'd';
}

QString requestsLine(const QString &month, qint64 requests, qint64 approved)
{
    // Each count chooses its own plural form before the line is put together, since one can be 1
    // while the other is not.
    return L10n::trArgs(QStringLiteral("%s: %s, %s"),
                        {month, Plural::tr(requests, ORV_TR_NOOP("%s request"), ORV_TR_NOOP("%s requests")),
                         Plural::tr(approved, ORV_TR_NOOP("%s approval"), ORV_TR_NOOP("%s approvals"))});
}

QString usageLine(const QString &month, qint64 engagements, qint64 events, qint64 roomBookings)
{
    return L10n::trArgs(
        QStringLiteral("%s: %s, %s, %s"),
        {month, Plural::tr(engagements, ORV_TR_NOOP("%s engagement"), ORV_TR_NOOP("%s engagements")),
         Plural::tr(events, ORV_TR_NOOP("%s event"), ORV_TR_NOOP("%s events")),
         Plural::tr(roomBookings, ORV_TR_NOOP("%s room booking"), ORV_TR_NOOP("%s room bookings"))});
}

QString mes(const QString &text)
{
    // Charts ask for the same dozen months at every build and every paint of their axis:
    // each name is read and formatted once per language.
    static QHash<QString, QString> names;
    static QString namesLocal;
    const QString local = L10n::intlLocale();
    // The cached names belong to one language, so a change of locale empties the cache before the
    // lookup. The cache has no lock, so calls must stay on one thread.
    if (local != namesLocal) {
        names.clear();
        namesLocal = local;
    }
    if (const auto it = names.constFind(text); it != names.cend())
        return *it;
    // QDate needs a day, so "2030-03" is read as "2030-03-01". Text that does not parse is
    // returned, and cached, as it came.
    const QDate d = QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QString nameText = d.isValid() ? DateFormat::format(d, QStringLiteral("MMM")) : text;
    // Unparsed text is cached too, so the limit bounds the memory. Beyond it names are still
    // formatted, just not kept.
    if (names.size() < 512)
        names.insert(text, nameText);
    return nameText;
}

QString monthShortLabel(const QString &text)
{
    // "2030-03-15" becomes "03-15", while "2030-03" has exactly 7 characters and stays whole.
    return text.size() > 7 ? text.mid(5) : text;
}

// ---- Simple dashboard

int largerCount(const QList<int> &counts)
{
    // Starting at 1 gives an empty list, or one of zeros, an axis with some height.
    int m = 1;
    for (int c : counts)
        m = std::max(m, c);
    return m;
}

int axisStep(int larger)
{
    static constexpr int kSteps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500};
    // Aims at about four steps up the axis and takes the first round step that is large enough: 37
    // gives 9.25, so 10. Counts above 2000 fall through to 1000.
    const double targetValue = double(std::max(1, larger)) / 4.0;
    for (int s : kSteps)
        if (s >= targetValue)
            return s;
    return 1000;
}

double axisCap(int larger)
{
    const int m = std::max(1, larger);
    const int stepKey = axisStep(m);
    // Rounds up to a whole step and adds a quarter step of headroom above the top one: 37 with
    // step 10 gives 40 + 2.5 = 42.5.
    return std::ceil(double(m) / stepKey) * stepKey + stepKey / 4.0;
}

int axisXInterval(int points)
{
    // The integer division rounds up, so 12 points give 3. No points would give 0, which the clamp
    // raises to 1.
    return std::clamp((points + 4) / 5, 1, 12);
}

QList<Slice> slices(const QList<QPair<QString, int>> &entries)
{
    static constexpr std::uint32_t kColours[] = {kBlue, kOrange, kGreen};
    QList<Slice> out;
    std::int64_t total = 0;
    for (const auto &e : entries)
        if (e.second > 0) {
            // The colour follows the number of slices kept so far, so a skipped zero uses none up;
            // from the third slice on they are green.
            out.append({e.first, e.second, kColours[std::min<qsizetype>(out.size(), 2)], {}});
            total += e.second;
        }
    // Shares need the full total, hence the second pass. Each is rounded by itself, so three equal
    // slices show 33% and add up to 99.
    for (Slice &f : out)
        f.share = QString::number(percentage(f.valor, total)) + u'%';
    return out;
}

// ---- Readers

int n(const QJsonObject &m, const QString &keyName)
{
    const QJsonValue v = m.value(keyName);
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d))
        return 0;
    // Converting a double outside the int range is undefined, so the value is clamped first.
    return int(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::optional<double> real(const QJsonObject &m, const QString &keyName)
{
    const QJsonValue v = m.value(keyName);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

QJsonObject map(const QJsonObject &m, const QString &keyName)
{
    // A missing key or a value of another type gives an empty object, so nested reads can be
    // chained without checks.
    return m.value(keyName).toObject();
}

QList<QJsonObject> itemList(const QJsonObject &m, const QString &keyName)
{
    QList<QJsonObject> out;
    const QJsonValue v = m.value(keyName);
    if (!v.isArray())
        return out;
    // An element that is not an object becomes an empty one, so positions still match the reply's
    // list.
    for (const QJsonValue &e : v.toArray())
        out.append(e.toObject());
    return out;
}

QList<EntryItem> distribuicao(const QJsonObject &m, const QJsonArray &orderKeys, int quantos)
{
    QList<EntryItem> out;
    QStringList keyList;
    // Keys named in `orderKeys` come first, and the rest follow in the map's sorted order. This
    // sequence decides ties later.
    for (const QJsonValue &k : orderKeys)
        if (m.contains(k.toString()))
            keyList.append(k.toString());
    for (auto it = m.begin(); it != m.end(); ++it)
        if (!keyList.contains(it.key()))
            keyList.append(it.key());
    for (const QString &k : std::as_const(keyList)) {
        const int c = n(m, k);
        if (c > 0)
            out.append({k, c});
    }
    // The sort must be stable to keep equal counts in key order: B 2, A 2, C 5 with that order
    // given yield C, B, A. The cut to `quantos` comes after it, so the largest remain.
    std::stable_sort(out.begin(), out.end(), [](const EntryItem &a, const EntryItem &b) { return a.count > b.count; });
    if (quantos >= 0 && out.size() > quantos)
        out.resize(quantos);
    return out;
}

QList<EntryItem> distribuicao(const QJsonObject &m, int quantos)
{
    return distribuicao(m, QJsonArray(), quantos);
}

// ---- Replies

PanelAnswer PanelAnswer::read(const QByteArray &text)
{
    PanelAnswer r;
    r.m_text = text;
    // A blank reply gives an empty map instead of the exception for invalid JSON.
    if (text.trimmed().isEmpty())
        return r;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiException(L10n::tr("Server returned an invalid response."));
    if (doc.isObject())
        r.m_map = doc.object();
    else
        r.m_map = QJsonObject{{QStringLiteral("data"), doc.isArray() ? QJsonValue(doc.array()) : doc.toVariant().toJsonValue()}};
    return r;
}

PanelAnswer PanelAnswer::ofMap(const QJsonObject &m)
{
    // Without text there is no tape, so number forms are judged by value and keys come out sorted.
    PanelAnswer r;
    r.m_map = m;
    return r;
}

namespace {

// Walks the tape by object keys and decimal list positions. A missing key, a bad position or a
// step into a plain value gives no result.
std::optional<json::TapeValue> follow(const json::Tape &tape, const QStringList &path)
{
    json::TapeValue v = tape.root();
    for (const QString &stepKey : path) {
        if (v.isObject()) {
            // The string view does not own its bytes, so they need a named variable that outlives
            // the lookup.
            const QByteArray keyName = stepKey.toUtf8();
            v = v.toObject().value(QLatin1StringView(keyName));
        } else if (v.isArray()) {
            bool ok = false;
            const int i = stepKey.toInt(&ok);
            if (!ok || i < 0 || i >= v.toArray().size())
                return std::nullopt;
            v = v.toArray().at(i);
        } else {
            return std::nullopt;
        }
        if (v.isUndefined())
            return std::nullopt;
    }
    return v;
}

// The same walk over the parsed map; an empty path gives the root itself, and a missing key ends
// in Undefined.
QJsonValue valueIn(const QJsonObject &rootObject, const QStringList &path)
{
    QJsonValue v = rootObject;
    for (const QString &stepKey : path) {
        if (v.isObject())
            v = v.toObject().value(stepKey);
        else if (v.isArray())
            v = v.toArray().at(stepKey.toInt());
        else
            return QJsonValue(QJsonValue::Undefined);
    }
    return v;
}

} // namespace

const json::Tape *PanelAnswer::tape() const
{
    if (m_text.isEmpty())
        return nullptr;
    if (!m_reading) {
        auto reading = std::make_shared<Reading>();
        reading->text = m_text;
        // Parses the copy inside Reading, not m_text, because the tape points into the bytes it
        // was given. Copies of the answer then share both through the pointer. A failed parse is
        // kept as an empty tape, so it is not tried again.
        reading->tape = json::Tape::parse(reading->text);
        m_reading = std::move(reading);
    }
    return m_reading->tape ? &*m_reading->tape : nullptr;
}

bool PanelAnswer::writtenAsDecimal(const QStringList &path) const
{
    if (const json::Tape *tape = this->tape()) {
        const auto v = follow(*tape, path);
        // The token's flag marks a number written as an integer, hence the negation. For 4.0 the
        // tape answers true, where the fallback below sees only a whole value and answers false.
        if (v && v->isDouble())
            return !tape->token(v->index()).flag;
    }
    const QJsonValue v = valueIn(m_map, path);
    return v.isDouble() && v.toDouble() != std::trunc(v.toDouble());
}

std::optional<QString> PanelAnswer::asSentText(const QStringList &path) const
{
    const QJsonValue v = valueIn(m_map, path);
    if (!v.isDouble())
        return std::nullopt;
    return Dashboards::asSentText(v.toDouble(), writtenAsDecimal(path));
}

QStringList PanelAnswer::keysInOrder(const QStringList &path) const
{
    // QJsonObject sorts its keys; the text keeps the service's order, which breaks ties.
    QStringList out;
    const QJsonValue targetValue = valueIn(m_map, path);
    if (!targetValue.isObject())
        return out;
    if (const json::Tape *tape = this->tape()) {
        const auto v = follow(*tape, path);
        if (v && v->isObject()) {
            const json::Tape &t = *tape;
            // The first key follows the object's own token, and its value comes right after it.
            // The value's `end` is the index of the next key, so nested objects and lists are
            // stepped over whole.
            std::uint32_t i = v->index() + 1;
            for (std::uint32_t k = 0; k < t.token(v->index()).length; ++k) {
                out.append(json::TapeValue(&t, i).toString());
                i = t.token(i + 1).end;
            }
            return out;
        }
    }
    return targetValue.toObject().keys();
}

// ---- Labels

QString captionOf(const QJsonObject *statistics, TipoPainel kind)
{
    const QString r = rotulo(kind);
    if (!statistics || !statistics->contains(QStringLiteral("periodStart")))
        return L10n::trArgs(QStringLiteral("All time · %s"), {r.toLower()});
    const QString text = statistics->value(QStringLiteral("periodStart")).toString();
    // Only the date part is read, as written and without a time zone shift:
    // "2030-06-03T00:00:00.000Z" gives June 3.
    QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return r;
    return L10n::trArgs(QStringLiteral("Since %s · %s"), {DateFormat::format(d, QStringLiteral("MMM d, yyyy")), r.toLower()});
}

QString categoryLabel(const QString &code)
{
    static const QHash<QString, const char *> k = {
        {QStringLiteral("BUG"), ORV_TR_NOOP("Bug")},
        {QStringLiteral("FEATURE_REQUEST"), ORV_TR_NOOP("Feature Request")},
        {QStringLiteral("QUESTION"), ORV_TR_NOOP("Question")},
        {QStringLiteral("IMPROVEMENT"), ORV_TR_NOOP("Improvement")},
        {QStringLiteral("OTHER"), ORV_TR_NOOP("Other")},
    };
    const auto it = k.constFind(code);
    // A code missing from the table is shown as sent. Translating here, not in the static table,
    // keeps labels right after a language change.
    return it == k.constEnd() ? code : L10n::tr(QString::fromLatin1(*it));
}

QString priorityLabel(const QString &code)
{
    static const QHash<QString, const char *> k = {
        {QStringLiteral("LOW"), ORV_TR_NOOP("Low")},
        {QStringLiteral("MEDIUM"), ORV_TR_NOOP("Medium")},
        {QStringLiteral("HIGH"), ORV_TR_NOOP("High")},
        {QStringLiteral("URGENT"), ORV_TR_NOOP("Urgent")},
    };
    const auto it = k.constFind(code);
    return it == k.constEnd() ? code : L10n::tr(QString::fromLatin1(*it));
}

QString labelPerParts(const QString &keyName)
{
    QStringList parts = keyName.split(u'_');
    // The first character is kept as it is, not raised, and empty parts survive, so a double
    // underscore becomes two spaces.
    for (QString &p : parts)
        if (!p.isEmpty())
            p = p.left(1) + p.mid(1).toLower();
    return parts.join(u' ');
}

QString formatLabel(const QString &keyName)
{
    if (keyName == u"EVENT")
        return L10n::tr(QStringLiteral("Event at Orvela"));
    if (keyName == u"ORVELA_VISIT")
        return QStringLiteral("Orvela Visit"); // the format's name, the same in every language
    if (keyName == u"INNOVATION_EXCHANGE")
        return L10n::tr(QStringLiteral("Innovation Exchange"));
    if (keyName == u"HACKATHON")
        return L10n::tr(QStringLiteral("Hackathon"));
    return keyName;
}

QString verticalLabel(const QString &keyName)
{
    const Vertical *v = verticalDe(keyName);
    return L10n::tr(v ? QString::fromUtf8(v->label) : keyName);
}

namespace {
QString catalogueLabel(const QList<OpcaoCatalogo> &catalogue, const QString &keyName)
{
    // A key the catalogue does not hold is returned as it came, untranslated.
    for (const OpcaoCatalogo &o : catalogue)
        if (o.key == keyName)
            return L10n::tr(o.label);
    return keyName;
}
} // namespace

QString experienceLabel(const QString &keyName)
{
    return catalogueLabel(experiencesCatalogue(), keyName);
}

QString domainLabel(const QString &keyName)
{
    return catalogueLabel(domainsCatalogue(), keyName);
}

std::uint32_t priorityColour(const QString &code)
{
    if (code == u"URGENT")
        return kRed;
    if (code == u"HIGH")
        return kOrange;
    if (code == u"MEDIUM")
        return kBlue;
    // LOW and unknown codes share this colour.
    return kGreen;
}

std::uint32_t verdictColour(const QString &code)
{
    if (code == u"NOT_READY")
        return kRed;
    if (code == u"QUALIFYING")
        return kOrange;
    if (code == u"RACE")
        return kGreen;
    if (code == u"CHAMPIONSHIP")
        return kYellow;
    return kGrey;
}

std::uint32_t averageColour(double media)
{
    // The unrounded average decides, so 3.96 is orange even though one decimal would show it as
    // 4.0.
    return media >= 4.0 ? kGreen : media >= 3.0 ? kOrange : kRed;
}

std::uint32_t npsBandColour(const QString &band)
{
    if (band == u"excelente" || band == u"bom")
        return kGreen;
    if (band == u"atencao")
        return kOrange;
    if (band == u"critico")
        return kRed;
    return 0;
}

} // namespace Dashboards

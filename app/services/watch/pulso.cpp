/*
 * Turns the service's JSON replies into agenda items and room windows and answers time questions
 * about them. The two doPayload functions decode: a bad entry is skipped, but a member that should
 * be a list and is not throws DecodeError and fails the whole reply. The PulsoTime functions then
 * work on the decoded values and a time the caller passes in. Days and times stay texts and are
 * mostly compared as such, which matches time order only for zero-padded "yyyy-MM-dd" and "HH:mm".
 */
#include "services/watch/pulso.h"

#include "models/decode_error.h"
#include "utils/venue_clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// The text form of a reply value: digits for a number, "true"/"false" for a boolean,
// the empty text for an absent or null value.
QString pulsoText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers below 9e15 are exact in a double and fit qint64, so 5 gives "5" and not an
        // exponent form.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

int integerOr0(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The bound of 2e9 keeps the cast within int. Fractions such as 3.5 give 0 rather than being
    // rounded.
    if (d != std::floor(d) || std::abs(d) > 2e9)
        return 0;
    return int(d);
}

std::optional<QString> stringOnly(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<QString> nonEmpty(const QString &s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// An absent key counts as an empty list; anything else but a list fails the decode.
QJsonArray listOrFail(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw DecodeError(key, QStringLiteral("expected a list"));
    return v.toArray();
}

QList<PulsoWindow> pulsoWindows(const QJsonObject &o, const QString &key)
{
    QList<PulsoWindow> out;
    for (const QJsonValue &e : listOrFail(o, key)) {
        if (!e.isObject())
            continue;
        const QJsonObject w = e.toObject();
        PulsoWindow j{pulsoText(w.value(QStringLiteral("startTime"))), pulsoText(w.value(QStringLiteral("endTime")))};
        // Only five-character times are kept, because livreAte and ocupadaAte compare them as
        // text; "9:00" would sort after "10:00".
        if (j.inicio.size() == 5 && j.fim.size() == 5)
            out << j;
    }
    return out;
}

int twoDigits(const QString &s, int at)
{
    bool ok = false;
    const int v = s.mid(at, 2).toInt(&ok);
    return ok ? v : 0;
}

int minuteOf(const QDateTime &t)
{
    return t.time().hour() * 60 + t.time().minute();
}

QString endOrStart(const ItemDoPulso &item)
{
    return item.fim.value_or(item.inicio);
}

} // namespace

std::optional<ItemDoPulso> ItemDoPulso::_de(const QJsonObject &map, bool meu)
{
    ItemDoPulso item;
    item.dia = pulsoText(map.value(QStringLiteral("date"))).trimmed();
    item.inicio = pulsoText(map.value(QStringLiteral("start"))).trimmed();
    // Day and start are what sorting and filtering rest on, so an entry without either is dropped.
    if (item.dia.isEmpty() || item.inicio.isEmpty())
        return std::nullopt;
    item.id = stringOnly(map.value(QStringLiteral("id")));
    item.titulo = pulsoText(map.value(QStringLiteral("title"))).trimmed();
    item.fim = nonEmpty(pulsoText(map.value(QStringLiteral("end"))).trimmed());
    const QJsonValue kind = map.value(QStringLiteral("kind"));
    // Only an absent or null kind becomes "visit"; an empty text stays empty.
    item.tipo = (kind.isUndefined() || kind.isNull()) ? QStringLiteral("visit") : pulsoText(kind);
    item.sala = nonEmpty(pulsoText(map.value(QStringLiteral("room"))).trimmed());
    // Just a JSON true counts; the text "true" or the number 1 leaves the item not pending.
    item.pendente = map.value(QStringLiteral("pending")) == QJsonValue(true);
    item.area = stringOnly(map.value(QStringLiteral("area")));
    item.meu = meu;
    return item;
}

QList<ItemPtr> Pulso::tudo() const
{
    QList<ItemPtr> all = meus + escritorio;
    // The sort is stable and the user's own items are put first, so they stay ahead of office
    // items with the same day and start.
    std::stable_sort(all.begin(), all.end(), [](const ItemPtr &a, const ItemPtr &b) {
        if (a->dia != b->dia)
            return a->dia < b->dia;
        return a->inicio < b->inicio;
    });
    return all;
}

Pulso Pulso::doPayload(const QJsonObject &reply)
{
    Pulso p;
    // One loop fills both lists; the flag picks the target list and is stored in each item. The
    // order of the reply is kept.
    for (const auto &[key, meu] : {std::pair{QStringLiteral("mine"), true}, std::pair{QStringLiteral("office"), false}}) {
        QList<ItemPtr> &into = meu ? p.meus : p.escritorio;
        for (const QJsonValue &e : listOrFail(reply, key)) {
            if (!e.isObject())
                continue;
            if (auto item = ItemDoPulso::_de(e.toObject(), meu))
                into << std::make_shared<const ItemDoPulso>(std::move(*item));
        }
    }
    p.aguardando = integerOr0(reply.value(QStringLiteral("waiting")));
    p.fila = integerOr0(reply.value(QStringLiteral("queue")));
    return p;
}

const Pulso &Pulso::empty()
{
    static const Pulso empty;
    return empty;
}

// Finds the earliest booking that starts strictly after agora, whatever the list order: at "10:00"
// with bookings at 14:00 and 11:00 it gives "11:00". No later booking gives no value.
std::optional<QString> SalaDoPulso::livreAte(const QString &agora) const
{
    std::optional<QString> best;
    for (const PulsoWindow &j : ocupadas)
        if (j.inicio > agora && (!best || j.inicio < *best))
            best = j.inicio;
    return best;
}

// The end is exclusive: a booking from 09:00 to 10:00 no longer counts at "10:00". Back-to-back
// bookings are not joined, so the result is the end of the first match.
std::optional<QString> SalaDoPulso::ocupadaAte(const QString &agora) const
{
    for (const PulsoWindow &j : ocupadas)
        if (j.inicio <= agora && agora < j.fim)
            return j.fim;
    return std::nullopt;
}

QList<SalaDoPulso> SalaDoPulso::doPayload(const QJsonObject &reply)
{
    QList<SalaDoPulso> out;
    for (const QJsonValue &e : listOrFail(reply, QStringLiteral("availability"))) {
        if (!e.isObject())
            continue;
        const QJsonObject o = e.toObject();
        SalaDoPulso s;
        s.sala = pulsoText(o.value(QStringLiteral("room"))).trimmed();
        // A room without a name is left out, since its label is derived from that name.
        if (s.sala.isEmpty())
            continue;
        s.rotulo = PulsoTime::rotuloDeSala(s.sala);
        s.abertas = pulsoWindows(o, QStringLiteral("openSlots"));
        s.ocupadas = pulsoWindows(o, QStringLiteral("bookedSlots"));
        out << s;
    }
    return out;
}

namespace PulsoTime {

// The functions below read the date and time of t as given and convert no zone, so the conversion
// to the venue's clock happens here.
QDateTime onWatchClock(const QDateTime &instant)
{
    return VenueClock::reading(instant, VenueClock::zone());
}

// The zero padding makes the text comparable with an item's day by == and <.
QString diaISO(const QDateTime &t)
{
    const QDate d = t.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString horaISO(const QDateTime &t)
{
    return t.time().toString(QStringLiteral("HH:mm"));
}

// "09:30" gives 9 * 60 + 30 = 570. Texts shorter than five characters give 0, the same as
// midnight, and so does each part that is not a number.
int minutosDe(const QString &s)
{
    if (s.size() < 5)
        return 0;
    return twoDigits(s, 0) * 60 + twoDigits(s, 3);
}

// Negative once the item has begun: a start of 14:30 seen at 13:45 gives 870 - 825 = 45, seen at
// 14:40 it gives -10. Items of another day give no value.
std::optional<int> minutosAte(const ItemDoPulso &item, const QDateTime &t)
{
    if (item.dia != diaISO(t))
        return std::nullopt;
    return minutosDe(item.inicio) - minuteOf(t);
}

bool emCurso(const ItemDoPulso &item, const QDateTime &t)
{
    // Without an end there is no span to be inside of, so such an item never counts as running.
    if (item.dia != diaISO(t) || !item.fim)
        return false;
    const int n = minuteOf(t);
    return minutosDe(item.inicio) <= n && n < minutosDe(*item.fim);
}

QList<ItemPtr> doDia(const Pulso &pulso, const QDateTime &t)
{
    const QString today = diaISO(t);
    const QString agora = horaISO(t);
    QList<ItemPtr> out;
    for (const ItemPtr &i : pulso.tudo())
        if (i->dia == today && !(endOrStart(*i) < agora))
            out << i;
    return out;
}

ItemPtr proximoDoPulso(const Pulso &pulso, const QDateTime &t)
{
    const QString today = diaISO(t);
    const QString agora = horaISO(t);
    const auto jaPassou = [&](const ItemDoPulso &i) {
        return i.dia < today || (i.dia == today && endOrStart(i) < agora);
    };
    // The user's own list is searched to its end before the office list, so an own item tomorrow
    // wins over an office item today. Within a list the first item not yet past is taken, in reply
    // order.
    for (const QList<ItemPtr> *list : {&pulso.meus, &pulso.escritorio})
        for (const ItemPtr &i : *list)
            if (!jaPassou(*i))
                return i;
    return nullptr;
}

double fracaoDoDia(const QString &s)
{
    // Maps 07:00 (420) to 0 and 21:00 (420 + 840) to 1, so "14:00" gives 420 / 840 = 0.5. Times
    // outside that span stick to the nearer end.
    return std::clamp((minutosDe(s) - 420) / 840.0, 0.0, 1.0);
}

QString hhmmDe(int m)
{
    // Keeps the result within one day: 1500 gives "23:59" and -5 gives "00:00".
    m = std::clamp(m, 0, 1439);
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// 45 gives "45m", 120 gives "2h" and 125 gives "2h05"; a missing or negative count gives no text.
std::optional<QString> contagemCurta(std::optional<int> m)
{
    if (!m || *m < 0)
        return std::nullopt;
    if (*m < 60)
        return QString::number(*m) + QLatin1Char('m');
    const int h = *m / 60;
    const int r = *m % 60;
    if (r == 0)
        return QString::number(h) + QLatin1Char('h');
    return QStringLiteral("%1h%2").arg(h).arg(r, 2, 10, QLatin1Char('0'));
}

QString rotuloDeSala(const QString &code)
{
    QStringList parts;
    // Skipping empty parts keeps doubled or outer underscores from adding spaces: "_MAIN__ROOM"
    // becomes "Main Room".
    for (const QString &p : code.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        parts << p.left(1).toUpper() + p.mid(1).toLower();
    return parts.join(QLatin1Char(' '));
}

QString dayPlus(const QDateTime &t, int days)
{
    // addDays carries over month and year ends, and a negative count goes back. The text has the
    // same form as diaISO's, so the two can be compared.
    const QDate d = t.date().addDays(days);
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace PulsoTime

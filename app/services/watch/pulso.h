#pragma once

// The watch's digest of the day: the user's and the office's agenda items, today's
// rooms, and the time rules every face and quick action shares. Days and times are
// local wall-clock texts ("yyyy-MM-dd", "HH:mm") compared as texts; spans are minutes
// of the day. Nothing here sends a request or touches the screen.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One agenda item. Immutable; lists share the records instead of copying them.
struct ItemDoPulso
{
    std::optional<QString> id;
    QString titulo;
    QString dia;    // "yyyy-MM-dd", never empty
    QString inicio; // "HH:mm", never empty
    std::optional<QString> fim;
    QString tipo = QStringLiteral("visit");
    std::optional<QString> sala; // the room's display label
    bool pendente = false;
    std::optional<QString> area; // approval area awaiting this user's sign-off
    bool meu = false;

    bool ehSala() const { return tipo == QLatin1String("room"); }
    // Only the user's own room bookings with an id get quick actions.
    bool temAcoes() const { return meu && ehSala() && id.has_value(); }

    // None when the day or the start is empty after trimming.
    static std::optional<ItemDoPulso> _de(const QJsonObject &map, bool meu);
};

using ItemPtr = std::shared_ptr<const ItemDoPulso>;

struct Pulso
{
    QList<ItemPtr> meus;
    QList<ItemPtr> escritorio;
    int aguardando = 0;
    int fila = 0;

    // Own items then the office's, sorted by day and start.
    QList<ItemPtr> tudo() const;

    // Throws DecodeError when "mine" or "office" is present but not a list.
    static Pulso doPayload(const QJsonObject &reply);
    static const Pulso &empty();
};

struct PulsoWindow
{
    QString inicio;
    QString fim;
    bool operator==(const PulsoWindow &) const = default;
};

// One room today.
struct SalaDoPulso
{
    QString sala;   // room code
    QString rotulo; // its display label
    QList<PulsoWindow> abertas;
    QList<PulsoWindow> ocupadas;

    // The earliest booked start later than `agora`.
    std::optional<QString> livreAte(const QString &agora) const;
    // The end of the first booked window holding `agora`.
    std::optional<QString> ocupadaAte(const QString &agora) const;

    // Throws DecodeError when a list key holds something other than a list.
    static QList<SalaDoPulso> doPayload(const QJsonObject &reply);
};

namespace PulsoTime {

// The watch keeps one clock, the venue's wall clock: its "now" is the venue's (the
// app hands it over), and an instant the service sends (an alert's time) is shown as
// the venue's clock read it. The service writes the watch's days and times on that
// clock, so every face, countdown and action agrees with it and with the lobby screens,
// whatever zone the machine runs in.
QDateTime onWatchClock(const QDateTime &instant);

// A reading is taken on its own wall clock (the watch hands over the venue's), never
// moved into the machine's zone.
QString diaISO(const QDateTime &t);
QString horaISO(const QDateTime &t);
int minutosDe(const QString &s);
// Minutes from t to the item's start; none for an item of another day.
std::optional<int> minutosAte(const ItemDoPulso &item, const QDateTime &t);
bool emCurso(const ItemDoPulso &item, const QDateTime &t);
// Today's items (sorted) that are not over yet.
QList<ItemPtr> doDia(const Pulso &pulso, const QDateTime &t);
// The first own item not yet passed, in reply order; else the first such office item.
ItemPtr proximoDoPulso(const Pulso &pulso, const QDateTime &t);
// 07:00 → 0, 14:00 → 0.5, 21:00 → 1, clamped.
double fracaoDoDia(const QString &s);
QString hhmmDe(int m);
std::optional<QString> contagemCurta(std::optional<int> m);
QString rotuloDeSala(const QString &code);

// The calendar day `days` after t's local date, as "yyyy-MM-dd". Day lists and
// "Tomorrow" step by calendar days so a daylight-saving change never skips or
// repeats a day.
QString dayPlus(const QDateTime &t, int days);

} // namespace PulsoTime

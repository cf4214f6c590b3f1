#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the area queue shows of the service's queue reply: which tab is chosen, which
// bookings a filter lists, what a card holds. Plain functions over the reply's maps.
namespace AreaQueue {

enum class QueueFilter { waitingMe, signedOff };

// Bookings holding a record of `area` that is not "READY".
int areaPending(const QJsonArray &bookings, const QString &area);

// The tab after a reply: a held selection stays; otherwise, with two or more areas held,
// the one with most pending bookings (a tie keeps the earlier); else none.
std::optional<QString> pickTab(const QStringList &areas, const QJsonArray &bookings,
                                   const std::optional<QString> &currentArea);

// The selected area alone, or every held one.
QStringList visibleAreas(const QStringList &areas, const std::optional<QString> &selectedArea);

// The booking's records whose area is visible, in record order.
QList<QJsonObject> lines(const QJsonObject &booking, const QStringList &visibleSet);

// Whether the booking's visible records exist and are all signed.
bool allSignedOff(const QJsonObject &booking, const QStringList &visibleSet);

// The bookings a filter lists, in reply order. "Waiting on you" lists those waiting on
// the viewer; "Signed off" lists those whose visible records are all signed.
QList<QJsonObject> visibleSet(const QJsonArray &bookings, QueueFilter filter, const QStringList &visibleAreas);

// Whether a listed booking draws a card: under "Waiting on you", when some visible
// record is still open; under "Signed off", always.
bool drawsCard(const QJsonObject &booking, QueueFilter filter, const QStringList &visibleAreas);

// "organizationName" when not blank, else "companyName", else the venue's own name.
QString cardTitle(const QJsonObject &booking);

// The calendar day of a "date" that holds a date or a date-time, as written.
std::optional<QDate> bookingDay(const QString &date);

// The chip of a booking `days` calendar days away (negative: past), translated.
QString dayChipText(int days);
// Seven days or fewer away, the past included.
inline bool isSoon(int days) { return days <= 7; }

// "EEE, MMM d · HH:mm", or the start time alone when the date does not parse.
QString subtitle(const QJsonObject &booking);

// A counter of the reply's "resumo" ("esperandoMim", "esperandoSolicitante",
// "assinados"): the service's own number, even where it disagrees with the list; a
// missing or unreadable one counts 0.
int summaryCount(const QJsonObject &summary, const QString &key);

// What a filter counter shows: the cards its filter draws for the visible areas, so the
// number over "Signed off" is the number of cards listed under it, tab by tab.
int filterCards(const QJsonArray &bookings, QueueFilter filter, const QStringList &visibleAreas);

// Bookings with a visible record sent back to the requester ("CHANGES_REQUESTED").
int waitingRequester(const QJsonArray &bookings, const QStringList &visibleAreas);

} // namespace AreaQueue

#pragma once

// The content of the watch's five faces, built afresh from the app's data on every
// rebuild. A builder keeps no state: absent data gives the loading block, and the
// tap actions come from the watch app (an empty action leaves the parts inert).

#include "services/watch/pulso.h"
#include "services/watch/watch_records.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class QWidget;

namespace Faces {

// Now: the date and time, the next item (or an empty state), the rooms in use.
QWidget *agora(bool agendaFailed, const std::optional<Pulso> &pulso, const QDateTime &watch, int roomsInUse);
// Today: today's remaining items, else "Nothing today." with the next four days' items.
QList<QWidget *> hoje(const std::function<void(ItemPtr)> &onPlayItem, const std::optional<Pulso> &pulso,
                      const QDateTime &watch);
// Rooms: every room, busy until or free until, and the count of free rooms.
QList<QWidget *> salas(const std::function<void(const SalaDoPulso &)> &onPlayRoom, const QDateTime &watch,
                       const std::optional<QList<SalaDoPulso>> &salas);
// Alerts: the first eight alerts and, with unread ones, "Mark all as read".
QList<QWidget *> avisos(const std::function<void()> &markAll, const std::optional<QList<WatchNotice>> &avisos,
                        int unread);
// Your day: four counters and the menu.
QList<QWidget *> resumo(const std::function<void()> &openMenu, const std::optional<WatchSummary> &resumo);

// The colour of an item's dot: orange pending, blue room booking, faint white else.
QColor itemColour(const ItemDoPulso &item);

} // namespace Faces

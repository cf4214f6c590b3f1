#pragma once

#include "models/user.h"
#include "services/booking/engagement_options.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// How far an engagement's areas have got with their sign-off, read from the area records
// the service returns for one booking (kept as plain maps, read key by key with
// defaults), and what a given user may do with each area's card.
namespace Readiness {

enum class Situation { isReady, awaitingRequester, pending };
// What closes a card's row: a chevron for an area the user may open, a "Pending" pill
// for one he may not and that is still open, nothing otherwise.
enum class Final { chevron, pending, nothing };

// The first record whose "area" is the area's wire code.
std::optional<QJsonObject> _daArea(const QJsonArray &records, AreaAprovacao area);
// The areas whose cards are shown, always in the fixed area order. Records that say
// "required": false or name no known area are left out; when nothing is left (or there
// are no records at all) every area is shown, so a booking never shows an empty block.
QList<AreaAprovacao> _areasExibidas(const QJsonArray &records);
// Every shown area has a record that is "READY"; an area without one is not ready.
bool _tudoPronto(const QJsonArray &records);

Situation stateOf(const std::optional<QJsonObject> &record);
// Items ticked in the record (exactly true), 0 without a record.
int markedCount(const std::optional<QJsonObject> &record);
// The item total is itemsTotal (area_checklist.h): experiences included, fields not.
// The confirmer's name of a ready record; empty when it has none.
QString confirmedBy(const std::optional<QJsonObject> &record);
// The card's translated second line.
QString subtitle(AreaAprovacao area, const std::optional<QJsonObject> &record);

// The block shows at all: someone is signed in and is an administrator, a manager or
// holds an approval area.
bool showsBlock(const std::optional<User> &maybeUser);
bool canOpen(const std::optional<User> &maybeUser, AreaAprovacao area);
Final finalOf(const std::optional<User> &maybeUser, AreaAprovacao area, Situation currentState);

// The title an engagement goes by: the event's name when it has characters, else the
// organisation's, else the company's. A blank organisation counts as none.
QString displayName(const std::optional<QString> &eventName, const std::optional<QString> &organizationName,
                       const std::optional<QString> &companyName);

} // namespace Readiness

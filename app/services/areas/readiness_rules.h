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
namespace Prontidao {

enum class Estado { pronto, aguardandoSolicitante, pendente };
// What closes a card's row: a chevron for an area the user may open, a "Pending" pill
// for one he may not and that is still open, nothing otherwise.
enum class Final { chevron, pendente, nada };

// The first record whose "area" is the area's wire code.
std::optional<QJsonObject> _daArea(const QJsonArray &registros, AreaAprovacao area);
// The areas whose cards are shown, always in the fixed area order. Records that say
// "required": false or name no known area are left out; when nothing is left (or there
// are no records at all) every area is shown, so a booking never shows an empty block.
QList<AreaAprovacao> _areasExibidas(const QJsonArray &registros);
// Every shown area has a record that is "READY"; an area without one is not ready.
bool _tudoPronto(const QJsonArray &registros);

Estado estadoDe(const std::optional<QJsonObject> &registro);
// Items ticked in the record (exactly true), 0 without a record.
int marcados(const std::optional<QJsonObject> &registro);
// The item total is totalDeItens (area_checklist.h): experiences included, fields not.
// The confirmer's name of a ready record; empty when it has none.
QString confirmadoPor(const std::optional<QJsonObject> &registro);
// The card's translated second line.
QString subtitulo(AreaAprovacao area, const std::optional<QJsonObject> &registro);

// The block shows at all: someone is signed in and is an administrator, a manager or
// holds an approval area.
bool mostraBloco(const std::optional<User> &usuario);
bool podeAbrir(const std::optional<User> &usuario, AreaAprovacao area);
Final finalDe(const std::optional<User> &usuario, AreaAprovacao area, Estado estado);

// The title an engagement goes by: the event's name when it has characters, else the
// organisation's, else the company's. A blank organisation counts as none.
QString nomeDeExibicao(const std::optional<QString> &eventName, const std::optional<QString> &organizationName,
                       const std::optional<QString> &companyName);

} // namespace Prontidao

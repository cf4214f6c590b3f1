#pragma once

#include "services/booking/engagement_options.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// How far each area of a booking has come in signing off, read from the service's
// journey reply. Plain functions over the reply's maps: every key may be missing, and
// each has the value the card uses in its place.
namespace Jornada {

// The reply as a whole.
QJsonArray porArea(const QJsonObject &reply);
int prontas(const QJsonObject &reply);
// "total", or the number of entries when the service left it out.
int total(const QJsonObject &reply);
// True only for a literal true.
bool tudoPronto(const QJsonObject &reply);
// "prontas / total".
QString contador(int prontas, int total);
// The filled share of the bar, 0 to 1; 0 when there is nothing to count.
double fracao(int prontas, int total);

// A number of the reply as a whole number (the fraction cut off), or `fallback` when the
// value is not a number.
int inteiro(const QJsonValue &value, int fallback);

// One entry of "porArea".
enum class Estado { pronta, mudancasPedidas, pendente };
// Which of the shared state colours an entry is drawn in; `mudo` is the theme's muted
// text colour.
enum class Tom { verde, laranja, mudo };

std::optional<AreaAprovacao> areaDe(const QJsonObject &entry);
// "rotulo" as the service wrote it; without it, the area's English label (never looked
// up in the translation table), or nothing for an unknown area.
QString tituloDe(const QJsonObject &entry);
Estado estadoDe(const QJsonObject &entry);
Tom tomDe(Estado estado);
// The English source text of the status pill.
QString seloDe(Estado estado);
// Material icon in the status disc.
QString iconeDe(const QJsonObject &entry);
// The translated scope line of the area; empty for an unknown area.
QString escopoDaEntrada(const QJsonObject &entry);

// The line under the title, translated, and whether it is drawn as a warning.
struct LinhaDePessoas
{
    QString texto;
    bool alerta = false;
};
LinhaDePessoas linhaDePessoas(const QJsonObject &entry);

// The people's non-empty "email" values, in reply order, exactly as written: the chat
// link cleans them, the copy on the clipboard does not.
QStringList emailsParaChamar(const QJsonObject &entry);
// Whether the row offers a ping: not signed off, and somebody to ping.
bool mostraChamar(const QJsonObject &entry);

} // namespace Jornada

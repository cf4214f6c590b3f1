#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Clock times on the watch follow one 12/24-hour rule. Both values live for the
// process only: the choice is the user's for this run, the system flag is copied by
// the watch app whenever the display settings change.
namespace Hora {

// Unset: automatic (follow the system flag); true: 24 h; false: 12 h.
std::optional<bool> formato24h();
void setFormat24H(std::optional<bool> choice);
bool sistema24h();
void setSystem24H(bool value);

// "HH:mm" as the user wants to read it: unchanged under 24 h, "9:05 AM" otherwise.
// Texts shorter than 5 characters or without a numeric hour stay as they are.
QString mostrar(const QString &hhmm);

// Short weekday name ("EEE") in the app's locale.
QString diaDaSemanaCurto(const QDate &date);

} // namespace Hora

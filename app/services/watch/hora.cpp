/*
 * Keeps the 12/24-hour choice and the system flag in process globals and formats clock texts by
 * them.
 */
#include "services/watch/hora.h"

#include "l10n/date_format.h"

namespace {
std::optional<bool> g_format24H;
bool g_system24H = false;
} // namespace

namespace Hora {

std::optional<bool> formato24h()
{
    return g_format24H;
}

void setFormat24H(std::optional<bool> choice)
{
    g_format24H = choice;
}

bool sistema24h()
{
    return g_system24H;
}

void setSystem24H(bool value)
{
    g_system24H = value;
}

QString mostrar(const QString &hhmm)
{
    if (hhmm.size() < 5)
        return hhmm;
    // The user's choice wins, even when it is false; the system flag counts only while no choice
    // is set.
    const bool twentyFour = g_format24H ? *g_format24H : g_system24H;
    if (twentyFour)
        return hhmm;
    if (!hhmm.at(0).isDigit() || !hhmm.at(1).isDigit())
        return hhmm;
    const int h = hhmm.left(2).toInt();
    // Hours 0 and 12 both read as 12: "00:30" becomes "12:30 AM", "13:05" becomes "1:05 PM".
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3").arg(h12).arg(hhmm.mid(3, 2), h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString diaDaSemanaCurto(const QDate &date)
{
    return DateFormat::format(date, QStringLiteral("EEE"));
}

} // namespace Hora

#include "services/watch/hora.h"

#include "l10n/date_format.h"

namespace {
std::optional<bool> g_formato24h;
bool g_sistema24h = false;
} // namespace

namespace Hora {

std::optional<bool> formato24h()
{
    return g_formato24h;
}

void setFormato24h(std::optional<bool> choice)
{
    g_formato24h = choice;
}

bool sistema24h()
{
    return g_sistema24h;
}

void setSistema24h(bool value)
{
    g_sistema24h = value;
}

QString mostrar(const QString &hhmm)
{
    if (hhmm.size() < 5)
        return hhmm;
    const bool vinteEQuatro = g_formato24h ? *g_formato24h : g_sistema24h;
    if (vinteEQuatro)
        return hhmm;
    if (!hhmm.at(0).isDigit() || !hhmm.at(1).isDigit())
        return hhmm;
    const int h = hhmm.left(2).toInt();
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3").arg(h12).arg(hhmm.mid(3, 2), h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString diaDaSemanaCurto(const QDate &date)
{
    return DateFormat::format(date, QStringLiteral("EEE"));
}

} // namespace Hora

/*
 * Turns the two times of a window into minutes of the day and works out length, office hours,
 * equality and hash from those, so seconds never count. The presets are searched with that same
 * equality.
 */
#include "services/booking/time_window.h"

#include <QHashFunctions>

int JanelaDeHorario::minutos() const
{
    // For example, 09:00 to 13:00 is 780 - 540 = 240.
    return (m_end.hour() * 60 + m_end.minute()) - (m_start.hour() * 60 + m_start.minute());
}

QString JanelaDeHorario::text(QTime t)
{
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

namespace {
int dayMinutes(QTime t)
{
    return t.hour() * 60 + t.minute();
}
} // namespace

bool JanelaDeHorario::foraDoExpediente() const
{
    // Both limits are inside the working day: 08:00 (480) and 19:00 (1140) pass, while 07:59 (479)
    // or 19:01 (1141) do not.
    return dayMinutes(m_start) < 8 * 60 || dayMinutes(m_end) > 19 * 60;
}

QString JanelaDeHorario::text() const
{
    return inicioTexto() + QString::fromUtf8(" \u2013 ") + fimTexto();
}

bool JanelaDeHorario::operator==(const JanelaDeHorario &other) const
{
    return dayMinutes(m_start) == dayMinutes(other.m_start) && dayMinutes(m_end) == dayMinutes(other.m_end);
}

size_t qHash(const JanelaDeHorario &window, size_t seed)
{
    // Hashes the same minutes that equality compares, so windows that differ only in seconds land
    // on one hash key.
    return qHashMulti(seed, dayMinutes(window.inicio()), dayMinutes(window.fim()));
}

const QList<HorarioPronto> &readySlots()
{
    static const QList<HorarioPronto> list = {
        {"Morning", JanelaDeHorario(QTime(9, 0), QTime(13, 0)), "wb_sunny"},
        {"Afternoon", JanelaDeHorario(QTime(14, 0), QTime(18, 0)), "wb_twilight"},
        {"All day", JanelaDeHorario(QTime(8, 0), QTime(19, 0)), "light_mode"},
    };
    return list;
}

std::optional<HorarioPronto> prontoEquivalente(const JanelaDeHorario &window)
{
    for (const HorarioPronto &p : readySlots())
        if (p.window == window)
            return p;
    return std::nullopt;
}

#include "services/booking/time_window.h"

int JanelaDeHorario::minutos() const
{
    return (m_fim.hour() * 60 + m_fim.minute()) - (m_inicio.hour() * 60 + m_inicio.minute());
}

QString JanelaDeHorario::texto(QTime t)
{
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

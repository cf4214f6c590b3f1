#include "agenda_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/room_booking.h"

#include <QJsonValue>

namespace AgendaRules {

QString duracao(int minutos)
{
    const int horas = minutos / 60;
    const int resto = minutos % 60;
    if (horas == 0)
        return L10n::trArgs(QStringLiteral("%s min"), {resto});
    if (resto == 0)
        return L10n::trArgs(QStringLiteral("%sh"), {horas});
    return L10n::trArgs(QStringLiteral("%sh %s"), {horas, resto});
}

namespace {
QString textoDe(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull())
        return QStringLiteral("null");
    return {};
}
} // namespace

QList<DiaDaAgenda> agruparPorDia(const QJsonArray &blocks)
{
    QList<DiaDaAgenda> dias;
    for (const QJsonValue &v : blocks) {
        const QString data = textoDe(v.toObject().value(QStringLiteral("date")));
        auto it = std::find_if(dias.begin(), dias.end(), [&](const DiaDaAgenda &d) { return d.data == data; });
        if (it == dias.end())
            dias.append({data, QJsonArray{v}});
        else
            it->blocos.append(v);
    }
    return dias;
}

QString rotuloDia(const QString &data)
{
    const QDate d = QDate::fromString(data, Qt::ISODate);
    if (!d.isValid())
        return data;
    return DateFormat::format(d, QStringLiteral("EEEE, MMM d"));
}

QString textoDoProblema(const QString &codigo)
{
    static const QList<QPair<QString, QString>> kTextos = {
        {QStringLiteral("HORA_INVALIDA"), QStringLiteral("Invalid time.")},
        {QStringLiteral("FIM_ANTES_DO_INICIO"), QStringLiteral("The block ends before it starts.")},
        {QStringLiteral("FORA_DO_EXPEDIENTE"), QStringLiteral("Outside opening hours (08:00–19:00).")},
        {QStringLiteral("SEM_TITULO"), QStringLiteral("Every block needs a name.")},
        {QStringLiteral("MUITO_CURTO"), QStringLiteral("A block needs at least 15 minutes.")},
    };
    for (const auto &[code, text] : kTextos)
        if (code == codigo)
            return L10n::tr(text);
    return codigo;
}

QTime horaDe(const QString &texto)
{
    const int colon = texto.indexOf(u':');
    bool ok = false;
    int h = (colon < 0 ? texto : texto.left(colon)).toInt(&ok);
    if (!ok)
        h = 9;
    int m = 0;
    if (colon >= 0) {
        m = texto.mid(colon + 1).toInt(&ok);
        if (!ok)
            m = 0;
    }
    // A time picker cannot start outside a day; out-of-range parts fall back alike.
    if (h < 0 || h > 23)
        h = 9;
    if (m < 0 || m > 59)
        m = 0;
    return QTime(h, m);
}

QString textoDaHora(const QTime &hora)
{
    return QStringLiteral("%1:%2").arg(hora.hour(), 2, 10, QLatin1Char('0')).arg(hora.minute(), 2, 10, QLatin1Char('0'));
}

QString paraIso(const QDate &data)
{
    return QStringLiteral("%1-%2-%3")
        .arg(data.year(), 4, 10, QLatin1Char('0'))
        .arg(data.month(), 2, 10, QLatin1Char('0'))
        .arg(data.day(), 2, 10, QLatin1Char('0'));
}

QString diaPadrao(const QJsonArray &blocks, const QDate &hoje)
{
    if (!blocks.isEmpty()) {
        const QJsonValue d = blocks.first().toObject().value(QStringLiteral("date"));
        if (d.isString())
            return d.toString();
    }
    return paraIso(hoje);
}

const QStringList &salas()
{
    static const QStringList kSalas = [] {
        QStringList out;
        for (const RoomType room : RoomBooking::rooms())
            out << RoomBooking::code(room);
        return out;
    }();
    return kSalas;
}

std::optional<QString> salaDe(const QJsonValue &room)
{
    if (room.isString() && salas().contains(room.toString()))
        return room.toString();
    return std::nullopt;
}

std::optional<QString> linkDoConvite(const QString &baseUrl, const QString &path)
{
    if (path.size() < 2 || path.at(0) != u'/' || path.at(1) == u'/' || path.contains(u'\\'))
        return std::nullopt;
    for (const QChar c : path)
        if (c.unicode() < 0x21 || c.unicode() == 0x7F)
            return std::nullopt;
    QString base = baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        return std::nullopt;
    return base + path;
}

} // namespace AgendaRules

#include "budget_rules.h"

#include "l10n/l10n.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace BudgetRules {

QString dinheiro(qint64 cents, const QString &currency)
{
    // The magnitude of the smallest value does not fit a signed 64-bit number.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    const QString digits = QString::number(magnitude / 100);
    QString whole;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            whole += u'.';
        whole += digits.at(i);
    }
    const QString fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (cents < 0 ? QStringLiteral("-") : QString()) + currency + u' ' + whole + u',' + fraction;
}

std::optional<qint64> emCentavos(const QString &text)
{
    QString s;
    for (const QChar c : text.trimmed())
        if (c.isDigit() && c.unicode() < 128)
            s += c;
        else if (c == u',' || c == u'.' || c == u'-')
            s += c;
    if (s.isEmpty())
        return std::nullopt;
    if (s.contains(u',') && s.contains(u'.')) {
        if (s.lastIndexOf(u',') > s.lastIndexOf(u'.')) {
            s.remove(u'.');
            s.replace(u',', u'.');
        } else {
            s.remove(u',');
        }
    } else if (s.contains(u',')) {
        s.replace(u',', u'.');
    }
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok || value < 0 || !std::isfinite(value))
        return std::nullopt;
    const double cents = std::round(value * 100.0);
    // Above 2^63 the conversion would be undefined: such an amount is refused.
    if (cents >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(cents);
}

int quantidade(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 1;
}

QString precoEditavel(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'f', 2);
}

QString rotuloStatus(const QString &status, bool hasPrice)
{
    if (status == u"REQUESTED")
        return L10n::tr(hasPrice ? QStringLiteral("Team estimate") : QStringLiteral("Waiting for a quote"));
    if (status == u"QUOTED")
        return L10n::tr(QStringLiteral("Quoted"));
    if (status == u"APPROVED")
        return L10n::tr(QStringLiteral("In the proposal"));
    if (status == u"REJECTED")
        return L10n::tr(QStringLiteral("Left out"));
    return status;
}

quint32 corStatus(const QString &status, bool hasPrice)
{
    if (status == u"REQUESTED")
        return hasPrice ? 0xFFF59E0B : 0xFF9CA3AF;
    if (status == u"QUOTED")
        return 0xFF3B82F6;
    if (status == u"APPROVED")
        return 0xFF10B981;
    if (status == u"REJECTED")
        return 0xFFEF4444;
    return 0xFF9CA3AF;
}

QString textoDoImpedimento(const QJsonObject &blocker, int aguardandoCotacao)
{
    const QString codigo = blocker.value(QStringLiteral("codigo")).toString();
    if (codigo == u"SEM_ITENS")
        return L10n::tr(QStringLiteral("The budget list is empty."));
    if (codigo == u"SEM_COTACAO")
        return L10n::trArgs(QStringLiteral("%s item(s) still have no quote."), {aguardandoCotacao});
    if (codigo == u"SEM_TAVEX")
        return L10n::tr(QStringLiteral("No Tavex account set — there is nobody to send the proposal to."));
    return blocker.value(QStringLiteral("mensagem")).toString();
}

qint64 inteiro(const QJsonValue &value, qint64 fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = std::trunc(value.toDouble());
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return fallback;
    return qint64(d);
}

} // namespace BudgetRules

#include "budget_rules.h"

#include "l10n/l10n.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace BudgetRules {

QString moneyText(qint64 cents, const QString &currency)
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

namespace {

// Digits alone, or groups of three after a first group of one to three that starts with
// no 0 ("0.125" is no thousand), joined by `group`.
bool wholeApp(const QString &s, QString *digits, QChar group = u'.')
{
    static const QRegularExpression kPoint(QStringLiteral("^(?:[0-9]+|[1-9][0-9]{0,2}(?:\\.[0-9]{3})+)$"));
    static const QRegularExpression kComma(QStringLiteral("^(?:[0-9]+|[1-9][0-9]{0,2}(?:,[0-9]{3})+)$"));
    if (!(group == u',' ? kComma : kPoint).match(s).hasMatch())
        return false;
    *digits = QString(s).remove(group);
    while (digits->size() > 1 && digits->startsWith(u'0'))
        digits->remove(0, 1);
    return true;
}

// The whole digits and the one or two decimals of an amount written with `group`
// between thousands and `mark` before the decimals; false when it is not so written.
bool splitAmount(const QString &s, QChar group, QChar mark, QString *digits, QString *fraction)
{
    const qsizetype at = s.indexOf(mark);
    if (!wholeApp(at < 0 ? s : s.left(at), digits, group))
        return false;
    *fraction = at < 0 ? QString() : s.mid(at + 1);
    static const QRegularExpression kDecimals(QStringLiteral("^[0-9]{1,2}$"));
    return at < 0 || kDecimals.match(*fraction).hasMatch();
}

QString maxText()
{
    return moneyText(kMaxCents);
}

} // namespace

ValueReading readValue(const QString &text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    // The code the field shows in front may be typed again; nothing else may.
    static const QRegularExpression kCode(QStringLiteral("^(?:R\\$|[A-Z]{3})\\s*"));
    s.remove(kCode);
    const QString invalid =
        L10n::trArgs(QStringLiteral("Write the amount as %s."), {QStringLiteral("1.234,56")});
    // The app's own way first, so "1.234" stays a thousand and more. The English way
    // ("1,234.56", "12.5") needs its decimal point: "1,234" alone would read as a
    // thousand in one way and as a little over one in the other, and is refused.
    QString digits;
    QString fraction;
    if (!splitAmount(s, u'.', u',', &digits, &fraction)
        && !(s.contains(u'.') && splitAmount(s, u',', u'.', &digits, &fraction)))
        return {std::nullopt, invalid};
    const QString tooBig = L10n::trArgs(QStringLiteral("The amount may be at most %s."), {maxText()});
    // Eleven digits of whole units already pass the bound; no conversion can overflow.
    if (digits.size() > 11)
        return {std::nullopt, tooBig};
    qint64 cents = digits.toLongLong() * 100;
    if (!fraction.isEmpty())
        cents += fraction.size() == 1 ? fraction.toLongLong() * 10 : fraction.toLongLong();
    if (cents > kMaxCents)
        return {std::nullopt, tooBig};
    return {cents, {}};
}

std::optional<qint64> inCents(const QString &text)
{
    return readValue(text).cents;
}

std::optional<int> quantity(const QString &text)
{
    QString digits;
    if (!wholeApp(text.trimmed(), &digits) || digits.size() > 9)
        return std::nullopt;
    const int n = digits.toInt();
    if (n < 1 || n > kMaxAmount)
        return std::nullopt;
    return n;
}

QString amountError()
{
    return L10n::trArgs(QStringLiteral("Enter a whole number from 1 to %s."), {QStringLiteral("100.000")});
}

std::optional<qint64> itemValue(qint64 quantity, qint64 unitCents)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(quantity, unitCents, &out))
        return std::nullopt;
    return out;
}

QString editablePrice(qint64 cents)
{
    // The money text without its code: what the field's prefix already shows.
    const QString full = moneyText(cents, QString());
    return full.startsWith(u'-') ? u'-' + full.mid(2) : full.mid(1);
}

QString statusLabel(const QString &status, bool hasPrice)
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

quint32 statusColour(const QString &status, bool hasPrice)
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

QString blockerText(const QJsonObject &blocker, int aguardandoCotacao)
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

qint64 intOf(const QJsonValue &value, qint64 fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = std::trunc(value.toDouble());
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return fallback;
    return qint64(d);
}

} // namespace BudgetRules

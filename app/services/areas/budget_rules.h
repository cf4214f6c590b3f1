#pragma once


#include <QJsonObject>
#include <QString>

#include <optional>

// Money and wording of the shared budget list. The service decides totals and
// verdicts; these only write and read amounts and name statuses and blockers.
namespace BudgetRules {

// "BRL 1.234,56": the code, a blank, the whole part with "." between thousands, ","
// and two digits; a leading "-" for negative amounts.
QString moneyText(qint64 cents, const QString &currency = QStringLiteral("BRL"));

// The largest unit price and quantity a budget item may carry. Both sides hold the
// same bounds, so quantity × price and the sum of a whole list stay far inside 64 bits.
inline constexpr qint64 kMaxCents = 100'000'000'000; // BRL 1.000.000.000,00
inline constexpr int kMaxAmount = 100'000;

// An amount read from a field, written the way the app writes money: "." between
// thousands, "," before at most two decimals ("1.234,56", "1500", "12,5"), or the
// English way: "," between thousands, "." before at most two decimals ("1,234.56",
// "12.5"); with an optional currency code or "R$" in front. "1.234" is a thousand and
// more, as the app writes it. `cents` is empty when the text is no such
// amount, and `error` then says why in the user's language (empty for a blank text).
struct ValueReading
{
    std::optional<qint64> cents;
    QString error;
};
ValueReading readValue(const QString &text);
// The cents of `readValue`, or nothing.
std::optional<qint64> inCents(const QString &text);

// A whole number from 1 to kMaxAmount, thousands grouped with "." or not; nothing
// for anything else ("2 units", "2,5", "0").
std::optional<int> quantity(const QString &text);
// Why a quantity was refused, translated.
QString amountError();

// quantity × unit price, or nothing when it would not fit 64 bits.
std::optional<qint64> itemValue(qint64 quantity, qint64 unitCents);

// The unit price in a price field, written as the app writes money without its code:
// "1.234,56".
QString editablePrice(qint64 cents);

// Label and colour of an item's status; an estimate from the declaring team is not
// the same as no price at all.
QString statusLabel(const QString &status, bool hasPrice); // translated
quint32 statusColour(const QString &status, bool hasPrice); // ARGB

// Why the list cannot be sent yet, translated; `aguardandoCotacao` fills the count.
QString blockerText(const QJsonObject &blocker, int aguardandoCotacao);

// A number of the record truncated to a whole one, or `fallback` when absent.
qint64 intOf(const QJsonValue &value, qint64 fallback);

} // namespace BudgetRules

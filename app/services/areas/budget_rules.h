#pragma once


#include <QJsonObject>
#include <QString>

#include <optional>

// Money and wording of the shared budget list. The service decides totals and
// verdicts; these only write and read amounts and name statuses and blockers.
namespace BudgetRules {

// "BRL 1.234,56": the code, a blank, the whole part with "." between thousands, ","
// and two digits; a leading "-" for negative amounts.
QString dinheiro(qint64 cents, const QString &currency = QStringLiteral("BRL"));

// Cents from what a person typed ("R$ 1.234,56", "1,234.56", "12,5"); nothing for a
// text that is no amount, is negative, or does not fit 64 bits.
std::optional<qint64> emCentavos(const QString &text);

// A whole number with an optional sign; 1 for anything else.
int quantidade(const QString &text);

// The unit price in a price field: cents / 100 with a point and two decimals.
QString precoEditavel(qint64 cents);

// Label and colour of an item's status; an estimate from the declaring team is not
// the same as no price at all.
QString rotuloStatus(const QString &status, bool hasPrice); // translated
quint32 corStatus(const QString &status, bool hasPrice); // ARGB

// Why the list cannot be sent yet, translated; `aguardandoCotacao` fills the count.
QString textoDoImpedimento(const QJsonObject &blocker, int aguardandoCotacao);

// A number of the record truncated to a whole one, or `fallback` when absent.
qint64 inteiro(const QJsonValue &value, qint64 fallback);

} // namespace BudgetRules

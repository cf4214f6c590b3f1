#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// After a create whose answer never came (the connection broke or the time ran out once
// the request may have reached the service), nobody can say whether the record exists.
// The app looks in the list where it would be before it offers to send again, and tells
// the user what it found.
namespace CreateCheck {

// What the look found.
enum class Achado {
    criado,      // the record is there: the create went through
    ausente,     // the list came back without it: nothing was created
    desconhecido // the list could not be read either
};

struct Resultado
{
    Achado achado = Achado::desconhecido;
    // The record found, when criado.
    QJsonObject registro;
};

// One field compared between what was sent and a listed record: the key in the body
// sent, the key in the listed record. A value sent as a date ("yyyy-MM-dd") matches the
// listed one on its first ten characters, so "2030-06-03T00:00:00.000Z" matches too.
using Campos = QList<QPair<QString, QString>>;

// Whether a failure leaves it open if the service did the work: failures of the
// exchange itself (time-out, broken connection, unreadable answer), not answers.
bool incerto(const std::exception_ptr &failure);

// The listed record that `sent` made: every field of `campos` that the body holds is
// equal, and the record, when it says when it was created ("createdAt"), was created no
// earlier than a few minutes before `enviadoEm` (so an older twin is not taken for it;
// the margin covers a service clock that runs behind).
std::optional<QJsonObject> procurar(const QJsonArray &lista, const QJsonObject &sent,
                                    const Campos &campos, const QDateTime &enviadoEm);

// Reads the list with `lerLista` and looks for the record; a failure of the look is
// desconhecido.
using LerLista = std::function<QCoro::Task<QJsonArray>()>;
QCoro::Task<Resultado> verificar(LerLista lerLista, QJsonObject sent, Campos campos,
                                 QDateTime enviadoEm);

// The user's text for what was found, translated. `booking` picks the texts that name
// a booking; the others speak of "it".
QString mensagem(Achado achado, bool booking = false);

} // namespace CreateCheck

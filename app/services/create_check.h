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
enum class CheckFinding {
    wasCreated,      // the record is there: the create went through
    absent,     // the list came back without it: nothing was created
    unknown // the list could not be read either
};

struct Result
{
    CheckFinding finding = CheckFinding::unknown;
    // The record found, when wasCreated.
    QJsonObject record;
};

// One field compared between what was sent and a listed record: the key in the body
// sent, the key in the listed record. A value sent as a date ("yyyy-MM-dd") matches the
// listed one on its first ten characters, so "2030-06-03T00:00:00.000Z" matches too.
using Fields = QList<QPair<QString, QString>>;

// Whether a failure leaves it open if the service did the work: failures of the
// exchange itself (time-out, broken connection, unreadable answer), not answers.
bool uncertain(const std::exception_ptr &failure);

// The listed record that `sent` made: every field of `fieldValues` that the body holds is
// equal, and the record, when it says when it was created ("createdAt"), was created no
// earlier than a few minutes before `sentIn` (so an older twin is not taken for it;
// the margin covers a service clock that runs behind).
std::optional<QJsonObject> findMatch(const QJsonArray &itemList, const QJsonObject &sent,
                                    const Fields &fieldValues, const QDateTime &sentIn);

// Reads the list with `readList` and looks for the record; a failure of the look is
// unknown.
using ReadList = std::function<QCoro::Task<QJsonArray>()>;
QCoro::Task<Result> check(ReadList readList, QJsonObject sent, Fields fieldValues,
                                 QDateTime sentIn);

// The user's text for what was found, translated. `booking` picks the texts that name
// a booking; the others speak of "it".
QString message(CheckFinding finding, bool booking = false);

} // namespace CreateCheck

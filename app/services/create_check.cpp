/*
 * Finds out whether a create request whose reply was lost still took effect. One function tells
 * such transport failures from the rest; another reads the list again and looks for a record that
 * agrees with what was sent and is not too old. The outcome is one of three findings, each with
 * its own wording for the user.
 */
#include "services/create_check.h"

#include "l10n/l10n.h"
#include "services/api_exceptions.h"

#include <QJsonValue>

#include <chrono>

namespace CreateCheck {

namespace {

// A record the service dates a little before the request left the machine is still
// the one it made: the two clocks are not the same.
constexpr std::chrono::minutes kWatchMargin{10};

bool looksLikeDate(const QString &text)
{
    // Tests the shape only, not the digits.
    return text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-';
}

bool equal(const QJsonValue &sent, const QJsonValue &listed)
{
    // A sent date matches a listed timestamp of the same day: "2025-03-10" equals
    // "2025-03-10T00:00:00Z".
    if (sent.isString() && listed.isString() && looksLikeDate(sent.toString()))
        return listed.toString().left(10) == sent.toString();
    if (sent.isString() && listed.isString())
        return sent.toString().trimmed() == listed.toString().trimmed();
    if (sent.isDouble() && listed.isDouble())
        return sent.toDouble() == listed.toDouble();
    // Mixed types end here and differ: the number 5 does not equal the text "5".
    return sent == listed;
}

} // namespace

bool uncertain(const std::exception_ptr &failure)
{
    // Rethrowing a null exception pointer is undefined, so it is ruled out first.
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const TransportException &) {
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<QJsonObject> findMatch(const QJsonArray &itemList, const QJsonObject &sent,
                                    const Fields &fieldValues, const QDateTime &sentIn)
{
    // A request sent at 14:00 accepts records created from 13:50 on.
    const QDateTime since = sentIn.addSecs(-std::chrono::seconds(kWatchMargin).count());
    for (const QJsonValue &v : itemList) {
        if (!v.isObject())
            continue;
        const QJsonObject record = v.toObject();
        bool same = true;
        for (const auto &[sentKey, listedKey] : fieldValues) {
            const QJsonValue value = sent.value(sentKey);
            // A field that was not sent, or sent as null, rules nothing out; one that was sent but
            // is missing from the record does.
            if (value.isUndefined() || value.isNull())
                continue;
            if (!equal(value, record.value(listedKey))) {
                same = false;
                break;
            }
        }
        if (!same)
            continue;
        const QJsonValue created = record.value(QStringLiteral("createdAt"));
        if (created.isString()) {
            const QDateTime at = QDateTime::fromString(created.toString(), Qt::ISODateWithMs);
            // Only a readable, older date excludes a record; with a missing or unreadable one the
            // fields alone decide.
            if (at.isValid() && at < since)
                continue;
        }
        return record;
    }
    return std::nullopt;
}

// The parameters are taken by value because the coroutine still needs them after it suspends.
QCoro::Task<Result> check(ReadList readList, QJsonObject sent, Fields fieldValues,
                                 QDateTime sentIn)
{
    QJsonArray itemList;
    try {
        auto call = readList();
        itemList = co_await std::move(call);
    } catch (...) {
        // Any failure to read the list ends as unknown, never as absent, since absent tells the
        // user to send again and could lead to a duplicate.
        co_return Result{CheckFinding::unknown, {}};
    }
    if (const std::optional<QJsonObject> found = findMatch(itemList, sent, fieldValues, sentIn))
        co_return Result{CheckFinding::wasCreated, *found};
    co_return Result{CheckFinding::absent, {}};
}

QString message(CheckFinding finding, bool booking)
{
    switch (finding) {
    case CheckFinding::wasCreated:
        return booking ? L10n::tr("The connection dropped, but your booking was saved.")
                       : L10n::tr("The connection dropped, but it was saved.");
    case CheckFinding::absent:
        return booking ? L10n::tr("The connection dropped and your booking was not saved. You can send it again.")
                       : L10n::tr("The connection dropped and nothing was saved. You can send it again.");
    case CheckFinding::unknown:
        break;
    }
    return booking
               ? L10n::tr("The connection dropped and we could not check whether your booking was saved. Look in My bookings before sending it again.")
               : L10n::tr("The connection dropped and we could not check whether it was saved. Look at the list before sending it again.");
}

} // namespace CreateCheck

#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>

// The requests of the public guest pages. They go straight to the service without the
// signed-in user's session cookie (a guest's page must never act as, or reveal, whoever
// is signed in on this machine), with the code from the link encoded as one path segment.
namespace GuestRequests {

// The outcome of a request that got an answer: any status, and the body read as UTF-8.
struct Reply
{
    int status = 0;
    QByteArray body;
};

// GET /api/bookings/attendee/<code>: the JSON object of a 200 reply. Any other status,
// a body that is no JSON object, a time-out (15 s) or a transport failure throws.
QCoro::Task<QJsonObject> loadAttendee(QString code);
// POST /api/bookings/attendee/<code>/image-rights without a body: throws unless 200.
QCoro::Task<void> acceptImageRights(QString code);

// GET /api/public/event/<code>.
enum class EventOutcome { shown, notFound, failed };
struct EventReply
{
    EventOutcome outcome = EventOutcome::failed;
    QJsonObject event;
};
// Never throws: a 404, or a failure whose message names a missing event, is notFound;
// anything else that is not a 200 JSON object is failed.
QCoro::Task<EventReply> loadEvent(QString code);

// The raw exchange (exposed for tests): no cookies are sent or kept.
QCoro::Task<Reply> send(QByteArray method, QString path, std::chrono::milliseconds limit);

inline constexpr std::chrono::milliseconds kGuestTimeout{15'000};
inline constexpr std::chrono::milliseconds kEventTimeout{30'000};
// Tests shorten both limits; zero restores them.
void setTimeoutForTesting(std::chrono::milliseconds limit);

} // namespace GuestRequests

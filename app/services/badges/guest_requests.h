#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>

// The requests of the public guest pages, with the code from the link encoded as one path
// segment. The attendee's requests go straight to the service without the signed-in
// user's session cookie (a guest's page must never act as, or reveal, whoever is signed
// in on this machine); the event page asks through the API client.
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

// GET /api/public/event/<code> through the API client.
enum class EventOutcome { shown, notFound, failed };
struct EventReply
{
    EventOutcome outcome = EventOutcome::failed;
    QJsonObject event;
};
// Never throws: a failure whose text says "404" or "not found" is notFound; any other
// failure is failed.
QCoro::Task<EventReply> loadEvent(QString code);

// The raw exchange (exposed for tests): no cookies are sent or kept.
QCoro::Task<Reply> send(QByteArray method, QString path, std::chrono::milliseconds limit);

inline constexpr std::chrono::milliseconds kGuestTimeout{15'000};
// Tests shorten the limit; zero restores it.
void setTimeoutForTesting(std::chrono::milliseconds limit);

} // namespace GuestRequests

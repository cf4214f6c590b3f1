/*
 * Turns the JSON replies of the room endpoints into plain records and makes the requests that
 * fetch or send them. Each coroutine awaits the shared ApiService, then hands the reply to a
 * synchronous decoder or picks out the id, so decoding can be exercised without a network.
 * Decoding is lenient about text fields and strict about the shape of the availability list, where
 * a wrong shape throws a DecodeError that ends the awaiting load. No state is kept here between
 * calls.
 */
#include "services/rooms/room_records.h"

#include "models/decode_error.h"
#include "services/api_service.h"
#include "utils/url_encoding.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// A missing key, null, number or map gives an empty string, so callers cannot tell "absent" from
// "sent empty".
QString textOf(const QJsonObject &o, QLatin1StringView key)
{
    return o.value(key).toString();
}

// Keeps "absent" apart from "empty": with no key the result is unset, while a key holding null or
// a number gives a set but empty string.
std::optional<QString> presentText(const QJsonObject &o, QLatin1StringView key)
{
    if (!o.contains(key))
        return std::nullopt;
    return o.value(key).toString();
}

} // namespace

BookedSlot BookedSlot::fromJson(const QJsonObject &json)
{
    BookedSlot s;
    s.startTime = textOf(json, "startTime"_L1);
    s.endTime = textOf(json, "endTime"_L1);
    s.status = textOf(json, "status"_L1);
    s.purpose = textOf(json, "purpose"_L1);
    s.bookedByName = textOf(json, "bookedByName"_L1);
    return s;
}

RoomBookingRecord RoomBookingRecord::fromJson(const QJsonObject &json)
{
    RoomBookingRecord r;
    r.room = textOf(json, "room"_L1);
    const QJsonValue status = json.value("status"_L1);
    r.status = status.isString() ? status.toString() : u"PENDING"_s;
    // Needed because the default hides the difference: a missing status and a sent "PENDING" both
    // read "PENDING", but this is false for the first and true for the second.
    r.statusSent = status.isString();
    r.source = textOf(json, "source"_L1);
    r.date = textOf(json, "date"_L1);
    r.startTime = textOf(json, "startTime"_L1);
    r.endTime = textOf(json, "endTime"_L1);
    r.purpose = textOf(json, "purpose"_L1);
    r.vertical = textOf(json, "vertical"_L1);
    // A count out of range is no count of people: it is left out, not wrapped round.
    r.capacity = Rooms::count(json.value("capacity"_L1));
    r.attendees = Rooms::count(json.value("attendees"_L1));
    const QJsonValue reason = json.value("reviewReason"_L1);
    // Unlike the previous-schedule fields, a null reason stays unset here; a sent empty text is
    // still kept as a set value.
    if (reason.isString())
        r.reviewReason = reason.toString();
    r.editRequestMessage = textOf(json, "editRequestMessage"_L1);
    r.rescheduleRequestMessage = textOf(json, "rescheduleRequestMessage"_L1);
    r.previousDate = presentText(json, "previousDate"_L1);
    r.previousStartTime = presentText(json, "previousStartTime"_L1);
    r.previousEndTime = presentText(json, "previousEndTime"_L1);
    r.bookedById = textOf(json, "bookedById"_L1);
    const QJsonObject by = json.value("bookedBy"_L1).toObject();
    r.bookedByName = textOf(by, "name"_L1);
    r.bookedByUserId = textOf(by, "id"_L1);
    const QDateTime created = QDateTime::fromString(textOf(json, "createdAt"_L1), Qt::ISODateWithMs);
    // A missing or unparsable time leaves the field unset, so no invalid QDateTime reaches the
    // screens.
    if (created.isValid())
        r.createdAt = created;
    return r;
}

namespace Rooms {

RoomDaySlots bookedSlotsOf(const QJsonObject &reply)
{
    const QJsonValue list = reply.value("availability"_L1);
    if (!list.isUndefined() && !list.isNull() && !list.isArray())
        throw DecodeError(u"availability"_s, u"expected a list"_s);
    RoomDaySlots out;
    const QJsonArray entries = list.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString where = u"availability[%1]"_s.arg(i);
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue room = entry.value("room"_L1);
        // An entry that is not a map became an empty object above, so it fails here too: a bare
        // number in third place is reported as "availability[2].room".
        if (!room.isString())
            throw DecodeError(where + u".room"_s, u"expected a text"_s);
        QList<BookedSlot> daySlots;
        const QJsonArray booked = entry.value("bookedSlots"_L1).toArray();
        for (qsizetype j = 0; j < booked.size(); ++j) {
            const QString slotWhere = where + u".bookedSlots[%1]"_s.arg(j);
            // Checked before converting, since toObject() on a non-map would give an empty object
            // and add a blank slot.
            if (!booked.at(j).isObject())
                throw DecodeError(slotWhere, u"expected a map"_s);
            try {
                daySlots << BookedSlot::fromJson(booked.at(j).toObject());
            } catch (const DecodeError &e) {
                throw e.within(slotWhere);
            }
        }
        // A room with missing or empty bookedSlots still gets an entry with an empty list. If a
        // room code appears twice, the later entry replaces the earlier one.
        out.insert(room.toString(), daySlots);
    }
    return out;
}

// The day becomes the last path segment, so 7 March 2025 asks for ".../availability/2025-03-07".
QCoro::Task<RoomDaySlots> loadBookedSlots(QDate day)
{
    const QJsonObject reply =
        co_await ApiService::instance().get(u"/api/rooms/availability/"_s + day.toString(u"yyyy-MM-dd"_s));
    co_return bookedSlotsOf(reply);
}

QCoro::Task<RoomBookingRecord> loadRoomBooking(QString id)
{
    const QJsonObject reply = co_await ApiService::instance().get(u"/api/rooms/"_s + UrlEncoding::component(id));
    co_return RoomBookingRecord::fromJson(reply);
}

// Parameters are taken by value so that they live in the coroutine while the request is pending.
QCoro::Task<QString> createRoomBooking(QJsonObject booking, QString requestId)
{
    const QJsonObject reply = co_await ApiService::instance().post(u"/api/rooms"_s, booking, requestId);
    co_return reply.value("id"_L1).toString();
}

QCoro::Task<SentBookingLook> lookForSentBooking(QJsonObject booking, QDateTime sentAt)
{
    auto look = CreateCheck::check(
        []() -> QCoro::Task<QJsonArray> {
            const QJsonObject mine = co_await ApiService::instance().get(u"/api/rooms?mine=true"_s);
            co_return mine.value("bookings"_L1).toArray();
        },
        booking,
        {{u"room"_s, u"room"_s}, {u"date"_s, u"date"_s}, {u"startTime"_s, u"startTime"_s}, {u"endTime"_s, u"endTime"_s}},
        sentAt);
    const CreateCheck::Result found = co_await std::move(look);
    co_return SentBookingLook{found.finding, found.record.value("id"_L1).toString()};
}

} // namespace Rooms

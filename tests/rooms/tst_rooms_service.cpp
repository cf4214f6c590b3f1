// The stand-in's room routes as a real service must answer them: the bookable day,
// overlaps and capacity on booking; who may approve, edit, move and cancel; the day's
// availability; and the live events every change sends.
#include "bookings/review_standin.h"
#include "models/room_booking.h"
#include "service_modules.h"

#include <QtTest>

using namespace reviewtest;

namespace {

// A weekday two weeks ahead, so "past" and weekends never interfere.
QString aheadWeekday()
{
    // Adding 14 days keeps today's weekday, so the loop below moves the date only when the test
    // runs on a weekend. On a Saturday it lands on the Monday 16 days ahead, on a Sunday on the
    // Monday 15 days ahead.
    QDate d = QDate::currentDate().addDays(14);
    // Qt numbers days from 1 for Monday to 7 for Sunday, so anything above 5 is a weekend.
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d.toString(Qt::ISODate);
}

// Builds a request body that is valid by default: four people fit the briefing room, whose limit
// the createRules rows put at 15. A test changes just the field it is about, so a refusal can be
// traced to that field.
QJsonObject booking(const QString &date, const QString &start, const QString &end, int attendees = 4,
                    const QString &room = QStringLiteral("BRIEFING_ROOM"))
{
    return {{"room", room}, {"date", date}, {"startTime", start}, {"endTime", end}, {"purpose", "Partner sync"},
            {"attendees", attendees}};
}

} // namespace

// Drives the service through its HTTP-style routes, signing in first and passing the token with
// each call. The tests build a new service or state of their own for every data row, because rows
// reuse the same room and hours: "inside the day" and "whole day" would otherwise collide and give
// 409 in place of 201. One test, placedBookingsKeepTheRoomRules, skips the routes and calls the
// placing function on a bare state.
class TestRoomsService : public QObject
{
    Q_OBJECT

private slots:
    void createRules_data()
    {
        // Values streamed into a row are matched to the columns by position and type, so each row
        // gives the body first and the expected status second.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QString day = aheadWeekday();
        // The start day is Monday to Friday, so the loop takes one to five steps and ends on the
        // Saturday of the same week, which is still in the future. The weekend row therefore can't
        // be refused for being past.
        QDate sat = QDate::fromString(day, Qt::ISODate);
        while (sat.dayOfWeek() != 6)
            sat = sat.addDays(1);
        QTest::newRow("inside the day") << booking(day, "09:00", "10:30") << 201;
        // Both limits belong to the bookable day: a start at 08:00 sharp and an end at 20:00 sharp
        // are accepted.
        QTest::newRow("whole day") << booking(day, "08:00", "20:00") << 201;
        // 07:30 is on the half hour and the end is in range, so the opening time is the one rule
        // this row breaks. The next row does the same for the closing time.
        QTest::newRow("starts before 08:00") << booking(day, "07:30", "09:00") << 400;
        QTest::newRow("ends after 20:00") << booking(day, "19:30", "20:30") << 400;
        QTest::newRow("not on the half hour") << booking(day, "09:10", "10:00") << 400;
        QTest::newRow("end before start") << booking(day, "11:00", "10:00") << 400;
        QTest::newRow("weekend") << booking(sat.toString(Qt::ISODate), "09:00", "10:00") << 400;
        QTest::newRow("past day") << booking(QDate::currentDate().addDays(-7).toString(Qt::ISODate), "09:00", "10:00") << 400;
        // The limit is inclusive: 15 people are accepted here and 16 are refused in the next row.
        QTest::newRow("capacity exactly") << booking(day, "09:00", "10:00", 15) << 201;
        QTest::newRow("over capacity") << booking(day, "09:00", "10:00", 16) << 400;
        QTest::newRow("no attendees") << booking(day, "09:00", "10:00", 0) << 400;
        // Starts from a body that would be accepted and spoils one field, so the unknown room
        // alone accounts for the 400.
        QJsonObject noRoom = booking(day, "09:00", "10:00");
        noRoom["room"] = "BALLROOM";
        QTest::newRow("unknown room") << noRoom << 400;
        QJsonObject blank = booking(day, "09:00", "10:00");
        // Three spaces are not an empty string, so this row passes only if the service treats
        // whitespace alone as no purpose.
        blank["purpose"] = "   ";
        QTest::newRow("blank purpose") << blank << 400;
    }
    void createRules()
    {
        QFETCH(int, status);
        standin::StandinService service;
        const QString token = signIn(service, "ueli.user");
        QFETCH(QJsonObject, body);
        const auto r = call(service, "POST", "/api/rooms", body, token);
        QCOMPARE(r.status, status);
        // An accepted booking waits for review and belongs to the signed-in user, taken from the
        // token, since the body names no booker.
        if (r.status == 201) {
            const QJsonObject rb = object(r);
            QCOMPARE(rb["status"].toString(), QStringLiteral("PENDING"));
            QCOMPARE(rb["bookedById"].toString(), QStringLiteral("u-user"));
        } else {
            // A refusal has to explain itself, and the text may come under either key.
            QVERIFY(!object(r)["error"].toString().isEmpty() || !object(r)["message"].toString().isEmpty());
        }
    }

    // "Now", "today" and "past" are the venue's wall clock, whatever zone the machine
    // runs in: the same instant judged in the venue's zone and in another setting.
    void pastAndTodayAreTheVenues_data()
    {
        // Every row fixes a zone and an instant, so the results don't depend on the day the test
        // runs. The dates used, 11 and 12 June 2031, are a Wednesday and a Thursday, which keeps
        // the weekend rule out of the way.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QByteArray saoPaulo("America/Sao_Paulo");
        // 13:00 UTC is 10:00 in São Paulo, 18:30 in Kolkata.
        const QDateTime tenInSaoPaulo(QDate(2031, 6, 11), QTime(13, 0), Qt::UTC);
        auto walkIn = [](const QString &date, const QString &start, const QString &end) {
            QJsonObject b = booking(date, start, end, 1);
            b["purpose"] = "Walk-in · Ana";
            return b;
        };
        // Bookings marked as coming from the watch may end off the half hour: 10:00 to 10:20 is
        // accepted below, while createRules expects 400 for an unmarked booking that starts at
        // 09:10.
        auto fromWatch = [](const QString &start, const QString &end) {
            QJsonObject b = booking("2031-06-11", start, end, 1);
            b["source"] = "watch";
            return b;
        };
        QTest::newRow("kiosk walk-in 30 minutes ahead")
            << saoPaulo << tenInSaoPaulo << "kiosk.lobby" << walkIn("2031-06-11", "10:30", "11:00") << 201;
        // The start is compared by the minute, not the second: at 10:00:59 venue time a 10:00
        // start still counts as now. One second later, at 10:01:00, the next row expects it to be
        // past.
        QTest::newRow("start at the current minute")
            << saoPaulo << tenInSaoPaulo.addSecs(59) << "ueli.user" << booking("2031-06-11", "10:00", "10:30") << 201;
        QTest::newRow("start a minute gone")
            << saoPaulo << tenInSaoPaulo.addSecs(60) << "ueli.user" << booking("2031-06-11", "10:00", "10:30") << 400;
        QTest::newRow("earlier today")
            << saoPaulo << tenInSaoPaulo << "ueli.user" << booking("2031-06-11", "09:00", "09:30") << 400;
        QTest::newRow("watch, from the current minute")
            << saoPaulo << tenInSaoPaulo << "ueli.user" << fromWatch("10:00", "10:20") << 201;
        QTest::newRow("watch, a minute gone")
            << saoPaulo << tenInSaoPaulo.addSecs(60) << "ueli.user" << fromWatch("10:00", "10:20") << 400;
        // 01:00 UTC of the 12th is still the 11th at the venue.
        const QDateTime lateEvening(QDate(2031, 6, 12), QTime(1, 0), Qt::UTC);
        // The venue's clock shows 22:00 on the 11th, so a booking for the 12th is for another day.
        // The kiosk gets 403, a matter of what it may do, and not the 400 given for a bad time.
        QTest::newRow("kiosk on UTC's next day")
            << saoPaulo << lateEvening << "kiosk.lobby" << walkIn("2031-06-12", "09:00", "09:30") << 403;
        QTest::newRow("venue's evening, next day ahead")
            << saoPaulo << lateEvening << "ueli.user" << booking("2031-06-12", "08:00", "08:30") << 201;
        // The instant and body are those of the first row, but in Kolkata it is already 18:30, so
        // a 10:30 start is past and the 201 becomes 400.
        QTest::newRow("venue zone set elsewhere")
            << QByteArray("Asia/Kolkata") << tenInSaoPaulo << "kiosk.lobby" << walkIn("2031-06-11", "10:30", "11:00")
            << 400;
    }
    void pastAndTodayAreTheVenues()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, instant);
        QFETCH(QString, login);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        standin::StandinService service;
        // Zone and clock are set before the first request, so that signing in and booking both run
        // under them.
        service.setVenueTimeZone(QTimeZone(zone));
        // The lambda holds its own copy of the instant and returns it on every call, so time
        // stands still for the whole row.
        service.setClock([instant] { return instant; });
        const auto r = call(service, "POST", "/api/rooms", body, signIn(service, login));
        QCOMPARE(r.status, status);
    }

    // The stand-in's rooms come from its seed and are the app's rooms: same names, same
    // capacities, and the capacity is the limit each booking is held to.
    void roomsAreTheAppsCatalogue_data()
    {
        QTest::addColumn<RoomType>("room");
        // Rows come from the app's own list, so a room added there is checked against the seed
        // without touching this test.
        for (const RoomType room : RoomBooking::rooms())
            QTest::newRow(qPrintable(RoomBooking::code(room))) << room;
    }
    void roomsAreTheAppsCatalogue()
    {
        QFETCH(RoomType, room);
        const RoomFacts &facts = RoomBooking::facts(room);
        // Stays empty if no seeded room has this code. The name then reads as an empty string and
        // the capacity as 0, which the comparisons below catch.
        QJsonObject seeded;
        for (const QJsonValue &v : standin::StandinService::demoSeed().value("rooms").toArray())
            if (v["type"].toString() == RoomBooking::code(room))
                seeded = v.toObject();
        QCOMPARE(seeded["name"].toString(), QString::fromLatin1(facts.label));
        QCOMPARE(seeded["capacity"].toInt(), facts.capacity);

        standin::StandinService service;
        const QString token = signIn(service, "ueli.user");
        const QString day = aheadWeekday();
        // One person too many goes first. The refusal must leave nothing behind, because the next
        // request takes the same room and hours and expects 201.
        QCOMPARE(call(service, "POST", "/api/rooms",
                      booking(day, "09:00", "10:00", facts.capacity + 1, RoomBooking::code(room)), token).status,
                 400);
        const auto r = call(service, "POST", "/api/rooms",
                            booking(day, "09:00", "10:00", facts.capacity, RoomBooking::code(room)), token);
        QCOMPARE(r.status, 201);
        // The reply carries the room's capacity as well, although the request didn't send one.
        QCOMPARE(object(r)["capacity"].toInt(), facts.capacity);
    }

    // Kiosk devices and support staff take no bookings, rooms included.
    void onlyBookingRolesBookRooms_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        QTest::newRow("user") << "ueli.user" << 201;
        QTest::newRow("manager") << "marco.manager" << 201;
        QTest::newRow("support") << "sofia.support" << 403;
        // The refusal here depends on the date, which is about two weeks ahead. A kiosk's walk-in
        // for the venue's current day is accepted with 201 in pastAndTodayAreTheVenues.
        QTest::newRow("kiosk, another day") << "kiosk.lobby" << 403;
    }
    void onlyBookingRolesBookRooms()
    {
        QFETCH(QString, login);
        QFETCH(int, status);
        standin::StandinService service;
        const QString token = signIn(service, login);
        // Stops the row if the sign-in failed, so that a missing token isn't mistaken for a role
        // being refused.
        QVERIFY(!token.isEmpty());
        QCOMPARE(call(service, "POST", "/api/rooms", booking(aheadWeekday(), "09:00", "10:00"), token).status, status);
    }

    // Bookings the service made itself (a published agenda's blocks) sit in the same
    // store: the day shows them and nobody can book the room over them.
    void agendaBookingsBlockTheRoom()
    {
        const QString day = aheadWeekday();
        QJsonObject seed = standin::StandinService::demoSeed();
        // This is a copy of the seed's array. Appending to it doesn't change the seed, so it has
        // to be inserted again under the same key before the service is built.
        QJsonArray rooms = seed.value("roomBookings").toArray();
        // The stored date is a full timestamp, while requests and the availability path use the
        // plain day. The checks below hold only if the service matches the two forms.
        rooms.append(QJsonObject{{"id", "rb-agenda-1"}, {"room", "BRIEFING_ROOM"}, {"date", day + "T00:00:00.000Z"},
                                 {"startTime", "09:30"}, {"endTime", "11:00"}, {"purpose", "Problem framing"},
                                 {"status", "APPROVED"}, {"source", "agenda"}});
        seed.insert("roomBookings", rooms);
        standin::StandinService service(seed);
        const QString user = signIn(service, "ueli.user");
        const auto a = object(call(service, "GET", "/api/rooms/availability/" + day.toUtf8(), {}, user));
        QJsonArray briefing;
        for (const QJsonValue &entry : a["availability"].toArray())
            if (entry["room"].toString() == u"BRIEFING_ROOM")
                briefing = entry["bookedSlots"].toArray();
        // Exactly one slot: the added block is listed, and the demo seed has nothing of its own in
        // this room on that day.
        QCOMPARE(briefing.size(), 1);
        QCOMPARE(briefing[0].toObject()["status"].toString(), QStringLiteral("APPROVED"));
        QCOMPARE(briefing[0].toObject()["startTime"].toString(), QStringLiteral("09:30"));
        // 10:00 to 10:30 lies inside the block's 09:30 to 11:00 and is refused. The next booking
        // starts at 11:00, the minute the block ends, and is accepted, so the end time itself is
        // free.
        QCOMPARE(call(service, "POST", "/api/rooms", booking(day, "10:00", "10:30"), user).status, 409);
        QCOMPARE(call(service, "POST", "/api/rooms", booking(day, "11:00", "11:30"), user).status, 201);
    }

    // The booking a published agenda block makes goes through the same rules as one made
    // on the rooms screen, from any minute (a block starts where the day's plan says):
    // approved at once, tied to its engagement, refused over a taken time, on a weekend,
    // in the past and outside the bookable day.
    void placedBookingsKeepTheRoomRules_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Zero means the booking must be placed; any other value is the HTTP status the refusal
        // must carry.
        QTest::addColumn<int>("refusal");
        const QString day = aheadWeekday();
        QDate sat = QDate::fromString(day, Qt::ISODate);
        while (sat.dayOfWeek() != 6)
            sat = sat.addDays(1);
        QTest::newRow("free") << "AGILE_SPACE" << day << "10:00" << "11:00" << 0;
        // Neither 10:15 nor 10:50 is on the half hour. The row passes because the test places the
        // block with AnyMinute.
        QTest::newRow("any minute") << "AGILE_SPACE" << day << "10:15" << "10:50" << 0;
        // The test holds the room from 13:00 to 14:00 on this day. A start at 14:00 only touches
        // that time, while 13:30 in the next row overlaps it by half an hour.
        QTest::newRow("right after the held time") << "AGILE_SPACE" << day << "14:00" << "15:00" << 0;
        QTest::newRow("over the held time") << "AGILE_SPACE" << day << "13:30" << "15:00" << 409;
        QTest::newRow("weekend") << "AGILE_SPACE" << sat.toString(Qt::ISODate) << "10:00" << "11:00" << 400;
        QTest::newRow("past day") << "AGILE_SPACE" << QDate::currentDate().addDays(-7).toString(Qt::ISODate)
                                  << "10:00" << "11:00" << 400;
        QTest::newRow("before the day opens") << "AGILE_SPACE" << day << "07:30" << "09:00" << 400;
        QTest::newRow("unknown room") << "BALLROOM" << day << "10:00" << "11:00" << 400;
    }
    void placedBookingsKeepTheRoomRules()
    {
        QFETCH(QString, room);
        QFETCH(QString, date);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, refusal);
        // The state is built by hand with one room for ten people and one user, so what is stored
        // and sent can be counted exactly.
        standin::detail::ServiceState s;
        s.rooms = {{QStringLiteral("AGILE_SPACE"), QStringLiteral("Agile Space"), 10}};
        standin::detail::UserRecord mira;
        mira.id = QStringLiteral("u-mira");
        mira.name = QStringLiteral("Mira");
        s.users << mira;
        // The time the overlap rows run into. It is placed through the same function, so it must
        // itself meet the half-hour rule, and the test stops if it is refused.
        standin::detail::RoomBookingRequest held;
        held.room = QStringLiteral("AGILE_SPACE");
        held.date = aheadWeekday();
        held.startTime = QStringLiteral("13:00");
        held.endTime = QStringLiteral("14:00");
        held.purpose = QStringLiteral("Board call");
        QVERIFY(std::holds_alternative<QJsonObject>(
            standin::detail::placeRoomBooking(s, held, standin::detail::RoomTimes::HalfHours)));
        QList<QJsonObject> events;
        // Attached after the held booking is placed, so the list records events of the agenda
        // block alone.
        s.onEvent = [&events](const QString &, const QJsonObject &e) { events << e; };

        standin::detail::RoomBookingRequest block;
        block.room = room;
        block.date = date;
        block.startTime = start;
        block.endTime = end;
        block.purpose = QStringLiteral("  Tour  ");
        // Four times what the room holds. A posted booking over capacity is refused with 400, but
        // this one is accepted and its count lowered to the room's ten.
        block.attendees = 40;
        block.source = QStringLiteral("agenda");
        // Points into the state's own user list, so that list must not be changed between here and
        // the call that reads the pointer.
        block.by = &s.users.first();
        block.approved = true;
        block.links = {{"engagementId", "b-1"}, {"agendaBlockId", "ab-1"}};
        // The result holds either the finished booking or the HTTP response of a refusal, so the
        // type has to be checked before the value is taken out.
        const auto placed = standin::detail::placeRoomBooking(s, block, standin::detail::RoomTimes::AnyMinute);
        // A refusal must leave no trace: the store still has just the held booking and no event
        // went out.
        if (refusal) {
            QVERIFY(std::holds_alternative<standin::HttpResponse>(placed));
            QCOMPARE(std::get<standin::HttpResponse>(placed).status, refusal);
            QCOMPARE(s.roomBookings.size(), 1);
            QVERIFY(events.isEmpty());
            return;
        }
        QVERIFY(std::holds_alternative<QJsonObject>(placed));
        const QJsonObject rb = std::get<QJsonObject>(placed);
        QCOMPARE(rb["status"].toString(), QStringLiteral("APPROVED"));
        // The block is approved from the start, so there is no reason for a review to record.
        QVERIFY(!rb.contains("reviewReason"));
        QCOMPARE(rb["purpose"].toString(), QStringLiteral("Tour"));
        QCOMPARE(rb["attendees"].toInt(), 10); // never more than the room holds
        QCOMPARE(rb["source"].toString(), QStringLiteral("agenda"));
        QCOMPARE(rb["bookedById"].toString(), QStringLiteral("u-mira"));
        // The links given with the request end up as plain fields of the booking itself, not in a
        // nested object.
        QCOMPARE(rb["engagementId"].toString(), QStringLiteral("b-1"));
        QCOMPARE(rb["agendaBlockId"].toString(), QStringLiteral("ab-1"));
        QCOMPARE(s.roomBookings.size(), 2);
        // What the caller gets back is the same as what was stored, including the trimmed purpose
        // and the lowered count.
        QCOMPARE(s.roomBookings.last(), rb);
        QVERIFY(!events.isEmpty());
    }

    void overlapsAndAvailability()
    {
        standin::StandinService service;
        const QString user = signIn(service, "ueli.user");
        const QString day = aheadWeekday();
        QCOMPARE(call(service, "POST", "/api/rooms", booking(day, "09:00", "10:30"), user).status, 201);
        // The first booking is still pending, yet it already holds its time: 10:00 to 10:30 is
        // shared, so this gives 409. Starting at 10:30, when the first one ends, is accepted.
        QCOMPARE(call(service, "POST", "/api/rooms", booking(day, "10:00", "11:00"), user).status, 409);
        QCOMPARE(call(service, "POST", "/api/rooms", booking(day, "10:30", "11:00"), user).status, 201);
        // Another room at the same time is free.
        QCOMPARE(call(service, "POST", "/api/rooms", booking(day, "09:00", "10:30", 4, "AGILE_SPACE"), user).status, 201);

        const auto a = object(call(service, "GET", "/api/rooms/availability/" + day.toUtf8(), {}, user));
        QJsonArray briefing;
        for (const QJsonValue &entry : a["availability"].toArray())
            if (entry["room"].toString() == u"BRIEFING_ROOM")
                briefing = entry["bookedSlots"].toArray();
        // Two slots: the refused booking was not stored, and the one in the other room is listed
        // under that room.
        QCOMPARE(briefing.size(), 2);
        QCOMPARE(briefing[0].toObject()["status"].toString(), QStringLiteral("PENDING"));
        QCOMPARE(briefing[0].toObject()["bookedByName"].toString(), QStringLiteral("Ueli User"));
        QCOMPARE(call(service, "GET", "/api/rooms/availability/not-a-day", {}, user).status, 400);
        // Sent without a token. The day is valid, so the 401 comes from the missing sign-in.
        QCOMPARE(call(service, "GET", "/api/rooms/availability/" + day.toUtf8()).status, 401);
    }

    // Book, approve, move and cancel, with the live event of every step.
    void lifecycleWithEvents()
    {
        standin::StandinService service;
        QList<std::pair<QString, QString>> events;
        // The sink is called once per recipient and event, and the list keeps who was told and
        // what type it was, in order.
        service.setEventSink([&](const QString &userId, const QJsonObject &event) {
            events.append({userId, event["type"].toString()});
        });
        const QString user = signIn(service, "ueli.user");
        const QString manager = signIn(service, "marco.manager");
        const QString day = aheadWeekday();
        const QJsonObject made = object(call(service, "POST", "/api/rooms", booking(day, "09:00", "10:00"), user));
        const QByteArray path = "/api/rooms/" + made["id"].toString().toUtf8();
        // A new booking is announced to the person who made it and also to the manager, who can
        // approve it.
        QVERIFY(events.contains(std::pair{QStringLiteral("u-user"), QStringLiteral("room_booking_created")}));
        QVERIFY(events.contains(std::pair{QStringLiteral("u-manager"), QStringLiteral("room_booking_created")}));

        // Booking a room gives no right to approve it. The refused call must also leave the
        // booking open for the manager's approval below.
        QCOMPARE(call(service, "POST", path + "/approve", {}, user).status, 403);
        // Emptied so that the update found below can only come from the approval and not from an
        // earlier step.
        events.clear();
        QCOMPARE(object(call(service, "POST", path + "/approve", {}, manager))["status"].toString(), QStringLiteral("APPROVED"));
        QVERIFY(events.contains(std::pair{QStringLiteral("u-user"), QStringLiteral("room_booking_updated")}));

        // Only the person who booked edits or moves it; a change goes back to review.
        QCOMPARE(call(service, "PATCH", path, {{"attendees", 3}}, manager).status, 403);
        // The booking was approved a moment ago, so PENDING here shows that the edit withdrew the
        // approval, and the reason tells the reviewer why it is back.
        const QJsonObject edited = object(call(service, "PATCH", path, {{"attendees", 3}}, user));
        QCOMPARE(edited["attendees"].toInt(), 3);
        QCOMPARE(edited["status"].toString(), QStringLiteral("PENDING"));
        QCOMPARE(edited["reviewReason"].toString(), QStringLiteral("DATA_EDITED"));
        QCOMPARE(call(service, "PATCH", path, {{"attendees", 99}}, user).status, 400);
        // A PATCH that names no fields is a valid request and not an error.
        QCOMPARE(call(service, "PATCH", path, QJsonObject{}, user).status, 200);

        // Ends before it starts, so it is refused. The move after it still reports 09:00 as the
        // previous start, which shows that this attempt changed nothing.
        const auto badMove = call(service, "POST", path + "/reschedule",
                                  {{"date", day}, {"startTime", "10:00"}, {"endTime", "09:00"}}, user);
        QCOMPARE(badMove.status, 400);
        const QJsonObject moved = object(call(service, "POST", path + "/reschedule",
                                              {{"date", day}, {"startTime", "13:00"}, {"endTime", "14:00"}}, user));
        QCOMPARE(moved["startTime"].toString(), QStringLiteral("13:00"));
        QCOMPARE(moved["previousStartTime"].toString(), QStringLiteral("09:00"));
        QCOMPARE(moved["reviewReason"].toString(), QStringLiteral("RESCHEDULED"));

        // Someone else without review rights does not even find it.
        const QString other = signIn(service, "sofia.support");
        // The manager got 403 for the same request because he may see the booking. Here 404 is
        // expected, so the answer doesn't reveal that the booking exists.
        QCOMPARE(call(service, "PATCH", path, {{"attendees", 2}}, other).status, 404);

        events.clear();
        QCOMPARE(object(call(service, "POST", path + "/cancel", {}, user))["status"].toString(), QStringLiteral("CANCELLED"));
        // The cancellation reaches the administrator too, who took no part in the earlier steps,
        // and it arrives as an ordinary update.
        QVERIFY(events.contains(std::pair{QStringLiteral("u-admin"), QStringLiteral("room_booking_updated")}));
        // The new time is valid and free, so the 409 comes from the booking's state: once
        // cancelled it can't be moved.
        QCOMPARE(call(service, "POST", path + "/reschedule", {{"date", day}, {"startTime", "15:00"}, {"endTime", "16:00"}}, user).status, 409);
        // A cancelled booking frees its time.
        QCOMPARE(call(service, "POST", "/api/rooms", booking(day, "13:00", "14:00"), user).status, 201);
    }
};

// The tests need an event loop but no windows, so this main creates a core application and runs
// without a display.
QTEST_GUILESS_MAIN(TestRoomsService)
#include "tst_rooms_service.moc"

#include "standin_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinService;

namespace {

// A complete event request, accepted with 201 when unchanged. The date repeats the first entry of
// eventDates, and the row that sends 2030-03-06 instead relies on that pairing to be refused.
QJsonObject eventMap()
{
    return {{"duration", "EIGHT_HOURS"}, {"engagementType", "ORVELA_VISIT"}, {"kind", "EVENT"},
            {"requesterName", "Ueli"}, {"employeeId", "100234"}, {"vertical", "OTHERS"},
            {"organizationName", "All Hands"}, {"organizationType", "OTHER"}, {"organizationTypeOther", "Orvela event"},
            {"eventName", "All Hands"}, {"targetAudience", QJsonArray{"EXECUTIVES"}}, {"date", "2030-03-04"},
            {"eventDates", QJsonArray{"2030-03-04", "2030-03-06"}}, {"startTime", "08:00"}, {"endTime", "19:00"},
            {"requiresAlignmentCall", false}, {"expectedAttendees", 1}, {"companyName", "All Hands"},
            {"accountName", "All Hands"}};
}

// Starts from eventMap() and swaps what differs for an engagement, so a change to the shared
// fields reaches both kinds. A visit carries no questionnaireAnswers key at all; the exchange and
// the hackathon get answers.
QJsonObject engagementMap(const QString &type)
{
    QJsonObject m = eventMap();
    m.remove("eventName");
    m["kind"] = "ENGAGEMENT";
    m["engagementType"] = type;
    m["vertical"] = "BFSI";
    m["organizationType"] = "PROSPECT";
    // The free-text organization type goes with OTHER, and the body now says PROSPECT.
    m.remove("organizationTypeOther");
    m["organizationName"] = "Acme";
    m["fitAssessmentId"] = "fit-1";
    // A visit becomes TWO_HOURS without an alignment call; any other type passed in becomes
    // EIGHT_HOURS with one.
    m["duration"] = type == "ORVELA_VISIT" ? "TWO_HOURS" : "EIGHT_HOURS";
    m["requiresAlignmentCall"] = type != "ORVELA_VISIT";
    // Answers to the seeded questionnaire of each type.
    if (type == "INNOVATION_EXCHANGE")
        m["questionnaireAnswers"] = QJsonObject{{"budget_availability", "Yes"},
                                                {"key_expectations", "Discuss specific project opportunities"},
                                                {"digital_maturity", "Initial - Beginning digital transformation journey"}};
    // The seed also asks for hackathon_technologies. It is left out here and the booking is still
    // accepted, so that question is optional.
    if (type == "HACKATHON")
        m["questionnaireAnswers"] = QJsonObject{{"hackathon_theme", "Vision"},
                                                {"hackathon_format", "Prototype Sprint - Build a working prototype from a given concept"},
                                                {"hackathon_team_size", "Small (3-5 teams, 15-25 participants)"},
                                                {"hackathon_deliverables", "Working prototype / demo"}};
    return m;
}

} // namespace

// The stand-in holds the booking flow's requests to the rules a real service keeps.
class TestBookingStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinService> service;

    // Hands the request straight to handle() and unwraps the reply, so each request made here must
    // be one the service answers. An empty session sends the cookie without a value, which is how
    // the login and the public attendee pages are called.
    HttpResponse call(const QByteArray &method, const QByteArray &target, const QJsonObject &body, const QString &session)
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
        // An empty object still becomes the two bytes {}, so the GET calls carry that body too.
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        r.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=" + session.toUtf8()}};
        return *service->handle(r);
    }
    // Takes the password from the service's own demo accounts, so no test spells one out. A login
    // that is not among them is still posted, with an empty password.
    QString signIn(const QString &login)
    {
        QString password;
        for (const auto &a : service->demoAccounts())
            if (a.login == login)
                password = a.password;
        const HttpResponse r = call("POST", "/api/auth/login", {{"email", login}, {"password", password}}, {});
        // Each step of this chain turns an absent key into an empty value, so a refused login
        // comes back as an empty session; the status of the request made with it is what then
        // fails.
        return QJsonDocument::fromJson(r.body).object()["sessionCookie"].toObject()["value"].toString();
    }

private Q_SLOTS:
    // Runs before every data row as well, so a booking created or edited in one row cannot change
    // what the next row sees, and seeded bookings start from their first state.
    void init() { service = std::make_unique<StandinService>(); }

    // The 400 rows each change one field of an accepted body, and the 403 rows send an accepted
    // body and change only who signs in. A failing row therefore points at one rule.
    void createByKind_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        // The map is taken by value and returned, so the call can wrap eventMap() or
        // engagementMap() inside a row.
        const auto without = [](QJsonObject m, const char *key) {
            m.remove(QLatin1String(key));
            return m;
        };
        const auto with = [](QJsonObject m, const char *key, const QJsonValue &v) {
            m.insert(QLatin1String(key), v);
            return m;
        };
        QTest::newRow("event") << eventMap() << "ueli.user" << 201;
        QTest::newRow("visit") << engagementMap("ORVELA_VISIT") << "ueli.user" << 201;
        QTest::newRow("exchange") << engagementMap("INNOVATION_EXCHANGE") << "ueli.user" << 201;
        // The one accepted row signed in as someone other than ueli.user, which shows that a
        // manager may book as well.
        QTest::newRow("hackathon by a manager") << engagementMap("HACKATHON") << "marco.manager" << 201;
        // The booking flow lists 50 people at most; a longer list is refused, not cut.
        QTest::newRow("51 attendees")
            << with(engagementMap("HACKATHON"), "attendees", [] {
                   QJsonArray a;
                   // Counts from 0 to 50, so P0 to P50 make 51 people, one over the limit.
                   for (int i = 0; i < 51; ++i)
                       a.append(QJsonObject{{"name", QStringLiteral("P%1").arg(i)}, {"email", "p@x.io"}});
                   return a;
               }()) << "ueli.user" << 400;
        // This body is the one accepted in the first row, so the role alone causes the refusal.
        QTest::newRow("support may not book") << eventMap() << "sofia.support" << 403;
        QTest::newRow("kiosk may not book") << eventMap() << "kiosk.lobby" << 403;
        QTest::newRow("event without its name") << without(eventMap(), "eventName") << "ueli.user" << 400;
        QTest::newRow("engagement without an audience") << without(engagementMap("ORVELA_VISIT"), "targetAudience") << "ueli.user" << 400;
        QTest::newRow("engagement without a vertical") << without(engagementMap("ORVELA_VISIT"), "vertical") << "ueli.user" << 400;
        // The visit above passes without questionnaireAnswers, so the answers are demanded by type
        // and not of every engagement.
        QTest::newRow("hackathon without answers") << without(engagementMap("HACKATHON"), "questionnaireAnswers") << "ueli.user" << 400;
        QTest::newRow("no end time") << without(eventMap(), "endTime") << "ueli.user" << 400;
        // The start stays at 08:00, so this window would end one hour before it begins.
        QTest::newRow("end before start") << with(eventMap(), "endTime", "07:00") << "ueli.user" << 400;
        // Kind, format, duration and audience are closed lists: a text outside the list is refused
        // instead of being stored.
        QTest::newRow("unknown kind") << with(eventMap(), "kind", "PARTY") << "ueli.user" << 400;
        QTest::newRow("unknown format") << with(eventMap(), "engagementType", "SPRINT") << "ueli.user" << 400;
        QTest::newRow("unknown duration") << with(eventMap(), "duration", "TEN_HOURS") << "ueli.user" << 400;
        QTest::newRow("unknown audience") << with(eventMap(), "targetAudience", QJsonArray{"FANS"}) << "ueli.user" << 400;
        // Both ends of the range are tried: 51 is one too many and 0 one too few, while the
        // unchanged body passes with 1.
        QTest::newRow("51 expected") << with(eventMap(), "expectedAttendees", 51) << "ueli.user" << 400;
        QTest::newRow("0 expected") << with(eventMap(), "expectedAttendees", 0) << "ueli.user" << 400;
        // The answer is the number 3, where the accepted bodies hold strings.
        QTest::newRow("answers not texts") << with(engagementMap("HACKATHON"), "questionnaireAnswers", QJsonObject{{"q1", 3}})
                                           << "ueli.user" << 400;
        // The day is in eventDates but second there; date has to be the first entry, 2030-03-04.
        QTest::newRow("date not the first day") << with(eventMap(), "date", "2030-03-06") << "ueli.user" << 400;
        // The first entry is valid and equals date, so only the second one can cause the refusal.
        QTest::newRow("bad event date") << with(eventMap(), "eventDates", QJsonArray{"2030-03-04", "soon"}) << "ueli.user" << 400;
        QTest::newRow("alignment flag not a flag") << with(eventMap(), "requiresAlignmentCall", "no") << "ueli.user" << 400;
    }
    // Refused rows end after the status check, since their reply holds no booking to compare.
    // Accepted rows must come back under review, whichever role made the request.
    void createByKind()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, login);
        const HttpResponse r = call("POST", "/api/bookings", body, signIn(login));
        QTEST(r.status, "status");
        if (r.status != 201)
            return;
        const QJsonObject b = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(b["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(b["kind"], body["kind"]);
        // An event sends no fitAssessmentId. Reading both sides with toString() makes an absent
        // value an empty text, so events and engagements share this check.
        QCOMPARE(b["fitAssessmentId"].toString(), body["fitAssessmentId"].toString());
        // None of the accepted rows lists attendees, so this compares 0 with 0: the service must
        // not invent people from expectedAttendees.
        QCOMPARE(b["attendees"].toArray().size(), body["attendees"].toArray().size());
    }

    // The requester may send a booking back for review only together with changed data. The first
    // PATCH shows the accepted form; each later one spoils one condition and checks the status
    // that answers it.
    void requesterResubmitsTheirOwnBooking()
    {
        const QString user = signIn("ueli.user");
        QJsonObject edit = engagementMap("INNOVATION_EXCHANGE");
        // What remains is the form a requester's edit takes. The same five keys are dropped in
        // reviewersHearOfWhatWaitsForThem(), so keep the two lists alike.
        for (const char *key : {"duration", "engagementType", "kind", "fitAssessmentId", "requiresAlignmentCall"})
            edit.remove(QLatin1String(key));
        edit["status"] = "UNDER_REVIEW";
        const HttpResponse r = call("PATCH", "/api/bookings/b-need-reschedule", edit, user);
        QCOMPARE(r.status, 200);
        const QJsonObject b = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(b["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        // The edit sent no reviewReason; the service sets it on seeing changed data.
        QCOMPARE(b["reviewReason"].toString(), QStringLiteral("DATA_EDITED"));
        QCOMPARE(b["organizationName"].toString(), QStringLiteral("Acme"));

        // The status alone, another status, or someone else's booking stay refused.
        QCOMPARE(call("PATCH", "/api/bookings/b-need-reschedule", {{"status", "UNDER_REVIEW"}}, user).status, 403);
        // Changed data does not open the way to another status: a requester cannot approve their
        // own booking.
        QCOMPARE(call("PATCH", "/api/bookings/b-need-reschedule", {{"organizationName", "X"}, {"status", "APPROVED"}}, user).status, 403);
        // Answers 404 and not 403, as if the booking did not exist for this user.
        QCOMPARE(call("PATCH", "/api/bookings/b-need-edit", edit, user).status, 404);
        // An edit is checked field by field like a creation.
        QCOMPARE(call("PATCH", "/api/bookings/b-need-reschedule", {{"vertical", "MARS"}, {"status", "UNDER_REVIEW"}}, user).status, 400);
    }

    // An edit sends the whole attendee list again, without ids. The people already on
    // it keep their record (links and badges already handed out stay good, and so does
    // a guest's consent); only people new to the list get new ones.
    void editKeepsTheAttendeesItDoesNotChange_data()
    {
        QTest::addColumn<QStringList>("sent");   // "name <e-mail>" per attendee, in order
        QTest::addColumn<QStringList>("kept");   // per sent attendee: the original it stays, or "new"
        QTest::newRow("nothing changed") << QStringList{"Ana <ana@x.io>", "Bea <bea@x.io>", "Cid <cid@x.io>"}
                                         << QStringList{"Ana", "Bea", "Cid"};
        QTest::newRow("one added at the end") << QStringList{"Ana <ana@x.io>", "Bea <bea@x.io>", "Cid <cid@x.io>", "Dov <dov@x.io>"}
                                              << QStringList{"Ana", "Bea", "Cid", "new"};
        QTest::newRow("first removed, order kept") << QStringList{"Bea <bea@x.io>", "Cid <cid@x.io>"}
                                                   << QStringList{"Bea", "Cid"};
        // Cid now stands first and keeps Cid's record, so people are matched by who they are and
        // not by their place in the list.
        QTest::newRow("reordered") << QStringList{"Cid <cid@x.io>", "Ana <ana@x.io>"} << QStringList{"Cid", "Ana"};
        QTest::newRow("name corrected, same e-mail") << QStringList{"Ana Lima <ANA@x.io>", "Bea <bea@x.io>"}
                                                     << QStringList{"Ana", "Bea"};
        // The name is unchanged, which shows that a name alone does not find a record.
        QTest::newRow("e-mail changed is someone new") << QStringList{"Ana <ana@y.io>", "Bea <bea@x.io>"}
                                                       << QStringList{"new", "Bea"};
        // A record can be taken only once: the first of the two gets Ana's, and the second is
        // treated as a new person.
        QTest::newRow("same e-mail twice: one keeps the record")
            << QStringList{"Ana <ana@x.io>", "Ana Twin <ana@x.io>"} << QStringList{"Ana", "new"};
    }
    // Creates a booking with three people, records Ana's consent, then sends the row's list and
    // compares every person in the reply with the originals by position. The lists sent and kept
    // must have the same length, since both are read at the same index.
    void editKeepsTheAttendeesItDoesNotChange()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, kept);
        const QString user = signIn("ueli.user");
        const auto attendeesOf = [](const QStringList &people) {
            QJsonArray out;
            static const QRegularExpression form(QStringLiteral("^(.*) <(.*)>$"));
            for (const QString &p : people) {
                const auto m = form.match(p);
                out.append(QJsonObject{{"name", m.captured(1)}, {"email", m.captured(2)}, {"position", "CTO"}});
            }
            return out;
        };
        QJsonObject create = engagementMap("ORVELA_VISIT");
        // Four is the length of the longest list a row sends.
        create["expectedAttendees"] = 4;
        create["attendees"] = attendeesOf({"Ana <ana@x.io>", "Bea <bea@x.io>", "Cid <cid@x.io>"});
        const HttpResponse created = call("POST", "/api/bookings", create, user);
        QCOMPARE(created.status, 201);
        const QJsonObject booking = QJsonDocument::fromJson(created.body).object();
        // Keyed by name, which works because the three names differ; the kept column refers to
        // people by these same names.
        QHash<QString, QJsonObject> original;
        for (const QJsonValue &a : booking["attendees"].toArray())
            original.insert(a["name"].toString(), a.toObject());
        // Ana's consent, given on her own public page.
        QCOMPARE(call("POST", "/api/bookings/attendee/" + original["Ana"]["shortCode"].toString().toUtf8() + "/image-rights",
                      {}, {}).status,
                 200);

        QJsonObject edit{{"attendees", attendeesOf(sent)}, {"expectedAttendees", 4}, {"status", "UNDER_REVIEW"}};
        const HttpResponse r = call("PATCH", "/api/bookings/" + booking["id"].toString().toUtf8(), edit, user);
        QCOMPARE(r.status, 200);
        const QJsonArray after = QJsonDocument::fromJson(r.body).object()["attendees"].toArray();
        QCOMPARE(after.size(), sent.size());
        // Gathers the values of everyone in the reply, so a record given to two people shows as a
        // set smaller than the list.
        QSet<QString> ids, codes;
        for (int i = 0; i < after.size(); ++i) {
            const QJsonObject a = after[i].toObject();
            // Comparing at index i also proves that the reply keeps the order in which the people
            // were sent.
            QCOMPARE(a["name"].toString() + " <" + a["email"].toString() + '>', sent[i]);
            QCOMPARE(a["position"].toString(), QStringLiteral("CTO"));
            ids << a["id"].toString();
            codes << a["shortCode"].toString();
            if (kept[i] == u"new") {
                // Checked against all three originals, including people taken off the list, so an
                // old id or short code is not handed to a newcomer. std::as_const keeps the loop
                // from detaching the hash.
                for (const QJsonObject &o : std::as_const(original)) {
                    QVERIFY(a["id"] != o["id"]);
                    QVERIFY(a["shortCode"] != o["shortCode"]);
                }
                // Holds for "Ana Twin" too: sharing Ana's e-mail does not pass on her consent.
                QVERIFY(!a["imageRightsAccepted"].toBool());
                continue;
            }
            const QJsonObject o = original[kept[i]];
            QCOMPARE(a["id"], o["id"]);
            QCOMPARE(a["shortCode"], o["shortCode"]);
            // Only Ana agreed before the edit, so the others must still be without consent.
            QCOMPARE(a["imageRightsAccepted"].toBool(), kept[i] == u"Ana");
            // The guest's link still opens their page.
            QCOMPARE(call("GET", "/api/bookings/attendee/" + a["shortCode"].toString().toUtf8(), {}, {}).status, 200);
        }
        QCOMPARE(ids.size(), sent.size());
        QCOMPARE(codes.size(), sent.size());
        // A person taken off the list is gone: their link no longer answers.
        for (const QJsonObject &o : std::as_const(original))
            if (!kept.contains(o["name"].toString()))
                QCOMPARE(call("GET", "/api/bookings/attendee/" + o["id"].toString().toUtf8(), {}, {}).status, 404);
    }

    // What waits for a review reaches the reviewers' bells: a new request, a requester's
    // answer to "changes requested" and a room request each leave every manager and
    // administrator a notification that opens the item in the review queue; the person
    // who acted gets none of their own.
    void reviewersHearOfWhatWaitsForThem_data()
    {
        // Selects which requests the test makes before it looks at the notifications.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("queueLink"); // the review queue's parameter
        QTest::newRow("new request") << "create" << "bookingId";
        QTest::newRow("answer to changes requested") << "edit response" << "bookingId";
        QTest::newRow("room request") << "room" << "roomBookingId";
    }
    // All three sessions are opened on one service, so what the requester does can be read from
    // the reviewers' side. Each path leaves the item's id in id, and the expected link is built
    // from it.
    void reviewersHearOfWhatWaitsForThem()
    {
        QFETCH(QString, action);
        QFETCH(QString, queueLink);
        const QString user = signIn("ueli.user");
        const QString manager = signIn("marco.manager");
        const QString admin = signIn("ana.admin");
        const auto notesOf = [this](const QString &session) {
            const HttpResponse r = call("GET", "/api/notifications?limit=50", {}, session);
            return QJsonDocument::fromJson(r.body).object()["notifications"].toArray();
        };
        QString id;
        if (action == u"room") {
            const HttpResponse r = call("POST", "/api/rooms",
                                        {{"room", "CONFERENCE_ROOM"}, {"date", "2030-03-05"}, {"startTime", "10:00"},
                                         {"endTime", "11:00"}, {"purpose", "Planning"}, {"attendees", 4}},
                                        user);
            QVERIFY2(r.status == 201 || r.status == 200, r.body.constData());
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            // The id is accepted from either shape of reply, under roomBooking or at the top
            // level.
            id = o.contains("roomBooking") ? o["roomBooking"]["id"].toString() : o["id"].toString();
        } else {
            const HttpResponse r = call("POST", "/api/bookings", engagementMap("ORVELA_VISIT"), user);
            QCOMPARE(r.status, 201);
            id = QJsonDocument::fromJson(r.body).object()["id"].toString();
        }
        QVERIFY(!id.isEmpty());
        if (action == u"edit response") {
            QCOMPARE(call("PATCH", "/api/bookings/" + id.toUtf8(),
                          {{"status", "NEED_EDIT"}, {"editRequestMessage", "Add the agenda"}}, manager).status,
                     200);
            // Only what comes after the request for changes counts.
            for (const QString &session : {manager, admin})
                QCOMPARE(call("POST", "/api/notifications/mark-all-read", {}, session).status, 200);
            QJsonObject edit = engagementMap("ORVELA_VISIT");
            for (const char *key : {"duration", "engagementType", "kind", "fitAssessmentId", "requiresAlignmentCall"})
                edit.remove(QLatin1String(key));
            edit["status"] = "UNDER_REVIEW";
            QCOMPARE(call("PATCH", "/api/bookings/" + id.toUtf8(), edit, user).status, 200);
        }
        // Has to match the whole actionUrl, for example /app/pending?bookingId= followed by the
        // id, so notifications about other items are not counted.
        const QString link = "/app/pending?" + queueLink + '=' + id;
        for (const auto &[session, role] : {std::pair{manager, QStringLiteral("MANAGER")}, std::pair{admin, QStringLiteral("ADMIN")}}) {
            // In the edit row the creation had already left a notification with this same link. It
            // was marked read above, so the count here is 1 for the answer alone.
            int unreadAboutIt = 0;
            for (const QJsonValue &n : notesOf(session))
                if (!n["isRead"].toBool() && n["actionUrl"].toString() == link) {
                    ++unreadAboutIt;
                    QCOMPARE(n["forRole"].toString(), role);
                }
            QCOMPARE(unreadAboutIt, 1);
        }
        // Tests only the start of the link, so any entry into the queue fails, not just one for
        // this item.
        for (const QJsonValue &n : notesOf(user))
            QVERIFY(!n["actionUrl"].toString().startsWith("/app/pending"));
    }
};

// Nothing here draws a widget, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestBookingStandin)
#include "tst_booking_standin.moc"

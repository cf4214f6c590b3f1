#include "platform/credential_store.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "support/standin_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>

using standin::HttpRequest;
using standin::HttpResponse;
using testsupport::runTask;

namespace {

// The singleton outlives a single test, so whatever state it gathers is carried along until init()
// calls resetForTesting().
ApiService &api()
{
    return ApiService::instance();
}

// Answers every request with an empty object, so each endpoint row only checks what
// went out.
class EmptyObjectHandler : public standin::RequestHandler
{
public:
    // An empty object with status 200 counts as success for the table's endpoints, including those
    // that return lists: they find no entries and don't throw.
    std::optional<HttpResponse> handle(const HttpRequest &) override
    {
        return HttpResponse::json(200, QJsonObject());
    }
};

using Call = std::function<QCoro::Task<QJsonObject>()>;

// One expected request. The table's call is stored rather than run, so building the table sends
// nothing.
struct Row
{
    // Points at a string literal in the table, which lives as long as the program, so nothing has
    // to own it.
    const char *name;
    Call call;
    QByteArray method;
    QByteArray target; // as sent, still percent-encoded
    // No value means that no body bytes may be sent at all. An empty QJsonObject is a different
    // expectation: the request must carry a body that parses to {}.
    std::optional<QJsonObject> body;
};

// A value that holds every character that could change an address if it went in raw.
const QString kAwkward = QStringLiteral("R&D #1/2 ção?x=y");
// Encoded from the UTF-8 bytes, so ç becomes the two escapes %C3%A7 and ã becomes %C3%A3. The
// slash in "1/2" becomes %2F, which keeps the value inside one path segment, and the space becomes
// %20 rather than a plus sign.
const QByteArray kAwkwardEncoded = "R%26D%20%231%2F2%20%C3%A7%C3%A3o%3Fx%3Dy";

// Lets a method with another result type fit into Call: the inner task is awaited for its request
// and its result is dropped. The returned lambda is itself a coroutine, and f lives in the lambda
// object, not in the coroutine frame. The Call must therefore outlive the task it starts, which
// holds here because it is stored in the static table.
template<typename T>
Call discardingResult(std::function<QCoro::Task<T>()> f)
{
    return [f]() -> QCoro::Task<QJsonObject> {
        co_await f();
        co_return QJsonObject();
    };
}

// The table is built on first use and never changes afterwards. Both the data function and the
// test rely on that, since they share nothing but an index into it.
const QList<Row> &rows()
{
    static const QList<Row> table = [] {
        // Used both as the argument and inside the expected body of the fit rows, so the two can't
        // drift apart.
        const QJsonObject answers{{"q1", "yes"}};
        QList<Row> r;
        // Notifications
        r.append({"getNotifications unread count", [] { return api().getNotifications(false, 1, 0); },
                  "GET", "/api/notifications?isRead=false&limit=1&offset=0", std::nullopt});
        // An unset filter leaves isRead out of the query, while false in the row above is sent as
        // isRead=false. The two must not be mixed up, because "no filter" and "unread" ask for
        // different lists.
        r.append({"getNotifications page", [] { return api().getNotifications(std::nullopt, 20, 40); },
                  "GET", "/api/notifications?limit=20&offset=40", std::nullopt});
        // A POST without parameters still carries {}, unlike the GET and DELETE rows, which expect
        // no body.
        r.append({"markAllNotificationsAsRead", [] { return api().markAllNotificationsAsRead(); },
                  "POST", "/api/notifications/mark-all-read", QJsonObject()});
        r.append({"deleteNotification", [] { return api().deleteNotification("n1"); },
                  "DELETE", "/api/notifications/n1", std::nullopt});
        // Account and users
        r.append({"changePassword",
                  [] { return api().changePassword({{"currentPassword", "a"}, {"newPassword", "b"}}); },
                  "POST", "/api/auth/me/change-password",
                  QJsonObject{{"currentPassword", "a"}, {"newPassword", "b"}}});
        // The method yields no value, so the wrapper supplies the QJsonObject that Call requires.
        r.append({"deleteAccount", discardingResult<void>([] { return api().deleteAccount(); }),
                  "DELETE", "/api/auth/me", std::nullopt});
        r.append({"listarTokensFCM",
                  discardingResult<QList<QJsonObject>>([] { return api().listarTokensFCM(); }),
                  "GET", "/api/fcm/tokens", std::nullopt});
        r.append({"getUsers", [] { return api().getUsers(); }, "GET", "/api/auth/users", std::nullopt});
        r.append({"getPendingUsers", [] { return api().getPendingUsers(); }, "GET",
                  "/api/auth/users/pending", std::nullopt});
        r.append({"approveUser", [] { return api().approveUser("u1", {"USER", "SUPPORT"}); }, "POST",
                  "/api/auth/users/u1/approve", QJsonObject{{"roles", QJsonArray{"USER", "SUPPORT"}}}});
        // The reason is trimmed before it is sent: "  spam  " goes out as "spam".
        r.append({"rejectAccessRequest trimmed", [] { return api().rejectAccessRequest("u1", "  spam  "); },
                  "POST", "/api/auth/users/u1/reject", QJsonObject{{"reason", "spam"}}});
        // Three blanks trim to nothing, and then the reason key is left out instead of being sent
        // as an empty string.
        r.append({"rejectAccessRequest blanks", [] { return api().rejectAccessRequest("u1", "   "); },
                  "POST", "/api/auth/users/u1/reject", QJsonObject()});
        r.append({"deleteUser", [] { return api().deleteUser("u1"); }, "DELETE", "/api/auth/users/u1",
                  std::nullopt});
        // Bookings
        r.append({"getBookings none", [] { return api().getBookings(); }, "GET", "/api/bookings",
                  std::nullopt});
        r.append({"getBookings month", [] { return api().getBookings("2025-03"); }, "GET",
                  "/api/bookings?month=2025-03", std::nullopt});
        r.append({"getBookings status", [] { return api().getBookings(std::nullopt, "PENDING"); }, "GET",
                  "/api/bookings?status=PENDING", std::nullopt});
        // Sends the same kind of request as getBookings, with the status fixed to APPROVED. The
        // month comes first, and the order matters because the target is compared as raw bytes.
        r.append({"getConfirmedBookings", [] { return api().getConfirmedBookings("2025-03"); }, "GET",
                  "/api/bookings?month=2025-03&status=APPROVED", std::nullopt});
        // The awkward value goes into the path here. Sent raw, its slash would add a segment and
        // its # or ? would cut the path short.
        r.append({"getBookingById encoded", [] { return api().getBookingById(kAwkward); }, "GET",
                  "/api/bookings/" + kAwkwardEncoded, std::nullopt});
        r.append({"getBookingsAvailability", [] { return api().getBookingsAvailability(); }, "GET",
                  "/api/bookings/availability", std::nullopt});
        r.append({"getBookingsAvailabilityForAdmins", [] { return api().getBookingsAvailabilityForAdmins(); },
                  "GET", "/api/bookings/availability-admin", std::nullopt});
        // The date goes into the path as year-month-day with padded zeros, so 7 March 2025 becomes
        // 2025-03-07.
        r.append({"checkAvailability", [] { return api().checkAvailability(QDate(2025, 3, 7)); }, "GET",
                  "/api/bookings/availability/2025-03-07", std::nullopt});
        r.append({"checkAvailability with type",
                  [] { return api().checkAvailability(QDate(2025, 3, 7), "WORKSHOP"); }, "GET",
                  "/api/bookings/availability/2025-03-07?engagementType=WORKSHOP", std::nullopt});
        r.append({"getQuestionnaire", [] { return api().getQuestionnaire(); }, "GET",
                  "/api/bookings/questionnaire", std::nullopt});
        r.append({"getQuestionnaire with type", [] { return api().getQuestionnaire("VISIT"); }, "GET",
                  "/api/bookings/questionnaire?eventType=VISIT", std::nullopt});
        r.append({"approveBooking", [] { return api().approveBooking("b1"); }, "POST",
                  "/api/bookings/b1/approve", QJsonObject()});
        r.append({"requestReschedule", [] { return api().requestReschedule("b1", "Later"); }, "POST",
                  "/api/bookings/b1/request-reschedule", QJsonObject{{"message", "Later"}}});
        // Without a message the key is missing, but the POST still has {} as its body.
        r.append({"requestReschedule none", [] { return api().requestReschedule("b1"); }, "POST",
                  "/api/bookings/b1/request-reschedule", QJsonObject()});
        r.append({"requestEdit", [] { return api().requestEdit("b1", "Fix title"); }, "POST",
                  "/api/bookings/b1/request-edit", QJsonObject{{"message", "Fix title"}}});
        r.append({"cancelBooking", [] { return api().cancelBooking("b1", "Clash"); }, "POST",
                  "/api/bookings/b1/cancel", QJsonObject{{"cancellationReason", "Clash"}}});
        // An empty reason is treated like no reason: cancellationReason is left out, not sent as
        // "".
        r.append({"cancelBooking empty", [] { return api().cancelBooking("b1", ""); }, "POST",
                  "/api/bookings/b1/cancel", QJsonObject()});
        r.append({"userRescheduleBooking",
                  [] { return api().userRescheduleBooking("b1", "2025-04-01", "09:00", "TWO_HOURS"); },
                  "POST", "/api/bookings/b1/user-reschedule",
                  QJsonObject{{"date", "2025-04-01"}, {"startTime", "09:00"}, {"duration", "TWO_HOURS"}}});
        r.append({"excluirAgendamentoDefinitivo", [] { return api().excluirAgendamentoDefinitivo("b1"); },
                  "DELETE", "/api/bookings/b1/permanente", std::nullopt});
        // Fit
        r.append({"previewFitAssessment", [answers] { return api().previewFitAssessment(answers); },
                  "POST", "/api/fit/preview", QJsonObject{{"answers", answers}}});
        r.append({"saveFitAssessment", [answers] { return api().saveFitAssessment("Acme", answers, "RETAIL"); },
                  "POST", "/api/fit",
                  QJsonObject{{"organizationName", "Acme"}, {"answers", answers}, {"vertical", "RETAIL"}}});
        // Leaving out the vertical drops its key. A null value in its place would fail the
        // comparison with the expected object.
        r.append({"saveFitAssessment no vertical", [answers] { return api().saveFitAssessment("Acme", answers); },
                  "POST", "/api/fit", QJsonObject{{"organizationName", "Acme"}, {"answers", answers}}});
        r.append({"getFitMetrics", [] { return api().getFitMetrics(30); }, "GET",
                  "/api/fit/metrics?days=30", std::nullopt});
        // Areas, agenda, budget
        r.append({"getMyAreaQueue", [] { return api().getMyAreaQueue(); }, "GET", "/api/areas", std::nullopt});
        // The {} reply has no data entry, which getAreaApprovals turns into an empty list. That is
        // why this row doesn't throw; areaApprovalsReply() covers the other reply shapes.
        r.append({"getAreaApprovals",
                  discardingResult<QJsonArray>([] { return api().getAreaApprovals("b1"); }), "GET",
                  "/api/areas/b1", std::nullopt});
        // The last three arguments don't become top-level keys. They are nested under checklist as
        // itens, campos and notas, next to status.
        r.append({"updateAreaApproval",
                  [] { return api().updateAreaApproval("b1", "TECH_DESIGN", "APPROVED", {{"a", true}},
                                                       {{"f", "v"}}, "ok"); },
                  "PUT", "/api/areas/b1/TECH_DESIGN",
                  QJsonObject{{"status", "APPROVED"},
                              {"checklist", QJsonObject{{"itens", QJsonObject{{"a", true}}},
                                                        {"campos", QJsonObject{{"f", "v"}}},
                                                        {"notas", "ok"}}}}});
        // Only status disappears when it is unset. The checklist keeps its three keys even with
        // empty contents, so empty values are sent explicitly here, unlike an empty cancellation
        // reason.
        r.append({"updateAreaApproval no status",
                  [] { return api().updateAreaApproval("b1", "BUSINESS", std::nullopt, {}, {}, ""); },
                  "PUT", "/api/areas/b1/BUSINESS",
                  QJsonObject{{"checklist", QJsonObject{{"itens", QJsonObject()},
                                                        {"campos", QJsonObject()},
                                                        {"notas", ""}}}}});
        r.append({"getAreaJourney", [] { return api().getAreaJourney("b1"); }, "GET",
                  "/api/areas/b1/journey", std::nullopt});
        r.append({"getAreaFeedback", [] { return api().getAreaFeedback("b1"); }, "GET",
                  "/api/area-feedback/b1", std::nullopt});
        r.append({"rateArea", [] { return api().rateArea("b1", "MARKETING", 4, " Great "); }, "PUT",
                  "/api/area-feedback/b1/MARKETING", QJsonObject{{"rating", 4}, {"comment", "Great"}}});
        // A comment of blanks trims to nothing and its key is dropped, so the rating goes out
        // alone.
        r.append({"rateArea blank comment", [] { return api().rateArea("b1", "MARKETING", 2, "   "); },
                  "PUT", "/api/area-feedback/b1/MARKETING", QJsonObject{{"rating", 2}}});
        r.append({"getAreaMetrics", [] { return api().getAreaMetrics(90); }, "GET",
                  "/api/area-feedback/metrics/summary?days=90", std::nullopt});
        r.append({"getAgenda", [] { return api().getAgenda("b1"); }, "GET", "/api/agenda/b1", std::nullopt});
        r.append({"addAgendaBlock",
                  [] { return api().addAgendaBlock("b1", "2025-03-07", "09:00", "10:00", "Welcome", "Hall"); },
                  "POST", "/api/agenda/b1",
                  QJsonObject{{"date", "2025-03-07"}, {"startTime", "09:00"}, {"endTime", "10:00"},
                              {"title", "Welcome"}, {"room", "Hall"}}});
        // The given fields become the PATCH body unchanged, so a caller names just the fields it
        // wants to alter.
        r.append({"updateAgendaBlock", [] { return api().updateAgendaBlock("b1", "k2", {{"title", "T"}}); },
                  "PATCH", "/api/agenda/b1/k2", QJsonObject{{"title", "T"}}});
        r.append({"deleteAgendaBlock", [] { return api().deleteAgendaBlock("b1", "k2"); }, "DELETE",
                  "/api/agenda/b1/k2", std::nullopt});
        // The default is written out as false instead of leaving the key away.
        r.append({"suggestAgenda", [] { return api().suggestAgenda("b1"); }, "POST",
                  "/api/agenda/b1/suggest", QJsonObject{{"replace", false}}});
        r.append({"suggestAgenda replace", [] { return api().suggestAgenda("b1", true); }, "POST",
                  "/api/agenda/b1/suggest", QJsonObject{{"replace", true}}});
        r.append({"publishAgenda", [] { return api().publishAgenda("b1"); }, "POST",
                  "/api/agenda/b1/publish", QJsonObject()});
        r.append({"getBudget", [] { return api().getBudget("b1"); }, "GET", "/api/budget/b1", std::nullopt});
        r.append({"addBudgetItem full",
                  [] { return api().addBudgetItem("b1", "TECH_DESIGN", "Screens", 2, true, "AV Co", 15000); },
                  "POST", "/api/budget/b1",
                  QJsonObject{{"requestedBy", "TECH_DESIGN"}, {"description", "Screens"}, {"quantity", 2},
                              {"needsPartner", true}, {"partnerName", "AV Co"}, {"unitCents", 15000}}});
        // The empty partner name and the missing price are left out, yet needsPartner is sent even
        // when it is false.
        r.append({"addBudgetItem minimal",
                  [] { return api().addBudgetItem("b1", "BUSINESS", "Coffee", 1, false, ""); }, "POST",
                  "/api/budget/b1",
                  QJsonObject{{"requestedBy", "BUSINESS"}, {"description", "Coffee"}, {"quantity", 1},
                              {"needsPartner", false}}});
        r.append({"deleteBudgetItem", [] { return api().deleteBudgetItem("b1", "i1"); }, "DELETE",
                  "/api/budget/b1/i1", std::nullopt});
        r.append({"quoteBudgetItem", [] { return api().quoteBudgetItem("b1", "i1", 999, "BRL", "AV Co"); },
                  "PATCH", "/api/budget/b1/i1/quote",
                  QJsonObject{{"unitCents", 999}, {"currency", "BRL"}, {"partnerName", "AV Co"}}});
        // The boolean is turned into a status word: true gives APPROVED and false, in the next
        // row, gives REJECTED.
        r.append({"decideBudgetItem approved", [] { return api().decideBudgetItem("b1", "i1", true); },
                  "PATCH", "/api/budget/b1/i1/decide", QJsonObject{{"status", "APPROVED"}}});
        r.append({"decideBudgetItem rejected", [] { return api().decideBudgetItem("b1", "i1", false); },
                  "PATCH", "/api/budget/b1/i1/decide", QJsonObject{{"status", "REJECTED"}}});
        r.append({"submitBudget", [] { return api().submitBudget("b1", "ACC-1"); }, "POST",
                  "/api/budget/b1/submit", QJsonObject{{"tavexAccount", "ACC-1"}}});
        r.append({"reopenBudget", [] { return api().reopenBudget("b1"); }, "POST", "/api/budget/b1/reopen",
                  QJsonObject()});
        // Other
        r.append({"getDashboardStats defaults", [] { return api().getDashboardStats(); }, "GET",
                  "/api/dashboard/stats?period=all&kind=all", std::nullopt});
        // Given values replace the two defaults. In the row above, both parameters are sent as
        // "all" even though the caller passes nothing.
        r.append({"getDashboardStats given", [] { return api().getDashboardStats("30d", "VISIT"); }, "GET",
                  "/api/dashboard/stats?period=30d&kind=VISIT", std::nullopt});
        // Unset action and resource vanish from the query, while the paging values are sent even
        // when the caller gives none.
        r.append({"getActivityLogs search only", [] { return api().getActivityLogs(std::nullopt, std::nullopt, "login"); },
                  "GET", "/api/audit?search=login&limit=20&offset=0", std::nullopt});
        // With every filter set, the query order is action, resource, search, limit, offset. The
        // search text is encoded, so its & and = can't start a further parameter. The final
        // argument 40 is the offset; the limit stays 20.
        r.append({"getActivityLogs all, encoded",
                  [] { return api().getActivityLogs("DELETE", "booking", kAwkward, 40); }, "GET",
                  "/api/audit?action=DELETE&resource=booking&search=" + kAwkwardEncoded + "&limit=20&offset=40",
                  std::nullopt});
        r.append({"getTicketMetrics", [] { return api().getTicketMetrics(7); }, "GET",
                  "/api/tickets/metrics?days=7", std::nullopt});
        r.append({"getInvitations", [] { return api().getInvitations(); }, "GET",
                  "/api/invitations?limit=50&offset=0", std::nullopt});
        r.append({"createInvitation", [] { return api().createInvitation("guest@example.org"); }, "POST",
                  "/api/invitations", QJsonObject{{"email", "guest@example.org"}, {"expiresInDays", 7}}});
        // Without an address the email key is missing, and the default of 7 days is still sent.
        r.append({"createInvitation no email", [] { return api().createInvitation(); }, "POST",
                  "/api/invitations", QJsonObject{{"expiresInDays", 7}}});
        r.append({"getKioskAgenda", [] { return api().getKioskAgenda(); }, "GET", "/api/kiosk/agenda",
                  std::nullopt});
        return r;
    }();
    return table;
}

} // namespace

class TestApiEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void endpointRequests_data();
    void endpointRequests();
    void areaApprovalsReply_data();
    void areaApprovalsReply();
    void fcmTokensKeepObjectsOnly();

private:
    // Created in initTestCase() and kept for all tests, so requests and scripted replies pile up
    // on it unless init() clears them.
    std::unique_ptr<testsupport::StandinFixture> m_standin;
};

void TestApiEndpoints::initTestCase()
{
    m_standin = std::make_unique<testsupport::StandinFixture>();
    // If the server isn't listening, this failure in initTestCase() makes Qt Test skip the test
    // functions instead of letting each one fail on its own.
    QVERIFY(m_standin->isListening());
    m_standin->server().setHandler(std::make_shared<EmptyObjectHandler>());
}

// Qt Test runs this before each data row too. Without clearing the requests, the second endpoint
// row would see two of them and fail its count; a leftover scripted reply could answer a later
// test.
void TestApiEndpoints::init()
{
    api().resetForTesting();
    m_standin->server().clearScriptedReplies();
    m_standin->server().clearReceivedRequests();
}

void TestApiEndpoints::endpointRequests_data()
{
    // The column holds an index, so Row, with its std::function, needn't pass through Qt Test's
    // data table. The row's name becomes the data tag shown on failure.
    QTest::addColumn<int>("index");
    for (int i = 0; i < rows().size(); ++i)
        QTest::newRow(rows().at(i).name) << i;
}

void TestApiEndpoints::endpointRequests()
{
    QFETCH(int, index);
    const Row &row = rows().at(index);

    // Runs the task to its end, so the request has been recorded before the next line reads the
    // list. The reply's value is of no interest here.
    runTask(row.call());
    const auto requests = m_standin->server().receivedRequests();
    // Must come before first(), which needs a non-empty list. It also catches a method that sends
    // a second request.
    QCOMPARE(requests.size(), 1);
    const HttpRequest &sent = requests.first();
    QCOMPARE(sent.method, row.method);
    // Compares the undecoded target, so both the parameter order and the exact escapes count.
    QCOMPARE(sent.target, row.target);
    // Expected on every row, including GET and DELETE requests that have no body.
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    if (row.body) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(sent.body, &error);
        // Needed because a failed parse leaves a document whose object() is empty. That would
        // equal the expected QJsonObject() of rows such as approveBooking, and broken JSON would
        // pass. Comparing parsed objects also makes key order irrelevant.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object(), *row.body);
    } else {
        QVERIFY(sent.body.isEmpty());
    }
}

void TestApiEndpoints::areaApprovalsReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonArray>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("array reply") << QByteArray(R"([{"area":"BUSINESS"}])")
                                 << QJsonArray{QJsonObject{{"area", "BUSINESS"}}} << false;
    // A list under "data" is unwrapped. Its elements aren't filtered, so the bare number 1 comes
    // through.
    QTest::newRow("object with data list") << QByteArray(R"({"data":[1]})") << QJsonArray{1} << false;
    // A missing "data" means no approvals and gives an empty list; a "data" of the wrong type, in
    // the next row, is an error.
    QTest::newRow("object without data") << QByteArray("{}") << QJsonArray() << false;
    QTest::newRow("data not a list") << QByteArray(R"({"data":{"a":1}})") << QJsonArray() << true;
}

void TestApiEndpoints::areaApprovalsReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QJsonArray, expected);
    QFETCH(bool, fails);

    // The response is put together by hand so the body reaches the client exactly as the row
    // spells it, including a top-level array.
    HttpResponse r;
    r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    r.body = body;
    // The scripted reply takes the place of the handler's {} for this one request, so it must be
    // set before the call.
    m_standin->server().scriptNextReply("GET", "/api/areas/b1", r);
    // Relies on runTask() passing on an exception thrown inside the task.
    if (fails)
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(api().getAreaApprovals("b1")));
    else
        QCOMPARE(runTask(api().getAreaApprovals("b1")), expected);
}

void TestApiEndpoints::fcmTokensKeepObjectsOnly()
{
    // Of the five entries, the number, the string and the null are dropped. The two objects stay
    // in their order, giving ids 1 and 2.
    m_standin->server().scriptNextReply(
        "GET", "/api/fcm/tokens",
        HttpResponse::json(200, QJsonObject{{"tokens", QJsonArray{QJsonObject{{"id", 1}}, 2, "x",
                                                                  QJsonValue::Null,
                                                                  QJsonObject{{"id", 2}}}}}));
    const QList<QJsonObject> tokens = runTask(api().listarTokensFCM());
    QCOMPARE(tokens, (QList<QJsonObject>{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}));

    // "tokens" holding a string gives an empty list and no exception, which is more lenient than
    // getAreaApprovals with a wrong "data".
    m_standin->server().scriptNextReply("GET", "/api/fcm/tokens",
                                        HttpResponse::json(200, QJsonObject{{"tokens", "none"}}));
    QVERIFY(runTask(api().listarTokensFCM()).isEmpty());
}

// Runs with a core application and no GUI, so no display is needed, while the event loop that the
// network code depends on is still there.
QTEST_GUILESS_MAIN(TestApiEndpoints)
#include "tst_api_service_endpoints.moc"

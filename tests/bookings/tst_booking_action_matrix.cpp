// The service takes exactly the actions the details drawer offers: for every action,
// every status, every role, as creator and as someone else. A button the drawer hides
// must be refused by the service too, and one it shows must go through.
#include "bookings/review_standin.h"
#include "services/bookings/booking_details_rules.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace BookingDetails;
using reviewtest::call;
using reviewtest::signIn;

namespace {

// One signed-in user per role. The role text doubles as the key of m_sessions and as the role of
// the Viewer, so it has to be spelt the way both the service and offeredActions() know it.
struct Role
{
    const char *role;
    const char *login;
    // Written as createdById of the role's own bookings and handed to the drawer's rules as the
    // viewer's id, so both sides agree on who the creator is.
    const char *id;
};
// Bookings of someone else are seeded with the creator "u-multi". No id here may equal that, or
// the "other" rows would turn into "own" ones for the service.
constexpr Role kRoles[] = {{"USER", "ueli.user", "u-user"},
                           {"SUPPORT", "sofia.support", "u-support"},
                           {"MANAGER", "marco.manager", "u-manager"},
                           {"ADMIN", "ana.admin", "u-admin"}};

// The request behind each button that talks to the service (edit, calendar and share
// run their own flows), with a body the service accepts on its merits.
struct Route
{
    const char *name;
    // The route counts as shown when at least one of these is offered; cancel, for example, is
    // reached from two different buttons.
    QList<DetailsAction> buttons;
    QByteArray method;
    QByteArray suffix;
};

// The order matters: the matrix rows store an index into this list, and cancellationReason() takes
// entry 3 as the cancel route.
const QList<Route> &routes()
{
    static const QList<Route> r = {
        {"approve", {DetailsAction::approve}, "POST", "/approve"},
        {"request-edit", {DetailsAction::askToFixInfo}, "POST", "/request-edit"},
        {"request-reschedule", {DetailsAction::askForNewDate}, "POST", "/request-reschedule"},
        {"cancel", {DetailsAction::cancel, DetailsAction::cancelReview}, "POST", "/cancel"},
        {"delete", {DetailsAction::deletePermanently}, "DELETE", "/permanente"},
        {"user-reschedule", {DetailsAction::reschedule, DetailsAction::pickNewDate}, "POST", "/user-reschedule"},
    };
    return r;
}

// The seed and the requests both get their ids here, so a row finds the booking made for it. A
// manager's own booking for the cancel route starts with "m-cancel-MANAGER-own-" and ends with the
// status name.
QString bookingId(const Route &route, const Role &role, bool creator, BookingStatus status)
{
    return QStringLiteral("m-%1-%2-%3-%4")
        .arg(QLatin1String(route.name), QLatin1String(role.role), creator ? QStringLiteral("own") : QStringLiteral("other"),
             nameOf(status));
}

// Both the seed and the rows loop over this list. A status left out here is neither seeded nor
// tested.
constexpr BookingStatus kStatuses[] = {BookingStatus::CREATED,     BookingStatus::UNDER_REVIEW, BookingStatus::NEED_EDIT,
                                       BookingStatus::NEED_RESCHEDULE, BookingStatus::APPROVED, BookingStatus::NOT_APPROVED,
                                       BookingStatus::CANCELLED};

} // namespace

// initTestCase() writes a seed file with a booking for each combination, starts the service on it
// and signs every role in. The matrix then asks offeredActions() what the drawer would show, sends
// the matching request and compares the two answers. cancellationReason() uses the same seed file
// but its own service, because the matrix changes the bookings it succeeds on.
class TestBookingActionMatrix : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, while the directory holding its seed file
    // still exists.
    std::unique_ptr<standin::StandinService> m_service;
    // Role text to session, as handed out by m_service. A service started elsewhere needs its own
    // sign-in.
    QHash<QString, QString> m_sessions;

private Q_SLOTS:
    // Runs once before the tests; if a check fails here, Qt Test runs none of them.
    void initTestCase()
    {
        // One booking per row, so no row sees what another did to it.
        QFile demo(QString::fromLatin1(standin::StandinService::kDefaultSeed));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        // The demo seed is the base, so whatever it holds besides bookings stays as it is.
        QJsonObject seed = QJsonDocument::fromJson(demo.readAll()).object();
        // Six routes, four roles, two kinds of creator and seven statuses give 6 x 4 x 2 x 7 = 336
        // bookings.
        QJsonArray bookings;
        for (const Route &route : routes())
            for (const Role &role : kRoles)
                for (bool creator : {true, false})
                    for (BookingStatus status : kStatuses)
                        bookings.append(QJsonObject{
                            {QStringLiteral("id"), bookingId(route, role, creator, status)},
                            {QStringLiteral("dayOffset"), 12},
                            {QStringLiteral("startTime"), QStringLiteral("09:00")},
                            {QStringLiteral("endTime"), QStringLiteral("11:00")},
                            {QStringLiteral("duration"), QStringLiteral("TWO_HOURS")},
                            {QStringLiteral("status"), nameOf(status)},
                            {QStringLiteral("engagementType"), QStringLiteral("ORVELA_VISIT")},
                            {QStringLiteral("createdById"), creator ? QLatin1String(role.id) : QLatin1String("u-multi")},
                            {QStringLiteral("organizationName"), QStringLiteral("Matrix Org")},
                        });
        // Replaces the demo's bookings, as insert() overwrites an existing key.
        seed.insert(QStringLiteral("bookings"), bookings);
        QFile out(m_dir.filePath(QStringLiteral("demo.json")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(seed).toJson());
        // Closing flushes the buffered text to disk before the service is given the file name.
        out.close();
        m_service = std::make_unique<standin::StandinService>(out.fileName());
        for (const Role &role : kRoles) {
            const QString session = signIn(*m_service, QLatin1String(role.login));
            QVERIFY2(!session.isEmpty(), role.login);
            m_sessions.insert(QLatin1String(role.role), session);
        }
    }

    // Loops over the same lists as the seed. A combination added here alone would ask for a
    // booking that was not seeded.
    void serviceAgreesWithTheDrawer_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("creator");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("route");
        for (qsizetype r = 0; r < routes().size(); ++r)
            for (const Role &role : kRoles)
                for (bool creator : {true, false})
                    for (BookingStatus status : kStatuses)
                        QTest::addRow("%s %s %s %s", routes()[r].name, role.role, creator ? "own" : "other",
                                      qPrintable(nameOf(status)))
                            << QString::fromLatin1(role.role) << creator << int(status) << int(r);
    }

    // Fails in both directions: when the service accepts what the drawer hides, and when it
    // refuses what the drawer shows.
    void serviceAgreesWithTheDrawer()
    {
        QFETCH(QString, role);
        QFETCH(bool, creator);
        QFETCH(int, status);
        QFETCH(int, route);
        const Route &rt = routes()[route];
        // The row's role was taken from kRoles, so the search finds its entry and the result is
        // used unchecked.
        const Role *who = std::find_if(std::begin(kRoles), std::end(kRoles),
                                       [&](const Role &r) { return role == QLatin1String(r.role); });
        const Viewer viewer{role, QLatin1String(who->id)};
        const auto offered = offeredActions(viewer, creator, BookingStatus(status));
        const bool shown = std::any_of(rt.buttons.begin(), rt.buttons.end(),
                                       [&](DetailsAction a) { return offered.contains(a); });

        QJsonObject body;
        // Wrapped in QByteArray so that the text is compared and not the pointers. The routes not
        // named here send an empty body.
        if (QByteArray(rt.name) == "cancel")
            body.insert(QStringLiteral("cancellationReason"), QStringLiteral("The client moved the visit to next year."));
        if (QByteArray(rt.name) == "user-reschedule")
            // A working day of the venue ahead: a plain date a month on can be a weekend,
            // which the service refuses whatever the role.
            body = {{QStringLiteral("date"), testsupport::weekdayAhead(3).date().toString(Qt::ISODate)},
                    {QStringLiteral("startTime"), QStringLiteral("10:00")},
                    {QStringLiteral("duration"), QStringLiteral("TWO_HOURS")}};
        const QString id = bookingId(rt, *who, creator, BookingStatus(status));
        const auto reply = call(*m_service, rt.method, "/api/bookings/" + id.toUtf8() + rt.suffix, body,
                                m_sessions.value(role));
        // Any 2xx counts as accepted. The kind of refusal is not compared, only printed with the
        // reply when the row fails.
        const bool accepted = reply.status >= 200 && reply.status < 300;
        QVERIFY2(accepted == shown, qPrintable(QStringLiteral("drawer %1 the action, service answered %2: %3")
                                                   .arg(shown ? QStringLiteral("shows") : QStringLiteral("hides"))
                                                   .arg(reply.status)
                                                   .arg(QString::fromUtf8(reply.body))));
    }

    // The reason rules of the cancellation: optional only for a requester withdrawing
    // their own booking, and at least 10 characters when given.
    void cancellationReason_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("status");
        // A null QString stands for a request without the field; see the isNull() check in the
        // test.
        QTest::newRow("requester without reason") << "USER" << QString() << 200;
        // Nine characters with the blank, one below the limit. The manager rows below sit on both
        // sides of it, with nine and ten digits.
        QTest::newRow("requester short reason") << "USER" << "too short" << 400;
        QTest::newRow("manager without reason") << "MANAGER" << QString() << 400;
        QTest::newRow("manager short reason") << "MANAGER" << "123456789" << 400;
        QTest::newRow("manager ten characters") << "MANAGER" << "1234567890" << 200;
        QTest::newRow("admin without reason") << "ADMIN" << QString() << 400;
        QTest::newRow("support creator without reason") << "SUPPORT" << QString() << 400;
    }

    // Cancels the role's own booking under review, so the rows differ only in role and reason.
    // That is why support, though the creator, still expects 400 without a reason.
    void cancellationReason()
    {
        QFETCH(QString, role);
        QFETCH(QString, reason);
        QFETCH(int, status);
        // Index 3 is the cancel entry of routes(); its name is part of the booking id, so moving
        // the entry breaks the lookup.
        const Route &cancel = routes()[3];
        const Role *who = std::find_if(std::begin(kRoles), std::end(kRoles),
                                       [&](const Role &r) { return role == QLatin1String(r.role); });
        // A fresh service per row: the matrix above already spent its bookings.
        const QString id = bookingId(cancel, *who, true, BookingStatus::UNDER_REVIEW);
        standin::StandinService fresh(m_dir.filePath(QStringLiteral("demo.json")));
        const QString session = signIn(fresh, QLatin1String(who->login));
        QJsonObject body;
        // isNull() and not isEmpty(): a missing reason leaves the key out, while an empty text
        // would still be sent.
        if (!reason.isNull())
            body.insert(QStringLiteral("cancellationReason"), reason);
        const auto reply = call(fresh, "POST", "/api/bookings/" + id.toUtf8() + "/cancel", body, session);
        // Compares the exact code, unlike the matrix, so that a refusal for another cause than the
        // reason does not pass as a 400.
        QCOMPARE(reply.status, status);
    }
};

// Creates a QCoreApplication only, so nothing in this test may use widgets.
QTEST_GUILESS_MAIN(TestBookingActionMatrix)
#include "tst_booking_action_matrix.moc"

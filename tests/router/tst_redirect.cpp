/*
 * Checks the routing rules as plain function calls, with no window or navigator. Table rows name a
 * kind of visitor, who() turns that word into a RedirectInput, and the result is compared with the
 * row's expected path. The tests go from small to large: the home of a role, one app-wide
 * redirect, then the whole chain with its count. The watch rules and the limit on long chains are
 * checked apart from the session words, with inputs of their own.
 */
#include "services/router/redirect.h"

#include <QtTest>

namespace {

// "out", "loading", "pending", "rejected", "mustChange", "kioskMustChange" or a role
// (approved, no password change).
RedirectInput who(const QString &w)
{
    // Returned untouched for "out", so the default input is the signed-out visitor; "loading" adds
    // only its flag and sets no user.
    RedirectInput in;
    if (w == QLatin1String("out"))
        return in;
    if (w == QLatin1String("loading")) {
        in.isLoading = true;
        return in;
    }
    // The fields are role, access status and the must-change flag. A word not listed here lands in
    // the last branch as an approved user's role, so a misspelt keyword gives an odd role, not an
    // error.
    if (w == QLatin1String("pending"))
        in.user = SessionUser{QStringLiteral("USER"), QStringLiteral("PENDING"), false};
    else if (w == QLatin1String("rejected"))
        in.user = SessionUser{QStringLiteral("MANAGER"), QStringLiteral("REJECTED"), true};
    else if (w == QLatin1String("mustChange"))
        in.user = SessionUser{QStringLiteral("SUPPORT"), QStringLiteral("APPROVED"), true};
    else if (w == QLatin1String("kioskMustChange"))
        in.user = SessionUser{QStringLiteral("KIOSK"), QStringLiteral("APPROVED"), true};
    else
        in.user = SessionUser{w, QStringLiteral("APPROVED"), false};
    return in;
}

} // namespace

// Keeps no state between rows: each builds its own input, so any row can run alone.
class TestRedirect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its table by name, X with X_data, and runs X once per row. Rename
    // both together, or the QFETCH calls find no data.
    void roleHomes_data();
    void roleHomes();
    void singleStep_data();
    void singleStep();
    void finalLocation_data();
    void finalLocation();
    void watchRules_data();
    void watchRules();
    void chainLimit_data();
    void chainLimit();
};

void TestRedirect::roleHomes_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("home");
    QTest::newRow("ADMIN") << "ADMIN" << "/app/dashboard";
    QTest::newRow("MANAGER") << "MANAGER" << "/app/dashboard";
    QTest::newRow("SUPPORT") << "SUPPORT" << "/app/support";
    QTest::newRow("USER") << "USER" << "/app/book";
    QTest::newRow("KIOSK") << "KIOSK" << "/tv";
    // Expects the same home as USER, the fallback for a role without one of its own.
    QTest::newRow("nobody") << "" << "/app/book";
}

void TestRedirect::roleHomes()
{
    QFETCH(QString, role);
    QFETCH(QString, home);
    QCOMPARE(roleHome(role), home);
}

// One application of the app-wide redirect; "stay" is no redirect.
void TestRedirect::singleStep_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("next");

    // Stands for an empty optional in a text column; real targets start with "/", so the two
    // cannot be confused.
    const QString stay = QStringLiteral("stay");
    // Public guest pages and the loop page never need a session, whoever asks.
    for (const char *w : {"out", "pending", "KIOSK", "mustChange"}) {
        // Four visitors times four paths give 16 rows, each named after its pair so that a failure
        // tells which one broke.
        for (const char *p : {"/b/x", "/e/x", "/attendee/x", "/intro-loop"})
            QTest::addRow("%s %s", w, p) << w << p << stay;
    }
    // No user is set here, yet the visitor is not sent to "/intro" as "out" would be: while
    // loading, the answer is not known.
    QTest::newRow("loading stays anywhere") << "loading" << "/app/users" << stay;
    QTest::newRow("loading stays on root") << "loading" << "/" << stay;

    QTest::newRow("pending held") << "pending" << "/app/book" << "/pending-approval";
    QTest::newRow("pending on intro") << "pending" << "/intro" << "/pending-approval";
    QTest::newRow("pending stays") << "pending" << "/pending-approval" << stay;
    // This visitor also carries the must-change flag and already stands on the password page, so
    // the row fails if the password rule is tried before the approval rule.
    QTest::newRow("rejected held before password") << "rejected" << "/change-password"
                                                   << "/pending-approval";
    QTest::newRow("approved leaves pending") << "MANAGER" << "/pending-approval"
                                             << "/app/dashboard";
    // Goes to "/watch", not to the USER home "/app/book".
    QTest::newRow("signed in watch sign-in") << "USER" << "/watch/entrar" << "/watch";

    QTest::newRow("kiosk to tv") << "KIOSK" << "/app/book" << "/tv";
    QTest::newRow("kiosk on root") << "KIOSK" << "/" << "/tv";
    QTest::newRow("kiosk tv stays") << "KIOSK" << "/tv" << stay;
    QTest::newRow("kiosk room stays") << "KIOSK" << "/kiosk/briefing_room" << stay;
    QTest::newRow("kiosk bare stays") << "KIOSK" << "/kiosk" << stay;
    // The same flag sends the SUPPORT visitor below to "/change-password"; for KIOSK the role rule
    // has to win.
    QTest::newRow("kiosk ignores password flag") << "kioskMustChange" << "/tv" << stay;

    QTest::newRow("must change from app") << "mustChange" << "/app/support"
                                          << "/change-password";
    QTest::newRow("must change from intro") << "mustChange" << "/intro" << "/change-password";
    QTest::newRow("must change stays") << "mustChange" << "/change-password" << stay;
    // With the flag cleared the password page has no more use, so the user goes on to the role's
    // home.
    QTest::newRow("changed leaves page") << "SUPPORT" << "/change-password" << "/app/support";

    QTest::newRow("root signed out") << "out" << "/" << "/intro";
    QTest::newRow("root admin") << "ADMIN" << "/" << "/app/dashboard";
    QTest::newRow("intro signed in") << "USER" << "/intro" << "/app/book";
    QTest::newRow("login signed in") << "SUPPORT" << "/login" << "/app/support";

    QTest::newRow("out login") << "out" << "/login" << stay;
    QTest::newRow("out request access") << "out" << "/request-access" << stay;
    QTest::newRow("out intro") << "out" << "/intro" << stay;
    QTest::newRow("out watch sign-in") << "out" << "/watch/entrar" << stay;
    // The bare "/b" is in this list because only a path with something after it, such as "/b/x",
    // counts as a guest page.
    for (const char *p : {"/pending-approval", "/tv", "/kiosk", "/watch", "/app", "/app/book",
                          "/change-password", "/nowhere", "/b"})
        QTest::addRow("out %s", p) << "out" << p << "/intro";

    // An approved user with nothing pending may open any route.
    for (const char *p : {"/tv", "/kiosk", "/watch", "/request-access", "/app/users",
                          "/nowhere"})
        QTest::addRow("USER %s", p) << "USER" << p << stay;
}

void TestRedirect::singleStep()
{
    QFETCH(QString, who);
    QFETCH(QString, path);
    QFETCH(QString, next);
    // The "::" is needed: QFETCH has declared a local string named who, which hides the function.
    QCOMPARE(redirectFor(::who(who), path).value_or(QStringLiteral("stay")), next);
}

// The whole chain, app-wide redirect and route redirects together, from a location
// with its query.
void TestRedirect::finalLocation_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("final");
    QTest::addColumn<int>("redirects");

    QTest::newRow("app for admin") << "ADMIN" << "/app" << "/app/dashboard" << 1;
    QTest::newRow("app for kiosk") << "KIOSK" << "/app" << "/tv" << 1;
    QTest::newRow("app signed out") << "out" << "/app" << "/intro" << 1;
    // The app-wide redirect leaves a loading session alone, so this one step comes from the
    // route's own redirect.
    QTest::newRow("app while loading") << "loading" << "/app" << "/login" << 1;
    QTest::newRow("schedule with draft") << "USER" << "/app/schedule?draftId=abc"
                                         << "/app/book/engagement?draftId=abc" << 1;
    // The draft id is one value: its "&" cannot add a parameter of its own.
    QTest::newRow("schedule draft encoded") << "USER" << "/app/schedule?draftId=a%26admin%3D1"
                                            << "/app/book/engagement?draftId=a%26admin%3D1" << 1;
    QTest::newRow("schedule without draft") << "USER" << "/app/schedule"
                                            << "/app/book/engagement" << 1;
    QTest::newRow("rooms") << "MANAGER" << "/app/rooms" << "/app/book/rooms" << 1;
    QTest::newRow("query kept on stay") << "MANAGER" << "/app/pending?bookingId=7"
                                        << "/app/pending?bookingId=7" << 0;
    // The counterpart of the row above: the same address loses its query once the visitor is sent
    // elsewhere.
    QTest::newRow("query dropped on redirect") << "out" << "/app/pending?bookingId=7"
                                               << "/intro" << 1;
    QTest::newRow("guest query kept") << "out" << "/b/x?lang=pt" << "/b/x?lang=pt" << 0;
    QTest::newRow("root to home") << "SUPPORT" << "/" << "/app/support" << 1;
    QTest::newRow("pending then home") << "USER" << "/pending-approval" << "/app/book" << 1;
    QTest::newRow("kiosk from app") << "KIOSK" << "/app/book" << "/tv" << 1;
    QTest::newRow("must change from root") << "mustChange" << "/" << "/change-password" << 1;
    QTest::newRow("watch sign-in") << "ADMIN" << "/watch/entrar" << "/watch" << 1;
    QTest::newRow("unknown signed in") << "USER" << "/app/nowhere" << "/app/nowhere" << 0;
}

void TestRedirect::finalLocation()
{
    QFETCH(QString, who);
    QFETCH(QString, requested);
    QFETCH(QString, final);
    QFETCH(int, redirects);
    // Parsing and toString() must round-trip the query: "a%26admin%3D1" has to come out still
    // encoded.
    const Resolution r = resolveLocation(::who(who), Location::parse(requested));
    QCOMPARE(r.location.toString(), final);
    QCOMPARE(r.redirects, redirects);
    QVERIFY(!r.tooManyRedirects);
}

void TestRedirect::watchRules_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("watchBuild");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("next");

    QTest::newRow("desktop in sign-in") << true << false << "/watch/entrar" << "/watch";
    QTest::newRow("desktop in app") << true << false << "/app/book" << "";
    QTest::newRow("desktop out") << false << false << "/intro" << "";
    QTest::newRow("watch in sign-in") << true << true << "/watch/entrar" << "/watch";
    // On a watch build a signed-in user is pulled back from app pages, while "/tv" in the next row
    // is left alone.
    QTest::newRow("watch in app") << true << true << "/app/book" << "/watch";
    QTest::newRow("watch in tv") << true << true << "/tv" << "";
    // Signed out, a watch build leads to its own sign-in page; the next row shows that page does
    // not redirect to itself.
    QTest::newRow("watch out anywhere") << false << true << "/intro" << "/watch/entrar";
    QTest::newRow("watch out sign-in") << false << true << "/watch/entrar" << "";
}

void TestRedirect::watchRules()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, watchBuild);
    QFETCH(QString, path);
    QFETCH(QString, next);
    // An absent redirect is read as a default QString, so the rows can hold plain text.
    QCOMPARE(destinoNoRelogio(signedIn, watchBuild, path).value_or(QString()), next);
}

void TestRedirect::chainLimit_data()
{
    QTest::addColumn<int>("chain");
    QTest::addColumn<bool>("tooMany");
    QTest::newRow("none") << 0 << false;
    // The boundary pair: five redirects still resolve, a sixth is reported as too many.
    QTest::newRow("five followed") << 5 << false;
    QTest::newRow("six is a loop") << 6 << true;
    QTest::newRow("endless") << 1000 << true;
}

// A step that sends "/0" to "/1" and so on, `chain` times.
void TestRedirect::chainLimit()
{
    QFETCH(int, chain);
    QFETCH(bool, tooMany);
    const Resolution r = resolveRedirects(Location::parse(QStringLiteral("/0")),
                                          [chain](const Location &loc) -> std::optional<QString> {
                                              // Drops the slash and reads the number: with chain
                                              // 5, "/3" gives 3 and leads to "/4", and "/5" ends
                                              // the chain. With chain 0, "/0" stops at once.
                                              const int n = loc.path.mid(1).toInt();
                                              if (n >= chain)
                                                  return std::nullopt;
                                              return QStringLiteral("/%1").arg(n + 1);
                                          });
    QCOMPARE(r.tooManyRedirects, tooMany);
    // The count stops at the limit, so the chain of 1000 reports kRedirectLimit and not 1000.
    QCOMPARE(r.redirects, std::min(chain, kRedirectLimit));
    // Only a chain followed to its end has a known last page; where an abandoned one stops is left
    // open.
    if (!tooMany)
        QCOMPARE(r.location.path, QStringLiteral("/%1").arg(chain));
}

// Runs on QCoreApplication, enough for these functions and usable without a display; a test that
// creates widgets needs QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestRedirect)
#include "tst_redirect.moc"

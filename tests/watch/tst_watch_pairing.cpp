// Watch pairing end to end: the stand-in issues codes with a secret and a lifetime,
// refuses stale and foreign approvals, and hands over a session once; the watch's
// sign-in page shows the code and its countdown, polls, signs in on approval, drops an
// expired code, and offers a way on when the session cannot be restored; the desktop
// dialog shows the service's words for a refused or expired code. The pairing secret
// travels in the poll's query only: no label or log line shows it.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "screens/watch/watch_sign_in_screen.h"
#include "services/api_service.h"
#include "services/notifications/unified_notification_service.h"
#include "services/router/redirect.h"
#include "services/token_storage.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/profile/paired_watches.h"
#include "widgets/profile/watch_pairing_dialog.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>

using namespace reviewtest;
using testsupport::runTask;

namespace {

const QDateTime kStart = QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC);

// Every message the program writes while a test runs.
QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

NoticesChannel quietChannel()
{
    NoticesChannel c;
    c.setCallbacks = [](auto, auto, auto) {};
    c.connect = []() -> QCoro::Task<void> { co_return; };
    c.disconnect = []() -> QCoro::Task<void> { co_return; };
    c.isConnected = [] { return false; };
    return c;
}

QByteArray poll(const QString &code, const QString &secret)
{
    return "/api/watch/pairing?codigo=" + QUrl::toPercentEncoding(code) + "&segredo=" + QUrl::toPercentEncoding(secret);
}

QJsonObject status(standin::StandinService &s, const QString &code, const QString &secret)
{
    return object(call(s, "GET", poll(code, secret)));
}

// An anonymous request from `address`, as the server would hand it on.
standin::HttpResponse from(standin::StandinService &s, const QString &address, const QByteArray &method,
                           const QByteArray &target, const QJsonObject &body = {}, const QString &session = {})
{
    standin::HttpRequest r;
    r.method = method;
    r.target = target;
    r.peerAddress = address;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (!session.isEmpty())
        r.headers.append(qMakePair(QByteArray("Cookie"), "auth_session=" + session.toUtf8()));
    return *s.handle(r);
}

} // namespace

class TestWatchPairing : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<AuthProvider> auth;
    QDateTime now;

    std::unique_ptr<WatchSignInScreen> startScreen(int pollMs = 10)
    {
        auto screen = std::make_unique<WatchSignInScreen>(auth.get(), nullptr, pollMs);
        screen->resize(328, 328);
        screen->show();
        return screen;
    }

    QString approve(const QString &login, const QString &code)
    {
        const auto r = call(*service, "POST", "/api/watch/pairing/approve", {{QStringLiteral("codigo"), code}},
                            signIn(*service, login));
        return QString::number(r.status) + u' ' + object(r).value(QStringLiteral("error")).toString();
    }

    // Everything the client showed and logged, as one text to search for the secret.
    QString allTheClientLetOut(QWidget *screen) const
    {
        QString out;
        for (auto *l : screen->findChildren<QLabel *>())
            out += l->text() + l->accessibleName() + u'\n';
        out += g_messages.join(u'\n');
        return out;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void init()
    {
        now = kStart;
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        service->setClock([this] { return now; });
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        UnifiedNotificationService::instance().resetForTesting();
        UnifiedNotificationService::instance().setChannel(quietChannel());
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        g_messages.clear();
        qInstallMessageHandler(keepMessage);
    }

    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        auth.reset();
        ApiService::sessionExpiredHandler = nullptr;
        UnifiedNotificationService::instance().resetForTesting();
        fx.reset();
        TokenStorage::instance().setStore(nullptr);
    }

    // ---- the stand-in's side

    void standinIssuesApprovesAndHandsOverOnce()
    {
        standin::StandinService &s = *service;
        const auto issued = call(s, "POST", "/api/watch/pairing");
        QCOMPARE(issued.status, 201);
        const QJsonObject reply = object(issued);
        const QString code = reply["codigo"].toString();
        const QString secret = reply["segredo"].toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{6}$")).match(code).hasMatch());
        QVERIFY(secret.size() >= 32);
        QCOMPARE(reply["validadeMs"].toDouble(), 300000.0);

        QCOMPARE(status(s, code, secret)["estado"].toString(), QStringLiteral("aguardando"));
        // A wrong secret and an unknown code read alike; the old body form is gone.
        QCOMPARE(call(s, "GET", poll(code, "nope")).status, 404);
        QCOMPARE(call(s, "GET", poll("ZZZZZZ", secret)).status, 404);
        QCOMPARE(call(s, "GET", "/api/watch/pairing?codigo=" + code.toUtf8()).status, 400);
        QVERIFY(call(s, "POST", "/api/watch/pairing/status", {{"codigo", code}, {"segredo", secret}}).status >= 400);

        // Approving needs a full session; a kiosk's shared one never hands itself on.
        QCOMPARE(call(s, "POST", "/api/watch/pairing/approve", {{"codigo", code}}).status, 401);
        QCOMPARE(approve(QStringLiteral("kiosk.lobby"), code).left(3), QStringLiteral("403"));
        QCOMPARE(approve(QStringLiteral("ueli.user"), code.toLower()), QStringLiteral("200 "));
        QCOMPARE(s.pairingApprovedBy(code), s.userByLogin(QStringLiteral("ueli.user"))["id"].toString());
        // Approved once: a second approval finds nothing.
        QCOMPARE(approve(QStringLiteral("marco.manager"), code).left(3), QStringLiteral("404"));

        const QJsonObject approved = status(s, code, secret);
        QCOMPARE(approved["estado"].toString(), QStringLiteral("aprovado"));
        const QString cookie = approved["cookie"].toString();
        QVERIFY(cookie.startsWith(QStringLiteral("auth_session=")));
        const QJsonObject me = object(call(s, "GET", "/api/auth/me", {}, cookie.section(u'=', 1)));
        QCOMPARE(me["user"].toObject()["email"].toString(), s.userByLogin(QStringLiteral("ueli.user"))["email"].toString());
        // The session goes out once; the code is spent with it.
        QCOMPARE(call(s, "GET", poll(code, secret)).status, 404);

        // Nothing the service keeps for its records carries the secret.
        const auto audit = call(s, "GET", "/api/audit?limit=100&offset=0", {}, signIn(s, QStringLiteral("ana.admin")));
        QCOMPARE(audit.status, 200);
        QVERIFY(!audit.body.contains(secret.toUtf8()));
        QVERIFY(audit.body.contains("Signed in on a watch"));
    }

    // One address asking for codes in a burst is held back on its own: a real watch
    // elsewhere still gets its code and pairs.
    void aBurstFromOneAddressLeavesOthersPairing()
    {
        standin::StandinService &s = *service;
        int refused = 0;
        for (int i = 0; i < 2100; ++i)
            refused += from(s, "203.0.113.9", "POST", "/api/watch/pairing").status == 429;
        QVERIFY(refused >= 2000);
        const auto issued = from(s, "198.51.100.7", "POST", "/api/watch/pairing");
        QCOMPARE(issued.status, 201);
        const QString code = object(issued)["codigo"].toString();
        QCOMPARE(approve(QStringLiteral("ueli.user"), code), QStringLiteral("200 "));
        QCOMPARE(status(s, code, object(issued)["segredo"].toString())["estado"].toString(), QStringLiteral("aprovado"));
        // A minute later the busy address is served again.
        now = now.addSecs(61);
        QCOMPARE(from(s, "203.0.113.9", "POST", "/api/watch/pairing").status, 201);
    }

    // Guessing codes on the desktop side is slowed where the guesser's own budget lies:
    // the account (from any address) and the code typed. Others behind the same address
    // (the venue's own network) still connect their watches; only a flood from it is
    // held.
    void approvalGuessesAreLimited()
    {
        standin::StandinService &s = *service;
        const QString user = signIn(s, QStringLiteral("ueli.user"));
        const QString shared = QStringLiteral("203.0.113.9");
        const auto guess = [&](const QString &session, int i) {
            return from(s, shared, "POST", "/api/watch/pairing/approve",
                        {{"codigo", QStringLiteral("ZZZZ%1").arg(i, 2, 10, QLatin1Char('0'))}}, session)
                .status;
        };
        int refused = 0;
        for (int i = 0; i < 40; ++i)
            refused += guess(user, i) == 429;
        QCOMPARE(refused, 30);
        // The same account from elsewhere is held too.
        const QString code = object(from(s, "198.51.100.7", "POST", "/api/watch/pairing"))["codigo"].toString();
        QCOMPARE(from(s, "198.51.100.8", "POST", "/api/watch/pairing/approve", {{"codigo", code}}, user).status, 429);
        // Another person at the shared address connects their watch.
        const QString manager = signIn(s, QStringLiteral("marco.manager"));
        QCOMPARE(from(s, shared, "POST", "/api/watch/pairing/approve", {{"codigo", code}}, manager).status, 200);

        // One dead code typed again and again, from account after account, holds that
        // code only: a fresh code is approved by the same people.
        now = now.addSecs(61);
        const QStringList people = {QStringLiteral("ana.admin"), QStringLiteral("sofia.support"),
                                    QStringLiteral("mira.multi"), QStringLiteral("tiago.tech")};
        QList<int> deadCode;
        for (const QString &login : people)
            for (int i = 0; i < 2; ++i)
                deadCode << from(s, "198.51.100.20", "POST", "/api/watch/pairing/approve", {{"codigo", "DEAD22"}},
                                 signIn(s, login))
                                .status;
        QCOMPARE(deadCode, (QList<int>{404, 404, 404, 404, 404, 429, 429, 429}));
        const QString fresh = object(from(s, "198.51.100.7", "POST", "/api/watch/pairing"))["codigo"].toString();
        QCOMPARE(from(s, "198.51.100.20", "POST", "/api/watch/pairing/approve", {{"codigo", fresh}},
                      signIn(s, QStringLiteral("tiago.tech")))
                     .status,
                 200);

        // A flood from one address, across many accounts each within its own budget,
        // holds that address; the same accounts elsewhere are not held by it.
        now = now.addSecs(61);
        const QStringList crowd = people + QStringList{QStringLiteral("ueli.user"), QStringLiteral("marco.manager")};
        int flooded = 0;
        int n = 0;
        for (const QString &login : crowd) {
            const QString session = signIn(s, login);
            for (int i = 0; i < 9; ++i)
                flooded += from(s, "192.0.2.1", "POST", "/api/watch/pairing/approve",
                                {{"codigo", QStringLiteral("YY%1").arg(n++, 4, 10, QLatin1Char('0'))}}, session)
                               .status
                           == 429;
        }
        QCOMPARE(flooded, 6 * 9 - 50);
        QCOMPARE(from(s, "198.51.100.8", "POST", "/api/watch/pairing/approve", {{"codigo", "ZZZZ99"}}, user).status, 404);
    }

    // A watch lives on its user's desktop session: listed on the account, ended one by
    // one, and gone when that session signs out.
    void watchSessionsAreListedAndEnded()
    {
        standin::StandinService &s = *service;
        const QString desktop = signIn(s, QStringLiteral("ana.admin"));
        const auto pair = [&] {
            const QJsonObject issued = object(call(s, "POST", "/api/watch/pairing"));
            const QString code = issued["codigo"].toString();
            if (call(s, "POST", "/api/watch/pairing/approve", {{"codigo", code}}, desktop).status != 200)
                return QString();
            return status(s, code, issued["segredo"].toString())["cookie"].toString().section(u'=', 1);
        };
        const QString first = pair();
        now = now.addSecs(5);
        const QString second = pair();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QCOMPARE(call(s, "GET", "/api/auth/me", {}, first).status, 200);
        const QJsonArray listed = object(call(s, "GET", "/api/watch/sessions", {}, desktop))["relogios"].toArray();
        QCOMPARE(listed.size(), 2);
        QVERIFY(!QJsonDocument(listed).toJson().contains(first.toUtf8()));
        // Another account can neither see nor end them.
        const QString other = signIn(s, QStringLiteral("ueli.user"));
        QCOMPARE(object(call(s, "GET", "/api/watch/sessions", {}, other))["relogios"].toArray().size(), 0);
        const QByteArray newest = listed[0].toObject()["id"].toString().toUtf8();
        QCOMPARE(call(s, "DELETE", "/api/watch/sessions/" + newest, {}, other).status, 404);
        QCOMPARE(call(s, "DELETE", "/api/watch/sessions/" + newest, {}, desktop).status, 200);
        QCOMPARE(call(s, "GET", "/api/auth/me", {}, second).status, 401);
        QCOMPARE(call(s, "GET", "/api/auth/me", {}, first).status, 200);
        // Signing the desktop out ends the watch it paired.
        QCOMPARE(call(s, "POST", "/api/auth/logout", {}, desktop).status, 200);
        QCOMPARE(call(s, "GET", "/api/auth/me", {}, first).status, 401);
    }

    // Only a desktop session approves a code: a watch's own session is refused, so no
    // watch ever hangs on another watch and outlives the desktop's sign-out with the
    // account's rights; every watch the desktop paired ends with it.
    void onlyTheDesktopApprovesAWatch()
    {
        standin::StandinService &s = *service;
        const QString desktop = signIn(s, QStringLiteral("ana.admin"));
        const QJsonObject firstCode = object(call(s, "POST", "/api/watch/pairing"));
        QCOMPARE(call(s, "POST", "/api/watch/pairing/approve", {{"codigo", firstCode["codigo"]}}, desktop).status, 200);
        const QString watch = status(s, firstCode["codigo"].toString(), firstCode["segredo"].toString())["cookie"]
                                  .toString()
                                  .section(u'=', 1);
        QVERIFY(!watch.isEmpty());

        const QJsonObject secondCode = object(call(s, "POST", "/api/watch/pairing"));
        const auto fromWatch = call(s, "POST", "/api/watch/pairing/approve", {{"codigo", secondCode["codigo"]}}, watch);
        QCOMPARE(fromWatch.status, 403);
        QCOMPARE(status(s, secondCode["codigo"].toString(), secondCode["segredo"].toString())["estado"].toString(),
                 QStringLiteral("aguardando"));
        // The desktop may still approve that code: its watch hangs on the desktop too.
        QCOMPARE(call(s, "POST", "/api/watch/pairing/approve", {{"codigo", secondCode["codigo"]}}, desktop).status, 200);
        const QString second = status(s, secondCode["codigo"].toString(), secondCode["segredo"].toString())["cookie"]
                                   .toString()
                                   .section(u'=', 1);
        QVERIFY(!second.isEmpty());
        QCOMPARE(call(s, "GET", "/api/auth/users", {}, second).status, 200);

        QCOMPARE(call(s, "POST", "/api/auth/logout", {}, desktop).status, 200);
        for (const QString &w : {watch, second}) {
            QCOMPARE(call(s, "GET", "/api/auth/users", {}, w).status, 401);
            QCOMPARE(call(s, "GET", "/api/audit", {}, w).status, 401);
        }
    }

    void standinExpiresCodes()
    {
        standin::StandinService &s = *service;
        const QJsonObject a = object(call(s, "POST", "/api/watch/pairing"));
        const QJsonObject b = object(call(s, "POST", "/api/watch/pairing"));
        QVERIFY(a["codigo"] != b["codigo"]);
        now = now.addSecs(299);
        QCOMPARE(status(s, a["codigo"].toString(), a["segredo"].toString())["estado"].toString(), QStringLiteral("aguardando"));
        now = now.addSecs(1);
        // An expired code: the watch is told so, and the desktop is refused with its own words.
        QCOMPARE(approve(QStringLiteral("ueli.user"), b["codigo"].toString()),
                 QStringLiteral("410 This code has expired. Ask the watch for a new one."));
        QCOMPARE(status(s, a["codigo"].toString(), a["segredo"].toString())["estado"].toString(), QStringLiteral("expirado"));
        // And after that the code is gone for good, approved or not.
        QCOMPARE(approve(QStringLiteral("ueli.user"), a["codigo"].toString()).left(3), QStringLiteral("404"));
    }

    // ---- the watch's side

    void countdownText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("five minutes") << 300 << "5:00";
        QTest::newRow("first tick") << 298 << "4:58";
        QTest::newRow("under ten") << 8 << "0:08";
        QTest::newRow("spent") << -1 << "0:00";
    }
    void countdownText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(WatchSignInScreen::count(seconds), text);
    }

    void pairsFromCodeToSignedInSession()
    {
        auto screen = startScreen();
        QTRY_VERIFY(screen->code().has_value());
        const QString code = *screen->code();
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("watchSignInCode"))->text(), code);
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("watchSignInCountdown"))->isVisible());
        QVERIFY(screen->asking());
        // It polls while nobody approved yet, the count falling two seconds a tick.
        QTRY_VERIFY(screen->remaining() <= 296);
        QVERIFY(!auth->isSignedIn());

        QCOMPARE(approve(QStringLiteral("ueli.user"), code), QStringLiteral("200 "));
        QTRY_VERIFY(auth->isSignedIn());
        QCOMPARE(auth->currentUser()->email(), service->userByLogin(QStringLiteral("ueli.user"))["email"].toString());
        QVERIFY(!screen->asking());
        QVERIFY(screen->entering());
        // The router then leaves the page for the watch.
        QCOMPARE(destinoNoRelogio(true, false, QStringLiteral("/watch/entrar")), std::optional<QString>(QStringLiteral("/watch")));

        // The polls asked with the code and the secret in the query, nothing in a body;
        // no label or log line shows the secret.
        QString secret;
        for (const auto &r : fx->server().receivedRequests())
            if (r.path() == u"/api/watch/pairing" && r.method == "GET") {
                QVERIFY(r.body.isEmpty());
                QCOMPARE(r.query().queryItemValue("codigo"), code);
                secret = r.query().queryItemValue("segredo", QUrl::FullyDecoded);
            }
        QVERIFY(!secret.isEmpty());
        QVERIFY(!allTheClientLetOut(screen.get()).contains(secret));
    }

    void anExpiredCodeOffersANewOne()
    {
        auto screen = startScreen();
        QTRY_VERIFY(screen->code().has_value());
        const QString first = *screen->code();
        now = now.addSecs(301);
        // The service says "expirado": the code goes, the notice and its button come.
        QTRY_VERIFY(!screen->code().has_value());
        QVERIFY(!screen->asking());
        auto *notice = screen->findChild<QLabel *>(QStringLiteral("watchSignInNotice"));
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("watchSignInButton"));
        QCOMPARE(notice->text(), QStringLiteral("The code expired."));
        QCOMPARE(button->text(), QStringLiteral("New code"));
        QVERIFY(button->isVisible());
        // The desktop, meanwhile, is told the code expired.
        QCOMPARE(approve(QStringLiteral("ueli.user"), first).left(3), QStringLiteral("404"));

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(screen->code().has_value());
        QVERIFY(*screen->code() != first);
        QVERIFY(screen->asking());
    }

    void theCountRunsOutWithoutAsking()
    {
        // A lifetime of 2.5 s: one tick takes it to 0 and drops the code with no request.
        fx->server().scriptNextReply("POST", QStringLiteral("/api/watch/pairing"),
                                     standin::HttpResponse::json(201, QJsonObject{{"codigo", "ABC234"},
                                                                                  {"segredo", "s3cr3t-value-000"},
                                                                                  {"validadeMs", 2500}}));
        auto screen = startScreen(300);
        QTRY_COMPARE(screen->code(), std::optional<QString>(QStringLiteral("ABC234")));
        QCOMPARE(screen->remaining(), 2);
        QTRY_VERIFY(!screen->code().has_value());
        int polls = 0;
        for (const auto &r : fx->server().receivedRequests())
            polls += r.path() == u"/api/watch/pairing" && r.method == "GET";
        QCOMPARE(polls, 0);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("watchSignInNotice"))->text(), QStringLiteral("The code expired."));
    }

    void aFailedRequestOrRestoreOffersToTryAgain()
    {
        fx->server().scriptNextReply("POST", QStringLiteral("/api/watch/pairing"),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "down"}}));
        auto screen = startScreen();
        QTRY_VERIFY(screen->error().has_value());
        QCOMPARE(*screen->error(), QStringLiteral("Could not reach the server."));
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("watchSignInButton"));
        QCOMPARE(button->text(), QStringLiteral("Try again"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(screen->code().has_value());

        // Approved, but the session cannot be read back: the watch says so and offers a
        // new code instead of sitting on a frozen count.
        fx->server().scriptNextReply("GET", QStringLiteral("/api/auth/me"),
                                     standin::HttpResponse::json(503, QJsonObject{{"error", "busy"}}));
        QCOMPARE(approve(QStringLiteral("ueli.user"), *screen->code()), QStringLiteral("200 "));
        QTRY_VERIFY(screen->error().has_value());
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!screen->entering());
        QVERIFY(!screen->asking());
        QVERIFY(!ApiService::instance().sessionCookie().has_value());
        QCOMPARE(button->text(), QStringLiteral("Try again"));
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(screen->code().has_value());
        QVERIFY(!screen->error().has_value());
    }

    void goingAwayStopsThePoll()
    {
        auto screen = startScreen();
        QTRY_VERIFY(screen->asking());
        screen.reset();
        // What was already on its way may still arrive; after that, nothing more.
        QTest::qWait(150);
        const int before = int(fx->server().receivedRequests().size());
        QTest::qWait(300);
        QCOMPARE(int(fx->server().receivedRequests().size()), before);
    }

    // The code is white and the countdown orange, whatever the app's theme paints its
    // labels in.
    void codeColoursHoldInEveryTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void codeColoursHoldInEveryTheme()
    {
        QFETCH(bool, dark);
        testsupport::setDarkTheme(dark);
        const auto restore = qScopeGuard([] { testsupport::setDarkTheme(false); });
        auto screen = startScreen(1000);
        QTRY_VERIFY(screen->code().has_value());
        const auto strongest = [](QWidget *w, auto score) {
            const QImage img = w->grab().toImage();
            QColor best;
            int bestScore = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (score(c) > bestScore) {
                        bestScore = score(c);
                        best = c;
                    }
                }
            return best;
        };
        const QColor code = strongest(screen->findChild<QLabel *>(QStringLiteral("watchSignInCode")),
                                      [](const QColor &c) { return c.red() + c.green() + c.blue(); });
        QVERIFY2(code.red() > 245 && code.green() > 245 && code.blue() > 245, qPrintable(code.name()));
        const QColor count = strongest(screen->findChild<QLabel *>(QStringLiteral("watchSignInCountdown")),
                                       [](const QColor &c) { return c.red() - c.blue(); });
        QVERIFY2(count.red() > 200 && count.green() < 130 && count.blue() < 90, qPrintable(count.name()));
    }

    void looksInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ta") << "ta";
    }
    void looksInEveryLanguage()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        auto screen = startScreen(1000);
        QTRY_VERIFY(screen->code().has_value());
        auto *hint = screen->findChild<QLabel *>(QStringLiteral("watchSignInHint"));
        QCOMPARE(hint->text(), L10n::tr("Open Orvela Scheduler on your phone and enter"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("watchSignInCountdown"))->text(), QStringLiteral("5:00"));
        // Everything fits the round screen without a scroll bar.
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("watchSignInCode"))->geometry().bottom() < 328);
        const QString dir = qEnvironmentVariable("ORVELA_SHOT_DIR");
        if (!dir.isEmpty())
            screen->grab().save(dir + QStringLiteral("/sign-in-code-") + language + QStringLiteral(".png"));
        now = now.addSecs(400);
        QTRY_VERIFY(!screen->code().has_value());
        if (!dir.isEmpty())
            screen->grab().save(dir + QStringLiteral("/sign-in-expired-") + language + QStringLiteral(".png"));
        L10n::setLanguage(QStringLiteral("en"));
    }

    // ---- the desktop's side

    // Enter with a short code says what is missing, as "Connect" does; while the
    // approval is on its way, Cancel cannot be pressed.
    void desktopDialogEnterAndBusyCancel()
    {
        const QString code = object(call(*service, "POST", "/api/watch/pairing"))["codigo"].toString();
        runTask(auth->login(QStringLiteral("ueli.user"), passwordOf(*service, QStringLiteral("ueli.user"))));
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(380, 640);
        auto *caller = new QWidget;
        window.layout()->addWidget(caller);
        window.show();
        mostrarPareamentoDeRelogio(caller);
        auto *d = window.findChild<WatchPairingDialog *>();
        QVERIFY(d);
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("watchCodeField"));
        auto *cancel = d->findChild<QPushButton *>(QStringLiteral("watchCancelButton"));
        QTest::keyClicks(field, code.left(3));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(d->messageText(), QStringLiteral("Type the six characters shown on the watch."));
        QCOMPARE(fx->server().receivedRequests().size() > 0
                     && fx->server().receivedRequests().constLast().path() == u"/api/watch/pairing/approve",
                 false);
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{{"success", true}});
        slow.delayMs = 400;
        fx->server().scriptNextReply("POST", QStringLiteral("/api/watch/pairing/approve"), slow);
        QTest::keyClicks(field, code.mid(3));
        QTest::keyClick(field, Qt::Key_Enter);
        QVERIFY(d->isSending());
        QVERIFY(!cancel->isEnabled());
        QTRY_VERIFY(d->isConnected());
    }

    // The dialog as it opens: the focused, empty code field still shows its hint, in
    // 24 px bold; the texts in their sizes; while the approval is on its way a 16 px
    // spinner stands in "Connect"'s place.
    void desktopDialogLooks()
    {
        const QString code = object(call(*service, "POST", "/api/watch/pairing"))["codigo"].toString();
        runTask(auth->login(QStringLiteral("ueli.user"), passwordOf(*service, QStringLiteral("ueli.user"))));
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(380, 640);
        auto *caller = new QWidget;
        window.layout()->addWidget(caller);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        mostrarPareamentoDeRelogio(caller);
        auto *d = window.findChild<WatchPairingDialog *>();
        QVERIFY(d);
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("watchCodeField"));
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->placeholderText(), QStringLiteral("ABC234"));
        QCOMPARE(field->font().pixelSize(), 24);
        QVERIFY(field->font().bold());
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("watchText"))->font().pixelSize(), 13);
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("watchNote"))->font().pixelSize(), 11);
        // The hint is drawn: the field differs from the same field without one.
        const QImage withHint = field->grab().toImage();
        field->setPlaceholderText(QString());
        const QImage without = field->grab().toImage();
        field->setPlaceholderText(QStringLiteral("ABC234"));
        QVERIFY2(withHint != without, "no hint in the focused, empty field");
        // Cancel reached by Tab shows the app's ring round its edge and nothing inside it
        // (no dotted frame of the style round its word).
        auto *cancel = d->findChild<QPushButton *>(QStringLiteral("watchCancelButton"));
        const QImage idle = cancel->grab().toImage();
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(cancel->hasFocus());
        QVERIFY(KeyboardAccess::focusRingShown(cancel));
        const QImage ringed = cancel->grab().toImage();
        QVERIFY(ringed != idle);
        const QRect inside = QRect(QPoint(), ringed.size() / ringed.devicePixelRatio()).adjusted(7, 7, -7, -7);
        QStringList changed;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (ringed.pixel(x, y) != idle.pixel(x, y))
                    changed << QStringLiteral("%1,%2").arg(x).arg(y);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u' ') + QStringLiteral(" of %1x%2").arg(ringed.width()).arg(ringed.height())));
        QTest::keyClick(cancel, Qt::Key_Backtab);
        QTRY_VERIFY(field->hasFocus());

        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{{"success", true}});
        slow.delayMs = 400;
        fx->server().scriptNextReply("POST", QStringLiteral("/api/watch/pairing/approve"), slow);
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(d->isSending());
        auto *connect = d->findChild<QPushButton *>(QStringLiteral("watchConnectButton"));
        QWidget *spinner = connect->findChild<QWidget *>(QStringLiteral("spinner"));
        QVERIFY(spinner && spinner->isVisible());
        QCOMPARE(spinner->size(), QSize(16, 16));
        QTRY_VERIFY(d->isConnected());
    }

    // The profile lists the account's paired watches; ending one signs that watch out.
    void profileListsAndEndsPairedWatches()
    {
        const QJsonObject issued = object(call(*service, "POST", "/api/watch/pairing"));
        const QString code = issued["codigo"].toString();
        QCOMPARE(approve(QStringLiteral("ueli.user"), code), QStringLiteral("200 "));
        const QString watch = status(*service, code, issued["segredo"].toString())["cookie"].toString().section(u'=', 1);
        QCOMPARE(call(*service, "GET", "/api/auth/me", {}, watch).status, 200);
        runTask(auth->login(QStringLiteral("ueli.user"), passwordOf(*service, QStringLiteral("ueli.user"))));
        PairedWatchesList list(auth.get());
        QSignalSpy loaded(&list, &PairedWatchesList::loaded);
        list.show();
        QVERIFY(loaded.wait());
        QCOMPARE(list.count(), 1);
        QVERIFY(list.isVisible());
        auto *end = list.findChild<QPushButton *>(QStringLiteral("pairedWatchEnd"));
        QVERIFY(end);
        QVERIFY(end->accessibleName().startsWith(QStringLiteral("Disconnect the watch paired ")));
        QTest::mouseClick(end, Qt::LeftButton);
        QVERIFY(loaded.wait());
        QCOMPARE(list.count(), 0);
        QVERIFY(!list.isVisible());
        QCOMPARE(call(*service, "GET", "/api/auth/me", {}, watch).status, 401);
    }

    // "Disconnect" whose answer was lost (the watch was let go, the reply never came) is
    // pressed again: the retry carries the first press's request id, the service
    // answers it as done instead of "No such watch", and the list lets the watch go.
    void aDisconnectWhoseAnswerWasLostIsDoneOnce_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("timed out") << false;
        QTest::newRow("connection dropped") << true;
    }
    void aDisconnectWhoseAnswerWasLostIsDoneOnce()
    {
        QFETCH(bool, dropped);
        const QJsonObject issued = object(call(*service, "POST", "/api/watch/pairing"));
        const QString code = issued["codigo"].toString();
        QCOMPARE(approve(QStringLiteral("ueli.user"), code), QStringLiteral("200 "));
        const QString watch = status(*service, code, issued["segredo"].toString())["cookie"].toString().section(u'=', 1);
        runTask(auth->login(QStringLiteral("ueli.user"), passwordOf(*service, QStringLiteral("ueli.user"))));
        PairedWatchesList list(auth.get());
        QSignalSpy loaded(&list, &PairedWatchesList::loaded);
        list.show();
        QVERIFY(loaded.wait());
        QCOMPARE(list.count(), 1);
        const QString watchId = runTask(ApiService::instance().get(QStringLiteral("/api/watch/sessions")))
                                    .value(QStringLiteral("relogios")).toArray().at(0).toObject().value(QStringLiteral("id")).toString();
        QVERIFY(!watchId.isEmpty());
        const QString path = QStringLiteral("/api/watch/sessions/") + watchId;
        standin::HttpResponse lost = standin::HttpResponse::droppedAfterHandling();
        if (!dropped) {
            lost = standin::HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
            lost.afterHandler = true;
            lost.delayMs = 3000;
        }
        fx->server().scriptNextReply("DELETE", path, lost);
        ApiService::instance().setTimeoutsForTesting(std::chrono::milliseconds(400), ApiService::kAttachmentTimeout,
                                                     ApiService::kAvatarTimeout);
        // The button shown now, ready to press (a row drawn again replaces it).
        const auto ready = [&]() -> QPushButton * {
            for (auto *b : list.findChildren<QPushButton *>(QStringLiteral("pairedWatchEnd")))
                if (b->isVisible() && b->isEnabled())
                    return b;
            return nullptr;
        };
        QVERIFY(ready());
        QTest::mouseClick(ready(), Qt::LeftButton);
        // Qt itself may send the request again when the connection breaks: then the
        // first press is answered already.
        QVERIFY(QTest::qWaitFor([&] { return list.count() == 0 || ready(); }, 8000));
        if (list.count() == 1)
            QTest::mouseClick(ready(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(list.count(), 0, 8000);
        QVERIFY(!list.isVisible());
        QCOMPARE(call(*service, "GET", "/api/auth/me", {}, watch).status, 401);
        QList<QByteArray> ids;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "DELETE" && r.path() == path)
                ids << r.header(ApiService::kRequestIdHeader);
        QVERIFY2(ids.size() >= 2, qPrintable(QString::number(ids.size())));
        QVERIFY(!ids.first().isEmpty());
        QCOMPARE(QSet<QByteArray>(ids.cbegin(), ids.cend()).size(), 1);
    }

    void desktopDialogShowsRefusals_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired") << "ueli.user" << 400 << "This code has expired. Ask the watch for a new one.";
        QTest::newRow("kiosk") << "kiosk.lobby" << 0 << "A kiosk account cannot connect a watch.";
    }
    void desktopDialogShowsRefusals()
    {
        QFETCH(QString, login);
        QFETCH(int, ageSeconds);
        QFETCH(QString, message);
        const QString code = object(call(*service, "POST", "/api/watch/pairing"))["codigo"].toString();
        now = now.addSecs(ageSeconds);
        runTask(auth->login(login, passwordOf(*service, login)));
        QVERIFY(auth->isSignedIn());
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(380, 640);
        auto *caller = new QWidget;
        window.layout()->addWidget(caller);
        window.show();
        mostrarPareamentoDeRelogio(caller);
        auto *d = window.findChild<WatchPairingDialog *>();
        QVERIFY(d);
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("watchCodeField")), code);
        QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("watchCodeField")), Qt::Key_Return);
        QTRY_VERIFY(!d->isSending());
        QVERIFY(!d->isConnected());
        QCOMPARE(d->messageText(), message);
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("watchCodeField"))->text(), code);
    }
};

QTEST_MAIN(TestWatchPairing)
#include "tst_watch_pairing.moc"

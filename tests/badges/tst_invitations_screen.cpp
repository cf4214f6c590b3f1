// The invitations screen against the stand-in: listing and filtering, creating,
// copying; and the service's own refusal of non-administrators.
#include "badges/badge_fakes.h"
#include "config/api_config.h"
#include "l10n/l10n.h"
#include "screens/badges/invitations_screen.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/badges/invitation_list.h"
#include "services/token_storage.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/wire_contract.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using testsupport::runTask;
using namespace InvitationRules;

namespace {

// Builds one invitation record in the shape the service lists them. `usedAt` is a QJsonValue so
// that a test can pass a timestamp text for a used invitation or a default QJsonValue(), which is
// JSON null, for an unused one. The id follows from the token: "active" gives "i-active".
QJsonObject invitation(const QString &token, const QString &expiresAt, const QJsonValue &usedAt, bool active)
{
    return {{"id", "i-" + token}, {"token", token}, {"expiresAt", expiresAt}, {"usedAt", usedAt},
            {"isActive", active}, {"createdById", "u-admin"}, {"createdAt", "2026-03-01T10:00:00.000Z"}};
}

// Reduces a list to its tokens in list order, so one comparison checks both which records passed a
// filter and how they are ordered.
QStringList tokens(const QList<Invitation> &list)
{
    QStringList out;
    for (const Invitation &i : list)
        out << i.token();
    return out;
}

// Searches from the widget's window down, not from the widget, because a toast need not be a child
// of the screen that caused it.
QStringList toastsOn(QWidget *w)
{
    QStringList out;
    for (ToastCard *card : w->window()->findChildren<ToastCard *>())
        out << card->message();
    return out;
}

} // namespace

// Each test gets its own server fixture, service, share and window from init(). The app's
// singletons live on between tests, so init() points them at the new objects and cleanup() takes
// the widgets down before the server they talk to.
class TestInvitationsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    // Kept under its concrete type so that a test can read `copied`; the app holds the same object
    // through Share::setInstance.
    std::shared_ptr<FakeShare> share;
    // Parent of the screens that open() creates, so deleting the window deletes them too.
    std::unique_ptr<QWidget> window;

    // Runs the login to its end before returning, so a screen opened afterwards loads with that
    // account's rights. The account decides what the service allows.
    void signIn(const char *login, const char *password)
    {
        runTask(ApiService::instance().post("/api/auth/login", {{"email", login}, {"password", password}}));
    }
    // Opens the screen in the shared window and waits up to 5 seconds for its first load. The
    // result of the wait is dropped here, so callers check isLoading() themselves and a timeout
    // fails in the test it belongs to. The window owns the returned screen.
    InvitationsScreen *open()
    {
        auto *screen = new InvitationsScreen(window.get());
        screen->resize(900, 800);
        window->show();
        (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
        return screen;
    }
    // Looks the cards up by object name on each call. Their number changes with the filter, so ask
    // again after a filter click instead of keeping an earlier list.
    QList<QWidget *> cards(InvitationsScreen *s) const
    {
        return s->findChildren<QWidget *>(QStringLiteral("invitationCard"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::installFonts();
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    }
    void init()
    {
        // The texts compared below are the English ones.
        L10n::setLanguage(QStringLiteral("en"));
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        // The server gets its handler before a test sends its first request.
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        share = std::make_shared<FakeShare>();
        Share::setInstance(share);
        window = std::make_unique<QWidget>();
        window->resize(900, 800);
    }
    // The window goes first, while the server is still there. Objects released with deleteLater()
    // would otherwise wait for an event loop, so their deletion is delivered here, before the
    // share and the fixture go.
    void cleanup()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Share::setInstance(nullptr);
        fx.reset();
    }

    // Tests the rules alone, without a screen: four records, one for each status, are judged
    // against a fixed `now`, so the result does not depend on the day the test runs.
    void rulesOfTheFilters()
    {
        const QDateTime now = QDateTime::fromString("2026-03-10T12:00:00.000Z", Qt::ISODateWithMs);
        // "usedLate" was used on 6 March, a day after it expired on 5 March, so both states could
        // claim it. "off" is unused and runs until 12 March, but is switched off.
        const QList<Invitation> list = invitationsFromReply(QJsonObject{{"invitations", QJsonArray{
            invitation("active", "2026-03-12T00:00:00.000Z", QJsonValue(), true),
            invitation("usedLate", "2026-03-05T00:00:00.000Z", "2026-03-06T00:00:00.000Z", true),
            invitation("expired", "2026-03-09T00:00:00.000Z", QJsonValue(), true),
            invitation("off", "2026-03-12T00:00:00.000Z", QJsonValue(), false)}}});
        // "off" shows up here and in none of the three filters below: an inactive invitation is
        // neither active, used nor expired.
        QCOMPARE(tokens(filtered(list, Filter::all, now)), (QStringList{"active", "usedLate", "expired", "off"}));
        QCOMPARE(tokens(filtered(list, Filter::active, now)), QStringList{"active"});
        // Use outranks expiry: "usedLate" is past its date at `now`, yet it is listed as used and
        // not as expired.
        QCOMPARE(tokens(filtered(list, Filter::used, now)), QStringList{"usedLate"});
        QCOMPARE(tokens(filtered(list, Filter::expired, now)), QStringList{"expired"});
        QCOMPARE(statusColor(list[1], now), 0xFF2196F3u);
        QCOMPARE(list[1].statusAt(now), QStringLiteral("Used"));
        QCOMPARE(statusColor(list[3], now), 0xFF9E9E9Eu);
        QCOMPARE(list[3].statusAt(now), QStringLiteral("Inactive"));
        // Copying follows another rule than the active filter: a used invitation cannot be copied,
        // while a switched-off one still can.
        QVERIFY(!canCopy(list[1], now));
        QVERIFY(canCopy(list[3], now));
        // The moment of expiry passes: the same record now reads expired.
        QVERIFY(passes(list[0], Filter::active, now));
        // Three days on it is 13 March 12:00, past the record's expiry on 12 March 00:00.
        QVERIFY(passes(list[0], Filter::expired, now.addDays(3)));

        // The list may also arrive under "data"; a reply with neither key gives an empty list, not
        // a failure.
        QCOMPARE(invitationsFromReply(QJsonObject{{"data", QJsonArray{invitation("d", "2026-03-12T00:00:00.000Z", QJsonValue(), true)}}}).size(), 1);
        QVERIFY(invitationsFromReply(QJsonObject{{"total", 0}}).isEmpty());
        QCOMPARE(link("https://api.example", list[0]), QStringLiteral("https://api.example/guest-booking/active"));
    }

    void listsFiltersAndCopies()
    {
        signIn("ana.admin", "Admin#2025x");
        InvitationsScreen *screen = open();
        QVERIFY(!screen->isLoading());
        QCOMPARE(screen->errorText(), QString());
        // The five are two active, one used, one expired and one switched off; the last has no
        // filter of its own, so the filtered counts below add up to four.
        QCOMPARE(screen->invitations().size(), 5);
        QCOMPARE(cards(screen).size(), 5);
        QTest::mouseClick(screen->findChild<QPushButton *>("invitationFilter_used"), Qt::LeftButton);
        QCOMPARE(screen->filter(), Filter::used);
        QCOMPARE(cards(screen).size(), 1);
        // A used invitation's card has no copy button at all, in line with canCopy().
        QVERIFY(!cards(screen).first()->findChild<QToolButton *>("invitationCopy"));
        QTest::mouseClick(screen->findChild<QPushButton *>("invitationFilter_expired"), Qt::LeftButton);
        QCOMPARE(cards(screen).size(), 1);

        QTest::mouseClick(screen->findChild<QPushButton *>("invitationFilter_active"), Qt::LeftButton);
        QCOMPARE(cards(screen).size(), 2);
        QTest::mouseClick(cards(screen).first()->findChild<QToolButton *>("invitationCopy"), Qt::LeftButton);
        // Comparing the whole list also proves that one click copies exactly once.
        QCOMPARE(share->copied, QStringList{ApiConfig::baseUrl() + "/guest-booking/9f2c4e7a1b3d5f60a8c2e4f6b1d3a5c7"});
        QVERIFY(toastsOn(screen).contains(QStringLiteral("Invitation link copied to clipboard!")));
    }

    void createsWithAndWithoutAddress()
    {
        signIn("ana.admin", "Admin#2025x");
        InvitationsScreen *screen = open();
        QVERIFY(!screen->isLoading());
        QWidget *dialog = screen->showCreateDialog();
        // Created before the click, so the reload that follows the creation cannot slip past it.
        QSignalSpy loaded(screen, &InvitationsScreen::loaded);
        // Blanks alone count as no address: the request must then carry no email key.
        dialog->findChild<QLineEdit *>("createInvitationEmail")->setText(QStringLiteral("   "));
        QTest::mouseClick(dialog->findChild<QPushButton *>("createInvitationCreate"), Qt::LeftButton);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(screen->invitations().size(), 6);
        QByteArray body;
        // The login is a POST as well, so the path is checked too; the last match wins, and at
        // this point just one creation has been sent.
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == u"/api/invitations")
                body = r.body;
        QCOMPARE(QJsonDocument::fromJson(body).object(), (QJsonObject{{"expiresInDays", 7}}));
        // A new invitation comes first in the reloaded list, and its missing address reads as an
        // empty optional.
        QVERIFY(!screen->invitations().first().email());
        QVERIFY(toastsOn(screen).contains(QStringLiteral("Invitation created successfully!")));

        // Calls the screen directly, without the dialog; the task ends after the list has been
        // reloaded, so the next check needs no wait.
        runTask(screen->createInvitation(QStringLiteral("new.guest@partner.example")));
        QCOMPARE(screen->invitations().first().email(), std::optional<QString>(QStringLiteral("new.guest@partner.example")));

        // Cancel sends nothing.
        const int before = int(fx->server().receivedRequests().size());
        dialog = screen->showCreateDialog();
        QTest::mouseClick(dialog->findChild<QPushButton *>("createInvitationCancel"), Qt::LeftButton);
        // Gives the event loop a turn, so that a request started by the click would be counted.
        QTest::qWait(0);
        QCOMPARE(int(fx->server().receivedRequests().size()), before);

        // The service's refusal arrives as an error toast, and the list stays.
        runTask(screen->createInvitation(QStringLiteral("not-an-address")));
        QVERIFY(toastsOn(screen).contains(QStringLiteral("Invalid email address")));
        // Five at the start plus the two created above; the refused one adds nothing.
        QCOMPARE(screen->invitations().size(), 7);
    }

    void invitationsSwitchedOffElsewhereShowInactiveWithoutActions()
    {
        // The service offers the list and creation only: a card has nothing that would
        // switch an invitation off, and one switched off elsewhere reads "Inactive".
        signIn("ana.admin", "Admin#2025x");
        InvitationsScreen *screen = open();
        QVERIFY(!screen->isLoading());
        QWidget *inactive = nullptr;
        for (QWidget *c : cards(screen)) {
            QVERIFY(!c->findChild<QToolButton *>("invitationRevoke"));
            if (c->property("token").toString() == u"e1c3a5b7d9f2a4c6e8b0d2f4a6c8e0b2")
                inactive = c;
        }
        // Checked before use: without a card for that token the next line would follow a null
        // pointer.
        QVERIFY(inactive);
        QCOMPARE(inactive->findChild<QLabel *>("invitationStatus")->text(), QStringLiteral("Inactive"));
        // The request log covers the whole test, sign-in included.
        for (const auto &r : fx->server().receivedRequests())
            QVERIFY2(r.method != "DELETE", r.target.constData());
    }

    void onlyAdministratorsReachInvitations()
    {
        signIn("marco.manager", "Manager#2025x");
        InvitationsScreen *screen = open();
        QVERIFY(!screen->isLoading());
        QCOMPARE(screen->errorText(), QStringLiteral("Only administrators manage invitations"));
        // The refusal leaves the retry button on screen beside the error text.
        QVERIFY(screen->findChild<QPushButton *>("invitationsRetry")->isVisibleTo(screen));
        // The refusal is the service's own: a direct call, past the screen, is turned down as
        // well.
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(ApiService::instance().createInvitation(std::nullopt)));
    }

    void unknownFieldsAreRefused()
    {
        signIn("ana.admin", "Admin#2025x");
        // Stays in scope for both requests below, which break the agreed request format on
        // purpose.
        const wire::OffContract probe("the stand-in's refusal of what no client sends");
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(ApiService::instance().post(
            "/api/invitations", {{"expiresInDays", 7}, {"isActive", false}})));
        // Here the field is known but its value is out of range: 400 days, where the app itself
        // sends 7.
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(ApiService::instance().post("/api/invitations", {{"expiresInDays", 400}})));
    }

    void emptyFilterKeepsTheChips()
    {
        signIn("ana.admin", "Admin#2025x");
        // Scripted before open(), because the screen loads as soon as it is opened. A bare empty
        // array is read as an empty list, not as an error.
        fx->server().scriptNextReply("GET", "/api/invitations", standin::HttpResponse::json(200, QJsonArray{}));
        InvitationsScreen *screen = open();
        QVERIFY(!screen->isLoading());
        QVERIFY(screen->findChild<QLabel *>("invitationsEmpty")->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel *>("invitationsEmpty")->text(), QStringLiteral("No invitations found"));
        // The chips must stay when nothing is listed, or the user could not leave a filter that
        // has no matches.
        QVERIFY(screen->findChild<QPushButton *>("invitationFilter_used")->isVisibleTo(screen));
    }
};

QTEST_MAIN(TestInvitationsScreen)
#include "tst_invitations_screen.moc"

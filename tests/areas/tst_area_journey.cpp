// The area journey against the stand-in: the service's journey built from the area
// records and who may read it, and the card that shows it — loading, failure, nothing
// to show, the rows, the ping and its fallback, another booking, and its place in the
// booking details.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "screens/bookings/booking_details_screen.h"
#include "services/api_service.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_app.h"
#include "widgets/areas/area_feedback_card.h"
#include "widgets/areas/area_journey.h"
#include "widgets/areas/engagement_readiness.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using testsupport::runTask;

namespace {
// Stands in for the platform's sharing and keeps the copied texts in the order they came. The
// other two calls do nothing, so a test never touches the real clipboard or a share dialog.
class RecordingShare : public Share
{
public:
    QStringList copied;
    QCoro::Task<QString> sharePdf(QByteArray, QString) override { co_return QString(); }
    void shareText(const QString &, const QString &) override {}
    void copyText(const QString &text) override { copied << text; }
};

// An opener whose platform call fails outright.
class ThrowingOpener : public FileOpener
{
public:
    // Counts the attempts to open a link only. The count goes up before the exception is thrown,
    // so a test can tell a failed attempt from none at all.
    int calls = 0;
    OpenResult openFile(const QString &) override { throw std::runtime_error("no desktop"); }
    OpenResult openUrl(const QString &) override
    {
        ++calls;
        throw std::runtime_error("no desktop");
    }
};

// A missing label gives a marker text instead of an empty string, so a failed comparison shows
// whether the label was absent or merely blank. The first match below root is taken, so for a part
// repeated in the rows the row itself must be passed.
QString textOf(QWidget *root, const char *objectName)
{
    auto *l = root->findChild<QLabel *>(QLatin1String(objectName));
    return l ? l->text() : QStringLiteral("<none>");
}

// Reads the accessible names, which is where the tests expect a badge's wording. An empty list
// means that there is no badge under root.
QStringList badges(QWidget *root)
{
    QStringList out;
    for (auto *b : root->findChildren<QWidget *>(QStringLiteral("areaBadge")))
        out << b->accessibleName();
    return out;
}
} // namespace

// The first tests ask the service for the journey JSON, the later ones show the card in the
// running app. The card tests sign in, script a reply if they need one, and only then open the
// card, because showing it starts the load. share and opener record what the ping button does.
class TestAreaJourney : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    std::shared_ptr<RecordingShare> share;
    // Kept here as well as being installed as the global instance, so that tests can set its
    // answer and read the links it was given.
    std::shared_ptr<fakes::FakeFileOpener> opener;

    // Hides the helper of the same name in StandinApp. It signs in at the service directly and
    // hands the session to ApiService as a cookie, so no login screen is involved and the card's
    // requests go out as that user.
    QString signInAs(const QString &login)
    {
        const QString token = reviewtest::signIn(*service, login);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        return token;
    }

    // show() matters: the card starts its load only once it is shown, as
    // loadWaitsForShowAndDropsLateReplies checks.
    AreaJourney *open(const QString &booking, bool requester)
    {
        auto *card = new AreaJourney(booking, requester, nav->currentPage());
        card->resize(560, 600);
        card->show();
        return card;
    }

    // The QTRY macro leaves the enclosing function with a bare return, which a function returning
    // a value cannot have; the lambda gives it a void one. On a timeout the failure is recorded
    // and the card is still returned.
    AreaJourney *loaded(const QString &booking, bool requester)
    {
        auto *card = open(booking, requester);
        [&] { QTRY_VERIFY(!card->isLoading()); }();
        return card;
    }

    // The list is searched anew on each call, which matters after a reload or a change of language
    // has rebuilt the rows.
    QList<QFrame *> rows(AreaJourney *card) const
    {
        return card->findChildren<QFrame *>(QStringLiteral("areaJourneyRow"));
    }

    // Finds a row by its area property and not by its title, which is text for the user. Returns
    // nullptr if the area has no row, so callers that use the result at once need it to be there.
    QFrame *row(AreaJourney *card, const QString &area) const
    {
        for (auto *r : rows(card))
            if (r->property("area").toString() == area)
                return r;
        return nullptr;
    }

    // Looks at what reached the server, so it shows whether the card asked at all, whatever became
    // of the reply.
    QList<standin::HttpRequest> journeyRequests(const QString &booking) const
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.path() == QStringLiteral("/api/areas/%1/journey").arg(booking))
                out << r;
        return out;
    }

    // Asks the service object directly, without the app or its HTTP client. The token alone
    // decides who is reading.
    QJsonObject journeyOf(const QString &booking, const QString &token)
    {
        const auto r = reviewtest::call(*service, "GET", "/api/areas/" + booking.toUtf8() + "/journey", {}, token);
        return reviewtest::object(r);
    }

    // An area that is not in the journey gives an empty object; a field read from it is then empty
    // too.
    static QJsonObject entryOf(const QJsonObject &journey, const QString &area)
    {
        for (const QJsonValue &v : journey.value("porArea").toArray())
            if (v.toObject().value("area").toString() == area)
                return v.toObject();
        return {};
    }

    // Reduces a list of people to their names in the order given, so that one comparison covers
    // who is listed and in which order.
    static QStringList names(const QJsonValue &list)
    {
        QStringList out;
        for (const QJsonValue &v : list.toArray())
            out << v.toObject().value("name").toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        // The callback is dropped, so a toast's later steps do not run and its text is still there
        // when a test compares it.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    // Fresh recorders for each test and data row, so links and copied texts from an earlier ping
    // cannot be counted again.
    void init()
    {
        startApp(QStringLiteral("USER"));
        share = std::make_shared<RecordingShare>();
        Share::setInstance(share);
        opener = std::make_shared<fakes::FakeFileOpener>();
        FileOpener::setInstance(opener);
    }

    // Runs after a failed test too. That is why the language is reset here: the language test can
    // stop halfway with another one set. The global instances are cleared so that they no longer
    // refer to this test's fakes.
    void cleanup()
    {
        Share::setInstance(nullptr);
        FileOpener::setInstance(nullptr);
        L10n::setLanguage(QStringLiteral("en"));
        stopApp();
    }

    // --- the service --------------------------------------------------------------

    // Every required area in its order, each with its holders, signatures and the last
    // signer; a new signature moves the counts and names its signer.
    void serviceBuildsTheJourneyFromTheRecords()
    {
        const QString ueli = reviewtest::signIn(*service, "ueli.user");
        QJsonObject j = journeyOf("b-area-1", ueli);
        QStringList order;
        for (const QJsonValue &v : j.value("porArea").toArray())
            order << v.toObject().value("area").toString();
        QCOMPARE(order, (QStringList{"BUSINESS", "MARKETING", "TECH_DESIGN"}));
        // Only BUSINESS is signed off at the start, one of three. The total counts areas, not
        // people.
        QCOMPARE(j.value("prontas").toInt(), 1);
        QCOMPARE(j.value("total").toInt(), 3);
        QCOMPARE(j.value("tudoPronto"), QJsonValue(false));

        const QJsonObject business = entryOf(j, "BUSINESS");
        QCOMPARE(business.value("rotulo").toString(), QStringLiteral("Business"));
        QCOMPARE(business.value("status").toString(), QStringLiteral("READY"));
        QCOMPARE(business.value("confirmadoPor").toString(), QStringLiteral("Marco Manager"));
        // The expected holders are the signer and one who has not signed. The area is READY all
        // the same: one signature is enough, and progresso keeps track of who is still missing.
        QCOMPARE(names(business.value("pessoas")), (QStringList{"Ana Admin", "Marco Manager"}));
        QCOMPARE(business.value("pessoas").toArray().at(0).toObject().value("email").toString(),
                 QStringLiteral("ana.admin@orvela.example"));
        const QJsonObject progress = business.value("progresso").toObject();
        QCOMPARE(names(progress.value("assinaram")), QStringList{"Marco Manager"});
        QCOMPARE(names(progress.value("faltam")), QStringList{"Ana Admin"});
        // This total counts the holders of the area, 1 signed and 1 missing, unlike the journey's
        // own total of areas.
        QCOMPARE(progress.value("total").toInt(), 2);

        const QJsonObject tech = entryOf(j, "TECH_DESIGN");
        QCOMPARE(tech.value("status").toString(), QStringLiteral("PENDING"));
        // While nobody has signed, the key is left out and not sent as an empty name.
        QVERIFY(!tech.contains("confirmadoPor"));
        QCOMPARE(tech.value("rotulo").toString(), QStringLiteral("Tech & Design"));
        QCOMPARE(names(tech.value("progresso").toObject().value("faltam")),
                 (QStringList{"Ana Admin", "Mira Multi", "Tiago Tech"}));

        // The order of the two logins matters: tiago.tech signs first, and the area must still
        // name that signer after the second signature.
        for (const char *login : {"tiago.tech", "mira.multi"}) {
            const QString token = reviewtest::signIn(*service, QString::fromLatin1(login));
            standin::HttpRequest put;
            put.method = "PUT";
            put.target = "/api/areas/b-area-1/TECH_DESIGN";
            put.body = R"({"status":"READY"})";
            put.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=" + token.toUtf8()}};
            // Dereferenced without a check: the service is expected to answer this path.
            QCOMPARE(service->handle(put)->status, 200);
        }
        j = journeyOf("b-area-1", ueli);
        // BUSINESS was ready before and TECH_DESIGN is now. Its two signatures move the count by
        // one, because areas are counted.
        QCOMPARE(j.value("prontas").toInt(), 2);
        // The first signature signed the area off, and the area's own record names the
        // same person.
        QCOMPARE(entryOf(j, "TECH_DESIGN").value("confirmadoPor").toString(), QStringLiteral("Tiago Tech"));
        QCOMPARE(names(entryOf(j, "TECH_DESIGN").value("progresso").toObject().value("faltam")), QStringList{"Ana Admin"});

        // The other end of the scale: with 3 of 3 areas ready tudoPronto turns true.
        const QJsonObject all = journeyOf("b-approved", reviewtest::signIn(*service, "ana.admin"));
        QCOMPARE(all.value("prontas").toInt(), 3);
        QCOMPARE(all.value("tudoPronto"), QJsonValue(true));
    }

    // Each row is one raw request. Whoever may not read gets the same 404 as for an unknown
    // booking, so the answer does not give away that the booking exists.
    void serviceChecksWhoReads_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("the requester reads their own") << "ueli.user" << QByteArray("GET") << QByteArray("/api/areas/b-area-1/journey") << 200;
        QTest::newRow("a requester not someone else's") << "ueli.user" << QByteArray("GET") << QByteArray("/api/areas/b-area-2/journey") << 404;
        QTest::newRow("support holds no area") << "sofia.support" << QByteArray("GET") << QByteArray("/api/areas/b-area-1/journey") << 404;
        // The same booking as in the second row, now read by someone who holds an area. The right
        // comes from the holding, not from having created the booking.
        QTest::newRow("a holder reads any") << "tiago.tech" << QByteArray("GET") << QByteArray("/api/areas/b-area-2/journey") << 200;
        QTest::newRow("unknown booking") << "ana.admin" << QByteArray("GET") << QByteArray("/api/areas/b-none/journey") << 404;
        QTest::newRow("no session") << "" << QByteArray("GET") << QByteArray("/api/areas/b-area-1/journey") << 401;
        // This user may read the journey, so the 405 is about the method and not about the person.
        QTest::newRow("read only") << "ana.admin" << QByteArray("PUT") << QByteArray("/api/areas/b-area-1/journey") << 405;
    }
    void serviceChecksWhoReads()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        standin::HttpRequest r;
        r.method = method;
        r.target = target;
        // An empty login leaves the cookie out altogether, which makes the request of someone not
        // signed in.
        if (!login.isEmpty())
            r.headers = {{"Cookie", "auth_session=" + reviewtest::signIn(*service, login).toUtf8()}};
        const auto reply = service->handle(r);
        // The service can return no reply for a path it does not handle, so this is checked before
        // the reply is dereferenced.
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
    }

    // Events go through no areas: nothing to sign, nothing done.
    void serviceHasNoAreasForAnEvent()
    {
        const QJsonObject j = journeyOf("b-cancelled", reviewtest::signIn(*service, "ana.admin"));
        QVERIFY(j.value("porArea").toArray().isEmpty());
        // With 0 of 0 areas ready a plain comparison of the two numbers would call the journey
        // finished; the service has to answer false here.
        QCOMPARE(j.value("total").toInt(), 0);
        QCOMPARE(j.value("tudoPronto"), QJsonValue(false));
    }

    // --- the card -----------------------------------------------------------------

    // A spinner until the reply, then the header and one row per area, each with its
    // pill, scope, people line and — only when not signed off — the ping button.
    void spinnerThenRows()
    {
        signInAs("ueli.user");
        auto *card = open("b-area-1", true);
        // Checked before the event loop runs, so the reply cannot have arrived and the spinner
        // must be there from the start.
        QVERIFY(card->isLoading());
        QVERIFY(card->findChild<Spinner *>("areaJourneySpinner"));
        QTRY_VERIFY(!card->isLoading());
        // The search also finds hidden widgets, so the spinner has to be gone from the tree and
        // not just out of sight.
        QVERIFY(!card->findChild<Spinner *>("areaJourneySpinner"));
        QVERIFY(!card->error());

        QCOMPARE(textOf(card, "areaJourneyTitle"), QStringLiteral("Sign-off progress"));
        QCOMPARE(textOf(card, "areaJourneyCounter"), QStringLiteral("1 / 3"));
        QCOMPARE(textOf(card, "areaJourneySubtitle"),
                 QStringLiteral("Each pole reviews its own part. Ping whoever is still pending."));
        QCOMPARE(card->findChild<QWidget *>("areaJourneyIcon")->property("icone").toString(), QStringLiteral("route"));
        // The bar's share is 1 ready area of 3. A third has no exact binary value, hence the small
        // tolerance.
        QVERIFY(qAbs(card->findChild<QWidget *>("areaJourneyBar")->property("fracao").toDouble() - 1.0 / 3) < 1e-9);
        QCOMPARE(rows(card).size(), 3);

        QFrame *business = row(card, "BUSINESS");
        QCOMPARE(textOf(business, "areaJourneyRowTitle"), QStringLiteral("Business"));
        QCOMPARE(badges(business), QStringList{"Signed off"});
        QCOMPARE(textOf(business, "areaJourneyPeople"), QStringLiteral("Confirmed by Marco Manager"));
        QCOMPARE(business->findChild<QWidget *>("areaJourneyDisc")->property("icone").toString(), QStringLiteral("check"));
        // A signed area has no ping button at all, even though one of its holders has not signed
        // yet.
        QVERIFY(!business->findChild<QToolButton *>("areaJourneyPing"));

        QFrame *marketing = row(card, "MARKETING");
        QCOMPARE(badges(marketing), QStringList{"Pending"});
        QCOMPARE(textOf(marketing, "areaJourneyScope"),
                 QStringLiteral("Spaces, hospitality, logistics, materials and funding."));
        // The same two holders appear in the count and in the list of names: 0 signed, 2 waiting.
        QCOMPARE(textOf(marketing, "areaJourneyPeople"),
                 QStringLiteral("0 of 2 signed · waiting on Ana Admin, Mira Multi"));
        QCOMPARE(marketing->findChild<QWidget *>("areaJourneyDisc")->property("icone").toString(),
                 QStringLiteral("celebration"));
        auto *ping = marketing->findChild<QToolButton *>("areaJourneyPing");
        QVERIFY(ping);
        QCOMPARE(ping->toolTip(), QStringLiteral("Ping on Teams"));
        // Every waiting row has one: the spoken name says which.
        QCOMPARE(ping->accessibleName(), QStringLiteral("Ping on Teams about Marketing"));
    }

    // A viewer who did not create the booking reads why it waits; all signed, the
    // header turns green and says so.
    void allSignedForAnotherViewer()
    {
        // The second argument says that the viewer did not create the booking; it selects the
        // subtitle checked below, which differs from the requester's in spinnerThenRows.
        signInAs("ana.admin");
        auto *card = loaded("b-approved", false);
        QVERIFY(card->everythingReady());
        QCOMPARE(textOf(card, "areaJourneyTitle"), QStringLiteral("All poles signed off"));
        QCOMPARE(textOf(card, "areaJourneyCounter"), QStringLiteral("3 / 3"));
        QCOMPARE(textOf(card, "areaJourneySubtitle"),
                 QStringLiteral("A booking is only approved once every pole below has signed off."));
        QCOMPARE(card->findChild<QWidget *>("areaJourneyIcon")->property("icone").toString(), QStringLiteral("verified"));
        QVERIFY(card->findChildren<QToolButton *>("areaJourneyPing").isEmpty());
    }

    // The viewer is the requester here, so the pill speaks to them. The ping button stays, since
    // the area is not signed off, and the disc shows the status icon and not the area's own.
    void sentBackRowWaitsOnTheRequester()
    {
        signInAs("mira.multi");
        auto *card = loaded("b-need-edit", true);
        QFrame *marketing = row(card, "MARKETING");
        QCOMPARE(badges(marketing), QStringList{"Waiting for you"});
        QCOMPARE(marketing->findChild<QWidget *>("areaJourneyDisc")->property("icone").toString(),
                 QStringLiteral("priority_high"));
        QVERIFY(marketing->findChild<QToolButton *>("areaJourneyPing"));
    }

    // Any failure becomes the message alone, in the user's words.
    void failureShowsTheMessage_data()
    {
        // Both rows expect the same sentence, so the text on screen does not reveal which of the
        // two cases it was.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QString>("message");
        // Someone else's booking reads as an unknown one.
        QTest::newRow("not allowed") << "sofia.support" << "b-area-1" << "We couldn't find what you were looking for.";
        QTest::newRow("no such booking") << "ana.admin" << "b-none" << "We couldn't find what you were looking for.";
    }
    void failureShowsTheMessage()
    {
        QFETCH(QString, login);
        QFETCH(QString, booking);
        QFETCH(QString, message);
        signInAs(login);
        auto *card = loaded(booking, false);
        // The error is kept as an optional, so the comparison covers both that there is one and
        // what it says. The label must show the same text.
        QCOMPARE(card->error(), std::optional<QString>(message));
        QCOMPARE(textOf(card, "areaJourneyError"), message);
        QVERIFY(!card->findChild<QFrame *>("areaJourneyCard"));
        QVERIFY(!card->findChild<Spinner *>("areaJourneySpinner"));
    }

    // The body is plain text and not JSON, and its words must not reach the user: the sentence on
    // the card is chosen for the failure, not taken from the reply.
    void serverErrorShowsTheMessage()
    {
        signInAs("ana.admin");
        standin::HttpResponse down;
        down.status = 503;
        down.headers = {{"Content-Type", "text/plain"}};
        down.body = "upstream is down";
        fx->server().scriptNextReply("GET", "/api/areas/b-area-1/journey", down);
        auto *card = loaded("b-area-1", false);
        QCOMPARE(textOf(card, "areaJourneyError"), QStringLiteral("Something went wrong on our side. Try again shortly."));
    }

    // No areas and no error: the card draws nothing and takes no room.
    void emptyReplyShowsNothing()
    {
        // A cancelled event gives a proper reply with no areas, which is different from a failure:
        // there is no error text, and the card hides itself.
        signInAs("ana.admin");
        auto *card = loaded("b-cancelled", false);
        QVERIFY(!card->error());
        QVERIFY(card->entries().isEmpty());
        QVERIFY(!card->findChild<QFrame *>("areaJourneyCard"));
        QVERIFY(!card->findChild<QLabel *>("areaJourneyTitle"));
        QVERIFY(card->isHidden());
        // A booking with areas brings it back.
        card->setBookingId("b-area-1");
        // The card is hidden at this point, so the change of booking has to load without waiting
        // for another show. The three rows then make it visible again.
        QTRY_COMPARE(rows(card).size(), 3);
        QVERIFY(card->isVisible());
    }

    // Teams refuses or the platform fails: the row's own list goes to the clipboard as
    // it was handed over, and the toast says so. The link carries only usable addresses.
    void pingFallsBackToTheClipboard_data()
    {
        // opening says how the platform behaves, link is what must have been tried, and copied is
        // the exact clipboard text.
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QString>("link"); // the users part of the link tried; empty: none
        QTest::addColumn<QString>("copied");
        // One usable entry with a blank in front, one with no at sign, one empty and one usable
        // with a capital.
        const QStringList mixed{" ana@x.io", "nobody", "", "Bo@x.io"};
        // The link takes the two usable entries, trimmed and with case kept, joined by an encoded
        // comma (%2C). The clipboard gets the entries as they came, joined by a semicolon and a
        // blank, and leaves out only the empty one.
        QTest::newRow("refused") << "refuse" << mixed << "users=ana%40x.io%2CBo%40x.io" << " ana@x.io; nobody; Bo@x.io";
        QTest::newRow("opener throws") << "throw" << mixed << "" << " ana@x.io; nobody; Bo@x.io";
        // The opener would accept, but with no usable entry there is no link to try. The entry
        // made of one blank is not empty, so it is copied: after the separator's own blank comes a
        // second one.
        QTest::newRow("no usable address: nothing opened")
            << "accept" << QStringList{"nobody", " "} << "" << "nobody;  ";
    }
    void pingFallsBackToTheClipboard()
    {
        QFETCH(QString, opening);
        QFETCH(QStringList, emails);
        QFETCH(QString, link);
        QFETCH(QString, copied);
        auto throwing = std::make_shared<ThrowingOpener>();
        // Takes the place of the fake installed in init(), so in this row the fake records no link
        // and the link column is empty.
        if (opening == u"throw")
            FileOpener::setInstance(throwing);
        opener->answer = {opening == u"accept", QString()};
        signInAs("ana.admin");
        QJsonArray people;
        for (const QString &e : emails)
            people.append(QJsonObject{{"name", "Someone"}, {"email", e}});
        // A reply with just the fields the ping needs. The title, the counts and progresso are
        // left out, and the card must still build a row with a button.
        const QJsonObject reply{
            {"porArea", QJsonArray{QJsonObject{{"area", "MARKETING"}, {"status", "PENDING"}, {"pessoas", people}}}}};
        fx->server().scriptNextReply("GET", "/api/areas/b-area-1/journey", standin::HttpResponse::json(200, reply));
        auto *card = loaded("b-area-1", false);
        auto *ping = row(card, "MARKETING")->findChild<QToolButton *>("areaJourneyPing");
        QVERIFY(ping);
        ping->click();
        // Exactly one attempt: after an exception the card goes straight to the clipboard and does
        // not try again.
        QCOMPARE(throwing->calls, opening == u"throw" ? 1 : 0);
        QCOMPARE(opener->openedUrls.size(), link.isEmpty() ? 0 : 1);
        // The list of users must be the last thing in the link, so only its end is compared.
        if (!link.isEmpty())
            QVERIFY2(opener->openedUrls.first().endsWith(QStringLiteral("/l/chat/0/0?") + link),
                     qPrintable(opener->openedUrls.first()));
        // Read straight after the click with no wait, so the text must be copied before the click
        // returns. Only the toast gets time to appear.
        QCOMPARE(share->copied, QStringList{copied});
        QTRY_COMPARE(toasts(), QStringList{"Teams did not open. E-mails copied."});
        QVERIFY(nav->findChild<ToastCard *>()->type() == ToastType::info);
    }

    // Teams opens: nothing is copied and nothing is said.
    void pingOpensTeams()
    {
        signInAs("ueli.user");
        auto *card = loaded("b-area-1", true);
        // The fake opener's answer is left as it is by default; the checks below expect the card
        // to treat it as opened.
        row(card, "TECH_DESIGN")->findChild<QToolButton *>("areaJourneyPing")->click();
        QCOMPARE(opener->openedUrls.size(), 1);
        // The three holders who have not signed, in the order the service lists them, joined by
        // encoded commas.
        QVERIFY(opener->openedUrls.first().contains(
            QStringLiteral("users=ana.admin%40orvela.example%2Cmira.multi%40orvela.example%2Ctiago.tech%40orvela.example")));
        QVERIFY(share->copied.isEmpty());
        QVERIFY(toasts().isEmpty());
    }

    // Another booking keeps what is shown until its reply, never the spinner; a reply
    // for the booking before it is dropped.
    void anotherBookingReloadsInPlace()
    {
        // Two changes of booking follow each other at once. The first reply comes without delay
        // and the second after 300 ms, so the outdated one arrives while the card is waiting for
        // the current one.
        signInAs("ana.admin");
        auto *card = loaded("b-area-1", false);
        // Created after the first load, so it does not count that one.
        QSignalSpy done(card, &AreaJourney::feedbackLoaded);
        fx->server().scriptNextReply("GET", "/api/areas/b-area-2/journey",
                                     standin::HttpResponse::json(200, QJsonObject{{"porArea", QJsonArray{QJsonObject{{"area", "BUSINESS"}}}},
                                                                                  {"prontas", 0}}));
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{{"porArea", QJsonArray{}}});
        slow.delayMs = 300;
        fx->server().scriptNextReply("GET", "/api/areas/b-approved/journey", slow);

        card->setBookingId("b-area-2");
        QVERIFY(!card->isLoading());
        QVERIFY(!card->findChild<Spinner *>("areaJourneySpinner"));
        // The three rows still belong to b-area-1: the old content stays until a reply that
        // applies replaces it.
        QCOMPARE(rows(card).size(), 3);
        card->setBookingId("b-approved");
        QVERIFY(!card->findChild<Spinner *>("areaJourneySpinner"));
        // Two replies but one signal: the dropped reply for b-area-2 must not be reported as a
        // load. Its BUSINESS row would also show up in entries() below.
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(card->bookingId(), QStringLiteral("b-approved"));
        QVERIFY(card->entries().isEmpty());
        QVERIFY(!card->findChild<QFrame *>("areaJourneyCard"));
        // Both scripted replies were used, so both requests really went out and the first was not
        // simply skipped.
        QCOMPARE(fx->server().pendingScriptedReplies(), 0);
    }

    // The load waits for the card to be shown, and a card gone before its reply drops it.
    void loadWaitsForShowAndDropsLateReplies()
    {
        signInAs("ana.admin");
        auto *hidden = new AreaJourney("b-area-1", false, nav->currentPage());
        // Hidden explicitly, because otherwise the page could show the card together with its
        // other children.
        hidden->hide();
        // Gives a load that was merely put off to the event loop the chance to run, so the empty
        // request list below means something.
        QCoreApplication::processEvents();
        QVERIFY(hidden->isLoading());
        QVERIFY(journeyRequests("b-area-1").isEmpty());
        delete hidden;

        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{{"porArea", QJsonArray{QJsonObject{}}}});
        slow.delayMs = 100;
        fx->server().scriptNextReply("GET", "/api/areas/b-area-1/journey", slow);
        auto *gone = open("b-area-1", false);
        // Waits until the request is at the server. The reply is held back for 100 ms, so the card
        // is deleted while it is still outstanding.
        QTRY_COMPARE(journeyRequests("b-area-1").size(), 1);
        delete gone;
        // A second card whose reply comes after the first one's: nothing touched the
        // deleted card on the way.
        standin::HttpResponse slower = standin::HttpResponse::json(200, QJsonObject{{"tudoPronto", true}});
        // Sent later and held back longer than the first, 200 ms against 100, so the wait in
        // loaded() runs the event loop past the moment when the first reply arrives.
        slower.delayMs = 200;
        fx->server().scriptNextReply("GET", "/api/areas/b-approved/journey", slower);
        auto *next = loaded("b-approved", false);
        // The reply holds tudoPronto and no areas, so this flag is taken from the service and not
        // worked out from the rows.
        QVERIFY(next->everythingReady());
    }

    void languageChangeRetranslates()
    {
        signInAs("ueli.user");
        auto *card = loaded("b-area-1", true);
        // Compared again at the end: the new texts must come from the data the card already holds,
        // without another request.
        const int requests = int(fx->server().receivedRequests().size());
        L10n::setLanguage(QStringLiteral("ta"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(card, &change);
        QCOMPARE(textOf(card, "areaJourneyTitle"), L10n::tr(QStringLiteral("Sign-off progress")));
        // Without this check the previous one would also pass if the language had no translation
        // and tr() gave back the English text.
        QVERIFY(textOf(card, "areaJourneyTitle") != QStringLiteral("Sign-off progress"));
        // One area signed off, in the singular: not the queue's counter of bookings.
        const QString signedOff = L10n::trIn(QStringLiteral("journey"), QStringLiteral("Signed off"));
        QCOMPARE(badges(row(card, "BUSINESS")), QStringList{signedOff});
        // The same English words have two translations, told apart by the context passed to trIn.
        // The check makes sure that they differ in this language, so the badge check above can
        // tell which was used.
        QVERIFY(signedOff != L10n::tr(QStringLiteral("Signed off")));
        L10n::setLanguage(QStringLiteral("pt"));
        // The event object is used a second time; sendEvent handles it at once and does not take
        // ownership, so it can stay on the stack.
        QCoreApplication::sendEvent(card, &change);
        QCOMPARE(badges(row(card, "BUSINESS")), QStringList{QStringLiteral("Assinada")});
        L10n::setLanguage(QStringLiteral("ta"));
        QCoreApplication::sendEvent(card, &change);
        // The service's own title is shown unchanged.
        QCOMPARE(textOf(row(card, "BUSINESS"), "areaJourneyRowTitle"), QStringLiteral("Business"));
        QCOMPARE(int(fx->server().receivedRequests().size()), requests);
    }

    // The details of a booking carry the card for that booking, told whether the viewer
    // created it.
    void detailsCarryTheCard_data()
    {
        // The user id belongs to the login in the same row. The two must agree, because the
        // session decides what the service answers and the id decides what the screen takes the
        // viewer for.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("requester");
        QTest::newRow("the creator") << "ueli.user" << "u-user" << "USER" << true;
        QTest::newRow("an approver") << "ana.admin" << "u-admin" << "ADMIN" << false;
    }
    void detailsCarryTheCard()
    {
        QFETCH(QString, login);
        QFETCH(QString, userId);
        QFETCH(QString, role);
        QFETCH(bool, requester);
        signInAs(login);
        // The viewer is passed as a function, and the lambda captures role and id by value, so it
        // stays valid whenever the screen calls it. The page given last becomes the parent and
        // owns the screen.
        auto *screen = new BookingDetailsScreen(
            "b-area-1", [role, userId] { return BookingDetails::Viewer{role, userId}; }, nullptr, [] {},
            nav->currentPage());
        screen->resize(640, 900);
        screen->show();
        AreaJourney *card = nullptr;
        // The card is not there at first, so the search is repeated until it finds one. The extra
        // parentheses mark the assignment inside the condition as intended.
        QTRY_VERIFY((card = screen->findChild<AreaJourney *>("areaJourney")));
        // The placeholder must be gone once the card is in, or it would still take up a place in
        // the layout.
        QVERIFY(!screen->findChild<QWidget *>("areaJourneySlot"));
        QCOMPARE(card->bookingId(), QStringLiteral("b-area-1"));
        QCOMPARE(card->ehSolicitante(), requester);
        // Feedback above it, readiness below, 16 px apart.
        auto *box = qobject_cast<QBoxLayout *>(card->parentWidget()->layout());
        QVERIFY(box);
        const int at = box->indexOf(card);
        // The next line reads the item before the card, so the card must not be first; indexOf
        // gives -1 when it is not in this layout, which fails here too.
        QVERIFY(at > 0);
        QVERIFY(qobject_cast<AreaFeedbackCard *>(box->itemAt(at - 1)->widget()));
        QVERIFY(qobject_cast<EngagementReadiness *>(box->itemAt(at + 1)->widget()));
        QCOMPARE(box->spacing(), 16);
        // Only the card's own load is still outstanding here. Waiting for it keeps the last two
        // checks from running against the spinner.
        QTRY_VERIFY(!card->isLoading());
        QVERIFY(card->isVisible());
        QCOMPARE(rows(card).size(), 3);
    }
};

// Supplies main() with a QApplication for the widgets. The moc output has to follow because the
// test class is declared in this source file.
QTEST_MAIN(TestAreaJourney)
#include "tst_area_journey.moc"

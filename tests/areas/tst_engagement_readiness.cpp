// The readiness block against the stand-in: its spinner and its cards, a failed load,
// who may open a card, the reload after the approval panel saves, the block's absence
// for users it does not concern, and its place in the booking details.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/bookings/booking_details_screen.h"
#include "services/api_service.h"
#include "support/standin_app.h"
#include "widgets/areas/engagement_readiness.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/toast_notification.h"

#include <QPushButton>
#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::runTask;

namespace {

QJsonObject account(const char *id, const char *role, const QStringList &areas)
{
    return {{"id", id}, {"name", id}, {"email", id}, {"role", role}, {"roles", QJsonArray{role}},
            {"areas", QJsonArray::fromStringList(areas)}};
}

QString subtitleOf(QAbstractButton *card)
{
    auto *l = card ? card->findChild<QLabel *>(QStringLiteral("readinessCardSubtitle")) : nullptr;
    return l ? l->text() : QString();
}

// What closes a card: "chevron", "pending" or "" for nothing.
QString trailingOf(QAbstractButton *card)
{
    if (card->findChild<QLabel *>(QStringLiteral("readinessCardChevron")))
        return QStringLiteral("chevron");
    if (card->findChild<QWidget *>(QStringLiteral("readinessCardPending")))
        return QStringLiteral("pending");
    return {};
}

QString iconOf(QAbstractButton *card)
{
    return card->findChild<QLabel *>(QStringLiteral("readinessCardIcon"))->property("icon").toString();
}

} // namespace

class TestEngagementReadiness : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    std::optional<User> me;

    // The service sees `login`; the block sees `viewer` (by default the same account).
    void signIn(const QString &login, const QJsonObject &viewer)
    {
        const QString token = reviewtest::signIn(*service, login);
        QVERIFY(!token.isEmpty());
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        me = viewer.isEmpty() ? std::nullopt : std::optional(User::fromJson(viewer));
    }

    EngagementReadiness *open(const QString &booking, std::optional<QStringList> experiences = std::nullopt,
                              const QString &title = QStringLiteral("Brightwater Insurance"))
    {
        // Laid out in a host, as a screen holds it, so the block alone decides whether it shows.
        auto *host = new QWidget(nav->currentPage());
        auto *column = new QVBoxLayout(host);
        auto *w = new EngagementReadiness(booking, experiences, title, host);
        column->addWidget(w);
        host->resize(520, 600);
        host->show();
        return w;
    }

    int areaReads(const QString &booking) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == "GET" && r.path() == QStringLiteral("/api/areas/") + booking;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        EngagementReadiness::setUserSource([this](QWidget *) { return me; });
    }
    void cleanupTestCase() { EngagementReadiness::setUserSource({}); }

    void init()
    {
        L10n::setLanguage(QStringLiteral("en"));
        startApp(QStringLiteral("MANAGER"));
        me.reset();
    }

    void cleanup()
    {
        stopApp();
        L10n::setLanguage(QStringLiteral("en"));
    }

    // Every glyph the block draws is in the icon font, not shown as its name.
    void glyphsExist()
    {
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        for (const char *n : {"verified", "check_circle", "hourglass_empty", "chevron_right", "circle", "insights",
                              "celebration", "dashboard_customize", "play_circle_outline"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            QVERIFY2(!g.isEmpty() && fm.horizontalAdvance(g) < 40, n);
        }
    }

    // A booking with one area signed, one sent back and one under way; the holder of the
    // signed area may open it, the others only say that they are pending.
    void showsEachAreasState()
    {
        signIn("marco.manager", account("u-manager", "MANAGER", {"BUSINESS"}));
        auto *w = open("b-need-edit", QStringList{"live_demo", "mystery_key"}, "Helios Energy");
        QVERIFY(w->loadingNow());
        QVERIFY(w->findChild<QWidget *>("readinessSpinner"));
        QVERIFY(!w->cardItem(AreaAprovacao::business));
        QSignalSpy loaded(w, &EngagementReadiness::feedbackLoaded);
        QVERIFY(loaded.wait());
        QVERIFY(!w->loadingNow());
        QVERIFY(!w->findChild<QWidget *>("readinessSpinner"));

        QAbstractButton *business = w->cardItem(AreaAprovacao::business);
        QAbstractButton *marketing = w->cardItem(AreaAprovacao::marketing);
        QAbstractButton *tech = w->cardItem(AreaAprovacao::techDesign);
        QVERIFY(business && marketing && tech);
        QCOMPARE(subtitleOf(business), QStringLiteral("Ready · Marco Manager"));
        QCOMPARE(iconOf(business), QStringLiteral("check_circle"));
        QCOMPARE(trailingOf(business), QStringLiteral("chevron"));
        QCOMPARE(subtitleOf(marketing), QStringLiteral("Waiting for requester"));
        QCOMPARE(iconOf(marketing), QStringLiteral("hourglass_empty"));
        QCOMPARE(trailingOf(marketing), QStringLiteral("pending"));
        QCOMPARE(subtitleOf(tech), QStringLiteral("3 of 17 items"));
        QCOMPARE(iconOf(tech), QStringLiteral("dashboard_customize"));
        QCOMPARE(trailingOf(tech), QStringLiteral("pending"));
        QVERIFY(!w->findChild<QLabel *>("readinessVerified"));
        QVERIFY(business->accessibleName().contains(QStringLiteral("Ready · Marco Manager")));

        // The requested experiences: a catalogue entry with its own icon and label, an
        // unknown key as it is with a plain circle.
        QCOMPARE(w->findChild<QLabel *>("readinessExperiencesCaption")->text(), QStringLiteral("REQUESTED EXPERIENCES"));
        const auto chips = w->findChildren<QFrame *>("readinessExperience");
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0]->property("icon").toString(), QStringLiteral("play_circle_outline"));
        QCOMPARE(chips[0]->accessibleName(), QStringLiteral("Live product demo"));
        QCOMPARE(chips[1]->property("icon").toString(), QStringLiteral("circle"));
        QCOMPARE(chips[1]->accessibleName(), QStringLiteral("mystery_key"));

        // A new language is drawn from what was loaded, without asking again.
        const int reads = areaReads("b-need-edit");
        L10n::setLanguage(QStringLiteral("pt"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &change);
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::business)), QStringLiteral("Pronto · Marco Manager"));
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::techDesign)), QStringLiteral("3 de 17 itens"));
        QCOMPARE(w->findChild<QLabel *>("readinessTitle")->text(), QStringLiteral("Prontidão"));
        QCOMPARE(areaReads("b-need-edit"), reads);
    }

    void verifiedWhenEveryAreaIsReady()
    {
        signIn("marco.manager", account("u-manager", "MANAGER", {"BUSINESS"}));
        auto *w = open("b-approved");
        QTRY_VERIFY(!w->loadingNow());
        QVERIFY(w->findChild<QLabel *>("readinessVerified"));
        // Ready cards of areas the viewer does not hold end with nothing.
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::marketing)), QString());
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::marketing)), QStringLiteral("Ready · Mira Multi"));
        QVERIFY(!w->findChild<QWidget *>("readinessExperiences"));
    }

    // A failed load ends the spinner with three pending cards and no message.
    void failedLoadShowsPendingCards()
    {
        signIn("marco.manager", account("u-manager", "MANAGER", {"BUSINESS"}));
        fx->server().scriptNextReply("GET", "/api/areas/b-area-1",
                                     standin::HttpResponse::json(500, QJsonObject{{"message", "down"}}));
        auto *w = open("b-area-1");
        QSignalSpy loaded(w, &EngagementReadiness::feedbackLoaded);
        QVERIFY(loaded.wait());
        QVERIFY(!w->loadingNow());
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::business)), QStringLiteral("0 of 8 items"));
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::marketing)), QStringLiteral("0 of 22 items"));
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::techDesign)), QStringLiteral("0 of 17 items"));
        QVERIFY(!w->findChild<QLabel *>("readinessVerified"));
        QVERIFY(toasts().isEmpty());

        // A failure after a good load keeps the cards it had.
        w->_carregar();
        QVERIFY(loaded.wait());
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::business)), QStringLiteral("Ready · Marco Manager"));
        fx->server().scriptNextReply("GET", "/api/areas/b-area-1", standin::HttpResponse::json(500, QJsonObject{}));
        w->_carregar();
        QVERIFY(loaded.wait());
        QCOMPARE(subtitleOf(w->cardItem(AreaAprovacao::business)), QStringLiteral("Ready · Marco Manager"));
    }

    void managerWithoutAreasCannotOpen()
    {
        signIn("marco.manager", account("u-boss", "MANAGER", {}));
        auto *w = open("b-area-1");
        QTRY_VERIFY(!w->loadingNow());
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::business)), QString()); // ready
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::marketing)), QStringLiteral("pending"));
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::techDesign)), QStringLiteral("pending"));
        for (AreaAprovacao a : areasExigidas()) {
            QAbstractButton *card = w->cardItem(a);
            QCOMPARE(card->focusPolicy(), Qt::NoFocus);
            card->click();
            w->openWindow(a);
        }
        QCoreApplication::processEvents();
        QVERIFY(!nav->findChild<AreaApprovalPanel *>());
    }

    // The holder opens his area's panel with the booking and its title; a save there
    // reloads the block, which keeps its cards on screen until the reply is in.
    void holderOpensThePanelAndASaveReloads()
    {
        signIn("tiago.tech", account("u-tech", "MANAGER", {"TECH_DESIGN"}));
        auto *w = open("b-area-1");
        QTRY_VERIFY(!w->loadingNow());
        QAbstractButton *tech = w->cardItem(AreaAprovacao::techDesign);
        QCOMPARE(subtitleOf(tech), QStringLiteral("2 of 17 items"));
        QCOMPARE(trailingOf(tech), QStringLiteral("chevron"));
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::business)), QString());
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::marketing)), QStringLiteral("pending"));

        // A card of an area he does not hold opens nothing.
        w->cardItem(AreaAprovacao::marketing)->click();
        QCoreApplication::processEvents();
        QVERIFY(!nav->findChild<AreaApprovalPanel *>());

        tech->click();
        AreaApprovalPanel *panel = nullptr;
        QTRY_VERIFY((panel = nav->findChild<AreaApprovalPanel *>()));
        QCOMPARE(panel->session().area(), AreaAprovacao::techDesign);
        QCOMPARE(panel->session().bookingId(), QStringLiteral("b-area-1"));
        QTRY_VERIFY(panel->itemRow("fallback_ready"));
        bool titled = false;
        for (auto *l : panel->findChildren<QLabel *>())
            titled = titled || l->text() == QStringLiteral("Brightwater Insurance");
        QVERIFY(titled);

        // Every read of the block's records after the save finds the old cards still up.
        QSignalSpy loaded(w, &EngagementReadiness::feedbackLoaded);
        QStringList seenWhileReloading;
        bool saved = false;
        QObject watch; // its end ends the connection, whatever the outcome
        connect(&fx->server(), &standin::StandinServer::requestReceived, &watch, [&](const standin::HttpRequest &r) {
            if (r.method == "PUT")
                saved = true;
            else if (saved && r.method == "GET" && r.path() == u"/api/areas/b-area-1")
                seenWhileReloading << (w->loadingNow() ? QStringLiteral("spinner") : subtitleOf(w->cardItem(AreaAprovacao::techDesign)));
        });
        panel->itemRow("fallback_ready")->click();
        panel->saveButton()->click();
        QTRY_COMPARE(subtitleOf(w->cardItem(AreaAprovacao::techDesign)), QStringLiteral("3 of 17 items"));
        QVERIFY(saved);
        QVERIFY(!seenWhileReloading.isEmpty());
        QVERIFY(!seenWhileReloading.contains(QStringLiteral("spinner")));
        QCOMPARE(seenWhileReloading.first(), QStringLiteral("2 of 17 items"));
        QVERIFY(loaded.count() >= 1);

        // The save rebuilt the cards under the panel; closing it puts the focus on the
        // area's new card, where the user left off.
        w->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        AdaptivePanel::close(panel);
        QTRY_VERIFY(!nav->findChild<AreaApprovalPanel *>());
        QTRY_VERIFY(w->cardItem(AreaAprovacao::techDesign)->hasFocus());
    }

    void hiddenForUsersItDoesNotConcern_data()
    {
        QTest::addColumn<QJsonObject>("viewer");
        QTest::newRow("nobody") << QJsonObject();
        QTest::newRow("user without an area") << account("u-user", "USER", {});
        QTest::newRow("support") << account("u-support", "SUPPORT", {});
    }
    void hiddenForUsersItDoesNotConcern()
    {
        QFETCH(QJsonObject, viewer);
        signIn("ueli.user", viewer);
        auto *w = open("b-created");
        QVERIFY(!w->wasShown());
        QVERIFY(!w->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(areaReads("b-created"), 0);
    }

    // A switch of user or role while the details stay open: the block appears (and
    // loads once) for a user it now concerns, follows what the new role may open, and
    // disappears for one it does not.
    void followsARoleSwitchWhileOpen()
    {
        signIn("ueli.user", account("u-user", "USER", {}));
        auto *w = open("b-created");
        QVERIFY(!w->wasShown());
        QCoreApplication::processEvents();
        QCOMPARE(areaReads("b-created"), 0);

        me = User::fromJson(account("u-user", "USER", {"MARKETING"}));
        Q_EMIT session->changed();
        QVERIFY(w->wasShown());
        QTRY_VERIFY(!w->loadingNow());
        QCOMPARE(areaReads("b-created"), 1);
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::business)), QStringLiteral("pending"));

        me = User::fromJson(account("u-user", "ADMIN", {"MARKETING"}));
        Q_EMIT session->changed();
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::business)), QStringLiteral("chevron"));

        me = User::fromJson(account("u-user", "USER", {}));
        Q_EMIT session->changed();
        QVERIFY(!w->wasShown());
        QCOMPARE(areaReads("b-created"), 1);
    }

    void aUserHoldingAnAreaSeesTheBlock()
    {
        signIn("ueli.user", account("u-user", "USER", {"MARKETING"}));
        auto *w = open("b-created");
        QVERIFY(w->wasShown());
        QTRY_VERIFY(!w->loadingNow());
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::marketing)), QStringLiteral("chevron"));
        QCOMPARE(trailingOf(w->cardItem(AreaAprovacao::business)), QStringLiteral("pending"));
    }

    // The booking details hand the block the booking, its experiences and its name.
    void sitsInTheBookingDetails()
    {
        signIn("tiago.tech", account("u-tech", "MANAGER", {"TECH_DESIGN"}));
        auto *screen = new BookingDetailsScreen(
            QStringLiteral("b-area-1"), [] { return BookingDetails::Viewer{QStringLiteral("MANAGER"), QStringLiteral("u-tech")}; },
            nullptr, [] {}, nav->currentPage());
        screen->resize(640, 900);
        screen->show();
        EngagementReadiness *w = nullptr;
        QTRY_VERIFY((w = screen->findChild<EngagementReadiness *>()));
        QCOMPARE(w->bookingId(), QStringLiteral("b-area-1"));
        QCOMPARE(w->title(), QStringLiteral("Brightwater Insurance"));
        QCOMPARE(w->experienceKeys(), (QStringList{"custom_prototype", "live_demo", "data_story"}));
        QTRY_VERIFY(!w->loadingNow());
        QVERIFY(w->isVisible());
    }
};

QTEST_MAIN(TestEngagementReadiness)
#include "tst_engagement_readiness.moc"

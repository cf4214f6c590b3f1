// The budget panel and the day-agenda builder against the stand-in: what each area
// sees and may do, the requests their dialogs send, and their failures.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "router/fake_session.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/budget_panel.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/toast_notification.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using testsupport::runTask;

namespace {
class RecordingShare : public Share
{
public:
    QStringList shared;
    QCoro::Task<QString> sharePdf(QByteArray, QString) override { co_return QString(); }
    void shareText(const QString &text, const QString &) override { shared << text; }
    void copyText(const QString &text) override { shared << text; }
};

QStringList texts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (auto *l : root->findChildren<QLabel *>(objectName))
        out << l->text();
    return out;
}
} // namespace

class TestAreaPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;
    std::shared_ptr<RecordingShare> share;

    void signInAs(const QString &login)
    {
        const QString token = reviewtest::signIn(*service, login);
        QVERIFY(!token.isEmpty());
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    template<typename W, typename... A>
    W *open(A... args)
    {
        auto *w = new W(args..., nav->currentPage());
        w->resize(560, 900);
        w->show();
        return w;
    }

    QList<standin::HttpRequest> sent(const QByteArray &method, const QString &prefix) const
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == method && r.path().startsWith(prefix))
                out << r;
        return out;
    }

    QStringList toasts() const
    {
        QStringList out;
        for (auto *t : nav->findChildren<ToastCard *>())
            out << t->message();
        return out;
    }

    QFrame *itemRow(BudgetPanel *panel, const QString &id)
    {
        for (auto *f : panel->findChildren<QFrame *>(QStringLiteral("budgetItem")))
            if (f->property("itemId").toString() == id)
                return f;
        return nullptr;
    }

    QJsonObject itemOf(BudgetPanel *panel, const QString &id)
    {
        for (const auto &v : panel->items())
            if (v.toObject().value("id").toString() == id)
                return v.toObject();
        return {};
    }

    template<typename T = QWidget>
    T *dialogChild(const QString &name)
    {
        return nav->findChild<T *>(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        session = std::make_unique<FakeSession>();
        session->signIn("MANAGER");
        nav = std::make_unique<RootNavigator>(session.get());
        nav->resize(1280, 900);
        nav->show();
        nav->go("/app/book");
        share = std::make_shared<RecordingShare>();
        Share::setInstance(share);
    }

    void cleanup()
    {
        Share::setInstance(nullptr);
        nav.reset();
        fx.reset();
    }

    // Marketing sees the list as the service prices it: amounts, estimates, partners,
    // counters, and the blockers under a send button that stays enabled.
    void marketingSeesTheList()
    {
        signInAs("mira.multi");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!panel->isLoading());
        QFrame *robot = itemRow(panel, "bi-robot");
        QVERIFY(robot);
        QCOMPARE(texts(robot, "budgetItemDescription"), QStringList{"3 × Robot rental"});
        QCOMPARE(texts(robot, "budgetItemAmount"), QStringList{"BRL 31.500,00"});
        QCOMPARE(texts(robot, "budgetItemEach"), QStringList{"BRL 10.500,00 each"});
        QVERIFY(robot->findChild<QWidget *>("areaBadge")->accessibleName() == "Quoted");
        QFrame *led = itemRow(panel, "bi-led");
        QCOMPARE(texts(led, "budgetItemAmount"), QStringList{"—"});
        QVERIFY(texts(led, "budgetItemEach").isEmpty());
        QStringList badges;
        for (auto *b : led->findChildren<QWidget *>("areaBadge"))
            badges << b->accessibleName();
        QCOMPARE(badges, (QStringList{"Waiting for a quote", "External partner"}));
        QCOMPARE(led->findChild<QPushButton *>("budgetPrice")->text(), QStringLiteral("Add price"));
        QCOMPARE(itemRow(panel, "bi-travel")->findChild<QPushButton *>("budgetPrice")->text(),
                 QStringLiteral("Confirm price"));
        QCOMPARE(robot->findChild<QPushButton *>("budgetPrice")->text(), QStringLiteral("Change price"));
        // Marketing removes only what Marketing declared.
        QVERIFY(!robot->findChild<QPushButton *>("budgetRemove"));
        QVERIFY(itemRow(panel, "bi-travel")->findChild<QPushButton *>("budgetRemove"));
        // 31.500 + 7.400 + 2.400; the left-out hoodies do not count.
        QCOMPARE(texts(panel, "budgetTotal"), QStringList{"BRL 41.300,00"});
        QCOMPARE(texts(panel, "budgetCounters"), QStringList{"1 waiting for a quote · 2 need an external partner"});
        QCOMPARE(texts(panel, "budgetBlocker"),
                 (QStringList{"1 item(s) still have no quote.",
                              "No Tavex account set — there is nobody to send the proposal to."}));
        QVERIFY(panel->findChild<QPushButton *>("budgetSend")->isEnabled());
    }

    // The service refuses a list with an unpriced item: the toast says why and the
    // list stays as it was. Priced, it goes out, shows the badge, hides every action,
    // and comes back with "Reopen the list".
    void sendRefusedThenSentAndReopened()
    {
        signInAs("mira.multi");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!panel->isLoading());
        panel->enviar(QStringLiteral("   "));
        QVERIFY(sent("POST", "/api/budget/b-approved/submit").isEmpty());
        const QJsonArray before = panel->items();
        panel->enviar(QStringLiteral("BFSI-2026-014"));
        QTRY_VERIFY(!panel->isBusy());
        QTRY_COMPARE(toasts(), QStringList{"1 item(s) have no quote."});
        QCOMPARE(panel->items(), before);

        panel->cotar(itemOf(panel, "bi-led"), QStringLiteral("abc"), QString());
        QCOMPARE(toasts().last(), QStringLiteral("Enter a valid price."));
        QVERIFY(sent("PATCH", "/api/budget/b-approved/bi-led").isEmpty());
        panel->cotar(itemOf(panel, "bi-led"), QStringLiteral("R$ 2.500,50"), QStringLiteral("  LumiRent "));
        QTRY_COMPARE(itemOf(panel, "bi-led").value("status").toString(), QStringLiteral("QUOTED"));
        const auto quote = sent("PATCH", "/api/budget/b-approved/bi-led/quote");
        QCOMPARE(QJsonDocument::fromJson(quote.value(0).body).object(),
                 (QJsonObject{{"unitCents", 250050}, {"currency", "BRL"}, {"partnerName", "LumiRent"}}));

        panel->enviar(QStringLiteral(" BFSI-2026-014 "));
        QTRY_VERIFY(panel->findChild<QPushButton *>("budgetReopen"));
        QCOMPARE(texts(panel, "budgetAccount"), QStringList{"Tavex: BFSI-2026-014"});
        QVERIFY(!panel->findChild<QPushButton *>("budgetDeclare"));
        QVERIFY(!panel->findChild<QPushButton *>("budgetPrice"));
        QVERIFY(texts(panel, "budgetBlocker").isEmpty());
        panel->findChild<QPushButton *>("budgetReopen")->click();
        QTRY_VERIFY(panel->findChild<QPushButton *>("budgetSend"));
        QVERIFY(panel->findChild<QPushButton *>("budgetDeclare"));
    }

    // Business approves an estimate without Marketing's price, cannot approve an item
    // with no price at all, and may take back a decision.
    void businessDecides()
    {
        signInAs("marco.manager");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("BUSINESS"));
        QTRY_VERIFY(!panel->isLoading());
        QVERIFY(!panel->findChild<QPushButton *>("budgetPrice"));
        QVERIFY(!panel->findChild<QPushButton *>("budgetSend"));
        QVERIFY(!itemRow(panel, "bi-led")->findChild<QPushButton *>("budgetApprove")->isEnabled());
        QVERIFY(itemRow(panel, "bi-led")->findChild<QPushButton *>("budgetReject")->isEnabled());
        QVERIFY(!itemRow(panel, "bi-coffee")->findChild<QPushButton *>("budgetApprove"));
        QVERIFY(!itemRow(panel, "bi-swag")->findChild<QPushButton *>("budgetReject"));
        auto *approve = itemRow(panel, "bi-travel")->findChild<QPushButton *>("budgetApprove");
        QVERIFY(approve->isEnabled());
        approve->click();
        QVERIFY(panel->isBusy());
        for (auto *b : panel->findChildren<QPushButton *>())
            if (b->objectName().startsWith("budget"))
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QTRY_COMPARE(itemOf(panel, "bi-travel").value("status").toString(), QStringLiteral("APPROVED"));
        QCOMPARE(QJsonDocument::fromJson(sent("PATCH", "/api/budget/b-approved/bi-travel/decide").value(0).body).object(),
                 (QJsonObject{{"status", "APPROVED"}}));
        itemRow(panel, "bi-swag")->findChild<QPushButton *>("budgetApprove")->click();
        QTRY_COMPARE(itemOf(panel, "bi-swag").value("status").toString(), QStringLiteral("APPROVED"));
    }

    // The declare dialog: a too-short description sends nothing; an unreadable
    // estimate is left out and the item still goes; the partner only when typed.
    void declareThroughTheDialog()
    {
        signInAs("mira.multi");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("TECH_DESIGN"));
        QTRY_VERIFY(!panel->isLoading());
        QCOMPARE(texts(panel, "budgetBlocker"), QStringList{});
        QVERIFY(!panel->findChild<QPushButton *>("budgetPrice"));
        QVERIFY(itemRow(panel, "bi-robot")->findChild<QPushButton *>("budgetRemove"));

        panel->findChild<QPushButton *>("budgetDeclare")->click();
        QLineEdit *description = nullptr;
        QTRY_VERIFY((description = dialogChild<QLineEdit>("budgetDescription")));
        QCOMPARE(dialogChild<QLineEdit>("budgetQuantity")->text(), QStringLiteral("1"));
        QVERIFY(!dialogChild<QWidget>("budgetPartner")->isVisible());
        description->setText(QStringLiteral(" A "));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("budgetDeclareDialog"));
        QVERIFY(sent("POST", "/api/budget/b-approved").isEmpty());

        panel->findChild<QPushButton *>("budgetDeclare")->click();
        QTRY_VERIFY((description = dialogChild<QLineEdit>("budgetDescription")));
        description->setText(QStringLiteral("  Hologram projector "));
        dialogChild<QLineEdit>("budgetQuantity")->setText(QStringLiteral("2"));
        dialogChild<QLineEdit>("budgetEstimate")->setText(QStringLiteral("1.234.567"));
        dialogChild<QCheckBox>("budgetNeedsPartner")->setChecked(true);
        QVERIFY(dialogChild<QWidget>("budgetPartner")->isVisible());
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_COMPARE(panel->items().size(), 6);
        QCOMPARE(QJsonDocument::fromJson(sent("POST", "/api/budget/b-approved").value(0).body).object(),
                 (QJsonObject{{"requestedBy", "TECH_DESIGN"}, {"description", "Hologram projector"}, {"quantity", 2},
                              {"needsPartner", true}}));
        const QJsonObject added = panel->items().last().toObject();
        QCOMPARE(added.value("currency").toString(), QStringLiteral("BRL"));
        QTRY_VERIFY(!panel->isBusy());
        itemRow(panel, added.value("id").toString())->findChild<QPushButton *>("budgetRemove")->click();
        QTRY_COMPARE(panel->items().size(), 5);
    }

    // The service, not the panel, guards the list: a quantity below one, an area the
    // caller does not hold, a decision outside Business, a price outside Marketing.
    void serviceEnforcesRoles()
    {
        const QString tech = reviewtest::signIn(*service, "mira.multi");
        const QString business = reviewtest::signIn(*service, "marco.manager");
        auto status = [&](const QByteArray &m, const QByteArray &path, const QJsonObject &body, const QString &who) {
            return reviewtest::call(*service, m, path, body, who).status;
        };
        const QJsonObject item{{"requestedBy", "TECH_DESIGN"}, {"description", "Drone"}, {"quantity", 0}};
        QCOMPARE(status("POST", "/api/budget/b-approved", item, tech), 400);
        QJsonObject fraction = item;
        fraction.insert("quantity", 1.5);
        QCOMPARE(status("POST", "/api/budget/b-approved", fraction, tech), 400);
        QJsonObject foreign = item;
        foreign.insert("quantity", 1);
        foreign.insert("requestedBy", "BUSINESS");
        QCOMPARE(status("POST", "/api/budget/b-approved", foreign, tech), 403);
        QCOMPARE(status("PATCH", "/api/budget/b-approved/bi-travel/decide", {{"status", "APPROVED"}}, tech), 403);
        QCOMPARE(status("PATCH", "/api/budget/b-approved/bi-led/quote", {{"unitCents", 100}}, business), 403);
        QCOMPARE(status("PATCH", "/api/budget/b-approved/bi-led/decide", {{"status", "APPROVED"}}, business), 409);
        QCOMPARE(status("DELETE", "/api/budget/b-approved/bi-robot", {}, business), 403);
        QCOMPARE(status("POST", "/api/agenda/b-approved", {{"date", "2099-01-01"}}, business), 403);
        const QString user = reviewtest::signIn(*service, "ueli.user");
        QCOMPARE(status("GET", "/api/budget/b-approved", {}, user), 403);
    }

    void failedLoadShowsTheMessage()
    {
        signInAs("mira.multi");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-nowhere"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!panel->isLoading());
        QCOMPARE(texts(panel, "budgetError"), QStringList{"We couldn't find what you were looking for."});
        QVERIFY(!panel->findChild<QPushButton *>("budgetDeclare"));
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-nowhere"), true);
        QTRY_VERIFY(!agenda->isLoading());
        QCOMPARE(texts(agenda, "agendaError"), QStringList{"We couldn't find what you were looking for."});
    }

    // A suggested day on an empty agenda goes out at once; it arrives grouped, with
    // its totals; publishing books the rooms and says how many.
    void suggestAndPublish()
    {
        signInAs("mira.multi");
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        QVERIFY(agenda->findChild<QFrame *>("agendaEmpty"));
        QVERIFY(!agenda->findChild<QPushButton *>("agendaPublish")->isEnabled());
        agenda->findChild<QPushButton *>("agendaSuggest")->click();
        QTRY_COMPARE(agenda->blocks().size(), 5);
        QCOMPARE(QJsonDocument::fromJson(sent("POST", "/api/agenda/b-approved/suggest").value(0).body).object(),
                 (QJsonObject{{"replace", false}}));
        QTRY_VERIFY(agenda->findChild<QLabel *>("agendaTotals"));
        QCOMPARE(texts(agenda, "agendaTotals"), QStringList{"7h in the agenda · 1 without a room"});
        QCOMPARE(texts(agenda, "agendaDay").size(), 1);
        auto *publish = agenda->findChild<QPushButton *>("agendaPublish");
        QVERIFY(publish->isEnabled());
        publish->click();
        QTRY_COMPARE(texts(agenda, "agendaBooked").size(), 4);
        QTRY_COMPARE(toasts(), QStringList{"4 room booking(s) created."});

        // With blocks, a suggestion asks first; "Cancel" sends nothing.
        agenda->findChild<QPushButton *>("agendaSuggest")->click();
        QTRY_VERIFY(dialogChild<QWidget>("agendaReplaceDialog"));
        dialogChild<QPushButton>("areaFormCancel")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("agendaReplaceDialog"));
        QCOMPARE(sent("POST", "/api/agenda/b-approved/suggest").size(), 1);
    }

    // The dialog proposes the first block's day and 09:00–10:00; a title under two
    // characters sends nothing; no room goes out as null; problems come back per block.
    void blockDialogAndProblems()
    {
        signInAs("mira.multi");
        reviewtest::call(*service, "POST", "/api/agenda/b-approved",
                         {{"date", "2025-05-20"}, {"startTime", "10:00"}, {"endTime", "11:00"}, {"title", "Kick-off"},
                          {"room", "CONFERENCE_ROOM"}},
                         reviewtest::signIn(*service, "mira.multi"));
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        agenda->findChild<QPushButton *>("agendaAdd")->click();
        QLineEdit *title = nullptr;
        QTRY_VERIFY((title = dialogChild<QLineEdit>("agendaTitle")));
        QCOMPARE(dialogChild<QDateEdit>("agendaDayField")->date(), QDate(2025, 5, 20));
        QCOMPARE(dialogChild<QTimeEdit>("agendaStart")->time(), QTime(9, 0));
        QCOMPARE(dialogChild<QTimeEdit>("agendaEnd")->time(), QTime(10, 0));
        QVERIFY(dialogChild<QPushButton>("agendaRoom_none")->isChecked());
        title->setText(QStringLiteral(" A "));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("agendaBlockDialog"));
        QVERIFY(sent("POST", "/api/agenda/b-approved").isEmpty());

        agenda->findChild<QPushButton *>("agendaAdd")->click();
        QTRY_VERIFY((title = dialogChild<QLineEdit>("agendaTitle")));
        title->setText(QStringLiteral("AB"));
        dialogChild<QTimeEdit>("agendaStart")->setTime(QTime(7, 0));
        dialogChild<QTimeEdit>("agendaEnd")->setTime(QTime(7, 5));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_VERIFY(!agenda->isBusy());
        QTRY_COMPARE(agenda->blocks().size(), 2);
        QCOMPARE(QJsonDocument::fromJson(sent("POST", "/api/agenda/b-approved").value(0).body).object(),
                 (QJsonObject{{"date", "2025-05-20"}, {"startTime", "07:00"}, {"endTime", "07:05"}, {"title", "AB"},
                              {"room", QJsonValue::Null}}));
        QCOMPARE(texts(agenda, "agendaProblem"),
                 (QStringList{"A block needs at least 15 minutes.", "Outside opening hours (08:00–19:00)."}));
        QVERIFY(!agenda->findChild<QPushButton *>("agendaPublish")->isEnabled());

        // Editing the first block into the second's room and time gives a conflict.
        QTRY_VERIFY(!agenda->isBusy());
        agenda->salvarBloco(agenda->blocks().at(1).toObject(), QStringLiteral("AB"), QStringLiteral("2025-05-20"),
                            QStringLiteral("10:30"), QStringLiteral("11:30"), QStringLiteral("CONFERENCE_ROOM"));
        QTRY_COMPARE(texts(agenda, "agendaConflict").size(), 1);
        QVERIFY(texts(agenda, "agendaProblem").isEmpty());
        QTRY_VERIFY(!agenda->isBusy());
        agenda->findChildren<QToolButton *>("agendaRemove").first()->click();
        QTRY_COMPARE(agenda->blocks().size(), 1);
    }

    void viewerWithoutEditRights()
    {
        signInAs("marco.manager");
        reviewtest::call(*service, "POST", "/api/agenda/b-approved/suggest", {{"replace", false}},
                         reviewtest::signIn(*service, "mira.multi"));
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), false);
        QTRY_VERIFY(!agenda->isLoading());
        QCOMPARE(texts(agenda, "agendaBlockTitle").size(), 5);
        QVERIFY(!agenda->findChild<QToolButton *>("agendaEdit"));
        QVERIFY(!agenda->findChild<QPushButton *>("agendaAdd"));
        QVERIFY(!agenda->findChild<QLabel *>("agendaTotals"));
    }

    // Only a path on the public site becomes a shared link.
    void shareTheInvite_data()
    {
        QTest::addColumn<QJsonValue>("path");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("refused");
        QTest::newRow("service path") << QJsonValue() << true << false;
        QTest::newRow("empty") << QJsonValue("") << false << false;
        QTest::newRow("other host") << QJsonValue("//elsewhere.test/x") << false << true;
        QTest::newRow("absolute") << QJsonValue("https://elsewhere.test/x") << false << true;
    }
    void shareTheInvite()
    {
        QFETCH(QJsonValue, path);
        QFETCH(bool, shared);
        QFETCH(bool, refused);
        signInAs("mira.multi");
        if (!path.isUndefined() && !path.isNull())
            fx->server().scriptNextReply("POST", "/api/bookings/b-approved/share",
                                         standin::HttpResponse::json(200, QJsonObject{{"path", path}}));
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        QSignalSpy ended(agenda, &AgendaBuilder::shareEnded);
        agenda->findChild<QPushButton *>("agendaShare")->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), shared);
        QCOMPARE(sent("POST", "/api/bookings/b-approved/share").size(), 1);
        if (shared) {
            QCOMPARE(share->shared.size(), 1);
            QVERIFY(share->shared.first().contains(QStringLiteral("/convite/")));
            QVERIFY(share->shared.first().startsWith(QStringLiteral("http")));
        } else {
            QVERIFY(share->shared.isEmpty());
            if (refused)
                QTRY_COMPARE(toasts(), QStringList{QStringLiteral("The invite link could not be shared.")});
            else
                QVERIFY(toasts().isEmpty());
        }
    }
};

QTEST_MAIN(TestAreaPanels)
#include "tst_area_panels.moc"

// The budget panel and the day-agenda builder against the stand-in: what each area
// sees and may do, the requests their dialogs send, and their failures.
#include "bookings/review_standin.h"
#include "utils/venue_clock.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "support/standin_app.h"
#include "support/test_support.h"
#include "services/areas/agenda_rules.h"
#include "services/areas/approval_areas.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/area_ui.h"
#include "widgets/areas/time_of_day_field.h"
#include "widgets/areas/budget_panel.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>
#include <QTableView>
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

class TestAreaPanels : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    std::shared_ptr<RecordingShare> share;
    bool m_wasDark = false;

    template<typename W, typename... A>
    W *open(A... args)
    {
        auto *w = new W(args..., nav->currentPage());
        w->resize(560, 900);
        w->show();
        return w;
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
        m_wasDark = ThemeProvider::instance().isDark();
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    void init()
    {
        startApp(QStringLiteral("MANAGER"));
        share = std::make_shared<RecordingShare>();
        Share::setInstance(share);
    }

    void cleanup()
    {
        AgendaBuilder::setPickers({}, {});
        L10n::setLanguage(QStringLiteral("en"));
        testsupport::setDarkTheme(m_wasDark);
        Share::setInstance(nullptr);
        stopApp();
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
        QPushButton *send = panel->findChild<QPushButton *>("budgetSend");
        QVERIFY(send->isEnabled());
        // Still pressable, but not drawn as the green next step while nobody can take the
        // proposal; a screen reader hears why.
        const QColor emerald = Palette::colour(Palette::kEmerald);
        const QColor shown = send->grab().toImage().pixelColor(6, send->height() / 2);
        QVERIFY2(qAbs(shown.hueF() - emerald.hueF()) > 0.05 || shown.saturationF() < 0.2, qPrintable(shown.name()));
        QVERIFY2(send->accessibleDescription().contains(QStringLiteral("nobody to send the proposal to")),
                 qPrintable(send->accessibleDescription()));
    }

    // The service refuses a list with an unpriced item: the toast says why and the
    // list stays as it was. Priced, it goes out, shows the badge, hides every action,
    // and comes back with "Reopen the list".
    void sendRefusedThenSentAndReopened()
    {
        signInAs("mira.multi");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!panel->isLoading());
        panel->send(QStringLiteral("   "));
        QVERIFY(sentUnder("POST", "/api/budget/b-approved/submit").isEmpty());
        const QJsonArray before = panel->items();
        panel->send(QStringLiteral("BFSI-2026-014"));
        QTRY_VERIFY(!panel->isBusy());
        QTRY_COMPARE(toasts(), QStringList{"1 item(s) have no quote."});
        QCOMPARE(panel->items(), before);

        panel->requestQuote(itemOf(panel, "bi-led"), QStringLiteral("abc"), QString());
        QCOMPARE(toasts().last(), QStringLiteral("Enter a valid price."));
        QVERIFY(sentUnder("PATCH", "/api/budget/b-approved/bi-led").isEmpty());
        panel->requestQuote(itemOf(panel, "bi-led"), QStringLiteral("R$ 2.500,50"), QStringLiteral("  LumiRent "));
        QTRY_COMPARE(itemOf(panel, "bi-led").value("status").toString(), QStringLiteral("QUOTED"));
        const auto quote = sentUnder("PATCH", "/api/budget/b-approved/bi-led/quote");
        QCOMPARE(QJsonDocument::fromJson(quote.value(0).body).object(),
                 (QJsonObject{{"unitCents", 250050}, {"currency", "BRL"}, {"partnerName", "LumiRent"}}));

        panel->send(QStringLiteral(" BFSI-2026-014 "));
        QTRY_VERIFY(panel->findChild<QPushButton *>("budgetReopen"));
        QCOMPARE(texts(panel, "budgetAccount"), QStringList{"Tavex: BFSI-2026-014"});
        QVERIFY(!panel->findChild<QPushButton *>("budgetDeclare"));
        QVERIFY(!panel->findChild<QPushButton *>("budgetPrice"));
        QVERIFY(texts(panel, "budgetBlocker").isEmpty());
        panel->findChild<QPushButton *>("budgetReopen")->click();
        QTRY_VERIFY(panel->findChild<QPushButton *>("budgetSend"));
        QVERIFY(panel->findChild<QPushButton *>("budgetDeclare"));
    }

    // A send whose answer was lost: pressing "Send" again in the same dialog is the same
    // request, so a send the service had carried out closes the dialog as sent instead
    // of being refused as "already sent", and one that never arrived goes out then. A
    // list reopened and sent again from a new dialog, with the same account, is a new
    // request and is sent anew, not answered with the first send's reply.
    void aSendWhoseAnswerWasLost_data()
    {
        QTest::addColumn<bool>("carriedOut");
        QTest::newRow("the first one went through") << true;
        QTest::newRow("the first one never arrived") << false;
    }

    void aSendWhoseAnswerWasLost()
    {
        QFETCH(bool, carriedOut);
        const QString path = QStringLiteral("/api/budget/b-approved/submit");
        signInAs("mira.multi");
        const QString mira = reviewtest::signIn(*service, "mira.multi");
        reviewtest::call(*service, "PATCH", "/api/budget/b-approved/bi-led/quote", {{"unitCents", 100}}, mira);
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!panel->isLoading());
        auto submittedAt = [&] {
            return reviewtest::object(reviewtest::call(*service, "GET", "/api/budget/b-approved", {}, mira))
                .value(QStringLiteral("submittedAt"));
        };

        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        lost.afterHandler = carriedOut;
        fx->server().scriptNextReply("POST", path, lost);
        panel->findChild<QPushButton *>("budgetSend")->click();
        QLineEdit *account = nullptr;
        QTRY_VERIFY((account = dialogChild<QLineEdit>("budgetTavexAccount")));
        account->setText(QStringLiteral("BFSI-2026-014"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_COMPARE(toasts(), QStringList{"Bad gateway"});
        QTRY_VERIFY(!panel->isBusy());
        QVERIFY(dialogChild<QWidget>("budgetSendDialog"));
        QCOMPARE(submittedAt().isString(), carriedOut);

        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("budgetSendDialog"));
        QTRY_VERIFY(panel->findChild<QPushButton *>("budgetReopen"));
        QCOMPARE(toasts(), QStringList{"Bad gateway"});
        QCOMPARE(texts(panel, "budgetAccount"), QStringList{"Tavex: BFSI-2026-014"});
        const QJsonValue firstSend = submittedAt();
        QVERIFY(firstSend.isString());
        auto asked = sentUnder("POST", path);
        QCOMPARE(asked.size(), 2);
        QVERIFY(!asked.at(0).header("Idempotency-Key").isEmpty());
        QCOMPARE(asked.at(1).header("Idempotency-Key"), asked.at(0).header("Idempotency-Key"));

        panel->findChild<QPushButton *>("budgetReopen")->click();
        QTRY_VERIFY(panel->findChild<QPushButton *>("budgetSend"));
        QVERIFY(!submittedAt().isString());
        panel->findChild<QPushButton *>("budgetSend")->click();
        QTRY_VERIFY((account = dialogChild<QLineEdit>("budgetTavexAccount")));
        QCOMPARE(account->text(), QStringLiteral("BFSI-2026-014"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("budgetSendDialog"));
        QTRY_VERIFY(panel->findChild<QPushButton *>("budgetReopen"));
        QVERIFY(submittedAt().isString());
        asked = sentUnder("POST", path);
        QCOMPARE(asked.size(), 3);
        QVERIFY(asked.at(2).header("Idempotency-Key") != asked.at(0).header("Idempotency-Key"));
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
        QCOMPARE(QJsonDocument::fromJson(sentUnder("PATCH", "/api/budget/b-approved/bi-travel/decide").value(0).body).object(),
                 (QJsonObject{{"status", "APPROVED"}}));
        itemRow(panel, "bi-swag")->findChild<QPushButton *>("budgetApprove")->click();
        QTRY_COMPARE(itemOf(panel, "bi-swag").value("status").toString(), QStringLiteral("APPROVED"));
    }

    // The price dialog opened from a row starts with the price as the app writes it and
    // the item's partner; an amount that does not read keeps the dialog open with the
    // field marked. The send dialog starts with the hint and the current account.
    void priceAndSendDialogsThroughTheScreen()
    {
        signInAs("mira.multi");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!panel->isLoading());
        itemRow(panel, "bi-robot")->findChild<QPushButton *>("budgetPrice")->click();
        QLineEdit *price = nullptr;
        QTRY_VERIFY((price = dialogChild<QLineEdit>("budgetUnitPrice")));
        QCOMPARE(price->text(), QStringLiteral("10.500,00"));
        QCOMPARE(price->findChild<QLabel *>("budgetUnitPricePrefix")->text(), QStringLiteral("BRL "));
        QCOMPARE(dialogChild<QLineEdit>("budgetSupplier")->text(), QStringLiteral("RoboWorks"));
        price->setText(QStringLiteral("R$ 12 e 50"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QVERIFY(dialogChild<QWidget>("budgetPriceDialog"));
        QCOMPARE(dialogChild<QLabel>("budgetUnitPriceError")->text(), QStringLiteral("Write the amount as 1.234,56."));
        price->clear();
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QCOMPARE(dialogChild<QLabel>("budgetUnitPriceError")->text(), QStringLiteral("Enter a valid price."));
        price->setText(QStringLiteral("1.000.000.000,01"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QCOMPARE(dialogChild<QLabel>("budgetUnitPriceError")->text(),
                 QStringLiteral("The amount may be at most BRL 1.000.000.000,00."));
        QVERIFY(sentUnder("PATCH", "/api/budget/b-approved/bi-robot/quote").isEmpty());
        price->setText(QStringLiteral("11.000"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("budgetPriceDialog"));
        QTRY_COMPARE(texts(itemRow(panel, "bi-robot"), "budgetItemEach"), QStringList{"BRL 11.000,00 each"});
        QCOMPARE(QJsonDocument::fromJson(sentUnder("PATCH", "/api/budget/b-approved/bi-robot/quote").value(0).body).object(),
                 (QJsonObject{{"unitCents", 1100000}, {"currency", "BRL"}, {"partnerName", "RoboWorks"}}));

        QTRY_VERIFY(!panel->isBusy());
        panel->findChild<QPushButton *>("budgetSend")->click();
        QLineEdit *account = nullptr;
        QTRY_VERIFY((account = dialogChild<QLineEdit>("budgetTavexAccount")));
        QCOMPARE(account->text(), QString());
        QCOMPARE(account->placeholderText(), QStringLiteral("e.g. BFSI-2026-014"));
        dialogChild<QPushButton>("areaFormCancel")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("budgetSendDialog"));
        QVERIFY(sentUnder("POST", "/api/budget/b-approved/submit").isEmpty());

        // Once an account was sent (and the list reopened), the dialog starts with it.
        const QString mira = reviewtest::signIn(*service, "mira.multi");
        reviewtest::call(*service, "PATCH", "/api/budget/b-approved/bi-led/quote", {{"unitCents", 100}}, mira);
        QCOMPARE(reviewtest::call(*service, "POST", "/api/budget/b-approved/submit", {{"tavexAccount", "BFSI-2026-014"}},
                                  mira)
                     .status,
                 200);
        reviewtest::call(*service, "POST", "/api/budget/b-approved/reopen", {}, mira);
        auto *again = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!again->isLoading());
        again->findChild<QPushButton *>("budgetSend")->click();
        QTRY_VERIFY((account = dialogChild<QLineEdit>("budgetTavexAccount")));
        QCOMPARE(account->text(), QStringLiteral("BFSI-2026-014"));
    }

    // Each row carries its declaring area's own mark, the same as everywhere else an
    // area is drawn; a code that names no area draws none.
    void rowsDrawTheAreasOwnIcons()
    {
        signInAs("mira.multi");
        auto *panel = open<BudgetPanel>(QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        QTRY_VERIFY(!panel->isLoading());
        const QList<QPair<QString, AreaAprovacao>> rows = {{"bi-robot", AreaAprovacao::techDesign},
                                                           {"bi-travel", AreaAprovacao::marketing},
                                                           {"bi-swag", AreaAprovacao::business}};
        for (const auto &[id, area] : rows) {
            const QString icon = QStringLiteral("icon_") + QString::fromLatin1(infoOf(area).icon);
            QVERIFY2(itemRow(panel, id)->findChild<QLabel *>(icon), qPrintable(id + u' ' + icon));
        }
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
        // Too short to send: nothing goes out, and the dialog keeps what was typed.
        QVERIFY(dialogChild<QWidget>("budgetDeclareDialog")->isEnabled());
        QCOMPARE(description->text(), QStringLiteral(" A "));
        QVERIFY(sentUnder("POST", "/api/budget/b-approved").isEmpty());
        dialogChild<QPushButton>("areaFormCancel")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("budgetDeclareDialog"));

        panel->findChild<QPushButton *>("budgetDeclare")->click();
        QTRY_VERIFY((description = dialogChild<QLineEdit>("budgetDescription")));
        description->setText(QStringLiteral("  Hologram projector "));
        auto *quantity = dialogChild<QLineEdit>("budgetQuantity");
        auto *estimate = dialogChild<QLineEdit>("budgetEstimate");
        // The currency stays in front of what is typed, not a hint that goes away.
        auto *prefix = estimate->findChild<QLabel *>("budgetEstimatePrefix");
        QVERIFY(prefix);
        QCOMPARE(prefix->text(), QStringLiteral("BRL "));
        QVERIFY(estimate->placeholderText().isEmpty());
        // "1,234" is a thousand one way and a little over one the other: refused.
        estimate->setText(QStringLiteral("1,234"));
        QVERIFY(prefix->isVisible());
        QVERIFY(estimate->textMargins().left() > 0);
        // What does not read as an amount is refused: the dialog stays open with the
        // fields marked, and nothing is sent.
        quantity->setText(QStringLiteral("2 units"));
        dialogChild<QCheckBox>("budgetNeedsPartner")->setChecked(true);
        QVERIFY(dialogChild<QWidget>("budgetPartner")->isVisible());
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QVERIFY(dialogChild<QWidget>("budgetDeclareDialog"));
        QVERIFY(quantity->property("invalid").toBool());
        QVERIFY(estimate->property("invalid").toBool());
        QCOMPARE(dialogChild<QLabel>("budgetEstimateError")->text(), QStringLiteral("Write the amount as 1.234,56."));
        QCOMPARE(dialogChild<QLabel>("budgetQuantityError")->text(),
                 QStringLiteral("Enter a whole number from 1 to 100.000."));
        QVERIFY(sentUnder("POST", "/api/budget/b-approved").isEmpty());
        // "1.000" is a thousand and "1.500" fifteen hundred reais, as the app writes them.
        quantity->setText(QStringLiteral("1.000"));
        estimate->setText(QStringLiteral("1.500"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_COMPARE(panel->items().size(), 6);
        QCOMPARE(QJsonDocument::fromJson(sentUnder("POST", "/api/budget/b-approved").value(0).body).object(),
                 (QJsonObject{{"requestedBy", "TECH_DESIGN"}, {"description", "Hologram projector"}, {"quantity", 1000},
                              {"needsPartner", true}, {"unitCents", 150000}}));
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
        // Someone who may not see the booking learns no more than for an unknown one.
        const QString user = reviewtest::signIn(*service, "ueli.user");
        QCOMPARE(status("GET", "/api/budget/b-approved", {}, user), 404);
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
        QCOMPARE(QJsonDocument::fromJson(sentUnder("POST", "/api/agenda/b-approved/suggest").value(0).body).object(),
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
        QCOMPARE(sentUnder("POST", "/api/agenda/b-approved/suggest").size(), 1);

        // "Replace" sends the question's answer; the new day has booked nothing yet.
        agenda->findChild<QPushButton *>("agendaSuggest")->click();
        QTRY_VERIFY(dialogChild<QWidget>("agendaReplaceDialog"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_COMPARE(sentUnder("POST", "/api/agenda/b-approved/suggest").size(), 2);
        QCOMPARE(QJsonDocument::fromJson(sentUnder("POST", "/api/agenda/b-approved/suggest").value(1).body).object(),
                 (QJsonObject{{"replace", true}}));
        QTRY_VERIFY(!agenda->isBusy());
        QCOMPARE(agenda->blocks().size(), 5);
        QVERIFY(texts(agenda, "agendaBooked").isEmpty());
        // The rooms the first day had booked were given back, so it publishes in full.
        agenda->findChild<QPushButton *>("agendaPublish")->click();
        QTRY_COMPARE(texts(agenda, "agendaBooked").size(), 4);
        QTRY_COMPARE(toasts().last(), QStringLiteral("4 room booking(s) created."));
    }

    // Publishing is one action with one request id. A press while it runs sends nothing;
    // a second press once its answer is in (the second half of a double click) is the
    // same action again: the service answers it with what the first one booked, so the
    // toast counts those rooms, not the none a second booking run would find. After
    // another change the next publish is an action of its own.
    void publishTwiceCountsWhatItBooked()
    {
        signInAs("mira.multi");
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        agenda->findChild<QPushButton *>("agendaSuggest")->click();
        QTRY_COMPARE(agenda->blocks().size(), 5);
        QTRY_VERIFY(!agenda->isBusy());
        const QString publishPath = QStringLiteral("/api/agenda/b-approved/publish");

        agenda->findChild<QPushButton *>("agendaPublish")->click();
        QVERIFY(agenda->isBusy());
        QVERIFY(!agenda->findChild<QPushButton *>("agendaPublish")->isEnabled());
        agenda->publishBlocks(); // a press that came through anyway
        QTRY_VERIFY(!agenda->isBusy());
        QCOMPARE(sentUnder("POST", publishPath).size(), 1);
        QTRY_COMPARE(texts(agenda, "agendaBooked").size(), 4);
        QTRY_COMPARE(toasts().value(toasts().size() - 1), QStringLiteral("4 room booking(s) created."));

        auto *again = agenda->findChild<QPushButton *>("agendaPublish");
        QVERIFY(again->isEnabled());
        again->click();
        QTRY_COMPARE(sentUnder("POST", publishPath).size(), 2);
        QTRY_VERIFY(!agenda->isBusy());
        const auto sent = sentUnder("POST", publishPath);
        QVERIFY(!sent[0].header("Idempotency-Key").isEmpty());
        QCOMPARE(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
        QCOMPARE(texts(agenda, "agendaBooked").size(), 4);
        QTRY_COMPARE(toasts().value(toasts().size() - 1), QStringLiteral("4 room booking(s) created."));
        QVERIFY2(!toasts().contains(QStringLiteral("0 room booking(s) created.")), qPrintable(toasts().join(u'|')));

        // A booked block changed gives its room back: the next publish is a new action
        // and books it again.
        QJsonObject booked;
        for (const QJsonValue &v : agenda->blocks())
            if (v.toObject().contains(QStringLiteral("roomBookingId")) && booked.isEmpty())
                booked = v.toObject();
        QVERIFY(!booked.isEmpty());
        agenda->saveBlock(booked, QStringLiteral("Renamed block"), booked.value("date").toString(),
                          booked.value("startTime").toString(), booked.value("endTime").toString(),
                          booked.value("room").toString());
        QTRY_VERIFY(!agenda->isBusy());
        QTRY_COMPARE(texts(agenda, "agendaBooked").size(), 3);
        agenda->findChild<QPushButton *>("agendaPublish")->click();
        QTRY_COMPARE(sentUnder("POST", publishPath).size(), 3);
        QTRY_VERIFY(!agenda->isBusy());
        QVERIFY(sentUnder("POST", publishPath)[2].header("Idempotency-Key") != sent[0].header("Idempotency-Key"));
        QTRY_COMPARE(texts(agenda, "agendaBooked").size(), 4);
        QTRY_COMPARE(toasts().value(toasts().size() - 1), QStringLiteral("1 room booking(s) created."));
    }

    // A try whose answer was lost went through: the view still shows the agenda before
    // it, and its try again is refused for what the first one did. The agenda itself is
    // read then, and the view shows it without an error.
    void aTryAgainAfterALostAnswer_data()
    {
        QTest::addColumn<QString>("change"); // "suggest" or "remove"
        QTest::newRow("suggest on an empty agenda") << "suggest";
        QTest::newRow("remove a block") << "remove";
    }
    void aTryAgainAfterALostAnswer()
    {
        QFETCH(QString, change);
        signInAs("mira.multi");
        const QString token = reviewtest::signIn(*service, "mira.multi");
        if (change == u"remove")
            QCOMPARE(reviewtest::call(*service, "POST", "/api/agenda/b-approved/suggest", {{"replace", false}}, token).status, 200);
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        const qsizetype shown = agenda->blocks().size();
        // What the lost try did, straight at the service.
        if (change == u"suggest") {
            QCOMPARE(shown, 0);
            QCOMPARE(reviewtest::call(*service, "POST", "/api/agenda/b-approved/suggest", {{"replace", false}}, token).status, 200);
            agenda->findChild<QPushButton *>("agendaSuggest")->click();
            QTRY_COMPARE(agenda->blocks().size(), 5);
        } else {
            QVERIFY(shown > 1);
            const QString first = agenda->blocks().first().toObject().value("id").toString();
            QCOMPARE(reviewtest::call(*service, "DELETE", ("/api/agenda/b-approved/" + first).toUtf8(), {}, token).status, 200);
            agenda->findChildren<QToolButton *>("agendaRemove").first()->click();
            QTRY_COMPARE(agenda->blocks().size(), shown - 1);
        }
        QTRY_VERIFY(!agenda->isBusy());
        QVERIFY2(toasts().isEmpty(), qPrintable(toasts().join(", ")));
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
        QList<QTime> picked{QTime(7, 0), QTime(7, 5)};
        AgendaBuilder::setPickers({}, [&picked](QWidget *, QTime, QString) -> QCoro::Task<std::optional<QTime>> {
            co_return picked.isEmpty() ? std::nullopt : std::optional<QTime>(picked.takeFirst());
        });
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        agenda->findChild<QPushButton *>("agendaAdd")->click();
        QLineEdit *title = nullptr;
        QTRY_VERIFY((title = dialogChild<QLineEdit>("agendaTitle")));
        QCOMPARE(dialogChild<QPushButton>("agendaDayField")->text(), AgendaRules::dayLabel("2025-05-20"));
        QCOMPARE(dialogChild<QPushButton>("agendaStart")->text(), QStringLiteral("09:00"));
        QCOMPARE(dialogChild<QPushButton>("agendaEnd")->text(), QStringLiteral("10:00"));
        QVERIFY(dialogChild<QPushButton>("agendaRoom_none")->isChecked());
        title->setText(QStringLiteral(" A "));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        // Too short to send: nothing goes out, and the dialog keeps what was typed.
        QVERIFY(dialogChild<QWidget>("agendaBlockDialog")->isEnabled());
        QCOMPARE(title->text(), QStringLiteral(" A "));
        QVERIFY(sentUnder("POST", "/api/agenda/b-approved").isEmpty());
        dialogChild<QPushButton>("areaFormCancel")->click();
        QTRY_VERIFY(!dialogChild<QWidget>("agendaBlockDialog"));

        agenda->findChild<QPushButton *>("agendaAdd")->click();
        QTRY_VERIFY((title = dialogChild<QLineEdit>("agendaTitle")));
        title->setText(QStringLiteral("AB"));
        dialogChild<QPushButton>("agendaStart")->click();
        QTRY_COMPARE(dialogChild<QPushButton>("agendaStart")->text(), QStringLiteral("07:00"));
        dialogChild<QPushButton>("agendaEnd")->click();
        QTRY_COMPARE(dialogChild<QPushButton>("agendaEnd")->text(), QStringLiteral("07:05"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_VERIFY(!agenda->isBusy());
        QTRY_COMPARE(agenda->blocks().size(), 2);
        QCOMPARE(QJsonDocument::fromJson(sentUnder("POST", "/api/agenda/b-approved").value(0).body).object(),
                 (QJsonObject{{"date", "2025-05-20"}, {"startTime", "07:00"}, {"endTime", "07:05"}, {"title", "AB"},
                              {"room", QJsonValue::Null}}));
        QCOMPARE(texts(agenda, "agendaProblem"),
                 (QStringList{"A block needs at least 15 minutes.", "Outside opening hours (08:00–19:00)."}));
        QVERIFY(!agenda->findChild<QPushButton *>("agendaPublish")->isEnabled());

        // Editing the first block into the second's room and time gives a conflict.
        QTRY_VERIFY(!agenda->isBusy());
        agenda->saveBlock(agenda->blocks().at(1).toObject(), QStringLiteral("AB"), QStringLiteral("2025-05-20"),
                            QStringLiteral("10:30"), QStringLiteral("11:30"), QStringLiteral("CONFERENCE_ROOM"));
        QTRY_COMPARE(texts(agenda, "agendaConflict").size(), 1);
        QVERIFY(texts(agenda, "agendaProblem").isEmpty());
        QTRY_VERIFY(!agenda->isBusy());
        agenda->findChildren<QToolButton *>("agendaRemove").first()->click();
        QTRY_COMPARE(agenda->blocks().size(), 1);
        AgendaBuilder::setPickers({}, {});
    }

    // The edit dialog shows what it sends: the day's heading in the app's own format
    // (the text itself when it is no date) and the times as they are. A picker starts
    // where the text points and a picked value becomes a date or time text; a cancelled
    // picker changes nothing.
    void editDialogShowsWhatItSends_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QDate>("pickerDay");
        QTest::addColumn<QTime>("pickerTime");
        QTest::newRow("a start without a colon") << "2025-05-20" << "7" << QDate(2025, 5, 20) << QTime(7, 0);
        QTest::newRow("an hour that is no number") << "2025-05-20" << "xx:30" << QDate(2025, 5, 20) << QTime(9, 30);
        QTest::newRow("a day that is no date") << "someday" << "09:00" << VenueClock::today() << QTime(9, 0);
    }
    void editDialogShowsWhatItSends()
    {
        QFETCH(QString, day);
        QFETCH(QString, start);
        QFETCH(QDate, pickerDay);
        QFETCH(QTime, pickerTime);
        signInAs("mira.multi");
        QList<QDate> dayAsked;
        QList<QTime> timeAsked;
        std::optional<QDate> nextDay;
        std::optional<QTime> nextTime;
        AgendaBuilder::setPickers(
            [&](QWidget *, QDate initial, QDate min, QDate max) -> QCoro::Task<std::optional<QDate>> {
                dayAsked << initial << min << max;
                co_return nextDay;
            },
            [&](QWidget *, QTime initial, QString) -> QCoro::Task<std::optional<QTime>> {
                timeAsked << initial;
                co_return nextTime;
            });
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        const QJsonObject block{{"id", "ab-x"}, {"date", day}, {"startTime", start}, {"title", "Kick-off"},
                                {"room", "CONFERENCE_ROOM"}};
        agenda->openBlock(block);
        QPushButton *dayField = nullptr;
        QTRY_VERIFY((dayField = dialogChild<QPushButton>("agendaDayField")));
        QCOMPARE(dayField->text(), AgendaRules::dayLabel(day));
        QCOMPARE(dialogChild<QPushButton>("agendaStart")->text(), start);
        QCOMPARE(dialogChild<QPushButton>("agendaStart")->accessibleName(), QStringLiteral("Starts, ") + start);
        QCOMPARE(dayField->accessibleName(), QStringLiteral("Day, ") + AgendaRules::dayLabel(day));
        QCOMPARE(dialogChild<QPushButton>("agendaEnd")->text(), QStringLiteral("10:00"));
        QVERIFY(dialogChild<QPushButton>("agendaRoom_CONFERENCE_ROOM")->isChecked());

        // Cancelled pickers: the shown values stay, and they are what goes out.
        dialogChild<QPushButton>("agendaStart")->click();
        QTRY_COMPARE(timeAsked, QList<QTime>{pickerTime});
        dayField->click();
        QTRY_COMPARE(dayAsked, (QList<QDate>{pickerDay, QDate(pickerDay.year() - 1, 1, 1),
                                             QDate(pickerDay.year() + 2, 1, 1)}));
        QCOMPARE(dialogChild<QPushButton>("agendaStart")->text(), start);
        QCOMPARE(dayField->text(), AgendaRules::dayLabel(day));

        // Picking the time the field pointed at turns it into a time text.
        nextTime = pickerTime;
        nextDay = QDate(2026, 3, 1);
        dialogChild<QPushButton>("agendaStart")->click();
        QTRY_COMPARE(dialogChild<QPushButton>("agendaStart")->text(), pickerTime.toString(QStringLiteral("HH:mm")));
        dayField->click();
        QTRY_COMPARE(dayField->text(), AgendaRules::dayLabel("2026-03-01"));
        dialogChild<QPushButton>("areaFormConfirm")->click();
        QTRY_COMPARE(sentUnder("PATCH", "/api/agenda/b-approved/ab-x").size(), 1);
        QCOMPARE(QJsonDocument::fromJson(sentUnder("PATCH", "/api/agenda/b-approved/ab-x").value(0).body).object(),
                 (QJsonObject{{"date", "2026-03-01"}, {"startTime", pickerTime.toString(QStringLiteral("HH:mm"))},
                              {"endTime", "10:00"}, {"title", "Kick-off"}, {"room", "CONFERENCE_ROOM"}}));
        // The service knows no such block: the dialog stays with what it sent.
        QTRY_VERIFY(!agenda->isBusy());
        QVERIFY(dialogChild<QWidget>("agendaBlockDialog")->isEnabled());
        QCOMPARE(dayField->text(), AgendaRules::dayLabel("2026-03-01"));
        AgendaBuilder::setPickers({}, {});
    }

    // The toolkit's own time picker, opened from the dialog over it: "OK" hands the
    // picked time back as a time text.
    void realTimePickerGivesATimeText()
    {
        signInAs("mira.multi");
        AgendaBuilder::setPickers({}, {});
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        agenda->findChild<QPushButton *>("agendaAdd")->click();
        QPushButton *startField = nullptr;
        QTRY_VERIFY((startField = dialogChild<QPushButton>("agendaStart")));
        startField->click();
        TimeOfDayField *edit = nullptr;
        QTRY_VERIFY((edit = dialogChild<TimeOfDayField>("agendaTimeEdit")));
        QCOMPARE(edit->time(), QTime(9, 0));
        edit->setTime(QTime(14, 5));
        QWidget *picker = dialogChild<QWidget>("agendaTimePicker");
        QVERIFY(picker);
        picker->findChild<QPushButton *>("areaFormConfirm")->click();
        QTRY_COMPARE(startField->text(), QStringLiteral("14:05"));
        QVERIFY(dialogChild<QWidget>("agendaBlockDialog"));
    }

    // The day picker in the panel's theme and the user's language: the month bar takes
    // the panel's colours and its arrows say what they do, the weekend is numbered like
    // the other days, and every weekday head shows whole (at full size wherever the
    // window has room for the picker).
    void dayPickerFollowsThemeAndLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fullSize");
        QTest::newRow("en, dark") << QStringLiteral("en") << true << 1280 << true;
        QTest::newRow("en, light") << QStringLiteral("en") << false << 1280 << true;
        QTest::newRow("ta, dark") << QStringLiteral("ta") << true << 1280 << true;
        QTest::newRow("ta, light") << QStringLiteral("ta") << false << 1280 << true;
        QTest::newRow("ml, dark") << QStringLiteral("ml") << true << 1280 << true;
        QTest::newRow("ml, light") << QStringLiteral("ml") << false << 1280 << true;
        QTest::newRow("ml, dark, narrow") << QStringLiteral("ml") << true << 340 << false;
    }
    void dayPickerFollowsThemeAndLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(bool, fullSize);
        testsupport::setDarkTheme(dark);
        L10n::setLanguage(language);
        nav->resize(width, 800);
        signInAs("mira.multi");
        AgendaBuilder::setPickers({}, {});
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        agenda->findChild<QPushButton *>("agendaAdd")->click();
        QPushButton *dayField = nullptr;
        QTRY_VERIFY((dayField = dialogChild<QPushButton>("agendaDayField")));
        dayField->click();
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = dialogChild<QCalendarWidget>("agendaDayCalendar")) && calendar->isVisible());
        auto *grid = calendar->findChild<QTableView *>();
        QVERIFY(grid);
        QTRY_VERIFY(grid->columnWidth(0) > 0);
        QCoreApplication::processEvents();
        const AreaUi::Tones t = AreaUi::tones(nullptr);
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
                   && std::abs(a.blue() - b.blue()) <= 8;
        };

        // The month bar: mostly the panel's surface, its month in the panel's text colour.
        auto *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(bar);
        const QImage barImage = bar->grab().toImage();
        QHash<QRgb, int> count;
        for (int y = 0; y < barImage.height(); ++y)
            for (int x = 0; x < barImage.width(); ++x)
                ++count[barImage.pixel(x, y) | 0xFF000000u];
        QRgb common = 0;
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (it.value() > count.value(common))
                common = it.key();
        QVERIFY2(near(QColor(common), t.surface), qPrintable(QColor(common).name() + " vs " + t.surface.name()));
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        const QImage monthImage = month->grab().toImage();
        bool textColour = false;
        for (int y = 0; y < monthImage.height() && !textColour; ++y)
            for (int x = 0; x < monthImage.width() && !textColour; ++x)
                textColour = near(monthImage.pixelColor(x, y), t.text);
        QVERIFY(textColour);

        // The arrows are named in the user's language.
        for (const auto &[name, spoken] : {std::pair{"qt_calendar_prevmonth", "Previous month"},
                                           std::pair{"qt_calendar_nextmonth", "Next month"}}) {
            auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY(arrow);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(arrow);
            QCOMPARE(iface->text(QAccessible::Name), L10n::tr(QString::fromLatin1(spoken)));
        }

        // Heads in one colour, the panel's text; no day in the toolkit's weekend red.
        QAbstractItemModel *model = grid->model();
        const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex head = model->index(0, c);
            const QString text = head.data(Qt::DisplayRole).toString();
            QVERIFY(!text.isEmpty());
            const QVariant colour = head.data(Qt::ForegroundRole);
            QVERIFY2(colour.isValid() && near(colour.value<QBrush>().color(), t.text), qPrintable(text));
            // Whole: the name fits its column inside the cell's margins.
            const QFont font = head.data(Qt::FontRole).value<QFont>();
            QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= grid->columnWidth(c) - margin,
                     qPrintable(QStringLiteral("%1: %2 px in %3").arg(text).arg(QFontMetrics(font).horizontalAdvance(text))
                                    .arg(grid->columnWidth(c) - margin)));
            if (fullSize)
                QCOMPARE(QFontInfo(font).pixelSize(), QFontInfo(grid->font()).pixelSize());
            for (int r = 1; r < model->rowCount(); ++r) {
                const QVariant day = model->index(r, c).data(Qt::ForegroundRole);
                QVERIFY(!day.isValid() || day.value<QBrush>().color() != QColor(Qt::red));
            }
        }
        // The picker stays inside its panel.
        QVERIFY(calendar->geometry().right() < calendar->parentWidget()->width());
    }

    // A publish where one room is already taken books the others and says so.
    void publishAgainstATakenRoom()
    {
        signInAs("mira.multi");
        QDate day = QDate::currentDate().addDays(14);
        while (day.dayOfWeek() != 3)
            day = day.addDays(1);
        const QString date = day.toString(Qt::ISODate);
        QCOMPARE(reviewtest::call(*service, "POST", "/api/rooms",
                                  {{"room", "CONFERENCE_ROOM"}, {"date", date}, {"startTime", "10:00"},
                                   {"endTime", "11:00"}, {"purpose", "Board call"}, {"attendees", 4}},
                                  reviewtest::signIn(*service, "ueli.user"))
                     .status,
                 201);
        const QString mira = reviewtest::signIn(*service, "mira.multi");
        for (const auto &[title, room] : {std::pair{"Kick-off", "CONFERENCE_ROOM"}, std::pair{"Tour", "AGILE_SPACE"}})
            reviewtest::call(*service, "POST", "/api/agenda/b-approved",
                             {{"date", date}, {"startTime", "10:30"}, {"endTime", "11:30"}, {"title", title},
                              {"room", room}},
                             mira);
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        agenda->findChild<QPushButton *>("agendaPublish")->click();
        QTRY_COMPARE(toasts(), QStringList{"1 created, 1 could not: the room was already taken."});
        QCOMPARE(texts(agenda, "agendaBooked").size(), 1);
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
        QTest::newRow("service fails") << QJsonValue(QStringLiteral("!fail")) << false << true;
    }
    void shareTheInvite()
    {
        QFETCH(QJsonValue, path);
        QFETCH(bool, shared);
        QFETCH(bool, refused);
        signInAs("mira.multi");
        const bool fails = path == QJsonValue(QStringLiteral("!fail"));
        if (fails)
            fx->server().scriptNextReply("POST", "/api/bookings/b-approved/share",
                                         standin::HttpResponse::json(503, QJsonObject{{"error", "Share service down"}}));
        else if (!path.isUndefined() && !path.isNull())
            fx->server().scriptNextReply("POST", "/api/bookings/b-approved/share",
                                         standin::HttpResponse::json(200, QJsonObject{{"path", path}}));
        auto *agenda = open<AgendaBuilder>(QStringLiteral("b-approved"), true);
        QTRY_VERIFY(!agenda->isLoading());
        QSignalSpy ended(agenda, &AgendaBuilder::shareEnded);
        agenda->findChild<QPushButton *>("agendaShare")->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), shared);
        QCOMPARE(sentUnder("POST", "/api/bookings/b-approved/share").size(), 1);
        if (shared) {
            QCOMPARE(share->shared.size(), 1);
            QVERIFY(share->shared.first().contains(QStringLiteral("/convite/")));
            QVERIFY(share->shared.first().startsWith(QStringLiteral("http")));
        } else {
            QVERIFY(share->shared.isEmpty());
            if (fails)
                QTRY_COMPARE(toasts(), QStringList{QStringLiteral("Share service down")});
            else if (refused)
                QTRY_COMPARE(toasts(), QStringList{QStringLiteral("The invite link could not be shared.")});
            else
                QVERIFY(toasts().isEmpty());
        }
    }
};

QTEST_MAIN(TestAreaPanels)
#include "tst_area_panels.moc"

// The dashboards against the stand-in: who may read the figures, the figures agreeing
// with the service's own data, the dashboard screen's states and tabs, the advanced
// dashboard's filters and the replies it drops once a newer load started, and the area
// metrics panel.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "models/dashboard_stats.h"
#include "screens/dashboards/dashboard_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/universal_update_service.h"
#include "widgets/common/overlay_dialogs.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/common/toast_notification.h"
#include "widgets/dashboards/area_metrics_panel.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_advanced.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_chip.h"
#include "widgets/dashboards/painel_simples.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QScrollBar>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QtTest>

using namespace Painel;
using testsupport::runTask;

Q_DECLARE_METATYPE(Painel::PeriodoPainel)
Q_DECLARE_METATYPE(Painel::TipoPainel)

class TestDashboardScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> host;

    void signInAs(const QString &login)
    {
        const QString token = reviewtest::signIn(*service, login);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    QJsonObject get(const QString &login, const QByteArray &target, int *status = nullptr)
    {
        const auto r = reviewtest::call(*service, "GET", target, {}, reviewtest::signIn(*service, login));
        if (status)
            *status = r.status;
        return reviewtest::object(r);
    }

    QList<standin::HttpRequest> requestsTo(const QString &path) const
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.path() == path)
                out << r;
        return out;
    }

    template<typename W>
    W *mount(W *w, int width = 1280, int height = 900)
    {
        w->setParent(host.get());
        w->setGeometry(0, 0, width, height);
        w->show();
        return w;
    }

    static void settle()
    {
        QTRY_COMPARE_WITH_TIMEOUT(AppStart::detachedRunning(), 0, 10000);
    }

private Q_SLOTS:
    // The card's box is copied from a picture drawn once per size and look: the copy is
    // the box as drawn shape by shape, wherever it falls between pixels and at any scale.
    void cardBoxCopyMatchesTheDrawing_data()
    {
        QTest::addColumn<bool>("escuro");
        QTest::addColumn<double>("escala");
        QTest::addColumn<QPointF>("onde");
        QTest::newRow("dark, whole pixels") << true << 1.0 << QPointF(10, 12);
        QTest::newRow("light, whole pixels") << false << 1.0 << QPointF(10, 12);
        QTest::newRow("light, between pixels") << false << 1.0 << QPointF(10.5, 12.25);
        QTest::newRow("dark, twice the scale") << true << 2.0 << QPointF(7, 9.5);
        QTest::newRow("light, one and a half") << false << 1.5 << QPointF(7.3, 9);
    }
    void cardBoxCopyMatchesTheDrawing()
    {
        QFETCH(bool, escuro);
        QFETCH(double, escala);
        QFETCH(QPointF, onde);
        const QRectF caixa(onde, QSizeF(180, 96));
        const auto pintar = [&](bool copia) {
            QImage img(QSize(220, 130) * escala, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(escala);
            img.fill(QColor(0x80, 0x70, 0x60));
            QPainter p(&img);
            // Twice: the second time comes from the picture.
            for (int i = 0; i < (copia ? 2 : 1); ++i)
                copia ? Painel::pintarDecoracao(p, caixa, escuro) : Painel::desenharDecoracao(p, caixa, escuro);
            return img;
        };
        QImage copiada = pintar(true);
        // Drawn twice over one another, as the copy was.
        QImage desenhada(QSize(220, 130) * escala, QImage::Format_ARGB32_Premultiplied);
        desenhada.setDevicePixelRatio(escala);
        desenhada.fill(QColor(0x80, 0x70, 0x60));
        {
            QPainter p(&desenhada);
            Painel::desenharDecoracao(p, caixa, escuro);
            Painel::desenharDecoracao(p, caixa, escuro);
        }
        int pior = 0;
        for (int y = 0; y < copiada.height(); ++y)
            for (int x = 0; x < copiada.width(); ++x) {
                const QRgb a = copiada.pixel(x, y), b = desenhada.pixel(x, y);
                pior = std::max({pior, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
            }
        // The light theme's shadow rings are under 2 % black each: gathered in one 8-bit
        // picture first, they round a few levels apart at most, which no eye tells.
        QVERIFY2(pior <= 4, qPrintable(QString::number(pior)));
        // And it is a box at all: the surface inside differs from the page.
        const QPoint dentro = (caixa.center() * escala).toPoint();
        QVERIFY(copiada.pixel(dentro) != QColor(0x80, 0x70, 0x60).rgb());
    }

    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](std::chrono::milliseconds, QObject *, std::function<void()>) {});
        // The update check the screen starts has nothing to say here.
        UniversalUpdateService::setInstalledVersionSource([] { return QStringLiteral("999.0.0"); });
    }

    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        host = std::make_unique<QWidget>();
        host->resize(1280, 900);
        host->show();
        signInAs(QStringLiteral("marco.manager"));
    }

    void cleanup()
    {
        host.reset();
        settle();
        fx.reset();
    }

    // ---- The stand-in

    void onlyReviewersReadTheFigures_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        for (const char *t : {"/api/dashboard/stats?period=all&kind=all", "/api/fit/metrics?days=30",
                              "/api/tickets/metrics?days=30", "/api/area-feedback/metrics/summary?days=30"}) {
            QTest::addRow("admin %s", t) << "ana.admin" << QByteArray(t) << 200;
            QTest::addRow("manager %s", t) << "marco.manager" << QByteArray(t) << 200;
            QTest::addRow("support %s", t) << "sofia.support" << QByteArray(t) << 403;
            QTest::addRow("user %s", t) << "ueli.user" << QByteArray(t) << 403;
        }
        QTest::newRow("unknown period") << "ana.admin" << QByteArray("/api/dashboard/stats?period=decade&kind=all") << 400;
        QTest::newRow("unknown kind") << "ana.admin" << QByteArray("/api/dashboard/stats?period=all&kind=PARTY") << 400;
        QTest::newRow("days 0") << "ana.admin" << QByteArray("/api/fit/metrics?days=0") << 400;
        QTest::newRow("days not a number") << "ana.admin" << QByteArray("/api/tickets/metrics?days=week") << 400;
        QTest::newRow("days over ten years") << "ana.admin" << QByteArray("/api/area-feedback/metrics/summary?days=3651") << 400;
    }
    void onlyReviewersReadTheFigures()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        int got = 0;
        get(login, target, &got);
        QCOMPARE(got, status);
    }

    void everyPeriodAndKindDecodesStrictly_data()
    {
        QTest::addColumn<PeriodoPainel>("periodo");
        QTest::addColumn<TipoPainel>("tipo");
        for (PeriodoPainel p : periodos())
            for (TipoPainel t : tipos())
                QTest::addRow("%s %s", qPrintable(wireDoPeriodo(p)), qPrintable(wireDoTipo(t))) << p << t;
    }
    void everyPeriodAndKindDecodesStrictly()
    {
        QFETCH(PeriodoPainel, periodo);
        QFETCH(TipoPainel, tipo);
        const QJsonObject stats =
            get("ana.admin", ("/api/dashboard/stats?period=" + wireDoPeriodo(periodo) + "&kind=" + wireDoTipo(tipo)).toUtf8());
        const DashboardStats d = DashboardStats::fromJson(stats);
        const QJsonObject a = stats.value("activityByKind").toObject();
        QCOMPARE(d.activityByKind().total(), a.value("engagements").toInt() + a.value("events").toInt()
                                                 + a.value("roomBookings").toInt());
        // The kind filter keeps the other kind out.
        if (tipo == TipoPainel::engajamento)
            QCOMPARE(a.value("events").toInt(), 0);
        if (tipo == TipoPainel::evento)
            QCOMPARE(a.value("engagements").toInt(), 0);
        QCOMPARE(periodo == PeriodoPainel::tudo, !stats.contains("periodStart"));
        int trend = 0;
        for (const MonthlyTrend &m : d.monthlyTrend())
            trend += m.count();
        QCOMPARE(trend, stats.value("totalBookings").toInt());
        // Averages are real numbers on the wire even when whole.
        QVERIFY(stats.value("avgAttendees").isDouble());
    }

    void fitMetricsFollowTheSavedAssessments()
    {
        const QJsonObject before = get("ana.admin", "/api/fit/metrics?days=30");
        const QString token = reviewtest::signIn(*service, "ueli.user");
        const QJsonObject answers{{"problem", 5}, {"sponsorship", 5}, {"ambiguity", 4}, {"timing", 4}, {"openness", 4}};
        const auto saved = reviewtest::call(*service, "POST", "/api/fit",
                                            {{"organizationName", "Fresh Co"}, {"answers", answers}}, token);
        QCOMPARE(saved.status, 201);
        const QJsonObject after = get("ana.admin", "/api/fit/metrics?days=30");
        QCOMPARE(after.value("count").toInt(), before.value("count").toInt() + 1);
        QCOMPARE(after.value("readyToRace").toInt(), before.value("readyToRace").toInt() + 1);
        QCOMPARE(after.value("byVerdict").toObject().value("CHAMPIONSHIP").toInt(),
                 before.value("byVerdict").toObject().value("CHAMPIONSHIP").toInt() + 1);
    }

    void ticketMetricsCountTheTicketsListed()
    {
        const QJsonObject m = get("ana.admin", "/api/tickets/metrics?days=3650");
        const auto listed = reviewtest::call(*service, "GET", "/api/tickets", {}, reviewtest::signIn(*service, "ana.admin"));
        const QJsonDocument doc = QJsonDocument::fromJson(listed.body);
        const QJsonArray tickets = doc.isArray() ? doc.array() : doc.object().value("tickets").toArray();
        QVERIFY(!tickets.isEmpty());
        QCOMPARE(m.value("total").toInt(), tickets.size());
        int categories = 0;
        for (const QJsonValue &v : m.value("porCategoria").toObject())
            categories += v.toInt();
        QCOMPARE(categories, m.value("total").toInt());
    }

    void plannedDelayAndFailure()
    {
        service->planDashboardReply("/api/fit/metrics", 0, 503);
        int status = 0;
        get("ana.admin", "/api/fit/metrics?days=7", &status);
        QCOMPARE(status, 503);
        get("ana.admin", "/api/fit/metrics?days=7", &status);
        QCOMPARE(status, 200);
    }

    // ---- Dashboard screen

    void simpleTabShowsTheAllTimeFigures()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::carregou);
        QVERIFY(loaded.wait());
        QVERIFY(screen->estatisticas());
        const auto reqs = requestsTo("/api/dashboard/stats");
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(reqs[0].query().queryItemValue("period"), QStringLiteral("all"));
        QCOMPARE(reqs[0].query().queryItemValue("kind"), QStringLiteral("all"));
        const DashboardStats &s = *screen->estatisticas();
        auto *simples = screen->simples();
        QVERIFY(simples);
        auto tile = [simples](const char *name) { return simples->findChild<StatTile *>(QString::fromLatin1(name)); };
        QCOMPARE(tile("tileEverything")->valor(), QString::number(s.activityByKind().total()));
        QCOMPARE(tile("tileWaiting")->valor(), QString::number(s.statusDistribution().pending()));
        const int decided = s.statusDistribution().approved() + s.statusDistribution().notApproved();
        QCOMPARE(tile("tileApproved")->valor(),
                 QString::number(percentual(s.statusDistribution().approved(), decided)) + u'%');
        QCOMPARE(tile("tileApproved")->etiqueta(),
                 QStringLiteral("%1 of %2").arg(s.statusDistribution().approved()).arg(decided));
        auto *chart = simples->findChild<ChartKit::GraficoDeLinhas *>(QStringLiteral("overTimeChart"));
        QVERIFY(chart);
        QCOMPARE(chart->series().size(), 2);
        QCOMPARE(chart->series()[1].valores.size(), s.monthlyTrend().size());
        QVERIFY(!chart->accessibleName().isEmpty());
        QVERIFY(chart->accessibleDescription().contains(s.monthlyTrend().constLast().month()));
        auto *donut = simples->findChild<ChartKit::Rosca *>(QStringLiteral("activityDonut"));
        QVERIFY(donut);
        QVERIFY(donut->accessibleName().contains(QStringLiteral("visits")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
    }

    void simpleLayoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("wide") << 1240 << false << true;
        QTest::newRow("899 stacks the charts") << 899 << false << false;
        QTest::newRow("659 makes the tiles a strip") << 659 << true << false;
    }
    void simpleLayoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, strip);
        QFETCH(bool, sideBySide);
        const DashboardStats stats = DashboardStats::fromJson(get("ana.admin", "/api/dashboard/stats?period=all&kind=all"));
        auto *p = mount(new PainelSimples(stats, true), width, 700);
        QCoreApplication::processEvents();
        QCOMPARE(p->faixa()->emFaixa(), strip);
        QCOMPARE(p->ladoALado(), sideBySide);
        // Everything but the body of a card is 92 high.
        QCOMPARE(p->cartaoDoTempo()->altura(), std::clamp(p->cartaoDoTempo()->height() - ChartCard::kMoldura, 0, 900));
    }

    void shortWindowsScrollTheSimpleTab()
    {
        auto *screen = mount(new DashboardScreen, 1100, 400);
        QSignalSpy loaded(screen, &DashboardScreen::carregou);
        QVERIFY(loaded.wait());
        QCoreApplication::processEvents();
        QScrollArea *page = screen->paginaSimples();
        QVERIFY(page->widget()->height() >= 560);
        QVERIFY(page->verticalScrollBar()->maximum() > 0);
    }

    void narrowWindowsKeepTheChartsReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("donutOnTop");
        QTest::newRow("phone-sized") << 480 << true;
        QTest::newRow("tablet-sized") << 700 << false;
    }
    void narrowWindowsKeepTheChartsReadable()
    {
        QFETCH(int, width);
        QFETCH(bool, donutOnTop);
        auto *screen = mount(new DashboardScreen, width, 900);
        QSignalSpy loaded(screen, &DashboardScreen::carregou);
        QVERIFY(loaded.wait());
        QTRY_VERIFY(screen->simples() && !screen->simples()->ladoALado());
        auto *simples = screen->simples();
        QTRY_VERIFY(simples->cartaoDoTempo()->altura() >= PainelSimples::kCorpoMinimo);
        QCOMPARE(simples->roscaEmPe(), donutOnTop);
        QVERIFY(simples->cartaoDaRosca()->altura() >= PainelSimples::kCorpoMinimo);
        // The whole ring is drawn inside its widget, and every legend entry gets a line.
        auto *donut = simples->findChild<ChartKit::Rosca *>(QStringLiteral("activityDonut"));
        QTRY_VERIFY(2 * donut->raio() <= std::min(donut->width(), donut->height()));
        auto *legend = simples->findChild<LegendaDaRosca *>(QStringLiteral("activityDonutLegend"));
        QVERIFY(legend->densidade() != LegendaDaRosca::Densidade::minima);
        // Both cards lie inside the page, which scrolls to reach the second.
        QWidget *card = simples->cartaoDaRosca();
        QTRY_VERIFY(card->mapTo(simples, QPoint(0, card->height())).y() <= simples->height());
        QScrollArea *page = screen->paginaSimples();
        QTRY_VERIFY(page->widget()->height() >= simples->alturaMinima(simples->width()));
    }

    void statTileTagsAreNeverCut_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::newRow("short beside the icon") << QStringLiteral("3 of 5") << 220 << true;
        QTest::newRow("long under the icon") << QStringLiteral("10 waiting for a decision") << 180 << false;
        QTest::newRow("one long word under the icon") << QStringLiteral("நிலுவையிலுள்ளவைகாத்திருக்கின்றன") << 180 << false;
    }
    void statTileTagsAreNeverCut()
    {
        QFETCH(QString, tag);
        QFETCH(int, width);
        QFETCH(bool, beside);
        StatTile tile(false, QStringLiteral("42"), QStringLiteral("Days to decision"), QStringLiteral("schedule"), tag);
        QCOMPARE(tile.etiquetaAoLado(width), beside);
        if (beside) {
            QCOMPARE(tile.heightForWidth(width), StatTile::kAltura);
            return;
        }
        // Under the icon the tile grows by the wrapped pill, so nothing is cut.
        QVERIFY(tile.heightForWidth(width) > StatTile::kAltura + 8 + 12);
        QVERIFY(tile.heightForWidth(width - 60) >= tile.heightForWidth(width));
        QVERIFY(tile.accessibleName().contains(tag));
    }

    void cutBarLabelsReadWholeOnHover()
    {
        // The label column is 104 in a narrow bar and grows with a wide one, up to 190.
        QCOMPARE(ChartKit::BarraHorizontal::larguraDoRotulo(220), 104);
        QCOMPARE(ChartKit::BarraHorizontal::larguraDoRotulo(400), 152);
        QCOMPARE(ChartKit::BarraHorizontal::larguraDoRotulo(1200), 190);
        ChartKit::BarraHorizontal shortOne(QStringLiteral("ERU"), 0.5, QStringLiteral("16"), Qt::red, false);
        shortOne.resize(220, 20);
        QVERIFY(!shortOne.rotuloCortado());
        QVERIFY(shortOne.dicaDoRotulo().isEmpty());
        // A service name: cut in a narrow bar, whole in the tooltip, its markup shown as text.
        ChartKit::BarraHorizontal longOne(QStringLiteral("Travel & <b>Hospitality</b>"), 0.5, QStringLiteral("7"),
                                          Qt::red, false);
        longOne.resize(220, 20);
        QVERIFY(longOne.rotuloCortado());
        QVERIFY(longOne.dicaDoRotulo().contains(QStringLiteral("Travel &amp; &lt;b&gt;Hospitality&lt;/b&gt;")));
        // A wide bar has room for it.
        longOne.resize(1200, 20);
        QVERIFY(!longOne.rotuloCortado());
        QVERIFY(longOne.dicaDoRotulo().isEmpty());
        longOne.resize(220, 20);
        longOne.definir(QStringLiteral("CMT"), 0.2, QStringLiteral("9"), Qt::red);
        QVERIFY(longOne.dicaDoRotulo().isEmpty());
    }

    void firstLoadFailureShowsTheFullError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"error": "boom"})");
        QTest::newRow("a required key missing") << 200 << QByteArray(R"({"totalBookings": 3})");
        QTest::newRow("a count that is not an integer")
            << 200 << QByteArray(R"({"totalBookings": 2.5, "thisMonthBookings": 1})");
    }
    void firstLoadFailureShowsTheFullError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        standin::HttpResponse r;
        r.status = status;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = body;
        fx->server().scriptNextReply("GET", "/api/dashboard/stats", r);
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::carregou);
        QVERIFY(loaded.wait());
        auto *text = screen->findChild<QLabel *>(QStringLiteral("dashboardFullErrorText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QString::fromLatin1(DashboardScreen::kErroFixo));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
        // Retry keeps the error until the reply, then shows the figures.
        screen->findChild<QPushButton *>(QStringLiteral("dashboardFullErrorRetry"))->click();
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("dashboardFullErrorText")));
        QVERIFY(loaded.wait());
        QTRY_VERIFY(screen->simples());
    }

    void reloadFailureShowsTheBannerOnBothTabs()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::carregou);
        QVERIFY(loaded.wait());
        fx->server().scriptNextReply("GET", "/api/dashboard/stats", standin::HttpResponse::json(503, QJsonObject{}));
        screen->atualizar(); // F5
        QVERIFY(loaded.wait());
        QVERIFY(screen->simples()); // the figures stay
        auto *banner = screen->findChild<QLabel *>(QStringLiteral("dashboardErrorBannerText"));
        QVERIFY(banner);
        QCOMPARE(banner->text(), QString::fromLatin1(DashboardScreen::kErroFixo));
        screen->selecionarAba(1);
        QTRY_VERIFY(screen->avancado());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
        screen->findChild<QPushButton *>(QStringLiteral("dashboardBannerClose"))->click();
        QTRY_VERIFY(!screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
        QVERIFY(!screen->textoDoErro());
        settle();
    }

    void switchingTabsLoadsOnlyTheAdvancedTab()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::carregou);
        QVERIFY(loaded.wait());
        auto allTime = [this] {
            int n = 0;
            for (const auto &r : requestsTo("/api/dashboard/stats"))
                n += r.query().queryItemValue("period") == u"all";
            return n;
        };
        QCOMPARE(allTime(), 1);
        for (int round = 1; round <= 2; ++round) {
            screen->selecionarAba(1);
            QTRY_VERIFY(screen->avancado());
            QSignalSpy done(screen->avancado(), &DashboardAdvanced::carregamentoTerminou);
            QVERIFY(done.wait());
            QCOMPARE(requestsTo("/api/fit/metrics").size(), round);
            screen->selecionarAba(0);
            QTRY_VERIFY(screen->simples());
        }
        QCOMPARE(allTime(), 1);
    }

    // ---- Advanced dashboard

    void filtersBecomeParameters_data()
    {
        QTest::addColumn<std::optional<PeriodoPainel>>("periodo");
        QTest::addColumn<std::optional<TipoPainel>>("tipo");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("days");
        QTest::newRow("week") << std::optional(PeriodoPainel::semana) << std::optional<TipoPainel>() << "week" << "all" << "7";
        QTest::newRow("all time") << std::optional(PeriodoPainel::tudo) << std::optional<TipoPainel>() << "all" << "all"
                                  << "3650";
        QTest::newRow("kind only keeps the days") << std::optional<PeriodoPainel>() << std::optional(TipoPainel::evento)
                                                  << "6months" << "EVENT" << "180";
        QTest::newRow("engagements") << std::optional<PeriodoPainel>() << std::optional(TipoPainel::engajamento)
                                     << "6months" << "ENGAGEMENT" << "180";
    }
    void filtersBecomeParameters()
    {
        QFETCH(std::optional<PeriodoPainel>, periodo);
        QFETCH(std::optional<TipoPainel>, tipo);
        QFETCH(QString, period);
        QFETCH(QString, kind);
        QFETCH(QString, days);
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::carregamentoTerminou);
        QVERIFY(done.wait());
        fx->server().clearReceivedRequests();
        if (periodo)
            adv->aoMudarPeriodo(*periodo);
        if (tipo)
            adv->aoMudarTipo(*tipo);
        QVERIFY(done.wait());
        const auto stats = requestsTo("/api/dashboard/stats");
        QCOMPARE(stats.size(), 1);
        QCOMPARE(stats[0].query().queryItemValue("period"), period);
        QCOMPARE(stats[0].query().queryItemValue("kind"), kind);
        for (const char *path : {"/api/fit/metrics", "/api/tickets/metrics"}) {
            const auto r = requestsTo(QString::fromLatin1(path));
            QCOMPARE(r.size(), 1);
            QCOMPARE(r[0].query().queryItemValue("days"), days);
        }
        // Choosing what is already chosen starts nothing.
        const int loads = adv->geracao();
        adv->aoMudarPeriodo(adv->periodo());
        adv->aoMudarTipo(adv->tipo());
        QCOMPARE(adv->geracao(), loads);
    }

    void staleRepliesAreDropped_data()
    {
        // What happens to the first load: its statistics come late, after a second load
        // started; the first load writes nothing and asks for nothing more.
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("viaReset");
        QTest::newRow("slow success") << false << false;
        QTest::newRow("slow failure leaves no error") << true << false;
        QTest::newRow("reset reports kind then period") << false << true;
    }
    void staleRepliesAreDropped()
    {
        QFETCH(bool, firstFails);
        QFETCH(bool, viaReset);
        auto *adv = mount(new DashboardAdvanced(false));
        QSignalSpy done(adv, &DashboardAdvanced::carregamentoTerminou);
        QVERIFY(done.wait());
        if (viaReset) {
            adv->aoMudarTipo(TipoPainel::evento);
            QVERIFY(done.wait());
            adv->aoMudarPeriodo(PeriodoPainel::ano);
            QVERIFY(done.wait());
        }
        fx->server().clearReceivedRequests();
        const int finishedBefore = int(done.size());
        service->planDashboardReply("/api/dashboard/stats", 400, firstFails ? 500 : 0);
        if (viaReset) {
            adv->barraDeFiltros()->setAberto(true);
            auto *reset = adv->barraDeFiltros()->findChild<QAbstractButton *>(QStringLiteral("dashboardFilterReset"));
            QVERIFY(reset && reset->isVisible());
            reset->click();
        } else {
            adv->aoMudarPeriodo(PeriodoPainel::semana);
            QTest::qWait(50);
            adv->aoMudarPeriodo(PeriodoPainel::mes);
        }
        QCOMPARE(adv->geracao(), viaReset ? 5 : 3);
        QVERIFY(done.wait(5000));
        settle();
        const auto stats = requestsTo("/api/dashboard/stats");
        QCOMPARE(stats.size(), 2);
        if (viaReset) {
            // The first of the two asks with the new kind and the old period.
            QCOMPARE(stats[0].query().queryItemValue("kind"), QStringLiteral("all"));
            QCOMPARE(stats[0].query().queryItemValue("period"), QStringLiteral("year"));
        }
        // Only the newest load went on to the metrics.
        const auto fit = requestsTo("/api/fit/metrics");
        QCOMPARE(fit.size(), 1);
        QCOMPARE(fit[0].query().queryItemValue("days"), viaReset ? QStringLiteral("180") : QStringLiteral("30"));
        QCOMPARE(requestsTo("/api/tickets/metrics").size(), 1);
        QVERIFY(!adv->erroEstatisticas());
        QVERIFY(!adv->carregando());
        QCOMPARE(done.size(), finishedBefore + 1);
        QCOMPARE(adv->estado(), DashboardAdvanced::Estado::conteudo);
        QCOMPARE(adv->legenda().endsWith(QStringLiteral("everything")), true);
    }

    void sourcesFailOnTheirOwn()
    {
        service->planDashboardReply("/api/fit/metrics", 0, 500);
        service->planDashboardReply("/api/tickets/metrics", 0, 503);
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::carregamentoTerminou);
        QVERIFY(done.wait());
        QVERIFY(adv->erroFit());
        QVERIFY(adv->erroSuporte());
        QCOMPARE(adv->estado(), DashboardAdvanced::Estado::conteudo);
        auto notices = adv->findChildren<QWidget *>(QStringLiteral("noticeCard"));
        QStringList kinds;
        for (QWidget *n : notices)
            if (!n->property("aviso").toString().isEmpty())
                kinds << n->property("aviso").toString();
        QVERIFY(kinds.contains(QStringLiteral("fitError")));
        QVERIFY(kinds.contains(QStringLiteral("supportError")));
        // The conversion card reads the statistics only.
        QVERIFY(adv->findChild<ChartCard *>(QStringLiteral("fitConversionCard")) || kinds.contains("conversionEmpty"));
        // The next successful load brings the blocks back.
        adv->recarregar();
        QVERIFY(done.wait());
        QVERIFY(!adv->erroFit());
        QVERIFY(adv->findChild<QWidget *>(QStringLiteral("fitBlock")));
        QVERIFY(adv->findChild<QWidget *>(QStringLiteral("supportBlock")));
    }

    void statisticsFailure_data()
    {
        QTest::addColumn<bool>("heldBefore");
        QTest::newRow("first load: the error state") << false;
        QTest::newRow("reload: the figures stay, no message") << true;
    }
    void statisticsFailure()
    {
        QFETCH(bool, heldBefore);
        if (!heldBefore)
            service->planDashboardReply("/api/dashboard/stats", 0, 500);
        auto *adv = mount(new DashboardAdvanced(false));
        QSignalSpy done(adv, &DashboardAdvanced::carregamentoTerminou);
        if (heldBefore) {
            QVERIFY(done.wait());
            service->planDashboardReply("/api/dashboard/stats", 0, 500);
            adv->recarregar();
        }
        QVERIFY(done.wait());
        settle();
        if (heldBefore) {
            QCOMPARE(adv->estado(), DashboardAdvanced::Estado::conteudo);
            QCOMPARE(adv->opacidade(), 1.0);
            QVERIFY(!adv->findChild<QWidget *>(QStringLiteral("dashboardAdvancedError")));
        } else {
            QCOMPARE(adv->estado(), DashboardAdvanced::Estado::erro);
            auto *msg = adv->findChild<QLabel *>(QStringLiteral("dashboardAdvancedErrorMessage"));
            QVERIFY(msg);
            // The service's own short message passes through mensagemDeErro.
            QCOMPARE(msg->text(), QStringLiteral("The service could not compute this figure"));
            // Retry clears the error at once and shows the waiting state.
            adv->findChild<QPushButton *>(QStringLiteral("dashboardAdvancedRetry"))->click();
            QCOMPARE(adv->estado(), DashboardAdvanced::Estado::esperando);
            QVERIFY(done.wait());
            QCOMPARE(adv->estado(), DashboardAdvanced::Estado::conteudo);
        }
    }

    void reloadFadesUntilTheStatisticsArrive()
    {
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::carregamentoTerminou);
        QVERIFY(done.wait());
        service->planDashboardReply("/api/dashboard/stats", 300);
        adv->recarregar();
        QVERIFY(adv->atualizandoPorPuxar());
        QVERIFY(adv->carregando());
        QTRY_COMPARE(adv->opacidade(), 0.45);
        QVERIFY(adv->barraDeFiltros()->findChild<QWidget *>(QStringLiteral("dashboardRefreshing"))->isVisible());
        QVERIFY(done.wait());
        QVERIFY(!adv->atualizandoPorPuxar());
        QTRY_COMPARE(adv->opacidade(), 1.0);
    }

    void aReloadReplacesOnlyWhatItsRepliesChange()
    {
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::carregamentoTerminou);
        QVERIFY(done.wait());
        auto barraDe = [adv](const char *cartao) -> ChartKit::BarraHorizontal * {
            auto *c = adv->findChild<ChartCard *>(QString::fromLatin1(cartao));
            return c ? c->findChild<ChartKit::BarraHorizontal *>() : nullptr;
        };
        QPointer<ChartKit::BarraHorizontal> velha = barraDe("requestStatusCard");
        QPointer<QWidget> fit = adv->findChild<QWidget *>(QStringLiteral("fitBlock"));
        QVERIFY(velha && fit);
        const double parcela = velha->mostrada();
        QVERIFY(parcela > 0);
        // Slow motion, so a fill growing from zero could not pass for one that stayed.
        Motion::setScale(10);
        const auto semMovimento = qScopeGuard([] { Motion::setScale(0); });
        service->planDashboardReply("/api/dashboard/stats", 300);
        service->planDashboardReply("/api/fit/metrics", 1500);
        adv->recarregar();
        // While the statistics are asked for, the page held is only dimmed.
        QVERIFY(velha && velha->isVisible());
        // The statistics replace their blocks; the fit block waits for its own reply.
        QTRY_VERIFY(!velha);
        QVERIFY(fit && fit->isVisible());
        ChartKit::BarraHorizontal *nova = barraDe("requestStatusCard");
        QVERIFY(nova);
        QTRY_VERIFY(nova->isVisible());
        // The same figures: the row goes on from the share it showed.
        QCOMPARE(nova->mostrada(), parcela);
        QVERIFY(done.wait(5000));
        QTRY_VERIFY(!fit);
    }

    void chartsSayWhatTheyShow()
    {
        auto *adv = mount(new DashboardAdvanced(false), 1400, 900);
        QSignalSpy done(adv, &DashboardAdvanced::carregamentoTerminou);
        QVERIFY(done.wait());
        const QList<QWidget *> charts = {
            adv->findChild<ChartKit::GraficoDeLinhas *>(QStringLiteral("trendChart")),
            adv->findChild<ChartKit::Rosca *>(QStringLiteral("activityDonut")),
            adv->findChild<ChartKit::GraficoDeBarras *>(QStringLiteral("spaceUsageChart")),
        };
        for (QWidget *c : charts) {
            QVERIFY(c);
            QVERIFY(c->accessibleName().contains(u' '));
            QVERIFY(!c->accessibleDescription().isEmpty());
        }
        for (auto *bar : adv->findChildren<ChartKit::BarraHorizontal *>())
            QVERIFY(bar->accessibleName().contains(QStringLiteral(": ")));
        for (auto *tile : adv->findChildren<StatTile *>())
            QVERIFY(!tile->accessibleName().isEmpty());
        // Every control can be found and has a name.
        for (auto *b : adv->findChildren<QAbstractButton *>()) {
            QVERIFY2(!b->objectName().isEmpty(), qPrintable(b->text()));
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
        }
    }

    // ---- Area metrics panel

    void areaPanelKeepsOnlyTheNewestReply()
    {
        auto *panel = mount(new AreaMetricsPanel(true));
        QSignalSpy loaded(panel, &AreaMetricsPanel::carregou);
        QVERIFY(loaded.wait());
        QCOMPARE(panel->estado(), AreaMetricsPanel::Estado::mostrando);
        QCOMPARE(panel->areas().size(), 3);
        service->planDashboardReply("/api/area-feedback/metrics/summary", 400);
        fx->server().clearReceivedRequests();
        panel->escolherDias(30);
        QCOMPARE(panel->estado(), AreaMetricsPanel::Estado::carregando);
        panel->escolherDias(365);
        QVERIFY(loaded.wait());
        settle();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(panel->dias(), 365);
        const auto reqs = requestsTo("/api/area-feedback/metrics/summary");
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[1].query().queryItemValue("days"), QStringLiteral("365"));
        // Tapping the chosen chip loads the same period again.
        panel->findChild<DashboardChip *>(QStringLiteral("areaPeriodChip_365"))->click();
        QCOMPARE(panel->estado(), AreaMetricsPanel::Estado::carregando);
        QVERIFY(loaded.wait());
    }

    void areaCards_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("npsText");
        QTest::addColumn<QString>("ratingText");
        QTest::addColumn<QString>("daysText");
        QTest::addColumn<bool>("noRatings");
        QTest::addColumn<double>("ratio");
        QTest::newRow("full")
            << QByteArray(R"({"areas":[{"area":"BUSINESS","rating":{"average":4.0,"count":1},"nps":{"score":50.7,"band":"bom","promoters":2,"passives":1,"detractors":1},"signedOff":99,"involved":100,"pending":1,"avgDaysToSignOff":2.0,"checklistItemsDone":7,"changeRequestsRaised":1}]})")
            << "50" << "4.0/5 · 1 rating" << "2.0" << false << 0.99;
        QTest::newRow("score only, nothing else")
            << QByteArray(R"({"areas":[{"area":"MARKETING","nps":{"score":10},"rating":{"average":5,"count":0}}]})")
            << "10" << "5/5 · 0 ratings" << "—" << true << 0.0;
        QTest::newRow("wrong types read as absent")
            << QByteArray(R"({"areas":[{"area":"TECH_DESIGN","rating":"x","nps":[1],"signedOff":"3","involved":4}]})")
            << "—" << "no ratings" << "—" << true << 0.0;
    }
    void areaCards()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, npsText);
        QFETCH(QString, ratingText);
        QFETCH(QString, daysText);
        QFETCH(bool, noRatings);
        QFETCH(double, ratio);
        standin::HttpResponse r;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = reply;
        fx->server().scriptNextReply("GET", "/api/area-feedback/metrics/summary", r);
        auto *panel = mount(new AreaMetricsPanel(false));
        QSignalSpy loaded(panel, &AreaMetricsPanel::carregou);
        QVERIFY(loaded.wait());
        QTRY_VERIFY(panel->findChild<QLabel *>(QStringLiteral("npsScore")));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("npsScore"))->text(), npsText);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("ratingText"))->text(), ratingText);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("avgDaysValue"))->text(), daysText);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("npsNoRatings")) != nullptr, noRatings);
        QCOMPARE(panel->findChild<QWidget *>(QStringLiteral("signOffBar"))->property("razao").toDouble(), ratio);
    }

    void unknownAreaKeepsAnEmptySlot()
    {
        standin::HttpResponse r;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = R"({"areas":[{"area":"BUSINESS"},{"area":"OTHER"},{"area":"MARKETING"}]})";
        fx->server().scriptNextReply("GET", "/api/area-feedback/metrics/summary", r);
        auto *panel = mount(new AreaMetricsPanel(false), 1000);
        QSignalSpy loaded(panel, &AreaMetricsPanel::carregou);
        QVERIFY(loaded.wait());
        QTRY_VERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCardEmpty")));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCard_BUSINESS")));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCard_MARKETING")));
    }

    void areaPanelFailureAndRetry()
    {
        service->planDashboardReply("/api/area-feedback/metrics/summary", 0, 500);
        auto *panel = mount(new AreaMetricsPanel(true));
        QSignalSpy loaded(panel, &AreaMetricsPanel::carregou);
        QVERIFY(loaded.wait());
        QCOMPARE(panel->estado(), AreaMetricsPanel::Estado::falhou);
        auto *retry = panel->findChild<QAbstractButton *>(QStringLiteral("areaMetricsRetry"));
        QVERIFY(retry);
        retry->click();
        QVERIFY(loaded.wait());
        QCOMPARE(panel->estado(), AreaMetricsPanel::Estado::mostrando);
        QCOMPARE(requestsTo("/api/area-feedback/metrics/summary").constLast().query().queryItemValue("days"),
                 QStringLiteral("180"));
    }
};

QTEST_MAIN(TestDashboardScreens)
#include "tst_dashboard_screens.moc"

// The dashboards against the stand-in: who may read the figures, the figures agreeing
// with the service's own data, the dashboard screen's states and tabs, the advanced
// dashboard's filters and the replies it drops once a newer load started, and the area
// metrics panel.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "models/dashboard_stats.h"
#include "providers/theme_provider.h"
#include "screens/dashboards/dashboard_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/universal_update_service.h"
#include "widgets/common/overlay_dialogs.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/common/toast_notification.h"
#include "widgets/dashboards/area_metrics_panel.h"
#include "widgets/dashboards/bars_chart.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/donut.h"
#include "widgets/dashboards/horizontal_bar.h"
#include "widgets/dashboards/lines_chart.h"
#include "widgets/dashboards/dashboard_advanced.h"
#include "widgets/dashboards/chart_card.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_filter_bar.h"
#include "widgets/dashboards/responsive_card_grid.h"
#include "widgets/dashboards/stat_tile.h"
#include "widgets/dashboards/dashboard_chip.h"
#include "widgets/dashboards/painel_simples.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QScrollBar>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolTip>
#include <QJsonArray>
#include <QRegularExpression>
#include <QVariantAnimation>
#include <QtTest>

using namespace Dashboards;
using testsupport::runTask;

// Puts the two filter enums into Qt's metatype system, since the data tables below carry them as
// columns and QTest stores each cell by its metatype. The macro has to stand at global scope, so
// both names are written out with their namespace.
Q_DECLARE_METATYPE(Dashboards::PeriodoPainel)
Q_DECLARE_METATYPE(Dashboards::TipoPainel)

namespace {
// The tooltip on screen, if any.
QLabel *shownToolTip()
{
    // Qt shows tooltips in a private class, QTipLabel, so it can be recognised by its class name
    // alone; the cast holds because that class derives from QLabel. The result is null while no
    // tooltip is visible, and the caller polls until one appears.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return static_cast<QLabel *>(w);
    }
    return nullptr;
}
} // namespace

namespace {
// A number of a reply as its text was written ("4.0" stays "4.0").
QString writtenNumber(const QByteArray &body, const QString &key)
{
    // Works on the raw text because a parsed JSON number no longer tells 4.0 from 4. The key goes
    // into the pattern unescaped, so it must hold no regex signs. The first place in the body
    // where the key has a number wins, at whatever depth; a key that is absent or holds a string
    // or null gives an empty string, which callers have to rule out.
    const QRegularExpression re(QStringLiteral("\"%1\"\\s*:\\s*(-?[0-9][0-9.eE+-]*)").arg(key));
    return re.match(QString::fromUtf8(body)).captured(1);
}

// Whether `image` holds a pixel within a few levels of `colour`.
bool holdsColour(const QImage &image, const QColor &colour, int tolerance = 24)
{
    // One matching pixel is enough, and alpha is ignored. Text edges are blended with the
    // background, so the full colour shows at best in the middle of a stroke, and the tolerance
    // allows for that. With 24, a red channel of 200 accepts 176 to 224, and green and blue must
    // match in the same pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

// The statistics of a reply with other figures: two more requests and one more approval
// every month, five more events.
QJsonObject withOtherFigures(QJsonObject stats)
{
    // The object comes in by value, so the caller's copy stays as it was. Reading a nested array
    // or object gives a copy as well, which is why each changed piece is written back: month into
    // array, array into stats, activity into stats.
    QJsonArray months = stats.value(QStringLiteral("monthlyTrend")).toArray();
    for (qsizetype i = 0; i < months.size(); ++i) {
        QJsonObject m = months[i].toObject();
        m[QStringLiteral("count")] = m.value(QStringLiteral("count")).toInt() + 2;
        m[QStringLiteral("approved")] = m.value(QStringLiteral("approved")).toInt() + 1;
        months[i] = m;
    }
    stats[QStringLiteral("monthlyTrend")] = months;
    QJsonObject a = stats.value(QStringLiteral("activityByKind")).toObject();
    a[QStringLiteral("events")] = a.value(QStringLiteral("events")).toInt() + 5;
    // The total grows by the same 5 as the events, which keeps it equal to engagements, events and
    // room bookings together. The reply's totalBookings is left alone, so after this change the
    // monthly counts no longer add up to it; use the result where that sum is not checked.
    a[QStringLiteral("total")] = a.value(QStringLiteral("total")).toInt() + 5;
    stats[QStringLiteral("activityByKind")] = a;
    return stats;
}

// Stops `change` at its middle: a linear change then shows the old and new values halfway.
void stopHalfway(QVariantAnimation *change)
{
    // Paused first, so the animation clock cannot move it on between this call and the checks.
    // Setting the time of a paused animation still updates its value: with a duration of 1500 the
    // chart stands at 750 and stays there.
    change->pause();
    change->setCurrentTime(change->duration() / 2);
}
} // namespace

// Each test function runs between init and cleanup with its own server, service and window. The
// usual path is to plan or script a reply, mount a widget, wait for its finished signal, then
// compare what it shows with what the service says when asked directly. Motion, language, theme
// and the API client are process-wide, so a test that changes one puts it back, mostly through a
// scope guard, which also runs when a check returns early.
class TestDashboardScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    // The same object answers the app's requests through the server and the tests' own direct
    // calls, so both see one set of data. Replies planned on it therefore apply to direct calls as
    // well.
    std::shared_ptr<standin::StandinService> service;
    // Parent and owner of the mounted widgets: destroying it destroys them, which cleanup relies
    // on to stop the loading before the server goes.
    std::unique_ptr<QWidget> host;

    // Signs in on the service directly and hands the session cookie to the app's client, so the
    // widgets' requests run under this login without a login screen. The direct calls made by get
    // sign in separately and leave this session alone.
    void signInAs(const QString &login)
    {
        const QString token = reviewtest::signIn(*service, login);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    QJsonObject get(const QString &login, const QByteArray &target, int *status = nullptr)
    {
        // Asks the service object without going through the server, so the call does not show up
        // among the requests that requestsTo counts and does not use up a reply scripted on the
        // server. It does use up a reply planned on the service for that path, so a call placed
        // between the plan and the widget's load would take the plan away.
        const auto r = reviewtest::call(*service, "GET", target, {}, reviewtest::signIn(*service, login));
        if (status)
            *status = r.status;
        return reviewtest::object(r);
    }

    QList<standin::HttpRequest> requestsTo(const QString &path) const
    {
        // Compares the path without its query and keeps the order of arrival, so an index into the
        // result means the first or second request. The list reaches back to the last clearing, or
        // to init if there was none.
        QList<standin::HttpRequest> out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.path() == path)
                out << r;
        return out;
    }

    template<typename W>
    W *mount(W *w, int width = 1280, int height = 900)
    {
        // The parent comes first because setParent hides the widget and the geometry counts from
        // the parent; show then brings it back. A size beyond the window's 1280 by 900 is still
        // laid out in full, and only what is painted gets clipped at the window's edge.
        w->setParent(host.get());
        w->setGeometry(0, 0, width, height);
        w->show();
        return w;
    }

    static void settle()
    {
        // Waits up to ten seconds until no detached task is running, so replies that were
        // overtaken have come in too before a test looks at the state. The macro returns from this
        // helper alone when it times out: the test is marked as failed, but its next lines still
        // run.
        QTRY_COMPARE_WITH_TIMEOUT(AppStart::detachedRunning(), 0, 10000);
    }

private Q_SLOTS:
    // The card's box is copied from a picture drawn once per size and look: the copy is
    // the box as drawn shape by shape, wherever it falls between pixels and at any scale.
    void cardBoxCopyMatchesTheDrawing_data()
    {
        // The rows mix both themes with whole and fractional positions. What matters is the place
        // in device pixels, position times scale: at scale 2, (7, 9.5) lands on whole pixels at
        // (14, 19), while at 1.5, (7.3, 9) lands between them at (10.95, 13.5).
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("scaleFactor");
        QTest::addColumn<QPointF>("where");
        QTest::newRow("dark, whole pixels") << true << 1.0 << QPointF(10, 12);
        QTest::newRow("light, whole pixels") << false << 1.0 << QPointF(10, 12);
        QTest::newRow("light, between pixels") << false << 1.0 << QPointF(10.5, 12.25);
        QTest::newRow("dark, twice the scale") << true << 2.0 << QPointF(7, 9.5);
        QTest::newRow("light, one and a half") << false << 1.5 << QPointF(7.3, 9);
    }
    void cardBoxCopyMatchesTheDrawing()
    {
        QFETCH(bool, dark);
        QFETCH(double, scaleFactor);
        QFETCH(QPointF, where);
        // The box leaves room for its shadow inside the 220 by 130 image: placed at (10, 12) it
        // ends at (190, 108), with 30 free on the right and 22 below.
        const QRectF boxRect(where, QSizeF(180, 96));
        const auto paintShadow = [&](bool lineCopy) {
            // The image is made in device pixels, 330 by 195 at scale 1.5, and the pixel ratio set
            // on it lets the painter go on working in the logical coordinates of the box.
            QImage img(QSize(220, 130) * scaleFactor, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(scaleFactor);
            // An opaque mid-tone, so that a lighter surface and a darker shadow both leave a
            // visible trace, and the alpha of the result stays full and need not be compared.
            img.fill(QColor(0x80, 0x70, 0x60));
            QPainter p(&img);
            // Twice: the second time comes from the picture.
            for (int i = 0; i < (lineCopy ? 2 : 1); ++i)
                lineCopy ? Dashboards::paintDecoration(p, boxRect, dark) : Dashboards::drawDecoration(p, boxRect, dark);
            return img;
        };
        QImage copied = paintShadow(true);
        // Drawn twice over one another, as the copy was.
        QImage drawn(QSize(220, 130) * scaleFactor, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(scaleFactor);
        drawn.fill(QColor(0x80, 0x70, 0x60));
        {
            // The inner block ends the painter before the pixels are read. The shadow is
            // translucent, so a second pass darkens it again; a single pass here would differ from
            // the copy for that reason alone.
            QPainter p(&drawn);
            Dashboards::drawDecoration(p, boxRect, dark);
            Dashboards::drawDecoration(p, boxRect, dark);
        }
        // Keeps the largest difference found in one colour channel of one pixel, not a sum or an
        // average. A pixel of 0x80 against 0x7D counts as 3 and passes, and one single pixel that
        // is 5 off fails the row.
        int worst = 0;
        for (int y = 0; y < copied.height(); ++y)
            for (int x = 0; x < copied.width(); ++x) {
                const QRgb a = copied.pixel(x, y), b = drawn.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
            }
        // The light theme's shadow rings are under 2 % black each: gathered in one 8-bit
        // picture first, they round a few levels apart at most, which no eye tells.
        QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
        // And it is a box at all: the surface inside differs from the page.
        const QPoint inside = (boxRect.center() * scaleFactor).toPoint();
        // Without this, two images in which nothing was drawn would agree perfectly. The centre is
        // turned into device pixels first: the box at (7, 9.5) has its centre at (97, 57.5), which
        // is pixel (194, 115) at scale 2.
        QVERIFY(copied.pixel(inside) != QColor(0x80, 0x70, 0x60).rgb());
    }

    void initTestCase()
    {
        // Test mode points Qt's standard paths at separate test folders, so whatever gets written
        // under them stays away from the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        // The scale multiplies animation durations, so 0 makes changes take effect without a wait.
        // Tests about movement raise it for themselves and put it back to 0; later tests count on
        // finding it there.
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
        // The scheduler drops the callbacks it is given, so no toast timer set in one test can
        // fire in the middle of another.
        ToastNotification::setScheduler([](std::chrono::milliseconds, QObject *, std::function<void()>) {});
        // The update check the screen starts has nothing to say here.
        UniversalUpdateService::setInstalledVersionSource([] { return QStringLiteral("999.0.0"); });
    }

    void init()
    {
        // The credential store is replaced before the client is reset and signed in, so the
        // session goes to the fake and not to the system's key store. The handler is in place
        // before any widget exists, and the sign-in comes last so that nothing the reset does can
        // undo it. If the listening check fails, QTest skips the test function.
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
        // The order matters. Destroying the window takes the widgets away, so they start no new
        // loads; then the tasks already running are waited for; and only then does the server go,
        // since those tasks may still be talking to it.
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
        // Four targets times four logins give sixteen rows: admin and manager may read, support
        // and ordinary users get 403. A new figures endpoint belongs in this list to have its
        // access covered.
        for (const char *t : {"/api/dashboard/stats?period=all&kind=all", "/api/fit/metrics?days=30",
                              "/api/tickets/metrics?days=30", "/api/area-feedback/metrics/summary?days=30"}) {
            QTest::addRow("admin %s", t) << "ana.admin" << QByteArray(t) << 200;
            QTest::addRow("manager %s", t) << "marco.manager" << QByteArray(t) << 200;
            QTest::addRow("support %s", t) << "sofia.support" << QByteArray(t) << 403;
            QTest::addRow("user %s", t) << "ueli.user" << QByteArray(t) << 403;
        }
        // The bad parameters are sent as an admin, so a 400 speaks about the parameter and cannot
        // be hidden by a refused login. The last row asks for 3651 days, one more than the 3650
        // that the all-time filter sends.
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
        QTest::addColumn<PeriodoPainel>("pickedPeriod");
        QTest::addColumn<TipoPainel>("pickedKind");
        // The rows come from the app's own lists of periods and kinds, crossed with one another,
        // so a value added to either list is tested without an edit here. The wire words make up
        // the row names.
        for (PeriodoPainel p : periods())
            for (TipoPainel t : panelTypes())
                QTest::addRow("%s %s", qPrintable(periodWire(p)), qPrintable(typeWire(t))) << p << t;
    }
    void everyPeriodAndKindDecodesStrictly()
    {
        QFETCH(PeriodoPainel, pickedPeriod);
        QFETCH(TipoPainel, pickedKind);
        const QJsonObject stats =
            get("ana.admin", ("/api/dashboard/stats?period=" + periodWire(pickedPeriod) + "&kind=" + typeWire(pickedKind)).toUtf8());
        // Decodes the real reply with the same decoder the dashboards use, then checks the result
        // against the raw JSON. A key the service stops sending, or sends with another type, shows
        // up here for the exact period and kind that lacks it.
        const DashboardStats d = DashboardStats::fromJson(stats);
        const QJsonObject a = stats.value("activityByKind").toObject();
        QCOMPARE(d.activityByKind().total(), a.value("engagements").toInt() + a.value("events").toInt()
                                                 + a.value("roomBookings").toInt());
        // The kind filter keeps the other kind out.
        if (pickedKind == TipoPainel::engajamento)
            QCOMPARE(a.value("events").toInt(), 0);
        if (pickedKind == TipoPainel::evento)
            QCOMPARE(a.value("engagements").toInt(), 0);
        // Compares two truths, so it fails both ways: a start date present for all time, and one
        // absent for a bounded period.
        QCOMPARE(pickedPeriod == PeriodoPainel::tudo, !stats.contains("periodStart"));
        int trend = 0;
        for (const MonthlyTrend &m : d.monthlyTrend())
            trend += m.count();
        // The monthly counts have to add up to the total: a request that falls outside the listed
        // months, or is counted in two of them, breaks the equality.
        QCOMPARE(trend, stats.value("totalBookings").toInt());
    }

    void fitMetricsFollowTheSavedAssessments()
    {
        // The metrics are read before and after one assessment is saved and compared by
        // difference, so the test does not depend on how many the seed holds. Reading is done as
        // an admin because the user who saves the assessment gets 403 on the metrics.
        const QJsonObject before = get("ana.admin", "/api/fit/metrics?days=30");
        const QString token = reviewtest::signIn(*service, "ueli.user");
        // These high answers are expected to land in the CHAMPIONSHIP verdict and to count as
        // ready, so a single save has to raise three figures by exactly one.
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
        // The widest range in use, 3650 days, keeps old tickets from dropping out of the count
        // while the list still shows them.
        const QJsonObject m = get("ana.admin", "/api/tickets/metrics?days=3650");
        const auto listed = reviewtest::call(*service, "GET", "/api/tickets", {}, reviewtest::signIn(*service, "ana.admin"));
        const QJsonDocument doc = QJsonDocument::fromJson(listed.body);
        // Takes the list either as a bare array or as an object with a tickets key. Any other
        // shape gives an empty array, which the next check refuses, so 0 can never be compared
        // with 0.
        const QJsonArray tickets = doc.isArray() ? doc.array() : doc.object().value("tickets").toArray();
        QVERIFY(!tickets.isEmpty());
        QCOMPARE(m.value("total").toInt(), tickets.size());
        int categories = 0;
        for (const QJsonValue &v : m.value("porCategoria").toObject())
            categories += v.toInt();
        // The categories have to add up to the total, so a ticket counted in two categories or in
        // none is noticed.
        QCOMPARE(categories, m.value("total").toInt());
    }

    void plannedDelayAndFailure()
    {
        // The plan takes a path, a delay in milliseconds and a status, where 0 stands for the
        // ordinary reply. One request uses it up: the first call gets 503 and the second 200. Many
        // tests below rely on that when they plan a failure and then expect the retry or the
        // reload to succeed.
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
        // The spy is attached after the mount and still catches the first load, because the reply
        // can arrive only once the event loop turns, which first happens in wait. Do not put
        // anything that runs events between the two lines.
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        QVERIFY(screen->statistics());
        const auto reqs = requestsTo("/api/dashboard/stats");
        // Exactly one request: opening the screen asks for the statistics once, over all time and
        // all kinds, without loading anything twice.
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(reqs[0].query().queryItemValue("period"), QStringLiteral("all"));
        QCOMPARE(reqs[0].query().queryItemValue("kind"), QStringLiteral("all"));
        const DashboardStats &s = *screen->statistics();
        auto *simple = screen->simple();
        QVERIFY(simple);
        auto tile = [simple](const char *name) { return simple->findChild<StatTile *>(QString::fromLatin1(name)); };
        QCOMPARE(tile("tileEverything")->valor(), QString::number(s.activityByKind().total()));
        QCOMPARE(tile("tileWaiting")->valor(), QString::number(s.statusDistribution().pending()));
        // The rate here is taken over the decided requests, so pending ones do not lower it: 3
        // approved, 1 not approved and 6 pending read as "3 of 4". The advanced dashboard's tile
        // of the same name divides by all requests instead.
        const int decided = s.statusDistribution().approved() + s.statusDistribution().notApproved();
        QCOMPARE(tile("tileApproved")->valor(),
                 QString::number(percentage(s.statusDistribution().approved(), decided)) + u'%');
        QCOMPARE(tile("tileApproved")->etiqueta(),
                 QStringLiteral("%1 of %2").arg(s.statusDistribution().approved()).arg(decided));
        auto *chart = simple->findChild<ChartKit::LinesChart *>(QStringLiteral("overTimeChart"));
        QVERIFY(chart);
        QCOMPARE(chart->series().size(), 2);
        // One point per month of the reply, so the second line can neither skip a month nor run
        // past the last one.
        QCOMPARE(chart->series()[1].seriesValues.size(), s.monthlyTrend().size());
        QVERIFY(!chart->accessibleName().isEmpty());
        const MonthlyTrend &last = s.monthlyTrend().constLast();
        // A chart is painted, so a screen reader depends on this description. The expected line is
        // built with the app's own requestsLine for the last month, and wording changes there need
        // no change here.
        QVERIFY(chart->accessibleDescription().contains(requestsLine(last.month(), last.count(), last.approved())));
        auto *donut = simple->findChild<ChartKit::Donut *>(QStringLiteral("activityDonut"));
        QVERIFY(donut);
        QVERIFY(donut->accessibleName().contains(QStringLiteral("visits")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
    }

    void simpleLayoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<bool>("sideBySide");
        // The widths step through two separate changes. At 899 the charts are stacked while the
        // tiles still form a grid; at 659 the tiles have become a strip as well. Both flags in
        // each row keep the two changes from being merged by accident.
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
        // The layout does its work when events are handled, so the geometry is read after a turn
        // of the loop.
        QCoreApplication::processEvents();
        QCOMPARE(p->band()->inBand(), strip);
        QCOMPARE(p->isSideBySide(), sideBySide);
        // Everything but the body of a card is 92 high.
        QCOMPARE(p->timeCard()->altura(), std::clamp(p->timeCard()->height() - ChartCard::kFrame, 0, 900));
    }

    void shortWindowsScrollTheSimpleTab()
    {
        auto *screen = mount(new DashboardScreen, 1100, 400);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        QCoreApplication::processEvents();
        QScrollArea *page = screen->simplePage();
        // The page keeps at least 560 of content although the window is 400 high. A scroll range
        // above 0 then proves that the rest can be reached, and that the charts were not squeezed
        // to fit.
        QVERIFY(page->widget()->height() >= 560);
        QVERIFY(page->verticalScrollBar()->maximum() > 0);
    }

    void narrowWindowsKeepTheChartsReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("donutOnTop");
        // Both widths stack the two cards. They differ inside the donut card: at 480 the ring
        // stands above its legend, at 700 beside it.
        QTest::newRow("phone-sized") << 480 << true;
        QTest::newRow("tablet-sized") << 700 << false;
    }
    void narrowWindowsKeepTheChartsReadable()
    {
        QFETCH(int, width);
        QFETCH(bool, donutOnTop);
        auto *screen = mount(new DashboardScreen, width, 900);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        // The layout follows the load in later turns of the loop, hence the retrying checks here
        // and below; reading the sizes at once could catch the cards before they were placed.
        QTRY_VERIFY(screen->simple() && !screen->simple()->isSideBySide());
        auto *simple = screen->simple();
        QTRY_VERIFY(simple->timeCard()->altura() >= PainelSimples::kMinBody);
        QCOMPARE(simple->uprightDonut(), donutOnTop);
        QVERIFY(simple->donutCard()->altura() >= PainelSimples::kMinBody);
        // The whole ring is drawn inside its widget, and every legend entry gets a line.
        auto *donut = simple->findChild<ChartKit::Donut *>(QStringLiteral("activityDonut"));
        // The diameter must fit the shorter side of the widget: a radius of 60 needs at least 120
        // both ways. Measuring one side alone would let the ring be cut along the other.
        QTRY_VERIFY(2 * donut->radius() <= std::min(donut->width(), donut->height()));
        auto *legend = simple->findChild<DonutLegend *>(QStringLiteral("activityDonutLegend"));
        QVERIFY(legend->density() != DonutLegend::Density::minimal);
        // Both cards lie inside the page, which scrolls to reach the second.
        QWidget *card = simple->donutCard();
        // Maps the lower edge of the card into the tab's coordinates, so the comparison holds
        // however deeply the card is nested.
        QTRY_VERIFY(card->mapTo(simple, QPoint(0, card->height())).y() <= simple->height());
        QScrollArea *page = screen->simplePage();
        // The page's content has to be as high as the tab needs at its present width. Less than
        // that would press the cards together instead of letting the page scroll.
        QTRY_VERIFY(page->widget()->height() >= simple->minHeight(simple->width()));
    }

    void statTileTagsAreNeverCut_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        // One tag fits beside the icon and two do not. The last row is a single long word without
        // spaces, where wrapping between words cannot help and the tag has to break inside the
        // word or be cut.
        QTest::newRow("short beside the icon") << QStringLiteral("3 of 5") << 220 << true;
        QTest::newRow("long under the icon") << QStringLiteral("10 waiting for a decision") << 180 << false;
        QTest::newRow("one long word under the icon") << QStringLiteral("நிலுவையிலுள்ளவைகாத்திருக்கின்றன") << 180 << false;
    }
    void statTileTagsAreNeverCut()
    {
        QFETCH(QString, tag);
        QFETCH(int, width);
        QFETCH(bool, beside);
        // The tile is not shown at all: the checks ask it for its height at a given width, as a
        // layout would, so they need no window.
        StatTile tile(false, QStringLiteral("42"), QStringLiteral("Days to decision"), QStringLiteral("schedule"), tag);
        QCOMPARE(tile.tagBeside(width), beside);
        if (beside) {
            QCOMPARE(tile.heightForWidth(width), StatTile::kHeight);
            return;
        }
        // Under the icon the tile grows by the wrapped pill, so nothing is cut.
        QVERIFY(tile.heightForWidth(width) > StatTile::kHeight + 8 + 12);
        // A narrower tile may not become lower, because the tag needs at least as many lines at
        // 120 as at 180. A layout that trusts heightForWidth would otherwise cut the tag.
        QVERIFY(tile.heightForWidth(width - 60) >= tile.heightForWidth(width));
        QVERIFY(tile.accessibleName().contains(tag));
    }

    void cutBarLabelsReadWholeOnHover()
    {
        // The label column is 104 in a narrow bar and grows with a wide one, up to 190.
        QCOMPARE(ChartKit::HorizontalBar::labelWidth(220), 104);
        // The middle width shows the growth, 152 of 400 being 38 percent, and the two outer widths
        // pin the limits, 104 at the lower end and 190 at the upper.
        QCOMPARE(ChartKit::HorizontalBar::labelWidth(400), 152);
        QCOMPARE(ChartKit::HorizontalBar::labelWidth(1200), 190);
        ChartKit::HorizontalBar shortOne(QStringLiteral("ERU"), 0.5, QStringLiteral("16"), Qt::red, false);
        shortOne.resize(220, 20);
        QVERIFY(!shortOne.clippedLabel());
        // No hint for a label that reads whole, since a tooltip would just repeat what is already
        // on screen.
        QVERIFY(shortOne.labelHint().isEmpty());
        // A service name: cut in a narrow bar, whole in the tooltip, its markup shown as text.
        ChartKit::HorizontalBar longOne(QStringLiteral("Travel & <b>Hospitality</b>"), 0.5, QStringLiteral("7"),
                                          Qt::red, false);
        longOne.resize(220, 20);
        QVERIFY(longOne.clippedLabel());
        // What the tooltip shows, read from the tooltip itself: the name, as plain text.
        longOne.show();
        // The bar has to be on screen before the event is sent. Sending the help event directly
        // replaces resting the mouse on the bar and the delay that goes with it.
        QVERIFY(QTest::qWaitForWindowExposed(&longOne));
        QHelpEvent hover(QEvent::ToolTip, QPoint(10, 10), longOne.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&longOne, &hover);
        QLabel *tip = nullptr;
        // The assignment sits in its own parentheses because the macro evaluates the expression
        // again at every poll, so tip ends up holding the label that was finally found.
        QTRY_VERIFY((tip = shownToolTip()));
        QCOMPARE(tip->text(), QStringLiteral("Travel & <b>Hospitality</b>"));
        // With automatic format detection Qt would take the tags in this name for rich text and
        // show a bold word, losing the characters the name really contains.
        QCOMPARE(tip->textFormat(), Qt::PlainText);
        // Tooltips are top-level windows shared by the whole application, so this one is hidden
        // before other code looks for a visible tooltip.
        QToolTip::hideText();
        longOne.hide();
        // A wide bar has room for it.
        longOne.resize(1200, 20);
        QVERIFY(!longOne.clippedLabel());
        QVERIFY(longOne.labelHint().isEmpty());
        // Back at the width where the long name was cut, a short name is assigned: the hint has to
        // follow the new label and must not keep what was worked out for the old one.
        longOne.resize(220, 20);
        longOne.assign(QStringLiteral("CMT"), 0.2, QStringLiteral("9"), Qt::red);
        QVERIFY(longOne.labelHint().isEmpty());
    }

    void barsOfOneCardLineUp()
    {
        // Money with its count is wider than the value column; the rows of one card keep
        // one track length anyway, so their bars compare at a glance.
        QWidget body;
        body.resize(420, 120);
        QList<ChartKit::HorizontalBar *> rows;
        for (const char *value : {"R$ 12.345,67 \u00b73", "R$ 9,00 \u00b71", "7"}) {
            // The rows share one parent, which is how they come to agree on a column width, and
            // the parent deletes them; the list merely keeps them at hand for the checks.
            auto *row = new ChartKit::HorizontalBar(QStringLiteral("Event"), 0.5, QString::fromUtf8(value), Qt::red,
                                                    false, &body);
            row->resize(420, 20);
            rows << row;
        }
        const QRectF first = rows.first()->trackRect();
        // Equal tracks alone would also hold if they had all shrunk to nothing, so the common
        // track must keep a usable length next to the wide money text.
        QVERIFY(first.width() > 100);
        for (const auto *row : rows) {
            QCOMPARE(row->trackRect(), first);
            // The first row has the widest text, so each row has to reserve at least that much,
            // including the last one, which shows a single digit.
            QVERIFY(row->valueWidth() >= rows.first()->naturalValueWidth());
        }
        // A row alone keeps the narrow column.
        ChartKit::HorizontalBar alone(QStringLiteral("Event"), 0.5, QStringLiteral("7"), Qt::red, false);
        // With no neighbours to line up with and a short value, nothing widens the column beyond
        // 30. It shows that the width agreed between rows comes from the rows and not from the bar
        // itself.
        QCOMPARE(alone.valueWidth(), 30);
    }

    void firstLoadFailureShowsTheFullError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Three ways to fail end in the same fixed text: a server error, a reply of 200 without
        // the required keys, and one with 2.5 where a whole number belongs. The "boom" of the
        // first reply is not what the user reads.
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
        // Scripted before the screen is mounted, because the screen loads by itself as soon as it
        // is there. The script answers one request, so the retry further down gets the service's
        // real reply.
        fx->server().scriptNextReply("GET", "/api/dashboard/stats", r);
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        auto *text = screen->findChild<QLabel *>(QStringLiteral("dashboardFullErrorText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QString::fromLatin1(DashboardScreen::kFixedError));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
        // Retry keeps the error until the reply, then shows the figures.
        screen->findChild<QPushButton *>(QStringLiteral("dashboardFullErrorRetry"))->click();
        // Checked straight after the click, before the event loop turns, which shows that the
        // error is not cleared when the retry starts but when its reply is in.
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("dashboardFullErrorText")));
        QVERIFY(loaded.wait());
        QTRY_VERIFY(screen->simple());
    }

    void reloadFailureShowsTheBannerOnBothTabs()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        // The failing reply is scripted only after the first load has finished, so there are
        // figures to keep. That is the difference from the full error page, which stands where no
        // figures exist yet.
        fx->server().scriptNextReply("GET", "/api/dashboard/stats", standin::HttpResponse::json(503, QJsonObject{}));
        screen->refreshNow(); // F5
        QVERIFY(loaded.wait());
        QVERIFY(screen->simple()); // the figures stay
        auto *banner = screen->findChild<QLabel *>(QStringLiteral("dashboardErrorBannerText"));
        QVERIFY(banner);
        QCOMPARE(banner->text(), QString::fromLatin1(DashboardScreen::kFixedError));
        screen->selectTab(1);
        // The banner belongs to the screen and not to a tab, so it has to survive the change to
        // the other one and remains until it is closed.
        QTRY_VERIFY(screen->advancedPanel());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
        screen->findChild<QPushButton *>(QStringLiteral("dashboardBannerClose"))->click();
        // Waits for the banner to go instead of looking once, because a widget is usually deleted
        // in a later turn of the loop than the click that closes it.
        QTRY_VERIFY(!screen->findChild<QWidget *>(QStringLiteral("dashboardErrorBanner")));
        QVERIFY(!screen->errorText());
        // The advanced tab began its own loads when it was selected; they are waited for here so
        // that they end while their page still exists.
        settle();
    }

    void switchingTabsLoadsOnlyTheAdvancedTab()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        // Counts the statistics requests that ask for all time. Those come from the simple tab,
        // since the advanced tab starts with six months, so both can use the same path without
        // being confused.
        auto allTime = [this] {
            int n = 0;
            for (const auto &r : requestsTo("/api/dashboard/stats"))
                n += r.query().queryItemValue("period") == u"all";
            return n;
        };
        QCOMPARE(allTime(), 1);
        // Two rounds, because the first visit to a tab proves little: the advanced tab loads on
        // each visit, raising its count to 1 and then 2, while coming back to the simple tab uses
        // the figures already held and adds no request.
        for (int round = 1; round <= 2; ++round) {
            screen->selectTab(1);
            QTRY_VERIFY(screen->advancedPanel());
            // The spy is made anew in each round, on the panel the tab shows at that moment, so a
            // spy from the round before is not waited on.
            QSignalSpy done(screen->advancedPanel(), &DashboardAdvanced::loadFinished);
            QVERIFY(done.wait());
            QCOMPARE(requestsTo("/api/fit/metrics").size(), round);
            screen->selectTab(0);
            QTRY_VERIFY(screen->simple());
        }
        QCOMPARE(allTime(), 1);
    }

    // ---- Advanced dashboard

    void filtersBecomeParameters_data()
    {
        QTest::addColumn<std::optional<PeriodoPainel>>("pickedPeriod");
        QTest::addColumn<std::optional<TipoPainel>>("pickedKind");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("days");
        // An empty optional means that filter is not touched, and the expected value is then its
        // default: six months, or all kinds. The metrics take days instead of a period, 7 for a
        // week, 180 for six months and 3650 for all time.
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
        QFETCH(std::optional<PeriodoPainel>, pickedPeriod);
        QFETCH(std::optional<TipoPainel>, pickedKind);
        QFETCH(QString, period);
        QFETCH(QString, kind);
        QFETCH(QString, days);
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        // The first load has finished and its requests are dropped, so the counts of one below
        // belong to the load that the filter started.
        fx->server().clearReceivedRequests();
        if (pickedPeriod)
            adv->aoMudarPeriodo(*pickedPeriod);
        if (pickedKind)
            adv->aoMudarTipo(*pickedKind);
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
        const int loads = adv->generation();
        // The generation number goes up with each load started, so an unchanged number shows at
        // once that nothing began; there is no need to wait and see whether a request arrives.
        adv->aoMudarPeriodo(adv->periodo());
        adv->aoMudarTipo(adv->tipo());
        QCOMPARE(adv->generation(), loads);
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
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        // For the reset both filters first have to differ from their defaults. Each change is
        // waited for, so these loads are complete and cannot be mistaken for the ones under test.
        if (viaReset) {
            adv->aoMudarTipo(TipoPainel::evento);
            QVERIFY(done.wait());
            adv->aoMudarPeriodo(PeriodoPainel::ano);
            QVERIFY(done.wait());
        }
        fx->server().clearReceivedRequests();
        const int finishedBefore = int(done.size());
        // The plan is used up by the next statistics request, which makes the first of the two
        // loads the slow one: its reply comes 400 ms later, as a failure or as an ordinary reply,
        // when the second load has already begun.
        service->planDashboardReply("/api/dashboard/stats", 400, firstFails ? 500 : 0);
        if (viaReset) {
            // The reset button sits in the panel that opens, so the panel is opened for the button
            // to be visible and take a click.
            adv->filtersBar()->setOpen(true);
            auto *reset = adv->filtersBar()->findChild<QAbstractButton *>(QStringLiteral("dashboardFilterReset"));
            QVERIFY(reset && reset->isVisible());
            reset->click();
        } else {
            adv->aoMudarPeriodo(PeriodoPainel::semana);
            // Gives the first request time to reach the service and take the planned delay. 50 ms
            // is well under the 400 of the delay, so its reply is still outstanding when the next
            // period is picked.
            QTest::qWait(50);
            adv->aoMudarPeriodo(PeriodoPainel::mes);
        }
        // Counts the loads so far. By filter it is the first load plus two picks, 3. By reset it
        // is the first load, the two changes that prepared the filters, and the two that the reset
        // itself starts, 5.
        QCOMPARE(adv->generation(), viaReset ? 5 : 3);
        QVERIFY(done.wait(5000));
        // The signal comes from the newest load, possibly before the delayed reply. Waiting for
        // the remaining tasks lets that reply arrive as well; the checks below would otherwise
        // pass without it having had a chance to do harm.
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
        // The days name the load they came from: 30 is the month picked last, 180 the six months
        // that the reset returns to. A 7 or a 365 would mean the overtaken load had gone on.
        QCOMPARE(fit[0].query().queryItemValue("days"), viaReset ? QStringLiteral("180") : QStringLiteral("30"));
        QCOMPARE(requestsTo("/api/tickets/metrics").size(), 1);
        QVERIFY(!adv->statisticsError());
        QVERIFY(!adv->loadingNow());
        // One finished signal for two loads started: the overtaken one ends silently, so a
        // listener is not told that loading is over while the newest load still runs.
        QCOMPARE(done.size(), finishedBefore + 1);
        QCOMPARE(adv->currentState(), DashboardAdvanced::Situation::content);
        QCOMPARE(adv->caption().endsWith(QStringLiteral("everything")), true);
    }

    void sourcesFailOnTheirOwn()
    {
        // Both metrics fail while the statistics succeed. Each source keeps its own error, and the
        // state of the whole page follows the statistics, so the page shows its content with a
        // notice in place of the two blocks.
        service->planDashboardReply("/api/fit/metrics", 0, 500);
        service->planDashboardReply("/api/tickets/metrics", 0, 503);
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        QVERIFY(adv->fitError());
        QVERIFY(adv->supportError());
        QCOMPARE(adv->currentState(), DashboardAdvanced::Situation::content);
        auto notices = adv->findChildren<QWidget *>(QStringLiteral("noticeCard"));
        QStringList kinds;
        // Other cards use the same object name, so the notices are told apart by a property that
        // says what each one is about; cards without it are passed over.
        for (QWidget *n : notices)
            if (!n->property("aviso").toString().isEmpty())
                kinds << n->property("aviso").toString();
        QVERIFY(kinds.contains(QStringLiteral("fitError")));
        QVERIFY(kinds.contains(QStringLiteral("supportError")));
        // The conversion card reads the statistics only.
        QVERIFY(adv->findChild<ChartCard *>(QStringLiteral("fitConversionCard")) || kinds.contains("conversionEmpty"));
        // The next successful load brings the blocks back.
        adv->reload();
        // The planned failures were used up by the first load, so this one gets ordinary replies,
        // and a stored error has to be cleared by the success that follows it.
        QVERIFY(done.wait());
        QVERIFY(!adv->fitError());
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
        // The moment of the plan makes the difference: before the mount it hits the first load,
        // while in the other branch it is set after that load and hits the reload.
        if (!heldBefore)
            service->planDashboardReply("/api/dashboard/stats", 0, 500);
        auto *adv = mount(new DashboardAdvanced(false));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        if (heldBefore) {
            QVERIFY(done.wait());
            service->planDashboardReply("/api/dashboard/stats", 0, 500);
            adv->reload();
        }
        QVERIFY(done.wait());
        settle();
        if (heldBefore) {
            QCOMPARE(adv->currentState(), DashboardAdvanced::Situation::content);
            // The reload dims the page, so a failed one has to brighten it again; otherwise the
            // old figures would stay but look as if they were still loading.
            QCOMPARE(adv->opacityValue(), 1.0);
            QVERIFY(!adv->findChild<QWidget *>(QStringLiteral("dashboardAdvancedError")));
        } else {
            QCOMPARE(adv->currentState(), DashboardAdvanced::Situation::error);
            auto *msg = adv->findChild<QLabel *>(QStringLiteral("dashboardAdvancedErrorMessage"));
            QVERIFY(msg);
            // The service's own short message passes through mensagemDeErro.
            QCOMPARE(msg->text(), QStringLiteral("The service could not compute this figure"));
            // Retry loads once its click is delivered (the load takes the button away).
            adv->findChild<QPushButton *>(QStringLiteral("dashboardAdvancedRetry"))->click();
            // Still the error state right after the click, because the load waits for a later turn
            // of the loop. Only the signal that follows tells that the content is back.
            QCOMPARE(adv->currentState(), DashboardAdvanced::Situation::error);
            QVERIFY(done.wait());
            QCOMPARE(adv->currentState(), DashboardAdvanced::Situation::content);
        }
    }

    void reloadFadesUntilTheStatisticsArrive()
    {
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        // The delay of 300 ms holds the reload open long enough to look at the dimmed page and the
        // refreshing sign; an immediate reply could end it before the first check.
        service->planDashboardReply("/api/dashboard/stats", 300);
        adv->reload();
        // Both flags are set within the call to reload, so they can be read without running the
        // event loop.
        QVERIFY(adv->updatingByPull());
        QVERIFY(adv->loadingNow());
        QTRY_COMPARE(adv->opacityValue(), 0.45);
        QVERIFY(adv->filtersBar()->findChild<QWidget *>(QStringLiteral("dashboardRefreshing"))->isVisible());
        QVERIFY(done.wait());
        QVERIFY(!adv->updatingByPull());
        QTRY_COMPARE(adv->opacityValue(), 1.0);
    }

    void aReloadReplacesOnlyWhatItsRepliesChange()
    {
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        auto barOf = [adv](const char *cardItem) -> ChartKit::HorizontalBar * {
            auto *c = adv->findChild<ChartCard *>(QString::fromLatin1(cardItem));
            return c ? c->findChild<ChartKit::HorizontalBar *>() : nullptr;
        };
        // A QPointer turns null when its widget is deleted, which is how the test tells a block
        // that was replaced from one that stayed. A plain pointer would be left dangling here.
        QPointer<ChartKit::HorizontalBar> oldBar = barOf("requestStatusCard");
        QPointer<QWidget> fit = adv->findChild<QWidget *>(QStringLiteral("fitBlock"));
        QVERIFY(oldBar && fit);
        const double share = oldBar->shownValue();
        // A share above zero is needed for the later comparison: at 0, a new bar that starts
        // growing from nothing would look the same as one that carries on from the old share.
        QVERIFY(share > 0);
        // Slow motion, so a fill growing from zero could not pass for one that stayed.
        Motion::setScale(10);
        const auto withoutMotion = qScopeGuard([] { Motion::setScale(0); });
        // The two delays open a gap of about 1.2 seconds between the statistics at 300 ms and the
        // fit metrics at 1500 ms, in which one block is already new and the other has to be the
        // old one still.
        service->planDashboardReply("/api/dashboard/stats", 300);
        service->planDashboardReply("/api/fit/metrics", 1500);
        adv->reload();
        // While the statistics are asked for, the page held is only dimmed.
        QVERIFY(oldBar && oldBar->isVisible());
        // The statistics replace their blocks; the fit block waits for its own reply.
        QTRY_VERIFY(!oldBar);
        QVERIFY(fit && fit->isVisible());
        // Looked up again by name, since the old bar is gone. Reading its value at once, with
        // motion ten times slower, catches a fill that had started over from zero.
        ChartKit::HorizontalBar *newWindow = barOf("requestStatusCard");
        QVERIFY(newWindow);
        QTRY_VERIFY(newWindow->isVisible());
        // The same figures: the row goes on from the share it showed.
        QCOMPARE(newWindow->shownValue(), share);
        QVERIFY(done.wait(5000));
        QTRY_VERIFY(!fit);
    }

    void chartsSayWhatTheyShow()
    {
        // At 1400 the page is wider than the window; it is still laid out at that width, and the
        // checks read names and sizes, not painted pixels.
        auto *adv = mount(new DashboardAdvanced(false), 1400, 900);
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        const QList<QWidget *> charts = {
            adv->findChild<ChartKit::LinesChart *>(QStringLiteral("trendChart")),
            adv->findChild<ChartKit::Donut *>(QStringLiteral("activityDonut")),
            adv->findChild<ChartKit::BarsChart *>(QStringLiteral("spaceUsageChart")),
        };
        for (QWidget *c : charts) {
            // The list is filled by lookups that can come back null, so the pointer is checked
            // before use; a renamed chart fails here instead of crashing.
            QVERIFY(c);
            QVERIFY(c->accessibleName().contains(u' '));
            QVERIFY(!c->accessibleDescription().isEmpty());
        }
        for (auto *bar : adv->findChildren<ChartKit::HorizontalBar *>()) {
            QVERIFY(bar->accessibleName().contains(QStringLiteral(": ")));
            const auto *body = bar->parentWidget();
            // Looks at direct children of the same parent only, the bars that share a card, since
            // bars of different cards may have tracks of different lengths.
            for (const auto *beside : body->findChildren<const ChartKit::HorizontalBar *>(Qt::FindDirectChildrenOnly))
                QCOMPARE(beside->trackRect().width(), bar->trackRect().width());
        }
        for (auto *tile : adv->findChildren<StatTile *>())
            QVERIFY(!tile->accessibleName().isEmpty());
        // Every control can be found and has a name.
        for (auto *b : adv->findChildren<QAbstractButton *>()) {
            // The message falls back on the button's text, because a button without an object name
            // could not otherwise be identified in the output.
            QVERIFY2(!b->objectName().isEmpty(), qPrintable(b->text()));
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
        }
    }

    // ---- Area metrics panel

    void areaPanelKeepsOnlyTheNewestReply()
    {
        auto *panel = mount(new AreaMetricsPanel(true));
        QSignalSpy loaded(panel, &AreaMetricsPanel::finishedLoading);
        QVERIFY(loaded.wait());
        QCOMPARE(panel->currentState(), AreaMetricsPanel::Situation::showing);
        QCOMPARE(panel->areas().size(), 3);
        // The delay is taken by the next summary request, the one for 30 days. The request for 365
        // days gets an ordinary reply, so the older answer arrives last and must not replace the
        // newer.
        service->planDashboardReply("/api/area-feedback/metrics/summary", 400);
        fx->server().clearReceivedRequests();
        panel->pickDays(30);
        QCOMPARE(panel->currentState(), AreaMetricsPanel::Situation::loadingNow);
        panel->pickDays(365);
        QVERIFY(loaded.wait());
        settle();
        // Two signals, one for the opening load and one for the newest pick. The reply for 30 days
        // has arrived by now, since the tasks were waited for, and it gave none.
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(panel->days(), 365);
        const auto reqs = requestsTo("/api/area-feedback/metrics/summary");
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[1].query().queryItemValue("days"), QStringLiteral("365"));
        // A chip is named by the label it shows, so speech input that reads the screen
        // reaches it; the long form is its description.
        auto *halfYear = panel->findChild<DashboardChip *>(QStringLiteral("areaPeriodChip_180"));
        QCOMPARE(halfYear->accessibleName(), halfYear->text());
        QCOMPARE(halfYear->accessibleDescription(), QStringLiteral("Last 180 days"));
        // Tapping the chosen chip loads the same period again.
        panel->findChild<DashboardChip *>(QStringLiteral("areaPeriodChip_365"))->click();
        // Unlike the filters of the advanced dashboard, where choosing the same value does
        // nothing, this chip starts a new load, so it serves as the panel's way to refresh.
        QCOMPARE(panel->currentState(), AreaMetricsPanel::Situation::loadingNow);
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
        // A score of 50.7 is shown as 50, cut and not rounded, while the average keeps its written
        // form, 4.0. The bar's share is 99 signed off of 100 involved, 0.99, and a single rating
        // takes the singular.
        QTest::newRow("full")
            << QByteArray(R"({"areas":[{"area":"BUSINESS","rating":{"average":4.0,"count":1},"nps":{"score":50.7,"band":"bom","promoters":2,"passives":1,"detractors":1},"signedOff":99,"involved":100,"pending":1,"avgDaysToSignOff":2.0,"checklistItemsDone":7,"changeRequestsRaised":1}]})")
            << "50" << "4.0/5 · 1 rating" << "2.0" << false << 0.99;
        // A reply without sign-off figures gives a share of 0 and a dash for the days, with no
        // division by an absent count. The score 10 is still shown although nobody is counted
        // behind it, together with the note that there are no ratings.
        QTest::newRow("score only, nothing else")
            << QByteArray(R"({"areas":[{"area":"MARKETING","nps":{"score":10},"rating":{"average":5,"count":0}}]})")
            << "10" << "5/5 · 0 ratings" << "—" << true << 0.0;
        // A value of the wrong type counts as absent and does not fail the panel: the text "3" is
        // not read as a number, so the share is 0 and not 3 of 4.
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
        QSignalSpy loaded(panel, &AreaMetricsPanel::finishedLoading);
        QVERIFY(loaded.wait());
        // The first load has ended, but the cards may be placed in a later turn of the loop, so
        // the first label is waited for and the others are then read directly.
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
        // The unknown area stands between two known ones. It must neither fail the reply nor
        // vanish, and the known area behind it still has to get its card.
        r.body = R"({"areas":[{"area":"BUSINESS"},{"area":"OTHER"},{"area":"MARKETING"}]})";
        fx->server().scriptNextReply("GET", "/api/area-feedback/metrics/summary", r);
        auto *panel = mount(new AreaMetricsPanel(false), 1000);
        QSignalSpy loaded(panel, &AreaMetricsPanel::finishedLoading);
        QVERIFY(loaded.wait());
        QTRY_VERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCardEmpty")));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCard_BUSINESS")));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCard_MARKETING")));
    }

    // ---- Reloads, theme and the keyboard

    // A reload keeps the charts on the page: they move from the figures they showed to
    // the new ones over 150 ms (stopped here at the middle, in slow motion).
    void anAdvancedReloadMovesTheChartsItShows()
    {
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        QPointer<ChartKit::LinesChart> trend = adv->findChild<ChartKit::LinesChart *>(QStringLiteral("trendChart"));
        QPointer<ChartKit::Donut> donut = adv->findChild<ChartKit::Donut *>(QStringLiteral("activityDonut"));
        QVERIFY(trend && donut);
        const QList<ChartKit::Series> before = trend->series();
        const QList<double> donutBefore = donut->shownValues();
        // The figures are fetched straight from the service while the arguments are built, before
        // the script is set, so that call cannot use the script up. The query repeats the
        // dashboard's default filters, which makes the reply differ from the one on the page in
        // the raised figures alone.
        fx->server().scriptNextReply(
            "GET", "/api/dashboard/stats",
            standin::HttpResponse::json(200, withOtherFigures(get("marco.manager", "/api/dashboard/stats?period=6months&kind=all"))));
        Motion::setScale(10);
        const auto back = qScopeGuard([] { Motion::setScale(0); });
        adv->reload();
        // The pointer is tested on each poll because the reload could delete the chart, and the
        // running state is waited for because the move starts only when the reply is in.
        QTRY_VERIFY(trend && trend->anim() && trend->anim()->state() == QAbstractAnimation::Running);
        QVERIFY(donut && donut->anim());
        QCOMPARE(trend->anim()->duration(), 1500);
        stopHalfway(trend->anim());
        stopHalfway(donut->anim());
        const QList<ChartKit::Series> after = trend->series();
        QCOMPARE(after.size(), before.size());
        bool moved = false;
        for (int si = 0; si < after.size(); ++si)
            for (int i = 0; i < after[si].seriesValues.size(); ++i) {
                // A value halfway is the mean of both ends: a point that goes from 4 to 6 has to
                // show 5. The lookup with value gives 0 for a point the old series did not have,
                // so a new point is expected to rise from zero.
                const double old = before[si].seriesValues.value(i), fresh = after[si].seriesValues[i];
                moved = moved || old != fresh;
                QCOMPARE(trend->displayedValue(si, i), (old + fresh) / 2);
            }
        // If the figures had not changed, each midpoint would equal both ends and the loop above
        // would prove nothing.
        QVERIFY(moved);
        // The donut's sections hold the new target values, while shownValues gives what is painted
        // at the moment; the checks below need both to work out the middle.
        const QList<double> donutAfter = donut->sections().isEmpty() ? QList<double>() : [&] {
            QList<double> v;
            for (const ChartKit::DonutSection &x : donut->sections())
                v << x.valor;
            return v;
        }();
        QCOMPARE(donutAfter.size(), donutBefore.size());
        QVERIFY(donutAfter != donutBefore);
        for (int i = 0; i < donutAfter.size(); ++i)
            QCOMPARE(donut->shownValues()[i], (donutBefore[i] + donutAfter[i]) / 2);
        // The reload may have ended while the charts were still moving.
        QTRY_COMPARE(done.count(), 2);
    }

    void aSimpleReloadMovesTheChartsItShows()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        QPointer<ChartKit::LinesChart> trend = screen->findChild<ChartKit::LinesChart *>(QStringLiteral("overTimeChart"));
        QPointer<ChartKit::Donut> donut = screen->findChild<ChartKit::Donut *>(QStringLiteral("activityDonut"));
        QVERIFY(trend && donut);
        const QList<ChartKit::Series> before = trend->series();
        // The query here is that of the simple tab, all time and all kinds. As in the test before,
        // the direct call comes first and the script is left for the screen's own request.
        fx->server().scriptNextReply(
            "GET", "/api/dashboard/stats",
            standin::HttpResponse::json(200, withOtherFigures(get("marco.manager", "/api/dashboard/stats?period=all&kind=all"))));
        Motion::setScale(10);
        const auto back = qScopeGuard([] { Motion::setScale(0); });
        screen->refreshNow();
        QVERIFY(loaded.wait());
        // The very charts that were on the page, now in the new tab body and moving.
        QVERIFY(trend && donut);
        // The tab's body is built again with the new reply, so being alive is not enough: the
        // chart must also have been moved into the new body, or it would disappear with the old
        // one.
        QVERIFY(screen->simple()->isAncestorOf(trend));
        QVERIFY(trend->anim() && donut->anim());
        QCOMPARE(trend->anim()->state(), QAbstractAnimation::Running);
        stopHalfway(trend->anim());
        const QList<ChartKit::Series> after = trend->series();
        for (int si = 0; si < after.size(); ++si)
            for (int i = 0; i < after[si].seriesValues.size(); ++i)
                QCOMPARE(trend->displayedValue(si, i), (before[si].seriesValues.value(i) + after[si].seriesValues[i]) / 2);
        // Moving a widget to another parent hides it, so the chart has to be shown again after the
        // move.
        QTRY_VERIFY(trend->isVisible());
    }

    // Two theme changes in one turn of the loop (a toggle and its undo): the tabs are
    // drawn again each time in their place, and no second set is left without a home.
    void twoQuickThemeChangesKeepOneSetOfTabs()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        screen->selectTab(1);
        QTRY_VERIFY(screen->advancedPanel());
        QSignalSpy done(screen->advancedPanel(), &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        // Nothing runs between the two calls, so work that the first one leaves for later is still
        // pending when the second comes. The pair also returns to the theme the test began with,
        // and nothing has to be restored.
        ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().toggleTheme();
        // Goes through all widgets of the application and not the children of the screen, because
        // a set without a parent could not be found from the screen.
        for (QWidget *w : QApplication::allWidgets()) {
            if (w->objectName() == u"dashboardTabs")
                QVERIFY2(w->parentWidget(), "a set of tabs was built and left without a parent");
        }
        // Counts visible sets only: one that was replaced may still exist, hidden, until it is
        // deleted in a later turn of the loop.
        auto shownTabs = [screen] {
            QList<QWidget *> shown;
            for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("dashboardTabs")))
                if (w->isVisible())
                    shown << w;
            return shown;
        };
        QTRY_COMPARE(shownTabs().size(), 1);
        QVERIFY(shownTabs().first()->findChild<QWidget *>(QStringLiteral("dashboardTabAdvanced")));
    }

    // A theme change draws the Advanced tab again in place: its filters, its open panel
    // and its replies stay, and nothing is asked of the service.
    void aThemeChangeKeepsTheAdvancedFilters()
    {
        auto *screen = mount(new DashboardScreen);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        screen->selectTab(1);
        QTRY_VERIFY(screen->advancedPanel());
        QPointer<DashboardAdvanced> adv = screen->advancedPanel();
        QSignalSpy done(adv.data(), &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        adv->filtersBar()->setOpen(true);
        // Two changes in a row start two loads, and only the newer one reports its end. The tasks
        // are then waited for, so the number of requests taken below is final.
        adv->aoMudarPeriodo(PeriodoPainel::ano);
        adv->aoMudarTipo(TipoPainel::evento);
        QVERIFY(done.wait());
        settle();
        const auto requests = fx->server().receivedRequests().size();
        const bool wasDark = ThemeProvider::instance().isDark();
        // The theme belongs to the whole process, so it is put back even when a check ends the
        // test early. Comparing first avoids toggling away from a theme that is already right.
        const auto restore = qScopeGuard([wasDark] {
            if (ThemeProvider::instance().isDark() != wasDark)
                ThemeProvider::instance().toggleTheme();
        });
        ThemeProvider::instance().toggleTheme();
        QCoreApplication::processEvents();
        // The same object has to be there, not an equal one: a panel built anew would start with
        // default filters and load again.
        QCOMPARE(screen->advancedPanel(), adv.data());
        QCOMPARE(adv->isDark(), !wasDark);
        QCOMPARE(adv->periodo(), PeriodoPainel::ano);
        QCOMPARE(adv->tipo(), TipoPainel::evento);
        QVERIFY(adv->filtersBar()->isOpen());
        QVERIFY(adv->filtersBar()->findChild<DashboardChip *>(QStringLiteral("periodChip_year"))->selectedKey());
        QVERIFY(adv->filtersBar()->findChild<DashboardChip *>(QStringLiteral("kindChip_EVENT"))->selectedKey());
        QCOMPARE(adv->currentState(), DashboardAdvanced::Situation::content);
        // A request set off by the theme change might start late, so the running tasks are waited
        // for before the total is compared.
        settle();
        QCOMPARE(fx->server().receivedRequests().size(), requests);
    }

    // A reload shows the new ticket figures in the very tiles on the page, as the page
    // dims while it loads and brightens again: nothing of the old figures, or of the
    // page as it stood while loading, stays on screen under them. On a narrow window the
    // tiles' strip keeps its sideways place.
    void aReloadUpdatesTheSupportTilesInPlace_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow, a sideways strip") << 420;
    }
    void aReloadUpdatesTheSupportTilesInPlace()
    {
        QFETCH(int, width);
        auto *screen = mount(new DashboardScreen, width, 900);
        QSignalSpy loaded(screen, &DashboardScreen::finishedLoading);
        QVERIFY(loaded.wait());
        screen->selectTab(1);
        QTRY_VERIFY(screen->advancedPanel());
        DashboardAdvanced *adv = screen->advancedPanel();
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        const QStringList names = {"tileTickets", "tileWaiting", "tileFirstResponse", "tileTimeToResolve"};
        QList<QPointer<StatTile>> tiles;
        for (const QString &name : names) {
            tiles << adv->findChild<StatTile *>(name);
            QVERIFY2(tiles.last(), qPrintable(name));
        }
        auto *grid = adv->findChild<ResponsiveCardGrid *>(QStringLiteral("supportTiles"));
        QVERIFY(grid);
        // Below 520 the tiles stand in one sideways strip, so of the two rows 420 takes that path
        // and 1280 keeps the grid.
        QTRY_COMPARE(grid->inBand(), width < 520);
        // The page as it stands once everything on it has loaded, at the tiles.
        settle();
        QTest::qWait(50);
        // The tiles lie far down the page. They are brought into view because the last part of the
        // test compares what the window really shows, which needs them inside it.
        adv->scrollArea()->ensureWidgetVisible(grid, 0, 40);
        QScrollBar *sideways = nullptr;
        if (grid->inBand()) {
            QScrollArea *strip = grid->findChild<QScrollArea *>();
            QVERIFY(strip);
            sideways = strip->horizontalScrollBar();
            QTRY_VERIFY(sideways->maximum() > 0);
            // The strip is moved to its far end, since a reload that sent it back to the start
            // could not be noticed from position 0.
            sideways->setValue(sideways->maximum());
        }
        const int stripAt = sideways ? sideways->value() : 0;

        // Other figures in every tile: more tickets, people waiting who were never
        // answered (a red tile with a tag), other medians.
        QJsonObject tickets = get("marco.manager", "/api/tickets/metrics?days=180");
        const QString oldTotal = tiles[0]->valor();
        // The changed fields reach all four tiles, values as well as tags. The amounts are added
        // to what the seed gives, so the new figures differ whatever the seed holds.
        tickets[QStringLiteral("total")] = tickets.value("total").toInt() + 7;
        tickets[QStringLiteral("resolvidos")] = tickets.value("resolvidos").toInt() + 2;
        tickets[QStringLiteral("esperandoSuporte")] = tickets.value("esperandoSuporte").toInt() + 3;
        tickets[QStringLiteral("semResposta")] = tickets.value("semResposta").toInt() + 2;
        // The tiles choose their unit by size: half an hour is expected as "30m", and 40 hours as
        // 40 / 24 = 1.67 days, shown as "1.7d".
        tickets[QStringLiteral("horasAtePrimeiraResposta")] = 0.5;
        tickets[QStringLiteral("horasAteResolver")] = 40;
        fx->server().scriptNextReply("GET", "/api/tickets/metrics", standin::HttpResponse::json(200, tickets));
        // Real speed, because the dimming has to paint frames in between; with the scale at 0
        // there would be no half-dimmed picture that could be left behind.
        Motion::setScale(1);
        const auto back = qScopeGuard([] { Motion::setScale(0); });
        screen->refreshNow();
        QVERIFY(done.wait());
        settle();
        // The page brightens over time after the signal, so the pixels are compared only once it
        // has reached full opacity.
        QTRY_COMPARE_WITH_TIMEOUT(adv->opacityValue(), 1.0, 10000);

        const QStringList values = {QString::number(tickets.value("total").toInt()),
                                    QString::number(tickets.value("esperandoSuporte").toInt()), QStringLiteral("30m"),
                                    QStringLiteral("1.7d")};
        QVERIFY(values[0] != oldTotal);
        for (int i = 0; i < names.size(); ++i) {
            // The same widget, found where it was.
            QVERIFY2(tiles[i], qPrintable(names[i]));
            QTRY_COMPARE(adv->findChild<StatTile *>(names[i]), tiles[i].data());
            QTRY_VERIFY(tiles[i]->isVisible());
            QCOMPARE(tiles[i]->valor(), values[i]);
            // No other tile of that name is on the page.
            int shown = 0;
            // The lookup above returns just the first match, so this loop counts all tiles of that
            // name: a second visible one would mean a new tile was laid over the old.
            for (StatTile *t : adv->findChildren<StatTile *>(names[i]))
                shown += t->isVisible() ? 1 : 0;
            QCOMPARE(shown, 1);
        }
        QCOMPARE(tiles[0]->etiqueta().value_or(QString()),
                 QStringLiteral("%1 resolved").arg(tickets.value("resolvidos").toInt()));
        QCOMPARE(tiles[1]->etiqueta().value_or(QString()),
                 QStringLiteral("%1 never answered").arg(tickets.value("semResposta").toInt()));
        QCOMPARE(tiles[1]->accent(), colour(kRed));
        QCOMPARE(tiles[1]->accessibleName(), QStringLiteral("Waiting on support: %1 (%2 never answered)")
                                                 .arg(values[1])
                                                 .arg(tickets.value("semResposta").toInt()));
        // Each tile paints exactly as one newly made with these figures.
        for (StatTile *t : {tiles[0].data(), tiles[1].data()}) {
            // The new tile gets the same figures, parent and geometry, so style and size cannot
            // cause a difference. What remains would be traces of the old state in the tile that
            // was updated in place.
            StatTile fresh(adv->isDark(), t->valor(), t->rotulo(), t->icone(), t->etiqueta(), t->accent(),
                           t->parentWidget());
            fresh.setGeometry(t->geometry());
            QCOMPARE(t->grab().toImage(), fresh.grab().toImage());
        }
        // And the window shows where the tiles stand what the page paints there now.
        const QRect area = QRect(grid->mapTo(host.get(), QPoint()), grid->size()).intersected(host->rect());
        // Makes sure that at least half a tile's height lies inside the window; an empty or very
        // thin area would match without showing anything.
        QVERIFY(area.height() > StatTile::kHeight / 2);
        const auto shownThere = [&] {
            // Reads the pixels from the screen, while the comparison below has the widgets paint
            // themselves anew. Both are turned into a format without alpha, since equal colours in
            // different formats would not compare as equal.
            return host->screen()->grabWindow(host->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
        };
        QTRY_COMPARE(shownThere(), host->grab(area).toImage().convertToFormat(QImage::Format_RGB32));
        if (sideways)
            QCOMPARE(sideways->value(), stripAt);
    }

    // A reply that comes back before the dimming has moved a single frame leaves the page
    // bright: the clock here moves only when told, so the reply always wins that race.
    void aReplyBeforeTheDimmingMovesLeavesThePageBright()
    {
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        QTRY_COMPARE(adv->currentState(), DashboardAdvanced::Situation::content);
        QCOMPARE(adv->opacityValue(), 1.0);

        // An animation driver replaces the system clock for the animations of this thread: they
        // see the time returned by elapsed and move when advance is called, so no real time leaks
        // in while the reply is awaited.
        struct HandClock : QAnimationDriver {
            qint64 now = 0;
            qint64 elapsed() const override { return now; }
            void step(qint64 ms)
            {
                now += ms;
                advance();
            }
        } clock;
        clock.install();
        // Declared after the clock, so it runs before the clock is destroyed and Qt is not left
        // with a driver that no longer exists.
        const auto restore = qScopeGuard([&] {
            clock.uninstall();
            Motion::setScale(0);
        });
        Motion::setScale(1);
        adv->reload();
        QVERIFY(done.wait());
        // Twenty steps of 50 make a full second of animation time, enough to play out a dimming
        // that was left running; it would then show in the opacity.
        for (int i = 0; i < 20; ++i)
            clock.step(50);
        QCOMPARE(adv->opacityValue(), 1.0);
    }

    // "Retry" starts the load after its click has been delivered, since the load takes
    // the error state and the button away.
    void retryOutlivesItsOwnClick()
    {
        service->planDashboardReply("/api/dashboard/stats", 0, 500);
        auto *adv = mount(new DashboardAdvanced(true));
        QTRY_COMPARE(adv->currentState(), DashboardAdvanced::Situation::error);
        auto *retry = adv->findChild<QPushButton *>(QStringLiteral("dashboardAdvancedRetry"));
        QVERIFY(retry);
        bool clicking = false, goneWhileClicking = false;
        // The signal is sent while the button is being destroyed, and the flag set around the
        // click tells whether that happened inside it. A deletion afterwards is expected and does
        // not count.
        connect(retry, &QObject::destroyed, this, [&] { goneWhileClicking = goneWhileClicking || clicking; });
        clicking = true;
        retry->click();
        clicking = false;
        QVERIFY(!goneWhileClicking);
        QTRY_COMPARE(adv->currentState(), DashboardAdvanced::Situation::content);
        // The failed load and the retry, nothing more: a click handled twice would raise this to
        // 3.
        QCOMPARE(requestsTo("/api/dashboard/stats").size(), 2);
    }

    // "Reset" hides itself: the keyboard stays in the filters and the page stays where
    // it was, instead of both jumping to a chart far below.
    void resetKeepsThePlaceAndTheKeyboard()
    {
        auto *adv = mount(new DashboardAdvanced(true), 1280, 700);
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        // Keyboard focus exists only in the active window, so the focus checks below have to wait
        // for the activation.
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        DashboardFilterBar *bar = adv->filtersBar();
        bar->setOpen(true);
        adv->aoMudarPeriodo(PeriodoPainel::ano);
        QVERIFY(done.wait());
        settle();
        auto *reset = bar->findChild<QAbstractButton *>(QStringLiteral("dashboardFilterReset"));
        // The reset button is shown because the period differs from its default; back at the
        // defaults there is nothing to reset and it hides.
        QTRY_VERIFY(reset->isVisible());
        reset->setFocus(Qt::TabFocusReason);
        QVERIFY(reset->hasFocus());
        const int place = adv->scrollArea()->verticalScrollBar()->value();
        // The key goes to the focused button, the way a keyboard user would press it. Hiding a
        // focused widget makes Qt pass the focus on to another, and a scroll area follows the
        // focus, which is how both could jump.
        QTest::keyClick(reset, Qt::Key_Space);
        QVERIFY(!reset->isVisible());
        QVERIFY(bar->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(adv->scrollArea()->verticalScrollBar()->value(), place);
        QVERIFY(done.wait());
        // Checked a second time after the load, because the blocks that the new replies replace
        // could also move the page or take the focus.
        QCOMPARE(adv->scrollArea()->verticalScrollBar()->value(), place);
        QVERIFY(bar->isAncestorOf(QApplication::focusWidget()));
    }

    // The Filters box changes over 160 ms; the caption takes two lines at most.
    void theFiltersBoxChangesOverItsTime()
    {
        DashboardFilterBar bar(false);
        bar.resize(420, 80);
        bar.assign(PeriodoPainel::seisMeses, TipoPainel::tudo, QStringLiteral("Last 6 months"), false);
        bar.show();
        auto *button = bar.findChild<QAbstractButton *>(QStringLiteral("dashboardFiltersButton"));
        auto *change = button->findChild<QVariantAnimation *>(QStringLiteral("filtersBoxChange"));
        QVERIFY(change);
        QCOMPARE(button->property("realce").toDouble(), 0.0);
        // Has to be set before the next assign: with the scale at 0 the change would be over at
        // once, with no animation to catch running.
        Motion::setScale(1);
        const auto back = qScopeGuard([] { Motion::setScale(0); });
        bar.assign(PeriodoPainel::ano, TipoPainel::tudo, QStringLiteral("Last year"), false);
        QCOMPARE(change->state(), QAbstractAnimation::Running);
        QCOMPARE(change->duration(), 160);
        change->pause();
        // A quarter of the way, 40 of 160, where the highlight has to lie strictly between its
        // ends. Only that is checked, not an exact value, so the easing curve is free to change.
        change->setCurrentTime(40);
        const double early = button->property("realce").toDouble();
        QVERIFY(early > 0 && early < 1);
        QVERIFY(button->property("preenchido").toDouble() > 0);
        change->setCurrentTime(160);
        QCOMPARE(button->property("realce").toDouble(), 1.0);
        QCOMPARE(button->property("preenchido").toDouble(), 1.0);

        // Eight repeats are far too long for two lines at a width of 420, so the caption has to be
        // shortened.
        const QString longCaption = QStringLiteral("Engagements and events in the chosen range ").repeated(8);
        bar.assign(PeriodoPainel::ano, TipoPainel::tudo, longCaption, false);
        auto *caption = bar.findChild<QLabel *>(QStringLiteral("dashboardCaption"));
        // The caption is cut to the width it is given, so the check waits until the layout has
        // given it one.
        QTRY_VERIFY(caption->width() > 0 && caption->text() != longCaption);
        QVERIFY(caption->text().endsWith(QChar(0x2026)));
        QVERIFY(caption->text().count(u'\n') <= 1 || caption->heightForWidth(caption->width()) <= 2 * caption->fontMetrics().lineSpacing() + 2);
        // The shortened text is for the eye; the accessible name keeps the whole caption.
        QCOMPARE(caption->accessibleName(), longCaption);
    }

    // ---- What the sections show, against the stand-in's seed

    void theGlanceAndSupportTilesShowTheReply()
    {
        // The raw reply is kept beside the parsed one because the average is compared as text. Six
        // months and 180 days are the same default range, once as the statistics take it and once
        // as the metrics do.
        const auto raw = reviewtest::call(*service, "GET", "/api/dashboard/stats?period=6months&kind=all", {},
                                          reviewtest::signIn(*service, "marco.manager"));
        const QJsonObject s = reviewtest::object(raw);
        const QJsonObject tickets = get("marco.manager", "/api/tickets/metrics?days=180");
        auto *adv = mount(new DashboardAdvanced(true));
        QSignalSpy done(adv, &DashboardAdvanced::loadFinished);
        QVERIFY(done.wait());
        for (const char *name : {"tileEverything", "tileEvents", "tileEngagements", "tileApproved", "tileAttendees",
                                 "tileDaysOccupied", "tileTickets", "tileWaiting"})
            QVERIFY2(adv->findChild<StatTile *>(QString::fromLatin1(name)), name);
        auto tile = [adv](const char *name) { return adv->findChild<StatTile *>(QString::fromLatin1(name)); };
        const QJsonObject a = s.value("activityByKind").toObject();
        QVERIFY(a.value("total").toInt() > 0);
        QCOMPARE(tile("tileEverything")->valor(), QString::number(a.value("total").toInt()));
        QCOMPARE(tile("tileEverything")->etiqueta().value_or(QString()),
                 QStringLiteral("%1 rooms").arg(a.value("roomBookings").toInt()));
        QCOMPARE(tile("tileEvents")->valor(), QString::number(a.value("events").toInt()));
        QCOMPARE(tile("tileEngagements")->valor(), QString::number(a.value("engagements").toInt()));
        // Out of all requests, pending ones included: 5 approved of 8 gives 62.5, rounded to 63 %,
        // with the tag "5 of 8". A total of 0 gives 0 % and avoids the division.
        const int approved = s.value("statusBreakdown").toObject().value("approved").toInt();
        const int total = s.value("totalBookings").toInt();
        QCOMPARE(tile("tileApproved")->etiqueta().value_or(QString()), QStringLiteral("%1 of %2").arg(approved).arg(total));
        QCOMPARE(tile("tileApproved")->valor(),
                 QString::number(total ? qRound(approved * 100.0 / total) : 0) + u'%');
        // The average is shown as the service wrote it.
        const QString average = writtenNumber(raw.body, QStringLiteral("avgAttendees"));
        // An empty text would mean that the key was not found as a number, and the comparison
        // below would then say nothing about the average.
        QVERIFY(!average.isEmpty());
        QCOMPARE(tile("tileAttendees")->valor(), average);
        QCOMPARE(tile("tileDaysOccupied")->valor(),
                 QString::number(s.value("daysOccupied").toObject().value("total").toInt()));
        // Support: the counts, and the waiting tile red exactly when someone waits.
        QCOMPARE(tile("tileTickets")->valor(), QString::number(tickets.value("total").toInt()));
        const int waiting = tickets.value("esperandoSuporte").toInt();
        QCOMPARE(tile("tileWaiting")->valor(), QString::number(waiting));
        // Green is expected at exactly 0 and red from 1 on, so the expected colour follows the
        // seed.
        QCOMPARE(tile("tileWaiting")->accent(), waiting >= 1 ? colour(kRed) : colour(kGreen));
        QCOMPARE(tile("tileTickets")->etiqueta().value_or(QString()),
                 QStringLiteral("%1 resolved").arg(tickets.value("resolvidos").toInt()));

        // Budget cycle: the unpriced and partner items out of all items.
        const QJsonObject costs = s.value("costs").toObject();
        const int items = costs.value("itensTotais").toInt();
        QVERIFY(items > 0);
        QStringList budget;
        // The lines are read by their accessible names, which hold label and both numbers in one
        // string, so a figure on the wrong line is noticed too.
        for (QWidget *line : adv->findChild<QWidget *>(QStringLiteral("budgetLines"))->findChildren<QWidget *>(QStringLiteral("numberLine")))
            budget << line->accessibleName();
        QVERIFY2(budget.contains(QStringLiteral("Items still unpriced: %1 / %2").arg(costs.value("itensSemPreco").toInt()).arg(items)),
                 qPrintable(budget.join(u'|')));
        QVERIFY(budget.contains(QStringLiteral("Need an external partner: %1 / %2").arg(costs.value("itensComParceiro").toInt()).arg(items)));
        // Room usage: the busiest room first, with its booked hours.
        const QJsonObject rooms = s.value("roomOccupancy").toObject().value("porSala").toObject();
        QVERIFY(!rooms.isEmpty());
        // Works out the busiest room from the reply itself. The comparison is strict, so of two
        // rooms with the same rate the first in key order is kept.
        QString busiest;
        for (auto it = rooms.begin(); it != rooms.end(); ++it)
            if (busiest.isEmpty() || it.value().toObject().value("taxa").toDouble() > rooms.value(busiest).toObject().value("taxa").toDouble())
                busiest = it.key();
        auto *roomBar = adv->findChild<ChartCard *>(QStringLiteral("roomUsageCard"))->findChild<ChartKit::HorizontalBar *>();
        QVERIFY(roomBar);
        // Minutes become whole hours: 90 minutes are 1.5 hours and read "2h". The rate is a
        // percentage and the bar takes a share, so 85 becomes 0.85, and anything over 100 is held
        // at a full bar.
        QCOMPARE(roomBar->valorTexto(), QString::number(qRound(rooms.value(busiest).toObject().value("minutos").toInt() / 60.0)) + u'h');
        QCOMPARE(roomBar->share(), std::clamp(rooms.value(busiest).toObject().value("taxa").toDouble() / 100.0, 0.0, 1.0));
        // Most frequent: the first company of the reply on the first row.
        const QJsonArray companies = s.value("topCompanies").toArray();
        QVERIFY(!companies.isEmpty());
        QWidget *first = nullptr;
        // The rows may be placed after the load has reported its end, so the first one is polled
        // for; the lookup returns the first match, which has to carry rank 1.
        QTRY_VERIFY((first = adv->findChild<QWidget *>(QStringLiteral("topCompanyRow"))));
        const QJsonObject top = companies.first().toObject();
        QCOMPARE(first->accessibleName(), QStringLiteral("1. %1, %2 visits").arg(top.value("company").toString()).arg(top.value("visits").toInt()));
    }

    // ---- Area metrics panel, continued

    // Another period's chip shows that its figures are loading: the cards of the period
    // before go at once (none reads as the new period's), a spinner stands in their
    // place at their height (the page does not fold and jump), and the new cards follow.
    void anotherAreaPeriodShowsItIsLoading()
    {
        auto *panel = mount(new AreaMetricsPanel(false));
        QSignalSpy loaded(panel, &AreaMetricsPanel::finishedLoading);
        QVERIFY(loaded.wait());
        QTRY_VERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCard_BUSINESS")));
        QPointer<QWidget> card = panel->findChild<QWidget *>(QStringLiteral("areaCard_BUSINESS"));
        const auto shownBody = [panel]() -> QWidget * {
            for (QWidget *w : panel->findChildren<QWidget *>(QStringLiteral("areaMetricsBody")))
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QTRY_VERIFY(shownBody());
        // The height is remembered while the cards still stand, to be compared with that of the
        // spinner's page.
        const int cardsHeight = shownBody()->height();
        // The delay keeps the panel in its loading state long enough for the checks on the
        // spinner.
        service->planDashboardReply("/api/area-feedback/metrics/summary", 300);
        panel->findChild<DashboardChip *>(QStringLiteral("areaPeriodChip_30"))->click();
        QCOMPARE(panel->currentState(), AreaMetricsPanel::Situation::loadingNow);
        QCoreApplication::processEvents();
        // At this moment the old card may be deleted already or merely hidden and waiting for
        // deletion; both are right, as long as it cannot be seen. That it is really gone is
        // checked after the load.
        QVERIFY(!card || !card->isVisible());
        for (QWidget *w : panel->findChildren<QWidget *>(QStringLiteral("areaCard_BUSINESS")))
            QVERIFY(!w->isVisible());
        auto *spinner = panel->findChild<QWidget *>(QStringLiteral("areaMetricsSpinner"));
        QVERIFY(spinner);
        QTRY_VERIFY(spinner->isVisible());
        QTRY_VERIFY(shownBody() && shownBody()->height() >= cardsHeight);
        QVERIFY(loaded.wait());
        QTRY_VERIFY(!card);
        QTRY_VERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCard_BUSINESS")));
        // All spinners of that name are looked at, because one that was replaced may still exist
        // for a moment after it was hidden.
        for (QWidget *w : panel->findChildren<QWidget *>(QStringLiteral("areaMetricsSpinner")))
            QVERIFY(!w->isVisible());
    }

    // Under a page style that colours every label, the NPS score keeps its band's colour
    // and a section title its text colour.
    void coloursHoldOnTheAppsPages()
    {
        auto *page = mount(new QWidget);
        // The style rule selects by this property, so it is set before the style sheet is. The
        // rule colours every label below the page and beats a colour set through the palette,
        // which is the situation the score and the title have to withstand.
        page->setProperty("routedPage", true);
        page->setStyleSheet(QStringLiteral("*[routedPage=\"true\"] QLabel { color: #8B93A1; }"));
        standin::HttpResponse r;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = R"({"areas":[{"area":"BUSINESS","nps":{"score":-40,"band":"critico","promoters":1,"passives":0,"detractors":4}}]})";
        fx->server().scriptNextReply("GET", "/api/area-feedback/metrics/summary", r);
        // Built as a child of the styled page and not through mount, since on the bare window the
        // rule would not reach it.
        auto *panel = new AreaMetricsPanel(false, page);
        panel->setGeometry(0, 0, 900, 600);
        QWidget *title = sectionTitle(QStringLiteral("Support"), QStringLiteral("The queue."), QStringLiteral("support_agent"),
                                      false, page);
        title->setGeometry(0, 620, 400, 60);
        panel->show();
        title->show();
        QSignalSpy loaded(panel, &AreaMetricsPanel::finishedLoading);
        QVERIFY(loaded.wait());
        QLabel *score = nullptr;
        // The score is assigned and tested for visibility in one expression, so a label that
        // exists but is not shown yet keeps the poll going.
        QTRY_VERIFY((score = panel->findChild<QLabel *>(QStringLiteral("npsScore"))) && score->isVisible());
        QVERIFY(holdsColour(score->grab().toImage(), colour(kRed)));
        auto *titleText = title->findChild<QLabel *>(QStringLiteral("sectionTitleText"));
        // The tolerance is wider than for the score, 40 levels instead of 24, because the strokes
        // of the title may be blended with the background throughout.
        QVERIFY(holdsColour(titleText->grab().toImage(), Tones::de(false).text, 40));
    }

    // In every language the area cards' lines read whole or end in an ellipsis (none is
    // cut mid-word), and the section's subtitle names the areas as their cards do.
    void areaCardsReadWholeInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        // The rows follow the app's own list of languages, so a new translation is checked without
        // an edit here.
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void areaCardsReadWholeInEveryLanguage()
    {
        QFETCH(QString, language);
        // The language has to be set before the panel is built, as its texts are made then, and it
        // is put back by the guard because the other tests compare English texts.
        L10n::setLanguage(language);
        const auto back = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        // Narrow on purpose in width, 340, where long words get tight, and tall enough for the
        // three cards one below the other.
        auto *panel = mount(new AreaMetricsPanel(false), 340, 1400);
        QSignalSpy loaded(panel, &AreaMetricsPanel::finishedLoading);
        QVERIFY(loaded.wait());
        QTRY_VERIFY(panel->findChild<QWidget *>(QStringLiteral("areaCard_TECH_DESIGN")));
        QCoreApplication::processEvents();
        const QString subtitle = L10n::tr(QStringLiteral("Tech & Design, Marketing and Business, side by side."));
        for (const char *area : {"areaCard_TECH_DESIGN", "areaCard_MARKETING", "areaCard_BUSINESS"}) {
            QWidget *card = panel->findChild<QWidget *>(QString::fromLatin1(area));
            QVERIFY(card);
            QVERIFY2(subtitle.contains(card->accessibleName()), qPrintable(card->accessibleName()));
            for (QLabel *l : card->findChildren<QLabel *>()) {
                // Passed over are labels that cannot be cut at the side: hidden ones, wrapping
                // ones, empty ones and those that show a picture.
                if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || l->pixmap().isNull() == false)
                    continue;
                // Measures the text the label really holds, so a line shortened with an ellipsis
                // passes and one that is simply cut by its box does not. The extra pixel allows
                // for rounding of the text width.
                QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width() + 1,
                         qPrintable(l->objectName() + QStringLiteral(": ") + l->text()));
            }
            // The split line wraps rather than being clipped.
            if (auto *split = card->findChild<QLabel *>(QStringLiteral("npsSplitText")))
                QVERIFY(split->height() >= split->heightForWidth(split->width()));
        }
    }

    void areaPanelFailureAndRetry()
    {
        // Planned before the mount to hit the opening load. The retry then finds the plan used up
        // and gets the ordinary reply.
        service->planDashboardReply("/api/area-feedback/metrics/summary", 0, 500);
        auto *panel = mount(new AreaMetricsPanel(true));
        QSignalSpy loaded(panel, &AreaMetricsPanel::finishedLoading);
        QVERIFY(loaded.wait());
        QCOMPARE(panel->currentState(), AreaMetricsPanel::Situation::failed);
        auto *retry = panel->findChild<QAbstractButton *>(QStringLiteral("areaMetricsRetry"));
        QVERIFY(retry);
        retry->click();
        QVERIFY(loaded.wait());
        QCOMPARE(panel->currentState(), AreaMetricsPanel::Situation::showing);
        // The last request must still ask for 180 days, the period the panel opens with: a retry
        // repeats the load that failed and does not change the choice.
        QCOMPARE(requestsTo("/api/area-feedback/metrics/summary").constLast().query().queryItemValue("days"),
                 QStringLiteral("180"));
    }
};

// Provides a main with a QApplication, which the widgets need. The class is declared in this
// source file and uses Q_OBJECT, so the generated moc code has to be included after it.
QTEST_MAIN(TestDashboardScreens)
#include "tst_dashboard_screens.moc"

// The dashboards by keys alone, in the whole signed-in window against the stand-in: the
// tabs switch between the simple and the advanced dashboard with the keyboard staying on
// the tab while the page is drawn again; a chart is a Tab stop whose arrows read its
// points one by one; the filters and the area period chips ask the service again.
#include "app_start.h"
#include "screens/dashboards/dashboard_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/lines_chart.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

using testsupport::focusIsOn;

class TestDashboardsKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    DashboardScreen *screen = nullptr;

    int requestsUnder(const QString &prefix) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == "GET" && r.path().startsWith(prefix);
        return n;
    }

    // Switches to the tab by its button and the key; the keyboard stays on the button.
    // The two tabs are one Tab stop, on the open tab: the arrow moves to the other one
    // without opening it (that asks the service), and the key opens it.
    void switchTo(const QString &button, int tab, int key)
    {
        QVERIFY(reach(tab == 1 ? QStringLiteral("dashboardTabSimple") : QStringLiteral("dashboardTabAdvanced")));
        press(tab == 1 ? Qt::Key_Right : Qt::Key_Left);
        QVERIFY2(focusIsOn(button), qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(QApplication::focusWidget()));
        QCOMPARE(screen->selectedTab(), 1 - tab);
        press(key);
        QTRY_COMPARE(screen->selectedTab(), tab);
        settle();
        QTRY_VERIFY2(focusIsOn(button), qPrintable(focusDescription()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }
    void init()
    {
        startProgram();
        signIn(QStringLiteral("ana.admin"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/dashboard"));
        QTRY_VERIFY((screen = shown<DashboardScreen>()));
        settle();
    }
    void cleanup()
    {
        screen = nullptr;
        stopProgram();
    }

    // On a narrow window the number tiles stand in a sideways strip: the keyboard reaches
    // it, and its arrow keys bring the tile past the edge into view.
    void numberStripScrollsByKeys()
    {
        window->resize(900, 700);
        QScrollArea *strip = nullptr;
        QTRY_VERIFY((strip = screen->findChild<QScrollArea *>(QStringLiteral("cardStrip"))) && strip->isVisible());
        settle();
        QScrollBar *bar = strip->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QWidget *last = strip->findChild<QWidget *>(QStringLiteral("tileApproved"));
        QVERIFY(last);
        const auto inView = [strip, last] {
            const QRect r(last->mapTo(strip->viewport(), QPoint(0, 0)), last->size());
            return strip->viewport()->rect().contains(r);
        };
        QVERIFY(!inView());
        QVERIFY2(reach(QStringLiteral("cardStrip")), qPrintable(focusDescription()));
        // Its border is its focus mark.
        const QColor accent(0xF0, 0x5E, 0x1B);
        const QPoint edge(strip->width() / 2, 0);
        QTRY_COMPARE(testsupport::shownColour(strip, edge), accent);
        QVERIFY(!strip->accessibleName().isEmpty());
        for (int i = 0; i < 60 && bar->value() < bar->maximum(); ++i)
            press(Qt::Key_Right);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(inView());
        press(Qt::Key_Tab);
        QTRY_VERIFY(testsupport::shownColour(strip, edge) != accent);
    }

    void switchesTabs_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void switchesTabs()
    {
        QFETCH(int, key);
        switchTo(QStringLiteral("dashboardTabAdvanced"), 1, key);
        // The tab's own first load is counted before the periods are tried.
        QTRY_VERIFY(requestsUnder(QStringLiteral("/api/area-feedback/metrics/summary")) > 0);
        settle();
        // A period of the area metrics asks the service for that period.
        const int before = requestsUnder(QStringLiteral("/api/area-feedback/metrics/summary"));
        // The periods are one Tab stop, on the chosen one; an arrow only moves, since a
        // period asks the service.
        QVERIFY(reach(QStringLiteral("areaPeriodChip_180")));
        press(Qt::Key_Left);
        QVERIFY2(focusIsOn(QStringLiteral("areaPeriodChip_90")), qPrintable(focusDescription()));
        settle();
        QCOMPARE(requestsUnder(QStringLiteral("/api/area-feedback/metrics/summary")), before);
        press(key);
        QTRY_VERIFY(requestsUnder(QStringLiteral("/api/area-feedback/metrics/summary")) > before);
        QVERIFY(sent("GET", QStringLiteral("/api/area-feedback/metrics/summary")).last().target.contains("days=90"));
        switchTo(QStringLiteral("dashboardTabSimple"), 0, key);
    }

    // The chart of the simple dashboard reads out point after point.
    void readsAChartPointByPoint()
    {
        auto *chart = qobject_cast<ChartKit::LinesChart *>(reach(QStringLiteral("overTimeChart")));
        QVERIFY(chart);
        QVERIFY(KeyboardAccess::focusRingShown(chart));
        QCOMPARE(QAccessible::queryAccessibleInterface(chart)->role(), QAccessible::Chart);
        auto *hint = chart->findChild<QLabel *>(QStringLiteral("chartKeyboardHint"));
        QVERIFY(hint);
        // The first point shows at once and stays while keys are pressed.
        QCOMPARE(ChartKit::keyboardHint(chart), 0);
        QVERIFY(hint->isVisible());
        const QString first = hint->text();
        QVERIFY(!first.isEmpty());
        QVERIFY(chart->rect().contains(hint->geometry()));
        press(Qt::Key_Right);
        QCOMPARE(ChartKit::keyboardHint(chart), 1);
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text() != first);
        // A screen reader hears the point the bubble shows.
        QCOMPARE(QAccessible::queryAccessibleInterface(chart)->text(QAccessible::Description), hint->text());
        shot(QStringLiteral("dashboard-chart-point"));
        press(Qt::Key_End);
        press(Qt::Key_Right);
        const int last = ChartKit::keyboardHint(chart);
        QVERIFY(last > 1);
        press(Qt::Key_Home);
        QCOMPARE(hint->text(), first);
        press(Qt::Key_Left);
        QCOMPARE(ChartKit::keyboardHint(chart), 0);
        // Tab goes on out of the chart and the hint goes with it.
        press(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != chart);
        QVERIFY(!hint->isVisible());
    }

    // The filters open from their button; a period chip asks for the statistics again.
    void filtersByKeys()
    {
        switchTo(QStringLiteral("dashboardTabAdvanced"), 1, Qt::Key_Space);
        QVERIFY(reach(QStringLiteral("dashboardFiltersButton")));
        press(Qt::Key_Return);
        const int before = requestsUnder(QStringLiteral("/api/dashboard/stats"));
        // Tab meets the periods once, on the chosen one; the arrow moves to another
        // without asking the service, and Space picks it.
        QVERIFY(reach(QStringLiteral("periodChip_6months")));
        press(Qt::Key_Right);
        QVERIFY2(focusIsOn(QStringLiteral("periodChip_year")), qPrintable(focusDescription()));
        settle();
        QCOMPARE(requestsUnder(QStringLiteral("/api/dashboard/stats")), before);
        press(Qt::Key_Space);
        QTRY_VERIFY(requestsUnder(QStringLiteral("/api/dashboard/stats")) > before);
        settle();
        QVERIFY2(testsupport::focusWithin(screen), qPrintable(focusDescription()));
    }
};

QTEST_MAIN(TestDashboardsKeyboard)
#include "tst_dashboards_keyboard.moc"

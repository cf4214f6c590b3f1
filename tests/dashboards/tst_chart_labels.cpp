// The month labels under the dashboards' charts: in every language and at every width
// each one lies inside the chart, whole or cut with an ellipsis, none touches the next,
// and paint draws them where the layout put them and nowhere else. Also the hint the
// pointer shows over a chart, in the theme's tooltip colours.
#include "l10n/l10n.h"
#include "services/dashboards/dashboard_rules.h"
#include "widgets/common/theme.h"
#include "widgets/dashboards/bars_chart.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/lines_chart.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

QStringList monthNames(int count)
{
    QStringList out;
    for (int m = 0; m < count; ++m)
        out << Dashboards::mes(QDate(2025, 1, 1).addMonths(m).toString(QStringLiteral("yyyy-MM")));
    return out;
}

ChartKit::AxisX axisOf(const QStringList &names, int pollInterval, int band, double textSize)
{
    ChartKit::AxisX x;
    x.band = band;
    x.pollInterval = pollInterval;
    x.textPixelSize = textSize;
    x.label = [names](int i) { return i >= 0 && i < names.size() ? names[i] : QString(); };
    return x;
}

ChartKit::AxisY axisY()
{
    ChartKit::AxisY y;
    y.minValue = 0;
    y.maxValue = 40;
    y.stepKey = 10;
    // No "0": its label sits where the plot meets the band of month labels.
    y.label = [](double v) { return v > 0 ? QString::number(v) : QString(); };
    return y;
}

} // namespace

class TestChartLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::installFonts(); }

    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
    }

    void labelsStayInsideAndApart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("bars");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("width");
        for (const L10n::Language &language : L10n::supportedLanguages())
            for (bool bars : {false, true})
                for (int months : {6, 12})
                    for (int width : {120, 260, 420, 900})
                        QTest::addRow("%s %s %d months %d px", qPrintable(language.code),
                                      bars ? "bars" : "line", months, width)
                            << language.code << bars << months << width;
    }

    void labelsStayInsideAndApart()
    {
        QFETCH(QString, language);
        QFETCH(bool, bars);
        QFETCH(int, months);
        QFETCH(int, width);
        L10n::setLanguage(language);
        L10n::applyDateLocale();
        const QStringList names = monthNames(months);

        // The two charts as the advanced dashboard sets them up.
        std::unique_ptr<QWidget> chart;
        QList<ChartKit::AxisXLabel> labels;
        double textSize = 10;
        if (bars) {
            auto *g = new ChartKit::BarsChart;
            chart.reset(g);
            QList<ChartKit::BarGroup> groups;
            for (int i = 0; i < months; ++i)
                groups.append({{double(i % 5), 3.0, 1.0}});
            textSize = 9;
            g->assign(groups, {Qt::blue, Qt::red, Qt::green}, 10, axisY(), axisOf(names, 1, 24, textSize),
                       Qt::gray, Qt::black);
            g->resize(width, 180);
            labels = g->axisXLabels();
        } else {
            auto *g = new ChartKit::LinesChart;
            chart.reset(g);
            QList<double> values;
            for (int i = 0; i < months; ++i)
                values << (i * 7) % 40;
            g->assign({ChartKit::Series{values, Qt::red, 2.4, 0.22, true}}, axisY(),
                       axisOf(names, months < 7 ? 1 : 2, 26, textSize), 0.28, Qt::gray, Qt::black);
            g->resize(width, 180);
            labels = g->axisXLabels();
        }

        QVERIFY(!labels.isEmpty());
        QFont font = chart->font();
        font.setPixelSize(int(textSize));
        const QRectF inside(chart->rect());
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const ChartKit::AxisXLabel &label = labels[i];
            const QString where = QStringLiteral("%1 at %2..%3").arg(label.text).arg(label.boxRect.left()).arg(label.boxRect.right());
            QVERIFY2(inside.contains(label.boxRect), qPrintable(where));
            QCOMPARE(label.text, names.value(label.itemIndex));
            // Whole unless it was cut on purpose.
            QVERIFY2(label.clipped || ChartKit::measuredTextWidth(font, label.text) <= label.boxRect.width() + 0.01,
                     qPrintable(where));
            if (i > 0)
                QVERIFY2(labels[i - 1].boxRect.right() < label.boxRect.left(), qPrintable(where));
        }
        // Wherever there is room, the first and the last month the axis asks for are
        // both named.
        if (width >= 900) {
            const int pollInterval = bars || months < 7 ? 1 : 2;
            QCOMPARE(labels.first().itemIndex, 0);
            QCOMPARE(labels.last().itemIndex, (months - 1) / pollInterval * pollInterval);
        }

        // Paint draws the labels where the layout put them: below the plot, nothing of
        // the band lies outside a label's box.
        QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        chart->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const int bandTop = int(labels.first().boxRect.top());
        int inked = 0;
        for (int y = bandTop; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                ++inked;
                const QPointF centre(x + 0.5, y + 0.5);
                const bool inLabel = std::any_of(labels.cbegin(), labels.cend(), [&](const auto &l) {
                    return l.boxRect.adjusted(-1, -1, 1, 1).contains(centre);
                });
                QVERIFY2(inLabel, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(inked > 0);
    }

    // The pointer over a chart shows its point's hint on the theme's tooltip fill:
    // 0xFF27272A on the dark theme, black on the light one, white text on both.
    void pointerHintsTakeTheThemesTooltipColours_data()
    {
        QTest::addColumn<bool>("bars");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("lines, dark") << false << true << QColor::fromRgba(0xFF27272A);
        QTest::newRow("lines, light") << false << false << QColor(Qt::black);
        QTest::newRow("bars, dark") << true << true << QColor::fromRgba(0xFF27272A);
        QTest::newRow("bars, light") << true << false << QColor(Qt::black);
    }
    void pointerHintsTakeTheThemesTooltipColours()
    {
        QFETCH(bool, bars);
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QWidget window;
        window.setProperty("orvelaThemeDark", dark);
        window.resize(420, 220);
        const QStringList names = monthNames(3);
        QWidget *chart = nullptr;
        if (bars) {
            auto *g = new ChartKit::BarsChart(&window);
            g->assign({{{1.0, 2.0, 3.0}}, {{2.0, 1.0, 0.0}}, {{3.0, 3.0, 1.0}}}, {Qt::blue, Qt::red, Qt::green}, 10,
                      axisY(), axisOf(names, 1, 24, 9), Qt::gray, Qt::black);
            g->setHints({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
            chart = g;
        } else {
            auto *g = new ChartKit::LinesChart(&window);
            g->assign({ChartKit::Series{{4, 20, 9}, Qt::red, 2.4}}, axisY(), axisOf(names, 1, 26, 10), 0.28, Qt::gray,
                      Qt::black);
            g->setHints({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
            chart = g;
        }
        chart->setGeometry(0, 0, 420, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The pointer comes over the chart's middle column.
        QMouseEvent move(QEvent::MouseMove, QPointF(210, 90), chart->mapToGlobal(QPointF(210, 90)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        QLabel *bubble = nullptr;
        QTRY_VERIFY((bubble = chart->findChild<QLabel *>(QStringLiteral("chartTip"))) && bubble->isVisible());
        QCOMPARE(bubble->text(), QStringLiteral("Second"));
        QVERIFY(chart->rect().contains(bubble->geometry()));
        const QImage shot = bubble->grab().toImage();
        QCOMPARE(shot.pixelColor(3, shot.height() / 2).rgb(), fill.rgb());
        QCOMPARE(bubble->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // A single label wider than the whole chart is cut to it, never drawn past its edge.
    void aLoneLabelWiderThanTheChartIsCut()
    {
        ChartKit::LinesChart g;
        g.assign({ChartKit::Series{{1, 2, 3}, Qt::red}}, axisY(),
                  axisOf({QStringLiteral("A very long month name indeed")}, 1, 26, 10), 0.28, Qt::gray, Qt::black);
        g.resize(60, 120);
        const QList<ChartKit::AxisXLabel> labels = g.axisXLabels();
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels.first().clipped);
        QCOMPARE(labels.first().boxRect.left(), 0.0);
        QCOMPARE(labels.first().boxRect.width(), 60.0);
    }
};

QTEST_MAIN(TestChartLabels)
#include "tst_chart_labels.moc"

/*
 * Builds one dashboard tab from a single statistics record: a band of four number tiles on top
 * and, below it, an area with a time chart card and a donut card. The constructor creates the
 * cards and a first band; after that each resize rebuilds the band if its tiles per row changed,
 * places the two cards by hand and announces a new least height. A resize of the chart area alone
 * places the cards again through an event filter. The donut body and the layout code share an
 * entry count kept as a widget property. The donut's legend is painted here too, with its density
 * taken from its own height.
 */
#include "widgets/dashboards/painel_simples.h"

#include "l10n/l10n.h"
#include "services/dashboards/dashboard_rules.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/donut.h"
#include "widgets/dashboards/lines_chart.h"
#include "widgets/dashboards/chart_legends.h"
#include "widgets/dashboards/chart_card.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/responsive_card_grid.h"
#include "widgets/dashboards/stat_tile.h"

#include <QEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Dashboards {

int tilesPerLine(int widthPx)
{
    return widthPx >= 660 ? 4 : widthPx >= 340 ? 2 : 1;
}

PainelSimples::PainelSimples(const DashboardStats &stats, bool dark, QWidget *parent)
    : QWidget(parent), m_stats(stats), m_dark(dark)
{
    setObjectName(QStringLiteral("painelSimples"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("simpleChartsArea"));
    m_column->addWidget(m_area, 1);
    m_area->installEventFilter(this);

    const Tones t = Tones::de(dark);
    auto *caption = new PointsLegend({{L10n::tr(QStringLiteral("Requests")), colour(kOrange)},
                                         {L10n::tr(QStringLiteral("Approved")), colour(kGreen)}},
                                        t.secondary, 7, 11, 10, 2);
    caption->setObjectName(QStringLiteral("overTimeLegend"));
    caption->setBackground(t.surface);
    // Both cards are children of the area but sit in no layout, so their position and body height
    // come from layOutCharts alone.
    m_time = new ChartCard(dark, L10n::tr(QStringLiteral("Over time")),
                            L10n::tr(QStringLiteral("Requests and how many were approved.")),
                            QStringLiteral("show_chart"), 0, timeBody(), caption, m_area);
    m_time->setObjectName(QStringLiteral("overTimeCard"));
    m_donut = new ChartCard(dark, L10n::tr(QStringLiteral("What happens at Orvela")),
                            L10n::tr(QStringLiteral("Visits, events and room bookings.")),
                            QStringLiteral("donut_small"), 0, donutBody(), nullptr, m_area);
    m_donut->setObjectName(QStringLiteral("activityDonutCard"));
    buildBand();
}

void PainelSimples::buildBand()
{
    // In the constructor this is still the widget's provisional width; resizeEvent asks again once
    // the real one is known.
    const int p = tilesPerLine(std::max(1, width()));
    // Tiles are rebuilt only when the row count changes, so most resizes keep them. m_perLine
    // starts at 0, which tilesPerLine does not return, so the first call builds.
    if (p == m_perLine && m_band)
        return;
    m_perLine = p;
    // The tiles are children of the grid and go with it, and Qt takes the grid out of the column
    // by itself. A pointer got earlier from band() is dead after this line.
    delete m_band;
    const auto &a = m_stats.activityByKind();
    const auto &s = m_stats.statusDistribution();
    // Requests still waiting are left out of the approval share: with 6 approved, 2 not approved
    // and 5 pending, the tag reads 6 of 8, not 6 of 13.
    const int decided = s.approved() + s.notApproved();
    QList<QWidget *> tiles = {
        new StatTile(m_dark, QString::number(a.total()), L10n::tr(QStringLiteral("Everything at Orvela")),
                     QStringLiteral("workspaces"), std::nullopt, colour(kGreen)),
        new StatTile(m_dark, QString::number(m_stats.thisMonthBookings()), L10n::tr(QStringLiteral("This month")),
                     QStringLiteral("calendar_month"), std::nullopt, colour(kOrange)),
        new StatTile(m_dark, QString::number(s.pending()), L10n::tr(QStringLiteral("Waiting")),
                     QStringLiteral("hourglass_empty"), std::nullopt, colour(kBlue)),
        new StatTile(m_dark, QString::number(percentage(s.approved(), decided)) + u'%',
                     L10n::tr(QStringLiteral("Approved")), QStringLiteral("check_circle_outline"),
                     L10n::trArgs(QStringLiteral("%s of %s"), {s.approved(), decided}), colour(kGreen)),
    };
    // One name per tile, in the order of the list above. A tile added there needs a name here as
    // well, or the loop reads past the end of the array.
    static const char *kNames[] = {"tileEverything", "tileThisMonth", "tileWaiting", "tileApproved"};
    for (int i = 0; i < tiles.size(); ++i)
        tiles[i]->setObjectName(QString::fromLatin1(kNames[i]));
    m_band = new ResponsiveCardGrid(tiles, 150, 12, p, {}, true, this);
    m_band->setObjectName(QStringLiteral("simpleNumberBand"));
    // Index 0 keeps a rebuilt band above the chart area, which is already in the column by then.
    m_column->insertWidget(0, m_band);
}

QWidget *PainelSimples::timeBody()
{
    const auto &months = m_stats.monthlyTrend();
    if (months.isEmpty())
        return chartEmpty(L10n::tr(QStringLiteral("Nothing in this range.")), m_dark);
    const Tones t = Tones::de(m_dark);
    auto *boxRect = new QWidget;
    auto *l = new QVBoxLayout(boxRect);
    // 8 below the divider and 6 free on the right.
    l->setContentsMargins(0, 8, 6, 0);
    auto *g = new ChartKit::LinesChart(boxRect);
    g->setObjectName(QStringLiteral("overTimeChart"));
    QList<double> requests, approvedCounts;
    QList<int> counts;
    QStringList summary;
    for (const MonthlyTrend &m : months) {
        requests << m.count();
        approvedCounts << m.approved();
        counts << m.count();
        summary << requestsLine(m.month(), m.count(), m.approved());
    }
    // The axis is sized from the request counts alone, and the approvals are drawn against that
    // same axis.
    const int larger = largerCount(counts);
    const int stepKey = axisStep(larger);
    ChartKit::AxisY y;
    y.maxValue = axisCap(larger);
    y.stepKey = stepKey;
    y.band = 28;
    // With a step of 5, a value of 12 has rest 2 and gets no text. 9.999 has rest 4.999, within
    // 0.01 of a whole step, and the nudge before truncating turns it into 10 rather than 9. The
    // step is captured by value because the chart calls this after the function has returned.
    y.label = [stepKey](double v) {
        // Only whole multiples of the step are labelled (the top and an odd bottom are not).
        const double rest = std::fmod(std::fabs(v), stepKey);
        if (rest > 0.01 && stepKey - rest > 0.01)
            return QString();
        return QString::number(qint64(std::trunc(v + (v >= 0 ? 0.01 : -0.01))));
    };
    ChartKit::AxisX x;
    x.band = 18;
    const int n = int(months.size());
    x.pollInterval = axisXInterval(n);
    // The capture copies the list, so the labels do not depend on the reference above. The first
    // and last points get no text: with 12 months only indexes 1 to 10 can be labelled.
    x.label = [months, n](int i) {
        if (i <= 0 || i >= n - 1)
            return QString();
        return monthShortLabel(months[i].month());
    };
    ChartKit::Series ap{approvedCounts, colour(kGreen), 2, 0.16, false};
    ChartKit::Series rq{requests, colour(kOrange), 3, 0.10, false};
    g->assign({ap, rq}, y, x, 0.25, t.rowLine, t.secondary);
    g->setAccessibleName(L10n::tr(QStringLiteral("Chart of requests and approvals per month")));
    g->setAccessibleDescription(summary.join(QStringLiteral("; ")));
    // The loop adds one line per month, so the texts match the points by index.
    g->setHints(summary);
    l->addWidget(g);
    return boxRect;
}

QWidget *PainelSimples::donutBody()
{
    const auto &a = m_stats.activityByKind();
    const QList<Slice> fs = slices({{L10n::tr(QStringLiteral("Visits")), a.engagements()},
                                    {L10n::tr(QStringLiteral("Events")), a.events()},
                                    {L10n::tr(QStringLiteral("Room bookings")), a.roomBookings()}});
    if (fs.isEmpty())
        return chartEmpty(L10n::tr(QStringLiteral("Nothing in this range.")), m_dark);
    auto *w = new QWidget;
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *donut = new ChartKit::Donut(w);
    donut->setObjectName(QStringLiteral("activityDonut"));
    QList<ChartKit::DonutSection> sections;
    QList<DonutLegend::Item> items;
    QStringList summary;
    for (const Slice &f : fs) {
        sections.append({double(f.valor), colour(f.colour)});
        items.append({f.rotulo, colour(f.colour), f.share});
        summary << f.rotulo + QStringLiteral(" ") + f.share;
    }
    donut->assign(sections, 0.44, 24, 130, 6);
    donut->setAccessibleName(L10n::tr(QStringLiteral("Donut chart of visits, events and room bookings")));
    donut->setAccessibleDescription(summary.join(QStringLiteral(", ")));
    donut->setHints(summary);
    auto *caption = new DonutLegend(items, m_dark, w);
    caption->setObjectName(QStringLiteral("activityDonutLegend"));
    // layOutCharts finds these two by position, the donut as item 0 and the legend as item 1, so
    // nothing may be inserted before or between them.
    row->addWidget(donut, 4);
    row->addWidget(caption, 3);
    // This count is how donutMin and layOutCharts know that the body holds a donut. The empty
    // message has no such property, reads as 0 and keeps the plain least height.
    w->setProperty("entradas", int(fs.size()));
    return w;
}

void PainelSimples::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The band comes first because minHeight below reads its height, and a rebuild can change
    // that.
    buildBand();
    layOutCharts();
    const int minValue = minHeight(width());
    if (minValue != m_minHeight) {
        // Stored before the signal goes out, so a handler that resizes this tab again does not set
        // off the same signal twice. The start value of -1 makes the first resize announce a
        // height.
        m_minHeight = minValue;
        Q_EMIT minHeightChanged();
    }
}

namespace {
int donutEntries(const QWidget *body)
{
    return body && body->property("entradas").isValid() ? body->property("entradas").toInt() : 0;
}
} // namespace

bool PainelSimples::uprightDonutFor(int widthPx) const
{
    // Beside its legend the donut needs about 200 and the legend's texts about 180.
    return widthPx < 900 && widthPx - 32 < 420;
}

int PainelSimples::donutMin(int widthPx) const
{
    const int entries = donutEntries(m_donut->corpo());
    // Three entries upright need 170 + 8 + 3 * 30 = 268; beside the legend, or with no entries,
    // kMinBody is enough.
    if (entries > 0 && uprightDonutFor(widthPx))
        return kUprightDonut + 8 + entries * kUprightEntry;
    return kMinBody;
}

int PainelSimples::areaMin(int widthPx) const
{
    const int timeChartHeight = ChartCard::kFrame + kMinBody;
    const int donut = ChartCard::kFrame + donutMin(widthPx);
    // Side by side the taller card decides. Stacked, both heights and the 16 gap add up, so the
    // 900 here has to match the one in layOutCharts.
    return widthPx >= 900 ? std::max(timeChartHeight, donut) : timeChartHeight + 16 + donut;
}

int PainelSimples::minHeight(int widthPx) const
{
    int band = 0;
    // As a strip the grid fixes its minimum height with the scroll bar and border included, which
    // heightForWidth leaves out, so the larger of the two is taken.
    if (m_band)
        band = std::max(m_band->minimumHeight(), m_band->heightForWidth(std::max(1, widthPx)));
    return band + m_column->spacing() + areaMin(widthPx);
}

void PainelSimples::layOutCharts()
{
    const int W = width();
    // The charts keep their least height: the area grows past what the tab was given
    // (its page scrolls) rather than squeezing them to a few pixels.
    m_area->setMinimumHeight(areaMin(W));
    // The cards are placed in at least the least height, even if the area itself is still shorter.
    const int H = std::max(m_area->height(), areaMin(W));
    m_side = W >= 900;
    m_uprightDonut = uprightDonutFor(W);
    // Turns a card's outer height into its body height: the frame comes off, and the result stays
    // between 0 and 900 however small or tall the slot is.
    auto height = [](int slot) { return std::clamp(slot - ChartCard::kFrame, 0, 900); };
    if (m_side) {
        // Three fifths go to the time chart: a width of 1016 leaves 1000 after the gap, so 600 for
        // the time chart and 400 for the donut, which starts at 616.
        const int free = std::max(0, W - 16);
        const int wt = int(std::lround(free * 3.0 / 5.0));
        m_time->setGeometry(0, 0, wt, H);
        m_donut->setGeometry(wt + 16, 0, free - wt, H);
        m_time->setBodyHeight(height(H));
        m_donut->setBodyHeight(height(H));
    } else {
        const int free = std::max(0, H - 16);
        const int minTime = ChartCard::kFrame + kMinBody;
        const int minDonut = ChartCard::kFrame + donutMin(W);
        // The time chart wants three fifths but gives way to the donut's least height. Leaving
        // frames out of the sum, 460 free with a donut needing 268 first gives 276, which leaves
        // only 184, so the time chart drops to 192. H is never below areaMin, so both minimums
        // fit.
        int ht = std::max(minTime, int(std::lround(free * 3.0 / 5.0)));
        if (free - ht < minDonut)
            ht = std::max(minTime, free - minDonut);
        m_time->setGeometry(0, 0, W, ht);
        m_donut->setGeometry(0, ht + 16, W, free - ht);
        m_time->setBodyHeight(height(ht));
        m_donut->setBodyHeight(height(free - ht));
    }
    QWidget *body = m_donut->corpo();
    const int entries = donutEntries(body);
    if (entries <= 0)
        return;
    // Only a body built by donutBody gets this far, and its layout is a QBoxLayout, which is what
    // makes the static cast valid.
    auto *row = static_cast<QBoxLayout *>(body->layout());
    QWidget *caption = row->itemAt(1) ? row->itemAt(1)->widget() : nullptr;
    if (m_uprightDonut) {
        // A narrow card: the donut on top, the legend under it with a line per entry.
        row->setDirection(QBoxLayout::TopToBottom);
        row->setStretch(0, 1);
        row->setStretch(1, 0);
        if (auto *l = qobject_cast<DonutLegend *>(caption)) {
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            // The legend gets exactly 30 per entry, which densityFor rates as tight, and the donut
            // takes the remaining height through its stretch of 1.
            l->setFixedHeight(entries * kUprightEntry);
            l->setCentred(true);
        }
        return;
    }
    row->setDirection(QBoxLayout::LeftToRight);
    if (auto *l = qobject_cast<DonutLegend *>(caption)) {
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // setFixedHeight in the upright case set both limits, so both have to be released or the
        // legend would keep that height beside the donut.
        l->setMinimumHeight(0);
        l->setMaximumHeight(QWIDGETSIZE_MAX);
        l->setCentred(false);
    }
    // The donut and its legend split the body by how much room each entry gets.
    const double perEntry = double(m_donut->altura()) / std::max(1, entries);
    // 44 is also where densityFor turns loose. From there labels wrap under their share and the
    // donut may have the larger part; below it share and label stand on one line and the legend
    // needs the width. For 3 entries the turn is at a height of 132.
    row->setStretch(0, perEntry >= 44 ? 4 : 3);
    row->setStretch(1, perEntry >= 44 ? 3 : 4);
}

bool PainelSimples::eventFilter(QObject *o, QEvent *e)
{
    // The area's height can change without the tab's, for example when the band grows.
    // layOutCharts may itself resize the area through the minimum height, but that minimum depends
    // on the width alone, so the repeat call sets the same value and it settles.
    if (o == m_area && e->type() == QEvent::Resize)
        layOutCharts();
    return QWidget::eventFilter(o, e);
}

// ---- Donut legend

DonutLegend::DonutLegend(QList<Item> items, bool dark, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_dark(dark)
{
    QStringList names;
    for (const Item &i : m_items)
        names << i.label + QStringLiteral(" ") + i.share;
    // The entries are only painted, so this name is what a screen reader gets.
    setAccessibleName(names.join(QStringLiteral(", ")));
    // With the size hint ignored, the stretch factors set by layOutCharts decide the legend's
    // share of the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

DonutLegend::Density DonutLegend::densityFor(double a)
{
    // For three entries the legend is loose from a height of 132, tight from 78 and minimal below
    // that.
    return a >= 44 ? Density::loose : a >= 26 ? Density::tight : Density::minimal;
}

void DonutLegend::setCentred(bool centred)
{
    if (centred == m_centred)
        return;
    m_centred = centred;
    update();
}

DonutLegend::Density DonutLegend::density() const
{
    // An empty legend counts as roomy, which also avoids dividing by zero.
    return densityFor(m_items.isEmpty() ? 999.0 : double(height()) / m_items.size());
}

void DonutLegend::paintEvent(QPaintEvent *)
{
    if (m_items.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(m_dark);
    const Density d = density();
    QFont share = font();
    QFont label = font();
    label.setPixelSize(11);
    int dot = 8, gapDot = 7, above = 5, descent = 4;
    switch (d) {
    case Density::loose:
        share.setPixelSize(15);
        break;
    case Density::tight:
        share.setPixelSize(13);
        above = 3;
        descent = 3;
        break;
    case Density::minimal:
        share.setPixelSize(12);
        above = 1;
        descent = 2;
        gapDot = 6;
        break;
    }
    share.setBold(true);
    const QFontMetrics fp(share), fr(label);
    const int labelLine = fr.height();
    // A loose entry reserves two label lines even if its label fits on one, so all entries are
    // equally high.
    const int heightItem = above * 2
                           + (d == Density::loose ? fp.height() + 2 * labelLine
                                                      : std::max(fp.height(), labelLine));
    const int total = heightItem * int(m_items.size());
    // Scaled down as a whole when the column does not fit.
    const double scaleFactor = total > height() && total > 0 ? double(height()) / total : 1.0;
    // The offset is applied before the scaling and is therefore in widget pixels; it centres the
    // block vertically and is 0 when the block was shrunk to fit.
    p.translate(0, (height() - total * scaleFactor) / 2.0);
    p.scale(scaleFactor, scaleFactor);
    // The width is converted to scaled units so the drawing still spans the widget: at a scale of
    // 0.75, 150 pixels become 200 units.
    int w = int(width() / scaleFactor);
    // The block is as wide as its widest entry, label included only when tight. Loose entries wrap
    // over the full width and are not centred. Narrowing w makes the elision below work to the
    // block's edge.
    if (m_centred && d != Density::loose) {
        int larger = 0;
        for (const Item &i : m_items)
            larger = std::max(larger, dot + gapDot + fp.horizontalAdvance(i.share)
                                        + (d == Density::tight ? 6 + fr.horizontalAdvance(i.label) : 0) + 2);
        if (larger < w) {
            p.translate((w - larger) / 2, 0);
            w = larger;
        }
    }
    int y = 0;
    for (const Item &i : m_items) {
        int top = y + above;
        p.setPen(Qt::NoPen);
        p.setBrush(i.colour);
        p.drawEllipse(QRectF(0, top + descent, dot, dot));
        const int x = dot + gapDot;
        p.setFont(share);
        p.setPen(t.text);
        const int pw = fp.horizontalAdvance(i.share);
        p.drawText(QRect(x, top, pw + 2, fp.height()), Qt::AlignLeft | Qt::AlignTop, i.share);
        p.setFont(label);
        p.setPen(t.secondary);
        if (d == Density::loose) {
            const QRect r(x, top + fp.height(), w - x, 2 * labelLine);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       fr.elidedText(i.label, Qt::ElideRight, (w - x) * 2 - 8));
        } else if (d == Density::tight) {
            // The gap of 6 is the same one counted in the block width above; change both together
            // or centred labels get cut.
            const int rx = x + pw + 6;
            p.drawText(QRect(rx, top, std::max(0, w - rx), fp.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fr.elidedText(i.label, Qt::ElideRight, std::max(0, w - rx)));
        }
        y += heightItem;
    }
}

} // namespace Dashboards

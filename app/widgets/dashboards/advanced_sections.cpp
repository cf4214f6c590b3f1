/*
 * Builds the blocks of the advanced dashboard from the service's answers: number tiles, chart
 * cards, cost and space, fit and support. Each builder takes a Fonts value with the answers, the
 * theme and the window width, reads the keys it needs, and makes either a chart or an empty notice
 * as the body. cardItem wraps most bodies in a card, and grade lays tiles and cards out in a
 * responsive grid. The widgets are filled once, while they are built, and no function here updates
 * them afterwards.
 */
#include "widgets/dashboards/advanced_sections.h"

#include "l10n/l10n.h"
#include "services/booking/fit_rules.h"
#include "widgets/common/icon.h"
#include "widgets/dashboards/bars_chart.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/donut.h"
#include "widgets/dashboards/horizontal_bar.h"
#include "widgets/dashboards/lines_chart.h"
#include "widgets/dashboards/chart_legends.h"
#include "widgets/dashboards/chart_card.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/faded_scroll_list.h"
#include "widgets/dashboards/responsive_card_grid.h"
#include "widgets/dashboards/stat_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace Dashboards {

namespace {

// cardItem hands this to every ChartCard it makes, so the cards of all sections are given the same
// height.
constexpr int kHeight = 220;

// Translates text that was stored untranslated, such as the labels in kStates or the headline of a
// fit verdict. The lookup happens at the moment a row is built.
QString tr(const char *s)
{
    return L10n::tr(QString::fromUtf8(s));
}

// The object is static so that stats() can hand out a reference to it that stays valid after the
// call.
const QJsonObject &emptyObject()
{
    static const QJsonObject o;
    return o;
}

// Without a statistics answer the builders read from an empty object, so they can look up their
// keys without testing for null first.
const QJsonObject &stats(const Fonts &f)
{
    return f.statistics ? f.statistics->map() : emptyObject();
}

// One line of small pieces painted by one widget: an optional coloured dot, or a rank
// square and its trophy, then a label cut to the room left and a bold value at the end.
// A legend entry, a number line and a ranked company are each one of these instead of a
// row of labels in a layout: a dashboard holds a few dozen of them.
class PaintedLine : public QWidget
{
public:
    // Despite its name, `marginRatio` is a number of pixels added above and below the line. The
    // value's width is measured once here because the text and its font do not change afterwards;
    // a width of 0 stands for no value.
    PaintedLine(const QString &label, const QFont &labelFont, const QColor &labelColour, const QString &valor,
                 const QFont &valueFont, const QColor &valueColour, int spacing, int marginRatio, QWidget *parent = nullptr)
        : QWidget(parent), m_label(label), m_labelFont(labelFont), m_labelColour(labelColour), m_value(valor),
          m_valueFont(valueFont), m_valueColour(valueColour), m_space(spacing), m_margin(marginRatio)
    {
        // The vertical size is fixed to the hint, so spare height goes to the stretches around the
        // line. Horizontally the line may shrink below its hint, and then the label is what gets
        // cut.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_valueWidth = qRound(ChartKit::measuredTextWidth(m_valueFont, m_value));
    }

    // The opaque surface the row lies on, when known: its texts are then copied from
    // pictures after their first paint.
    void setBackground(const QColor &c) { m_background = c; }
    // A round dot 9 across before the label.
    void setPoint(const QColor &c)
    {
        // The dot moves the label to the right and can raise the line's height, so the layout has
        // to ask for the hints again.
        m_point = c;
        updateGeometry();
    }
    // The rank in a rounded square tinted with `c`, and the trophy for 1 to 3.
    void setPagerPosition(int position, const QColor &c)
    {
        // Zero means no rank. The square and the trophy both change where the label starts, so the
        // layout is told here as well.
        m_position = position;
        m_positionColour = c;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        // With spacing 10, no dot and no rank, a label 80 wide and a value 40 wide ask for 0 + 80
        // + 2 + 50 = 132 pixels.
        return {labelStart() + qRound(ChartKit::measuredTextWidth(m_labelFont, m_label)) + 2 + reservedEnd(),
                height()};
    }
    // Twenty pixels are kept for the label, while the marks before it and the value after it keep
    // their full width.
    QSize minimumSizeHint() const override { return {labelStart() + 20 + reservedEnd(), height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int h = height();
        int x = 0;
        if (m_point.isValid()) {
            ChartKit::roundedBox(p, QRectF(x, (h - 9) / 2, 9, 9), 4, 4, m_point);
            x += 9 + m_space;
        }
        if (m_position > 0) {
            const QRect square(x, (h - 22) / 2, 22, 22);
            QColor background = m_positionColour;
            background.setAlphaF(0.15);
            QFont f = font();
            f.setPixelSize(11);
            f.setBold(true);
            // One routine paints the rank square for both branches below, so the saved picture and
            // the direct painting look the same.
            const auto squareWithNumber = [&](QPainter &q, const QRectF &r) {
                q.setPen(Qt::NoPen);
                q.setBrush(background);
                q.drawRoundedRect(r, 6, 6);
                q.setPen(m_positionColour);
                ChartKit::drawTextIn(q, f, r, Qt::AlignCenter, QString::number(m_position));
            };
            if (m_background.isValid()) {
                // The key holds what makes one square differ from another: the rank, the colour
                // and the font. A new property that changes the look of the square must be added
                // to it, or two different squares would share a picture.
                ChartKit::drawSaved(p, QRectF(square),
                                           QStringLiteral("rank|%1|%2|%3").arg(m_position).arg(m_positionColour.rgba(), 0, 16).arg(f.key()),
                                           squareWithNumber, m_background);
            } else {
                // Without a known surface the square is painted straight onto the line. Saving and
                // restoring keeps its pen and brush from leaking into the rest of the paint.
                p.save();
                squareWithNumber(p, QRectF(square));
                p.restore();
            }
            // These steps along x must match labelStart(), from which the size hints are worked
            // out. With spacing 8, rank 2 puts the label at 22 + 8 + 14 + 8 = 52, and rank 4,
            // which has no trophy, puts it at 30.
            x += 22 + m_space;
            if (m_position <= 3) {
                ChartKit::drawIcon(p, QRectF(x, (h - 14) / 2, 14, 14), QStringLiteral("emoji_events"), 14, m_positionColour);
                x += 14 + m_space;
            }
        }
        const QFontMetrics fr(m_labelFont);
        const int labelWidth = std::max(0, width() - x - reservedEnd());
        p.setPen(m_labelColour);
        ChartKit::drawTextIn(p, m_labelFont, QRectF(x, (h - fr.height() - 1) / 2, labelWidth, fr.height() + 1),
                                Qt::AlignLeft | Qt::AlignVCenter, m_label, labelWidth, m_background);
        if (m_valueWidth > 0) {
            const int valueHeight = QFontMetrics(m_valueFont).height();
            p.setPen(m_valueColour);
            ChartKit::drawTextIn(p, m_valueFont,
                                    QRectF(width() - m_valueWidth, (h - valueHeight) / 2, m_valueWidth, valueHeight),
                                    Qt::AlignLeft | Qt::AlignVCenter, m_value, -1, m_background);
        }
    }

private:
    // Works out the label's start without painting, for the size hints. It follows the same order
    // as paintEvent: dot, rank square, then trophy for ranks up to 3.
    int labelStart() const
    {
        int x = m_point.isValid() ? 9 + m_space : 0;
        if (m_position > 0)
            x += 22 + m_space + (m_position <= 3 ? 14 + m_space : 0);
        return x;
    }
    // The gap before the value is counted only when there is a value, so a line without one lets
    // its label run to the edge.
    int reservedEnd() const { return m_valueWidth > 0 ? m_space + m_valueWidth : 0; }
    // Hides QWidget::height() inside this class, so paintEvent centres its pieces on the content's
    // height and not on the widget's real one. The two agree as long as the layout respects the
    // fixed vertical policy.
    int height() const
    {
        // The tallest piece decides: the label's font plus one pixel, the value's font if there is
        // a value, 9 for a dot and 22 for a rank square.
        int h = std::max(QFontMetrics(m_labelFont).height() + 1, m_value.isEmpty() ? 0 : QFontMetrics(m_valueFont).height());
        if (m_point.isValid())
            h = std::max(h, 9);
        if (m_position > 0)
            h = std::max(h, 22);
        return h + 2 * m_margin;
    }

    QString m_label;
    QFont m_labelFont;
    QColor m_labelColour;
    QString m_value;
    QFont m_valueFont;
    QColor m_valueColour;
    int m_space;
    int m_margin;
    int m_valueWidth = 0;
    QColor m_background;
    QColor m_point;
    int m_position = 0;
    QColor m_positionColour;
};

// `bold` wins over `peso`, so a weight passed together with true has no effect.
QFont fontIn(int px, bool bold = false, QFont::Weight peso = QFont::Normal)
{
    QFont f;
    f.setPixelSize(px);
    f.setWeight(bold ? QFont::Bold : peso);
    return f;
}

// Rows that show a count pass it with the largest count and leave `share` at -1. Rows on a fixed
// scale work out their share from 0 to 1 themselves and pass the text as well, because their
// `valor` is just 0.
QWidget *barChart(const QString &label, int valor, int maxValue, std::uint32_t c, bool dark, double share = -1,
               std::optional<QString> valorTexto = std::nullopt)
{
    auto *b = new ChartKit::HorizontalBar(label, ChartKit::barShare(valor, maxValue, share),
                                            valorTexto.value_or(QString::number(valor)), colour(c), dark);
    b->setObjectName(QStringLiteral("barRow"));
    return b;
}

// Rows spread evenly over the body's height.
QWidget *scattered(const QList<QWidget *> &lines, const QString &accessibleLabel)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("barRows"));
    w->setAccessibleName(accessibleLabel);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // A stretch before the first row and one after each row make all gaps equal. Three rows of 20
    // in a body 100 high leave 40 pixels, which become four gaps of 10.
    col->addStretch(1);
    for (QWidget *l : lines) {
        l->setParent(w);
        col->addWidget(l);
        col->addStretch(1);
    }
    return w;
}

ChartCard *cardItem(const Fonts &f, const char *nameText, const QString &title, const QString &subtitle,
                  const QString &icon, QWidget *body, QWidget *accessory = nullptr)
{
    auto *c = new ChartCard(f.dark, title, subtitle, icon, kHeight, body, accessory);
    c->setObjectName(QString::fromLatin1(nameText));
    return c;
}

QWidget *coloursLegend(const Fonts &f, const QList<QPair<QString, QColor>> &pairs)
{
    // In a narrow window there is no legend. The null result goes on to cardItem as the accessory,
    // where null is also the default for a card without one.
    if (f.windowWidth < 520)
        return nullptr;
    auto *l = new PointsLegend(pairs, Tones::de(f.dark).secondary, 7, 11, 10, 4);
    l->setObjectName(QStringLiteral("colourLegend"));
    l->setBackground(Tones::de(f.dark).surface);
    l->setMaximumWidth(260);
    return l;
}

QWidget *cardEmpty(const Fonts &f, const QString &message)
{
    return chartEmpty(message, f.dark);
}

QString nothing()
{
    return L10n::tr(QStringLiteral("Nothing in this range."));
}

ChartKit::AxisY wholeAxis(int band)
{
    ChartKit::AxisY y;
    y.band = band;
    // The small nudge away from zero makes up for floating-point error before the decimals are
    // cut: 2.9999999 reads as 3, while 2.5 still reads as 2. Negative numbers are nudged the other
    // way.
    y.label = [](double v) { return QString::number(qint64(std::trunc(v + (v >= 0 ? 1e-6 : -1e-6)))); };
    return y;
}

// A pleasant step for the left axis: about four lines over the range.
double stepFor(double maxValue)
{
    // The range is rounded up to a whole number and is at least 1, so 3.3 asks for the step of 4
    // and an empty range for the step of 1.
    return axisStep(int(std::ceil(std::max(1.0, maxValue))));
}

// Shared by the cards that count entries per key. The caller names the key in the statistics and
// supplies `labelOf`, which turns each entry's key into the text on its row.
QWidget *cardDistribution(const Fonts &f, const char *nameText, const QString &keyName, const QString &icon,
                          const QString &title, const QString &subtitle,
                          const std::function<QString(const QString &)> &labelOf, std::uint32_t c = kBlue,
                          int quantos = 6)
{
    // QJsonObject keeps its keys sorted by name, so the order of the entries has to be handed over
    // separately. Without an answer the list is empty.
    const QStringList orderKeys = f.statistics ? f.statistics->keysInOrder({keyName}) : QStringList();
    const QList<EntryItem> es = distribuicao(map(stats(f), keyName), QJsonArray::fromStringList(orderKeys), quantos);
    QWidget *body;
    if (es.isEmpty()) {
        body = cardEmpty(f, nothing());
    } else {
        // Starting at 1 keeps the scale above zero even when every count is zero.
        int maxValue = 1;
        for (const EntryItem &e : es)
            maxValue = std::max(maxValue, e.count);
        QList<QWidget *> lines;
        for (const EntryItem &e : es)
            lines << barChart(labelOf(e.keyName), e.count, maxValue, c, f.dark);
        body = scattered(lines, title);
    }
    return cardItem(f, nameText, title, subtitle, icon, body);
}

// ---- The ten charts

QWidget *trend(const Fonts &f)
{
    const QString title = L10n::tr(QStringLiteral("Over time"));
    const QList<QJsonObject> months = itemList(stats(f), QStringLiteral("monthlyTrend"));
    QWidget *accessory =
        coloursLegend(f, {{L10n::tr(QStringLiteral("Requests")), colour(kOrange)}, {L10n::tr(QStringLiteral("Approved")), colour(kGreen)}});
    QWidget *body;
    if (months.isEmpty()) {
        body = cardEmpty(f, nothing());
    } else {
        const Tones t = Tones::de(f.dark);
        auto *g = new ChartKit::LinesChart;
        g->setObjectName(QStringLiteral("trendChart"));
        QList<double> requests, approvedCounts;
        QStringList summary;
        // The highest point of both series sets the axis, so neither line is cut off if approvals
        // exceed requests in some month.
        double larger = 0;
        for (const QJsonObject &m : months) {
            requests << n(m, QStringLiteral("count"));
            approvedCounts << n(m, QStringLiteral("approved"));
            larger = std::max({larger, requests.last(), approvedCounts.last()});
            // One sentence per month, in the same order as the points. The list serves both as the
            // chart's hints and, joined, as its description for a screen reader, which cannot read
            // painted lines.
            summary << requestsLine(mes(m.value(QStringLiteral("month")).toString()), n(m, QStringLiteral("count")),
                                   n(m, QStringLiteral("approved")));
        }
        ChartKit::AxisY y = wholeAxis(30);
        y.minValue = 0;
        // A tenth of headroom is left above the highest point: a peak of 30 gives an axis up to
        // 33. When every month is zero the axis still runs to 1.
        y.maxValue = std::max(1.0, larger * 1.1);
        y.stepKey = stepFor(*y.maxValue);
        ChartKit::AxisX x;
        x.band = 26;
        x.pollInterval = months.size() < 7 ? 1 : 2;
        // The function keeps its own copy of the months, since the chart can ask for labels long
        // after this builder has returned. An index outside the list gives an empty label.
        x.label = [months](int i) {
            return i >= 0 && i < months.size() ? mes(months[i].value(QStringLiteral("month")).toString()) : QString();
        };
        QColor grade = f.dark ? QColor(Qt::white) : QColor(Qt::black);
        grade.setAlphaF(0.06);
        g->assign({ChartKit::Series{requests, colour(kOrange), 2.4, 0.22, true},
                    ChartKit::Series{approvedCounts, colour(kGreen), 2.4, 0, false}},
                   y, x, 0.28, grade, t.secondary);
        g->setAccessibleName(L10n::tr(QStringLiteral("Chart of requests and approvals per month")));
        g->setAccessibleDescription(summary.join(QStringLiteral("; ")));
        g->setHints(summary);
        body = g;
    }
    return cardItem(f, "trendCard", title, L10n::tr(QStringLiteral("Requests and how many were approved.")), QStringLiteral("show_chart"), body,
                  accessory);
}

QWidget *legendItem(const Fonts &f, const QString &label, const QColor &c, int count, QWidget *parent)
{
    const Tones t = Tones::de(f.dark);
    const QString valor = QString::number(count);
    auto *w = new PaintedLine(label, fontIn(12), t.secondary, valor, fontIn(13, true), t.text, 7, 2,
                               parent);
    w->setObjectName(QStringLiteral("legendEntry"));
    w->setBackground(t.surface);
    // The text is painted and not held by a label widget, so the accessible name carries both
    // parts, such as "Events: 12".
    w->setAccessibleName(label + QStringLiteral(": ") + valor);
    w->setPoint(c);
    return w;
}

QWidget *activityType(const Fonts &f)
{
    const QJsonObject a = map(stats(f), QStringLiteral("activityByKind"));
    const QList<QPair<QString, int>> pairs = {{L10n::tr(QStringLiteral("Engagements")), n(a, QStringLiteral("engagements"))},
                                              {L10n::tr(QStringLiteral("Events")), n(a, QStringLiteral("events"))},
                                              {L10n::tr(QStringLiteral("Room bookings")), n(a, QStringLiteral("roomBookings"))}};
    // The empty notice depends on what slices() returns, not on the three counts themselves, so
    // the rule for what counts as a slice stays in one place.
    const QList<Slice> fs = slices(pairs);
    QWidget *body;
    if (fs.isEmpty()) {
        body = cardEmpty(f, nothing());
    } else {
        body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *donut = new ChartKit::Donut(body);
        donut->setObjectName(QStringLiteral("activityDonut"));
        QList<ChartKit::DonutSection> sections;
        QStringList summary;
        auto *caption = new QWidget(body);
        caption->setObjectName(QStringLiteral("activityLegend"));
        auto *lc = new QVBoxLayout(caption);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->addStretch(1);
        // Each slice fills the donut, the summary and the legend in the same pass, which keeps
        // their order and colours in agreement.
        for (const Slice &fa : fs) {
            sections.append({double(fa.valor), colour(fa.colour)});
            summary << fa.rotulo + QStringLiteral(" ") + QString::number(fa.valor);
            lc->addWidget(legendItem(f, fa.rotulo, colour(fa.colour), fa.valor, caption));
        }
        lc->addStretch(1);
        donut->assign(sections, 0.5, 20, 96, 6);
        donut->setAccessibleName(L10n::tr(QStringLiteral("Donut chart of engagements, events and room bookings")));
        donut->setAccessibleDescription(summary.join(QStringLiteral(", ")));
        donut->setHints(summary);
        // The stretch factors divide the width 3 to 4 between the donut and its legend. With 358
        // pixels and the gap of 8, that aims at 150 and 200.
        row->addWidget(donut, 3);
        row->addWidget(caption, 4);
    }
    return cardItem(f, "activityCard", L10n::tr(QStringLiteral("What happens at Orvela")), L10n::tr(QStringLiteral("Visits, events and room bookings.")),
                  QStringLiteral("donut_large"), body);
}

QWidget *spaceUse(const Fonts &f)
{
    const QList<QJsonObject> months = itemList(stats(f), QStringLiteral("spaceUsage"));
    // The peak is worked out before the chart is made because a range whose months are all zero is
    // shown as empty, just like one without months.
    int maxValue = 0;
    for (const QJsonObject &m : months)
        maxValue = std::max({maxValue, n(m, QStringLiteral("engagements")), n(m, QStringLiteral("events")),
                           n(m, QStringLiteral("roomBookings"))});
    QWidget *accessory = coloursLegend(
        f, {{L10n::tr(QStringLiteral("Engagements")), colour(kBlue)}, {L10n::tr(QStringLiteral("Events")), colour(kOrange)}, {L10n::tr(QStringLiteral("Room bookings")), colour(kGreen)}});
    QWidget *body;
    if (months.isEmpty() || maxValue == 0) {
        body = cardEmpty(f, nothing());
    } else {
        const Tones t = Tones::de(f.dark);
        auto *g = new ChartKit::BarsChart;
        g->setObjectName(QStringLiteral("spaceUsageChart"));
        QList<ChartKit::BarGroup> groups;
        QStringList summary;
        for (const QJsonObject &m : months) {
            // The values follow the order engagements, events, room bookings. The colours given to
            // assign() and the legend above use the same order, so a change to one must be made in
            // all three.
            groups.append({{double(n(m, QStringLiteral("engagements"))), double(n(m, QStringLiteral("events"))),
                            double(n(m, QStringLiteral("roomBookings")))}});
            summary << usageLine(mes(m.value(QStringLiteral("month")).toString()), n(m, QStringLiteral("engagements")),
                                n(m, QStringLiteral("events")), n(m, QStringLiteral("roomBookings")));
        }
        ChartKit::AxisY y = wholeAxis(28);
        y.minValue = 0;
        // A quarter of headroom is left above the tallest bar: a peak of 8 gives an axis up to 10.
        // The same product goes to the step and to the chart itself, and the three must stay equal
        // for bars and grid lines to share a scale.
        y.maxValue = maxValue * 1.25;
        y.stepKey = stepFor(maxValue * 1.25);
        ChartKit::AxisX x;
        x.band = 24;
        x.textPixelSize = 9;
        x.label = [months](int i) { return mes(months[i].value(QStringLiteral("month")).toString()); };
        QColor grade = f.dark ? QColor(Qt::white) : QColor(Qt::black);
        grade.setAlphaF(0.06);
        g->assign(groups, {colour(kBlue), colour(kOrange), colour(kGreen)}, maxValue * 1.25, y, x, grade, t.secondary);
        g->setAccessibleName(L10n::tr(QStringLiteral("Bar chart of engagements, events and room bookings per month")));
        g->setAccessibleDescription(summary.join(QStringLiteral("; ")));
        g->setHints(summary);
        body = g;
    }
    return cardItem(f, "spaceUsageCard", L10n::tr(QStringLiteral("Space usage")), L10n::tr(QStringLiteral("Events and room bookings side by side.")),
                  QStringLiteral("meeting_room"), body, accessory);
}

QWidget *requestsState(const Fonts &f)
{
    const QJsonObject s = map(stats(f), QStringLiteral("statusBreakdown"));
    struct Situation
    {
        const char *label;
        const char *keyName;
        std::uint32_t colour;
    };
    // The order of this table is the order of the rows on the card. The labels are only marked for
    // translation here, because a constexpr table cannot hold translated text; tr() looks them up
    // when a row is built.
    static constexpr Situation kStates[] = {
        {ORV_TR_NOOP("Approved"), "approved", kGreen},
        {ORV_TR_NOOP("Under review"), "underReview", kBlue},
        {ORV_TR_NOOP("Created"), "created", kGrey},
        {ORV_TR_NOOP("Needs edit"), "needEdit", kOrange},
        {ORV_TR_NOOP("Needs reschedule"), "needReschedule", kPurple},
        {ORV_TR_NOOP("Not approved"), "notApproved", kRed},
    };
    // Keeps pointers into the static table together with the counts, so the labels and colours
    // need no copying.
    QList<QPair<const Situation *, int>> remaining;
    int maxValue = 0;
    for (const Situation &e : kStates) {
        const int c = n(s, QString::fromLatin1(e.keyName));
        // States without requests get no row. Since only positive counts enter the list, maxValue
        // is at least 1 whenever the list has something in it.
        if (c > 0) {
            remaining.append({&e, c});
            maxValue = std::max(maxValue, c);
        }
    }
    QWidget *body;
    const QString title = L10n::tr(QStringLiteral("Where requests stand"));
    if (remaining.isEmpty()) {
        body = cardEmpty(f, nothing());
    } else {
        QList<QWidget *> lines;
        for (const auto &[e, c] : remaining)
            lines << barChart(tr(e->label), c, maxValue, e->colour, f.dark);
        body = scattered(lines, title);
    }
    return cardItem(f, "requestStatusCard", title, L10n::tr(QStringLiteral("Approved only after every pole signs off.")), QStringLiteral("rule"),
                  body);
}

QWidget *topClients(const Fonts &f)
{
    const QList<QJsonObject> items = itemList(stats(f), QStringLiteral("topCompanies"));
    const QString title = L10n::tr(QStringLiteral("Most frequent"));
    QWidget *body;
    if (items.isEmpty()) {
        body = cardEmpty(f, nothing());
    } else {
        const bool dark = f.dark;
        const Tones t = Tones::de(dark);
        // The builder captures copies of the items, the theme flag and the tones, so it remains
        // usable after this function returns. It makes the row for one index, counted from 0.
        auto build = [items, dark, t](int i) -> QWidget * {
            static constexpr std::uint32_t kColours[] = {kGold, kSilver, kBronze};
            const int rank = i + 1;
            // Ranks 1 to 3 pick gold, silver and bronze from indexes 0 to 2. From rank 4 on the
            // plain secondary tone is used, and the table is not read.
            const QColor c = rank <= 3 ? colour(kColours[rank - 1]) : t.secondary;
            // The name is the service's text: painted as it is, never read as markup.
            const QString nameText = items[i].value(QStringLiteral("company")).toString();
            const QString visits = L10n::trArgs(QStringLiteral("%s visits"), {n(items[i], QStringLiteral("visits"))});
            auto *w = new PaintedLine(nameText, fontIn(12, false, rank <= 3 ? QFont::DemiBold : QFont::Normal), t.text,
                                       visits, fontIn(11), t.secondary, 8, 0);
            w->setObjectName(QStringLiteral("topCompanyRow"));
            w->setBackground(t.surface);
            w->setPagerPosition(rank, c);
            // The company and the visits go in through a single arg() call, which replaces both
            // marks in one pass. With two calls, a company name containing "%3" would have the
            // visits put inside it.
            w->setAccessibleName(QStringLiteral("%1. %2, %3").arg(rank).arg(nameText, visits));
            return w;
        };
        // The list shows at most ten rows, as the subtitle says, and fewer when the service sends
        // fewer.
        auto *itemList = new FadedScrollList(dark, std::min<int>(10, int(items.size())), build, 6);
        itemList->setObjectName(QStringLiteral("topCompaniesList"));
        itemList->setAccessibleName(title);
        body = itemList;
    }
    return cardItem(f, "topCompaniesCard", title, L10n::tr(QStringLiteral("Who comes back. Top 10.")), QStringLiteral("emoji_events"), body);
}

// ---- Cost and space

QWidget *costPerFormat(const Fonts &f)
{
    const QJsonObject perFormat = map(map(stats(f), QStringLiteral("costs")), QStringLiteral("porFormato"));
    struct Format
    {
        QString keyName;
        int media;
        int events;
    };
    QList<Format> fs;
    // The order in which keys are listed matters later, because the sort keeps it for equal
    // averages. Without statistics the fallback yields no keys, as perFormat is then empty.
    const QStringList orderKeys = f.statistics ? f.statistics->keysInOrder({QStringLiteral("costs"), QStringLiteral("porFormato")})
                                             : perFormat.keys();
    for (const QString &k : orderKeys) {
        const QJsonObject o = perFormat.value(k).toObject();
        const int m = n(o, QStringLiteral("mediaCents"));
        // Formats with an average of zero take no part in the ranking, so a range with only such
        // formats shows the notice about a missing budget.
        if (m > 0)
            fs.append({k, m, n(o, QStringLiteral("eventos"))});
    }
    // A stable sort puts the highest average first and leaves equal ones in their earlier order:
    // 500, 900, 500 becomes 900 followed by the two 500s as they stood. Cutting to five must come
    // after it, or a high average late in the list would be lost.
    std::stable_sort(fs.begin(), fs.end(), [](const Format &a, const Format &b) { return a.media > b.media; });
    if (fs.size() > 5)
        fs.resize(5);
    const QString title = L10n::tr(QStringLiteral("Average cost"));
    QWidget *body;
    if (fs.isEmpty()) {
        body = cardEmpty(f, L10n::tr(QStringLiteral("No budget in this range.")));
    } else {
        int maxValue = 1;
        for (const Format &x : fs)
            maxValue = std::max(maxValue, x.media);
        QList<QWidget *> lines;
        // The bar's length follows the average, while the text beside it is replaced by the amount
        // in money and the number of events behind that average.
        for (const Format &x : fs)
            lines << barChart(formatLabel(x.keyName), x.media, maxValue, kOrange, f.dark, -1,
                            moneyText(x.media) + QStringLiteral(" ·") + QString::number(x.events));
        body = scattered(lines, title);
    }
    return cardItem(f, "averageCostCard", title, L10n::tr(QStringLiteral("Per format, rejected items excluded.")), QStringLiteral("payments"),
                  body);
}

QString daysOrDash(const QJsonObject &o, const QString &keyName)
{
    // An absent number is shown as a dash, so that it is not mistaken for zero days.
    const auto v = real(o, keyName);
    return v ? L10n::trArgs(QStringLiteral("%s d"), {withDecimals(*v, 1)}) : QStringLiteral("—");
}

QWidget *budgetDeadline(const Fonts &f)
{
    const QJsonObject c = map(stats(f), QStringLiteral("costs"));
    QWidget *body;
    const int total = n(c, QStringLiteral("itensTotais"));
    // The total does two jobs: zero selects the empty notice, and any other value is the second
    // number in the last two lines, as in "3 / 12" for three items of twelve.
    if (total == 0) {
        body = cardEmpty(f, L10n::tr(QStringLiteral("No budget in this range.")));
    } else {
        body = new QWidget;
        body->setObjectName(QStringLiteral("budgetLines"));
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        const QList<QPair<QString, QString>> lines = {
            {L10n::tr(QStringLiteral("Total in range")), moneyText(n(c, QStringLiteral("totalCents")))},
            {L10n::tr(QStringLiteral("Days to quote")), daysOrDash(c, QStringLiteral("diasParaCotar"))},
            {L10n::tr(QStringLiteral("With a partner")), daysOrDash(c, QStringLiteral("diasParaCotarComParceiro"))},
            {L10n::tr(QStringLiteral("Days to proposal")), daysOrDash(c, QStringLiteral("diasParaEnviar"))},
            {L10n::tr(QStringLiteral("Items still unpriced")), QStringLiteral("%1 / %2").arg(n(c, QStringLiteral("itensSemPreco"))).arg(total)},
            {L10n::tr(QStringLiteral("Need an external partner")), QStringLiteral("%1 / %2").arg(n(c, QStringLiteral("itensComParceiro"))).arg(total)},
        };
        // Stretches around the lines spread them over the card, in the way scattered() does for
        // bars.
        col->addStretch(1);
        for (const auto &[r, v] : lines) {
            col->addWidget(numberLine(r, v, f.dark, body));
            col->addStretch(1);
        }
    }
    return cardItem(f, "budgetCycleCard", L10n::tr(QStringLiteral("Budget cycle")), L10n::tr(QStringLiteral("From the first need to the proposal.")),
                  QStringLiteral("timelapse"), body);
}

QWidget *roomsOccupancy(const Fonts &f)
{
    const QJsonObject perRoom = map(map(stats(f), QStringLiteral("roomOccupancy")), QStringLiteral("porSala"));
    struct Room
    {
        QString keyName;
        double rate;
        int minutes;
    };
    QList<Room> salas;
    const QStringList orderKeys = f.statistics ? f.statistics->keysInOrder({QStringLiteral("roomOccupancy"), QStringLiteral("porSala")})
                                             : perRoom.keys();
    for (const QString &k : orderKeys) {
        const QJsonObject o = perRoom.value(k).toObject();
        // A room without a rate counts as 0 and stays in the list, unlike a format without an
        // average in costPerFormat. The empty notice therefore appears only when no room is listed
        // at all.
        salas.append({k, real(o, QStringLiteral("taxa")).value_or(0.0), n(o, QStringLiteral("minutos"))});
    }
    std::stable_sort(salas.begin(), salas.end(), [](const Room &a, const Room &b) { return a.rate > b.rate; });
    if (salas.size() > 5)
        salas.resize(5);
    const QString title = L10n::tr(QStringLiteral("Room usage"));
    QWidget *body;
    if (salas.isEmpty()) {
        body = cardEmpty(f, L10n::tr(QStringLiteral("No agenda published in this range.")));
    } else {
        QList<QWidget *> lines;
        // Bar and text show two different measures. The rate is a percentage, so 75 fills 0.75 of
        // the bar and anything above 100 fills it whole; the text gives the booked minutes in
        // whole hours, so 120 minutes read "2h".
        for (const Room &s : salas)
            lines << barChart(labelPerParts(s.keyName), 0, 0, kBlue, f.dark, std::clamp(s.rate / 100.0, 0.0, 1.0),
                            QString::number(roundHalfAway(s.minutes / 60.0)) + u'h');
        body = scattered(lines, title);
    }
    return cardItem(f, "roomUsageCard", title, L10n::tr(QStringLiteral("Hours booked over open hours.")), QStringLiteral("meeting_room"), body);
}

// Wraps tiles or cards in one grid. `columns` pairs with `cards` by position when it is given, and
// the tile bands pass it empty. Tile bands also turn `scrollable` on, while the chart grids leave
// it off.
QWidget *grade(const QList<QWidget *> &cards, double larguraMinima, int spacing, int maxPorLinha, QList<int> columns,
               bool scrollable, const char *nameText)
{
    auto *g = new ResponsiveCardGrid(cards, larguraMinima, spacing, maxPorLinha, std::move(columns), scrollable);
    g->setObjectName(QString::fromLatin1(nameText));
    return g;
}

// The tag and the colour are optional, and a tile without them passes std::nullopt on to StatTile.
QWidget *tile(bool dark, const char *nameText, const QString &valor, const QString &label, const QString &icon,
              std::optional<QString> tag = std::nullopt, std::optional<QColor> c = std::nullopt)
{
    auto *t = new StatTile(dark, valor, label, icon, std::move(tag), c);
    t->setObjectName(QString::fromLatin1(nameText));
    return t;
}

} // namespace

// ---- Shared pieces

QWidget *noticeCard(bool dark, const QString &icon, const QString &message, QWidget *parent)
{
    const Tones t = Tones::de(dark);
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("noticeCard"));
    // The attribute makes a bare QWidget paint the background and border from its style sheet.
    w->setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set above, which keeps the border off the icon and the
    // message inside. Renaming the widget means changing both.
    w->setStyleSheet(QStringLiteral("#noticeCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                         .arg(t.surface.name(), t.rowLine.name()));
    w->setAccessibleName(message);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(20, 26, 20, 26);
    col->setSpacing(8);
    col->addWidget(Icon::label(icon, 26, t.secondary, w), 0, Qt::AlignHCenter);
    auto *m = new QLabel(message, w);
    m->setObjectName(QStringLiteral("noticeMessage"));
    // Plain text keeps Qt from reading markup in the message.
    m->setTextFormat(Qt::PlainText);
    m->setAlignment(Qt::AlignCenter);
    m->setWordWrap(true);
    QFont fm = m->font();
    fm.setPixelSize(13);
    m->setFont(fm);
    textColour(m, t.secondary);
    col->addWidget(m);
    return w;
}

// A label on the left and ready-made text on the right, used for the budget and conversion cards.
// The line adds no margin of its own, so the spacing comes from the caller's layout.
QWidget *numberLine(const QString &label, const QString &number, bool dark, QWidget *parent)
{
    const Tones t = Tones::de(dark);
    // 12.5 and 13.5 as asked of a whole-pixel font size: 12 and 13.
    auto *w = new PaintedLine(label, fontIn(12), t.secondary, number, fontIn(13, true), t.text, 10, 0, parent);
    w->setObjectName(QStringLiteral("numberLine"));
    w->setBackground(t.surface);
    w->setAccessibleName(label + QStringLiteral(": ") + number);
    return w;
}

// Returns an empty string when there is no fill rate, and numbers() then leaves the tag off the
// attendees tile. A rate of 82.4 with 50 expected puts 82 and 50 into the sentence.
QString presenceRate(const QJsonObject &s)
{
    const QJsonObject a = map(s, QStringLiteral("attendees"));
    const auto rate = real(a, QStringLiteral("fillRate"));
    if (!rate)
        return {};
    return L10n::trArgs(QStringLiteral("%s%% of %s came"), {qint64(roundHalfAway(*rate)), n(a, QStringLiteral("expected"))});
}

QString daysToDecide(const QJsonObject &s)
{
    // A missing average is shown as a dash, which keeps "nothing decided yet" apart from a
    // decision on the same day.
    const auto d = real(map(s, QStringLiteral("cycle")), QStringLiteral("avgDaysToDecision"));
    return d ? withDecimals(*d, 1) : QStringLiteral("—");
}

// Three booked out of four assessed reads "3 / 4 · 75%". fitConversion calls this only after
// ruling out zero assessments.
QString conversionLine(int scheduled, int assessed)
{
    return QStringLiteral("%1 / %2 · %3%").arg(scheduled).arg(assessed).arg(percentage(scheduled, assessed));
}

QString averageScore(std::optional<double> media)
{
    // Scores are shown out of 25, and a missing average gives a dash without the scale.
    return media ? withDecimals(*media, 1) + QStringLiteral(" / 25") : QStringLiteral("—");
}

// ---- Sections

QWidget *numbers(const Fonts &f, QWidget *parent)
{
    const QJsonObject &s = stats(f);
    const QJsonObject a = map(s, QStringLiteral("activityByKind"));
    const QJsonObject st = map(s, QStringLiteral("statusBreakdown"));
    const QJsonObject days = map(s, QStringLiteral("daysOccupied"));
    const QJsonObject cycle = map(s, QStringLiteral("cycle"));
    const bool e = f.dark;
    const QString presence = presenceRate(s);
    // The average is shown as the text asSentText() returns and is not reformatted here. "0"
    // stands in when there is no answer or no such value.
    const QString media = f.statistics ? f.statistics->asSentText({QStringLiteral("avgAttendees")}).value_or(QStringLiteral("0"))
                                         : QStringLiteral("0");
    const int total = n(s, QStringLiteral("totalBookings"));
    const int approved = n(st, QStringLiteral("approved"));
    // Each tile pairs a main number with a tag that explains it. For rework, 3 rescheduled and 2
    // reopened give 5 as the number and 3 in the tag; for approvals, the tag holds the two counts
    // behind the percentage.
    QList<QWidget *> tiles = {
        tile(e, "tileEverything", QString::number(n(a, QStringLiteral("total"))), L10n::tr(QStringLiteral("Everything at Orvela")),
             QStringLiteral("workspaces"), L10n::trArgs(QStringLiteral("%s rooms"), {n(a, QStringLiteral("roomBookings"))})),
        tile(e, "tileEvents", QString::number(n(a, QStringLiteral("events"))), L10n::tr(QStringLiteral("Events")), QStringLiteral("celebration"),
             std::nullopt, colour(kOrange)),
        tile(e, "tileEngagements", QString::number(n(a, QStringLiteral("engagements"))), L10n::tr(QStringLiteral("Engagements")),
             QStringLiteral("handshake")),
        tile(e, "tileUniqueClients", QString::number(n(s, QStringLiteral("uniqueClients"))), L10n::tr(QStringLiteral("Unique clients")),
             QStringLiteral("apartment"), L10n::trArgs(QStringLiteral("%s new"), {n(s, QStringLiteral("newClients"))})),
        tile(e, "tileApproved", QString::number(percentage(approved, total)) + u'%', L10n::tr(QStringLiteral("Approved")),
             QStringLiteral("verified"), L10n::trArgs(QStringLiteral("%s of %s"), {approved, total})),
        tile(e, "tileAttendees", media, L10n::tr(QStringLiteral("Average attendees")), QStringLiteral("group"),
             presence.isEmpty() ? std::nullopt : std::optional<QString>(presence)),
        tile(e, "tileDaysOccupied", QString::number(n(days, QStringLiteral("total"))), L10n::tr(QStringLiteral("Days occupied")),
             QStringLiteral("event_busy"), L10n::trArgs(QStringLiteral("%s setup"), {n(days, QStringLiteral("setup"))})),
        tile(e, "tileDaysToDecision", daysToDecide(s), L10n::tr(QStringLiteral("Days to decision")), QStringLiteral("hourglass_empty"),
             L10n::trArgs(QStringLiteral("%s waiting"), {n(cycle, QStringLiteral("awaitingDecision"))})),
        tile(e, "tileRework",
             QString::number(n(cycle, QStringLiteral("rescheduled")) + n(cycle, QStringLiteral("reopened"))), L10n::tr(QStringLiteral("Rework")),
             QStringLiteral("replay"), L10n::trArgs(QStringLiteral("%s rescheduled"), {n(cycle, QStringLiteral("rescheduled"))})),
    };
    QWidget *g = grade(tiles, 168, 12, 6, {}, true, "advancedNumberBand");
    g->setParent(parent);
    return g;
}

QWidget *charts(const Fonts &f, QWidget *parent)
{
    // The order of this list is the order on the page, and the list of columns below is matched to
    // it by position.
    QList<QWidget *> cards = {
        trend(f),
        activityType(f),
        spaceUse(f),
        requestsState(f),
        cardDistribution(f, "verticalCard", QStringLiteral("verticalDistribution"), QStringLiteral("business_center"),
                         L10n::tr(QStringLiteral("By vertical")), L10n::tr(QStringLiteral("Top 6 in this range.")), &verticalLabel, kOrange),
        topClients(f),
        cardDistribution(f, "techFocusCard", QStringLiteral("techDomainDistribution"), QStringLiteral("memory"),
                         L10n::tr(QStringLiteral("Technology focus")), L10n::tr(QStringLiteral("What clients want to hit.")), &domainLabel, kOrange),
        cardDistribution(f, "mostRequestedCard", QStringLiteral("demoSelectionDistribution"), QStringLiteral("auto_awesome"),
                         L10n::tr(QStringLiteral("Most requested")), L10n::tr(QStringLiteral("Experiences asked for.")), &experienceLabel, kBlue),
        cardDistribution(f, "relationshipCard", QStringLiteral("clientsByRelationship"), QStringLiteral("handshake"),
                         L10n::tr(QStringLiteral("Relationship stage")), L10n::tr(QStringLiteral("Distinct clients, by their latest visit.")), &labelPerParts, kBlue),
        cardDistribution(f, "busiestHoursCard", QStringLiteral("timeSlotDistribution"), QStringLiteral("schedule"),
                         L10n::tr(QStringLiteral("Busiest hours")), L10n::tr(QStringLiteral("Start time chosen.")), [](const QString &k) { return k; }, kBlue, 8),
    };
    // One entry per card: 2 for the trend and the space usage, 1 for the other eight. They add up
    // to 12, which fills four rows of three, so adding or moving a card means revising this list.
    QWidget *g = grade(cards, 380, 16, 3, {2, 1, 2, 1, 1, 1, 1, 1, 1, 1}, false, "advancedChartsGrid");
    g->setParent(parent);
    return g;
}

QWidget *costAndSpace(const Fonts &f, QWidget *parent)
{
    // Each of the three cards shows its own empty notice, so one without data does not remove the
    // others.
    QWidget *g = grade({costPerFormat(f), budgetDeadline(f), roomsOccupancy(f)}, 380, 16, 3, {1, 1, 1}, false,
                       "costAndSpaceGrid");
    g->setParent(parent);
    return g;
}

QWidget *fitBlock(const Fonts &f, QWidget *parent)
{
    // The error is tested before the data, so a failed load is not reported as an empty range. The
    // "aviso" property tells the notices apart, as they share one object name.
    if (f.fitError) {
        auto *w = noticeCard(f.dark, QStringLiteral("cloud_off"), L10n::tr(QStringLiteral("Could not load this section.")), parent);
        w->setProperty("aviso", QStringLiteral("fitError"));
        return w;
    }
    const QJsonObject m = f.fit ? f.fit->map() : QJsonObject();
    const int count = n(m, QStringLiteral("count"));
    // Past this test f.fit is not null and `count` is not zero. The tiles below dereference the
    // first, and the verdict bars use the second as their scale.
    if (!f.fit || count == 0) {
        auto *w = noticeCard(f.dark, QStringLiteral("sports_score"), L10n::tr(QStringLiteral("No assessment data for this range yet.")), parent);
        w->setProperty("aviso", QStringLiteral("fitEmpty"));
        return w;
    }
    const bool e = f.dark;
    const QJsonObject verdicts = map(m, QStringLiteral("byVerdict"));
    const QJsonObject dimensions = map(m, QStringLiteral("averageByDimension"));
    const QList<QWidget *> tiles = {
        tile(e, "tileFitScore", f.fit->asSentText({QStringLiteral("averageScore")}).value_or(QStringLiteral("0")),
             L10n::tr(QStringLiteral("Average fit score")), QStringLiteral("speed"), L10n::tr(QStringLiteral("of 25"))),
        tile(e, "tileFitAssessed", QString::number(count), L10n::tr(QStringLiteral("Clients assessed")), QStringLiteral("checklist")),
        tile(e, "tileFitReady", QString::number(n(m, QStringLiteral("readyToRace"))), L10n::tr(QStringLiteral("Ready to race")),
             QStringLiteral("sports_score"), QStringLiteral("20+")),
        tile(e, "tileFitPits", QString::number(n(verdicts, QStringLiteral("NOT_READY"))), L10n::tr(QStringLiteral("Stay in the pits")),
             QStringLiteral("back_hand"), std::nullopt, colour(kRed)),
    };
    QList<QWidget *> dims;
    for (const FitQuestion &q : FitRules::questionList()) {
        const QString k = q.keyText();
        // Averages lie on a scale up to 5, so 3.5 fills 0.7 of the bar. A missing average counts
        // as 0 for the length and the colour, while the text beside the bar comes from
        // asSentText().
        const double a = real(dimensions, k).value_or(0.0);
        dims << barChart(tr(q.label), 0, 5, averageColour(a), e, std::clamp(a / 5.0, 0.0, 1.0),
                      f.fit->asSentText({QStringLiteral("averageByDimension"), k}).value_or(QStringLiteral("0")));
    }
    QList<QWidget *> vs;
    // The four verdicts are listed in a fixed order, and those without clients keep their row. The
    // bars are measured against all assessed clients, so 3 of 12 is a quarter and not the length
    // of the largest verdict.
    for (const char *k : {"NOT_READY", "QUALIFYING", "RACE", "CHAMPIONSHIP"}) {
        const VeredictoFit *v = FitRules::verdictOf(QString::fromLatin1(k));
        // A key that FitRules does not know is shown as it is, so the row still has a label.
        const QString rot = v ? tr(v->headline) : QString::fromLatin1(k);
        vs << barChart(rot, n(verdicts, QString::fromLatin1(k)), count, verdictColour(QString::fromLatin1(k)), e);
    }
    const QString t1 = L10n::tr(QStringLiteral("Where clients fall short"));
    const QString t2 = L10n::tr(QStringLiteral("Verdicts"));
    QList<QWidget *> cards = {
        cardItem(f, "fitDimensionsCard", t1, L10n::tr(QStringLiteral("Average per dimension, 1 to 5.")), QStringLiteral("insights"),
               scattered(dims, t1)),
        cardItem(f, "fitVerdictsCard", t2, L10n::tr(QStringLiteral("How the assessed clients landed.")), QStringLiteral("flag"), scattered(vs, t2)),
    };
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("fitBlock"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    QWidget *g1 = grade(tiles, 168, 12, 4, {}, true, "fitTiles");
    QWidget *g2 = grade(cards, 380, 16, 3, {2, 1}, false, "fitCharts");
    // The grids are created without a parent and handed to the block here, before the layout takes
    // them in.
    g1->setParent(w);
    g2->setParent(w);
    col->addWidget(g1);
    col->addWidget(g2);
    return w;
}

QWidget *fitConversion(const Fonts &f, QWidget *parent)
{
    // These figures come from the statistics answer and not from f.fit, so this card can have data
    // while fitBlock shows a notice, and the other way round.
    const QJsonObject c = map(stats(f), QStringLiteral("fitConversion"));
    const int assessed = n(c, QStringLiteral("avaliadas"));
    // Zero assessments end here, which also keeps the percentage in the first line from being
    // taken over zero.
    if (assessed == 0) {
        auto *w = noticeCard(f.dark, QStringLiteral("route"), L10n::tr(QStringLiteral("No assessment data for this range yet.")), parent);
        w->setProperty("aviso", QStringLiteral("conversionEmpty"));
        return w;
    }
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("conversionLines"));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->addStretch(1);
    const QList<QPair<QString, QString>> lines = {
        {L10n::tr(QStringLiteral("Assessments that became a booking")), conversionLine(n(c, QStringLiteral("agendadas")), assessed)},
        {L10n::tr(QStringLiteral("Of those, approved")), QString::number(n(c, QStringLiteral("aprovadas")))},
        {L10n::tr(QStringLiteral("Average score, approved")), averageScore(real(c, QStringLiteral("scoreMedioAprovado")))},
        {L10n::tr(QStringLiteral("Average score, not approved")), averageScore(real(c, QStringLiteral("scoreMedioNaoAprovado")))},
    };
    for (const auto &[r, v] : lines) {
        col->addWidget(numberLine(r, v, f.dark, body));
        col->addStretch(1);
    }
    auto *card = cardItem(f, "fitConversionCard", L10n::tr(QStringLiteral("Did the assessment hold up?")), L10n::tr(QStringLiteral("Assessed, then booked, then approved.")),
                        QStringLiteral("route"), body);
    card->setParent(parent);
    return card;
}

QWidget *supportBlock(const Fonts &f, QWidget *parent)
{
    // Follows the same order as fitBlock: a failed load first, then an absent or empty answer,
    // then the block itself.
    if (f.supportError) {
        auto *w = noticeCard(f.dark, QStringLiteral("cloud_off"), L10n::tr(QStringLiteral("Could not load this section.")), parent);
        w->setProperty("aviso", QStringLiteral("supportError"));
        return w;
    }
    const QJsonObject m = f.support ? f.support->map() : QJsonObject();
    const int total = n(m, QStringLiteral("total"));
    // After this test f.support can be dereferenced, which the distributionOf lambda relies on.
    if (!f.support || total == 0) {
        auto *w = noticeCard(f.dark, QStringLiteral("support_agent"), L10n::tr(QStringLiteral("No tickets in this range.")), parent);
        w->setProperty("aviso", QStringLiteral("supportEmpty"));
        return w;
    }
    const bool e = f.dark;
    // Reads one group of counts together with the order of its keys. It passes -1 where the chart
    // cards pass 6 or 8. The captures are references, which is enough because the lambda is used
    // only inside this function.
    auto distributionOf = [&](const QString &keyName) {
        const QStringList orderKeys = f.support->keysInOrder({keyName});
        return distribuicao(map(m, keyName), QJsonArray::fromStringList(orderKeys), -1);
    };
    const QList<EntryItem> categories = distributionOf(QStringLiteral("porCategoria"));
    const QList<EntryItem> priorities = distributionOf(QStringLiteral("porPrioridade"));
    const int waiting = n(m, QStringLiteral("esperandoSuporte"));
    const int withoutAnswer = n(m, QStringLiteral("semResposta"));
    // The waiting tile changes with its counts: it turns red from one waiting ticket on, and it
    // gets a tag only when at least one ticket was never answered. At zero it looks like the other
    // tiles.
    const QList<QWidget *> tiles = {
        tile(e, "tileTickets", QString::number(total), L10n::tr(QStringLiteral("Tickets")), QStringLiteral("confirmation_number"),
             L10n::trArgs(QStringLiteral("%s resolved"), {n(m, QStringLiteral("resolvidos"))})),
        tile(e, "tileWaiting", QString::number(waiting), L10n::tr(QStringLiteral("Waiting on support")), QStringLiteral("inbox"),
             withoutAnswer >= 1 ? std::optional<QString>(L10n::trArgs(QStringLiteral("%s never answered"), {withoutAnswer}))
                              : std::nullopt,
             waiting >= 1 ? std::optional<QColor>(colour(kRed)) : std::nullopt),
        tile(e, "tileFirstResponse", shortDurationText(real(m, QStringLiteral("horasAtePrimeiraResposta"))), L10n::tr(QStringLiteral("First response")),
             QStringLiteral("mark_chat_read"), L10n::tr(QStringLiteral("median"))),
        tile(e, "tileTimeToResolve", shortDurationText(real(m, QStringLiteral("horasAteResolver"))), L10n::tr(QStringLiteral("Time to resolve")),
             QStringLiteral("task_alt"), L10n::tr(QStringLiteral("median"))),
    };
    // Builds the body for both cards, and `perPriority` chooses the labels and colours. Categories
    // share one blue, while each priority has a colour of its own. An empty group shows the notice
    // inside its card without affecting the other one.
    auto bodyOf = [&](const QList<EntryItem> &es, const QString &nameText, bool perPriority) -> QWidget * {
        if (es.isEmpty())
            return chartEmpty(nothing(), e);
        int maxValue = 1;
        for (const EntryItem &x : es)
            maxValue = std::max(maxValue, x.count);
        QList<QWidget *> lines;
        for (const EntryItem &x : es)
            lines << barChart(perPriority ? priorityLabel(x.keyName) : categoryLabel(x.keyName), x.count, maxValue,
                            perPriority ? priorityColour(x.keyName) : kBlue, e);
        return scattered(lines, nameText);
    };
    const QString t1 = L10n::tr(QStringLiteral("What people report"));
    const QString t2 = L10n::tr(QStringLiteral("How urgent it is"));
    QList<QWidget *> cards = {
        cardItem(f, "ticketCategoriesCard", t1, L10n::tr(QStringLiteral("Tickets by category.")), QStringLiteral("category"),
               bodyOf(categories, t1, false)),
        cardItem(f, "ticketPrioritiesCard", t2, L10n::tr(QStringLiteral("Tickets by priority.")), QStringLiteral("priority_high"),
               bodyOf(priorities, t2, true)),
    };
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("supportBlock"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    QWidget *g1 = grade(tiles, 168, 12, 4, {}, true, "supportTiles");
    // Only two cards go in a row here, where the other chart grids allow three, and no list of
    // columns is passed.
    QWidget *g2 = grade(cards, 380, 16, 2, {}, false, "supportCharts");
    g1->setParent(w);
    g2->setParent(w);
    col->addWidget(g1);
    col->addWidget(g2);
    return w;
}

} // namespace Dashboards

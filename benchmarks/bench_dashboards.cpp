// Building and painting the advanced dashboard's sections from a full statistics reply
// (with fit and ticket metrics), and the simple dashboard from the same reply: both
// medians and their ratio, judged by the ratio (target 3 or less).
#include "bench_support.h"
#include "models/dashboard_stats.h"
#include "services/dashboards/dashboard_rules.h"
#include "widgets/common/theme.h"
#include "widgets/dashboards/advanced_sections.h"
#include "widgets/dashboards/painel_simples.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Counts the samples that are kept; median() runs three more builds before them.
constexpr int kRuns = 25;
// The frame, the widgets and the window width given to the advanced sections all use this value,
// so layout and painting agree.
constexpr int kWidth = 1280;

// Spreads values over the keys without randomness: 7 and 13 share no factor, so up to 13 keys get
// distinct values between base and base + 12. With base 9 the first four are 9, 16, 10 and 17.
QJsonObject counts(const QStringList &keys, int base)
{
    QJsonObject o;
    int i = 0;
    for (const QString &k : keys)
        o.insert(k, base + (i++ * 7) % 13);
    return o;
}

// A year of activity with every section filled.
QByteArray statisticsReply()
{
    QJsonArray trend, space, top;
    // Counts climb steadily, from 23 with 16 approved in January to 56 with 38 approved in
    // December, so approvals stay below the count in every month.
    for (int m = 1; m <= 12; ++m) {
        const QString month = QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0'));
        trend.append(QJsonObject{{"month", month}, {"count", 20 + m * 3}, {"approved", 14 + m * 2}});
        space.append(QJsonObject{{"month", month}, {"engagements", 10 + m}, {"events", 4 + m % 5}, {"roomBookings", 12 + m % 7}});
    }
    // Visits fall from 20 to 7, so the list is already in descending order.
    for (int i = 0; i < 14; ++i)
        top.append(QJsonObject{{"company", QStringLiteral("Client %1").arg(i + 1)}, {"visits", 20 - i}});
    // Several figures are tied together and should change together: 30 pending, 380 approved and
    // 46 not approved make the 456 bookings, the first four breakdown entries add up to the 30
    // pending, and 320 engagements plus 136 events also give 456.
    const QJsonObject o{
        {"periodStart", "2025-01-01"},
        {"totalBookings", 456},
        {"thisMonthBookings", 41},
        {"avgAttendees", 12.0},
        {"uniqueClients", 87},
        {"newClients", 23},
        {"activityByKind", QJsonObject{{"total", 700}, {"engagements", 320}, {"events", 136}, {"roomBookings", 244}}},
        {"statusDistribution", QJsonObject{{"pending", 30}, {"approved", 380}, {"notApproved", 46}}},
        {"statusBreakdown", QJsonObject{{"created", 10}, {"underReview", 12}, {"needEdit", 5}, {"needReschedule", 3},
                                        {"approved", 380}, {"notApproved", 46}}},
        {"visitTypeDistribution", QJsonObject{{"ORVELA_VISIT", 200}, {"INNOVATION_EXCHANGE", 90}, {"HACKATHON", 30}}},
        {"organizationTypeDistribution", QJsonObject{{"PROSPECT", 200}, {"EXISTING_CUSTOMER", 256}}},
        {"verticalDistribution", counts({"BFSI", "RETAIL_CPG", "LIFE_SCIENCES_HEALTHCARE", "MANUFACTURING", "HI_TECH",
                                         "CMT", "ERU", "TRAVEL_HOSPITALITY", "PUBLIC_SERVICES"}, 9)},
        {"timeSlotDistribution", counts({"09:00", "09:30", "10:00", "11:00", "13:00", "14:00", "15:00", "16:00", "17:00"}, 4)},
        {"techDomainDistribution", counts({"physical_ai", "computer_vision", "data_ai", "iot", "digital_twin", "xr",
                                           "cybersecurity", "cloud"}, 5)},
        {"demoSelectionDistribution", counts({"custom_prototype", "live_demo", "video", "ai_demo", "data_story",
                                              "hands_on_workshop", "presentation"}, 6)},
        {"clientsByRelationship", counts({"NEW_LOGO", "RETURNING_CLIENT", "STRATEGIC_ACCOUNT"}, 12)},
        {"monthlyTrend", trend},
        {"spaceUsage", space},
        {"topCompanies", top},
        {"attendees", QJsonObject{{"fillRate", 84.5}, {"expected", 5200}}},
        {"daysOccupied", QJsonObject{{"total", 180}, {"setup", 22}}},
        {"cycle", QJsonObject{{"avgDaysToDecision", 4.3}, {"awaitingDecision", 22}, {"rescheduled", 9}, {"reopened", 3}}},
        {"costs", QJsonObject{{"totalCents", 45600000}, {"itensSemPreco", 4}, {"itensComParceiro", 9}, {"itensTotais", 120},
                              {"diasParaCotar", 2.4}, {"diasParaCotarComParceiro", 6.1}, {"diasParaEnviar", 8.9},
                              {"porFormato", QJsonObject{{"EVENT", QJsonObject{{"mediaCents", 650000}, {"eventos", 40}}},
                                                         {"ORVELA_VISIT", QJsonObject{{"mediaCents", 180000}, {"eventos", 90}}},
                                                         {"HACKATHON", QJsonObject{{"mediaCents", 1200000}, {"eventos", 8}}}}}}},
        {"roomOccupancy", QJsonObject{{"porSala", QJsonObject{{"CONFERENCE_ROOM", QJsonObject{{"taxa", 64.2}, {"minutos", 31000}}},
                                                              {"BRIEFING_ROOM", QJsonObject{{"taxa", 41.0}, {"minutos", 20000}}},
                                                              {"THINKING_SPACE", QJsonObject{{"taxa", 12.5}, {"minutos", 6000}}},
                                                              {"AGILE_SPACE", QJsonObject{{"taxa", 30.0}, {"minutos", 14500}}}}}}},
        {"fitConversion", QJsonObject{{"avaliadas", 60}, {"agendadas", 41}, {"aprovadas", 33},
                                      {"scoreMedioAprovado", 19.4}, {"scoreMedioNaoAprovado", 13.1}}},
    };
    // Returned as text rather than as an object, because each timed build parses it again.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The four verdicts add up to the count of 60, which is also the number assessed in the statistics
// reply.
QByteArray fitReply()
{
    return QJsonDocument(QJsonObject{{"count", 60}, {"averageScore", 17.5}, {"readyToRace", 24},
                                     {"byVerdict", QJsonObject{{"NOT_READY", 9}, {"QUALIFYING", 21}, {"RACE", 22}, {"CHAMPIONSHIP", 8}}},
                                     {"averageByDimension", QJsonObject{{"problem", 3.9}, {"sponsorship", 3.1}, {"ambiguity", 2.7},
                                                                        {"timing", 4.2}, {"openness", 3.5}}}})
        .toJson(QJsonDocument::Compact);
}

// The categories and the priorities each add up to the 48 tickets.
QByteArray ticketReply()
{
    return QJsonDocument(QJsonObject{{"total", 48}, {"resolvidos", 39}, {"esperandoSuporte", 4}, {"semResposta", 1},
                                     {"horasAtePrimeiraResposta", 1.6}, {"horasAteResolver", 30.0},
                                     {"porCategoria", QJsonObject{{"BUG", 20}, {"QUESTION", 12}, {"FEATURE_REQUEST", 9}, {"OTHER", 7}}},
                                     {"porPrioridade", QJsonObject{{"LOW", 10}, {"MEDIUM", 22}, {"HIGH", 12}, {"URGENT", 4}}}})
        .toJson(QJsonDocument::Compact);
}

// Returns the median time in milliseconds to build, lay out and paint one widget. build must
// return a new widget without a parent, because ownership passes to this function, which deletes
// it after every run.
double median(const std::function<QWidget *()> &build, int height)
{
    std::vector<double> ms;
    // Allocated once and cleared before the clock starts, so neither the allocation nor the fill
    // counts as painting time.
    QImage frame(kWidth, height, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < kRuns + 3; ++i) {
        frame.fill(Qt::black);
        QElapsedTimer t;
        t.start();
        QWidget *w = build();
        w->resize(kWidth, height);
        // The widget is never shown and no event loop runs here, so styling and layout are
        // requested directly before painting. A widget without a layout skips the second step.
        w->ensurePolished();
        if (w->layout())
            w->layout()->activate();
        w->render(&frame);
        // Read before the delete, so tearing down the widget tree stays out of the sample.
        const double elapsed = t.nsecsElapsed() / 1e6;
        delete w;
        if (i >= 3) // warm-up runs
            ms.push_back(elapsed);
    }
    std::sort(ms.begin(), ms.end());
    // Needs the sorted order and at least one sample. With 25 samples, index 12 is the exact
    // middle; an even count would give the upper of the two middle values.
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Done before either dashboard is built, so both are measured with the same fonts and the
    // installation is not timed.
    AppTheme::installFonts();
    const QByteArray statsText = statisticsReply();
    const QByteArray fitText = fitReply();
    const QByteArray ticketText = ticketReply();

    // Parsing and decoding the reply are part of the sample. stats ends with the lambda, before
    // median() paints, so the panel must not refer back to it.
    const double simple = median(
        [&] {
            const DashboardStats stats = DashboardStats::fromJson(QJsonDocument::fromJson(statsText).object());
            return new Dashboards::PainelSimples(stats, true);
        },
        800);
    // Each run reads three replies where the simple dashboard reads one, and paints a page 3200
    // pixels high instead of 800, so the ratio covers that extra work too.
    const double advanced = median(
        [&] {
            const Dashboards::PanelAnswer stats = Dashboards::PanelAnswer::read(statsText);
            const Dashboards::PanelAnswer fit = Dashboards::PanelAnswer::read(fitText);
            const Dashboards::PanelAnswer tickets = Dashboards::PanelAnswer::read(ticketText);
            Dashboards::Fonts f;
            // f holds only the addresses of these local answers. They end when the lambda returns
            // and the page is painted later, so the sections have to take what they need while
            // they are being built.
            f.statistics = &stats;
            f.fit = &fit;
            f.support = &tickets;
            f.dark = true;
            f.windowWidth = kWidth;
            auto *page = new QWidget;
            // Passing page installs the layout on it, and each added section becomes its child, so
            // the single delete in median() frees the whole tree.
            auto *col = new QVBoxLayout(page);
            col->addWidget(Dashboards::numbers(f));
            col->addWidget(Dashboards::charts(f));
            col->addWidget(Dashboards::costAndSpace(f));
            col->addWidget(Dashboards::fitBlock(f));
            col->addWidget(Dashboards::fitConversion(f));
            col->addWidget(Dashboards::supportBlock(f));
            return page;
        },
        3200);
    std::printf("simple dashboard, build and paint:   median %.2f ms\n", simple);
    std::printf("advanced dashboard, build and paint: median %.2f ms\n", advanced);
    // Dividing the two medians largely cancels the speed of the machine: 90 ms against 30 ms gives
    // 3.0, the same as 45 ms against 15 ms.
    const double ratio = advanced / simple;
    std::printf("ratio: %.2f (target 3 or less)\n", ratio);
    BenchSupport::Verdict verdict;
    verdict.atMost("advanced / simple dashboard ratio", ratio, 3.0);
    return verdict.finish();
}

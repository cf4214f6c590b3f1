// From the reply bytes of 1,000 bookings to a month view ready to paint (decoded
// records, the day index and blocks, and every cell's look) must cost at most twice
// the bare QJsonDocument parse of the same bytes.
#include "bench_support.h"
#include "bench_calendar_common.h"

#include "models/booking.h"
#include "services/calendar/calendar_occupancy.h"
#include "widgets/calendar/month_view.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int kRounds = 15;

template<typename F>
double bestMs(F f)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray bytes = benchcalendar::reply(1000);
    MonthView view;
    view.resize(1000, 560);

    const double parse = bestMs([&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.object().value(QLatin1String("bookings")).toArray().size() != 1000)
            std::abort();
    });
    const double ready = bestMs([&] {
        std::optional<QList<Booking>> list = Booking::listFromJsonText(bytes, QLatin1StringView("bookings"));
        const CalendarOccupancy occupancy(std::move(*list));
        view.present({benchcalendar::kMonth, QDate(2025, 3, 10), QDate(2025, 3, 12), true, true}, occupancy);
    });
    std::printf("reply bytes: %lld\n", static_cast<long long>(bytes.size()));
    std::printf("QJsonDocument parse:            best %.3f ms\n", parse);
    std::printf("bytes to month view ready:      best %.3f ms\n", ready);
    std::printf("ratio: %.2f (at most 2)\n", ready / parse);
    BenchSupport::Verdict verdict;
    verdict.atMost("reply to month view ratio", ready / parse, 2.0);
    return verdict.finish();
}

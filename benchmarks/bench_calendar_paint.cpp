// Painting a month page with 1,000 bookings in view must stay within a frame budget
// (8 ms median); printed beside the same month with no bookings, whose ratio is the
// figure that compares across machines.
#include "bench_support.h"
#include "bench_calendar_common.h"

#include "models/booking.h"
#include "services/calendar/calendar_occupancy.h"
#include "widgets/calendar/month_view.h"
#include "widgets/common/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFrames = 60;

double medianFrameMs(const CalendarOccupancy &occupancy)
{
    MonthView view;
    view.resize(1000, 560);
    view.present({benchcalendar::kMonth, QDate(2025, 3, 10), QDate(2025, 3, 12), true, true}, occupancy);
    view.ensurePolished();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int i = 0; i < kFrames + 5; ++i) {
        frame.fill(Qt::black);
        QElapsedTimer t;
        t.start();
        view.render(&frame);
        if (i >= 5) // warm-up frames
            ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppTheme::installFonts();
    const std::optional<QList<Booking>> list =
        Booking::listFromJsonText(benchcalendar::reply(1000), QLatin1StringView("bookings"));
    const CalendarOccupancy full(*list);
    const CalendarOccupancy empty;
    const double withBookings = medianFrameMs(full);
    const double without = medianFrameMs(empty);
    std::printf("month paint, 1000 bookings in view: median %.3f ms (budget 8 ms)\n", withBookings);
    std::printf("month paint, empty month:           median %.3f ms\n", without);
    std::printf("ratio: %.2f\n", withBookings / without);
    BenchSupport::Verdict verdict;
    verdict.atMost("month paint ms", withBookings, 8.0);
    return verdict.finish();
}

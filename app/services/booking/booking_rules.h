#pragma once

#include <QDate>
#include <QDateTime>

// The notice an engagement needs: it is requested at least two business days ahead.
// Business days are Monday to Friday; there is no holiday calendar. Everything here works
// on calendar dates, so neither the time of day nor a daylight-saving change can move
// a result by a day.
class BookingRules
{
public:
    static constexpr int kNoticeBusinessDays = 2;

    // The first date a requester may pick, counted from `today` (the local date when
    // not given).
    static QDate firstBookableDate();
    static QDate firstBookableDate(const QDate &today);

    // The day that lies the notice period after `start`. The start day itself never
    // counts, whatever weekday it is.
    static QDate addBusinessDays(const QDate &start);
    // Judged by the calendar date the value carries in its own zone; the result is
    // that day's local midnight.
    static QDateTime addBusinessDays(const QDateTime &start);

    static bool isBusinessDay(const QDate &day) { return day.dayOfWeek() <= 5; }
};

/*
 * Derives what a visitor badge shows and carries: the JSON payload, times, duration texts, link,
 * share text and file names. forAttendee gathers a BadgeInfo from an attendee and a booking, and
 * most other functions read that struct without changing it. Length is settled in durationMinutes,
 * which prefers the start and end times and falls back to the duration's name, so the end time,
 * value and sublabel of one badge agree.
 */
#include "services/badges/badge_rules.h"
#include "services/bookings/booking_details_rules.h"

#include "l10n/l10n.h"
#include "models/attendee.h"
#include "models/booking.h"
#include "utils/download_file.h"
#include "utils/machine_date.h"
#include "utils/url_encoding.h"

#include <QTime>

#include <array>

namespace BadgeRules {

namespace {

// A name's position plus one is its number of hours. forAttendee also indexes this list with the
// booking's duration enum, so the order must match that enum and the list must cover its values.
constexpr std::array kDurations = {"ONE_HOUR",  "TWO_HOURS",   "THREE_HOURS", "FOUR_HOURS",
                                   "FIVE_HOURS", "SIX_HOURS", "SEVEN_HOURS", "EIGHT_HOURS"};
constexpr int kDefaultHours = 3;
constexpr int kFullDayHours = 6;

// JSON string escaping by hand: QJsonDocument would reorder the keys, and the payload's
// order is part of what readers at reception expect.
void appendString(QByteArray &out, const QString &value)
{
    out += '"';
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        // Bytes of multi-byte UTF-8 characters are 0x80 and above. As a signed char they would be
        // negative and pass for control characters below; unsigned, they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20)
                out += "\\u00" + QByteArray::number(u, 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
}

QString hyphenated(QString name)
{
    return name.replace(u' ', u'-');
}

// A slash in a name is part of the name ("AC/DC Holdings"), never a folder: it becomes
// a hyphen before the safe-name helper, which would otherwise keep only what follows it.
QString withoutSeparators(QString name)
{
    return name.replace(u'/', u'-').replace(u'\\', u'-');
}

QByteArray escaped(const QString &value)
{
    QByteArray out;
    appendString(out, value);
    return out;
}

// One text member of the payload, shortened to kPayloadFieldBytes the way the card
// shortens a long name: whole characters, then an ellipsis.
void appendCapped(QByteArray &out, const QString &value)
{
    // The size is taken after escaping and includes both quotes, so a value full of quotes or
    // backslashes reaches the limit sooner.
    QByteArray field = escaped(value);
    if (field.size() > kPayloadFieldBytes) {
        // Cutting by code points keeps a character outside the basic plane, which takes two
        // QChars, from being split in half.
        const QList<uint> points = value.toUcs4();
        qsizetype lo = 0, hi = points.size();
        // The longest prefix that still fits with its ellipsis (bisection: escaping
        // makes the byte count of a prefix grow unevenly).
        while (lo < hi) {
            // Rounding up makes the search end: with lo 4 and hi 5, rounding down would test 4
            // again and again. Throughout, lo is a length known to fit, or the starting 0, and
            // lengths above hi are ruled out.
            const qsizetype mid = (lo + hi + 1) / 2;
            const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), mid) + u'\u2026';
            if (escaped(cut).size() <= kPayloadFieldBytes)
                lo = mid;
            else
                hi = mid - 1;
        }
        field = escaped(QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), lo) + u'\u2026');
    }
    out += field;
}

} // namespace

QByteArray badgeData(const BadgeInfo &b)
{
    QByteArray out = "{\"id\":";
    // The booking's id stands in for a badge without an attendee, so the member is always present.
    appendCapped(out, b.attendeeId.value_or(b.bookingId));
    out += ",\"name\":";
    appendCapped(out, b.name);
    out += ",\"position\":";
    // An absent position is written as a bare null, which readers can tell apart from an empty
    // string.
    if (b.position)
        appendCapped(out, *b.position);
    else
        out += "null";
    out += ",\"company\":";
    appendCapped(out, b.company);
    out += ",\"date\":";
    appendString(out, MachineDate::date().format(b.date));
    out += ",\"time\":";
    appendCapped(out, b.startTime);
    out += '}';
    return out;
}

int durationHours(const QString &duration)
{
    for (std::size_t i = 0; i < kDurations.size(); ++i)
        if (duration == QLatin1String(kDurations[i]))
            return int(i) + 1;
    // An unknown name counts as three hours.
    return kDefaultHours;
}

int durationMinutes(const BadgeInfo &badge)
{
    const QTime start = QTime::fromString(badge.startTime, QStringLiteral("H:mm"));
    const QTime end = badge.endTime ? QTime::fromString(*badge.endTime, QStringLiteral("H:mm")) : QTime();
    // The times count only when both parse and the end is later: 9:00 to 10:30 gives 90. A visit
    // that runs past midnight, or has no end, takes the length of its named duration.
    if (start.isValid() && end.isValid() && start < end)
        return int(start.secsTo(end) / 60);
    return durationHours(badge.duration) * 60;
}

QString endTime(const BadgeInfo &badge)
{
    const QTime start = QTime::fromString(badge.startTime, QStringLiteral("H:mm"));
    if (!start.isValid())
        return {};
    // QTime wraps at midnight, so a 23:00 start with 120 minutes prints 01:00.
    return start.addSecs(durationMinutes(badge) * 60).toString(QStringLiteral("HH:mm"));
}

QString durationValue(const QString &duration)
{
    return QString::number(durationHours(duration)) + u'h';
}

QString durationValue(const BadgeInfo &badge)
{
    const int minutes = durationMinutes(badge);
    // Minutes appear only when there are some, padded to two digits: 120 gives "2h", 65 gives
    // "1h05" and 90 gives "1h30".
    return QString::number(minutes / 60) + u'h'
        + (minutes % 60 ? QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0')) : QString());
}

QString durationSublabel(const QString &duration)
{
    return durationHours(duration) >= kFullDayHours ? QStringLiteral("Full Day") : L10n::tr("Session");
}

QString durationSublabel(const BadgeInfo &badge)
{
    // Compared in minutes, so 5h59 is still a session and 6h00 is a full day.
    return durationMinutes(badge) >= kFullDayHours * 60 ? QStringLiteral("Full Day") : L10n::tr("Session");
}

QString bookingReference(const QString &bookingId)
{
    // Only the last eight characters are kept: "abc123def456" becomes "#23DEF456". A shorter id is
    // used whole.
    return u'#' + (bookingId.size() > 8 ? bookingId.right(8) : bookingId).toUpper();
}

QString positionText(const BadgeInfo &badge)
{
    return badge.position ? *badge.position : L10n::tr("Visitor");
}

QString publicUrl(const QString &base, const BadgeInfo &badge)
{
    // A short code wins when there is one; otherwise the longer path carries the attendee's id, or
    // the booking's.
    if (badge.shortCode)
        return base + QStringLiteral("/b/") + UrlEncoding::component(*badge.shortCode);
    return base + QStringLiteral("/attendee/") + UrlEncoding::component(badge.attendeeId.value_or(badge.bookingId));
}

QString shareText(const BadgeInfo &badge, const QString &link)
{
    // A fixed brand text, the same in every language; one pass fills all three.
    return QStringLiteral("Orvela Access Ticket\n%1 - %2\n%3").arg(badge.name, badge.company, link);
}

QString companyOf(const Booking &booking)
{
    // The fallback applies only when no organisation name is set; one that is set but empty is
    // used as it is.
    return booking.organizationName().value_or(booking.companyName());
}

BadgeInfo forAttendee(const Attendee &attendee, const Booking &booking)
{
    BadgeInfo b;
    b.name = attendee.name();
    // The role stands in for a missing position; positionText supplies its own word when the badge
    // has neither.
    b.position = attendee.position() ? attendee.position() : attendee.role();
    b.attendeeId = attendee.id();
    b.shortCode = attendee.shortCode();
    b.company = companyOf(booking);
    b.date = booking.date().date();
    b.startTime = booking.startTime();
    b.duration = QLatin1String(kDurations[std::size_t(booking.duration())]);
    // The booking's own hours decide its length; the duration name is only a fallback.
    const QTime start = QTime::fromString(booking.startTime(), QStringLiteral("H:mm"));
    if (start.isValid()) {
        const int minutes = BookingDetails::bookingMinutes(booking);
        // The end is stored only if it falls before midnight, since a wrapped one would be earlier
        // than the start. A 21:59 start with 120 minutes ends at 23:59 and is kept; a 22:00 start
        // reaches 1440 and leaves the end unset, so durationMinutes uses the named duration.
        if (start.msecsSinceStartOfDay() / 60000 + minutes < 24 * 60)
            b.endTime = start.addSecs(minutes * 60).toString(QStringLiteral("HH:mm"));
    }
    b.bookingId = booking.id();
    return b;
}

QString currentBadgeFileName(const QString &attendeeName)
{
    return safeFileName(QStringLiteral("badge-") + hyphenated(withoutSeparators(attendeeName)) + QStringLiteral(".pdf"));
}

QString batchFileName(const Booking &booking)
{
    // Blanks in the company's name are not turned into hyphens here, unlike in the single badge's
    // file name.
    return safeFileName(QStringLiteral("badges-") + withoutSeparators(companyOf(booking)) + u'-'
                        + MachineDate::date().format(booking.date().date()) + QStringLiteral(".pdf"));
}

QString batchJobName(const Booking &booking)
{
    // This is not passed through the file name helpers, so slashes in the company's name stay.
    return QStringLiteral("badges-") + companyOf(booking);
}

QString guestBadgeFileName(const std::optional<QString> &guestName)
{
    // Only the guest's part is lower-cased. Without a guest name the word "badge" takes its place,
    // which gives "orvela-badge-badge.pdf".
    return safeFileName(QStringLiteral("orvela-badge-")
                        + hyphenated(withoutSeparators(guestName.value_or(QStringLiteral("badge")))).toLower()
                        + QStringLiteral(".pdf"));
}

QString firstWord(const QString &name)
{
    // Trimming first matters: a leading blank would otherwise be found at position 0 and give an
    // empty word. A name without a blank is returned whole, and an empty one stays empty.
    const QString trimmed = name.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    return blank < 0 ? trimmed : trimmed.left(blank);
}

} // namespace BadgeRules

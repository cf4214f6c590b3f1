/*
 * Turns a booking and its viewer into what a details view shows: rows of buttons, display texts, a
 * message to share and the starting values of an edit. The creator flag comes from isCreator and
 * is passed into actionsLines, whose rows offeredActions flattens. Times arrive as "HH:mm" text
 * and become minutes of the day in dayMinutes; bookingMinutes then supplies the length for both
 * the shared text and the edit's end time. Dates pass through calendarDay before they are written
 * out. No function changes shared state, so order matters only where one result feeds another.
 */
#include "services/bookings/booking_details_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/booking/occupancy.h"
#include "services/booking/step_rules.h"
#include "services/booking/verticals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTime>

#include <cstdlib>

namespace BookingDetails {

namespace {

bool in(BookingStatus s, std::initializer_list<BookingStatus> list)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Labels stay in English here and are only marked for translation. A button without a fourth value
// takes the neutral emphasis of DetailsButton. kCancel and kCancelReview read the same on screen
// but carry different actions and icons, so they must not be merged.
constexpr DetailsButton kEditInformation{DetailsAction::editInformation, ORV_TR_NOOP("Edit information"), "edit", Emphasis::primary};
constexpr DetailsButton kPickNewDate{DetailsAction::pickNewDate, ORV_TR_NOOP("Pick a new date"), "calendar_month", Emphasis::primary};
constexpr DetailsButton kEdit{DetailsAction::edit, ORV_TR_NOOP("Edit"), "edit"};
constexpr DetailsButton kReschedule{DetailsAction::reschedule, ORV_TR_NOOP("Reschedule"), "event_repeat"};
constexpr DetailsButton kCancel{DetailsAction::cancel, ORV_TR_NOOP("Cancel"), "close", Emphasis::danger};
constexpr DetailsButton kCancelReview{DetailsAction::cancelReview, ORV_TR_NOOP("Cancel"), "thumb_down", Emphasis::danger};
constexpr DetailsButton kAddToCalendar{DetailsAction::addToCalendar, ORV_TR_NOOP("Add to calendar"), "calendar_month"};
constexpr DetailsButton kAskToFix{DetailsAction::askToFixInfo, ORV_TR_NOOP("Ask to fix info"), "edit_note"};
constexpr DetailsButton kAskNewDate{DetailsAction::askForNewDate, ORV_TR_NOOP("Ask for new date"), "event_busy"};
constexpr DetailsButton kApprove{DetailsAction::approve, ORV_TR_NOOP("Approve"), "thumb_up", Emphasis::primary};
constexpr DetailsButton kDelete{DetailsAction::deletePermanently, ORV_TR_NOOP("Delete permanently"), "delete", Emphasis::danger};

// Minutes of the day of an "HH:mm" text; none when a piece does not read.
std::optional<int> dayMinutes(const QString &text)
{
    // "09:30" gives 9 * 60 + 30 = 570. A text with no colon counts as a full hour ("9" gives 540),
    // and pieces after the minutes are ignored. An empty text fails on the hour and gives none.
    const QStringList parts = text.split(u':');
    bool ok = false;
    const int h = parts.value(0).toInt(&ok);
    if (!ok)
        return std::nullopt;
    int m = 0;
    if (parts.size() > 1) {
        m = parts[1].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return h * 60 + m;
}

QString durationName(const Booking &b)
{
    return nameOf(b.duration());
}

} // namespace

bool isCreator(const Viewer &viewer, const Booking &booking)
{
    // An empty viewer id matches nobody; without this test it would equal an empty creator id and
    // grant the creator's buttons.
    return !viewer.id.isEmpty() && booking.createdById() == viewer.id;
}

// Collects buttons into three groups by role and status, then lays the groups out as rows. The
// conditions add up: a manager who also created the booking can pass through both the creator's
// branch and the manager's blocks, so each block excludes what the other already gave.
QList<QList<DetailsButton>> actionsLines(const Viewer &viewer, bool creator, BookingStatus status)
{
    using S = BookingStatus;
    const bool manager = viewer.manager();
    if (!creator && !manager)
        return {};
    QList<DetailsButton> primary, secondary, danger;
    // When the booking was sent back, the creator's way forward is the one primary button. This
    // also holds for a creator who is a manager, which is why these two branches do not test the
    // role.
    if (creator && status == S::NEED_EDIT) {
        primary << kEditInformation;
        danger << kCancel;
    } else if (creator && status == S::NEED_RESCHEDULE) {
        primary << kPickNewDate;
        // The third branch leaves managers out because the manager blocks below add Edit and
        // Reschedule themselves; without that test a manager would see both twice on their own
        // booking.
        danger << kCancel;
    } else if (creator && !manager && in(status, {S::CREATED, S::UNDER_REVIEW, S::APPROVED})) {
        secondary << kEdit << kReschedule;
        danger << kCancel;
    }
    if (status == S::APPROVED)
        secondary << kAddToCalendar;
    // Another person's booking under review gives a manager six buttons, so three full pairs
    // ending in Cancel and Approve. On the manager's own booking Approve is missing and Cancel
    // stands alone in the last row.
    if (manager && in(status, {S::CREATED, S::UNDER_REVIEW})) {
        secondary << kEdit << kReschedule << kAskToFix << kAskNewDate << kCancelReview;
        // Nobody approves their own request; the service refuses it too.
        if (!creator)
            secondary << kApprove;
    }
    // Add to calendar is already in the list here, so the pairs are Add to calendar with Edit,
    // Reschedule with Ask to fix info, and Ask for new date alone. Cancel moves to the danger rows
    // once the booking is approved.
    if (manager && status == S::APPROVED) {
        secondary << kEdit << kReschedule << kAskToFix << kAskNewDate;
        danger << kCancelReview;
    }
    // A creator already received their own Cancel for these two statuses in the first branches, so
    // the reviewer's one is added for others only.
    if (manager && !creator && in(status, {S::NEED_EDIT, S::NEED_RESCHEDULE}))
        danger << kCancelReview;
    // Tests the exact role instead of manager(), so a MANAGER never gets deletion, while an ADMIN
    // gets it in any status, decided bookings included.
    if (viewer.role == u"ADMIN")
        danger << kDelete;

    QList<QList<DetailsButton>> rows;
    for (const DetailsButton &b : std::as_const(primary))
        rows << QList<DetailsButton>{b};
    // mid() stops at the end of the list, so an odd count leaves one button in its last row.
    for (qsizetype i = 0; i < secondary.size(); i += 2)
        rows << secondary.mid(i, 2);
    for (const DetailsButton &b : std::as_const(danger))
        rows << QList<DetailsButton>{b};
    return rows;
}

QList<DetailsAction> offeredActions(const Viewer &viewer, bool creator, BookingStatus status)
{
    // Built from actionsLines itself, so the list and the visible buttons cannot disagree.
    QList<DetailsAction> out;
    for (const auto &row : actionsLines(viewer, creator, status))
        for (const DetailsButton &b : row)
            out << b.shortcutAction;
    return out;
}

bool podeEditar(const Viewer &viewer, bool creator, BookingStatus status)
{
    using S = BookingStatus;
    // A manager passes in any status, even one such as CANCELLED for which actionsLines shows no
    // Edit button. A creator who is not a manager is refused once the booking is cancelled or not
    // approved.
    return (creator && in(status, {S::CREATED, S::UNDER_REVIEW, S::NEED_EDIT, S::NEED_RESCHEDULE, S::APPROVED}))
        || viewer.manager();
}

bool requesterCancellation(const Viewer &viewer, bool creator)
{
    // Needs the active role to be exactly USER: a manager cancelling a booking of their own does
    // not count here.
    return viewer.role == u"USER" && creator;
}

QString formatEnum(const QString &name)
{
    // Works on a copy because replace() changes the string in place. Two underscores in a row
    // leave an empty piece, which the loop must skip since it has no first letter to raise.
    QStringList pieces = QString(name).replace(u'_', u' ').toLower().split(u' ');
    for (QString &p : pieces)
        if (!p.isEmpty())
            p[0] = p[0].toUpper();
    return pieces.join(u' ');
}

QString initialsOf(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n]+"));
    // Splitting on runs of blanks keeps double spaces from producing empty words. "first middle
    // last" gives "FL" and a single word gives one letter.
    const QStringList pieces = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QStringLiteral("?");
    QString out = pieces.first().left(1);
    if (pieces.size() >= 2)
        out += pieces.last().left(1);
    return out.toUpper();
}

int getDurationFromEnum(const QString &name)
{
    // The hours are the name's position in the wire-name table plus one: the first name is 1 hour,
    // the fourth is 4. The order of VisitDuration therefore carries meaning, and inserting or
    // moving a value there changes the length of existing bookings.
    const auto &names = json::WireNames<VisitDuration>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return int(i) + 1;
    return 2;
}

// An hour that does not read counts as 9, and minutes that are absent or do not read count as 0,
// so a well-formed time always comes back. "22:30" plus 3 is 1530 minutes, hour 25, which wraps to
// "01:30".
QString addUpHours(const QString &start, int hours)
{
    const QStringList parts = start.split(u':');
    bool ok = false;
    int h = parts.value(0).toInt(&ok);
    if (!ok)
        h = 9;
    int m = parts.size() > 1 ? parts[1].toInt(&ok) : 0;
    if (parts.size() > 1 && !ok)
        m = 0;
    const int total = (h + hours) * 60 + m;
    return QStringLiteral("%1:%2").arg((total / 60) % 24, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString bookingSlot(const Booking &b, bool *allDay)
{
    const QString start = b.startTime();
    // Without an end time of its own, the booking's end is its start plus the hours of its
    // duration name. The whole-day test below compares texts, so it needs the two-digit form
    // "08:00".
    const QString end = b.endTime().value_or(addUpHours(start, getDurationFromEnum(durationName(b))));
    const bool whole = start == u"08:00" && end == u"19:00";
    if (allDay)
        *allDay = whole;
    return whole ? L10n::tr(QStringLiteral("All day")) : start + QStringLiteral(" – ") + end;
}

int bookingMinutes(const Booking &b)
{
    // The booking's own end wins only when both times read and the end is later than the start:
    // 09:00 to 11:30 gives 150. An end at or before the start, such as 22:00 to 01:00, falls back
    // to the duration name, so the result is never zero or negative.
    if (b.endTime()) {
        const auto s = dayMinutes(b.startTime());
        const auto e = dayMinutes(*b.endTime());
        if (s && e && *e > *s)
            return *e - *s;
    }
    return getDurationFromEnum(durationName(b)) * 60;
}

QString durationInText(int minutes)
{
    // Negative lengths show as "0min". From an hour up, leftover minutes take two digits so that
    // 65 reads "1h05" and not "1h5"; a full hour drops them, as in "4h".
    if (minutes < 60)
        return QString::number(std::max(0, minutes)) + QStringLiteral("min");
    const int rest = minutes % 60;
    return QString::number(minutes / 60) + u'h' + (rest ? QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0')) : QString());
}

QString verticalLabel(const QString &wire)
{
    // The label is looked up in the table the verticals come from and then translated;
    // formatEnum's fallback words are not translated.
    if (const Vertical *v = verticalDe(wire))
        return L10n::tr(QString::fromUtf8(v->label));
    return formatEnum(wire);
}

QString organizationTypeLabel(const QString &wire)
{
    for (const StepRules::OrganizationTypeOption &t : StepRules::organizationTypes())
        if (wire == QLatin1String(t.key))
            return L10n::tr(QString::fromUtf8(t.label));
    return formatEnum(wire);
}

QString audienceLabel(const QString &wire)
{
    if (const auto label = StepRules::mapEnumToTargetAudience(wire))
        return L10n::tr(*label);
    return formatEnum(wire);
}

std::optional<const char *> reasonLabel(const Booking &b)
{
    using S = BookingStatus;
    // The reason counts only while the booking is still open; one left on an approved or closed
    // booking gives no label. An unknown code also gives none, and the caller translates what is
    // returned.
    if (!in(b.status(), {S::CREATED, S::UNDER_REVIEW, S::NEED_EDIT, S::NEED_RESCHEDULE}) || !b.reviewReason())
        return std::nullopt;
    const QString r = *b.reviewReason();
    if (r == u"NEW")
        return ORV_TR_NOOP("New request");
    if (r == u"DATA_EDITED" || r == u"EDIT_RESPONSE")
        return ORV_TR_NOOP("Information was edited");
    if (r == u"DATE_CHANGED")
        return ORV_TR_NOOP("The date changed");
    if (r == u"RESCHEDULED")
        return ORV_TR_NOOP("Rescheduled");
    return std::nullopt;
}

int nameColour(const QString &name)
{
    // 31-based polynomial over the UTF-16 units, wrapped to 32 bits: stable across
    // runs and machines, unlike the seeded qHash.
    qint32 h = 0;
    for (QChar c : name)
        h = qint32(quint32(h) * 31u + c.unicode());
    // Widened to 64 bits before abs(), since the smallest 32-bit value has no positive
    // counterpart. The 5 must match the size of kParticipantsPalette.
    return int(std::abs(qint64(h)) % 5);
}

QString displayName(const Booking &b)
{
    // Trimmed so that an event name of blanks alone falls through to the organization, and then to
    // the company.
    const QString event = b.eventName().value_or(QString()).trimmed();
    if (!event.isEmpty())
        return event;
    if (b.organizationName())
        return *b.organizationName();
    return b.companyName();
}

QDate calendarDay(const QDateTime &value)
{
    // The null date returned here is what baseInformation tests for before it writes any day.
    if (!value.isValid())
        return {};
    // A text without a zone is read as a floating local time: its written date is the day.
    if (value.timeSpec() == Qt::LocalTime)
        return value.date();
    // A moment with a zone moves to UTC first: 23:30 on March 7 at offset -03:00 is 02:30 UTC on
    // March 8, so its day is the 8th.
    return value.toUTC().date();
}

QString shortId(const QString &id)
{
    return id.size() > 8 ? id.left(8) : id;
}

namespace {
QString hoursText(int minutes)
{
    // Whole hours drop the decimal: 240 gives "4" and 90 gives "1.5".
    return minutes % 60 == 0 ? QString::number(minutes / 60) : QString::number(minutes / 60.0, 'f', 1);
}
} // namespace

Sharing sharingText(const Booking &b, const QString &publicWebUrl)
{
    const QString day = DateFormat::format(calendarDay(b.date()), QStringLiteral("EEEE, MMMM d, yyyy"));
    const auto hm = dayMinutes(b.startTime());
    // Rebuilt from the parsed minutes, so "9:05" is shared as "09:05". A start that does not read
    // becomes "00:00".
    const QString hour = QStringLiteral("%1:%2")
                             .arg(hm ? (*hm / 60) % 24 : 0, 2, 10, QLatin1Char('0'))
                             .arg(hm ? *hm % 60 : 0, 2, 10, QLatin1Char('0'));
    const int attendees = b.attendees() ? int(b.attendees()->size()) : 0;
    QStringList lines;
    lines << L10n::tr(QStringLiteral("📅 Orvela Scheduler - Booking Details")) << QString();
    lines << (b.engagementType() ? nameOf(*b.engagementType()) : L10n::tr(QStringLiteral("Visit")));
    lines << b.companyName() << QString();
    lines << L10n::tr(QStringLiteral("📍 Date: ")) + day;
    lines << L10n::tr(QStringLiteral("🕐 Time: ")) + hour;
    lines << L10n::tr(QStringLiteral("⏱️ Duration: ")) + hoursText(bookingMinutes(b))
            + L10n::tr(QStringLiteral(" hour(s)"));
    lines << L10n::tr(QStringLiteral("👥 Attendees: ")) + QString::number(attendees) << QString();
    lines << L10n::tr(QStringLiteral("Status: ")) + nameOf(b.status()).replace(u'_', u' ') << QString();
    // The path begins with its own slash, so publicWebUrl is expected without one at its end.
    lines << L10n::tr(QStringLiteral("View full details: ")) + publicWebUrl + QStringLiteral("/#/app/booking/") + b.id()
          << QString();
    lines << QStringLiteral("---") << QStringLiteral("Orvela Scheduler")
          << L10n::tr(QStringLiteral("Enterprise Office Visit Management"));
    return {lines.join(u'\n') + u'\n',
            L10n::trArgs(QStringLiteral("Booking: %s - %s"), {b.companyName(), day})};
}

// Fixed keys are present even without a value: single values become JSON null and lists become
// empty. The event name, the area brief and the date and time keys are added only when there is
// something to put in them.
QJsonObject baseInformation(const Booking &b)
{
    auto opt = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(); };
    QJsonArray audiences, demos, domains;
    for (TargetAudience a : b.targetAudience().value_or(QList<TargetAudience>{}))
        audiences << nameOf(a);
    for (const QString &d : b.demoSelections().value_or(QStringList{}))
        demos << d;
    for (const QString &d : b.techDomains().value_or(QStringList{}))
        domains << d;
    QJsonObject o{
        {QStringLiteral("requesterName"), opt(b.requesterName())},
        {QStringLiteral("employeeId"), opt(b.employeeId())},
        {QStringLiteral("vertical"), b.vertical() ? QJsonValue(nameOf(*b.vertical())) : QJsonValue()},
        {QStringLiteral("organizationName"), b.organizationName().value_or(b.companyName())},
        {QStringLiteral("organizationType"),
         b.organizationType() ? QJsonValue(nameOf(*b.organizationType())) : QJsonValue()},
        {QStringLiteral("organizationTypeOther"), opt(b.organizationTypeOther())},
        {QStringLiteral("organizationDescription"), opt(b.organizationDescription())},
        {QStringLiteral("objectiveInterest"), opt(b.objectiveInterest())},
        {QStringLiteral("targetAudience"), audiences},
        {QStringLiteral("demoSelections"), demos},
        {QStringLiteral("techDomains"), domains},
    };
    if (b.eventName())
        o.insert(QStringLiteral("eventName"), *b.eventName());
    if (b.areaBrief())
        o.insert(QStringLiteral("areaBrief"), *b.areaBrief());
    // The day and hours come along, so an edit starts on the booking's own day instead
    // of an empty picker. Days are calendar days, written as the picker reads them.
    const QDate first = calendarDay(b.date());
    if (first.isValid())
        o.insert(QStringLiteral("date"), first.toString(Qt::ISODate));
    QJsonArray days;
    // Two moments on the same calendar day count once, and dates that do not read are dropped.
    for (const QDateTime &d : b.eventDates())
        if (const QDate day = calendarDay(d); day.isValid() && !days.contains(day.toString(Qt::ISODate)))
            days << day.toString(Qt::ISODate);
    // With no separate days listed, the span from the first day to the end date is filled in:
    // March 7 to 9 gives three days. An end before the start adds none, and the cap of 366 keeps a
    // far-off end date from building a huge list.
    if (days.isEmpty() && first.isValid() && b.endDate()) {
        const QDate last = calendarDay(*b.endDate());
        for (QDate day = first; last.isValid() && day <= last && days.size() < 366; day = day.addDays(1))
            days << day.toString(Qt::ISODate);
    }
    // A single day is already covered by "date", so the list is written only from two days up.
    if (days.size() > 1)
        o.insert(QStringLiteral("eventDates"), days);
    if (!b.startTime().isEmpty()) {
        o.insert(QStringLiteral("startTime"), b.startTime());
        if (const auto start = dayMinutes(b.startTime())) {
            // The end is computed from the length, so a booking with only a duration name gets one
            // too: 09:30 plus 90 minutes is 660, "11:00". An end at midnight or later is left out
            // because it does not fit on the same day; 23:00 plus 120 is 1500, past the limit of
            // 1440.
            const int end = *start + bookingMinutes(b);
            if (end < 24 * 60)
                o.insert(QStringLiteral("endTime"), QTime(end / 60, end % 60).toString(QStringLiteral("HH:mm")));
        }
    }
    return o;
}

QList<QJsonObject> participantsForEdit(const Booking &b)
{
    QList<QJsonObject> out;
    for (const Attendee &a : b.attendees().value_or(QList<Attendee>{})) {
        // The role stands in when no position is given; with neither, the field is null.
        const auto pos = a.position() ? a.position() : a.role();
        out << QJsonObject{{QStringLiteral("name"), a.name()},
                           {QStringLiteral("email"), a.email()},
                           {QStringLiteral("position"), pos ? QJsonValue(*pos) : QJsonValue()}};
    }
    return out;
}

std::optional<QMap<QString, QString>> answersForEdit(const Booking &b)
{
    // None means the booking holds no answers at all, which differs from the empty map that an
    // empty answer object gives.
    if (!b.questionnaireAnswers())
        return std::nullopt;
    QMap<QString, QString> out;
    const QJsonObject &answers = *b.questionnaireAnswers();
    // Each answer becomes text: strings as they are, lists and objects as compact JSON so their
    // structure survives, and numbers or booleans in plain form, such as "3" or "true".
    for (auto it = answers.begin(); it != answers.end(); ++it)
        out.insert(it.key(), it->isString()                     ? it->toString()
                             : it->isArray() || it->isObject() ? QString::fromUtf8(QJsonDocument::fromVariant(it->toVariant()).toJson(QJsonDocument::Compact))
                                                               : it->toVariant().toString());
    return out;
}

} // namespace BookingDetails

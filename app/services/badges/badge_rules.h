#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

class Attendee;
class Booking;

// What one access badge carries: one visitor on one visit.
struct BadgeInfo
{
    QString name;
    std::optional<QString> position;
    std::optional<QString> attendeeId;
    std::optional<QString> shortCode;
    QString company;
    QDate date;
    QString startTime;   // "HH:mm", shown as it came
    QString duration;    // a VisitDuration name
    std::optional<QString> endTime; // "HH:mm" when the booking names its end: it wins
    QString bookingId;
};

// Everything a badge shows or encodes is derived here, so the card on screen, the PDF
// and the QR code can never disagree.
namespace BadgeRules {

// The QR payload: {"id","name","position","company","date","time"} in that order,
// compact, non-ASCII characters written as they are. A missing position is null.
// Each text member is cut to kPayloadFieldBytes (with an ellipsis), so the whole payload
// always fits one QR symbol at level L (2,953 bytes) whatever the service sent.
inline constexpr int kPayloadFieldBytes = 400;
QByteArray badgeData(const BadgeInfo &badge);

// Length of the visit in hours for a VisitDuration name; an unknown or missing name is
// read as the three-hour visit the service assumes by default.
int durationHours(const QString &duration);
// The real end of the visit, start plus length, "HH:mm"; empty when the start does not
// read as a time.
QString endTime(const BadgeInfo &badge);
// "3h", "6h", ... (untranslated).
QString durationValue(const QString &duration);
// The badge's own length: from its start to its end when it has one, else its
// duration name ("4h", "1h30").
QString durationValue(const BadgeInfo &badge);
// The badge's length in minutes, by the same rule.
int durationMinutes(const BadgeInfo &badge);
// "Full Day" (untranslated) for visits of six hours or more, else the translated "Session".
QString durationSublabel(const QString &duration);
QString durationSublabel(const BadgeInfo &badge);
// "#" and the identifier in upper case; only its last 8 characters when longer.
QString bookingReference(const QString &bookingId);
// The position, or the translated "Visitor".
QString positionText(const BadgeInfo &badge);

// The guest's public page: "/b/<short code>" when there is one, else
// "/attendee/<attendee id or booking id>", the code encoded as one path segment.
QString publicUrl(const QString &base, const BadgeInfo &badge);
// "Orvela Access Ticket\n<name> - <company>\n<link>".
QString shareText(const BadgeInfo &badge, const QString &link);
inline constexpr const char *kShareSubject = "Orvela Access Ticket";

// Organisation name, else company name.
QString companyOf(const Booking &booking);
// The badge of one attendee of a booking (position falls back to the role).
BadgeInfo forAttendee(const Attendee &attendee, const Booking &booking);

// File and print-job names. Names of people and organisations reach the file system
// only through the safe-name helper.
QString currentBadgeFileName(const QString &attendeeName);
QString batchFileName(const Booking &booking);
QString batchJobName(const Booking &booking);
QString guestBadgeFileName(const std::optional<QString> &guestName);
inline constexpr const char *kSingleJobName = "Document";

// The text before the first blank of the trimmed name; the whole name without one.
QString firstWord(const QString &name);

} // namespace BadgeRules

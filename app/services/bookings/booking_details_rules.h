#pragma once

#include "models/booking.h"
#include "models/user.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the booking details drawer: which actions a viewer gets, the texts the
// view derives from a booking (times, lengths, enum words, initials) and the shared
// text. Plain functions, so the window only shows what they decide.
namespace BookingDetails {

// ---- actions

enum class DetailsAction {
    editInformation,   // creator asked to fix the booking
    pickNewDate,       // creator asked for another date
    edit,
    reschedule,
    cancel,            // the creator's own withdrawal (close icon)
    cancelReview,      // a reviewer's cancellation (thumb-down icon)
    addToCalendar,
    askToFixInfo,
    askForNewDate,
    approve,
    deletePermanently,
};

enum class Emphasis { primary, neutral, danger };

struct DetailsButton
{
    DetailsAction shortcutAction;
    const char *label;   // English source
    const char *icon;    // Material icon name
    Emphasis emphasis = Emphasis::neutral;
    bool operator==(const DetailsButton &) const = default;
};

// Who looks at the booking: the active role's wire name and the user's identifier.
struct Viewer
{
    QString role;
    QString id;
    bool manager() const { return role == u"ADMIN" || role == u"MANAGER"; }
};

bool isCreator(const Viewer &viewer, const Booking &booking);

// The rows of buttons, top to bottom (primary rows, secondary pairs, danger rows); empty
// when the viewer gets no action area.
QList<QList<DetailsButton>> actionsLines(const Viewer &viewer, bool creator, BookingStatus status);
// Every action the viewer is offered, in row order.
QList<DetailsAction> offeredActions(const Viewer &viewer, bool creator, BookingStatus status);
// Whether the edit flow may start at all (wider than the buttons).
bool podeEditar(const Viewer &viewer, bool creator, BookingStatus status);
// The requester's own cancellation, whose reason is optional.
bool requesterCancellation(const Viewer &viewer, bool creator);

// ---- texts

// "INNOVATION_EXCHANGE" -> "Innovation Exchange".
QString formatEnum(const QString &name);
// "?" for a blank name; first letters of the first and last word otherwise.
QString initialsOf(const QString &name);
// Hours of a VisitDuration name; 2 for anything else.
int getDurationFromEnum(const QString &name);
// "HH:mm" of a start plus whole hours, wrapping at midnight.
QString addUpHours(const QString &start, int hours);
// The shown time ("All day" source for 08:00-19:00, else "start – end"); true in
// `allDay` when the whole-day wording applies.
QString bookingSlot(const Booking &booking, bool *allDay = nullptr);
// A booking's length in minutes: from its start to its end when it names one, else its
// duration name. Every view of a booking's length (details, badges, share text, the
// reschedule sheet) reads it here.
int bookingMinutes(const Booking &booking);
// A length as shown: "4h", "1h30", "45min".
QString durationInText(int minutes);
// The labels the booking form offers for these wire names, translated; an unknown name
// reads as its words ("SOME_NAME" -> "Some Name").
QString verticalLabel(const QString &wire);
QString organizationTypeLabel(const QString &wire);
QString audienceLabel(const QString &wire);
// English source of the review label, or none.
std::optional<const char *> reasonLabel(const Booking &booking);
// The index into the attendee palette for a name; a fixed hash so the colour is the
// same in every run.
int nameColour(const QString &name);
inline constexpr quint32 kParticipantsPalette[5] = {0xFF10B981, 0xFF3B82F6, 0xFFF05E1B, 0xFF8B5CF6,
                                                       0xFFE11D48};
// The name the readiness card is given.
QString displayName(const Booking &booking);
// The calendar day a booking's date stands for. A date-only text ("2025-03-07", read as
// a floating midnight) is that day wherever the user is; a moment with a zone is the
// service's UTC day. Never moved through the user's own offset.
QDate calendarDay(const QDateTime &value);
// First 8 characters of a long identifier.
QString shortId(const QString &id);

// ---- share

struct Sharing
{
    QString text;
    QString subject;
};
Sharing sharingText(const Booking &booking, const QString &publicWebUrl);

// ---- edit flow inputs

QJsonObject baseInformation(const Booking &booking);
QList<QJsonObject> participantsForEdit(const Booking &booking);
std::optional<QMap<QString, QString>> answersForEdit(const Booking &booking);

template <typename E>
QString nameOf(E value)
{
    return QString(json::WireNames<E>::names[static_cast<std::size_t>(value)]);
}

} // namespace BookingDetails

#pragma once

#include "models/booking.h"
#include "services/badges/badge_rules.h"
#include "services/bookings/booking_details_rules.h"

#include <optional>

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <functional>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;
class QStackedWidget;

// The building blocks of the booking details view: titled sections, label/value rows,
// notices and the composite panels drawn from a booking. Each is a function of what it
// is given and of the theme; none keeps state or asks the service anything.
namespace BookingPanels {

// An icon, the small grey label and the value under it; `strikethrough` draws the value
// grey and crossed out, tighter.
QWidget *infoRow(const QString &icon, const QString &label, const QString &value, bool dark,
                 bool strikethrough = false);

enum class Notice { red, orange };
QWidget *notice(Notice kind, const QString &title, const QString &text, const QString &when, bool dark);

// The avatar stack of the first five attendees and "n of m" (or "m people").
QWidget *attendeesRow(const QList<Attendee> &attendees, int expected, bool dark);
QWidget *attendeeCard(const Attendee &attendee, bool dark);
// Null when there is no audience to show.
QWidget *targetAudienceRow(const QList<TargetAudience> &audiences, bool dark);
QWidget *questionnaireAnswers(const QJsonValue &answers, bool dark);
QWidget *domainStrip(const QStringList &keys, bool dark);
QWidget *fitPanel(const ScoreDoFit &fit, bool dark);
QWidget *attachmentGrid(const QStringList &files, bool dark, std::function<void(const QString &)> open);

// Shared by the panels' own files.

QColor grey(bool dark);

QColor border(bool dark);

QLabel *styledText(const QString &s, int px, int weight, const QColor &colour, QWidget *parent = nullptr);

} // namespace BookingPanels

#pragma once

#include "services/booking/engagement_options.h"

#include <QList>
#include <QString>
#include <QStringList>

// How each approval area presents itself: its label, its icon and one line on what it
// answers for; and the signals a requester can raise for it in the booking flow.
// Labels and texts are English source strings, translated where they are shown.

struct ApprovalAreaInfo
{
    AreaAprovacao area;
    const char *label;
    const char *icon;   // Material icon name, outlined style
    const char *scope; // the one-line scope text
};

// The three areas in their fixed order: business, marketing, techDesign.
const QList<ApprovalAreaInfo> &areasInfo();
const ApprovalAreaInfo &infoOf(AreaAprovacao area);
// The translated label.
QString labelOf(AreaAprovacao area);
// The translated scope line.
QString scopeOf(AreaAprovacao area);
// "AreaAprovacao.techDesign" and so on; logs only.
QString toString(AreaAprovacao area);
QString toString(TipoCampo kind);

struct SinalDeProposta
{
    const char *key;
    const char *label;
    const char *icon;
};

// An area's proposal signals, in table order.
QList<SinalDeProposta> sinaisPorArea(AreaAprovacao area);

// The rooms a rooms field holds: the value split at ",", parts trimmed, empties dropped.
QStringList selectedRooms(const QString &value);
// Adds the room at the end or takes it out; the new value joined by ",".
QString toggleRoom(const QString &value, const QString &room);

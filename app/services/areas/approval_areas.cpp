/*
 * Supplies the fixed texts, icons and signals of the approval areas and edits the comma-separated
 * value of a rooms field. The tables hold English source strings; labelOf() and scopeOf()
 * translate theirs when called, while the signals are returned untranslated for the caller to
 * handle. Lookups by area use the enum's numeric value as an index, so table order and enum order
 * have to change together.
 */
#include "services/areas/approval_areas.h"

#include "l10n/l10n.h"

namespace {

// Ties a signal to its area inside the lookup table; callers receive only the signal.
struct AreaSignal
{
    AreaAprovacao area;
    SinalDeProposta proposalSignal;
};

} // namespace

const QList<ApprovalAreaInfo> &areasInfo()
{
    static const QList<ApprovalAreaInfo> list = {
        {AreaAprovacao::business, ORV_TR_NOOP("Business"), "insights",
         ORV_TR_NOOP("Problem statement, engagement validation and outcomes.")},
        {AreaAprovacao::marketing, ORV_TR_NOOP("Marketing"), "celebration",
         ORV_TR_NOOP("Spaces, hospitality, logistics, materials and funding.")},
        {AreaAprovacao::techDesign, ORV_TR_NOOP("Tech & Design"), "dashboard_customize",
         ORV_TR_NOOP("Experiences to build: prototypes, immersive, video, demos.")},
    };
    return list;
}

// There is no bounds check, so a new enum value needs its row in areasInfo() before it can be
// passed here.
const ApprovalAreaInfo &infoOf(AreaAprovacao area)
{
    return areasInfo()[static_cast<int>(area)];
}

QString labelOf(AreaAprovacao area)
{
    return L10n::tr(QString::fromUtf8(infoOf(area).label));
}

QString scopeOf(AreaAprovacao area)
{
    return L10n::tr(QString::fromUtf8(infoOf(area).scope));
}

QString toString(AreaAprovacao area)
{
    // Indexed by enum value like the table above, so a reordered enum would log wrong names
    // without any error.
    static const char *names[] = {"business", "marketing", "techDesign"};
    return QStringLiteral("AreaAprovacao.") + QLatin1String(names[static_cast<int>(area)]);
}

QString toString(TipoCampo kind)
{
    static const char *names[] = {"texto", "numero", "salas"};
    return QStringLiteral("TipoCampo.") + QLatin1String(names[static_cast<int>(kind)]);
}

// Filters one shared table, so rows of an area need not be adjacent, but their relative order is
// the order returned. An area without rows gives an empty list.
QList<SinalDeProposta> sinaisPorArea(AreaAprovacao area)
{
    using enum AreaAprovacao;
    static const QList<AreaSignal> table = {
        {techDesign, {"needs_build", ORV_TR_NOOP("Something needs to be built or prototyped"), "construction"}},
        {techDesign, {"needs_partner", ORV_TR_NOOP("May need an external partner or equipment"), "handshake"}},
        {techDesign, {"client_data", ORV_TR_NOOP("The client will share data to work with"), "dataset"}},
        {marketing, {"needs_space", ORV_TR_NOOP("Needs space beyond the usual rooms"), "meeting_room"}},
        {marketing, {"needs_food", ORV_TR_NOOP("Needs food or drinks"), "restaurant"}},
        {marketing, {"needs_travel", ORV_TR_NOOP("People are coming from out of town"), "flight_takeoff"}},
        {marketing, {"needs_materials", ORV_TR_NOOP("Needs printed material or giveaways"), "card_giftcard"}},
        {marketing, {"vip_guests", ORV_TR_NOOP("C-level or press will attend"), "star_outline"}},
        {business, {"deal_in_play", ORV_TR_NOOP("There is a deal at stake"), "trending_up"}},
        {business, {"first_visit", ORV_TR_NOOP("This is the client's first time here"), "waving_hand"}},
        {business, {"exec_sponsor", ORV_TR_NOOP("An executive sponsor is involved"), "workspace_premium"}},
    };
    QList<SinalDeProposta> out;
    for (const AreaSignal &s : table)
        if (s.area == area)
            out << s.proposalSignal;
    return out;
}

// An empty value gives an empty list, because split() returns one empty part and the check drops
// it.
QStringList selectedRooms(const QString &value)
{
    QStringList out;
    for (const QString &part : value.split(u','))
        if (const QString p = part.trimmed(); !p.isEmpty())
            out << p;
    return out;
}

QString toggleRoom(const QString &value, const QString &room)
{
    QStringList rooms = selectedRooms(value);
    // All copies of the room go, so "A, B,B" with B toggled becomes "A". Rejoining also drops
    // stray spaces and empty parts.
    if (rooms.contains(room))
        rooms.removeAll(room);
    else
        rooms << room;
    return rooms.join(u',');
}

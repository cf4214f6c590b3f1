/*
 * Supplies the fixed tables behind engagements and events: the catalogues of experiences and
 * domains, the checklist of each approval area, and the conversions between enum values and their
 * texts. The experience catalogue also feeds the Tech & Design checklist, so the two share keys,
 * labels and descriptions. Catalogues and checklists are built on first use and then handed out by
 * reference, with checklistOf looking up one area in what checklistPorArea holds. Area codes are
 * translated both ways through a single table.
 */
#include "services/booking/engagement_options.h"

#include "l10n/l10n.h"

#include <array>

namespace {

// Pairs an area with its code for both doApi and code, so the two directions cannot drift apart.
struct AreaCode
{
    AreaAprovacao area;
    const char *code;
};
// A new area needs an entry here: without one, code returns an empty text for it and doApi never
// yields it.
constexpr std::array kAreaCodes = {AreaCode{AreaAprovacao::business, "BUSINESS"},
                                   AreaCode{AreaAprovacao::marketing, "MARKETING"},
                                   AreaCode{AreaAprovacao::techDesign, "TECH_DESIGN"}};

// Makes an item without a description; the items taken from the experience catalogue carry one.
// fromUtf8 is used because QStringLiteral takes only a literal, not a pointer parameter.
ItemChecklist item(const char *key, const char *label)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), std::nullopt};
}

// A null hint becomes nullopt, which keeps no hint apart from an empty one. Since required comes
// after hint, a required field has to pass a hint argument too, if only nullptr. The "rooms" field
// passes neither, so it has no hint and is optional.
CampoChecklist inputField(const char *key, const char *label, TipoCampo kind, const char *hint = nullptr,
                     bool required = false)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind,
            hint ? std::optional<QString>(QString::fromUtf8(hint)) : std::nullopt, required};
}

// Runs once, from checklistPorArea. It calls experiencesCatalogue, so that function must not ask
// for the checklists in turn: re-entering the initialisation of a static is undefined behaviour.
QList<AreaChecklist> buildChecklists()
{
    using enum TipoCampo;
    // A group is a title, its items and its input fields, in that order; both lists start empty
    // and the loop fills the first.
    GrupoChecklist experiences{QStringLiteral(ORV_TR_NOOP("Experiences to deliver")), {}, {}};
    // One item per experience: "live_demo" becomes the item "live_demo" with the same label and
    // description. An experience added to the catalogue appears in this checklist without a change
    // here.
    for (const OpcaoCatalogo &o : experiencesCatalogue())
        experiences.items << ItemChecklist{o.key, o.label, o.description};

    // The experiences group is copied into the list, so it has to be filled before this point.
    const QList<GrupoChecklist> techDesign = {
        experiences,
        {QStringLiteral(ORV_TR_NOOP("Readiness")),
         {item("rehearsed", ORV_TR_NOOP("Rehearsed end to end")), item("owner_assigned", ORV_TR_NOOP("Presenter assigned to each piece")),
          item("hardware_checked", ORV_TR_NOOP("Hardware checked (audio, video, AR)")),
          item("content_loaded", ORV_TR_NOOP("Content loaded and tested on site")),
          item("fallback_ready", ORV_TR_NOOP("Fallback ready if something fails"))},
         {inputField("team_members", ORV_TR_NOOP("People from Tech & Design involved"), numero),
          inputField("build_owner", ORV_TR_NOOP("Who is building it"), texto, ORV_TR_NOOP("Name or squad"))}},
    };
    // Across the three areas, "tavex" is the only field marked required and "rooms" the only one
    // of kind salas. Keys do not repeat between groups or areas, so a new entry needs a key of its
    // own to keep it that way.
    const QList<GrupoChecklist> marketing = {
        {QStringLiteral(ORV_TR_NOOP("Funding")),
         {item("budget_approved", ORV_TR_NOOP("Budget approved"))},
         {inputField("tavex", ORV_TR_NOOP("Tavex"), texto, ORV_TR_NOOP("Account / vertical that funds this event"), true),
          inputField("estimated_cost", ORV_TR_NOOP("Estimated cost (BRL)"), numero),
          inputField("cost_center_owner", ORV_TR_NOOP("Who approves the spend"), texto)}},
        {QStringLiteral(ORV_TR_NOOP("Space")),
         {item("spaces_booked", ORV_TR_NOOP("Spaces booked in the system")), item("layout_defined", ORV_TR_NOOP("Layout defined")),
          item("signage", ORV_TR_NOOP("Wayfinding and signage in place"))},
         {inputField("rooms", ORV_TR_NOOP("Which rooms"), salas), inputField("headcount", ORV_TR_NOOP("How many people"), numero)}},
        {QStringLiteral(ORV_TR_NOOP("Furniture & equipment")),
         {item("sound_checked", ORV_TR_NOOP("Sound system checked")), item("translation", ORV_TR_NOOP("Simultaneous translation arranged")),
          item("extra_screens", ORV_TR_NOOP("Extra screens or projectors"))},
         {inputField("chairs_rented", ORV_TR_NOOP("Chairs to rent"), numero), inputField("tables_rented", ORV_TR_NOOP("Tables to rent"), numero),
          inputField("rental_supplier", ORV_TR_NOOP("Rental supplier"), texto)}},
        {QStringLiteral(ORV_TR_NOOP("Food & beverage")),
         {item("coffee_break", ORV_TR_NOOP("Coffee break")), item("lunch", ORV_TR_NOOP("Lunch")), item("cocktail", ORV_TR_NOOP("Cocktail")),
          item("band_music", ORV_TR_NOOP("Band or music")), item("dietary", ORV_TR_NOOP("Dietary restrictions collected"))},
         {inputField("catering_supplier", ORV_TR_NOOP("Catering supplier"), texto), inputField("meals_count", ORV_TR_NOOP("How many meals"), numero)}},
        {QStringLiteral(ORV_TR_NOOP("Logistics")),
         {item("transport", ORV_TR_NOOP("Local transport arranged")), item("travel", ORV_TR_NOOP("Travel booked (flights)")),
          item("hotel", ORV_TR_NOOP("Hotel booked")), item("parking", ORV_TR_NOOP("Parking reserved")),
          item("reception", ORV_TR_NOOP("Reception and badges briefed"))},
         {inputField("travelers", ORV_TR_NOOP("People travelling"), numero),
          inputField("logistics_notes", ORV_TR_NOOP("Logistics details"), texto, ORV_TR_NOOP("Arrival times, drivers, special needs"))}},
        {QStringLiteral(ORV_TR_NOOP("Materials")),
         {item("printed", ORV_TR_NOOP("Printed material ready")), item("banners", ORV_TR_NOOP("Banners produced")),
          item("bags", ORV_TR_NOOP("Bags prepared")), item("giveaways", ORV_TR_NOOP("Giveaways in stock")),
          item("photo_video", ORV_TR_NOOP("Photographer or videographer booked"))},
         {inputField("giveaways_source", ORV_TR_NOOP("Where each item comes from"), texto, ORV_TR_NOOP("Supplier or stock location")),
          inputField("kits_count", ORV_TR_NOOP("How many kits"), numero)}},
    };
    // The empty third list of the first group means it has items to tick but nothing to fill in.
    const QList<GrupoChecklist> business = {
        {QStringLiteral(ORV_TR_NOOP("Problem statement")),
         {item("problem_written", ORV_TR_NOOP("Problem statement written")), item("problem_agreed", ORV_TR_NOOP("Agreed with the client"))},
         {}},
        {QStringLiteral(ORV_TR_NOOP("Validation")),
         {item("engagement_validated", ORV_TR_NOOP("Engagement validated")), item("integrity_checked", ORV_TR_NOOP("Integrity check done")),
          item("stakeholders_mapped", ORV_TR_NOOP("Stakeholders mapped"))},
         {inputField("account_owner", ORV_TR_NOOP("Account owner"), texto)}},
        {QStringLiteral(ORV_TR_NOOP("Outcomes")),
         {item("outcomes_defined", ORV_TR_NOOP("Expected outcomes defined")), item("next_steps", ORV_TR_NOOP("Next steps planned")),
          item("success_metrics", ORV_TR_NOOP("Success metrics agreed"))},
         {inputField("deal_value", ORV_TR_NOOP("Deal value at stake (BRL)"), numero)}},
    };
    // A walk through checklistPorArea yields this order, which is not the one areasExigidas gives;
    // checklistOf searches by area and does not depend on it.
    return {{AreaAprovacao::techDesign, techDesign},
            {AreaAprovacao::marketing, marketing},
            {AreaAprovacao::business, business}};
}

} // namespace

QString nameOf(TipoAgendamento kind)
{
    return kind == TipoAgendamento::event ? QStringLiteral("event") : QStringLiteral("engagement");
}

// Accepts exactly the lower-case names nameOf writes: "event" gives a value, while "EVENT", the
// form kindOf writes, gives none.
std::optional<TipoAgendamento> nameTipoAgendamento(const QString &name)
{
    if (name == u"engagement")
        return TipoAgendamento::engagement;
    if (name == u"event")
        return TipoAgendamento::event;
    return std::nullopt;
}

// The upper-case form cannot stand in for nameOf, because nameTipoAgendamento does not read it
// back.
QString kindOf(TipoAgendamento kind)
{
    return kind == TipoAgendamento::event ? QStringLiteral("EVENT") : QStringLiteral("ENGAGEMENT");
}

// The comparison is exact, case included: "TECH_DESIGN" gives techDesign, "tech_design" gives
// none. An unknown code is left to the caller and is not mapped to some default area.
std::optional<AreaAprovacao> AreaAprovacaoX::doApi(const QString &code)
{
    for (const AreaCode &a : kAreaCodes)
        if (code == QLatin1String(a.code))
            return a.area;
    return std::nullopt;
}

// Searches the same table the other way; an empty result means the area has no entry there.
QString AreaAprovacaoX::code(AreaAprovacao area)
{
    for (const AreaCode &a : kAreaCodes)
        if (a.area == area)
            return QLatin1String(a.code);
    return {};
}

// The keys and the order here carry over to the items of the Tech & Design checklist, so renaming
// or moving an entry changes both places.
const QList<OpcaoCatalogo> &experiencesCatalogue()
{
    static const QList<OpcaoCatalogo> list = {
        {QStringLiteral("custom_prototype"), QStringLiteral(ORV_TR_NOOP("Custom software prototype")), QStringLiteral("terminal"),
         QStringLiteral(ORV_TR_NOOP("A working prototype built for this client's problem."))},
        {QStringLiteral("immersive_experience"), QStringLiteral(ORV_TR_NOOP("Immersive experience")), QStringLiteral("view_in_ar"),
         QStringLiteral(ORV_TR_NOOP("Immersive Room: projection, sound and interaction."))},
        {QStringLiteral("live_demo"), QStringLiteral(ORV_TR_NOOP("Live product demo")), QStringLiteral("play_circle_outline"),
         QStringLiteral(ORV_TR_NOOP("An existing product shown live, tailored to the audience."))},
        {QStringLiteral("video"), QStringLiteral(ORV_TR_NOOP("Video or film")), QStringLiteral("movie"),
         QStringLiteral(ORV_TR_NOOP("Produced piece: case study, teaser or aftermovie."))},
        {QStringLiteral("presentation"), QStringLiteral(ORV_TR_NOOP("Presentation or deck")), QStringLiteral("slideshow"),
         QStringLiteral(ORV_TR_NOOP("Designed narrative, not a generic template."))},
        {QStringLiteral("data_story"), QStringLiteral(ORV_TR_NOOP("Data story or dashboard")), QStringLiteral("insights"),
         QStringLiteral(ORV_TR_NOOP("The client's own numbers turned into a visual story."))},
        {QStringLiteral("ai_demo"), QStringLiteral(ORV_TR_NOOP("AI agent or assistant")), QStringLiteral("auto_awesome"),
         QStringLiteral(ORV_TR_NOOP("A conversational or agentic demo on the client's domain."))},
        {QStringLiteral("interactive_installation"), QStringLiteral(ORV_TR_NOOP("Interactive installation")),
         QStringLiteral("touch_app"), QStringLiteral(ORV_TR_NOOP("Physical setup people touch, move or play with."))},
        {QStringLiteral("physical_mockup"), QStringLiteral(ORV_TR_NOOP("Physical mockup or model")), QStringLiteral("category"),
         QStringLiteral(ORV_TR_NOOP("Printed, cut or 3D-printed object to hold in hand."))},
        {QStringLiteral("hands_on_workshop"), QStringLiteral(ORV_TR_NOOP("Hands-on workshop")), QStringLiteral("groups"),
         QStringLiteral(ORV_TR_NOOP("Guided session where the client builds something."))},
        {QStringLiteral("event_identity"), QStringLiteral(ORV_TR_NOOP("Event visual identity")), QStringLiteral("palette"),
         QStringLiteral(ORV_TR_NOOP("Naming, key visual and applied pieces for the event."))},
        {QStringLiteral("customer_delight"), QStringLiteral(ORV_TR_NOOP("Customer delight moment")),
         QStringLiteral("favorite_border"), QStringLiteral(ORV_TR_NOOP("The personalized surprise people tell others about."))},
    };
    return list;
}

// Unlike the experiences, the domains feed no checklist here, so an entry can be added without
// affecting the area tables.
const QList<OpcaoCatalogo> &domainsCatalogue()
{
    static const QList<OpcaoCatalogo> list = {
        {QStringLiteral("physical_ai"), QStringLiteral(ORV_TR_NOOP("Physical AI")), QStringLiteral("precision_manufacturing"),
         QStringLiteral(ORV_TR_NOOP("Robotics and AI acting on the physical world."))},
        {QStringLiteral("computer_vision"), QStringLiteral(ORV_TR_NOOP("Computer vision")), QStringLiteral("visibility"),
         QStringLiteral(ORV_TR_NOOP("Reading images and video: inspection, counting, safety."))},
        {QStringLiteral("data_ai"), QStringLiteral(ORV_TR_NOOP("AI for data and service")), QStringLiteral("forum"),
         QStringLiteral(ORV_TR_NOOP("Assistants, agents and decisions over the client data."))},
        {QStringLiteral("iot"), QStringLiteral(ORV_TR_NOOP("IoT and connected operations")), QStringLiteral("sensors"),
         QStringLiteral(ORV_TR_NOOP("Sensors, telemetry and reacting to what the field reports."))},
        {QStringLiteral("digital_twin"), QStringLiteral(ORV_TR_NOOP("Digital twin")), QStringLiteral("hub"),
         QStringLiteral(ORV_TR_NOOP("A live model of a plant, product or process to simulate on."))},
        {QStringLiteral("xr"), QString::fromUtf8("XR \u2014 AR, VR and MR"), QStringLiteral("view_in_ar"),
         QStringLiteral(ORV_TR_NOOP("Training, guided maintenance and immersive walkthroughs."))},
        {QStringLiteral("cybersecurity"), QStringLiteral(ORV_TR_NOOP("Cybersecurity")), QStringLiteral("shield"),
         QStringLiteral(ORV_TR_NOOP("Threat detection, zero trust, security operations."))},
        {QStringLiteral("pqc"), QStringLiteral(ORV_TR_NOOP("Post-quantum cryptography (PQC)")),
         QStringLiteral("enhanced_encryption"), QStringLiteral(ORV_TR_NOOP("Quantum-safe migration for keys, certificates and data."))},
        {QStringLiteral("sap"), QStringLiteral(ORV_TR_NOOP("SAP & enterprise core")), QStringLiteral("account_tree"),
         QStringLiteral(ORV_TR_NOOP("S/4HANA journeys, clean core and enterprise processes."))},
        {QStringLiteral("cloud"), QStringLiteral(ORV_TR_NOOP("Cloud & platforms")), QStringLiteral("cloud"),
         QStringLiteral(ORV_TR_NOOP("Migration, landing zones and platform engineering."))},
        {QStringLiteral("data_analytics"), QStringLiteral(ORV_TR_NOOP("Data & analytics")), QStringLiteral("query_stats"),
         QStringLiteral(ORV_TR_NOOP("Data platforms, governance and decision dashboards."))},
    };
    return list;
}

const QList<AreaChecklist> &checklistPorArea()
{
    // Initialised once, even when several threads make the first call together. The list has to
    // live on, since checklistOf returns references into it.
    static const QList<AreaChecklist> all = buildChecklists();
    return all;
}

const QList<GrupoChecklist> &checklistOf(AreaAprovacao area)
{
    // The loop variable refers to the element in the static list, so the groups returned outlive
    // the call; a copy would leave the caller with a dangling reference.
    for (const AreaChecklist &c : checklistPorArea())
        if (c.area == area)
            return c.groups;
    // Gives an area without a checklist a lasting empty list to refer to, where a temporary would
    // be gone on return.
    static const QList<GrupoChecklist> none;
    return none;
}

// The same three areas are returned for engagements and events alike, as the function takes no
// argument. The list is not derived from kAreaCodes, so a new area that must approve has to be
// added here as well.
QList<AreaAprovacao> areasExigidas()
{
    return {AreaAprovacao::business, AreaAprovacao::marketing, AreaAprovacao::techDesign};
}

#include "services/booking/engagement_options.h"

#include <array>

namespace {

struct AreaCode
{
    AreaAprovacao area;
    const char *code;
};
constexpr std::array kAreaCodes = {AreaCode{AreaAprovacao::business, "BUSINESS"},
                                   AreaCode{AreaAprovacao::marketing, "MARKETING"},
                                   AreaCode{AreaAprovacao::techDesign, "TECH_DESIGN"}};

ItemChecklist item(const char *key, const char *label)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), std::nullopt};
}

CampoChecklist campo(const char *key, const char *label, TipoCampo kind, const char *hint = nullptr,
                     bool required = false)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind,
            hint ? std::optional<QString>(QString::fromUtf8(hint)) : std::nullopt, required};
}

QList<ChecklistDeArea> buildChecklists()
{
    using enum TipoCampo;
    GrupoChecklist experiences{QStringLiteral("Experiences to deliver"), {}, {}};
    for (const OpcaoCatalogo &o : catalogoDeExperiencias())
        experiences.items << ItemChecklist{o.key, o.label, o.description};

    const QList<GrupoChecklist> techDesign = {
        experiences,
        {QStringLiteral("Readiness"),
         {item("rehearsed", "Rehearsed end to end"), item("owner_assigned", "Presenter assigned to each piece"),
          item("hardware_checked", "Hardware checked (audio, video, AR)"),
          item("content_loaded", "Content loaded and tested on site"),
          item("fallback_ready", "Fallback ready if something fails")},
         {campo("team_members", "People from Tech & Design involved", numero),
          campo("build_owner", "Who is building it", texto, "Name or squad")}},
    };
    const QList<GrupoChecklist> marketing = {
        {QStringLiteral("Funding"),
         {item("budget_approved", "Budget approved")},
         {campo("tavex", "TAVEX", texto, "Account / vertical that funds this event", true),
          campo("estimated_cost", "Estimated cost (BRL)", numero),
          campo("cost_center_owner", "Who approves the spend", texto)}},
        {QStringLiteral("Space"),
         {item("spaces_booked", "Spaces booked in the system"), item("layout_defined", "Layout defined"),
          item("signage", "Wayfinding and signage in place")},
         {campo("rooms", "Which rooms", salas), campo("headcount", "How many people", numero)}},
        {QStringLiteral("Furniture & equipment"),
         {item("sound_checked", "Sound system checked"), item("translation", "Simultaneous translation arranged"),
          item("extra_screens", "Extra screens or projectors")},
         {campo("chairs_rented", "Chairs to rent", numero), campo("tables_rented", "Tables to rent", numero),
          campo("rental_supplier", "Rental supplier", texto)}},
        {QStringLiteral("Food & beverage"),
         {item("coffee_break", "Coffee break"), item("lunch", "Lunch"), item("cocktail", "Cocktail"),
          item("band_music", "Band or music"), item("dietary", "Dietary restrictions collected")},
         {campo("catering_supplier", "Catering supplier", texto), campo("meals_count", "How many meals", numero)}},
        {QStringLiteral("Logistics"),
         {item("transport", "Local transport arranged"), item("travel", "Travel booked (flights)"),
          item("hotel", "Hotel booked"), item("parking", "Parking reserved"),
          item("reception", "Reception and badges briefed")},
         {campo("travelers", "People travelling", numero),
          campo("logistics_notes", "Logistics details", texto, "Arrival times, drivers, special needs")}},
        {QStringLiteral("Materials"),
         {item("printed", "Printed material ready"), item("banners", "Banners produced"),
          item("bags", "Bags prepared"), item("giveaways", "Giveaways in stock"),
          item("photo_video", "Photographer or videographer booked")},
         {campo("giveaways_source", "Where each item comes from", texto, "Supplier or stock location"),
          campo("kits_count", "How many kits", numero)}},
    };
    const QList<GrupoChecklist> business = {
        {QStringLiteral("Problem statement"),
         {item("problem_written", "Problem statement written"), item("problem_agreed", "Agreed with the client")},
         {}},
        {QStringLiteral("Validation"),
         {item("engagement_validated", "Engagement validated"), item("integrity_checked", "Integrity check done"),
          item("stakeholders_mapped", "Stakeholders mapped")},
         {campo("account_owner", "Account owner", texto)}},
        {QStringLiteral("Outcomes"),
         {item("outcomes_defined", "Expected outcomes defined"), item("next_steps", "Next steps planned"),
          item("success_metrics", "Success metrics agreed")},
         {campo("deal_value", "Deal value at stake (BRL)", numero)}},
    };
    return {{AreaAprovacao::techDesign, techDesign},
            {AreaAprovacao::marketing, marketing},
            {AreaAprovacao::business, business}};
}

} // namespace

QString nomeDe(TipoAgendamento tipo)
{
    return tipo == TipoAgendamento::event ? QStringLiteral("event") : QStringLiteral("engagement");
}

std::optional<TipoAgendamento> tipoAgendamentoDoNome(const QString &name)
{
    if (name == u"engagement")
        return TipoAgendamento::engagement;
    if (name == u"event")
        return TipoAgendamento::event;
    return std::nullopt;
}

QString kindDe(TipoAgendamento tipo)
{
    return tipo == TipoAgendamento::event ? QStringLiteral("EVENT") : QStringLiteral("ENGAGEMENT");
}

std::optional<AreaAprovacao> AreaAprovacaoX::doApi(const QString &code)
{
    for (const AreaCode &a : kAreaCodes)
        if (code == QLatin1String(a.code))
            return a.area;
    return std::nullopt;
}

QString AreaAprovacaoX::codigo(AreaAprovacao area)
{
    for (const AreaCode &a : kAreaCodes)
        if (a.area == area)
            return QLatin1String(a.code);
    return {};
}

const QList<OpcaoCatalogo> &catalogoDeExperiencias()
{
    static const QList<OpcaoCatalogo> list = {
        {QStringLiteral("custom_prototype"), QStringLiteral("Custom software prototype"), QStringLiteral("terminal"),
         QStringLiteral("A working prototype built for this client's problem.")},
        {QStringLiteral("immersive_experience"), QStringLiteral("Immersive experience"), QStringLiteral("view_in_ar"),
         QStringLiteral("Immersive Room: projection, sound and interaction.")},
        {QStringLiteral("live_demo"), QStringLiteral("Live product demo"), QStringLiteral("play_circle_outline"),
         QStringLiteral("An existing product shown live, tailored to the audience.")},
        {QStringLiteral("video"), QStringLiteral("Video or film"), QStringLiteral("movie"),
         QStringLiteral("Produced piece: case study, teaser or aftermovie.")},
        {QStringLiteral("presentation"), QStringLiteral("Presentation or deck"), QStringLiteral("slideshow"),
         QStringLiteral("Designed narrative, not a generic template.")},
        {QStringLiteral("data_story"), QStringLiteral("Data story or dashboard"), QStringLiteral("insights"),
         QStringLiteral("The client's own numbers turned into a visual story.")},
        {QStringLiteral("ai_demo"), QStringLiteral("AI agent or assistant"), QStringLiteral("auto_awesome"),
         QStringLiteral("A conversational or agentic demo on the client's domain.")},
        {QStringLiteral("interactive_installation"), QStringLiteral("Interactive installation"),
         QStringLiteral("touch_app"), QStringLiteral("Physical setup people touch, move or play with.")},
        {QStringLiteral("physical_mockup"), QStringLiteral("Physical mockup or model"), QStringLiteral("category"),
         QStringLiteral("Printed, cut or 3D-printed object to hold in hand.")},
        {QStringLiteral("hands_on_workshop"), QStringLiteral("Hands-on workshop"), QStringLiteral("groups"),
         QStringLiteral("Guided session where the client builds something.")},
        {QStringLiteral("event_identity"), QStringLiteral("Event visual identity"), QStringLiteral("palette"),
         QStringLiteral("Naming, key visual and applied pieces for the event.")},
        {QStringLiteral("customer_delight"), QStringLiteral("Customer delight moment"),
         QStringLiteral("favorite_border"), QStringLiteral("The personalized surprise people tell others about.")},
    };
    return list;
}

const QList<OpcaoCatalogo> &catalogoDeDominios()
{
    static const QList<OpcaoCatalogo> list = {
        {QStringLiteral("physical_ai"), QStringLiteral("Physical AI"), QStringLiteral("precision_manufacturing"),
         QStringLiteral("Robotics and AI acting on the physical world.")},
        {QStringLiteral("computer_vision"), QStringLiteral("Computer vision"), QStringLiteral("visibility"),
         QStringLiteral("Reading images and video: inspection, counting, safety.")},
        {QStringLiteral("data_ai"), QStringLiteral("AI for data and service"), QStringLiteral("forum"),
         QStringLiteral("Assistants, agents and decisions over the client data.")},
        {QStringLiteral("iot"), QStringLiteral("IoT and connected operations"), QStringLiteral("sensors"),
         QStringLiteral("Sensors, telemetry and reacting to what the field reports.")},
        {QStringLiteral("digital_twin"), QStringLiteral("Digital twin"), QStringLiteral("hub"),
         QStringLiteral("A live model of a plant, product or process to simulate on.")},
        {QStringLiteral("xr"), QString::fromUtf8("XR \u2014 AR, VR and MR"), QStringLiteral("view_in_ar"),
         QStringLiteral("Training, guided maintenance and immersive walkthroughs.")},
        {QStringLiteral("cybersecurity"), QStringLiteral("Cybersecurity"), QStringLiteral("shield"),
         QStringLiteral("Threat detection, zero trust, security operations.")},
        {QStringLiteral("pqc"), QStringLiteral("Post-quantum cryptography (PQC)"),
         QStringLiteral("enhanced_encryption"), QStringLiteral("Quantum-safe migration for keys, certificates and data.")},
        {QStringLiteral("sap"), QStringLiteral("SAP & enterprise core"), QStringLiteral("account_tree"),
         QStringLiteral("S/4HANA journeys, clean core and enterprise processes.")},
        {QStringLiteral("cloud"), QStringLiteral("Cloud & platforms"), QStringLiteral("cloud"),
         QStringLiteral("Migration, landing zones and platform engineering.")},
        {QStringLiteral("data_analytics"), QStringLiteral("Data & analytics"), QStringLiteral("query_stats"),
         QStringLiteral("Data platforms, governance and decision dashboards.")},
    };
    return list;
}

const QList<ChecklistDeArea> &checklistPorArea()
{
    static const QList<ChecklistDeArea> all = buildChecklists();
    return all;
}

const QList<GrupoChecklist> &checklistDe(AreaAprovacao area)
{
    for (const ChecklistDeArea &c : checklistPorArea())
        if (c.area == area)
            return c.groups;
    static const QList<GrupoChecklist> none;
    return none;
}

QList<AreaAprovacao> areasExigidas()
{
    return {AreaAprovacao::business, AreaAprovacao::marketing, AreaAprovacao::techDesign};
}

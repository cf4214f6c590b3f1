#pragma once

#include <QList>
#include <QString>

#include <optional>

// Fixed vocabulary of the booking flow and of the area sign-off: the kinds of flow, the
// approval areas with their wire codes, the kinds of checklist field, the checklist each
// area signs off and the two catalogues. Labels, titles and hints are English source
// texts; the screens that show them translate them.

enum class TipoAgendamento { engagement, event };

// "engagement" / "event": the name a draft stores.
QString nameOf(TipoAgendamento kind);
std::optional<TipoAgendamento> nameTipoAgendamento(const QString &name);
// "ENGAGEMENT" / "EVENT": the booking's kind on the wire.
QString kindOf(TipoAgendamento kind);

enum class AreaAprovacao { business, marketing, techDesign };

namespace AreaAprovacaoX {
// Only the exact upper-case codes are recognised.
std::optional<AreaAprovacao> doApi(const QString &code);
QString code(AreaAprovacao area);
} // namespace AreaAprovacaoX

enum class TipoCampo { texto, numero, salas };

struct OpcaoCatalogo
{
    QString key;
    QString label;
    QString icon;   // Material icon name
    QString description;
};

struct ItemChecklist
{
    QString key;
    QString label;
    std::optional<QString> detail;
};

struct CampoChecklist
{
    QString key;
    QString label;
    TipoCampo kind = TipoCampo::texto;
    std::optional<QString> hint;
    bool required = false;
};

struct GrupoChecklist
{
    QString title;
    QList<ItemChecklist> items;
    QList<CampoChecklist> fields;
};

struct AreaChecklist
{
    AreaAprovacao area;
    QList<GrupoChecklist> groups;
};

// The experiences Tech & Design delivers (12, in order).
const QList<OpcaoCatalogo> &experiencesCatalogue();
// The technology domains a booking's "techDomains" holds (11, in order).
const QList<OpcaoCatalogo> &domainsCatalogue();

// Every area's checklist, built once, in the order techDesign, marketing, business.
const QList<AreaChecklist> &checklistPorArea();
// One area's groups.
const QList<GrupoChecklist> &checklistOf(AreaAprovacao area);

// The areas every engagement needs, a fresh list each call: business, marketing,
// techDesign.
QList<AreaAprovacao> areasExigidas();

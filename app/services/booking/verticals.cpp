/*
 * Holds the fixed table of industry verticals and a lookup by exact key over it. Both are
 * function-local statics built on first call, and the lookup's index stores pointers into the
 * table's own elements, so the table must stay unchanged once it is built.
 */
#include "services/booking/verticals.h"

#include "l10n/l10n.h"

#include <QHash>

const QList<Vertical> &verticals()
{
    // Fields are positional: key, label, description. keyText() decodes the key as Latin-1, so
    // keep keys in plain ASCII; descriptions may hold other characters, like the dash in the last
    // row.
    static const QList<Vertical> table = {
        {"BFSI", ORV_TR_NOOP("BFSI"), ORV_TR_NOOP("Banking, Financial Services & Insurance")},
        {"RETAIL_CPG", ORV_TR_NOOP("Retail & CPG"), ORV_TR_NOOP("Retail & Consumer Packaged Goods")},
        {"LIFE_SCIENCES_HEALTHCARE", ORV_TR_NOOP("Life Sciences & Healthcare"),
         ORV_TR_NOOP("Pharma, medical devices, providers & payers")},
        {"MANUFACTURING", ORV_TR_NOOP("Manufacturing"), ORV_TR_NOOP("Industrial, automotive, aerospace & process")},
        {"HI_TECH", ORV_TR_NOOP("Hi-Tech"), ORV_TR_NOOP("Software, semiconductors & platforms")},
        {"CMT", ORV_TR_NOOP("CMT"), ORV_TR_NOOP("Communications, Media & Information Services")},
        {"ERU", ORV_TR_NOOP("ERU"), ORV_TR_NOOP("Energy, Resources & Utilities")},
        {"TRAVEL_HOSPITALITY", ORV_TR_NOOP("Travel & Hospitality"), ORV_TR_NOOP("Airlines, hotels, tourism & transport")},
        {"PUBLIC_SERVICES", ORV_TR_NOOP("Public Services"), ORV_TR_NOOP("Government, education & public institutions")},
        {"BUSINESS_SERVICES", ORV_TR_NOOP("Business Services"), ORV_TR_NOOP("Professional, consulting & B2B services")},
        {"OTHERS", ORV_TR_NOOP("Others"), ORV_TR_NOOP("Not covered above — you can type your own")},
    };
    return table;
}

const Vertical *verticalDe(const QString &key)
{
    // Built once on first use and read-only afterwards.
    static const QHash<QString, const Vertical *> perKey = [] {
        QHash<QString, const Vertical *> map;
        // Bound by reference so that &v is the address of the list's element; a by-value loop
        // variable would leave dangling pointers in the map.
        for (const Vertical &v : verticals())
            map.insert(v.keyText(), &v);
        return map;
    }();
    return perKey.value(key, nullptr);
}

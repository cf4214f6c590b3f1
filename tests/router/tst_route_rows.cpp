#include "services/router/route_rows.h"
#include "services/ui/router/route_table.h"

#include <QSet>
#include <QtTest>

// The route rows feed the router, the role menus and the palette at once; these hold
// them to what each of those needs.
class TestRouteRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRowHasItsScreen();
    void menusAndPaletteOfferWholePages();
};

// The router matches the rows in their order, each with the screen the route table
// gives its pattern; a row without a screen, or a screen without a row, is a page
// that cannot open.
void TestRouteRows::everyRowHasItsScreen()
{
    const RouterConfig config = appRouterConfig();
    QCOMPARE(config.routes.size(), routeRows().size());
    for (qsizetype i = 0; i < routeRows().size(); ++i) {
        const RouteRow &row = routeRows().at(i);
        QCOMPARE(config.routes.at(i).pattern, row.pattern);
        QCOMPARE(config.routes.at(i).inShell, row.inShell);
        QVERIFY2(bool(config.routes.at(i).build), qPrintable(row.pattern));
    }
}

// A menu entry or a command opens one page (no placeholder in its path) and has a
// label and a glyph; within one role's menu, and within the palette, no two share a
// place, or their order would depend on the rows' order.
void TestRouteRows::menusAndPaletteOfferWholePages()
{
    QSet<QString> patterns;
    QHash<int, QSet<int>> menuPlaces;
    QSet<int> palettePlaces;
    QStringList problems;
    for (const RouteRow &row : routeRows()) {
        if (patterns.contains(row.pattern))
            problems << row.pattern + QStringLiteral(" has two rows");
        patterns.insert(row.pattern);
        if (row.menu.isEmpty() && !row.palette)
            continue;
        if (row.pattern.contains(QLatin1Char(':')) || !row.label || row.icon.isEmpty())
            problems << row.pattern + QStringLiteral(" is offered without a whole path, a label or a glyph");
        for (const MenuPlace &place : row.menu) {
            for (const UserRole role : place.roles) {
                if (menuPlaces[int(role)].contains(place.order))
                    problems << row.pattern + QStringLiteral(" shares its menu place %1").arg(place.order);
                menuPlaces[int(role)].insert(place.order);
            }
        }
        if (row.palette) {
            if (palettePlaces.contains(row.palette->order))
                problems << row.pattern + QStringLiteral(" shares its palette place");
            palettePlaces.insert(row.palette->order);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestRouteRows)
#include "tst_route_rows.moc"

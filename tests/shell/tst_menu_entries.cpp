/*
 * Pins the side menu and the command palette as plain text. menuLines and paletteLines turn each
 * entry into one line of fields joined by bars, and the data functions hold the lines expected for
 * each role, so a changed route, glyph, order or shortcut fails as a readable string difference.
 * The role reaches the menu through a User parsed from JSON, while the palette is asked by role
 * name alone. The last test switches the language and checks that both sources word their entries
 * through the same "menu" context.
 */
#include "l10n/l10n.h"
#include "models/user.h"
#include "utils/commands.h"
#include "widgets/shell/role_menu.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// Every role's menu and command palette, entry by entry, as the user meets them: the
// page each opens, its label, its glyph, its place and (in the palette) its shortcut and
// search words: what holds a change in where the menus and the palette come from to
// the menus as they were.
namespace {

// Goes through User::fromJson, so roles and areas enter as the strings a JSON user carries. Only
// these two vary between rows; the other fields are filler.
User userFor(const QString &role, const QStringList &areas)
{
    return User::fromJson(QJsonObject{{"id", "u1"},
                                      {"email", "ana@example.org"},
                                      {"name", "Ana Souza"},
                                      {"role", role},
                                      {"areas", QJsonArray::fromStringList(areas)}});
}

// Keeps the list's own order, so comparing the lines also checks the order of the entries.
QStringList menuLines(const QList<MenuItem> &items)
{
    QStringList out;
    // The first arg call fills %1 to %3 in one pass, then the order takes %4 and the area mark %5.
    // An entry open to everybody ends right after its number, as in "/app/book | Book |
    // add_circle_outline | 1".
    for (const MenuItem &i : items)
        out << QStringLiteral("%1 | %2 | %3 | %4%5")
                   .arg(i.path, QString::fromUtf8(i.label), i.icon)
                   .arg(i.order)
                   .arg(i.requiresArea ? QStringLiteral(" | areas only") : QString());
    return out;
}

// Works like menuLines, with the label first. Keywords are joined by commas because one of them
// may hold a blank, such as "aprovar usuario".
QStringList paletteLines(const QList<Comando> &commands)
{
    QStringList out;
    // The shortcut is optional and is dereferenced only when set; an entry without one shows "-",
    // which keeps the number of fields the same.
    for (const Comando &c : commands)
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                   .arg(c.label, c.routeKey, c.icon,
                        c.shortcutSpec ? textoDaTecla(*c.shortcutSpec) : QStringLiteral("-"),
                        c.keywords.join(QLatin1Char(',')));
    return out;
}

} // namespace

class TestMenuEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The language is shared by the whole process and the expected tables are in English, so it is
    // put back after every test.
    void cleanup() { L10n::setLanguage(QStringLiteral("en")); }

    void menuOfEachRole_data();
    void menuOfEachRole();
    void paletteOfEachRole_data();
    void paletteOfEachRole();
    void menuLabelsReadAsTheMenuNamesThem();
};

void TestMenuEntries::menuOfEachRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("areas");
    QTest::addColumn<QStringList>("expected");

    // Book and My Bookings stop before their order number because it depends on the role: Book is
    // 1 for a USER and 3 for a MANAGER.
    const QString book = "/app/book | Book | add_circle_outline | ";
    const QString mine = "/app/my-bookings | My Bookings | event_note | ";
    const QString dashboard = "/app/dashboard | Dashboard | dashboard | 1";
    const QString pending = "/app/pending | Pending | pending_actions | 2";
    const QString area = "/app/my-area | My Area | fact_check | 4 | areas only";
    const QString agenda = "/app/agenda | Agenda | view_timeline | 6";
    const QString users = "/app/users | Users | people | 7";
    const QString audit = "/app/audit | Audit | history | 8";
    const QString support = "/app/support | Support | support_agent | 999";

    // An area does not change a USER's menu: this row and the next expect the same three entries.
    QTest::newRow("USER") << "USER" << QStringList{} << QStringList{book + "1", mine + "3", support};
    QTest::newRow("USER with areas") << "USER" << QStringList{"BUSINESS"}
                                     << QStringList{book + "1", mine + "3", support};
    // Without an area a manager has no My Area entry. The next row gives one, and the entry
    // appears at place 4, between Book at 3 and My Bookings at 5.
    QTest::newRow("MANAGER") << "MANAGER" << QStringList{}
                             << QStringList{dashboard, pending, book + "3", mine + "5", agenda, users, support};
    QTest::newRow("MANAGER with an area")
        << "MANAGER" << QStringList{"TECH_DESIGN"}
        << QStringList{dashboard, pending, book + "3", area, mine + "5", agenda, users, support};
    // An ADMIN gets My Area with no area of their own, though the entry is marked "areas only".
    QTest::newRow("ADMIN") << "ADMIN" << QStringList{}
                           << QStringList{dashboard, pending, book + "3", area, mine + "5", agenda, users, audit,
                                          support};
    QTest::newRow("SUPPORT") << "SUPPORT" << QStringList{} << QStringList{support};
    // KIOSK has an empty menu, yet in the palette table it gets the same commands as a USER.
    QTest::newRow("KIOSK") << "KIOSK" << QStringList{} << QStringList{};
}

void TestMenuEntries::menuOfEachRole()
{
    QFETCH(QString, role);
    QFETCH(QStringList, areas);
    QFETCH(QStringList, expected);
    QCOMPARE(menuLines(RoleMenu::_getMenuItems(userFor(role, areas))), expected);
}

void TestMenuEntries::paletteOfEachRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("expected");

    const QString book = "Book | /app/book | add_circle_outline | Ctrl+N | "
                         "novo,new,criar,create,visita,visit,engajamento,engagement,evento,event,sala,room";
    const QString mine = "My Bookings | /app/my-bookings | event_note | Ctrl+B | agenda,reservas,bookings";
    const QString notifications =
        "Notifications | /app/notifications | notifications_none | Ctrl+I | alertas,inbox,caixa";
    // The palette carries its own glyphs: My Area is group_work here and fact_check in the menu.
    const QString area = "My Area | /app/my-area | group_work | - | frente,time,assinar,sign,prontidao";
    const QString pending = "Pending | /app/pending | pending_actions | Ctrl+P | aprovar,approve,fila";
    const QString dashboard = "Dashboard | /app/dashboard | dashboard | Ctrl+D | metricas,numeros,metrics";
    const QString agenda = "Agenda | /app/agenda | view_timeline | - | calendario,calendar,dia";
    const QString users = "Users | /app/users | people_outline | - | acesso,aprovar usuario,people";
    const QString support = "Support | /app/support | support_agent | Ctrl+J | chamado,ticket,ajuda,help";
    const QString watch = "My watch | /watch | watch | - | wear,pulso,watch";
    const QString invitations =
        "Invitations | /app/invitations | mail_outline | - | convite,invite,convidado,guest,token";

    // Eleven commands: the six in everyone plus Pending, Dashboard, Agenda, Users and Invitations.
    const QStringList management = {book,   mine,  notifications, area,  pending,    dashboard,
                                    agenda, users, support,       watch, invitations};
    const QStringList everyone = {book, mine, notifications, area, support, watch};
    QTest::newRow("ADMIN") << "ADMIN" << management;
    QTest::newRow("MANAGER") << "MANAGER" << management;
    QTest::newRow("USER") << "USER" << everyone;
    QTest::newRow("SUPPORT") << "SUPPORT" << everyone;
    QTest::newRow("KIOSK") << "KIOSK" << everyone;
}

void TestMenuEntries::paletteOfEachRole()
{
    QFETCH(QString, role);
    QFETCH(QStringList, expected);
    QCOMPARE(paletteLines(visibleCommandsFor(role)), expected);
    // The whole table is what the management roles see, in the same order.
    if (role == QLatin1String("ADMIN"))
        QCOMPARE(paletteLines(todosOsComandos()), expected);
}

// The side bar and the palette name a page alike: both read the menu's wording where a
// language words a menu entry apart from the same text elsewhere.
void TestMenuEntries::menuLabelsReadAsTheMenuNamesThem()
{
    L10n::setLanguage(QStringLiteral("pt"));
    QStringList menu;
    // An ADMIN without areas still has nine entries, My Area and Audit among them, so this one
    // user covers every label in the menu table.
    for (const MenuItem &i : RoleMenu::_getMenuItems(userFor(QStringLiteral("ADMIN"), {})))
        menu << i.labelText;
    QCOMPARE(menu, (QStringList{L10n::trIn("menu", "Dashboard"), L10n::trIn("menu", "Pending"),
                                L10n::trIn("menu", "Book"), L10n::trIn("menu", "My Area"),
                                L10n::trIn("menu", "My Bookings"), L10n::trIn("menu", "Agenda"),
                                L10n::trIn("menu", "Users"), L10n::trIn("menu", "Audit"),
                                L10n::trIn("menu", "Support")}));
    // The comparison above has trIn on its expected side; this one looks the wording up by its
    // full "menu: Pending" key and so ties it to that entry of the Portuguese table.
    QCOMPARE(menu.at(1), L10n::translation(QStringLiteral("pt"), QStringLiteral("menu: Pending")));
    for (const Comando &c : visibleCommandsFor(QStringLiteral("ADMIN")))
        QCOMPARE(c.translatedLabel(), L10n::trIn("menu", c.label));
}

// Starts a QCoreApplication only, so no test here may create a widget.
QTEST_GUILESS_MAIN(TestMenuEntries)
#include "tst_menu_entries.moc"

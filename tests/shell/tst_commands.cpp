/*
 * Pins down, as exact lists, what each role gets from the command table for the palette search,
 * the shortcuts and the help list. A role key goes into visibleCommandsFor, and the list that
 * comes out feeds both filtrarComandos and helpLines; shortcuts take a second path, from linksFor
 * into resolveShortcut. Search and help text depend on the language, which is state shared by the
 * whole process, so a test sets it before it calls them. Order is part of every expected list: a
 * command that moves in the table breaks several tests at once.
 */
#include "l10n/l10n.h"
#include "utils/commands.h"

#include <QtTest>

namespace {

// Reads the stored label, which stays English in any language: with Portuguese set, a hit on
// "Agendar" still comes out as "Book". Expected lists can therefore be written in English
// throughout.
QStringList axisLabels(const QList<Comando> &cs)
{
    QStringList out;
    for (const Comando &c : cs)
        out << c.label;
    return out;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, not just after every test function, so a Portuguese row cannot
    // change what the next one sees.
    void cleanup() { L10n::setLanguage(QStringLiteral("en")); }

    void tableOrderAndVisibility_data();
    void tableOrderAndVisibility();
    void keyText_data();
    void keyText();
    void ranking_data();
    void ranking();
    void rankingUsesTranslatedLabelsButStoredKeywords();
    void bindingsByRole_data();
    void bindingsByRole();
    void keyPressResolution_data();
    void keyPressResolution();
    void helpListOrder_data();
    void helpListOrder();
};

void TestCommands::tableOrderAndVisibility_data()
{
    QTest::addColumn<QString>("roleKey");
    QTest::addColumn<QStringList>("expected");
    const QStringList all = {"Book", "My Bookings", "Notifications", "My Area", "Pending",
                             "Dashboard", "Agenda", "Users", "Support", "My watch", "Invitations"};
    // The shorter list keeps the table's order and lacks Pending, Dashboard, Agenda, Users and
    // Invitations.
    const QStringList few = {"Book", "My Bookings", "Notifications", "My Area", "Support",
                             "My watch"};
    QTest::newRow("ADMIN") << "ADMIN" << all;
    QTest::newRow("MANAGER") << "MANAGER" << all;
    QTest::newRow("USER") << "USER" << few;
    QTest::newRow("SUPPORT") << "SUPPORT" << few;
    QTest::newRow("KIOSK") << "KIOSK" << few;
}

void TestCommands::tableOrderAndVisibility()
{
    QFETCH(QString, roleKey);
    QFETCH(QStringList, expected);
    QCOMPARE(axisLabels(visibleCommandsFor(roleKey)), expected);
    // A new list every time: changing one does not touch the next.
    auto a = todosOsComandos();
    // Entry 0 is Book; if the function handed out shared data, the next call would show this
    // changed route.
    a[0].routeKey = QStringLiteral("/elsewhere");
    QCOMPARE(todosOsComandos().first().routeKey, QStringLiteral("/app/book"));
}

void TestCommands::keyText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("meta");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ctrl+n") << int(Qt::Key_N) << true << false << false << false << "Ctrl+N";
    QTest::newRow("esc") << int(Qt::Key_Escape) << false << false << false << false << "Esc";
    QTest::newRow("enter") << int(Qt::Key_Return) << false << false << false << false << "Enter";
    // The key text keeps Shift and the slash apart, while the help list shows the same shortcut as
    // "?".
    QTest::newRow("shift+/") << int(Qt::Key_Slash) << false << true << false << false << "Shift+/";
    // The printed order is Ctrl, ⌘, Shift, Alt, which differs from the order of the fields in
    // Shortcut (ctrl, shift, alt, meta).
    QTest::newRow("modifier order") << int(Qt::Key_K) << true << true << true << true
                                    << "Ctrl+⌘+Shift+Alt+K";
}

void TestCommands::keyText()
{
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(bool, shift);
    QFETCH(bool, alt);
    QFETCH(bool, meta);
    QFETCH(QString, expected);
    QCOMPARE(textoDaTecla(Shortcut{key, ctrl, shift, alt, meta}), expected);
}

// The rows fix the ranking: label prefix, then label substring, then keyword matches. Equal ranks
// keep the table's order.
void TestCommands::ranking_data()
{
    QTest::addColumn<QString>("roleKey");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // Taken from the code under test, so the blank-query row only proves that nothing is dropped
    // or moved; the order itself is pinned by tableOrderAndVisibility.
    const QStringList adminAll = axisLabels(visibleCommandsFor(QStringLiteral("ADMIN")));
    // My Bookings stands before Agenda in the table, so this row fails if rank stops overriding
    // table order.
    QTest::newRow("label prefix before keyword") << "ADMIN" << "agenda"
                                                 << QStringList{"Agenda", "My Bookings"};
    // The filter sees only what the role may see, so the better match is gone and the keyword
    // match remains.
    QTest::newRow("user lacks Agenda") << "USER" << "agenda" << QStringList{"My Bookings"};
    QTest::newRow("keyword prefix") << "ADMIN" << "sign" << QStringList{"My Area"};
    QTest::newRow("label substring") << "ADMIN" << "watch" << QStringList{"My watch"};
    // The query is trimmed and its case ignored: "book" starts "Book" and sits inside "My
    // Bookings".
    QTest::newRow("case and blanks") << "USER" << " BOOK " << QStringList{"Book", "My Bookings"};
    QTest::newRow("blank query keeps all") << "ADMIN" << "   " << adminAll;
    QTest::newRow("no match") << "ADMIN" << "zzz" << QStringList{};
    // "p": Pending (label prefix), Support (label), then the keyword prefixes in table
    // order: My Area ("prontidao"), Users ("people"), My watch ("pulso").
    QTest::newRow("stable ties") << "ADMIN" << "p"
                                 << QStringList{"Pending", "Support", "My Area", "Users",
                                                "My watch"};
    QTest::newRow("keyword substring") << "ADMIN" << "ngaj" << QStringList{"Book"};
}

void TestCommands::ranking()
{
    QFETCH(QString, roleKey);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QCOMPARE(axisLabels(filtrarComandos(visibleCommandsFor(roleKey), query)), expected);
}

void TestCommands::rankingUsesTranslatedLabelsButStoredKeywords()
{
    // Must come before the filter runs, because the query is matched against labels in the current
    // language.
    L10n::setLanguage(QStringLiteral("pt"));
    const auto all = visibleCommandsFor(QStringLiteral("ADMIN"));
    // "Agendar" and "Agenda" start with "agend"; "Meus agendamentos" contains it.
    QCOMPARE(axisLabels(filtrarComandos(all, QStringLiteral("agend"))),
             (QStringList{"Book", "Agenda", "My Bookings"}));
    // An English label no longer matches, a stored keyword still does.
    QCOMPARE(axisLabels(filtrarComandos(all, QStringLiteral("dashboard"))), QStringList{});
    // Keywords are not translated, so this one finds the command in Portuguese as well.
    QCOMPARE(axisLabels(filtrarComandos(all, QStringLiteral("metrics"))), QStringList{"Dashboard"});
}

void TestCommands::bindingsByRole_data()
{
    QTest::addColumn<QString>("roleKey");
    QTest::addColumn<QStringList>("expected");
    const QStringList management = {"Ctrl+K", "Shift+/", "Ctrl+N", "Ctrl+B", "Ctrl+I", "Ctrl+P",
                                "Ctrl+D", "Ctrl+J"};
    const QStringList others = {"Ctrl+K", "Shift+/", "Ctrl+N", "Ctrl+B", "Ctrl+I", "Ctrl+J"};
    // An empty role key means signed out and yields no shortcut at all, not even the palette's.
    QTest::newRow("signed out") << QString() << QStringList{};
    QTest::newRow("ADMIN") << "ADMIN" << management;
    QTest::newRow("MANAGER") << "MANAGER" << management;
    QTest::newRow("USER") << "USER" << others;
    QTest::newRow("SUPPORT") << "SUPPORT" << others;
    QTest::newRow("KIOSK") << "KIOSK" << others;
}

void TestCommands::bindingsByRole()
{
    QFETCH(QString, roleKey);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const CommandLink &v : linksFor(roleKey))
        got << textoDaTecla(v.shortcutSpec);
    QCOMPARE(got, expected);
}

// Modifiers have to match exactly, apart from the keypad flag. A shortcut the role lacks resolves
// to nothing: USER with Ctrl+P finds no link, so the expected text is empty.
void TestCommands::keyPressResolution_data()
{
    QTest::addColumn<QString>("roleKey");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");   // route, "palette", "help" or "" for nothing
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("manager ctrl+p") << "MANAGER" << int(Qt::Key_P) << ctrl << "/app/pending";
    QTest::newRow("user ctrl+p") << "USER" << int(Qt::Key_P) << ctrl << "";
    QTest::newRow("user ctrl+d") << "USER" << int(Qt::Key_D) << ctrl << "";
    QTest::newRow("ctrl+i") << "USER" << int(Qt::Key_I) << ctrl << "/app/notifications";
    QTest::newRow("ctrl+k") << "USER" << int(Qt::Key_K) << ctrl << "palette";
    QTest::newRow("shift+slash") << "USER" << int(Qt::Key_Slash) << shift << "help";
    // Many keyboard layouts report Shift and the slash key as a question mark, so both key codes
    // have to open the help.
    QTest::newRow("shift+question") << "USER" << int(Qt::Key_Question) << shift << "help";
    QTest::newRow("plain slash") << "USER" << int(Qt::Key_Slash) << 0 << "";
    QTest::newRow("plain n") << "USER" << int(Qt::Key_N) << 0 << "";
    QTest::newRow("ctrl+shift+n") << "USER" << int(Qt::Key_N) << (ctrl | shift) << "";
    QTest::newRow("ctrl+alt+n") << "USER" << int(Qt::Key_N) << (ctrl | int(Qt::AltModifier)) << "";
    QTest::newRow("keypad flag ignored") << "USER" << int(Qt::Key_N)
                                         << (ctrl | int(Qt::KeypadModifier)) << "/app/book";
    QTest::newRow("signed out ctrl+n") << "" << int(Qt::Key_N) << ctrl << "";
    QTest::newRow("signed out ctrl+k") << "" << int(Qt::Key_K) << ctrl << "";
}

void TestCommands::keyPressResolution()
{
    QFETCH(QString, roleKey);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    const auto v = resolveShortcut(linksFor(roleKey), key, Qt::KeyboardModifiers(modifiers));
    // Stays empty when nothing resolves, which is how the rows expecting "" pass.
    QString got;
    if (v) {
        switch (v->shortcutAction) {
        case ShortcutAction::OpenPalette:
            got = QStringLiteral("palette");
            break;
        case ShortcutAction::OpenHelp:
            got = QStringLiteral("help");
            break;
        case ShortcutAction::NavigateTo:
            got = v->routeKey;
            break;
        }
    }
    QCOMPARE(got, expected);
}

// Commands without a shortcut are left out: USER sees My Area and My watch in the table, but
// neither is listed here. The palette line comes first, and the lines for closing a panel and for
// this list come last.
void TestCommands::helpListOrder_data()
{
    QTest::addColumn<QString>("roleKey");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("USER") << "USER" << "en"
                          << QStringList{"Command palette=Ctrl+K", "Book=Ctrl+N",
                                         "My Bookings=Ctrl+B", "Notifications=Ctrl+I",
                                         "Support=Ctrl+J", "Close panel=Esc", "This list=?"};
    QTest::newRow("ADMIN") << "ADMIN" << "en"
                           << QStringList{"Command palette=Ctrl+K", "Book=Ctrl+N",
                                          "My Bookings=Ctrl+B", "Notifications=Ctrl+I",
                                          "Pending=Ctrl+P", "Dashboard=Ctrl+D", "Support=Ctrl+J",
                                          "Close panel=Esc", "This list=?"};
    QTest::newRow("USER in Portuguese")
        << "USER" << "pt"
        << QStringList{"Paleta de comandos=Ctrl+K", "Agendar=Ctrl+N",
                       "Meus agendamentos=Ctrl+B", "Notificações=Ctrl+I", "Suporte=Ctrl+J",
                       "Fechar painel=Esc", "Esta lista=?"};
}

void TestCommands::helpListOrder()
{
    QFETCH(QString, roleKey);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    // Help labels come out translated, so the language has to be set before helpLines builds them.
    L10n::setLanguage(language);
    QStringList got;
    for (const HelpLine &l : helpLines(visibleCommandsFor(roleKey)))
        got << l.label + QLatin1Char('=') + l.keyCode;
    QCOMPARE(got, expected);
}

// Runs on a QCoreApplication, so nothing called from these tests may create a widget.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"

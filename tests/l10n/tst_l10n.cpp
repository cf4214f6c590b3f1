#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "l10n/letter_spacing.h"
#include "models/user.h"
#include "services/booking/occupancy.h"
#include "support/test_support.h"
#include "widgets/shell/role_menu.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

class TestL10n : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { L10n::setLanguage(QStringLiteral("en")); }

    void trArgs_data();
    void trArgs();
    void unknownLanguageFallsBackToEnglish();
    void missingSourceShowsEnglish();
    void textInContext_data();
    void textInContext();
    void intlLocale_data();
    void intlLocale();
    void pluralForms_data();
    void pluralForms();
    void lettersOfJoiningScriptsAreNotSpaced_data();
    void lettersOfJoiningScriptsAreNotSpaced();
    void everySourceStringIsTranslated();
    void eachSourceStringHasOneEntry();
    void languageRecordsAgreeWithTheTables();
    void literalReader_data();
    void literalReader();
    void everyEntryIsUsed();
};

namespace {

// The text of a literal's escape at `i` (just after the backslash); moves `i` past it.
QString readEscape(const QString &text, qsizetype &i)
{
    const QChar c = text.at(i++);
    const auto hex = [&](qsizetype maxDigits) {
        static const QString digits = QStringLiteral("0123456789abcdefABCDEF");
        qsizetype n = 0;
        while (n < maxDigits && i + n < text.size() && digits.contains(text.at(i + n)))
            ++n;
        const char32_t code = char32_t(text.mid(i, n).toUInt(nullptr, 16));
        i += n;
        return QString::fromUcs4(&code, 1);
    };
    switch (c.toLatin1()) {
    case 'n': return QStringLiteral("\n");
    case 't': return QStringLiteral("\t");
    case 'r': return QStringLiteral("\r");
    case 'x': return hex(8);
    case 'u': return hex(4);
    case 'U': return hex(8);
    default: return QString(c);   // \\, \", \' and the like stand for themselves
    }
}

// Every string literal of a C++ source, adjacent literals joined as the compiler joins
// them and escapes read; comments, character literals and digit separators are passed
// over, so a text quoted in a comment is not taken for one the code uses.
QStringList stringLiterals(const QString &text)
{
    QStringList out;
    bool joinNext = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (text.mid(i, 2) == u"//") {
            i = text.indexOf(u'\n', i);
            if (i < 0)
                break;
            continue;
        }
        if (text.mid(i, 2) == u"/*") {
            i = text.indexOf(u"*/", i + 2);
            if (i < 0)
                break;
            i += 2;
            continue;
        }
        if (c == u'\'') {
            if (i > 0 && text.at(i - 1).isDigit()) {   // 10'000
                ++i;
                continue;
            }
            for (++i; i < n && text.at(i) != u'\''; ++i)
                if (text.at(i) == u'\\')
                    ++i;
            ++i;
            joinNext = false;
            continue;
        }
        if (c != u'"') {
            if (!c.isSpace() && !(c.isLetterOrNumber() && i + 1 < n && (text.at(i + 1) == u'"' || text.at(i + 1) == u'R')))
                joinNext = false;
            ++i;
            continue;
        }
        QString literal;
        if (i > 0 && text.at(i - 1) == u'R') {
            const qsizetype open = text.indexOf(u'(', i);
            const QString end = u')' + text.mid(i + 1, open - i - 1) + u'"';
            const qsizetype close = text.indexOf(end, open);
            literal = text.mid(open + 1, close - open - 1);
            i = close + end.size();
        } else {
            for (++i; i < n && text.at(i) != u'"';) {
                if (text.at(i) == u'\\') {
                    ++i;
                    literal += readEscape(text, i);
                } else {
                    literal += text.at(i++);
                }
            }
            ++i;
        }
        if (joinNext)
            out.last() += literal;
        else
            out << literal;
        joinNext = true;
    }
    return out;
}

// The app's sources, as text.
QStringList appSources()
{
    QStringList texts;
    for (const char *folder : {"app", "host"}) {
        QDirIterator it(testsupport::sourceDir() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                texts << QString::fromUtf8(f.readAll());
        }
    }
    return texts;
}

// Entries whose source text the app puts together at run time, so that no one literal
// holds it. Each is derived from the names the app builds it from, never typed here.
QSet<QString> builtAtRunTime()
{
    QSet<QString> keys;
    // The blocking preview names a busy day's roles in their order, joined by " + "
    // ("Setup + Teardown").
    const PapelDoDia dayRoles[] = {PapelDoDia::montagem, PapelDoDia::evento, PapelDoDia::desmontagem};
    for (int chosen = 1; chosen < (1 << std::size(dayRoles)); ++chosen) {
        QStringList parts;
        for (std::size_t r = 0; r < std::size(dayRoles); ++r)
            if (chosen & (1 << r))
                parts << QString::fromLatin1(rotuloDoPapel(dayRoles[r]));
        keys.insert(parts.join(QStringLiteral(" + ")));
    }
    // The profile prints a role's wire name with only its first letter upper-case.
    for (std::size_t r = 0; r < json::WireNames<UserRole>::names.size(); ++r)
        keys.insert(RoleMenu::_capitalizeRole(UserRole(r)));
    return keys;
}

} // namespace

void TestL10n::trArgs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two args") << "%s of %s" << QVariantList{3, 10} << "3 of 10";
    QTest::newRow("missing arg keeps placeholder") << "%s of %s" << QVariantList{3} << "3 of %s";
    QTest::newRow("extra args ignored") << "%s" << QVariantList{1, 2} << "1";
    QTest::newRow("lone percent kept") << "%s% used" << QVariantList{50} << "50% used";
    QTest::newRow("double percent") << "%s%% of %s came" << QVariantList{40, 8} << "40% of 8 came";
    QTest::newRow("null arg is empty") << "[%s]" << QVariantList{QVariant()} << "[]";
    QTest::newRow("arg holding placeholder stays")
        << "%s and %s" << QVariantList{QStringLiteral("%s"), QStringLiteral("b")} << "%s and b";
    QTest::newRow("arg holding double percent stays")
        << "%s!" << QVariantList{QStringLiteral("100%%")} << "100%%!";
    QTest::newRow("trailing percent") << "50%" << QVariantList{} << "50%";
    // A name ending in its own full stop closes the sentence once.
    QTest::newRow("stop of the value ends the sentence")
        << "You have an unfinished request for %s. Your answers were kept."
        << QVariantList{QStringLiteral("Ribeirão Têxtil S.A.")}
        << "You have an unfinished request for Ribeirão Têxtil S.A. Your answers were kept.";
    QTest::newRow("stop of the value at the end") << "We saved %s." << QVariantList{QStringLiteral("Acme Ltd.")}
                                                  << "We saved Acme Ltd.";
    QTest::newRow("value without a stop keeps the text's") << "We saved %s." << QVariantList{QStringLiteral("Acme")}
                                                           << "We saved Acme.";
    QTest::newRow("stop inside the value") << "%s." << QVariantList{QStringLiteral("v1.2")} << "v1.2.";
    QTest::newRow("the text's ellipsis stays") << "Saving %s..." << QVariantList{QStringLiteral("S.A.")}
                                               << "Saving S.A....";
}

void TestL10n::trArgs()
{
    QFETCH(QString, source);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    QCOMPARE(L10n::trArgs(source, args), expected);
}

void TestL10n::unknownLanguageFallsBackToEnglish()
{
    L10n::setLanguage(QStringLiteral("de"));
    QCOMPARE(L10n::language(), QStringLiteral("en"));
    L10n::setLanguage(QStringLiteral("ta"));
    QCOMPARE(L10n::language(), QStringLiteral("ta"));
}

void TestL10n::missingSourceShowsEnglish()
{
    L10n::setLanguage(QStringLiteral("fr"));
    QCOMPARE(L10n::tr(QStringLiteral("No such source string anywhere")),
             QStringLiteral("No such source string anywhere"));
}

// The menu's "Pending" names a list, a card's "Pending" a state; a context without an
// entry of its own reads like the plain text.
void TestL10n::textInContext_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pt state") << "pt" << QString() << "Pendente";
    QTest::newRow("pt menu") << "pt" << "menu" << "Pendentes";
    QTest::newRow("pt other context") << "pt" << "card" << "Pendente";
    QTest::newRow("en menu") << "en" << "menu" << "Pending";
}

void TestL10n::textInContext()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    L10n::setLanguage(language);
    const QString shown = context.isEmpty() ? L10n::tr(QStringLiteral("Pending"))
                                            : L10n::trIn(context, QStringLiteral("Pending"));
    QTEST(shown, "expected");
}

void TestL10n::intlLocale_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    QTest::newRow("en") << "en" << "en_US";
    QTest::newRow("pt") << "pt" << "pt_BR";
    QTest::newRow("fr") << "fr" << "fr";
    QTest::newRow("ta") << "ta" << "ta";
    QTest::newRow("ml") << "ml" << "ml";
}

void TestL10n::intlLocale()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    L10n::setLanguage(language);
    QCOMPARE(L10n::intlLocale(), locale);
}

// Portuguese and French count 0 and 1 as one; English, Tamil and Malayalam only 1.
void TestL10n::pluralForms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en 0") << "en" << 0 << "0 badges";
    QTest::newRow("en 1") << "en" << 1 << "1 badge";
    QTest::newRow("en 2") << "en" << 2 << "2 badges";
    QTest::newRow("pt 0") << "pt" << 0 << "0 crachá";
    QTest::newRow("pt 1") << "pt" << 1 << "1 crachá";
    QTest::newRow("pt 2") << "pt" << 2 << "2 crachás";
    QTest::newRow("fr 0") << "fr" << 0 << "0 validation est faite.";
    QTest::newRow("fr 1") << "fr" << 1 << "1 validation est faite.";
    QTest::newRow("fr 3") << "fr" << 3 << "Les 3 validations sont faites.";
    QTest::newRow("ta 1") << "ta" << 1 << "1 அடையாள அட்டை";
    QTest::newRow("ta 5") << "ta" << 5 << "5 அடையாள அட்டைகள்";
    QTest::newRow("ml 0") << "ml" << 0 << "0 ബാഡ്ജുകൾ";
    QTest::newRow("ml 1") << "ml" << 1 << "1 ബാഡ്ജ്";
    QTest::newRow("en 1 sign-off") << "en" << 1 << "1 sign-off is in.";
    QTest::newRow("en 3 sign-offs") << "en" << 3 << "All 3 sign-offs are in.";
}

void TestL10n::pluralForms()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    L10n::setLanguage(language);
    L10n::applyDateLocale();
    const bool signOff = QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("sign-off"))
                         || language == QLatin1String("fr");
    const QString shown = signOff
        ? Plural::tr(count, ORV_TR_NOOP("%s sign-off is in."), ORV_TR_NOOP("All %s sign-offs are in."))
        : Plural::tr(count, ORV_TR_NOOP("%s badge"), ORV_TR_NOOP("%s badges"));
    L10n::setLanguage(QStringLiteral("en"));
    L10n::applyDateLocale();
    QTEST(shown, "expected");
}

// Spaced captions keep their spacing in Latin text and drop it where letters join.
void TestL10n::lettersOfJoiningScriptsAreNotSpaced_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("spacing");
    QTest::newRow("latin") << QStringLiteral("WELCOME BACK") << 2.0;
    QTest::newRow("french") << QStringLiteral("ACCÈS AUTORISÉ") << 2.0;
    QTest::newRow("tamil") << QStringLiteral("மீண்டும் வருக") << 0.0;
    QTest::newRow("malayalam") << QStringLiteral("വീണ്ടും സ്വാഗതം") << 0.0;
    QTest::newRow("mixed") << QStringLiteral("Orvela சாவோ") << 0.0;
}

void TestL10n::lettersOfJoiningScriptsAreNotSpaced()
{
    QFETCH(QString, text);
    QTEST(LetterSpacing::forText(text, 2.0), "spacing");
}

// A lookup of one of two literals: L10n::tr(tab == 0 ? QStringLiteral("a") : QStringLiteral("b")).
static const char kOneOfTwoLiterals[] =
    "L10n::(?:tr|trArgs|get)\\(\\s*[^\"();?]*\\?\\s*QStringLiteral\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)"
    "\\s*:\\s*QStringLiteral\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)";

// Collects every literal handed to the lookup in the app's code and checks that each
// table language has it, with the same placeholders in the same order.
void TestL10n::everySourceStringIsTranslated()
{
    static const QRegularExpression call(
        QStringLiteral(R"re((?:L10n::(?:tr|trArgs|get)|ORV_TR_NOOP)\(\s*(?:QStringLiteral\(\s*)?"((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression choice(QString::fromLatin1(kOneOfTwoLiterals));
    static const QRegularExpression placeholder(QStringLiteral("%s|%%"));

    QSet<QString> used;
    for (const char *folder : {"app", "host"}) {
        QDirIterator it(testsupport::sourceDir() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            auto m = call.globalMatch(text);
            while (m.hasNext()) {
                QString s = m.next().captured(1);
                s.replace(QLatin1String("\\\""), QLatin1String("\""));
                s.replace(QLatin1String("\\n"), QLatin1String("\n"));
                s.replace(QLatin1String("\\\\"), QLatin1String("\\"));
                used.insert(s);
            }
            auto c = choice.globalMatch(text);
            while (c.hasNext()) {
                const auto found = c.next();
                used.insert(found.captured(1));
                used.insert(found.captured(2));
            }
        }
    }

    auto shape = [](const QString &s) {
        QStringList marks;
        auto m = placeholder.globalMatch(s);
        while (m.hasNext())
            marks << m.next().captured(0);
        return marks;
    };

    QStringList problems;
    for (const QString &source : std::as_const(used)) {
        for (const QString &lang : L10n::tableLanguages()) {
            if (!L10n::hasTranslation(lang, source))
                problems << QStringLiteral("%1 lacks \"%2\"").arg(lang, source);
            else if (shape(L10n::translation(lang, source)) != shape(source))
                problems << QStringLiteral("%1 placeholders differ in \"%2\"").arg(lang, source);
        }
    }
    problems.sort();
    if (!problems.isEmpty())
        qWarning().noquote() << problems.join(QLatin1Char('\n'));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems").arg(problems.size())));
}

// The tables are merged at start, the later file winning: a string entered in two
// files would show whichever translation happens to sort last, so each has one home.
void TestL10n::eachSourceStringHasOneEntry()
{
    QHash<QString, QString> home;
    QStringList problems;
    const QDir dir(QStringLiteral(":/l10n"));
    const auto files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = table.begin(); it != table.end(); ++it) {
            const auto known = home.constFind(it.key());
            if (known != home.constEnd())
                problems << QStringLiteral("\"%1\" is in %2 and %3").arg(it.key(), *known, name);
            else
                home.insert(it.key(), name);
        }
    }
    if (!problems.isEmpty())
        qWarning().noquote() << problems.join(QLatin1Char('\n'));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 strings entered twice").arg(problems.size())));
}

// A language is its record and its column in the tables: a column without a record is
// never shown, a record without its column shows English, and a record must say as much
// as English's does (a missing date order would leave a date in English order).
void TestL10n::languageRecordsAgreeWithTheTables()
{
    const QList<L10n::Language> languages = L10n::supportedLanguages();
    QCOMPARE(languages.first().code, L10n::sourceLanguage().code);
    QStringList tableColumns;
    for (const L10n::Language &l : languages.mid(1))
        tableColumns << l.code;
    QCOMPARE(L10n::tableLanguages(), tableColumns);
    tableColumns.sort();

    QStringList problems;
    QSet<QString> codes;
    for (const L10n::Language &l : languages) {
        if (codes.contains(l.code))
            problems << l.code + QStringLiteral(" has two records");
        codes.insert(l.code);
        if (l.name.isEmpty() || l.releaseNoteTags.isEmpty())
            problems << l.code + QStringLiteral(" lacks its name or its release-note tags");
        if (QLocale::languageToCode(QLocale(l.locale).language(), QLocale::ISO639Part1) != l.code)
            problems << l.code + QStringLiteral(" has the locale of another language: ") + l.locale;
        if (l.dateOrders.size() != L10n::sourceLanguage().dateOrders.size())
            problems << l.code + QStringLiteral(" has %1 date orders").arg(l.dateOrders.size());
    }

    const QDir dir(QStringLiteral(":/l10n"));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = table.begin(); it != table.end(); ++it) {
            QStringList columns = it.value().toObject().keys();
            columns.sort();
            if (columns != tableColumns)
                problems << QStringLiteral("\"%1\" in %2 has %3").arg(it.key(), name, columns.join(u','));
        }
    }
    if (!problems.isEmpty())
        qWarning().noquote() << problems.join(QLatin1Char('\n'));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems").arg(problems.size())));
}

// The reader the check below relies on: what it must join, read and pass over.
void TestL10n::literalReader_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("literals");
    QTest::newRow("looked up") << "L10n::tr(QStringLiteral(\"Save\"));" << QStringList{"Save"};
    QTest::newRow("joined across lines") << "QStringLiteral(\"Declare what \"\n    \"you need\")"
                                         << QStringList{"Declare what you need"};
    QTest::newRow("apart when code stands between") << "f(\"a\", \"b\")" << QStringList{"a", "b"};
    QTest::newRow("escapes") << R"(u"say \"hi\" \u2014 now\n")" << QStringList{"say \"hi\" \u2014 now\n"};
    QTest::newRow("comment") << "// \"Not code\"\nx = \"Code\"; /* \"Nor this\" */" << QStringList{"Code"};
    QTest::newRow("quote as a character") << "c == '\"' ? \"yes\" : \"no\"" << QStringList{"yes", "no"};
    QTest::newRow("digit separator") << "n = 10'000; s = \"it's\"; t = 'x';" << QStringList{"it's"};
    QTest::newRow("raw") << "R\"css(a { color: \"red\" })css\"" << QStringList{"a { color: \"red\" }"};
}

void TestL10n::literalReader()
{
    QFETCH(QString, source);
    QFETCH(QStringList, literals);
    QCOMPARE(stringLiterals(source), literals);
}

// An entry no code reaches is a text that costs four translations and misleads whoever
// looks for where it is shown. Each entry's source text must be a literal of the app, a
// "<context>: <text>" entry whose context a lookup names and whose text is a literal, or
// one of the few texts the app builds at run time.
void TestL10n::everyEntryIsUsed()
{
    static const QRegularExpression inContext(
        QStringLiteral(R"re(L10n::trIn\(\s*(?:QStringLiteral\(\s*)?"((?:[^"\\]|\\.)*)")re"));
    QSet<QString> literals;
    QSet<QString> contexts;
    for (const QString &text : appSources()) {
        for (const QString &l : stringLiterals(text))
            literals.insert(l);
        for (auto m = inContext.globalMatch(text); m.hasNext();)
            contexts.insert(m.next().captured(1));
    }
    const QSet<QString> runTime = builtAtRunTime();
    QStringList unused;
    for (const QString &source : L10n::sourceStrings()) {
        if (literals.contains(source) || runTime.contains(source))
            continue;
        const qsizetype colon = source.indexOf(QStringLiteral(": "));
        if (colon > 0 && contexts.contains(source.left(colon)) && literals.contains(source.mid(colon + 2)))
            continue;
        unused << source;
    }
    unused.sort();
    if (!unused.isEmpty())
        qWarning().noquote() << unused.join(QLatin1Char('\n'));
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("%1 entries no code uses").arg(unused.size())));
}

QTEST_GUILESS_MAIN(TestL10n)
#include "tst_l10n.moc"

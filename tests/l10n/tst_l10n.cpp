#include "l10n/l10n.h"
#include "support/test_support.h"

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
    void everySourceStringIsTranslated();
    void eachSourceStringHasOneEntry();
};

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

// Collects every literal handed to the lookup in the app's code and checks that each
// of the four languages has it, with the same placeholders in the same order.
void TestL10n::everySourceStringIsTranslated()
{
    static const QRegularExpression call(
        QStringLiteral(R"re((?:L10n::(?:tr|trArgs|get)|ORV_TR_NOOP)\(\s*(?:QStringLiteral\(\s*)?"((?:[^"\\]|\\.)*)")re"));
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

QTEST_GUILESS_MAIN(TestL10n)
#include "tst_l10n.moc"

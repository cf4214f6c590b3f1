/*
 * Checks how CLDR date patterns become Qt patterns and then text in the app's current language.
 * The tests with a _data partner run once per row, fetching columns by name. Most tests first set
 * the language through L10n and then call DateFormat, so they share that process-wide state and
 * cleanup has to put it back. The last test looks at Qt's default locale instead, which follows
 * only after setLanguage and then applyDateLocale.
 */
#include "l10n/date_format.h"
#include "l10n/date_order.h"
#include "l10n/l10n.h"

#include <QtTest>

class TestDateFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and after each data row, also when one fails, so
    // a row that switched to pt or ta cannot colour the next.
    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
    }

    void toQtPattern_data();
    void toQtPattern();
    void format_data();
    void format();
    void localisedOrder_data();
    void localisedOrder();
    void machineFormatIgnoresLanguage();
    void defaultLocaleFollowsLanguage();
};

void TestDateFormat::toQtPattern_data()
{
    QTest::addColumn<QString>("cldr");
    QTest::addColumn<QString>("qt");
    QTest::newRow("short weekday") << "EEE d MMM" << "ddd d MMM";
    QTest::newRow("iso date") << "yyyy-MM-dd" << "yyyy-MM-dd";
    QTest::newRow("long weekday") << "EEEE" << "dddd";
    QTest::newRow("month and year") << "MMMM yyyy" << "MMMM yyyy";
    QTest::newRow("one y is the full year") << "d/M/y" << "d/M/yyyy";
    QTest::newRow("two y") << "dd/MM/yy" << "dd/MM/yy";
    QTest::newRow("time") << "HH:mm:ss" << "HH:mm:ss";
    QTest::newRow("am pm") << "h:mm a" << "h:mm AP";
    // The closing quote waits for the next pattern letter, so the space after 'de' ends up inside
    // the quotes; the printed text is the same.
    QTest::newRow("quoted literal") << "d 'de' MMMM" << "d 'de 'MMMM";
    QTest::newRow("escaped quote") << "HH'h''s'" << "HH'h''s'";
    QTest::newRow("lone doubled quote") << "d''M" << "d''M";
    QTest::newRow("stand-alone month") << "LLLL" << "MMMM";
    QTest::newRow("milliseconds") << "ss.SSS" << "ss.zzz";
}

void TestDateFormat::toQtPattern()
{
    QFETCH(QString, cldr);
    QFETCH(QString, qt);
    QCOMPARE(DateFormat::toQtPattern(cldr), qt);
}

void TestDateFormat::format_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("cldr");
    QTest::addColumn<QString>("expected");

    // Single-digit day, month, hour, minute and second make padding visible, and 45 ms serves the
    // fractions row.
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 7, 3, 45), Qt::UTC);
    const QDateTime evening(QDate(2024, 3, 5), QTime(21, 5), Qt::UTC);
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 30), Qt::UTC);

    QTest::newRow("en weekday") << "en" << morning << "EEE d MMM" << "Tue 5 Mar";
    QTest::newRow("en long weekday") << "en" << morning << "EEEE" << "Tuesday";
    QTest::newRow("en month year") << "en" << morning << "MMMM yyyy" << "March 2024";
    QTest::newRow("en day month") << "en" << morning << "d MMMM" << "5 March";
    QTest::newRow("en 24h") << "en" << morning << "HH:mm" << "09:07";
    QTest::newRow("en 12h with marker") << "en" << evening << "h:mm a" << "9:05 PM";
    // Qt reads hh as a 24-hour field when the pattern has no AP, which would give 21:05 here;
    // CLDR's hh is 12-hour regardless.
    QTest::newRow("12h without marker stays 12h") << "en" << evening << "hh:mm" << "09:05";
    QTest::newRow("12h at midnight") << "en" << midnight << "h:mm a" << "12:30 AM";
    QTest::newRow("quoted words") << "en" << morning << "'Week of' d" << "Week of 5";
    QTest::newRow("quote inside quotes") << "en" << morning << "d 'o''clock'" << "5 o'clock";
    QTest::newRow("quote between letters") << "en" << morning << "HH'h''s'" << "09h's";
    QTest::newRow("quote between fields") << "en" << morning << "d''M" << "5'3";
    // 45 ms is the fraction .045, and two digits keep its first two, 04.
    QTest::newRow("fractions") << "en" << morning << "ss.SS" << "03.04";
    // 2024 is a leap year: 31 + 29 + 5 = 65.
    QTest::newRow("day of year") << "en" << morning << "D" << "65";
    QTest::newRow("pt month") << "pt" << morning << "MMMM" << "março";
    QTest::newRow("pt long weekday") << "pt" << morning << "EEEE" << "terça-feira";
    QTest::newRow("pt stand-alone month")
        << "pt" << morning << "LLLL 'de' yyyy" << "março de 2024";
    QTest::newRow("fr day month") << "fr" << morning << "d MMMM" << "5 mars";
    QTest::newRow("fr weekday") << "fr" << morning << "EEEE" << "mardi";
}

void TestDateFormat::format()
{
    QFETCH(QString, language);
    QFETCH(QDateTime, when);
    QFETCH(QString, cldr);
    QFETCH(QString, expected);
    // applyDateLocale is not called here, so the pt and fr names must come out right without it.
    L10n::setLanguage(language);
    QCOMPARE(DateFormat::format(when, cldr), expected);
    // A date has no time fields, so the QDate overload is compared only for patterns without H, h
    // or s. The raw pattern is searched, so one of these letters inside quotes skips the check
    // too.
    if (!cldr.contains(QLatin1Char('H')) && !cldr.contains(QLatin1Char('h'))
        && !cldr.contains(QLatin1Char('s')))
        QCOMPARE(DateFormat::format(when.date(), cldr), expected);
}

// Dates written in English order come out in each language's own order.
void TestDateFormat::localisedOrder_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cldr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en long") << "en" << "EEEE, MMMM d, yyyy" << "Tuesday, March 5, 2024";
    QTest::newRow("fr long") << "fr" << "EEEE, MMMM d, yyyy" << "mardi 5 mars 2024";
    QTest::newRow("pt long") << "pt" << "EEEE, MMMM d, yyyy" << "terça-feira, 5 de março de 2024";
    QTest::newRow("fr medium with time") << "fr" << "MMM d, yyyy - HH:mm" << "5 mars 2024 - 09:07";
    QTest::newRow("fr short") << "fr" << "MMM d" << "5 mars";
    // The month name comes from Qt's own locale data, so the row pins the order and the comma, not
    // the spelling.
    QTest::newRow("ta medium") << "ta" << "MMM d, yyyy"
                               << "5 " + QLocale(QStringLiteral("ta")).monthName(3, QLocale::ShortFormat) + ", 2024";
    // A pattern that is not one of the known English orders keeps its own order, even in French.
    QTest::newRow("other pattern unchanged") << "fr" << "d/M" << "5/3";
}

void TestDateFormat::localisedOrder()
{
    QFETCH(QString, language);
    QFETCH(QString, cldr);
    L10n::setLanguage(language);
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC);
    QTEST(DateFormat::formatLocalised(when, cldr), "expected");
}

void TestDateFormat::machineFormatIgnoresLanguage()
{
    L10n::setLanguage(QStringLiteral("pt"));
    const QDate d(2024, 3, 5);
    QCOMPARE(DateFormat::formatMachine(d, QStringLiteral("EEE, d MMM yyyy")),
             QStringLiteral("Tue, 5 Mar 2024"));
    QCOMPARE(DateFormat::format(d, QStringLiteral("EEE")).isEmpty(), false);
    // Shows that Portuguese is really in force, so the English result above is not just the
    // language in use.
    QVERIFY(DateFormat::format(d, QStringLiteral("MMM")) != QStringLiteral("Mar"));
}

// Code that formats through QLocale() without naming a locale follows the language.
void TestDateFormat::defaultLocaleFollowsLanguage()
{
    L10n::setLanguage(QStringLiteral("pt"));
    L10n::applyDateLocale();
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    QCOMPARE(QLocale().toString(QDate(2024, 3, 5), QStringLiteral("MMMM")),
             QStringLiteral("março"));

    // A second switch shows that the default locale is replaced each time, not set once. Only the
    // language is compared, since Qt fills in a territory by itself.
    L10n::setLanguage(QStringLiteral("ta"));
    L10n::applyDateLocale();
    QCOMPARE(QLocale().language(), QLocale::Tamil);
}

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_date_format.moc"

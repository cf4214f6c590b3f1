/*
 * Pins down the booking rules with Qt Test: business-day arithmetic, morning and afternoon
 * occupancy, set-up and tear-down days, time windows and the lookup of verticals. Most tests come
 * in pairs, where a _data function fills a table and its partner runs once per row, fetching the
 * columns by name. The rules are free functions and value types called directly, so the tests
 * share no state and need no order among themselves. Many expected dates depend on the weekdays of
 * March 2025.
 */
#include "services/booking/booking_rules.h"
#include "services/booking/occupancy.h"
#include "services/booking/time_window.h"
#include "services/booking/verticals.h"

#include <QtTest>

namespace {

// 2025-03-10 is a Monday.
QDate day(int d, int m = 3)
{
    // The month defaults to March, where 7 and 14 are Fridays, 15 a Saturday and 17 a Monday.
    // Changing the year or default month would shift the weekdays that the rows below rely on.
    return QDate(2025, m, d);
}

} // namespace

// Qt Test finds the private slots through the meta-object and matches each test to its table by
// the _data suffix, so the two names must be changed together.
class TestBookingRules : public QObject
{
    Q_OBJECT

private slots:
    void firstBookableDate_data();
    void firstBookableDate();
    void addBusinessDaysIgnoresTimeOfDay();
    void periodosDe_data();
    void periodosDe();
    void timeParts_data();
    void timeParts();
    void diasOcupados_data();
    void diasOcupados();
    void busyDaysCountsRepeatedDayOnce();
    void janelaDeHorario_data();
    void janelaDeHorario();
    void windowWithStartKeepsEnd();
    void verticalDe_data();
    void verticalDe();
};

void TestBookingRules::firstBookableDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::newRow("Monday gives Wednesday") << day(10) << day(12);
    QTest::newRow("Tuesday gives Thursday") << day(11) << day(13);
    QTest::newRow("Wednesday gives Friday") << day(12) << day(14);
    QTest::newRow("Thursday gives next Monday") << day(13) << day(17);
    QTest::newRow("Friday gives next Tuesday") << day(14) << day(18);
    // From a weekend, counting starts on the next weekday: Saturday 15 goes to Monday 17 as day
    // one and Tuesday 18 as day two. Friday and Sunday therefore give the same date.
    QTest::newRow("Saturday gives next Tuesday") << day(15) << day(18);
    QTest::newRow("Sunday gives next Tuesday") << day(16) << day(18);
    QTest::newRow("across a month end") << QDate(2025, 2, 27) << QDate(2025, 3, 3);
    // Only weekends are skipped, not public holidays: from Wednesday 31 December, 1 January counts
    // as day one and Friday the 2nd is the result.
    QTest::newRow("across a year end") << QDate(2025, 12, 31) << QDate(2026, 1, 2);
}

void TestBookingRules::firstBookableDate()
{
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QCOMPARE(BookingRules::firstBookableDate(today), first);
    // With its count left out, addBusinessDays must agree with firstBookableDate, so a change to
    // that default shows up here.
    QCOMPARE(BookingRules::addBusinessDays(today), first);
}

void TestBookingRules::addBusinessDaysIgnoresTimeOfDay()
{
    // A Monday at 23:59 still counts from Monday, and the result is at local midnight.
    const QDateTime late(day(10), QTime(23, 59), Qt::LocalTime);
    const QDateTime result = BookingRules::addBusinessDays(late);
    QCOMPARE(result.date(), day(12));
    QCOMPARE(result.time(), QTime(0, 0));
    // One minute past midnight on a Thursday checks the other end of the day, together with the
    // jump over the weekend.
    QCOMPARE(BookingRules::addBusinessDays(QDateTime(day(13), QTime(0, 1))).date(), day(17));
}

void TestBookingRules::periodosDe_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("morning");
    QTest::addColumn<bool>("afternoon");
    // Neither of these values claims the whole day, so in the rows that use both, the start hour
    // and the length alone decide the result.
    const QString e = QStringLiteral("ENGAGEMENT"), v = QStringLiteral("ORVELA_VISIT");
    QTest::newRow("09:00 2h morning") << "09:00" << 2 << e << v << true << false;
    QTest::newRow("11:00 3h both") << "11:00" << 3 << e << v << true << true;
    // The end hour is exclusive: 12:00 for one hour stops at 13 and leaves the afternoon free,
    // while two hours reach 14 and take both halves.
    QTest::newRow("12:00 1h morning") << "12:00" << 1 << e << v << true << false;
    QTest::newRow("12:00 2h both") << "12:00" << 2 << e << v << true << true;
    QTest::newRow("13:00 2h afternoon") << "13:00" << 2 << e << v << false << true;
    QTest::newRow("08:00 1h neither") << "08:00" << 1 << e << v << false << false;
    // Only the hour of the start is used, so 08:30 for two hours is treated as 8 to 10 and touches
    // the morning.
    QTest::newRow("08:30 2h morning, minutes ignored") << "08:30" << 2 << e << v << true << false;
    // A start at 17 is already past the afternoon, and running to hour 25 must not wrap round into
    // the next morning.
    QTest::newRow("17:00 8h neither") << "17:00" << 8 << e << v << false << false;
    QTest::newRow("no hour counts as 0") << "xx:30" << 8 << e << v << false << false;
    // In the last three rows the kind or the type takes both halves whatever the hours; 18:00 for
    // one hour would otherwise take neither.
    QTest::newRow("event whole day") << "18:00" << 1 << "EVENT" << v << true << true;
    QTest::newRow("Innovation Exchange whole day") << "07:00" << 1 << e << "INNOVATION_EXCHANGE" << true << true;
    QTest::newRow("Hackathon whole day") << "17:00" << 1 << e << "HACKATHON" << true << true;
}

void TestBookingRules::periodosDe()
{
    QFETCH(QString, start);
    QFETCH(int, hours);
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(bool, morning);
    QFETCH(bool, afternoon);
    // The enum counts from zero for one hour, hence hours - 1. The leading :: is needed because
    // the slot of the same name hides the free function inside the class.
    const PeriodosOcupados p = ::periodosDe(start, static_cast<VisitDuration>(hours - 1), kind, type);
    QCOMPARE(p.manha, morning);
    QCOMPARE(p.tarde, afternoon);
}

void TestBookingRules::timeParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::newRow("09:30") << "09:30" << 9 << 30;
    QTest::newRow("hour only") << "14" << 14 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("letters") << "ab:cd" << 0 << 0;
    // Numbers come back as written, so a caller that needs a real clock time has to check the
    // range itself.
    QTest::newRow("no range check") << "25:75" << 25 << 75;
}

void TestBookingRules::timeParts()
{
    QFETCH(QString, text);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QCOMPARE(hourOf(text), hour);
    QCOMPARE(minuteOf(text), minute);
}

using Roles = QList<QPair<QDate, QList<PapelDoDia>>>;
// QVariant needs this to carry the type through a test table. The alias is required too, since the
// commas in the full template type would split the macro's arguments.
Q_DECLARE_METATYPE(Roles)

void TestBookingRules::diasOcupados_data()
{
    QTest::addColumn<QList<QDate>>("dates");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Roles>("expected");
    using P = PapelDoDia;
    const QString ie = QStringLiteral("INNOVATION_EXCHANGE"), eng = QStringLiteral("ENGAGEMENT");
    // The dates go in out of order and must come back sorted. Set-up for Monday falls on Friday 7,
    // and Tuesday 11 holds two roles, tear-down of Monday's event before set-up for Wednesday's;
    // the list comparison makes that order count.
    QTest::newRow("IE Monday and Wednesday")
        << QList<QDate>{day(12), day(10)} << ie << eng
        << Roles{{day(7), {P::montagem}}, {day(10), {P::evento}}, {day(11), {P::desmontagem, P::montagem}},
                 {day(12), {P::evento}}, {day(13), {P::desmontagem}}};
    // Neighbouring event days get no set-up or tear-down between them: an event day keeps evento
    // as its only role.
    QTest::newRow("IE Monday and Tuesday")
        << QList<QDate>{day(10), day(11)} << ie << eng
        << Roles{{day(7), {P::montagem}}, {day(10), {P::evento}}, {day(11), {P::evento}}, {day(12), {P::desmontagem}}};
    // An event may fall on a weekend, but its tear-down moves to the next weekday, here from
    // Saturday 15 to Monday 17.
    QTest::newRow("Saturday event day with set-up and tear-down")
        << QList<QDate>{day(15)} << QStringLiteral("HACKATHON") << eng
        << Roles{{day(14), {P::montagem}}, {day(15), {P::evento}}, {day(17), {P::desmontagem}}};
    // The kind EVENT overrides the type: the same type with the other kind gets set-up and
    // tear-down days above.
    QTest::newRow("an EVENT yields its days only")
        << QList<QDate>{day(10), day(11)} << ie << QStringLiteral("EVENT")
        << Roles{{day(10), {P::evento}}, {day(11), {P::evento}}};
    QTest::newRow("a visit yields its days only")
        << QList<QDate>{day(10)} << QStringLiteral("ORVELA_VISIT") << eng << Roles{{day(10), {P::evento}}};
    QTest::newRow("nothing gives nothing") << QList<QDate>{} << ie << eng << Roles{};
}

void TestBookingRules::diasOcupados()
{
    QFETCH(QList<QDate>, dates);
    QFETCH(QString, type);
    QFETCH(QString, kind);
    QFETCH(Roles, expected);
    const QList<DiaOcupado> got = ::diasOcupados(dates, type, kind);
    // QCOMPARE leaves the function on a mismatch, which keeps the indexing of expected below
    // within bounds.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].day, expected[i].first);
        QCOMPARE(got[i].papeis, expected[i].second);
        QCOMPARE(got[i].data().timeSpec(), Qt::UTC);
    }
}

void TestBookingRules::busyDaysCountsRepeatedDayOnce()
{
    // The same calendar day at two times of day, one of them written in UTC.
    const QList<QDateTime> dates = {QDateTime(day(10), QTime(9, 0), Qt::UTC), QDateTime(day(10), QTime(18, 30), Qt::UTC)};
    const QList<DiaOcupado> got = ::diasOcupados(dates, QStringLiteral("HACKATHON"), QStringLiteral("ENGAGEMENT"));
    // Friday 7 for set-up, Monday 10 for the event and Tuesday 11 for tear-down; counting the
    // repeated day twice would give a fourth entry.
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[1].day, day(10));
    QCOMPARE(got[1].papeis, QList<PapelDoDia>{PapelDoDia::evento});
    QCOMPARE(dayRoleText(PapelDoDia::desmontagem), QStringLiteral("PapelDoDia.desmontagem"));
}

void TestBookingRules::janelaDeHorario_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("endText");
    QTest::newRow("morning") << QTime(9, 0) << QTime(13, 0) << 240 << true << "09:00" << "13:00";
    QTest::newRow("empty") << QTime(13, 0) << QTime(13, 0) << 0 << false << "13:00" << "13:00";
    // The length is signed, so an end before the start gives a negative number of minutes instead
    // of wrapping past midnight. A window is valid only when the length is above zero, which also
    // rules out the empty one.
    QTest::newRow("end first") << QTime(14, 0) << QTime(13, 0) << -60 << false << "14:00" << "13:00";
    QTest::newRow("whole day edges") << QTime(0, 0) << QTime(23, 59) << 1439 << true << "00:00" << "23:59";
    QTest::newRow("padding") << QTime(9, 5) << QTime(9, 6) << 1 << true << "09:05" << "09:06";
}

void TestBookingRules::janelaDeHorario()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(int, minutes);
    QFETCH(bool, valid);
    QFETCH(QString, startText);
    QFETCH(QString, endText);
    const JanelaDeHorario j(start, end);
    QCOMPARE(j.minutos(), minutes);
    QCOMPARE(j.valida(), valid);
    QCOMPARE(j.inicioTexto(), startText);
    QCOMPARE(j.fimTexto(), endText);
}

void TestBookingRules::windowWithStartKeepsEnd()
{
    const JanelaDeHorario j(QTime(9, 0), QTime(13, 0));
    const JanelaDeHorario later = j.comInicio(QTime(15, 0));
    QCOMPARE(later.inicio(), QTime(15, 0));
    QCOMPARE(later.fim(), QTime(13, 0));
    // comInicio neither moves the end nor rejects the new start, so 15:00 to 13:00 is returned as
    // an invalid window and the caller has to ask valida().
    QVERIFY(!later.valida());
    QCOMPARE(j.inicio(), QTime(9, 0)); // the original is unchanged
}

void TestBookingRules::verticalDe_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("OTHERS") << "OTHERS" << "Others";
    QTest::newRow("BFSI") << "BFSI" << "BFSI";
    QTest::newRow("HI_TECH") << "HI_TECH" << "Hi-Tech";
    // Keys match by exact case. An empty label in these rows stands for no entry found.
    QTest::newRow("lower case") << "others" << "";
    QTest::newRow("unknown") << "SPACE" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("none") << QString() << "";
}

void TestBookingRules::verticalDe()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    const Vertical *v = ::verticalDe(key);
    // An unknown key gives a null pointer, turned here into a null QString, which compares equal
    // to the empty label in the table.
    QCOMPARE(v ? QString::fromUtf8(v->label) : QString(), label);
    // Eleven entries, every key finds its own entry.
    QCOMPARE(verticals().size(), 11);
    // Addresses are compared, not contents: the lookup must point into the table itself, and two
    // entries sharing a key would fail because one of them could not find itself.
    for (const Vertical &entry : verticals())
        QCOMPARE(::verticalDe(entry.keyText()), &entry);
    QCOMPARE(QString::fromUtf8(verticals().last().description),
             QStringLiteral("Not covered above \u2014 you can type your own"));
}

// Runs on QCoreApplication, so no display is needed. The moc include must follow because the
// Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestBookingRules)
#include "tst_booking_rules.moc"

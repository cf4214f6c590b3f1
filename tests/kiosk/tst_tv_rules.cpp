// The wall TV's data rules: the week of the clock value, the derived lists, the scene
// list and its advance, and the "now" marks. Run in a zone whose clocks change at
// midnight (Santiago), where a day of 23 or 25 hours shows any 24-hour step.
#include "l10n/l10n.h"
#include "services/kiosk/tv_rules.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

using Tv::Scene;

namespace {

// The title default is a null QString, which leaves the key out, while an empty or blank string is
// still written. clientsCountTitlesOnce() relies on that difference: QString() gives an engagement
// without a title, "  " one whose title is only spaces.
QJsonObject eng(const QString &date, const QString &start = QStringLiteral("10:00"), const QString &title = {},
                const QString &kind = {})
{
    // The start time is written even when it is empty, so a row can hold an engagement whose
    // startTime is "" rather than missing.
    QJsonObject e{{QStringLiteral("date"), date}, {QStringLiteral("startTime"), start}};
    if (!title.isNull())
        e.insert(QStringLiteral("title"), title);
    if (!kind.isEmpty())
        e.insert(QStringLiteral("kind"), kind);
    return e;
}

// The result carries all four fields. A test that needs a booking without one of them removes it
// afterwards, as coversNow_data() does with endTime.
QJsonObject room(const QString &date, const QString &name = QStringLiteral("AGILE_SPACE"),
                 const QString &start = QStringLiteral("09:00"), const QString &end = QStringLiteral("10:00"))
{
    return {{"room", name}, {"date", date}, {"startTime", start}, {"endTime", end}};
}

// Takes the day text from the same clock value as agora, so the two cannot disagree about which
// day it is. The lists go in as given, unsorted and unfiltered, because sorting and filtering are
// what the tests check.
Tv::TvData at(const QDateTime &agora, QList<QJsonObject> engagements = {}, QList<QJsonObject> rooms = {})
{
    Tv::TvData d;
    d.agora = agora;
    d.hoje = agora.date().toString(QStringLiteral("yyyy-MM-dd"));
    d.engagements = std::move(engagements);
    d.roomBookings = std::move(rooms);
    return d;
}

// Built without a zone, so the value is in local time and follows the TZ that main() sets. Noon is
// the default hour because it exists on each day, also where midnight is skipped.
QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

// Lets a QVariant hold a Scene, which is how addColumn() and QFETCH pass the values of a data row.
// The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Scene)

class TestTvRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the rows. English is set because comingNotes() compares whole phrases such
    // as "in 7 days". If the zone check below fails, Qt Test runs none of the test functions, so
    // no row passes by luck in a zone without these clock changes.
    void initTestCase()
    {
        L10n::setLanguage(QStringLiteral("en"));
        // The zone really changes at midnight here: 2026-04-05 has 25 hours and
        // 2026-09-06 has 23, its midnight missing.
        const QDateTime before = local(2026, 4, 4, 12);
        const QDateTime after = local(2026, 4, 6, 12);
        // Noon to noon over two calendar days is 48 hours in most zones. The 25-hour Sunday
        // between them makes it 49 here, which proves that the TZ setting took effect.
        QCOMPARE(before.secsTo(after), qint64(49 * 3600));
    }

    // Weeks run from Monday to Sunday. A Sunday therefore belongs to the Monday six days before
    // it: 15 March gives 9 March, not 16 March.
    void weekBounds_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QDate>("sunday");
        QTest::newRow("wednesday") << QDate(2026, 3, 11) << QDate(2026, 3, 9) << QDate(2026, 3, 15);
        QTest::newRow("monday") << QDate(2026, 3, 9) << QDate(2026, 3, 9) << QDate(2026, 3, 15);
        QTest::newRow("sunday") << QDate(2026, 3, 15) << QDate(2026, 3, 9) << QDate(2026, 3, 15);
        QTest::newRow("week ending on a 25-hour sunday") << QDate(2026, 4, 1) << QDate(2026, 3, 30) << QDate(2026, 4, 5);
        QTest::newRow("sunday without a midnight") << QDate(2026, 9, 6) << QDate(2026, 8, 31) << QDate(2026, 9, 6);
        // 1 January 2026 is a Thursday, so its Monday is three days back in the old year and its
        // Sunday three days on in the new one.
        QTest::newRow("across the year") << QDate(2026, 1, 1) << QDate(2025, 12, 29) << QDate(2026, 1, 4);
    }
    void weekBounds()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, monday);
        QFETCH(QDate, sunday);
        QCOMPARE(Tv::weekStart(day), monday);
        QCOMPARE(Tv::weekEnd(day), sunday);
    }

    // The day that counts is the one written in the text, with no move into the local zone. Text
    // that names no real day gives no date.
    void calendarDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("date") << "2026-03-09" << QDate(2026, 3, 9);
        // As an instant this is 21:00 on 8 March in Santiago, three hours behind UTC in March.
        // Expecting the 9th shows that the time and zone are not applied.
        QTest::newRow("utc midnight") << "2026-03-09T00:00:00.000Z" << QDate(2026, 3, 9);
        // The opposite case: in UTC this instant is already 02:30 on 10 March, yet the written day
        // stays.
        QTest::newRow("late with offset") << "2026-03-09T23:30:00-03:00" << QDate(2026, 3, 9);
        QTest::newRow("not a date") << "next monday" << QDate();
        QTest::newRow("impossible") << "2026-02-30" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void calendarDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // An absent date becomes an invalid QDate, which equals the QDate() that the unreadable
        // rows expect.
        QCOMPARE(Tv::calendarDate(eng(text)).value_or(QDate()), date);
    }

    // Which list an engagement's date puts it in, seen from a clock value.
    void weekLists_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("inWeek");
        QTest::addColumn<bool>("later");
        QTest::addColumn<bool>("inDays");
        QTest::addColumn<bool>("today");
        const QDateTime wed = local(2026, 3, 11);
        QTest::newRow("today") << wed << "2026-03-11" << true << false << true << true;
        // The date part is read for the week and the weekday lists, but ofToday() does not match
        // it. An engagement counts as today's only when its date is the plain day text.
        QTest::newRow("today as a timestamp") << wed << "2026-03-11T00:00:00.000Z" << true << false << true << false;
        // The weekday lists hold Monday to Friday, so a Saturday is in the week and in none of its
        // five days.
        QTest::newRow("saturday") << wed << "2026-03-14" << true << false << false << false;
        // 8 March is the Sunday before the week of 9 March. Past dates are in neither list:
        // outsideWeek() holds what comes after the week, not what came before it.
        QTest::newRow("last week") << wed << "2026-03-08" << false << false << false << false;
        QTest::newRow("next monday") << wed << "2026-03-16" << false << true << false << false;
        QTest::newRow("unreadable") << wed << "soon" << false << false << false << false;
        // On a Sunday the next day already starts another week, so an engagement one day ahead
        // counts as later.
        QTest::newRow("sunday, next day") << local(2026, 3, 15) << "2026-03-16" << false << true << false << false;
        // 30 March 00:00 plus six 24-hour steps is 4 April 23:00 here: the 25-hour
        // Sunday still belongs to its week.
        QTest::newRow("25-hour sunday") << local(2026, 4, 1) << "2026-04-05" << true << false << false << false;
        QTest::newRow("monday after it") << local(2026, 4, 1) << "2026-04-06" << false << true << false << false;
    }
    void weekLists()
    {
        QFETCH(QDateTime, agora);
        QFETCH(QString, date);
        QFETCH(bool, inWeek);
        QFETCH(bool, later);
        QFETCH(bool, inDays);
        QFETCH(bool, today);
        // Each row has a single engagement, so each list below has a size of 0 or 1.
        const Tv::TvData d = at(agora, {eng(date, "10:00", "Acme")});
        QCOMPARE(d.ofWeek().size(), inWeek ? 1 : 0);
        QCOMPARE(d.outsideWeek().size(), later ? 1 : 0);
        int days = 0;
        const auto week = d.semanaPorDia();
        // The five weekdays have their keys even when no engagement falls on them, as in the rows
        // for Saturday and for the unreadable date, and the first key is the Monday.
        QCOMPARE(week.size(), 5);
        QCOMPARE(week.firstKey(), Tv::weekStart(agora.date()));
        // Adding up the five lists finds the engagement on whichever day it landed, and would give
        // 2 if it were filed under two days.
        for (const auto &list : week)
            days += int(list.size());
        QCOMPARE(days, inDays ? 1 : 0);
        QCOMPARE(d.ofToday().size(), today ? 1 : 0);
    }

    void daysAreSortedByStart()
    {
        // The input is deliberately out of order. The empty start time sorts before "09:00", so an
        // engagement without a time leads its day.
        const Tv::TvData d = at(local(2026, 3, 11),
                               {eng("2026-03-10", "14:00", "B"), eng("2026-03-10", "09:00", "A"), eng("2026-03-10", "", "0")});
        const auto tuesday = d.semanaPorDia().value(QDate(2026, 3, 10));
        // A failed QCOMPARE returns from the test, so the indexing below never runs on a shorter
        // list.
        QCOMPARE(tuesday.size(), 3);
        QCOMPARE(tuesday[0]["title"].toString(), "0");
        QCOMPARE(tuesday[1]["title"].toString(), "A");
        QCOMPARE(tuesday[2]["title"].toString(), "B");
    }

    // Titles are compared without outer spaces and without regard to case, so "Acme" and "  ACME "
    // are one client. The missing and the blank title count as none, and Initech on 20 March falls
    // after the week's Sunday, the 15th. That leaves Acme and Globex: 2.
    void clientsCountTitlesOnce()
    {
        const Tv::TvData d = at(local(2026, 3, 11), {eng("2026-03-09", "10:00", "Acme"), eng("2026-03-10", "10:00", "  ACME "),
                                                    eng("2026-03-10", "10:00", QString()), eng("2026-03-10", "10:00", "  "),
                                                    eng("2026-03-12", "10:00", "Globex"), eng("2026-03-20", "10:00", "Initech")});
        QCOMPARE(d.clientesNaSemana(), 2);
    }

    // The expected lists fix the order as well as the members: semana, hoje, filme, proximos,
    // salas. The film is in each of them, so the list is not empty even with no data.
    void sceneList_data()
    {
        QTest::addColumn<QList<QJsonObject>>("engagements");
        QTest::addColumn<QList<QJsonObject>>("rooms");
        QTest::addColumn<QList<Scene>>("scenes");
        const QString today = QStringLiteral("2026-03-11");
        QTest::newRow("nothing") << QList<QJsonObject>{} << QList<QJsonObject>{} << QList<Scene>{Scene::filme};
        // One booking for today brings in two scenes, hoje and salas, though there is no
        // engagement at all.
        QTest::newRow("rooms today only") << QList<QJsonObject>{} << QList<QJsonObject>{room(today)}
                                          << QList<Scene>{Scene::hoje, Scene::filme, Scene::salas};
        QTest::newRow("rooms of another day") << QList<QJsonObject>{} << QList<QJsonObject>{room("2026-03-12")}
                                              << QList<Scene>{Scene::filme};
        QTest::newRow("this week, not today") << QList<QJsonObject>{eng("2026-03-12")} << QList<QJsonObject>{}
                                              << QList<Scene>{Scene::semana, Scene::filme};
        // The same rule as in weekLists_data(): the timestamp puts the engagement in the week but
        // not in today, so hoje stays out.
        QTest::newRow("today's timestamp") << QList<QJsonObject>{eng("2026-03-11T00:00:00Z")} << QList<QJsonObject>{}
                                           << QList<Scene>{Scene::semana, Scene::filme};
        QTest::newRow("everything") << QList<QJsonObject>{eng(today), eng("2026-03-25")} << QList<QJsonObject>{room(today)}
                                    << QList<Scene>{Scene::semana, Scene::hoje, Scene::filme, Scene::proximos, Scene::salas};
        QTest::newRow("later only") << QList<QJsonObject>{eng("2026-03-25")} << QList<QJsonObject>{}
                                    << QList<Scene>{Scene::filme, Scene::proximos};
    }
    void sceneList()
    {
        QFETCH(QList<QJsonObject>, engagements);
        QFETCH(QList<QJsonObject>, rooms);
        QFETCH(QList<Scene>, scenes);
        QCOMPARE(at(local(2026, 3, 11), engagements, rooms).scenesWithContent(), scenes);
    }

    // The next scene is the one after the current in the list, going back to the first after the
    // last. The last column says whether the step counts as an advance.
    void advance_data()
    {
        QTest::addColumn<QList<Scene>>("list");
        QTest::addColumn<Scene>("current");
        QTest::addColumn<Scene>("next");
        QTest::addColumn<bool>("counts");
        const QList<Scene> all{Scene::semana, Scene::hoje, Scene::filme, Scene::proximos, Scene::salas};
        QTest::newRow("first to second") << all << Scene::semana << Scene::hoje << true;
        QTest::newRow("wraps round") << all << Scene::salas << Scene::semana << true;
        // The data can change while a scene is shown, so the current scene may no longer be in the
        // list. The cycle then starts again at the first entry.
        QTest::newRow("dropped out: first") << QList<Scene>{Scene::hoje, Scene::filme} << Scene::salas << Scene::hoje << true;
        // With the film as the only scene the step does not count, even though the scene on show
        // changes from semana to filme.
        QTest::newRow("film alone from another") << QList<Scene>{Scene::filme} << Scene::semana << Scene::filme << false;
        QTest::newRow("film alone stays") << QList<Scene>{Scene::filme} << Scene::filme << Scene::filme << false;
        QTest::newRow("two scenes") << QList<Scene>{Scene::filme, Scene::proximos} << Scene::proximos << Scene::filme << true;
    }
    void advance()
    {
        QFETCH(QList<Scene>, list);
        QFETCH(Scene, current);
        QFETCH(Scene, next);
        QFETCH(bool, counts);
        const Tv::Advance a = Tv::nextSceneAfter(list, current);
        QCOMPARE(a.currentScene, next);
        QCOMPARE(a.account, counts);
    }

    // The start minute belongs to the engagement and the end minute does not: two hours from 10:00
    // cover 11:59 but not 12:00.
    void happeningNow_data()
    {
        QTest::addColumn<QJsonObject>("engagement");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("happening");
        QJsonObject two = eng("2026-03-11", "10:00");
        two.insert("duration", "TWO_HOURS");
        QTest::newRow("two hours, start") << two << QTime(10, 0) << true;
        QTest::newRow("two hours, last minute") << two << QTime(11, 59) << true;
        QTest::newRow("two hours, over") << two << QTime(12, 0) << false;
        QTest::newRow("before") << two << QTime(9, 59) << false;
        // Without a duration three hours are assumed, so 10:00 lasts through 12:59 and is over at
        // 13:00.
        QTest::newRow("no duration: three hours") << eng("2026-03-11", "10:00") << QTime(12, 59) << true;
        QTest::newRow("no duration, over") << eng("2026-03-11", "10:00") << QTime(13, 0) << false;
        QJsonObject odd = eng("2026-03-11", "10:00");
        odd.insert("duration", "HALF_DAY");
        // At 12:30 a two-hour engagement would be over, so this row shows that an unknown duration
        // gets the longer default and is not dropped.
        QTest::newRow("unknown duration") << odd << QTime(12, 30) << true;
        // A start time that cannot be split at a colon makes the engagement never "now", although
        // 10:30 would fall inside 10:00 to 13:00.
        QTest::newRow("no colon") << eng("2026-03-11", "1000") << QTime(10, 30) << false;
        QTest::newRow("another day") << eng("2026-03-12", "10:00") << QTime(10, 30) << false;
        // Here too the date has to equal the day text exactly, so a timestamp of the same day does
        // not match.
        QTest::newRow("timestamp date") << eng("2026-03-11T00:00:00Z", "10:00") << QTime(10, 30) << false;
    }
    void happeningNow()
    {
        QFETCH(QJsonObject, engagement);
        QFETCH(QTime, now);
        QFETCH(bool, happening);
        QCOMPARE(Tv::isHappening(engagement, "2026-03-11", QDateTime(QDate(2026, 3, 11), now)), happening);
    }

    // Bookings follow the same rule at their ends: 09:00 to 10:00 covers 09:00 and 09:59 but not
    // 10:00.
    void coversNow_data()
    {
        QTest::addColumn<QJsonObject>("booking");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("covers");
        QTest::newRow("start") << room("2026-03-11") << QTime(9, 0) << true;
        QTest::newRow("last minute") << room("2026-03-11") << QTime(9, 59) << true;
        QTest::newRow("end") << room("2026-03-11") << QTime(10, 0) << false;
        QJsonObject open = room("2026-03-11");
        open.remove("endTime");
        // Unlike an engagement without a duration, a booking without an end gets no assumed
        // length, so it covers no moment.
        QTest::newRow("no end") << open << QTime(9, 30) << false;
    }
    void coversNow()
    {
        QFETCH(QJsonObject, booking);
        QFETCH(QTime, now);
        QFETCH(bool, covers);
        QCOMPARE(Tv::coversMoment(booking, QDateTime(QDate(2026, 3, 11), now)), covers);
    }

    // Only dates one to seven days ahead are shown with a note here. The eighth day and an
    // unreadable date give an empty text.
    void comingNotes_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("note");
        QTest::newRow("next day") << QDate(2026, 3, 14) << "2026-03-15" << "Tomorrow";
        QTest::newRow("seven days") << QDate(2026, 3, 11) << "2026-03-18" << "in 7 days";
        QTest::newRow("eight days") << QDate(2026, 3, 11) << "2026-03-19" << "";
        QTest::newRow("timestamp") << QDate(2026, 3, 11) << "2026-03-13T12:00:00Z" << "in 2 days";
        QTest::newRow("unreadable") << QDate(2026, 3, 11) << "soon" << "";
        // Saturday to Monday over the 23-hour Sunday is 47 hours but two days.
        QTest::newRow("over a short day") << QDate(2026, 9, 5) << "2026-09-07" << "in 2 days";
        // 6 September has no 00:00 in this zone, so a count based on local midnights would have no
        // start for that day. Counting calendar dates gives one day.
        QTest::newRow("into a day without midnight") << QDate(2026, 9, 5) << "2026-09-06" << "Tomorrow";
        QTest::newRow("over a long day") << QDate(2026, 4, 4) << "2026-04-06" << "in 2 days";
    }
    void comingNotes()
    {
        QFETCH(QDate, today);
        QFETCH(QString, date);
        QFETCH(QString, note);
        QCOMPARE(Tv::comingNote(eng(date), today), note);
    }

    void titles_data()
    {
        QTest::addColumn<QJsonValue>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << QJsonValue("Acme") << "Acme";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
        QTest::newRow("number") << QJsonValue(42) << "42";
        QTest::newRow("markup stays text") << QJsonValue("<b>Acme</b>") << "<b>Acme</b>";
    }
    void titles()
    {
        QFETCH(QJsonValue, title);
        QFETCH(QString, shown);
        QJsonObject e;
        // An Undefined value marks the row without a title, so the object is left without the key.
        if (!title.isUndefined())
            e.insert("title", title);
        QCOMPARE(Tv::titleOf(e), shown);
    }

    void roomText()
    {
        QCOMPARE(Tv::roomText(room("2026-03-11", "AGILE_SPACE")), "AGILE SPACE");
    }
};

// Written out instead of using a QTEST macro, because the zone has to be set before the
// application object exists.
int main(int argc, char **argv)
{
    // Before anything reads the local zone.
    qputenv("TZ", "America/Santiago");
    // Makes the C library read the TZ variable set just above, so local time follows it from here
    // on.
    tzset();
    QCoreApplication app(argc, argv);
    TestTvRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tv_rules.moc"

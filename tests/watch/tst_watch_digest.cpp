// The watch digest: decoding the agenda and the rooms, and the time rules every face
// and action shares.
#include "models/decode_error.h"
#include "services/watch/hora.h"
#include "services/watch/pulso.h"
#include "services/watch/watch_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace PulsoTime;

namespace {

// Malformed JSON is not reported here: the document comes back null and its object empty, so a
// typo in a fixture behaves like an empty reply rather than stopping the test.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The result is in local time, since no zone is given. Write the hour with two digits: a time that
// does not parse leaves a valid date at midnight instead of failing.
QDateTime at(const char *day, const char *time)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(day), Qt::ISODate),
                     QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm")));
}

// Builds an item directly, bypassing the JSON decoder, so only these five fields are set and the
// rest keep their defaults. Leaving out the end gives an item with no end, which the time rules
// treat differently from one with an end.
ItemPtr item(const QString &day, const QString &start, std::optional<QString> end = std::nullopt, bool mine = true,
             const QString &title = QStringLiteral("x"))
{
    ItemDoPulso i;
    i.dia = day;
    i.inicio = start;
    i.fim = end;
    i.meu = mine;
    i.titulo = title;
    return std::make_shared<const ItemDoPulso>(i);
}

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
QStringList titles(const QList<ItemPtr> &list)
{
    QStringList out;
    for (const ItemPtr &i : list)
        out << i->titulo;
    return out;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry item lists as table values in nextItem. The macro
// specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<ItemPtr>)

class TestWatchDigest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with itemDecoding by the _data suffix and runs that slot once for each
    // row. In rows with kept false the remaining columns are only fillers, because the test
    // returns before fetching them.
    void itemDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("id");    // "<none>" for none
        QTest::addColumn<QString>("end");   // "<none>" for none
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("temAcoes");

        QTest::newRow("room booking") << QByteArray(R"({"id":"rb1","title":" Sync ","date":"2030-05-06","start":"09:00","end":"10:00","kind":"room","room":"Agile Space","pending":true})")
                                      << true << "rb1" << "10:00" << "room" << true << true;
        // A date made only of spaces counts as empty, and an item without a day is dropped.
        QTest::newRow("empty date dropped") << QByteArray(R"({"date":"  ","start":"09:00"})") << false << "" << "" << "" << false << false;
        QTest::newRow("no start dropped") << QByteArray(R"({"date":"2030-05-06"})") << false << "" << "" << "" << false << false;
        QTest::newRow("empty end is none") << QByteArray(R"({"id":"a","date":"2030-05-06","start":"09:00","end":"","kind":"room"})")
                                           << true << "a" << "<none>" << "room" << false << true;
        // The id is read strictly: the number 17 is not turned into text but leaves the item
        // without an id. That alone takes the actions away, since the kind is still "room".
        QTest::newRow("numeric id has no actions") << QByteArray(R"({"id":17,"date":"2030-05-06","start":"09:00","kind":"room"})")
                                                   << true << "<none>" << "<none>" << "room" << false << false;
        // Only a JSON boolean counts as pending; the text "true" reads as false.
        QTest::newRow("pending as text is not pending") << QByteArray(R"({"id":"a","date":"2030-05-06","start":"09:00","pending":"true"})")
                                                        << true << "a" << "<none>" << "visit" << false << false;
        QTest::newRow("no kind is a visit") << QByteArray(R"({"id":"a","date":"2030-05-06","start":"09:00"})")
                                            << true << "a" << "<none>" << "visit" << false << false;
        // The trailing space survives decoding, so the kind no longer equals "room" and the item
        // has no actions although it has an id.
        QTest::newRow("kind is not trimmed") << QByteArray(R"({"id":"a","date":"2030-05-06","start":"09:00","kind":"room "})")
                                             << true << "a" << "<none>" << "room " << false << false;
        // Unlike the id, date and start accept numbers. If these were read as absent, the item
        // would be dropped like the two rows without a date or start.
        QTest::newRow("numbers become text") << QByteArray(R"({"id":"a","date":20300506,"start":900})")
                                             << true << "a" << "<none>" << "visit" << false << false;
    }
    void itemDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, kept);
        const auto decoded = ItemDoPulso::_de(QJsonDocument::fromJson(json).object(), true);
        // A failed QCOMPARE returns from the slot, so past this check and the early return the
        // optional is known to hold an item and can be dereferenced.
        QCOMPARE(decoded.has_value(), kept);
        if (!kept)
            return;
        QFETCH(QString, id);
        QFETCH(QString, end);
        QFETCH(QString, kind);
        QFETCH(bool, pending);
        QFETCH(bool, temAcoes);
        QCOMPARE(decoded->id.value_or(QStringLiteral("<none>")), id);
        QCOMPARE(decoded->fim.value_or(QStringLiteral("<none>")), end);
        QCOMPARE(decoded->tipo, kind);
        QCOMPARE(decoded->pendente, pending);
        QCOMPARE(decoded->temAcoes(), temAcoes);
    }

    void digestDecoding()
    {
        // The payload mixes good and odd values on purpose: a bare 5 among the items, a numeric
        // area and a fractional count. Each is skipped or read as absent or zero without losing
        // the rest of the digest.
        const Pulso p = Pulso::doPayload(parse(R"({
            "mine": [{"title":"b","date":"2030-05-07","start":"08:00"}, 5, {"title":"a","date":"2030-05-06","start":"10:00","area":"BUSINESS"}],
            "office": [{"title":"c","date":"2030-05-06","start":"09:00","area":3}],
            "waiting": 2.5, "queue": 3})"));
        // The decoded list keeps the order of the reply, with "b" first although its day is later.
        // Sorting happens only in tudo(), checked below.
        QCOMPARE(titles(p.meus), (QStringList{"b", "a"}));
        // The JSON has no field for ownership; the flag follows from which of the two lists the
        // item came in.
        QVERIFY(p.meus[0]->meu && !p.escritorio[0]->meu);
        QCOMPARE(p.meus[1]->area.value_or(QString()), QStringLiteral("BUSINESS"));
        QVERIFY(!p.escritorio[0]->area);
        // A count that is not a whole number becomes 0; 2.5 is neither rounded nor cut to 2.
        QCOMPARE(p.aguardando, 0);
        QCOMPARE(p.fila, 3);
        // Own and office items together, by day then start.
        QCOMPARE(titles(p.tudo()), (QStringList{"c", "a", "b"}));

        // An absent list is simply empty, while one that is present with another type throws. This
        // lets a caller tell a quiet day from a reply of the wrong shape.
        const Pulso empty = Pulso::doPayload({});
        QVERIFY(empty.meus.isEmpty() && empty.escritorio.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DecodeError, Pulso::doPayload(parse(R"({"mine": {"a": 1}})")));
        QVERIFY_THROWS_EXCEPTION(DecodeError, Pulso::doPayload(parse(R"({"office": "x"})")));
    }

    void roomDecoding()
    {
        // Four entries give two rooms: the blank name and the bare text are skipped. The last one
        // has no slot lists at all and is still kept.
        const auto rooms = SalaDoPulso::doPayload(parse(R"({"availability": [
            {"room":"AGILE_SPACE","openSlots":[{"startTime":"9:00","endTime":"10:00"},{"startTime":"10:00","endTime":"11:30"}, 7],
             "bookedSlots":[{"startTime":"08:00","endTime":"10:00"}]},
            {"room":"  "}, "x",
            {"room":"conference_room"}]})"));
        QCOMPARE(rooms.size(), 2);
        QCOMPARE(rooms[0].rotulo, QStringLiteral("Agile Space"));
        // The one-digit hour is dropped silently.
        QCOMPARE(rooms[0].abertas, (QList<PulsoWindow>{{"10:00", "11:30"}}));
        QCOMPARE(rooms[0].ocupadas.size(), 1);
        QCOMPARE(rooms[1].rotulo, QStringLiteral("Conference Room"));
        QVERIFY(SalaDoPulso::doPayload({}).isEmpty());
        QVERIFY_THROWS_EXCEPTION(DecodeError, SalaDoPulso::doPayload(parse(R"({"availability": 3})")));
        // The strict rule reaches inside a room too: openSlots as a map fails the whole reply,
        // whereas a single odd entry in a proper list, such as the 7 above, is only skipped.
        QVERIFY_THROWS_EXCEPTION(DecodeError, SalaDoPulso::doPayload(parse(R"({"availability": [{"room":"A","openSlots":{}}]})")));
    }

    // The alerts and the account of the menu: odd fields read as absent, and only a
    // list that is not one fails the alerts.
    void alertReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("alerts"); // "title|r" or "|u", "@UTC time" when known; "fails"
        QTest::newRow("absent") << QByteArray("{}") << "";
        QTest::newRow("null") << QByteArray(R"({"avisos":null})") << "";
        QTest::newRow("not a list") << QByteArray(R"({"avisos":"x"})") << "fails";
        // An entry that is not a map still yields a notice, so the number of alerts matches the
        // reply. Items and rooms of the digest are dropped in the same case.
        QTest::newRow("entry not a map: untitled, unread") << QByteArray(R"({"avisos":[5]})") << "|u";
        QTest::newRow("read only when true")
            << QByteArray(R"({"avisos":[{"title":"A","isRead":"true"},{"title":"B","isRead":true},{"title":"C","isRead":1}]})")
            << "A|u B|r C|u";
        QTest::newRow("title not a text") << QByteArray(R"({"avisos":[{"title":3,"isRead":true}]})") << "|r";
        // The offset is applied: 10:15 at +02:00 is 08:15 UTC, the expected text for B. A time
        // that cannot be read costs only the time, and the notice itself stays.
        QTest::newRow("times with and without milliseconds, odd ones dropped")
            << QByteArray(R"({"avisos":[{"title":"A","createdAt":"2030-05-06T08:15:00.250Z"},
                                       {"title":"B","createdAt":"2030-05-06T10:15:00+02:00"},
                                       {"title":"C","createdAt":"soon"},{"title":"D","createdAt":7}]})")
            << "A|u@2030-05-06T08:15:00.250Z B|u@2030-05-06T08:15:00.000Z C|u D|u";
    }
    void alertReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, alerts);
        const QJsonObject json = QJsonDocument::fromJson(reply).object();
        if (alerts == u"fails") {
            QVERIFY_THROWS_EXCEPTION(DecodeError, WatchNotice::listOf(json));
            return;
        }
        QStringList got;
        // Each notice becomes one word, so an untitled unread one still shows as "|u" and cannot
        // be mistaken for an empty list. Converting to UTC makes the text independent of the
        // machine's zone.
        for (const WatchNotice &n : WatchNotice::listOf(json))
            got << n.title + (n.isRead ? QStringLiteral("|r") : QStringLiteral("|u"))
                    + (n.createdAt ? u'@' + n.createdAt->toUTC().toString(Qt::ISODateWithMs) : QString());
        QCOMPARE(got.join(u' '), alerts);
    }

    void profileReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("profile"); // "roles/role", "-" for no role; "none"
        QTest::newRow("under user") << QByteArray(R"({"user":{"roles":["MANAGER","USER"],"role":"MANAGER"}})")
                                    << "MANAGER,USER/MANAGER";
        QTest::newRow("the reply itself") << QByteArray(R"({"roles":["USER"],"role":"USER"})") << "USER/USER";
        // Once the "user" key is present it decides the outcome: null or a text gives no profile,
        // with no fallback to the fields of the reply itself.
        QTest::newRow("user null") << QByteArray(R"({"user":null})") << "none";
        QTest::newRow("user not a map") << QByteArray(R"({"user":"x"})") << "none";
        // The two fields differ in strictness: entries of roles are turned into text, while a role
        // that is not a text reads as absent.
        QTest::newRow("odd roles in text form, role not a text")
            << QByteArray(R"({"user":{"roles":["A",7,true],"role":5}})") << "A,7,true/-";
        // Here a profile exists but its list of roles is empty, hence "/-" and not "none".
        QTest::newRow("roles not a list") << QByteArray(R"({"user":{"roles":"ADMIN"}})") << "/-";
    }
    void profileReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, profile);
        const auto got = WatchProfile::ofReply(QJsonDocument::fromJson(reply).object());
        QCOMPARE(got ? got->roles.join(u',') + u'/' + got->role.value_or(QStringLiteral("-")) : QStringLiteral("none"),
                 profile);
    }

    void roomQueries_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("ocupadaAte");
        QTest::addColumn<QString>("livreAte");
        // The free-until answer does not depend on the room being free now. At 09:30 the room is
        // taken until 10:00, yet the result is the next start after now, 14:00.
        QTest::newRow("inside the first") << "09:30" << "10:00" << "14:00";
        // The end of a booking is exclusive: at 10:00 sharp the 09:00 to 10:00 booking no longer
        // holds the room.
        QTest::newRow("at its end") << "10:00" << "" << "14:00";
        QTest::newRow("before both") << "08:00" << "" << "09:00";
        QTest::newRow("after both") << "15:30" << "" << "";
        // A start is inclusive for the busy rule but not for the free one: at 14:00 the room is
        // taken until 15:00, and as no start lies after 14:00 there is no free-until time.
        QTest::newRow("at a start") << "14:00" << "15:00" << "";
    }
    void roomQueries()
    {
        QFETCH(QString, now);
        QFETCH(QString, ocupadaAte);
        QFETCH(QString, livreAte);
        SalaDoPulso s;
        // Reply order is not time order: the free-until rule takes the smallest start.
        s.ocupadas = {{"14:00", "15:00"}, {"09:00", "10:00"}};
        // An absent result is folded into an empty string to match the empty cells of the table.
        QCOMPARE(s.ocupadaAte(now).value_or(QString()), ocupadaAte);
        QCOMPARE(s.livreAte(now).value_or(QString()), livreAte);
    }

    void minuteRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("fraction");
        // The fraction runs from 07:00 to 21:00, minutes 420 to 1260, a span of 840. So 14:00
        // gives (840 - 420) / 840 = 0.5, and times outside the span are held at 0 or 1.
        QTest::newRow("start of ring") << "07:00" << 420 << 0.0;
        QTest::newRow("middle") << "14:00" << 840 << 0.5;
        QTest::newRow("end") << "21:00" << 1260 << 1.0;
        QTest::newRow("before seven") << "06:00" << 360 << 0.0;
        QTest::newRow("after nine") << "22:00" << 1320 << 1.0;
        QTest::newRow("empty") << "" << 0 << 0.0;
        // A one-digit hour is not parsed at all: the result is 0 minutes, not 570.
        QTest::newRow("short") << "9:30" << 0 << 0.0;
        // Hours and minutes are combined without checking them: 25 * 60 + 99 = 1599.
        QTest::newRow("no range check") << "25:99" << 1599 << 1.0;
        // A part that is not a number counts as 0, so only the 30 minutes remain.
        QTest::newRow("garbage parts") << "ab:30" << 30 << 0.0;
    }
    void minuteRules()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QFETCH(double, fraction);
        QCOMPARE(minutosDe(text), minutes);
        QCOMPARE(fracaoDoDia(text), fraction);
    }

    void clockTexts_data()
    {
        QTest::addColumn<int>("m");
        QTest::addColumn<QString>("hhmm");
        // The trailing underscore is there because QFETCH declares a variable with the column's
        // name, and "short" is a C++ keyword.
        QTest::addColumn<QString>("short_"); // "<none>" for none
        QTest::newRow("0") << 0 << "00:00" << "0m";
        QTest::newRow("59") << 59 << "00:59" << "59m";
        QTest::newRow("60") << 60 << "01:00" << "1h";
        // Minutes after the hour are padded to two digits, and left out when zero as in the row
        // for 60.
        QTest::newRow("65") << 65 << "01:05" << "1h05";
        QTest::newRow("150") << 150 << "02:30" << "2h30";
        QTest::newRow("545") << 545 << "09:05" << "9h05";
        // Only the clock text is capped, at the last minute of the day. The countdown goes on past
        // it: 1500 / 60 = 25 hours.
        QTest::newRow("1500 caps") << 1500 << "23:59" << "25h";
        // Below zero the two functions part: the clock text stops at 00:00, while the countdown
        // has no text at all.
        QTest::newRow("negative") << -5 << "00:00" << "<none>";
        QTest::newRow("minus one") << -1 << "00:00" << "<none>";
    }
    void clockTexts()
    {
        QFETCH(int, m);
        QFETCH(QString, hhmm);
        QFETCH(QString, short_);
        QCOMPARE(hhmmDe(m), hhmm);
        QCOMPARE(contagemCurta(m).value_or(QStringLiteral("<none>")), short_);
        // minutosAte gives no value for an item on another day, and the countdown accepts that
        // directly and stays empty.
        QVERIFY(!contagemCurta(std::nullopt));
    }

    void roomLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("two words") << "AGILE_SPACE" << "Agile Space";
        QTest::newRow("conference") << "CONFERENCE_ROOM" << "Conference Room";
        QTest::newRow("one word") << "LOBBY" << "Lobby";
        // Leading, doubled and trailing underscores produce empty parts; these are dropped, so no
        // stray spaces reach the label.
        QTest::newRow("empty parts") << "__THINKING__SPACE_" << "Thinking Space";
        QTest::newRow("lower case") << "briefing_room" << "Briefing Room";
    }
    void roomLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        QCOMPARE(rotuloDeSala(code), label);
    }

    void itemTiming_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end"); // "" for none
        QTest::addColumn<QString>("now");
        // The marker lies outside what two times on the same day can differ by, at most 1439
        // minutes either way, so it cannot clash with a real result.
        QTest::addColumn<int>("minutosAte"); // -9999 for none
        QTest::addColumn<bool>("emCurso");
        QTest::newRow("soon") << "2030-05-06" << "10:00" << "11:00" << "09:55" << 5 << false;
        QTest::newRow("starts now") << "2030-05-06" << "10:00" << "11:00" << "10:00" << 0 << true;
        QTest::newRow("running") << "2030-05-06" << "10:00" << "11:00" << "10:59" << -59 << true;
        // The start is inclusive and the end exclusive, so at 11:00 the item is over, though the
        // minutes since its start are still reported as -60.
        QTest::newRow("ended at the minute") << "2030-05-06" << "10:00" << "11:00" << "11:00" << -60 << false;
        QTest::newRow("no end never runs") << "2030-05-06" << "10:00" << "" << "10:30" << -30 << false;
        // Tomorrow is no large number of minutes away, it is none.
        QTest::newRow("tomorrow") << "2030-05-07" << "10:00" << "11:00" << "09:00" << -9999 << false;
        // The clock time 10:30 falls between start and end, so this row fails if only the hours
        // are compared and the day is ignored.
        QTest::newRow("yesterday") << "2030-05-05" << "10:00" << "11:00" << "10:30" << -9999 << false;
    }
    void itemTiming()
    {
        QFETCH(QString, day);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, now);
        QFETCH(int, minutosAte);
        QFETCH(bool, emCurso);
        const ItemPtr i = item(day, start, end.isEmpty() ? std::nullopt : std::optional<QString>(end));
        // Today is fixed at 2030-05-06, and the day column moves the item around it.
        const QDateTime t = at("2030-05-06", now.toLatin1().constData());
        // The PulsoTime qualifier is required: QFETCH has declared local variables called
        // minutosAte and emCurso, which hide the functions of the same names.
        QCOMPARE(PulsoTime::minutosAte(*i, t).value_or(-9999), minutosAte);
        QCOMPARE(PulsoTime::emCurso(*i, t), emCurso);
    }

    void todaysList()
    {
        Pulso p;
        // The entries cover each way in or out of the list: already ended, still to come without
        // an end, and on another day. The office list adds one ending at the tested minute and one
        // that started without an end.
        p.meus = {item("2030-05-06", "08:00", "09:00", true, "over"), item("2030-05-06", "12:00", std::nullopt, true, "noon"),
                  item("2030-05-07", "08:00", "09:00", true, "tomorrow")};
        p.escritorio = {item("2030-05-06", "09:00", "10:30", false, "ends now"),
                        item("2030-05-06", "10:00", std::nullopt, false, "started, no end")};
        // An item ending at the current minute is still listed; one without an end
        // counts its start as its end.
        QCOMPARE(titles(doDia(p, at("2030-05-06", "10:30"))), (QStringList{"ends now", "noon"}));
        // Before the first start everything of today is listed, own and office items merged by
        // start: 08:00, 09:00, 10:00, 12:00. Tomorrow's item stays out at any hour.
        QCOMPARE(titles(doDia(p, at("2030-05-06", "07:00"))),
                 (QStringList{"over", "ends now", "started, no end", "noon"}));
    }

    void nextItem_data()
    {
        QTest::addColumn<QList<ItemPtr>>("ownItems");
        QTest::addColumn<QList<ItemPtr>>("office");
        QTest::addColumn<QString>("next"); // "" for none
        // The test's clock stands at 2030-05-06 10:00. The office list is consulted only because
        // no own item is left to come.
        QTest::newRow("own yesterday, office today") << QList<ItemPtr>{item("2030-05-05", "10:00", "11:00", true, "own old")}
                                                     << QList<ItemPtr>{item("2030-05-06", "11:00", "12:00", false, "office")}
                                                     << "office";
        // Own items come first whatever their day: one a week away is chosen over an office item
        // an hour from now.
        QTest::newRow("own next week beats office today")
            << QList<ItemPtr>{item("2030-05-13", "10:00", "11:00", true, "own later")}
            << QList<ItemPtr>{item("2030-05-06", "11:00", "12:00", false, "office")} << "own later";
        // The first item not yet passed wins, not the earliest. The function relies on the order
        // of the reply and does not sort.
        QTest::newRow("reply order, not time order")
            << QList<ItemPtr>{item("2030-05-08", "10:00", std::nullopt, true, "first"), item("2030-05-06", "11:00", std::nullopt, true, "sooner")}
            << QList<ItemPtr>{} << "first";
        QTest::newRow("running counts as not passed") << QList<ItemPtr>{item("2030-05-06", "09:00", "10:30", true, "running")}
                                                      << QList<ItemPtr>{} << "running";
        // Without an end, the start decides: 09:59 is one minute before the clock, so that item
        // has passed and the result is a null pointer.
        QTest::newRow("all passed") << QList<ItemPtr>{item("2030-05-06", "08:00", "09:00", true, "gone")}
                                    << QList<ItemPtr>{item("2030-05-06", "09:59", std::nullopt, false, "gone too")} << "";
    }
    void nextItem()
    {
        QFETCH(QList<ItemPtr>, ownItems);
        QFETCH(QList<ItemPtr>, office);
        QFETCH(QString, next);
        Pulso p;
        p.meus = ownItems;
        p.escritorio = office;
        const ItemPtr found = proximoDoPulso(p, at("2030-05-06", "10:00"));
        QCOMPARE(found ? found->titulo : QString(), next);
    }

    // Day lists step by calendar days: on the 25-hour day of the autumn clock change a
    // 24-hour step from just after midnight lands on the same day again, and on the
    // 23-hour spring day one from late evening skips a day.
    void calendarDaySteps()
    {
        const QByteArray before = qgetenv("TZ");
        // The dates below are the days on which this zone changes its clocks, so the test needs it
        // whatever zone the machine uses. tzset() makes the C library read the new value, and has
        // to run before the local times are built.
        qputenv("TZ", "Europe/Lisbon");
        tzset();
        // The day has 25 hours, so 00:30 plus 24 hours would be 23:30 on the 27th again; the
        // calendar step has to give the 28th.
        const QDateTime autumn(QDate(2030, 10, 27), QTime(0, 30));
        QCOMPARE(dayPlus(autumn, 0), QStringLiteral("2030-10-27"));
        QCOMPARE(dayPlus(autumn, 1), QStringLiteral("2030-10-28"));
        const QDateTime spring(QDate(2030, 3, 31), QTime(23, 30));
        QCOMPARE(dayPlus(spring, 1), QStringLiteral("2030-04-01"));
        QCOMPARE(dayPlus(QDateTime(QDate(2030, 12, 31), QTime(12, 0)), 1), QStringLiteral("2031-01-01"));
        // qgetenv returns an empty array for an unset variable, so empty is put back as unset. The
        // second tzset() is needed for the restored zone to take effect in the slots that follow.
        if (before.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
    }

    void hourDisplay_data()
    {
        QTest::addColumn<int>("choice"); // -1 automatic, 0 twelve, 1 twenty-four
        QTest::addColumn<bool>("system24");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The 12-hour form drops the leading zero of the hour; the 24-hour rows show the text as
        // it came.
        QTest::newRow("auto follows 12 h system") << -1 << false << "09:05" << "9:05 AM";
        QTest::newRow("auto follows 24 h system") << -1 << true << "21:05" << "21:05";
        QTest::newRow("24 h over a 12 h system") << 1 << false << "21:05" << "21:05";
        QTest::newRow("12 h over a 24 h system") << 0 << true << "21:00" << "9:00 PM";
        // Hour 12 stays 12 and becomes PM, while hour 0 in the next row is shown as 12 AM; a plain
        // remainder by 12 would give 0 for both.
        QTest::newRow("noon") << 0 << false << "12:30" << "12:30 PM";
        QTest::newRow("midnight") << 0 << false << "00:15" << "12:15 AM";
        // Text without a two-digit hour is returned as it is, even with the 12-hour form chosen.
        QTest::newRow("short text unchanged") << 0 << false << "9:30" << "9:30";
        QTest::newRow("no numeric hour") << 0 << false << "ab:30" << "ab:30";
    }
    void hourDisplay()
    {
        QFETCH(int, choice);
        QFETCH(bool, system24);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Maps the column to the setting: -1 gives no choice and lets the system value decide, 0
        // gives false and 1 gives true.
        Hora::setFormat24H(choice < 0 ? std::nullopt : std::optional<bool>(choice == 1));
        Hora::setSystem24H(system24);
        QCOMPARE(Hora::mostrar(text), shown);
        // Both settings are shared state that outlives the call, so they are put back to automatic
        // over a 12-hour system for whatever runs next.
        Hora::setFormat24H(std::nullopt);
        Hora::setSystem24H(false);
    }
};

// Runs the slots under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestWatchDigest)
#include "tst_watch_digest.moc"

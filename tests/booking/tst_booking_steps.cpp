/*
 * Checks the rules behind a booking form's steps without any widgets. Stored JSON goes through
 * initialState into a DataState, which dataErrors judges and dataMap or partialSnapshot turn back
 * into JSON. Questionnaires follow a similar path: questionsOf decodes them, applyInitials fills a
 * StepAnswers, and partialAnswers, finalAnswers and firstMissing read it. Qt Test runs each
 * private slot as a test, once per row where a slot with the same name plus _data fills a table.
 * QFETCH and QTEST find columns by name and type at run time, so both slots of a pair must change
 * together. Tests build their own state and share only constants and helpers.
 */
#include "services/booking/step_rules.h"

#include "models/decode_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace StepRules;

using Answers = QMap<QString, QString>;

namespace {

// In windowDefaults, ORVELA_VISIT is the type whose engagement rows expect a period and 09:00 to
// 13:00; the other two expect no period and 08:00 to 19:00.
const QString kVisit = QStringLiteral("ORVELA_VISIT");
const QString kExchange = QStringLiteral("INNOVATION_EXCHANGE");
const QString kHack = QStringLiteral("HACKATHON");

// QJsonObject returns its keys in sorted order, so expected key lists have to be written
// alphabetically, whatever order the fields were inserted in.
QStringList keysOf(const QJsonObject &o)
{
    return o.keys();
}

// One question of each type the tests need. Only "t", "s" and "y" are required, so "m" and "d" may
// stay unanswered. The option "C, D" deliberately contains the separator that joins multiple
// answers. The order matters too: firstMissingAnswer relies on it, and
// requiredMultipleChoiceLeftEmpty reaches "m" by its index 2.
QJsonObject questionnaire()
{
    return QJsonObject{{"questionnaire",
                        QJsonArray{QJsonObject{{"id", "t"}, {"question", "Theme?"}, {"type", "text"}, {"required", true}},
                                   QJsonObject{{"id", "s"}, {"question", "Format?"}, {"type", "single_choice"},
                                               {"options", QJsonArray{"A", "B"}}, {"required", true}},
                                   QJsonObject{{"id", "m"}, {"question", "Tools?"}, {"type", "multiple_choice"},
                                               {"options", QJsonArray{"A", "B", "C, D"}}},
                                   QJsonObject{{"id", "y"}, {"question", "Budget?"}, {"type", "yes_no"}, {"required", true}},
                                   QJsonObject{{"id", "d"}, {"question", "When?"}, {"type", "date"}}}}};
}

} // namespace

// The rules of the booking steps, apart from their widgets.
class TestBookingSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The error column holds "" for an accepted address. The rows separate blanks around the
    // address, which are trimmed away, from blanks inside it, which make it invalid. Input that is
    // empty after trimming gets the "required" message instead of "Invalid email".
    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "ana@example.com" << "";
        QTest::newRow("blanks around") << "  ana@example.com \t" << "";
        QTest::newRow("empty") << "" << "Email is required";
        QTest::newRow("only blanks") << "   " << "Email is required";
        QTest::newRow("nothing before @") << "@example.com" << "Invalid email";
        QTest::newRow("second @") << "ana@x@example.com" << "Invalid email";
        QTest::newRow("no dot after @") << "ana@example" << "Invalid email";
        // A dot somewhere in the text is not enough: "ana.b@example" has one, but the part after
        // the @ does not.
        QTest::newRow("dot only before @") << "ana.b@example" << "Invalid email";
        QTest::newRow("blank inside") << "ana b@example.com" << "Invalid email";
        // "$" would let a newline before the end through; the address is checked as typed
        // after trimming, so a newline in the middle must fail.
        QTest::newRow("newline inside") << "ana@example.com\nx" << "Invalid email";
        QTest::newRow("ends with dot") << "ana@example." << "Invalid email";
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // A missing error becomes a null QString, which compares equal to the "" of the table.
        QCOMPARE(validateEmail(text).value_or(QString()), error);
    }

    // The pattern is tested directly because validateEmail trims first, so a newline at the very
    // end would be gone before matching and the email rows could not reveal the difference.
    void patternRefusesATrailingNewline()
    {
        // PCRE's "$" also matches before a final newline; the pattern must not.
        QVERIFY(emailPattern().isValid());
        // A positive match comes first; otherwise a pattern that matched nothing at all would pass
        // the two refusals below.
        QVERIFY(emailPattern().match(QStringLiteral("a@b.co")).hasMatch());
        QVERIFY(!emailPattern().match(QStringLiteral("a@b.co\n")).hasMatch());
        QVERIFY(!emailPattern().match(QStringLiteral("a@b.co\r\n")).hasMatch());
    }

    void name_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("two letters") << "Bo" << "";
        // The length is counted after trimming: " B " is three characters as typed but one when
        // checked, so it fails the minimum of two.
        QTest::newRow("one letter after trimming") << " B " << "At least 2 characters";
        QTest::newRow("blank") << "  " << "Name is required";
    }
    void name()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(validateName(text).value_or(QString()), error);
    }

    // Labels and wire values are not one to one, so each row lists what is sent and what comes
    // back separately. Several labels can share one wire value, and reloading yields a single
    // label for it.
    void audienceMapping_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<QStringList>("reloaded");
        QTest::newRow("business and innovation are one") << QStringList{"Business Leaders", "Innovation Team"}
                                                         << QStringList{"MIDDLE_MANAGEMENT"} << QStringList{"Business Leaders"};
        QTest::newRow("technical team reloads as technology leaders")
            << QStringList{"Technical Team"} << QStringList{"TECHNICAL_TEAM"} << QStringList{"Technology Leaders"};
        // "Technical Team" gives TECHNICAL_TEAM, "C-Level" gives EXECUTIVES, and "Technology
        // Leaders" gives TECHNICAL_TEAM again, which is dropped. The first occurrence fixes the
        // position, so the result is TECHNICAL_TEAM, EXECUTIVES.
        QTest::newRow("order kept") << QStringList{"Technical Team", "C-Level", "Technology Leaders"}
                                    << QStringList{"TECHNICAL_TEAM", "EXECUTIVES"}
                                    << QStringList{"Technology Leaders", "C-Level"};
        // An unknown label is still sent, as OTHER, but OTHER has no label of its own, so nothing
        // is selected after reloading.
        QTest::newRow("unknown label") << QStringList{"Fans"} << QStringList{"OTHER"} << QStringList{};
    }
    void audienceMapping()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, wire);
        QFETCH(QStringList, reloaded);
        QCOMPARE(audienceInWire(labels), wire);
        // The reload starts from the expected wire list of the row, not from the result of
        // audienceInWire, so the two directions are checked independently.
        const DataState s = initialState(QJsonObject{{"targetAudience", QJsonArray::fromStringList(wire)}}, true);
        QCOMPARE(s.audiences, reloaded);
    }

    // Wire values without a label return no value rather than an empty or made-up label. That is
    // what lets a reload skip them.
    void audienceWithoutLabel()
    {
        QCOMPARE(mapEnumToTargetAudience("STUDENTS"), std::nullopt);
        QCOMPARE(mapEnumToTargetAudience("OTHER"), std::nullopt);
        QCOMPARE(mapEnumToTargetAudience("EXECUTIVES").value_or(QString()), QStringLiteral("C-Level"));
    }

    // The mode, period or not, decides the default hours, and the same defaults fill in a missing
    // end and the map of a state without a window. All of them have to agree, so one row checks
    // them together.
    void windowDefaults_data()
    {
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("periodo");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("initialEnd");   // for startTime "10:00" without an end
        QTest::newRow("visit") << false << kVisit << true << "09:00" << "13:00" << "13:00";
        QTest::newRow("no type yet") << false << QString() << true << "09:00" << "13:00" << "13:00";
        QTest::newRow("exchange") << false << kExchange << false << "08:00" << "19:00" << "19:00";
        QTest::newRow("hackathon") << false << kHack << false << "08:00" << "19:00" << "19:00";
        // The type here is the one that picks a period for an engagement; the row shows that the
        // event kind overrides it.
        QTest::newRow("event") << true << kVisit << false << "08:00" << "19:00" << "19:00";
    }
    void windowDefaults()
    {
        QFETCH(bool, event);
        QFETCH(QString, type);
        const TipoAgendamento kind = event ? TipoAgendamento::event : TipoAgendamento::engagement;
        // An empty type in the table stands for "not chosen yet" and has to be passed as no value,
        // not as an empty string.
        const bool period = picksPeriod(kind, type.isEmpty() ? std::nullopt : std::optional(type));
        QTEST(period, "periodo");
        QTEST(defaultWindow(period).inicioTexto(), "start");
        QTEST(defaultWindow(period).fimTexto(), "end");
        const DataState s = initialState(QJsonObject{{"startTime", "10:00"}}, period);
        // QVERIFY leaves the test function when it fails, so the window is only dereferenced below
        // if it exists.
        QVERIFY(s.janela);
        QCOMPARE(s.janela->inicioTexto(), QStringLiteral("10:00"));
        // The start is kept and only the end comes from the mode: 10:00 to 13:00 with a period,
        // 10:00 to 19:00 without one.
        QTEST(s.janela->fimTexto(), "initialEnd");
        // Without a window the map carries the mode's default hours.
        const QJsonObject map = dataMap(DataState{}, kind, period);
        QTEST(map["startTime"].toString(), "start");
        QTEST(map["endTime"].toString(), "end");
    }

    void initialDaysAndHours_data()
    {
        QTest::addColumn<QJsonObject>("initial");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("window");   // "" for none
        // "soon" does not parse and is dropped, the timestamp is reduced to its day, and the
        // remaining two days are sorted. "date" is ignored because the list is not empty.
        QTest::newRow("sorted, bad ones dropped")
            << QJsonObject{{"eventDates", QJsonArray{"2030-03-12", "soon", "2030-03-10T00:00:00.000Z"}}, {"date", "2031-01-01"}}
            << QStringList{"2030-03-10", "2030-03-12"} << "";
        // What counts is whether the list has entries, not whether they parse. A list holding only
        // "x" gives no days and does not fall back to "date", unlike the empty list and the plain
        // string in the next rows.
        QTest::newRow("nothing parses: date not consulted")
            << QJsonObject{{"eventDates", QJsonArray{"x"}}, {"date", "2031-01-01"}} << QStringList{} << "";
        QTest::newRow("empty list: date") << QJsonObject{{"eventDates", QJsonArray{}}, {"date", "2031-01-01"}}
                                          << QStringList{"2031-01-01"} << "";
        QTest::newRow("not a list: date") << QJsonObject{{"eventDates", "2030-01-01"}, {"date", "2031-01-01"}}
                                          << QStringList{"2031-01-01"} << "";
        QTest::newRow("start and end") << QJsonObject{{"startTime", "9:05"}, {"endTime", "12:30"}} << QStringList{}
                                       << "09:05 \u2013 12:30";
        // The seconds are cut and the missing end is filled with 13:00, the default for a period,
        // even though that lies before 14:00. Loading does not check the order; missingWhen
        // refuses such a window later.
        QTest::newRow("start with seconds") << QJsonObject{{"startTime", "14:00:00"}} << QStringList{} << "14:00 \u2013 13:00";
        // Without a readable start there is no window at all, even when the end is a valid time.
        QTest::newRow("start not a time") << QJsonObject{{"startTime", "noon"}, {"endTime", "13:00"}} << QStringList{} << "";
        QTest::newRow("start without colon") << QJsonObject{{"startTime", "14"}} << QStringList{} << "";
    }
    void initialDaysAndHours()
    {
        QFETCH(QJsonObject, initial);
        // The period flag is true for all rows, so a missing end becomes 13:00 here.
        const DataState s = initialState(initial, true);
        QStringList days;
        for (const QDate &d : s.dias)
            days << dayInText(d);
        QTEST(days, "days");
        QTEST(s.janela ? s.janela->text() : QString(), "window");
    }

    void initialDropsUnknownChoices()
    {
        // Stored data may hold choices the form does not know or values of the wrong JSON type.
        // Each one falls back to unset or empty by itself: the number 3 leaves the name empty and
        // the string "no" leaves the brief empty, while the usable domains "iot" and "xr" survive.
        const DataState s = initialState(
            QJsonObject{{"vertical", "others"}, {"organizationType", "CLIENT"}, {"techDomains", QJsonArray{"iot", "", "xr"}},
                        {"areaBrief", "no"}, {"requesterName", 3}},
            true);
        QVERIFY(!s.vertical);
        QVERIFY(!s.organizationType);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The same is done wherever a braced list with several entries is compared.
        QCOMPARE(s.techDomains, (QStringList{"iot", "xr"}));
        QVERIFY(s.areaBrief.isEmpty());
        QVERIFY(s.requesterName.isEmpty());
    }

    void hoursCheck_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("start");   // "" for no window
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no day") << 0 << "09:00" << "13:00" << "Pick at least one day.";
        QTest::newRow("no hours") << 1 << "" << "" << "Pick the hours.";
        // The end must be strictly later than the start, so a window of zero length gets the same
        // message as a reversed one.
        QTest::newRow("same minute") << 1 << "13:00" << "13:00" << "The end has to come after the start.";
        QTest::newRow("backwards") << 2 << "14:00" << "13:00" << "The end has to come after the start.";
        QTest::newRow("fine") << 1 << "09:00" << "13:00" << "";
    }
    void hoursCheck()
    {
        QFETCH(int, days);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QList<QDate> pickedDays;
        for (int i = 0; i < days; ++i)
            pickedDays << QDate(2030, 3, 4).addDays(i);
        std::optional<JanelaDeHorario> window;
        // An empty start leaves the window unset, which is a different case from a window with bad
        // hours and has its own message.
        if (!start.isEmpty())
            window = JanelaDeHorario(QTime::fromString(start, "HH:mm"), QTime::fromString(end, "HH:mm"));
        QTEST(missingWhen(pickedDays, window).value_or(QString()), "problem");
    }

    void formErrors_data()
    {
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("orgType");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("empty engagement")
            << false << QString()
            << QStringList{"employeeId", "organizationName", "organizationType", "requesterName", "targetAudience", "vertical"};
        // Choosing OTHER clears the error on organizationType but makes its free text required, so
        // organizationTypeOther takes its place in the list.
        QTest::newRow("other without its text")
            << false << "OTHER"
            << QStringList{"employeeId", "organizationName", "organizationTypeOther", "requesterName", "targetAudience", "vertical"};
        // An event needs only the requester, the employee id and the event name. The organization,
        // audience and vertical fields that an engagement requires are not reported.
        QTest::newRow("empty event: no audience error") << true << QString()
                                                        << QStringList{"employeeId", "eventName", "requesterName"};
    }
    void formErrors()
    {
        QFETCH(bool, event);
        QFETCH(QString, orgType);
        DataState s;
        // Two blanks instead of an empty name: every row expects requesterName among the errors,
        // so blank text has to count as missing.
        s.requesterName = QStringLiteral("  ");
        if (!orgType.isEmpty())
            s.organizationType = orgType;
        QTEST(dataErrors(s, event ? TipoAgendamento::event : TipoAgendamento::engagement).keys(), "errors");
    }

    // One filled state is mapped as an event and then as an engagement, which shows which fields
    // each kind overrides, drops or passes on. The texts have blanks around them and the days are
    // out of order on purpose, to check trimming and sorting as well.
    void baseMapByKind()
    {
        DataState s;
        s.requesterName = QStringLiteral(" Ana ");
        s.employeeId = QStringLiteral("100234 ");
        s.organizationName = QStringLiteral("Acme");
        s.organizationDescription = QStringLiteral("Makes things");
        s.objectiveInterest = QStringLiteral(" ");
        s.organizationType = QStringLiteral("OTHER");
        s.organizationTypeOther = QStringLiteral(" Club ");
        s.vertical = QStringLiteral("BFSI");
        s.eventName = QStringLiteral(" Tech Talk ");
        s.audiences = {"Technology Leaders", "Technical Team"};
        s.dias = {QDate(2030, 3, 12), QDate(2030, 3, 10)};
        s.janela = JanelaDeHorario(QTime(9, 0), QTime(13, 0));

        const QJsonObject event = dataMap(s, TipoAgendamento::event, false);
        // For an event the chosen vertical, the organization type's free text and the organization
        // name are all replaced: BFSI becomes OTHERS, and the event's name stands in for "Acme".
        QCOMPARE(event["vertical"].toString(), QStringLiteral("OTHERS"));
        QCOMPARE(event["organizationType"].toString(), QStringLiteral("OTHER"));
        QCOMPARE(event["organizationTypeOther"].toString(), QStringLiteral("Orvela event"));
        QCOMPARE(event["organizationName"].toString(), QStringLiteral("Tech Talk"));
        QCOMPARE(event["eventName"].toString(), QStringLiteral("Tech Talk"));
        QVERIFY(!event.contains("organizationDescription"));
        QVERIFY(!event.contains("objectiveInterest"));
        // Both chosen labels map to the same wire value, so it is sent once.
        QCOMPARE(event["targetAudience"].toArray(), QJsonArray{"TECHNICAL_TEAM"});
        // "date" is the earliest picked day, not the first in the list: 12 March was picked before
        // 10 March, yet 10 March is sent.
        QCOMPARE(event["date"].toString(), QStringLiteral("2030-03-10"));
        QCOMPARE(event["eventDates"].toArray(), (QJsonArray{"2030-03-10", "2030-03-12"}));

        const QJsonObject engagement = dataMap(s, TipoAgendamento::engagement, true);
        QCOMPARE(engagement["requesterName"].toString(), QStringLiteral("Ana"));
        QCOMPARE(engagement["organizationName"].toString(), QStringLiteral("Acme"));
        QCOMPARE(engagement["organizationTypeOther"].toString(), QStringLiteral("Club"));
        QCOMPARE(engagement["organizationDescription"].toString(), QStringLiteral("Makes things"));
        // A text of only blanks is left out altogether instead of being sent as "". Unset lists
        // and briefs are left out as well.
        QVERIFY(!engagement.contains("objectiveInterest"));
        QVERIFY(!engagement.contains("eventName"));
        QVERIFY(!engagement.contains("areaBrief"));
        QVERIFY(!engagement.contains("techDomains"));
        QCOMPARE(engagement["startTime"].toString(), QStringLiteral("09:00"));

        // Another type than OTHER leaves the free text out.
        s.organizationType = QStringLiteral("PARTNER");
        // The state still holds " Club " at this point; only the changed type keeps it out of the
        // map.
        QVERIFY(!dataMap(s, TipoAgendamento::engagement, true).contains("organizationTypeOther"));
    }

    // A snapshot holds only what has been filled in, unlike dataMap, which adds default hours and
    // replaces fields by kind. A state without input therefore gives an empty object.
    void snapshotKeys_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("nothing") << "none" << QStringList{};
        QTest::newRow("only the name") << "name" << QStringList{"requesterName"};
        QTest::newRow("blank texts count as empty") << "blanks" << QStringList{};
        QTest::newRow("same-minute window adds no times") << "emptyWindow" << QStringList{};
        QTest::newRow("days and hours") << "when" << QStringList{"date", "endTime", "eventDates", "startTime"};
        QTest::newRow("choices, no adjustment by kind")
            << "choices" << QStringList{"areaBrief", "organizationType", "targetAudience", "techDomains", "vertical"};
    }
    // Each value of "what" selects a branch that fills the state. "none" matches no branch and
    // leaves it empty, so a new row needs its own branch or it silently tests the empty state.
    void snapshotKeys()
    {
        QFETCH(QString, what);
        DataState s;
        if (what == "name")
            s.requesterName = QStringLiteral(" Ana ");
        if (what == "blanks") {
            s.employeeId = QStringLiteral("  ");
            s.eventName = QStringLiteral("\t");
        }
        if (what == "emptyWindow")
            s.janela = JanelaDeHorario(QTime(13, 0), QTime(13, 0));
        if (what == "when") {
            s.dias = {QDate(2030, 3, 12), QDate(2030, 3, 10)};
            s.janela = JanelaDeHorario(QTime(9, 0), QTime(13, 0));
        }
        if (what == "choices") {
            s.vertical = QStringLiteral("CMT");
            s.organizationType = QStringLiteral("OTHER");
            s.audiences = {"Technology Leaders", "Technical Team"};
            s.techDomains = {"iot"};
            s.areaBrief = QJsonObject{{"BUSINESS", QJsonObject{{"notas", "x"}}}};
        }
        const QJsonObject snap = partialSnapshot(s);
        QTEST(keysOf(snap), "keys");
        if (what == "name")
            QCOMPARE(snap["requesterName"].toString(), QStringLiteral("Ana"));
        if (what == "when") {
            QCOMPARE(snap["date"].toString(), QStringLiteral("2030-03-10"));
            QCOMPARE(snap["startTime"].toString(), QStringLiteral("09:00"));
        }
        if (what == "choices")
            QCOMPARE(snap["targetAudience"].toArray(), QJsonArray{"TECHNICAL_TEAM"});
        // What a closed step hands on opens the step again as it was.
        const DataState back = initialState(snap, true);
        // Snapshots are compared, not states, because labels that share a wire value merge:
        // "Technology Leaders" and "Technical Team" come back as one label but give the same
        // snapshot again.
        QCOMPARE(partialSnapshot(back), snap);
    }

    // The day is a base distance plus the draw, then moved to Monday if it falls on a weekend. The
    // visit rows start 10 days ahead: 4 March plus 10 is Thursday the 14th, and draws 2 and 3 land
    // on the 16th and 17th, both moved to Monday the 18th.
    void mockDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("draw");
        QTest::addColumn<QDate>("day");
        // 2030-03-04 is a Monday.
        QTest::newRow("visit, weekday") << QDate(2030, 3, 4) << kVisit << 0 << QDate(2030, 3, 14);
        QTest::newRow("saturday moves to monday") << QDate(2030, 3, 4) << kVisit << 2 << QDate(2030, 3, 18);
        QTest::newRow("sunday moves to monday") << QDate(2030, 3, 4) << kVisit << 3 << QDate(2030, 3, 18);
        QTest::newRow("hackathon 45 ahead") << QDate(2030, 3, 4) << kHack << 0 << QDate(2030, 4, 18);
        // The base is 45 days here: 45 plus 19 is 64 days after 4 March, which is 7 May, a
        // Tuesday, so nothing is moved.
        QTest::newRow("exchange, last draw") << QDate(2030, 3, 4) << kExchange << 19 << QDate(2030, 5, 7);
    }
    void mockDay()
    {
        QFETCH(QDate, today);
        QFETCH(QString, type);
        QFETCH(int, draw);
        QTEST(businessDayForMock(today, type, draw), "day");
    }

    // A person's position is read from "position", or from "role" if that is absent, and is sent
    // under both keys with the same value. When it is empty both keys are left out, while name and
    // email are sent even when empty.
    void attendeeRows_data()
    {
        QTest::addColumn<QJsonObject>("initial");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QJsonObject>("sent");
        QTest::addColumn<bool>("valid");
        QTest::newRow("role fills position")
            << QJsonObject{{"name", "Bo Li"}, {"email", " bo@x.io "}, {"role", "CTO"}} << false
            << QJsonObject{{"name", "Bo Li"}, {"email", "bo@x.io"}, {"position", "CTO"}, {"role", "CTO"}} << true;
        QTest::newRow("position wins over role")
            << QJsonObject{{"name", "Bo Li"}, {"email", "bo@x.io"}, {"position", "CEO"}, {"role", "CTO"}} << false
            << QJsonObject{{"name", "Bo Li"}, {"email", "bo@x.io"}, {"position", "CEO"}, {"role", "CEO"}} << true;
        QTest::newRow("empty position sends neither")
            << QJsonObject{{"name", "Bo Li"}, {"email", "bo@x.io"}, {"position", " "}} << false
            << QJsonObject{{"name", "Bo Li"}, {"email", "bo@x.io"}} << true;
        QTest::newRow("only a position is not blank")
            << QJsonObject{{"position", "CTO"}} << false
            << QJsonObject{{"name", ""}, {"email", ""}, {"position", "CTO"}, {"role", "CTO"}} << false;
        // A blank row is not valid by itself, so errorsOf alone cannot tell an unused row from a
        // faulty one; isBlank makes that distinction.
        QTest::newRow("blank") << QJsonObject{{"name", " "}} << true << QJsonObject{{"name", ""}, {"email", ""}} << false;
    }
    void attendeeRows()
    {
        QFETCH(QJsonObject, initial);
        const Participant p = Participant::from(initial);
        QTEST(p.isBlank(), "blank");
        QTEST(p.toJson(), "sent");
        QTEST(errorsOf(p).ok(), "valid");
    }

    // Rows left empty, or holding only blanks, are skipped, so a list of nothing but blank rows
    // gives an empty result instead of objects with empty names.
    void filledAttendeesSkipBlankRows()
    {
        const QList<Participant> rows = {{"", "", ""}, {"Bo Li", "bo@x.io", ""}, {" ", " ", " "}};
        QCOMPARE(filledParticipants(rows), (QList<QJsonObject>{QJsonObject{{"name", "Bo Li"}, {"email", "bo@x.io"}}}));
        QVERIFY(filledParticipants({{"", "", ""}}).isEmpty());
    }

    void areaBrief_data()
    {
        QTest::addColumn<QJsonObject>("initial");
        QTest::addColumn<QJsonObject>("reported");
        QTest::newRow("nothing") << QJsonObject{} << QJsonObject{};
        QTest::newRow("blank note only") << QJsonObject{{"BUSINESS", QJsonObject{{"notas", "   "}}}} << QJsonObject{};
        QTest::newRow("tick without note")
            << QJsonObject{{"MARKETING", QJsonObject{{"itens", QJsonObject{{"needs_food", true}}}}}}
            << QJsonObject{{"MARKETING", QJsonObject{{"itens", QJsonObject{{"needs_food", true}}}}}};
        // Only the JSON value true counts as a tick. "yes" and false are both treated as unticked,
        // so the area is reported with its trimmed note alone.
        QTest::newRow("a value that is not true is unticked")
            << QJsonObject{{"TECH_DESIGN", QJsonObject{{"itens", QJsonObject{{"needs_build", "yes"}, {"client_data", false}}},
                                                       {"notas", " demo "}}}}
            << QJsonObject{{"TECH_DESIGN", QJsonObject{{"notas", "demo"}}}};
        QTest::newRow("unknown area dropped") << QJsonObject{{"LEGAL", QJsonObject{{"notas", "x"}}}} << QJsonObject{};
    }
    void areaBrief()
    {
        QFETCH(QJsonObject, initial);
        QTEST(briefMap(initialBrief(initial)), "reported");
    }

    // An area is reported only while it has a tick or a note. Setting its last item to false
    // leaves the entry in the state, but briefMap must omit it.
    void areaBriefUntickLastRemovesArea()
    {
        auto currentState = initialBrief(QJsonObject{{"BUSINESS", QJsonObject{{"itens", QJsonObject{{"deal_in_play", true}}}}}});
        QVERIFY(briefMap(currentState).contains("BUSINESS"));
        currentState["BUSINESS"].items["deal_in_play"] = false;
        QVERIFY(briefMap(currentState).isEmpty());
        QCOMPARE(areaCards().size(), 3);
        QCOMPARE(QString::fromLatin1(areaCards().first().label), QStringLiteral("Business"));
    }

    // Failures name the path to the bad value, with the index of the question in the list, and
    // tell an absent key from one of the wrong type. An empty list is valid; a missing list is
    // not.
    void questionsDecode_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("failure");   // "" when it decodes
        QTest::newRow("no list") << QJsonObject{{"data", QJsonArray{}}} << "questionnaire: missing";
        QTest::newRow("empty list") << QJsonObject{{"questionnaire", QJsonArray{}}} << "";
        QTest::newRow("question without id")
            << QJsonObject{{"questionnaire", QJsonArray{QJsonObject{{"question", "Q"}, {"type", "text"}}}}}
            << "questionnaire[0].id: missing";
        QTest::newRow("type not a text")
            << QJsonObject{{"questionnaire", QJsonArray{QJsonObject{{"id", "a"}, {"question", "Q"}, {"type", 2}}}}}
            << "questionnaire[0].type: not a text";
    }
    void questionsDecode()
    {
        QFETCH(QJsonObject, reply);
        QString failure;
        try {
            // The decoded questions are not needed; only whether decoding throws, and with which
            // text, is checked.
            questionsOf(reply);
        } catch (const DecodeError &e) {
            failure = QString::fromStdString(e.what());
        }
        QTEST(failure, "failure");
    }

    // Partial answers hold only what was given, while final answers have an entry for each text
    // and choice question and for yes/no, even if empty. The date has no entry in either when it
    // is unset or, like "tomorrow", does not parse.
    void answerEncodingRoundTrip_data()
    {
        QTest::addColumn<Answers>("initial");
        QTest::addColumn<Answers>("partial");
        QTest::addColumn<Answers>("final");
        using M = QMap<QString, QString>;
        // An unanswered yes/no becomes "No" in the final answers and cannot be told from a real
        // "No" there. firstMissing has to catch it beforehand.
        QTest::newRow("nothing") << M{} << M{} << M{{"t", ""}, {"s", ""}, {"m", ""}, {"y", "No"}};
        // "B, A" stays in the order it was picked and is not rearranged to the order of the
        // options.
        QTest::newRow("every kind")
            << M{{"t", " Robots "}, {"s", "B"}, {"m", "B, A"}, {"y", "Yes"}, {"d", "tomorrow"}}
            << M{{"t", "Robots"}, {"s", "B"}, {"m", "B, A"}, {"y", "Yes"}}
            << M{{"t", "Robots"}, {"s", "B"}, {"m", "B, A"}, {"y", "Yes"}};
        QTest::newRow("any text but Yes is No") << M{{"y", "yes"}} << M{{"y", "No"}}
                                                << M{{"t", ""}, {"s", ""}, {"m", ""}, {"y", "No"}};
        QTest::newRow("answers of questions no longer sent are dropped")
            << M{{"gone", "x"}, {"t", "  "}} << M{} << M{{"t", ""}, {"s", ""}, {"m", ""}, {"y", "No"}};
    }
    void answerEncodingRoundTrip()
    {
        // The Answers alias is needed here: the comma in QMap<QString, QString> would split the
        // macro's arguments.
        QFETCH(Answers, initial);
        const QList<Question> questionList = questionsOf(questionnaire());
        StepAnswers r;
        applyInitials(r, questionList, initial);
        QTEST(partialAnswers(questionList, r), "partial");
        QTEST(finalAnswers(questionList, r), "final");
    }

    // An option holding the separator comes back whole; the options are matched longest
    // first, so a shorter option that starts another does not cut it.
    void optionWithSeparatorComesBackWhole_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("pieces");
        const QString emerging = QStringLiteral("Experience emerging technologies (AI, Cloud, IoT, etc.)");
        // "C" and "D" are options too, but the longer "C, D" is tried first and takes the whole
        // text.
        QTest::newRow("alone") << "C, D" << QStringList{"C", "D", "C, D"} << QStringList{"C, D"};
        QTest::newRow("between others") << "A, C, D, B" << QStringList{"A", "B", "C, D"} << QStringList{"A", "C, D", "B"};
        // The first option is the beginning of the second, up to its first separator. Tried in
        // list order it would match and leave the rest of the long option as stray pieces.
        QTest::newRow("shorter option first in the list")
            << emerging + ", X" << QStringList{"Experience emerging technologies (AI", emerging, "X"}
            << QStringList{emerging, "X"};
        QTest::newRow("unknown pieces kept as they stand") << "A, zz, B" << QStringList{"A", "B"}
                                                           << QStringList{"A", "zz", "B"};
    }
    void optionWithSeparatorComesBackWhole()
    {
        QFETCH(QString, saved);
        QFETCH(QStringList, options);
        QTEST(splitOptions(saved, options), "pieces");
        // The draft restore of the questionnaire reads it the same way and writes it back
        // unchanged.
        const QList<Question> questionList = questionsOf(questionnaire());
        StepAnswers r;
        applyInitials(r, questionList, QMap<QString, QString>{{"m", "C, D, A"}});
        QCOMPARE(r.multiple.value("m"), (QStringList{"C, D", "A"}));
        QCOMPARE(finalAnswers(questionList, r).value("m"), QStringLiteral("C, D, A"));
    }

    // Questions are checked in questionnaire order and only the first gap is reported. The "%s"
    // stays in the message and the question's text travels separately as the argument; the message
    // for a text question has none.
    void firstMissingAnswer_data()
    {
        QTest::addColumn<QString>("t");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("y");   // "", "Yes" or "No"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("argument");
        QTest::newRow("blank text first") << "  " << "" << "" << "Please answer all required questions" << "";
        QTest::newRow("then the single choice") << "x" << "" << "" << "Please select an option for: %s" << "Format?";
        QTest::newRow("then yes/no") << "x" << "A" << "" << "Please answer: %s" << "Budget?";
        QTest::newRow("complete") << "x" << "A" << "No" << "" << "";
    }
    void firstMissingAnswer()
    {
        QFETCH(QString, t);
        QFETCH(QString, s);
        QFETCH(QString, y);
        const QList<Question> questionList = questionsOf(questionnaire());
        StepAnswers r;
        applyInitials(r, questionList, std::nullopt);
        r.stepTexts["t"] = t;
        r.unique["s"] = s;
        // A yes/no counts as answered once its key exists, whatever its value, so the "No" of the
        // last row is complete. An empty column leaves the key out.
        if (!y.isEmpty())
            r.yesNo["y"] = y == "Yes";
        const auto missing = firstMissing(questionList, r);
        QTEST(missing ? missing->message : QString(), "message");
        QTEST(missing ? missing->messageArgument.value_or(QString()) : QString(), "argument");
    }

    void requiredMultipleChoiceLeftEmpty()
    {
        QJsonObject reply = questionnaire();
        // Qt's JSON accessors return copies, so the changed question has to be put back into the
        // list and the list back into the reply, or questionsOf would still see "m" as optional.
        QJsonArray list = reply["questionnaire"].toArray();
        QJsonObject m = list[2].toObject();
        m["required"] = true;
        list[2] = m;
        reply["questionnaire"] = list;
        const QList<Question> questionList = questionsOf(reply);
        StepAnswers r;
        applyInitials(r, questionList, QMap<QString, QString>{{"t", "x"}, {"s", "A"}, {"y", "No"}});
        QCOMPARE(firstMissing(questionList, r)->messageArgument.value_or(QString()), QStringLiteral("Tools?"));
    }

    void samplesAnswerTheSeededQuestions()
    {
        // Every sample set fills what the hackathon questions ask for and names no product.
        for (int i = 0; i < 3; ++i) {
            const QJsonObject hack = answersSample(kHack, i);
            QVERIFY(hack.contains("hackathon_theme"));
            const QJsonObject other = answersSample(kExchange, i);
            QVERIFY(other.contains("budget_availability"));
            for (const QJsonObject &set : {hack, other}) {
                // Searching the serialized set covers keys and nested values in one go. The
                // comparison is case-sensitive.
                const QString text = QString::fromUtf8(QJsonDocument(set).toJson());
                for (const char *name : {"TensorFlow", "PyTorch", "OpenAI", "AWS", "Azure", "GCP", "Flutter"})
                    QVERIFY2(!text.contains(QLatin1String(name)), name);
            }
        }
    }

    // The limits themselves, 08:00 and 19:00, are still within office hours; one minute beyond
    // either is outside. A preset is found only when both ends match it.
    void timeWindow_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<QString>("preset");
        QTest::newRow("office day") << "08:00" << "19:00" << false << "All day";
        QTest::newRow("a minute early") << "07:59" << "13:00" << true << "";
        QTest::newRow("a minute late") << "14:00" << "19:01" << true << "";
        QTest::newRow("morning") << "09:00" << "13:00" << false << "Morning";
        QTest::newRow("afternoon") << "14:00" << "18:00" << false << "Afternoon";
        QTest::newRow("seconds do not count") << "14:00:30" << "18:00:59" << false << "Afternoon";
    }
    void timeWindow()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        const auto t = [](const QString &s) { return QTime::fromString(s, s.size() > 5 ? "HH:mm:ss" : "HH:mm"); };
        const JanelaDeHorario j(t(start), t(end));
        QTEST(j.foraDoExpediente(), "outside");
        const auto p = prontoEquivalente(j);
        QTEST(p ? QString::fromLatin1(p->label) : QString(), "preset");
        // Built from hour and minute alone: 14:00:30 to 18:00:59 has to equal 14:00 to 18:00.
        // Equal windows must also hash the same, or lookups in hashed containers would miss them.
        const JanelaDeHorario same(QTime(t(start).hour(), t(start).minute()), QTime(t(end).hour(), t(end).minute()));
        QCOMPARE(j, same);
        QCOMPARE(qHash(j), qHash(same));
    }

    // Moving one end past or onto the other keeps the length of four hours by moving the other end
    // along: an end of 08:00 pulls the start to 04:00. If the order still holds, the other end
    // stays, as with a start of 12:00.
    void editHour_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("valid");
        // All from 09:00 – 13:00.
        QTest::newRow("end before start keeps the length") << false << "08:00" << "04:00 \u2013 08:00" << true;
        QTest::newRow("start still before end") << true << "12:00" << "12:00 \u2013 13:00" << true;
        // 22:00 plus four hours is 02:00, which as a clock time lies before the start, so the
        // result is returned but is not valid.
        QTest::newRow("start past end wraps midnight") << true << "22:00" << "22:00 \u2013 02:00" << false;
        QTest::newRow("end at the start") << false << "09:00" << "05:00 \u2013 09:00" << true;
        QTest::newRow("later end") << false << "17:30" << "09:00 \u2013 17:30" << true;
    }
    void editHour()
    {
        QFETCH(bool, start);
        QFETCH(QString, picked);
        const JanelaDeHorario j = editTime(JanelaDeHorario(QTime(9, 0), QTime(13, 0)), start, QTime::fromString(picked, "HH:mm"));
        QTEST(j.text(), "result");
        QTEST(j.valida(), "valid");
    }

    // Adding a day that is already picked returns no value, so a caller can tell that nothing
    // changed; a new day is inserted in date order. Adding minutes wraps around midnight in both
    // directions.
    void pickedDays()
    {
        const QList<QDate> one = {QDate(2030, 3, 12)};
        QCOMPARE(addDay(one, QDate(2030, 3, 12)), std::nullopt);
        QCOMPARE(*addDay(one, QDate(2030, 3, 10)), (QList<QDate>{QDate(2030, 3, 10), QDate(2030, 3, 12)}));
        QCOMPARE(addUp(QTime(23, 30), 90), QTime(1, 0));
        QCOMPARE(addUp(QTime(0, 30), -60), QTime(23, 30));
    }

    // One picked day is enough for the preview if setup and teardown make it occupy more days; a
    // single day that occupies only itself shows none.
    void previewShows_data()
    {
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("occupied");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("one event day") << 1 << 1 << false;
        QTest::newRow("one day with setup and teardown") << 1 << 3 << true;
        QTest::newRow("two event days") << 2 << 2 << true;
    }
    void previewShows()
    {
        QFETCH(int, picked);
        QFETCH(int, occupied);
        QTEST(showsPreview(picked, occupied), "shown");
    }
};

// The guiless main creates no GUI application, so the tests run without a display. The include
// after it is needed because the Q_OBJECT class is defined in a source file, whose moc output has
// to be compiled along with it.
QTEST_GUILESS_MAIN(TestBookingSteps)
#include "tst_booking_steps.moc"

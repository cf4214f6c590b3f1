// Reading the journey reply: the defaults of missing keys, the counter and the bar, the
// title, icon and pill of each row, its people line and what its ping hands over.
#include "l10n/l10n.h"
#include "services/areas/journey_rules.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Journey;

namespace {
// Aborts the whole run on broken JSON or on a top level that is not an object. Without that, a
// mistyped fixture would read as an empty object, and rows that expect defaults could pass for the
// wrong reason.
QJsonObject obj(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", json);
    return doc.object();
}
} // namespace

// Each test is a pair: the _data slot fills a table and the slot of the same name runs once per
// row, feeding the JSON to the Journey functions as a server reply would arrive. The functions
// take plain JSON objects, so the language is the one piece of state the tests share.
class TestJourneyRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }
    // Runs after every data row, failed ones included, so a test that switches to Portuguese or
    // French cannot leave its language to the next.
    void cleanup() { L10n::setLanguage(QStringLiteral("en")); }

    void reply_data()
    {
        // The JSON column is bytes, so each row wraps its text in QByteArray: a bare literal
        // streamed into a row becomes a QString and would not match the column's type.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("allDone");
        QTest::newRow("nothing at all") << QByteArray("{}") << 0 << "0 / 0" << 0.0 << false;
        // Without a total the number of rows stands in for it: three empty rows and one ready give
        // "1 / 3".
        QTest::newRow("total left out counts the rows")
            << QByteArray(R"({"porArea":[{},{},{}],"prontas":1})") << 3 << "1 / 3" << 1.0 / 3 << false;
        // A zero that is present is kept. The one row does not replace it, and the fraction is 0
        // instead of a division by zero.
        QTest::newRow("zero of zero leaves the bar empty")
            << QByteArray(R"({"porArea":[{}],"prontas":0,"total":0})") << 1 << "0 / 0" << 0.0 << false;
        // Both numbers are cut before the division: 1.9 becomes 1 and 2.5 becomes 2, so the bar is
        // at 0.5 and not at 0.76.
        QTest::newRow("fractions are cut off")
            << QByteArray(R"({"porArea":[],"prontas":1.9,"total":2.5})") << 0 << "1 / 2" << 0.5 << false;
        // The flag is read by itself and not worked out from the counts; the next row has the same
        // 3 of 3 and is still not done.
        QTest::newRow("all done only for a literal true")
            << QByteArray(R"({"prontas":3,"total":3,"tudoPronto":true})") << 0 << "3 / 3" << 1.0 << true;
        QTest::newRow("a text true is not done")
            << QByteArray(R"({"prontas":3,"total":3,"tudoPronto":"true"})") << 0 << "3 / 3" << 1.0 << false;
        QTest::newRow("a one is not done") << QByteArray(R"({"tudoPronto":1})") << 0 << "0 / 0" << 0.0 << false;
        // Texts are not converted. "2" falls back to 0 ready, and "9" falls back to the row count,
        // which is 2.
        QTest::newRow("numbers as texts fall back")
            << QByteArray(R"({"porArea":[{},{}],"prontas":"2","total":"9"})") << 2 << "0 / 2" << 0.0 << false;
        // Only the fraction is capped at 1; the counter still shows the numbers as they came, "4 /
        // 3".
        QTest::newRow("more ready than total fills the bar, no more")
            << QByteArray(R"({"prontas":4,"total":3})") << 0 << "4 / 3" << 1.0 << false;
        // Dividing would give -0.5. A total below zero is treated like zero for the bar but is
        // still printed.
        QTest::newRow("a negative total leaves the bar empty")
            << QByteArray(R"({"prontas":1,"total":-2})") << 0 << "1 / -2" << 0.0 << false;
        // Values beyond the range of int stop at its maximum, 2147483647, so the two stay equal
        // and the fraction is 1.
        QTest::newRow("a huge count does not wrap round")
            << QByteArray(R"({"prontas":1e300,"total":1e300})") << 0 << "2147483647 / 2147483647" << 1.0 << false;
        // An object in place of the list counts as no rows, and the missing total then falls back
        // to 0 as well.
        QTest::newRow("porArea not a list") << QByteArray(R"({"porArea":{"area":"BUSINESS"}})") << 0 << "0 / 0" << 0.0
                                            << false;
    }
    void reply()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, rows);
        QFETCH(QString, counter);
        QFETCH(double, fraction);
        QFETCH(bool, allDone);
        const QJsonObject r = obj(json.constData());
        QCOMPARE(byArea(r).size(), rows);
        QCOMPARE(counterText(readyCount(r), total(r)), counter);
        // An absolute tolerance is used because some expected values are 0, where a relative
        // comparison of doubles is of little use. The message prints the fraction that was
        // computed.
        QVERIFY2(qAbs(fractionOf(readyCount(r), total(r)) - fraction) < 1e-9, qPrintable(QString::number(fractionOf(readyCount(r), total(r)))));
        QCOMPARE(everythingReady(r), allDone);
    }

    void row_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("scope");
        // Tones travel through the table as int and are compared with the same cast in row(), so a
        // failure prints two numbers.
        const int green = int(EntryTone::green), orange = int(EntryTone::orange), muted = int(EntryTone::muted);
        const QString tech = QStringLiteral("Experiences to build: prototypes, immersive, video, demos.");
        // With only the area given, title, icon and scope all come from its code, and the missing
        // status reads as pending.
        QTest::newRow("tech & design without a label")
            << QByteArray(R"({"area":"TECH_DESIGN"})") << "Tech & Design" << "dashboard_customize" << "Pending" << muted << tech;
        // A label in the reply wins over the built-in English one, which would be "Business" here.
        QTest::newRow("label shown as written")
            << QByteArray(R"({"area":"BUSINESS","rotulo":"Negócios","status":"PENDING"})") << "Negócios" << "insights"
            << "Pending" << muted << "Problem statement, engagement validation and outcomes.";
        // Only a missing label falls back to the area's name. One that is present but empty is
        // taken as it is, so the title is blank.
        QTest::newRow("an empty label stays empty")
            << QByteArray(R"({"area":"MARKETING","rotulo":""})") << "" << "celebration" << "Pending" << muted
            << "Spaces, hospitality, logistics, materials and funding.";
        // A code that is not known has no title, no scope and a neutral icon, but the row still
        // gets a pill.
        QTest::newRow("unknown area") << QByteArray(R"({"area":"FINANCE"})") << "" << "radio_button_unchecked" << "Pending"
                                      << muted << "";
        QTest::newRow("lower-case code is unknown")
            << QByteArray(R"({"area":"tech_design"})") << "" << "radio_button_unchecked" << "Pending" << muted << "";
        QTest::newRow("no area at all") << QByteArray(R"({})") << "" << "radio_button_unchecked" << "Pending" << muted << "";
        // Once signed off, the state's icon replaces the area's: "check" instead of "insights".
        // The scope line still follows the area.
        QTest::newRow("signed off") << QByteArray(R"({"area":"BUSINESS","status":"READY"})") << "Business" << "check"
                                    << "Signed off" << green << "Problem statement, engagement validation and outcomes.";
        // The state decides pill, tone and icon without knowing the area, and the title comes from
        // the label. Only the scope needs a known code.
        QTest::newRow("sent back, unknown area")
            << QByteArray(R"({"area":"X","rotulo":"Legal","status":"CHANGES_REQUESTED"})") << "Legal" << "priority_high"
            << "Waiting for you" << orange << "";
        QTest::newRow("any other status is pending")
            << QByteArray(R"({"area":"MARKETING","status":"APPROVED"})") << "Marketing" << "celebration" << "Pending" << muted
            << "Spaces, hospitality, logistics, materials and funding.";
        QTest::newRow("status in lower case is pending")
            << QByteArray(R"({"area":"MARKETING","status":"ready"})") << "Marketing" << "celebration" << "Pending" << muted
            << "Spaces, hospitality, logistics, materials and funding.";
    }
    void row()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, pill);
        QFETCH(int, tone);
        QFETCH(QString, scope);
        const QJsonObject e = obj(json.constData());
        QCOMPARE(titleOf(e), title);
        QCOMPARE(iconOf(e), icon);
        // Pill and tone depend on the state alone, so they are given stateOf(e). The icon takes
        // the whole row because a pending one shows its area's icon.
        QCOMPARE(sealOf(stateOf(e)), pill);
        QCOMPARE(int(toneOf(stateOf(e))), tone);
        QCOMPARE(entryScope(e), scope);
    }

    // The fallback title is the English label in every language; the scope line is not.
    void fallbackTitleIsNotTranslated()
    {
        L10n::setLanguage(QStringLiteral("pt"));
        const QJsonObject e = obj(R"({"area":"TECH_DESIGN"})");
        QCOMPARE(titleOf(e), QStringLiteral("Tech & Design"));
        QCOMPARE(entryScope(e),
                 L10n::tr(QStringLiteral("Experiences to build: prototypes, immersive, video, demos.")));
        // The comparison above would also pass if the lookup handed the English key back, so this
        // line proves that a translation was really used.
        QVERIFY(entryScope(e) != QStringLiteral("Experiences to build: prototypes, immersive, video, demos."));
    }

    void peopleLine_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("warning");
        const QString nobody = QStringLiteral("Nobody holds this area yet — ask an admin to assign it.");
        const char *two = R"("pessoas":[{"name":"Ana","email":"a@x.io"},{"name":"Marco","email":"m@x.io"}])";
        // Joins the two people with the members a row adds. The argument must hold at least one
        // member and no outer braces, or the comma leaves invalid JSON and obj() aborts.
        auto with = [two](const char *rest) { return QByteArray("{") + two + "," + rest + "}"; };

        // A named signer of a signed-off area takes the whole line, even though Marco is still
        // listed as missing.
        QTest::newRow("signed, with the signer")
            << with(R"("status":"READY","confirmadoPor":"Ana","progresso":{"assinaram":[{"name":"Ana"}],"faltam":[{"name":"Marco"}],"total":2})")
            << "Confirmed by Ana" << false;
        QTest::newRow("signed, no signer: the count")
            << with(R"("status":"READY","progresso":{"assinaram":[{"name":"Ana"}],"faltam":[{"name":"Marco"}],"total":2})")
            << "1 of 2 signed · waiting on Marco" << false;
        // A signer made of spaces counts as none. The signed number is the length of "assinaram",
        // so an entry without a name still counts, and an empty "faltam" leaves nothing after
        // "waiting on ".
        QTest::newRow("signed, a blank signer: the count")
            << with(R"("status":"READY","confirmadoPor":"  ","progresso":{"assinaram":[{}],"faltam":[],"total":2})")
            << "1 of 2 signed · waiting on " << false;
        // The signer is used only with the status READY; here the line falls back to the count.
        QTest::newRow("a signer of a pending area is not shown")
            << with(R"("status":"PENDING","confirmadoPor":"Ana","progresso":{"assinaram":[],"faltam":[{"name":"Ana"},{"name":"Marco"}],"total":2})")
            << "0 of 2 signed · waiting on Ana, Marco" << false;
        QTest::newRow("no progress: total is the people")
            << with(R"("status":"PENDING")") << "0 of 2 signed · waiting on " << false;
        // The total falls back to the two people. The second missing entry has no name but keeps
        // its place, hence the trailing comma and space.
        QTest::newRow("progress total left out: the people")
            << with(R"("progresso":{"assinaram":[{}],"faltam":[{"name":"Marco"},{}]})") << "1 of 2 signed · waiting on Marco, "
            << false;
        QTest::newRow("total of zero: the people's names")
            << with(R"("progresso":{"assinaram":[],"faltam":[],"total":0})") << "Ana, Marco" << false;
        // 0.9 is cut to 0, and a total below one shows the people's names instead of a count.
        QTest::newRow("total under one after cutting")
            << with(R"("progresso":{"total":0.9})") << "Ana, Marco" << false;
        QTest::newRow("nobody holds it") << QByteArray(R"({"pessoas":[],"status":"PENDING"})") << nobody << true;
        QTest::newRow("nobody, people left out") << QByteArray(R"({"area":"BUSINESS"})") << nobody << true;
        // Having nobody comes before the state: a signed-off area without people still shows the
        // warning.
        QTest::newRow("signed by nobody who still holds it")
            << QByteArray(R"({"status":"READY","pessoas":[]})") << nobody << true;
        QTest::newRow("a person without a name")
            << QByteArray(R"({"pessoas":[{"email":"a@x.io"},{"name":"Bo"}],"progresso":{"total":0}})") << ", Bo" << false;
    }
    void peopleLine()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, line);
        QFETCH(bool, warning);
        const PeopleLine l = peopleLineOf(obj(json.constData()));
        QCOMPARE(l.text, line);
        QCOMPARE(l.needsAlert, warning);
    }

    void peopleLineFollowsTheLanguage()
    {
        L10n::setLanguage(QStringLiteral("fr"));
        const QJsonObject e = obj(R"({"status":"READY","confirmadoPor":"Ana","pessoas":[{"name":"Ana"}]})");
        QCOMPARE(peopleLineOf(e).text, L10n::trArgs(QStringLiteral("Confirmed by %s"), {QStringLiteral("Ana")}));
        QVERIFY(peopleLineOf(e).text != QStringLiteral("Confirmed by Ana"));
    }

    void ping_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<bool>("shown");
        QTest::newRow("pending: everyone's address as written")
            << QByteArray(R"({"status":"PENDING","pessoas":[{"email":" a@x.io"},{"email":"nobody"},{"email":""},{"name":"No mail"},{"email":"A@x.io"}]})")
            << QStringList{" a@x.io", "nobody", "A@x.io"} << true;
        QTest::newRow("signers are pinged too")
            << QByteArray(R"({"status":"CHANGES_REQUESTED","pessoas":[{"email":"a@x.io"},{"email":"b@x.io"}],"progresso":{"assinaram":[{"name":"A"}]}})")
            << QStringList{"a@x.io", "b@x.io"} << true;
        // The addresses are still collected; it is the status that hides the button. The two
        // checks are independent, and both must pass.
        QTest::newRow("signed off never pings")
            << QByteArray(R"({"status":"READY","pessoas":[{"email":"a@x.io"}]})") << QStringList{"a@x.io"} << false;
        // An address that is not text, like 42, counts as missing. With no address left, the
        // button is hidden although the area is pending.
        QTest::newRow("nobody with an address")
            << QByteArray(R"({"status":"PENDING","pessoas":[{"name":"A"},{"email":""},{"email":42}]})") << QStringList{} << false;
        QTest::newRow("nobody at all") << QByteArray(R"({})") << QStringList{} << false;
        QTest::newRow("an address without @ still shows the button")
            << QByteArray(R"({"pessoas":[{"email":"nobody"}]})") << QStringList{"nobody"} << true;
    }
    void ping()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, emails);
        QFETCH(bool, shown);
        const QJsonObject e = obj(json.constData());
        QCOMPARE(emailsForCall(e), emails);
        QCOMPARE(showsCall(e), shown);
    }
};

// The rules need no window, so this main creates only a core application. The .moc include below
// is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestJourneyRules)
#include "tst_journey_rules.moc"

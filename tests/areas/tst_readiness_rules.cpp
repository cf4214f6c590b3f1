// The readiness block's rules without a window: which areas get a card, when the whole
// engagement counts as ready, what each card says, who sees the block and who may open
// a card, and the title the approval panel is given.
#include "l10n/l10n.h"
#include "services/areas/readiness_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Readiness;

namespace {

// Text that does not parse, or is not a list, gives an empty array, which these rules read as "no
// records". A row's fixture must therefore be valid to test what its name says.
QJsonArray records(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).array();
}

// Empty text stands for an area without a record, which is not the same as a record with no keys:
// "{}" gives an object.
std::optional<QJsonObject> record(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return QJsonDocument::fromJson(text).object();
}

// Empty text stands for nobody signed in. Anything else goes through User::fromJson, so the access
// rows also cover how roles and areas are read.
std::optional<User> user(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return User::fromJson(QJsonDocument::fromJson(text).object());
}

// Turns the areas into their codes so that a failed comparison prints readable names. The order is
// kept, because the order is part of what is tested.
QStringList codes(const QList<AreaAprovacao> &areas)
{
    QStringList out;
    for (AreaAprovacao a : areas)
        out << AreaAprovacaoX::code(a);
    return out;
}

// The display order, and also the expected result whenever the filter would leave no area at all.
const QStringList kAll{"BUSINESS", "MARKETING", "TECH_DESIGN"};

} // namespace

// The slots hand parsed replies to the Readiness functions and compare plain values. The areas
// shown also decide when everything counts as ready, so a change to that filter can move the
// results of both tests.
class TestReadinessRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row, so the Portuguese rows of subtitle() do not affect what follows.
    void init() { L10n::setLanguage(QStringLiteral("en")); }

    void shownAreas_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no records: every area") << QByteArray("[]") << kAll;
        // Leaving out all three would empty the block, so the filter gives way and shows them all.
        QTest::newRow("every area not required: every area")
            << QByteArray(R"([{"area":"BUSINESS","required":false},{"area":"MARKETING","required":false},
                             {"area":"TECH_DESIGN","required":false}])")
            << kAll;
        QTest::newRow("only marketing required")
            << QByteArray(R"([{"area":"BUSINESS","required":false},{"area":"MARKETING","required":true},
                             {"area":"TECH_DESIGN","required":false}])")
            << QStringList{"MARKETING"};
        // Codes match exactly: lower case, a leading space and a missing code are all ignored.
        // Marketing has no "required" key and is shown, so a missing key means required.
        QTest::newRow("only marketing's code is known")
            << QByteArray(R"([{"area":"business"},{"area":"MARKETING"},{"area":" TECH_DESIGN"},{"status":"READY"}])")
            << QStringList{"MARKETING"};
        QTest::newRow("no known code at all: every area")
            << QByteArray(R"([{"area":"SALES"},{"area":null}])") << kAll;
        // The text "false", null and 0 are not the boolean false, so all three areas stay.
        QTest::newRow("only an explicit false leaves an area out")
            << QByteArray(R"([{"area":"TECH_DESIGN","required":"false"},{"area":"BUSINESS","required":null},
                             {"area":"MARKETING","required":0}])")
            << kAll;
        // Areas come out in the order of kAll. The repeated code gives one card, and marketing is
        // absent because other known areas were found.
        QTest::newRow("fixed order whatever the reply's order, each area once")
            << QByteArray(R"([{"area":"TECH_DESIGN"},{"area":"BUSINESS"},{"area":"TECH_DESIGN"}])")
            << QStringList{"BUSINESS", "TECH_DESIGN"};
    }
    void shownAreas()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        QCOMPARE(codes(_areasExibidas(records(reply))), expected);
    }

    void everythingReady_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("expected");
        // An empty reply shows all three areas, and an area without a record is pending, so
        // nothing counts as ready by default.
        QTest::newRow("no records: three pending areas") << QByteArray("[]") << false;
        QTest::newRow("all three ready")
            << QByteArray(R"([{"area":"BUSINESS","status":"READY"},{"area":"MARKETING","status":"READY"},
                             {"area":"TECH_DESIGN","status":"READY"}])")
            << true;
        QTest::newRow("one waiting for the requester")
            << QByteArray(R"([{"area":"BUSINESS","status":"READY"},{"area":"MARKETING","status":"CHANGES_REQUESTED"},
                             {"area":"TECH_DESIGN","status":"READY"}])")
            << false;
        // Only the areas on display are asked. Business and tech & design are left out, so the
        // pending status of the latter does not hold the result back.
        QTest::newRow("a single displayed area that is ready is enough")
            << QByteArray(R"([{"area":"BUSINESS","required":false},{"area":"MARKETING","status":"READY"},
                             {"area":"TECH_DESIGN","required":false,"status":"PENDING"}])")
            << true;
        // The only record is left out, so the filter falls back to all three areas. Marketing and
        // tech & design have no record, which is enough for false whatever business says.
        QTest::newRow("every area left out: all three shown, none ready")
            << QByteArray(R"([{"area":"BUSINESS","required":false,"status":"READY"}])") << false;
        QTest::newRow("status compared exactly")
            << QByteArray(R"([{"area":"MARKETING","status":"ready"}])") << false;
        // A later READY does not override the first PENDING. With the two records swapped, the
        // order would matter the other way.
        QTest::newRow("the first record of an area decides")
            << QByteArray(R"([{"area":"MARKETING","status":"PENDING"},{"area":"MARKETING","status":"READY"}])")
            << false;
    }
    void everythingReady()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, expected);
        QCOMPARE(_tudoPronto(records(reply)), expected);
    }

    void subtitle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<AreaAprovacao>("area");
        QTest::addColumn<QByteArray>("rec");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("currentState");
        const int isReady = int(Situation::isReady), wait = int(Situation::awaitingRequester),
                  pending = int(Situation::pending);
        // The totals 8, 22 and 17 belong to the area and not to the reply, so they are there even
        // without a record.
        QTest::newRow("no record: business") << "en" << AreaAprovacao::business << QByteArray() << "0 of 8 items" << pending;
        QTest::newRow("no record: marketing") << "en" << AreaAprovacao::marketing << QByteArray() << "0 of 22 items" << pending;
        QTest::newRow("no record: tech & design") << "en" << AreaAprovacao::techDesign << QByteArray() << "0 of 17 items" << pending;
        QTest::newRow("ready with its confirmer")
            << "en" << AreaAprovacao::business
            << QByteArray(R"({"area":"BUSINESS","status":"READY","confirmedBy":{"name":"Marco Manager"}})")
            << "Ready · Marco Manager" << isReady;
        // The record carries no area here: the area is passed separately, and the record gives
        // only status, confirmer and checklist.
        QTest::newRow("ready, confirmer without a name")
            << "en" << AreaAprovacao::business << QByteArray(R"({"status":"READY","confirmedBy":{}})") << "Ready" << isReady;
        QTest::newRow("ready, blank name")
            << "en" << AreaAprovacao::business << QByteArray(R"({"status":"READY","confirmedBy":{"name":"  "}})")
            << "Ready" << isReady;
        // The ticked item is not counted in the text; once the requester has to act, the status
        // replaces the count.
        QTest::newRow("sent back to the requester")
            << "en" << AreaAprovacao::marketing
            << QByteArray(R"({"status":"CHANGES_REQUESTED","checklist":{"itens":{"budget_approved":true}}})")
            << "Waiting for requester" << wait;
        // Of the four items only "a" holds the boolean true. The false, the text "true" and the
        // number 1 are skipped, which gives 1 of 8.
        QTest::newRow("only exact true counts")
            << "en" << AreaAprovacao::business
            << QByteArray(R"({"status":"PENDING","checklist":{"itens":{"a":true,"b":false,"c":"true","d":1}}})")
            << "1 of 8 items" << pending;
        QTest::newRow("an unknown status is pending")
            << "en" << AreaAprovacao::marketing
            << QByteArray(R"({"status":"DRAFT","checklist":{"itens":{"a":true,"b":true}}})") << "2 of 22 items" << pending;
        QTest::newRow("experiences count as tech & design items")
            << "en" << AreaAprovacao::techDesign
            << QByteArray(R"({"checklist":{"itens":{"custom_prototype":true,"immersive_experience":true,"live_demo":true,
                "video":true,"presentation":true,"data_story":true,"ai_demo":true,"interactive_installation":true,
                "physical_mockup":true,"hands_on_workshop":true,"event_identity":true,"customer_delight":true}}})")
            << "12 of 17 items" << pending;
        // Ticks are counted without comparing their keys with the area's own items, and the count
        // is not capped: ten ticks against eight items read "10 of 8".
        QTest::newRow("more ticked than the table holds is shown as it is")
            << "en" << AreaAprovacao::business
            << QByteArray(R"({"checklist":{"itens":{"a":true,"b":true,"c":true,"d":true,"e":true,"f":true,
                "g":true,"h":true,"i":true,"j":true}}})")
            << "10 of 8 items" << pending;
        QTest::newRow("translated: ready")
            << "pt" << AreaAprovacao::business
            << QByteArray(R"({"status":"READY","confirmedBy":{"name":"Ana Admin"}})") << "Pronto · Ana Admin" << isReady;
        QTest::newRow("translated: count") << "pt" << AreaAprovacao::business << QByteArray() << "0 de 8 itens" << pending;
    }
    void subtitle()
    {
        QFETCH(QString, language);
        QFETCH(AreaAprovacao, area);
        QFETCH(QByteArray, rec);
        QFETCH(QString, expected);
        QFETCH(int, currentState);
        L10n::setLanguage(language);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function inside the class.
        QCOMPARE(Readiness::subtitle(area, record(rec)), expected);
        QCOMPARE(int(stateOf(record(rec))), currentState);
    }

    void access_data()
    {
        QTest::addColumn<QByteArray>("who");
        QTest::addColumn<bool>("block");
        // What closes each card for a pending record, then for a ready one, in area order.
        QTest::addColumn<QList<int>>("pending");
        QTest::addColumn<QList<int>>("ready");
        const int chevron = int(Final::chevron), pill = int(Final::pending), nothing = int(Final::nothing);
        // What a card ends with when it cannot be opened, for a pending and for a ready record,
        // and when it can. A chevron is the same in both states, so the open list serves both
        // columns.
        const QList<int> closed{pill, pill, pill}, bare{nothing, nothing, nothing}, open{chevron, chevron, chevron};
        QTest::newRow("nobody signed in") << QByteArray() << false << closed << bare;
        QTest::newRow("user without areas")
            << QByteArray(R"({"id":"u1","name":"U","email":"u@x","role":"USER","roles":["USER"]})") << false << closed << bare;
        QTest::newRow("support without areas")
            << QByteArray(R"({"id":"u1","name":"U","email":"u@x","role":"SUPPORT","roles":["SUPPORT"]})") << false << closed << bare;
        // The block is shown, yet no card opens: ADMIN in the list of roles does not count while
        // the main role is MANAGER.
        QTest::newRow("manager without areas sees but opens nothing")
            << QByteArray(R"({"id":"u1","name":"U","email":"u@x","role":"MANAGER","roles":["MANAGER","ADMIN"]})") << true << closed << bare;
        // Holding one area is enough to see the block, even for a plain user. The chevron is in
        // third place because the lists follow the area order.
        QTest::newRow("user holding tech & design opens only it")
            << QByteArray(R"({"id":"u1","name":"U","email":"u@x","role":"USER","roles":["USER"],"areas":["TECH_DESIGN"]})") << true
            << QList<int>{pill, pill, chevron} << QList<int>{nothing, nothing, chevron};
        // "business" does not match the code BUSINESS, so no card opens. The block is still shown,
        // as it is for a manager without areas.
        QTest::newRow("area codes compared exactly")
            << QByteArray(R"({"id":"u1","name":"U","email":"u@x","role":"MANAGER","roles":["MANAGER"],"areas":["business"]})") << true
            << closed << bare;
        QTest::newRow("administrator without areas opens every card")
            << QByteArray(R"({"id":"u1","name":"U","email":"u@x","role":"ADMIN","roles":["ADMIN"]})") << true << open << open;
    }
    void access()
    {
        QFETCH(QByteArray, who);
        QFETCH(bool, block);
        QFETCH(QList<int>, pending);
        QFETCH(QList<int>, ready);
        const std::optional<User> u = user(who);
        QCOMPARE(showsBlock(u), block);
        QList<int> gotPending, gotReady;
        // The expected lists are compared by position, so they depend on areasExigidas() giving
        // business, marketing and tech & design in that order.
        for (AreaAprovacao a : areasExigidas()) {
            gotPending << int(finalOf(u, a, Situation::pending));
            gotReady << int(finalOf(u, a, Situation::isReady));
            // The third state has no column of its own. Its chevron is checked against canOpen()
            // instead, which ties the two functions together for every user and area.
            QCOMPARE(canOpen(u, a), finalOf(u, a, Situation::awaitingRequester) == Final::chevron);
        }
        QCOMPARE(gotPending, pending);
        QCOMPARE(gotReady, ready);
    }

    void displayName_data()
    {
        // The first two columns are QVariant so that a row can tell a missing name, QVariant(),
        // from a blank one such as QVariant(" ").
        QTest::addColumn<QVariant>("event");
        QTest::addColumn<QVariant>("organization");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("expected");
        QTest::newRow("event name, trimmed") << QVariant(" Claims Day ") << QVariant("Brightwater") << "Bw Ltd" << "Claims Day";
        // A name of spaces is treated as missing, so the choice moves on from event to
        // organisation and then to company.
        QTest::newRow("blank event: organisation") << QVariant("   ") << QVariant("Brightwater") << "Bw Ltd" << "Brightwater";
        QTest::newRow("no event: organisation") << QVariant() << QVariant("Brightwater") << "Bw Ltd" << "Brightwater";
        QTest::newRow("blank organisation: company") << QVariant() << QVariant(" ") << "Pinecrest Outdoor" << "Pinecrest Outdoor";
        QTest::newRow("neither: company") << QVariant() << QVariant() << "Pinecrest Outdoor" << "Pinecrest Outdoor";
    }
    void displayName()
    {
        QFETCH(QVariant, event);
        QFETCH(QVariant, organization);
        QFETCH(QString, company);
        QFETCH(QString, expected);
        // An invalid variant becomes an empty optional. A blank text stays a value, so the
        // function under test has to reject it by itself.
        auto opt = [](const QVariant &v) { return v.isValid() ? std::optional(v.toString()) : std::nullopt; };
        QCOMPARE(Readiness::displayName(opt(event), opt(organization), company), expected);
    }
};

QTEST_GUILESS_MAIN(TestReadinessRules)
#include "tst_readiness_rules.moc"

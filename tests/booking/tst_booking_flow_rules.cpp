/*
 * Checks the rules behind a booking run: step numbers, the maps sent for a new booking and for an
 * edit, drafts and where they resume, checklists, and the entry page layout. Most rules are called
 * as plain functions on a FlowData filled by hand, whose unset optionals stand for steps not yet
 * done. The draft store cases instead swap in an in-memory key-value store and a fixed clock
 * through static setters, and put both back at their end. Table cases keep their rows in a slot
 * with the suffix _data, which Qt Test runs before the slot of the same name.
 */
#include "platform/key_value_store.h"
#include "services/booking/book_layout.h"
#include "services/booking/booking_flow_rules.h"
#include "services/booking/draft_store.h"
#include "services/booking/engagement_options.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace FlowRules;
using Map = QJsonObject;

namespace {

// Of these three types, exchange and hackathon are the ones whose engagement rows expect a
// questionnaire and an alignment call. A visit expects neither, and is also the type sent when a
// run has none.
const QString kVisit = QStringLiteral("ORVELA_VISIT");
const QString kExchange = QStringLiteral("INNOVATION_EXCHANGE");
const QString kHack = QStringLiteral("HACKATHON");

QList<QJsonObject> attendees(int n)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << QJsonObject{{"name", QStringLiteral("P%1").arg(i)}, {"email", QStringLiteral("p%1@x.io").arg(i)}};
    return out;
}

// Holds no "duration", so the value computed by buildBookingData shows through unless a case
// inserts one. Only organizationName is given for the company; the builders derive both
// companyName and accountName from it.
QJsonObject baseInfo()
{
    return {{"requesterName", "Ana"}, {"organizationName", "Acme"}, {"date", "2030-03-04"},
            {"eventDates", QJsonArray{"2030-03-04"}}, {"startTime", "09:00"}, {"endTime", "13:00"}};
}

} // namespace

// Qt Test calls the private slots by name, so renaming a slot means renaming its _data partner
// too. QFETCH takes the variable's name as the column name, and QTEST compares a value with the
// named column of the current row; in both the column's type has to match exactly.
class TestBookingFlowRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- numbering

    void stepNumbering_data()
    {
        // The columns from "total" on are expectations. "requires" tells whether the run needs the
        // questionnaire step.
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("type");   // run's engagement type and chosen format
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("flowData");
        QTest::addColumn<int>("quemVem");
        QTest::addColumn<int>("questionnaire");
        QTest::addColumn<bool>("requires");
        // With no format chosen the total already counts the questionnaire, giving 5, although
        // "requires" is still false. Picking a visit then brings the total down to 4, while
        // exchange and hackathon keep it at 5.
        QTest::newRow("engagement before a format") << false << false << QString() << 5 << 3 << 4 << 5 << false;
        QTest::newRow("engagement, visit") << false << false << kVisit << 4 << 3 << 4 << 5 << false;
        QTest::newRow("engagement, exchange") << false << false << kExchange << 5 << 3 << 4 << 5 << true;
        QTest::newRow("engagement, hackathon") << false << false << kHack << 5 << 3 << 4 << 5 << true;
        // An event has two steps, data as 1 and attendees as 2, and its type has no effect: the
        // hackathon row gives the same numbers. The questionnaire column still says 5 because
        // questionnaireNumber looks only at whether this is an edit.
        QTest::newRow("event") << true << false << kVisit << 2 << 1 << 2 << 5 << false;
        QTest::newRow("event even with a hackathon type") << true << false << kHack << 2 << 1 << 2 << 5 << false;
        // An edit starts at the data step, so data, attendees and questionnaire move from 3, 4, 5
        // to 1, 2, 3. The total is 3 when the type needs the questionnaire and 2 otherwise.
        QTest::newRow("edit of an exchange") << false << true << kExchange << 3 << 1 << 2 << 3 << true;
        QTest::newRow("edit of a hackathon") << false << true << kHack << 3 << 1 << 2 << 3 << true;
        QTest::newRow("edit of a visit") << false << true << kVisit << 2 << 1 << 2 << 3 << false;
        QTest::newRow("edit of an event") << true << true << kVisit << 2 << 1 << 2 << 3 << false;
    }
    void stepNumbering()
    {
        QFETCH(bool, event);
        QFETCH(bool, edit);
        QFETCH(QString, type);
        const TipoAgendamento kind = event ? TipoAgendamento::event : TipoAgendamento::engagement;
        FlowData d;
        // An empty type column leaves the optional unset, so the rule sees "nothing chosen" and
        // not an empty text.
        if (!type.isEmpty())
            d.engagementType = type;
        // A booking id is what marks the run as an edit for flowTotal, which gets no edit flag,
        // unlike the numbering functions below.
        if (edit)
            d.bookingId = QStringLiteral("b-1");
        // The chosen format is passed apart from the run's own type. An edit passes none, so its
        // total of 3 for an exchange has to come from d.engagementType alone.
        const std::optional<QString> formatStep = type.isEmpty() || edit ? std::nullopt : std::optional<QString>(type);
        QTEST(flowTotal(kind, d, formatStep), "total");
        QTEST(dataNumber(kind, edit), "flowData");
        QTEST(whoComesNumber(kind, edit), "quemVem");
        QTEST(questionnaireNumber(edit), "questionnaire");
        QTEST(requiresQuestionnaire(kind, d.engagementType), "requires");
    }

    void suggestedFormat_data()
    {
        // The fit travels as a QJsonValue so that one column can hold both "no fit" (a null value)
        // and a map.
        QTest::addColumn<QJsonValue>("fit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no fit") << QJsonValue() << QString();
        QTest::newRow("not ready") << QJsonValue(Map{{"verdict", "NOT_READY"}}) << QString();
        QTest::newRow("qualifying") << QJsonValue(Map{{"verdict", "QUALIFYING"}}) << kVisit;
        QTest::newRow("race") << QJsonValue(Map{{"verdict", "RACE"}}) << kExchange;
        QTest::newRow("championship") << QJsonValue(Map{{"verdict", "CHAMPIONSHIP"}}) << kExchange;
        // Verdicts are matched exactly and by case. An unknown text, a lower-case one, a number or
        // a missing key gives no suggestion, not a default format.
        QTest::newRow("unknown verdict") << QJsonValue(Map{{"verdict", "PODIUM"}}) << QString();
        QTest::newRow("lower case") << QJsonValue(Map{{"verdict", "race"}}) << QString();
        QTest::newRow("verdict not a text") << QJsonValue(Map{{"verdict", 3}}) << QString();
        QTest::newRow("no verdict") << QJsonValue(Map{{"id", "f"}}) << QString();
    }
    void suggestedFormat()
    {
        QFETCH(QJsonValue, fit);
        QFETCH(QString, expected);
        // Only a JSON object becomes a fit; the null value of the first row turns into nullopt
        // here.
        const auto got = formatoSugeridoPara(fit.isObject() ? std::optional<QJsonObject>(fit.toObject()) : std::nullopt);
        // No suggestion is folded into an empty text so that it can be compared with the
        // "expected" column.
        QCOMPARE(got.value_or(QString()), expected);
    }

    // ---- request maps

    void bookingMap_data()
    {
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("sentType");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("alignment");
        // For an event the type does not shorten the duration: a visit type still gives
        // EIGHT_HOURS, where the engagement visit below gives TWO_HOURS.
        QTest::newRow("event") << true << kVisit << "EIGHT_HOURS" << kVisit << "EVENT" << false;
        QTest::newRow("event without a type") << true << QString() << "EIGHT_HOURS" << kVisit << "EVENT" << false;
        QTest::newRow("visit") << false << kVisit << "TWO_HOURS" << kVisit << "ENGAGEMENT" << false;
        QTest::newRow("exchange") << false << kExchange << "EIGHT_HOURS" << kExchange << "ENGAGEMENT" << true;
        QTest::newRow("hackathon") << false << kHack << "EIGHT_HOURS" << kHack << "ENGAGEMENT" << true;
        // The missing type is sent as a visit, yet the duration stays EIGHT_HOURS. The two hours
        // therefore depend on the type the run really holds, not on the fallback that is sent.
        QTest::newRow("engagement without a type") << false << QString() << "EIGHT_HOURS" << kVisit << "ENGAGEMENT" << false;
    }
    void bookingMap()
    {
        QFETCH(bool, event);
        QFETCH(QString, type);
        FlowData d;
        if (!type.isEmpty())
            d.engagementType = type;
        d.baseInfo = baseInfo();
        const Map m = buildBookingData(event ? TipoAgendamento::event : TipoAgendamento::engagement, d);
        QTEST(m["duration"].toString(), "duration");
        QTEST(m["engagementType"].toString(), "sentType");
        QTEST(m["kind"].toString(), "kind");
        QTEST(m["requiresAlignmentCall"].toBool(), "alignment");
        // toBool() also returns false for a missing key, so this check is what proves that a false
        // value is really sent.
        QVERIFY(m["requiresAlignmentCall"].isBool());
        QCOMPARE(m["companyName"].toString(), QStringLiteral("Acme"));
        QCOMPARE(m["accountName"].toString(), QStringLiteral("Acme"));
        QCOMPARE(m["date"].toString(), QStringLiteral("2030-03-04"));
        // The run has neither fit nor answers, and the keys are then left out altogether, not sent
        // as null or empty.
        QVERIFY(!m.contains("fitAssessmentId"));
        QVERIFY(!m.contains("questionnaireAnswers"));
    }

    void bookingMapCarriesWhatTheRunHolds()
    {
        FlowData d;
        d.engagementType = kHack;
        d.baseInfo = baseInfo();
        // A base information "duration" outranks the computed one: later entries win.
        d.baseInfo->insert("duration", "FOUR_HOURS");
        // The verdict is there to show that only the id of the fit goes into the map, as
        // fitAssessmentId.
        d.fit = Map{{"id", "fit-9"}, {"verdict", "RACE"}};
        d.answers = QMap<QString, QString>{{"q1", "A"}};
        d.attendees = attendees(3);
        const Map m = buildBookingData(TipoAgendamento::engagement, d);
        QCOMPARE(m["duration"].toString(), QStringLiteral("FOUR_HOURS"));
        QCOMPARE(m["fitAssessmentId"].toString(), QStringLiteral("fit-9"));
        QCOMPARE(m["questionnaireAnswers"].toObject(), (Map{{"q1", "A"}}));
        QCOMPARE(m["expectedAttendees"].toInt(), 3);
        QCOMPARE(m["attendees"].toArray().size(), 3);

        d.fit = Map{{"verdict", "RACE"}};   // a fit without an id sends none
        QVERIFY(!buildBookingData(TipoAgendamento::engagement, d).contains("fitAssessmentId"));
    }

    void attendeeCount_data()
    {
        QTest::addColumn<int>("count");   // -1: no list at all
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("sendsList");
        // The expected count is held between 1 and 50: no list and an empty list both give 1, and
        // 57 people give 50. An empty list is not sent, just as an unset one is not.
        QTest::newRow("no list") << -1 << 1 << false;
        QTest::newRow("empty list") << 0 << 1 << false;
        QTest::newRow("one") << 1 << 1 << true;
        QTest::newRow("fifty") << 50 << 50 << true;
        QTest::newRow("more than fifty") << 57 << 50 << true;
    }
    void attendeeCount()
    {
        QFETCH(int, count);
        FlowData d;
        d.baseInfo = baseInfo();
        d.bookingId = QStringLiteral("b-1");
        // A count of -1 skips this, leaving the optional unset; 0 stores a list with nothing in
        // it.
        if (count >= 0)
            d.attendees = attendees(count);
        // The same run goes through both builders, so a change to the limits in only one of them
        // fails here.
        for (const Map &m : {buildBookingData(TipoAgendamento::engagement, d), buildEditData(d)}) {
            QTEST(m["expectedAttendees"].toInt(), "expected");
            QTEST(m.contains("attendees"), "sendsList");
            if (count > 0)
                QCOMPARE(m["attendees"].toArray().size(), count);   // every map, even past 50
        }
    }

    void editMap()
    {
        FlowData d;
        d.bookingId = QStringLiteral("b-7");
        // Type and fit are filled in on purpose: the absence checks below then show that
        // buildEditData leaves them out, not that the run had nothing to send.
        d.engagementType = kExchange;
        d.fit = Map{{"id", "fit-1"}};
        d.baseInfo = baseInfo();
        d.answers = QMap<QString, QString>{{"q2", "B"}};
        const Map m = buildEditData(d);
        // An edit puts the booking under review, while the base information and answers travel as
        // they do for a new booking.
        QCOMPARE(m["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(m["companyName"].toString(), QStringLiteral("Acme"));
        QCOMPARE(m["accountName"].toString(), QStringLiteral("Acme"));
        QCOMPARE(m["questionnaireAnswers"].toObject(), (Map{{"q2", "B"}}));
        // Passing the key as the message of QVERIFY2 names the offending one when a check fails.
        for (const char *absent : {"duration", "engagementType", "kind", "fitAssessmentId", "requiresAlignmentCall"})
            QVERIFY2(!m.contains(QLatin1String(absent)), absent);
        QCOMPARE(m["startTime"].toString(), QStringLiteral("09:00"));
    }

    // ---- drafts of a run

    void draftRoundTrip()
    {
        // Fills the parts of a run that the draft has to carry, but no booking id, so the resumed
        // run must come back as a new booking and not as an edit.
        FlowData d;
        d.engagementType = kHack;
        d.fit = Map{{"id", "fit-1"}, {"verdict", "RACE"}};
        d.baseInfo = baseInfo();
        d.attendees = attendees(2);
        d.answers = QMap<QString, QString>{{"q1", "A"}};
        d.lastStep = QStringLiteral("fluxo-participantes");
        const Map draft = draftOf(TipoAgendamento::engagement, d, kHack);
        QCOMPARE(draft["tipo"].toString(), QStringLiteral("engagement"));
        QCOMPARE(draft["formato"].toString(), kHack);
        // The key is expected only when there is something to store under it, and this run sets no
        // partial fit.
        QVERIFY(!draft.contains("fitParcial"));
        // Through JSON text, as the store keeps it.
        const Map stored = QJsonDocument::fromJson(QJsonDocument(draft).toJson()).object();
        const Resumed r = resumeFrom(stored);
        QCOMPARE(r.formatoEscolhido.value_or(QString()), kHack);
        // Reading through the optionals assumes they are filled, which a stored entry of the right
        // JSON kind ensures.
        QCOMPARE(*r.flowData.fit, *d.fit);
        QCOMPARE(*r.flowData.baseInfo, *d.baseInfo);
        QCOMPARE(*r.flowData.attendees, *d.attendees);
        QCOMPARE(*r.flowData.answers, *d.answers);
        QCOMPARE(r.flowData.lastStep.value_or(QString()), QStringLiteral("fluxo-participantes"));
        QVERIFY(!r.flowData.editingId());
    }

    void damagedDraftEntriesAreLeftEmpty()
    {
        // Each entry has a wrong kind: a text for the fit, a list for the base information, a
        // number for the step. A bad entry is dropped by itself and does not reject the whole
        // draft; answers are kept and turned into text, so 4 becomes "4" and true becomes "true".
        const Resumed r = resumeFrom(Map{{"fit", "x"}, {"baseInfo", QJsonArray{1}}, {"answers", Map{{"q1", 4}, {"q2", true}}},
                                       {"passo", 3}});
        QVERIFY(!r.flowData.fit);
        QVERIFY(!r.flowData.baseInfo);
        QVERIFY(!r.flowData.lastStep);
        QCOMPARE(r.flowData.answers->value("q1"), QStringLiteral("4"));
        QCOMPARE(r.flowData.answers->value("q2"), QStringLiteral("true"));
    }

    void resumeTarget_data()
    {
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("stepKey");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // lastStep names the last step completed, and the target is the one after it: fluxo-fit
        // leads to fluxo-formato, and fluxo-formato to fluxo-dados.
        QTest::newRow("nothing done") << false << QString() << QString() << "fluxo-fit";
        QTest::newRow("after fit") << false << "fluxo-fit" << QString() << "fluxo-formato";
        QTest::newRow("after format") << false << "fluxo-formato" << kVisit << "fluxo-dados";
        QTest::newRow("after base info") << false << "fluxo-dados" << kVisit << "fluxo-participantes";
        // A visit has no questionnaire to go on to, so the run reopens on the attendees step. For
        // a hackathon the same step leads to fluxo-questionario.
        QTest::newRow("after attendees, visit") << false << "fluxo-participantes" << kVisit << "fluxo-participantes";
        QTest::newRow("after attendees, hackathon") << false << "fluxo-participantes" << kHack << "fluxo-questionario";
        // A key that is not a known step counts as nothing done and sends the run back to the
        // start.
        QTest::newRow("unknown step") << false << "fluxo-x" << kHack << "fluxo-fit";
        // An event resumes at fluxo-dados whether nothing or the attendees step was done.
        QTest::newRow("event, nothing done") << true << QString() << QString() << "fluxo-dados";
        QTest::newRow("event after attendees") << true << "fluxo-participantes" << kVisit << "fluxo-dados";
    }
    void resumeTarget()
    {
        QFETCH(bool, event);
        QFETCH(QString, stepKey);
        QFETCH(QString, type);
        FlowData d;
        if (!stepKey.isEmpty())
            d.lastStep = stepKey;
        if (!type.isEmpty())
            d.engagementType = type;
        QTEST(stepOnResume(event ? TipoAgendamento::event : TipoAgendamento::engagement, d), "expected");
    }

    void smartSeed()
    {
        QVERIFY(!smartSeedFor(QStringLiteral("  "), std::nullopt));
        // Blank values count as absent, and when no field is left the result is nullopt and not an
        // empty map.
        QVERIFY(!smartSeedFor({}, Map{{"organizationName", "   "}, {"vertical", ""}}));
        const auto s = smartSeedFor(QStringLiteral(" Ana "), Map{{"organizationName", " Acme "}, {"vertical", "BFSI"}});
        // Only the requester's name is trimmed. The organization name passes the blank check but
        // is copied with its spaces, as " Acme ".
        QCOMPARE(*s, (Map{{"requesterName", "Ana"}, {"organizationName", " Acme "}, {"vertical", "BFSI"}}));
    }

    // ---- drafts on disk

    void draftStore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        // Has to be the same moment as the clock set in draftStore(), since the ages in the rows
        // are counted from it.
        const QDateTime now(QDate(2030, 5, 20), QTime(12, 0));
        // Milliseconds are written out because the limit is tested to the millisecond; without
        // them the second row would not be exactly 1 ms past it.
        const auto at = [](const QDateTime &t) { return t.toString("yyyy-MM-ddTHH:mm:ss.zzz"); };
        // Builds the stored text by hand, bypassing salvar, so that the rows can hold dates and
        // contents that a normal save would not write.
        const auto record = [](const QString &savedAt, const QString &flowData) {
            return QStringLiteral(R"({"salvoEm":"%1","dados":%2})").arg(savedAt, flowData);
        };
        // The limit is inclusive: a draft aged exactly 14 days is kept and one more millisecond
        // drops it. A date ahead of the clock counts as not expired.
        QTest::newRow("exactly 14 days") << record(at(now.addDays(-14)), "{\"a\":1}") << true;
        QTest::newRow("14 days and 1 ms") << record(at(now.addDays(-14).addMSecs(-1)), "{\"a\":1}") << false;
        QTest::newRow("saved in the future") << record(at(now.addDays(3)), "{\"a\":1}") << true;
        QTest::newRow("not JSON") << "rascunho" << false;
        QTest::newRow("a JSON list") << "[1,2]" << false;
        QTest::newRow("no salvoEm") << "{\"dados\":{}}" << false;
        QTest::newRow("unparsable salvoEm") << record("ontem", "{}") << false;
        QTest::newRow("dados not a map") << record(at(now), "[1]") << false;
    }
    void draftStore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        const QDateTime now(QDate(2030, 5, 20), QTime(12, 0));
        auto store = std::make_shared<InMemoryKeyValueStore>();
        // The store and the clock must both be in place before the first DraftStore call, as ler
        // reaches them through these static settings and takes no argument for either.
        KeyValueStore::setInstance(store);
        DraftStore::setClock([now] { return now; });
        // Written under the full key: DraftStore puts "rascunho:" in front of the identifier
        // passed to ler.
        store->setString("rascunho:fluxo:u-1", stored);
        QCOMPARE(DraftStore::ler("fluxo:u-1").has_value(), kept);
        // What is not valid is removed by the read.
        QCOMPARE(store->contains("rascunho:fluxo:u-1"), kept);
        DraftStore::setClock({});
        KeyValueStore::setInstance(nullptr);
    }

    void draftStoreSavesUnderTheWholeIdentifier()
    {
        auto store = std::make_shared<InMemoryKeyValueStore>();
        KeyValueStore::setInstance(store);
        QDateTime now(QDate(2030, 1, 1), QTime(8, 0));
        // The clock captures now by reference, so assigning to now further down moves the time
        // that DraftStore sees.
        DraftStore::setClock([&now] { return now; });
        DraftStore::salvar("fluxo:u-1", Map{{"tipo", "event"}});
        // u-1 is a prefix of u-10, so mixing up the two drafts would show in the different "tipo"
        // values.
        DraftStore::salvar("fluxo:u-10", Map{{"tipo", "engagement"}});
        QCOMPARE(DraftStore::ler("fluxo:u-1")->value("tipo").toString(), QStringLiteral("event"));
        QCOMPARE(DraftStore::ler("fluxo:u-10")->value("tipo").toString(), QStringLiteral("engagement"));
        DraftStore::limpar("fluxo:nobody");   // nothing there: nothing happens
        // Every save restarts the 14 days; after them the draft is gone.
        now = now.addDays(10);
        // Saved on 1 January and again on 11 January, u-1 is exactly 14 days old on 25 January and
        // still readable. By then u-10, saved only once, is 24 days old, and reading it removes
        // its key.
        DraftStore::salvar("fluxo:u-1", Map{{"tipo", "event"}});
        now = now.addDays(14);
        QVERIFY(DraftStore::ler("fluxo:u-1"));
        QVERIFY(!DraftStore::ler("fluxo:u-10"));
        QVERIFY(!store->contains("rascunho:fluxo:u-10"));
        DraftStore::limpar("fluxo:u-1");
        QVERIFY(!DraftStore::ler("fluxo:u-1"));
        DraftStore::setClock({});
        KeyValueStore::setInstance(nullptr);
    }

    // ---- vocabulary

    void checklists_data()
    {
        // The area is stored as an int and cast back to the enum in the test; the other columns
        // are totals over all groups of that area.
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("fields");
        // These totals pin the size of the vocabulary, so adding or removing a checklist entry
        // means updating the row: techDesign has 17 items and 2 fields spread over 2 groups.
        QTest::newRow("techDesign") << int(AreaAprovacao::techDesign) << 2 << 17 << 2;
        QTest::newRow("marketing") << int(AreaAprovacao::marketing) << 6 << 22 << 14;
        QTest::newRow("business") << int(AreaAprovacao::business) << 3 << 8 << 2;
    }
    void checklists()
    {
        QFETCH(int, area);
        const auto &groups = checklistOf(AreaAprovacao(area));
        int items = 0, fields = 0;
        for (const GrupoChecklist &g : groups) {
            items += int(g.items.size());
            fields += int(g.fields.size());
        }
        QTEST(int(groups.size()), "groups");
        QTEST(items, "items");
        QTEST(fields, "fields");
    }

    void checklistDetails()
    {
        QCOMPARE(checklistPorArea().size(), 3);
        // The checklist order, techDesign first and business last, is the reverse of
        // areasExigidas(), which starts with business. Positions in one list cannot be used in the
        // other.
        QCOMPARE(checklistPorArea()[0].area, AreaAprovacao::techDesign);
        QCOMPARE(checklistPorArea()[2].area, AreaAprovacao::business);
        // Collects required fields as "group title/field key" across all areas, so a field newly
        // made required anywhere breaks the comparison below.
        QStringList required;
        for (const AreaChecklist &a : checklistPorArea())
            for (const GrupoChecklist &g : a.groups)
                for (const CampoChecklist &c : g.fields)
                    if (c.required)
                        required << g.title + "/" + c.key;
        QCOMPARE(required, QStringList{"Funding/tavex"});
        // The experiences group is the catalogue, with its descriptions as details.
        const GrupoChecklist &exp = checklistOf(AreaAprovacao::techDesign).first();
        QCOMPARE(exp.items.size(), experiencesCatalogue().size());
        // Position 5 is checked in both lists, which ties the order of the group's items to the
        // order of the catalogue and not just their number.
        QCOMPARE(exp.items[5].key, QStringLiteral("data_story"));
        QCOMPARE(exp.items[5].detail.value_or(QString()), experiencesCatalogue()[5].description);
        QVERIFY(exp.fields.isEmpty());
        QCOMPARE(domainsCatalogue().size(), 11);
        QCOMPARE(domainsCatalogue().last().key, QStringLiteral("data_analytics"));
        const CampoChecklist rooms = checklistOf(AreaAprovacao::marketing)[1].fields[0];
        // Marketing's second group opens with a field of its own kind, so moving that group or
        // field breaks this lookup by position.
        QCOMPARE(rooms.kind, TipoCampo::salas);
    }

    void areas()
    {
        QList<AreaAprovacao> first = areasExigidas();
        QCOMPARE(first, (QList<AreaAprovacao>{AreaAprovacao::business, AreaAprovacao::marketing, AreaAprovacao::techDesign}));
        // Changes only the local copy. The next call must still return three areas, so callers can
        // edit their list without affecting one another.
        first.removeFirst();
        QCOMPARE(areasExigidas().size(), 3);
        QCOMPARE(AreaAprovacaoX::doApi("TECH_DESIGN"), std::optional(AreaAprovacao::techDesign));
        QCOMPARE(AreaAprovacaoX::doApi("MARKETING"), std::optional(AreaAprovacao::marketing));
        // Codes are matched by case, so "business" is refused although it spells the name of an
        // enum value; unknown or empty texts give nullopt.
        QVERIFY(!AreaAprovacaoX::doApi("business"));
        QVERIFY(!AreaAprovacaoX::doApi(""));
        // Sends each area through code() and back, which keeps the two directions in step when an
        // area is added to the list.
        for (AreaAprovacao a : areasExigidas())
            QCOMPARE(AreaAprovacaoX::doApi(AreaAprovacaoX::code(a)), std::optional(a));
        QCOMPARE(nameTipoAgendamento(nameOf(TipoAgendamento::event)), std::optional(TipoAgendamento::event));
    }

    // ---- entry page layout

    void columns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("expected");
        // With gaps of 20, four columns in 1000 are (1000 - 60) / 4 = 235 wide and accepted; in
        // 900 they would be 210 and are not.
        QTest::newRow("4 in 1000") << 4 << 1000.0 << 4;
        QTest::newRow("4 in 900: three would leave a hole") << 4 << 900.0 << 2;
        // Rows must be full. Five cards divide evenly only into 5 or 1 columns, and five do not
        // fit in 900, so one is left.
        QTest::newRow("5 in 900") << 5 << 900.0 << 1;
        QTest::newRow("3 in 952") << 3 << 952.0 << 3;
        // Three columns would be (652 - 40) / 3 = 204 wide, which is too little, and two would
        // leave a hole, so the result is 1.
        QTest::newRow("3 in 652") << 3 << 652.0 << 1;
        // Zero cards still give one column, so a caller can divide by the result.
        QTest::newRow("none") << 0 << 900.0 << 1;
    }
    void columns()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        QTEST(colunasSemBuraco(count, width, 20), "expected");
    }

    void entryLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");   // < 0: unbounded
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<double>("rowHeight");
        // The rows 150 lower than the page height: 800 gives 650 and 1400 gives 1250, for one
        // column as well as three.
        QTest::newRow("1000 x 800") << 1000.0 << 800.0 << 3 << false << 650.0;
        QTest::newRow("700 wide") << 700.0 << 800.0 << 1 << true << 650.0;
        // The narrow pages lose 152 in height, the 18 + 20 + 96 + 18 spelled out in the rows
        // below: 900 - 152 = 748.
        QTest::newRow("narrow") << 420.0 << 900.0 << 1 << true << 748.0;
        // Height matters as well as width: 1000 wide has three columns at 800 high but one at
        // 1400, while 900 wide keeps three at that same height.
        QTest::newRow("tall 1000 x 1400") << 1000.0 << 1400.0 << 1 << true << 1250.0;
        QTest::newRow("900 x 1400") << 900.0 << 1400.0 << 3 << false << 1250.0;
        // Narrow with h = 380 fills; h = 379 scrolls with rows of 379.
        QTest::newRow("narrow h 380") << 400.0 << 380.0 + 18 + 20 + 96 + 18 << 1 << true << 380.0;
        QTest::newRow("narrow h 379") << 400.0 << 379.0 + 18 + 20 + 96 + 18 << 1 << false << 379.0;
        // Without a height the row follows from the card width: 1000 less 48 is 952, less two gaps
        // of 20 is 912, a third of that is 304, and 1.3 times 304 is 395.2.
        QTest::newRow("unbounded") << 1000.0 << -1.0 << 3 << false << 1.3 * (952 - 40) / 3;
        // Even the full width of 150 times 1.3 is only 195, so the minimum of 220 applies. Neither
        // unbounded row is fitted, as there is no height to fill.
        QTest::newRow("unbounded narrow floor") << 150.0 << -1.0 << 1 << false << 220.0;
    }
    void entryLayout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        // A negative height in the table stands for no limit and is passed as nullopt.
        const EntryLayout l = computeEntryLayout(width, height < 0 ? std::nullopt : std::optional<double>(height));
        QTEST(l.columns, "columns");
        // Compact goes with a single column and not with a narrow page: the 1000 x 1400 row is
        // compact and wide at once.
        QCOMPARE(l.compact, l.columns == 1);
        QTEST(l.fitted, "fitted");
        QFETCH(double, rowHeight);
        // Allows a small difference because the unbounded height comes from floating-point
        // arithmetic.
        QVERIFY2(qAbs(l.rowHeight - rowHeight) < 0.01, qPrintable(QString::number(l.rowHeight)));
        QCOMPARE(l.wide, width >= 600);
    }
};

// Starts the tests with a core application and no GUI, which suffices as nothing here draws. The
// .moc include after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBookingFlowRules)
#include "tst_booking_flow_rules.moc"

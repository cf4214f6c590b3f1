/*
 * Checks rules that can be tested without a window: restoring and saving a half-answered
 * assessment, turning a service reply into a result panel, the timing curves of two animations,
 * and filling a booking form and building its update request. Input mostly starts as JSON text,
 * passes through json() into the function under test, and the outcome is compared with literal
 * values or the expected columns of a table row. The scene tests pass fixed() in place of a
 * varying number source, so that sizes, distances and delays come out as exact values. The test
 * class holds no data, so its tests don't depend on one another or on their order.
 */
#include "services/booking/booking_form_rules.h"
#include "services/booking/fit_rules.h"
#include "services/booking/fit_scenes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace FitRules;

namespace {

// Text that fails to parse, or whose top level is not an object, comes back as an empty object. A
// typo in a literal therefore shows up as missing fields in the test, not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A source of fixed numbers, so the dots of a scene are known.
Scenes::Draw fixed(double v)
{
    // The number is captured by value because the returned function is called after fixed() has
    // returned.
    return [v] { return v; };
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot named like another plus _data fills
// that test's table, and the test then runs once per row. The column names and types given to
// addColumn must match the QFETCH and QTEST uses, which are checked at run time, not by the
// compiler.
class TestFitRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- restoring a half-answered assessment

    void restore_data()
    {
        QTest::addColumn<QString>("partial");
        QTest::addColumn<QString>("answers");   // key=score, in table order
        // The index is the question to show next: the first one in table order without a usable
        // answer, counted from 0, or the last one when nothing is missing.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vertical");
        QTest::newRow("none") << QString() << "" << 0 << "" << "";
        QTest::newRow("first two answered") << R"({"respostas":{"problem":4,"sponsorship":2},"organizacao":"Acme"})"
                                            << "problem=4 sponsorship=2" << 2 << "Acme" << "";
        // The third question, ambiguity, is unanswered although timing after it has a score. The
        // index is therefore 2, the position of the gap, and not 3, the number of answers.
        QTest::newRow("gap at the third") << R"({"respostas":{"problem":1,"sponsorship":2,"timing":4}})"
                                          << "problem=1 sponsorship=2 timing=4" << 2 << "" << "";
        // With five answers there is no gap to return to, so the index stays on the last question,
        // 4, and does not run past the end of the list.
        QTest::newRow("all five: the last") << R"({"respostas":{"problem":1,"sponsorship":2,"ambiguity":3,"timing":4,"openness":5},"vertical":"HI_TECH"})"
                                            << "problem=1 sponsorship=2 ambiguity=3 timing=4 openness=5" << 4 << "" << "HI_TECH";
        // Fractions are cut off, not rounded: 3.9 becomes 3.
        QTest::newRow("4.0 is 4, 3.9 is 3") << R"({"respostas":{"problem":4.0,"sponsorship":3.9}})"
                                            << "problem=4 sponsorship=3" << 2 << "" << "";
        // A score must be a JSON number, so the text "4" doesn't count as an answer. The first
        // question stays open and the index is 0, even though the second one is answered.
        QTest::newRow("text score skipped") << R"({"respostas":{"problem":"4","sponsorship":5}})"
                                            << "sponsorship=5" << 0 << "" << "";
        // The scores 9 and 0 are dropped rather than clamped, so both questions count as
        // unanswered and the index is 0. The valid answer further on is still kept.
        QTest::newRow("out of range and unknown keys skipped")
            << R"({"respostas":{"problem":9,"sponsorship":0,"colour":3,"ambiguity":2}})" << "ambiguity=2" << 0 << "" << "";
        // The name comes back with its spaces, since restoring doesn't trim it; partialState()
        // does that when it saves.
        QTest::newRow("empty vertical is none") << R"({"respostas":{},"vertical":"","organizacao":"  Zed "})" << "" << 0
                                                << "  Zed " << "";
        // Values of the wrong JSON type are treated as absent: an array of scores gives no answers
        // and a numeric vertical gives none.
        QTest::newRow("respostas not a map") << R"({"respostas":[4,4],"vertical":7})" << "" << 0 << "" << "";
    }
    void restore()
    {
        QFETCH(QString, partial);
        // An empty column stands for no saved state at all, which is passed as nullopt and not as
        // an empty object.
        const std::optional<QJsonObject> p = partial.isEmpty() ? std::nullopt : std::optional(json(partial.toUtf8()));
        const FitRestore r = restoreFrom(p);
        QStringList got;
        // Walking the question list gives the answers in table order. The map itself is sorted by
        // key and would put ambiguity before problem.
        for (const FitQuestion &q : questionList())
            if (r.answerScores.contains(q.keyText()))
                got << QStringLiteral("%1=%2").arg(q.keyText()).arg(r.answerScores[q.keyText()]);
        QTEST(got.join(u' '), "answers");
        QTEST(r.itemIndex, "index");
        QTEST(r.organization, "name");
        QTEST(r.vertical.value_or(QString()), "vertical");
    }

    void partialSnapshot_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<QString>("expected");   // compact JSON, or empty for none
        QTest::newRow("nothing") << 0 << "" << "" << "";
        QTest::newRow("blank name only") << 0 << "   " << "" << "";
        // A vertical is saved along with answers or a name, but isn't enough on its own to make a
        // state worth keeping.
        QTest::newRow("vertical alone is not kept") << 0 << "" << "CMT" << "";
        // The name is trimmed on saving, and respostas is written even when it is empty.
        QTest::newRow("name alone") << 0 << " Acme " << "" << R"({"organizacao":"Acme","respostas":{}})";
        QTest::newRow("answers, name, vertical") << 2 << "Acme" << "CMT"
                                                 << R"({"organizacao":"Acme","respostas":{"problem":3,"sponsorship":3},"vertical":"CMT"})";
    }
    void partialSnapshot()
    {
        QFETCH(int, answers);
        QFETCH(QString, name);
        QFETCH(QString, vertical);
        QFETCH(QString, expected);
        QMap<QString, int> r;
        // Answers the first questions of the list with a score of 3, so the column must not exceed
        // the length of the list.
        for (int i = 0; i < answers; ++i)
            r.insert(questionList()[i].keyText(), 3);
        const auto p = partialState(r, name, vertical.isEmpty() ? std::nullopt : std::optional(vertical));
        // Comparing text is dependable here because QJsonObject keeps its keys sorted:
        // organizacao, respostas, vertical. A missing state becomes an empty string, which no
        // saved state can produce, as even an empty object prints as {}.
        QCOMPARE(p ? QString::fromUtf8(QJsonDocument(*p).toJson(QJsonDocument::Compact)) : QString(), expected);
        // What is kept restores to the same answers.
        if (p)
            QCOMPARE(restoreFrom(p).answerScores, r);
    }

    void savedResultCarriesTheTrimmedName()
    {
        const QJsonObject reply{{"id", "fit-1"}, {"verdict", "RACE"}, {"organizationName", "Server Name"},
                                {"vertical", "BFSI"}};
        // The typed name and the chosen vertical replace those of the reply, while other fields
        // such as the id pass through.
        QJsonObject r = savedResult(reply, "  Acme  ", QStringLiteral("HI_TECH"));
        QCOMPARE(r["organizationName"].toString(), QStringLiteral("Acme"));
        QCOMPARE(r["vertical"].toString(), QStringLiteral("HI_TECH"));
        QCOMPARE(r["id"].toString(), QStringLiteral("fit-1"));
        // Without a chosen vertical the reply's own stays.
        r = savedResult(reply, "Acme", std::nullopt);
        QCOMPARE(r["vertical"].toString(), QStringLiteral("BFSI"));
    }

    // ---- the result panel

    void panelFallbacks_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("callSign");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("moves");
        QTest::addColumn<bool>("proceed");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("total");
        // For a known verdict the built-in call sign and path win over the X and Y of the reply,
        // and the three moves are built in too. The total is cut to a whole number, 19.7 to 19.
        QTest::newRow("race") << R"({"verdict":"RACE","canProceed":true,"total":19.7,"callSign":"X","path":"Y"})"
                              << "RACE" << "Innovation Exchange" << 3 << true << 0xFF10B981u << "sports_score" << 19;
        QTest::newRow("not ready") << R"({"verdict":"NOT_READY","canProceed":false,"total":8})"
                                   << "BOX, BOX, BOX" << "Not ready for Orvela yet" << 3 << false << 0xFFEF4444u << "back_hand" << 8;
        QTest::newRow("championship") << R"({"verdict":"CHAMPIONSHIP","canProceed":true,"total":25})"
                                      << "CHAMPIONSHIP" << "Strategic Planning" << 3 << true << 0xFFFACC15u << "emoji_events" << 25;
        // An unknown verdict has no built-in wording, so the call sign, path and moves come from
        // the reply. Two moves are counted although one entry is a number. The text "true" doesn't
        // allow proceeding: that takes a JSON boolean.
        QTest::newRow("unknown verdict reads the reply")
            << R"({"verdict":"PODIUM","canProceed":"true","callSign":"P1","path":"Own path","nextMoves":["a",2]})"
            << "P1" << "Own path" << 2 << false << 0xFF9CA3AFu << "help_outline" << 0;
        // The number 1 is no more a permission than the text "true" is. Fields missing from the
        // reply leave empty text and no moves.
        QTest::newRow("unknown verdict, bare reply") << R"({"verdict":"PODIUM","canProceed":1})"
                                                     << "" << "" << 0 << false << 0xFF9CA3AFu << "help_outline" << 0;
        // Permission is read from the reply even without a verdict. A total sent as text isn't
        // converted and gives 0.
        QTest::newRow("no verdict") << R"({"canProceed":true,"total":"20"})" << "" << "" << 0 << true << 0xFF9CA3AFu
                                    << "help_outline" << 0;
    }
    void panelFallbacks()
    {
        QFETCH(QString, reply);
        const FitPanel p = fitPanel(json(reply.toUtf8()));
        QTEST(p.callSign, "callSign");
        QTEST(p.path, "path");
        QTEST(int(p.nextMoves.size()), "moves");
        QTEST(p.canProceed, "proceed");
        QTEST(p.colour, "colour");
        QTEST(p.icon, "icon");
        QTEST(p.total, "total");
    }

    void dimensionScoresAreTheServicesWithTheirColours()
    {
        // The reply leaves out the fifth answer and gives timing a fraction, so this one input
        // covers both cutting (2.6 to 2) and the missing score.
        const FitPanel p = fitPanel(json(R"({"verdict":"QUALIFYING","answers":{"problem":5,"sponsorship":4,"ambiguity":3,"timing":2.6}})"));
        // The extra parentheses around the array keep the preprocessor from taking the commas
        // inside its braces as separators between macro arguments.
        QCOMPARE((std::array<int, 5>{5, 4, 3, 2, 0}), p.scores);
        // The colour steps shown here: 4 and 5 are green, 3 is orange, 2 and below are red.
        QCOMPARE(noteColour(p.scores[0]), 0xFF10B981u);
        QCOMPARE(noteColour(p.scores[1]), 0xFF10B981u);
        QCOMPARE(noteColour(p.scores[2]), 0xFFF05E1Bu);
        QCOMPARE(noteColour(p.scores[3]), 0xFFEF4444u);
        // A missing score is 0, shown in red.
        QCOMPARE(noteColour(p.scores[4]), 0xFFEF4444u);
    }

    void coaching_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("tip");
        // For a known dimension the label and the tip are built in, and the reply supplies just
        // the score, turned into text.
        QTest::newRow("known dimension: built-in tip wins")
            << R"({"dimension":"timing","score":2,"tip":"Hurry up"})" << "Timing" << "2"
            << "Check what is driving the deadline — a real event, or a habit of urgency.";
        // A score that is already text passes through as it is, so "low" is shown unchanged.
        QTest::newRow("unknown dimension keeps its own words") << R"({"dimension":"budget","score":"low","tip":"Ask for money"})"
                                                               << "budget" << "low" << "Ask for money";
        // "Timing" with a capital isn't the known key "timing". The label looks right only because
        // the reply's own word is used, and the tip shows it: "t" stays instead of the built-in
        // one. The score 3.5 keeps its fraction, unlike the panel's dimension scores.
        QTest::newRow("case matters") << R"({"dimension":"Timing","score":3.5,"tip":"t"})" << "Timing" << "3.5" << "t";
    }
    void coaching()
    {
        QFETCH(QString, entry);
        QJsonObject reply{{"verdict", "RACE"}, {"coaching", QJsonArray{json(entry.toUtf8())}}};
        const FitPanel p = fitPanel(reply);
        QCOMPARE(p.coaching.size(), 1);
        QTEST(p.coaching[0].dimensionLabel, "label");
        QTEST(p.coaching[0].score, "score");
        QTEST(p.coaching[0].tip, "tip");
    }

    // ---- the reveal's timing

    void revealPerVerdict_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("dots");
        QTest::addColumn<double>("shake");
        QTest::addColumn<int>("impact");
        QTest::addColumn<bool>("sparks");
        QTest::newRow("championship") << "CHAMPIONSHIP" << 2400 << 34 << 5.0 << int(Reveal::Impact::heavy) << true;
        QTest::newRow("race") << "RACE" << 2200 << 20 << 3.5 << int(Reveal::Impact::heavy) << true;
        QTest::newRow("qualifying") << "QUALIFYING" << 2000 << 20 << 2.0 << int(Reveal::Impact::medium) << false;
        QTest::newRow("not ready") << "NOT_READY" << 1800 << 20 << 0.0 << int(Reveal::Impact::light) << false;
        // An unknown verdict gets the same values as NOT_READY in these columns, the calmest of
        // the set: shortest run, no shake, light impact and no sparks.
        QTest::newRow("unknown") << "podium" << 1800 << 20 << 0.0 << int(Reveal::Impact::light) << false;
    }
    void revealPerVerdict()
    {
        QFETCH(QString, verdict);
        QTEST(Reveal::durationMs(verdict), "ms");
        QTEST(Reveal::tremorAmplitude(verdict), "shake");
        QTEST(int(Reveal::impactOf(verdict)), "impact");
        QTEST(Reveal::drawsSparks(verdict), "sparks");
        // With each draw fixed at 0.5, the dots share one distance, radius and delay, and the loop
        // below can expect the same three numbers throughout.
        const auto f = Reveal::faiscas(verdict, fixed(0.5));
        QTEST(int(f.size()), "dots");
        const quint32 colour = verdictColour(verdict);
        for (int i = 0; i < f.size(); ++i) {
            // Dots 0, 3, 6 and so on are white; the others take the verdict's colour.
            QCOMPARE(f[i].cor, i % 3 == 0 ? 0xFFFFFFFFu : colour);
            QCOMPARE(f[i].distancia, 100.0);
            QCOMPARE(f[i].raio, 3.1);
            QCOMPARE(f[i].atraso, 0.07);
        }
        // No shake before the impact, whatever the verdict.
        QCOMPARE(Reveal::tremor(Reveal::tremorAmplitude(verdict), 0.5), 0.0);
    }

    void revealInstants_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("score");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        // The count, the text and the pop run on separate clocks. Text opacity starts at 0.55 and
        // takes 0.45, so at 0.85 it is easeOut(0.30 / 0.45), even though a total of 0 leaves the
        // count at 0.
        QTest::newRow("zero never counts") << 0 << 0.85 << 0 << Scenes::easeOut(0.30 / 0.45) << 1.0;
        QTest::newRow("before the impact") << 25 << 0.5 << 0 << 0.0 << 1.0;
        // The pop runs from 0.86 to 1.0: at 0.9 it is 0.04 / 0.14 of the way. It adds 0.35 times
        // what remains of the elastic curve, so the scale comes back to 1 at the end.
        QTest::newRow("25 reached at 0.9, popping") << 25 << 0.9 << 25 << Scenes::easeOut(0.35 / 0.45)
                                                   << 1 + 0.35 * (1 - Scenes::elasticOut(0.04 / 0.14));
        // The count still has a little way to go at 0.88, but rounding already shows 25.
        QTest::newRow("just before 0.9") << 25 << 0.88 << 25 << Scenes::easeOut(0.33 / 0.45) << 1 + 0.35 * (1 - Scenes::elasticOut(0.02 / 0.14));
        // Counting runs from 0.5 to 0.9, so 0.6 is a quarter of the way: (0.6 - 0.5) / 0.4 = 0.25.
        // The curve is applied before rounding to the nearest whole score.
        QTest::newRow("half way up") << 20 << 0.6 << int(std::lround(20 * Scenes::easeOutCubic(0.25))) << Scenes::easeOut(0.05 / 0.45) << 1.0;
        QTest::newRow("the end settles") << 17 << 1.0 << 17 << 1.0 << 1.0;
    }
    void revealInstants()
    {
        QFETCH(int, total);
        QFETCH(double, t);
        QTEST(Reveal::scoreboard(total, t), "score");
        QFETCH(double, opacity);
        QFETCH(double, scale);
        // A fixed tolerance is used because QCOMPARE compares doubles relative to their size,
        // which is of no use for an expected 0.
        QVERIFY(qAbs(Reveal::textOpacity(t) - opacity) < 1e-9);
        QVERIFY(qAbs(Reveal::scoreboardScale(t) - scale) < 1e-9);
        // The offset follows from the opacity: the text starts 12 away from its place and arrives
        // as it turns opaque.
        QVERIFY(qAbs(Reveal::textOffset(t) - 12 * (1 - opacity)) < 1e-9);
    }

    void shockWaveAndShine()
    {
        // The wave exists strictly between 0.5 and 0.8; at either end there is nothing to draw and
        // the optional is empty.
        QVERIFY(!Reveal::waveAt(0.5, 400));
        QVERIFY(!Reveal::waveAt(0.8, 400));
        const auto w = Reveal::waveAt(0.65, 400);
        QVERIFY(w);
        // 0.65 is half way through the wave's 0.3 of the run, hence easeOut(0.5). The radius grows
        // from 20 by up to 0.55 of the width, 220 for a width of 400, while the line thins from 3
        // to 0.5.
        const double e = Scenes::easeOut(0.5);
        QCOMPARE(w->raio, 20 + 0.55 * 400 * e);
        QCOMPARE(w->thickness, 0.5 + 2.5 * (1 - e));
        QVERIFY(!Reveal::glow(0.68));
        QVERIFY(!Reveal::glow(1.0));
        // The glow spans 0.68 to 1.0 with both ends excluded, and its value is the share of that
        // span gone by: (0.84 - 0.68) / 0.32 = 0.5.
        QCOMPARE(*Reveal::glow(0.84), 0.5);
        QVERIFY(Reveal::hasGlow("CHAMPIONSHIP"));
        QVERIFY(!Reveal::hasGlow("RACE"));
        // The shake dies out: a third of the way after the impact it is under a tenth.
        QVERIFY(qAbs(Reveal::tremor(5, 0.52)) > 0.5);
        QVERIFY(qAbs(Reveal::tremor(5, 0.84)) < 0.5);
    }

    // ---- the celebration's timing

    void celebrationDots()
    {
        const auto p = Celebration::particles(fixed(0.25));
        QCOMPARE(p.size(), 26);
        int orange = 0;
        for (int i = 0; i < p.size(); ++i) {
            QCOMPARE(p[i].cor, i % 3 == 0 ? 0xFFF05E1Bu : 0xFF10B981u);
            orange += p[i].cor == 0xFFF05E1Bu;
            // Distances go from 70 for a draw of 0 to 130 for a draw of 1, so 0.25 gives 70 + 0.25
            // * 60 = 85.
            QCOMPARE(p[i].distancia, 85.0);
            QCOMPARE(p[i].raio, 2.8);
            QCOMPARE(p[i].atraso, 0.03);
        }
        // Every third dot of 26, from 0 to 24, makes nine orange ones.
        QCOMPARE(orange, 9);
    }

    void celebrationInstants()
    {
        // t = 0: nothing drawn and the message transparent.
        QCOMPARE(Celebration::discRadius(0), 0.0);
        QVERIFY(!Celebration::ring(0));
        QCOMPARE(Celebration::stroke(0), 0.0);
        QCOMPARE(Celebration::messageOpacity(0), 0.0);
        // t = 0.2: the check mark just starting.
        QCOMPARE(Celebration::stroke(0.2), Scenes::easeOutCubic(0.05));
        QVERIFY(!Celebration::ring(0.2));
        // t = 0.5: the ripple at 57 with width 1.
        const auto a = Celebration::ring(0.5);
        QVERIFY(a);
        QCOMPARE(a->raio, 57.0);
        QCOMPARE(a->thickness, 1.0);
        QCOMPARE(a->opacityValue, 0.3);
        // t = 1: no ripple, the check complete, the message opaque in its place.
        QVERIFY(!Celebration::ring(1));
        QCOMPARE(Celebration::stroke(1), 1.0);
        QCOMPARE(Celebration::messageOpacity(1), 1.0);
        QCOMPARE(Celebration::messageOffset(1), 0.0);
        QCOMPARE(Celebration::discRadius(1), 34.0);
        // The disc overshoots before it settles.
        QVERIFY(Celebration::discRadius(0.3) > 34);
    }

    void confettiFlight_data()
    {
        QTest::addColumn<double>("delay");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("opacity");
        QTest::newRow("no delay, before launch") << 0.0 << 0.3 << false << 0.0;
        // A dot launches at 0.3 plus its delay and flies for 0.6 of the run. At 0.6 it is half
        // way, f = 0.5, and its opacity is 1 - f.
        QTest::newRow("no delay, flying") << 0.0 << 0.6 << true << 0.5;
        // At 0.9 an undelayed dot has flown its full 0.6 and is no longer drawn.
        QTest::newRow("no delay, gone at 0.9") << 0.0 << 0.9 << false << 0.0;
        // This is the very instant of launch, 0.3 + 0.12, where f is 0; a dot is drawn only after
        // it.
        QTest::newRow("late dot, launching") << 0.12 << 0.42 << false << 0.0;
        // A delayed dot doesn't finish before the scene does: at 1.0 it has flown 0.58 of its 0.6
        // and is still faintly visible.
        QTest::newRow("late dot, still there at the end") << 0.12 << 1.0 << true << 1 - 0.58 / 0.6;
    }
    void confettiFlight()
    {
        QFETCH(double, delay);
        QFETCH(double, t);
        Scenes::ScenePoint p;
        // Angle 0 points straight right, so x is the eased distance alone and y is purely the
        // fall.
        p.angulo = 0;
        p.distancia = 100;
        p.raio = 4;
        p.atraso = delay;
        const auto v = Celebration::confetti(p, t, QPointF(0, 0));
        QTEST(v.has_value(), "drawn");
        if (v) {
            QFETCH(double, opacity);
            QVERIFY(qAbs(v->opacityValue - opacity) < 1e-9);
            // The flight's progress is recovered from the opacity and then gives the other values.
            // At f = 0.5 the dot has fallen 12 * 0.25 = 3 and its radius has shrunk from 4 to 2.8;
            // at f = 1 it would be 1.6.
            const double f = 1 - opacity;
            QVERIFY(qAbs(v->centrePoint.x() - 100 * Scenes::easeOut(f)) < 1e-9);
            QVERIFY(qAbs(v->centrePoint.y() - 12 * f * f) < 1e-9);
            QVERIFY(qAbs(v->raio - 4 * (1 - 0.6 * f)) < 1e-9);
        }
    }

    // ---- the booking edit form

    void prefill()
    {
        using namespace ReservationForm;
        // The booking has no engagementType or organizationName and carries one answer the form
        // doesn't ask for, so one input covers the defaults as well as the copied fields.
        const Situation e = fillFrom(json(R"({
            "id":"b1","companyName":"Co From Company","vertical":"ERU","targetAudience":["PARTNERS","EXECUTIVES"],
            "attendees":[{"name":"Ana","email":"a@x.io","role":"Lead"},{"name":"Bo","email":"b@x.io","position":"CTO"}],
            "questionnaireAnswers":{"q1":"one","q3":7,"techStack":"Qt"}})"));
        QCOMPARE(e.engagementType, QStringLiteral("ORVELA_VISIT"));
        QCOMPARE(e.organizationName, QStringLiteral("Co From Company"));
        QCOMPARE(e.vertical.value_or(QString()), QStringLiteral("ERU"));
        QVERIFY(!e.organizationType);
        QCOMPARE(e.targetAudience, (QStringList{"PARTNERS", "EXECUTIVES"}));
        QCOMPARE(e.attendees.size(), 2);
        // The role and the position are separate fields: neither one is filled from the other.
        QCOMPARE(e.attendees[0].role, QStringLiteral("Lead"));
        QCOMPARE(e.attendees[0].position, QString());
        QCOMPARE(e.attendees[1].position, QStringLiteral("CTO"));
        // The form holds an entry for each of its own questions and no others. techStack is left
        // out, q2 is there but empty, and the numeric q3 becomes the text "7".
        QCOMPARE(e.answers.keys(), questionsKeys());
        QCOMPARE(e.answers["q1"], QStringLiteral("one"));
        QCOMPARE(e.answers["q3"], QStringLiteral("7"));
        QCOMPARE(e.answers["q2"], QString());
        // organizationName wins over companyName when both are there.
        QCOMPARE(fillFrom(json(R"({"organizationName":"Org","companyName":"Co"})")).organizationName, QStringLiteral("Org"));
    }

    void updateBody_data()
    {
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<bool>("alignment");
        QTest::addColumn<int>("expected");
        // The date, start time and duration stay out of the update even though the booking has
        // them. Optional text and choices are left out when empty, but names, audience and
        // attendee count are sent even when the booking lacks them.
        QTest::newRow("visit, no attendees")
            << R"({"engagementType":"ORVELA_VISIT","organizationName":" Org ","date":"2030-01-01","startTime":"09:00","duration":"TWO_HOURS"})"
            << QStringList{"engagementType", "requesterName", "employeeId", "organizationName", "targetAudience",
                           "requiresAlignmentCall", "expectedAttendees", "companyName", "accountName"}
            << QStringList{"date", "startTime", "duration", "questionnaireAnswers", "status", "attendees", "organizationTypeOther",
                           "organizationDescription", "objectiveInterest", "vertical", "organizationType"}
            << false << 1;
        QTest::newRow("no type is a visit") << R"({"attendees":[{"name":"a","email":"a@b.io"}]})"
                                            << QStringList{"engagementType", "attendees"} << QStringList{"questionnaireAnswers"}
                                            << false << 1;
        // organizationTypeOther goes along because the type is OTHER. A description of spaces
        // counts as empty and is dropped.
        QTest::newRow("exchange with three")
            << R"({"engagementType":"INNOVATION_EXCHANGE","organizationType":"OTHER","organizationTypeOther":" Guild ",
                  "organizationDescription":"  ","objectiveInterest":" learn ",
                  "attendees":[{"name":"a","email":"a@b.io"},{"name":"b","email":"b@b.io"},{"name":"c","email":"c@b.io"}]})"
            << QStringList{"questionnaireAnswers", "organizationTypeOther", "objectiveInterest", "attendees"}
            << QStringList{"organizationDescription", "date"} << true << 3;
        // The detail "Guild" is left over from an earlier type; with PARTNER it must not be sent.
        // Like the exchange, a hackathon needs an alignment call and sends its questionnaire,
        // unlike a visit.
        QTest::newRow("hackathon, detail left behind")
            << R"({"engagementType":"HACKATHON","organizationType":"PARTNER","organizationTypeOther":"Guild"})"
            << QStringList{"questionnaireAnswers", "organizationType"} << QStringList{"organizationTypeOther"} << true << 1;
    }
    void updateBody()
    {
        using namespace ReservationForm;
        QFETCH(QString, booking);
        const QJsonObject body = updateRequestBody(fillFrom(json(booking.toUtf8())));
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        for (const QString &k : present)
            QVERIFY2(body.contains(k), qPrintable(k));
        for (const QString &k : absent)
            QVERIFY2(!body.contains(k), qPrintable(k));
        QTEST(body["requiresAlignmentCall"].toBool(), "alignment");
        // The expected number is the attendee count but at least 1: no attendees and one attendee
        // both give 1, three give 3.
        QTEST(body["expectedAttendees"].toInt(), "expected");
        // The same name goes out under three keys, and they must stay equal.
        QCOMPARE(body["companyName"], body["organizationName"]);
        QCOMPARE(body["accountName"], body["organizationName"]);
        QCOMPARE(body["organizationName"].toString(), body["organizationName"].toString().trimmed());
        // The service decides the status; the form sends its fields only.
        QVERIFY(!body.contains("status"));
    }

    void updateSendsOnlyTheFormsQuestions()
    {
        using namespace ReservationForm;
        Situation e = fillFrom(json(R"({"engagementType":"HACKATHON","questionnaireAnswers":{"techStack":"Qt","q1":"old"}})"));
        // Overwrites the old q1 and fills the remaining questions, so that the body below holds
        // the full set of five and any stray key would change the count.
        for (const QString &k : questionsKeys())
            e.answers[k] = k + QStringLiteral(" answer");
        const QJsonObject sent = updateRequestBody(e)["questionnaireAnswers"].toObject();
        QVERIFY(!sent.contains("techStack"));
        QCOMPARE(sent["q1"].toString(), QStringLiteral("q1 answer"));
        QCOMPARE(sent.size(), 5);
    }

    void attendeeJson()
    {
        const AttendeeFormData blank{" Ana ", " a@x.io ", "  ", ""};
        const QJsonObject j = blank.toJson();
        // QJsonObject returns its keys sorted. Blank fields keep their keys.
        QCOMPARE(j.keys(), QStringList({"email", "name", "position", "role"}));
        QCOMPARE(j["name"].toString(), QStringLiteral("Ana"));
        QCOMPARE(j["email"].toString(), QStringLiteral("a@x.io"));
        // isNull() is true for an explicit null but false for a missing key, so this also shows
        // that a blank role is sent as null and not left out or sent as empty text.
        QVERIFY(j["role"].isNull());
        QVERIFY(j["position"].isNull());
        const AttendeeFormData lead{"a", "b", " Lead ", "CTO"};
        QCOMPARE(lead.toJson()["role"].toString(), QStringLiteral("Lead"));
    }

    void emailRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "ana@example.com" << "";
        QTest::newRow("dots, hyphens, several groups") << "ana.b-c@mail.sub-x.example.co" << "";
        // Spaces alone count as no address and get the "required" message, whereas an address with
        // a space in front is rejected below and not trimmed.
        QTest::newRow("blank") << "   " << "Email is required";
        QTest::newRow("leading space") << " ana@example.com" << "Enter a valid email";
        // In a regular expression "$" also matches just before a final newline, so a rule anchored
        // that way would let this address through.
        QTest::newRow("trailing newline") << "ana@example.com\n" << "Enter a valid email";
        // The group after the last dot needs at least two letters.
        QTest::newRow("one-letter last group") << "ana@example.c" << "Enter a valid email";
        QTest::newRow("plus sign") << "ana+x@example.com" << "Enter a valid email";
        QTest::newRow("non-ASCII letter") << "josé@example.com" << "Enter a valid email";
        QTest::newRow("no dot after the at") << "ana@example" << "Enter a valid email";
    }
    void emailRule()
    {
        QFETCH(QString, email);
        QTEST(ReservationForm::emailError(email), "error");
    }

    void audienceLabels()
    {
        QCOMPARE(ReservationForm::audienceLabel("MIDDLE_MANAGEMENT"), QStringLiteral("Middle Management"));
        QCOMPARE(ReservationForm::audienceLabel("OTHER"), QStringLiteral("Other"));
        QCOMPARE(ReservationForm::targetAudiences().size(), 8);
    }
};

// Runs on a QCoreApplication, without a GUI application, so tests added here must not create
// widgets.
QTEST_GUILESS_MAIN(TestFitRules)
#include "tst_fit_rules.moc"

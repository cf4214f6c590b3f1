// How the feedback card reads the service's reply and what it sends: defaults of a
// reply with keys missing, whose comments count as others', the average as printed,
// the rating body, and what a reload keeps of the work on screen.
#include "services/areas/feedback_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace FeedbackRules;

namespace {
// A malformed literal gives a null document, whose object() is empty, so a typo in the JSON passed
// here reads as an empty reply instead of failing at this point.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

// Most cases are tables: Qt Test runs a slot once for each row that its `_data` twin adds. QFETCH
// and QTEST look columns up by name and need exactly the type given to addColumn, so a renamed or
// retyped column has to change in both slots.
class TestFeedbackRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each key is read on its own, so a wrong type in one falls back to its default without
    // spoiling the other. Only the JSON boolean true counts as permission to rate.
    void readsTheReplyWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("canRate");
        QTest::addColumn<int>("areas");
        QTest::newRow("empty reply") << QByteArray("{}") << false << 0;
        // The second entry is an empty object and still counts, so reading the reply does not
        // filter out areas without a code.
        QTest::newRow("true with areas") << QByteArray(R"({"canRate":true,"areas":[{"area":"BUSINESS"},{}]})") << true << 2;
        QTest::newRow("the text true is not true") << QByteArray(R"({"canRate":"true","areas":[{}]})") << false << 1;
        QTest::newRow("one is not true") << QByteArray(R"({"canRate":1})") << false << 0;
        // An object where the list belongs reads as no areas, while canRate from the same reply
        // stays true.
        QTest::newRow("areas not a list") << QByteArray(R"({"canRate":true,"areas":{"area":"BUSINESS"}})") << true << 0;
    }
    void readsTheReplyWithDefaults()
    {
        QFETCH(QByteArray, reply);
        const FeedbackAnswer r = readAnswer(QJsonDocument::fromJson(reply).object());
        QTEST(r.canRate, "canRate");
        // The cast matches the int column, since QTEST compares values of one type.
        QTEST(int(r.areas.size()), "areas");
    }

    void othersComments_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QList<int>>("ratings");
        // The own entry is recognised by its id, f-me, which equals the id in myFeedback. Removing
        // it leaves A, B, C and D in reply order, and the limit of three then drops D. Limiting
        // first would leave only A and B.
        QTest::newRow("own left out, first three of four others")
            << QByteArray(R"({"myFeedback":{"id":"f-me","rating":4},"feedbacks":[
                 {"id":"f-a","author":{"name":"A"},"rating":5,"comment":"a"},
                 {"id":"f-me","author":{"name":"Me"},"rating":4,"comment":"mine"},
                 {"id":"f-b","author":{"name":"B"},"rating":3,"comment":"b"},
                 {"id":"f-c","author":{"name":"C"},"rating":2,"comment":"c"},
                 {"id":"f-d","author":{"name":"D"},"rating":1,"comment":"d"}]})")
            << QStringList{"A", "B", "C"} << QList<int>{5, 3, 2};
        // Blank comments have to go before the limit applies: A, B and C all lack text, so taking
        // the first three entries first would leave nothing of D and E.
        QTest::newRow("blank and missing comments dropped before counting three")
            << QByteArray(R"({"feedbacks":[
                 {"id":"1","author":{"name":"A"},"rating":5,"comment":"   "},
                 {"id":"2","author":{"name":"B"},"rating":4},
                 {"id":"3","author":{"name":"C"},"rating":4,"comment":"\n\t"},
                 {"id":"4","author":{"name":"D"},"rating":3,"comment":"ok"},
                 {"id":"5","author":{"name":"E"},"rating":2,"comment":"fine"}]})")
            << QStringList{"D", "E"} << QList<int>{3, 2};
        // Here both ids are missing. Comparing them as two empty strings would make them equal and
        // wrongly drop A's comment.
        QTest::newRow("without my feedback nothing is taken for mine, not even an entry without id")
            << QByteArray(R"({"feedbacks":[{"author":{"name":"A"},"rating":4,"comment":"x"}]})")
            << QStringList{"A"} << QList<int>{4};
        // An entry without an author's name stays, with an empty name. Ratings are cut to whole
        // stars and held between 0 and 5: 9 becomes 5, -2 becomes 0 and 3.7 becomes 3.
        QTest::newRow("missing author and odd ratings")
            << QByteArray(R"({"feedbacks":[{"id":"1","rating":9,"comment":"x"},{"id":"2","author":{},"rating":-2,"comment":"y"},
                 {"id":"3","author":{"name":"C"},"rating":3.7,"comment":"z"}]})")
            << QStringList{"", "", "C"} << QList<int>{5, 0, 3};
        QTest::newRow("no feedbacks") << QByteArray(R"({"myFeedback":{"id":"f-me","rating":4}})") << QStringList{} << QList<int>{};
    }
    void othersComments()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, authors);
        QFETCH(QList<int>, ratings);
        const QList<OtherComment> got = _comentariosDeOutros(QJsonDocument::fromJson(entry).object());
        QStringList gotAuthors;
        QList<int> gotRatings;
        for (const OtherComment &c : got) {
            gotAuthors << c.author;
            gotRatings << c.rating;
            // The table lists only authors and ratings, so the text itself is checked here, on
            // each comment that was kept.
            QCOMPARE(c.commentText, c.commentText.trimmed());
            QVERIFY(!c.commentText.isEmpty());
        }
        QCOMPARE(gotAuthors, authors);
        QCOMPARE(gotRatings, ratings);
    }

    void averageAndCount_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("average"); // "-" for no chip
        QTest::addColumn<int>("count");
        QTest::newRow("4.5 of 7") << QByteArray(R"({"average":4.5,"count":7})") << "4.5" << 7;
        // The average is printed with all its digits, not rounded to one decimal; a whole number
        // gets no trailing ".0", as the next row shows.
        QTest::newRow("a long fraction prints whole") << QByteArray(R"({"average":4.333333333333333,"count":3})")
                                                      << "4.333333333333333" << 3;
        QTest::newRow("a whole average") << QByteArray(R"({"average":4,"count":2})") << "4" << 2;
        QTest::newRow("count without average") << QByteArray(R"({"count":5})") << "-" << 5;
        QTest::newRow("null average") << QByteArray(R"({"average":null,"count":5})") << "-" << 5;
        QTest::newRow("average as text is no number") << QByteArray(R"({"average":"4.5"})") << "-" << 0;
        // The fraction is cut off, not rounded: 2.9 gives 2.
        QTest::newRow("fractional count is taken whole") << QByteArray(R"({"average":3,"count":2.9})") << "3" << 2;
    }
    void averageAndCount()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, average);
        const QJsonObject e = QJsonDocument::fromJson(entry).object();
        // No average comes back as an empty optional; "-" stands in for it because no printed
        // number can equal it.
        QCOMPARE(averageText(e).value_or(QStringLiteral("-")), average);
        QTEST(countOf(e), "count");
    }

    void ratingBody_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("comment trimmed") << 4 << "  Great day \n" << QJsonObject{{"rating", 4}, {"comment", "Great day"}};
        // The key must be absent, not present with an empty string. Whole objects are compared, so
        // an extra key would fail the row.
        QTest::newRow("blanks only leave the key out") << 3 << " \t\n " << QJsonObject{{"rating", 3}};
        QTest::newRow("empty") << 5 << "" << QJsonObject{{"rating", 5}};
        QTest::newRow("inner lines kept") << 1 << "one\ntwo" << QJsonObject{{"rating", 1}, {"comment", "one\ntwo"}};
    }
    void ratingBody()
    {
        QFETCH(int, rating);
        QFETCH(QString, comment);
        QTEST(assessmentBody(rating, comment), "body");
    }

    void savedRatingIsAWholeStarCount_data()
    {
        QTest::addColumn<QByteArray>("myFeedback");
        QTest::addColumn<int>("stars"); // 0: none
        QTest::newRow("4") << QByteArray(R"({"rating":4})") << 4;
        QTest::newRow("4.0") << QByteArray(R"({"rating":4.0})") << 4;
        // Cut, not rounded, so 4.9 does not become five stars.
        QTest::newRow("4.9 taken whole") << QByteArray(R"({"rating":4.9})") << 4;
        QTest::newRow("missing") << QByteArray(R"({"comment":"x"})") << 0;
        QTest::newRow("negative") << QByteArray(R"({"rating":-3})") << 0;
        QTest::newRow("above five") << QByteArray(R"({"rating":12})") << 5;
    }
    void savedRatingIsAWholeStarCount()
    {
        QFETCH(QByteArray, myFeedback);
        // value_or(0) makes an absent rating and a rating of 0 look alike, so these rows do not
        // tell the two apart.
        QTEST(savedNote(QJsonDocument::fromJson(myFeedback).object()).value_or(0), "stars");
    }

    // A reload after sending one area: a saved feedback replaces what is on screen, an
    // area without one keeps its unsent stars and its typed text.
    void reloadMerge()
    {
        // BUSINESS and MARKETING both start with unsent work, but only BUSINESS has a saved
        // feedback in the reply, so its 2 stars become 4 while MARKETING keeps its 3.
        AreasState state;
        state.scores = {{"BUSINESS", 2}, {"MARKETING", 3}};
        state.comments = {{"BUSINESS", "typed on business"}, {"MARKETING", "typed on marketing"}};
        merge(state, parse(R"({"areas":[
            {"area":"BUSINESS","myFeedback":{"id":"f1","rating":4,"comment":"saved words"}},
            {"area":"MARKETING"},
            {"area":"TECH_DESIGN","myFeedback":{"id":"f2","rating":5}},
            {"myFeedback":{"id":"f3","rating":1}}]})")["areas"].toArray());
        QCOMPARE(state.scores.value("BUSINESS"), 4);
        QCOMPARE(state.comments.value("BUSINESS"), QStringLiteral("saved words"));
        QCOMPARE(state.scores.value("MARKETING"), 3);
        QCOMPARE(state.comments.value("MARKETING"), QStringLiteral("typed on marketing"));
        QCOMPARE(state.scores.value("TECH_DESIGN"), 5);
        // value() also returns an empty string for a missing key, so only contains() shows that an
        // entry was made for a feedback saved without a comment.
        QVERIFY(state.comments.contains("TECH_DESIGN"));
        QCOMPARE(state.comments.value("TECH_DESIGN"), QString());
        // An entry without an area code has nothing to hold.
        QCOMPARE(state.scores.size(), 3);
        // Four entries came in and three are held; a count of four would mean the one without a
        // code was stored under an empty key.
        QCOMPARE(state.comments.size(), 3);
    }

    void firstLoadCreatesAnEmptyCommentPerArea()
    {
        AreasState state;
        merge(state, parse(R"({"areas":[{"area":"BUSINESS"},{"area":"MARKETING"}]})")["areas"].toArray());
        // An unrated area gets no star entry at all, not a zero, though it does get an empty
        // comment.
        QVERIFY(state.scores.isEmpty());
        QCOMPARE(state.comments.keys().size(), 2);
        QCOMPARE(state.comments.value("BUSINESS"), QString());
    }
};

// The rules work on JSON and strings alone, so a core application is enough; a test that creates
// widgets would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestFeedbackRules)
#include "tst_feedback_rules.moc"

// The dashboards' rules without a window: filters and the parameters they become, the
// card grid's rows, number formats and rounding, axis and donut rules, and the reading of
// replies (numbers in the form the service wrote them, key order, wrong types).
#include "l10n/l10n.h"
#include "services/api_exceptions.h"
#include "services/dashboards/dashboard_rules.h"
#include "widgets/dashboards/advanced_sections.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/horizontal_bar.h"

#include <QtTest>

using namespace Dashboards;

// Holds tables of inputs and expected results for the dashboards' pure functions and a few chart
// helpers, and compares the two without opening a window. Most checks come in pairs: a slot ending
// in _data fills typed columns, and Qt Test runs the slot of the same name once per row, which
// fetches the columns by name and exact type. The metatype declarations let the dashboards' own
// types serve as such columns. The language is state shared by the whole process: it is set to
// English before the first check, and a slot that switches it sets English again for those after
// it.
Q_DECLARE_METATYPE(Dashboards::Lines)
Q_DECLARE_METATYPE(Dashboards::PeriodoPainel)
Q_DECLARE_METATYPE(Dashboards::TipoPainel)

namespace {
// Spells out the expected grid by widths alone: rows({{2, 1}, {1, 1}}) gives cards 0 and 1 with
// flexes 2 and 1, then cards 2 and 3 with flex 1 each.
Lines rows(std::initializer_list<std::initializer_list<int>> spans)
{
    // Builds rows of consecutive cards from their flexes.
    Lines out;
    // Declared outside the row loop so that the card numbers run on from one row to the next
    // instead of starting again at 0.
    int i = 0;
    for (const auto &row : spans) {
        QList<DashboardCell> r;
        for (int flex : row)
            r.append({i++, flex});
        out.append(r);
    }
    return out;
}
} // namespace

class TestDashboardRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. The expected chips, month names and captions below are
    // English, so they depend on it.
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    // Ties the three forms of one period together: the chip's text, the word in the request and
    // the number of days. Plain string literals may be streamed into the QString columns, as Qt
    // Test turns them into QString.
    void periods_data()
    {
        QTest::addColumn<PeriodoPainel>("period");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("days");
        QTest::newRow("week") << PeriodoPainel::semana << "7d" << "week" << 7;
        QTest::newRow("month") << PeriodoPainel::mes << "30d" << "month" << 30;
        QTest::newRow("three months") << PeriodoPainel::tresMeses << "3M" << "3months" << 90;
        QTest::newRow("six months") << PeriodoPainel::seisMeses << "6M" << "6months" << 180;
        QTest::newRow("year") << PeriodoPainel::ano << "1Y" << "year" << 365;
        // The metrics want a number of days even for a period without a start, so this one becomes
        // 10 × 365 = 3650.
        QTest::newRow("all time asks the metrics for ten years") << PeriodoPainel::tudo << "All" << "all" << 3650;
    }
    void periods()
    {
        QFETCH(PeriodoPainel, period);
        QFETCH(QString, chip);
        QFETCH(QString, wire);
        QFETCH(int, days);
        QCOMPARE(periodChip(period), chip);
        QCOMPARE(periodWire(period), wire);
        QCOMPARE(periodDays(period), days);
    }

    // In Portuguese the short chip "1Y" keeps its letters while the word "All" is translated. The
    // value for the service must not follow the language, or a filter chosen in Portuguese would
    // be sent as a different word.
    void shortChipsStayAsWritten()
    {
        L10n::setLanguage(QStringLiteral("pt"));
        QCOMPARE(periodChip(PeriodoPainel::ano), QStringLiteral("1Y"));
        QVERIFY(periodChip(PeriodoPainel::tudo) != QStringLiteral("All"));
        QCOMPARE(rotulo(TipoPainel::evento), QStringLiteral("Eventos"));
        QCOMPARE(typeWire(TipoPainel::evento), QStringLiteral("EVENT"));
        L10n::setLanguage(QStringLiteral("en"));
    }

    // What a screen reader hears of a chart's month: each count in its own plural form
    // (Portuguese puts 0 in the singular, English does not).
    void chartMonthsCountInPlurals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("requests");
        QTest::addColumn<QString>("usage");
        QTest::newRow("en 0") << "en" << 0 << "Mar: 0 requests, 0 approvals"
                              << "Mar: 0 engagements, 0 events, 0 room bookings";
        QTest::newRow("en 1") << "en" << 1 << "Mar: 1 request, 1 approval"
                              << "Mar: 1 engagement, 1 event, 1 room booking";
        QTest::newRow("en 2") << "en" << 2 << "Mar: 2 requests, 2 approvals"
                              << "Mar: 2 engagements, 2 events, 2 room bookings";
        QTest::newRow("pt 0") << "pt" << 0 << "Mar: 0 pedido, 0 aprovação"
                              << "Mar: 0 engajamento, 0 evento, 0 reserva de sala";
        QTest::newRow("pt 1") << "pt" << 1 << "Mar: 1 pedido, 1 aprovação"
                              << "Mar: 1 engajamento, 1 evento, 1 reserva de sala";
        QTest::newRow("pt 2") << "pt" << 2 << "Mar: 2 pedidos, 2 aprovações"
                              << "Mar: 2 engajamentos, 2 eventos, 2 reservas de sala";
    }
    // One count stands for every number in the line, so each row shows a single plural form
    // applied to all the nouns at once.
    void chartMonthsCountInPlurals()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        L10n::setLanguage(language);
        const QString requests = requestsLine(QStringLiteral("Mar"), count, count);
        const QString usage = usageLine(QStringLiteral("Mar"), count, count, count);
        // English comes back before the comparisons: a failed one leaves the slot at once and
        // would hand the other language on to the next checks.
        L10n::setLanguage(QStringLiteral("en"));
        // QTEST compares with the current row's column of that name, so the expected text needs no
        // fetch of its own.
        QTEST(requests, "requests");
        QTEST(usage, "usage");
    }
    // Mixed counts catch what the table above cannot: a line that picked one plural form from its
    // first number would pass there, but here it would give "0 approval" after "1 request".
    void chartMonthsCountEachNumberOnItsOwn()
    {
        QCOMPARE(requestsLine(QStringLiteral("Mar"), 1, 0), QStringLiteral("Mar: 1 request, 0 approvals"));
        QCOMPARE(usageLine(QStringLiteral("Mar"), 2, 1, 0),
                 QStringLiteral("Mar: 2 engagements, 1 event, 0 room bookings"));
    }

    // Counts the filters that differ from the defaults, which are six months and all kinds. The
    // result therefore runs from 0 to 2.
    void activeFilters_data()
    {
        QTest::addColumn<PeriodoPainel>("period");
        QTest::addColumn<TipoPainel>("kind");
        QTest::addColumn<int>("activeCount");
        QTest::newRow("defaults") << PeriodoPainel::seisMeses << TipoPainel::tudo << 0;
        QTest::newRow("period only") << PeriodoPainel::semana << TipoPainel::tudo << 1;
        QTest::newRow("kind only") << PeriodoPainel::seisMeses << TipoPainel::engajamento << 1;
        QTest::newRow("both") << PeriodoPainel::ano << TipoPainel::evento << 2;
        // The default is six months, so the widest period still counts as a choice made by the
        // reader.
        QTest::newRow("all time is not the default") << PeriodoPainel::tudo << TipoPainel::tudo << 1;
    }
    void activeFilters()
    {
        QFETCH(PeriodoPainel, period);
        QFETCH(TipoPainel, kind);
        QFETCH(int, activeCount);
        // The fetched variable hides the function of the same name, so the call has to name the
        // namespace.
        QCOMPARE(Dashboards::activeCount(period, kind), activeCount);
    }

    // Without spans, the expected rows are the fewest that hold the cards, filled as evenly as
    // possible with the longer row first. With spans, cards go in order into a row until the next
    // one no longer fits in perRow columns.
    void gridRows_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<QList<int>>("spans");
        QTest::addColumn<Lines>("expected");
        // Six cards with room for four need two rows, and 6 / 2 = 3 in each, rather than a full
        // row of four followed by two.
        QTest::newRow("P4 six cards") << 6 << 4 << QList<int>{} << rows({{1, 1, 1}, {1, 1, 1}});
        QTest::newRow("P4 five cards") << 5 << 4 << QList<int>{} << rows({{1, 1, 1}, {1, 1}});
        QTest::newRow("P4 eight cards") << 8 << 4 << QList<int>{} << rows({{1, 1, 1, 1}, {1, 1, 1, 1}});
        QTest::newRow("P6 seven cards") << 7 << 6 << QList<int>{} << rows({{1, 1, 1, 1}, {1, 1, 1}});
        QTest::newRow("P6 four cards") << 4 << 6 << QList<int>{} << rows({{1, 1, 1, 1}});
        // Three rows of three would divide evenly, but eight columns need only two rows for nine
        // cards, so the split is 5 and 4.
        QTest::newRow("P8 nine cards refuses divisor 3") << 9 << 8 << QList<int>{} << rows({{1, 1, 1, 1, 1}, {1, 1, 1, 1}});
        QTest::newRow("P1 one per row") << 3 << 1 << QList<int>{} << rows({{1}, {1}, {1}});
        // No cards means no rows at all, not one empty row.
        QTest::newRow("no cards") << 0 << 3 << QList<int>{} << Lines{};
        // The first two rows fill up as 2 + 1 = 3 columns, taking cards 0 to 3. The six cards left
        // have span 1 and go three to a row.
        QTest::newRow("spans of the charts grid")
            << 10 << 3 << QList<int>{2, 1, 2, 1, 1, 1, 1, 1, 1, 1}
            << rows({{2, 1}, {2, 1}, {1, 1, 1}, {1, 1, 1}});
        // A list of ones must not switch to filling row by row, which would give 4 and 1 instead
        // of 3 and 2.
        QTest::newRow("all spans 1 as without spans") << 5 << 4 << QList<int>{1, 1, 1, 1, 1} << rows({{1, 1, 1}, {1, 1}});
        // The span 3 is cut to the 2 columns there are and takes the first row alone; the two
        // cards of span 1 share the next.
        QTest::newRow("span wider than a row is cut to P") << 3 << 2 << QList<int>{3, 1, 1} << rows({{2}, {1, 1}});
        QTest::newRow("spans with P1") << 3 << 1 << QList<int>{2, 1} << rows({{1}, {1}, {1}});
        // Cards past the end of the list count as span 1: 2 + 1 fills the first row, and cards 2
        // and 3 go to the second.
        QTest::newRow("short spans list") << 4 << 3 << QList<int>{2} << rows({{2, 1}, {1, 1}});
    }
    void gridRows()
    {
        QFETCH(int, cards);
        QFETCH(int, perRow);
        QFETCH(QList<int>, spans);
        QFETCH(Lines, expected);
        QCOMPARE(lines(cards, perRow, spans), expected);
    }

    // Follows one width through the choice between grid and strip for four cards. With room for
    // four or three the cards stay in a grid (room for three gives two rows of two, as the row
    // rule above shares them out); with room for two or one they become a strip.
    void gridWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<double>("stripCard");
        QTest::newRow("660 one row of 4") << 660.0 << 4 << false << 0.0;
        QTest::newRow("500 two rows of 2") << 500.0 << 3 << false << 0.0;
        QTest::newRow("440 a strip") << 440.0 << 2 << true << 202.4;
        QTest::newRow("200 strip cards at least 130") << 200.0 << 1 << true << 130.0;
    }
    void gridWidths()
    {
        QFETCH(double, width);
        QFETCH(int, perRow);
        QFETCH(bool, strip);
        QFETCH(double, stripCard);
        const int p = perLine(width, 150, 4);
        QCOMPARE(p, perRow);
        QCOMPARE(inBand(true, p, 4), strip);
        // The first argument must allow a strip: without it the cards stay in the grid even where
        // only one fits.
        QVERIFY(!inBand(false, p, 4));
        // Rows that stay a grid carry 0.0 only to fill the column, so the card width is compared
        // just for strips.
        if (strip)
            QCOMPARE(widthInBand(width), stripCard);
        // The upper end of the strip card's width, the same for every row. The expected widths fit
        // 46% of the space held between 130 and 220: 440 gives 202.4, 200 would give 92 and is
        // raised to 130, and 1000 would give 460 and is cut to 220.
        QCOMPARE(widthInBand(1000), 220.0);
    }

    // Amounts are whole cents. The qint64 casts are needed because a plain int literal would not
    // match the column's type.
    void money_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("under a thousand") << qint64(12345) << "R$ 123";
        QTest::newRow("half a real rounds up") << qint64(12350) << "R$ 124";
        // The unit is chosen from the exact amount and the rounding comes after: 999.99 is under a
        // thousand, so it rounds to 1000 and gets no k.
        QTest::newRow("rounds to 1000 without k") << qint64(99999) << "R$ 1000";
        QTest::newRow("one thousand") << qint64(100000) << "R$ 1.0k";
        QTest::newRow("thousands with a decimal") << qint64(250000) << "R$ 2.5k";
        // 1250 reais are 1.25 thousand, and the half goes up to 1.3. From ten thousand on the
        // decimal is dropped, so 12.5 thousand becomes 13k in the row further down.
        QTest::newRow("decimal half away from zero") << qint64(125000) << "R$ 1.3k";
        QTest::newRow("ten thousand and more") << qint64(1500000) << "R$ 15k";
        QTest::newRow("k rounds half up") << qint64(1250000) << "R$ 13k";
        QTest::newRow("zero") << qint64(0) << "R$ 0";
    }
    void money()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(moneyText(cents), text);
        // The real and the point whatever the language.
        L10n::setLanguage(QStringLiteral("fr"));
        // The same row again in French, which writes decimals with a comma: the text must come out
        // unchanged.
        QCOMPARE(moneyText(cents), text);
        L10n::setLanguage(QStringLiteral("en"));
    }

    // Minutes below one hour, then hours with one decimal, then days. A missing value gives a
    // dash, which keeps it apart from a duration of zero.
    void shortDuration_data()
    {
        QTest::addColumn<std::optional<double>>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<double>() << "—";
        QTest::newRow("a quarter hour") << std::optional<double>(0.25) << "15m";
        QTest::newRow("half an hour") << std::optional<double>(0.5) << "30m";
        // 0.9999 × 60 = 59.994 rounds to 60, but the unit was already settled by the value being
        // under one hour, so it does not turn into 1.0h.
        QTest::newRow("just under an hour rounds to 60m") << std::optional<double>(0.9999) << "60m";
        QTest::newRow("one hour") << std::optional<double>(1.0) << "1.0h";
        QTest::newRow("five hours") << std::optional<double>(5.0) << "5.0h";
        QTest::newRow("36 hours stay hours") << std::optional<double>(36.0) << "36.0h";
        // The change to days comes after 36 hours, not at 24: 36 still reads as hours, while 40 /
        // 24 = 1.67 reads as 1.7d.
        QTest::newRow("40 hours are days") << std::optional<double>(40.0) << "1.7d";
        QTest::newRow("48 hours") << std::optional<double>(48.0) << "2.0d";
        QTest::newRow("half away from zero") << std::optional<double>(2.25) << "2.3h";
    }
    void shortDuration()
    {
        QFETCH(std::optional<double>, hours);
        QFETCH(QString, text);
        QCOMPARE(shortDurationText(hours), text);
    }

    // Halves go away from zero on both sides, unlike rounding to the even neighbour, which would
    // give 0.2 for 0.25 and 2 for 2.5.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.25 to one place") << 0.25 << 1 << "0.3";
        QTest::newRow("-0.25 to one place") << -0.25 << 1 << "-0.3";
        // The double nearest to 0.15 lies slightly below it, so rounding the stored value exactly
        // would give 0.1. The expected text follows the decimal a reader sees.
        QTest::newRow("0.15 stored low still rounds up") << 0.15 << 1 << "0.2";
        QTest::newRow("2.5 to an integer") << 2.5 << 0 << "3";
        // Rounding leaves a negative zero here, and its sign must not reach the text.
        QTest::newRow("tiny negative shows no minus") << -0.01 << 1 << "0.0";
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, text);
        QCOMPARE(withDecimals(value, places), text);
    }

    // A whole of 0 gives 0 instead of a division by zero. Otherwise the share is rounded to an
    // integer with halves up: 1 of 8 is 12.5%, shown as 13.
    void percentages_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("rate");
        QTest::newRow("nothing decided") << 0 << 0 << 0;
        QTest::newRow("7 of 20") << 7 << 20 << 35;
        QTest::newRow("half rounds up") << 1 << 8 << 13;
        QTest::newRow("two thirds") << 2 << 3 << 67;
    }
    void percentages()
    {
        QFETCH(int, part);
        QFETCH(int, whole);
        QFETCH(int, rate);
        QCOMPARE(percentage(part, whole), rate);
    }

    // A JSON number parsed to a double no longer tells 4 from 4.0, yet the page shows the number
    // in the form the service gave it. The path leads to the number: keys for objects, and
    // positions written as text for lists.
    void asSent_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray(R"({"a": 4})") << QStringList{"a"} << "4";
        QTest::newRow("decimal zero kept") << QByteArray(R"({"a": 4.0})") << QStringList{"a"} << "4.0";
        QTest::newRow("fraction") << QByteArray(R"({"a": 4.5})") << QStringList{"a"} << "4.5";
        // Only the difference between integer and real is kept, not the digits as typed: 4.50
        // loses its last zero, and 1e2 in the next row is written out as 100.0.
        QTest::newRow("trailing zero dropped") << QByteArray(R"({"a": 4.50})") << QStringList{"a"} << "4.5";
        QTest::newRow("exponent is a real") << QByteArray(R"({"a": 1e2})") << QStringList{"a"} << "100.0";
        QTest::newRow("nested in a list")
            << QByteArray(R"({"areas": [{"rating": {"average": 5}}, {"rating": {"average": 5.0}}]})")
            << QStringList{"areas", "1", "rating", "average"} << "5.0";
        // The same reply as the row above with the other position. The two averages are equal as
        // numbers, so only a lookup that follows the list position tells "5" from "5.0".
        QTest::newRow("first of the list") << QByteArray(R"({"areas": [{"rating": {"average": 5}}, {"rating": {"average": 5.0}}]})")
                                           << QStringList{"areas", "0", "rating", "average"} << "5";
        QTest::newRow("negative") << QByteArray(R"({"a": -2.0})") << QStringList{"a"} << "-2.0";
    }
    void asSent()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, path);
        QFETCH(QString, text);
        // The expected text is wrapped in an optional so that a number not found fails the
        // comparison instead of being read from an empty value.
        QCOMPARE(PanelAnswer::read(json).asSentText(path), std::optional<QString>(text));
    }

    // Text that looks like a number, null and a missing key all give no value, so a caller can
    // tell them from a real 0.
    void asSentWithoutANumber()
    {
        const PanelAnswer r = PanelAnswer::read(R"({"a": "4.0", "b": null})");
        QVERIFY(!r.asSentText({QStringLiteral("a")}));
        QVERIFY(!r.asSentText({QStringLiteral("b")}));
        QVERIFY(!r.asSentText({QStringLiteral("missing")}));
        // Built from a map there is no text: a whole number reads as an integer.
        QCOMPARE(PanelAnswer::ofMap({{"x", 3.0}, {"y", 3.25}}).asSentText({QStringLiteral("x")}), QStringLiteral("3"));
        QCOMPARE(PanelAnswer::ofMap({{"x", 3.0}, {"y", 3.25}}).asSentText({QStringLiteral("y")}), QStringLiteral("3.25"));
    }

    // Broken JSON throws, a reply that is a bare list is put under the key "data" so that callers
    // can go on reading a map, and an empty body reads as an empty map without an exception.
    void replyShapes()
    {
        QVERIFY_THROWS_EXCEPTION(ApiException, PanelAnswer::read("{not json"));
        QCOMPARE(PanelAnswer::read("[1, 2]").map().value("data").toArray().size(), 2);
        QVERIFY(PanelAnswer::read("").map().isEmpty());
    }

    void readers()
    {
        const QJsonObject o = QJsonDocument::fromJson(
                                  R"({"n": 4.9, "neg": -2.5, "t": "7", "m": {"k": 1}, "l": [{"a": 1}, 2], "big": 1e12})")
                                  .object();
        QCOMPARE(n(o, "n"), 4);
        QCOMPARE(n(o, "neg"), -2);
        QCOMPARE(n(o, "t"), 0);
        QCOMPARE(n(o, "missing"), 0);
        QCOMPARE(n(o, "big"), std::numeric_limits<int>::max());
        // A key of the wrong type reads as an empty map, so lookups can be chained without a check
        // in between.
        QCOMPARE(map(o, "m").value("k").toInt(), 1);
        QVERIFY(map(o, "n").isEmpty());
        QCOMPARE(itemList(o, "l").size(), 2);
        // The list's second element is the number 2. It stays as an empty object instead of being
        // dropped, so the size and the positions still match the reply.
        QVERIFY(itemList(o, "l")[1].isEmpty());
        QVERIFY(itemList(o, "m").isEmpty());
    }

    // QJsonObject keeps its keys sorted by name, which would put alpha before zeta. The reply's
    // own order is therefore read separately and handed in to settle ties.
    void distributionKeepsTheReplysOrderOnTies()
    {
        const PanelAnswer r = PanelAnswer::read(
            R"({"d": {"zeta": 3, "alpha": 3, "mid": 5, "none": 0, "text": "9", "beta": 3, "neg": -1}})");
        QCOMPARE(r.keysInOrder({QStringLiteral("d")}),
                 (QStringList{"zeta", "alpha", "mid", "none", "text", "beta", "neg"}));
        const auto es = distribuicao(r.map().value("d").toObject(),
                                     QJsonArray::fromStringList(r.keysInOrder({QStringLiteral("d")})), 3);
        // Largest first, then the reply's order: mid with 5, then zeta and alpha with 3. The limit
        // of 3 cuts off beta, which has the same count.
        QCOMPARE(es, (QList<EntryItem>{{"mid", 5}, {"zeta", 3}, {"alpha", 3}}));
        // Without a limit four entries remain: the zero, the text "9" and the negative count are
        // left out.
        QCOMPARE(distribuicao(r.map().value("d").toObject()).size(), 4);
    }

    // The top is the largest value raised to a full step plus a quarter step of headroom. For 37
    // with step 10 that is 40 + 2.5 = 42.5; for 90 with step 25 it is 100 + 6.25 = 106.25.
    void axis_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("top");
        QTest::newRow("nothing counts as 1") << 0 << 1 << 1.25;
        QTest::newRow("3") << 3 << 1 << 3.25;
        QTest::newRow("10") << 10 << 5 << 11.25;
        QTest::newRow("37") << 37 << 10 << 42.5;
        QTest::newRow("90") << 90 << 25 << 106.25;
        QTest::newRow("2500 beyond the table") << 2500 << 1000 << 3250.0;
    }
    void axis()
    {
        QFETCH(int, largest);
        QFETCH(int, step);
        QFETCH(double, top);
        // The step is asked for with at least 1, while the cap takes the raw largest value and has
        // to treat 0 as 1 by itself: 1 + 0.25 = 1.25.
        QCOMPARE(axisStep(std::max(1, largest)), step);
        QCOMPARE(axisCap(largest), top);
    }

    void monthLabels()
    {
        QCOMPARE(axisXInterval(1), 1);
        QCOMPARE(axisXInterval(6), 2);
        QCOMPARE(axisXInterval(100), 12);
        // Only a full date loses its year; a text of just year and month comes back whole.
        QCOMPARE(monthShortLabel(QStringLiteral("2025-03")), QStringLiteral("2025-03"));
        QCOMPARE(monthShortLabel(QStringLiteral("2025-03-15")), QStringLiteral("03-15"));
        QCOMPARE(mes(QStringLiteral("2025-03")), QStringLiteral("Mar"));
        // What cannot be read as year and month is shown as it came, and so is a thirteenth month.
        QCOMPARE(mes(QStringLiteral("March")), QStringLiteral("March"));
        QCOMPARE(mes(QStringLiteral("2025-13")), QStringLiteral("2025-13"));
    }

    // Kinds with no count get no slice, and colours go by position among the slices left, not by
    // kind. That is why events are blue when there are no visits, and orange otherwise.
    void donut_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<quint32>>("colours");
        QTest::addColumn<QStringList>("shares");
        QTest::newRow("no visits: events are blue")
            << QList<int>{0, 3, 5} << QStringList{"Events", "Room bookings"} << QList<quint32>{kBlue, kOrange}
            << QStringList{"38%", "63%"};
        QTest::newRow("three equal kinds add up to 99")
            << QList<int>{1, 1, 1} << QStringList{"Visits", "Events", "Room bookings"}
            << QList<quint32>{kBlue, kOrange, kGreen} << QStringList{"33%", "33%", "33%"};
        // A single slice takes the first colour and the whole ring.
        QTest::newRow("only room bookings") << QList<int>{0, 0, 5} << QStringList{"Room bookings"} << QList<quint32>{kBlue}
                                            << QStringList{"100%"};
        QTest::newRow("nothing") << QList<int>{0, 0, 0} << QStringList{} << QList<quint32>{} << QStringList{};
    }
    void donut()
    {
        QFETCH(QList<int>, values);
        QFETCH(QStringList, labels);
        QFETCH(QList<quint32>, colours);
        QFETCH(QStringList, shares);
        const auto fs = slices({{"Visits", values[0]}, {"Events", values[1]}, {"Room bookings", values[2]}});
        // Compared before the loop, since a different number of slices would make it read past the
        // end of the expected lists.
        QCOMPARE(fs.size(), labels.size());
        for (int i = 0; i < fs.size(); ++i) {
            QCOMPARE(fs[i].rotulo, labels[i]);
            QCOMPARE(fs[i].colour, colours[i]);
            QCOMPARE(fs[i].share, shares[i]);
        }
    }

    // The "held" column says whether a reply exists at all, which an empty object could not
    // express. The caption joins the start of the period and the kind.
    void caption_data()
    {
        QTest::addColumn<QJsonObject>("stats");
        QTest::addColumn<bool>("held");
        QTest::addColumn<TipoPainel>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no reply") << QJsonObject() << false << TipoPainel::tudo << "All time · everything";
        QTest::newRow("no periodStart") << QJsonObject{{"x", 1}} << true << TipoPainel::tudo << "All time · everything";
        // A start that is present but unreadable drops the period part: neither a date nor "All
        // time" is claimed, and the kind stands alone with a capital.
        QTest::newRow("not a date") << QJsonObject{{"periodStart", "soon"}} << true << TipoPainel::evento << "Events";
        QTest::newRow("a date") << QJsonObject{{"periodStart", "2025-07-01"}} << true << TipoPainel::engajamento
                                << "Since Jul 1, 2025 · engagements";
        // Midnight UTC is still the evening of June 30 in zones west of it, so converting to local
        // time would show the wrong day there.
        QTest::newRow("a date and time stays that day")
            << QJsonObject{{"periodStart", "2025-07-01T00:00:00.000Z"}} << true << TipoPainel::tudo
            << "Since Jul 1, 2025 · everything";
    }
    void caption()
    {
        QFETCH(QJsonObject, stats);
        QFETCH(bool, held);
        QFETCH(TipoPainel, kind);
        QFETCH(QString, caption);
        // A null pointer stands for no reply yet.
        QCOMPARE(captionOf(held ? &stats : nullptr, kind), caption);
    }

    // Two ways to a label: splitting a code at its underscores and capitalising the parts, or
    // looking it up where the wording differs, as with "Retail & CPG". Codes such as SPACE or
    // BLOCKER come back as written, so a tile still has something to show.
    void labels()
    {
        QCOMPARE(labelPerParts(QStringLiteral("CONFERENCE_ROOM")), QStringLiteral("Conference Room"));
        QCOMPARE(labelPerParts(QStringLiteral("NEW_LOGO")), QStringLiteral("New Logo"));
        QCOMPARE(categoryLabel(QStringLiteral("FEATURE_REQUEST")), QStringLiteral("Feature Request"));
        QCOMPARE(categoryLabel(QStringLiteral("PRAISE")), QStringLiteral("PRAISE"));
        QCOMPARE(priorityLabel(QStringLiteral("BLOCKER")), QStringLiteral("BLOCKER"));
        QCOMPARE(verticalLabel(QStringLiteral("RETAIL_CPG")), QStringLiteral("Retail & CPG"));
        QCOMPARE(verticalLabel(QStringLiteral("SPACE")), QStringLiteral("SPACE"));
        QCOMPARE(formatLabel(QStringLiteral("ORVELA_VISIT")), QStringLiteral("Orvela Visit"));
        QCOMPARE(formatLabel(QStringLiteral("WORKSHOP")), QStringLiteral("WORKSHOP"));
        QCOMPARE(experienceLabel(QStringLiteral("ai_demo")), QStringLiteral("AI agent or assistant"));
        QCOMPARE(domainLabel(QStringLiteral("pqc")), QStringLiteral("Post-quantum cryptography (PQC)"));
    }

    // Both limits belong to the better colour: exactly 4.0 is green and exactly 3.0 is orange,
    // while 2.99 is red already.
    void colours_data()
    {
        QTest::addColumn<double>("average");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("4.0 green") << 4.0 << kGreen;
        QTest::newRow("3.0 orange") << 3.0 << kOrange;
        QTest::newRow("2.99 red") << 2.99 << kRed;
        QTest::newRow("absent reads 0, red") << 0.0 << kRed;
    }
    void colours()
    {
        QFETCH(double, average);
        QFETCH(quint32, colour);
        QCOMPARE(averageColour(average), colour);
    }

    // The fallbacks differ: an unlisted priority takes the green of LOW, an unlisted verdict is
    // grey, and a band without data gives 0 instead of a colour. The literal 0u is unsigned
    // because QCOMPARE wants the same type on both sides.
    void codeColours()
    {
        QCOMPARE(priorityColour(QStringLiteral("URGENT")), kRed);
        QCOMPARE(priorityColour(QStringLiteral("HIGH")), kOrange);
        QCOMPARE(priorityColour(QStringLiteral("MEDIUM")), kBlue);
        QCOMPARE(priorityColour(QStringLiteral("LOW")), kGreen);
        QCOMPARE(priorityColour(QStringLiteral("SOMEDAY")), kGreen);
        QCOMPARE(verdictColour(QStringLiteral("CHAMPIONSHIP")), kYellow);
        QCOMPARE(verdictColour(QStringLiteral("MAYBE")), kGrey);
        QCOMPARE(npsBandColour(QStringLiteral("bom")), kGreen);
        QCOMPARE(npsBandColour(QStringLiteral("critico")), kRed);
        QCOMPARE(npsBandColour(QStringLiteral("sem-dado")), 0u);
    }

    // Fills are pixels on a track 200 wide. A proportion of -1 means none is given, so the share
    // comes from value and maximum; the fill is kept between 3 and the full track.
    void barShares_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("max");
        QTest::addColumn<double>("proportion");
        QTest::addColumn<double>("fill");
        QTest::newRow("half") << 5 << 10 << -1.0 << 100.0;
        QTest::newRow("zero still shows 3 pixels") << 0 << 10 << -1.0 << 3.0;
        // A maximum of 0 must not be divided by; the bar falls back to the 3 pixels of an empty
        // one.
        QTest::newRow("zero maximum") << 0 << 0 << -1.0 << 3.0;
        QTest::newRow("over the maximum fills the track") << 30 << 10 << -1.0 << 200.0;
        // 0.75 × 200 = 150, although 1 of 10 alone would fill only 20.
        QTest::newRow("a given proportion wins") << 1 << 10 << 0.75 << 150.0;
    }
    void barShares()
    {
        QFETCH(int, value);
        QFETCH(int, max);
        QFETCH(double, proportion);
        QFETCH(double, fill);
        QCOMPARE(ChartKit::HorizontalBar::fillWidth(ChartKit::barShare(value, max, proportion), 200),
                 fill);
    }

    // Texts built from parts of a reply, with the rounding checked above: 84.5 gives 85% and 3.25
    // gives 3.3. Missing figures give a dash for the averages.
    void tileTexts()
    {
        QCOMPARE(presenceRate(QJsonObject{{"attendees", QJsonObject{{"fillRate", 84.5}, {"expected", 40}}}}),
                 QStringLiteral("85% of 40 came"));
        // The rate arrives as text here, so the whole line is left empty instead of naming a rate
        // of 0%.
        QVERIFY(presenceRate(QJsonObject{{"attendees", QJsonObject{{"fillRate", "85"}, {"expected", 40}}}}).isEmpty());
        QCOMPARE(daysToDecide(QJsonObject{{"cycle", QJsonObject{{"avgDaysToDecision", 3.25}}}}), QStringLiteral("3.3"));
        QCOMPARE(daysToDecide(QJsonObject{}), QStringLiteral("—"));
        QCOMPARE(conversionLine(7, 20), QStringLiteral("7 / 20 · 35%"));
        QCOMPARE(averageScore(17.25), QStringLiteral("17.3 / 25"));
        QCOMPARE(averageScore(std::nullopt), QStringLiteral("—"));
    }
};

QTEST_MAIN(TestDashboardRules)
#include "tst_dashboard_rules.moc"

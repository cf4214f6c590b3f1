// The rules of the area sign-off, without a window: area codes, checklist counting and
// what still holds a sign-off back, drafts put back exactly, rooms values, and the
// queue's tab choice, filters, day chip and titles.
#include "l10n/l10n.h"
#include "services/areas/approval_areas.h"
#include "services/areas/area_checklist.h"
#include "services/areas/area_queue_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using AreaQueue::QueueFilter;

namespace {

// QJsonDocument::fromJson reports no error here: malformed text, or text whose top level is an
// array, comes back as an empty object. A mistyped literal therefore shows up as a mismatch in the
// test that uses it, not as a parse failure.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// For literals whose top level is an array, which json() would turn into an empty object.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Flattens the groups of the real checklist into one list, keeping the order of groups and of
// items within them. checklistCounting_data depends on that order when it drops the first three
// keys and expects exactly those three labels to be reported.
QStringList keysOf(AreaAprovacao area)
{
    QStringList keys;
    for (const GrupoChecklist &g : checklistOf(area))
        for (const ItemChecklist &i : g.items)
            keys << i.key;
    return keys;
}

// Keys from the experiences catalogue, used to show that ticking experiences does not move the
// technology and design counter.
QStringList experienceKeys()
{
    QStringList keys;
    for (const OpcaoCatalogo &o : experiencesCatalogue())
        keys << o.key;
    return keys;
}

// A queue entry: id, whether it waits on the viewer, then area:status pairs.
QJsonObject entry(const QString &id, bool waits, const QStringList &records)
{
    QJsonArray approvals;
    // Each pair is split at its colon: "MARKETING:PENDING" becomes area MARKETING and status
    // PENDING. A pair written without a colon would get an empty status.
    for (const QString &r : records)
        approvals.append(QJsonObject{{"area", r.section(u':', 0, 0)}, {"status", r.section(u':', 1, 1)}});
    return {{"id", id}, {"esperandoMim", waits}, {"areaApprovals", approvals}};
}

// Keeps the order of the list, so comparing the result also checks the order in which bookings are
// returned.
QStringList ids(const QList<QJsonObject> &list)
{
    QStringList out;
    for (const QJsonObject &o : list)
        out << o.value("id").toString();
    return out;
}

} // namespace

// Mostly table-driven: a _data function fills the rows and the function of the same name runs once
// for each. Enums travel through the tables as int and are cast back in the test. The one state
// the tests share is the language set through L10n, which init() resets.
class TestAreaRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row.
    // labelsSignalsAndOrder leaves Portuguese set and singularDayIsTranslated leaves French, so
    // without the reset the English texts expected elsewhere would depend on the order in which
    // tests run.
    void init() { L10n::setLanguage(QStringLiteral("en")); }

    void areaFromCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("area"); // -1: none
        QTest::newRow("business") << "BUSINESS" << int(AreaAprovacao::business);
        QTest::newRow("marketing") << "MARKETING" << int(AreaAprovacao::marketing);
        QTest::newRow("tech and design") << "TECH_DESIGN" << int(AreaAprovacao::techDesign);
        // From here on the codes must be refused: the lookup is exact, with no change of case and
        // no trimming, so one leading space is enough to find no area.
        QTest::newRow("lower case") << "tech_design" << -1;
        QTest::newRow("camel case") << "techDesign" << -1;
        QTest::newRow("leading space") << " TECH_DESIGN" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    // A code that is found is also turned back into text, so the two directions of the mapping
    // cannot drift apart.
    void areaFromCode()
    {
        QFETCH(QString, code);
        QFETCH(int, area);
        const auto found = AreaAprovacaoX::doApi(code);
        QCOMPARE(found ? int(*found) : -1, area);
        if (found)
            QCOMPARE(AreaAprovacaoX::code(*found), code);
    }

    void labelsSignalsAndOrder()
    {
        QStringList labels;
        for (const ApprovalAreaInfo &i : areasInfo())
            labels << labelOf(i.area);
        // Compares the whole list, so a change in the order of areasInfo() fails here as well as a
        // change of wording.
        QCOMPARE(labels, (QStringList{"Business", "Marketing", "Tech & Design"}));
        QCOMPARE(sinaisPorArea(AreaAprovacao::marketing).size(), 5);
        QCOMPARE(QLatin1String(sinaisPorArea(AreaAprovacao::business).first().key), QLatin1String("deal_in_play"));
        QCOMPARE(toString(AreaAprovacao::techDesign), QStringLiteral("AreaAprovacao.techDesign"));
        // The label is asked for again after the switch, so labelOf() has to follow the current
        // language and not keep an earlier text.
        L10n::setLanguage(QStringLiteral("pt"));
        QCOMPARE(labelOf(AreaAprovacao::business), QStringLiteral("Negócios"));
    }

    // Counting, the sign-off rule and the note on what is missing, on the real checklists.
    void checklistCounting_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("canSign");
        QTest::addColumn<QString>("missing");

        // Taken from the real checklist, so the marketing rows adapt their totals when items are
        // added at the end. The labels of the first three items are written out below and must be
        // updated if those items change.
        const QStringList marketing = keysOf(AreaAprovacao::marketing);
        const QStringList techReadiness = {"rehearsed", "owner_assigned", "hardware_checked", "content_loaded", "fallback_ready"};
        const QString mkAll = QString::number(marketing.size());
        // The note names the first three open items and counts the rest, hence size minus 3. Items
        // still to check and fields still to fill in go on separate lines, joined by a line break.
        QTest::newRow("marketing, nothing done")
            << int(AreaAprovacao::marketing) << QStringList() << QJsonObject() << "0 / " + mkAll << false
            << QStringLiteral("Still to check: Budget approved, Spaces booked in the system, Layout defined and %1 more\n"
                              "Still to fill in: Tavex").arg(marketing.size() - 3);
        QTest::newRow("marketing, every item, Tavex empty")
            << int(AreaAprovacao::marketing) << marketing << QJsonObject() << mkAll + " / " + mkAll << false
            << "Still to fill in: Tavex";
        // A field holding nothing but spaces counts as empty, so it blocks the sign-off just like
        // a missing one.
        QTest::newRow("marketing, Tavex only spaces")
            << int(AreaAprovacao::marketing) << marketing << QJsonObject{{"tavex", "   "}} << mkAll + " / " + mkAll
            << false << "Still to fill in: Tavex";
        QTest::newRow("marketing, done")
            << int(AreaAprovacao::marketing) << marketing << QJsonObject{{"tavex", "BFSI-22"}} << mkAll + " / " + mkAll
            << true << "";
        // mid(3) leaves exactly the first three items unticked. All three fit in the note, so it
        // must end without an "and 0 more", and the filled Tavex keeps the second line away.
        QTest::newRow("marketing, three open items, no 'more'")
            << int(AreaAprovacao::marketing) << marketing.mid(3) << QJsonObject{{"tavex", "X"}} << QString::number(marketing.size() - 3) + " / " + mkAll
            << false << "Still to check: Budget approved, Spaces booked in the system, Layout defined";
        // Ticked experiences do not count: the counter stays at 0 of 5 because allKeys() covers
        // five keys here, although the whole checklist holds 17 items. Of the five open ones,
        // three are named and two are counted as more.
        QTest::newRow("tech, every experience, no readiness")
            << int(AreaAprovacao::techDesign) << experienceKeys() << QJsonObject() << "0 / 5" << false
            << "Still to check: Rehearsed end to end, Presenter assigned to each piece, Hardware checked (audio, video, AR) and 2 more";
        // The five readiness items are enough to sign off. No experience is ticked, and neither
        // canSignOff() nor the note objects to that.
        QTest::newRow("tech, readiness without experiences")
            << int(AreaAprovacao::techDesign) << techReadiness << QJsonObject() << "5 / 5" << true << "";
    }
    void checklistCounting()
    {
        QFETCH(int, area);
        QFETCH(QStringList, ticked);
        QFETCH(QJsonObject, fields);
        QFETCH(QString, counter);
        QFETCH(bool, canSign);
        QFETCH(QString, missing);
        ApprovalChecklist c(static_cast<AreaAprovacao>(area));
        // The checklist starts with nothing ticked, so one toggle ticks a key. A key listed twice
        // in a row's data would end up unticked again.
        for (const QString &k : ticked)
            c.toggleKey(k);
        // toString() gives an empty text for any JSON value that is not a string, so the field
        // values in the rows have to be written as strings.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            c.setFieldValue(it.key(), it->toString());
        QCOMPARE(QStringLiteral("%1 / %2").arg(c.markedCount()).arg(c.allKeys().size()), counter);
        QCOMPARE(c.canSignOff(), canSign);
        QCOMPARE(c.whatIsMissingToSignOff(), missing);
    }

    // Toggling twice brings the count from 0 to 1 and back to 0, yet the key stays known to the
    // checklist. That difference matters when sending: a key once touched goes out as false
    // instead of being left out.
    void tickAndUntickReturnsTheCount()
    {
        ApprovalChecklist c(AreaAprovacao::business);
        const QString key = c.allKeys().first();
        c.toggleKey(key);
        QCOMPARE(c.markedCount(), 1);
        c.toggleKey(key);
        QCOMPARE(c.markedCount(), 0);
        // An unticked entry is still sent, as false; empty fields are not.
        c.setFieldValue(QStringLiteral("x"), QStringLiteral("  "));
        QCOMPARE(c.itemsForSending(), (QJsonObject{{key, false}}));
        QCOMPARE(c.fieldsForSending(), QJsonObject());
    }

    // A record, then a draft: what the user sees afterwards is exactly the draft.
    void draftRestoresExactly_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QJsonObject>("draft");
        QTest::addColumn<QJsonObject>("expected");
        // Each oddity in this record is there for a check: "c" is false, "tavex" has spaces around
        // it and "n" is a number. The snapshot has to drop the first, trim the second and turn the
        // third into text.
        const QJsonObject record = json(R"({"itens":{"a":true,"b":true,"c":false},
                                            "campos":{"tavex":" T1 ","rooms":"THINKING_SPACE","n":4},
                                            "notas":"Keep the lobby free"})");
        // The draft adds "d", which the record does not have. It must be ticked afterwards, so a
        // draft is not limited to the keys of the record.
        QTest::newRow("an extra tick comes back")
            << record << json(R"({"itens":{"a":true,"b":true,"d":true},"campos":{"tavex":"T1","rooms":"THINKING_SPACE","n":"4"},"notas":"Keep the lobby free"})")
            << json(R"({"itens":{"a":true,"b":true,"d":true},"campos":{"tavex":"T1","rooms":"THINKING_SPACE","n":"4"},"notas":"Keep the lobby free"})");
        // The draft leaves "b" out while the record has it ticked. Laying the draft over the
        // record would bring the tick back, so the draft has to replace the record's ticks.
        QTest::newRow("an untick stays unticked")
            << record << json(R"({"itens":{"a":true},"campos":{"tavex":"T1","rooms":"THINKING_SPACE","n":"4"},"notas":"Keep the lobby free"})")
            << json(R"({"itens":{"a":true},"campos":{"tavex":"T1","rooms":"THINKING_SPACE","n":"4"},"notas":"Keep the lobby free"})");
        QTest::newRow("a cleared field stays cleared")
            << record << json(R"({"itens":{"a":true,"b":true},"campos":{"rooms":"THINKING_SPACE","n":"4"},"notas":"Keep the lobby free"})")
            << json(R"({"itens":{"a":true,"b":true},"campos":{"rooms":"THINKING_SPACE","n":"4"},"notas":"Keep the lobby free"})");
        QTest::newRow("a cleared note stays cleared")
            << record << json(R"({"itens":{"a":true,"b":true},"campos":{"tavex":"T1","rooms":"THINKING_SPACE","n":"4"},"notas":""})")
            << json(R"({"itens":{"a":true,"b":true},"campos":{"tavex":"T1","rooms":"THINKING_SPACE","n":"4"},"notas":""})");
        // An array in place of the items, a text in place of the fields and no note at all: each
        // part reads as empty, and the snapshot ends up empty too. None of the record's values
        // survive such a draft.
        QTest::newRow("a draft of another shape empties nothing it cannot read")
            << record << json(R"({"itens":[1],"campos":"x"})")
            << json(R"({"itens":{},"campos":{},"notas":""})");
    }
    // The order matters: the record goes in first and the draft on top of it. Checking the
    // snapshot in between tells a fault in reading the record from one in applying the draft.
    void draftRestoresExactly()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QJsonObject, draft);
        QFETCH(QJsonObject, expected);
        ApprovalChecklist c(AreaAprovacao::marketing);
        c.applyRecord(record);
        // The record's own picture: trimmed fields, numbers as text, ticks only.
        QCOMPARE(c.snapshot(), json(R"({"itens":{"a":true,"b":true},"campos":{"tavex":"T1","rooms":"THINKING_SPACE","n":"4"},"notas":"Keep the lobby free"})"));
        c.applyDraft(draft);
        QCOMPARE(c.snapshot(), expected);
    }

    void rooms_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty selects none") << "" << "AGILE_SPACE" << QStringList() << "AGILE_SPACE";
        // Reading trims the outer spaces and skips the empty piece between the commas, leaving two
        // rooms. Tapping the second one removes it, and the value is written back without the
        // spaces or the stray comma.
        QTest::newRow("two rooms, spaces and empties")
            << " CONFERENCE_ROOM,,THINKING_SPACE " << "THINKING_SPACE" << QStringList{"CONFERENCE_ROOM", "THINKING_SPACE"}
            << "CONFERENCE_ROOM";
        // A room that is not yet selected is appended, so the stored text keeps the order in which
        // rooms were tapped.
        QTest::newRow("added at the end, not in display order")
            << "THINKING_SPACE" << "CONFERENCE_ROOM" << QStringList{"THINKING_SPACE"} << "THINKING_SPACE,CONFERENCE_ROOM";
    }
    void rooms()
    {
        QFETCH(QString, value);
        QFETCH(QString, tapped);
        QFETCH(QStringList, before);
        QFETCH(QString, after);
        QCOMPARE(selectedRooms(value), before);
        QCOMPARE(toggleRoom(value, tapped), after);
    }

    void tabChoice_data()
    {
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<QJsonArray>("bookings");
        QTest::addColumn<QString>("current"); // empty: none
        QTest::addColumn<QString>("chosen");  // empty: none
        QJsonArray tie, business3;
        // Two rounds give four bookings: two with marketing pending, where business is already
        // signed, and two with business pending. That is 2 against 2, the tie.
        for (int i = 0; i < 2; ++i) {
            tie.append(entry(QString::number(i), true, {"MARKETING:PENDING", "BUSINESS:READY"}));
            tie.append(entry(QString::number(i + 10), true, {"BUSINESS:PENDING"}));
        }
        business3 = tie;
        // Changes requested count as open work for the tab choice just like pending, which makes
        // business 3 against marketing's 2.
        business3.append(entry("b3", true, {"BUSINESS:CHANGES_REQUESTED"}));
        const QStringList mb = {"MARKETING", "BUSINESS"};
        QTest::newRow("tie goes to the earlier area") << mb << tie << "" << "MARKETING";
        QTest::newRow("more pending wins") << mb << business3 << "" << "BUSINESS";
        // The current tab wins although business has more open, 3 to 2, so the reader is not moved
        // to another tab when the numbers change.
        QTest::newRow("a held selection stays") << mb << business3 << "MARKETING" << "MARKETING";
        // TECH_DESIGN is not among the areas offered, so the held selection is ignored and the
        // count decides again: business with 3.
        QTest::newRow("a dropped selection is chosen again")
            << QStringList{"MARKETING", "BUSINESS"} << business3 << "TECH_DESIGN" << "BUSINESS";
        // With a single area there is nothing to choose between, so no tab is returned even though
        // a current one is passed in.
        QTest::newRow("one area left: no tab") << QStringList{"MARKETING"} << business3 << "BUSINESS" << "";
        QTest::newRow("no area") << QStringList() << QJsonArray() << "" << "";
    }
    void tabChoice()
    {
        QFETCH(QStringList, areas);
        QFETCH(QJsonArray, bookings);
        QFETCH(QString, current);
        QFETCH(QString, chosen);
        const auto got = AreaQueue::pickTab(areas, bookings, current.isEmpty() ? std::nullopt : std::optional(current));
        // No tab becomes a null QString, which Qt treats as equal to the empty text in the table.
        QCOMPARE(got.value_or(QString()), chosen);
    }

    // Which bookings a filter lists and which of them draw a card.
    void filters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("cards");
        // Both "open" and "done-waits" wait on the viewer and are listed, but marketing is already
        // READY in "done-waits", so that booking draws no card. Listing looks at the booking,
        // drawing at its records in the visible areas.
        QTest::newRow("waiting: only those waiting on me")
            << int(QueueFilter::waitingMe) << QStringList{"MARKETING"} << QStringList{"open", "done-waits"} << QStringList{"open"};
        // "not-mine" counts as signed here because its pending record belongs to business, which
        // is not visible under this filter.
        QTest::newRow("signed: every visible record signed")
            << int(QueueFilter::signedOff) << QStringList{"MARKETING"} << QStringList{"done-waits", "not-mine"} << QStringList{"done-waits", "not-mine"};
        // With business visible as well, the pending record of "not-mine" keeps it out, and
        // "done-waits" is the one booking signed in both areas.
        QTest::newRow("signed, both areas: all of them signed")
            << int(QueueFilter::signedOff) << QStringList{"MARKETING", "BUSINESS"} << QStringList{"done-waits"} << QStringList{"done-waits"};
        QTest::newRow("waiting, both areas")
            << int(QueueFilter::waitingMe) << QStringList{"MARKETING", "BUSINESS"} << QStringList{"open", "done-waits"}
            << QStringList{"open"};
        // No booking has a record for this area. Having no visible record must not pass for having
        // every visible record signed.
        QTest::newRow("nothing visible") << int(QueueFilter::signedOff) << QStringList{"TECH_DESIGN"} << QStringList() << QStringList();
    }
    void filters()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, cards);
        QJsonArray bookings;
        bookings.append(entry("open", true, {"MARKETING:PENDING", "BUSINESS:READY"}));
        bookings.append(entry("done-waits", true, {"MARKETING:READY", "BUSINESS:READY"}));
        bookings.append(entry("not-mine", false, {"MARKETING:READY", "BUSINESS:PENDING"}));
        // A booking without any areaApprovals key: it has to be read without trouble and must
        // appear under neither filter.
        bookings.append(QJsonObject{{"id", "no-records"}, {"esperandoMim", false}});
        const auto f = static_cast<QueueFilter>(filter);
        const QList<QJsonObject> shown = AreaQueue::visibleSet(bookings, f, visible);
        QCOMPARE(ids(shown), listed);
        QStringList drawn;
        for (const QJsonObject &b : shown)
            if (AreaQueue::drawsCard(b, f, visible))
                drawn << b.value("id").toString();
        QCOMPARE(drawn, cards);
        // The counter over a filter counts the cards listed under it, tab by tab (under
        // the marketing tab "Signed off" is 2 though only one booking is signed by both).
        QCOMPARE(AreaQueue::filterCards(bookings, f, visible), int(cards.size()));
    }

    // Counts bookings, not records. With both areas visible three records ask for changes, but two
    // of them belong to "asked-both", so the answer is 2. The pending records of "open" never
    // count.
    void askedCounterFollowsTheVisibleAreas()
    {
        QJsonArray bookings;
        bookings.append(entry("asked-mkt", false, {"MARKETING:CHANGES_REQUESTED", "BUSINESS:READY"}));
        bookings.append(entry("asked-both", false, {"MARKETING:CHANGES_REQUESTED", "BUSINESS:CHANGES_REQUESTED"}));
        bookings.append(entry("open", true, {"MARKETING:PENDING", "BUSINESS:PENDING"}));
        QCOMPARE(AreaQueue::waitingRequester(bookings, {"MARKETING"}), 2);
        QCOMPARE(AreaQueue::waitingRequester(bookings, {"BUSINESS"}), 1);
        QCOMPARE(AreaQueue::waitingRequester(bookings, {"MARKETING", "BUSINESS"}), 2);
        QCOMPARE(AreaQueue::waitingRequester(bookings, {"TECH_DESIGN"}), 0);
    }

    // Days are counted in calendar days, whatever the hour.
    void dayChip_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("chip"); // empty: no chip
        QTest::addColumn<bool>("soon");
        QTest::newRow("today") << "2026-03-10" << "Today" << true;
        QTest::newRow("tomorrow, date only") << "2026-03-11" << "in 1 day" << true;
        // The day is taken as written. Converting this moment to local time west of UTC would give
        // 10 March and "Today" instead of "in 1 day".
        QTest::newRow("tomorrow at midnight UTC") << "2026-03-11T00:00:00.000Z" << "in 1 day" << true;
        QTest::newRow("two days") << "2026-03-12" << "in 2 days" << true;
        // Seven days ahead is the last that counts as soon; the next row, with eight, does not.
        // Past days count as soon too, as the rows for yesterday and last week show.
        QTest::newRow("seven days") << "2026-03-17T00:00:00.000Z" << "in 7 days" << true;
        QTest::newRow("eight days") << "2026-03-18" << "in 8 days" << false;
        QTest::newRow("yesterday") << "2026-03-09" << "1 day ago" << true;
        QTest::newRow("last week") << "2026-03-03T09:00:00" << "7 days ago" << true;
        QTest::newRow("unreadable") << "next week" << "" << false;
    }
    void dayChip()
    {
        QFETCH(QString, date);
        QFETCH(QString, chip);
        QFETCH(bool, soon);
        // A fixed day in place of the clock keeps the expected chips true whenever the test runs.
        const QDate today(2026, 3, 10);
        const auto day = AreaQueue::bookingDay(date);
        // An empty chip in the table means the date cannot be read and bookingDay() must return
        // nothing. The test then stops, so the "soon" value of such a row is never compared.
        QCOMPARE(day.has_value(), !chip.isEmpty());
        if (!day)
            return;
        // Signed: from 10 March to 3 March is -7, which dayChipText() has to turn into "7 days
        // ago".
        const int days = int(today.daysTo(*day));
        QCOMPARE(AreaQueue::dayChipText(days), chip);
        QCOMPARE(AreaQueue::isSoon(days), soon);
    }

    // One day and several days need separate texts in French, "jour" and "jours", so 1 and 3 are
    // both checked.
    void singularDayIsTranslated()
    {
        L10n::setLanguage(QStringLiteral("fr"));
        QCOMPARE(AreaQueue::dayChipText(1), QStringLiteral("dans 1 jour"));
        QCOMPARE(AreaQueue::dayChipText(3), QStringLiteral("dans 3 jours"));
    }

    void cardTitleAndSubtitle_data()
    {
        QTest::addColumn<QJsonObject>("booking");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("organisation") << json(R"({"organizationName":"Acme","companyName":"Acme Ltd","date":"2026-03-12","startTime":"09:00"})")
                                      << "Acme" << "Thu, Mar 12 · 09:00";
        // An organisation name of spaces counts as missing and the company name takes over. The
        // unreadable date disappears together with its separator, leaving the time alone.
        QTest::newRow("blank organisation")
            << json(R"({"organizationName":"  ","companyName":"Acme Ltd","date":"bad","startTime":"13:00"})") << "Acme Ltd" << "13:00";
        QTest::newRow("no names") << json(R"({"startTime":"09:30"})") << "Orvela Visit" << "09:30";
    }
    void cardTitleAndSubtitle()
    {
        QFETCH(QJsonObject, booking);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(AreaQueue::cardTitle(booking), title);
        QCOMPARE(AreaQueue::subtitle(booking), subtitle);
    }

    void recordCountsAndPending()
    {
        // Three are counted: "d" is false, and "e" holds the text "yes", which is not a boolean
        // true and so is no tick.
        const QJsonObject record = json(R"({"area":"MARKETING","checklist":{"itens":{"a":true,"b":true,"c":true,"d":false,"e":"yes"}}})");
        QCOMPARE(markedInRecord(record), 3);
        QCOMPARE(itemsTotal(AreaAprovacao::techDesign), int(keysOf(AreaAprovacao::techDesign).size()));
        // The line above compares the total with the checklist itself; this one fixes the number,
        // so adding or removing an item there has to be matched here.
        QCOMPARE(itemsTotal(AreaAprovacao::techDesign), 17);
        const QJsonArray bookings = jsonArray(R"([{"areaApprovals":[{"area":"BUSINESS","status":"PENDING"},{"area":"BUSINESS","status":"PENDING"}]},
                                                 {"areaApprovals":[{"area":"BUSINESS","status":"READY"}]}, {}])");
        // The first booking has two pending business records but counts once. The signed booking
        // and the one without records add nothing, which makes 1.
        QCOMPARE(AreaQueue::areaPending(bookings, "BUSINESS"), 1);
    }
};

// Runs on a QCoreApplication without a display, so what is tested here must not create widgets.
QTEST_GUILESS_MAIN(TestAreaRules)
#include "tst_area_rules.moc"

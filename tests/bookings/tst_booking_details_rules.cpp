// What the booking details derive from a booking and a viewer: the rows of action
// buttons, the shown time and length, enum words, initials, card colours, the share
// text and what the edit flow is handed.
#include "l10n/l10n.h"
#include "services/bookings/booking_details_rules.h"

#include <QJsonArray>
#include <QtTest>

using namespace BookingDetails;

namespace {

// Builds the one decoded booking that the tests start from, then lays the caller's fields over it,
// so a test spells out just what matters to it. With no argument it is an approved two-hour
// engagement on Monday 2 March 2026, created by u-1.
Booking booking(QJsonObject extra = {})
{
    // No endTime is given here, so the end and the length come from startTime and duration unless
    // a test adds one: 09:00 plus TWO_HOURS gives 11:00 and 120 minutes. Changing a default moves
    // the numbers expected in shownTime, shareText and editFlowInputs.
    QJsonObject o{{QStringLiteral("id"), QStringLiteral("b-1")},
                  {QStringLiteral("date"), QStringLiteral("2026-03-02T00:00:00.000Z")},
                  {QStringLiteral("startTime"), QStringLiteral("09:00")},
                  {QStringLiteral("duration"), QStringLiteral("TWO_HOURS")},
                  {QStringLiteral("status"), QStringLiteral("APPROVED")},
                  {QStringLiteral("kind"), QStringLiteral("ENGAGEMENT")},
                  {QStringLiteral("engagementType"), QStringLiteral("ORVELA_VISIT")},
                  {QStringLiteral("companyName"), QStringLiteral("Lakeside Bank")},
                  {QStringLiteral("createdById"), QStringLiteral("u-1")},
                  {QStringLiteral("createdAt"), QStringLiteral("2026-01-02T09:00:00.000Z")},
                  {QStringLiteral("updatedAt"), QStringLiteral("2026-01-02T09:00:00.000Z")}};
    // insert() replaces the value of a key that is already there, so the caller wins over the
    // default. Passing QJsonValue() leaves the key in place with an explicit JSON null; it does
    // not remove it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), *it);
    return Booking::fromJson(o);
}

// Flattens the rows into one line so that a table can hold them: " | " between the buttons of a
// row, "; " between rows. A button whose shortcut is cancelReview gets "(down)", which tells it
// from a Cancel without that shortcut. Labels are taken as stored, without translation.
QString rowsText(const QList<QList<DetailsButton>> &rows)
{
    QStringList out;
    for (const auto &row : rows) {
        QStringList labels;
        for (const DetailsButton &b : row)
            labels << QString::fromLatin1(b.label) + (b.shortcutAction == DetailsAction::cancelReview ? QStringLiteral("(down)") : QString());
        out << labels.join(QStringLiteral(" | "));
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// Qt Test finds the private slots by name and runs a slot called X once for each row that X_data()
// adds. The tests share no state beyond the language, so they can run singly or in another order.
class TestBookingDetailsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts are English, so the language is fixed once before the first test instead
    // of being left to the machine.
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    void actionRows_data()
    {
        // Names and types of the columns have to match the QFETCH lines of actionRows(). The
        // creator flag is a column of its own because actionsLines() is told who created the
        // booking and does not have to work it out from the viewer.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("creator");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("rows");
        // While the request is open or approved, its creator may change, move or cancel it;
        // approval adds the calendar row between the two.
        QTest::newRow("requester open") << "USER" << true << "UNDER_REVIEW" << "Edit | Reschedule; Cancel";
        QTest::newRow("requester created") << "USER" << true << "CREATED" << "Edit | Reschedule; Cancel";
        QTest::newRow("requester approved") << "USER" << true << "APPROVED" << "Edit | Reschedule; Add to calendar; Cancel";
        // A returned booking offers its creator the one step that was asked for, beside Cancel:
        // the information for NEED_EDIT, a new date for NEED_RESCHEDULE.
        QTest::newRow("requester need edit") << "USER" << true << "NEED_EDIT" << "Edit information; Cancel";
        QTest::newRow("requester need reschedule") << "USER" << true << "NEED_RESCHEDULE" << "Pick a new date; Cancel";
        QTest::newRow("requester cancelled") << "USER" << true << "CANCELLED" << "";
        QTest::newRow("requester refused") << "USER" << true << "NOT_APPROVED" << "";
        QTest::newRow("someone else's booking") << "USER" << false << "APPROVED" << "";
        QTest::newRow("support, someone else's") << "SUPPORT" << false << "UNDER_REVIEW" << "";
        // A manager reviewing someone else's request gets the decision buttons, with Approve in
        // the same row as the cancellation. Once approved, the row below, Approve is gone and the
        // remaining buttons are grouped differently, so the two layouts are pinned separately.
        QTest::newRow("manager open") << "MANAGER" << false << "UNDER_REVIEW"
                                      << "Edit | Reschedule; Ask to fix info | Ask for new date; Cancel(down) | Approve";
        QTest::newRow("manager approved") << "MANAGER" << false << "APPROVED"
                                          << "Add to calendar | Edit; Reschedule | Ask to fix info; Ask for new date; Cancel(down)";
        // After a request was returned the next step lies with its creator, so the manager is left
        // with the cancellation alone.
        QTest::newRow("manager need edit") << "MANAGER" << false << "NEED_EDIT" << "Cancel(down)";
        QTest::newRow("manager need reschedule") << "MANAGER" << false << "NEED_RESCHEDULE" << "Cancel(down)";
        // As creator of a returned booking the manager gets the requester's rows, with the Cancel
        // that has no "(down)" mark.
        QTest::newRow("manager's own need edit") << "MANAGER" << true << "NEED_EDIT" << "Edit information; Cancel";
        // Nobody approves their own request.
        QTest::newRow("manager's own open") << "MANAGER" << true << "CREATED"
                                            << "Edit | Reschedule; Ask to fix info | Ask for new date; Cancel(down)";
        QTest::newRow("admin's own under review") << "ADMIN" << true << "UNDER_REVIEW"
                                                  << "Edit | Reschedule; Ask to fix info | Ask for new date; Cancel(down); Delete permanently";
        QTest::newRow("manager cancelled") << "MANAGER" << false << "CANCELLED" << "";
        // On a closed booking the manager row above is empty, while an administrator still has the
        // permanent deletion. In the other administrator rows it likewise comes last, in a row of
        // its own.
        QTest::newRow("admin cancelled") << "ADMIN" << false << "CANCELLED" << "Delete permanently";
        QTest::newRow("admin open") << "ADMIN" << false << "UNDER_REVIEW"
                                    << "Edit | Reschedule; Ask to fix info | Ask for new date; Cancel(down) | Approve; Delete permanently";
        QTest::newRow("admin's own need reschedule") << "ADMIN" << true << "NEED_RESCHEDULE"
                                                     << "Pick a new date; Cancel; Delete permanently";
    }

    void actionRows()
    {
        QFETCH(QString, role);
        QFETCH(bool, creator);
        QFETCH(QString, status);
        QFETCH(QString, rows);
        // The decoded status is dereferenced at once, so the table may use just those status names
        // that BookingStatus knows.
        const auto s = *json::fromWire<BookingStatus>(status);
        // The viewer's id is u-1 in every row, even where creator is false; the flag passed beside
        // it decides ownership here.
        QCOMPARE(rowsText(actionsLines(Viewer{role, QStringLiteral("u-1")}, creator, s)), rows);
    }

    void editPermissionIsWiderThanTheButtons()
    {
        // A manager may open the edit flow of someone else's returned booking, and a
        // requester never edits a closed one.
        QVERIFY(podeEditar(Viewer{QStringLiteral("MANAGER"), {}}, false, BookingStatus::NEED_EDIT));
        // The next two lines fix both halves of the requester's limit: being the creator does not
        // help once the booking is cancelled, and an open status does not help someone who is not
        // the creator.
        QVERIFY(!podeEditar(Viewer{QStringLiteral("USER"), {}}, true, BookingStatus::CANCELLED));
        QVERIFY(!podeEditar(Viewer{QStringLiteral("USER"), {}}, false, BookingStatus::CREATED));
        // Being the creator is not enough: with the same flag set, the USER counts as a requester
        // cancelling and the MANAGER does not.
        QVERIFY(requesterCancellation(Viewer{QStringLiteral("USER"), {}}, true));
        QVERIFY(!requesterCancellation(Viewer{QStringLiteral("MANAGER"), {}}, true));
    }

    void creatorNeedsAnIdentity()
    {
        // A session without a user id never counts as the creator of an anonymous booking.
        QVERIFY(!isCreator(Viewer{QStringLiteral("USER"), {}}, booking({{"createdById", QJsonValue()}})));
        // The counterpart with both ids present: the default createdById is u-1, the same as this
        // viewer's. Above, both sides are empty, which a bare comparison of the two would take for
        // a match.
        QVERIFY(isCreator(Viewer{QStringLiteral("USER"), QStringLiteral("u-1")}, booking()));
    }

    // Each row gives the fields laid over the default booking, then the shown text and the length
    // in minutes. The two are separate columns because they can disagree when the end cannot be
    // used.
    void shownTime_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("minutes");
        // With no endTime the end is worked out from the duration: 09:00 plus three hours is
        // 12:00, and 3 × 60 is 180.
        QTest::newRow("three hours, no end") << QJsonObject{{"duration", "THREE_HOURS"}} << "09:00 – 12:00" << 180;
        QTest::newRow("eight hours, no end") << QJsonObject{{"duration", "EIGHT_HOURS"}} << "09:00 – 17:00" << 480;
        // The span from 08:00 to 19:00 is shown as words, yet the length stays exact: 11 hours,
        // 660 minutes.
        QTest::newRow("whole day") << QJsonObject{{"startTime", "08:00"}, {"endTime", "19:00"}} << "All day" << 660;
        // 22 + 4 is 26, which wraps to 02:00; the length still comes from the four hours and does
        // not turn negative.
        QTest::newRow("wraps past midnight") << QJsonObject{{"startTime", "22:00"}, {"duration", "FOUR_HOURS"}} << "22:00 – 02:00" << 240;
        QTest::newRow("explicit end") << QJsonObject{{"endTime", "11:00"}} << "09:00 – 11:00" << 120;
        // The given end is shown as it stands, but 08:00 lies before 09:00, so the length is taken
        // from the default TWO_HOURS: 120. The next row does the same with an end that is no time
        // at all and ONE_HOUR: 60.
        QTest::newRow("end before start falls back") << QJsonObject{{"endTime", "08:00"}} << "09:00 – 08:00" << 120;
        QTest::newRow("unreadable end falls back") << QJsonObject{{"endTime", "noon"}, {"duration", "ONE_HOUR"}} << "09:00 – noon" << 60;
    }

    void shownTime()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, shown);
        QFETCH(int, minutes);
        const Booking b = booking(extra);
        QCOMPARE(bookingSlot(b), shown);
        QCOMPARE(bookingMinutes(b), minutes);
    }

    void addHours_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("end");
        // 17:30 plus 8 hours is 25:30, which is shown as 01:30: the hour wraps at 24 and the
        // minutes are carried over unchanged.
        QTest::newRow("wraps") << "17:30" << 8 << "01:30";
        QTest::newRow("no minute") << "10" << 2 << "12:00";
        // An hour that cannot be read counts as 9, so one hour later is 10, and the readable
        // minutes 15 are kept.
        QTest::newRow("unreadable hour") << "xx:15" << 1 << "10:15";
        // An unreadable minute counts as 0, as does the missing one in "10" above.
        QTest::newRow("unreadable minute") << "10:zz" << 1 << "11:00";
    }

    void addHours()
    {
        QFETCH(QString, start);
        QFETCH(int, hours);
        QFETCH(QString, end);
        QCOMPARE(addUpHours(start, hours), end);
    }

    // One input is put through two functions, so a row also shows where they split words
    // differently: formatEnum() breaks at underscores, while initialsOf() breaks at blanks alone.
    void words_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("enumText");
        QTest::addColumn<QString>("initials");
        // Without a blank in it the whole name is one word to initialsOf(), hence "I" and not
        // "IE".
        QTest::newRow("two words") << "INNOVATION_EXCHANGE" << "Innovation Exchange" << "I";
        QTest::newRow("retail") << "RETAIL_CPG" << "Retail Cpg" << "R";
        // With no word to take a letter from, the initials become "?", while formatEnum() hands
        // the blanks back untouched.
        QTest::newRow("blanks only") << "   \t " << "   \t " << "?";
        // Initials come from the first and the last word, so "maria" is skipped. formatEnum()
        // raises each word's first letter but keeps the padding, the double blank and the tab.
        QTest::newRow("three words padded") << "  ana  maria\tsouza " << "  Ana  Maria\tsouza " << "AS";
        QTest::newRow("one word") << "lena" << "Lena" << "L";
    }

    void words()
    {
        QFETCH(QString, in);
        QFETCH(QString, enumText);
        QFETCH(QString, initials);
        QCOMPARE(formatEnum(in), enumText);
        QCOMPARE(initialsOf(in), initials);
    }

    // The details name a booking's choices with the form's own labels, not its wire
    // names; a name the form does not know reads as words.
    void choicesReadAsTheFormNamesThem()
    {
        // formatEnum() would make "Retail Cpg" of this name, so the ampersand and the capitals
        // prove that the label came from the form's list.
        QCOMPARE(verticalLabel(QStringLiteral("RETAIL_CPG")), QStringLiteral("Retail & CPG"));
        QCOMPARE(organizationTypeLabel(QStringLiteral("GOVERNMENTAL_INSTITUTION")), QStringLiteral("Governmental Institution"));
        QCOMPARE(audienceLabel(QStringLiteral("EXECUTIVES")), QStringLiteral("C-Level"));
        QCOMPARE(audienceLabel(QStringLiteral("MIDDLE_MANAGEMENT")), QStringLiteral("Business Leaders"));
        // This name is not on the list, so it falls back to plain words instead of showing the
        // wire name or nothing.
        QCOMPARE(verticalLabel(QStringLiteral("SPACE_MINING")), QStringLiteral("Space Mining"));
        // 240 minutes are exactly four hours and are shown without a minutes part; 45 stay below
        // an hour and are shown without an hours part.
        QCOMPARE(durationInText(240), QStringLiteral("4h"));
        QCOMPARE(durationInText(45), QStringLiteral("45min"));
    }

    void cardColourIsFixedPerName()
    {
        // Pinned values: a per-process seeded hash would move them between runs.
        QCOMPARE(nameColour(QStringLiteral("Lena Ford")), nameColour(QStringLiteral("Lena Ford")));
        // The comparison of a name with itself holds within one run whatever the hash is; just the
        // pinned numbers here and below catch a colour that changes between runs.
        QCOMPARE(nameColour(QStringLiteral("Lena Ford")), 4);
        QCOMPARE(nameColour(QStringLiteral("Eva Marx")), 2);
        // An empty name has a colour too, the first one, so a card without a name needs no special
        // case.
        QCOMPARE(nameColour(QString()), 0);
    }

    // The label depends on status and reason together, so both are columns. An empty label means
    // that no reason is shown.
    void reviewLabel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("label");
        QTest::newRow("new") << "UNDER_REVIEW" << "NEW" << "New request";
        QTest::newRow("edit response") << "NEED_EDIT" << "EDIT_RESPONSE" << "Information was edited";
        QTest::newRow("date") << "CREATED" << "DATE_CHANGED" << "The date changed";
        QTest::newRow("rescheduled") << "NEED_RESCHEDULE" << "RESCHEDULED" << "Rescheduled";
        // A reason the code does not know gives no label, rather than its wire name. The row after
        // it keeps a known reason but an approved status: once decided, the reason is no longer
        // told.
        QTest::newRow("unknown") << "UNDER_REVIEW" << "WHATEVER" << "";
        QTest::newRow("decided") << "APPROVED" << "NEW" << "";
    }

    void reviewLabel()
    {
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, label);
        const auto got = reasonLabel(booking({{"status", status}, {"reviewReason", reason}}));
        // reasonLabel() may return nothing; that is turned into an empty string so that one
        // comparison serves both outcomes.
        QCOMPARE(got ? QString::fromLatin1(*got) : QString(), label);
    }

    void shareText()
    {
        const Booking b = booking({{"attendees", QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}, {"email", "a@x.io"}},
                                                           QJsonObject{{"id", "b"}, {"name", "B"}, {"email", "b@x.io"}}}}});
        const auto share = sharingText(b, QStringLiteral("https://web.example"));
        // The whole message is pinned, line breaks included, because it leaves the app as plain
        // text. It gives the start time without the end, the engagement type by its wire name, and
        // a link that ends in the booking's id.
        QCOMPARE(share.text, QStringLiteral("📅 Orvela Scheduler - Booking Details\n\nORVELA_VISIT\nLakeside Bank\n\n"
                                            "📍 Date: Monday, March 2, 2026\n🕐 Time: 09:00\n⏱️ Duration: 2 hour(s)\n"
                                            "👥 Attendees: 2\n\nStatus: APPROVED\n\n"
                                            "View full details: https://web.example/#/app/booking/b-1\n\n"
                                            "---\nOrvela Scheduler\nEnterprise Office Visit Management\n"));
        QCOMPARE(share.subject, QStringLiteral("Booking: Lakeside Bank - Monday, March 2, 2026"));

        // Without a company the third line stays empty and so does the subject's part.
        const auto bare = sharingText(
            booking({{"companyName", QJsonValue()}, {"engagementType", QJsonValue()}, {"status", "NEED_RESCHEDULE"}}),
            QStringLiteral("https://web.example"));
        // With no engagement type the word "Visit" takes its place. The empty company line still
        // counts, which is why three line breaks stand before the date.
        QVERIFY(bare.text.startsWith(QStringLiteral("📅 Orvela Scheduler - Booking Details\n\nVisit\n\n\n📍")));
        // Underscores of the status become blanks here, whereas the engagement type in the full
        // text above keeps its own.
        QVERIFY(bare.text.contains(QStringLiteral("Status: NEED RESCHEDULE\n")));
        QVERIFY(bare.text.contains(QStringLiteral("👥 Attendees: 0\n")));
        QCOMPARE(bare.subject, QStringLiteral("Booking:  - Monday, March 2, 2026"));
    }

    void editFlowInputs()
    {
        // The three attendees cover the choices for a position: a role alone, a role beside a
        // position, and neither. The organization's name is null, and the three answers are of
        // different JSON types.
        const Booking b = booking({{"attendees", QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}, {"email", "a@x.io"}, {"role", "Guest"}},
                                                           QJsonObject{{"id", "b"}, {"name", "B"}, {"email", "b@x.io"}, {"role", "Guest"}, {"position", "CIO"}},
                                                           QJsonObject{{"id", "c"}, {"name", "C"}, {"email", "c@x.io"}}}},
                                   {"organizationName", QJsonValue()},
                                   {"targetAudience", QJsonArray{"EXECUTIVES"}},
                                   {"questionnaireAnswers", QJsonObject{{"q1", "yes"}, {"q2", 3}, {"q3", QJsonArray{"a", "b"}}}}});
        const auto people = participantsForEdit(b);
        QCOMPARE(people.size(), 3);
        // The role fills in for a missing position; below, B has both and the position wins over
        // the role.
        QCOMPARE(people[0].value(QStringLiteral("position")).toString(), QStringLiteral("Guest"));
        QCOMPARE(people[1].value(QStringLiteral("position")).toString(), QStringLiteral("CIO"));
        QVERIFY(people[2].value(QStringLiteral("position")).isNull());

        const QJsonObject base = baseInformation(b);
        // organizationName is null in this booking, so the edit form is handed companyName
        // instead.
        QCOMPARE(base.value(QStringLiteral("organizationName")).toString(), QStringLiteral("Lakeside Bank"));
        QCOMPARE(base.value(QStringLiteral("targetAudience")).toArray(), QJsonArray{QStringLiteral("EXECUTIVES")});
        QCOMPARE(base.value(QStringLiteral("techDomains")).toArray(), QJsonArray{});
        // isNull() is true for a key that is present with null and false for a missing one, so
        // vertical has to be in the object. The next line asks the opposite of eventName, which
        // has to be left out altogether.
        QVERIFY(base.value(QStringLiteral("vertical")).isNull());
        QVERIFY(!base.contains(QStringLiteral("eventName")));
        // The edit starts on the booking's own day and hours (calendar day, not moved
        // through a time zone), not on an empty day picker.
        QCOMPARE(base.value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-02"));
        QCOMPARE(base.value(QStringLiteral("startTime")).toString(), QStringLiteral("09:00"));
        // The booking has no endTime; the form gets the derived one, 09:00 plus two hours.
        QCOMPARE(base.value(QStringLiteral("endTime")).toString(), QStringLiteral("11:00"));
        // A list of days belongs to bookings of kind EVENT; this one is an ENGAGEMENT.
        QVERIFY(!base.contains(QStringLiteral("eventDates")));
        // Here an endTime is given and must win over the duration: the default TWO_HOURS from
        // 14:00 would end at 16:00, not at 18:00.
        const QJsonObject afternoon = baseInformation(booking({{"date", "2026-03-02T23:30:00.000-03:00"},
                                                              {"startTime", "14:00"}, {"endTime", "18:00"}}));
        QCOMPARE(afternoon.value(QStringLiteral("endTime")).toString(), QStringLiteral("18:00"));
        // The span from date to endDate is spelled out day by day with both ends included, and it
        // crosses the end of a month: 30 and 31 March, then 1 April.
        const QJsonObject event = baseInformation(booking({{"kind", "EVENT"}, {"date", "2026-03-30"}, {"endDate", "2026-04-01"}}));
        QCOMPARE(event.value(QStringLiteral("eventDates")).toArray(),
                 (QJsonArray{"2026-03-30", "2026-03-31", "2026-04-01"}));

        const auto answers = answersForEdit(b);
        QVERIFY(answers);
        // The edit flow takes answers as text: a string stays as it is, the number 3 becomes "3",
        // and a list becomes its compact JSON.
        QCOMPARE(answers->value(QStringLiteral("q1")), QStringLiteral("yes"));
        QCOMPARE(answers->value(QStringLiteral("q2")), QStringLiteral("3"));
        QCOMPARE(answers->value(QStringLiteral("q3")), QStringLiteral("[\"a\",\"b\"]"));
        // A booking without answers yields no value at all, which a caller can tell from an empty
        // set of answers.
        QVERIFY(!answersForEdit(booking()));
    }
};

// These rules need no widgets, so the test runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestBookingDetailsRules)
#include "tst_booking_details_rules.moc"

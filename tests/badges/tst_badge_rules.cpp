// What a badge shows and encodes, the names of its files, and the public event page's
// labels and calendar links: plain rules, no window.
#include "l10n/l10n.h"
#include "models/booking.h"
#include "services/badges/badge_rules.h"
#include "services/badges/event_invite_rules.h"
#include "services/badges/guest_links.h"
#include "services/badges/qr_code.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Has no short code, so publicUrl() takes the attendee path unless a test sets one. The booking id
// differs from the attendee id, which lets a test see which of the two was used.
BadgeInfo lena()
{
    BadgeInfo b;
    b.name = QStringLiteral("Lena Ford");
    b.position = QStringLiteral("CIO");
    b.attendeeId = QStringLiteral("a-1");
    b.company = QStringLiteral("Lakeside Bank");
    b.date = QDate(2026, 3, 10);
    b.startTime = QStringLiteral("09:00");
    b.duration = QStringLiteral("THREE_HOURS");
    b.bookingId = QStringLiteral("b-created");
    return b;
}

// Starts from a complete approved booking and lays the given members over it, so a test names only
// what matters to it. The result goes through Booking::fromJson, the same way in as JSON from
// elsewhere.
Booking bookingOf(const QJsonObject &extra)
{
    QJsonObject o{{"id", "bk-1234567890"}, {"date", "2026-03-10T00:00:00.000Z"}, {"startTime", "09:00"},
                  {"duration", "SIX_HOURS"}, {"status", "APPROVED"}, {"companyName", "Lakeside Bank"},
                  {"createdById", "u-user"}, {"createdAt", "2026-01-01T00:00:00.000Z"},
                  {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    // insert() replaces the value of a key that is already there, so extra can override a base
    // member as well as add one such as organizationName.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return Booking::fromJson(o);
}

} // namespace

// Calls the rule functions directly with small values and compares the results, with no files or
// windows involved. Functions ending in _data supply the rows for the test of the same name, and
// QFETCH and QTEST read the columns by name, so a renamed column must change in both. The language
// is the one setting the tests share.
class TestBadgeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Labels such as "Visitor", "Session" and "Full Day" are compared in English.
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    void payloadKeepsKeyOrderAndText()
    {
        BadgeInfo b = lena();
        b.name = QStringLiteral("Zoë \"Zee\" Ångström\\");
        // Compared as bytes because parsing would hide the key order. Quotes and the backslash get
        // a backslash, while ë, Å and ö stay as two UTF-8 bytes each. A hex escape in C++ swallows
        // every hex digit after it; here a blank, n and m follow, which are none.
        const QByteArray expected = "{\"id\":\"a-1\",\"name\":\"Zo\xc3\xab \\\"Zee\\\" \xc3\x85ngstr\xc3\xb6m\\\\\","
                                    "\"position\":\"CIO\",\"company\":\"Lakeside Bank\",\"date\":\"2026-03-10\","
                                    "\"time\":\"09:00\"}";
        QCOMPARE(BadgeRules::badgeData(b), expected);
        // Whatever is written must read back as the same values.
        const QJsonObject back = QJsonDocument::fromJson(BadgeRules::badgeData(b)).object();
        // The byte comparison fixes the format; this shows that a JSON reader gets the original
        // name back, quotes and backslash included.
        QCOMPARE(back.value("name").toString(), b.name);
    }

    void payloadWithoutPositionOrAttendee()
    {
        BadgeInfo b = lena();
        b.position.reset();
        b.attendeeId.reset();
        const QByteArray data = BadgeRules::badgeData(b);
        // Without an attendee id, the booking id takes its place.
        QVERIFY(data.startsWith("{\"id\":\"b-created\",\"name\""));
        // The key stays in the payload with null, so a reader finds the same members on every
        // badge. The printed text falls back to "Visitor" instead, as the next check shows.
        QVERIFY(data.contains("\"position\":null"));
        QCOMPARE(BadgeRules::positionText(b), QStringLiteral("Visitor"));
        QCOMPARE(BadgeRules::publicUrl("https://w.example", b), QStringLiteral("https://w.example/attendee/b-created"));
        // A short code takes precedence over the ids and moves the link to /b/. Its slash and
        // question mark are percent-encoded; left as they are, they would add a path segment and
        // start a query.
        b.shortCode = QStringLiteral("K7/Q2?");
        QCOMPARE(BadgeRules::publicUrl("https://w.example", b), QStringLiteral("https://w.example/b/K7%2FQ2%3F"));
    }

    // However long the service's texts are, the payload fits one QR symbol (2,953 bytes at
    // level L) and still reads as JSON; a long name is shortened with an ellipsis.
    void payloadAlwaysEncodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("everyField");
        QTest::newRow("short name kept") << QStringLiteral("Lena Ford") << false;
        // Each long row exceeds 2,953 bytes by its name alone: 3,000 letters are 3,000 bytes,
        // 1,000 CJK characters at three bytes are 3,000, 900 emoji at four are 3,600, and 2,000
        // control characters at six are 12,000.
        QTest::newRow("3,000 letters") << QString(3000, u'a') << false;
        QTest::newRow("1,000 CJK characters") << QString(1000, QChar(0x4E2D)) << false;
        QTest::newRow("emoji (two units each)") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(900) << false;
        QTest::newRow("control characters (six bytes each)") << QString(2000, QChar(0x01)) << false;
        // Five members of 6,000 bytes each, so shortening the name alone cannot make the payload
        // fit.
        QTest::newRow("every member at its limit") << QString(2000, QChar(0x4E2D)) << true;
    }
    void payloadAlwaysEncodes()
    {
        QFETCH(QString, name);
        QFETCH(bool, everyField);
        BadgeInfo b = lena();
        b.name = name;
        if (everyField) {
            b.position = name;
            b.company = name;
            b.attendeeId = name;
            b.startTime = name;
        }
        const QByteArray data = BadgeRules::badgeData(b);
        QVERIFY2(data.size() <= 2953, QByteArray::number(data.size()).constData());
        QrCode code;
        // Turns an encoding error into a failure of this row with its message, so that the
        // remaining rows still run.
        try {
            code = QrCode::encode(data);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(code.size() > 0);
        // Parsing the shortened payload shows that the cut did not fall inside an escape or a
        // multi-byte character in a way that breaks the JSON.
        const QJsonObject back = QJsonDocument::fromJson(data).object();
        const QString shown = back.value("name").toString();
        // Separates the one short row, nine characters long, from the others, which have at least
        // 1,000 UTF-16 units.
        if (name.size() < 50) {
            QCOMPARE(shown, name);
        } else {
            QVERIFY(shown.endsWith(QChar(0x2026)));
            // The ellipsis is one UTF-16 unit, so chopped(1) removes exactly that. What is left
            // must be the unchanged beginning of the name.
            QVERIFY(name.startsWith(shown.chopped(1)));
            QVERIFY(shown.size() > 60); // shortened, not emptied
        }
    }

    void timesFromStartAndLength_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sublabel");
        QTest::newRow("three at nine") << "THREE_HOURS" << "09:00" << "12:00" << "3h" << "Session";
        QTest::newRow("three at two") << "THREE_HOURS" << "14:00" << "17:00" << "3h" << "Session";
        QTest::newRow("one at half past") << "ONE_HOUR" << "10:30" << "11:30" << "1h" << "Session";
        QTest::newRow("six") << "SIX_HOURS" << "09:00" << "15:00" << "6h" << "Full Day";
        QTest::newRow("eight") << "EIGHT_HOURS" << "08:00" << "16:00" << "8h" << "Full Day";
        // An unknown duration counts as three hours throughout: 09:00 ends at 12:00, with the
        // value "3h" and the label "Session".
        QTest::newRow("unknown reads three") << "FORTNIGHT" << "09:00" << "12:00" << "3h" << "Session";
        // An unreadable start leaves the end time empty, but the length does not depend on it and
        // still reads "2h".
        QTest::newRow("start unreadable") << "TWO_HOURS" << "soon" << "" << "2h" << "Session";
    }
    void timesFromStartAndLength()
    {
        QFETCH(QString, duration);
        QFETCH(QString, start);
        BadgeInfo b = lena();
        b.duration = duration;
        b.startTime = start;
        // QTEST compares with the named column of the current row, which is why the expected
        // values are not fetched above.
        QTEST(BadgeRules::endTime(b), "end");
        QTEST(BadgeRules::durationValue(duration), "value");
        QTEST(BadgeRules::durationSublabel(duration), "sublabel");
    }

    void bookingReference_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("reference");
        // An id of eight characters or fewer is kept whole and set in capitals.
        QTest::newRow("short") << "ab12" << "#AB12";
        QTest::newRow("eight") << "abcd1234" << "#ABCD1234";
        // Of these 13 characters the last eight remain: "bk-12" is dropped.
        QTest::newRow("long") << "bk-1234567890" << "#34567890";
    }
    void bookingReference()
    {
        QFETCH(QString, id);
        QTEST(BadgeRules::bookingReference(id), "reference");
    }

    void attendeeBadgeAndNames()
    {
        const Booking withOrg = bookingOf({{"organizationName", "Lakeside Group"}});
        const Booking withoutOrg = bookingOf({});
        // With a role and no position, the role has to fill the badge's position.
        const Attendee roleOnly = Attendee::fromJson(
            QJsonObject{{"id", "a-2"}, {"name", "Omar  Diaz"}, {"email", "o@x.example"}, {"role", "Guest"}});
        const BadgeInfo b = BadgeRules::forAttendee(roleOnly, withoutOrg);
        QCOMPARE(b.position, std::optional<QString>(QStringLiteral("Guest")));
        QCOMPARE(b.company, QStringLiteral("Lakeside Bank"));
        QCOMPARE(b.duration, QStringLiteral("SIX_HOURS"));
        QCOMPARE(b.date, QDate(2026, 3, 10));
        // The organisation's name wins over companyName when the booking has both; without it, the
        // company name above is used.
        QCOMPARE(BadgeRules::forAttendee(roleOnly, withOrg).company, QStringLiteral("Lakeside Group"));

        // The three kinds of file name treat blanks and case differently: a single badge turns
        // blanks into hyphens and keeps the case, a batch keeps both and adds the date, and a
        // guest badge is hyphenated and in lower case.
        QCOMPARE(BadgeRules::currentBadgeFileName("Omar Diaz"), QStringLiteral("badge-Omar-Diaz.pdf"));
        QCOMPARE(BadgeRules::batchFileName(withoutOrg), QStringLiteral("badges-Lakeside Bank-2026-03-10.pdf"));
        // A print job's name carries neither the date nor the .pdf ending.
        QCOMPARE(BadgeRules::batchJobName(withOrg), QStringLiteral("badges-Lakeside Group"));
        QCOMPARE(BadgeRules::guestBadgeFileName(QStringLiteral("Lena Ford")), QStringLiteral("orvela-badge-lena-ford.pdf"));
        // A missing name is replaced by the word "badge", so the file name still has its last
        // part.
        QCOMPARE(BadgeRules::guestBadgeFileName(std::nullopt), QStringLiteral("orvela-badge-badge.pdf"));
    }

    void namesCannotLeaveTheFolder()
    {
        // A separator or ".." in a file name would make the path point outside the folder it is
        // joined to. The checks cover all three name builders, and the last one uses a backslash,
        // which is a separator on Windows.
        const QString name = BadgeRules::currentBadgeFileName(QStringLiteral("../../etc/passwd"));
        QVERIFY(!name.contains(u'/'));
        QVERIFY(!name.contains(QStringLiteral("..")));
        const Booking evil = bookingOf({{"organizationName", "a/../../b"}});
        QVERIFY(!BadgeRules::batchFileName(evil).contains(u'/'));
        QVERIFY(!BadgeRules::guestBadgeFileName(QStringLiteral("..\\x")).contains(u'\\'));
    }

    // A slash inside a name is part of the name: it is replaced, not read as a folder.
    void slashInANameIsReplaced()
    {
        const Booking acdc = bookingOf({{"organizationName", "AC/DC Holdings"}});
        // Keeping only what follows the slash would give "DC Holdings"; the expected name keeps
        // both halves, joined by a hyphen.
        QCOMPARE(BadgeRules::batchFileName(acdc), QStringLiteral("badges-AC-DC Holdings-2026-03-10.pdf"));
        QCOMPARE(BadgeRules::currentBadgeFileName(QStringLiteral("Ana/Bea Cruz")), QStringLiteral("badge-Ana-Bea-Cruz.pdf"));
        QCOMPARE(BadgeRules::guestBadgeFileName(QStringLiteral("Ana\\Bea")), QStringLiteral("orvela-badge-ana-bea.pdf"));
    }

    // Guest links the app is started with: only the three public pages, one segment.
    void guestLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route"); // empty: not a guest link
        // The host does not decide: guests.example and g.example are both accepted, and the route
        // keeps only the path.
        QTest::newRow("web badge link") << "https://guests.example/b/K7Q2" << "/b/K7Q2";
        QTest::newRow("event link") << "https://guests.example/e/day-1" << "/e/day-1";
        QTest::newRow("attendee page") << "/attendee/a-1" << "/attendee/a-1";
        // In a link of this form, "b" stands where a URL has its host, so the route has to be put
        // together from host and path.
        QTest::newRow("app scheme") << "orvela://b/K7Q2" << "/b/K7Q2";
        // The code stays percent-encoded in the route. Decoded, its question mark would read as
        // the start of a query.
        QTest::newRow("code encoded") << "https://g.example/b/a%20b%3F" << "/b/a%20b%3F";
        QTest::newRow("trailing slash") << "https://g.example/b/K7Q2/" << "/b/K7Q2";
        QTest::newRow("other page") << "https://g.example/app/users" << "";
        QTest::newRow("more segments") << "https://g.example/b/K7Q2/x" << "";
        QTest::newRow("no code") << "https://g.example/b/" << "";
        QTest::newRow("other scheme") << "file:///b/K7Q2" << "";
        QTest::newRow("option") << "--verbose" << "";
        // This page takes no code and opens from the app scheme or a bare path; the same path on a
        // web address gives no route, as the last row shows.
        QTest::newRow("intro loop, app scheme") << "orvela://intro-loop" << "/intro-loop";
        QTest::newRow("intro loop, bare path") << "/intro-loop" << "/intro-loop";
        QTest::newRow("intro loop on the web") << "https://g.example/intro-loop" << "";
    }
    void guestLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, route);
        // value_or() turns "no route" into an empty string, so an empty column can stand for it.
        QCOMPARE(GuestLinks::routeFor(link).value_or(QString()), route);
        // The same link behind a program name and an option must give the same route, so arguments
        // that are not guest links are passed over.
        QCOMPARE(GuestLinks::routeFromArguments({QStringLiteral("orvela"), QStringLiteral("-x"), link}).value_or(QString()),
                 route);
    }

    void firstWord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::newRow("two words") << "Lena Ford" << "Lena";
        QTest::newRow("one word") << "Lena" << "Lena";
        // Blanks before the name must not count as an empty first word.
        QTest::newRow("blanks around") << "  Lena Ford " << "Lena";
        QTest::newRow("empty") << "" << "";
    }
    void firstWord()
    {
        QFETCH(QString, name);
        QTEST(BadgeRules::firstWord(name), "word");
    }

    void eventDayAndHours()
    {
        using namespace EventInviteRules;
        // A range uses short names and gives the year once, at the end. When the end is the same
        // day or empty, the single day is written out in full.
        QCOMPARE(dayLabel("2026-03-10", "2026-03-12"), QStringLiteral("Tue, Mar 10 – Thu, Mar 12, 2026"));
        QCOMPARE(dayLabel("2026-03-10", "2026-03-10"), QStringLiteral("Tuesday, March 10, 2026"));
        QCOMPARE(dayLabel("2026-03-10", ""), QStringLiteral("Tuesday, March 10, 2026"));
        // A start date that cannot be read gives no label at all, rather than the raw text.
        QCOMPARE(dayLabel("someday", ""), QString());
        QCOMPARE(hoursLabel("09:30", "17:00"), QStringLiteral("09:30 – 17:00"));
        QCOMPARE(hoursLabel("09:30", ""), QStringLiteral("09:30"));
        // An end without a start gives nothing, while a start without an end is shown alone.
        QCOMPARE(hoursLabel("", "17:00"), QString());
    }

    void agendaGroupsByFirstAppearance()
    {
        using namespace EventInviteRules;
        // Deliberately out of date order: the 12th, the 10th, then the 12th again. The groups must
        // come out as the 12th with "one" and "three", then the 10th with "two"; sorting by date
        // would put the 10th first and fail.
        const QList<EventAgendaBlock> blocks = {{"2026-03-12", "09:00", "10:00", "one", "BUSINESS"},
                                                {"2026-03-10", "09:00", "10:00", "two", ""},
                                                {"2026-03-12", "11:00", "12:00", "three", "OTHER"}};
        const auto days = groupAgenda(blocks);
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0].date, QStringLiteral("2026-03-12"));
        QCOMPARE(days[0].blocks.size(), 2);
        QCOMPARE(days[0].blocks[1].title, QStringLiteral("three"));
        QCOMPARE(agendaDayHeading("2026-03-12"), QStringLiteral("Thursday, Mar 12"));
        // A day that is not a date is shown as it was written, unlike dayLabel(), which returns an
        // empty text.
        QCOMPARE(agendaDayHeading("day two"), QStringLiteral("day two"));
        QCOMPARE(areaLabelSource("TECH_DESIGN"), QStringLiteral("Tech & Design"));
        // "OTHER" has no label, so the result is empty instead of the code itself.
        QCOMPARE(areaLabelSource("OTHER"), QString());
    }

    void calendarLinks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");   // "-" for none
        QTest::addColumn<QString>("google"); // "" for no link
        QTest::addColumn<QString>("outlook");
        // The title "Demo Day&More" must arrive encoded: the blank as a plus sign and the
        // ampersand as %26, since a bare one would end the text parameter.
        const QString g = "https://calendar.google.com/calendar/render?action=TEMPLATE&text=Demo+Day%26More"
                          "&dates=";
        const QString o = "https://outlook.office.com/calendar/0/action/compose?subject=Demo+Day%26More";
        // Form-encoded UTF-8: %E2%80%94 is a long dash and %C3%A3 is ã. The test does not pass
        // this text in, so both links must add it themselves.
        const QString venue = "Orvela+%E2%80%94+S%C3%A3o+Paulo";
        // Google takes compact times joined by an encoded slash, Outlook takes ISO times with
        // encoded colons. The end falls on the event's last day, the 12th, not on the first.
        QTest::newRow("both") << "09:30" << "17:00"
                              << g + "20260310T093000%2F20260312T170000&details=" + venue
                              << o + "&startdt=2026-03-10T09%3A30%3A00&enddt=2026-03-12T17%3A00%3A00&body=" + venue;
        // The two links differ on an end time without a colon: Google gets no link, while Outlook
        // gets the text as given with ":00" added.
        QTest::newRow("end without colon") << "09:30" << "17h" << ""
                                           << o + "&startdt=2026-03-10T09%3A30%3A00&enddt=2026-03-12T17h%3A00&body="
                                                  + venue;
        // Without an end time, the start time is used again on the last day.
        QTest::newRow("no end") << "09:30" << "-"
                                << g + "20260310T093000%2F20260312T093000&details=" + venue
                                << o + "&startdt=2026-03-10T09%3A30%3A00&enddt=2026-03-12T09%3A30%3A00&body=" + venue;
        // Without a start time there is no link for either calendar, even though an end is given.
        QTest::newRow("no start") << "" << "17:00" << "" << "";
    }
    void calendarLinks()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        // The column holds plain strings, so "-" marks a missing end and becomes nullopt here; an
        // empty string would be passed on as a value.
        EventInviteRules::EventTimes e{"Demo Day&More", "2026-03-10", QStringLiteral("2026-03-12"), start,
                                       end == u"-" ? std::nullopt : std::optional<QString>(end)};
        QTEST(EventInviteRules::googleLink(e).value_or(QString()), "google");
        QTEST(EventInviteRules::outlookLink(e).value_or(QString()), "outlook");
    }

    void notFoundFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notFound");
        // The text of the failure is all there is to go by: either the words "not found" or the
        // 404 status marks it.
        QTest::newRow("message") << "Event not found" << true;
        QTest::newRow("status") << "HTTP 404" << true;
        QTest::newRow("time-out") << "The request timed out" << false;
        // This text names neither the status nor the reason, so it does not count as not found.
        QTest::newRow("empty 404 body") << "Request failed" << false;
    }
    void notFoundFailures()
    {
        QFETCH(QString, text);
        QTEST(EventInviteRules::isNotFound(text), "notFound");
    }
};

// Starts a core application without GUI support, which is enough for plain rules. A test that
// paints or loads fonts needs QTEST_MAIN, as in the PDF test.
QTEST_GUILESS_MAIN(TestBadgeRules)
#include "tst_badge_rules.moc"

// Web-calendar compose links, the booking's ICS file as a real iCalendar reader sees
// it, and the add-to-calendar sheet's choices.
#include "bookings/review_standin.h"
#include "platform/ui/file_opener.h"
#include "services/api_service.h"
#include "services/bookings/calendar_links.h"
#include "services/token_storage.h"
#include "support/standin_fixture.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "utils/venue_clock.h"
#include "support/fake_credential_store.h"
#include "widgets/bookings/add_to_calendar_sheet.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/toast_notification.h"
#include "router/fake_session.h"

#include <libical/ical.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The title carries an em dash and an ampersand so that both links must percent-encode them. With
// the default 120 minutes a "09:30" start ends at 11:30 venue time. Description, invitees and end
// date stay unset until a test fills them in.
DadosDoCompromisso timed(const QString &start, int minutes = 120)
{
    DadosDoCompromisso d;
    d.title = QStringLiteral("Orvela Visit — Acme & Co");
    d.location = QStringLiteral("Orvela");
    d.date = QDate(2025, 3, 7);
    d.start = start;
    d.minutes = minutes;
    return d;
}

// The links use form encoding, where a space is a plus, but QUrlQuery leaves a plus as it is. The
// swap to %20 is done on the still encoded query, so a real plus, written %2B, is not mistaken for
// a space.
QUrlQuery queryOf(const QString &link)
{
    return QUrlQuery(QUrl(link).query(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%20")));
}

// Stands in for the system opener: it notes what it was asked to open and answers with accept, so
// a test can play a system that refuses. A refused request is recorded too, which lets tests tell
// "asked and refused" from "not asked".
class RecordingOpener : public FileOpener
{
public:
    QStringList urls;
    QStringList files;
    QList<QByteArray> contents;
    bool accept = true;
    OpenResult openFile(const QString &path) override
    {
        files << path;
        QFile f(path);
        // The file is read during the call, so contents holds what was on disk at the moment of
        // the handover. A file that cannot be read adds to files but not to contents.
        if (f.open(QIODevice::ReadOnly))
            contents << f.readAll();
        return {accept, {}};
    }
    OpenResult openUrl(const QString &url) override
    {
        urls << url;
        return {accept, {}};
    }
};

} // namespace

// A slot ending in _data supplies the rows for the test of the same name, which runs once per row.
// The sheet tests replace process-wide state (the opener, and the API address or the token store),
// so the order of their setup matters.
class TestCalendarLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QtTest calls initTestCase once before the first test, so the setting holds for all the
        // tests below.
        Motion::setScale(0);
    }

    // Both links carry the same moments, each in its own form.
    void timedMoments_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("googleDates");
        QTest::addColumn<QString>("outlookStart");
        QTest::addColumn<QString>("outlookEnd");
        // The venue is three hours behind UTC: 09:30 becomes 12:30Z, and 120 minutes later is
        // 14:30Z.
        QTest::newRow("morning") << "09:30" << "20250307T123000Z/20250307T143000Z" << "2025-03-07T12:30:00Z"
                                 << "2025-03-07T14:30:00Z";
        // 21:30 on the 7th is 00:30Z on the 8th, so the date must move along with the hour in both
        // links.
        QTest::newRow("late evening crosses midnight")
            << "21:30" << "20250308T003000Z/20250308T023000Z" << "2025-03-08T00:30:00Z" << "2025-03-08T02:30:00Z";
        // A bare "14" counts as 14:00, which is 17:00Z.
        QTest::newRow("hour without colon") << "14" << "20250307T170000Z/20250307T190000Z"
                                            << "2025-03-07T17:00:00Z" << "2025-03-07T19:00:00Z";
        // Text with no readable hour falls back to 09:00, so the link still has a moment: 12:00Z.
        QTest::newRow("unreadable start is nine") << "soon" << "20250307T120000Z/20250307T140000Z"
                                                  << "2025-03-07T12:00:00Z" << "2025-03-07T14:00:00Z";
        // The readable hour is kept when the minute is not: "10:xx" is 10:00, or 13:00Z, and does
        // not fall back to nine.
        QTest::newRow("unreadable minute is zero") << "10:xx" << "20250307T130000Z/20250307T150000Z"
                                                   << "2025-03-07T13:00:00Z" << "2025-03-07T15:00:00Z";
    }
    void timedMoments()
    {
        QFETCH(QString, start);
        QFETCH(QString, googleDates);
        QFETCH(QString, outlookStart);
        QFETCH(QString, outlookEnd);
        const DadosDoCompromisso d = timed(start);
        const QUrlQuery g = queryOf(CalendarLinks::linkGoogle(d));
        const QUrlQuery o = queryOf(CalendarLinks::linkOutlook(d));
        // Full decoding turns %2F and %3A back into slash and colon, so these checks concern the
        // moments alone; exactLinks covers the encoding.
        QCOMPARE(g.queryItemValue("dates", QUrl::FullyDecoded), googleDates);
        QCOMPARE(o.queryItemValue("startdt", QUrl::FullyDecoded), outlookStart);
        QCOMPARE(o.queryItemValue("enddt", QUrl::FullyDecoded), outlookEnd);
        // For a timed booking the key must be absent altogether, not present with a false value.
        QVERIFY(!o.hasQueryItem("allday"));
    }

    void allDay_data()
    {
        QTest::addColumn<bool>("withEnd");
        QTest::addColumn<QString>("googleDates");
        QTest::addColumn<QString>("outlookEnd");
        // The end is exclusive in both links: a run whose last day is the 7th is written as ending
        // on the 8th.
        QTest::newRow("5th to 7th") << true << "20250305/20250308" << "2025-03-08";
        // With no end date the run is the start day alone, so the exclusive end is the 6th.
        QTest::newRow("one day") << false << "20250305/20250306" << "2025-03-06";
    }
    void allDay()
    {
        QFETCH(bool, withEnd);
        QFETCH(QString, googleDates);
        QFETCH(QString, outlookEnd);
        // The start time and the 120 minutes are still set here, and the expected values contain
        // no time: allDay overrides them.
        DadosDoCompromisso d = timed("09:00");
        d.allDay = true;
        d.date = QDate(2025, 3, 5);
        if (withEnd)
            d.endDate = QDate(2025, 3, 7);
        const QUrlQuery o = queryOf(CalendarLinks::linkOutlook(d));
        QCOMPARE(queryOf(CalendarLinks::linkGoogle(d)).queryItemValue("dates", QUrl::FullyDecoded), googleDates);
        QCOMPARE(o.queryItemValue("startdt", QUrl::FullyDecoded), QStringLiteral("2025-03-05"));
        QCOMPARE(o.queryItemValue("enddt", QUrl::FullyDecoded), outlookEnd);
        QCOMPARE(o.queryItemValue("allday"), QStringLiteral("true"));
    }

    // The exact text of both links: hosts, paths, key order and form encoding.
    void exactLinks()
    {
        DadosDoCompromisso d = timed("09:30");
        d.description = QStringLiteral("Bring ID; parking at gate 2");
        d.invitees = {QStringLiteral("  Ana@Orvela.example "), QStringLiteral("ana@orvela.example"),
                      QStringLiteral("bad address@x.y"), QStringLiteral("nodot@host"), QStringLiteral("b@c.d")};
        // The raw strings are compared, without queryOf, because parsing would hide the key order
        // and whether a space was written as plus or %20. The ampersand in the title must be %26,
        // or it would end the text value early.
        QCOMPARE(CalendarLinks::linkGoogle(d),
                 QStringLiteral("https://calendar.google.com/calendar/render?action=TEMPLATE"
                                "&text=Orvela+Visit+%E2%80%94+Acme+%26+Co&dates=20250307T123000Z%2F20250307T143000Z"
                                "&details=Bring+ID%3B+parking+at+gate+2&location=Orvela"
                                "&add=ana%40orvela.example%2Cb%40c.d"));
        // The same data under Outlook's keys: start and end are two separate values, with their
        // colons as %3A, and the invitees are joined with an encoded comma as in the Google link.
        QCOMPARE(CalendarLinks::linkOutlook(d),
                 QStringLiteral("https://outlook.office.com/calendar/0/deeplink/compose"
                                "?path=%2Fcalendar%2Faction%2Fcompose&rru=addevent"
                                "&subject=Orvela+Visit+%E2%80%94+Acme+%26+Co"
                                "&startdt=2025-03-07T12%3A30%3A00Z&enddt=2025-03-07T14%3A30%3A00Z"
                                "&body=Bring+ID%3B+parking+at+gate+2&location=Orvela"
                                "&to=ana%40orvela.example%2Cb%40c.d"));
    }

    void optionalKeysLeftOut()
    {
        DadosDoCompromisso d = timed("09:30");
        d.description = QString();
        // "nobody" has no at sign, so the filtered list is empty although the given one is not.
        // The key must depend on the filtered list, otherwise the link would carry an empty add or
        // to.
        d.invitees = {QStringLiteral("nobody")};
        const QUrlQuery g = queryOf(CalendarLinks::linkGoogle(d));
        const QUrlQuery o = queryOf(CalendarLinks::linkOutlook(d));
        QVERIFY(!g.hasQueryItem("details") && !g.hasQueryItem("add"));
        QVERIFY(!o.hasQueryItem("body") && !o.hasQueryItem("to"));
        // The place is the venue's name whatever the caller passed.
        d.location = QStringLiteral("Elsewhere");
        QCOMPARE(queryOf(CalendarLinks::linkGoogle(d)).queryItemValue("location"), QStringLiteral("Orvela"));
    }

    void validInvitees_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("used");
        QTest::newRow("trim and lower") << QStringList{" Ana@X.Org "} << QStringList{"ana@x.org"};
        QTest::newRow("later duplicate dropped") << QStringList{"b@x.org", "A@x.org", " a@X.org"}
                                                 << QStringList{"b@x.org", "a@x.org"};
        // Each of the first three breaks one rule, and the last shows that a bad address does not
        // take the good ones with it.
        QTest::newRow("no at, no dot, inner blank") << QStringList{"x.org", "a@xorg", "a b@x.org", "c@d.e"}
                                                    << QStringList{"c@d.e"};
    }
    void validInvitees()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, used);
        DadosDoCompromisso d;
        d.invitees = given;
        QCOMPARE(d.convidadosValidos(), used);
    }

    // The service's file, read by libical: start and end in the venue's zone (three hours
    // behind UTC), the summary and the place.
    void icsReadByICalendarParser()
    {
        // The requests go straight to this service object through reviewtest::call, and each test
        // builds its own, so changes to b-created do not reach other tests.
        standin::StandinService service;
        const QString manager = reviewtest::signIn(service, QStringLiteral("marco.manager"));
        // Move a seeded timed visit (09:00-12:00) to a known day and time first: a weekday
        // a month after the venue's today (bookings are for Monday to Friday).
        QDate day = VenueClock::today().addDays(30);
        // Days 6 and 7 are Saturday and Sunday, so a Saturday moves two days on and a Sunday one.
        while (day.dayOfWeek() >= 6)
            day = day.addDays(1);
        // The body names TWO_HOURS, yet the end checked further down is three hours after the
        // start: the new date and start time are taken over, the length is not.
        const auto moved = reviewtest::call(service, "POST", "/api/bookings/b-created/user-reschedule",
                                            {{"date", day.toString(Qt::ISODate)},
                                             {"startTime", "09:30"}, {"duration", "TWO_HOURS"}},
                                            manager);
        QCOMPARE(moved.status, 200);
        // The calendar file is refused with 409 for a booking that is not approved, so approval
        // must come before the download.
        QCOMPARE(reviewtest::call(service, "POST", "/api/bookings/b-created/approve", {}, manager).status, 200);
        const auto booking = reviewtest::object(reviewtest::call(service, "GET", "/api/bookings/b-created", {}, manager));

        const auto reply = reviewtest::call(service, "GET", "/api/calendar/booking/b-created.ics", {}, manager);
        QCOMPARE(reply.status, 200);
        // The parsed tree belongs to this test and is released by icalcomponent_free at the end.
        // The event taken from it is a part of the tree and must not be freed by itself.
        icalcomponent *calendar = icalparser_parse_string(reply.body.constData());
        QVERIFY(calendar);
        icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
        QVERIFY(event);
        icaltimetype start = icalcomponent_get_dtstart(event);
        icaltimetype end = icalcomponent_get_dtend(event);
        // libical leaves the zone null for a floating time. This check also guards the next line,
        // which reads the zone's identifier.
        QVERIFY(start.zone);
        // The cast is there because libical's getter takes a non-const pointer; the zone is just
        // read.
        QCOMPARE(QString::fromUtf8(icaltimezone_get_tzid(const_cast<icaltimezone *>(start.zone))),
                 QStringLiteral("Orvela/Venue"));
        QCOMPARE(start.year, day.year());
        QCOMPARE(start.hour, 9);
        QCOMPARE(start.minute, 30);
        // Converting through the zone tests its offset as well as its name: 09:30 at the venue
        // must come out as 12:30 UTC, still on the same day.
        const icaltimetype startUtc = icaltime_convert_to_zone(start, icaltimezone_get_utc_timezone());
        const icaltimetype endUtc = icaltime_convert_to_zone(end, icaltimezone_get_utc_timezone());
        QCOMPARE(startUtc.hour, 12);
        QCOMPARE(startUtc.minute, 30);
        // The visit keeps its three hours when moved.
        QCOMPARE(endUtc.hour, 15);
        QCOMPARE(startUtc.day, day.day());
        QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(event)),
                 QStringLiteral("Orvela — ") + booking.value("companyName").toString());
        QCOMPARE(QString::fromUtf8(icalcomponent_get_location(event)), QStringLiteral("Orvela"));
        icalcomponent_free(calendar);
    }

    // What libical reads back is exactly what the booking holds: a title with every
    // character that means something in the format (and control characters, which are
    // dropped), whole days as dates, and the other days of a multi-day event.
    void icsWritesWhatItMeans_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("lastDay");   // exclusive end of an all-day run
        // Counts the extra days written as RDATE; the first day is the event's own start and is
        // not included.
        QTest::addColumn<int>("repeats");
        QTest::newRow("timed visit") << "ORVELA_VISIT" << QStringList{} << false << "" << 0;
        // A timed visit starts on 30 March, and the other two days become repeats, even though 31
        // March follows directly.
        QTest::newRow("timed over three days") << "ORVELA_VISIT" << QStringList{"2099-03-30", "2099-03-31", "2099-04-02"}
                                               << false << "" << 2;
        // No days are given, so the date comes from the seeded booking. The marker "first+1" makes
        // the expected end relative to whatever start is read back.
        QTest::newRow("hackathon is all day") << "HACKATHON" << QStringList{} << true << "first+1" << 0;
        // Adjoining whole days merge into one span, 30 March up to but excluding 2 April, and need
        // no repeat.
        QTest::newRow("three days in a row") << "INNOVATION_EXCHANGE" << QStringList{"2099-03-30", "2099-03-31", "2099-04-01"}
                                             << true << "2099-04-02" << 0;
        // A gap cannot be one span: the event covers 30 March alone, with an exclusive end on the
        // 31st, and 2 April is its one repeat.
        QTest::newRow("days with a gap") << "HACKATHON" << QStringList{"2099-03-30", "2099-04-02"} << true
                                         << "2099-03-31" << 1;
    }
    void icsWritesWhatItMeans()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, days);
        QFETCH(bool, allDay);
        QFETCH(QString, lastDay);
        QFETCH(int, repeats);
        // Mixes the separators, the backslash, all three kinds of line break and two control
        // characters. The sixty accented letters take 120 octets in UTF-8, more than one line may
        // hold, so the summary has to be folded.
        const QString title = QStringLiteral("A, B; C\\D\nnew\r\nline\rlone CR\x01\x7F end — ")
                              + QString(60, u'é');
        QJsonObject seed = standin::StandinService::demoSeed();
        QJsonArray bookings = seed.value("bookings").toArray();
        for (qsizetype i = 0; i < bookings.size(); ++i) {
            QJsonObject o = bookings[i].toObject();
            if (o["id"] == "b-approved") {
                o.insert("eventName", title);
                o.insert("engagementType", type);
                o.insert("startTime", "09:00");
                o.insert("endTime", "11:00");
                o.insert("eventDates", QJsonArray::fromStringList(days));
                // The object is a copy of the array element, so it has to be put back here, and
                // the array put back into the seed, before the service is built from it.
                bookings[i] = o;
            }
        }
        seed.insert("bookings", bookings);
        standin::StandinService service(seed);
        const QString admin = reviewtest::signIn(service, QStringLiteral("ana.admin"));
        const auto reply = reviewtest::call(service, "GET", "/api/calendar/booking/b-approved.ics", {}, admin);
        QCOMPARE(reply.status, 200);
        // Every line ends in CR LF, none is longer than 75 octets, no bare CR or LF.
        const QList<QByteArray> lines = reply.body.split('\n');
        // Splitting at LF leaves one last piece after the final line break, which is not a line,
        // so the loop stops before it.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
            // The trailing CR is taken off because the limit of 75 octets does not count the line
            // break. The size is in bytes, so an accented letter counts as two.
            QVERIFY2(lines[i].size() - 1 <= 75, lines[i].constData());
            // With the expected CR cut off, one that remains is bare. A bare LF shows up in the
            // first check instead, as a piece that does not end in CR.
            QVERIFY(!lines[i].chopped(1).contains('\r'));
        }
        icalcomponent *calendar = icalparser_parse_string(reply.body.constData());
        QVERIFY(calendar);
        icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
        QVERIFY(event);
        // Unfolding and unescaping must give the title back, with CR LF and the lone CR both
        // turned into one newline and the two control characters gone.
        QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(event)),
                 QStringLiteral("Orvela — A, B; C\\D\nnew\nline\nlone CR end — ") + QString(60, u'é'));
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const icaltimetype end = icalcomponent_get_dtend(event);
        QCOMPARE(bool(start.is_date), allDay);
        QCOMPARE(bool(end.is_date), allDay);
        const QDate first(start.year, start.month, start.day);
        // Without given days there is no fixed date to compare with, and first serves just as the
        // base for "first+1".
        if (!days.isEmpty())
            QCOMPARE(first, QDate::fromString(days.first(), Qt::ISODate));
        if (allDay) {
            const QDate until(end.year, end.month, end.day);
            QCOMPARE(until, lastDay == u"first+1" ? first.addDays(1) : QDate::fromString(lastDay, Qt::ISODate));
        } else {
            // The hours are read in the event's own zone, without conversion, so they equal the
            // 09:00 and 11:00 put into the seed.
            QCOMPARE(start.hour, 9);
            QCOMPARE(end.hour, 11);
        }
        int rdates = 0;
        // libical keeps the position of this walk inside the component, so the next call continues
        // from the first one.
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY))
            ++rdates;
        // libical keeps a list value as one property per date.
        QCOMPARE(rdates, repeats);
        icalcomponent_free(calendar);
    }

    void icsOnlyForThoseWhoSeeAnApprovedBooking_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        // A signed-in user with no part in the booking gets 404, not 403.
        QTest::newRow("stranger") << "ueli.user" << QByteArray("/api/calendar/booking/b-approved.ics") << 404;
        QTest::newRow("creator") << "mira.multi" << QByteArray("/api/calendar/booking/b-approved.ics") << 200;
        // The admin may fetch b-approved, as the test above shows, so the 409 comes from the
        // booking's state and not from her rights.
        QTest::newRow("not approved yet") << "ana.admin" << QByteArray("/api/calendar/booking/b-review.ics") << 409;
        QTest::newRow("no session") << "" << QByteArray("/api/calendar/booking/b-approved.ics") << 401;
    }
    void icsOnlyForThoseWhoSeeAnApprovedBooking()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        standin::StandinService service;
        // An empty login skips signing in and sends the request with an empty session.
        const QString session = login.isEmpty() ? QString() : reviewtest::signIn(service, login);
        QCOMPARE(reviewtest::call(service, "GET", path, {}, session).status, status);
    }

    // Each option leaves the sheet first; a refusal is told on the caller's window,
    // not on the sheet that has just gone.
    void sheetOptions_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("urlStart");
        QTest::addColumn<QString>("toast");
        // The number is cast to detail::Sheet::Option when the button is looked up, so 1 and 2
        // must stay in step with that enum.
        QTest::newRow("google") << 1 << true << "https://calendar.google.com/calendar/render?" << "";
        QTest::newRow("outlook refused") << 2 << false << "https://outlook.office.com/calendar/0/deeplink/compose?"
                                         << "Could not open the calendar.";
    }
    void sheetOptions()
    {
        QFETCH(int, option);
        QFETCH(bool, accept);
        QFETCH(QString, urlStart);
        QFETCH(QString, toast);
        // A loopback address with port 1 keeps this test's API calls off any real server; it is
        // unset again at the end.
        qputenv("ORVELA_API_BASE_URL", "http://127.0.0.2:1");
        // The test keeps its own share of the opener, so the recorded addresses can still be read
        // after the sheet has used it.
        auto opener = std::make_shared<RecordingOpener>();
        opener->accept = accept;
        FileOpener::setInstance(opener);
        // The navigator gets a pointer to the session, so the session is declared first and is
        // therefore destroyed last.
        FakeSession session;
        session.signIn(QStringLiteral("USER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1280, 820);
        nav.show();
        nav.go(QStringLiteral("/app/book"));
        QWidget *page = nav.currentPage();

        bool done = false;
        // The context and flag are parameters because a coroutine copies those into its frame,
        // while captures would stay in the lambda object. The flag is set after the awaited sheet
        // finishes, so it marks the end of the whole flow.
        auto run = [](QWidget *ctx, bool *flag) -> QCoro::Task<void> {
            auto sheet = mostrarAdicionarAoCalendario(ctx, QString::fromLatin1("b/1"), timed(QString::fromLatin1("09:30")));
            co_await std::move(sheet);
            *flag = true;
        };
        // The coroutine runs up to its first suspension and then returns here with the sheet still
        // pending, which lets the test press the button from outside.
        auto task = run(page, &done);
        detail::Sheet *sheetWidget = nullptr;
        // Retries while running the event loop until the sheet exists; the assignment inside the
        // condition keeps the pointer for the click.
        QTRY_VERIFY((sheetWidget = nav.findChild<detail::Sheet *>()));
        QVERIFY(opener->urls.isEmpty());
        sheetWidget->optionButton(detail::Sheet::Option(option))->click();
        QTRY_VERIFY(done);
        // Once the awaiting code continues, the sheet must be gone from the window, so a toast
        // cannot be attached to it.
        QVERIFY(!nav.findChild<detail::Sheet *>());
        // One request is expected in the refused row too, because the opener records the address
        // before it answers.
        QCOMPARE(opener->urls.size(), 1);
        QVERIFY2(opener->urls[0].startsWith(urlStart), qPrintable(opener->urls[0]));
        QStringList toasts;
        for (auto *card : nav.findChildren<ToastCard *>())
            toasts << card->message();
        // When no toast is expected the list must be empty, so success has to be silent.
        QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        FileOpener::setInstance(nullptr);
        qunsetenv("ORVELA_API_BASE_URL");
    }

    // Opened from the keyboard, the sheet starts on its first choice: Enter picks it and
    // the arrows or Tab move on, with no blind Tab first.
    void sheetStartsOnFirstChoice()
    {
        qputenv("ORVELA_API_BASE_URL", "http://127.0.0.2:1");
        auto opener = std::make_shared<RecordingOpener>();
        FileOpener::setInstance(opener);
        FakeSession session;
        session.signIn(QStringLiteral("USER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1280, 820);
        nav.show();
        nav.activateWindow();
        // QApplication::focusWidget is null while no window of the application is active, so the
        // focus check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        nav.go(QStringLiteral("/app/book"));

        bool done = false;
        auto run = [](QWidget *ctx, bool *flag) -> QCoro::Task<void> {
            auto sheet = mostrarAdicionarAoCalendario(ctx, QString::fromLatin1("b/1"), timed(QString::fromLatin1("09:30")));
            co_await std::move(sheet);
            *flag = true;
        };
        auto task = run(nav.currentPage(), &done);
        detail::Sheet *sheetWidget = nullptr;
        QTRY_VERIFY((sheetWidget = nav.findChild<detail::Sheet *>()));
        QTRY_COMPARE(QApplication::focusWidget(), sheetWidget->optionButton(detail::Sheet::Google));
        // The key goes to whatever holds the focus, as a real key press would, and not to a button
        // picked by the test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(done);
        QCOMPARE(opener->urls.size(), 1);
        QVERIFY2(opener->urls[0].startsWith(QStringLiteral("https://calendar.google.com/calendar/render?")),
                 qPrintable(opener->urls[0]));
        FileOpener::setInstance(nullptr);
        qunsetenv("ORVELA_API_BASE_URL");
    }

    // The ICS option fetches the file with the app's session (a browser handed the
    // address would have none) and gives the system the file; a refusal is shown.
    void sheetIcsUsesTheSession_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("toast");
        QTest::newRow("opened") << "mira.multi" << "b-approved" << true << "";
        // The download itself succeeds here; the refusal comes from the opener, so the file has
        // been handed over and the toast still appears.
        QTest::newRow("system refuses the file") << "mira.multi" << "b-approved" << false
                                                 << "Could not open the calendar file.";
        // The server refuses b-review, so no file reaches the opener even though it would accept
        // one.
        QTest::newRow("not approved") << "ana.admin" << "b-review" << true
                                      << "Only an approved booking can be added to a calendar";
    }
    void sheetIcsUsesTheSession()
    {
        QFETCH(QString, login);
        QFETCH(QString, id);
        QFETCH(bool, accept);
        QFETCH(QString, toast);
        // Test mode sends QStandardPaths to separate test locations, away from the user's own
        // files.
        QStandardPaths::setTestModeEnabled(true);
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        testsupport::StandinFixture fx;
        auto service = std::make_shared<standin::StandinService>();
        // The service that answers the requests is the same object that signs the user in below;
        // another instance would not know that session.
        fx.server().setHandler(service);
        // ApiService is shared by the whole process, so it is reset first and given the cookie
        // afterwards; the other way round the reset could undo it.
        ApiService::instance().resetForTesting();
        testsupport::runTask(ApiService::instance().setSessionCookie(
            QStringLiteral("auth_session=") + reviewtest::signIn(*service, login)));
        auto opener = std::make_shared<RecordingOpener>();
        opener->accept = accept;
        FileOpener::setInstance(opener);
        FakeSession session;
        // This role is for the navigator. The server goes by the cookie set above, which is why
        // the row for ana.admin can use the same fake session.
        session.signIn(QStringLiteral("USER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1280, 820);
        nav.show();
        nav.go(QStringLiteral("/app/book"));

        bool done = false;
        // The booking id is taken by value, so the coroutine's frame owns its copy while it is
        // suspended.
        auto run = [](QWidget *ctx, QString booking, bool *flag) -> QCoro::Task<void> {
            auto sheet = mostrarAdicionarAoCalendario(ctx, booking, timed(QString::fromLatin1("09:30")));
            co_await std::move(sheet);
            *flag = true;
        };
        auto task = run(nav.currentPage(), id, &done);
        detail::Sheet *sheetWidget = nullptr;
        QTRY_VERIFY((sheetWidget = nav.findChild<detail::Sheet *>()));
        sheetWidget->optionButton(detail::Sheet::Ics)->click();
        QTRY_VERIFY(done);
        // The ICS choice must not go through openUrl, since a browser would ask for the file
        // without the session.
        QVERIFY(opener->urls.isEmpty());
        const auto sent = fx.server().receivedRequests();
        // Looks for one matching request among all received, because the page behind the sheet may
        // send its own.
        QVERIFY(std::any_of(sent.begin(), sent.end(), [&](const standin::HttpRequest &r) {
            return r.path() == QStringLiteral("/api/calendar/booking/") + id + QStringLiteral(".ics")
                && r.cookie(QStringLiteral("auth_session")).has_value();
        }));
        // Two rows lead here: the opened file, and the one the system refuses. The row with a
        // toast and accept still true is the server's refusal, where nothing may be handed over.
        if (toast.isEmpty() || accept == false) {
            QCOMPARE(opener->files.size(), 1);
            QVERIFY(opener->files[0].endsWith(QStringLiteral(".ics")));
            // Compares the bytes read during the handover, so an empty or half-written file would
            // fail here.
            QVERIFY(opener->contents[0].startsWith("BEGIN:VCALENDAR\r\n"));
        } else {
            QVERIFY(opener->files.isEmpty());
        }
        QStringList toasts;
        for (auto *card : nav.findChildren<ToastCard *>())
            toasts << card->message();
        QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        FileOpener::setInstance(nullptr);
        // The sheet leaves the file on disk for the program that opens it, so the test removes it
        // after the checks.
        for (const QString &f : std::as_const(opener->files))
            QFile::remove(f);
    }
};

// QTEST_MAIN creates the QApplication that the widget tests need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCalendarLinks)
#include "tst_calendar_links.moc"

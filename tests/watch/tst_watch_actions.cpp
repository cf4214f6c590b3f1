// The watch's quick actions: the venue rules that feed their pickers, the text of a
// failed request, and every action's road against the stand-in, from its pickers
// through its one request to its toast.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/watch/hora.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "screens/watch/watch_app.h"
#include "widgets/watch/acoes_do_pulso.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/pulso_label.h"
#include "widgets/watch/watch_kit.h"
#include "widgets/watch/watch_overlays.h"

#include <QScopeGuard>
#include <QtTest>

using testsupport::runTask;
using namespace PulsoTime;

namespace {

// A Monday two weeks or more ahead, clear of the demo seed's room bookings; the
// Tuesday after it is another bookable day.
QDate testDay()
{
    // Lands 14 to 20 days ahead. Run on a Wednesday, day 14 is a Wednesday too and five more steps
    // reach Monday, 19 days from today.
    QDate d = QDate::currentDate().addDays(14);
    while (d.dayOfWeek() != 1)
        d = d.addDays(1);
    return d;
}

// A reading in the machine's local time on the test day; the tests take both their clock and the
// moments they pass to the rules from here.
QDateTime as(int h, int m)
{
    return QDateTime(testDay(), QTime(h, m));
}

// Cuts each span at its dash: "08:15-10:00" gives a window from "08:15" to "10:00". The texts are
// passed on unchecked.
QList<PulsoWindow> pulsoWindows(const QStringList &spans)
{
    QList<PulsoWindow> out;
    for (const QString &s : spans)
        out << PulsoWindow{s.section(u'-', 0, 0), s.section(u'-', 1, 1)};
    return out;
}

// An item as the watch would hold it, marked as the user's own room booking. It is built by hand,
// so its times need not agree with what the service has stored, and some tests rely on that. The
// returned pointer takes ownership; no end means a booking without one.
ItemPtr myRoom(const QString &id, const QString &start, std::optional<QString> end,
                  const QString &room = QStringLiteral("Thinking Space"), const QDate &day = testDay())
{
    auto *i = new ItemDoPulso;
    i->id = id;
    i->titulo = QStringLiteral("Sync");
    i->dia = day.toString(Qt::ISODate);
    i->inicio = start;
    i->fim = end;
    i->tipo = QStringLiteral("room");
    i->sala = room;
    i->meu = true;
    return ItemPtr(i);
}

// Keeps the order of the options, so a comparison checks the order as well as the words.
QStringList axisLabels(const QList<OpcaoDoPulso> &options)
{
    QStringList out;
    for (const auto &o : options)
        out << o.rotulo;
    return out;
}

} // namespace

// The watch's actions run against a local HTTP server whose handler is the service below, while
// bookings are prepared and inspected by calling that service object directly. One clock, `now`,
// drives both sides. A typical test starts an action, takes each picker as it opens, picks a
// value, and lets finish() run the task to its end and gather the toasts.
class TestWatchActions : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the server, which uses it as its handler, so a direct look at a booking sees
    // what the watch's requests did.
    std::shared_ptr<standin::StandinService> service;
    // Kept here so that tests can read which vibrations were asked for.
    std::shared_ptr<fakes::FakeHaptics> haptics;
    std::shared_ptr<fakes::FakeReducedMotion> motion;
    // Parent of the pickers and toasts; picker() and finish() look for them only below this
    // widget.
    std::unique_ptr<QWidget> display;
    // Read through a capture by the actions and the service alike: assigning it moves the time for
    // both at once.
    QDateTime now;
    // Filled by finish() in the order the toasts appear. Tests use takeLast(), which also removes
    // the entry, so an old toast can't satisfy a later check.
    QStringList toasts;

    QString sessionOf(const QString &login) { return reviewtest::signIn(*service, login); }
    // Signs in at the service and gives the watch the resulting session as a cookie, without
    // passing through the login screen or AuthProvider.
    void signInAs(const QString &login)
    {
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + sessionOf(login)));
    }
    // The watch's one memory of the action under way, as the watch app holds it.
    std::shared_ptr<PendingWatchAction> pending;
    // Each press gets a new object, and only `pending` ties one press to the next: a retry finds
    // the earlier request id there. The tests mostly call this as a temporary, so the returned
    // task outlives the object that made it and must carry what it needs.
    AcoesDoPulso pulsoActions()
    {
        return AcoesDoPulso(display.get(), [this] { return now; }, nullptr, pending);
    }

    // The next picker that opens on the watch display.
    SelectionScreen *picker()
    {
        // Each picker handed out is marked with a property, so the next call waits for a new
        // screen even while the earlier one is still among the children. After five seconds
        // without one the result is null.
        SelectionScreen *found = nullptr;
        // Waiting runs the event loop, which the action needs in order to get its replies and open
        // the next screen.
        const bool ok = QTest::qWaitFor([&] {
            for (auto *p : display->findChildren<SelectionScreen *>())
                if (!p->property("visto").toBool()) {
                    found = p;
                    return true;
                }
            return false;
        }, 5000);
        if (ok)
            found->setProperty("visto", true);
        return found;
    }
    // One entry for each chip, in the order of the child widgets.
    static QStringList labelsOf(SelectionScreen *p)
    {
        QStringList out;
        for (auto *c : p->findChildren<ChipDoPulso *>())
            out << c->fieldValues().rotulo;
        return out;
    }
    // A chip without a detail gives an empty string, so positions match those of labelsOf().
    static QStringList detailsOf(SelectionScreen *p)
    {
        QStringList out;
        for (auto *c : p->findChildren<ChipDoPulso *>())
            out << c->fieldValues().detalhe.value_or(QString());
        return out;
    }
    // Waits for an action, collecting the toasts it shows on the way.
    bool finish(QCoro::Task<bool> task)
    {
        // Empty while the action runs, which keeps "still running" apart from "ended with false".
        std::optional<bool> result;
        // A coroutine made from a lambda reads its captures through the lambda object, so this one
        // is a named local that lives through the wait below.
        auto wrapper = [&](QCoro::Task<bool> t) -> QCoro::Task<void> { result = co_await std::move(t); };
        // Counted as a detached task until it ends; cleanup() waits for that count to reach zero.
        AppStart::runDetached(wrapper(std::move(task)));
        (void)QTest::qWaitFor([&] {
            // Toasts last 120 ms in these tests, so they are collected on each round of the wait;
            // a look after the action has ended could come too late.
            for (auto *t : display->findChildren<QWidget *>(QStringLiteral("watchToast")))
                if (!t->property("visto").toBool()) {
                    // Marked on the object: a later one may reuse a freed address.
                    t->setProperty("visto", true);
                    toasts << t->accessibleName();
                }
            // Tested after the toasts are gathered, so one that shows up in the round where the
            // action ends is still collected.
            return result.has_value();
        }, 8000);
        // An action that doesn't end in eight seconds reads as false, the same as one that ended
        // without doing its work.
        return result.value_or(false);
    }
    // Reads the stored booking as an administrator, whoever is signed in on the watch at that
    // moment.
    QJsonObject roomBooking(const QString &id)
    {
        const auto r = reviewtest::call(*service, "GET", "/api/rooms/" + id.toUtf8(), {}, sessionOf("ana.admin"));
        return reviewtest::object(r);
    }
    // Counts from the start of the test, since init() makes a new server each time. Tests that
    // care about one step compare counts taken before and after it.
    int requestsTo(const QByteArray &method, const QString &path)
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == method && r.path() == path;
        return n;
    }
    // The request ids of the POSTs to one path. The same id twice means a retry of one action, a
    // different id means a new action.
    QList<QByteArray> requestIdsTo(const QString &path)
    {
        QList<QByteArray> ids;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == path)
                ids << r.header(ApiService::kRequestIdHeader);
        return ids;
    }
    // A reply the service works out but that never reaches the watch: held back past
    // the watch's time limit, or its connection closed.
    static standin::HttpResponse lostAnswer(bool dropped)
    {
        if (dropped)
            return standin::HttpResponse::droppedAfterHandling();
        // The service does its work first and the answer is then held for 3000 ms. That counts as
        // lost only where the test has cut the watch's time limit, to 400 ms in both tests that
        // use it.
        standin::HttpResponse late = standin::HttpResponse::json(200, QJsonObject());
        late.afterHandler = true;
        late.delayMs = 3000;
        return late;
    }
    // A room booking of ueli.user, approved, made while the clock says 08:00.
    QString bookedAndApproved(const QString &room, const QString &start, const QString &end)
    {
        // The clock is set back because the usual 09:40 lies after the 09:00 start that most
        // callers ask for; it is restored below, so the test goes on at its own time.
        const QDateTime keep = now;
        now = as(8, 0);
        const QJsonObject rb = reviewtest::object(reviewtest::call(
            *service, "POST", "/api/rooms",
            {{"room", room}, {"date", testDay().toString(Qt::ISODate)}, {"startTime", start}, {"endTime", end},
             {"purpose", "Sync"}, {"attendees", 2}},
            sessionOf("ueli.user")));
        const QString id = rb["id"].toString();
        // Approved by another user than the one who booked, as the roads begin from an approved
        // booking.
        reviewtest::call(*service, "POST", "/api/rooms/" + id.toUtf8() + "/approve", {}, sessionOf("marco.manager"));
        now = keep;
        return id;
    }
    // Fetches the room through the watch's own client, so signInAs() has to come first. Gives
    // nothing when the code isn't in the reply, which callers check before using the room.
    std::optional<SalaDoPulso> dayRoom(const QString &code)
    {
        const QJsonObject reply = runTask(ApiService::instance().getWatchRooms(testDay().toString(Qt::ISODate)));
        for (const SalaDoPulso &s : SalaDoPulso::doPayload(reply))
            if (s.sala == code)
                return s;
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        // Points the standard paths at test locations, so a run leaves the user's own settings and
        // data alone.
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        // Short enough that an action waiting for its toast ends quickly, and long enough for
        // finish() to catch the toast while it polls.
        setNoticeDuration(std::chrono::milliseconds(120));
    }

    void init()
    {
        now = as(9, 40);
        // Replaces the credential store for each test, so no session is read from or written to
        // the machine's own one.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        // The watch reads `now` as the machine's local time; the stand-in takes the same
        // reading as the venue's wall clock, so both stand at the same minute in any zone.
        service->setClock([this] { return now; });
        fx->server().setHandler(service);
        // ApiService is a single object for the whole process, and the tests that sign in or
        // shorten its time limit don't undo that themselves.
        ApiService::instance().resetForTesting();
        haptics = std::make_shared<fakes::FakeHaptics>();
        motion = std::make_shared<fakes::FakeReducedMotion>();
        motion->value = true;
        Haptics::setInstance(haptics);
        ReducedMotion::setInstance(motion);
        // Expected texts such as "09:00 – 10:00" need the 24-hour form, whatever the machine
        // prefers.
        Hora::setFormat24H(true);
        display = std::make_unique<QWidget>();
        display->setProperty("watchDisplay", true);
        display->resize(328, 328);
        display->show();
        toasts.clear();
        // A new memory, so a request id left by one test's unfinished action can't be sent by the
        // next test.
        pending = std::make_shared<PendingWatchAction>();
    }

    void cleanup()
    {
        // The display goes first and takes open pickers with it. Detached actions must then come
        // to their end while the server and the fakes still exist, since they may use them on the
        // way; only after that are those removed.
        display.reset();
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        Haptics::setInstance(nullptr);
        ReducedMotion::setInstance(nullptr);
        Hora::setFormat24H(std::nullopt);
        fx.reset();
    }

    // ---- rules

    void halfHourStarts_data()
    {
        QTest::addColumn<QStringList>("windows");
        // Minutes since midnight; -1 stands for no current time and is turned into an empty
        // optional in the test.
        QTest::addColumn<int>("agoraMin");
        QTest::addColumn<QList<int>>("starts");
        // 08:15 is minute 495, and the starts keep that offset: 495, 525, 555. The next, 585,
        // would end at 10:15, after the window.
        QTest::newRow("own grid") << QStringList{"08:15-10:00"} << -1 << QList<int>{495, 525, 555};
        // The window opens at 07:00 but the first start is 480, which is 08:00.
        QTest::newRow("before opening") << QStringList{"07:00-09:00"} << -1 << QList<int>{480, 510};
        // 20:30 would fit before 21:00, yet the last start offered is 1200, which is 20:00.
        QTest::newRow("evening") << QStringList{"19:30-21:00"} << -1 << QList<int>{1170, 1200};
        // 545 is 09:05, so 08:00, 08:30 and 09:00 are gone and 570, which is 09:30, is the one
        // start left.
        QTest::newRow("from now") << QStringList{"08:00-10:00"} << 545 << QList<int>{570};
        // The first window gives 600 and 630, the second 570 and 600. The shared 600 appears
        // twice: the list is sorted, but duplicates stay.
        QTest::newRow("overlaps kept, sorted") << QStringList{"10:00-11:00", "09:30-10:30"} << -1
                                               << QList<int>{570, 600, 600, 630};
        // Twenty minutes don't hold a half-hour booking, so the window gives no start at all.
        QTest::newRow("too short") << QStringList{"12:00-12:20"} << -1 << QList<int>{};
    }
    void halfHourStarts()
    {
        QFETCH(QStringList, windows);
        QFETCH(int, agoraMin);
        QFETCH(QList<int>, starts);
        QCOMPARE(AcoesDoPulso::_dasJanelas(pulsoWindows(windows), agoraMin < 0 ? std::nullopt : std::optional(agoraMin)),
                 starts);
    }

    void longestStay_data()
    {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("cap");
        // From 20:00, minute 1200, to the window's end at 21:00 leaves 60 minutes.
        QTest::newRow("last hour") << QStringList{"19:00-21:00"} << 1200 << 60;
        // 19:00 lies in no window, and the answer is still a usable 120 and not zero.
        QTest::newRow("outside every window") << QStringList{"08:00-09:00"} << 1140 << 120;
        // The window has twelve hours left, so it is the upper limit of 240 minutes that decides.
        QTest::newRow("long window") << QStringList{"08:00-20:00"} << 480 << 240;
        // Both windows hold 10:00 and the second would allow 120 minutes, but the first in the
        // list gives 45.
        QTest::newRow("first match decides") << QStringList{"10:00-10:45", "10:00-12:00"} << 600 << 45;
    }
    void longestStay()
    {
        QFETCH(QStringList, windows);
        QFETCH(int, start);
        QFETCH(int, cap);
        SalaDoPulso room;
        // Only the open windows are filled in; the other fields of the room keep their defaults.
        room.abertas = pulsoWindows(windows);
        QCOMPARE(AcoesDoPulso::_tetoDaJanela(room, start), cap);
    }

    // Minutes alone below an hour, hours alone when nothing is left over, and both otherwise, with
    // no second unit: 90 gives "1 h 30".
    void durationLabels()
    {
        QCOMPARE(AcoesDoPulso::durationLabel(30), QStringLiteral("30 min"));
        QCOMPARE(AcoesDoPulso::durationLabel(60), QStringLiteral("1 h"));
        QCOMPARE(AcoesDoPulso::durationLabel(90), QStringLiteral("1 h 30"));
        QCOMPARE(AcoesDoPulso::durationLabel(120), QStringLiteral("2 h"));
        // Every role by its own label, so two roles never read alike.
        QCOMPARE(AcoesDoPulso::_rotuloDePapel(QStringLiteral("SUPPORT")), QStringLiteral("Support"));
        QCOMPARE(AcoesDoPulso::_rotuloDePapel(QStringLiteral("USER")), QStringLiteral("User"));
        QCOMPARE(AcoesDoPulso::_rotuloDePapel(QStringLiteral("ADMIN")), QStringLiteral("Admin"));
    }

    void dayLabels()
    {
        // Labels are relative to this moment and not to the machine's date, so the Monday two
        // weeks ahead reads as "Today".
        const QDateTime t = as(9, 0);
        QCOMPARE(AcoesDoPulso::_rotuloDeDia(dayPlus(t, 0), t), QStringLiteral("Today"));
        QCOMPARE(AcoesDoPulso::_rotuloDeDia(dayPlus(t, 1), t), QStringLiteral("Tomorrow"));
        // From the second day on the label is the short weekday and the day and month, here for a
        // Wednesday.
        const QDate d = testDay().addDays(2);
        QCOMPARE(AcoesDoPulso::_rotuloDeDia(d.toString(Qt::ISODate), t),
                 Hora::diaDaSemanaCurto(d) + QStringLiteral(" · ") + d.toString(QStringLiteral("dd/MM")));
        // Text that is no date comes back as it is, so the option keeps a label.
        QCOMPARE(AcoesDoPulso::_rotuloDeDia(QStringLiteral("someday"), t), QStringLiteral("someday"));
    }

    void optionsOfAnOwnBooking_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("extendDetail");
        // The clock says 09:55.
        QTest::newRow("in five minutes") << "10:00" << "11:00" << QStringList{} << QStringList{"I'm here", "Reschedule", "Cancel"} << "";
        QTest::newRow("in eleven minutes") << "10:06" << "11:00" << QStringList{} << QStringList{"Reschedule", "Cancel"} << "";
        QTest::newRow("now, no end") << "09:55" << "" << QStringList{} << QStringList{"Reschedule", "Cancel"} << "";
        // 45 minutes are free straight after the end; the option's detail shows the smallest step,
        // +15.
        QTest::newRow("in progress, 45 free") << "09:00" << "10:00" << QStringList{"10:00-10:45"}
                                              << QStringList{"I'm here", "Extend", "Free the room", "Reschedule", "Cancel"} << "+15 min";
        // The room is free again only from 10:30, not from the booking's end at 10:00, so there is
        // nothing to extend into.
        QTest::newRow("in progress, nothing free") << "09:00" << "10:00" << QStringList{"10:30-12:00"}
                                                   << QStringList{"I'm here", "Free the room", "Reschedule", "Cancel"} << "";
    }
    void optionsOfAnOwnBooking()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, windows);
        QFETCH(QStringList, labels);
        QFETCH(QString, extendDetail);
        SalaDoPulso room;
        room.abertas = pulsoWindows(windows);
        const ItemPtr item = myRoom("x", start, end.isEmpty() ? std::nullopt : std::optional(end));
        // The moment is passed in, so the clock set by init() plays no part here.
        const auto options = AcoesDoPulso::itemOptions(*item, room, as(9, 55));
        QCOMPARE(axisLabels(options), labels);
        // Looks at the detail only if extending is offered; in the other rows the list of labels
        // has already shown that it isn't.
        for (const auto &o : options)
            if (o.valor == QStringLiteral("esticar"))
                QCOMPARE(o.detalhe.value_or(QString()), extendDetail);
    }

    // "+15 min" reads in the user's language, on the option and in its own picker.
    void extensionReadsInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("detail");
        QTest::newRow("en") << "en" << "+15 min";
        QTest::newRow("ta") << "ta" << "+15 நிமி";
        QTest::newRow("ml") << "ml" << "+15 മിനിറ്റ്";
    }
    void extensionReadsInTheUsersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, detail);
        L10n::setLanguage(language);
        // A failed check returns from the test at once; the guard sets English again on that way
        // out too, as the later tests expect it.
        const auto restore = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        SalaDoPulso room;
        room.abertas = pulsoWindows({"10:00-10:45"});
        const ItemPtr item = myRoom("x", QStringLiteral("09:00"), QStringLiteral("10:00"));
        // Stays empty if no extend option is found, so its absence fails the comparison below.
        QString shown;
        for (const auto &o : AcoesDoPulso::itemOptions(*item, room, as(9, 55)))
            if (o.valor == QStringLiteral("esticar"))
                shown = o.detalhe.value_or(QString());
        QCOMPARE(shown, detail);
    }

    void extensions()
    {
        SalaDoPulso room;
        const ItemPtr item = myRoom("x", QStringLiteral("09:00"), QStringLiteral("10:00"));
        room.abertas = pulsoWindows({"10:00-10:45"});
        // Of the steps 15, 30 and 60, those that fit into the free 45 minutes are offered; the 45
        // itself is not a step.
        QCOMPARE(AcoesDoPulso::extensionMinutes(*item, room, as(9, 30)), (QList<int>{15, 30}));
        room.abertas = pulsoWindows({"10:00-11:30"});
        // With 90 minutes free all three steps fit, and nothing longer than 60 is added.
        QCOMPARE(AcoesDoPulso::extensionMinutes(*item, room, as(9, 30)), (QList<int>{15, 30, 60}));
        // Without its room, or not in progress, nothing.
        QVERIFY(AcoesDoPulso::extensionMinutes(*item, std::nullopt, as(9, 30)).isEmpty());
        // At 10:00 sharp a booking that ends at 10:00 is no longer in progress.
        QVERIFY(AcoesDoPulso::extensionMinutes(*item, room, as(10, 0)).isEmpty());
        // A booking from 21:00 cannot end a minute after its start and by 21:00 both.
        const ItemPtr late = myRoom("y", QStringLiteral("21:00"), QStringLiteral("22:00"));
        QCOMPARE(axisLabels(AcoesDoPulso::itemOptions(*late, std::nullopt, as(21, 30))),
                 (QStringList{"I'm here", "Reschedule", "Cancel"}));
    }

    void failureTexts_data()
    {
        // 0 is a refusal by the API with the row's message, 1 an ended session, 2 a time-out; the
        // message is used only for 0.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The text after the last bar is shown; the middle part is skipped.
        QTest::newRow("short part after the last bar") << 0 << "Refused|odd|Room taken" << "Room taken";
        // 61 characters are one too many for the watch, so the action's own fallback text is
        // shown; the next row sets the limit at 60.
        QTest::newRow("long part") << 0 << QStringLiteral("Refused|") + QString(61, u'x') << "Not booked";
        QTest::newRow("sixty is fine") << 0 << QStringLiteral("Refused|") + QString(60, u'x') << QString(60, u'x');
        // Short enough to fit, but without a bar the service hasn't marked a short form, so the
        // fallback wins.
        QTest::newRow("no bar") << 0 << "The room is already booked" << "Not booked";
        QTest::newRow("session ended") << 1 << "" << "Your session expired. Please sign in again.";
        QTest::newRow("time-out") << 2 << "" << "The server took too long to answer. Try again.";
    }
    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Each exception is stored under its concrete class, since failureMessage() has to tell
        // the kinds apart by type.
        std::exception_ptr e;
        if (kind == 0)
            e = std::make_exception_ptr(ApiException(message));
        else if (kind == 1)
            e = std::make_exception_ptr(UnauthorizedException());
        else
            e = std::make_exception_ptr(RequestTimeoutException());
        QCOMPARE(AcoesDoPulso::failureMessage(e, QStringLiteral("Not booked")), shown);
    }

    // ---- roads against the stand-in

    void ownBookingRoads()
    {
        // The roads below share this one booking and run in a fixed order: checked in, extended to
        // 10:30, freed at 09:40, cancelled. Each step depends on the state the step before it left
        // at the service.
        const QString id = bookedAndApproved(QStringLiteral("THINKING_SPACE"), QStringLiteral("09:00"), QStringLiteral("10:00"));
        signInAs(QStringLiteral("ueli.user"));
        const auto room = dayRoom(QStringLiteral("THINKING_SPACE"));
        QVERIFY(room);
        // Not refreshed after an action, so later steps build a new item with the times the
        // booking has by then.
        const ItemPtr item = myRoom(id, QStringLiteral("09:00"), QStringLiteral("10:00"));

        // I'm here.
        auto t = pulsoActions().acoesDoItem(item, room);
        SelectionScreen *p = picker();
        QCOMPARE(p->accessibleName(), QStringLiteral("Thinking Space"));
        QCOMPARE(p->findChild<PulsoLabel *>(QStringLiteral("watchPickerContext"))->text(), QStringLiteral("09:00 – 10:00"));
        QCOMPARE(labelsOf(p), (QStringList{"I'm here", "Extend", "Free the room", "Reschedule", "Cancel"}));
        // Picks go by the option's internal value, not by its label, and so don't depend on the
        // language.
        p->pick(QStringLiteral("presenca"));
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("You're in"));
        // Looks at the service itself, as a toast alone would not prove that the check-in was
        // stored.
        QVERIFY(roomBooking(id).contains(QStringLiteral("checkedInAt")));
        QVERIFY(haptics->calls.contains(QStringLiteral("mediumImpact")));

        // Extend by 30: the end moves, the booking keeps its approval.
        t = pulsoActions().acoesDoItem(item, room);
        picker()->pick(QStringLiteral("esticar"));
        p = picker();
        QCOMPARE(labelsOf(p), (QStringList{"+15 min", "+30 min", "+60 min"}));
        // Position 1 is the +30 option: 09:00 to 10:00 becomes 09:00 to 10:30.
        QCOMPARE(detailsOf(p).at(1), QStringLiteral("09:00 – 10:30"));
        // The value is the number of minutes to add.
        p->pick(30);
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Extended"));
        QCOMPARE(roomBooking(id)["endTime"].toString(), QStringLiteral("10:30"));
        QCOMPARE(roomBooking(id)["status"].toString(), QStringLiteral("APPROVED"));

        // Free the room at 09:40: it ends now.
        t = pulsoActions().acoesDoItem(myRoom(id, QStringLiteral("09:00"), QStringLiteral("10:30")), room);
        picker()->pick(QStringLiteral("liberar"));
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Room freed"));
        // The new end is the clock's 09:40 as set by init(), not a round half hour.
        QCOMPARE(roomBooking(id)["endTime"].toString(), QStringLiteral("09:40"));

        // Cancel, with the reason as the user read it.
        t = pulsoActions().acoesDoItem(myRoom(id, QStringLiteral("09:00"), QStringLiteral("09:40")), room);
        picker()->pick(QStringLiteral("cancelar"));
        p = picker();
        QCOMPARE(p->accessibleName(), QStringLiteral("Why?"));
        QCOMPARE(labelsOf(p), (QStringList{"Change of plans", "No longer needed", "Schedule conflict", "Other"}));
        // Here the value is the label itself, and the stored reason is checked against the same
        // words further down.
        p->pick(QStringLiteral("Schedule conflict"));
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Cancelled"));
        QCOMPARE(roomBooking(id)["status"].toString(), QStringLiteral("CANCELLED"));
        QCOMPARE(roomBooking(id)["cancellationReason"].toString(), QStringLiteral("Schedule conflict"));

        // Leaving a picker sends nothing.
        const int before = int(fx->server().receivedRequests().size());
        // The booking is cancelled by now, but the menu is built from the item, which still says
        // 09:00 to 10:00, so the picker opens all the same.
        t = pulsoActions().acoesDoItem(item, room);
        picker()->sair();
        QVERIFY(!finish(std::move(t)));
        // Compares the number of requests of any kind, so even a harmless read sent after leaving
        // would fail.
        QCOMPARE(int(fx->server().receivedRequests().size()), before);
    }

    void refusalsShowTheirShortForm()
    {
        // Check-in opens ten minutes ahead: at 09:40 a booking at 11:00 is refused, in
        // the service's short words, with a buzz.
        const QString id = bookedAndApproved(QStringLiteral("BRIEFING_ROOM"), QStringLiteral("11:00"), QStringLiteral("12:00"));
        signInAs(QStringLiteral("ueli.user"));
        const ItemPtr item = myRoom(id, QStringLiteral("09:45"), QStringLiteral("12:00"), QStringLiteral("Briefing Room"));
        // Without the room's windows extending drops out of the menu, but checking in is still
        // offered.
        auto t = pulsoActions().acoesDoItem(item, std::nullopt);
        picker()->pick(QStringLiteral("presenca"));
        QVERIFY(!finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Not open now"));
        QVERIFY(haptics->calls.contains(QStringLiteral("heavyImpact")));

        // An id from a reply is one path segment, whatever it holds.
        t = pulsoActions().acoesDoItem(myRoom(QStringLiteral("a/b?c"), QStringLiteral("09:45"), QStringLiteral("12:00")),
                                std::nullopt);
        picker()->pick(QStringLiteral("presenca"));
        QVERIFY(!finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Not booked"));
        int encoded = 0;
        // Compares the raw target, where the slash is %2F and the question mark %3F. Sent bare,
        // the first would add a path segment and the second would start a query.
        for (const auto &r : fx->server().receivedRequests())
            encoded += r.method == "POST" && r.target == "/api/rooms/a%2Fb%3Fc/presenca";
        QCOMPARE(encoded, 1);
    }

    void rescheduleToAnotherDay()
    {
        const QString id = bookedAndApproved(QStringLiteral("THINKING_SPACE"), QStringLiteral("09:00"), QStringLiteral("10:00"));
        signInAs(QStringLiteral("ueli.user"));
        const auto room = dayRoom(QStringLiteral("THINKING_SPACE"));
        auto t = pulsoActions().acoesDoItem(myRoom(id, QStringLiteral("09:00"), QStringLiteral("10:00")), room);
        picker()->pick(QStringLiteral("remarcar"));
        SelectionScreen *days = picker();
        // One chip for each day on offer, thirty in all, counted from the watch's today.
        QCOMPARE(days->findChildren<ChipDoPulso *>().size(), 30);
        QCOMPARE(labelsOf(days).mid(0, 2), (QStringList{"Today", "Tomorrow"}));
        const QString tomorrow = testDay().addDays(1).toString(Qt::ISODate);
        // The value of a day is its ISO date, the same text the availability request carries in
        // its path.
        days->pick(tomorrow);
        SelectionScreen *startMinutes = picker();
        // On another day the current time doesn't matter: the list starts at 08:00, although the
        // clock says 09:40.
        QCOMPARE(labelsOf(startMinutes).first(), QStringLiteral("08:00"));
        // Starts are minutes since midnight: 840 is 14:00, and with the 60 minutes picked below
        // the booking ends at 15:00.
        startMinutes->pick(14 * 60);
        SelectionScreen *durations = picker();
        QCOMPARE(labelsOf(durations), (QStringList{"30 min", "1 h", "1 h 30", "2 h"}));
        durations->pick(60);
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Moved"));
        const QJsonObject moved = roomBooking(id);
        // Only the first ten characters are compared, the date, in case a time follows it.
        QCOMPARE(moved["date"].toString().left(10), tomorrow);
        QCOMPARE(moved["startTime"].toString(), QStringLiteral("14:00"));
        QCOMPARE(moved["endTime"].toString(), QStringLiteral("15:00"));
        // Picking the day fetches that day's availability, and exactly once.
        QCOMPARE(requestsTo("GET", QStringLiteral("/api/rooms/availability/") + tomorrow), 1);
    }

    // The booking was saved but its answer was lost: the watch finds it on the room's
    // day, confirms it under the same request id and says it is booked; one booking.
    void roomNowWhoseAnswerWasLost()
    {
        signInAs(QStringLiteral("ueli.user"));
        QList<SalaDoPulso> salas = SalaDoPulso::doPayload(
            runTask(ApiService::instance().getWatchRooms(testDay().toString(Qt::ISODate))));
        // The service stores the booking, then the connection closes with no reply, so the watch
        // can't tell from the request alone whether it is booked.
        fx->server().scriptNextReply("POST", QStringLiteral("/api/rooms"), standin::HttpResponse::droppedAfterHandling());
        QVERIFY(finish(pulsoActions().salaAgora(salas, as(9, 40))));
        QCOMPARE(toasts.takeLast(), salas.first().rotulo + QStringLiteral(" · 09:40"));
        QList<QByteArray> ids;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == u"/api/rooms")
                ids << r.header(ApiService::kRequestIdHeader);
        // A lower bound and not an exact count, because Qt may repeat a request by itself when a
        // connection breaks.
        QVERIFY(ids.size() >= 2);
        QVERIFY(!ids.first().isEmpty());
        // All the ids collapse into one value, which is how the service can recognise the later
        // requests as the same booking.
        QCOMPARE(QSet<QByteArray>(ids.cbegin(), ids.cend()).size(), 1);
        // Counted at the service: two would mean that the confirmation had booked the room a
        // second time.
        int booked = 0;
        for (const QJsonValue &v :
             reviewtest::listOf(reviewtest::call(*service, "GET", "/api/rooms?mine=true", {}, sessionOf("ueli.user"))))
            booked += v.toObject()["room"] == salas.first().sala && v.toObject()["startTime"] == "09:40";
        QCOMPARE(booked, 1);
    }

    // A quick action whose answer was lost (the service did it, the reply never came)
    // is pressed again: the retry carries the first press's request id, the service
    // answers with what it already did, and the watch says it is done.
    void aRetryAfterALostAnswerIsDoneOnce_data()
    {
        // `option` is picked in the first picker and `followUp` in the second; an invalid variant
        // means there is no second one. `action` ends the request's path, and `field` with `value`
        // is what the stored booking must show if the action ran once.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QVariant>("followUp");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("I'm here, timed out") << "presenca" << QVariant() << false << "presenca" << "You're in"
                                             << "status" << "APPROVED";
        // The first run moves the end from 10:00 to 10:15 and keeps 10:00 as the previous end. A
        // second run would start from 10:15 and store that instead.
        QTest::newRow("extend, timed out") << "esticar" << QVariant(15) << false << "reschedule" << "Extended"
                                           << "previousEndTime" << "10:00";
        QTest::newRow("extend, connection dropped") << "esticar" << QVariant(30) << true << "reschedule" << "Extended"
                                                    << "previousEndTime" << "10:00";
        // Freed at 09:40, the booking keeps 10:00 as its previous end; a second run would find
        // 09:40 there.
        QTest::newRow("free the room, timed out") << "liberar" << QVariant() << false << "reschedule" << "Room freed"
                                                  << "previousEndTime" << "10:00";
        QTest::newRow("cancel, timed out") << "cancelar" << QVariant(QStringLiteral("Other")) << false << "cancel"
                                           << "Cancelled" << "status" << "CANCELLED";
        QTest::newRow("cancel, connection dropped") << "cancelar" << QVariant(QStringLiteral("Other")) << true
                                                    << "cancel" << "Cancelled" << "status" << "CANCELLED";
    }
    void aRetryAfterALostAnswerIsDoneOnce()
    {
        QFETCH(QString, option);
        QFETCH(QVariant, followUp);
        QFETCH(bool, dropped);
        QFETCH(QString, action);
        QFETCH(QString, toast);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const QString id = bookedAndApproved(QStringLiteral("THINKING_SPACE"), QStringLiteral("09:00"), QStringLiteral("10:00"));
        signInAs(QStringLiteral("ueli.user"));
        const auto room = dayRoom(QStringLiteral("THINKING_SPACE"));
        QVERIFY(room);
        const ItemPtr item = myRoom(id, QStringLiteral("09:00"), QStringLiteral("10:00"));
        const QString path = QStringLiteral("/api/rooms/") + id + u'/' + action;
        // 400 ms for ordinary requests, far below the 3000 ms the answer is held back; the other
        // two limits keep their normal values.
        ApiService::instance().setTimeoutsForTesting(std::chrono::milliseconds(400), ApiService::kAttachmentTimeout,
                                                     ApiService::kAvatarTimeout);
        fx->server().scriptNextReply("POST", path, lostAnswer(dropped));
        // Both presses use the same item and the same picks, as a user trying again would. Each
        // makes a new actions object, so the id can only come from the shared memory.
        const auto press = [&] {
            auto t = pulsoActions().acoesDoItem(item, room);
            picker()->pick(option);
            if (followUp.isValid())
                picker()->pick(followUp);
            return finish(std::move(t));
        };
        // Qt itself may send the request again when the connection breaks: then the
        // first press is answered already.
        bool ok = press();
        if (!ok) {
            // A press that failed must have told the user so; its toast is then cleared, so the
            // check below sees the one from the retry.
            QVERIFY(!toasts.isEmpty());
            toasts.clear();
            ok = press();
        }
        QVERIFY(ok);
        QCOMPARE(toasts.takeLast(), toast);
        const QList<QByteArray> ids = requestIdsTo(path);
        // Holds on either road: two presses send one request each, and a single successful press
        // means that Qt sent the request again itself.
        QVERIFY2(ids.size() >= 2, qPrintable(QString::number(ids.size())));
        QVERIFY(!ids.first().isEmpty());
        QCOMPARE(QSet<QByteArray>(ids.cbegin(), ids.cend()).size(), 1);
        // Done once: a second run would have moved the end from the new one, or been
        // refused as a closed booking.
        QCOMPARE(roomBooking(id)[field].toString(), value);
    }

    // The id lives as long as its action: a success ends it, and so does another action
    // the user starts; the next press of the first action is a new request.
    void anotherActionOrASuccessTakesANewId()
    {
        const QString id = bookedAndApproved(QStringLiteral("THINKING_SPACE"), QStringLiteral("09:00"), QStringLiteral("10:00"));
        signInAs(QStringLiteral("ueli.user"));
        const auto room = dayRoom(QStringLiteral("THINKING_SPACE"));
        QVERIFY(room);
        const ItemPtr item = myRoom(id, QStringLiteral("09:00"), QStringLiteral("10:00"));
        const QString presence = QStringLiteral("/api/rooms/") + id + QStringLiteral("/presenca");
        ApiService::instance().setTimeoutsForTesting(std::chrono::milliseconds(400), ApiService::kAttachmentTimeout,
                                                     ApiService::kAvatarTimeout);
        // Like a user's press: opens the menu, picks the option, then the second value if one is
        // given, and reports whether the action succeeded.
        const auto press = [&](const QString &option, const QVariant &followUp = {}) {
            auto t = pulsoActions().acoesDoItem(item, room);
            picker()->pick(option);
            if (followUp.isValid())
                picker()->pick(followUp);
            return finish(std::move(t));
        };
        fx->server().scriptNextReply("POST", presence, lostAnswer(false));
        // The answer comes too late and the press fails, so its id stays in memory for the next
        // one.
        QVERIFY(!press(QStringLiteral("presenca")));
        QVERIFY(press(QStringLiteral("presenca")));
        // The press before it succeeded and ended the id, so this one has to bring a new one
        // although it is the same action.
        QVERIFY(press(QStringLiteral("presenca")));
        QList<QByteArray> ids = requestIdsTo(presence);
        // Exact here, unlike in the test before, as the positions below stand for the presses:
        // lost, retried, new.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids[1], ids[0]);
        QVERIFY(ids[2] != ids[0]);

        fx->server().scriptNextReply("POST", presence, lostAnswer(false));
        QVERIFY(!press(QStringLiteral("presenca")));
        // Starting another action gives up the check-in still pending; its own request goes to
        // another path and isn't in the list of ids.
        QVERIFY(press(QStringLiteral("esticar"), 15));
        QVERIFY(press(QStringLiteral("presenca")));
        ids = requestIdsTo(presence);
        QCOMPARE(ids.size(), 5);
        // Position 3 is the lost press and 4 the one after the extension: without the action in
        // between the two would be equal.
        QVERIFY(ids[4] != ids[3]);
        // Five requests with four different ids, as only the first two share one.
        QCOMPARE(QSet<QByteArray>(ids.cbegin(), ids.cend()).size(), 4);
    }

    void roomNow()
    {
        signInAs(QStringLiteral("ueli.user"));
        // Parsed from the service's own reply, so the room the action takes is one the service
        // really offers.
        QList<SalaDoPulso> salas = SalaDoPulso::doPayload(
            runTask(ApiService::instance().getWatchRooms(testDay().toString(Qt::ISODate))));
        QCOMPARE(salas.size(), 4);
        QVERIFY(finish(pulsoActions().salaAgora(salas, as(9, 40))));
        const QString expected = salas.first().rotulo + QStringLiteral(" · 09:40");
        QCOMPARE(toasts.takeLast(), expected);
        bool found = false;
        const QJsonArray mine = reviewtest::listOf(reviewtest::call(*service, "GET", "/api/rooms?mine=true", {}, sessionOf("ueli.user")));
        for (const QJsonValue &v : mine) {
            const QJsonObject rb = v.toObject();
            if (rb["room"] == salas.first().sala && rb["startTime"] == "09:40") {
                found = true;
                // A quick booking lasts half an hour from the minute of the press: 09:40 to 10:10,
                // not rounded to the grid.
                QCOMPARE(rb["endTime"].toString(), QStringLiteral("10:10"));
                QCOMPARE(rb["source"].toString(), QStringLiteral("watch"));
                QCOMPARE(rb["purpose"].toString(), QStringLiteral("Meeting"));
            }
        }
        QVERIFY(found);

        // Guards before any request.
        const int posts = requestsTo("POST", QStringLiteral("/api/rooms"));
        // 20:01 is one minute past the last possible start, though the rooms themselves are not
        // taken.
        QVERIFY(!finish(pulsoActions().salaAgora(salas, as(20, 1))));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Closed now"));
        QList<SalaDoPulso> busy = salas;
        for (auto &s : busy)
            s.ocupadas = pulsoWindows({"08:00-21:00"});
        // The same minute as before, but with each room taken until 21:00 the answer changes: a
        // full day is reported ahead of the closed hour.
        QVERIFY(!finish(pulsoActions().salaAgora(busy, as(20, 1))));
        QCOMPARE(toasts.takeLast(), QStringLiteral("No slot left today"));
        QList<SalaDoPulso> logo = {salas.first()};
        // At 20:00 starting is still allowed, but only five minutes remain before the next
        // booking, too few for the half hour.
        logo.first().ocupadas = pulsoWindows({"20:05-21:00"});
        QVERIFY(!finish(pulsoActions().salaAgora(logo, as(20, 0))));
        QCOMPARE(toasts.takeLast(), QStringLiteral("No slot left today"));
        // The three refusals above are decided on the watch, so the number of booking requests
        // hasn't moved.
        QCOMPARE(requestsTo("POST", QStringLiteral("/api/rooms")), posts);
    }

    void bookARoomStepByStep()
    {
        signInAs(QStringLiteral("ueli.user"));
        const auto room = dayRoom(QStringLiteral("CONFERENCE_ROOM"));
        QVERIFY(room);
        // Starts the action; it runs on while picker() waits, so each screen below exists only
        // after the pick before it.
        auto t = pulsoActions().reservar(*room);
        SelectionScreen *days = picker();
        QCOMPARE(days->accessibleName(), QStringLiteral("Conference Room"));
        days->pick(testDay().toString(Qt::ISODate));
        // The day picked is the clock's own day, so the first half-hour start after 09:40 is
        // expected.
        SelectionScreen *startMinutes = picker();
        // Today: starts from now on, the window's own grid.
        QCOMPARE(labelsOf(startMinutes).first(), QStringLiteral("10:00"));
        // Minute 660 is 11:00; with the 90 minutes below the booking ends at 12:30.
        startMinutes->pick(11 * 60);
        SelectionScreen *durations = picker();
        durations->pick(90);
        SelectionScreen *purposes = picker();
        QCOMPARE(purposes->accessibleName(), QStringLiteral("Booking purpose"));
        QCOMPARE(labelsOf(purposes), (QStringList{"Meeting", "Client visit", "Focus time", "Call"}));
        purposes->pick(QStringLiteral("Client visit"));
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Booked"));
        const QJsonArray mine = reviewtest::listOf(reviewtest::call(*service, "GET", "/api/rooms?mine=true", {}, sessionOf("ueli.user")));
        bool found = false;
        // The watch has no step for the number of people, so the booking is expected to carry one
        // attendee.
        for (const QJsonValue &v : mine)
            found = found || (v["room"] == "CONFERENCE_ROOM" && v["startTime"] == "11:00" && v["endTime"] == "12:30"
                              && v["purpose"] == "Client visit" && v["attendees"] == 1);
        QVERIFY(found);
    }

    void approveFromTheQueue()
    {
        // Made directly and left without approval, unlike in bookedAndApproved(), so that it waits
        // in the queue.
        const QJsonObject rb = reviewtest::object(reviewtest::call(
            *service, "POST", "/api/rooms",
            {{"room", "AGILE_SPACE"}, {"date", testDay().toString(Qt::ISODate)}, {"startTime", "15:00"},
             {"endTime", "16:00"}, {"purpose", "Review"}, {"attendees", 2}},
            sessionOf("ueli.user")));
        signInAs(QStringLiteral("marco.manager"));
        auto t = pulsoActions().aprovar();
        SelectionScreen *p = picker();
        QCOMPARE(p->accessibleName(), QStringLiteral("Approvals"));
        // Asks only that the name is among the entries, as the queue may hold other bookings too.
        QVERIFY(labelsOf(p).contains(QStringLiteral("Ueli User")));
        p->pick(rb["id"].toString());
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Approved"));
        QCOMPARE(roomBooking(rb["id"].toString())["status"].toString(), QStringLiteral("APPROVED"));

        // Someone who may not review gets an empty queue.
        signInAs(QStringLiteral("ueli.user"));
        // No picker is taken here: with an empty queue the action ends by itself with false and a
        // toast.
        QVERIFY(!finish(pulsoActions().aprovar()));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Nothing to approve"));
    }

    void queueElementsReadAsTheyCome()
    {
        signInAs(QStringLiteral("marco.manager"));
        // A scripted reply with three uneven entries: a number as id and no name, a text id with a
        // name, and a bare 3 that is no object at all.
        fx->server().scriptNextReply(
            "GET", QStringLiteral("/api/watch/fila"),
            standin::HttpResponse::json(200, QJsonObject{{"queue", QJsonArray{QJsonObject{{"id", 17}, {"room", "CONFERENCE_ROOM"}, {"startTime", "10:00"}},
                                                                               QJsonObject{{"id", "x"}, {"bookedBy", QJsonObject{{"name", "Zoe"}}}},
                                                                               3}}}));
        auto t = pulsoActions().aprovar();
        SelectionScreen *p = picker();
        // The first entry has nobody's name and falls back to its room, the second shows the name,
        // and the third gives no chip.
        QCOMPARE(labelsOf(p), (QStringList{"Conference Room", "Zoe"}));
        // The count is that of the reply's entries, so it says 3 although two can be picked.
        QCOMPARE(p->findChild<PulsoLabel *>(QStringLiteral("watchPickerContext"))->text(),
                 QStringLiteral("3 · Pending"));
        // The numeric id is picked as text, and the request below shows it arriving in the path as
        // 17.
        p->pick(QStringLiteral("17"));
        // The approval fails because this id comes from the scripted reply and not from the
        // service; what matters is that it was sent, once.
        QVERIFY(!finish(std::move(t)));
        QCOMPARE(requestsTo("POST", QStringLiteral("/api/rooms/17/approve")), 1);
    }

    void signAndSwitchRole()
    {
        signInAs(QStringLiteral("mira.multi"));
        // An area to sign off, not a room booking: the id and the area together make up the path
        // of the request checked below.
        auto *i = new ItemDoPulso;
        i->id = QStringLiteral("b-area-1");
        i->area = QStringLiteral("TECH_DESIGN");
        i->titulo = QStringLiteral("Area review");
        i->dia = testDay().toString(Qt::ISODate);
        i->inicio = QStringLiteral("14:00");
        i->meu = true;
        auto t = pulsoActions().assinar({ItemPtr(i)});
        SelectionScreen *p = picker();
        QCOMPARE(p->accessibleName(), QStringLiteral("Sign"));
        QCOMPARE(labelsOf(p), QStringList{"Area review"});
        // The value is the position in the list that was passed in, not the item's id.
        p->pick(0);
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Signed"));
        QCOMPARE(requestsTo("PUT", QStringLiteral("/api/areas/b-area-1/TECH_DESIGN")), 1);
        // An empty list ends at once with a toast, without opening a picker.
        QVERIFY(!finish(pulsoActions().assinar({})));
        QCOMPARE(toasts.takeLast(), QStringLiteral("Nothing to approve"));

        // The role: the active one marked; choosing it again sends nothing.
        const QStringList roles{"MANAGER", "SUPPORT", "USER"};
        t = pulsoActions().trocarPapel(QStringLiteral("MANAGER"), roles);
        p = picker();
        QCOMPARE(labelsOf(p), (QStringList{"Manager", "Support", "User"}));
        QVERIFY(p->findChildren<ChipDoPulso *>().first()->fieldValues().marcado);
        p->pick(QStringLiteral("MANAGER"));
        // Choosing the role one already has counts as not done: the task gives false and, as the
        // next check shows, no switch is requested.
        QVERIFY(!finish(std::move(t)));
        QCOMPARE(requestsTo("POST", QStringLiteral("/api/auth/switch-role")), 0);
        t = pulsoActions().trocarPapel(QStringLiteral("MANAGER"), roles);
        picker()->pick(QStringLiteral("USER"));
        QVERIFY(finish(std::move(t)));
        QCOMPARE(toasts.takeLast(), QStringLiteral("User"));
        // Asks with the watch's own session, so this proves that the session itself changed and
        // not just the toast.
        QCOMPARE(runTask(ApiService::instance().get(QStringLiteral("/api/auth/me")))["user"].toObject()["role"].toString(),
                 QStringLiteral("USER"));
        // A single role offers nothing.
        QVERIFY(!finish(pulsoActions().trocarPapel(QStringLiteral("USER"), {QStringLiteral("USER")})));
    }

    // The watch inside the desktop shares its session: a role chosen on the watch goes to
    // the session's owner it was given, whatever widgets hold the watch (here none).
    void roleSwitchReachesTheDesktop()
    {
        AuthProvider auth;
        // The provider loads at start-up; waiting for that keeps it from mixing with the login
        // that follows.
        QTRY_VERIFY(!auth.isLoading());
        // A real login and not signInAs(), because the provider has to hold the user whose role is
        // to change.
        runTask(auth.login(QStringLiteral("mira.multi"), reviewtest::passwordOf(*service, QStringLiteral("mira.multi"))));
        QVERIFY(auth.isSignedIn());
        // Makes sure that there is something to switch, or the comparison at the end would prove
        // nothing.
        QVERIFY(auth.currentUser()->role() != UserRole::USER);
        // A widget of its own and not `display`; picker() and finish() search only there, so this
        // test finds its screen and runs its task by hand.
        QWidget watch;
        watch.setProperty("watchDisplay", true);
        watch.resize(328, 328);
        watch.show();
        // Attached after the login, so the login's own signals are already past.
        QSignalSpy changed(&auth, &AuthProvider::changed);
        AcoesDoPulso a(&watch, [this] { return now; }, &auth);
        auto t = a.trocarPapel(QStringLiteral("MANAGER"), {QStringLiteral("MANAGER"), QStringLiteral("USER")});
        SelectionScreen *p = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (p = watch.findChild<SelectionScreen *>()) != nullptr; }, 5000));
        p->pick(QStringLiteral("USER"));
        std::optional<bool> done;
        auto wrapper = [&](QCoro::Task<bool> task) -> QCoro::Task<void> { done = co_await std::move(task); };
        AppStart::runDetached(wrapper(std::move(t)));
        QTRY_VERIFY(done.has_value());
        QVERIFY(*done);
        QCOMPARE(auth.currentUser()->role(), UserRole::USER);
        QVERIFY(changed.size() >= 1);
    }

    void theAppsMenuRunsAnActionAndReloads_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ta") << "ta";
    }
    void theAppsMenuRunsAnActionAndReloads()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        signInAs(QStringLiteral("ueli.user"));
        WatchApp::Ambient ambient;
        // The app reads the same clock as the service, which decides whether a room can be booked
        // now.
        ambient.agora = [this] { return now; };
        // Ten minutes between ticks, so no regular refresh falls into the test and the later
        // agenda request must come from the action.
        ambient.tickMs = 600000;
        ambient.intro = false;
        WatchApp app(ambient);
        app.resize(328, 328);
        app.show();
        QSignalSpy loads(&app, &WatchApp::finishedLoading);
        // Waits until the first round of loading is through; an agenda request still on its way
        // would otherwise look like the reload.
        QTRY_VERIFY(loads.size() >= 5);
        const int agendas = requestsTo("GET", QStringLiteral("/api/watch/agenda"));
        AppStart::runDetached(app.openMenu());
        QTRY_VERIFY(app.findChild<SelectionScreen *>());
        auto *menu = app.findChild<SelectionScreen *>();
        // Compared through the translation, so the same check serves both languages.
        QCOMPARE(labelsOf(menu).first(), L10n::tr("Room now"));
        // Pictures of the menu and the toast are saved only if this variable names a folder;
        // otherwise nothing is written.
        const QString dir = qEnvironmentVariable("ORVELA_SHOT_DIR");
        if (!dir.isEmpty())
            app.grab().save(dir + QStringLiteral("/menu-") + language + QStringLiteral(".png"));
        menu->pick(QStringLiteral("ja"));
        // The booking succeeds, its toast shows on the watch, then everything reloads.
        QTRY_VERIFY(app.findChild<QWidget *>(QStringLiteral("watchToast")));
        if (!dir.isEmpty())
            app.grab().save(dir + QStringLiteral("/toast-") + language + QStringLiteral(".png"));
        QTRY_VERIFY(requestsTo("GET", QStringLiteral("/api/watch/agenda")) > agendas);
        // One press gives one booking request, even though the whole watch reloads afterwards.
        QCOMPARE(requestsTo("POST", QStringLiteral("/api/rooms")), 1);
        // The language is set just once for all tests, in initTestCase(), so it has to be put back
        // here.
        L10n::setLanguage(QStringLiteral("en"));
    }
};

// The tests show real widgets, so they need the full application object and not the one without a
// GUI.
QTEST_MAIN(TestWatchActions)
#include "tst_watch_actions.moc"

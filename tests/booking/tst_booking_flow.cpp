/*
 * Drives the booking panels as a user would and checks what they send, store and show. Tests start
 * signed in on a new book screen; helpers find the step on top of the open panel, fill it and
 * press its footer, and the tests then read the server's request log, the stored draft, the toasts
 * and the recorded navigation. Clocks, the sample draw, the user source and the kind of the next
 * run are process-wide, so init() and cleanup() set them back. Steps are replaced as a run moves
 * on, so look them up again after each press.
 */
#include "app_start.h"
#include "l10n/l10n.h"
#include "screens/rooms/rooms_screen.h"
#include "sign_in/sign_in_test_support.h"
#include "support/test_support.h"
#include "utils/venue_clock.h"

#include "screens/booking/book_screen.h"
#include "screens/booking/booking_entry_panel.h"
#include "screens/booking/engagement_type_drawer.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/booking/attendees_drawer.h"
#include "screens/booking/base_info_drawer.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/booking/questionnaire_drawer.h"
#include "services/booking/booking_flow_rules.h"
#include "services/booking/fit_rules.h"
#include "services/booking/step_rules.h"
#include "services/booking/draft_store.h"
#include "services/booking/ui/booking_flow_service.h"
#include "services/navigation_service.h"
#include "widgets/booking/flow_dialogs.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/flow_primary_button.h"
#include "widgets/booking/flow_step_dots.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/palette_colors.h"
#include "providers/theme_provider.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QClipboard>
#include <QJsonArray>
#include <QScrollArea>
#include <QJsonDocument>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

using testsupport::runTask;

namespace {

// Format codes exactly as they appear in requests, drafts and card codes, so they are compared as
// plain text.
const QString kVisit = QStringLiteral("ORVELA_VISIT");
const QString kExchange = QStringLiteral("INNOVATION_EXCHANGE");
const QString kHack = QStringLiteral("HACKATHON");

// A body that is no JSON object gives an empty object, so the comparisons on its fields fail
// instead of crashing.
QJsonObject bodyOf(const standin::HttpRequest &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each of its data rows, also
// after a failed check, so no test has to undo the shared state itself. What a test changes beyond
// that, such as theme, language or window size, it restores with a scope guard.
class TestBookingFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;
    // Handed to NavigationService together with `nav`; new for each test and gone before the
    // window is.
    std::unique_ptr<QObject> navOwner;
    // Lives as long as the test object, so init() has to empty the visits of the test before.
    RecordingNavigator nav;
    // The window owns the page; the QPointer turns null when the window deletes it.
    QPointer<BookScreen> page;

    // Lets queued work finish without waiting for time to pass. processEvents() leaves
    // deleteLater() objects alone here, so their deletion is sent explicitly, and four rounds
    // cover handlers that post further events. It does not wait for a reply from the server: use
    // the QTRY macros for that.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Needs a signed-in user. After a sign-out there is no current user, so a test that signs out
    // must fetch its key beforehand.
    QString userId() const { return w->auth->currentUser()->id(); }
    // The key holds the user's id, so a user has one draft slot, shared by engagement and event
    // runs.
    QString draftKey() const { return QStringLiteral("fluxo:") + userId(); }
    // Reads the settings entry itself and not through DraftStore, so it sees what was really
    // written and applies no expiry. No entry gives nullopt; the run's own data sits under "dados"
    // within the stored object.
    std::optional<QJsonObject> draft() const
    {
        const auto text = w->settings->getString(DraftStore::keyName(draftKey()));
        if (!text)
            return std::nullopt;
        return QJsonDocument::fromJson(text->toUtf8()).object().value("dados").toObject();
    }

    // The step on top of the newest open panel.
    template<typename T>
    T *step()
    {
        // Gives null when no panel is open, when its host is not mounted, or when the step on show
        // has another type. Tests therefore use it both to fetch a step and to ask which one is
        // open.
        FlowStepHost *top = FlowStepHost::top();
        if (!top || !top->mounted() || !top->currentContent())
            return nullptr;
        // Searches the current content alone, so a step elsewhere in the window is not mistaken
        // for the open one.
        return top->currentContent()->findChild<T *>();
    }
    // Takes the label from its accessible name and accepts null: a missing step gives an empty
    // text, which fails the caller's comparison without a crash.
    QString labelOf(QWidget *stepWidget)
    {
        auto *l = stepWidget ? stepWidget->findChild<QLabel *>("flowStepLabel") : nullptr;
        return l ? l->accessibleName() : QString();
    }
    // Gives the progress as text, such as "2 / 5", and an empty text when the step or its dots are
    // missing.
    QString dotsOf(QWidget *stepWidget)
    {
        auto *d = stepWidget ? stepWidget->findChild<FlowStepDots *>() : nullptr;
        return d ? d->progressText() : QString();
    }
    // Picks from the server's log in order of arrival. The path is matched by its beginning, so
    // "/api/bookings" also finds "/api/bookings/b-review"; the method keeps creations (POST) and
    // edits (PATCH) apart.
    QList<standin::HttpRequest> requests(const QByteArray &method, const QString &prefix)
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : w->fx->server().receivedRequests())
            if (r.method == method && r.path().startsWith(prefix))
                out << r;
        return out;
    }
    // Puts the kind in front of the message, as in "error: Missing required booking information",
    // so a test can tell a right text of the wrong kind. Kinds besides success and error read
    // "other".
    QStringList toasts()
    {
        QStringList out;
        for (ToastCard *t : w->window->findChildren<ToastCard *>())
            out << QStringLiteral("%1: %2").arg(t->type() == ToastType::success ? "success"
                                                 : t->type() == ToastType::error ? "error"
                                                                                 : "other",
                                                 t->message());
        return out;
    }
    // A spinner that is already closing counts as gone, even while it can still be seen.
    int openSpinners()
    {
        int n = 0;
        for (auto *s : w->window->findChildren<BlockingSpinner *>())
            n += s->isVisible() && !s->isClosing();
        return n;
    }
    // Answers the fit step against the stand-in (all fours: a "RACE") and continues.
    void completeFit()
    {
        auto *fit = step<FitAssessmentDrawer>();
        QVERIFY(fit);
        // Both values return later: the base information is seeded from them, and the first sample
        // set sends this vertical in the booking.
        fit->company()->setText(QStringLiteral("Acme Robotics"));
        fit->findChild<QPushButton *>("fitVerticalChip_MANUFACTURING")->click();
        for (const FitQuestion &q : FitRules::questionList()) {
            // The step moves on by itself after an answer, so the next one has to wait until that
            // move is over.
            fit->_responder(q.keyText(), 4);
            QTRY_VERIFY(!fit->advancing());
        }
        // The result panel, and the continue button in it, can appear later than the last answer,
        // so both pointers are waited for before the click.
        QTRY_VERIFY(fit->fitPanel() && fit->fitPanel()->onContinue());
        settle();
        fit->fitPanel()->onContinue()->click();
        QTRY_VERIFY(step<EngagementTypeDrawer>());
        settle();
    }
    // The steps' own sample-data fills make each form valid.
    void fill(BaseInfoDrawer *base)
    {
        QVERIFY(base);
        base->_fillMockData();
        settle();
    }
    void fill(AttendeesDrawer *who)
    {
        QVERIFY(who);
        who->_fillMockData();
    }
    void fill(QuestionnaireDrawer *q)
    {
        QVERIFY(q);
        // The questions load on their own time; a failed load is told apart from a slow one by
        // checking the error after loading has ended.
        QTRY_VERIFY(!q->loading());
        QVERIFY(!q->error());
        q->_fillMockData();
    }
    // Checks that the button is enabled first, because click() on a disabled button does nothing
    // and the run would fail later, at a step that never opened. After this call the step that
    // held the footer may be gone.
    void press(FlowFooter *footer)
    {
        QVERIFY(footer);
        QVERIFY(footer->button()->isEnabled());
        footer->button()->click();
        settle();
    }

    // Walks a new run from its first step to its submission; returns the labels seen.
    QStringList walk(bool event, const QString &format)
    {
        // Events start at the base information; engagements go through the fit and format steps
        // first. The labels are compared by callers that care about the numbering.
        QStringList labels;
        if (event) {
            showEventCalendarPanel(page);
        } else {
            showEngagementCalendarPanel(page);
            settle();
            auto *fit = step<FitAssessmentDrawer>();
            // QVERIFY cannot be used in a function that returns a value, so a missing step is
            // reported as a text that no expected label list contains.
            if (!fit)
                return {"no fit step"};
            // Read before the step is completed, because completing it replaces it.
            labels << labelOf(fit);
            completeFit();
            auto *formatStep = step<EngagementTypeDrawer>();
            if (!formatStep)
                return {"no format step"};
            labels << labelOf(formatStep);
            formatStep->select(format);
            press(formatStep->footer());
        }
        settle();
        auto *base = step<BaseInfoDrawer>();
        if (!base)
            return {"no base step"};
        labels << labelOf(base);
        fill(base);
        press(base->footer());
        auto *who = step<AttendeesDrawer>();
        if (!who)
            return {"no attendees step"};
        labels << labelOf(who);
        fill(who);
        press(who->footer());
        // Optional by design: events and visits are submitted from the attendees step, so no
        // questionnaire is on top and the list ends at two or four labels. An exchange or a
        // hackathon adds a fifth.
        if (auto *q = step<QuestionnaireDrawer>()) {
            labels << labelOf(q);
            fill(q);
            press(q->footer());
        }
        return labels;
    }

    // Texts of `root` that are drawn in another colour than the one they were given.
    // `root` is drawn once; within each shown label the ground is its most frequent
    // colour and the ink the most frequent of the pixels farthest from it, compared with
    // the label's palette. Counts the labels it could read in `checked`.
    static QStringList offColourTexts(QWidget *root, int *checked)
    {
        QStringList off;
        // RGB32 has no transparency, so pixels can be compared by their three colour channels.
        const QImage shot = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // On a high-density screen the picture has more pixels than the widget has units: 800
        // pixels for a width of 400 give a scale of 2. The max() keeps a width of zero from
        // dividing by zero.
        const qreal scale = shot.width() / qreal(std::max(1, root->width()));
        // The largest difference in one channel, so (10, 20, 30) and (15, 50, 30) are 30 apart.
        const auto distance = [](QRgb a, QRgb b) {
            return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))});
        };
        // Needs at least one entry; the empty-area check below sees to that for the ground, and
        // the ink map holds at least the farthest colour. On a tie the colour met first stays.
        const auto mostFrequent = [](const QHash<QRgb, int> &counts) {
            QRgb best = counts.constBegin().key();
            for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
                if (it.value() > counts.value(best))
                    best = it.key();
            return best;
        };
        for (QLabel *l : root->findChildren<QLabel *>()) {
            // Labels without text, hidden ones and those squeezed to less than two units have
            // nothing to read.
            if (l->text().trimmed().isEmpty() || !l->isVisibleTo(root) || l->width() < 2)
                continue;
            // Converts the label's place from widget units to pixels: at a scale of 2, a label at
            // (10, 5) sized 100 x 20 covers 200 x 40 pixels from (20, 10). Cutting it to the
            // picture keeps pixel() within its bounds.
            const QRect area = QRect(QPointF(l->mapTo(root, QPoint()) * scale).toPoint(), l->size() * scale)
                                   .intersected(shot.rect());
            if (area.isEmpty())
                continue;
            QHash<QRgb, int> all;
            // The mask drops the unused top byte, leaving 0xRRGGBB as the key.
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    ++all[shot.pixel(x, y) & 0xFFFFFF];
            const QRgb ground = mostFrequent(all);
            int far = 0;
            for (auto it = all.constBegin(); it != all.constEnd(); ++it)
                far = std::max(far, distance(it.key(), ground));
            // With no pixel at least 24 away from the ground there is no ink to judge. The label
            // is passed over and does not count as checked.
            if (far < 24)
                continue;
            // Smooth letter edges blend ink into ground, so they lie closer to the ground. With
            // the farthest pixel at 200, only those at 190 or more are taken as ink.
            QHash<QRgb, int> inks;
            for (auto it = all.constBegin(); it != all.constEnd(); ++it)
                if (distance(it.key(), ground) >= far - 10)
                    inks[it.key()] += it.value();
            const QColor drawn = QColor::fromRgb(mostFrequent(inks));
            const QColor meant = l->palette().color(QPalette::WindowText);
            // Counted whether the colour matches or not, so a caller can demand a minimum and not
            // mistake "nothing read" for "nothing wrong".
            ++*checked;
            // Up to 16 steps per channel are accepted, since thin strokes may not reach the full
            // text colour.
            if (distance(drawn.rgb(), meant.rgb()) > 16)
                off << QStringLiteral("%1 \"%2\": drawn %3, meant %4")
                           .arg(l->objectName(), l->text().left(20), drawn.name(), meant.name());
        }
        return off;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With motion scaled to zero, states that are otherwise animated are reached at once; the
        // entry page test reads a card's full lift straight after hovering it.
        Motion::setScale(0);
        // Fixes the draw behind the quick fills to the first sample set. endToEnd() swaps in its
        // own draw, and cleanup() puts this one back.
        StepRules::setDraw([](int) { return 0; });
        // Toasts stay until the test ends, so they can be read.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }
    void init()
    {
        // Demo bookings sit a number of days from today, and the quick fills pick their
        // days the same way: on the real clock some weekdays put both on one day. The
        // app and the stand-in share one fixed moment instead.
        const QDateTime moment = testsupport::weekdayAhead();
        // Captures the moment by value, so the clock stays valid after init() returns.
        VenueClock::setClock([moment] { return moment; });
        w = std::make_unique<SignInWorld>([moment] { return moment; });
        // The login runs to its end before the page is made, so the page and the draft key find a
        // signed-in user.
        runTask(w->auth->login(QStringLiteral("ueli.user"), w->passwordOf(QStringLiteral("ueli.user"))));
        QVERIFY(w->auth->currentUser());
        AuthProvider *auth = w->auth.get();
        // Holds a plain pointer to the auth provider, so cleanup() must clear this source before
        // it destroys that provider.
        BookingFlowService::setUserSource([auth](QWidget *) { return auth->currentUser(); });
        navOwner = std::make_unique<QObject>();
        nav.visited.clear();
        // Navigation goes to the recorder, so a test can read where a run ended.
        NavigationService::instance().attach(navOwner.get(), &nav);
        page = new BookScreen(w->window.get());
        page->resize(w->window->size());
        // Visibility checks such as the one in openSpinners() need a window that is really shown.
        w->window->show();
        settle();
    }
    void cleanup()
    {
        // Close whatever the test left open before the window goes.
        while (FlowStepHost *top = FlowStepHost::top()) {
            // The host is retired whether or not it still has a panel, so that the loop gets on to
            // the next one.
            if (top->panel())
                top->panel()->closeWith();
            top->retire();
        }
        settle();
        navOwner.reset();
        // From here on the process-wide settings go back to their starting state. They outlive the
        // test: the entry page test, for one, leaves the next run's kind set to event.
        BookingFlowService::setUserSource({});
        BookingFlowService::tipoDoProximoFluxo = TipoAgendamento::engagement;
        BookingFlowService::formatoEscolhido.reset();
        DraftStore::setClock({});
        VenueClock::setClock({});
        StepRules::setDraw([](int) { return 0; });
        // Runs and requests still out end against the stand-in before it goes.
        w->window.reset();
        // Waits with the server still in place, so a run that outlived its window gets its reply
        // before the next test builds a new server.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        w.reset();
    }

    // ---- whole runs against the stand-in

    void endToEnd_data()
    {
        // One row is one complete run. The format column is also set for the event row, because an
        // event's booking carries a visit as its engagement type.
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("sample"); // which of the three quick-fill sample sets
        const QStringList five{"Step 1 of 5", "Step 2 of 5", "Step 3 of 5", "Step 4 of 5", "Step 5 of 5"};
        // An event has no fit, format or questionnaire step, which leaves two.
        QTest::newRow("event") << true << kVisit << QStringList{"Step 1 of 2", "Step 2 of 2"} << 0;
        // The total is 5 as long as the format is open. Choosing a visit drops the questionnaire,
        // so from the base information on the count reads "Step 3 of 4".
        QTest::newRow("visit") << false << kVisit
                               << QStringList{"Step 1 of 5", "Step 2 of 5", "Step 3 of 4", "Step 4 of 4"} << 0;
        QTest::newRow("exchange") << false << kExchange << five << 0;
        QTest::newRow("hackathon") << false << kHack << five << 0;
        // The second set answers with an option that holds ", " itself.
        QTest::newRow("exchange, sample set 2") << false << kExchange << five << 1;
        QTest::newRow("exchange, sample set 3") << false << kExchange << five << 2;
        QTest::newRow("hackathon, sample set 2") << false << kHack << five << 1;
        QTest::newRow("hackathon, sample set 3") << false << kHack << five << 2;
    }
    void endToEnd()
    {
        QFETCH(bool, event);
        QFETCH(QString, format);
        QFETCH(int, sample);
        // `n` is the number of choices offered. Cutting at n - 1 keeps the index in range: sample
        // 2 with a single choice gives 0.
        StepRules::setDraw([sample](int n) { return std::min(sample, n - 1); });
        // Compares the labels seen with the row's "labels" column, which is why that column is not
        // fetched above.
        QTEST(walk(event, format), "labels");

        // Exactly what the run builds goes out, and the stand-in takes it.
        QTRY_COMPARE(requests("POST", "/api/bookings").size(), 1);
        const QJsonObject sent = bodyOf(requests("POST", "/api/bookings").first());
        QCOMPARE(sent["kind"].toString(), event ? QStringLiteral("EVENT") : QStringLiteral("ENGAGEMENT"));
        QCOMPARE(sent["engagementType"].toString(), format);
        // An engagement visit takes two hours, everything else eight. The event test is needed
        // because the event row has the visit format as well.
        QCOMPARE(sent["duration"].toString(), !event && format == kVisit ? QStringLiteral("TWO_HOURS") : QStringLiteral("EIGHT_HOURS"));
        // Exchange and hackathon are the formats with a questionnaire, and the same two ask for an
        // alignment call.
        const bool questionnaire = !event && format != kVisit;
        QCOMPARE(sent["requiresAlignmentCall"].toBool(), questionnaire);
        QCOMPARE(sent.contains("questionnaireAnswers"), questionnaire);
        // An event has no fit step, so there is no assessment to refer to.
        QCOMPARE(sent.contains("fitAssessmentId"), !event);
        QCOMPARE(sent["expectedAttendees"].toInt(), 3);
        QCOMPARE(sent["attendees"].toArray().size(), 3);
        // One organization name goes out under three keys, which must agree.
        QCOMPARE(sent["companyName"], sent["organizationName"]);
        QCOMPARE(sent["accountName"], sent["organizationName"]);
        QCOMPARE(sent.contains("eventName"), event);
        if (sample == 0) // the other sample sets choose their own vertical
            QCOMPARE(sent["vertical"].toString(), event ? QStringLiteral("OTHERS") : QStringLiteral("MANUFACTURING"));
        // Rebuilds the run's data from the request and sends it through the same builder. The
        // result must equal the request key by key, so a value that was added, lost or altered on
        // the way shows up.
        FlowData expected;
        expected.engagementType = format;
        // An empty object has to be set first, because the loop below inserts through the
        // optional.
        expected.baseInfo = QJsonObject();
        // These are the base information fields that are copied back. A further field that the
        // builder passes on has to be added here too, or the comparison of the whole request
        // fails.
        for (const QString &k : {"requesterName", "employeeId", "vertical", "organizationName", "organizationType",
                                 "organizationTypeOther", "organizationDescription", "objectiveInterest",
                                 "targetAudience", "techDomains", "areaBrief", "eventName", "date", "eventDates",
                                 "startTime", "endTime"})
            if (sent.contains(k))
                expected.baseInfo->insert(k, sent[k]);
        // The request carries just the assessment's id, which is all that can be put back here.
        if (!event)
            expected.fit = QJsonObject{{"id", sent["fitAssessmentId"]}};
        if (questionnaire) {
            QMap<QString, QString> answers;
            const QJsonObject a = sent["questionnaireAnswers"].toObject();
            for (auto it = a.begin(); it != a.end(); ++it)
                answers.insert(it.key(), it.value().toString());
            expected.answers = answers;
        }
        QList<QJsonObject> people;
        for (const QJsonValue &v : sent["attendees"].toArray())
            people << v.toObject();
        expected.attendees = people;
        QCOMPARE(sent, FlowRules::buildBookingData(event ? TipoAgendamento::event : TipoAgendamento::engagement, expected));
        if (questionnaire) {
            // Every option the sample picked goes out joined as the user picked it.
            const QJsonObject picked = StepRules::answersSample(format, sample);
            const QJsonObject answered = sent["questionnaireAnswers"].toObject();
            for (auto it = picked.begin(); it != picked.end(); ++it)
                if (it.value().isArray()) {
                    // An answer with several options is an array in the sample and one text in the
                    // request: ["A", "B"] goes out as "A, B". Answers that are plain text are
                    // skipped.
                    QStringList options;
                    for (const QJsonValue &o : it.value().toArray())
                        options << o.toString();
                    QCOMPARE(answered[it.key()].toString(), options.join(", "));
                }
        }

        // The celebration, then my bookings with the new booking selected.
        QTRY_VERIFY(!nav.visited.isEmpty());
        // Asks the service for its list to learn the id it gave the new booking, which comes
        // first; the run must have navigated to that same id.
        const QJsonObject listed = runTask(ApiService::instance().getBookings());
        const QString id = listed["bookings"].toArray().first()["id"].toString();
        QCOMPARE(listed["bookings"].toArray().first()["companyName"], sent["organizationName"]);
        QCOMPARE(nav.visited.last(), QStringLiteral("/app/my-bookings?bookingId=") + id);
        // A finished run leaves no spinner, no draft and no error toast behind.
        QCOMPARE(openSpinners(), 0);
        QVERIFY(!draft());
        QVERIFY(!toasts().join('\n').contains("error"));

        // A run started afterwards offers no resume.
        showEngagementCalendarPanel(page);
        // Had the draft survived, the resume dialog would open here instead of the fit step.
        settle();
        QVERIFY(!w->window->findChild<ResumeDraftDialog *>());
        QVERIFY(step<FitAssessmentDrawer>());
    }

    void formatStepRecommendsWithoutChoosing()
    {
        showEngagementCalendarPanel(page);
        settle();
        completeFit();
        auto *f = step<EngagementTypeDrawer>();
        QVERIFY(f);
        // Collects the badges of all three cards, so a second recommendation would show up too.
        QStringList badged;
        for (FormatCard *c : f->cards())
            if (c->recommended())
                badged << c->code();
        // The sample fit says "RACE".
        QCOMPARE(badged, QStringList{kExchange});
        // The recommendation is advice: no card is chosen for the user, and the footer stays
        // disabled until one is.
        QVERIFY(!f->selectedKey());
        QVERIFY(!f->footer()->button()->isEnabled());
        QCOMPARE(f->findChild<QLabel *>("flowSubtitle")->text(),
                 QStringLiteral("The assessment recommends one of them. You can pick any of the three."));
        // The third card is the hackathon, deliberately another one than the recommended exchange.
        f->cards()[2]->click();
        QCOMPARE(f->selectedKey().value_or(QString()), kHack);
        f->cards()[2]->click();   // tapping the chosen card keeps it
        QCOMPARE(f->selectedKey().value_or(QString()), kHack);
        QVERIFY(f->footer()->button()->isEnabled());
        QCOMPARE(dotsOf(f), QStringLiteral("2 / 5"));
        // Back from the format step rewinds to the fit step in the same panel.
        f->findChild<QToolButton *>("flowBackButton")->click();
        settle();
        QVERIFY(step<FitAssessmentDrawer>());
        // One id is left on the stack, so going back removed the format step and did not lay the
        // fit step over it.
        QCOMPARE(FlowStepHost::top()->ids(), QStringList{"fluxo-fit"});
    }

    // ---- drafts

    void draftFollowsTheStepsAndClosedStepsHandOverTheirInput()
    {
        showEngagementCalendarPanel(page);
        settle();
        completeFit();
        // The draft names the last completed step, not the open one: the format step is on show,
        // yet "passo" is still the fit step.
        QCOMPARE(draft()->value("passo").toString(), QStringLiteral("fluxo-fit"));
        // The stored fit carries the id and verdict that the service gave the assessment, so a
        // resumed run does not need a second one.
        QVERIFY(draft()->value("fit").toObject()["id"].toString().startsWith(QStringLiteral("fit-")));
        QCOMPARE(draft()->value("fit").toObject()["verdict"].toString(), QStringLiteral("RACE"));
        auto *f = step<EngagementTypeDrawer>();
        f->select(kVisit);
        press(f->footer());
        // The format is looked up after its footer was pressed, as completing a step updates the
        // draft.
        QCOMPARE(draft()->value("formato").toString(), kVisit);
        auto *base = step<BaseInfoDrawer>();
        // Seeded from the signed-in user and the fit.
        QCOMPARE(base->lineEdit("organizationName")->text(), QStringLiteral("Acme Robotics"));
        QCOMPARE(base->lineEdit("requesterName")->text(), w->auth->currentUser()->name());
        QCOMPARE(base->verticalBox()->currentData().toString(), QStringLiteral("MANUFACTURING"));
        // Typed over the seeded name without pressing the footer, so the draft can learn of it
        // only through the step's closing.
        base->lineEdit("organizationName")->setText(QStringLiteral("Globex"));
        // Back to the format step: the base information closes and hands over its input.
        base->findChild<QToolButton *>("flowBackButton")->click();
        settle();
        QVERIFY(step<EngagementTypeDrawer>());
        // The format step comes back with the earlier choice still selected.
        QCOMPARE(step<EngagementTypeDrawer>()->selectedKey().value_or(QString()), kVisit);
        QCOMPARE(draft()->value("baseInfo").toObject()["organizationName"].toString(), QStringLiteral("Globex"));
        press(step<EngagementTypeDrawer>()->footer());
        // Opened anew, the step prefers what the user typed before over the name from the fit,
        // which was "Acme Robotics".
        QCOMPARE(step<BaseInfoDrawer>()->lineEdit("organizationName")->text(), QStringLiteral("Globex"));

        // Closing the panel keeps the draft for the next run.
        FlowStepHost::top()->panel()->closeWith();
        settle();
        QVERIFY(draft());
    }

    // The fit step hands each answer over as it is given, so the stored draft never lags
    // behind the open step.
    // Inside the flow panel the fit step's texts keep their own colours: the verdict's
    // colour for the call sign, total and next-move numbers, each dimension's colour for
    // its figure, the muted grey for captions, white for a picked option's digit.
    void fitStepKeepsItsColoursInThePanel_data()
    {
        // Both themes are covered, because the colours a text is given differ between them.
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void fitStepKeepsItsColoursInThePanel()
    {
        QFETCH(bool, dark);
        // The provider can only toggle, so it is switched just when it stands on the other theme.
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        // Goes back to the dark theme on each way out, also when a failed check returns early; the
        // provider is shared with the tests that follow.
        const auto restore = qScopeGuard([] {
            if (!ThemeProvider::instance().isDark())
                ThemeProvider::instance().toggleTheme();
        });
        showEngagementCalendarPanel(page);
        settle();
        auto *fit = step<FitAssessmentDrawer>();
        QVERIFY(fit);
        // Two answers and one step back put the second question on show with its picked option
        // marked.
        for (int i = 0; i < 2; ++i) {
            fit->_responder(FitRules::questionList()[i].keyText(), 4);
            QTRY_VERIFY(!fit->advancing());
        }
        // Back on an answered question: its picked option stands out.
        fit->_voltarPergunta();
        settle();
        // The body under the frame: what the frame's style sheet reaches.
        auto *scroll = fit->findChild<QScrollArea *>(QStringLiteral("flowBodyScroll"));
        QVERIFY(scroll && scroll->widget());
        int checked = 0;
        QStringList off = offColourTexts(scroll->widget(), &checked);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
        // Demands at least five readable labels, so an empty or hidden body cannot pass as
        // flawless.
        QVERIFY(checked >= 5);
        // Answers are given by question key, so starting from the first question again is fine
        // although the step stands on the second.
        for (const FitQuestion &q : FitRules::questionList()) {
            fit->_responder(q.keyText(), 4);
            QTRY_VERIFY(!fit->advancing());
        }
        QTRY_VERIFY(fit->fitPanel() && fit->fitPanel()->onContinue());
        settle();
        FitResultPanel *result = fit->fitPanel();
        // The helper skips hidden labels, so the panel must be on show before its picture is
        // taken.
        QTRY_VERIFY(result->isVisible());
        // The call sign carries the verdict's colour, not the text colour.
        auto *call = result->findChild<QLabel *>(QStringLiteral("fitResultCallSign"));
        QVERIFY(call);
        // Compares the label's palette with the verdict's colour directly. The drawing check below
        // holds a text against its own palette, so it could not notice a palette that was wrong
        // from the start.
        QCOMPARE(call->palette().color(QPalette::WindowText), Palette::colour(result->flowData().colour));
        checked = 0;
        off = offColourTexts(result, &checked);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
        QVERIFY(checked >= 10);
    }

    // The fit step has a frame of its own: one progress count (its own) and one way back
    // (its footer's), under the frame's caption, title and close button.
    void fitStepShowsOneCountAndOneBack()
    {
        showEngagementCalendarPanel(page);
        settle();
        auto *fit = step<FitAssessmentDrawer>();
        QVERIFY(fit);
        // Adds up visible widgets, because a frame may keep its dots hidden without removing them.
        int dots = 0;
        for (FlowStepDots *d : fit->findChildren<FlowStepDots *>())
            dots += d->isVisibleTo(fit);
        QCOMPARE(dots, 0);
        // Both back buttons are counted together: the total shows there is one way back, and the
        // check after it shows which.
        int backs = 0;
        for (QToolButton *b : fit->findChildren<QToolButton *>())
            backs += b->isVisibleTo(fit) && (b->objectName() == QLatin1String("flowBackButton")
                                             || b->objectName() == QLatin1String("fitBackButton"));
        QCOMPARE(backs, 1);
        QVERIFY(fit->findChild<QToolButton *>("fitBackButton")->isVisibleTo(fit));
        QVERIFY(fit->findChild<QToolButton *>("flowCloseButton")->isVisibleTo(fit));
        // The step's label still tells its number, though the frame's dots are hidden.
        QCOMPARE(labelOf(fit), QStringLiteral("Step 1 of 5"));
        // The next step keeps the frame's own back arrow and dots.
        completeFit();
        auto *formatStep = step<EngagementTypeDrawer>();
        QVERIFY(formatStep);
        // The difference belongs to the fit step alone; the format step uses the shared frame as
        // it comes.
        QVERIFY(formatStep->findChild<QToolButton *>("flowBackButton")->isVisibleTo(formatStep));
        QCOMPARE(dotsOf(formatStep), QStringLiteral("2 / 5"));
    }

    // The fit step's body sits inset in its scroll area: 24 on every side on a wide
    // window; on a narrow window's sheet 20, 8, 20, 20 under the 40 x 4 drag handle. The
    // inset follows the window across the narrow boundary while the step is open.
    void fitStepInsetFollowsTheWidth_data()
    {
        // The widths lie on both sides of the narrow boundary of 600, and the rows cross it in
        // both directions.
        QTest::addColumn<int>("width");
        QTest::addColumn<QMargins>("inset");
        QTest::addColumn<int>("otherWidth");
        QTest::addColumn<QMargins>("otherInset");
        QTest::newRow("wide, then narrow") << 1280 << QMargins(24, 24, 24, 24) << 400 << QMargins(20, 8, 20, 20);
        QTest::newRow("narrow, then wide") << 400 << QMargins(20, 8, 20, 20) << 1280 << QMargins(24, 24, 24, 24);
    }
    void fitStepInsetFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, otherWidth);
        QFETCH(QMargins, otherInset);
        const QSize was = w->window->size();
        // Puts the window and page back to their old size on each way out, including an early
        // return from a failed check.
        const auto restore = qScopeGuard([&] {
            w->window->resize(was);
            page->resize(was);
        });
        // The page is sized by hand to match the window, as init() does.
        const auto resizeTo = [&](int to) {
            w->window->resize(to, 820);
            page->resize(w->window->size());
            settle();
        };
        resizeTo(width);
        showEngagementCalendarPanel(page);
        settle();
        auto *fit = step<FitAssessmentDrawer>();
        QVERIFY(fit);
        auto *scroll = fit->findChild<QScrollArea *>(QStringLiteral("flowBodyScroll"));
        QVERIFY(scroll && scroll->widget() && scroll->widget()->layout());
        // Looks for the drag handle by its pixels. It is centred, 40 wide and 4 high, so points 15
        // either side of the middle at height 10 must have its colour, while those at heights 6
        // and 14 and the one 24 to the left must not.
        const auto handleDrawn = [fit] {
            auto *frame = fit->findChild<FlowPanelShell *>();
            const QImage shot = frame->grab().toImage();
            // Turns widget units into picture pixels, so the points also hit on a high-density
            // screen.
            const qreal scale = shot.width() / qreal(frame->width());
            const QColor handle = Palette::isDarkTheme(fit) ? QColor(0x61, 0x61, 0x61) : QColor(0xE0, 0xE0, 0xE0);
            const auto at = [&](int x, int y) { return QColor(shot.pixel(QPoint(x, y) * scale)); };
            const int middle = frame->width() / 2;
            return at(middle, 10) == handle && at(middle - 15, 10) == handle && at(middle + 15, 10) == handle
                   && at(middle, 6) != handle && at(middle, 14) != handle && at(middle - 24, 10) != handle;
        };
        QTEST(scroll->widget()->layout()->contentsMargins(), "inset");
        // The handle belongs to the narrow sheet: expected at 400, not at 1280.
        QCOMPARE(handleDrawn(), width < 600);
        resizeTo(otherWidth);
        // Resizing must keep the very same step open. A rebuilt one could lose input, and `scroll`
        // would no longer point to the widget on show.
        QVERIFY(step<FitAssessmentDrawer>() == fit);
        QTRY_COMPARE(scroll->widget()->layout()->contentsMargins(), otherInset);
    }

    void fitAnswersReachTheDraftWhileTheStepIsOpen()
    {
        showEngagementCalendarPanel(page);
        settle();
        auto *fit = step<FitAssessmentDrawer>();
        QVERIFY(fit);
        // Real key presses, and the draft is read right after them without settle(): the step has
        // to store its input as it is given.
        QTest::keyClicks(fit->company(), QStringLiteral("Initech"));
        QCOMPARE(draft()->value("fitParcial").toObject()["organizacao"].toString(), QStringLiteral("Initech"));
        fit->findChild<QPushButton *>("fitVerticalChip_MANUFACTURING")->click();
        QCOMPARE(draft()->value("fitParcial").toObject()["vertical"].toString(), QStringLiteral("MANUFACTURING"));
        const QString first = FitRules::questionList().front().keyText();
        // The answer is stored as a number under its question's key, within "respostas".
        fit->_responder(first, 3);
        QCOMPARE(draft()->value("fitParcial").toObject()["respostas"].toObject()[first].toInt(), 3);
        // The same step is still open, so the draft was not written by its closing.
        QVERIFY(step<FitAssessmentDrawer>() == fit);
    }

    void resume_data()
    {
        // The rows share one stored position, the attendees step, and differ in kind, format and
        // the answer to the resume question.
        QTest::addColumn<QString>("startKind");
        QTest::addColumn<QString>("draftKind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("answer");   // "resume", "over", "dismiss" or "" (no question)
        QTest::addColumn<QString>("opens");
        QTest::addColumn<bool>("draftKept");
        // A visit ends with the attendees, so resuming reopens that step. A hackathon has one step
        // more and goes on to its questionnaire.
        QTest::newRow("visit after attendees") << "engagement" << "engagement" << kVisit << "resume" << "attendees" << true;
        QTest::newRow("hackathon after attendees") << "engagement" << "engagement" << kHack << "resume" << "questionnaire" << true;
        // Starting over and dismissing the question come to the same: the draft is deleted and the
        // run begins at the fit step.
        QTest::newRow("start over") << "engagement" << "engagement" << kHack << "over" << "fit" << false;
        QTest::newRow("dismissed") << "engagement" << "engagement" << kHack << "dismiss" << "fit" << false;
        QTest::newRow("event draft") << "event" << "event" << kVisit << "resume" << "base" << true;
        // An engagement draft is not offered to an event run. It stays stored until that run saves
        // its own.
        QTest::newRow("draft of the other kind") << "event" << "engagement" << kHack << "" << "base" << true;
    }
    void resume()
    {
        QFETCH(QString, startKind);
        QFETCH(QString, draftKind);
        QFETCH(QString, type);
        QFETCH(QString, answer);
        QFETCH(QString, opens);
        QFETCH(bool, draftKept);
        // Stored before the run starts, because the question is asked at the start. The blanks
        // around " Initech " must not reach the dialog's text, which is compared below.
        DraftStore::salvar(draftKey(), QJsonObject{{"tipo", draftKind},
                                                   {"passo", "fluxo-participantes"},
                                                   {"formato", type},
                                                   {"engagementType", type},
                                                   {"baseInfo", QJsonObject{{"organizationName", " Initech "}, {"date", "2030-02-04"}}},
                                                   {"attendees", QJsonArray{QJsonObject{{"name", "Bo"}, {"email", "bo@x.io"}}}}});
        if (startKind == "event")
            showEventCalendarPanel(page);
        else
            showEngagementCalendarPanel(page);
        settle();
        auto *dialog = w->window->findChild<ResumeDraftDialog *>();
        // A row without an answer expects no dialog.
        QCOMPARE(dialog != nullptr, !answer.isEmpty());
        if (dialog) {
            auto *body = dialog->findChild<QLabel *>("resumeDraftText");
            QCOMPARE(body->accessibleName(),
                     QStringLiteral("You have an unfinished request for Initech. Your answers were kept."));
            // What it reads is that text, in lines 1.45 times the 13.5 px font apart.
            QTextDocument shown;
            // The label holds rich text, so it is parsed first; its plain text must equal the
            // accessible name that a screen reader gets.
            shown.setHtml(body->text());
            QCOMPARE(shown.toPlainText(), body->accessibleName());
            // The block's line height is a percentage here, 145 for 1.45 times the font.
            QCOMPARE(shown.begin().blockFormat().lineHeight(), 145.0);
            // Pixels to points at 96 per inch: 13.5 x 72 / 96 = 10.125.
            QCOMPARE(body->font().pointSizeF(), 13.5 * 0.75);
            if (answer == "resume")
                dialog->findChild<QPushButton *>("resumeDraftResume")->click();
            else if (answer == "over")
                dialog->findChild<QPushButton *>("resumeDraftStartOver")->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
            // Settles twice, so the dialog can close and the step that follows it can open.
            settle();
            settle();
        }
        // The casts give the branches one common type; a value other than the three named ones
        // stands for the base information.
        QWidget *shown = opens == "attendees"       ? static_cast<QWidget *>(step<AttendeesDrawer>())
                         : opens == "questionnaire" ? static_cast<QWidget *>(step<QuestionnaireDrawer>())
                         : opens == "fit"           ? static_cast<QWidget *>(step<FitAssessmentDrawer>())
                                                    : static_cast<QWidget *>(step<BaseInfoDrawer>());
        QVERIFY2(shown, qPrintable(opens));
        QCOMPARE(draft().has_value(), draftKept);
        if (opens == "questionnaire")
            QCOMPARE(labelOf(shown), QStringLiteral("Step 5 of 5"));
        if (opens == "attendees") {
            QCOMPARE(labelOf(shown), QStringLiteral("Step 4 of 4"));
            // The attendee comes from the draft, so resuming restores the entries and not just the
            // position.
            QCOMPARE(step<AttendeesDrawer>()->itemList().first()["name"].toString(), QStringLiteral("Bo"));
        }
        // Both kinds share the user's one draft slot, so the first completed step of the event run
        // overwrites what the engagement run had left.
        if (startKind == "event" && draftKind == "engagement") {
            // The event run's first save replaces the engagement draft.
            fill(step<BaseInfoDrawer>());
            press(step<BaseInfoDrawer>()->footer());
            QCOMPARE(draft()->value("tipo").toString(), QStringLiteral("event"));
        }
    }

    void expiredDraftIsNotOffered()
    {
        QDateTime now = QDateTime::currentDateTime();
        DraftStore::setClock([&now] { return now; });
        DraftStore::salvar(draftKey(), QJsonObject{{"tipo", "engagement"}, {"passo", "fluxo-fit"}});
        // One millisecond past 14 days. The clock reads this variable at each call, so changing it
        // moves the time for the draft store.
        now = now.addDays(14).addMSecs(1);
        showEngagementCalendarPanel(page);
        settle();
        QVERIFY(!w->window->findChild<ResumeDraftDialog *>());
        QVERIFY(step<FitAssessmentDrawer>());
        // The entry itself is gone from the settings, not merely passed over.
        QVERIFY(!w->settings->contains(DraftStore::keyName(draftKey())));
    }

    // ---- submission outcomes

    void failedCreationKeepsTheRunAndReopensBaseInformation()
    {
        // Scripted for one reply: the second POST below gets the service's normal handling.
        w->fx->server().scriptNextReply("POST", "/api/bookings",
                                        standin::HttpResponse::json(409, QJsonObject{{"message", "That day is taken"}}));
        walk(true, kVisit);
        // The toast joins the app's own wording with the message from the service's reply.
        QTRY_VERIFY(toasts().contains("error: Error creating booking: That day is taken"));
        QCOMPARE(openSpinners(), 0);
        QTRY_VERIFY(step<BaseInfoDrawer>());
        // The draft still stands at the last completed step with its three attendees, although the
        // panel has gone back to the first form.
        QCOMPARE(draft()->value("passo").toString(), QStringLiteral("fluxo-participantes"));
        QCOMPARE(draft()->value("attendees").toArray().size(), 3);
        QVERIFY(nav.visited.isEmpty());
        // The reopened run goes on and creates the booking.
        press(step<BaseInfoDrawer>()->footer());
        press(step<AttendeesDrawer>()->footer());
        // The refused request and the one that succeeds.
        QTRY_COMPARE(requests("POST", "/api/bookings").size(), 2);
        QTRY_VERIFY(!nav.visited.isEmpty());
        QVERIFY(!draft());
    }

    // A create whose answer never arrives: before anything offers a second send, the
    // app looks in the user's own list and says what it found. Qt may send the POST again
    // by itself on a dropped connection; every send carries the run's one request id,
    // so the service never makes a second booking of it.
    void lostAnswerIsCheckedBeforeSendingAgain_data()
    {
        // The outcome depends on two things: whether the service did the work before the
        // connection broke, and whether the list that would show it can be read.
        QTest::addColumn<bool>("carriedOut"); // the service did the work before the drop
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<QString>("toast");
        QTest::newRow("saved") << true << false << "success: The connection dropped, but your booking was saved.";
        QTest::newRow("not saved") << false << false
                                   << "error: The connection dropped and your booking was not saved. You can send it again.";
        QTest::newRow("cannot tell") << true << true
                                     << "error: The connection dropped and we could not check whether your booking was "
                                        "saved. Look in My bookings before sending it again.";
    }
    void lostAnswerIsCheckedBeforeSendingAgain()
    {
        QFETCH(bool, carriedOut);
        QFETCH(bool, listFails);
        QFETCH(QString, toast);
        auto mine = [] { return runTask(ApiService::instance().getBookings())["bookings"].toArray(); };
        // Taken before the run, both to count against and to pick out the new booking afterwards.
        const QJsonArray earlier = mine();
        const qsizetype before = earlier.size();
        // Two kinds of loss that look alike to the app: one drops the connection after the service
        // has made the booking, the other without handling the request.
        standin::HttpResponse lost;
        if (carriedOut)
            lost = standin::HttpResponse::droppedAfterHandling();
        else
            lost.dropConnection = true;
        // Twice: Qt's own second send of the POST is lost as well.
        w->fx->server().scriptNextReply("POST", "/api/bookings", lost);
        w->fx->server().scriptNextReply("POST", "/api/bookings", lost);
        // Scripted after the first call of mine(), which would otherwise use up this failure
        // itself.
        if (listFails)
            w->fx->server().scriptNextReply("GET", "/api/bookings", standin::HttpResponse::json(500, QJsonObject{}));
        walk(true, kVisit);
        QTRY_VERIFY(toasts().contains(toast));
        QCOMPARE(openSpinners(), 0);
        // Replies that were scripted but not used would hit the later requests of this test, so
        // they are removed here.
        w->fx->server().clearScriptedReplies();
        // The look after the lost answer asks for the user's own list.
        bool posted = false;
        // Counts list requests that came after the first POST, leaving out the ones this test made
        // earlier. They must ask for the user's own bookings, or another person's could be taken
        // for the lost one.
        int looks = 0;
        for (const auto &r : w->fx->server().receivedRequests()) {
            posted = posted || (r.method == "POST" && r.path() == u"/api/bookings");
            if (posted && r.method == "GET" && r.path() == u"/api/bookings") {
                ++looks;
                QCOMPARE(r.query().queryItemValue("mine"), QStringLiteral("true"));
            }
        }
        QVERIFY(looks > 0);

        const QJsonArray after = mine();
        // Even with two sends the service holds one booking more if it did the work, and none if
        // it did not.
        QCOMPARE(after.size(), before + (carriedOut ? 1 : 0));
        // The work was done and the list shows it, so the run ends like a normal success. In the
        // other cases the user has to decide on sending again.
        if (carriedOut && !listFails) {
            QVERIFY(!toasts().join('\n').contains("error"));
            QTRY_VERIFY(!nav.visited.isEmpty());
            QString created;
            // The new booking is the one entry that was not in the earlier list.
            for (const QJsonValue &b : after)
                if (!earlier.contains(b))
                    created = b["id"].toString();
            QCOMPARE(nav.visited.last(), QStringLiteral("/app/my-bookings?bookingId=") + created);
            QVERIFY(!draft());
        } else {
            // The form is back with the run's answers, and sending it again is the same
            // request: the service answers it without a second booking.
            QTRY_VERIFY(step<BaseInfoDrawer>());
            QVERIFY(nav.visited.isEmpty());
            press(step<BaseInfoDrawer>()->footer());
            press(step<AttendeesDrawer>()->footer());
            QTRY_VERIFY(!nav.visited.isEmpty());
            // The result is one more booking in both remaining cases: "not saved" makes it now,
            // while "cannot tell" already had it and the resend adds none.
            QCOMPARE(mine().size(), before + 1);
        }
        const auto posts = requests("POST", "/api/bookings");
        // Covers the sends made after the form came back, too: the id belongs to the run, not to a
        // single attempt.
        const QByteArray id = posts.first().header(ApiService::kRequestIdHeader);
        QVERIFY(!id.isEmpty());
        for (const auto &p : posts)
            QCOMPARE(p.header(ApiService::kRequestIdHeader), id);
    }

    // A run ends with its session: nothing of it opens over the next screen and the
    // stored draft stays for its owner.
    void runEndsWithItsSession_data()
    {
        // The session ends in two places: at the very last request, and while the resume question
        // is still waiting for its answer.
        QTest::addColumn<QString>("how");
        QTest::newRow("401 on create") << "401";
        QTest::newRow("sign-out at the resume question") << "sign-out";
    }
    void runEndsWithItsSession()
    {
        QFETCH(QString, how);
        // Worked out while the user is signed in, as draftKey() needs the current user.
        const QString key = DraftStore::keyName(draftKey());
        if (how == "401") {
            w->fx->server().scriptNextReply("POST", "/api/bookings",
                                            standin::HttpResponse::json(401, QJsonObject{{"message", "Session expired"}}));
            walk(true, kVisit);
            // The 401 signs the user out, which in turn has to end the run.
            QTRY_VERIFY(!w->auth->currentUser());
        } else {
            DraftStore::salvar(draftKey(), QJsonObject{{"tipo", "engagement"},
                                                       {"passo", "fluxo-participantes"},
                                                       {"formato", kHack},
                                                       {"engagementType", kHack},
                                                       {"baseInfo", QJsonObject{{"organizationName", "Initech"}}}});
            showEngagementCalendarPanel(page);
            settle();
            // A QPointer, because the sign-out may already close and delete the dialog.
            QPointer<ResumeDraftDialog> dialog = w->window->findChild<ResumeDraftDialog *>();
            QVERIFY(dialog);
            runTask(w->auth->logout());
            QVERIFY(!w->auth->currentUser());
            // Leaving the signed-in shell closes its overlays; this window has no shell.
            if (dialog)
                QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // Gives a run that was not properly ended several chances to open something before the
        // checks that nothing did.
        for (int i = 0; i < 5; ++i)
            settle();
        QCOMPARE(openSpinners(), 0);
        // Either there is no host left or the one left is no longer mounted.
        QVERIFY(!FlowStepHost::top() || !FlowStepHost::top()->mounted());
        QVERIFY(!w->window->findChild<BaseInfoDrawer *>());
        QVERIFY(!w->window->findChild<FitAssessmentDrawer *>());
        // The draft must still be there for the same user's next sign-in.
        QVERIFY(w->settings->contains(key));
        QVERIFY(nav.visited.isEmpty());
        QVERIFY2(!toasts().join('\n').contains("error"), qPrintable(toasts().join('\n')));
    }

    void createdBookingWithoutIdStillCountsAsCreated()
    {
        // The booking was accepted, but the reply names no id.
        w->fx->server().scriptNextReply("POST", "/api/bookings", standin::HttpResponse::json(201, QJsonObject{}));
        walk(true, kVisit);
        QTRY_VERIFY(toasts().contains("success: Booking created successfully!"));
        QVERIFY(!toasts().join('\n').contains("error"));
        QCOMPARE(openSpinners(), 0);
        QVERIFY(!draft());
        // Without an id the address has no bookingId part. The whole list is compared, so the run
        // navigated exactly once.
        QCOMPARE(nav.visited, QStringList{"/app/my-bookings"});
        QVERIFY(!step<BaseInfoDrawer>());
    }

    void aSecondSubmitWhileSendingDoesNothing()
    {
        // The reply is held back for 200 ms, so that the second click falls into the time the
        // first request is under way.
        w->fx->server().scriptNextReply("POST", "/api/bookings",
                                        [] { auto r = standin::HttpResponse::json(201, QJsonObject{{"id", "b-slow"}}); r.delayMs = 200; return r; }());
        showEventCalendarPanel(page);
        settle();
        fill(step<BaseInfoDrawer>());
        press(step<BaseInfoDrawer>()->footer());
        auto *who = step<AttendeesDrawer>();
        fill(who);
        // The first click may close the step and delete its button, so the pointer has to notice
        // that.
        QPointer<FlowPrimaryButton> button = who->footer()->button();
        button->click();
        if (button)
            button->click();
        // A second submission would have put up a second spinner.
        QVERIFY(openSpinners() == 1);
        QTRY_VERIFY(!nav.visited.isEmpty());
        QCOMPARE(requests("POST", "/api/bookings").size(), 1);
        QCOMPARE(nav.visited.last(), QStringLiteral("/app/my-bookings?bookingId=b-slow"));
    }

    void missingDateSendsNothing()
    {
        // A flow that has collected nothing is submitted directly. The check must come before the
        // request and the spinner, so neither may appear.
        auto svc = BookingFlowService::createFlow();
        svc->_submitBooking(page);
        settle();
        QVERIFY(toasts().contains("error: Missing required booking information"));
        QCOMPARE(requests("POST", "/api/bookings").size(), 0);
        QCOMPARE(openSpinners(), 0);
    }

    // ---- editing

    void editRun_data()
    {
        // An edit has no fit and no format step, so the count starts at the base information:
        // three steps with a questionnaire, two without.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("exchange") << "ENGAGEMENT" << kExchange << QStringList{"Step 1 of 3", "Step 2 of 3", "Step 3 of 3"};
        QTest::newRow("visit") << "ENGAGEMENT" << kVisit << QStringList{"Step 1 of 2", "Step 2 of 2"};
        QTest::newRow("event") << "EVENT" << QString() << QStringList{"Step 1 of 2", "Step 2 of 2"};
    }
    void editRun()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QJsonObject baseInfo{{"requesterName", "Ueli User"}, {"employeeId", "100234"}, {"vertical", "BFSI"},
                                   {"organizationName", "Orbit Group"}, {"organizationType", "PROSPECT"},
                                   {"targetAudience", QJsonArray{"EXECUTIVES"}}, {"date", "2030-06-03"},
                                   {"eventDates", QJsonArray{"2030-06-03"}}, {"startTime", "09:00"}, {"endTime", "13:00"}};
        // An event's form shows its event name where an engagement shows the organization, so the
        // event needs this field filled as well.
        if (kind == "EVENT")
            baseInfo.insert("eventName", "Orbit Group");
        bool saved = false;
        auto svc = BookingFlowService::createFlow();
        // The earlier questionnaire answer is passed for each kind, also for those that have no
        // questionnaire step.
        svc->startEditFlow(page, {QJsonObject{{"name", "Sara Holm"}, {"email", "sara.holm@example.com"}}}, baseInfo,
                           "b-need-reschedule", type.isEmpty() ? std::nullopt : std::optional<QString>(type), kind,
                           [&saved] { saved = true; }, QMap<QString, QString>{{"specific_challenges", "Vision"}});
        // The test lets go of the flow at once; the edit has to keep itself running until it is
        // finished.
        svc.reset();
        settle();
        QStringList labels;
        labels << labelOf(step<BaseInfoDrawer>());
        QCOMPARE(step<BaseInfoDrawer>()->lineEdit(kind == "EVENT" ? "eventName" : "organizationName")->text(),
                 QStringLiteral("Orbit Group"));
        press(step<BaseInfoDrawer>()->footer());
        labels << labelOf(step<AttendeesDrawer>());
        press(step<AttendeesDrawer>()->footer());
        if (auto *q = step<QuestionnaireDrawer>()) {
            labels << labelOf(q);
            QTRY_VERIFY(!q->loading());
            // Checked before the sample fill replaces it: the step opens with the answers the
            // booking already had.
            QCOMPARE(q->partialAnswers().value("specific_challenges"), QStringLiteral("Vision"));
            fill(q);
            press(q->footer());
        }
        QTEST(labels, "labels");
        // The callback runs after the change was accepted, so the request can be read from the log
        // afterwards.
        QTRY_VERIFY(saved);
        const auto patches = requests("PATCH", "/api/bookings/b-need-reschedule");
        QCOMPARE(patches.size(), 1);
        const QJsonObject sent = bodyOf(patches.first());
        QCOMPARE(sent["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(sent["companyName"].toString(), QStringLiteral("Orbit Group"));
        // These were settled when the booking was created, so an edit must leave them out of its
        // request altogether.
        for (const char *absent : {"duration", "engagementType", "kind", "fitAssessmentId", "requiresAlignmentCall"})
            QVERIFY2(!sent.contains(QLatin1String(absent)), absent);
        // The old answers were handed over for all three rows, yet they go out just where the
        // format has a questionnaire.
        QCOMPARE(sent.contains("questionnaireAnswers"), type == kExchange);
        QVERIFY(toasts().contains("success: Booking updated successfully!"));
        QCOMPARE(openSpinners(), 0);
        // The stand-in took the requester's correction back to review.
        const QJsonObject stored = runTask(ApiService::instance().getBookingById("b-need-reschedule"));
        QCOMPARE(stored["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(stored["organizationName"].toString(), QStringLiteral("Orbit Group"));
        // An edit never touches the drafts.
        QVERIFY(!w->settings->contains(DraftStore::keyName(draftKey())));
    }

    // Opens the attendees step of an edit whose booking already lists `people`.
    AttendeesDrawer *editAttendees(const QList<QJsonObject> &people)
    {
        // Nothing keeps the returned flow, so the run lives on by itself. The base information is
        // complete as given, which lets its footer be pressed without filling anything in.
        BookingFlowService::createFlow()->startEditFlow(
            page, people,
            QJsonObject{{"requesterName", "Ueli User"}, {"employeeId", "100234"}, {"vertical", "BFSI"},
                        {"organizationName", "Orbit Group"}, {"organizationType", "PROSPECT"},
                        {"targetAudience", QJsonArray{"EXECUTIVES"}}, {"date", "2030-06-03"},
                        {"eventDates", QJsonArray{"2030-06-03"}}, {"startTime", "09:00"}, {"endTime", "13:00"}},
            "b-need-reschedule", kVisit, "ENGAGEMENT", [] {}, std::nullopt);
        settle();
        press(step<BaseInfoDrawer>()->footer());
        return step<AttendeesDrawer>();
    }

    // A job title keeps the case it was written in: only a letter typed at the start
    // of a word is raised, as a phone keyboard does, and a capital taken back stays
    // small; a title already on the booking or pasted in is left alone.
    void positionKeepsItsCase_data()
    {
        QTest::addColumn<QString>("stored");   // the position the booking lists
        QTest::addColumn<QStringList>("keys"); // typed at the end; "<BS>" is Backspace, "<PASTE>x" pastes x
        QTest::addColumn<QString>("kept");
        QTest::newRow("stored title, a word typed after it")
            << "Diretora de Inovação" << QStringList{" jr"} << "Diretora de Inovação Jr";
        QTest::newRow("typed words start in capitals") << "" << QStringList{"head of data"} << "Head Of Data";
        // "diretora d" becomes "Diretora D"; Backspace takes the raised D away, and the "d" typed
        // in its place stays small. The word after it is new, so its first letter is raised again.
        QTest::newRow("a capital taken back stays small")
            << "" << QStringList{"diretora d", "<BS>", "de inovacao"} << "Diretora de Inovacao";
        QTest::newRow("pasted title as it is") << "" << QStringList{"<PASTE>diretora de inovação"}
                                               << "diretora de inovação";
    }
    void positionKeepsItsCase()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        QJsonObject person{{"name", "Rita Moura"}, {"email", "rita@example.com"}};
        // Without a stored title the key is left out entirely, as opposed to being sent empty.
        if (!stored.isEmpty())
            person.insert("position", stored);
        auto *who = editAttendees({person});
        QVERIFY(who);
        QLineEdit *position = who->row(0).position;
        QCOMPARE(position->text(), stored);
        // A line edit selects its text when it is reached by Tab, and the first key would then
        // replace the title. The mouse reason avoids that, and end(false) puts the cursor behind
        // the text without selecting.
        position->setFocus(Qt::MouseFocusReason);
        position->end(false);
        for (const QString &k : keys) {
            if (k == u"<BS>") {
                QTest::keyClick(position, Qt::Key_Backspace);
            } else if (k.startsWith(u"<PASTE>")) {
                // "<PASTE>" is seven characters long; what follows goes through the clipboard and
                // Ctrl+V, the way a user pastes.
                QGuiApplication::clipboard()->setText(k.mid(7));
                QTest::keyClick(position, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(position, k);
            }
        }
        QTEST(position->text(), "kept");
        // The value handed on must match what the field shows, since it is what gets sent.
        QTEST(who->itemList().first()["position"].toString(), "kept");
    }

    // "Add another attendee" by mouse takes the keyboard on to the new row's name and
    // brings that row into view, however far down the list it lands.
    void addedRowTakesTheKeyboardAndComesIntoView()
    {
        // Eight attendees make the list long enough to scroll; the added one is the ninth row, at
        // index 8.
        QList<QJsonObject> people;
        for (int i = 1; i <= 8; ++i)
            people << QJsonObject{{"name", QStringLiteral("Guest %1").arg(i)},
                                  {"email", QStringLiteral("guest%1@example.com").arg(i)}};
        auto *who = editAttendees(people);
        QVERIFY(who);
        QTest::mouseClick(who->addButton(), Qt::LeftButton);
        QTRY_COMPARE(who->rowCount(), 9);
        QLineEdit *name = who->row(8).name;
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QScrollArea *area = nullptr;
        // Climbs from the name field to the nearest scroll area around it.
        for (QWidget *p = name->parentWidget(); !area && p; p = p->parentWidget())
            area = qobject_cast<QScrollArea *>(p);
        QVERIFY(area);
        // Maps the new row's card onto the visible part of the list. It must lie inside
        // completely, so a half-shown row does not count.
        const auto inView = [area, who] {
            QWidget *card = who->row(8).card;
            const QRect onViewport(card->mapTo(area->viewport(), QPoint(0, 0)), card->size());
            return area->viewport()->rect().contains(onViewport);
        };
        QTRY_VERIFY(inView());
    }

    // The row limit is for adding: an edit keeps and sends every attendee the booking
    // has, never a silently shortened list. (The stand-in holds a list to 50, so it
    // refuses this one and the user is told; nothing is dropped behind their back.)
    void editKeepsEveryAttendee()
    {
        QList<QJsonObject> people;
        // Five more than the step lets a user add.
        for (int i = 1; i <= AttendeesDrawer::kMaxRows + 5; ++i)
            people << QJsonObject{{"name", QStringLiteral("Guest %1").arg(i)},
                                  {"email", QStringLiteral("guest%1@example.com").arg(i)}};
        bool saved = false;
        BookingFlowService::createFlow()->startEditFlow(page, people,
                                                   QJsonObject{{"requesterName", "Ueli User"}, {"employeeId", "100234"},
                                                               {"vertical", "BFSI"}, {"organizationName", "Orbit Group"},
                                                               {"organizationType", "PROSPECT"},
                                                               {"targetAudience", QJsonArray{"EXECUTIVES"}},
                                                               {"date", "2030-06-03"}, {"eventDates", QJsonArray{"2030-06-03"}},
                                                               {"startTime", "09:00"}, {"endTime", "13:00"}},
                                                   "b-need-reschedule", kVisit, "ENGAGEMENT", [&saved] { saved = true; },
                                                   std::nullopt);
        settle();
        press(step<BaseInfoDrawer>()->footer());
        auto *who = step<AttendeesDrawer>();
        QVERIFY(who);
        QCOMPARE(who->itemList().size(), people.size());
        // Beyond the limit no further row can be added, so the button is hidden while the existing
        // rows stay.
        QVERIFY(!who->findChild<QPushButton *>("addAttendeeButton")->isVisibleTo(who));
        press(who->footer());
        QTRY_COMPARE(requests("PATCH", "/api/bookings/b-need-reschedule").size(), 1);
        const auto patches = requests("PATCH", "/api/bookings/b-need-reschedule");
        QCOMPARE(bodyOf(patches.first())["attendees"].toArray().size(), people.size());
        // Both endings are accepted, the saved edit and the reported refusal; waiting for one of
        // them lets the request finish before the test does.
        QTRY_VERIFY(saved || toasts().join('\n').contains("error: Error updating booking"));
    }

    // A failed edit says why and brings the form back with what the user typed, so
    // the correction can be sent again.
    void failedEditKeepsWhatWasTyped()
    {
        // Scripted for the first send alone; the resend reaches the service's normal handling.
        w->fx->server().scriptNextReply("PATCH", "/api/bookings/b-review",
                                        standin::HttpResponse::json(400, QJsonObject{{"message", "Closed"}}));
        // Shared with the flow: the resend below may be answered after this test has
        // returned, and the callback must not write into its finished frame.
        auto saved = std::make_shared<bool>(false);
        BookingFlowService::createFlow()->startEditFlow(page, {}, QJsonObject{{"organizationName", "X"}, {"date", "2030-01-02"}},
                                                   "b-review", kVisit, "ENGAGEMENT", [saved] { *saved = true; }, std::nullopt);
        settle();
        // Replaces the "X" the edit began with, so there is something typed that could get lost.
        fill(step<BaseInfoDrawer>());
        press(step<BaseInfoDrawer>()->footer());
        fill(step<AttendeesDrawer>());
        press(step<AttendeesDrawer>()->footer());
        QTRY_VERIFY(toasts().contains("error: Error updating booking: Closed"));
        QVERIFY(!*saved);
        QCOMPARE(openSpinners(), 0);
        QTRY_VERIFY(step<BaseInfoDrawer>());
        const QJsonObject first = bodyOf(requests("PATCH", "/api/bookings/b-review").first());
        // The reopened form is held against the request that failed, which is the record of what
        // had been typed.
        QCOMPARE(step<BaseInfoDrawer>()->lineEdit("organizationName")->text(), first["companyName"].toString());
        // Without this the check above would also pass if the form had merely kept its first
        // value.
        QVERIFY(first["companyName"].toString() != QStringLiteral("X"));
        // Sent again as it stands, the same correction goes out.
        press(step<BaseInfoDrawer>()->footer());
        press(step<AttendeesDrawer>()->footer());
        QTRY_COMPARE(requests("PATCH", "/api/bookings/b-review").size(), 2);
        // Whole bodies are compared, so not a single field may change between the two sends.
        QCOMPARE(bodyOf(requests("PATCH", "/api/bookings/b-review").last()), first);
    }

    // ---- shared step frame

    void footerButtonWorksOnlyWithAnActionAndWhileIdle()
    {
        int runs = 0;
        // An empty action leaves the button disabled, so a footer cannot offer a press that does
        // nothing.
        FlowFooter idle(QStringLiteral("Next"), {});
        QVERIFY(!idle.button()->isEnabled());
        FlowFooter footer(QStringLiteral("Next"), [&runs] { ++runs; });
        QVERIFY(footer.button()->isEnabled());
        footer.setBusy(true);
        QVERIFY(!footer.button()->isEnabled());
        QVERIFY(footer.button()->isBusy());
        // A click while busy must not run the action; the count stays at 0 and first rises when
        // the footer is idle again.
        footer.button()->click();
        QCOMPARE(runs, 0);
        footer.setBusy(false);
        footer.button()->click();
        QCOMPARE(runs, 1);
    }

    void shellWithoutLabelKeepsCloseAtTheEnd()
    {
        // Neither a label nor a back action is set, so the frame has to hide the one and disable
        // the other.
        FlowPanelShell::Options o;
        o.title = QStringLiteral("T");
        o.step = 2;
        o.total = 4;
        FlowPanelShell shell(std::move(o));
        shell.resize(600, 400);
        shell.show();
        settle();
        QVERIFY(!shell.findChild<QLabel *>("flowStepLabel")->isVisible());
        QVERIFY(!shell.findChild<QToolButton *>("flowBackButton")->isEnabled());
        auto *close = shell.findChild<QToolButton *>("flowCloseButton");
        // In a shell 600 wide the button's right edge must lie beyond 540: the missing label must
        // not let it slide to the left.
        QVERIFY(close->geometry().right() > shell.width() - 60);
        QCOMPARE(shell.findChild<FlowStepDots *>()->progressText(), QStringLiteral("2 / 4"));
    }

    // ---- entry page

    void entryPageLaysOutAndStarts()
    {
        QCOMPARE(page->cards().size(), 3);
        // At 1000 the three cards stand side by side; at 700 they form one column and turn compact
        // so that they still fit the page.
        page->resize(1000, 800);
        QCOMPARE(page->columns(), 3);
        QVERIFY(!page->cards()[0]->compact());
        page->resize(700, 800);
        QCOMPARE(page->columns(), 1);
        QVERIFY(page->fitted());
        QVERIFY(page->cards()[0]->compact());
        // Each choice shows its own picture in its band, in the choice's colour.
        const QList<QColor> accents{QColor(0x10, 0xB9, 0x81), QColor(0xF0, 0x5E, 0x1B), QColor(0x3B, 0x82, 0xF6)};
        for (int i = 0; i < 3; ++i) {
            BookOptionCard *card = page->cards()[i];
            QVERIFY(card->hasImage());
            // Drawn on a transparent ground, so the colours found come from the card itself.
            QImage img(card->size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            card->render(&img);
            int near = 0;
            // Samples each third pixel in the card's upper half, 8 in from the edges. More than 20
            // samples have to lie within 40 of the choice's colour in each channel, which leaves
            // room for shades and smooth edges.
            for (int y = 8; y < card->height() / 2; y += 3)
                for (int x = 8; x < card->width() - 8; x += 3) {
                    const QColor c(img.pixel(x, y));
                    near += qAbs(c.red() - accents[i].red()) < 40 && qAbs(c.green() - accents[i].green()) < 40
                            && qAbs(c.blue() - accents[i].blue()) < 40;
                }
            QVERIFY2(near > 20, qPrintable(QString::number(near)));
        }
        // A picture that cannot be read leaves the band to the choice's icon.
        BookOption broken = BookScreen::choices().first();
        // A path that leads to no picture, on a copy of the first choice.
        broken.image = QStringLiteral(":/assets/images/book/missing.svg");
        BookOptionCard fallback(broken, true);
        QVERIFY(!fallback.hasImage());
        page->cards()[1]->setHovered(true);
        QVERIFY(page->cards()[1]->hovered());
        // The lift reaches its end value at once, because motion is scaled to zero for the whole
        // run.
        QCOMPARE(page->cards()[1]->lift(), 1.0);
        page->cards()[1]->setHovered(false);
        QCOMPARE(page->cards()[1]->lift(), 0.0);

        page->cards()[1]->click();
        settle();
        // The second card sets the kind of the next run to event, and the run therefore opens at
        // the base information.
        QCOMPARE(BookingFlowService::tipoDoProximoFluxo, TipoAgendamento::event);
        QVERIFY(step<BaseInfoDrawer>());
        QCOMPARE(labelOf(step<BaseInfoDrawer>()), QStringLiteral("Step 1 of 2"));
    }

    // The notice under the page title keeps two lines before it is cut, in every
    // script: Tamil and Malayalam come from fallback fonts with taller lines.
    void entryNoticeKeepsTwoLines_data()
    {
        // The widths are chosen so that the full notice needs two lines or more in its language;
        // the test checks that before it judges the result.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("English, narrow") << QStringLiteral("en") << 360;
        QTest::newRow("Tamil") << QStringLiteral("ta") << 700;
        QTest::newRow("Malayalam") << QStringLiteral("ml") << 700;
        QTest::newRow("Malayalam, narrow") << QStringLiteral("ml") << 360;
    }
    void entryNoticeKeepsTwoLines()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        // The app's own families, as the program maps them onto the machine's fonts.
        AppTheme::installFonts();
        L10n::setLanguage(language);
        // Puts English back on each way out, as the other tests compare English texts.
        auto restore = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        settle();
        page->resize(width, 800);
        settle();
        auto *notice = page->findChild<QLabel *>("bookNotice");
        QVERIFY(notice);
        // The complete notice in the chosen language, with the number of days filled in, to
        // compare with what the label shows.
        const QString full =
            L10n::trArgs("Pick one to continue. Bookings need at least %s business days of notice.", {QStringLiteral("2")});
        // Counts the lines a text takes in the label's font and width. Text parts split by line
        // breaks are laid out one by one, since QTextLayout handles a single paragraph.
        const auto linesOf = [&](const QString &text) {
            int lines = 0;
            for (const QString &part : text.split(QLatin1Char('\n'))) {
                QTextLayout layout(part, notice->font());
                layout.beginLayout();
                while (true) {
                    // An invalid line means the text is used up. The width has to be set before
                    // the next line is created, because it decides where that one starts.
                    QTextLine line = layout.createLine();
                    if (!line.isValid())
                        break;
                    line.setLineWidth(notice->width());
                    ++lines;
                }
                layout.endLayout();
            }
            return lines;
        };
        // Long enough to need two lines at this width: the point is how many it keeps.
        QVERIFY2(linesOf(full) >= 2, qPrintable(language));
        // The label's own text may be shortened, but it must still fill two lines and not fall
        // back to one.
        QCOMPARE(linesOf(notice->text()), 2);
        // Both lines are inside the label, none cut off below.
        QVERIFY(notice->height() >= notice->heightForWidth(notice->width()));
        // A text that was cut has to say so with an ellipsis at its end.
        if (notice->text() != full)
            QVERIFY(notice->text().endsWith(QString::fromUtf8("\u2026")));
    }

    void roomsEntryPanel()
    {
        page->findChild<BookOptionCard *>("bookCardRoom")->click();
        settle();
        // The room choice opens an entry panel in the window, not a step of the booking flow, so
        // it is searched for directly and not through step().
        auto *panel = w->window->findChild<EntryPanel *>();
        QVERIFY(panel);
        QCOMPARE(panel->header()->badge()->text(), QStringLiteral("Step 1 of 3"));
        QCOMPARE(panel->findChild<QLabel *>("entryPanelTitle")->text(), QStringLiteral("Choose a room"));
        // The room list itself is the panel's first step.
        QVERIFY(panel->findChild<RoomsScreen *>());
    }
};

QTEST_MAIN(TestBookingFlow)
#include "tst_booking_flow.moc"

#include "sign_in/sign_in_test_support.h"

#include "app_start.h"

#include "l10n/l10n.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/booking/area_brief_drawer.h"
#include "screens/booking/attendees_drawer.h"
#include "screens/booking/base_info_drawer.h"
#include "screens/booking/engagement_type_drawer.h"
#include "screens/booking/event_dates_picker.h"
#include "screens/booking/questionnaire_drawer.h"
#include "services/admin/admin_rules.h"
#include "services/areas/feedback_rules.h"
#include "services/booking/step_rules.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/admin/reject_user_dialog.h"
#include "widgets/areas/area_feedback_card.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/step_controls.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/animated_height.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/toast_notification.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

#include <cmath>

using testsupport::runTask;
using Answers = QMap<QString, QString>;

// The step forms on their own, against the stand-in where they load something.
class TestBookingStepForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;

    // Collects the texts of the cards that are children of the window now. Cards from earlier
    // steps of a test can still be among them, so callers look for a text with contains() or check
    // that the list is empty.
    QStringList toasts()
    {
        QStringList out;
        for (ToastCard *t : w->window->findChildren<ToastCard *>())
            out << t->message();
        return out;
    }
    // Filters by path, since the server also records other requests, such as the sign-in made by
    // init().
    QList<standin::HttpRequest> questionnaireRequests()
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : w->fx->server().receivedRequests())
            if (r.path() == QStringLiteral("/api/bookings/questionnaire"))
                out << r;
        return out;
    }
    // Opens the questionnaire step with quick fill offered. An empty type leaves engagementType
    // unset, which is different from passing an empty text. The window is the parent, so tests
    // delete the step themselves only when they want to see what it hands over on closing.
    QuestionnaireDrawer *questionnaire(const QString &type, std::optional<Answers> initial = std::nullopt,
                                       std::function<void(const Answers &)> onSubmit = {},
                                       std::function<void(const Answers &)> onChange = {})
    {
        QuestionnaireDrawer::Inputs in;
        in.stepLabel = QStringLiteral("Step 5 of 5");
        if (!type.isEmpty())
            in.engagementType = type;
        in.initial = initial;
        in.quickFill = true;
        in.onSubmit = std::move(onSubmit);
        in.onChange = std::move(onChange);
        auto *q = new QuestionnaireDrawer(std::move(in), w->window.get());
        q->resize(700, 900);
        q->show();
        return q;
    }
    // Chip `option` of question `id`.
    StepChip *chip(QuestionnaireDrawer *q, const QString &id, const QString &option)
    {
        // Compares the whole visible text. Callers use the result without checking it, so an
        // option has to be written exactly as the questions list it.
        for (StepChip *c : q->chips(id))
            if (c->text() == option)
                return c;
        return nullptr;
    }

    // A multi-line field held to a limit, opened as the app opens it, with what its
    // screen heard of the text last and what it should have heard for a text.
    struct LimitedField
    {
        // Turns null by itself if the screen destroys its field.
        QPointer<QPlainTextEdit> edit;
        // The most characters the field takes; the test fills it up to this number less the row's
        // free room.
        int limit = 0;
        // Reads what the screen last took from the field: the text itself where it is stored, or
        // the counter's label where only the length is shown.
        std::function<QString()> heard;
        // Gives the value heard() must return for a text. For a 498-character reason with a limit
        // of 500 that is "498/500"; for a note it is the text unchanged.
        std::function<QString(const QString &)> heardFor;
        // Ends the screen in the way it needs, by deleting it, closing its panel or clicking
        // Cancel. Stays empty if opening failed before it was set.
        std::function<void()> close;
    };
    // Wraps the dialog in a task that can run detached, since the call is awaited until the dialog
    // ends. The answer is dropped; only the open field matters here.
    static QCoro::Task<void> askForReason(QWidget *context, int maxLength)
    {
        co_await ReasonDialog::show(context, QStringLiteral("Cancel Booking"), QStringLiteral("Why?"),
                                    QStringLiteral("Reason"), QStringLiteral("Explain"), maxLength, false,
                                    QStringLiteral("Cancel Booking"));
    }
    // Opens the screen named by the row and fills out. It returns nothing because the QVERIFY
    // macros leave a function with a plain return, so the caller has to ask whether the test has
    // already failed.
    void openLimited(const QString &field, LimitedField &out)
    {
        // Builds heardFor for the two dialogs, which show a count and not the text.
        const auto counted = [](int limit) {
            return [limit](const QString &text) { return QStringLiteral("%1/%2").arg(text.size()).arg(limit); };
        };
        if (field == u"brief note") {
            // Shared between the drawer's callback and heard(), since both are used after this
            // function has returned and a local object would be gone.
            auto reported = std::make_shared<QJsonObject>();
            auto *brief = new AreaBriefDrawer({}, QStringLiteral("ENGAGEMENT"), false,
                                              [reported](const QJsonObject &m) { *reported = m; });
            brief->show();
            out.edit = brief->findChild<QPlainTextEdit *>(QStringLiteral("briefNote_MARKETING"));
            out.limit = 1000;
            out.heard = [reported] { return (*reported)["MARKETING"].toObject()["notas"].toString(); };
            out.heardFor = [](const QString &text) { return text; };
            out.close = [brief] { delete brief; };
        } else if (field == u"area notes") {
            // The panel is opened for the id of the signed-in user, so mira.multi has to replace
            // the ueli.user that init() signed in.
            runTask(w->auth->logout());
            runTask(w->auth->login(QStringLiteral("mira.multi"), w->passwordOf(QStringLiteral("mira.multi"))));
            QVERIFY(w->auth->currentUser());
            // The task goes on until the panel closes, so it is started detached; the test's
            // closing guard waits for it to end.
            AppStart::runDetached(showAreaApprovalPanel(w->window.get(), AreaAprovacao::marketing,
                                                        QStringLiteral("b-area-1"), {}, QStringLiteral("Harbour visit"),
                                                        w->auth->currentUser()->id()));
            QPointer<AreaApprovalPanel> panel;
            // The panel is searched for again at every poll, and the check for null comes before
            // session() is called on it.
            QTRY_VERIFY((panel = w->window->findChild<AreaApprovalPanel *>()) && !panel->session().loading());
            QCoreApplication::processEvents();
            out.edit = panel->findChild<QPlainTextEdit *>(QStringLiteral("areaNotes"));
            out.limit = 2000;
            // The panel may already be closed when this runs, hence the check before the pointer
            // is used.
            out.heard = [panel] { return panel ? panel->session().checklist().scores() : QString(); };
            out.heardFor = [](const QString &text) { return text; };
            out.close = [panel] {
                if (panel)
                    AdaptivePanel::close(panel);
            };
        } else if (field == u"reject reason") {
            // Built from JSON on the spot, so the dialog needs no pending account on the server.
            const User pending = User::fromJson({{"id", "u-pending"}, {"name", "Pedro Pending"},
                                                 {"email", "pedro.pending"}, {"roles", QJsonArray{"USER"}}});
            QPointer<AdminUi::RejectUserDialog> dialog =
                new AdminUi::RejectUserDialog(AdminUi::overlayFor(w->window.get()), pending);
            out.edit = dialog->reasonField();
            // Taken from the rule itself, so the rows follow if that limit changes; the same is
            // done for the feedback comment.
            out.limit = AdminRules::kReasonMaxLength;
            out.heard = [dialog] { return dialog->counter()->text(); };
            out.heardFor = counted(out.limit);
            out.close = [dialog] { delete dialog.data(); };
        } else if (field == u"feedback comment") {
            QPointer<AreaFeedbackCard> card = new AreaFeedbackCard(QStringLiteral("b-feedback-done"), w->window.get());
            card->resize(560, 900);
            card->show();
            // Looks the star up anew on every call and gives null while the area is not there, so
            // it can be polled during loading.
            const auto star = [card] {
                QWidget *area = card->findChild<QWidget *>(QStringLiteral("feedbackArea_MARKETING"));
                return area ? area->findChild<QToolButton *>(QStringLiteral("feedbackStar3")) : nullptr;
            };
            QTRY_VERIFY(!card->isLoading() && star() && star()->isVisibleTo(card));
            // A chosen star opens the comment.
            star()->click();
            // Searched for inside the marketing area, because feedbackComment is not a name unique
            // to one area.
            out.edit = card->findChild<QWidget *>(QStringLiteral("feedbackArea_MARKETING"))
                           ->findChild<QPlainTextEdit *>(QStringLiteral("feedbackComment"));
            QVERIFY(out.edit && out.edit->isVisibleTo(card));
            out.limit = FeedbackRules::kMaxComment;
            out.heard = [card] { return card->commentText(QStringLiteral("MARKETING")); };
            out.heardFor = [](const QString &text) { return text; };
            out.close = [card] { delete card.data(); };
        } else if (field == u"reason dialog") {
            AppStart::runDetached(askForReason(w->window.get(), 500));
            QPointer<ReasonDialog> dialog;
            QTRY_VERIFY((dialog = w->window->findChild<ReasonDialog *>()));
            out.edit = dialog->field();
            out.limit = 500;
            out.heard = [dialog] { return dialog->counterLabel()->text(); };
            out.heardFor = counted(out.limit);
            // Cancelling lets the awaited show() finish, so the detached task ends. The check
            // covers a dialog that has already gone.
            out.close = [dialog] {
                if (dialog)
                    dialog->cancelButton()->click();
            };
        }
        // Also catches a field name that matches no branch, and prints the name.
        QVERIFY2(out.edit, qPrintable(field));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Drops every callback it is given, so nothing timed happens to a toast and its card stays
        // for toasts() to find.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        // Always draws 0, so quick fill gives the same result on each run and tests can compare
        // exact values.
        StepRules::setDraw([](int) { return 0; });
    }
    // Signs in before the window is shown, so each test starts with a user and an empty window of
    // its own.
    void init()
    {
        w = std::make_unique<SignInWorld>();
        runTask(w->auth->login(QStringLiteral("ueli.user"), w->passwordOf(QStringLiteral("ueli.user"))));
        w->window->show();
    }
    // The askers go first because the ones set by tests refer to local variables that no longer
    // exist by now. The language is put back for the tests that switch it; it belongs to the
    // process and not to the world being destroyed.
    void cleanup()
    {
        EventDatesPicker::setDayAsker({});
        EventDatesPicker::setTimeAsker({});
        w.reset();
        L10n::setLanguage(QStringLiteral("en"));
    }

    // ---- questionnaire

    void questionnaireLoadsTheTypesQuestions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        QTest::newRow("hackathon") << "HACKATHON" << "eventType=HACKATHON" << "hackathon_theme";
        QTest::newRow("exchange") << "INNOVATION_EXCHANGE" << "eventType=INNOVATION_EXCHANGE" << "budget_availability";
        // Without a type the request has no query, and the list that comes back starts with the
        // same question as the exchange's.
        QTest::newRow("no type") << "" << "" << "budget_availability";
    }
    // Checks the step before and after its load. The questions must be requested once, with the
    // type in the query, and the footer must stay hidden until there is something to answer.
    void questionnaireLoadsTheTypesQuestions()
    {
        QFETCH(QString, type);
        auto *q = questionnaire(type);
        // Loading has to be on as soon as the step is created; otherwise the wait below could pass
        // before any reply arrived.
        QVERIFY(q->loading());
        QVERIFY(!q->footer()->isVisibleTo(q));
        QTRY_VERIFY(!q->loading());
        QVERIFY(!q->error());
        QTEST(q->questionList().first().id, "first");
        QCOMPARE(questionnaireRequests().size(), 1);
        QTEST(questionnaireRequests().first().query().toString(), "query");
        QVERIFY(q->footer()->isVisibleTo(q));
        QVERIFY(q->quickFillButton()->isVisibleTo(q));
        // Numbered titles with a mark on the required ones.
        auto *title = q->findChild<QLabel *>("questionTitle");
        QVERIFY(title->text().startsWith("1. "));
        QVERIFY(title->text().endsWith(" *"));
    }

    // One row for each way a load can fail: an error status, a reply without the questionnaire
    // key, and a question that lacks its type. An empty shown means that some text must appear,
    // with its wording left open.
    void questionnaireFailureOffersRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << 500 << QJsonObject{{"message", "Questionnaire offline"}} << "Questionnaire offline";
        QTest::newRow("reply without the list") << 200 << QJsonObject{{"items", QJsonArray{}}} << "";
        QTest::newRow("question without a type")
            << 200 << QJsonObject{{"questionnaire", QJsonArray{QJsonObject{{"id", "a"}, {"question", "Q"}}}}} << "";
    }
    void questionnaireFailureOffersRetry()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, shown);
        // Scripted before the step exists, since the step starts loading at once. It covers a
        // single reply, so the retry further down gets the seeded questions.
        w->fx->server().scriptNextReply("GET", "/api/bookings/questionnaire", standin::HttpResponse::json(status, body));
        auto *q = questionnaire("HACKATHON");
        QTRY_VERIFY(!q->loading());
        QVERIFY(q->error());
        if (!shown.isEmpty())
            QCOMPARE(*q->error(), shown);
        QVERIFY(!q->error()->isEmpty());
        QVERIFY(q->findChild<QWidget *>("questionnaireError")->isVisibleTo(q));
        QCOMPARE(q->findChild<QLabel *>("questionnaireErrorText")->text(), *q->error());
        // Nothing can be sent while the questions are missing.
        QVERIFY(!q->footer()->isVisibleTo(q));
        QVERIFY(!q->quickFillButton()->isVisibleTo(q));
        // The failure belongs in the step, beside the retry button, and is not repeated as a
        // toast.
        QVERIFY(toasts().isEmpty());

        // The click must bring back the loading state at once, clear the old error when the reply
        // arrives, and send exactly one more request, which makes two in all.
        q->findChild<QPushButton *>("questionnaireRetry")->click();
        QVERIFY(q->loading());
        QTRY_VERIFY(!q->loading());
        QVERIFY(!q->error());
        QCOMPARE(questionnaireRequests().size(), 2);
        QVERIFY(q->footer()->isVisibleTo(q));
        QCOMPARE(q->questionList().first().id, QStringLiteral("hackathon_theme"));
    }

    // The format cards go narrow with the step's body (under 380 px), not with their own
    // width, which is always the body's less its margins.
    void formatCardsFollowTheBodyWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // The row that tells the two measures apart: the body is over 380 px while the cards, less
        // the margins, are under it.
        QTest::newRow("wide body, cards under 380") << 392 << false;
        QTest::newRow("narrow body") << 360 << true;
        QTest::newRow("wide") << 600 << false;
    }
    // Gives the step a width and lets the layout run once, so the cards have their real size
    // before they are asked whether they are narrow.
    void formatCardsFollowTheBodyWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        auto *step = new EngagementTypeDrawer({}, w->window.get());
        step->resize(width, 700);
        step->show();
        QCoreApplication::processEvents();
        for (FormatCard *c : step->cards())
            QCOMPARE(c->narrow(), narrow);
        // Confirms the premise of the 392 px row: the card itself is below 380 px there, although
        // it must not count as narrow.
        if (width < 400)
            QVERIFY(step->cards().first()->width() < 380);
        // Dividing points by 0.75 gives pixels at 96 dpi, so the narrow description is 11.5 px,
        // which is 8.625 points.
        QCOMPARE(FormatCard::descriptionFont(true).pointSizeF() / 0.75, 11.5);
        delete step;
    }

    // A reload builds the questions anew: the fields of the old build are gone and none
    // is reused, typed text of every kind stays, and the service's words show as typed.
    void questionnaireRebuildKeepsItsFieldsAndShowsPlainText()
    {
        // The markup in the question and the help text shows whether they are displayed letter for
        // letter. The date type is one the step has no control for, so it gets a typed field named
        // answer_when.
        const QJsonObject questions{
            {"questionnaire",
             QJsonArray{QJsonObject{{"id", "theme"}, {"question", "<b>Theme</b>?"}, {"type", "text"},
                                    {"helpText", "<i>help</i>"}},
                        QJsonObject{{"id", "when"}, {"question", "When?"}, {"type", "date"}}}}};
        // The reply is scripted again before each reload below, since one script serves one
        // request.
        w->fx->server().scriptNextReply("GET", "/api/bookings/questionnaire", standin::HttpResponse::json(200, questions));
        auto *q = questionnaire("HACKATHON");
        QTRY_VERIFY(!q->loading());
        q->textInput("theme")->setPlainText("Robots");
        q->findChild<QPlainTextEdit *>("answer_when")->setPlainText("Spring");
        // Two rounds, because fields left behind by one rebuild would add up with the next.
        for (int round = 0; round < 2; ++round) {
            w->fx->server().scriptNextReply("GET", "/api/bookings/questionnaire", standin::HttpResponse::json(200, questions));
            q->retry();
            QTRY_VERIFY(!q->loading());
            // processEvents() alone does not reliably carry out deleteLater() here, so the
            // deferred deletions are sent by hand. Repeating it catches objects that are scheduled
            // for deletion during an earlier pass.
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            // Exactly one field of this name may remain; a second would belong to the build
            // before.
            QCOMPARE(q->findChildren<QPlainTextEdit *>("answer_when").size(), 1);
            QCOMPARE(q->findChild<QPlainTextEdit *>("answer_when")->toPlainText(), QStringLiteral("Spring"));
            QCOMPARE(q->textInput("theme")->toPlainText(), QStringLiteral("Robots"));
        }
        auto *title = q->findChild<QLabel *>("questionTitle");
        QCOMPARE(title->text(), QStringLiteral("1. <b>Theme</b>?"));
        // With automatic detection Qt could read the tags as rich text and hide them, so the
        // format has to be set to plain.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        for (QLabel *l : q->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("<i>help</i>"))
                QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    // Submits the same form three times: with a blank text, with a required choice open, and
    // complete. After each attempt the footer must be free again, because a button left busy would
    // block the next try.
    void questionnaireSubmitChecksAndAlwaysClearsBusy()
    {
        std::optional<Answers> sent;
        auto *q = questionnaire("HACKATHON", std::nullopt, [&sent](const Answers &a) { sent = a; });
        QTRY_VERIFY(!q->loading());
        // A required text left blank.
        q->textInput("hackathon_theme")->setPlainText("   ");
        q->footer()->button()->click();
        QVERIFY(toasts().contains("Please answer all required questions"));
        QVERIFY(!sent);
        QVERIFY(!q->submitting());
        QVERIFY(!q->footer()->busy());
        QVERIFY(q->footer()->button()->isEnabled());
        QVERIFY(q->findChildren<QLabel *>().size() > 0);
        // Then the first required choice, named by its question.
        q->textInput("hackathon_theme")->setPlainText(" Sort parcels by photo ");
        q->footer()->button()->click();
        QVERIFY(toasts().contains("Please select an option for: Which format fits best?"));
        QVERIFY(!q->footer()->busy());
        QVERIFY(!sent);

        chip(q, "hackathon_format", "Prototype Sprint - Build a working prototype from a given concept")->click();
        chip(q, "hackathon_team_size", "Small (3-5 teams, 15-25 participants)")->click();
        chip(q, "hackathon_team_size", "Small (3-5 teams, 15-25 participants)")->click();   // stays chosen
        // This question takes several choices. They are sent as one text joined by a comma and a
        // space.
        chip(q, "hackathon_deliverables", "Source code repository")->click();
        chip(q, "hackathon_deliverables", "Working prototype / demo")->click();
        // Picked and then dropped again, unlike the team size above: a question with several
        // choices lets go of a chip on the second click.
        chip(q, "hackathon_technologies", "Cloud infrastructure")->click();
        chip(q, "hackathon_technologies", "Cloud infrastructure")->click();   // unpicked
        // A kind of question the client does not know: typed, never sent.
        auto *date = q->findChild<QPlainTextEdit *>("answer_hackathon_judging_day");
        QVERIFY(date);
        date->setPlainText("next Friday");
        q->footer()->button()->click();
        QVERIFY(sent);
        // Five answers and no sixth: the judging day is absent although it was typed, while the
        // optional technologies question is present with an empty text.
        QCOMPARE(*sent, (Answers{{"hackathon_theme", "Sort parcels by photo"},
                                 {"hackathon_format", "Prototype Sprint - Build a working prototype from a given concept"},
                                 {"hackathon_technologies", ""},
                                 {"hackathon_team_size", "Small (3-5 teams, 15-25 participants)"},
                                 {"hackathon_deliverables", "Source code repository, Working prototype / demo"}}));
        QVERIFY(!q->footer()->busy());
        // Sending does not reset the form, so the choice is still marked.
        QVERIFY(chip(q, "hackathon_team_size", "Small (3-5 teams, 15-25 participants)")->marked());
    }

    // A "Create Booking" refused for a missing answer keeps the keyboard, so the next
    // key tries again rather than reaching the control after it.
    void questionnaireRefusalKeepsTheKeyboardOnCreateBooking()
    {
        auto *q = questionnaire("HACKATHON");
        QTRY_VERIFY(!q->loading());
        // Keyboard focus is only reported for an active window, so the checks below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
        QPushButton *create = q->footer()->button();
        create->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), create);
        // Sent through the keyboard, since a mouse click could move the focus and hide the problem
        // this guards against.
        QTest::keyClick(create, Qt::Key_Space);
        QVERIFY(toasts().contains("Please answer all required questions"));
        QVERIFY(!q->footer()->busy());
        QCOMPARE(QApplication::focusWidget(), create);
    }

    // Answers go in as the joined texts a submit produces, are split back into marked chips, and
    // come out through onChange when the step is deleted.
    void questionnaireReloadsEarlierAnswersAndHandsOverWhatWasAnswered()
    {
        std::optional<Answers> partial;
        auto *q = questionnaire("INNOVATION_EXCHANGE",
                                Answers{{"key_expectations", "Discuss specific project opportunities, Networking with leadership and specialists"},
                                        {"budget_availability", "No"},
                                        {"retired_question", "x"}},
                                {}, [&partial](const Answers &a) { partial = a; });
        QTRY_VERIFY(!q->loading());
        QVERIFY(chip(q, "key_expectations", "Discuss specific project opportunities")->marked());
        QVERIFY(chip(q, "key_expectations", "Networking with leadership and specialists")->marked());
        QVERIFY(chip(q, "budget_availability", "No")->marked());
        QVERIFY(!chip(q, "budget_availability", "Yes")->marked());
        QVERIFY(!chip(q, "digital_maturity", "Initial - Beginning digital transformation journey")->marked());
        chip(q, "digital_maturity", "Initial - Beginning digital transformation journey")->click();
        // Deleting the step is what triggers onChange; nothing was submitted here.
        delete q;
        QVERIFY(partial);
        // The keys come sorted because the answers are a QMap. retired_question is gone, since
        // only questions in the loaded list are handed over.
        QCOMPARE(partial->keys(), (QStringList{"budget_availability", "digital_maturity", "key_expectations"}));
    }

    // Quick fill must leave a form that passes the submit checks without further input.
    void questionnaireQuickFillAnswersTheSeed()
    {
        std::optional<Answers> sent;
        auto *q = questionnaire("HACKATHON", std::nullopt, [&sent](const Answers &a) { sent = a; });
        QTRY_VERIFY(!q->loading());
        q->quickFillButton()->click();
        QVERIFY(toasts().contains("Questionnaire filled"));
        q->footer()->button()->click();
        QVERIFY(sent);
        // An exact match is possible because the draw is fixed at 0 in initTestCase().
        QCOMPARE(sent->value("hackathon_technologies"), QStringLiteral("AI/ML frameworks, Cloud infrastructure, Data & analytics tools"));
    }

    // ---- dates picker

    void pickerDaysAndModes_data()
    {
        QTest::addColumn<bool>("umDiaSo");
        QTest::newRow("one day") << true;
        QTest::newRow("several days") << false;
    }
    // Runs the same picker in both modes. With one day allowed, the first pick removes the add
    // button until the day is removed; with several, picks collect, repeats are ignored and the
    // days stay sorted.
    void pickerDaysAndModes()
    {
        QFETCH(bool, umDiaSo);
        // The answers of the day dialog in order: a day, the same day again, then an earlier one.
        QList<QDate> queue = {QDate(2030, 3, 12), QDate(2030, 3, 12), QDate(2030, 3, 10)};
        // Replaces the dialog, so no window has to be operated. It refers to the local queue, and
        // once that is empty it answers nothing, like a dialog that was dismissed.
        EventDatesPicker::setDayAsker([&queue](QWidget *, bool) -> QCoro::Task<std::optional<QDate>> {
            co_return queue.isEmpty() ? std::nullopt : std::optional<QDate>(queue.takeFirst());
        });
        int reports = 0;
        QList<QDate> reported;
        EventDatesPicker::Args a;
        a.kind = QStringLiteral("EVENT");
        a.umDiaSo = umDiaSo;
        a.aoMudar = [&](const QList<QDate> &d, const std::optional<JanelaDeHorario> &) {
            ++reports;
            reported = d;
        };
        EventDatesPicker picker(a, w->window.get());
        picker.show();
        // Looks the button up on each call, because the picker takes it away and brings it back.
        auto add = [&picker] { return picker.findChild<QPushButton *>("addDayButton"); };
        QCOMPARE(add()->text(), QStringLiteral("Pick a day"));
        // Hours are offered only once at least one day is chosen.
        QVERIFY(!picker.findChild<QPushButton *>("hourMorning")->isVisibleTo(&picker));
        add()->click();
        QTRY_COMPARE(reports, 1);
        QCOMPARE(picker.findChild<QLabel *>("eventDatesTitle")->text(), umDiaSo ? QStringLiteral("When") : QStringLiteral("Event days"));
        QCoreApplication::processEvents();
        if (umDiaSo) {
            // One day only: the add button goes until the day is removed.
            QVERIFY(!add());
            // Removing a day is a change like adding one, so the owner hears of it and the count
            // goes to 2.
            picker.findChild<QToolButton *>("dayChipRemove")->click();
            QCOMPARE(reports, 2);
            QCOMPARE(add()->text(), QStringLiteral("Pick a day"));
            return;
        }
        QCOMPARE(add()->text(), QStringLiteral("Add a day"));
        runTask(picker._adicionar());   // the same day again: nothing to report
        QCOMPARE(reports, 1);
        runTask(picker._adicionar());
        QCOMPARE(reports, 2);
        // The 10th was picked last and is still reported first, so the days are kept in date
        // order.
        QCOMPARE(reported, (QList<QDate>{QDate(2030, 3, 10), QDate(2030, 3, 12)}));
        // Two event days block two days.
        QVERIFY(picker.findChild<QWidget *>("blockingPreview")->isVisibleTo(&picker));
        QCOMPARE(picker.findChildren<QWidget *>("blockingPreviewRow").size(), 2);
        // An owner that passes back what was reported changes nothing.
        EventDatesPicker::Args same = a;
        // Starts as a copy of the first arguments, callback included, so only the days differ from
        // what the picker was built with.
        same.dias = reported;
        picker.setArgs(same);
        QCOMPARE(picker.dias(), reported);
    }

    // Follows one picker through its hour cards and both time edits. Each step builds on the
    // window the step before left behind, so the order of the clicks matters.
    void pickerHours()
    {
        EventDatesPicker::Args a;
        a.kind = QStringLiteral("ENGAGEMENT");
        a.engagementType = QStringLiteral("ORVELA_VISIT");
        a.umDiaSo = true;
        a.dias = {QDate(2030, 3, 13)};
        std::optional<JanelaDeHorario> last;
        a.aoMudar = [&last](const QList<QDate> &, const std::optional<JanelaDeHorario> &j) { last = j; };
        EventDatesPicker picker(a, w->window.get());
        picker.show();
        // -1 means that no card is marked; cards count from 0.
        QCOMPARE(picker.markedCard(), -1);
        picker.findChild<QPushButton *>("hourOther")->click();
        // With no hours chosen before, the free window opens at 09:00 to 13:00 and is reported at
        // once.
        QCOMPARE(last->text(), QStringLiteral("09:00 \u2013 13:00"));
        QCOMPARE(picker.markedCard(), 3);
        picker.findChild<QPushButton *>("hourAfternoon")->click();
        QCOMPARE(picker.markedCard(), 1);
        QVERIFY(!picker.findChild<QPushButton *>("hourStart")->isVisibleTo(&picker));
        // Opening the free hours again starts from the window of the card marked last, here the
        // afternoon's 14:00 to 18:00.
        picker.findChild<QPushButton *>("hourOther")->click();
        QCOMPARE(last->text(), QStringLiteral("14:00 \u2013 18:00"));
        QCOMPARE(picker.markedCard(), 3);   // only "Other hours", though it equals a preset
        auto *outside = picker.findChild<QLabel *>("hourOutsideNote");
        QVERIFY(!outside->isVisibleTo(&picker));

        // One minute before 08:00, the smallest step that brings up the note about hours outside
        // 08:00-19:00.
        QTime answer(7, 59);
        EventDatesPicker::setTimeAsker([&answer](QWidget *, QTime, const QString &) -> QCoro::Task<std::optional<QTime>> {
            co_return answer;
        });
        // true edits the start and false the end. A new start that is still before the end leaves
        // the end alone.
        runTask(picker._editarHora(true));
        QCOMPARE(last->text(), QStringLiteral("07:59 \u2013 18:00"));
        QVERIFY(outside->isVisibleTo(&picker));
        QCOMPARE(outside->text(), QStringLiteral("Outside 08:00-19:00. It still works, the team just needs to know."));
        // The note comes with its information mark.
        auto *line = picker.findChild<QWidget *>("hourOutsideLine");
        QVERIFY(line && line->isAncestorOf(outside));
        auto *mark = line->findChild<QLabel *>("icon_info_outline");
        QVERIFY(mark && mark->isVisibleTo(&picker));
        answer = QTime(6, 0);   // an end before the start keeps the length
        runTask(picker._editarHora(false));
        // 07:59 to 18:00 lasts 10 hours and 1 minute. Counted back from 06:00 that gives 19:59, so
        // the start wraps round past midnight.
        QCOMPARE(last->text(), QStringLiteral("19:59 \u2013 06:00"));
    }

    // A window handed in by the owner that is no preset (a resumed draft's "Other
    // hours", 13:30 to 16:30) is kept as it is, but marks no card and shows no fields
    // until the user chooses; "Other hours" then offers that same window to edit.
    void pickerKeepsAWindowHandedIn()
    {
        EventDatesPicker::Args a;
        a.kind = QStringLiteral("EVENT");
        a.dias = {QDate(2030, 3, 13)};
        a.janela = JanelaDeHorario(QTime(13, 30), QTime(16, 30));
        std::optional<JanelaDeHorario> last;
        a.aoMudar = [&last](const QList<QDate> &, const std::optional<JanelaDeHorario> &j) { last = j; };
        EventDatesPicker picker(a, w->window.get());
        picker.show();
        // The window is kept from the start, before any click, so an owner reading janela() does
        // not lose the draft's hours.
        QCOMPARE(picker.janela(), a.janela);
        QCOMPARE(picker.markedCard(), -1);
        QVERIFY(!picker.findChild<QPushButton *>("hourStart")->isVisibleTo(&picker));
        // The owner passing the same window back changes nothing.
        picker.setArgs(a);
        QCOMPARE(picker.markedCard(), -1);
        picker.findChild<QPushButton *>("hourOther")->click();
        // The report carries 13:30 to 16:30 and not the 09:00 to 13:00 that an empty picker
        // offers.
        QCOMPARE(last, a.janela);
        QCOMPARE(picker.markedCard(), 3);
        QVERIFY(picker.findChild<QPushButton *>("hourStart")->isVisibleTo(&picker));
        QCOMPARE(picker.findChild<QPushButton *>("hourStart")->accessibleName(), QStringLiteral("Starts 13:30"));
    }

    // One exchange day takes up three days, with setup and teardown around it, and the header has
    // to give that total.
    void pickerPreviewForAnExchange()
    {
        EventDatesPicker::Args a;
        a.kind = QStringLiteral("ENGAGEMENT");
        a.engagementType = QStringLiteral("INNOVATION_EXCHANGE");
        a.dias = {QDate(2030, 3, 13)};   // a Wednesday
        EventDatesPicker picker(a, w->window.get());
        picker.show();
        const auto rows = picker.findChildren<QWidget *>("blockingPreviewRow");
        QCOMPARE(rows.size(), 3);
        // Only the end of the name is compared, so these checks do not depend on how the date
        // before it is written.
        QVERIFY(rows[0]->accessibleName().endsWith("Setup"));
        QVERIFY(rows[1]->accessibleName().endsWith("Event day"));
        QVERIFY(rows[2]->accessibleName().endsWith("Teardown"));
        auto *header = picker.findChild<QLabel *>("blockingPreviewHeader");
        QCOMPARE(header->text(), QStringLiteral("This will block 3 day(s)"));
        // A calendar-busy mark stands before the text, on its line.
        auto *icon = picker.findChild<QLabel *>("icon_event_busy");
        QVERIFY(icon && icon->isVisibleTo(&picker));
        QVERIFY(!icon->pixmap().isNull());
        // Both rectangles are mapped to the picker, since the mark and the header may sit in
        // different containers with their own coordinates.
        const QRect iconAt(icon->mapTo(&picker, QPoint()), icon->size());
        const QRect headerAt(header->mapTo(&picker, QPoint()), header->size());
        QVERIFY(iconAt.right() < headerAt.left());
        // Compares the middle of the mark with the header's top and bottom, so a small difference
        // in height between the two is allowed.
        QVERIFY(iconAt.center().y() > headerAt.top() && iconAt.center().y() < headerAt.bottom());
    }

    // Each blocked day shows its whole date, whatever the language writes; the dates
    // stand in one column.
    void pickerPreviewShowsWholeDates_data()
    {
        QTest::addColumn<QString>("language");
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    // Repeats the preview in every supported language, since the width of a date depends on its
    // day and month names.
    void pickerPreviewShowsWholeDates()
    {
        QFETCH(QString, language);
        // Set before the picker is built, so its texts are made in this language from the start;
        // cleanup() returns to English.
        L10n::setLanguage(language);
        EventDatesPicker::Args a;
        a.kind = QStringLiteral("ENGAGEMENT");
        a.engagementType = QStringLiteral("INNOVATION_EXCHANGE");
        // The days lie a week apart, so their blocks do not overlap: two days with setup and
        // teardown make six rows.
        a.dias = {QDate(2030, 12, 18), QDate(2030, 12, 25)};
        EventDatesPicker picker(a, w->window.get());
        picker.resize(640, 600);
        picker.show();
        // Widths mean something only after the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        const auto dates = picker.findChildren<QLabel *>("blockingPreviewDate");
        QCOMPARE(dates.size(), 6);
        QSet<QString> texts;
        for (QLabel *date : dates) {
            texts << date->text();
            // Equal widths are what lets the dates stand in one column.
            QCOMPARE(date->width(), dates.first()->width());
            QVERIFY2(date->width() >= date->fontMetrics().horizontalAdvance(date->text()),
                     qPrintable(date->text() + QStringLiteral(" in ") + QString::number(date->width())));
        }
        QCOMPARE(texts.size(), 6);   // no two days read alike
        // The expected text follows the language's own names in one fixed pattern, "Wed, Dec 18"
        // in English.
        QVERIFY(texts.contains(QLocale(language).toString(QDate(2030, 12, 18), QStringLiteral("ddd, MMM d"))));
    }

    // The picker's motion, put at chosen instants: the blocking preview opens and closes
    // over 220 ms, free hours over 200 ms (both ease-out cubic), and an hour card's mark
    // blends over 140 ms. Under reduced motion each shows its end at once.
    void pickerSizesMove_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    // Sets each animation to a chosen time in place of waiting for it, so the sizes in between can
    // be compared exactly. With reduced motion the same steps must reach the same ends without any
    // animation object.
    void pickerSizesMove()
    {
        QFETCH(bool, reduced);
        // A motion setting with a fixed answer, so the test does not depend on the machine it runs
        // on.
        class Setting : public ReducedMotion
        {
        public:
            explicit Setting(bool on) : m_on(on) {}
            bool enabled() const override { return m_on; }
            bool m_on;
        };
        // Applies to the whole process and has to be in place before the picker makes its first
        // change; the last line of the test puts NoMotion back.
        ReducedMotion::setInstance(std::make_shared<Setting>(reduced));
        EventDatesPicker::Args a;
        a.kind = QStringLiteral("EVENT");
        a.dias = {QDate(2030, 3, 12)};
        // As a step holds it: on a step body, at the top of a column with room below.
        StepBody body(w->window.get());
        body.setPaintsBackground(true);
        auto *column = new QVBoxLayout(&body);
        column->setContentsMargins(20, 20, 20, 20);
        // Owned by the body and deleted with it; the reference only spares the arrow in the calls
        // below.
        EventDatesPicker &picker = *new EventDatesPicker(a, &body);
        column->addWidget(&picker);
        // Takes up the free height, so the boxes in the picker get the height they ask for and are
        // not stretched.
        column->addStretch(1);
        body.setGeometry(0, 0, 520, 760);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        AnimatedHeight *preview = picker.previewBox();
        AnimatedHeight *free = picker.freeSlotBox();
        QCOMPARE(preview->height(), 0);   // one event day blocks only itself: no preview
        QCOMPARE(free->height(), 0);
        // The progress of an ease-out cubic at half time: 1 - 0.5 * 0.5 * 0.5 = 0.875. After half
        // the time a box has covered seven eighths of its way.
        const double half = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5);
        // Pictures are written only when this variable names a directory; the checks are the same
        // either way.
        const QString shots = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");

        // A second day: the preview shows at once inside a box that grows from nothing.
        picker.addDay(QDate(2030, 3, 14));
        QVERIFY(preview->content()->isVisibleTo(&picker));
        const int open = preview->targetHeight();
        QVERIFY(open > 40);
        if (reduced) {
            QVERIFY(!preview->anim());
        } else {
            QVERIFY(preview->anim());
            QCOMPARE(preview->anim()->duration(), EventDatesPicker::kPreviewMs);
            // 110 of 220 ms is half the time, so a box that opens to 200 px stands at 175.
            preview->anim()->setCurrentTime(110);
            // Asks for the height the box wants now, since its real height follows only with the
            // next layout.
            QCOMPARE(preview->heightForWidth(preview->width()), int(std::lround(0 + (open - 0) * half)));
            if (!shots.isEmpty()) {
                // Carries out the pending layout at once, so the picture shows the half-open box.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                body.grab().save(shots + QStringLiteral("/picker-preview-opening.png"));
            }
            preview->anim()->setCurrentTime(220);
        }
        QCOMPARE(preview->heightForWidth(preview->width()), open);
        // The real height arrives with a later pass of the event loop, hence the retry.
        QTRY_COMPARE(preview->height(), open);

        // Hour cards: the mark moves from one card to the next.
        picker.findChild<QPushButton *>("hourMorning")->click();
        if (!reduced) {
            QVERIFY(picker.cardAnimation(0));
            QCOMPARE(picker.cardAnimation(0)->duration(), EventDatesPicker::kMarkMs);
            // The full 140 ms, after which the card must be completely marked.
            picker.cardAnimation(0)->setCurrentTime(140);
        }
        QCOMPARE(picker.cardMark(0), 1.0);
        // How green the card's fill is, as painted (a spot clear of its icon and text).
        auto *afternoon = picker.findChild<QPushButton *>("hourAfternoon");
        auto fill = [afternoon] {
            const QImage img = afternoon->grab().toImage();
            const QColor c = img.pixelColor(img.width() - 8, img.height() / 2);
            // White and grey give about 0 here, and a green tint gives more, so the difference
            // rises with the mark whatever the brightness.
            return c.green() - c.red();
        };
        // Taken while the afternoon card is unmarked, as the base for the two later readings.
        const int before = fill();
        afternoon->click();
        if (!reduced) {
            // Both cards are set to half time: the old one fades to 0.125 while the new one
            // reaches 0.875, so the two marks add up to 1.
            picker.cardAnimation(0)->setCurrentTime(70);
            picker.cardAnimation(1)->setCurrentTime(70);
            QCOMPARE(picker.cardMark(0), 1.0 - half);
            QCOMPARE(picker.cardMark(1), half);
            const int middle = fill();
            QVERIFY2(middle > before, qPrintable(QStringLiteral("%1 %2").arg(before).arg(middle)));
            picker.cardAnimation(0)->setCurrentTime(140);
            picker.cardAnimation(1)->setCurrentTime(140);
            // The fill must go on changing after the midpoint, so the paint follows the blend and
            // does not jump to its end.
            QVERIFY2(fill() > middle, qPrintable(QStringLiteral("%1 %2").arg(middle).arg(fill())));
        } else {
            QVERIFY(fill() > before);
        }
        // A finished blend leaves no animation behind; null is how the picker says that a card is
        // at rest.
        QVERIFY(!picker.cardAnimation(0) && !picker.cardAnimation(1));
        QCOMPARE(picker.cardMark(0), 0.0);
        QCOMPARE(picker.cardMark(1), 1.0);

        // Free hours grow open below the cards.
        picker.findChild<QPushButton *>("hourOther")->click();
        const int freeOpen = free->targetHeight();
        QVERIFY(freeOpen > 30);
        if (!reduced) {
            QCOMPARE(free->anim()->duration(), EventDatesPicker::kFreeSlotMs);
            free->anim()->setCurrentTime(100);
            // 100 of 200 ms, again half the time, so seven eighths of the full height.
            QCOMPARE(free->heightForWidth(free->width()), int(std::lround(freeOpen * half)));
            if (!shots.isEmpty()) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                body.grab().save(shots + QStringLiteral("/picker-free-hours-opening.png"));
            }
            free->anim()->setCurrentTime(200);
        }
        QTRY_COMPARE(free->height(), freeOpen);

        // Down to one day: the preview's content goes at once and its box closes.
        picker._remover(QDate(2030, 3, 14));
        QVERIFY(!preview->content()->isVisibleTo(&picker));
        // The target drops to zero straight away; only the box's current height takes time to
        // follow.
        QCOMPARE(preview->targetHeight(), 0);
        if (!reduced) {
            QVERIFY(preview->anim());
            preview->anim()->setCurrentTime(110);
            // Closing runs along the same curve: at half time one eighth is left, 25 px of 200.
            QCOMPARE(preview->heightForWidth(preview->width()), int(std::lround(open + (0 - open) * half)));
            preview->anim()->setCurrentTime(220);
        }
        QTRY_COMPARE(preview->height(), 0);
        // Puts back the setting without motion, so later tests do not meet this one's.
        ReducedMotion::setInstance(std::make_shared<NoMotion>());
    }

    // ---- attendees

    void attendeesRowsAndChecks()
    {
        std::optional<QList<QJsonObject>> sent;
        AttendeesDrawer::Inputs in;
        in.quickFill = true;
        in.onSubmit = [&sent](const QList<QJsonObject> &l) { sent = l; };
        AttendeesDrawer d(in, w->window.get());
        d.show();
        // An empty list still starts with one blank row, and that row has no remove button, so the
        // form cannot end up without rows.
        QCOMPARE(d.rowCount(), 1);
        QVERIFY(!d.row(0).remove->isVisibleTo(&d));
        auto *badges = d.footer()->findChild<QLabel *>("flowFooterHint");
        QCOMPARE(badges->text(), QStringLiteral("0 badges"));
        QVERIFY(badges->isVisibleTo(&d));
        // All blank: every row shows its errors and nothing goes out.
        d.footer()->button()->click();
        // An entirely blank list is refused instead of being sent as an empty one.
        QVERIFY(!sent);
        QCOMPARE(d.row(0).nameField->error(), QStringLiteral("Name is required"));
        QCOMPARE(d.row(0).emailField->error(), QStringLiteral("Email is required"));
        d.row(0).name->setText("Bo Li");
        d.row(0).email->setText(" bo@x.io ");
        // With a second row there is something left after a removal, so the first row gets its
        // remove button.
        d._add();
        QVERIFY(d.row(0).remove->isVisibleTo(&d));
        // A blank row among filled ones fails too.
        d.footer()->button()->click();
        QVERIFY(!sent);
        QCOMPARE(d.row(1).nameField->error(), QStringLiteral("Name is required"));
        // A row counts as a badge as soon as any of its fields is filled, here only the position.
        // That makes two, while the blank row at the start counted as none.
        d.row(1).position->setText("CTO");
        QCOMPARE(badges->text(), QStringLiteral("2 badges"));
        // One letter is below the two-character minimum, and the e-mail on the next line has a
        // space inside, which trimming cannot repair.
        d.row(1).name->setText("A");
        d.row(1).email->setText("a b@x.io");
        d.footer()->button()->click();
        QVERIFY(!sent);
        QCOMPARE(d.row(1).nameField->error(), QStringLiteral("At least 2 characters"));
        QCOMPARE(d.row(1).emailField->error(), QStringLiteral("Invalid email"));
        d._remove(1);
        QCOMPARE(d.rowCount(), 1);
        QVERIFY(!d.row(0).remove->isVisibleTo(&d));
        d.footer()->button()->click();
        // The e-mail is sent without its outer spaces, and the empty position is left out of the
        // object altogether.
        QCOMPARE(*sent, (QList<QJsonObject>{QJsonObject{{"name", "Bo Li"}, {"email", "bo@x.io"}}}));
    }

    // Starts two short of the limit, so quick fill has more people than places and must stop at
    // 50.
    void attendeesStopAtFifty()
    {
        AttendeesDrawer::Inputs in;
        QList<QJsonObject> many;
        for (int i = 0; i < 48; ++i)
            many << QJsonObject{{"name", QStringLiteral("Guest %1").arg(i)}, {"email", QStringLiteral("g%1@x.io").arg(i)}};
        in.initial = many;
        std::optional<QList<QJsonObject>> handed;
        in.onChange = [&handed](const QList<QJsonObject> &l) { handed = l; };
        auto *d = new AttendeesDrawer(in, w->window.get());
        d->show();
        QVERIFY(d->addButton()->isVisibleTo(d));
        // Adds after the 48 guests already there, which leaves room for two.
        d->_fillMockData();
        QCOMPARE(d->rowCount(), 50);
        QVERIFY(!d->addButton()->isVisibleTo(d));
        // Called directly, since the button is hidden by now; the limit has to hold in the method
        // too.
        d->_add();
        QCOMPARE(d->rowCount(), 50);
        // Deleting the drawer hands the list to onChange, which fills handed.
        delete d;
        QCOMPARE(handed->size(), 50);
        // The last place is held by a person from quick fill, so the rows were added at the end.
        QCOMPARE(handed->last()["email"].toString(), QStringLiteral("kofi.mensah@example.org"));
    }

    // ---- fields at their limit

    // A field at its limit takes in only what fits, at the cursor: the text already there
    // is never cut from behind, the cursor stays where the user left it, and the screen
    // hears the kept text.
    void fieldsKeepTheirTextAtTheLimit_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("room");       // characters free before the edit
        QTest::addColumn<int>("cursor");     // where the edit happens (-1: at the end)
        QTest::addColumn<int>("selected");   // characters selected there
        QTest::addColumn<QString>("typed");  // keys typed
        QTest::addColumn<QString>("pasted"); // or text pasted
        QTest::addColumn<QString>("kept");   // what of the insert stays
        QTest::newRow("typing in a full note") << "brief note" << 0 << 400 << 0 << "xyz" << "" << "";
        QTest::newRow("typing at the end of a full note") << "brief note" << 0 << -1 << 0 << "x" << "" << "";
        // Two characters fit, so of the three keys x and y are kept and z is refused.
        QTest::newRow("typing up to the limit") << "brief note" << 2 << 10 << 0 << "xyz" << "" << "xy";
        QTest::newRow("paste larger than the room") << "brief note" << 5 << 500 << 0 << "" << "12345678" << "12345";
        // The text is full, but the three selected characters give way, so three of the six pasted
        // ones fit.
        QTest::newRow("paste over a selection") << "brief note" << 0 << 20 << 3 << "" << "abcdef" << "abc";
        QTest::newRow("paste into a full note") << "brief note" << 0 << 0 << 0 << "" << "abc" << "";
        QTest::newRow("area notes: typing when full") << "area notes" << 0 << 400 << 0 << "xyz" << "" << "";
        QTest::newRow("area notes: paste larger than the room") << "area notes" << 5 << 1500 << 0 << ""
                                                                << "12345678" << "12345";
        QTest::newRow("reject reason: typing up to the limit") << "reject reason" << 2 << 10 << 0 << "xyz" << ""
                                                               << "xy";
        QTest::newRow("reject reason: paste over a selection") << "reject reason" << 0 << 20 << 3 << "" << "abcdef"
                                                               << "abc";
        QTest::newRow("feedback comment: paste in the middle") << "feedback comment" << 2 << 700 << 0 << ""
                                                              << "uvwxyz" << "uv";
        QTest::newRow("reason dialog: typing when full") << "reason dialog" << 0 << 100 << 0 << "x" << "" << "";
        QTest::newRow("reason dialog: paste at the start") << "reason dialog" << 3 << 0 << 0 << "" << "abcdef"
                                                           << "abc";
    }
    // Fills the field to its limit less the row's free room, makes one edit at the cursor, and
    // compares text, cursor and what the screen heard with a result worked out apart from the
    // widget.
    void fieldsKeepTheirTextAtTheLimit()
    {
        QFETCH(QString, field);
        QFETCH(int, room);
        QFETCH(int, cursor);
        QFETCH(int, selected);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        // Declared before the guard below, which refers to it and runs first when the function
        // ends.
        LimitedField limited;
        openLimited(field, limited);
        // Closes the screen on every way out, including a failed check, and then waits for the
        // detached tasks, so none still runs when cleanup() destroys the window.
        const auto closing = qScopeGuard([&] {
            if (limited.close)
                limited.close();
            QTRY_COMPARE(AppStart::detachedRunning(), 0);
        });
        // A failed check inside openLimited() ends only that function, so the test has to stop
        // here before it uses a null field.
        if (QTest::currentTestFailed())
            return;
        QPlainTextEdit *note = limited.edit;
        // Each character says where it stood, so a cut anywhere shows.
        QString text;
        // The letters run from A to Z over and over, so text lost or moved in the middle changes
        // the comparison as well as the length.
        for (int i = 0; i < limited.limit - room; ++i)
            text += QChar(u'A' + i % 26);
        // -1 stands for the end, whose position is known only once the text is built.
        if (cursor < 0)
            cursor = int(text.size());
        note->setPlainText(text);
        note->setFocus();
        QTextCursor at = note->textCursor();
        at.setPosition(cursor);
        // Keeping the anchor selects from the cursor onwards; with 0 selected characters it stays
        // a plain cursor.
        at.setPosition(cursor + selected, QTextCursor::KeepAnchor);
        note->setTextCursor(at);
        if (!typed.isEmpty()) {
            // Keys arrive one at a time and a paste arrives as a whole, so the rows reach the
            // limit in both ways.
            QTest::keyClicks(note, typed);
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            note->paste();
        }
        // For the 1000-character note with 5 free and the cursor at 500: 500 letters, then 12345,
        // then the other 495, which makes 1000.
        const QString expected = text.left(cursor) + kept + text.mid(cursor + selected);
        // Passing both this and the next comparison shows that the row's expected text itself
        // stays within the limit.
        QCOMPARE(note->toPlainText(), expected.left(limited.limit));
        QCOMPARE(note->toPlainText(), expected);
        // The cursor ends right after the characters that were kept, not at the end of the text.
        QCOMPARE(note->textCursor().position(), cursor + kept.size());
        QCOMPARE(limited.heard(), limited.heardFor(expected));
    }

    // ---- base information

    void baseInfoChecksAndHandsOver_data()
    {
        QTest::addColumn<bool>("event");
        QTest::newRow("engagement") << false;
        QTest::newRow("event") << true;
    }
    // Submits four times, each time with the next gap filled: required fields, then a day, then
    // the hours, then a complete form. The checks run in that order, so each attempt shows one new
    // message.
    void baseInfoChecksAndHandsOver()
    {
        QFETCH(bool, event);
        std::optional<QJsonObject> sent;
        std::optional<QJsonObject> snapshot;
        BaseInfoDrawer::Inputs in;
        in.kind = event ? TipoAgendamento::event : TipoAgendamento::engagement;
        in.engagementType = QStringLiteral("ORVELA_VISIT");
        // The name is filled in beforehand, which is why it shows no error after the first submit
        // while the employee id does.
        in.initial = QJsonObject{{"requesterName", "Ueli User"}};
        in.quickFill = true;
        in.onSubmit = [&sent](const QJsonObject &m) { sent = m; };
        in.onChange = [&snapshot](const QJsonObject &m) { snapshot = m; };
        auto *d = new BaseInfoDrawer(in, w->window.get());
        d->resize(700, 900);
        d->show();
        d->footer()->button()->click();
        QVERIFY(!sent);
        QVERIFY(!d->busy());
        QVERIFY(toasts().contains("Please fill in all required fields"));
        QCOMPARE(d->field("employeeId")->error(), QStringLiteral("Employee ID is required"));
        QCOMPARE(d->field("requesterName")->error(), QString());
        // An event does not ask for an audience, so only the engagement shows this error.
        QCOMPARE(d->field("targetAudience")->error(),
                 event ? QString() : QStringLiteral("Please select at least one target audience"));

        d->lineEdit("employeeId")->setText("100234");
        if (event) {
            d->lineEdit("eventName")->setText(" Tech Talk ");
        } else {
            d->lineEdit("organizationName")->setText("Acme");
            d->verticalBox()->setCurrentIndex(d->verticalBox()->findData("CMT"));
            // OTHER brings up a field for the free text, and choosing PARTNER next must hide it
            // again.
            d->organizationTypeBox()->setCurrentIndex(d->organizationTypeBox()->findData("OTHER"));
            QVERIFY(d->field("organizationTypeOther")->isVisibleTo(d));
            d->organizationTypeBox()->setCurrentIndex(d->organizationTypeBox()->findData("PARTNER"));
            QVERIFY(!d->field("organizationTypeOther")->isVisibleTo(d));
            d->setAudiences({"Business Leaders", "Innovation Team"});
        }
        // The form is right but no day is picked.
        d->footer()->button()->click();
        QVERIFY(!sent);
        QVERIFY(toasts().contains("Pick at least one day."));
        QCOMPARE(d->field("employeeId")->error(), QString());
        d->datesPicker()->addDay(QDate(2030, 3, 12));
        // The earlier day is added second on purpose: date must be the first day by calendar,
        // 2030-03-11.
        d->datesPicker()->addDay(QDate(2030, 3, 11));
        // Only the marketing team gets a tick, so only that team may appear in the areaBrief sent.
        d->areaBrief()->toggleKey("MARKETING", "needs_food");
        d->footer()->button()->click();
        QVERIFY(!sent);
        QVERIFY(toasts().contains("Pick the hours."));
        // Chooses a ready-made window by its card number: 2 is the whole day from 08:00, and 0 the
        // morning from 09:00.
        d->datesPicker()->_escolherPronto(event ? 2 : 0);
        d->footer()->button()->click();
        QVERIFY(sent);
        QCOMPARE((*sent)["date"].toString(), QStringLiteral("2030-03-11"));
        QCOMPARE((*sent)["areaBrief"].toObject().keys(), QStringList{"MARKETING"});
        if (event) {
            // An event has no organization field to fill, so its trimmed name is sent as the
            // organization.
            QCOMPARE((*sent)["organizationName"].toString(), QStringLiteral("Tech Talk"));
            QCOMPARE((*sent)["startTime"].toString(), QStringLiteral("08:00"));   // whole days
        } else {
            // The two audiences chosen share one service value, which is sent once and not twice.
            QCOMPARE((*sent)["targetAudience"].toArray(), QJsonArray{"MIDDLE_MANAGEMENT"});
            QCOMPARE((*sent)["vertical"].toString(), QStringLiteral("CMT"));
            QCOMPARE((*sent)["startTime"].toString(), QStringLiteral("09:00"));
        }
        QVERIFY(!d->busy());
        // Closing the step hands over a snapshot as well, even after a submit, so the answers can
        // be shown again later.
        delete d;
        QVERIFY(snapshot);
        QCOMPARE((*snapshot)["requesterName"].toString(), QStringLiteral("Ueli User"));
        QCOMPARE((*snapshot)["eventDates"].toArray().size(), 2);
        QCOMPARE((*snapshot)["startTime"], (*sent)["startTime"]);
    }

    // A chip ticked by a screen reader's or a switch's "toggle" is handed over like one
    // ticked by a tap: the proposal to each team and the tech fronts keep it.
    void baseInfoKeepsAccessibleToggles_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("path");   // where the tick lands in what is handed over
        QTest::newRow("marketing signal") << QStringLiteral("briefChip_needs_food")
                                          << QStringList{"areaBrief", "MARKETING", "itens", "needs_food"};
        QTest::newRow("business signal") << QStringLiteral("briefChip_deal_in_play")
                                         << QStringList{"areaBrief", "BUSINESS", "itens", "deal_in_play"};
        QTest::newRow("tech front") << QStringLiteral("domainChip_computer_vision")
                                    << QStringList{"techDomains", "computer_vision"};
    }
    // Fills in an event that can be sent, ticks one chip through the accessibility interface, and
    // follows the row's path through the submitted object to find the tick.
    void baseInfoKeepsAccessibleToggles()
    {
        QFETCH(QString, chip);
        QFETCH(QStringList, path);
        std::optional<QJsonObject> sent;
        BaseInfoDrawer::Inputs in;
        in.kind = TipoAgendamento::event;
        in.initial = QJsonObject{{"requesterName", "Ueli User"}};
        in.onSubmit = [&sent](const QJsonObject &m) { sent = m; };
        auto *d = new BaseInfoDrawer(in, w->window.get());
        d->resize(700, 900);
        d->show();
        d->lineEdit("employeeId")->setText("100234");
        d->lineEdit("eventName")->setText("Tech Talk");
        d->datesPicker()->addDay(QDate(2030, 3, 12));
        d->datesPicker()->_escolherPronto(2);

        auto *button = d->findChild<StepChip *>(chip);
        QVERIFY(button);
        // The chip has to start unticked, since a toggle would otherwise remove the tick.
        QVERIFY(!button->isChecked());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface && iface->actionInterface());
        // Goes through the interface assistive tools use, so a step that listens only for mouse
        // clicks would lose the tick.
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(button->isChecked());
        QVERIFY(QAccessible::queryAccessibleInterface(button)->state().checked);

        d->footer()->button()->click();
        QVERIFY(sent);
        // The last part is the ticked key and the rest leads to its container: areaBrief,
        // MARKETING, itens, then needs_food.
        const QString key = path.takeLast();
        QJsonValue at = *sent;
        for (const QString &step : std::as_const(path))
            at = at.toObject().value(step);
        // Ticks may be kept as a list of keys or as an object of flags; either form counts as
        // kept.
        if (at.isArray())
            QVERIFY2(at.toArray().contains(key), qPrintable(QJsonDocument(*sent).toJson()));
        else
            QVERIFY2(at.toObject().value(key).toBool(), qPrintable(QJsonDocument(*sent).toJson()));
        delete d;
    }

    // The target audience placeholder keeps to one line in a field with room for it, in
    // every language, and wraps whole in a field too narrow for it.
    void baseInfoAudiencePlaceholderUsesTheWidth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code << 700 << true;
        // Narrow enough that the text cannot fit on one line, which the check of its width against
        // the needed one confirms.
        QTest::newRow("ta, narrow") << QStringLiteral("ta") << 260 << false;
    }
    // Measures the hint with its own font, so the expected sizes follow the language and the fonts
    // of the machine.
    void baseInfoAudiencePlaceholderUsesTheWidth()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        L10n::setLanguage(language);
        BaseInfoDrawer::Inputs in;
        in.kind = TipoAgendamento::engagement;
        auto *d = new BaseInfoDrawer(in, w->window.get());
        d->resize(width, 900);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        auto *hint = d->findChild<QLabel *>("targetAudienceHint");
        QVERIFY(hint);
        QCOMPARE(hint->text(), L10n::tr("Select target audience"));
        // The hint gets its width only after a layout pass, and the sizes read below depend on it.
        QTRY_VERIFY(hint->width() > 0);
        const int line = hint->fontMetrics().lineSpacing();
        const int needed = hint->fontMetrics().horizontalAdvance(hint->text());
        auto *box = d->findChild<QWidget *>("targetAudienceBox");
        QVERIFY(box->contentsRect().width() > 0);
        // Never cut: as tall as its text is at its width, and inside the field.
        QVERIFY(hint->height() >= hint->heightForWidth(hint->width()));
        // The hint's rectangle is mapped into the field's coordinates, so text sticking out at any
        // side is noticed.
        QVERIFY(box->rect().contains(QRect(hint->mapTo(box, QPoint()), hint->size())));
        if (oneLine) {
            QVERIFY2(hint->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(hint->width()).arg(needed)));
            // One and a half lines is the dividing mark: with 16 px lines the limit is 24, above
            // one line of 16 and below two of 32.
            QVERIFY2(hint->height() < 3 * line / 2, qPrintable(QString::number(hint->height())));
        } else {
            QVERIFY(hint->width() < needed);
            QVERIFY2(hint->height() > 3 * line / 2, qPrintable(QString::number(hint->height())));
        }
        delete d;
    }

    // Deleting a step usually hands over its state, but one without any input must stay silent, so
    // that opening and closing it does not leave an empty draft.
    void baseInfoSnapshotOfAnUntouchedStepIsNothing()
    {
        bool called = false;
        BaseInfoDrawer::Inputs in;
        in.onChange = [&called](const QJsonObject &) { called = true; };
        // Built and deleted in one statement, never shown, so nothing can have been entered.
        delete new BaseInfoDrawer(in, w->window.get());
        QVERIFY(!called);
    }
};

// The tests create widgets and need the full application object that this macro sets up.
QTEST_MAIN(TestBookingStepForms)
#include "tst_booking_step_forms.moc"

// The booking flow's groups of one choice, by keys: each group is one Tab stop that Tab
// enters on its chosen answer (the first when none is), the arrow keys walk the answers
// and take them as they go (except the fit answers, whose pick moves the step on: there
// Space takes the answer the arrows reached), Tab leaves the group at once and Shift+Tab
// comes back to where it was left, and a screen reader hears radio buttons with their
// checked state and the focus moving.
#include "sign_in/sign_in_test_support.h"

#include "screens/booking/engagement_type_drawer.h"
#include "screens/booking/event_dates_picker.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "services/booking/fit_rules.h"
#include "screens/booking/questionnaire_drawer.h"
#include "services/booking/step_rules.h"
#include "support/key_walk.h"
#include "support/accessibility_tree.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/step_controls.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::press;
using testsupport::runTask;

// Keys pressed in turn, each with the index of the answer the focus must land on.
using Walk = QList<QPair<int, int>>;
// Lets QTest store a Walk in a data column and QFETCH read it back; it has to stand at global
// scope, before the first addColumn<Walk>.
Q_DECLARE_METATYPE(Walk)

namespace {

QString fitKey(int i)
{
    return FitRules::questionList()[i].keyText();
}

// build() tells the two questionnaire groups apart by these ids: the budget question is answered
// by yes or no, the maturity question by one option out of several.
const QString kMaturity = QStringLiteral("digital_maturity");
const QString kBudget = QStringLiteral("budget_availability");

} // namespace

// One walk test serves all the steps: build() puts the wanted step on screen and returns a Group
// whose functions hide how that step stores its answer, so the test deals in indexes only. To
// cover a further group, add a branch to build() and rows to the data function.
class TestChoiceGroups : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;
    // A field before the step, where every Tab walk starts and ends.
    std::unique_ptr<QWidget> frame;
    // Owned by frame and set anew by place(), so it is valid only while a step is on screen.
    QLineEdit *before = nullptr;
    int handedOn = 0; // the step told the flow to go on (or sent its answers)

    // One group of a step on screen: its answers in order, the answer the step holds
    // (-1 none), and whether the step moved on.
    struct Group
    {
        // The position in this list is the index used throughout: by entry, by the walks and by
        // chosen(). The buttons belong to the step, not to the group.
        QList<QAbstractButton *> items;
        std::function<int()> chosen;
        std::function<bool()> movedOn;
    };

    // Adding the step to the layout makes frame its parent, so frame owns it and deletes it in
    // cleanup(). The window has to be active before any key is pressed, because
    // QApplication::focusWidget() reports the focus of the active window.
    void place(QWidget *step)
    {
        frame = std::make_unique<QWidget>();
        frame->resize(640, 900);
        auto *column = new QVBoxLayout(frame.get());
        before = new QLineEdit(frame.get());
        before->setObjectName(QStringLiteral("before"));
        before->setAccessibleName(QStringLiteral("Before"));
        column->addWidget(before);
        column->addWidget(step, 1);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        [&] { QVERIFY(QTest::qWaitForWindowActive(frame.get())); }();
    }

    // Picks the step by the start of the group's name; a name that matches no branch gets the
    // hours picker. With chosenBefore the answer comes from a draft, except for the format step,
    // where a mouse click gives it. The functions in the returned Group read the live step, so
    // they may be called only until cleanup().
    Group build(const QString &group, bool chosenBefore)
    {
        Group g;
        if (group.startsWith(QLatin1String("fit"))) {
            FitAssessmentDrawer::Inputs in;
            in.stepLabel = QStringLiteral("Step 1 of 5");
            // Drafts hold scores from 1 to 5 while items count from 0: score 2 is item 1, the
            // entry the draft row expects.
            if (group == u"fit answers" && chosenBefore)
                in.partial = QJsonObject{{"respostas", QJsonObject{{fitKey(0), 2}}}};
            else if (chosenBefore)
                in.partial = QJsonObject{{"vertical", "MANUFACTURING"}};
            in.onComplete = [this](const QJsonObject &) { ++handedOn; };
            auto *fit = new FitAssessmentDrawer(std::move(in));
            place(fit);
            if (fit->itemIndex() > 0) {
                // Back to the question answered in the draft: it shows its answer.
                fit->_voltarPergunta();
                // The button lookup below needs the block in place, so this waits for it. The
                // checks sit in a lambda because QTRY_VERIFY returns without a value on failure,
                // which build() cannot do; the caller asks currentTestFailed() instead.
                [&] { QTRY_VERIFY(fit->blockWidget() && fit->blockWidget()->isVisible()); }();
            }
            QPointer<FitAssessmentDrawer> step(fit);
            if (group == u"fit answers") {
                // Taken once the wanted question is on screen and kept by both functions below, so
                // they go on asking about this question after the step has moved to another.
                const int q = fit->itemIndex();
                // findChild() gives null for a button that is not there; the null stays in the
                // list, and the test's check of the items stops on it.
                for (int score = 1; score <= 5; ++score)
                    g.items << fit->blockWidget()->findChild<QAbstractButton *>(QStringLiteral("fitOption%1").arg(score));
                // An unanswered question reads as 0 and becomes -1, "none chosen"; score 2 becomes
                // index 1.
                g.chosen = [step, q] { return step->answerScores().value(fitKey(q), 0) - 1; };
                // Counts a move that is still under way as well as a finished one, so an arrow key
                // that started one would be noticed at once.
                g.movedOn = [step, q] { return step->itemIndex() != q || step->advancing(); };
            } else {
                g.items = fit->verticalChips();
                g.chosen = [step] {
                    for (int i = 0; i < step->verticalChips().size(); ++i)
                        if (step->verticalChips()[i]->property("vertical").toString() == step->vertical().value_or(QString()))
                            return i;
                    return -1;
                };
                g.movedOn = [this] { return handedOn > 0; };
            }
        } else if (group.startsWith(QLatin1String("questionnaire"))) {
            QuestionnaireDrawer::Inputs in;
            in.stepLabel = QStringLiteral("Step 5 of 5");
            in.engagementType = QStringLiteral("INNOVATION_EXCHANGE");
            // Seeds the maturity question only, so chosenBefore suits the one-choice group; a
            // yes/no row that starts answered would need the budget answer here too.
            if (chosenBefore)
                in.initial = QMap<QString, QString>{{kMaturity, QStringLiteral("Defined - Clear digital strategy and multiple projects")}};
            in.onSubmit = [this](const QMap<QString, QString> &) { ++handedOn; };
            auto *quiz = new QuestionnaireDrawer(std::move(in));
            place(quiz);
            // The chips come from questions that are loaded after the step opens, so they are read
            // only when loading has ended without an error.
            [&] {
                QTRY_VERIFY(!quiz->loading());
                QVERIFY2(!quiz->error(), qPrintable(quiz->error().value_or(QString())));
            }();
            QPointer<QuestionnaireDrawer> step(quiz);
            const QString id = group.contains(QLatin1String("yes/no")) ? kBudget : kMaturity;
            for (StepChip *chip : quiz->chips(id))
                g.items << chip;
            // Yes is index 0 and no is index 1. An unanswered question has no value at all, which
            // keeps "no" apart from "not answered yet".
            g.chosen = [step, id] {
                if (id == kBudget) {
                    const std::optional<bool> yes = step->answerScores().yesNo.value(id);
                    return yes ? (*yes ? 0 : 1) : -1;
                }
                const QList<StepChip *> chips = step->chips(id);
                for (int i = 0; i < chips.size(); ++i)
                    if (chips[i]->option() == step->answerScores().unique.value(id))
                        return i;
                return -1;
            };
            g.movedOn = [this] { return handedOn > 0; };
        } else if (group.startsWith(QLatin1String("format"))) {
            EngagementTypeDrawer::Inputs in;
            in.stepLabel = QStringLiteral("Step 2 of 5");
            in.onSelected = [this](const QString &) { ++handedOn; };
            auto *format = new EngagementTypeDrawer(std::move(in));
            place(format);
            for (FormatCard *card : format->cards())
                g.items << card;
            // Besides setting the choice, this shows that a card picked by the mouse becomes the
            // group's Tab stop: the row expects Tab to enter on index 1.
            if (chosenBefore)
                QTest::mouseClick(format->cards().at(1), Qt::LeftButton); // by the mouse
            QPointer<EngagementTypeDrawer> step(format);
            g.chosen = [step] {
                for (int i = 0; i < step->cards().size(); ++i)
                    if (step->cards()[i]->code() == step->selectedKey().value_or(QString()))
                        return i;
                return -1;
            };
            g.movedOn = [this] { return handedOn > 0; };
        } else {
            EventDatesPicker::Args a;
            a.kind = QStringLiteral("EVENT");
            // Counted from today, so the day stays ahead whenever the test runs.
            a.dias = {QDate::currentDate().addDays(20)};
            if (chosenBefore)
                a.janela = readySlots()[1].window; // kept in the draft
            auto *picker = new EventDatesPicker(std::move(a));
            place(picker);
            // Set on the frame after the picker is in it; a child widget without a direction of
            // its own takes over its parent's.
            if (group.contains(QLatin1String("right to left")))
                frame->setLayoutDirection(Qt::RightToLeft);
            // The order of these names fixes the indexes: 0 and 1 make the upper row, 2 and 3 the
            // lower one. The hours walks rely on it.
            for (const char *name : {"hourMorning", "hourAfternoon", "hourAllDay", "hourOther"})
                g.items << picker->findChild<QPushButton *>(QString::fromLatin1(name));
            QPointer<EventDatesPicker> step(picker);
            g.chosen = [step] { return step->markedCard(); };
            // The picker gets no callback here, so there is no moving on to watch for.
            g.movedOn = [] { return false; };
        }
        QCoreApplication::processEvents();
        return g;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Motion::setScale(0);
        // This scheduler drops what it is given, so a toast's delayed callback never runs in the
        // middle of a key walk.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        KeyboardAccess::install();
    }
    // Signs in before each row, as the questionnaire is loaded for a signed-in user. Checking
    // currentUser() here makes a failed login stop the row before any step is built.
    void init()
    {
        w = std::make_unique<SignInWorld>();
        runTask(w->auth->login(QStringLiteral("ueli.user"), w->passwordOf(QStringLiteral("ueli.user"))));
        QVERIFY(w->auth->currentUser());
        // All rows share one test object, so a count left by an earlier row would make movedOn()
        // true from the start.
        handedOn = 0;
    }
    void cleanup()
    {
        // The step goes before the world it was opened in, so no widget is left running without
        // its services.
        frame.reset();
        w.reset();
    }

    void aGroupIsOneTabStopWalkedByTheArrows_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("chosenBefore");
        // Also the answer expected to be chosen at the start when chosenBefore is set; otherwise
        // the start has none chosen (-1).
        QTest::addColumn<int>("entry");          // the answer Tab enters on
        QTest::addColumn<bool>("choosesOnMove");
        // Each key starts from where the previous one landed. For "fit answers", entered on 0:
        // Down 1, Down 2, End 4, Up 3, Home 0, then Up stays on 0 because the walk stops at the
        // ends instead of wrapping, and Right goes to 1.
        QTest::addColumn<Walk>("walk");

        // Picking an answer moves on to the next question: the arrows only walk.
        QTest::newRow("fit answers") << "fit answers" << false << 0 << false
                                     << Walk{{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_End, 4}, {Qt::Key_Up, 3},
                                             {Qt::Key_Home, 0}, {Qt::Key_Up, 0}, {Qt::Key_Right, 1}};
        QTest::newRow("fit answers, answered in the draft") << "fit answers" << true << 1 << false
                                                            << Walk{{Qt::Key_Down, 2}, {Qt::Key_Left, 1}, {Qt::Key_Up, 0}};
        // In a plain group Right and Down both mean the next answer. End lands on 10, so this row
        // also fixes the number of industries at eleven.
        QTest::newRow("fit industry") << "fit industry" << false << 0 << true
                                      << Walk{{Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_End, 10}, {Qt::Key_Left, 9}};
        QTest::newRow("fit industry, kept in the draft") << "fit industry" << true << 3 << true
                                                         << Walk{{Qt::Key_Left, 2}, {Qt::Key_Home, 0}, {Qt::Key_Right, 1}};
        // With two answers, the second Right has nowhere to go and must leave both focus and
        // choice on 1.
        QTest::newRow("questionnaire yes/no") << "questionnaire yes/no" << false << 0 << true
                                              << Walk{{Qt::Key_Right, 1}, {Qt::Key_Right, 1}, {Qt::Key_Up, 0}};
        QTest::newRow("questionnaire one choice, given before") << "questionnaire one choice" << true << 2 << true
                                                                << Walk{{Qt::Key_Down, 3}, {Qt::Key_Home, 0}};
        QTest::newRow("format") << "format" << false << 0 << true << Walk{{Qt::Key_Down, 1}, {Qt::Key_Right, 2}};
        QTest::newRow("format, clicked before") << "format" << true << 1 << true
                                                << Walk{{Qt::Key_Up, 0}, {Qt::Key_End, 2}};
        // Two windows to a row, as they are drawn.
        QTest::newRow("hours") << "hours" << false << 0 << true
                               << Walk{{Qt::Key_Down, 2}, {Qt::Key_Right, 3}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}};
        // End means the end of the row here, not of the group: Left goes from 1 to 0, End back to
        // 1, and Down to 3, the window straight below.
        QTest::newRow("hours, kept in the draft") << "hours" << true << 1 << true
                                                  << Walk{{Qt::Key_Left, 0}, {Qt::Key_End, 1}, {Qt::Key_Down, 3}};
        // Mirrored, the second window is drawn to the left of the first, so Left leads from 0 to 1
        // and Right back to 0.
        QTest::newRow("hours, right to left") << "hours right to left" << false << 0 << true
                                              << Walk{{Qt::Key_Left, 1}, {Qt::Key_Right, 0}};
    }
    // Goes through one group in the order a user would: the state on opening, one full round by
    // Tab, the arrow walk, leaving and coming back, and for the fit answers the pick itself. The
    // order matters, since each part starts from the focus the one before it left.
    void aGroupIsOneTabStopWalkedByTheArrows()
    {
        QFETCH(QString, group);
        QFETCH(bool, chosenBefore);
        QFETCH(int, entry);
        QFETCH(bool, choosesOnMove);
        QFETCH(Walk, walk);
        const Group g = build(group, chosenBefore);
        // A check that failed inside build() only left its lambda, so the row has to be ended
        // here, before a half-built group is used.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!g.items.isEmpty() && !g.items.contains(nullptr));
        // Kept for the walk: where arrows do not choose, the answer has to stay at this value
        // after every key.
        const int before0 = g.chosen();
        QCOMPARE(before0, chosenBefore ? entry : -1);

        // Radio buttons that say which one is chosen.
        for (int i = 0; i < g.items.size(); ++i) {
            QCOMPARE(testsupport::accessibleRole(g.items[i]), QAccessible::RadioButton);
            // With nothing chosen before0 is -1, which matches no index, so every button has to
            // report unchecked.
            QCOMPARE(testsupport::accessiblyChecked(g.items[i]), i == before0);
        }

        // Once round the window by Tab: the group is met once, on its entry.
        before->setFocus(Qt::TabFocusReason);
        QList<QWidget *> met;
        int presses = 0;
        // The limit ends the row when the Tab order never leads back to the first field; without
        // it the loop would not stop.
        for (; presses < 300; ++presses) {
            press(Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            if (f == before)
                break;
            if (g.items.contains(f))
                met << f;
        }
        QVERIFY2(presses < 300, "Tab never came round");
        // Comparing the whole list catches a wrong entry as well as a second stop in the same
        // group.
        QCOMPARE(met, QList<QWidget *>{g.items[entry]});

        // In again; the arrows walk.
        for (int i = 0; i < presses && QApplication::focusWidget() != g.items[entry]; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), g.items[entry]);
        QVERIFY(KeyboardAccess::focusRingShown(g.items[entry]));
        int at = entry;
        for (const auto &[key, expected] : walk) {
            press(key);
            const QString step = QStringLiteral("%1 to %2: ").arg(QKeySequence(key).toString()).arg(expected);
            QVERIFY2(QApplication::focusWidget() == g.items[expected], qPrintable(step + testsupport::focusDescription()));
            QVERIFY2(KeyboardAccess::focusRingShown(g.items[expected]), qPrintable(step));
            // Where arrows choose, the answer follows the focus; for the fit answers it stays what
            // it was before the walk.
            const int now = choosesOnMove ? expected : before0;
            QVERIFY2(g.chosen() == now, qPrintable(step + QString::number(g.chosen())));
            // Looks at all the buttons after each key, so an old answer that still reports itself
            // checked is found too.
            for (int i = 0; i < g.items.size(); ++i)
                QVERIFY2(testsupport::accessiblyChecked(g.items[i]) == (i == now), qPrintable(step + g.items[i]->accessibleName()));
            QVERIFY2(!g.movedOn(), qPrintable(step));
            at = expected;
        }

        // Saves a picture only when the variable names a folder. Everything but small letters in
        // the row's name turns into dashes: "hours, right to left" is saved as
        // choice-group-hours-right-to-left.png.
        if (const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR"); !dir.isEmpty())
            frame->grab().save(dir + QStringLiteral("/choice-group-") + QString::fromLatin1(QTest::currentDataTag())
                                         .replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-"))
                               + QStringLiteral(".png"));

        // Tab leaves the group at once; Shift+Tab comes back where it was left.
        press(Qt::Key_Tab);
        QVERIFY2(!g.items.contains(QApplication::focusWidget()), qPrintable(testsupport::focusDescription()));
        // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with Shift held.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        // The group is entered again on the last answer reached, not on its first entry. "fit
        // answers" ends its walk on 1 with nothing chosen, so here the stop has to follow the
        // focus and not the choice.
        QCOMPARE(QApplication::focusWidget(), g.items[at]);

        if (!choosesOnMove) {
            // Space takes the answer the arrows reached, and the step moves on.
            press(Qt::Key_Space);
            QCOMPARE(g.chosen(), at);
            // The answer is stored at once, but moving on may need the event loop, hence the wait.
            QTRY_VERIFY(g.movedOn());
        }
    }

    // "Create Booking" comes right after the last question in Tab order, also when that
    // question is a group of one choice whose stop the arrows moved to a later answer.
    void createBookingFollowsALastOneChoiceQuestion()
    {
        // The one-choice question has to be last: the test is about the step from its Tab stop to
        // the footer button.
        const QJsonArray questions{
            QJsonObject{{"id", "notes"}, {"question", "Anything else?"}, {"type", "text"}},
            QJsonObject{{"id", "size"}, {"question", "How many?"}, {"type", "single_choice"}, {"required", true},
                        {"options", QJsonArray{"Few", "Some", "Many"}}},
        };
        // Replaces the next questionnaire reply only, and has to be set before the drawer is made,
        // because the drawer asks for its questions as it opens.
        w->fx->server().scriptNextReply("GET", "/api/bookings/questionnaire",
                                        standin::HttpResponse::json(200, QJsonObject{{"questionnaire", questions}}));
        QuestionnaireDrawer::Inputs in;
        in.stepLabel = QStringLiteral("Step 5 of 5");
        auto *quiz = new QuestionnaireDrawer(std::move(in));
        place(quiz);
        QTRY_VERIFY(!quiz->loading());
        QVERIFY(!quiz->error());
        QCoreApplication::processEvents();
        const QList<StepChip *> sizes = quiz->chips(QStringLiteral("size"));
        QCOMPARE(sizes.size(), 3);
        quiz->textInput(QStringLiteral("notes"))->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sizes[0]);
        // End moves the stop from "Few" to "Many" and chooses it. If Tab order still hung on the
        // first chip, the next Tab could land on another chip instead of the button.
        press(Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), sizes[2]);
        QCOMPARE(quiz->answerScores().unique.value(QStringLiteral("size")), QStringLiteral("Many"));
        press(Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == quiz->footer()->button(), qPrintable(testsupport::focusDescription()));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), sizes[2]);
    }

    // A question whose answers add up keeps a Tab stop for each (check boxes), next to
    // a question of one answer that is one stop.
    void answersThatAddUpStayATabStopEach()
    {
        QuestionnaireDrawer::Inputs in;
        in.stepLabel = QStringLiteral("Step 5 of 5");
        auto *quiz = new QuestionnaireDrawer(std::move(in));
        place(quiz);
        QTRY_VERIFY(!quiz->loading());
        QCoreApplication::processEvents();
        const QList<StepChip *> adding = quiz->chips(QStringLiteral("key_expectations"));
        const QList<StepChip *> one = quiz->chips(kMaturity);
        QVERIFY(adding.size() > 2 && one.size() > 2);
        before->setFocus(Qt::TabFocusReason);
        int metAdding = 0, metOne = 0;
        for (int i = 0; i < 300; ++i) {
            press(Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            if (f == before)
                break;
            // contains() counts as 0 or 1, so the sums are the number of stops met: one per check
            // box, and a single one for the whole maturity question.
            metAdding += adding.contains(f);
            metOne += one.contains(f);
        }
        QCOMPARE(metAdding, int(adding.size()));
        QCOMPARE(metOne, 1);
        QCOMPARE(testsupport::accessibleRole(adding.first()), QAccessible::CheckBox);
        // The arrows stay off the check boxes: Space ticks one, then another.
        adding.first()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), adding[1]);
        press(Qt::Key_Space);
        // Two answers are held, so the second Space added to the first tick instead of replacing
        // it.
        QCOMPARE(quiz->answerScores().multiple.value(QStringLiteral("key_expectations")).size(), 2);
    }
};

// The steps are widgets and need a full QApplication, which this macro creates before running the
// tests.
QTEST_MAIN(TestChoiceGroups)
#include "tst_choice_groups.moc"

#include "support/wire_contract.h"
#include "app_start.h"
#include "bookings/review_standin.h"
#include "sign_in/sign_in_test_support.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "services/api_service.h"
#include "services/booking/fit_rules.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/cross_fade.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/value_transition.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

#include <cmath>

using testsupport::runTask;

namespace {

// Reports that reduced motion is not wanted, so animations may play. It has effect only together
// with a Motion scale of 1, because initTestCase sets the scale to 0 for the whole run.
class MotionOn : public ReducedMotion
{
public:
    bool enabled() const override { return false; }
};

// A body that is not a JSON object comes back as an empty object, so a malformed request shows up
// as missing keys in the comparison rather than as a parse error.
QJsonObject bodyOf(const standin::HttpRequest &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// The tests name questions by position and take the key from the same rules the drawer uses, so a
// renamed key needs no change here, except in the tables that spell the keys out. The index is not
// checked and must stay within 0 to 4.
QString key(int i)
{
    return FitRules::questionList()[i].keyText();
}

} // namespace

class TestFitStep : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;
    // The window is the step's parent and some tests delete the step themselves. The QPointer
    // turns null in either case, which lets cleanup() delete it again without harm.
    QPointer<FitAssessmentDrawer> step;
    // Filled by onComplete, one entry for each assessment handed on.
    QList<QJsonObject> completed;
    // Filled by onPartial, the half-done state a closing step reports.
    QList<QJsonObject> partials;
    int closed = 0;

    // Runs the sign-in to its end before returning. The QVERIFY leaves only this helper when it
    // fails; the test is marked as failed, but its body goes on.
    void login(const QString &who)
    {
        runTask(w->auth->login(who, w->passwordOf(who)));
        QVERIFY(w->auth->currentUser());
    }
    // Shows a step at a fixed size, so layout and pixel checks have known ground. The callbacks
    // write into this object's members, and processEvents() lets the first layout happen before a
    // test measures anything. Call it after init(), since it needs the window.
    void open(const std::optional<QJsonObject> &partial = std::nullopt)
    {
        FitAssessmentDrawer::Inputs in;
        in.stepLabel = QStringLiteral("Step 1 of 5");
        in.partial = partial;
        in.onComplete = [this](const QJsonObject &fit) { completed << fit; };
        in.onPartial = [this](const QJsonObject &p) { partials << p; };
        in.onClose = [this] { ++closed; };
        step = new FitAssessmentDrawer(std::move(in), w->window.get());
        step->resize(560, 780);
        step->show();
        QCoreApplication::processEvents();
    }
    // Picks `score` on the question on screen and waits for the pause to pass.
    void answer(int score)
    {
        // The question is read at the moment of the call, so repeated calls move through the
        // questions in order. Waiting for advancing() to end matters because a pick made during
        // the pause is ignored. The wait covers the pause only; a scoring request may still be
        // running, hence the further QTRY checks after a fifth answer.
        step->_responder(key(step->itemIndex()), score);
        QTRY_VERIFY(!step->advancing());
    }
    // Paths are compared whole, so counting "/api/fit" leaves out the "/api/fit/preview" requests.
    // The log belongs to the current world and starts anew with every test.
    int count(const QByteArray &method, const QString &path)
    {
        int n = 0;
        for (const auto &r : w->fx->server().receivedRequests())
            n += r.method == method && r.path() == path;
        return n;
    }
    QStringList toasts()
    {
        QStringList out;
        for (ToastCard *t : w->window->findChildren<ToastCard *>())
            out << t->message();
        return out;
    }

private Q_SLOTS:
    // A scale of 0 keeps animations from slowing the tests. The scheduler passed in drops its
    // callback, so nothing a toast defers through it ever runs and the cards can still be read by
    // toasts().
    void initTestCase()
    {
        Motion::setScale(0);
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }
    // Runs before every test and every data row. The test object itself lives for the whole run,
    // so the recorded callbacks have to be emptied by hand.
    void init()
    {
        w = std::make_unique<SignInWorld>();
        w->window->show();
        login(QStringLiteral("ueli.user"));
        completed.clear();
        partials.clear();
        closed = 0;
    }
    void cleanup()
    {
        // The step goes first, while the window, the server and the lists its callbacks write to
        // still exist. If a test has deleted it already, this deletes a null pointer, which does
        // nothing.
        delete step.data();
        // A scoring request still out ends against the stand-in before it goes.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        w.reset();
    }

    void onlyTheFifthAnswerScores()
    {
        open();
        for (int i = 0; i < 4; ++i)
            answer(4);
        // Four answers leave the step on the last question, index 4, and nothing has been sent:
        // scoring waits for the full set.
        QCOMPARE(step->itemIndex(), 4);
        QCOMPARE(count("POST", "/api/fit/preview"), 0);
        QVERIFY(!step->fitResult());
        answer(4);
        QTRY_VERIFY(step->fitPanel());
        QCOMPARE(count("POST", "/api/fit/preview"), 1);
        // The preview is the latest request at this point, so last() is the one under test. Its
        // body holds the answers and nothing else, neither a name nor a vertical.
        const QJsonObject sent = bodyOf(w->fx->server().receivedRequests().last());
        QCOMPARE(sent.keys(), QStringList{"answers"});
        QCOMPARE(sent["answers"].toObject().size(), 5);
        // Twenty points: a race the client may book, with the service's dimension scores.
        const auto &d = step->fitPanel()->flowData();
        QCOMPARE(d.verdict, QStringLiteral("RACE"));
        QCOMPARE(d.total, 20);
        QVERIFY(step->fitPanel()->onContinue());
        QCOMPARE(step->fitPanel()->findChild<QWidget *>("fitDimension_timing")->property("nota").toInt(), 4);
        QVERIFY(!step->blockWidget());
        QVERIFY(step->tip()->isHidden() || !step->tip()->isVisibleTo(step));
        // Picking the fifth answer again, even the same one, scores again.
        step->_voltarPergunta();
        // Stepping back from the result drops it at once, so an old verdict cannot stand beside
        // answers that are being changed. Two picks follow, yet the expected total is two
        // requests, not three: one from the first round and one from this pair.
        QVERIFY(!step->fitResult());
        answer(4);
        answer(4);
        QTRY_COMPARE(count("POST", "/api/fit/preview"), 2);
        QTRY_VERIFY(step->fitPanel());
    }

    void aQuickSecondTapIsIgnored()
    {
        open();
        // Three picks with no turn of the event loop between them, so all fall within the pause
        // started by the first. The second would change the score from 2 to 5 and the third would
        // answer a question not yet shown; both must be dropped, leaving one answer with score 2.
        step->_responder(key(0), 2);
        step->_responder(key(0), 5);
        step->_responder(key(1), 5);
        QVERIFY(step->advancing());
        QVERIFY(!step->backButton()->isEnabled());
        QTRY_VERIFY(!step->advancing());
        QCOMPARE(step->answerScores().value(key(0)), 2);
        QCOMPARE(step->answerScores().size(), 1);
        QCOMPARE(step->itemIndex(), 1);
    }

    void goingBackKeepsTheAnswers()
    {
        open();
        answer(3);
        answer(3);
        answer(3);
        QCOMPARE(step->backButton()->text(), QStringLiteral("Previous"));
        // Three answers put the step on index 3, and going back lands on index 2. The new pick of
        // 5 replaces the 3 stored there, so the number of answers stays at three.
        step->_voltarPergunta();
        QCOMPARE(step->itemIndex(), 2);
        QCOMPARE(step->answerScores().size(), 3);   // the progress counts answers, not position
        answer(5);
        QCOMPARE(step->itemIndex(), 3);
        QCOMPARE(step->answerScores().value(key(2)), 5);
        step->_voltarPergunta();
        step->_voltarPergunta();
        step->_voltarPergunta();
        QCOMPARE(step->itemIndex(), 0);
        QCOMPARE(step->backButton()->text(), QStringLiteral("Back"));
        QCOMPARE(closed, 0);
        // On the first question the same button leaves the step instead of moving between
        // questions. The count before and after the click shows that the earlier steps back did
        // not close anything.
        step->backButton()->click();
        QCOMPARE(closed, 1);
    }

    void restoresFromTheDraft()
    {
        // Questions 0, 1 and 3 are answered, so the step opens on index 2, the first gap, and not
        // after the last answer. The 4.0 checks that a score read back as a JSON floating-point
        // number still becomes the whole number 4.
        open(QJsonObject{{"respostas", QJsonObject{{key(0), 1}, {key(1), 2}, {key(3), 4.0}}},
                         {"organizacao", "Acme"}, {"vertical", "CMT"}});
        QCOMPARE(step->itemIndex(), 2);
        QCOMPARE(step->company()->text(), QStringLiteral("Acme"));
        QCOMPARE(step->vertical().value_or(QString()), QStringLiteral("CMT"));
        QVERIFY(step->findChild<QPushButton *>("fitVerticalChip_CMT")->isChecked());
        QCOMPARE(step->answerScores().value(key(3)), 4);
    }

    void aFullyRestoredStepScoresOnItsFirstPick()
    {
        QJsonObject all;
        for (int i = 0; i < 5; ++i)
            all.insert(key(i), 1);
        // With no gap left the step opens on the last question and shows no result. Restoring must
        // not send a request by itself; it takes a pick by the user, here the same score of 1
        // again.
        open(QJsonObject{{"respostas", all}});
        QCOMPARE(step->itemIndex(), 4);
        QVERIFY(!step->fitResult());
        QCOMPARE(count("POST", "/api/fit/preview"), 0);
        answer(1);
        QTRY_VERIFY(step->fitPanel());
        // Five points: not ready; no way on, only a fresh start that keeps the client.
        QCOMPARE(step->fitPanel()->flowData().verdict, QStringLiteral("NOT_READY"));
        QVERIFY(!step->fitPanel()->onContinue());
        QVERIFY(step->fitPanel()->findChild<QWidget *>("fitBlockedNote"));
        QVERIFY(step->fitPanel()->findChild<QLabel *>("fitCoachingClosing"));
        step->company()->setText(QStringLiteral("Kept"));
        // The checks follow the click directly, without waiting, so the restart must clear the
        // result, the answers and the position before the click returns. The client's name is
        // typed beforehand to show that it survives.
        step->fitPanel()->onRestart()->click();
        QVERIFY(!step->fitResult());
        QVERIFY(step->answerScores().isEmpty());
        QCOMPARE(step->itemIndex(), 0);
        QCOMPARE(step->company()->text(), QStringLiteral("Kept"));
    }

    // Each row gives what the user entered and the exact compact JSON expected on closing.
    // QJsonObject keeps its keys sorted, so the text can be compared as a whole. A vertical alone
    // is not reported, while a name alone is, trimmed and with an empty "respostas".
    void closingHandsOverWhatWasGiven_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("reported");
        QTest::newRow("nothing") << "" << "" << 0 << "";
        QTest::newRow("a vertical alone") << "" << "ERU" << 0 << "";
        QTest::newRow("a name alone") << " Acme " << "" << 0 << R"({"organizacao":"Acme","respostas":{}})";
        QTest::newRow("answers and a vertical") << "" << "ERU" << 1 << R"({"respostas":{"problem":2},"vertical":"ERU"})";
    }
    void closingHandsOverWhatWasGiven()
    {
        QFETCH(QString, name);
        QFETCH(QString, vertical);
        QFETCH(int, answers);
        open();
        step->company()->setText(name);
        if (!vertical.isEmpty())
            step->findChild<QPushButton *>("fitVerticalChip_" + vertical)->click();
        for (int i = 0; i < answers; ++i)
            answer(2);
        // Deleting the step is what makes it hand over its state, so the partial can be read right
        // after. If none was reported, the comparison uses an empty text.
        delete step.data();
        QFETCH(QString, reported);
        QCOMPARE(partials.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(partials.last()).toJson(QJsonDocument::Compact)),
                 reported);
    }

    // The next question cross-fades in over 260 ms, coming in from the right, while the
    // area's height moves from the old question's to the new one's (ease-out cubic); the
    // same question redrawn with its answer plays nothing. Put at chosen instants.
    void nextQuestionCrossFades()
    {
        // Both switches are needed for an animation to play: the user's setting must allow it and
        // the scale must not be 0. They outlast this test, so they are put back at its end.
        ReducedMotion::setInstance(std::make_shared<MotionOn>());
        Motion::setScale(1);
        open();
        step->resize(400, 780);   // narrow enough for the two questions to wrap differently
        QCoreApplication::processEvents();
        QWidget *area = step->findChild<QWidget *>("fitQuestionArea");
        QWidget *first = step->blockWidget();
        step->_responder(key(0), 3);
        QVERIFY(!CrossFade::em(area)); // the answer shows in place
        // The pick is drawn on the same card during the pause. The cross-fade begins only once the
        // pause is over and the next question takes its place.
        QCOMPARE(step->blockWidget(), first);
        QTRY_VERIFY_WITH_TIMEOUT(CrossFade::em(area), 2000);
        CrossFade *fade = CrossFade::em(area);
        QCOMPARE(fade->anim()->duration(), FitAssessmentDrawer::kSwapMs);
        QCOMPARE(step->blockWidget()->objectName(), QStringLiteral("pergunta-1"));
        // The area starts at the first question's height and ends at the second's.
        const int de = fade->initialHeight();
        const int forType = fade->finalHeight();
        QVERIFY2(de != forType, qPrintable(QStringLiteral("%1 -> %2").arg(de).arg(forType)));   // the two questions differ in height
        // The animation may have run on for a while before the wait noticed it, so it is set back
        // to its start. From here on the test picks each instant itself and no event loop turn
        // moves it.
        fade->anim()->setCurrentTime(0);
        QCOMPARE(area->height(), de);
        QCOMPARE(forType, area->heightForWidth(area->width()));
        // Half of the 260 ms. Progress runs evenly to 0.5 while the height follows the ease-out
        // cubic, which gives 1 - 0.5³ = 0.875 there: an area going from 300 to 340 px would
        // already be 335 px high.
        fade->anim()->setCurrentTime(130);
        QCOMPARE(fade->progress(), 0.5);
        QCOMPARE(area->height(), fade->heightIn(0.5));
        QCOMPARE(fade->heightIn(0.5), int(std::lround(de + (forType - de) * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5))));
        QCOMPARE(fade->height(), area->height()); // the layer covers the area on the way
        // What is below moves with it on the same frame, with no turn of the event loop.
        QWidget *footer = step->backButton()->parentWidget();
        // QRect::bottom() is the last row inside the area, so adding 1 gives the first row below
        // it, and 14 is the gap before the footer.
        QCOMPARE(footer->y(), area->geometry().bottom() + 1 + 14);
        QVERIFY(footer->parentWidget()->height() >= footer->geometry().bottom());
        const QImage middle = fade->grab().toImage();
        QVERIFY(!middle.isNull());
        if (const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR"); !dir.isEmpty())
            step->grab().save(dir + QStringLiteral("/fit-next-question-middle.png"));
        // The layer deletes itself after its end, so the raw pointer must not be used past this
        // step. The QPointer tells when it has gone.
        QPointer<CrossFade> gone(fade);
        fade->anim()->setCurrentTime(260);
        QTRY_VERIFY(!gone);
        QVERIFY(!step->blockWidget()->graphicsEffect());
        // The area is free again: its layout gives it the new question's height.
        QCOMPARE(area->maximumHeight(), QWIDGETSIZE_MAX);
        QCOMPARE(area->minimumHeight(), 0);
        QTRY_COMPARE(area->height(), forType);
        Motion::setScale(0);
        ReducedMotion::setInstance(std::make_shared<NoMotion>());
    }

    // An answer blends in over 140 ms on the same card: the picked option comes in as
    // the one picked before goes out; the vertical chips do the same.
    void answersAndChipsBlend()
    {
        ReducedMotion::setInstance(std::make_shared<MotionOn>());
        Motion::setScale(1);
        open(QJsonObject{{"respostas", QJsonObject{{key(0), 3}}}});
        QCOMPARE(step->itemIndex(), 1);
        // The draft has question 0 answered, so the step opened on question 1. Going back draws
        // card 0 with its stored 3, and finishing the cross-fade leaves that card standing still
        // for the checks.
        step->_voltarPergunta();
        if (CrossFade *fade = CrossFade::em(step->findChild<QWidget *>("fitQuestionArea")))
            fade->finish();
        QCOMPARE(step->itemIndex(), 0);
        QCOMPARE(step->optionMark(3), 1.0);   // a card drawn anew shows its answer at once
        QVERIFY(!step->optionAnimation(3));
        QWidget *card = step->blockWidget();
        // Nothing below turns the event loop, so the pause started here cannot end and the step
        // stays on this question. That keeps the card and the option pointers valid to the end of
        // the test.
        step->_responder(key(0), 5);
        QCOMPARE(step->blockWidget(), card);
        QVariantAnimation *in = step->optionAnimation(5);
        QVariantAnimation *out = step->optionAnimation(3);
        QVERIFY(in && out);
        QCOMPARE(in->duration(), 140);
        QCOMPARE(out->duration(), 140);
        // Half of 140 ms on the ease-out cubic is 0.875. At that instant option 5 stands at 0.875
        // and option 3 at 0.125, so the two marks add up to 1.
        const double half = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5);
        // How green the picked option's fill is, as painted (a spot clear of its badge and text).
        QWidget *five = card->findChild<QAbstractButton *>("fitOption5");
        // Green minus red is near 0 for a grey and grows as the green fill comes in, so the test
        // needs no exact colour. The pixel lies 6 px from the right edge at half height.
        auto fill = [five] {
            const QImage img = five->grab().toImage();
            const QColor c = img.pixelColor(img.width() - 6, img.height() / 2);
            return c.green() - c.red();
        };
        // Taken before either animation is moved, as the base for the rising series: before,
        // middle, end.
        const int before = fill();
        in->setCurrentTime(70);
        out->setCurrentTime(70);
        QCOMPARE(step->optionMark(5), half);
        QCOMPARE(step->optionMark(3), 1.0 - half);
        const int middle = fill();
        QVERIFY2(middle > before, qPrintable(QStringLiteral("%1 %2").arg(before).arg(middle)));
        QVERIFY(!card->grab().isNull());
        if (const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR"); !dir.isEmpty())
            step->grab().save(dir + QStringLiteral("/fit-option-blending.png"));
        in->setCurrentTime(140);
        out->setCurrentTime(140);
        QCOMPARE(step->optionMark(5), 1.0);
        QCOMPARE(step->optionMark(3), 0.0);
        QVERIFY2(fill() > middle, qPrintable(QStringLiteral("%1 %2").arg(middle).arg(fill())));
        QVERIFY(card->findChild<QAbstractButton *>("fitOption5")->isChecked());
        QVERIFY(!card->findChild<QAbstractButton *>("fitOption3")->isChecked());

        auto *hiTech = step->findChild<QPushButton *>("fitVerticalChip_HI_TECH");
        // The marks are looked up by the chip's place in verticalChips(), so that place has to be
        // found first.
        const int i = int(step->verticalChips().indexOf(hiTech));
        hiTech->click();
        ValueTransition *mark = step->chipsMarks().value(i);
        QVERIFY(mark && mark->anim());
        QCOMPARE(mark->anim()->duration(), FitAssessmentDrawer::kChipMs);
        mark->anim()->setCurrentTime(70);
        QCOMPARE(mark->valor(), half);
        // The weight changes as soon as the chip is picked, while the colour is still on its way;
        // weight is not blended.
        QVERIFY(hiTech->styleSheet().contains(QStringLiteral("font-weight: 700")));
        if (const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR"); !dir.isEmpty())
            step->grab().save(dir + QStringLiteral("/fit-chip-blending.png"));
        mark->anim()->setCurrentTime(140);
        QCOMPARE(mark->valor(), 1.0);
        QVERIFY(hiTech->styleSheet().contains(QStringLiteral("#10b981")));
        hiTech->click();   // let go: it blends back
        QVERIFY(mark->anim());
        mark->anim()->setCurrentTime(140);
        QCOMPARE(mark->valor(), 0.0);
        QVERIFY(!hiTech->styleSheet().contains(QStringLiteral("#10b981")));
        Motion::setScale(0);
        ReducedMotion::setInstance(std::make_shared<NoMotion>());
    }

    // Reduced motion: answers, chips and the next question show their end at once.
    void reducedMotionShowsTheEndAtOnce()
    {
        // The scale would allow animations here, so only the reduced-motion setting can be what
        // stops them. With the scale left at 0 this test would prove nothing about it.
        Motion::setScale(1);   // the user's setting alone stops them
        open();
        QWidget *area = step->findChild<QWidget *>("fitQuestionArea");
        QElapsedTimer sincePick;
        sincePick.start();
        step->_responder(key(0), 2);
        // No animation object is made at all, and the mark is at its full value as soon as the
        // pick returns.
        QVERIFY(!step->optionAnimation(2));
        QCOMPARE(step->optionMark(2), 1.0);
        // The pause after a pick orders what the user sees; it is no animation, so it stays.
        QCoreApplication::processEvents();
        QVERIFY(step->advancing());
        QTRY_COMPARE(step->itemIndex(), 1);
        // The 10 ms of slack allow for a timer that fires slightly early. Without the lower bound,
        // a pause cut to nothing under reduced motion would go unnoticed.
        QVERIFY2(sincePick.elapsed() >= FitAssessmentDrawer::kPauseMs - 10, "the pause ran its length");
        QVERIFY(!CrossFade::em(area));
        QCOMPARE(area->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(!step->blockWidget()->graphicsEffect());
        auto *chip = step->findChild<QPushButton *>("fitVerticalChip_BFSI");
        chip->click();
        ValueTransition *mark = step->chipsMarks().value(int(step->verticalChips().indexOf(chip)));
        QVERIFY(!mark->anim());
        QCOMPARE(mark->valor(), 1.0);
        Motion::setScale(0);
    }

    // A phone-wide sheet: the options wrap their text instead of pushing the step
    // wider than the sheet (it used to need about 450 px and scrolled sideways).
    void aNarrowSheetNeverScrollsSideways()
    {
        open();
        step->resize(360, 780);
        QCoreApplication::processEvents();
        auto *scroll = step->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // A horizontal scroll bar with a maximum of 0 has nowhere to go, which means the content
        // fits. It is awaited because the layout may need more than one round after the resize.
        QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QVERIFY(step->blockWidget()->findChild<QAbstractButton *>("fitOption4")->height() > 60);   // wrapped, not cut
    }

    // The chips act as a single choice that can be empty: picking another lets go of the first,
    // and tapping the chosen one again leaves no vertical at all.
    void theChosenVerticalChipClearsOnASecondTap()
    {
        open();
        auto *chip = step->findChild<QPushButton *>("fitVerticalChip_HI_TECH");
        chip->click();
        QCOMPARE(step->vertical().value_or(QString()), QStringLiteral("HI_TECH"));
        step->findChild<QPushButton *>("fitVerticalChip_BFSI")->click();
        QVERIFY(!chip->isChecked());
        step->findChild<QPushButton *>("fitVerticalChip_BFSI")->click();
        QVERIFY(!step->vertical());
        QCOMPARE(step->verticalChips().size(), 11);
    }

    // Built before the panel places it in the window, the step takes the app's theme:
    // in the light theme its chips and the company field carry dark ink, not the dark
    // theme's pale grey on white.
    void builtOutsideTheWindowItFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light ta") << false << "ta";
        QTest::newRow("dark ta") << true << "ta";
        QTest::newRow("light ml") << false << "ml";
        QTest::newRow("dark ml") << true << "ml";
    }
    void builtOutsideTheWindowItFollowsTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        L10n::setLanguage(language);
        // Language and theme belong to the whole process. The guards put them back even when a
        // failed check returns early, leaving the other tests with English and the dark theme.
        const auto english = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        const auto restore = qScopeGuard([] {
            if (!ThemeProvider::instance().isDark())
                ThemeProvider::instance().toggleTheme();
        });
        FitAssessmentDrawer::Inputs in;
        in.stepLabel = QStringLiteral("Step 1 of 5");
        FitAssessmentDrawer loose(std::move(in));
        // Without a parent the step is its own window and carries no theme property, so the
        // colours have to come from ThemeProvider. This check makes sure that this is the case
        // being tested.
        QVERIFY(!loose.window()->property("orvelaThemeDark").isValid());
        QCOMPARE(Palette::isDarkTheme(&loose), dark);
        const QString chip = loose.findChild<QPushButton *>("fitVerticalChip_HI_TECH")->styleSheet();
        QVERIFY2(chip.contains(dark ? QStringLiteral("#d4d4d8") : QStringLiteral("#374151"), Qt::CaseInsensitive),
                 qPrintable(chip));
        const QString field = loose.findChild<QLineEdit *>("fitCompanyField")->styleSheet();
        QVERIFY2(field.contains(dark ? QStringLiteral("color: white") : QStringLiteral("color: #111827")),
                 qPrintable(field));
        // A picture for a look by eye when a folder is named.
        if (const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette pal = page.palette();
            pal.setColor(QPalette::Window, dark ? QColor(0x0A, 0x0A, 0x0B) : QColor(Qt::white));
            page.setPalette(pal);
            page.setProperty("orvelaThemeDark", dark);
            auto *l = new QVBoxLayout(&page);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(&loose);
            page.resize(560, 780);
            page.show();
            QCoreApplication::processEvents();
            page.grab().save(QDir(dir).filePath(QStringLiteral("fit_step_%1_%2.png").arg(language, dark ? "dark" : "light")));
            // The step is a local object, but adding it to the layout made the page its parent.
            // The page is destroyed at the end of this block and would delete its children, so the
            // step must be taken out first.
            l->removeWidget(&loose);
            loose.setParent(nullptr);
        }
        // Placed in a window that names its theme, the window's word counts.
        QWidget window;
        // The window is given the opposite of the app's theme, so the answer shows which of the
        // two was followed.
        window.setProperty("orvelaThemeDark", !dark);
        loose.setParent(&window);
        QCOMPARE(Palette::isDarkTheme(&loose), !dark);
        // Detached again for the same reason as above: this window is destroyed before the step
        // and must not try to delete it.
        loose.setParent(nullptr);
    }

    void aScoringFailureKeepsTheAnswersAndRetries()
    {
        open();
        for (int i = 0; i < 4; ++i)
            answer(5);
        // The scripted reply serves one request. The pick made later in this test therefore
        // reaches the service's normal scoring.
        w->fx->server().scriptNextReply("POST", "/api/fit/preview",
                                        standin::HttpResponse::json(500, QJsonObject{{"message", "Scoring is down"}}));
        answer(5);
        // Both conditions are needed, since scoring() is also false before the request has
        // started. A logged request together with no scoring means that the reply has been dealt
        // with.
        QTRY_VERIFY(!step->scoring() && count("POST", "/api/fit/preview") == 1);
        QTRY_VERIFY(toasts().join('\n').contains("Scoring is down"));
        QVERIFY(!step->fitResult());
        QCOMPARE(step->tip()->text(), QStringLiteral("Pick one to continue"));
        QCOMPARE(step->answerScores().size(), 5);
        QCOMPARE(step->itemIndex(), 4);
        // Picking again on the last question is the way to retry; no separate button is involved.
        // Five answers of 5 give 25 points.
        answer(5);
        QTRY_VERIFY(step->fitPanel());
        QCOMPARE(step->fitPanel()->flowData().verdict, QStringLiteral("CHAMPIONSHIP"));
    }

    void continueSavesAndHandsOnTheTrimmedName()
    {
        open();
        for (int i = 0; i < 5; ++i)
            answer(4);
        QTRY_VERIFY(step->fitPanel());
        // Without a client name nothing is sent.
        step->fitPanel()->onContinue()->click();
        QCOMPARE(toasts().last(), QStringLiteral("Tell us which client you assessed."));
        // Five answers have already sent a preview, so this relies on count() comparing whole
        // paths.
        QCOMPARE(count("POST", "/api/fit"), 0);

        step->company()->setText(QStringLiteral("  Acme Robotics "));
        step->findChild<QPushButton *>("fitVerticalChip_MANUFACTURING")->click();
        w->fx->server().scriptNextReply("POST", "/api/fit",
                                        standin::HttpResponse::json(503, QJsonObject{{"message", "Try later"}}));
        step->fitPanel()->onContinue()->click();
        // saving() is true and the button is off as soon as the click returns, so a quick second
        // click cannot start another save. After the failure the button works again and nothing
        // has been handed on.
        QVERIFY(step->saving());
        QVERIFY(!step->fitPanel()->onContinue()->isEnabled());
        QTRY_VERIFY(!step->saving());
        QVERIFY(step->fitPanel()->onContinue()->isEnabled());
        QVERIFY(completed.isEmpty());

        step->fitPanel()->onContinue()->click();
        QTRY_COMPARE(completed.size(), 1);
        // The accepted save is the latest request. The name goes out without its outer spaces, and
        // the handed-on assessment carries the same trimmed form.
        const QJsonObject sent = bodyOf(w->fx->server().receivedRequests().last());
        QCOMPARE(sent["organizationName"].toString(), QStringLiteral("Acme Robotics"));
        QCOMPARE(sent["vertical"].toString(), QStringLiteral("MANUFACTURING"));
        QCOMPARE(sent["answers"].toObject().size(), 5);
        const QJsonObject fit = completed.first();
        QVERIFY(fit["id"].toString().startsWith("fit-"));
        QCOMPARE(fit["verdict"].toString(), QStringLiteral("RACE"));
        QCOMPARE(fit["organizationName"].toString(), QStringLiteral("Acme Robotics"));
        QCOMPARE(fit["vertical"].toString(), QStringLiteral("MANUFACTURING"));
        // A finished step has nothing half-done to hand over when it closes.
        const qsizetype handed = partials.size();
        delete step.data();
        QCOMPARE(partials.size(), handed);
    }

    // The assessment was saved but its answer was lost: "Continue" pressed again sends
    // the same request under the same id, and the service keeps one assessment.
    void continueAgainAfterALostAnswerSavesOnce()
    {
        // Asks the service how many assessments it holds, signed in as a manager, independently of
        // what the drawer believes. The test compares against the count at the start, so existing
        // data does not matter.
        const auto assessed = [this] {
            const auto r = reviewtest::call(*w->service, "GET", "/api/fit/metrics?days=30", {},
                                            reviewtest::signIn(*w->service, QStringLiteral("marco.manager")));
            return reviewtest::object(r)["count"].toInt();
        };
        const int before = assessed();
        open();
        step->company()->setText(QStringLiteral("Acme Robotics"));
        for (int i = 0; i < 5; ++i)
            answer(4);
        QTRY_VERIFY(step->fitPanel() && step->fitPanel()->onContinue());
        // The service saves it; its answer never reaches the program.
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        lost.afterHandler = true;
        w->fx->server().scriptNextReply("POST", "/api/fit", lost);
        step->fitPanel()->onContinue()->click();
        QTRY_VERIFY(!step->saving());
        QVERIFY(completed.isEmpty());
        QVERIFY(step->fitPanel()->onContinue()->isEnabled());
        // The client saw a failure and handed nothing on, yet the service already holds one more.
        // This is the state in which a plain second save would count twice.
        QCOMPARE(assessed(), before + 1);

        step->fitPanel()->onContinue()->click();
        QTRY_COMPARE(completed.size(), 1);
        // The preview posts are left out by the exact path, leaving the two presses of "Continue".
        // Equal, non-empty ids are what let the service see the second as a repeat of the first.
        QList<QByteArray> ids;
        for (const auto &r : w->fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == u"/api/fit")
                ids << r.header(ApiService::kRequestIdHeader);
        QCOMPARE(ids.size(), 2);
        QVERIFY(!ids.first().isEmpty());
        QCOMPARE(ids.at(1), ids.at(0));
        QCOMPARE(assessed(), before + 1);
        QVERIFY(completed.first()["id"].toString().startsWith("fit-"));
    }

    // "Continue" leads on with a forward arrow after its label; while the assessment is
    // being saved a spinner takes the arrow's place and the label stays.
    void continueShowsAnArrowThenASpinner()
    {
        open();
        step->company()->setText(QStringLiteral("Acme Robotics"));
        for (int i = 0; i < 5; ++i)
            answer(4);
        QTRY_VERIFY(step->fitPanel() && step->fitPanel()->onContinue());
        QAbstractButton *go = step->fitPanel()->onContinue();
        QTRY_VERIFY(go->isVisible() && go->width() > 200);
        QCOMPARE(go->height(), 48);
        // The white columns of the band across the middle, clear of the focus ring.
        const auto whiteColumns = [](const QImage &img, int from, int to) {
            int first = -1, last = -1;
            for (int x = from; x < to; ++x) {
                for (int y = img.height() / 2 - 8; y <= img.height() / 2 + 8; ++y) {
                    if (QColor(img.pixel(x, y)).red() > 200) {
                        if (first < 0)
                            first = x;
                        last = x;
                        break;
                    }
                }
            }
            return std::pair{first, last};
        };
        const int labelWidth = QFontMetrics(go->font()).horizontalAdvance(go->text());
        // Where a label centred alone would end: in a button 400 px wide with a 100 px label, (400
        // + 100) / 2 = 250. Bright pixels beyond 256 then mean that something follows the text.
        const int centredEnd = (go->width() + labelWidth) / 2;
        const QImage idle = go->grab().toImage();
        const auto [labelStart, idleEnd] = whiteColumns(idle, 8, idle.width() - 8);
        QVERIFY(labelStart > 0);
        // Something stands after the label: it does not end where a label alone would.
        QVERIFY2(idleEnd > centredEnd + 6, qPrintable(QStringLiteral("%1 / %2").arg(idleEnd).arg(centredEnd)));

        go->click();
        QVERIFY(step->saving());
        QVERIFY(!go->isEnabled());
        // Grabbed without returning to the event loop, so the save is still under way and the
        // button is in its busy look.
        const QImage busy = go->grab().toImage();
        const QRect label(labelStart, busy.height() / 2 - 8, labelWidth - 2, 17);
        // The label's area must match pixel for pixel, so the text neither moves nor fades when
        // the spinner comes. The search for the spinner starts 2 px after the label, so the text
        // cannot be mistaken for it.
        QVERIFY(busy.copy(label) == idle.copy(label));
        QVERIFY(whiteColumns(busy, labelStart + labelWidth + 2, busy.width() - 8).first > 0);
        QTRY_COMPARE(completed.size(), 1);
    }

    // The full-width "Answer again" shows its icon and words in the middle of its row.
    void answerAgainStandsInTheMiddle()
    {
        open();
        step->company()->setText(QStringLiteral("Acme Robotics"));
        for (int i = 0; i < 5; ++i)
            answer(4);
        QAbstractButton *again = nullptr;
        // The assignment sits inside the awaited condition, so the lookup is repeated until the
        // button exists, is visible and has its full width.
        QTRY_VERIFY((again = step->findChild<QAbstractButton *>(QStringLiteral("fitAnswerAgainButton")))
                    && again->isVisible() && again->width() > 200);
        const QImage drawn = again->grab().toImage();
        const int middle = drawn.height() / 2;
        // The background is read from the button itself near its left edge, and a column counts as
        // drawn when its lightness differs by more than 40 either way. The check thus works for
        // light on dark and dark on light.
        const QColor ground = drawn.pixelColor(2, middle);
        int first = -1, last = -1;
        for (int x = 4; x < drawn.width() - 4; ++x) {
            for (int y = middle - 8; y <= middle + 8; ++y) {
                const QColor c = drawn.pixelColor(x, y);
                if (std::abs(c.lightness() - ground.lightness()) > 40) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        QVERIFY(first > 0);
        // For example, content from 150 to 256 has its centre at 203; in a button 400 px wide that
        // is 3 px off the middle, within the 6 allowed.
        const int centre = (first + last) / 2;
        QVERIFY2(std::abs(centre - drawn.width() / 2) <= 6,
                 qPrintable(QStringLiteral("%1..%2 in %3").arg(first).arg(last).arg(drawn.width())));
    }

    // ---- the stand-in's rules

    void theServiceHoldsTheRules_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        // Kept without its outer braces so that a row can add fields of its own. Five threes make
        // 15 points, the total expected of the successful save.
        const QString five = R"("answers":{"problem":3,"sponsorship":3,"ambiguity":3,"timing":3,"openness":3})";
        QTest::newRow("support may not assess") << "sofia.support" << "/api/fit/preview" << "{" + five + "}" << 403;
        QTest::newRow("a manager may") << "marco.manager" << "/api/fit/preview" << "{" + five + "}" << 200;
        QTest::newRow("a missing answer") << "ueli.user" << "/api/fit/preview"
                                          << R"({"answers":{"problem":3,"sponsorship":3,"ambiguity":3,"timing":3}})" << 400;
        QTest::newRow("a score of six") << "ueli.user" << "/api/fit/preview"
                                        << R"({"answers":{"problem":6,"sponsorship":3,"ambiguity":3,"timing":3,"openness":3}})" << 400;
        QTest::newRow("an unknown question") << "ueli.user" << "/api/fit/preview"
                                             << R"({"answers":{"problem":3,"sponsorship":3,"ambiguity":3,"timing":3,"openness":3,"luck":5}})" << 400;
        QTest::newRow("a save needs a name") << "ueli.user" << "/api/fit" << "{" + five + R"(,"organizationName":"  "})" << 400;
        QTest::newRow("an unknown vertical") << "ueli.user" << "/api/fit"
                                             << "{" + five + R"(,"organizationName":"A","vertical":"MOON"})" << 400;
        // Sends its own id and a better verdict than 15 points earn; the save must succeed with
        // both ignored.
        QTest::newRow("a save") << "ueli.user" << "/api/fit" << "{" + five + R"(,"organizationName":"A","id":"mine","verdict":"CHAMPIONSHIP"})" << 201;
    }
    void theServiceHoldsTheRules()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        // init() has signed in the usual user, so that session is ended before the row's own user
        // comes in.
        runTask(w->auth->logout());
        login(who);
        // Some rows send what no client sends, to see the service refuse or ignore it.
        const wire::OffContract probe("the stand-in's own rules for fit requests");
        int got = 0;
        QJsonObject reply;
        try {
            reply = runTask(ApiService::instance().post(path, QJsonDocument::fromJson(body.toUtf8()).object()));
            // The call returns the reply's body and not its status, so a success is given the code
            // that belongs to the path: 201 for a save, 200 for a preview.
            got = path == u"/api/fit" ? 201 : 200;
        } catch (const UnauthorizedException &) {
            got = 401;
        } catch (const ApiException &e) {
            // The stand-in answers a refused role with "Forbidden" and a bad body with its reason.
            got = e.message() == u"Forbidden" ? 403 : 400;
            QVERIFY2(!e.message().isEmpty(), "no reason given");
        }
        QCOMPARE(got, status);
        if (status == 201) {
            // The service picks the id and the verdict, not the client.
            QVERIFY(reply["id"].toString().startsWith("fit-"));
            QCOMPARE(reply["verdict"].toString(), QStringLiteral("QUALIFYING"));
            QCOMPARE(reply["total"].toInt(), 15);
        }
    }
};

// Starts the application and runs the slots above. The .moc include after it is needed because a
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFitStep)
#include "tst_fit_step.moc"

/*
 * Drives the booking edit form through its widgets against a scripted HTTP server, then checks
 * both what the user sees and what was sent. A typical test opens a seeded booking by id, fills
 * fields found by object name, presses the primary button, and waits for the form's finished
 * signal before reading the recorded PATCH requests, the toasts or the booking as the service now
 * returns it. The world, the form and the spy are shared members: init builds a new world and
 * signs in before each test, and cleanup tears them down in a fixed order. Tests that use the open
 * helper get the form and its spy together, so they must call it before touching either.
 */
#include "support/wire_contract.h"
#include "sign_in/sign_in_test_support.h"

#include "l10n/l10n.h"
#include "models/booking.h"
#include "screens/booking/booking_form_screen.h"
#include "services/calendar/ui/calendar_hooks.h"
#include "widgets/booking/attendee_card.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"
#include "providers/theme_provider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

using testsupport::runTask;

class TestBookingForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;
    // A QPointer because the form can be destroyed from outside, for example when it closes itself
    // after a save. It then reads as null, so cleanup can delete it without knowing how the test
    // ended.
    QPointer<BookingFormScreen> form;
    // Records the finished signal of the form opened last. Its first argument tells the outcomes
    // apart: true after a save, an invalid QVariant after leaving without one.
    std::unique_ptr<QSignalSpy> finished;

    // Lets closing widgets really disappear. processEvents alone does not reliably carry out
    // deleteLater calls, so the deferred deletes are sent explicitly. The rounds repeat because
    // handling an event or destroying a widget can post further events.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Runs the login task to its end before returning. A failed QVERIFY here marks the test as
    // failed but leaves only this helper, not the test function that called it.
    void login(const QString &who)
    {
        runTask(w->auth->login(who, w->passwordOf(who)));
        QVERIFY(w->auth->currentUser());
    }
    QJsonObject booking(const QString &id) { return runTask(ApiService::instance().getBookingById(id)); }
    // Loads the booking through the service first, so the form is prefilled from what the server
    // holds. The spy is attached before events are processed, so a finished signal emitted during
    // settling is counted as well. The form must exist before any field lookup, since those go
    // through its pointer.
    void open(const QString &id)
    {
        form = BookingFormScreen::openWindow(w->window.get(), booking(id), QDate(2030, 3, 4), QTime(9, 0));
        QVERIFY(form);
        finished = std::make_unique<QSignalSpy>(form.data(), &ModalOverlay::finished);
        settle();
    }
    // Looks a widget up by object name and type anywhere below the form. It gives null when
    // nothing matches, for instance when the name is right but the type is not, and callers use
    // the result unchecked.
    template<typename T>
    T *field(const char *name)
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    // Selects by the wire value stored as item data, not by the visible label, so it works in any
    // language. An unknown value makes findData return -1, which leaves the combo without a
    // selection.
    void choose(const char *combo, const QString &wire)
    {
        auto *c = field<QComboBox>(combo);
        c->setCurrentIndex(c->findData(wire));
    }
    // Filters the server's log down to the PATCH requests in logged order, leaving out the reads
    // that the booking helper causes. The server belongs to the current world, so the count starts
    // from zero in each test.
    QList<standin::HttpRequest> patches()
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : w->fx->server().receivedRequests())
            if (r.method == "PATCH")
                out << r;
        return out;
    }
    // Needs at least one PATCH to have been recorded, because last() on an empty list is not
    // allowed. Tests therefore wait for the save to finish before they call it.
    QJsonObject lastPatch() { return QJsonDocument::fromJson(patches().last().body).object(); }
    // Collects the text of the toast cards that exist below the window right now. A test that
    // reads the last entry must already have triggered a toast, or the list may be empty.
    QStringList toasts()
    {
        QStringList out;
        for (ToastCard *t : w->window->findChildren<ToastCard *>())
            out << t->message();
        return out;
    }
    // Keeps the order of the form's own card list, so a comparison checks both the titles and
    // their positions.
    QStringList titles()
    {
        QStringList out;
        for (AttendeeCard *c : form->cards())
            out << c->title();
        return out;
    }

private Q_SLOTS:
    // Both settings are process-wide and made once for the whole run. With a motion scale of 0 no
    // test has to wait for animations.
    void initTestCase()
    {
        Motion::setScale(0);
        // The scheduler drops the callback it is given, so work that toasts put off for later does
        // not run. A toast can then still be read after a slow wait.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }
    // A new world per test keeps one test's edits and recorded requests out of the next. The
    // default user is a requester; tests that need another role log out and sign in again.
    void init()
    {
        w = std::make_unique<SignInWorld>();
        w->window->show();
        login(QStringLiteral("ueli.user"));
    }
    // The order matters. The spy goes first, then the form while its window still exists, and
    // settling finishes pending deletes before the hooks and the world go. Deleting a form that
    // has already gone is harmless, because the QPointer then holds null.
    void cleanup()
    {
        finished.reset();
        delete form.data();
        settle();
        CalendarHooks::reset();
        w.reset();
    }

    // A visit has no questionnaire, so step 3 is both first and last: the primary button already
    // saves and there is no way back.
    void aVisitIsSavedFromItsOnlyStep()
    {
        open(QStringLiteral("b-created"));
        QCOMPARE(form->stepKey(), 3);
        QCOMPARE(form->primary()->text(), QStringLiteral("Update Booking"));
        QVERIFY(form->back()->isHidden());
        QCOMPARE(field<QLabel>("bookingFormStepTitle")->text(), QStringLiteral("Base Information"));

        // The seed booking lacks an employee ID: nothing is sent, the field says why.
        field<QLineEdit>("formEmployeeId")->clear();
        form->primary()->click();
        QCOMPARE(toasts().last(), QStringLiteral("Please fill in all required fields"));
        QCOMPARE(field<QLabel>("formEmployeeIdError")->text(), QStringLiteral("Employee ID is required"));
        QVERIFY(field<QLabel>("formEmployeeIdError")->isVisibleTo(form));
        QVERIFY(patches().isEmpty());

        // The padding is deliberate. " E-7 " must go out as "E-7", and a description made only of
        // blanks must be left out of the request altogether.
        field<QLineEdit>("formEmployeeId")->setText(QStringLiteral(" E-7 "));
        field<QLineEdit>("formOrganizationName")->setText(QStringLiteral(" Contoso "));
        field<QPlainTextEdit>("formOrganizationDescription")->setPlainText(QStringLiteral("   "));
        choose("formVertical", "HI_TECH");
        choose("formOrganizationType", "PROSPECT");
        form->primary()->click();
        // Checked straight after the click, before the event loop can deliver the reply. While the
        // request is under way the button is disabled, so a second click cannot send the booking
        // twice.
        QVERIFY(form->submitting());
        QVERIFY(!form->primary()->isEnabled());
        QTRY_COMPARE(finished->size(), 1);
        QCOMPARE(finished->first().first().toBool(), true);

        QCOMPARE(patches().size(), 1);
        QCOMPARE(patches().last().path(), QStringLiteral("/api/bookings/b-created"));
        const QJsonObject sent = lastPatch();
        // These keys must be absent, not merely empty. Passing k as the message makes a failure
        // name the offending key.
        for (const char *k : {"date", "startTime", "duration", "questionnaireAnswers", "organizationDescription", "status"})
            QVERIFY2(!sent.contains(QLatin1String(k)), k);
        QCOMPARE(sent["requiresAlignmentCall"].toBool(), false);
        QCOMPARE(sent["employeeId"].toString(), QStringLiteral("E-7"));
        // The one organisation name typed above goes out trimmed under three keys, which have to
        // stay equal.
        QCOMPARE(sent["organizationName"].toString(), QStringLiteral("Contoso"));
        QCOMPARE(sent["companyName"].toString(), QStringLiteral("Contoso"));
        QCOMPARE(sent["accountName"].toString(), QStringLiteral("Contoso"));
        QCOMPARE(sent["engagementType"].toString(), QStringLiteral("ORVELA_VISIT"));
        // The message tells what the service did to the status.
        QCOMPARE(toasts().last(), QStringLiteral("Booking updated successfully! Status changed to Under Review."));
        // Read back from the service, since the request carried no status: the move from CREATED
        // to UNDER_REVIEW happened on the server's side.
        QCOMPARE(booking("b-created")["status"].toString(), QStringLiteral("UNDER_REVIEW"));
    }

    // This booking type adds step 4, so the first press of the primary button only moves on and
    // sends nothing. The save happens from the questionnaire, once each question has an answer.
    void anExchangeAsksTheQuestionsAndSendsOnlyThose()
    {
        open(QStringLiteral("b-fit-edit"));
        QCOMPARE(form->primary()->text(), QStringLiteral("Next"));
        form->primary()->click();
        QCOMPARE(form->stepKey(), 4);
        QCOMPARE(field<QLabel>("bookingFormStepTitle")->text(), QStringLiteral("Questionnaire"));
        QCOMPARE(form->primary()->text(), QStringLiteral("Update Booking"));
        QVERIFY(patches().isEmpty());
        // The prefill took the answers under q1 to q5 only.
        QCOMPARE(field<QPlainTextEdit>("formAnswer_q1")->toPlainText(), QStringLiteral("Forecasting, digital twins"));
        // An unanswered question shows as an empty field and is not filled from answers stored
        // under other keys.
        QCOMPARE(field<QPlainTextEdit>("formAnswer_q3")->toPlainText(), QString());
        field<QPlainTextEdit>("formAnswer_q3")->setPlainText(QStringLiteral("The CTO"));
        field<QPlainTextEdit>("formAnswer_q4")->setPlainText(QStringLiteral("Peaks"));
        // Blanks alone count as no answer: q5 still blocks the save, although its field is not
        // empty.
        field<QPlainTextEdit>("formAnswer_q5")->setPlainText(QStringLiteral("   "));
        form->primary()->click();
        QCOMPARE(toasts().last(), QStringLiteral("Please answer all questions"));
        QVERIFY(patches().isEmpty());
        // Back and forth keeps both steps' inputs.
        form->back()->click();
        QCOMPARE(form->stepKey(), 3);
        form->primary()->click();
        // The text typed before going back must survive leaving and re-entering the step.
        QCOMPARE(field<QPlainTextEdit>("formAnswer_q3")->toPlainText(), QStringLiteral("The CTO"));
        field<QPlainTextEdit>("formAnswer_q5")->setPlainText(QStringLiteral("A plan"));
        form->primary()->click();
        QTRY_COMPARE(finished->size(), 1);
        const QJsonObject sent = lastPatch();
        QCOMPARE(sent["requiresAlignmentCall"].toBool(), true);
        const QJsonObject answers = sent["questionnaireAnswers"].toObject();
        QCOMPARE(answers["q5"].toString(), QStringLiteral("A plan"));
        // Only the form's questions go out; the service keeps the booking's other answers.
        QVERIFY(!answers.contains("techStack"));
        QCOMPARE(answers.keys(), (QStringList{"q1", "q2", "q3", "q4", "q5"}));
        // The service merges the answers instead of replacing the whole object: techStack was not
        // in the request and yet is still there afterwards.
        QCOMPARE(booking("b-fit-edit")["questionnaireAnswers"].toObject()["techStack"].toString(), QStringLiteral("Azure, SAP"));
        QCOMPARE(sent["targetAudience"].toArray(), (QJsonArray{"EXECUTIVES", "TECHNICAL_TEAM"}));
    }

    // Walks the card list through its limits, from two seeded attendees up to three and down to
    // none, and checks at each stage which titles, buttons and messages result.
    void attendeeCardsStayWithinThree()
    {
        open(QStringLiteral("b-fit-edit"));
        QCOMPARE(titles(), (QStringList{"Hana Ito", "Omar Diaz"}));
        // The last card starts open, the others folded.
        QVERIFY(!form->cards()[0]->isOpen());
        QVERIFY(form->cards()[1]->isOpen());
        QVERIFY(form->add()->isVisibleTo(form));
        form->add()->click();
        QCOMPARE(titles(), (QStringList{"Hana Ito", "Omar Diaz", "Attendee 3"}));
        QVERIFY(form->cards()[2]->isOpen());
        QVERIFY(!form->add()->isVisibleTo(form));
        // Calls the handler directly, because the button is hidden by now. The limit of three has
        // to hold in the handler too, not only through the button's visibility.
        form->_addAttendee();
        QCOMPARE(form->cards().size(), 3);
        // The title follows the typing, spaces and all.
        form->cards()[2]->nameField()->setText(QStringLiteral("  "));
        QCOMPARE(form->cards()[2]->title(), QStringLiteral("  "));
        // Clearing the name brings back the numbered title. The number follows the card's
        // position: once the first card is removed, "Attendee 3" becomes "Attendee 2".
        form->cards()[2]->nameField()->clear();
        form->cards()[0]->removeButton()->click();
        settle();
        QCOMPARE(titles(), (QStringList{"Omar Diaz", "Attendee 2"}));
        QVERIFY(form->add()->isVisibleTo(form));

        // An empty new card blocks the save; its messages show on the card.
        form->primary()->click();
        QCOMPARE(toasts().last(), QStringLiteral("Please fill in all required fields"));
        QCOMPARE(form->cards()[1]->nameError()->text(), QStringLiteral("Name is required"));
        QCOMPARE(form->cards()[1]->emailError()->text(), QStringLiteral("Email is required"));
        QCOMPARE(form->stepKey(), 3);
        // A folded card is checked too, and opens to show why.
        form->cards()[1]->removeButton()->click();
        settle();
        // An address whose domain has no dot is refused. The card is folded afterwards, so the
        // check has to reach fields that are out of sight.
        form->cards()[0]->emailField()->setText(QStringLiteral("omar@globex"));
        form->cards()[0]->setOpen(false);
        form->primary()->click();
        QVERIFY(form->cards()[0]->isOpen());
        QCOMPARE(form->cards()[0]->emailError()->text(), QStringLiteral("Enter a valid email"));

        form->cards()[0]->removeButton()->click();
        settle();
        QVERIFY(form->cards().isEmpty());
        // With no cards left, the form shows a placeholder and lets the user go on: attendees are
        // optional, but each card present must be valid.
        QVERIFY(form->findChild<QWidget *>("formNoAttendees")->isVisibleTo(form));
        form->primary()->click();   // to the questions
        for (int i = 1; i <= 5; ++i)
            form->findChild<QPlainTextEdit *>(QStringLiteral("formAnswer_q%1").arg(i))->setPlainText(QStringLiteral("x"));
        form->primary()->click();
        QTRY_COMPARE(finished->size(), 1);
        QVERIFY(!lastPatch().contains("attendees"));
        // An empty list is left out of the request, while the expected number of attendees goes
        // out as 1 and not as 0.
        QCOMPARE(lastPatch()["expectedAttendees"].toInt(), 1);
    }

    void otherTypeAsksForItsDetailOnlyWhileChosen()
    {
        open(QStringLiteral("b-created"));
        field<QLineEdit>("formEmployeeId")->setText(QStringLiteral("E-1"));
        choose("formVertical", "CMT");
        // The detail field exists even while it is hidden, so the pointer can be fetched before
        // OTHER is chosen and stays usable after the switch to PARTNER.
        auto *detail = field<QLineEdit>("formOrganizationTypeOther");
        choose("formOrganizationType", "OTHER");
        QVERIFY(detail->isVisibleTo(form));
        form->primary()->click();
        QCOMPARE(field<QLabel>("formOrganizationTypeOtherError")->text(), QStringLiteral("Please specify organization type"));
        // "Guild" is typed and then the type changes to PARTNER. The text must not reach the
        // request, although it was entered while the field was showing.
        detail->setText(QStringLiteral("Guild"));
        choose("formOrganizationType", "PARTNER");
        QVERIFY(!detail->isVisibleTo(form));
        form->primary()->click();
        QTRY_COMPARE(finished->size(), 1);
        QVERIFY(!lastPatch().contains("organizationTypeOther"));
        QCOMPARE(lastPatch()["organizationType"].toString(), QStringLiteral("PARTNER"));
    }

    // The selection keeps the order of the clicks, not the order of the list. The first round ends
    // with Cancel, which must leave the form's state untouched.
    void targetAudienceFollowsTheTickingOrder()
    {
        open(QStringLiteral("b-created"));
        auto *box = field<QWidget>("formTargetAudience");
        QTest::mouseClick(box, Qt::LeftButton);
        auto *dialog = w->window->findChild<ModalOverlay *>("targetAudienceDialog");
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("audience_OTHER")->click();
        dialog->findChild<QCheckBox *>("audience_EXECUTIVES")->click();
        dialog->findChild<QPushButton *>("audienceCancelButton")->click();
        settle();
        QCOMPARE(form->currentState().targetAudience, QStringList());
        QTest::mouseClick(box, Qt::LeftButton);
        // Looked up again, because the earlier dialog was cancelled. The settle before reopening
        // matters: a closed dialog still waiting to be deleted could otherwise be found under the
        // same name.
        dialog = w->window->findChild<ModalOverlay *>("targetAudienceDialog");
        dialog->findChild<QCheckBox *>("audience_OTHER")->click();
        dialog->findChild<QCheckBox *>("audience_MIDDLE_MANAGEMENT")->click();
        dialog->findChild<QCheckBox *>("audience_EXECUTIVES")->click();
        // The second click on MIDDLE_MANAGEMENT unticks it. The order OTHER, MIDDLE_MANAGEMENT,
        // EXECUTIVES thus shrinks to OTHER, EXECUTIVES, with the remaining two keeping their
        // places.
        dialog->findChild<QCheckBox *>("audience_MIDDLE_MANAGEMENT")->click();
        dialog->findChild<QPushButton *>("audienceConfirmButton")->click();
        settle();
        QCOMPARE(form->currentState().targetAudience, (QStringList{"OTHER", "EXECUTIVES"}));
        // A chip's close control takes its value away at once.
        form->findChild<QToolButton *>("audienceRemove_OTHER")->click();
        settle();
        QCOMPARE(form->currentState().targetAudience, QStringList{"EXECUTIVES"});
    }

    void targetAudienceOpensFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        // Qt reports the main Return key and the keypad's Enter as different keys, so each needs
        // its own row.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void targetAudienceOpensFromTheKeyboard()
    {
        QFETCH(int, key);
        open(QStringLiteral("b-created"));
        auto *box = field<QWidget>("formTargetAudience");
        // Setting the focus in code would also work on a widget that Tab skips, so membership in
        // the tab order is checked separately.
        QVERIFY(KeyboardAccess::tabOrder(form).contains(box));
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key(key));
        settle();
        auto *dialog = w->window->findChild<ModalOverlay *>("targetAudienceDialog");
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("audience_PARTNERS")->click();
        dialog->findChild<QPushButton *>("audienceConfirmButton")->click();
        settle();
        QCOMPARE(form->currentState().targetAudience, QStringList{"PARTNERS"});
    }

    // The dialog's title is read whole in every language, at the form's narrowest too.
    void targetAudienceTitleIsReadWhole_data()
    {
        QTest::addColumn<QString>("language");
        // One row per supported language, so a newly added language is covered without touching
        // the test.
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void targetAudienceTitleIsReadWhole()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        w->window->resize(900, 700);
        open(QStringLiteral("b-created"));
        QTest::mouseClick(field<QWidget>("formTargetAudience"), Qt::LeftButton);
        settle();
        auto *dialog = w->window->findChild<ModalOverlay *>("targetAudienceDialog");
        QVERIFY(dialog);
        auto *title = dialog->findChild<QLabel *>("targetAudienceTitle");
        QVERIFY(title);
        const QRect room = title->contentsRect();
        // Measures the wrapped text against the label's inner rectangle. Too many lines show up as
        // excess height, and a single word that cannot be wrapped shows up as excess width.
        const QRect needed = title->fontMetrics().boundingRect(room, Qt::TextWordWrap, title->text());
        // The language is global, so it is set back before the assertions: a failing QVERIFY2
        // returns at once and would leave later tests running in another language.
        L10n::setLanguage(QStringLiteral("en"));
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 needs %2x%3 in %4x%5")
                                .arg(title->text())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())));
        // The card grows with the title, so the last choice still shows above the buttons.
        auto *other = dialog->findChild<QCheckBox *>("audience_OTHER");
        auto *confirm = dialog->findChild<QPushButton *>("audienceConfirmButton");
        // Both points are mapped into the dialog's coordinates, since the two widgets may have
        // different parents. The bottom edge of the checkbox must not lie below the top edge of
        // the button.
        QVERIFY(other->mapTo(dialog, QPoint(0, other->height())).y() <= confirm->mapTo(dialog, QPoint()).y());
    }

    // Step 3 is long: pressing Next at its end opens the questions at their top.
    void theQuestionsOpenAtTheirTop()
    {
        w->window->resize(900, 700);
        open(QStringLiteral("b-fit-edit"));
        auto *bar = field<QScrollArea>("bookingFormScroll")->verticalScrollBar();
        // Proves that the step really overflows at this window size. Without that the bar would
        // stay at 0 and the final check would pass without testing anything.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        form->primary()->click();
        QCOMPARE(form->stepKey(), 4);
        // Layout and scrolling may be finished only by queued events, so the position is read
        // after they have run.
        settle();
        QCOMPARE(bar->value(), 0);
    }

    void leavingAlwaysAsks_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close control") << false;
        QTest::newRow("escape") << true;
    }
    // No field is edited, yet the question still appears. Answering no keeps the form open without
    // a finished signal; answering yes ends it, and no request is sent either way.
    void leavingAlwaysAsks()
    {
        QFETCH(bool, escape);
        open(QStringLiteral("b-created"));
        // Leaves by the way the data row picks and returns the discard dialog, or null if none
        // appeared. It is used twice, to show that declining once does not switch the question
        // off.
        auto leave = [&] {
            if (escape)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                form->closeNow()->click();
            settle();
            return w->window->findChild<ModalOverlay *>("bookingFormDiscardDialog");
        };
        ModalOverlay *ask = leave();
        QVERIFY(ask);
        ask->findChild<QPushButton *>("confirmNoButton")->click();
        settle();
        QCOMPARE(finished->size(), 0);
        QVERIFY(form);
        ask = leave();
        QVERIFY(ask);
        ask->findChild<QPushButton *>("confirmYesButton")->click();
        QTRY_COMPARE(finished->size(), 1);
        // Leaving emits finished without a usable value, which callers can tell apart from the
        // true of a successful save.
        QVERIFY(!finished->first().first().isValid());
        QVERIFY(patches().isEmpty());
    }

    // The leave dialog's "Keep Editing" and the audience dialog's "Cancel" are text
    // buttons: drawn on the dialog's own colour in both themes, never on the filled
    // button colour of the app's style (white under the dark theme, where their grey
    // text was hard to read).
    void textButtonsHaveNoFillOfTheirOwn_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void textButtonsHaveNoFillOfTheirOwn()
    {
        QFETCH(bool, dark);
        // The theme provider is shared and outlives a single row, so the theme is toggled only
        // when it differs from the wanted one.
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().applyTo(*qApp);
        // Clears the application's style sheet on each way out of the function, including the
        // early return of a failed check, so later tests are not drawn with it.
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        open(QStringLiteral("b-created"));
        // Compares two pixels of the rendered parent: one 3 px inside the button's top left
        // corner, one 6 px to the left of its edge. For a button at (100, 50) these are (103, 53)
        // and (94, 53). Equal colours mean that the button paints no background of its own.
        const auto sameAsItsCard = [](QPushButton *button) {
            QWidget *card = button->parentWidget();
            const QImage shot = card->grab().toImage();
            const QPoint corner = button->geometry().topLeft() + QPoint(3, 3);
            const QPoint beside = button->geometry().topLeft() + QPoint(-6, 3);
            return shot.pixelColor(corner) == shot.pixelColor(beside);
        };
        QTest::keyClick(form, Qt::Key_Escape);
        settle();
        auto *ask = w->window->findChild<ModalOverlay *>("bookingFormDiscardDialog");
        QVERIFY(ask);
        QPushButton *keep = ask->findChild<QPushButton *>("confirmNoButton");
        // A hidden button would make the pixel comparison meaningless, so this waits for it to
        // show. The null test comes first and guards the call after it.
        QTRY_VERIFY(keep && keep->isVisible());
        QVERIFY(sameAsItsCard(keep));
        keep->click();
        settle();
        form->findChild<QWidget *>(QStringLiteral("formTargetAudience"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QPushButton *cancel = nullptr;
        // The assignment sits inside the condition so that the lookup is repeated on each poll;
        // the dialog may not exist yet when the first one runs.
        QTRY_VERIFY((cancel = w->window->findChild<QPushButton *>("audienceCancelButton")) && cancel->isVisible());
        QVERIFY(sameAsItsCard(cancel));
        cancel->click();
        settle();
    }

    void aFailedUpdateKeepsTheFormAndCanBeSentAgain()
    {
        open(QStringLiteral("b-created"));
        field<QLineEdit>("formEmployeeId")->setText(QStringLiteral("E-1"));
        choose("formVertical", "CMT");
        choose("formOrganizationType", "PARTNER");
        // The scripted answer applies to the next matching request only. The first save gets the
        // 500 and the second one reaches the normal handling.
        w->fx->server().scriptNextReply("PATCH", "/api/bookings/b-created",
                                        standin::HttpResponse::json(500, QJsonObject{{"message", "Disk full"}}));
        form->primary()->click();
        // Waits for the submission to end rather than for finished, which a failed save does not
        // emit.
        QTRY_VERIFY(!form->submitting());
        QCOMPARE(toasts().last(), QStringLiteral("Error: Disk full"));
        QCOMPARE(finished->size(), 0);
        QVERIFY(form->primary()->isEnabled());
        QCOMPARE(field<QLineEdit>("formEmployeeId")->text(), QStringLiteral("E-1"));
        form->primary()->click();
        QTRY_COMPARE(finished->size(), 1);
        QCOMPARE(patches().size(), 2);
        // The retry must send the same body as the first attempt, which shows that the failure
        // changed none of the inputs.
        QCOMPARE(lastPatch(), QJsonDocument::fromJson(patches().first().body).object());
    }

    void theServiceRefusesWhatTheFormMayNotChange()
    {
        // A named local, so it stays in force until the end of the test and covers the direct
        // service calls below, which go around the form.
        const wire::OffContract probe("the stand-in's refusal of what the form never sends");
        // Someone else's booking is not found for a requester; a closed one cannot change.
        QJsonObject body{{"requesterName", "X"}, {"status", "UNDER_REVIEW"}};
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(ApiService::instance().updateBooking("b-need-edit", body)));
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(ApiService::instance().updateBooking("b-not-approved", body)));
        // A requester may not name another status.
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 runTask(ApiService::instance().updateBooking("b-created", {{"requesterName", "X"}, {"status", "APPROVED"}})));
        // The refused requests must leave no trace: the booking still has the status it started
        // with.
        QCOMPARE(booking("b-created")["status"].toString(), QStringLiteral("CREATED"));
    }

    void aReviewerEditingSomeoneElsesBookingIsToldTheTruth()
    {
        // init has already signed in the default user, so that session is ended before the
        // reviewer's begins.
        runTask(w->auth->logout());
        login(QStringLiteral("marco.manager"));
        open(QStringLiteral("b-created"));
        field<QLineEdit>("formEmployeeId")->setText(QStringLiteral("E-9"));
        choose("formVertical", "CMT");
        choose("formOrganizationType", "PARTNER");
        form->primary()->click();
        QTRY_COMPARE(finished->size(), 1);
        // The form names no status: the service keeps it for a reviewer's correction of
        // someone else's booking, and the message says only what happened.
        QVERIFY(!lastPatch().contains("status"));
        QCOMPARE(booking("b-created")["status"].toString(), QStringLiteral("CREATED"));
        QCOMPARE(toasts().last(), QStringLiteral("Booking updated successfully!"));
    }

    void theCalendarOpensTheForm()
    {
        const Booking b = Booking::fromJson(booking("b-fit-edit"));
        // Empty until the callback runs, which keeps "not called yet" apart from "called with
        // false". The lambda refers to this local, so the test waits for the callback before it
        // returns.
        std::optional<bool> saved;
        CalendarHooks::instance().openForm(w->window.get(), b, QTime(9, 0), [&](bool s) { saved = s; });
        settle();
        // The hook opens the form itself, so the open helper and its spy are not used here.
        // Storing the pointer in the member lets the field lookup work and lets cleanup delete the
        // form.
        form = w->window->findChild<BookingFormScreen *>();
        QVERIFY(form);
        QCOMPARE(form->currentState().organizationName, QStringLiteral("Globex Energy"));
        QVERIFY(field<QLabel>("bookingFormWhenText")->text().contains(QStringLiteral("9:00")));
        form->closeNow()->click();
        settle();
        w->window->findChild<ModalOverlay *>("bookingFormDiscardDialog")->findChild<QPushButton *>("confirmYesButton")->click();
        QTRY_VERIFY(saved.has_value());
        // The calendar's callback takes a plain bool, so leaving without a save arrives as false.
        QCOMPARE(*saved, false);
    }
};

// Supplies main with a QApplication and runs the private slots as tests. Because the Q_OBJECT
// class is defined in a .cpp, its generated meta-object code has to be included after the class.
QTEST_MAIN(TestBookingForm)
#include "tst_booking_form.moc"

// Booking an engagement by keys alone, in the whole root view against the stand-in:
// the entry page's card, the fit questions, the format, the base information with its
// drop-downs, audience dialog, chips, day sheet and hours, the attendees, the
// questionnaire, the submission and the celebration. Every key goes to the widget that
// holds the focus, Tab never leaves the open panel, each new step puts the keyboard on
// its first field, and every control the keyboard reaches is named with its role.
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "screens/booking/area_brief_drawer.h"
#include "screens/booking/attendees_drawer.h"
#include "screens/booking/base_info_drawer.h"
#include "screens/booking/book_screen.h"
#include "screens/booking/engagement_type_drawer.h"
#include "screens/booking/event_dates_picker.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/booking/questionnaire_drawer.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/booking/booking_flow_rules.h"
#include "services/booking/draft_store.h"
#include "services/booking/step_rules.h"
#include "services/booking/ui/booking_flow_service.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/accessibility_tree.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "support/test_support.h"
#include "widgets/booking/booking_created_celebration.h"
#include "widgets/booking/fit_result_reveal.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/step_controls.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/cross_fade.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using testsupport::press;
using testsupport::runTask;
using testsupport::tabTo;
using testsupport::type;

class TestBookingKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    // The step on top of the open flow panel.
    template<typename T>
    T *step() const
    {
        AdaptivePanel *panel = topPanel();
        if (!panel)
            return nullptr;
        for (T *s : panel->findChildren<T *>())
            if (s->isVisible())
                return s;
        return nullptr;
    }

    // Tabs to a control inside the top panel; Tab must never leave it.
    QWidget *tabIn(const QString &name, const QString &spoken = QString(), bool back = false)
    {
        AdaptivePanel *panel = topPanel();
        [&] { QVERIFY(panel); }();
        if (!panel)
            return nullptr;
        QString where;
        QWidget *w = tabTo(name, panel, spoken, back, 160, &where);
        [&] { QVERIFY2(w, qPrintable(name + QStringLiteral(": ") + where)); }();
        return w;
    }

    // Every control of the top panel the keyboard reaches is named in words.
    void panelIsNamed(const char *where)
    {
        AdaptivePanel *panel = topPanel();
        QVERIFY(panel);
        const QStringList problems = testsupport::accessibilityProblems(panel);
        QVERIFY2(problems.isEmpty(), qPrintable(QString::fromLatin1(where) + QStringLiteral(":\n") + problems.join(u'\n')));
        QCOMPARE(testsupport::accessibleRole(panel), QAccessible::Dialog);
    }

    // The focus is in the top panel (on one of its controls, not on the page behind).
    void focusInPanel(const char *where)
    {
        AdaptivePanel *panel = topPanel();
        QVERIFY(panel);
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(f && (f == panel || panel->isAncestorOf(f)),
                 qPrintable(QString::fromLatin1(where) + QStringLiteral(": ") + testsupport::focusDescription()));
    }

    QWidget *focused() const { return QApplication::focusWidget(); }


    // The focused day of a month grid, if a day has the focus.
    static QDate focusedDay()
    {
        auto *cell = qobject_cast<DayCell *>(QApplication::focusWidget());
        return cell ? cell->day() : QDate();
    }

    // Picks a day in the day sheet by keys alone, from `opener` (which has the focus):
    // Enter opens the sheet, Tab reaches the month grid, Page Down turns to the month,
    // the arrows walk to the day and Enter picks it. Tab never leaves the sheet. The day
    // is the first one from `from` on that the sheet offers (the stand-in's bookings
    // fill some days up); `picked` says which.
    void pickDayInSheet(QWidget *opener, const QDate &from, const QString &title, QDate *picked)
    {
        QCOMPARE(focused(), opener);
        AdaptivePanel *under = topPanel();
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() != under);
        AdaptivePanel *sheet = topPanel();
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("eventDaySheet")));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetTitle"))->text(), title);
        auto *calendar = sheet->findChild<CalendarScreen *>();
        QVERIFY(calendar);
        QTRY_VERIFY(!calendar->isLoading());
        settle();
        focusInPanel("day sheet");
        panelIsNamed("day sheet");
        QDate wanted = from;
        while (!calendar->occupancy().monthCell(wanted, calendar->today(), false).enabled && wanted < from.addDays(60))
            wanted = wanted.addDays(1);
        *picked = wanted;
        // The grid is one Tab stop; a month without an open day has none, and the
        // header's Next turns to the next month.
        for (int round = 0; round < 3 && !focusedDay().isValid(); ++round) {
            for (int i = 0; i < 40 && !focusedDay().isValid(); ++i) {
                press(Qt::Key_Tab);
                focusInPanel("day sheet, Tab");
            }
            if (!focusedDay().isValid()) {
                QVERIFY(tabIn(QStringLiteral("calendarNext")));
                press(Qt::Key_Return);
            }
        }
        QVERIFY2(focusedDay().isValid(), qPrintable(testsupport::focusDescription()));
        const auto monthOf = [](const QDate &d) { return d.year() * 12 + d.month(); };
        for (int i = 0; i < 24 && monthOf(focusedDay()) < monthOf(wanted); ++i)
            press(Qt::Key_PageDown);
        QCOMPARE(monthOf(focusedDay()), monthOf(wanted));
        QCOMPARE(monthOf(calendar->focusedMonth()), monthOf(wanted)); // the page shows it
        for (int i = 0; i < 40 && focusedDay().isValid() && focusedDay() != wanted; ++i)
            press(focusedDay() < wanted ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(focusedDay(), wanted);
        QVERIFY(KeyboardAccess::focusRingShown(focused()));
        shot(QStringLiteral("day-sheet"));
        press(Qt::Key_Return);
        QTRY_COMPARE(topPanel(), under);
    }

    // Opens the engagement flow by keys from a kept draft of an Orvela Visit, resumed at
    // its base information.
    void resumeVisitAtBaseInfo()
    {
        FlowData kept;
        kept.engagementType = QStringLiteral("ORVELA_VISIT");
        kept.lastStep = QString::fromLatin1(stepKeys::kFormat);
        DraftStore::salvar(QStringLiteral("fluxo:") + view->auth()->currentUser()->id(),
                           FlowRules::draftOf(TipoAgendamento::engagement, kept, QStringLiteral("ORVELA_VISIT")));
        QString where;
        QVERIFY2(tabTo(QStringLiteral("bookCardEngagement"), nullptr, QString(), false, 120, &where), qPrintable(where));
        press(Qt::Key_Return);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = nav()->window()->findChild<QWidget *>(QStringLiteral("resumeDraftDialog")))
                    && dialog->isVisible());
        QVERIFY2(tabTo(QStringLiteral("resumeDraftResume"), dialog, QString(), false, 12, &where), qPrintable(where));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<BaseInfoDrawer>());
    }

    // Opens the fit step from the Book page's engagement card, by a key or a click, with
    // the keyboard in the company field and a company typed there.
    void openFitStepWithCompany(bool openedByClick, FitAssessmentDrawer *&fit)
    {
        QString where;
        QWidget *card = tabTo(QStringLiteral("bookCardEngagement"), nullptr, QString(), false, 120, &where);
        QVERIFY2(card, qPrintable(where));
        if (openedByClick)
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        else
            press(Qt::Key_Return);
        QTRY_VERIFY(step<FitAssessmentDrawer>());
        settle();
        fit = step<FitAssessmentDrawer>();
        if (openedByClick)
            fit->company()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(focused(), static_cast<QWidget *>(fit->company()));
        type(QStringLiteral("Acme Robotics"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        StepRules::setDraw([](int) { return 0; });
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        KeyboardAccess::install();
    }

    void init()
    {
        startProgram();
        signIn(QStringLiteral("ueli.user"));
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/app/book"));
        // Each walk starts without a kept draft (one left by an earlier walk would ask
        // whether to resume it).
        DraftStore::limpar(QStringLiteral("fluxo:") + view->auth()->currentUser()->id());
    }

    void cleanup()
    {
        stopProgram();
        BookingFlowService::tipoDoProximoFluxo = TipoAgendamento::engagement;
        BookingFlowService::formatoEscolhido.reset();
    }

    void booksAnEngagementByKeysAlone()
    {
        // ---- the entry page: the engagement card takes the focus and opens with Enter.
        auto *page = nav()->findChild<BookScreen *>();
        QVERIFY(page);
        QVERIFY2(testsupport::accessibilityProblems(page).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(page).join(u'\n')));
        QString where;
        QWidget *card = tabTo(QStringLiteral("bookCardEngagement"), nullptr, QString(), false, 120, &where);
        QVERIFY2(card, qPrintable(where));
        QCOMPARE(testsupport::accessibleRole(card), QAccessible::Button);
        // The ring lies on the card's edge, and the card draws no mark of its own under it.
        QVERIFY(KeyboardAccess::focusRingShown(card));
        const QImage ringedCard = card->grab().toImage();
        press(Qt::Key_Tab);
        const QImage plainCard = card->grab().toImage();
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), card);
        const int across = ringedCard.height() / 2;
        QCOMPARE(QColor(ringedCard.pixel(2, across)), Palette::colour(Palette::kAccent));
        QCOMPARE(ringedCard.pixel(5, across), plainCard.pixel(5, across));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<FitAssessmentDrawer>());
        settle();

        // ---- the fit step: the keyboard starts on the client's name.
        auto *fit = step<FitAssessmentDrawer>();
        QTRY_COMPARE(focused(), static_cast<QWidget *>(fit->company()));
        panelIsNamed("fit step");
        shot(QStringLiteral("fit"));
        QCOMPARE(topPanel()->accessibleName(), QStringLiteral("Orvela Fit Assessment"));
        type(QStringLiteral("Acme Robotics"));
        // The industries are one Tab stop, entered on the first; the arrows walk them
        // and take the one they reach.
        QWidget *firstChip = tabIn(QStringLiteral("fitVerticalChip_BFSI"));
        QCOMPARE(testsupport::accessibleRole(firstChip), QAccessible::RadioButton);
        QVERIFY(!testsupport::accessiblyChecked(firstChip));
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Right);
        QWidget *chip = focused();
        QCOMPARE(chip->objectName(), QStringLiteral("fitVerticalChip_MANUFACTURING"));
        QCOMPARE(fit->vertical().value_or(QString()), QStringLiteral("MANUFACTURING"));
        QVERIFY(testsupport::accessiblyChecked(chip));
        QVERIFY(!testsupport::accessiblyChecked(firstChip));
        // The answers are one Tab stop too, entered on the first.
        QWidget *answer = tabIn(QStringLiteral("fitOption1"));
        QCOMPARE(testsupport::accessibleRole(answer), QAccessible::RadioButton);
        QVERIFY(!answer->accessibleDescription().isEmpty()); // the question is said with it
        for (int q = 0; q < 5; ++q) {
            // Each question starts on its first answer; the arrows walk the answers
            // without picking one (a pick moves on), Space or Enter picks.
            QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("fitOption1"));
            QCOMPARE(fit->itemIndex(), q);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            QCOMPARE(focused()->objectName(), QStringLiteral("fitOption4"));
            QCOMPARE(fit->answerScores().size(), q);
            press(q % 2 ? Qt::Key_Space : Qt::Key_Return);
            QTRY_VERIFY(!fit->advancing());
            focusInPanel("after an answer");
        }
        QTRY_VERIFY(fit->fitPanel() && fit->fitPanel()->onContinue());
        settle();
        // The reveal has played (or was skipped by a key); the keyboard is on Continue.
        QTRY_COMPARE(focused(), static_cast<QWidget *>(fit->fitPanel()->onContinue()));
        panelIsNamed("fit result");
        shot(QStringLiteral("fit-result"));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<EngagementTypeDrawer>());
        settle();

        // ---- the format step: the cards are radio buttons; the keyboard starts on them.
        auto *format = step<EngagementTypeDrawer>();
        focusInPanel("format step");
        QTRY_VERIFY(qobject_cast<FormatCard *>(focused()));
        // The keyboard's ring goes round the card with a gap: inside, the card looks as
        // it does without the focus (no mark of its own over its border).
        auto *firstCard = qobject_cast<FormatCard *>(focused());
        QVERIFY(KeyboardAccess::focusRingShown(firstCard));
        const QImage ringed = firstCard->grab().toImage();
        press(Qt::Key_Tab);
        QVERIFY(!firstCard->hasFocus());
        const QImage plain = firstCard->grab().toImage();
        const int mid = ringed.height() / 2;
        const QRect inside = firstCard->rect().adjusted(FormatCard::kHalo, FormatCard::kHalo, -FormatCard::kHalo,
                                                        -FormatCard::kHalo);
        QCOMPARE(QColor(ringed.pixel(1, mid)), Palette::colour(Palette::kAccent));
        QVERIFY(QColor(plain.pixel(1, mid)) != Palette::colour(Palette::kAccent));
        QCOMPARE(ringed.pixel(3, mid), plain.pixel(3, mid)); // the gap
        // The card's border and body, away from the round corners the ring passes by.
        for (const QRect &band : {inside.adjusted(0, 20, 0, -20), inside.adjusted(20, 0, -20, 0)})
            QVERIFY(ringed.copy(band) == plain.copy(band));
        panelIsNamed("format step");
        shot(QStringLiteral("format"));
        QCOMPARE(topPanel()->accessibleName(), QStringLiteral("Select Engagement Type"));
        // The formats are one Tab stop; the arrows take the format they reach.
        QVERIFY(tabIn(QStringLiteral("formatCard_ORVELA_VISIT")));
        QVERIFY(!format->selectedKey());
        press(Qt::Key_Down);
        QWidget *exchange = focused();
        QCOMPARE(exchange->objectName(), QStringLiteral("formatCard_INNOVATION_EXCHANGE"));
        QCOMPARE(testsupport::accessibleRole(exchange), QAccessible::RadioButton);
        QCOMPARE(format->selectedKey().value_or(QString()), QStringLiteral("INNOVATION_EXCHANGE"));
        QVERIFY(testsupport::accessiblyChecked(exchange));
        QVERIFY(!testsupport::accessiblyChecked(format->cards().first()));
        QVERIFY(tabIn(QStringLiteral("flowFooterButton"), QStringLiteral("Next")));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<BaseInfoDrawer>());
        settle();

        // ---- base information: fields, drop-downs, the audience dialog, chips, days, hours.
        auto *base = step<BaseInfoDrawer>();
        QTRY_COMPARE(focused(), static_cast<QWidget *>(base->lineEdit(QStringLiteral("requesterName"))));
        panelIsNamed("base information");
        shot(QStringLiteral("base"));
        QVERIFY(tabIn(QStringLiteral("employeeIdEdit")));
        type(QStringLiteral("204518"));
        QCOMPARE(base->verticalBox()->currentData().toString(), QStringLiteral("MANUFACTURING")); // from the fit
        QWidget *orgType = tabIn(QStringLiteral("organizationTypeBox"));
        QCOMPARE(testsupport::accessibleRole(orgType), QAccessible::ComboBox);
        press(Qt::Key_Down);
        QVERIFY(base->organizationTypeBox()->currentIndex() >= 0);
        QCOMPARE(focused(), orgType);
        // Tab leaves the multi-line description instead of typing a tab into it.
        QVERIFY(tabIn(QStringLiteral("organizationDescriptionEdit")));
        type(QStringLiteral("Robots"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("objectiveInterestEdit"));
        QWidget *audience = tabIn(QStringLiteral("targetAudienceBox"));
        QCOMPARE(testsupport::accessibleRole(audience), QAccessible::Button);
        QCOMPARE(audience->accessibleDescription(), QStringLiteral("Select target audience"));
        AdaptivePanel *basePanel = topPanel();
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() != basePanel);
        panelIsNamed("audience dialog");
        // The keyboard starts on the first choice, with the ring round it.
        QTRY_VERIFY2(focused() && focused()->objectName() == QStringLiteral("audienceOption"),
                     qPrintable(testsupport::focusDescription()));
        QWidget *option = focused();
        QCOMPARE(option->accessibleName(), QStringLiteral("C-Level"));
        QVERIFY(KeyboardAccess::focusRingShown(option));
        QCOMPARE(testsupport::accessibleRole(option), QAccessible::CheckBox);
        press(Qt::Key_Space);
        QVERIFY(static_cast<QCheckBox *>(option)->isChecked());
        QVERIFY(tabIn(QStringLiteral("audienceDone")));
        press(Qt::Key_Return);
        QTRY_COMPARE(topPanel(), basePanel);
        QTRY_COMPARE(focused(), audience); // back where the dialog was opened
        QCOMPARE(audience->accessibleDescription(), QStringLiteral("C-Level"));
        // The fronts are one Tab stop, entered on the first; the arrows walk them without
        // ticking, Space or Enter ticks the one the keyboard is on.
        QVERIFY(tabIn(QStringLiteral("domainChip_physical_ai")));
        press(Qt::Key_Right);
        QWidget *domain = focused();
        QCOMPARE(domain->objectName(), QStringLiteral("domainChip_computer_vision"));
        QVERIFY(KeyboardAccess::focusRingShown(domain));
        QCOMPARE(testsupport::accessibleRole(domain), QAccessible::CheckBox);
        QVERIFY(!testsupport::accessiblyChecked(domain));
        press(Qt::Key_Space);
        QVERIFY(testsupport::accessiblyChecked(domain));
        press(Qt::Key_Right);
        QCOMPARE(focused()->objectName(), QStringLiteral("domainChip_data_ai"));
        press(Qt::Key_Return);
        QCOMPARE(base->currentState().techDomains, (QStringList{"computer_vision", "data_ai"}));
        press(Qt::Key_Return);
        QCOMPARE(base->currentState().techDomains, QStringList{"computer_vision"});
        press(Qt::Key_Left);
        QCOMPARE(focused(), domain);
        // Tab leaves the fronts at once; Shift+Tab comes back to the chip it left.
        press(Qt::Key_Tab);
        QVERIFY2(!focused()->objectName().startsWith(QStringLiteral("domainChip_")), qPrintable(testsupport::focusDescription()));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), domain);

        // The day: "Pick a day" opens the day sheet by Enter; the keyboard picks the day
        // in its month grid and comes back to the picker's add button (made again).
        QDate picked;
        QWidget *addDay = tabIn(QStringLiteral("addDayButton"));
        QVERIFY(addDay);
        QCOMPARE(testsupport::accessibleRole(addDay), QAccessible::Button);
        pickDayInSheet(addDay, StepRules::businessDayForMock(QDate::currentDate(), QStringLiteral("INNOVATION_EXCHANGE"), 0),
                       QStringLiteral("Pick a day"), &picked);
        QTRY_COMPARE(base->datesPicker()->dias(), QList<QDate>{picked});
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("addDayButton"));
        QCOMPARE(focused()->accessibleName(), QStringLiteral("Add a day"));
        QVERIFY(base->datesPicker()->isAncestorOf(focused()));
        // The windows are one Tab stop, two to a row: Down takes the one below.
        QVERIFY(tabIn(QStringLiteral("hourMorning")));
        press(Qt::Key_Down);
        QWidget *hours = focused();
        QCOMPARE(hours->objectName(), QStringLiteral("hourAllDay"));
        QCOMPARE(testsupport::accessibleRole(hours), QAccessible::RadioButton);
        QVERIFY(testsupport::accessiblyChecked(hours));
        QCOMPARE(base->datesPicker()->markedCard(), 2);
        // The proposal to each team: each team's signals are one Tab stop, then its note.
        QStringList walked;
        QStringList expected;
        for (const StepRules::AreaCard &c : StepRules::areaCards())
            expected << QStringLiteral("briefChip_") + QString::fromLatin1(c.proposalSignals.first().key)
                     << QStringLiteral("briefNote_") + AreaAprovacaoX::code(c.area);
        for (int i = 0; i < 60 && focused()->objectName() != QStringLiteral("flowFooterButton"); ++i) {
            press(Qt::Key_Tab);
            focusInPanel("proposal walk");
            const QString name = focused()->objectName();
            if (name.startsWith(QStringLiteral("brief")))
                walked << name;
            if (walked.size() == 1 && name.startsWith(QStringLiteral("briefChip_"))) {
                // The arrow moves on without ticking; Space ticks. A fill that marks the
                // chips anew leaves the keyboard's chip the stop.
                press(Qt::Key_Right);
                QWidget *signal = focused();
                QCOMPARE(signal->objectName(), QStringLiteral("briefChip_")
                                                   + QString::fromLatin1(StepRules::areaCards().first().proposalSignals[1].key));
                QVERIFY(!testsupport::accessiblyChecked(signal));
                press(Qt::Key_Space);
                QVERIFY(testsupport::accessiblyChecked(signal));
                base->areaBrief()->replace(base->areaBrief()->map());
                press(Qt::Key_Tab);
                press(Qt::Key_Backtab, Qt::ShiftModifier);
                QCOMPARE(focused(), signal);
            }
        }
        QCOMPARE(walked, expected);
        panelIsNamed("base information, filled");
        shot(QStringLiteral("base-filled"));
        QVERIFY(tabIn(QStringLiteral("flowFooterButton"), QStringLiteral("Next")));
        press(Qt::Key_Return);
        QTRY_VERIFY2(step<AttendeesDrawer>(), qPrintable(base->field(QStringLiteral("targetAudience"))->error()));
        settle();

        // ---- attendees: the keyboard starts on the first name; a second row and its removal.
        auto *who = step<AttendeesDrawer>();
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("attendeeName"));
        panelIsNamed("attendees");
        shot(QStringLiteral("attendees"));
        type(QStringLiteral("Ada Lovelace"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("attendeeEmail"));
        type(QStringLiteral("ada@example.com"));
        QVERIFY(tabIn(QStringLiteral("addAttendeeButton")));
        press(Qt::Key_Return);
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("attendeeName"));
        QPointer<QWidget> second = focused();
        type(QStringLiteral("Grace Hopper"));
        // The new row sits before "Add another attendee" and the footer in Tab order.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("attendeePosition"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("addAttendeeButton"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("flowFooterButton"));
        // Each row's Remove says whom it removes.
        QStringList removers;
        for (QWidget *r : who->findChildren<QWidget *>(QStringLiteral("attendeeRemove")))
            if (r->isVisible())
                removers << r->accessibleName();
        removers.sort();
        QCOMPARE(removers, (QStringList{QStringLiteral("Remove Ada Lovelace"), QStringLiteral("Remove Grace Hopper")}));
        QVERIFY(tabIn(QStringLiteral("attendeeRemove"), QStringLiteral("Remove Grace Hopper"), true));
        press(Qt::Key_Space);
        QTRY_VERIFY(!second);
        QTRY_VERIFY(focused() && focused()->objectName() == QStringLiteral("attendeeName"));
        QCOMPARE(who->itemList().size(), 1);
        panelIsNamed("attendees, one row");
        QVERIFY(tabIn(QStringLiteral("flowFooterButton"), QStringLiteral("Continue")));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<QuestionnaireDrawer>());

        // ---- questionnaire: the keyboard waits on the panel, then starts on the first
        // question; text fields take typing, chips take Space.
        auto *quiz = step<QuestionnaireDrawer>();
        QTRY_VERIFY(!quiz->loading());
        settle();
        focusInPanel("questionnaire");
        QTRY_VERIFY(focused() && quiz->isAncestorOf(focused()) && focused() != topPanel());
        panelIsNamed("questionnaire");
        shot(QStringLiteral("questionnaire"));
        QSet<QString> answered;
        for (int i = 0; i < 200; ++i) {
            QWidget *f = focused();
            QVERIFY(f);
            if (f->objectName() == QStringLiteral("flowFooterButton"))
                break;
            // From the last question Tab goes on to "Create Booking", not round the header.
            QVERIFY2(f->objectName() != QStringLiteral("flowBackButton"), "the questions come after the footer");
            if (auto *text = qobject_cast<QPlainTextEdit *>(f); text && text->toPlainText().isEmpty()) {
                type(QStringLiteral("A first pilot"));
            } else if (auto *chip = qobject_cast<StepChip *>(f); chip && !answered.contains(chip->objectName())) {
                const QAccessible::Role role = testsupport::accessibleRole(chip);
                QVERIFY(role == QAccessible::RadioButton || role == QAccessible::CheckBox);
                if (role == QAccessible::RadioButton) {
                    // One answer of several: the group is one Tab stop, and the arrow
                    // takes the next answer.
                    press(Qt::Key_Right);
                    QVERIFY(focused() != chip);
                    QVERIFY(testsupport::accessiblyChecked(focused()));
                    QVERIFY(!testsupport::accessiblyChecked(chip));
                } else {
                    press(Qt::Key_Space);
                    QVERIFY(testsupport::accessiblyChecked(chip));
                }
                answered.insert(chip->objectName());
            }
            press(Qt::Key_Tab);
            focusInPanel("questionnaire walk");
        }
        QCOMPARE(focused()->accessibleName(), QStringLiteral("Create Booking"));
        press(Qt::Key_Return);

        // ---- the submission, the celebration and my bookings with the new one.
        QTRY_VERIFY_WITH_TIMEOUT(nav()->currentLocation().startsWith(QStringLiteral("/app/my-bookings")), 10000);
        QList<standin::HttpRequest> posts;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == QStringLiteral("/api/bookings"))
                posts << r;
        QCOMPARE(posts.size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(posts.first().body).object();
        QCOMPARE(sent[QStringLiteral("engagementType")].toString(), QStringLiteral("INNOVATION_EXCHANGE"));
        QCOMPARE(sent[QStringLiteral("organizationName")].toString(), QStringLiteral("Acme Robotics"));
        QCOMPARE(sent[QStringLiteral("employeeId")].toString(), QStringLiteral("204518"));
        QCOMPARE(sent[QStringLiteral("date")].toString(), picked.toString(Qt::ISODate));
        QCOMPARE(sent[QStringLiteral("attendees")].toArray().size(), 1);
        QCOMPARE(sent[QStringLiteral("attendees")].toArray().first()[QStringLiteral("name")].toString(),
                 QStringLiteral("Ada Lovelace"));
        QVERIFY(sent.contains(QStringLiteral("questionnaireAnswers")));
        QVERIFY(nav()->currentLocation().contains(QStringLiteral("bookingId=")));
        settle();
        // The flow and its celebration are gone; my bookings opens the new booking, and
        // the keyboard is in what is open.
        QVERIFY(!nav()->findChild<QuestionnaireDrawer *>());
        QVERIFY(!nav()->findChild<BookingCreatedCelebration *>());
        if (AdaptivePanel *open = topPanel())
            QTRY_VERIFY(focused() && (focused() == open || open->isAncestorOf(focused())));
    }

    void fitAnswerKeepsTheKeyboardWhileTheQuestionsSlide_data()
    {
        QTest::addColumn<bool>("openedByClick");
        QTest::newRow("step opened by a key") << false;
        QTest::newRow("step opened by a click") << true;
    }

    // With the animations on, the next question cross-fades in: a key that answers one
    // question still leaves the keyboard on the next one's first answer, not on the
    // client's name at the top of the step nor on the answer of the same number.
    void fitAnswerKeepsTheKeyboardWhileTheQuestionsSlide()
    {
        QFETCH(bool, openedByClick);
        FitAssessmentDrawer *fit = nullptr;
        openFitStepWithCompany(openedByClick, fit);
        QVERIFY(fit);
        QVERIFY(tabIn(QStringLiteral("fitOption1")));
        Motion::setScale(1);
        const auto instant = qScopeGuard([] { Motion::setScale(0); });
        for (int q = 0; q < 3; ++q) {
            QCOMPARE(fit->itemIndex(), q);
            QWidget *question = fit->blockWidget();
            press(Qt::Key_Down);
            press(Qt::Key_Space);
            QTRY_VERIFY_WITH_TIMEOUT(fit->itemIndex() == q + 1 && !fit->advancing(), 3000);
            QTRY_VERIFY_WITH_TIMEOUT(!CrossFade::em(fit->findChild<QWidget *>(QStringLiteral("fitQuestionArea"))), 3000);
            settle();
            QWidget *now = focused();
            QVERIFY2(now && now->objectName() == QStringLiteral("fitOption1") && fit->blockWidget() != question
                         && fit->blockWidget()->isAncestorOf(now),
                     qPrintable(QStringLiteral("after question %1: ").arg(q + 1) + testsupport::focusDescription()));
        }
        QCOMPARE(fit->company()->text(), QStringLiteral("Acme Robotics"));
    }

    void fitResultTakesTheKeyboardAfterTheReveal_data()
    {
        QTest::addColumn<bool>("openedByClick");
        QTest::addColumn<bool>("animated");
        QTest::newRow("step opened by a key, animated") << false << true;
        QTest::newRow("step opened by a click, animated") << true << true;
        QTest::newRow("step opened by a click, instant") << true << false;
    }

    // With the animations on, the fifth answer by keys brings the result in with a
    // cross-fade under the reveal: once the reveal has played, the keyboard is on
    // "Continue", not on the client's name at the top of the step.
    void fitResultTakesTheKeyboardAfterTheReveal()
    {
        QFETCH(bool, openedByClick);
        QFETCH(bool, animated);
        FitAssessmentDrawer *fit = nullptr;
        openFitStepWithCompany(openedByClick, fit);
        QVERIFY(fit);
        QVERIFY(tabIn(QStringLiteral("fitVerticalChip_BFSI")));
        press(Qt::Key_Space);
        QCOMPARE(fit->vertical().value_or(QString()), QStringLiteral("BFSI"));
        QVERIFY(tabIn(QStringLiteral("fitOption1")));
        Motion::setScale(animated ? 1 : 0);
        const auto instant = qScopeGuard([] { Motion::setScale(0); });
        for (int q = 0; q < 5; ++q) {
            QTRY_VERIFY_WITH_TIMEOUT(fit->itemIndex() == q && !fit->advancing() && focused()
                                         && focused()->objectName() == QStringLiteral("fitOption1"),
                                     3000);
            for (int i = 0; i < 3; ++i)
                press(Qt::Key_Down);
            press(Qt::Key_Space);
        }
        QTRY_VERIFY_WITH_TIMEOUT(fit->fitPanel() && fit->fitPanel()->onContinue(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!nav()->window()->findChild<FitRevealOverlay *>(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!CrossFade::em(fit->findChild<QWidget *>(QStringLiteral("fitQuestionArea"))), 3000);
        settle();
        QVERIFY2(focused() == fit->fitPanel()->onContinue(), qPrintable(testsupport::focusDescription()));
        QCOMPARE(fit->company()->text(), QStringLiteral("Acme Robotics"));
    }

    // The event flow by keys: the base information with several days picked in the
    // day sheet (in any order, one removed again), free hours set in the time panel,
    // the attendees and the submission. Every panel keeps the keyboard and gives it
    // back to what opened it.
    void booksAnEventByKeysAlone()
    {
        QString where;
        QWidget *card = tabTo(QStringLiteral("bookCardEvent"), nullptr, QString(), false, 120, &where);
        QVERIFY2(card, qPrintable(where));
        press(Qt::Key_Space);
        QTRY_VERIFY(step<BaseInfoDrawer>());
        settle();

        // ---- base information: the event's name comes first.
        auto *base = step<BaseInfoDrawer>();
        QTRY_COMPARE(focused(), static_cast<QWidget *>(base->lineEdit(QStringLiteral("eventName"))));
        panelIsNamed("event base information");
        type(QStringLiteral("Tech Talk"));
        QVERIFY(tabIn(QStringLiteral("employeeIdEdit")));
        type(QStringLiteral("204518"));

        // Days: a later one first, then an earlier one; the list keeps them in order.
        // A third day goes in and comes out again by its chip's remove button.
        const QDate soon = QDate::currentDate().addDays(10);
        QDate first, second, third;
        EventDatesPicker *dates = base->datesPicker();
        QWidget *add = tabIn(QStringLiteral("addDayButton"));
        QVERIFY(add);
        // Escape closes the sheet without a day; the keyboard is back on the button.
        AdaptivePanel *basePanel = topPanel();
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() != basePanel);
        QTRY_VERIFY(focused() && topPanel()->isAncestorOf(focused()));
        press(Qt::Key_Escape);
        QTRY_COMPARE(topPanel(), basePanel);
        QTRY_COMPARE(focused(), add);
        QVERIFY(dates->dias().isEmpty());
        pickDayInSheet(add, soon.addDays(14), QStringLiteral("Pick a day"), &second);
        QTRY_COMPARE(dates->dias(), QList<QDate>{second});
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("addDayButton"));
        pickDayInSheet(focused(), soon, QStringLiteral("Add another day"), &first);
        QVERIFY(first < second);
        QTRY_COMPARE(dates->dias(), (QList<QDate>{first, second}));
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("addDayButton"));
        pickDayInSheet(focused(), second.addDays(1), QStringLiteral("Add another day"), &third);
        QTRY_COMPARE(dates->dias(), (QList<QDate>{first, second, third}));
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("addDayButton"));
        const QString thirdName = QStringLiteral("Remove ")
            + QLocale(L10n::language()).toString(third, QStringLiteral("ddd, MMM d"));
        QVERIFY(tabIn(QStringLiteral("dayChipRemove"), thirdName, true));
        press(Qt::Key_Return);
        QTRY_COMPARE(dates->dias(), (QList<QDate>{first, second}));
        // The chip went with its button; the keyboard goes on to the add button.
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("addDayButton"));
        focusInPanel("after removing a day");

        // Hours: "Other hours", then the start typed in the time panel.
        QVERIFY(tabIn(QStringLiteral("hourMorning")));
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        QWidget *other = focused();
        QCOMPARE(other->objectName(), QStringLiteral("hourOther"));
        QCOMPARE(testsupport::accessibleRole(other), QAccessible::RadioButton);
        QCOMPARE(dates->markedCard(), 3);
        QWidget *start = tabIn(QStringLiteral("hourStart"));
        QVERIFY(start);
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() != basePanel);
        panelIsNamed("time panel");
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("timePickerEdit"));
        type(QStringLiteral("1030"));
        {
            // What a screen reader reads as the field's value, as the platform bridges
            // take it: the number of a value interface when there is one, else the text.
            QAccessibleInterface *field = QAccessible::queryAccessibleInterface(focused());
            QVERIFY(field);
            const QString read = field->valueInterface()
                                     ? QString::number(field->valueInterface()->currentValue().toDouble())
                                     : field->text(QAccessible::Value);
            QCOMPARE(read, QStringLiteral("10:30"));
            QCOMPARE(field->role(), QAccessible::SpinBox);
        }
        QVERIFY(tabIn(QStringLiteral("timePickerOk")));
        press(Qt::Key_Return);
        QTRY_COMPARE(topPanel(), basePanel);
        QTRY_COMPARE(focused(), start); // back where the panel was opened
        QCOMPARE(start->accessibleName(), QStringLiteral("Starts 10:30"));
        // The proposal to each team: a signal ticked by Space, a note that Tab leaves.
        QVERIFY(tabIn(QStringLiteral("briefChip_needs_space")));
        press(Qt::Key_Right);
        QWidget *food = focused();
        QCOMPARE(food->objectName(), QStringLiteral("briefChip_needs_food"));
        QCOMPARE(testsupport::accessibleRole(food), QAccessible::CheckBox);
        press(Qt::Key_Space);
        QVERIFY(testsupport::accessiblyChecked(food));
        QVERIFY(tabIn(QStringLiteral("briefNote_MARKETING")));
        type(QStringLiteral("Coffee"));
        press(Qt::Key_Tab);
        QVERIFY(focused()->objectName() != QStringLiteral("briefNote_MARKETING"));
        focusInPanel("after the note");
        panelIsNamed("event base information, filled");
        shot(QStringLiteral("event-base-filled"));
        QVERIFY(tabIn(QStringLiteral("flowFooterButton"), QStringLiteral("Next")));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<AttendeesDrawer>());
        settle();

        // ---- attendees, then the submission (an event has no questionnaire).
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("attendeeName"));
        panelIsNamed("event attendees");
        type(QStringLiteral("Ada Lovelace"));
        press(Qt::Key_Tab);
        type(QStringLiteral("ada@example.com"));
        // Back by keys and on again: the days and the attendee are kept.
        QVERIFY(tabIn(QStringLiteral("flowBackButton"), QString(), true));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<BaseInfoDrawer>());
        settle();
        focusInPanel("back on the base information");
        QCOMPARE(step<BaseInfoDrawer>()->datesPicker()->dias(), (QList<QDate>{first, second}));
        QVERIFY(tabIn(QStringLiteral("flowFooterButton"), QStringLiteral("Next")));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<AttendeesDrawer>());
        settle();
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("attendeeName"));
        QCOMPARE(static_cast<QLineEdit *>(focused())->text(), QStringLiteral("Ada Lovelace"));
        QVERIFY(tabIn(QStringLiteral("flowFooterButton"), QStringLiteral("Continue")));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(nav()->currentLocation().startsWith(QStringLiteral("/app/my-bookings")), 10000);
        QList<standin::HttpRequest> posts;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == QStringLiteral("/api/bookings"))
                posts << r;
        QCOMPARE(posts.size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(posts.first().body).object();
        QCOMPARE(sent[QStringLiteral("eventName")].toString(), QStringLiteral("Tech Talk"));
        QCOMPARE(sent[QStringLiteral("eventDates")].toArray(),
                 (QJsonArray{first.toString(Qt::ISODate), second.toString(Qt::ISODate)}));
        QCOMPARE(sent[QStringLiteral("startTime")].toString(), QStringLiteral("10:30"));
        const QJsonObject marketing = sent[QStringLiteral("areaBrief")][QStringLiteral("MARKETING")].toObject();
        QVERIFY(marketing[QStringLiteral("itens")][QStringLiteral("needs_food")].toBool());
        QCOMPARE(marketing[QStringLiteral("notas")].toString(), QStringLiteral("Coffee"));
        settle();
        if (AdaptivePanel *open = topPanel())
            QTRY_VERIFY(focused() && (focused() == open || open->isAncestorOf(focused())));
    }

    // A flow closed by Escape gives the keyboard back to the card that opened it; the
    // card again asks whether to resume the kept draft, and both answers work by keys.
    void resumesOrStartsOverByKeys_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("eventName");
        QTest::newRow("resume") << QStringLiteral("resumeDraftResume") << QStringLiteral("Tech Talk");
        QTest::newRow("start over") << QStringLiteral("resumeDraftStartOver") << QString();
    }
    void resumesOrStartsOverByKeys()
    {
        QFETCH(QString, answer);
        QFETCH(QString, eventName);
        QString where;
        QWidget *card = tabTo(QStringLiteral("bookCardEvent"), nullptr, QString(), false, 120, &where);
        QVERIFY2(card, qPrintable(where));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<BaseInfoDrawer>());
        settle();
        QTRY_COMPARE(focused(), static_cast<QWidget *>(step<BaseInfoDrawer>()->lineEdit(QStringLiteral("eventName"))));
        type(QStringLiteral("Tech Talk"));
        press(Qt::Key_Tab);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!topPanel());
        QTRY_COMPARE(focused(), card);

        press(Qt::Key_Return);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = nav()->window()->findChild<QWidget *>(QStringLiteral("resumeDraftDialog")))
                    && dialog->isVisible());
        QTRY_VERIFY(focused() && dialog->isAncestorOf(focused()));
        QVERIFY2(testsupport::accessibilityProblems(dialog).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(dialog).join(u'\n')));
        QVERIFY2(tabTo(answer, dialog, QString(), false, 12, &where), qPrintable(where));
        press(Qt::Key_Return);
        QTRY_VERIFY(step<BaseInfoDrawer>());
        settle();
        auto *base = step<BaseInfoDrawer>();
        QTRY_COMPARE(focused(), static_cast<QWidget *>(base->lineEdit(QStringLiteral("eventName"))));
        QCOMPARE(base->lineEdit(QStringLiteral("eventName"))->text(), eventName);
        panelIsNamed("the flow again");
    }

    // An Orvela Visit takes one day: once it is picked "Pick a day" goes, and the
    // keyboard goes on to the hours instead of to the panel's top; removing the day
    // brings the button back with the keyboard on it. (The run resumes at the base
    // information from a kept draft.)
    void oneDayPickMovesTheKeyboardOn()
    {
        resumeVisitAtBaseInfo();
        if (QTest::currentTestFailed())
            return;
        settle();
        EventDatesPicker *dates = step<BaseInfoDrawer>()->datesPicker();
        QWidget *add = tabIn(QStringLiteral("addDayButton"), QStringLiteral("Pick a day"));
        QVERIFY(add);
        QDate day;
        pickDayInSheet(add, StepRules::businessDayForMock(QDate::currentDate(), QStringLiteral("ORVELA_VISIT"), 0),
                       QStringLiteral("Pick a day"), &day);
        QTRY_COMPARE(dates->dias(), QList<QDate>{day});
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("hourMorning"));
        QVERIFY(!dates->findChild<QWidget *>(QStringLiteral("addDayButton")));
        QVERIFY(tabIn(QStringLiteral("dayChipRemove"), QString(), true));
        press(Qt::Key_Space);
        QTRY_VERIFY(dates->dias().isEmpty());
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("addDayButton"));
        QCOMPARE(focused()->accessibleName(), QStringLiteral("Pick a day"));
        focusInPanel("after removing the only day");
    }

    // A "Next" that the step refuses (no day picked) leaves the keyboard on "Next": the
    // next Enter tries again instead of running the header's back arrow, which in a
    // resumed run would close the whole flow.
    void refusedNextKeepsTheKeyboardOnIt()
    {
        resumeVisitAtBaseInfo();
        if (QTest::currentTestFailed())
            return;
        settle();
        BaseInfoDrawer *base = step<BaseInfoDrawer>();
        AdaptivePanel *panel = topPanel();
        base->lineEdit(QStringLiteral("requesterName"))->setText(QStringLiteral("Ueli User"));
        base->lineEdit(QStringLiteral("employeeId"))->setText(QStringLiteral("100234"));
        base->lineEdit(QStringLiteral("organizationName"))->setText(QStringLiteral("Acme"));
        base->verticalBox()->setCurrentIndex(1);
        base->organizationTypeBox()->setCurrentIndex(1);
        base->setAudiences({QStringLiteral("C-Level")});
        QWidget *next = tabIn(QStringLiteral("flowFooterButton"), QStringLiteral("Next"));
        QVERIFY(next);
        for (int round = 0; round < 2; ++round) {
            press(Qt::Key_Return);
            QTRY_VERIFY(!step<BaseInfoDrawer>()->busy());
            QCoreApplication::processEvents();
            QCOMPARE(topPanel(), panel);
            QCOMPARE(step<BaseInfoDrawer>(), base);
            QCOMPARE(focused(), next);
            QVERIFY(next->isEnabled());
        }
        QVERIFY(nav()->window()->findChild<ToastCard *>());
        // Picked, the day lets the same key go on.
        base->datesPicker()->addDay(StepRules::businessDayForMock(QDate::currentDate(), QStringLiteral("ORVELA_VISIT"), 0));
        base->datesPicker()->_escolherPronto(0);
        QCOMPARE(focused(), next);
        press(Qt::Key_Return);
        QTRY_VERIFY(step<AttendeesDrawer>());
    }

    // The time panel of free hours answers the keys of a dialog: Return and keypad Enter
    // take the time typed, Escape leaves the hours as they were.
    void timePanelTakesEnterAndEscape_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("start");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << QStringLiteral("07:30");
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringLiteral("07:30");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << QStringLiteral("09:00");
    }
    void timePanelTakesEnterAndEscape()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, start);
        resumeVisitAtBaseInfo();
        if (QTest::currentTestFailed())
            return;
        settle();
        AdaptivePanel *basePanel = topPanel();
        EventDatesPicker *dates = step<BaseInfoDrawer>()->datesPicker();
        dates->addDay(StepRules::businessDayForMock(QDate::currentDate(), QStringLiteral("ORVELA_VISIT"), 0));
        dates->_abrirHorarioLivre();
        settle();
        QWidget *starts = tabIn(QStringLiteral("hourStart"));
        QVERIFY(starts);
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() != basePanel);
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QStringLiteral("timePickerEdit"));
        type(QStringLiteral("0730"));
        press(key, modifiers);
        QTRY_COMPARE(topPanel(), basePanel);
        QTRY_COMPARE(focused(), starts);
        QCOMPARE(dates->janela()->inicioTexto(), start);
        QCOMPARE(starts->accessibleName(), QStringLiteral("Starts ") + start);
    }

    // The wheel turned over the base information's drop-downs scrolls the panel and
    // leaves their answers; over the drop-down that has the keyboard it still turns it.
    void wheelOverTheDropDownsScrollsTheForm()
    {
        // A window short enough that the form scrolls inside its panel.
        stopProgram();
        testsupport::ProgramStart start;
        start.size = QSize(1200, 560);
        startProgram(start);
        signIn(QStringLiteral("ueli.user"));
        DraftStore::limpar(QStringLiteral("fluxo:") + view->auth()->currentUser()->id());
        resumeVisitAtBaseInfo();
        if (QTest::currentTestFailed())
            return;
        settle();
        BaseInfoDrawer *base = step<BaseInfoDrawer>();
        QLineEdit *name = base->lineEdit(QStringLiteral("requesterName"));
        for (QComboBox *box : {base->verticalBox(), base->organizationTypeBox()}) {
            QVERIFY(box);
            QScrollArea *area = nullptr;
            for (QWidget *w = box->parentWidget(); w && !area; w = w->parentWidget())
                area = qobject_cast<QScrollArea *>(w);
            QVERIFY(area);
            QScrollBar *bar = area->verticalScrollBar();
            QVERIFY2(bar->maximum() > 0, "the form does not scroll");
            box->setCurrentIndex(1);
            const QString chosen = box->currentText();
            name->setFocus();
            QTRY_COMPARE(focused(), static_cast<QWidget *>(name));
            // The box in the middle of the panel, with room to scroll down.
            bar->setValue(0);
            area->ensureWidgetVisible(box, 0, area->viewport()->height() / 3);
            QVERIFY(bar->value() < bar->maximum());
            const int scrolled = bar->value();
            testsupport::turnWheel(box, -1);
            QCOMPARE(box->currentText(), chosen);
            QTRY_VERIFY(bar->value() > scrolled);
            QCOMPARE(focused(), static_cast<QWidget *>(name));
            // Focused, the box takes the wheel and the panel stays.
            area->ensureWidgetVisible(box, 0, area->viewport()->height() / 3);
            box->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(focused(), static_cast<QWidget *>(box));
            const int still = bar->value();
            testsupport::turnWheel(box, -1);
            QCOMPARE(box->currentIndex(), 2);
            QCOMPARE(bar->value(), still);
        }
    }

    // The header's theme switch turns the book page's heading and notice to the new
    // theme's ink at once, on the same page (it is not built again).
    void bookPageFollowsTheThemeSwitch()
    {
        stopProgram();
        if (!ThemeProvider::instance().isDark())
            ThemeProvider::instance().toggleTheme();
        const auto restore = qScopeGuard([] {
            if (!ThemeProvider::instance().isDark())
                ThemeProvider::instance().toggleTheme();
        });
        testsupport::ProgramStart start;
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("ueli.user"));
        QPointer<BookScreen> page = nav()->findChild<BookScreen *>();
        QVERIFY(page);
        // The darkest and the lightest grey of a label as the page shows it.
        const auto inkRange = [&page](const char *name) {
            auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
            const QImage shown = page->grab(QRect(label->mapTo(page.data(), QPoint(0, 0)), label->size())).toImage();
            int darkest = 255, lightest = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const int g = qGray(shown.pixel(x, y));
                    darkest = std::min(darkest, g);
                    lightest = std::max(lightest, g);
                }
            return std::pair{darkest, lightest};
        };
        for (const bool dark : {false, true}) {
            auto *toggle = nav()->window()->findChild<QToolButton *>(QStringLiteral("themeToggle"));
            QVERIFY(toggle);
            toggle->click();
            QTRY_COMPARE(ThemeProvider::instance().isDark(), dark);
            QCoreApplication::processEvents();
            QCOMPARE(nav()->findChild<BookScreen *>(), page.data());
            const auto [titleDarkest, titleLightest] = inkRange("bookTitle");
            const auto [noticeDarkest, noticeLightest] = inkRange("bookNotice");
            if (dark) {
                QVERIFY2(titleLightest > 220, qPrintable(QString::number(titleLightest)));
                QVERIFY2(noticeLightest > 140, qPrintable(QString::number(noticeLightest)));
                QVERIFY2(titleDarkest < 40, qPrintable(QString::number(titleDarkest)));
            } else {
                QVERIFY2(titleDarkest < 60, qPrintable(QString::number(titleDarkest)));
                QVERIFY2(noticeDarkest < 140, qPrintable(QString::number(noticeDarkest)));
                QVERIFY2(titleLightest > 230, qPrintable(QString::number(titleLightest)));
            }
            shot(dark ? QStringLiteral("book-dark-again") : QStringLiteral("book-light"));
        }
    }
};

QTEST_MAIN(TestBookingKeyboard)
#include "tst_booking_keyboard.moc"

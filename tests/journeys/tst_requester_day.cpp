// A requester's day through the assembled program: Ueli books an engagement through the
// whole flow (the fit questions, the format, the base information with its day sheet,
// the attendees) and finds it in My bookings; a manager asks to fix its information, the
// request arrives live in the open booking and Ueli answers it through the edit flow;
// then Ueli writes a support ticket with a picture, chats in it and sees support staff's
// status change arrive while the conversation is open. Ueli signs out with a panel open
// and support staff sign in at the same window to nothing of Ueli's session.
#include "journeys/journey_driver.h"
#include "support/standin_app.h"

#include "platform/device_info.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/tickets/create_ticket_screen.h"
#include "services/booking/draft_store.h"
#include "services/booking/step_rules.h"
#include "services/booking/ui/booking_flow_service.h"
#include "services/bookings/booking_details_rules.h"
#include "services/tickets/ticket_chat_rules.h"
#include "widgets/booking/step_controls.h"
#include "widgets/calendar/day_cell.h"

#include <QLabel>

using namespace journeys;

class TestRequesterDay : public QObject, public JourneyProgram
{
    Q_OBJECT

    // The fixed moment of each row: a working day three weeks ahead.
    QDateTime moment;

    // The first day from `from` on that the open day sheet offers, picked there by a
    // click (turning the months with the header's Next) or by keys alone (Tab to the
    // month grid, Page Down to the month, the arrows to the day, Enter).
    QDate pickDay(const QDate &from)
    {
        AdaptivePanel *under = topPanel();
        use(QStringLiteral("addDayButton"), {}, under, Qt::Key_Return);
        QDate wanted;
        [&] {
            QTRY_VERIFY(topPanel() != under && named(QStringLiteral("eventDaySheet"), {}, topPanel()));
            AdaptivePanel *sheet = topPanel();
            auto *calendar = sheet->findChild<CalendarScreen *>();
            QVERIFY(calendar);
            QTRY_VERIFY(!calendar->isLoading());
            settle();
            QDate day = from;
            while (!calendar->occupancy().monthCell(day, calendar->today(), false).enabled && day < from.addDays(60))
                day = day.addDays(1);
            const auto cellOf = [sheet](const QDate &d) -> DayCell * {
                for (DayCell *c : sheet->findChildren<DayCell *>())
                    if (c->isVisible() && c->isEnabled() && c->day() == d)
                        return c;
                return nullptr;
            };
            const auto focusedDay = [] {
                auto *cell = qobject_cast<DayCell *>(QApplication::focusWidget());
                return cell ? cell->day() : QDate();
            };
            if (!byKeys()) {
                for (int i = 0; i < 4 && !cellOf(day); ++i)
                    use(QStringLiteral("calendarNext"), {}, sheet);
                QVERIFY2(cellOf(day), qPrintable(day.toString(Qt::ISODate)));
                QTest::mouseClick(cellOf(day), Qt::LeftButton);
            } else {
                // The month grid is one Tab stop; a month without an open day has none.
                for (int round = 0; round < 3 && !focusedDay().isValid(); ++round) {
                    for (int i = 0; i < 40 && !focusedDay().isValid(); ++i)
                        testsupport::press(Qt::Key_Tab);
                    if (!focusedDay().isValid()) {
                        use(QStringLiteral("calendarNext"), {}, sheet, Qt::Key_Return);
                    }
                }
                QVERIFY2(focusedDay().isValid(), qPrintable(testsupport::focusDescription()));
                const auto monthOf = [](const QDate &d) { return d.year() * 12 + d.month(); };
                for (int i = 0; i < 24 && monthOf(focusedDay()) < monthOf(day); ++i)
                    testsupport::press(Qt::Key_PageDown);
                for (int i = 0; i < 60 && focusedDay().isValid() && focusedDay() != day; ++i)
                    testsupport::press(focusedDay() < day ? Qt::Key_Right : Qt::Key_Left);
                QCOMPARE(focusedDay(), day);
                testsupport::press(Qt::Key_Return);
            }
            QTRY_COMPARE(topPanel(), under);
            // The keyboard comes back to the step (on to the hours, once a visit's one
            // day is picked).
            if (byKeys())
                QTRY_VERIFY2(testsupport::focusWithin(under), qPrintable(testsupport::focusDescription()));
            wanted = day;
        }();
        return wanted;
    }

    // Books an engagement visit for `company` through every step; returns the day.
    QDate bookVisit(const QString &company)
    {
        QDate day;
        [&] {
            use(QStringLiteral("bookCardEngagement"), {}, nullptr, Qt::Key_Return);
            JOURNEY_STOP_ON_FAILURE();

            // The fit: the client, its industry and five answers (all fours).
            FitAssessmentDrawer *fit = nullptr;
            QTRY_VERIFY((fit = window->findChild<FitAssessmentDrawer *>()) && fit->isVisible());
            fill(QStringLiteral("fitCompanyField"), company, {}, topPanel());
            JOURNEY_STOP_ON_FAILURE();
            choose(QStringLiteral("fitVerticalChip_MANUFACTURING"), QStringLiteral("fitVerticalChip_BFSI"), topPanel());
            JOURNEY_STOP_ON_FAILURE();
            for (int q = 0; q < 5; ++q) {
                QTRY_COMPARE(fit->itemIndex(), q);
                QTRY_VERIFY(!fit->advancing());
                if (byKeys()) {
                    // Each question starts on its first answer; the arrows walk them.
                    if (!testsupport::focusIsOn(QStringLiteral("fitOption1")))
                        QVERIFY(testsupport::tabTo(QStringLiteral("fitOption1"), topPanel()));
                    for (int i = 0; i < 3; ++i)
                        testsupport::press(Qt::Key_Down);
                    QVERIFY(testsupport::focusIsOn(QStringLiteral("fitOption4")));
                    testsupport::press(Qt::Key_Return);
                } else {
                    use(QStringLiteral("fitOption4"), {}, fit);
                }
                JOURNEY_STOP_ON_FAILURE();
            }
            use(QStringLiteral("fitContinueButton"), {}, nullptr, Qt::Key_Return);
            JOURNEY_STOP_ON_FAILURE();

            // The format: a visit (the arrows take what they reach).
            QTRY_VERIFY(named(QStringLiteral("formatCard_ORVELA_VISIT"), {}, topPanel()));
            if (byKeys()) {
                choose(QStringLiteral("formatCard_INNOVATION_EXCHANGE"), QStringLiteral("formatCard_ORVELA_VISIT"),
                       topPanel(), Qt::Key_Down);
                JOURNEY_STOP_ON_FAILURE();
                testsupport::press(Qt::Key_Up);
                QVERIFY(testsupport::focusIsOn(QStringLiteral("formatCard_ORVELA_VISIT")));
            } else {
                use(QStringLiteral("formatCard_ORVELA_VISIT"), {}, topPanel());
            }
            JOURNEY_STOP_ON_FAILURE();
            use(QStringLiteral("flowFooterButton"), {}, topPanel(), Qt::Key_Return);
            JOURNEY_STOP_ON_FAILURE();

            // The base information: the name, industry and client come from the fit.
            QTRY_VERIFY(named(QStringLiteral("employeeIdEdit"), {}, topPanel()));
            AdaptivePanel *base = topPanel();
            fill(QStringLiteral("employeeIdEdit"), QStringLiteral("204518"), {}, base);
            JOURNEY_STOP_ON_FAILURE();
            pickInComboBox(QStringLiteral("organizationTypeBox"), 0, base);
            JOURNEY_STOP_ON_FAILURE();
            use(QStringLiteral("targetAudienceBox"), {}, base, Qt::Key_Return);
            JOURNEY_STOP_ON_FAILURE();
            QTRY_VERIFY(topPanel() != base && named(QStringLiteral("audienceOption"), {}, topPanel()));
            use(QStringLiteral("audienceOption"), {}, topPanel());
            JOURNEY_STOP_ON_FAILURE();
            use(QStringLiteral("audienceDone"), {}, topPanel(), Qt::Key_Return);
            JOURNEY_STOP_ON_FAILURE();
            QTRY_COMPARE(topPanel(), base);
            // The keyboard is back on the field that opened the dialog.
            if (byKeys())
                QTRY_VERIFY2(testsupport::focusIsOn(QStringLiteral("targetAudienceBox")),
                             qPrintable(testsupport::focusDescription()));
            const QDate today = VenueClock::today();
            day = pickDay(StepRules::businessDayForMock(today, QStringLiteral("ORVELA_VISIT"), 0));
            JOURNEY_STOP_ON_FAILURE();
            use(QStringLiteral("hourMorning"), {}, base);
            JOURNEY_STOP_ON_FAILURE();
            use(QStringLiteral("flowFooterButton"), {}, base, Qt::Key_Return);
            JOURNEY_STOP_ON_FAILURE();

            // The attendees, then the booking goes out.
            const auto fieldErrors = [this] {
                QStringList out = toasts();
                for (StepField *f : window->findChildren<StepField *>())
                    if (f->isVisible() && !f->error().isEmpty())
                        out << f->error();
                return out.join(u'\n');
            };
            QTRY_VERIFY2(named(QStringLiteral("attendeeName"), {}, topPanel()), qPrintable(fieldErrors()));
            fill(QStringLiteral("attendeeName"), QStringLiteral("Ada Lovelace"), {}, topPanel());
            JOURNEY_STOP_ON_FAILURE();
            fill(QStringLiteral("attendeeEmail"), QStringLiteral("ada@example.com"), {}, topPanel());
            JOURNEY_STOP_ON_FAILURE();
            use(QStringLiteral("flowFooterButton"), {}, topPanel(), Qt::Key_Return);
            JOURNEY_STOP_ON_FAILURE();
        }();
        return day;
    }

    // The object name of a booking action's button in the details.
    static QString actionName(BookingDetails::DetailsAction action, const char *icon)
    {
        return QStringLiteral("action_") + QString::fromLatin1(icon) + u'_' + QString::number(int(action));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        StepRules::setDraw([](int) { return 0; });
        DeviceInfo::setInstance(std::make_shared<fakes::FakeDeviceInfo>());
        CreateTicketScreen::setUploaderForTesting({});
        usePicturePicker();
    }
    void cleanupTestCase() { dropPicturePicker(); }
    void init()
    {
        moment = testsupport::weekdayAhead();
        const QDateTime fixed = moment;
        startProgram([fixed] { return fixed; });
        listenLive();
    }
    void cleanup()
    {
        stopProgram();
        BookingFlowService::tipoDoProximoFluxo = TipoAgendamento::engagement;
        BookingFlowService::formatoEscolhido.reset();
    }

    void bookFixChatThenSwitch_data() { inputAndLanguageRows(QStringLiteral("ta")); }
    void bookFixChatThenSwitch()
    {
        QFETCH(Input, mode);
        QFETCH(QString, language);
        input = mode;
        QString row;
        for (const QChar c : QString::fromLatin1(QTest::currentDataTag()))
            if (c.isLetter())
                row += c;
        const QString company = QStringLiteral("Acme ") + row;
        chooseLanguage(language);
        JOURNEY_STOP_ON_FAILURE();

        signIn(QStringLiteral("ueli.user"), {}, QStringLiteral("/app/book"));
        JOURNEY_STOP_ON_FAILURE();
        // A draft left by an earlier run would ask to be resumed first.
        DraftStore::limpar(QStringLiteral("fluxo:") + view()->auth()->currentUser()->id());

        // ---- the booking, through every step, lands in My bookings with its details open.
        const QDate day = bookVisit(company);
        JOURNEY_STOP_ON_FAILURE();
        QVERIFY(waitForRoute(QStringLiteral("/app/my-bookings?bookingId="), 10000));
        const QString bookingId = nav()->currentLocation().section(QStringLiteral("bookingId="), 1).section(u'&', 0, 0);
        QVERIFY(!bookingId.isEmpty());
        QTRY_VERIFY(named(QStringLiteral("bookingCard_") + bookingId));
        QTRY_VERIFY(named(QStringLiteral("bookingDetailsScreen")));
        QTRY_VERIFY(heard(company));
        const auto stored = [this, &bookingId] {
            const QString session = reviewtest::signIn(*service, QStringLiteral("marco.manager"));
            return reviewtest::object(
                reviewtest::call(*service, "GET", "/api/bookings/" + bookingId.toUtf8(), {}, session));
        };
        QCOMPARE(stored().value("date").toString().left(10), day.toString(Qt::ISODate));
        QCOMPARE(stored().value("employeeId").toString(), QStringLiteral("204518"));
        settle();

        // ---- a manager asks to fix the information; the open booking shows it live.
        const QString ask = QStringLiteral("Please give the employee ID of the host");
        const auto asked = reviewtest::call(*service, "POST", "/api/bookings/" + bookingId.toUtf8() + "/request-edit",
                                            {{"message", ask}}, reviewtest::signIn(*service, QStringLiteral("marco.manager")));
        QCOMPARE(asked.status, 200);
        const QString editInformation = actionName(BookingDetails::DetailsAction::editInformation, "edit");
        QTRY_VERIFY2(named(editInformation), "the request to fix the information did not reach the open booking");
        QTRY_VERIFY(heard(ask));
        use(editInformation, {}, nullptr, Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(named(QStringLiteral("employeeIdEdit"), {}, topPanel()));
        fill(QStringLiteral("employeeIdEdit"), QStringLiteral("204519"), {}, topPanel());
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("flowFooterButton"), {}, topPanel(), Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(named(QStringLiteral("attendeeName"), {}, topPanel()));
        use(QStringLiteral("flowFooterButton"), {}, topPanel(), Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE(stored().value("status").toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(stored().value("employeeId").toString(), QStringLiteral("204519"));
        QCOMPARE(stored().value("reviewReason").toString(), QStringLiteral("EDIT_RESPONSE"));
        // The answered request leaves the booking without its call to fix.
        QTRY_VERIFY(!named(editInformation));
        settle();
        use(QStringLiteral("closeButton"), {}, topPanel());
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE(openPanels(), 0);

        // ---- a support ticket with a picture, and a word in its conversation.
        const QString title = QStringLiteral("Badge printer jammed ") + row;
        openFromMenu("Support", QStringLiteral("/app/support"));
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("newTicketButton"));
        JOURNEY_STOP_ON_FAILURE();
        QVERIFY(waitForRoute(QStringLiteral("/app/support/create")));
        fill(QStringLiteral("createTicketTitle"), title);
        JOURNEY_STOP_ON_FAILURE();
        fill(QStringLiteral("createTicketDescription"), QStringLiteral("Lobby, the left one"));
        JOURNEY_STOP_ON_FAILURE();
        attachPicture(QStringLiteral("createTicketAddMedia"), QStringLiteral("jam.png"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(!named(QStringLiteral("pickImage")));
        use(QStringLiteral("createTicketSubmit"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/support"));
        QWidget *ticket = nullptr;
        QTRY_VERIFY((ticket = ticketRow(title)));
        const QString ticketId = ticket->objectName().section(u'_', 1);
        openTicket(title);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(named(QStringLiteral("ticketChatInput")));
        settle();
        fill(QStringLiteral("ticketChatInput"), QStringLiteral("It blinks red now"));
        JOURNEY_STOP_ON_FAILURE();
        testsupport::press(Qt::Key_Return);
        QTRY_VERIFY(heard(QStringLiteral("It blinks red now")));
        settle();

        // ---- support staff take the ticket elsewhere; the open conversation shows it.
        const QString inProgress = ticketchat::statusLabel(TicketStatus::IN_PROGRESS);
        const auto statusShown = [this, inProgress] {
            auto *label = qobject_cast<QLabel *>(named(QStringLiteral("ticketChatStatus")));
            return label && label->text().contains(inProgress);
        };
        QVERIFY(!statusShown());
        const auto taken = reviewtest::call(*service, "PATCH", "/api/tickets/" + ticketId.toUtf8(),
                                            {{"status", "IN_PROGRESS"}},
                                            reviewtest::signIn(*service, QStringLiteral("sofia.support")));
        QCOMPARE(taken.status, 200);
        QTRY_VERIFY2(statusShown(), qPrintable(inProgress));
        QVERIFY(named(QStringLiteral("ticketChatInput")));

        // ---- the switch: out with the profile panel open, in as support staff.
        signOutThroughProfile();
        JOURNEY_STOP_ON_FAILURE();
        signIn(QStringLiteral("sofia.support"));
        JOURNEY_STOP_ON_FAILURE();
        QCOMPARE(view()->auth()->currentUser()->name(), QStringLiteral("Sofia Support"));
        QCOMPARE(openPanels(), 0);
        QVERIFY(!named(QStringLiteral("myBookingsScreen")));
        QVERIFY(!named(QStringLiteral("bookingDetailsScreen")));
        QVERIFY(!named(QStringLiteral("ticketChatInput")));
        const QString tree = spoken();
        // Support staff see the ticket (it is theirs to answer), not Ueli's bookings.
        for (const QString &gone : {company, ask})
            QVERIFY2(!tree.contains(gone), qPrintable(gone));
        QVERIFY(!named(QStringLiteral("sideMenuItem"), menuName("My bookings")));
    }
};

QTEST_MAIN(TestRequesterDay)
#include "tst_requester_day.moc"

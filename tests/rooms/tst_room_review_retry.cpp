// Actions on a room booking that fail, in the whole program against the stand-in. A
// manager's decision whose answer was lost: the service carried it out, the drawer told
// of a failure and stayed open, and trying the same decision again is the same request,
// answered as done instead of refused ("only a pending room booking can be approved").
// And a failed or finished action leaves the reader where they were in the drawer, on
// the button they pressed.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "screens/rooms/room_booking_details_screen.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/snack_bar.h"

#include <QApplication>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// Each row gets a program and a service of its own, because a decision changes the seeded booking
// for good. The helpers open the booking's drawer, press an action's button and fill in its
// dialog; the first test uses them to repeat a decision, the second to watch scroll place and
// focus.
class TestRoomReviewRetry : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    // The seeded pending room booking of ueli.user, today in the Conference Room.
    static inline const QString kRoomBooking = QStringLiteral("rb-today-2");

    // Returns the drawer's screen once its booking has loaded, or null if that did not happen in
    // time, which the callers check.
    RoomBookingDetailsScreen *openRoomBookingDetails()
    {
        QVariantMap params;
        params.insert(QStringLiteral("roomBookingId"), kRoomBooking);
        // The navigator and the parameters are passed as arguments, not captured: a coroutine
        // copies its arguments into its own frame, while captures live in the lambda object, which
        // is gone at the end of this statement. The QPointer covers a navigator that has been
        // destroyed by the time the body runs.
        AppStart::runDetached([](QPointer<RootNavigator> at, QVariantMap p) -> QCoro::Task<void> {
            if (at)
                co_await DrawerService::instance().openDrawer(at, DrawerType::roomBookingDetails, p);
        }(QPointer<RootNavigator>(nav()), params));
        RoomBookingDetailsScreen *screen = nullptr;
        // On a timeout QTRY_VERIFY leaves with a plain return, which a function that returns a
        // pointer does not allow. The lambda gives it a void function to leave.
        [&] {
            QTRY_VERIFY((screen = nav()->findChild<RoomBookingDetailsScreen *>()) && screen->roomBooking().has_value());
        }();
        settle();
        // Asked again because a timeout ends just the lambda above: the screen may be missing, or
        // there but still without its booking.
        return screen && screen->roomBooking().has_value() ? screen : nullptr;
    }

    // Presses the action's button and answers its dialog as a manager does.
    void decide(RoomBookingDetailsScreen *details, Rooms::Action action, const QString &words)
    {
        QPushButton *button = details->actionButton(action);
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        // The click returns before the dialog is dealt with; answer() then waits for the dialog to
        // appear.
        button->click();
        answer(action, words);
    }

    // Answers the dialog the action opens (approving opens none) with `words`.
    void answer(Rooms::Action action, const QString &words)
    {
        if (action == Rooms::Action::Cancel) {
            ReasonDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = shown<ReasonDialog>()));
            dialog->field()->setPlainText(words);
            // The button may become enabled only after the reason is in, so it is waited for;
            // clicking a disabled button does nothing.
            QTRY_VERIFY(dialog->confirmButton()->isEnabled());
            dialog->confirmButton()->click();
            return;
        }
        if (action == Rooms::Action::Approve)
            return;
        // The picker takes a date, so `words` plays no part here.
        if (action == Rooms::Action::Reschedule) {
            RoomReschedulePicker *picker = nullptr;
            QTRY_VERIFY((picker = shown<RoomReschedulePicker>()));
            // It opens on tomorrow, which may be a weekend, when rooms are not booked.
            auto *date = picker->findChild<QDateEdit *>(QStringLiteral("rescheduleDate"));
            QVERIFY(date);
            QDate day = date->date();
            // dayOfWeek() counts Monday as 1 and Sunday as 7. A Saturday, 6, moves on by two days
            // to Monday; a Friday, 5, stays.
            while (day.dayOfWeek() > 5)
                day = day.addDays(1);
            date->setDate(day);
            picker->confirmButton()->click();
            return;
        }
        // The actions left over, asking for a fix and asking for a new time, share this dialog.
        RoomMessageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown<RoomMessageDialog>()));
        // value(0) gives null when there is no first field and the cast gives null when it is of
        // another type, so the check below covers both.
        auto *message = qobject_cast<QPlainTextEdit *>(dialog->fieldWidgets().value(0));
        QVERIFY(message);
        message->setPlainText(words);
        dialog->confirmButton()->click();
    }

    // Climbs from the screen to the nearest scroll area around it and returns null if there is
    // none. The drawer does the scrolling, not the screen.
    static QScrollBar *drawerBar(QWidget *details)
    {
        for (QWidget *w = details->parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                return area->verticalScrollBar();
        return nullptr;
    }

    // The text of the snack bar now showing, or an empty text when there is none.
    QString barText(QWidget *context) const
    {
        SnackBar *bar = SnackBar::current(context);
        return bar ? bar->message() : QString();
    }

private Q_SLOTS:
    void initTestCase() { testsupport::switchOffDelays(); }
    // Runs before each data row, so each one finds the seeded booking pending again.
    void init() { startProgram(); }
    void cleanup() { stopProgram(); }

    void aLostAnswerTriedAgainIsDone_data()
    {
        // Actions travel as int, which the test data can hold without the enum being registered,
        // and are cast back where they are used.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("done");
        // No words here, because approving opens no dialog that could take them.
        QTest::newRow("approve") << int(Rooms::Action::Approve) << QStringLiteral("approve") << QString()
                                 << QStringLiteral("APPROVED") << QStringLiteral("Room booking approved");
        QTest::newRow("cancel with a reason")
            << int(Rooms::Action::Cancel) << QStringLiteral("cancel")
            << QStringLiteral("The room is needed for an audit") << QStringLiteral("CANCELLED")
            << QStringLiteral("Room booking cancelled");
        QTest::newRow("ask to fix information")
            << int(Rooms::Action::AskFix) << QStringLiteral("request-edit") << QStringLiteral("Please add the agenda.")
            << QStringLiteral("NEED_EDIT") << QStringLiteral("Edit requested");
    }
    void aLostAnswerTriedAgainIsDone()
    {
        QFETCH(int, action);
        QFETCH(QString, route);
        QFETCH(QString, words);
        QFETCH(QString, status);
        QFETCH(QString, done);
        // For the first row this is /api/rooms/rb-today-2/approve, the path used both to script
        // the reply and to count the requests.
        const QString path = QStringLiteral("/api/rooms/") + kRoomBooking + u'/' + route;
        signIn(QStringLiteral("marco.manager"));
        QPointer<RoomBookingDetailsScreen> details = openRoomBookingDetails();
        QVERIFY(details);
        // Connected before the decision and kept through both attempts, so its first entry is the
        // failure and its second the success.
        QSignalSpy finished(details.data(), &RoomBookingDetailsScreen::actionFinished);

        // The service carries the decision out; its answer never reaches the program.
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        // Lets the request be handled before the 502 is sent in place of the real answer, as the
        // stored status checked below shows. The test further down scripts its 502 without this.
        lost.afterHandler = true;
        // Applies to the next POST on this path and no further, so the second attempt gets the
        // service's own answer.
        fx->server().scriptNextReply("POST", path, lost);
        decide(details, Rooms::Action(action), words);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        // The drawer must still be there and idle again, otherwise the button could not be pressed
        // a second time.
        QVERIFY(details && !details->isBusy());
        // Asks the service directly, signed in as someone else, so the status is what the service
        // stored and not what the drawer believes.
        const QJsonObject stored = reviewtest::object(
            reviewtest::call(*service, "GET", "/api/rooms/" + kRoomBooking.toUtf8(), {},
                             reviewtest::signIn(*service, QStringLiteral("ana.admin"))));
        QCOMPARE(stored.value(QStringLiteral("status")).toString(), status);

        // The manager, told of a failure, decides again: the same decision under the same
        // id, which the service answers with its first result.
        decide(details, Rooms::Action(action), words);
        QTRY_COMPARE(finished.size(), 2);
        // A new request would be refused at this point, as the booking has already left the
        // pending state.
        QCOMPARE(finished.at(1).constFirst().toBool(), true);
        QCOMPARE(barText(nav()), done);
        const auto asked = sent("POST", path);
        QCOMPARE(asked.size(), 2);
        // Comes before the comparison, because two missing headers would be equal as well.
        QVERIFY(!asked.at(0).header("Idempotency-Key").isEmpty());
        QCOMPARE(asked.at(1).header("Idempotency-Key"), asked.at(0).header("Idempotency-Key"));
    }

    void anActionKeepsPlaceAndFocus_data()
    {
        // The manager decides on the booking, while the reschedule rows sign in as the user who
        // made it.
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("fails");
        QTest::newRow("approve fails") << QStringLiteral("marco.manager") << int(Rooms::Action::Approve)
                                       << QStringLiteral("approve") << true;
        QTest::newRow("cancel fails") << QStringLiteral("marco.manager") << int(Rooms::Action::Cancel)
                                      << QStringLiteral("cancel") << true;
        QTest::newRow("ask to fix information fails") << QStringLiteral("marco.manager") << int(Rooms::Action::AskFix)
                                                      << QStringLiteral("request-edit") << true;
        QTest::newRow("ask for a new time fails") << QStringLiteral("marco.manager") << int(Rooms::Action::AskNewTime)
                                                  << QStringLiteral("request-reschedule") << true;
        QTest::newRow("reschedule fails") << QStringLiteral("ueli.user") << int(Rooms::Action::Reschedule)
                                          << QStringLiteral("reschedule") << true;
        // Done, the drawer loads the booking again and draws it anew.
        QTest::newRow("reschedule is done") << QStringLiteral("ueli.user") << int(Rooms::Action::Reschedule)
                                            << QStringLiteral("reschedule") << false;
    }
    void anActionKeepsPlaceAndFocus()
    {
        QFETCH(QString, login);
        QFETCH(int, action);
        QFETCH(QString, route);
        QFETCH(bool, fails);
        signIn(login);
        QPointer<RoomBookingDetailsScreen> details = openRoomBookingDetails();
        QVERIFY(details);
        // Looked up once and used to the end, as the scroll bar belongs to the drawer around the
        // screen.
        QScrollBar *bar = drawerBar(details);
        QVERIFY(bar);
        // Down at the actions, on the button, pressed by keys.
        scrollToSettledEnd(bar);
        // Measured after the end of the scroll range has settled; a range that was still growing
        // would give a place that is no longer the end.
        const int place = bar->value();
        QPushButton *button = details->actionButton(Rooms::Action(action));
        QVERIFY(button);
        // Gives the button the focus as the Tab key would, so the test begins where a keyboard
        // user stands.
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), button);
        if (fails)
            fx->server().scriptNextReply("POST", QStringLiteral("/api/rooms/") + kRoomBooking + u'/' + route,
                                         standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}}));
        QSignalSpy finished(details.data(), &RoomBookingDetailsScreen::actionFinished);
        // Connected after the drawer's first load, so it counts just the loads that the action
        // sets off.
        QSignalSpy loaded(details.data(), &RoomBookingDetailsScreen::loadFinished);
        // Space presses the button that has the focus, which keeps the mouse out of the whole
        // path.
        QTest::keyClick(button, Qt::Key_Space);
        // The same words serve each row; approving and rescheduling ignore them.
        answer(Rooms::Action(action), QStringLiteral("The room is needed for an audit"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.constFirst().constFirst().toBool(), !fails);
        // After a success the booking is loaded once more. Without this wait, place and focus
        // would be checked on the old drawing, before the new one can disturb them.
        if (!fails)
            QTRY_COMPARE(loaded.size(), 1);
        settle();
        QVERIFY(details && !details->isBusy());

        QCOMPARE(bar->value(), place);
        // Fetched anew, since drawing the booking again may have replaced the button that was
        // pressed.
        QPushButton *again = details->actionButton(Rooms::Action(action));
        QVERIFY(again);
        QTRY_COMPARE(QApplication::focusWidget(), again);
        // Compared a second time because giving a button the focus can make a scroll area move to
        // show it.
        QCOMPARE(bar->value(), place);
    }
};

QTEST_MAIN(TestRoomReviewRetry)
#include "tst_room_review_retry.moc"

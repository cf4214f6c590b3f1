// A manager's decision on a room booking whose answer was lost, in the whole program
// against the stand-in: the service carried it out, the drawer told of a failure and
// stayed open, and trying the same decision again is the same request, answered as done
// instead of refused ("only a pending room booking can be approved").
#include "app_start.h"
#include "bookings/review_standin.h"
#include "screens/rooms/room_booking_details_screen.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/snack_bar.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class TestRoomReviewRetry : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    // The seeded pending room booking of ueli.user, today in the Conference Room.
    static inline const QString kRoomBooking = QStringLiteral("rb-today-2");

    RoomBookingDetailsScreen *openRoomBookingDetails()
    {
        QVariantMap params;
        params.insert(QStringLiteral("roomBookingId"), kRoomBooking);
        AppStart::runDetached([](QPointer<RootNavigator> at, QVariantMap p) -> QCoro::Task<void> {
            if (at)
                co_await DrawerService::instance().openDrawer(at, DrawerType::roomBookingDetails, p);
        }(QPointer<RootNavigator>(nav()), params));
        RoomBookingDetailsScreen *screen = nullptr;
        [&] {
            QTRY_VERIFY((screen = nav()->findChild<RoomBookingDetailsScreen *>()) && screen->roomBooking().has_value());
        }();
        settle();
        return screen && screen->roomBooking().has_value() ? screen : nullptr;
    }

    // Presses the action's button and answers its dialog as a manager does.
    void decide(RoomBookingDetailsScreen *details, Rooms::Action action, const QString &words)
    {
        QPushButton *button = details->actionButton(action);
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        button->click();
        if (action == Rooms::Action::Cancel) {
            ReasonDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = shown<ReasonDialog>()));
            dialog->field()->setPlainText(words);
            QTRY_VERIFY(dialog->confirmButton()->isEnabled());
            dialog->confirmButton()->click();
            return;
        }
        if (action == Rooms::Action::Approve)
            return;
        RoomMessageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown<RoomMessageDialog>()));
        auto *message = qobject_cast<QPlainTextEdit *>(dialog->fieldWidgets().value(0));
        QVERIFY(message);
        message->setPlainText(words);
        dialog->confirmButton()->click();
    }

    QString barText(QWidget *context) const
    {
        SnackBar *bar = SnackBar::current(context);
        return bar ? bar->message() : QString();
    }

private Q_SLOTS:
    void initTestCase() { testsupport::switchOffDelays(); }
    void init() { startProgram(); }
    void cleanup() { stopProgram(); }

    void aLostAnswerTriedAgainIsDone_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("done");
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
        const QString path = QStringLiteral("/api/rooms/") + kRoomBooking + u'/' + route;
        signIn(QStringLiteral("marco.manager"));
        QPointer<RoomBookingDetailsScreen> details = openRoomBookingDetails();
        QVERIFY(details);
        QSignalSpy finished(details.data(), &RoomBookingDetailsScreen::actionFinished);

        // The service carries the decision out; its answer never reaches the program.
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        lost.afterHandler = true;
        fx->server().scriptNextReply("POST", path, lost);
        decide(details, Rooms::Action(action), words);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QVERIFY(details && !details->isBusy());
        const QJsonObject stored = reviewtest::object(
            reviewtest::call(*service, "GET", "/api/rooms/" + kRoomBooking.toUtf8(), {},
                             reviewtest::signIn(*service, QStringLiteral("ana.admin"))));
        QCOMPARE(stored.value(QStringLiteral("status")).toString(), status);

        // The manager, told of a failure, decides again: the same decision under the same
        // id, which the service answers with its first result.
        decide(details, Rooms::Action(action), words);
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.at(1).constFirst().toBool(), true);
        QCOMPARE(barText(nav()), done);
        const auto asked = sent("POST", path);
        QCOMPARE(asked.size(), 2);
        QVERIFY(!asked.at(0).header("Idempotency-Key").isEmpty());
        QCOMPARE(asked.at(1).header("Idempotency-Key"), asked.at(0).header("Idempotency-Key"));
    }
};

QTEST_MAIN(TestRoomReviewRetry)
#include "tst_room_review_retry.moc"

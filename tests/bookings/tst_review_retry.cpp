// A reviewer's decision whose answer was lost, in the whole program against the
// stand-in: the service carried it out, the drawer told of a failure and stayed open,
// and trying the same decision again is the same request, answered as done.
#include "bookings/review_standin.h"
#include "screens/bookings/booking_details_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/toast_notification.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using BookingDetails::DetailsAction;

class TestReviewRetry : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    QStringList toastTexts() const
    {
        QStringList out;
        for (auto *t : nav()->findChildren<ToastCard *>())
            out << t->message();
        return out;
    }

    // Presses the action's button and answers its dialog as a reviewer does.
    void decide(BookingDetailsScreen *details, DetailsAction action, const QString &words)
    {
        QPushButton *button = details->actionButton(action);
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        button->click();
        if (action == DetailsAction::cancelReview) {
            ReasonDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = nav()->findChild<ReasonDialog *>()));
            dialog->field()->setPlainText(words);
            QVERIFY(dialog->confirmButton()->isEnabled());
            dialog->confirmButton()->click();
            return;
        }
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = nav()->findChild<QPushButton *>(QStringLiteral("confirmYes"))));
        if (auto *message = nav()->findChild<QPlainTextEdit *>(QStringLiteral("confirmMessage")))
            message->setPlainText(words);
        yes->click();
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
        QTest::newRow("approve") << int(DetailsAction::approve) << QStringLiteral("approve") << QString()
                                 << QStringLiteral("APPROVED") << QStringLiteral("Booking approved successfully!");
        QTest::newRow("cancel with a reason")
            << int(DetailsAction::cancelReview) << QStringLiteral("cancel")
            << QStringLiteral("The client moved the visit to next quarter.") << QStringLiteral("CANCELLED")
            << QStringLiteral("Booking cancelled");
        QTest::newRow("ask to fix information")
            << int(DetailsAction::askToFixInfo) << QStringLiteral("request-edit")
            << QStringLiteral("Please add the agenda.") << QStringLiteral("NEED_EDIT")
            << QStringLiteral("Edit requested successfully");
    }
    void aLostAnswerTriedAgainIsDone()
    {
        QFETCH(int, action);
        QFETCH(QString, route);
        QFETCH(QString, words);
        QFETCH(QString, status);
        QFETCH(QString, done);
        const QString path = QStringLiteral("/api/bookings/b-review/") + route;
        signIn(QStringLiteral("marco.manager"));
        QPointer<BookingDetailsScreen> details = openBookingDetails(QStringLiteral("b-review"));
        QVERIFY(details);

        // The service carries the decision out; its answer never reaches the program.
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        lost.afterHandler = true;
        fx->server().scriptNextReply("POST", path, lost);
        decide(details, DetailsAction(action), words);
        QTRY_VERIFY(details && !details->isBusy() && !toastTexts().isEmpty());
        QVERIFY(!toastTexts().contains(done));
        const QJsonObject stored = reviewtest::object(reviewtest::call(
            *service, "GET", "/api/bookings/b-review", {}, reviewtest::signIn(*service, QStringLiteral("ana.admin"))));
        QCOMPARE(stored.value(QStringLiteral("status")).toString(), status);

        // The reviewer, told of a failure, decides again: the same decision under the
        // same id, which the service answers with its first result.
        decide(details, DetailsAction(action), words);
        QTRY_VERIFY(toastTexts().contains(done));
        QTRY_VERIFY(!details);
        const auto asked = sent("POST", path);
        QCOMPARE(asked.size(), 2);
        QVERIFY(!asked.at(0).header("Idempotency-Key").isEmpty());
        QCOMPARE(asked.at(1).header("Idempotency-Key"), asked.at(0).header("Idempotency-Key"));
    }
};

QTEST_MAIN(TestReviewRetry)
#include "tst_review_retry.moc"

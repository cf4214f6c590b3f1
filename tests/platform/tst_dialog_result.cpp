// Waiting for a dialog's answer always ends: with the code the dialog finished with, or
// as refused when the dialog goes without finishing (a chooser hidden or deleted with
// the window over which it stood), so the task that waits is never left running.
#include "app_start.h"
#include "platform/ui/dialog_result.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <optional>

class TestDialogResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWithTheAnswerOrRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        QTest::newRow("accepted") << "accept" << int(QDialog::Accepted);
        QTest::newRow("refused") << "reject" << int(QDialog::Rejected);
        QTest::newRow("finished with a code of its own") << "done" << 7;
        QTest::newRow("hidden without finishing") << "hide" << int(QDialog::Rejected);
        QTest::newRow("deleted with its window") << "delete window" << int(QDialog::Rejected);
    }

    void endsWithTheAnswerOrRefused()
    {
        QFETCH(QString, how);
        QFETCH(int, expected);
        auto window = std::make_unique<QWidget>();
        window->show();
        QPointer<QDialog> dialog = new QDialog(window.get());
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        auto answer = std::make_shared<std::optional<int>>();
        AppStart::runDetached([](QDialog *d, std::shared_ptr<std::optional<int>> out) -> QCoro::Task<void> {
            *out = co_await dialogResult(d);
        }(dialog, answer));
        QVERIFY(!answer->has_value());

        if (how == u"accept")
            dialog->accept();
        else if (how == u"reject")
            dialog->reject();
        else if (how == u"done")
            dialog->done(7);
        else if (how == u"hide")
            dialog->hide();
        else
            window.reset();
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, expected);
        // Said once: a dialog hidden after it finished changes nothing.
        if (dialog)
            dialog->hide();
        QTest::qWait(20);
        QCOMPARE(**answer, expected);
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }
};

QTEST_MAIN(TestDialogResult)
#include "tst_dialog_result.moc"

// The budget's and the agenda's dialogs against the stand-in: a dialog that sends stays
// open and busy until the service has answered, keeps what the user typed when the
// request fails, and sends the same request again on the next press.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "support/standin_app.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/budget_panel.h"
#include "widgets/common/toast_notification.h"

#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using testsupport::runTask;

// Drives the budget and agenda widgets directly on the app's current page and follows one request
// from the dialog to the service and back. A test builds the widget, waits until it is idle, opens
// a dialog by its button's object name, fills the fields and presses confirm. Replies scripted on
// the server make the first sends fail, and the requests read back through sent() show what went
// out. The app is started and stopped around every data row, so request counts and scripted
// replies belong to one row.
class TestAreaDialogs : public QObject, testsupport::StandinApp
{
    Q_OBJECT


    template<typename T = QWidget>
    T *dialogChild(const QString &name)
    {
        // Searches from the navigator, not from the widget under test, because that is where the
        // dialogs are found. Null means that no such child exists, which the tests use as the sign
        // that a dialog has closed.
        return nav->findChild<T *>(name);
    }

private Q_SLOTS:
    // Runs once, before any app is started. Test mode moves the standard paths away from the
    // user's own files, and English is fixed because the tests compare literal texts such as
    // "Saving…". The toast scheduler drops the callbacks it is given, so nothing a toast defers
    // through it ever runs.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    // Qt Test calls this before every data row. An empty token fails here, and the row's test
    // function is then not run, instead of failing later on requests without a session.
    void init()
    {
        startApp(QStringLiteral("MANAGER"));
        const QString token = reviewtest::signIn(*service, QStringLiteral("mira.multi"));
        QVERIFY(!token.isEmpty());
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    void cleanup()
    {
        stopApp();
    }

    // One row per dialog that sends. Each entry of "typed" is split at its first equals sign, so
    // the text after it may hold any character. "method" and "path" name both the request to fail
    // and the requests to count, so they must match what the dialog really sends.
    void keepsTheTextOnAFailure_data()
    {
        QTest::addColumn<QString>("view");     // "budget:<area>" or "agenda"
        QTest::addColumn<QString>("opener");   // the button that opens the dialog
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("typed"); // field=text
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("retryGoesThrough");

        QTest::newRow("declare") << "budget:TECH_DESIGN" << "budgetDeclare" << "budgetDeclareDialog"
                                 << QStringList{"budgetDescription=Hologram projector", "budgetQuantity=2",
                                                "budgetEstimate=1.250,00"}
                                 << QByteArray("POST") << "/api/budget/b-approved" << true;
        // The path names the item bi-robot, so the button pressed has to be the one in that item's
        // row; a price button of another item would send to another path.
        QTest::newRow("price") << "budget:MARKETING" << "budgetPrice" << "budgetPriceDialog"
                               << QStringList{"budgetUnitPrice=11.000", "budgetSupplier=RoboWorks Brasil"}
                               << QByteArray("PATCH") << "/api/budget/b-approved/bi-robot/quote" << true;
        // The list still has an unpriced item, so the service refuses the second send
        // too: the dialog stays with the account typed.
        QTest::newRow("send") << "budget:MARKETING" << "budgetSend" << "budgetSendDialog"
                              << QStringList{"budgetTavexAccount=BFSI-2026-014"} << QByteArray("POST")
                              << "/api/budget/b-approved/submit" << false;
        QTest::newRow("agenda block") << "agenda" << "agendaAdd" << "agendaBlockDialog"
                                      << QStringList{"agendaTitle=Welcome and kick-off"} << QByteArray("POST")
                                      << "/api/agenda/b-approved" << true;
    }

    // Plays one row through a failed send and a second press. The checks right after the click run
    // without the event loop, while the later ones wait for the answer.
    void keepsTheTextOnAFailure()
    {
        QFETCH(QString, view);
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, retryGoesThrough);

        QWidget *page = nullptr;
        // Lets the steps below wait on either widget in the same way. The lambdas hold the raw
        // widget pointer, so busy() must not be called once the page is deleted.
        std::function<bool()> busy;
        if (view.startsWith("budget:")) {
            // "budget:" is seven characters long, so mid(7) leaves the area: "budget:MARKETING"
            // gives "MARKETING".
            auto *panel = new BudgetPanel(QStringLiteral("b-approved"), view.mid(7), nav->currentPage());
            busy = [panel] { return panel->isLoading() || panel->isBusy(); };
            page = panel;
        } else {
            // A block already there gives the dialog its day.
            reviewtest::call(*service, "POST", "/api/agenda/b-approved",
                             {{"date", "2025-05-20"}, {"startTime", "10:00"}, {"endTime", "11:00"},
                              {"title", "Registration"}, {"room", QJsonValue::Null}},
                             reviewtest::signIn(*service, "mira.multi"));
            // Built only after the block has been posted, so that the block is already there when
            // the widget loads.
            auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav->currentPage());
            busy = [agenda] { return agenda->isLoading() || agenda->isBusy(); };
            page = agenda;
        }
        // Turns null if the page is destroyed elsewhere first; the delete at the end then does
        // nothing.
        QPointer<QWidget> guard(page);
        page->resize(560, 900);
        page->show();
        QTRY_VERIFY(!busy());

        // The price button of the robot's row; the others are one of a kind.
        QPushButton *open = nullptr;
        for (auto *row : page->findChildren<QFrame *>(QStringLiteral("budgetItem")))
            if (row->property("itemId").toString() == "bi-robot")
                open = row->findChild<QPushButton *>(opener);
        // Reached with null when there is no robot row, or when that row has no button of this
        // name, as for the buttons that belong to the whole page.
        if (!open)
            open = page->findChild<QPushButton *>(opener);
        QVERIFY(open);
        open->click();
        QTRY_VERIFY(dialogChild(dialog));
        // "budgetEstimate=1.250,00" is split into the field budgetEstimate and the text
        // "1.250,00". The text goes in as a user would write it, separators included.
        for (const QString &pair : typed) {
            auto *field = dialogChild<QLineEdit>(pair.section('=', 0, 0));
            QVERIFY2(field, qPrintable(pair));
            field->setText(pair.section('=', 1));
        }

        // The reply is scripted before the click, for one request only, so the second press
        // reaches the service itself. The delay of 150 ms keeps the request out long enough for
        // the busy state to be seen.
        standin::HttpResponse failure = standin::HttpResponse::json(500, QJsonObject{{"error", "Database unavailable"}});
        failure.delayMs = 150;
        fx->server().scriptNextReply(method, path, failure);
        auto *confirm = dialogChild(dialog)->findChild<QPushButton *>("areaFormConfirm");
        // Read before the click, because the label changes while the request is out and has to
        // come back afterwards.
        const QString confirmText = confirm->text();
        confirm->click();
        // Open and busy while the request is out.
        QVERIFY(dialogChild(dialog));
        // Checked with no event processing since the click, so the dialog has to disable itself
        // within the click handler. That also keeps a second click from sending twice.
        QVERIFY(!dialogChild(dialog)->isEnabled());
        QCOMPARE(confirm->text(), QStringLiteral("Saving…"));
        QTRY_COMPARE(sent(method, path).size(), 1);
        QTRY_VERIFY(!busy());
        QTRY_VERIFY(dialogChild(dialog) && dialogChild(dialog)->isEnabled());

        // Still there, as the user left it, and the failure said.
        for (const QString &pair : typed)
            QCOMPARE(dialogChild<QLineEdit>(pair.section('=', 0, 0))->text(), pair.section('=', 1));
        QCOMPARE(confirm->text(), confirmText);
        // Compares with a whole toast text: the "error" value of the scripted reply has to be
        // shown unchanged.
        QVERIFY(toasts().contains("Database unavailable"));

        // The next press sends the same request again.
        confirm->click();
        // No reply is scripted any more, so the outcome of this send depends on the service and
        // differs by row.
        QTRY_COMPARE(sent(method, path).size(), 2);
        QTRY_VERIFY(!busy());
        const auto both = sent(method, path);
        // A create carries the dialog's one request id on every press.
        if (path == "/api/budget/b-approved" || path == "/api/agenda/b-approved")
            QCOMPARE(both.at(1).header(ApiService::kRequestIdHeader), both.at(0).header(ApiService::kRequestIdHeader));
        if (retryGoesThrough) {
            // Success closes the dialog without a further press.
            QTRY_VERIFY(!dialogChild(dialog));
        } else {
            QTRY_VERIFY(dialogChild(dialog) && dialogChild(dialog)->isEnabled());
            for (const QString &pair : typed)
                QCOMPARE(dialogChild<QLineEdit>(pair.section('=', 0, 0))->text(), pair.section('=', 1));
        }
        // Deletes the page while the app is still running; cleanup() stops the app only after the
        // test function has returned.
        delete guard.data();
    }

    // A block's title needs two characters after trimming: a shorter one sends nothing
    // and the dialog stays, with what was typed and a word on why, until it is fixed.
    void agendaShortTitleStaysAndSaysWhy_data()
    {
        // The rows have zero, three and five characters as typed, but zero, one and zero after
        // trimming. A check on the untrimmed length would let the last two through.
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << "";
        QTest::newRow("one letter in spaces") << " A ";
        QTest::newRow("spaces only") << "     ";
    }
    void agendaShortTitleStaysAndSaysWhy()
    {
        QFETCH(QString, title);
        const QString path = QStringLiteral("/api/agenda/b-approved");
        // A block already there gives the dialog its day.
        reviewtest::call(*service, "POST", "/api/agenda/b-approved",
                         {{"date", "2025-05-20"}, {"startTime", "10:00"}, {"endTime", "11:00"},
                          {"title", "Registration"}, {"room", QJsonValue::Null}},
                         reviewtest::signIn(*service, "mira.multi"));
        auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav->currentPage());
        // Destroys the widget on every way out of the function, a failed check included, and so
        // before cleanup() stops the app.
        const std::unique_ptr<AgendaBuilder> owner(agenda);
        agenda->resize(560, 900);
        agenda->show();
        QTRY_VERIFY(!agenda->isLoading() && !agenda->isBusy());
        auto *add = agenda->findChild<QPushButton *>(QStringLiteral("agendaAdd"));
        QVERIFY(add);
        add->click();
        QTRY_VERIFY(dialogChild(QStringLiteral("agendaBlockDialog")));
        auto *field = dialogChild<QLineEdit>(QStringLiteral("agendaTitle"));
        QVERIFY(field);
        field->setText(title);
        auto *confirm = dialogChild(QStringLiteral("agendaBlockDialog"))->findChild<QPushButton *>("areaFormConfirm");
        confirm->click();
        // The checks that follow expect nothing to have happened, so waiting for them would
        // succeed at once. Handling the pending events first gives a wrongly queued close the
        // chance to show.
        QCoreApplication::processEvents();
        QVERIFY(dialogChild(QStringLiteral("agendaBlockDialog")));
        // The field keeps its spaces: trimming applies to the check and to what is sent, not to
        // what the user sees.
        QCOMPARE(field->text(), title);
        auto *why = dialogChild<QLabel>(QStringLiteral("agendaTitleError"));
        QVERIFY(why);
        QVERIFY(why->isVisible());
        QCOMPARE(why->text(), QStringLiteral("At least 2 characters"));
        // The reason is also set as the field's accessible description, so that assistive
        // technology can read it with the field.
        QCOMPARE(field->accessibleDescription(), why->text());
        // The block posted during the setup must not count here, although it went to the same
        // path.
        QVERIFY(sent("POST", path).isEmpty());
        // Two characters are enough: the word goes and the block is sent.
        field->setText(QStringLiteral(" AB "));
        // Changing the text is enough to hide the message; confirm has not been pressed again yet.
        QVERIFY(!why->isVisible());
        confirm->click();
        QTRY_COMPARE(sent("POST", path).size(), 1);
        // " AB " has four characters in the field, but the body carries the trimmed "AB".
        QCOMPARE(QJsonDocument::fromJson(sent("POST", path).at(0).body).object()["title"].toString(),
                 QStringLiteral("AB"));
        QTRY_VERIFY(!dialogChild(QStringLiteral("agendaBlockDialog")));
    }

    // After a refusal the user corrects the dialog: the corrected body is another request
    // and goes out under another id (a service that knows the ids refuses an old id with
    // a new body), while an unchanged retry keeps the id.
    void aCorrectedBodyIsANewRequest_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("path");
        QTest::newRow("declare") << "budget:TECH_DESIGN" << "budgetDeclare" << "budgetDescription" << "/api/budget/b-approved";
        QTest::newRow("agenda block") << "agenda" << "agendaAdd" << "agendaTitle" << "/api/agenda/b-approved";
    }
    // Sends three times: "First try" twice, then "Second try". The first two requests must share
    // an id and the third must have another.
    void aCorrectedBodyIsANewRequest()
    {
        QFETCH(QString, view);
        QFETCH(QString, opener);
        QFETCH(QString, field);
        QFETCH(QString, path);
        QWidget *page = nullptr;
        std::function<bool()> busy;
        if (view.startsWith("budget:")) {
            auto *panel = new BudgetPanel(QStringLiteral("b-approved"), view.mid(7), nav->currentPage());
            busy = [panel] { return panel->isLoading() || panel->isBusy(); };
            page = panel;
        } else {
            reviewtest::call(*service, "POST", "/api/agenda/b-approved",
                             {{"date", "2025-05-20"}, {"startTime", "10:00"}, {"endTime", "11:00"},
                              {"title", "Registration"}, {"room", QJsonValue::Null}},
                             reviewtest::signIn(*service, "mira.multi"));
            auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav->currentPage());
            busy = [agenda] { return agenda->isLoading() || agenda->isBusy(); };
            page = agenda;
        }
        QPointer<QWidget> guard(page);
        page->resize(560, 900);
        page->show();
        QTRY_VERIFY(!busy());
        page->findChild<QPushButton *>(opener)->click();
        QTRY_VERIFY(dialogChild<QLineEdit>(field));
        dialogChild<QLineEdit>(field)->setText(QStringLiteral("First try"));
        // Only the budget dialog has this field; in the agenda dialog the lookup gives null and
        // the step is skipped.
        if (auto *quantity = dialogChild<QLineEdit>(QStringLiteral("budgetQuantity")))
            quantity->setText(QStringLiteral("1"));

        // Looks the button up anew on each press and takes a visible one, since the name is shared
        // by the dialogs. A failed QVERIFY in here returns from the lambda only, not from the test
        // function.
        auto press = [&] {
            QPushButton *confirm = nullptr;
            for (auto *b : nav->findChildren<QPushButton *>(QStringLiteral("areaFormConfirm")))
                if (b->isVisible())
                    confirm = b;
            QVERIFY(confirm);
            confirm->click();
        };
        // Two refusals for the first two presses; the third finds no scripted reply left and is
        // answered by the service.
        for (int i = 0; i < 2; ++i)
            fx->server().scriptNextReply("POST", path, standin::HttpResponse::json(400, QJsonObject{{"error", "Not now"}}));
        press();
        QTRY_COMPARE(sent("POST", path).size(), 1);
        // click() on a disabled button does nothing, so the next press has to wait until the
        // dialog is enabled again.
        QTRY_VERIFY(!busy() && dialogChild<QLineEdit>(field)->isEnabled());
        press();
        QTRY_COMPARE(sent("POST", path).size(), 2);
        QTRY_VERIFY(!busy() && dialogChild<QLineEdit>(field)->isEnabled());
        dialogChild<QLineEdit>(field)->setText(QStringLiteral("Second try"));
        press();
        QTRY_COMPARE(sent("POST", path).size(), 3);
        QTRY_VERIFY(!busy());
        const auto all = sent("POST", path);
        const QByteArray header = ApiService::kRequestIdHeader;
        // Requests 0 and 1 have the same body and so the same id; request 2 differs in its text
        // alone, which is enough for a new one.
        QCOMPARE(all.at(1).header(header), all.at(0).header(header));
        QVERIFY(all.at(2).header(header) != all.at(0).header(header));
        // The service took the corrected request.
        QTRY_VERIFY(!dialogChild<QLineEdit>(field));
        // Searches the joined toasts, so the words may stand inside a longer message.
        QVERIFY(toasts().join('\n').contains("Not now"));
        delete guard.data();
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAreaDialogs)
#include "tst_area_dialogs.moc"

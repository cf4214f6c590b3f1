// The audit log page against the stand-in: the query each filter sends (order and
// encoding), paging with "Load More", replies of every shape, stale replies dropped,
// failures and "Retry", and the records the stand-in's own actions wrote.
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "screens/admin/activity_logs_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using testsupport::runTask;

namespace {

// Carries neither user nor address, which recordsWithoutUserOrAddress() builds on. Without a
// description the id makes one: record("44") reads "Record 44".
QJsonObject record(const QString &id, const QString &description = {})
{
    return {{"id", id}, {"action", "CREATE"}, {"resource", "BOOKING"},
            {"description", description.isEmpty() ? "Record " + id : description},
            {"createdAt", "2026-03-01T10:00:00.000Z"}};
}

// Ids run from `from` to from + count - 1, so records(40, 5) holds 40 to 44 and continues
// records(20, 20) without a gap or an overlap.
QJsonArray records(int from, int count)
{
    QJsonArray out;
    for (int i = from; i < from + count; ++i)
        out.append(record(QString::number(i)));
    return out;
}

// `delayMs` holds the reply back, which gives a test time to act while the request is still
// running.
standin::HttpResponse page(const QJsonArray &logs, std::optional<int> total, int delayMs = 0)
{
    QJsonObject body{{"logs", logs}};
    if (total)
        body.insert("total", *total);
    auto r = standin::HttpResponse::json(200, body);
    r.delayMs = delayMs;
    return r;
}

} // namespace

// Each test gets a fresh server and service and is signed in as the seed's administrator. Replies
// have to be scripted before the screen is opened, since opening it starts the first load.
class TestActivityLogsScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    // Owned by `window`; the QPointer turns null when the window deletes it.
    QPointer<ActivityLogsScreen> screen;

    // Scripted replies are used up in order, one for each GET of the audit route. Once they run
    // out, the service answers from its own records.
    void script(const standin::HttpResponse &reply) { fx->server().scriptNextReply("GET", "/api/audit", reply); }

    // Returns after the first load has been answered, so a test that must act during that load
    // builds the screen itself.
    ActivityLogsScreen *open()
    {
        screen = new ActivityLogsScreen(window.get());
        screen->setGeometry(0, 0, 1000, 760);
        window->show();
        settle();
        return screen;
    }

    void settle()
    {
        // Waits until no detached task is left, delayed replies included. On a timeout the macro
        // returns from settle() alone: the calling test runs on, and its later checks may fail as
        // well.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // Picks requests by path but returns the raw target, so the order and the percent-encoding of
    // the query can be compared byte for byte.
    QByteArrayList auditTargets() const
    {
        QByteArrayList out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.path() == "/api/audit")
                out << r.target;
        return out;
    }

    QStringList shownDescriptions() const
    {
        QStringList out;
        // Labels come in the order of the widget tree, which is why pagesUpToTheTotal() can take
        // the last one for the last record.
        for (QLabel *l : screen->findChildren<QLabel *>("logDescription"))
            out << l->text();
        return out;
    }

    void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        // Qt emits activated() only for a user's own choice, not for setCurrentIndex(), so it is
        // sent by hand to stand for one.
        Q_EMIT box->activated(i);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        // Fixed because the tests compare the English texts.
        L10n::setLanguage(QStringLiteral("en"));
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    }
    void init()
    {
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        // ApiService is one instance for the whole run, so what the previous test left in it is
        // cleared before this one signs in.
        ApiService::instance().resetForTesting();
        QString password;
        // The password is read from the seed, so it is not repeated here and follows the seed when
        // that changes.
        for (const auto &a : service->demoAccounts())
            if (a.login == "ana.admin")
                password = a.password;
        runTask(ApiService::instance().post("/api/auth/login", {{"email", "ana.admin"}, {"password", password}}));
        // Drops the sign-in, so the recorded requests begin with the screen's own.
        fx->server().clearReceivedRequests();
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
    }
    void cleanup()
    {
        // The order matters: running tasks finish while the screen and the server still exist,
        // then the window goes and takes the screen along, and the server goes last.
        settle();
        window.reset();
        // Objects given to deleteLater() normally wait for the event loop; delivering their events
        // here removes them before the fixture goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.reset();
    }

    // An empty action or resource leaves that box untouched. `target` is the request expected
    // after Enter, and `clearShown` tells whether the clear button is then visible.
    void queryOfEachFilter_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("none") << "" << "" << "" << QByteArray("/api/audit?limit=20&offset=0") << false;
        QTest::newRow("action") << "LOGIN" << "" << "" << QByteArray("/api/audit?action=LOGIN&limit=20&offset=0") << true;
        QTest::newRow("all actions again") << "All Actions" << "" << "" << QByteArray("/api/audit?limit=20&offset=0")
                                           << false;
        QTest::newRow("resource") << "" << "USER" << "" << QByteArray("/api/audit?resource=USER&limit=20&offset=0") << true;
        // Trimming leaves nothing to search for, so the query has no search part, yet the clear
        // button shows because the field is not empty.
        QTest::newRow("spaces only: no search, but clearable")
            << "" << "" << "   " << QByteArray("/api/audit?limit=20&offset=0") << true;
        // Only the ends are trimmed; the space between the words stays and travels as %20.
        QTest::newRow("search trimmed") << "" << "" << "  signed in " << QByteArray("/api/audit?search=signed%20in&limit=20&offset=0")
                                        << true;
        // Sent as they are, the & and = would split the text into two parameters; as %26 and %3D
        // they remain part of one value.
        QTest::newRow("search with & and = is one value")
            << "" << "" << "a&b =c" << QByteArray("/api/audit?search=a%26b%20%3Dc&limit=20&offset=0") << true;
        // Fixes the order action, resource, search, limit, offset: the targets are compared as
        // bytes, so the same parameters in another order would fail.
        QTest::newRow("all three, in order")
            << "DELETE" << "SESSION" << "x/y?" << QByteArray("/api/audit?action=DELETE&resource=SESSION&search=x%2Fy%3F&limit=20&offset=0")
            << true;
    }
    void queryOfEachFilter()
    {
        QFETCH(QString, action);
        QFETCH(QString, resource);
        QFETCH(QString, search);
        QFETCH(QByteArray, target);
        QFETCH(bool, clearShown);
        open();
        QCOMPARE(auditTargets(), QByteArrayList{"/api/audit?limit=20&offset=0"});
        // Moves the box off its default first, so that going back to "All Actions" is a real
        // change that has to drop action=LOGIN again.
        if (action == "All Actions")
            choose(screen->actionBox(), "LOGIN");
        if (!action.isEmpty())
            choose(screen->actionBox(), action);
        if (!resource.isEmpty())
            choose(screen->resourceBox(), resource);
        // Typing alone loads nothing; Enter does.
        screen->searchField()->setText(search);
        settle();
        // Counted once the box choices have loaded, so the one request more that is expected below
        // is the one Enter sends, carrying every filter set above.
        const qsizetype before = auditTargets().size();
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        settle();
        QCOMPARE(auditTargets().size(), before + 1);
        QCOMPARE(auditTargets().constLast(), target);
        QCOMPARE(screen->clearButton()->isVisibleTo(screen), clearShown);
        QVERIFY(!screen->error());

        // click() works on a hidden button too, so the rows that expect no clear button can run
        // through this part as well.
        screen->clearButton()->click();
        settle();
        QCOMPARE(auditTargets().constLast(), QByteArray("/api/audit?limit=20&offset=0"));
        QVERIFY(screen->searchField()->text().isEmpty());
        QVERIFY(!screen->clearButton()->isVisibleTo(screen));
    }

    void pagesUpToTheTotal()
    {
        // 45 records make pages of 20, 20 and 5 at offsets 0, 20 and 40. The delay of 300 ms keeps
        // the second page under way while the test presses the button again.
        script(page(records(0, 20), 45));
        script(page(records(20, 20), 45, 300));
        script(page(records(40, 5), 45));
        open();
        QCOMPARE(screen->countLabel()->text(), QStringLiteral("Showing 20 of 45 logs"));
        QVERIFY(screen->loadMoreButton());
        screen->loadMoreButton()->click();
        QVERIFY(screen->isLoadingMore());
        // A next page leaves the button in place; pressing it meanwhile does nothing.
        QVERIFY(screen->loadMoreButton());
        QVERIFY(!screen->findChild<QWidget *>("auditFooterSpinner")->isVisibleTo(screen));
        screen->loadMoreButton()->click();
        // Calls the loader directly as well, so the guard is tested apart from the button. Had
        // either repeat sent a request, the targets compared at the end would hold more than three
        // entries.
        screen->_loadMore();
        settle();
        QCOMPARE(screen->countLabel()->text(), QStringLiteral("Showing 40 of 45 logs"));
        screen->loadMoreButton()->click();
        settle();
        QCOMPARE(screen->countLabel()->text(), QStringLiteral("Showing 45 of 45 logs"));
        QVERIFY(!screen->loadMoreButton());
        QCOMPARE(auditTargets(), (QByteArrayList{"/api/audit?limit=20&offset=0", "/api/audit?limit=20&offset=20",
                                                 "/api/audit?limit=20&offset=40"}));
        QCOMPARE(shownDescriptions().size(), 45);
        QCOMPARE(shownDescriptions().constLast(), QStringLiteral("Record 44"));
    }

    // "Load More" adds the next page below the cards on screen: the keyboard stays on
    // the button and the list where it was scrolled to; once the last page is in and the
    // button goes, the keyboard steps back to a named control of the page, never out of it.
    void loadMoreKeepsTheKeyboardAndThePlace()
    {
        script(page(records(0, 20), 45));
        script(page(records(20, 20), 45, 200));
        script(page(records(40, 5), 45));
        open();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks below depend on this.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QList<QWidget *> firstCards = screen->findChildren<QWidget *>("logCard");
        QCOMPARE(firstCards.size(), 20);
        QPushButton *more = screen->loadMoreButton();
        QVERIFY(more);
        more->setFocus(Qt::TabFocusReason);
        QScrollBar *bar = screen->findChild<QScrollArea *>("auditList")->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // The first page puts the list at its top on the pass after it is laid out.
        QTest::qWait(50);
        bar->setValue(bar->maximum());
        // Taken at the very end of the first page, so a jump to the top or down to the new cards
        // would change it.
        const int scrolled = bar->value();
        QTest::keyClick(more, Qt::Key_Space);
        QVERIFY(screen->isLoadingMore());
        // Checked during the load as well as after it: disabling or rebuilding the button in
        // between would make it lose the focus.
        QCOMPARE(QApplication::focusWidget(), more);
        settle();
        QCOMPARE(screen->logs().size(), 40);
        QCOMPARE(QApplication::focusWidget(), more);
        QCOMPARE(screen->loadMoreButton(), more);
        // The first page's cards are the same ones, with the new page after them.
        const auto shownCards = [this] {
            QList<QWidget *> out;
            for (QWidget *c : screen->findChildren<QWidget *>("logCard"))
                if (c->isVisibleTo(screen))
                    out << c;
            return out;
        };
        QList<QWidget *> cards;
        // The new cards may show up a little after the data, hence the retry. The comma expression
        // stores each attempt, so `cards` holds the list that matched.
        QTRY_COMPARE((cards = shownCards()).size(), 40);
        QCOMPARE(cards.mid(0, 20), firstCards);
        // Gives a late layout pass time to move the list before its position is compared.
        QTest::qWait(50);
        QCOMPARE(bar->value(), scrolled);

        QTest::keyClick(more, Qt::Key_Return);
        settle();
        QCOMPARE(screen->logs().size(), 45);
        QVERIFY(!screen->loadMoreButton());
        QWidget *focus = QApplication::focusWidget();
        // A widget is not its own ancestor, so focus on the bare screen would fail too; it has to
        // be on a control inside it.
        QVERIFY2(focus && screen->isAncestorOf(focus), qPrintable(focus ? focus->objectName() : QStringLiteral("nothing")));
        QVERIFY(!focus->accessibleName().isEmpty());
    }

    void countNeverShowsMoreThanTheTotal()
    {
        script(page(records(0, 20), 45));
        script(page(records(20, 20), 30));   // records went away between the pages
        open();
        screen->loadMoreButton()->click();
        settle();
        // All 40 records stay although the total fell to 30. The label caps the number shown at
        // the total, hence "30 of 30", and with 40 loaded nothing is left to ask for.
        QCOMPARE(screen->logs().size(), 40);
        QCOMPARE(screen->countLabel()->text(), QStringLiteral("Showing 30 of 30 logs"));
        QVERIFY(!screen->loadMoreButton());
    }

    void repliesOfEveryShape_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("loadMore");
        QTest::newRow("bare list") << QJsonValue(records(0, 3)) << 3 << "Showing 3 of 3 logs" << false;
        // A full page without a total counts as the whole list: the total is taken from its 20
        // records, so no further page is offered.
        QTest::newRow("data, no total") << QJsonValue(QJsonObject{{"data", records(0, 20)}}) << 20
                                        << "Showing 20 of 20 logs" << false;
        QTest::newRow("logs and total") << QJsonValue(QJsonObject{{"logs", records(0, 20)}, {"total", 45}}) << 20
                                        << "Showing 20 of 45 logs" << true;
        // A reply without a list is shown as an empty result; `count` goes unused in this row
        // because the label is hidden.
        QTest::newRow("no list") << QJsonValue(QJsonObject{{"message", "nothing"}}) << 0 << "" << false;
    }
    void repliesOfEveryShape()
    {
        QFETCH(QJsonValue, body);
        QFETCH(int, shown);
        QFETCH(QString, count);
        QFETCH(bool, loadMore);
        script(standin::HttpResponse::json(200, body));
        open();
        QCOMPARE(shownDescriptions().size(), shown);
        QCOMPARE(screen->countLabel()->isVisibleTo(screen), shown > 0);
        if (shown > 0)
            QCOMPARE(screen->countLabel()->text(), count);
        else
            QCOMPARE(screen->findChild<QLabel *>("auditEmpty")->text(), QStringLiteral("No activity logs found"));
        QCOMPARE(screen->loadMoreButton() != nullptr, loadMore);
    }

    void onlyTheLatestLoadChangesThePage()
    {
        // The first reply is held back 400 ms and the second is not, so the outdated one is due
        // last. Both totals are 1, which leaves the description to tell the two apart.
        script(page(QJsonArray{record("old", "Old filter")}, 1, 400));
        script(page(QJsonArray{record("new", "New filter")}, 1));
        // Built by hand because open() would wait for the first reply, and the filter has to
        // change while that one is still on its way.
        screen = new ActivityLogsScreen(window.get());
        window->show();
        choose(screen->actionBox(), "CREATE");
        settle();
        QCOMPARE(shownDescriptions(), QStringList{"New filter"});
        QCOMPARE(screen->total(), 1);
    }

    void aFailedNextPageShowsTheErrorAndRetryStartsOver()
    {
        script(page(records(0, 20), 45));
        // Only two replies are scripted, so the request made by "Retry" is answered by the service
        // from its own records.
        script(standin::HttpResponse::json(503, QJsonObject{{"error", "Audit store offline"}}));
        open();
        screen->loadMoreButton()->click();
        settle();
        QCOMPARE(screen->error(), std::optional<QString>("Audit store offline"));
        QCOMPARE(screen->findChild<QLabel *>("auditError")->text(), QStringLiteral("Audit store offline"));
        screen->findChild<QPushButton *>("auditRetry")->click();
        settle();
        QVERIFY(!screen->error());
        // Retry goes back to offset 0 and does not repeat the failed request for offset 20.
        QCOMPARE(auditTargets().constLast(), QByteArray("/api/audit?limit=20&offset=0"));
        QVERIFY(!screen->logs().isEmpty());
        QCOMPARE(screen->logs().size(), screen->total());   // the list was replaced, not added to
    }

    void aRecordThatDoesNotDecodeShowsTheError()
    {
        // Unlike record(), this has a number as its id and lacks action and resource. The reply
        // itself is a proper 200, so the error can only come from decoding.
        script(page(QJsonArray{QJsonObject{{"id", 4}, {"description", "x"}, {"createdAt", "2026-03-01T10:00:00Z"}}}, 1));
        open();
        QVERIFY(screen->error());
        QVERIFY(shownDescriptions().isEmpty());
    }

    // Real entries: the sign-in of this test, then what the stand-in did for others.
    void showsWhatTheServiceRecorded()
    {
        open();
        const QList<QWidget *> cards = screen->findChildren<QWidget *>("logCard");
        QVERIFY(cards.size() >= 5);
        // The newest record comes first, which puts the sign-in made by init() on top.
        QWidget *latest = cards.constFirst();
        QCOMPARE(latest->findChild<QLabel *>("logDescription")->text(), QStringLiteral("Signed in"));
        QCOMPARE(latest->findChild<QLabel *>("actionChipText")->text(), QStringLiteral("LOGIN"));
        QCOMPARE(latest->findChild<QLabel *>("resourceChip")->text(), QStringLiteral("SESSION"));
        QCOMPARE(latest->findChild<QLabel *>("logUserName")->text(), QStringLiteral("Ana Admin"));
        QCOMPARE(latest->findChild<QLabel *>("logRoleBadge")->text(), QStringLiteral("ADMIN"));
        QVERIFY(latest->findChild<QLabel *>("logIpAddress")->text().startsWith("127.0.0."));
        // A record whose actor acted in another role shows it as a green badge.
        bool sawSupport = false;
        // Cards without a badge are passed over. If none reads SUPPORT, `sawSupport` stays false
        // and the test fails instead of passing unchecked.
        for (QWidget *card : cards)
            if (auto *badge = card->findChild<QLabel *>("logRoleBadge"); badge && badge->text() == "SUPPORT")
                sawSupport = badge->styleSheet().contains("#4caf50");
        QVERIFY(sawSupport);
    }

    // A record of a kind this client does not know is shown as unknown, never as
    // another kind (a ticket as a booking).
    void anUnknownResourceIsShownAsUnknown()
    {
        QJsonObject ticket = record("t", "Opened a ticket");
        ticket.insert("resource", "TICKET");
        QJsonObject booking = record("b", "Booked a visit");
        booking.insert("resource", "BOOKING");
        script(page(QJsonArray{ticket, booking}, 2));
        open();
        const QList<QWidget *> cards = screen->findChildren<QWidget *>("logCard");
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0]->findChild<QLabel *>("resourceChip")->text(), QStringLiteral("Unknown"));
        // The second card shows that a known kind in the same reply keeps its own name.
        QCOMPARE(cards[1]->findChild<QLabel *>("resourceChip")->text(), QStringLiteral("BOOKING"));
    }

    void f5LoadsTheFirstPageAgain()
    {
        open();
        // Drops the request of the first load, so the single target expected below can only come
        // from F5.
        fx->server().clearReceivedRequests();
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_F5);
        // Waits for the request to arrive first; settle() then waits for its reply to be handled.
        QTRY_COMPARE(auditTargets(), QByteArrayList{"/api/audit?limit=20&offset=0"});
        settle();
    }

    void recordsWithoutUserOrAddress()
    {
        QJsonObject bare = record("bare", "System job");
        QJsonObject withLogin = record("who", "Someone");
        // There is no login and no role here: the login shown is the part of the email before the
        // at sign, and the badge is left out. The name holds markup to check that it is shown as
        // typed.
        withLogin.insert("user", QJsonObject{{"id", "u"}, {"name", "<b>Mal</b>"}, {"email", "mal@corp.example"}});
        script(page(QJsonArray{bare, withLogin}, 2));
        open();
        const QList<QWidget *> cards = screen->findChildren<QWidget *>("logCard");
        QCOMPARE(cards.size(), 2);
        QVERIFY(!cards[0]->findChild<QLabel *>("logUserName"));
        QVERIFY(!cards[0]->findChild<QLabel *>("logIpAddress"));
        QCOMPARE(cards[1]->findChild<QLabel *>("logUserLogin")->text(), QStringLiteral("@mal"));
        QCOMPARE(cards[1]->findChild<QLabel *>("logUserName")->textFormat(), Qt::PlainText);
        QVERIFY(!cards[1]->findChild<QLabel *>("logRoleBadge"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because a class with Q_OBJECT defined in a source file needs its generated code in that same
// file.
QTEST_MAIN(TestActivityLogsScreen)
#include "tst_activity_logs_screen.moc"

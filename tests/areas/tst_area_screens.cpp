// The area queue and the area approval panel against the stand-in: tabs, filters and
// rows of the queue; counting, sign-off, refusals and the local draft of the panel.
#include "sign_in/sign_in_test_support.h"
#include "app_start.h"

#include "l10n/l10n.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/areas/area_queue_screen.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "services/booking/draft_store.h"
#include "widgets/areas/area_style.h"
#include "widgets/areas/process_explainer.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariantAnimation>
#include <QtTest>

using testsupport::runTask;

namespace {

// The two areas of this account are what gives the queue its tabs; the accounts below cover one
// area, where no tabs are drawn, and none at all.
const QString kMira = QStringLiteral("mira.multi");   // MARKETING and TECH_DESIGN
const QString kMarco = QStringLiteral("marco.manager"); // BUSINESS
const QString kUeli = QStringLiteral("ueli.user");    // no area

// Reports that reduced motion is not asked for, so widgets may animate. One test installs it
// around a single click and puts NoMotion back straight after.
class WithMotion : public ReducedMotion
{
public:
    bool enabled() const override { return false; }
};

} // namespace

class TestAreaScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;

    // A failed QVERIFY leaves only this helper, not the calling test. Call it before me() or
    // openPanel(), which both need a current user.
    void signIn(const QString &login)
    {
        runTask(w->auth->login(login, w->passwordOf(login)));
        QVERIFY(w->auth->currentUser());
    }
    // Reads the current user without a check, so it needs a signIn() that went through.
    QString me() const { return w->auth->currentUser()->id(); }
    // Opens the panel directly, without the app's opener, and returns while its session may still
    // be loading; callers wait for `!session().loading()` before they read anything. The callback
    // keeps the `saves` pointer, so the counter must be declared before the panel and outlive it.
    std::unique_ptr<AreaApprovalPanel> openPanel(const QString &booking, AreaAprovacao area, int *saves = nullptr)
    {
        auto session = std::make_shared<AreaApprovalSession>(booking, area, me());
        auto panel = std::make_unique<AreaApprovalPanel>(session, QStringLiteral("Title"), [saves] {
            if (saves)
                ++*saves;
        }, w->window.get());
        // The load starts only once the panel exists and holds the session, so the panel is there
        // for the whole of it.
        session->loadAll();
        panel->resize(640, 900);
        panel->show();
        return panel;
    }
    // Takes the number from the first label inside the counter button. -1 means there is no such
    // counter, which keeps it apart from a counter that shows 0; text that is no number also reads
    // as 0.
    static int counterNumber(QWidget &screen, const char *name)
    {
        auto *counter = screen.findChild<QPushButton *>(QString::fromLatin1(name));
        return counter ? counter->findChildren<QLabel *>().value(0)->text().toInt() : -1;
    }
    // Collects the messages of the toast cards now under the window. Several can be up at once, so
    // tests look for theirs with contains() instead of comparing the whole list.
    QStringList toasts() const
    {
        QStringList out;
        for (ToastCard *t : w->window->findChildren<ToastCard *>())
            out << t->message();
        return out;
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so no row sees another's server data.
    // The language is set each time because it outlives the world: loadFailuresShowTheAppsText()
    // leaves Portuguese behind.
    void init()
    {
        w = std::make_unique<SignInWorld>();
        L10n::setLanguage(QStringLiteral("en"));
        w->window->show();
    }
    // Also runs after a failed test, so the next init() starts with nothing left of the old world.
    void cleanup() { w.reset(); }

    // One long walk through a single screen. Its steps build on each other: the filter, tab and
    // explainer state left by one step are what the next one checks, so moving a step changes what
    // the later ones mean.
    void queueTabsFiltersAndRows()
    {
        signIn(kMira);
        QList<QPair<AreaAprovacao, QString>> opened;
        // The screen gets the sign-in, a function for today's date and a function to call when a
        // row is opened. The last one only records area and booking id, so no panel opens here.
        AreaQueueScreen screen({w->auth.get(), [] { return QDate::currentDate(); },
                                [&](AreaAprovacao a, const QString &id, const QString &) { opened.append({a, id}); }},
                               w->window.get());
        screen.resize(900, 800);
        screen.show();
        // Loading is asynchronous; the checks below read the finished page.
        QTRY_VERIFY(!screen.loadingNow());
        // A list comparison, so the order of the areas is checked as well as their names.
        QCOMPARE(screen.areas(), (QStringList{"MARKETING", "TECH_DESIGN"}));
        // Both areas are open on every queued booking; the tie keeps the earlier one.
        QCOMPARE(screen.selectedArea().value_or(QString()), QStringLiteral("MARKETING"));
        QCOMPARE(screen.explainer()->highlight(), std::optional(AreaAprovacao::marketing));
        QVERIFY(screen.findChild<QPushButton *>(QStringLiteral("areaTab_TECH_DESIGN")));
        QVERIFY(screen.cardTitles().contains(QStringLiteral("Brightwater Insurance")));
        // A blank organisation falls back to the company.
        QVERIFY(screen.cardTitles().contains(QStringLiteral("Pinecrest Outdoor")));
        QVERIFY(!screen.cardTitles().contains(QStringLiteral("Medica Labs")));

        // A tap draws the page anew once the tap is done with: wait for the new page.
        const auto tap = [&screen](const char *name) {
            // QPointer becomes null when the button is destroyed. That is how the helper knows the
            // old page is gone; a plain pointer would dangle and could not tell.
            QPointer<QPushButton> b = screen.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY(b);
            b->click();
            QTRY_VERIFY(!b);
        };
        // Signed off lists the fully signed approved booking.
        tap("areaCounterSigned");
        // The same two titles are checked before and after the tap with opposite results, which
        // shows that the filter swaps the list and does not merely add to it.
        QCOMPARE(screen.filter(), AreaQueue::QueueFilter::signedOff);
        QVERIFY(screen.cardTitles().contains(QStringLiteral("Medica Labs")));
        QVERIFY(!screen.cardTitles().contains(QStringLiteral("Brightwater Insurance")));
        // The counters are the service's, whichever tab is chosen.
        const QJsonObject summary = runTask(ApiService::instance().getMyAreaQueue())["resumo"].toObject();
        // The expected numbers are read from the service at run time, so a change to the seeded
        // bookings does not break this check.
        QCOMPARE(counterNumber(screen, "areaCounterSigned"), summary["assinados"].toInt());
        tap("areaTab_TECH_DESIGN");
        QCOMPARE(counterNumber(screen, "areaCounterSigned"), summary["assinados"].toInt());
        QCOMPARE(counterNumber(screen, "areaCounterWaiting"), summary["esperandoMim"].toInt());
        tap("areaTab_MARKETING");
        // The counter that is not a filter ignores taps.
        screen.findChild<QPushButton *>(QStringLiteral("areaCounterAsked"))->click();
        // `tap` cannot be used here: it waits for the button to be replaced, and this click must
        // replace nothing. Running the pending events gives a wrongly queued redraw its chance to
        // show before the filter is compared.
        QCoreApplication::processEvents();
        QCOMPARE(screen.filter(), AreaQueue::QueueFilter::signedOff);

        // Back to the waiting bookings first, because the Brightwater card looked for below is not
        // listed under "Signed off".
        tap("areaCounterWaiting");
        tap("areaTab_TECH_DESIGN");
        QCOMPARE(screen.selectedArea().value_or(QString()), QStringLiteral("TECH_DESIGN"));
        QCOMPARE(screen.explainer()->highlight(), std::optional(AreaAprovacao::techDesign));
        // The card's only row is the selected area's; a tap opens its panel.
        QPushButton *row = nullptr;
        // Each card carries its heading in the `title` property and names its row after the area,
        // so the row is found without relying on the order of the cards.
        for (QFrame *card : screen.findChildren<QFrame *>(QStringLiteral("areaQueueCard")))
            if (card->property("title") == QStringLiteral("Brightwater Insurance"))
                row = card->findChild<QPushButton *>(QStringLiteral("areaQueueRow_TECH_DESIGN"));
        QVERIFY(row);
        QVERIFY(!row->parentWidget()->findChild<QPushButton *>(QStringLiteral("areaQueueRow_MARKETING")));
        // Counted as the booking's readiness card counts (experiences included): one
        // ticked experience and one ticked item of the seventeen.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("areaQueueRowCount"))->text(), QStringLiteral("2 / 17"));
        QVERIFY(row->accessibleName().contains(QStringLiteral("2 of 17 items")));
        row->click();
        // Opening a row calls the function straight from the click, so unlike a tab or filter it
        // needs no waiting.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].second, QStringLiteral("b-area-1"));

        // A reload keeps the held tab selected and the explainer as the user left it.
        const bool open = screen.explainer()->isOpen();
        // Flips the explainer away from its current state, whatever that is, so the check after
        // the reload shows that the user's choice was kept and not a default restored.
        screen.explainer()->toggleKey();
        // `loaded` is emitted after a failed load too, and the counts rely on it: refresh 1, F5 2,
        // back to 1 by removeLast(), the refused refresh 2, the good one 3.
        QSignalSpy loaded(&screen, &AreaQueueScreen::loaded);
        screen.findChild<QPushButton *>(QStringLiteral("areaQueueRefresh"))->click();
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(screen.selectedArea().value_or(QString()), QStringLiteral("TECH_DESIGN"));
        QCOMPARE(screen.explainer()->isOpen(), !open);
        // F5 reloads from any control of the page, which hands the key up to it.
        QTest::keyClick(screen.findChild<QPushButton *>(QStringLiteral("areaTab_TECH_DESIGN")), Qt::Key_F5);
        QTRY_COMPARE(loaded.count(), 2);
        loaded.removeLast(); // the counts below go on from the refresh before

        // A failed reload keeps the last queue (areas, tab) and shows the app's own text
        // for the failure where the cards were.
        w->fx->server().scriptNextReply("GET", "/api/areas",
                                        standin::HttpResponse::json(403, QJsonObject{{"error", "Forbidden"}}));
        screen.findChild<QPushButton *>(QStringLiteral("areaQueueRefresh"))->click();
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(screen.areas(), (QStringList{"MARKETING", "TECH_DESIGN"}));
        QCOMPARE(screen.selectedArea().value_or(QString()), QStringLiteral("TECH_DESIGN"));
        auto *error = screen.findChild<QLabel *>(QStringLiteral("areaQueueError"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("You don't have permission for this."));
        QVERIFY(screen.findChildren<QFrame *>(QStringLiteral("areaQueueCard")).isEmpty());
        // The next good reload clears it.
        screen.findChild<QPushButton *>(QStringLiteral("areaQueueRefresh"))->click();
        QTRY_COMPARE(loaded.count(), 3);
        // Waited for, since the page may still show its old labels at the moment `loaded` is
        // emitted.
        QTRY_VERIFY(!screen.findChild<QLabel *>(QStringLiteral("areaQueueError")));
    }

    // A failed load of the queue or of the panel shows the app's one text for the
    // failure, in the user's language, never the service's "Forbidden".
    void loadFailuresShowTheAppsText_data()
    {
        // `message` is what the service says and must not appear; `expected` is the app's English
        // text, which the test passes through L10n::tr() to get the text for the row's language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Two languages times three failures gives six rows. The expected text stays English in
        // the "pt" rows too, because it serves as the translation key.
        for (const char *language : {"en", "pt"}) {
            QTest::addRow("403, %s", language) << QString::fromLatin1(language) << 403 << "Forbidden"
                                               << "You don't have permission for this.";
            QTest::addRow("unknown booking, %s", language) << QString::fromLatin1(language) << 404
                                                           << "Booking not found"
                                                           << "We couldn't find what you were looking for.";
            QTest::addRow("server fault, %s", language) << QString::fromLatin1(language) << 500
                                                        << "Internal Server Error"
                                                        << "Something went wrong on our side. Try again shortly.";
        }
    }

    // The page is drawn anew when a counter, a tab or the refresh is used, but never
    // inside that control's own click or key: the control lives until its event is
    // handled, and is replaced after.
    // The counters show the service's "resumo" as it is, even where the list says
    // otherwise; what is missing or no whole number counts 0.
    void countersAreTheServices_data()
    {
        // The summaries go in as raw JSON values so that rows can hold wrong types as well as
        // numbers. A negative count is treated like an unreadable one: "7", 2.5 and -3 all show as
        // 0.
        QTest::addColumn<QJsonValue>("summary");
        QTest::addColumn<QList<int>>("shown");   // waiting on you, asked, signed off
        QTest::newRow("more than the list holds")
            << QJsonValue(QJsonObject{{"esperandoMim", 29}, {"esperandoSolicitante", 1}, {"assinados", 2}})
            << QList<int>{29, 1, 2};
        // A null value means that the test leaves "resumo" out of the reply altogether; it is not
        // sent as null.
        QTest::newRow("missing") << QJsonValue() << QList<int>{0, 0, 0};
        QTest::newRow("not whole numbers")
            << QJsonValue(QJsonObject{{"esperandoMim", "7"}, {"esperandoSolicitante", 2.5}, {"assinados", -3}})
            << QList<int>{0, 0, 0};
    }
    // Feeds the screen one made-up queue whose list and summary disagree, then reads the three
    // counters before and after a change of tab.
    void countersAreTheServices()
    {
        QFETCH(QJsonValue, summary);
        QFETCH(QList<int>, shown);
        signIn(kMira);
        // Builds one area's approval entry, with just the two fields these bookings need.
        const auto record = [](const char *area, const char *status) {
            return QJsonObject{{"area", area}, {"status", status}};
        };
        // One booking waits on the viewer, one was sent back, one is signed off: a
        // recount would give 1, 1 and 1.
        const QJsonArray bookings{
            QJsonObject{{"id", "q-1"}, {"date", "2031-05-06"}, {"startTime", "09:00"}, {"companyName", "One"},
                        {"esperandoMim", true}, {"areaApprovals", QJsonArray{record("MARKETING", "PENDING")}}},
            QJsonObject{{"id", "q-2"}, {"date", "2031-05-07"}, {"startTime", "09:00"}, {"companyName", "Two"},
                        {"esperandoMim", false},
                        {"areaApprovals", QJsonArray{record("MARKETING", "CHANGES_REQUESTED")}}},
            QJsonObject{{"id", "q-3"}, {"date", "2031-05-08"}, {"startTime", "09:00"}, {"companyName", "Three"},
                        {"esperandoMim", false},
                        {"areaApprovals", QJsonArray{record("MARKETING", "READY"), record("TECH_DESIGN", "READY")}}},
        };
        QJsonObject reply{{"areas", QJsonArray{"MARKETING", "TECH_DESIGN"}}, {"bookings", bookings}};
        // The key is added only for a real value, so that the "missing" row tests an absent key.
        if (!summary.isUndefined() && !summary.isNull())
            reply.insert("resumo", summary);
        // Scripted before the screen is made, because the screen loads its queue by itself and the
        // first GET must meet this reply.
        w->fx->server().scriptNextReply("GET", "/api/areas", standin::HttpResponse::json(200, reply));
        // The screen's date is fixed at 1 May 2031, five days before the first booking, so the
        // result does not depend on the day the test runs. No row is opened, so the last function
        // can stay empty.
        AreaQueueScreen screen({w->auth.get(), [] { return QDate(2031, 5, 1); }, {}}, w->window.get());
        screen.resize(900, 800);
        screen.show();
        QTRY_VERIFY(!screen.loadingNow());
        const auto counters = [&screen] {
            // Read in the order of the `shown` column: waiting, asked, signed off. A missing
            // counter would give -1 and fail the comparison even where 0 is expected.
            return QList<int>{counterNumber(screen, "areaCounterWaiting"), counterNumber(screen, "areaCounterAsked"),
                              counterNumber(screen, "areaCounterSigned")};
        };
        QCOMPARE(counters(), shown);
        // A screen reader must hear the same number that is drawn: in the first row the name has
        // to end in ": 29".
        QVERIFY(screen.findChild<QPushButton *>("areaCounterWaiting")->accessibleName().endsWith(
            QStringLiteral(": %1").arg(shown[0])));
        // Another tab narrows the list, not the service's counts.
        QPointer<QPushButton> tab = screen.findChild<QPushButton *>("areaTab_TECH_DESIGN");
        // As in the other tests, the tab is replaced by the new page, and the counters are read
        // only once the old one is gone.
        QVERIFY(tab);
        tab->click();
        QTRY_VERIFY(!tab);
        QCOMPARE(screen.selectedArea().value_or(QString()), QStringLiteral("TECH_DESIGN"));
        QCOMPARE(counters(), shown);
    }

    void aControlOutlivesItsOwnEvent_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("byKey");   // F5 on it, else a click of the mouse
        // "Signed off" and TECH_DESIGN are not what the page opens with, so these clicks really
        // change the page and force the redraw that the test watches.
        QTest::newRow("filter counter") << "areaCounterSigned" << false;
        QTest::newRow("area tab") << "areaTab_TECH_DESIGN" << false;
        QTest::newRow("refresh") << "areaQueueRefresh" << false;
        QTest::newRow("F5 on a tab") << "areaTab_MARKETING" << true;
    }
    // Sends a real mouse or key event and checks three moments: the control still exists when the
    // event returns, is gone once the event loop has run, and has a successor with the same name.
    void aControlOutlivesItsOwnEvent()
    {
        QFETCH(QString, control);
        QFETCH(bool, byKey);
        signIn(kMira);
        AreaQueueScreen screen({w->auth.get(), [] { return QDate::currentDate(); }, {}}, w->window.get());
        screen.resize(900, 800);
        screen.show();
        QTRY_VERIFY(!screen.loadingNow());
        // Mouse and key events are simulated on the window itself, so it has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QPointer<QPushButton> b = screen.findChild<QPushButton *>(control);
        QVERIFY(b);
        QSignalSpy loaded(&screen, &AreaQueueScreen::loaded);
        if (byKey) {
            b->setFocus();
            QTest::keyClick(b, Qt::Key_F5);
        } else {
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // No event loop has run since the click or key returned, so this check catches a control
        // deleted inside its own handler. QVERIFY must not become QTRY_VERIFY here, as that would
        // let the redraw run.
        QVERIFY(b);
        QTRY_VERIFY(!b);
        QVERIFY(screen.findChild<QPushButton *>(control));
        // Only the refresh button and F5 ask the service again. A counter or tab just redraws what
        // is loaded, so waiting for `loaded` there would time out.
        if (control == QLatin1String("areaQueueRefresh") || byKey)
            QTRY_COMPARE(loaded.count(), 1);
        // Waits until no detached task is running before the local screen, and after it the world,
        // is destroyed.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // Runs the same refusal through both places that load, first the queue and then the panel, and
    // expects the same text in each.
    void loadFailuresShowTheAppsText()
    {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        signIn(kMira);
        L10n::setLanguage(language);
        const QString shown = L10n::tr(expected);
        // Makes sure that a translation exists. Without it an untranslated English text would
        // equal `shown` and the "pt" rows would prove nothing.
        if (language != QLatin1String("en"))
            QVERIFY(shown != expected);
        const auto refusal = standin::HttpResponse::json(status, QJsonObject{{"error", message}});

        w->fx->server().scriptNextReply("GET", "/api/areas", refusal);
        {
            // The screen is never shown, yet it loads. Its own scope destroys it before the
            // panel's refusal is scripted and the panel is opened.
            AreaQueueScreen screen({w->auth.get(), {}, {}}, w->window.get());
            QTRY_VERIFY(!screen.loadingNow());
            auto *error = screen.findChild<QLabel *>(QStringLiteral("areaQueueError"));
            // On a first load there is no earlier queue to keep, so the text may stand as the
            // title in the centre of the page instead of in the error line. Either place counts.
            if (!error)
                error = screen.findChild<QLabel *>(QStringLiteral("areaQueueCentreTitle"));
            QVERIFY(error);
            QCOMPARE(error->text(), shown);
        }

        // The first refusal was used up by the queue, so the panel's own address needs one of its
        // own.
        w->fx->server().scriptNextReply("GET", "/api/areas/b-area-1", refusal);
        auto panel = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::techDesign);
        QTRY_VERIFY(!panel->session().loading());
        auto *error = panel->findChild<QLabel *>(QStringLiteral("areaApprovalError"));
        QVERIFY(error);
        QCOMPARE(error->text(), shown);
        // The light red of the dark theme does not read on a light panel.
        const QString lightRed = AreaStyle::css(QColor(0xFC, 0xA5, 0xA5));
        // Holds both ways: a dark panel must use the light red and a light one must not, so the
        // check works under whichever theme is active.
        QCOMPARE(error->styleSheet().contains(lightRed), AreaStyle::isDark(panel.get()));
    }

    // Covers the two accounts for which the queue draws no choice of area: one with no area, told
    // so by a message, and one with a single area.
    void queueWithoutAreaAndSingleArea()
    {
        signIn(kUeli);
        {
            AreaQueueScreen screen({w->auth.get(), {}, {}}, w->window.get());
            QTRY_VERIFY(!screen.loadingNow());
            QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("areaQueueCentreTitle"))->text(),
                     QStringLiteral("You are not assigned to an area yet."));
        }
        // Both accounts use the same world, so the first must be signed out. The first screen is
        // already gone by then, thanks to its scope.
        runTask(w->auth->logout());
        signIn(kMarco);
        AreaQueueScreen screen({w->auth.get(), {}, {}}, w->window.get());
        QTRY_VERIFY(!screen.loadingNow());
        // With a single area there is nothing to choose, so the selection stays empty. The
        // explainer still marks that area, so its highlight cannot come from the selection alone.
        QVERIFY(!screen.selectedArea());
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("areaQueueTabs")));
        QCOMPARE(screen.explainer()->highlight(), std::optional(AreaAprovacao::business));
    }

    // Takes the checklist from one tick to complete, signs, and then reads the result back through
    // a second panel with its own session, so the final checks see what the service stored.
    void panelSignsOffOnceComplete()
    {
        signIn(kMira);
        int saves = 0;
        auto panel = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::techDesign, &saves);
        QTRY_VERIFY(!panel->session().loading());
        // One of the five items is already ticked in the seeded booking. The four clicks below
        // make it 5 of 5; clicking the fifth as well would clear it and lock the sign-off again.
        QCOMPARE(panel->counter()->text(), QStringLiteral("1 / 5"));
        QVERIFY(!panel->signButton()->isEnabled());
        // isVisibleTo() asks whether the note would show if the panel did, so the answer does not
        // depend on the main window being on screen.
        QVERIFY(panel->missingNote()->isVisibleTo(panel.get()));
        QVERIFY(panel->timelineText()->text().startsWith(QStringLiteral("0 of 3 signed · waiting on ")));
        for (const char *key : {"owner_assigned", "hardware_checked", "content_loaded", "fallback_ready"})
            panel->itemRow(QLatin1String(key))->click();
        QCOMPARE(panel->counter()->text(), QStringLiteral("5 / 5"));
        QVERIFY(panel->signButton()->isEnabled());
        QVERIFY(!panel->missingNote()->isVisibleTo(panel.get()));
        // In Qt setText() does not emit textEdited(), which is reserved for the user's typing. The
        // signal is therefore emitted by hand on the next line, so that the panel takes the text
        // as typed.
        panel->fieldInput(QStringLiteral("build_owner"))->setText(QStringLiteral("  Squad B "));
        Q_EMIT panel->fieldInput(QStringLiteral("build_owner"))->textEdited(QStringLiteral("  Squad B "));
        panel->signButton()->click();
        // The callback runs only after the service has accepted the save, so the toast and the
        // signature are checked after this wait.
        QTRY_COMPARE(saves, 1);
        QVERIFY(toasts().contains(QStringLiteral("Your sign-off was recorded")));
        QVERIFY(panel->session().signedByMe());
        QVERIFY(panel->withdrawButton()->isVisibleTo(panel.get()));

        // The service now holds the sign-off and the trimmed field.
        auto again = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::techDesign);
        QTRY_VERIFY(!again->session().loading());
        QVERIFY(again->session().statusReady());
        QVERIFY(again->readyPill()->isVisibleTo(again.get()));
        QCOMPARE(again->readyPill()->accessibleName(), QStringLiteral("Ready"));
        QVERIFY(again->readyPill()->findChild<QLabel *>(QStringLiteral("icon_check_circle")));
        QCOMPARE(again->fieldInput(QStringLiteral("build_owner"))->text(), QStringLiteral("Squad B"));
        // One sign-off reads in the singular.
        QVERIFY(again->timelineText()->text().startsWith(QStringLiteral("1 sign-off is in.")));
    }

    // "Save progress" records the work and keeps the panel open; "Withdraw my
    // sign-off" takes the signature back.
    void plainSaveThenWithdraw()
    {
        signIn(kMira);
        // Puts the sign-off straight into the service, so the panel opens already signed without
        // ticking items first. runTask() waits for the reply, so the panel's load cannot overtake
        // it.
        runTask(ApiService::instance().updateAreaApproval(QStringLiteral("b-area-1"), QStringLiteral("TECH_DESIGN"),
                                                          QStringLiteral("READY"), {}, {}, QString()));
        int saves = 0;
        auto panel = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::techDesign, &saves);
        QTRY_VERIFY(!panel->session().loading());
        QVERIFY(panel->session().signedByMe());
        QVERIFY(panel->withdrawButton()->isVisibleTo(panel.get()));
        // The surrounding spaces are there on purpose: the second panel at the end must show the
        // note without them.
        panel->notesInput()->setPlainText(QStringLiteral("  Bring the spare projector  "));
        panel->saveButton()->click();
        QTRY_COMPARE(saves, 1);
        QVERIFY(toasts().contains(QStringLiteral("Saved")));
        // Saving must not drop a signature already given; only the withdraw button may do that.
        QVERIFY(panel->session().signedByMe());
        QVERIFY(!panel->session().saving());

        panel->withdrawButton()->click();
        // Saving and withdrawing run the same callback, so the count goes on from 1 to 2.
        QTRY_COMPARE(saves, 2);
        QVERIFY(toasts().contains(QStringLiteral("Your sign-off was withdrawn")));
        QVERIFY(!panel->session().signedByMe());

        auto again = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::techDesign);
        QTRY_VERIFY(!again->session().loading());
        QVERIFY(!again->session().statusReady());
        QCOMPARE(again->notesInput()->toPlainText(), QStringLiteral("Bring the spare projector"));
    }

    // This account does not hold the BUSINESS area, so the service turns the save down. The panel
    // must then report it, skip the callback and leave the ticks and the save button as they were.
    void panelRefusedSaveKeepsTheWork()
    {
        signIn(kMira);
        int saves = 0;
        auto panel = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::business, &saves);
        QTRY_VERIFY(!panel->session().loading());
        // Any item will do, so the first key is taken and the test does not depend on the wording
        // of the list.
        const QString key = panel->session().checklist().allKeys().first();
        panel->itemRow(key)->click();
        panel->saveButton()->click();
        // The callback never runs on a refusal, so the toast is the sign that the reply has come.
        QTRY_VERIFY(!toasts().isEmpty());
        QTRY_VERIFY(!panel->session().saving());
        QCOMPARE(saves, 0);
        QVERIFY(panel->session().checklist().checked(key));
        QVERIFY(panel->saveButton()->isEnabled());
    }

    // Closing the panel while its save is still on the way: the draft written at the
    // close keeps what was typed after pressing the button, and the late reply neither
    // removes it nor runs the opener's callback.
    void closeDuringSaveKeepsTheDraft()
    {
        signIn(kMira);
        const QString draftId = AreaApprovalSession::draftIdFor(me(), QStringLiteral("b-area-1"), AreaAprovacao::marketing);
        // Removes any draft left from before, so the one found at the end can only come from this
        // close.
        DraftStore::limpar(draftId);
        int saves = 0;
        // Uses the app's own opener, not openPanel(), because the test is about closing: the
        // result it returns becomes ready once the panel has been closed.
        auto shown = showAreaApprovalPanel(w->window.get(), AreaAprovacao::marketing, QStringLiteral("b-area-1"),
                                           [&saves] { ++saves; }, QStringLiteral("Title"), me());
        AreaApprovalPanel *panel = nullptr;
        // The condition is evaluated again on each try, so the assignment keeps looking until the
        // panel appears.
        QTRY_VERIFY((panel = w->window->findChild<AreaApprovalPanel *>()));
        QTRY_VERIFY(!panel->session().loading());
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{});
        // The 400 ms leave room to type and close before the reply. The later wait of 700 ms
        // starts after the close, so the reply has arrived with about 300 ms to spare.
        slow.delayMs = 400;
        w->fx->server().scriptNextReply("PUT", "/api/areas/b-area-1/MARKETING", slow);
        panel->saveButton()->click();
        // The save must be under way before the text is typed; otherwise the note could be part of
        // what is sent, and its loss would go unnoticed.
        QTRY_VERIFY(panel->session().saving());
        panel->notesInput()->setPlainText(QStringLiteral("typed after the button"));
        AdaptivePanel::close(panel);
        QTRY_VERIFY(shown.isReady());
        QTRY_VERIFY(!w->window->findChild<AreaApprovalPanel *>());
        QTest::qWait(700); // the reply arrives after the close
        QCOMPARE(saves, 0);
        const auto draft = DraftStore::ler(draftId);
        QVERIFY(draft);
        QCOMPARE(draft->value(QStringLiteral("notas")).toString(), QStringLiteral("typed after the button"));
    }

    // A draft puts back what was removed as well as what was added.
    void draftRestoresRemovalsAndDiscards()
    {
        // Three stages, each panel in its own scope: the first removes two ticks and closes, the
        // second finds them removed and discards the draft, and closing that one must leave no
        // draft.
        signIn(kMira);
        const QString draftId = AreaApprovalSession::draftIdFor(me(), QStringLiteral("b-area-1"), AreaAprovacao::marketing);
        // User, booking and area are all part of the id, so two people, or one person in two
        // areas, never share a draft.
        QCOMPARE(draftId, QStringLiteral("area:%1:b-area-1:MARKETING").arg(me()));
        {
            auto panel = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::marketing);
            QTRY_VERIFY(!panel->session().loading());
            QVERIFY(panel->session().checklist().checked(QStringLiteral("budget_approved")));
            QVERIFY(!panel->restoreNotice()->isVisibleTo(panel.get()));
            panel->itemRow(QStringLiteral("budget_approved"))->click();
            QPushButton *thinking = panel->roomChip(QStringLiteral("rooms"), QStringLiteral("THINKING_SPACE"));
            // No change animation exists before the click, so the one found afterwards was started
            // by it.
            QVERIFY(!thinking->findChild<QVariantAnimation *>(QStringLiteral("areaRoomChipChange")));
            // The world asks for no motion; this chip may move.
            ReducedMotion::setInstance(std::make_shared<WithMotion>());
            thinking->click();
            // The setting is global and outlives this test, so it is put back before any check can
            // leave the function. An animation already started keeps running.
            ReducedMotion::setInstance(std::make_shared<NoMotion>());
            // Both rooms were chosen at first; taking THINKING_SPACE away must leave
            // CONFERENCE_ROOM and not an empty value.
            QCOMPARE(panel->session().checklist().valor(QStringLiteral("rooms")), QStringLiteral("CONFERENCE_ROOM"));
            // The chip eases into its new state rather than jumping.
            auto *change = thinking->findChild<QVariantAnimation *>(QStringLiteral("areaRoomChipChange"));
            QVERIFY(change);
            QCOMPARE(change->duration(), 150);
            // The animation runs towards 0.0 because the chip is being cleared. Waiting for it to
            // stop keeps the panel from closing halfway through.
            QCOMPARE(change->endValue().toDouble(), 0.0);
            QTRY_COMPARE(change->state(), QAbstractAnimation::Stopped);
        }
        // The panel is gone by now, so its unsaved changes must have reached the store.
        QVERIFY(DraftStore::ler(draftId));
        {
            auto panel = openPanel(QStringLiteral("b-area-1"), AreaAprovacao::marketing);
            QTRY_VERIFY(!panel->session().loading());
            QVERIFY(panel->session().restored());
            QVERIFY(panel->restoreNotice()->isVisibleTo(panel.get()));
            QVERIFY(!panel->session().checklist().checked(QStringLiteral("budget_approved")));
            QVERIFY(!panel->roomChip(QStringLiteral("rooms"), QStringLiteral("THINKING_SPACE"))->isChecked());
            QVERIFY(panel->roomChip(QStringLiteral("rooms"), QStringLiteral("CONFERENCE_ROOM"))->isChecked());
            panel->discardButton()->click();
            // Discarding loads the service's state anew. Both conditions are needed: the load must
            // be over and the session must no longer count as restored.
            QTRY_VERIFY(!panel->session().loading() && !panel->session().restored());
            QVERIFY(panel->session().checklist().checked(QStringLiteral("budget_approved")));
            QVERIFY(panel->roomChip(QStringLiteral("rooms"), QStringLiteral("THINKING_SPACE"))->isChecked());
        }
        // Closed unchanged: no draft is left.
        QVERIFY(!DraftStore::ler(draftId));
    }

    // A screen reader's or a switch's "toggle" on a checklist item or a room chip is
    // a tick like a tap: the panel counts it, and "Save progress" sends it.
    void accessibleToggleIsRecorded_data()
    {
        // The area travels as an int and is cast back in the test. `ticked` is the state wanted
        // after the toggle, so each row needs a control that starts in the opposite state.
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("room");   // empty: `key` is a checklist item
        QTest::addColumn<bool>("ticked");
        QTest::newRow("item ticked") << int(AreaAprovacao::techDesign) << QStringLiteral("owner_assigned") << QString()
                                     << true;
        QTest::newRow("item cleared") << int(AreaAprovacao::marketing) << QStringLiteral("budget_approved") << QString()
                                      << false;
        QTest::newRow("room added") << int(AreaAprovacao::marketing) << QStringLiteral("rooms")
                                    << QStringLiteral("AGILE_SPACE") << true;
        QTest::newRow("room cleared") << int(AreaAprovacao::marketing) << QStringLiteral("rooms")
                                      << QStringLiteral("THINKING_SPACE") << false;
    }
    // Toggles one control through the accessibility interface, then follows the value from the
    // session to the button, to the service and into a freshly opened panel.
    void accessibleToggleIsRecorded()
    {
        QFETCH(int, area);
        QFETCH(QString, key);
        QFETCH(QString, room);
        QFETCH(bool, ticked);
        signIn(kMira);
        // Looks the control up at each call, so the checks after the toggle read the button now in
        // the panel even if it was drawn anew.
        const auto shown = [&](AreaApprovalPanel &p) -> QAbstractButton * {
            return room.isEmpty() ? p.itemRow(key) : p.roomChip(key, room);
        };
        // Reads the session, not the button. For a room the value is one string holding all chosen
        // rooms, so it is split before looking for this one.
        const auto kept = [&](AreaApprovalPanel &p) {
            const ApprovalChecklist &c = p.session().checklist();
            return room.isEmpty() ? c.checked(key) : selectedRooms(c.valor(key)).contains(room);
        };
        int saves = 0;
        auto panel = openPanel(QStringLiteral("b-area-1"), AreaAprovacao(area), &saves);
        QTRY_VERIFY(!panel->session().loading());
        const QString counter = panel->counter()->text();
        // Checks the starting state; if the seeded booking already had the wanted value, the
        // toggle would test the reverse.
        QCOMPARE(kept(*panel), !ticked);
        QAbstractButton *control = shown(*panel);
        QVERIFY(control);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // On a standard Qt button this action calls toggle(), which emits toggled() but not
        // clicked(). A control connected to clicked() alone would show the tick and never record
        // it.
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());

        // What shows is what the panel keeps, and the counter follows an item.
        QTRY_COMPARE(kept(*panel), ticked);
        QCOMPARE(shown(*panel)->isChecked(), ticked);
        QCOMPARE(bool(QAccessible::queryAccessibleInterface(shown(*panel))->state().checked), ticked);
        if (room.isEmpty())
            QVERIFY(panel->counter()->text() != counter);
        panel->saveButton()->click();
        QTRY_COMPARE(saves, 1);

        // The service holds it.
        auto again = openPanel(QStringLiteral("b-area-1"), AreaAprovacao(area));
        QTRY_VERIFY(!again->session().loading());
        // Rules out a local draft as the source, so the values compared next are the service's.
        QVERIFY(!again->session().restored());
        QCOMPARE(kept(*again), ticked);
        QCOMPARE(shown(*again)->isChecked(), ticked);
    }

    void explainerFoldsAndMarks()
    {
        ProcessExplainer open(std::nullopt, true);
        QVERIFY(open.isOpen());
        // There is one mark per area, three in all. With no area given, all of them exist but stay
        // hidden.
        QVERIFY(open.findChildren<QLabel *>(QStringLiteral("explainerYou")).size() == 3);
        for (QLabel *you : open.findChildren<QLabel *>(QStringLiteral("explainerYou")))
            QVERIFY(!you->isVisibleTo(&open));
        open.header()->click();
        QVERIFY(!open.isOpen());
        ProcessExplainer marked(AreaAprovacao::marketing, false);
        int shown = 0;
        // isHidden() asks only about the label's own flag. isVisibleTo() would also count a folded
        // parent, and this explainer starts folded.
        for (QLabel *you : marked.findChildren<QLabel *>(QStringLiteral("explainerYou")))
            shown += you->isHidden() ? 0 : 1;
        QCOMPARE(shown, 1);
        QVERIFY(!marked.body()->isVisibleTo(&marked));
    }
};

// Needs the QApplication this macro creates, as the tests build widgets. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAreaScreens)
#include "tst_area_screens.moc"

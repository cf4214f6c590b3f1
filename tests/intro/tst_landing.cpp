// The product landing page: version badge, download cards and their three failures,
// the header's way in, and the entrances.
#include "app_start.h"
#include "config/api_config.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "screens/intro/landing_screen.h"
#include "services/intro/landing_rules.h"
#include "services/router/navigator.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/tiny_http_server.h"
#include "widgets/common/toast_notification.h"
#include "widgets/intro/platform_card.h"
#include "widgets/intro/scroll_reveal.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QtTest>

namespace {

// Opens LandingScreen against a small local HTTP server and fakes that record what the page asks
// for: places to go, addresses to open, motion settings. init() points the API base address at the
// server before a test opens its page, because the page requests its version on opening and builds
// its download addresses from the same base. Tests press cards or scroll, then compare the
// recorded lists, the toasts and the layout. cleanup() restores the shared settings and waits
// until the detached tasks have ended.
class Recorder : public Navigator
{
public:
    // go(), push() and replace() write to one list, so the tests see where the page leads and in
    // what order, but not by which of the three calls.
    void go(const QString &location) override { visited << location; }
    void push(const QString &location) override { visited << location; }
    void pop() override {}
    void replace(const QString &location) override { visited << location; }
    // With nothing visited the index is -1, for which value() gives an empty string instead of
    // failing.
    QString currentLocation() const override { return visited.value(visited.size() - 1); }
    void refresh() override {}
    QStringList visited;
};

// Searches the whole window and not just the page, so a toast placed outside the page's own
// children is found too.
QStringList toasts(QWidget *page)
{
    QStringList out;
    for (ToastCard *card : page->window()->findChildren<ToastCard *>())
        out << card->message();
    return out;
}

} // namespace

class TestLanding : public QObject
{
    Q_OBJECT

    Recorder nav;
    std::unique_ptr<fakes::TinyHttpServer> server;
    std::shared_ptr<fakes::FakeFileOpener> opener;
    std::shared_ptr<fakes::FakeReducedMotion> motion;
    // Taken once, before init() first overrides the address, and put back after each test.
    QString savedBase;

    // The page keeps working with the address of nav, a member of the test object, which outlives
    // the page. Null means that the window was not shown in time.
    std::unique_ptr<LandingScreen> open(QSize size = {1280, 820})
    {
        auto page = std::make_unique<LandingScreen>(&nav, nullptr);
        page->resize(size);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return nullptr;
        return page;
    }
    // Cards are found by an object name made from their untranslated title, such as
    // "platformCard-Windows".
    static LandingUi::PlatformCard *card(QWidget *page, const char *title)
    {
        return page->findChild<LandingUi::PlatformCard *>(QStringLiteral("platformCard-") + QLatin1String(title));
    }

private Q_SLOTS:
    void initTestCase()
    {
        savedBase = ApiConfig::baseUrl();
    }
    void init()
    {
        // The recorder lives as long as the test object, so visits from the previous test are
        // cleared here.
        nav.visited.clear();
        server = std::make_unique<fakes::TinyHttpServer>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs without
        // its server.
        QVERIFY(server->listen());
        ApiConfig::overrideBaseUrl(server->url(QString()));
        opener = std::make_shared<fakes::FakeFileOpener>();
        FileOpener::setInstance(opener);
        // Kept as a member so that a test can change the setting after it is installed, as
        // screenshots() does.
        motion = std::make_shared<fakes::FakeReducedMotion>();
        ReducedMotion::setInstance(motion);
    }
    void cleanup()
    {
        FileOpener::setInstance(nullptr);
        ReducedMotion::setInstance(nullptr);
        ApiConfig::overrideBaseUrl(savedBase);
        // Goes before the wait below, so the tasks counted there have to finish without a server
        // to answer them.
        server.reset();
        // A task still waiting when the program ends is leaked with all it holds: the
        // closed windows end their panels and loads, and those tasks finish here.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    void versionBadge_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("badge"); // empty: none
        QTest::newRow("version") << 200 << QByteArray(R"({"version":"2.4.1","environment":"staging"})")
                                 << "v2.4.1 • staging";
        QTest::newRow("no environment") << 200 << QByteArray(R"({"version":"2.4.1"})") << "v2.4.1";
        // The same body as the first row: only the status differs, which shows that 201 is not
        // taken for 200.
        QTest::newRow("created") << 201 << QByteArray(R"({"version":"2.4.1","environment":"staging"})") << "";
        QTest::newRow("no content") << 204 << QByteArray() << "";
        QTest::newRow("a list") << 200 << QByteArray(R"([{"version":"2.4.1"}])") << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "";
        // The body would make a good badge, so the status alone has to keep it out.
        QTest::newRow("server error") << 500 << QByteArray(R"({"version":"2.4.1"})") << "";
        QTest::newRow("nothing usable") << 200 << QByteArray(R"({"build":7})") << "";
        // Spaces between members are valid JSON. With some 3000 of them the document is still read
        // to its end, since the environment comes after them.
        QTest::newRow("a small document with room to spare")
            << 200 << QByteArray(R"({"version":"2.4.1",)") + QByteArray(3000, ' ') + QByteArray(R"("environment":"qa"})")
            << "v2.4.1 • qa";
        // A body far over a version document's size is dropped, valid or not.
        QTest::newRow("an endless body")
            << 200 << QByteArray(R"({"version":"2.4.1",)") + QByteArray(2 * 1024 * 1024, ' ') + QByteArray(R"("x":1})")
            << "";
    }
    // The badge shows only for a 200 whose body is a JSON object; any other reply
    // leaves the footer without it and says nothing.
    void versionBadge()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, badge);
        // Registered before the page opens, since opening it sends the request.
        server->setReply(QStringLiteral("/version"), {status, body, "application/json"});
        auto page = open();
        QVERIFY(page);
        // Also guards the spy below: it sees only signals sent after it is made, so the loading
        // must not be over yet.
        QVERIFY(page->loading());
        QSignalSpy loaded(page.get(), &LandingScreen::versionLoaded);
        QVERIFY(loaded.wait(5000));
        QVERIFY(!page->loading());
        // Exactly one request, so a failed reply is not followed by another try.
        QCOMPARE(server->requestedPaths, QStringList{QStringLiteral("/version")});
        if (badge.isEmpty()) {
            QVERIFY(!page->versionBadge());
        } else {
            QVERIFY(page->versionBadge());
            QCOMPARE(page->versionBadge()->text(), badge);
        }
        // Holds for the failing rows as well: a missing version is not reported to the user.
        QVERIFY(toasts(page.get()).isEmpty());
    }

    void noServiceNoBadge()
    {
        // Replaces the address set by init() with a local port on which this test runs no server,
        // so the request fails without a reply.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        auto page = open();
        QVERIFY(page);
        // The refusal may come before a spy could be made: the page's own state says
        // when the request is over.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loading(), 15000);
        QVERIFY(!page->versionBadge());
    }

    void downloads_data()
    {
        // The rows stop at different points: no handler means that opening is not tried, a refusal
        // is an answer of false, and a failure text makes the opener throw, with that text at the
        // end of the toast.
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toast"); // empty: none
        QTest::newRow("opens") << true << true << "" << "";
        QTest::newRow("no handler") << false << true << "" << "Unable to open download link on this device";
        QTest::newRow("refused") << true << false << "" << "Failed to start the download";
        QTest::newRow("throws") << true << true << "broken pipe" << "Error opening download link: broken pipe";
    }
    void downloads()
    {
        QFETCH(bool, canOpen);
        QFETCH(bool, opens);
        QFETCH(QString, failure);
        QFETCH(QString, toast);
        opener->canOpen = canOpen;
        opener->answer = {opens, {}};
        // Set only for the row that throws; the others leave the fake's default in place.
        if (!failure.isEmpty())
            opener->failure = failure;
        auto page = open();
        QVERIFY(page);
        LandingUi::PlatformCard *windows = card(page.get(), "Windows");
        QVERIFY(windows);
        windows->click();
        // A refused address is still recorded, because the opener was asked and only its answer
        // was false. Without a handler, or when it throws, the list stays empty.
        if (canOpen && failure.isEmpty())
            QCOMPARE(opener->openedUrls,
                     QStringList{server->url(QStringLiteral("/uploads/orvela-scheduler-windows-latest.exe"))});
        else
            QVERIFY(opener->openedUrls.isEmpty());
        // Compares the whole list, so a second toast for the same click would fail as well.
        QCOMPARE(toasts(page.get()), toast.isEmpty() ? QStringList{} : QStringList{toast});
        QVERIFY(nav.visited.isEmpty());
    }

    // Every card: the download address of the three installers, the sign-in of the web
    // card, nothing (and no ripple) for the two that are not available.
    void cardsActions()
    {
        auto page = open();
        QVERIFY(page);
        card(page.get(), "Android")->click();
        card(page.get(), "Linux")->click();
        QCOMPARE(opener->openedUrls,
                 (QStringList{server->url(QStringLiteral("/uploads/orvela-scheduler-latest.apk")),
                              server->url(QStringLiteral("/uploads/orvela-scheduler-linux-latest.tar.gz"))}));
        for (const char *title : {"macOS", "iOS"}) {
            LandingUi::PlatformCard *soon = card(page.get(), title);
            QVERIFY(soon && !soon->available());
            // A real mouse press and release, unlike click() above, because the ripple is part of
            // what is checked.
            QTest::mouseClick(soon, Qt::LeftButton);
            QVERIFY(!soon->rippling());
        }
        // Still the two addresses from Android and Linux: the unavailable cards added none.
        QCOMPARE(opener->openedUrls.size(), 2);
        QVERIFY(nav.visited.isEmpty());
        LandingUi::PlatformCard *web = card(page.get(), "Web Application");
        QTest::mouseClick(web, Qt::LeftButton);
        QVERIFY(web->rippling());
        QCOMPARE(nav.visited, QStringList{QStringLiteral("/login")});
    }

    // The header's button leads a signed-in user into the app; the web card still goes
    // to the sign-in, from where the router sends them home.
    void headerButton()
    {
        auto page = open();
        QVERIFY(page);
        QAbstractButton *button = page->header()->button();
        QCOMPARE(button->text(), QStringLiteral("Sign In"));
        button->click();
        // Changes the button's text and its target on the open page; no new page is needed.
        page->header()->setSignedIn(true);
        QCOMPARE(button->text(), QStringLiteral("Open App"));
        button->click();
        card(page.get(), "Web Application")->click();
        QCOMPARE(nav.visited, (QStringList{QStringLiteral("/login"), QStringLiteral("/app"), QStringLiteral("/login")}));
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("headerHeight");
        // The desktop width gives three columns of cards 1.4 times as wide as high; the narrow one
        // gives a single column of flatter cards, 2.5 to 1, under a lower header.
        QTest::newRow("desktop") << 1280 << 3 << 1.4 << 80;
        QTest::newRow("narrow") << 480 << 1 << 2.5 << 64;
    }
    // The subtitle's line spacing is markup the page builds itself: shown, it renders
    // instead of showing its tags.
    void subtitleRendersItsSpacing()
    {
        auto page = open();
        QVERIFY(page);
        auto *subtitle = page->findChild<QLabel *>(QStringLiteral("downloadSubtitle"));
        QVERIFY(subtitle);
        QTRY_VERIFY(subtitle->isVisible());
        // The format has to be set explicitly: a QLabel left at its default guesses from the text
        // whether it holds markup.
        QCOMPARE(subtitle->textFormat(), Qt::RichText);
        // Looks for a fragment only, since text() returns the markup along with the words.
        QVERIFY(subtitle->text().contains(QLatin1String("Seamless synchronization")));
    }

    // The tightened heading keeps Tamil and Malayalam syllables whole: their text gets no
    // letter spacing, Latin text keeps it.
    void headingSpacingFollowsTheScript_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("spacing");
        QTest::newRow("English") << "en" << -1.5;
        QTest::newRow("Portuguese") << "pt" << -1.5;
        QTest::newRow("Tamil") << "ta" << 0.0;
        QTest::newRow("Malayalam") << "ml" << 0.0;
    }
    void headingSpacingFollowsTheScript()
    {
        QFETCH(QString, language);
        QFETCH(double, spacing);
        L10n::setLanguage(language);
        auto page = open();
        // Back to English before the checks, so a failure cannot leave the language to later
        // tests.
        L10n::setLanguage(QStringLiteral("en"));
        QVERIFY(page);
        auto *title = page->findChild<QLabel *>(QStringLiteral("downloadTitle"));
        QVERIFY(title);
        // A font keeps its spacing in 1/64 pixel steps.
        QVERIFY2(qAbs(title->font().letterSpacing() - spacing) < 0.02,
                 qPrintable(QString::number(title->font().letterSpacing())));
    }

    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, ratio);
        QFETCH(int, headerHeight);
        auto page = open({width, 900});
        QVERIFY(page);
        QVERIFY(page->grid());
        QCOMPARE(page->grid()->columns(), columns);
        QCOMPARE(page->header()->height(), headerHeight);
        // The grid stops growing at 1000 px, also in the window of 1280.
        QVERIFY(page->grid()->width() <= 1000);
        for (LandingUi::PlatformCard *c : page->grid()->cards()) {
            // Sizes are whole pixels, so the ratio is not exact: 320 px at 1.4 would need a height
            // of 228.57, and 229 gives 1.397.
            QVERIFY(std::abs(double(c->width()) / c->height() - ratio) < 0.05);
        }
        // Cards sit 16 px apart.
        const auto cards = page->grid()->cards();
        // QRect::right() is the last pixel inside the card, hence the -1. A card at 0 with width
        // 320 ends at 319; the next at 336 gives 336 - 319 - 1 = 16. The single column measures
        // the same gap downwards.
        if (columns == 3)
            QCOMPARE(cards[1]->x() - cards[0]->geometry().right() - 1, 16);
        else
            QCOMPARE(cards[1]->y() - cards[0]->geometry().bottom() - 1, 16);
    }

    // The download grid's entrance starts once it is a fifth in view and never runs
    // again, also after scrolling away and back.
    void revealsOnce()
    {
        // A lower window than usual, so that less than a fifth of the grid is in view before
        // scrolling.
        auto page = open({1280, 700});
        QVERIFY(page);
        QTest::qWait(20);
        const auto reveals = page->reveals();
        QCOMPARE(reveals.size(), 3);
        LandingUi::ScrollReveal *gridReveal = nullptr;
        // Picks the entrance by the widget it wraps, so the order of the three does not matter.
        for (auto *r : reveals)
            if (r->child() == page->grid())
                gridReveal = r;
        QVERIFY(gridReveal);
        QVERIFY(!gridReveal->started());
        QCOMPARE(gridReveal->progress(), 0.0);
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        // Made before the scroll that starts the entrance, so that its finish is counted.
        QSignalSpy ran(gridReveal->controller(), &QVariantAnimation::finished);
        bar->setValue(bar->maximum());
        // Checked without waiting: the start must happen while the scroll bar reports its new
        // value.
        QVERIFY(gridReveal->started());
        QTRY_COMPARE(ran.count(), 1);
        QCOMPARE(gridReveal->progress(), 1.0);
        bar->setValue(0);
        bar->setValue(bar->maximum());
        QTest::qWait(50);
        QCOMPARE(ran.count(), 1);
        // A restarted entrance might not have finished within the 50 ms, leaving the count at 1;
        // its progress would have dropped below 1.0.
        QCOMPARE(gridReveal->progress(), 1.0);
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("ORVELA_SCREENSHOT_DIR is not set");
        // Set before the first page opens, so the entrances find it from the start.
        motion->value = true;
        server->setReply(QStringLiteral("/version"), {200, R"({"version":"2.4.1","environment":"production"})", "application/json"});
        const struct
        {
            const char *name;
            QSize size;
            const char *language;
        } shots[] = {{"wide", {1280, 820}, "en"}, {"narrow", {420, 820}, "en"}, {"wide_ta", {1280, 820}, "ta"}};
        for (const auto &shot : shots) {
            L10n::setLanguage(QString::fromLatin1(shot.language));
            auto page = open(shot.size);
            QVERIFY(page);
            QSignalSpy loaded(page.get(), &LandingScreen::versionLoaded);
            QVERIFY(loaded.wait(5000));
            QScrollBar *bar = page->scrollArea()->verticalScrollBar();
            int i = 0;
            // Walks down in steps 120 px short of the window's height. With a height of 820 and a
            // scroll range of 1000 the shots are at 0, 700 and 1000: the third step, 1400, is cut
            // to the maximum and ends the loop. A page that does not scroll gives one shot.
            for (int at = 0;; at += shot.size.height() - 120) {
                bar->setValue(std::min(at, bar->maximum()));
                // Gives the page time to handle the scroll and repaint before it is grabbed.
                QTest::qWait(30);
                QVERIFY(page->grab().save(folder + QStringLiteral("/landing_%1_%2.png").arg(QLatin1String(shot.name)).arg(i++)));
                if (at >= bar->maximum())
                    break;
            }
        }
        L10n::setLanguage(QStringLiteral("en"));
    }
};

// Makes the application object the widgets need, then runs the slots in order, with init() and
// cleanup() around each test and data row.
QTEST_MAIN(TestLanding)
#include "tst_landing.moc"

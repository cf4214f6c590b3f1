// Pictures of the kiosk and of every wall TV scene at 1920x1080 with the demo data, in
// English and Tamil: each must show more than a blank surface. With
// ORVELA_SCREENSHOT_DIR set they are also saved there for a person to look at.
#include "bookings/review_standin.h"
#include "kiosk/fake_film_player.h"
#include "l10n/l10n.h"
#include "screens/kiosk/kiosk_screen.h"
#include "screens/kiosk/tv_screen.h"
#include "services/api_service.h"
#include "services/kiosk/kiosk_clock.h"
#include "services/token_storage.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "utils/venue_clock.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/kiosk/kiosk_room_card.h"
#include "widgets/kiosk/tv_film_scene.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QtTest>

using testsupport::runTask;

namespace {

// Frame handed to the fake players. The diagonal gradient spreads over many distinct colours, so a
// film scene that really paints it gets past the colour count in check(), while an empty one does
// not get that help.
QImage filmFrame()
{
    QImage img(1280, 720, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1280, 720);
    g.setColorAt(0, QColor(0x1F, 0x29, 0x37));
    g.setColorAt(1, QColor(0xF0, 0x5E, 0x1B));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(120);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("orvela"));
    return img;
}

} // namespace

class TestKioskScreenshots : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the fixture's server as its handler, and also called directly by init() to sign
    // in, so both see the same sessions and bookings.
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    // The factory gives each player a parent that may delete it. QPointer turns null when that
    // happens, which is why tv() tests the last entry before using it.
    QList<QPointer<FakeFilmPlayer>> players;

    // Samples one pixel in 7 both ways: a 1920x1080 picture gives 275 x 155 = 42625 samples, and
    // at least 41 different colours must be among them. A failed QVERIFY leaves only this helper,
    // so the calling test is marked failed but carries on with its next picture.
    void check(QWidget *w, const QString &name)
    {
        const QImage shot = w->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7)
                colours.insert(shot.pixel(x, y));
        QVERIFY2(colours.size() > 40, qPrintable(name + ": the picture is nearly blank"));
        const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(shot.save(dir + u'/' + name + ".png"));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
    }

    void init()
    {
        L10n::setLanguage(QStringLiteral("en"));
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        // The demo data sits around the venue's today; the screens look at 10:40 of it.
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        // The day is read before the clock is replaced, and the lambda keeps its own copy of the
        // result, so the venue's time stands still at 10:40 for the whole test.
        const QDateTime now(VenueClock::today(), QTime(10, 40));
        VenueClock::setClock([now] { return now; });
        ApiService::instance().resetForTesting();
        const QString token = reviewtest::signIn(*service, "kiosk.lobby");
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        players.clear();
        FilmPlayer::setFactory([this](QObject *parent) -> FilmPlayer * {
            auto *p = new FakeFilmPlayer(parent);
            p->picture = filmFrame();
            // Position 3200 of 8000 puts the film 40 percent in, so anything drawn from its
            // progress shows a middle value.
            p->pos = 3200;
            p->len = 8000;
            players << p;
            return p;
        });
        window = std::make_unique<QWidget>();
        window->resize(1920, 1080);
        window->show();
    }

    void cleanup()
    {
        // The screens are children of the window, so they go first, while the server and the
        // factory they may still use exist. The factory is cleared as well because its lambda
        // captures this object.
        window.reset();
        fx.reset();
        VenueClock::setClock({});
        FilmPlayer::setFactory({});
        L10n::setLanguage(QStringLiteral("en"));
    }

    void kiosk_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en") << "en" << QSize(1920, 1080);
        QTest::newRow("ta") << "ta" << QSize(1920, 1080);
        QTest::newRow("en-narrow") << "en" << QSize(600, 960);
    }
    void kiosk()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        L10n::setLanguage(language);
        window->resize(size);
        auto *screen = new KioskScreen(std::nullopt, window.get());
        screen->setGeometry(QRect(QPoint(0, 0), size));
        screen->show();
        QTRY_VERIFY(!screen->isLoading());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        check(screen, "kiosk-overview-" + tag);
        QTest::mouseClick(screen->card(RoomType::CONFERENCE_ROOM), Qt::LeftButton);
        // Clicks the first of these starts that has an enabled tile. All lie after the fixed
        // 10:40; if none is free the picture is taken without a chosen start.
        for (const char *t : {"14:00", "15:00", "16:30", "18:00"})
            if (auto *tile = screen->slotTile(QString::fromLatin1(t)); tile && tile->isEnabled()) {
                tile->click();
                break;
            }
        screen->durationChip(60)->click();
        screen->nameField()->setText(QStringLiteral("Lena Ford"));
        check(screen, "kiosk-room-" + tag);
    }

    void tv_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ta") << "ta";
    }
    void tv()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        auto *tv = new TvScreen(window.get());
        tv->setGeometry(0, 0, 1920, 1080);
        tv->show();
        QTRY_VERIFY(!tv->isLoading());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        for (Tv::Scene currentScene : {Tv::Scene::semana, Tv::Scene::hoje, Tv::Scene::filme, Tv::Scene::proximos, Tv::Scene::salas}) {
            // Steps forward until the wanted scene comes up, at most six times, so a scene that is
            // not in the rotation cannot loop forever.
            for (int i = 0; i < 6 && tv->currentScene() != currentScene; ++i)
                tv->nextSceneAfter();
            if (tv->currentScene() != currentScene)
                continue; // the demo data has nothing for this scene today (a weekend)
            if (currentScene == Tv::Scene::filme) {
                QTRY_VERIFY(!players.isEmpty() && players.constLast());
                players.constLast()->initialise();
                players.constLast()->play();
            }
            // Lets queued layout and paint events run before the picture is taken.
            QCoreApplication::processEvents();
            check(tv, "tv-" + Tv::sceneName(currentScene) + u'-' + tag);
            if (currentScene == Tv::Scene::filme && tag == u"en") {
                // The film that cannot be played leaves the venue label in its place.
                auto *scene = new TvFilmScene(static_cast<TvFilmScene *>(tv->body())->flowData(), tv);
                scene->setGeometry(tv->body()->geometry());
                scene->show();
                players.constLast()->fail();
                check(tv, "tv-filme-failed-en");
                // The extra scene is a child of the TV screen lying over its body. Left alive, it
                // would cover the scenes that the loop still has to photograph.
                delete scene;
            }
        }
    }
};

QTEST_MAIN(TestKioskScreenshots)
#include "tst_kiosk_screenshots.moc"

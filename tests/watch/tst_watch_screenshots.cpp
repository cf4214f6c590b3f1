// Pictures of each watch face at the watch's own size, signed in as an account with
// bookings, sign-offs and alerts, in English and Tamil. Skipped unless
// ORVELA_SCREENSHOT_DIR names a folder.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "screens/watch/watch_app.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/watch/hora.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "utils/venue_clock.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using testsupport::runTask;

class TestWatchScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void faces_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ta") << QStringLiteral("ta");
    }

    void faces()
    {
        QFETCH(QString, language);
        const QString folder = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("ORVELA_SCREENSHOT_DIR is not set");
        QDir().mkpath(folder);
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(language);
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        // 10:10 of the venue's today, on the watch's clock and on the stand-in's, which
        // lays its demo day out around it: the faces show the seed's day in any zone.
        const QDateTime now(VenueClock::today(), QTime(10, 10));
        auto service = std::make_shared<standin::StandinService>(standin::StandinService::demoSeed(), [now] { return now; });
        fx.server().setHandler(service);
        ApiService::instance().resetForTesting();
        auto motion = std::make_shared<fakes::FakeReducedMotion>();
        motion->value = true;
        ReducedMotion::setInstance(motion);
        Hora::setFormat24H(true);
        const QString token = reviewtest::signIn(*service, QStringLiteral("mira.multi"));
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));

        WatchApp::Ambient ambient;
        ambient.agora = [now] { return now; };
        ambient.tickMs = 600000;
        ambient.intro = false;
        WatchApp app(ambient);
        app.resize(328, 328);
        app.show();
        QSignalSpy loads(&app, &WatchApp::finishedLoading);
        QVERIFY(QTest::qWaitFor([&] { return loads.size() >= 5; }, 10000));
        for (int page = 0; page < WatchApp::kFaces; ++page) {
            app.goToPage(page, false);
            QTest::qWait(50);
            const QString name = QStringLiteral("%1/watch-face-%2-%3.png").arg(folder).arg(page).arg(language);
            QVERIFY(app.grab().save(name));
        }
        ReducedMotion::setInstance(nullptr);
        Hora::setFormat24H(std::nullopt);
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }
};

QTEST_MAIN(TestWatchScreenshots)
#include "tst_watch_screenshots.moc"

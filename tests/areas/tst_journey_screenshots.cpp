// Renders the area journey card into PNGs next to the test binary (wide and narrow,
// dark and light, English and Tamil) for a look by eye; checks that every glyph it
// draws exists in the icon font.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/router_animations.h"
#include "support/test_support.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/areas/area_journey.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QJsonArray>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::runTask;

class TestJourneyScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    // Both the server's handler and the place where the session is created, so the token it hands
    // out is one it will recognise when the cards send it back.
    std::shared_ptr<standin::StandinService> service;

    // The provider is switched by toggling, so the current state is checked first. The theme is
    // applied even when nothing changed, because the first row may already match while the
    // application has not been styled yet.
    void setDark(bool dark)
    {
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().applyTo(*qApp);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first so that whatever asks for a standard path later gets Qt's test locations and
        // not the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        RouterAnimations::setEnabled(false);
        AppTheme::installFonts();
        // The scheduler drops the callback it is given, so no delayed toast action fires while a
        // picture is being taken.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        // The client is reset before the session cookie is set, so the cookie belongs to the state
        // the tests will use.
        ApiService::instance().resetForTesting();
        const QString token = reviewtest::signIn(*service, "ana.admin");
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    void cleanupTestCase()
    {
        L10n::setLanguage(QStringLiteral("en"));
        fx.reset();
    }

    void glyphsExist()
    {
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        // Kept by hand: an icon newly used by the card or its rules has to be added here to be
        // checked.
        for (const char *n : {"route", "verified", "check", "priority_high", "radio_button_unchecked",
                              "chat_bubble_outline", "insights", "celebration", "dashboard_customize"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            // A name the font cannot turn into a symbol would be drawn as letters. At size 24 one
            // symbol stays under 40, while a word such as "priority_high" would be far wider.
            QVERIFY2(!g.isEmpty() && fm.horizontalAdvance(g) < 40, n);
        }
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        // Four of the eight combinations are enough to meet every pair once: each language in both
        // themes and at both widths, and each theme at both widths.
        QTest::newRow("en-dark-wide") << "en" << true << 640;
        QTest::newRow("en-light-narrow") << "en" << false << 360;
        QTest::newRow("ta-dark-narrow") << "ta" << true << 360;
        QTest::newRow("ta-light-wide") << "ta" << false << 640;
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        // Language and theme are set before the cards are built, so they are already in place when
        // the texts and colours are chosen.
        L10n::setLanguage(language);
        setDark(dark);
        // One row of each kind: signed, sent back, pending with people, nobody, unknown.
        const QJsonObject mixed{
            {"prontas", 1},
            {"porArea",
             QJsonArray{
                 QJsonObject{{"area", "BUSINESS"}, {"status", "READY"}, {"confirmadoPor", "Marco Manager"},
                             {"pessoas", QJsonArray{QJsonObject{{"name", "Marco Manager"}, {"email", "m@x.io"}}}}},
                 QJsonObject{{"area", "MARKETING"}, {"status", "CHANGES_REQUESTED"},
                             {"pessoas", QJsonArray{QJsonObject{{"name", "Ana Admin"}, {"email", "a@x.io"}},
                                                    QJsonObject{{"name", "Mira Multi"}, {"email", "mi@x.io"}}}},
                             {"progresso", QJsonObject{{"assinaram", QJsonArray{}},
                                                       {"faltam", QJsonArray{QJsonObject{{"name", "Ana Admin"}},
                                                                             QJsonObject{{"name", "Mira Multi"}}}},
                                                       {"total", 2}}}},
                 QJsonObject{{"area", "TECH_DESIGN"}, {"status", "PENDING"}, {"pessoas", QJsonArray{}}},
                 QJsonObject{{"area", "LEGAL"}, {"rotulo", "Legal"}},
             }}};
        // A scripted reply is set for the next request only, so every row scripts both again. The
        // other two ids are left to the service. This reply has no total, so its counter falls
        // back to the four rows.
        fx->server().scriptNextReply("GET", "/api/areas/b-mixed/journey", standin::HttpResponse::json(200, mixed));
        fx->server().scriptNextReply("GET", "/api/areas/b-error/journey",
                                     standin::HttpResponse::json(403, QJsonObject{{"error", "Forbidden"}}));

        QWidget frame;
        frame.setObjectName(QStringLiteral("shotFrame"));
        // The selector names the frame, which keeps the background from spreading to the cards
        // inside it.
        frame.setStyleSheet(QStringLiteral("#shotFrame { background: %1; }").arg(dark ? "#0A0A0B" : "#FFFFFF"));
        auto *col = new QVBoxLayout(&frame);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(16);
        auto *mine = new AreaJourney("b-mixed", true, &frame);
        auto *all = new AreaJourney("b-approved", false, &frame);
        auto *failed = new AreaJourney("b-error", false, &frame);
        auto *loading = new AreaJourney("b-area-1", false, &frame);
        col->addWidget(mine);
        col->addWidget(all);
        col->addWidget(failed);
        col->addWidget(loading);
        col->addStretch(1);
        frame.resize(width, 1400);
        frame.show();
        // Waits for the fourth card too, although it is about to be hidden, so that no earlier
        // request is still running when the new one starts.
        QTRY_VERIFY(!mine->isLoading() && !all->isLoading() && !failed->isLoading() && !loading->isLoading());
        // The last one is drawn in its loading state.
        loading->hide();
        auto *spinning = new AreaJourney("b-area-1", false, &frame);
        // Index 3 is right after the failed card. The hidden card moves to 4 and takes up no room
        // in the layout.
        col->insertWidget(3, spinning);
        spinning->show();
        // As tall as its content needs at this width, as a scrolling page would make it.
        frame.resize(width, frame.heightForWidth(width));
        // The row's tag names the picture, for example journey-ta-dark-narrow.png, so tags must be
        // unique and valid in a file name.
        QVERIFY(testsupport::saveScreenshot(&frame, QStringLiteral("journey-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        // The frame and its cards are destroyed on return, so the last request is allowed to
        // finish first.
        QTRY_VERIFY(!spinning->isLoading());
    }
};

QTEST_MAIN(TestJourneyScreenshots)
#include "tst_journey_screenshots.moc"

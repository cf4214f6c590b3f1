#include "app_start.h"
#include "config/app_config.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "screens/root_view.h"
#include "screens/sign_in/login_screen.h"
#include "services/api_service.h"
#include "services/notifications/unified_notification_service.h"
#include "services/sign_in/biometric_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/placeholder_page.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"
#include "widgets/shell/app_layout.h"
#include "widgets/shell/command_palette.h"
#include "widgets/shell/update_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QtTest>

using testsupport::runTask;

namespace {

// Sign-in of the demo accounts used here.
QString passwordOf(standin::StandinService &service, const QString &login)
{
    for (const auto &a : service.demoAccounts())
        if (a.login == login)
            return a.password;
    return {};
}

} // namespace

// The app as a new user meets it: the root view inside a host window, as the program
// places it, against the stand-in.
class TestFirstRun : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::shared_ptr<FakeCredentialStore> store;
    std::unique_ptr<QWidget> window;
    RootView *view = nullptr;

    RootNavigator *nav() const { return view->navigator(); }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The host window with the root view in it, shown and active, on the intro.
    void openApp()
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("hostWindow"));
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new RootView(false, nullptr, nullptr, window.get());
        layout->addWidget(view);
        window->resize(1280, 820);
        window->show();
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY(nav());
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/intro"));
    }

    // Signs in through the sign-in screen, as a user does.
    void signInOnScreen(const QString &login)
    {
        nav()->go(QStringLiteral("/login"));
        settle();
        auto *screen = window->findChild<LoginScreen *>();
        QVERIFY(screen);
        screen->findChild<QLineEdit *>(QStringLiteral("usernameInput"))->setText(login);
        screen->findChild<QLineEdit *>(QStringLiteral("passwordInput"))->setText(passwordOf(*service, login));
        screen->submit();
        QTRY_VERIFY(view->auth()->isSignedIn());
        settle();
    }

    QStringList toasts() const
    {
        QStringList out;
        for (auto *card : window->findChildren<ToastCard *>())
            out << card->message();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        store = std::make_shared<FakeCredentialStore>();
        TokenStorage::instance().setStore(store);
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        BiometricService::instance().setSwitchReader({});
    }
    void cleanup()
    {
        window.reset();
        view = nullptr;
        ApiService::sessionExpiredHandler = nullptr;
        fx.reset();
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    }

    void landsOnTheRoleHomeWithItsMenuEntry_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("home");
        QTest::newRow("support") << "sofia.support" << "/app/support";
        QTest::newRow("user") << "ueli.user" << "/app/book";
        QTest::newRow("admin") << "ana.admin" << "/app/dashboard";
    }
    void landsOnTheRoleHomeWithItsMenuEntry()
    {
        QFETCH(QString, login);
        QFETCH(QString, home);
        openApp();
        signInOnScreen(login);
        QTRY_COMPARE(nav()->currentLocation(), home);
        auto *layout = window->findChild<AppLayout *>();
        QVERIFY(layout);
        QStringList active;
        for (auto *b : layout->sidebar()->findChildren<QAbstractButton *>(QStringLiteral("sideMenuItem")))
            if (b->property("active").toBool())
                active << b->property("path").toString();
        QCOMPARE(active, QStringList{home});
    }

    // While the app starts, the shell comes up without the notification hub (the desktop's
    // notification service, the realtime channel's callbacks); the hub starts once the
    // first frame is drawn.
    void theHubWaitsForTheFirstFrame()
    {
        openApp();
        // The intro's own first frame is through before this start is held.
        settle();
        UnifiedNotificationService::instance().resetForTesting();
        // The usual safety wait (3 s) can pass before a sign-in on a slow machine (the
        // sanitizer build) and would open the gate on its own.
        AppStart::holdUntilFirstFrame(120000);
        const auto release = qScopeGuard([] { AppStart::firstFrameDrawn(); });
        signInOnScreen(QStringLiteral("ueli.user"));
        QTRY_VERIFY(window->findChild<AppLayout *>());
        settle();
        QVERIFY(!UnifiedNotificationService::instance().isInitialized());
        AppStart::firstFrameDrawn();
        QTRY_VERIFY(UnifiedNotificationService::instance().isInitialized());
    }

    // The shortcuts listen on the window: they work with nothing focused, after a click
    // on a control that takes no focus, and after the focused control went away.
    void shortcutsWorkWhateverHasFocus_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("right after sign-in") << "nothing";
        QTest::newRow("after a side-bar entry") << "side bar";
        QTest::newRow("after a click in the page") << "page";
    }
    void shortcutsWorkWhateverHasFocus()
    {
        QFETCH(QString, before);
        openApp();
        signInOnScreen(QStringLiteral("ana.admin"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/dashboard"));
        if (before == QLatin1String("side bar")) {
            auto *layout = window->findChild<AppLayout *>();
            QAbstractButton *agenda = nullptr;
            for (auto *b : layout->sidebar()->findChildren<QAbstractButton *>(QStringLiteral("sideMenuItem")))
                if (b->property("path").toString() == QLatin1String("/app/agenda"))
                    agenda = b;
            QVERIFY(agenda);
            QTest::mouseClick(agenda, Qt::LeftButton);
            QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/agenda"));
            settle();
        } else if (before == QLatin1String("page")) {
            QWidget *page = nav()->currentPage();
            QVERIFY(page);
            QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
            settle();
        }
        // Wherever the key lands: the focus widget, or the window when nothing has it.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
        settle();
        QVERIFY(nav()->overlayHost()->findChild<CommandPalette *>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!nav()->overlayHost()->findChild<CommandPalette *>());

        target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_J, Qt::ControlModifier);
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/support"));
    }

    // "My watch" fills the window: Escape or its button go back, to the page below when
    // it was pushed over one, to the role's home otherwise; the palette works there.
    void watchPageHasAWayBack_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("backAt");
        QTest::newRow("from the profile, Escape") << true << true << "/app/support";
        QTest::newRow("from the profile, button") << true << false << "/app/support";
        QTest::newRow("from the palette, Escape") << false << true << "/app/book";
    }
    void watchPageHasAWayBack()
    {
        QFETCH(bool, pushed);
        QFETCH(bool, byEscape);
        QFETCH(QString, backAt);
        openApp();
        signInOnScreen(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/support"));
        settle();
        if (pushed)
            nav()->push(QStringLiteral("/watch"));
        else
            nav()->go(QStringLiteral("/watch"));
        settle();
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/watch"));

        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
        settle();
        auto *palette = nav()->overlayHost()->findChild<CommandPalette *>();
        QVERIFY(palette);
        QTest::keyClick(palette->inputField(), Qt::Key_Escape);
        QTRY_VERIFY(!nav()->overlayHost()->findChild<CommandPalette *>());

        if (byEscape) {
            // On a first visit the watch plays its intro, which takes one Escape as "skip";
            // the next one leaves the page.
            for (int i = 0; i < 2 && nav()->currentLocation() == QStringLiteral("/watch"); ++i) {
                target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
                QTest::keyClick(target, Qt::Key_Escape);
                settle();
            }
        } else {
            auto *back = nav()->currentPage()->findChild<QPushButton *>(QStringLiteral("wayBackButton"));
            QVERIFY(back);
            QTest::mouseClick(back, Qt::LeftButton);
        }
        QTRY_COMPARE(nav()->currentLocation(), backAt);
    }

    // The kiosk account is held on the wall TV and the kiosk, which stand unattended in
    // public: nothing on them signs the device out for the next passer-by.
    void kioskPagesOfferNoSignOut_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("wall TV") << "/tv";
        QTest::newRow("kiosk") << "/kiosk/briefing_room";
    }
    void kioskPagesOfferNoSignOut()
    {
        QFETCH(QString, page);
        openApp();
        signInOnScreen(QStringLiteral("kiosk.lobby"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/tv"));
        nav()->go(page);
        settle();
        QCOMPARE(nav()->currentLocation(), page);
        QVERIFY(!nav()->currentPage()->findChild<QPushButton *>(QStringLiteral("signOutButton")));
        for (QAbstractButton *b : nav()->currentPage()->findChildren<QAbstractButton *>())
            QVERIFY2(b->text() != L10n::tr(QStringLiteral("Sign out")), qPrintable(b->objectName()));
        QVERIFY(view->auth()->isSignedIn());
    }

    // A keyring that refuses the session (a dismissed or locked keyring) does not undo a
    // sign-in the service accepted: the session works for this run, the user is told in
    // their language, and the store holds none of it.
    void refusedKeyringKeepsTheSessionForThisRun_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("refused")
            << "Cannot create an item in a locked collection" << "en"
            << "You are signed in until you close the app: the system keyring is not available, "
               "so you will need to sign in again next time.";
        QTest::newRow("missing, in portuguese")
            << "keyring unavailable: no default collection" << "pt"
            << "Você está conectado até fechar o aplicativo: o chaveiro do sistema não está "
               "disponível, então será preciso entrar de novo na próxima vez.";
    }
    void refusedKeyringKeepsTheSessionForThisRun()
    {
        QFETCH(QString, failure);
        QFETCH(QString, language);
        QFETCH(QString, told);
        openApp();
        // From the sign-in on: the start-up read found nothing, as on a first run.
        store->failAlways(failure);
        L10n::setLanguage(language);
        signInOnScreen(QStringLiteral("ana.admin"));
        L10n::setLanguage(QStringLiteral("en"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/dashboard"));
        QVERIFY(TokenStorage::instance().usingMemory());
        QTRY_COMPARE(toasts(), QStringList{told});
        QVERIFY(store->entries().isEmpty());
        // The session held in memory carries the requests of this run.
        const QJsonObject me = runTask(ApiService::instance().get(QStringLiteral("/api/auth/me")));
        QCOMPARE(me.value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
                 QStringLiteral("ana.admin"));
    }

    // The warning that the session is not remembered stays for a while: it stands below
    // the top bar, whose bell, theme and language switches and profile button still take
    // the press, on a small and a large window.
    void notRememberedToastLeavesTheTopBarUsable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("900x700") << QSize(900, 700);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void notRememberedToastLeavesTheTopBarUsable()
    {
        QFETCH(QSize, size);
        openApp();
        window->resize(size);
        store->failAlways(QStringLiteral("Cannot create an item in a locked collection"));
        signInOnScreen(QStringLiteral("ueli.user"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/book"));
        QTRY_COMPARE(window->findChildren<ToastCard *>().size(), 1);
        ToastCard *card = window->findChildren<ToastCard *>().first();
        QTRY_COMPARE(card->progress(), 1.0);
        settle();
        auto *header = window->findChild<QWidget *>(QStringLiteral("shellHeader"));
        QVERIFY(header && header->isVisible());
        const int headerBottom = header->mapTo(window.get(), QPoint(0, header->height())).y();
        const QRect cardInWindow(card->parentWidget()->mapTo(window.get(), card->cardRect().topLeft()),
                                 card->cardRect().size());
        QVERIFY2(cardInWindow.top() >= headerBottom, qPrintable(QString::number(cardInWindow.top())));
        int controls = 0;
        for (QAbstractButton *control : header->findChildren<QAbstractButton *>()) {
            if (!control->isVisible())
                continue;
            ++controls;
            QWidget *hit = window->childAt(control->mapTo(window.get(), control->rect().center()));
            QVERIFY2(hit == control || control->isAncestorOf(hit),
                     qPrintable(control->objectName() + QStringLiteral(" under ")
                                + (hit ? hit->objectName() : QStringLiteral("nothing"))));
        }
        QVERIFY(controls >= 3);
        // The card itself still takes the press of its own close control.
        QCOMPARE(window->childAt(card->mapTo(window.get(), card->closeButtonRect().center())), card);
    }

    void theConfigFileIsWhereTheReadmeSays()
    {
        const QString name = QCoreApplication::applicationName();
        const QString organisation = QCoreApplication::organizationName();
        qunsetenv("ORVELA_CONFIG_FILE");
        AppConfig::applyApplicationIdentity();
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString path = AppConfig::configFilePath();
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setOrganizationName(organisation);
        QCOMPARE(path, configHome + QStringLiteral("/Orvela/OrvelaScheduler/orvela.ini"));
        QVERIFY2(data.endsWith(QLatin1String("/Orvela/OrvelaScheduler")), qPrintable(data));
    }

    // Placeholder pages read in both themes, inside the shell, and their title size
    // comes from whichever unit the font has, with no "Point size <= 0" warning.
    void placeholderTitleReadsInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void placeholderTitleReadsInBothThemes()
    {
        QFETCH(bool, dark);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size")));
        const QFont before = QApplication::font();
        QFont pixelFont = before;
        pixelFont.setPixelSize(14);
        QApplication::setFont(pixelFont);
        openApp();
        signInOnScreen(QStringLiteral("ueli.user"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/book"));
        // An address nothing lives at shows the placeholder page that says so.
        nav()->go(QStringLiteral("/app/nothing-here"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/nothing-here"));
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        settle();
        auto *page = qobject_cast<PlaceholderPage *>(nav()->currentPage());
        QApplication::setFont(before);
        QVERIFY(page);
        QCOMPARE(page->titleLabel()->font().pixelSize(), 22);

        // The title's strokes stand out from the ground the user sees. Measured again until
        // the page's entrance fade has ended: a grab in the middle of it is washed out.
        const auto strongStrokes = [page] {
            const QImage image = page->grab().toImage();
            const QColor ground = image.pixelColor(5, 5);
            const QRect title = page->titleLabel()->geometry();
            int strong = 0;
            for (int y = title.top(); y <= title.bottom(); ++y)
                for (int x = title.left(); x <= title.right(); ++x)
                    strong += std::abs(image.pixelColor(x, y).lightness() - ground.lightness()) > 150;
            return strong;
        };
        const auto backToDark = qScopeGuard([] {
            if (!ThemeProvider::instance().isDark())
                ThemeProvider::instance().toggleTheme();
        });
        QTRY_VERIFY2(strongStrokes() > 20, qPrintable(QString::number(strongStrokes())));
    }

    // The brand fonts draw every language of the menu, Tamil and Malayalam included,
    // without Qt complaining about the faces it tried on the way.
    void brandFontsDrawEveryScriptQuietly()
    {
        AppTheme::installFonts();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("OpenType support missing")));
        // Sizes no other test uses, so no font cached earlier hides a warning.
        for (const char *family : {kBodyFontFamily, kDisplayFontFamily}) {
            for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
                QFont font(QString::fromLatin1(family));
                font.setPixelSize(weight == QFont::Normal ? 17 : 23);
                font.setWeight(weight);
                QLabel label(QStringLiteral("English Português Français தமிழ் മലയാളം"));
                label.setFont(font);
                label.adjustSize();
                const QImage image = label.grab().toImage();
                QVERIFY(!image.isNull());
            }
        }
    }

    // Titles made larger than the body keep a size when the app's font is pixel-sized
    // (as the theme makes it), and ask Qt for no point size of zero.
    void titlesScaleFromPixelSizedFonts_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("message dialog") << "message";
        QTest::newRow("update dialog") << "update";
    }
    void titlesScaleFromPixelSizedFonts()
    {
        QFETCH(QString, view);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size")));
        const QFont before = QApplication::font();
        QFont pixelFont = before;
        pixelFont.setPixelSize(16);
        QApplication::setFont(pixelFont);
        QWidget host;
        host.resize(800, 600);
        host.show();
        QLabel *title = nullptr;
        if (view == QLatin1String("message")) {
            auto *dialog = new MessageOverlay(&host, QStringLiteral("Title"), QStringLiteral("Body"));
            title = dialog->findChild<QLabel *>(QStringLiteral("overlayTitle"));
        } else {
            auto *dialog = new OptionalUpdateDialog(&host, QStringLiteral("1.0.0"), QStringLiteral("1.1.0"),
                                                    QString(), false);
            title = dialog->findChild<QLabel *>(QStringLiteral("updateTitle"));
        }
        QApplication::setFont(before);
        QVERIFY(title);
        QCOMPARE(title->font().pixelSize(), 20);
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_first_run.moc"

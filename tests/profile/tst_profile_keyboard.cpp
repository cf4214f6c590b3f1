// The profile, the theme and the language by keys alone, in the whole signed-in window
// against the stand-in: the profile opens from the header and keeps the keyboard, a
// section opens, the name is changed and saved (sent to the service, the keyboard still
// in the panel), and Escape gives the keyboard back to the profile button; the theme
// switch and the language menu work from the keyboard and the focus stays on them while
// the shell redraws itself.
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/language_selector.h"
#include "widgets/profile/profile_drawer.h"

#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

using testsupport::focusIsOn;

class TestProfileKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }
    void init()
    {
        if (ThemeProvider::instance().isDark())
            ThemeProvider::instance().toggleTheme();
        // The shell follows the language holder the menu changes.
        testsupport::ProgramStart start;
        start.localeProvider = &LocaleProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("ueli.user"));
    }
    void cleanup()
    {
        stopProgram();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        if (ThemeProvider::instance().isDark())
            ThemeProvider::instance().toggleTheme();
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    void changesTheNameByKeys()
    {
        QWidget *opener = reach(QStringLiteral("profileButton"));
        QVERIFY(opener);
        QVERIFY(KeyboardAccess::focusRingShown(opener));
        press(Qt::Key_Return);
        QTRY_VERIFY(shown<ProfileDrawer>());
        AdaptivePanel *panel = nullptr;
        QTRY_VERIFY((panel = testsupport::topPanel(nav())));
        QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        tabStaysIn(panel, 40);

        QWidget *account = reach(QStringLiteral("profileAccountHeader"), panel);
        QVERIFY(account);
        QVERIFY(KeyboardAccess::focusRingShown(account));
        shot(QStringLiteral("profile-section"));
        // On a large window the section starts open: Space folds it, Enter opens it.
        QWidget *body = panel->findChild<QWidget *>(QStringLiteral("profileAccountBody"));
        QVERIFY(body->isVisible());
        press(Qt::Key_Space);
        QTRY_VERIFY(!body->isVisible());
        QCOMPARE(QApplication::focusWidget(), account);
        press(Qt::Key_Return);
        QTRY_VERIFY(body->isVisible());
        auto *name = qobject_cast<QLineEdit *>(reach(QStringLiteral("profileNameFieldEdit"), panel));
        QVERIFY(name);
        press(Qt::Key_A, Qt::ControlModifier);
        testsupport::type(QStringLiteral("Ueli Keys"));
        QVERIFY(reach(QStringLiteral("profileSaveName"), panel));
        press(Qt::Key_Return);
        QTRY_COMPARE(sent("PATCH", QStringLiteral("/api/auth/me/profile")).size(), 1);
        QCOMPARE(QJsonDocument::fromJson(sent("PATCH", QStringLiteral("/api/auth/me/profile")).first().body)
                     .object()["name"].toString(),
                 QStringLiteral("Ueli Keys"));
        settle();
        // The section folds after the save: the keyboard stays in the panel.
        QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        press(Qt::Key_Tab);
        QVERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));

        press(Qt::Key_Escape);
        QTRY_VERIFY(!shown<ProfileDrawer>());
        QTRY_VERIFY2(focusIsOn(QStringLiteral("profileButton")), qPrintable(focusDescription()));
    }

    void switchesTheThemeByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    // The shell is drawn again in the new theme: the keyboard stays on the switch.
    void switchesTheThemeByKeys()
    {
        QFETCH(int, key);
        QVERIFY(reach(QStringLiteral("themeToggle")));
        press(key);
        QTRY_VERIFY(ThemeProvider::instance().isDark());
        QTRY_VERIFY2(focusIsOn(QStringLiteral("themeToggle")), qPrintable(focusDescription()));
        QTRY_VERIFY(KeyboardAccess::focusRingShown(QApplication::focusWidget()));
        press(key);
        QTRY_VERIFY(!ThemeProvider::instance().isDark());
        QTRY_VERIFY2(focusIsOn(QStringLiteral("themeToggle")), qPrintable(focusDescription()));
    }

    void switchesTheLanguageByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    // The menu opens on the language in force; the arrows move to another, which Enter
    // chooses; the keyboard is back on the selector, now in the new language.
    void switchesTheLanguageByKeys()
    {
        QFETCH(int, key);
        auto *selector = qobject_cast<LanguageSelector *>(reach(QStringLiteral("languageSelector")));
        QVERIFY(selector);
        QVERIFY(KeyboardAccess::focusRingShown(selector));
        press(key);
        QTRY_VERIFY(selector->isMenuOpen());
        auto *menu = selector->findChild<QMenu *>(QStringLiteral("languageMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->data().toString(), QStringLiteral("en"));
        int steps = 0;
        while (menu->activeAction()->data().toString() != u"pt" && steps++ < 8)
            QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->data().toString(), QStringLiteral("pt"));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(LocaleProvider::instance().languageCode(), QStringLiteral("pt"));
        QTRY_VERIFY(!selector->isMenuOpen() || !window->findChild<LanguageSelector *>());
        settle();
        QTRY_VERIFY2(focusIsOn(QStringLiteral("languageSelector")), qPrintable(focusDescription()));
        // The menu's way out: Escape closes it with the keyboard on the selector.
        auto *now = qobject_cast<LanguageSelector *>(QApplication::focusWidget());
        QVERIFY(now);
        press(key);
        QTRY_VERIFY(now->isMenuOpen());
        QTest::keyClick(now->findChild<QMenu *>(QStringLiteral("languageMenu")), Qt::Key_Escape);
        QTRY_VERIFY(!now->isMenuOpen());
        QTRY_COMPARE(QApplication::focusWidget(), now);
        QCOMPARE(LocaleProvider::instance().languageCode(), QStringLiteral("pt"));
    }
};

QTEST_MAIN(TestProfileKeyboard)
#include "tst_profile_keyboard.moc"

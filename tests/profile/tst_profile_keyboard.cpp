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
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

using testsupport::focusIsOn;

class TestProfileKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    // How wide the drawing of a control is: the columns that hold anything but its
    // background, as a glyph cut by the control's edges would show fewer.
    static int inkWidth(QWidget *control)
    {
        const QImage image = control->grab().toImage();
        const QColor ground = image.pixelColor(1, image.height() / 2);
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                        + std::abs(c.blue() - ground.blue()) > 90) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        return right - left + 1;
    }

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

    void savedFormGivesTheKeyboardToItsSection_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("body");
        QTest::newRow("name") << QStringLiteral("profileAccountHeader") << QStringList{QStringLiteral("Ueli Saved")}
                              << QStringLiteral("profileSaveName") << QStringLiteral("profileAccountBody");
        QTest::newRow("password") << QStringLiteral("profileSecurityHeader")
                                  << QStringList{QStringLiteral("User#2025xy"), QStringLiteral("Fresh#2025xy"),
                                                 QStringLiteral("Fresh#2025xy")}
                                  << QStringLiteral("profileChangePassword") << QStringLiteral("profileSecurityBody");
    }

    // A form saved from the keyboard folds its section away with the button the keyboard
    // was on: the keyboard lands on the section's header, ring shown, and Tab goes on from
    // there, not from the top of the panel.
    void savedFormGivesTheKeyboardToItsSection()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, typed);
        QFETCH(QString, button);
        QFETCH(QString, body);
        QVERIFY(reach(QStringLiteral("profileButton")));
        press(Qt::Key_Return);
        AdaptivePanel *panel = nullptr;
        QTRY_VERIFY((panel = testsupport::topPanel(nav())));
        QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        QWidget *sectionHeader = reach(header, panel);
        QVERIFY(sectionHeader);
        QWidget *sectionBody = panel->findChild<QWidget *>(body);
        QVERIFY(sectionBody);
        if (!sectionBody->isVisible())
            press(Qt::Key_Return);
        QTRY_VERIFY(sectionBody->isVisible());
        // Into the first field of the form, then field by field.
        press(Qt::Key_Tab);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (i > 0) {
                press(Qt::Key_Tab); // the eye behind the field
                press(Qt::Key_Tab);
            }
            press(Qt::Key_A, Qt::ControlModifier);
            testsupport::type(typed[i]);
        }
        QVERIFY(reach(button, panel));
        press(Qt::Key_Return);
        QTRY_VERIFY(!sectionBody->isVisible());
        settle();
        QTRY_VERIFY2(QApplication::focusWidget() == sectionHeader, qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(sectionHeader));
        press(Qt::Key_Tab);
        QVERIFY2(!focusIsOn(QStringLiteral("profileClose")) && testsupport::focusWithin(panel),
                 qPrintable(focusDescription()));
    }

    // On a small window the keyboard brings each password field into view whole, its
    // border and its eye too, not only the line typed into.
    void aFieldReachedByKeysShowsWhole()
    {
        window->resize(900, 700);
        settle();
        QVERIFY(reach(QStringLiteral("profileButton")));
        press(Qt::Key_Return);
        AdaptivePanel *panel = nullptr;
        QTRY_VERIFY((panel = testsupport::topPanel(nav())));
        QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        QVERIFY(reach(QStringLiteral("profileSecurityHeader"), panel));
        QWidget *body = panel->findChild<QWidget *>(QStringLiteral("profileSecurityBody"));
        QVERIFY(body);
        if (!body->isVisible())
            press(Qt::Key_Return);
        QTRY_VERIFY(body->isVisible());
        settle();
        auto *scroll = panel->findChild<QScrollArea *>(QStringLiteral("profileScroll"));
        QVERIFY(scroll);
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Tab);
            if (i > 0)
                press(Qt::Key_Tab); // past the eye of the field before
            auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY2(edit && body->isAncestorOf(edit), qPrintable(focusDescription()));
            QWidget *box = edit->parentWidget();
            const QRect shown(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a view of %6 high")
                                    .arg(edit->objectName())
                                    .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                    .arg(scroll->viewport()->height())));
        }
    }

    void revealsAPasswordByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    // Each password field's eye is the Tab stop after its input: the key shows the typed
    // text and hides it again, with the keyboard staying on the eye, whose glyph shows whole.
    void revealsAPasswordByKeys()
    {
        QFETCH(int, key);
        QVERIFY(reach(QStringLiteral("profileButton")));
        press(Qt::Key_Return);
        AdaptivePanel *panel = nullptr;
        QTRY_VERIFY((panel = testsupport::topPanel(nav())));
        QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        QWidget *security = reach(QStringLiteral("profileSecurityHeader"), panel);
        QVERIFY(security);
        press(Qt::Key_Return);
        auto *edit = qobject_cast<QLineEdit *>(reach(QStringLiteral("profileNewPasswordEdit"), panel));
        QVERIFY(edit);
        testsupport::type(QStringLiteral("Ab1!secret"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // Drawn under the application's own style sheet, the eye shows its whole glyph.
        auto *eye = panel->findChild<QPushButton *>(QStringLiteral("profileNewPasswordEye"));
        QVERIFY(eye);
        const QString styleBefore = qApp->styleSheet();
        const auto restoreStyle = qScopeGuard([styleBefore] { qApp->setStyleSheet(styleBefore); });
        ThemeProvider::instance().applyTo(*qApp);
        settle();
        const int glyphWidth = QFontMetrics(eye->font()).boundingRect(eye->text()).width();
        QVERIFY2(inkWidth(eye) >= glyphWidth - 2,
                 qPrintable(QStringLiteral("%1 of %2 px drawn").arg(inkWidth(eye)).arg(glyphWidth)));

        press(Qt::Key_Tab);
        QTRY_VERIFY2(focusIsOn(QStringLiteral("profileNewPasswordEye")), qPrintable(focusDescription()));
        QCOMPARE(QApplication::focusWidget(), eye);
        QVERIFY(KeyboardAccess::focusRingShown(eye));

        press(key);
        QTRY_COMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(edit->text(), QStringLiteral("Ab1!secret"));
        QCOMPARE(eye->accessibleName(), QStringLiteral("Hide password"));
        QVERIFY2(focusIsOn(QStringLiteral("profileNewPasswordEye")), qPrintable(focusDescription()));
        press(key);
        QTRY_COMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->accessibleName(), QStringLiteral("Show password"));
        // Tab goes on to the next field.
        press(Qt::Key_Tab);
        QTRY_VERIFY2(focusIsOn(QStringLiteral("profileConfirmPasswordEdit")), qPrintable(focusDescription()));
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

/*
 * Checks the language button end to end: the code and tooltip it shows, the menu it opens, the
 * colours it paints and the effect of a choice on stored settings and on Qt's own texts. Each test
 * builds a Fixture, whose locale and theme providers share one in-memory store, and hands both
 * providers to a LanguageSelector. A choice travels from a menu action through the locale provider
 * into that store and back to the button. The language itself is state of the whole process, so it
 * is reset after every test.
 */
#include "l10n/l10n.h"
#include "platform/key_value_store.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "widgets/common/language_selector.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The store is declared first because members are built in declaration order and both providers
// take it in their constructors. A test declares its Fixture before the selector or window, so the
// providers outlive the widgets pointing at them.
struct Fixture
{
    explicit Fixture(const QString &language = QStringLiteral("en"), bool darkTheme = false)
        : store(std::make_shared<InMemoryKeyValueStore>()),
          locale(store, [] { return QLocale(QStringLiteral("en_US")); }),
          theme(store)
    {
        // Both providers already exist when these values are written. The locale provider is
        // therefore loaded explicitly, and events posted to the theme provider are delivered at
        // once, without waiting for an event loop, before a selector is built.
        store->setBool(QStringLiteral("theme_mode"), darkTheme);
        store->setString(QStringLiteral("app_language"), language);
        locale.load();
        QCoreApplication::sendPostedEvents(&theme);
    }
    std::shared_ptr<InMemoryKeyValueStore> store;
    LocaleProvider locale;
    ThemeProvider theme;
};

} // namespace

class TestLanguageSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each data row too, and also after a failed check, so a row that
    // ended in Tamil cannot change the texts the next one compares. The date locale call takes no
    // argument, so it comes after the language is set.
    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
    }

    void showsCurrentLanguage_data();
    void showsCurrentLanguage();
    void menuListsLanguagesBelowButton();
    void choosingSwitchesLanguage();
    void lightOnDark_data();
    void lightOnDark();
    void snapshot();
    void toolkitTextsFollowTheLanguage_data();
    void toolkitTextsFollowTheLanguage();
};

void TestLanguageSelector::showsCurrentLanguage_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("english") << "en" << "en" << "Language";
    QTest::newRow("portuguese") << "pt" << "pt" << "Idioma";
    QTest::newRow("malayalam") << "ml" << "ml" << "ഭാഷ";
    // A saved code that is not offered leaves the button on "en", and the loop over the actions
    // then expects English to be the checked entry.
    QTest::newRow("unsupported shows english") << "de" << "en" << "Language";
}

void TestLanguageSelector::showsCurrentLanguage()
{
    QFETCH(QString, saved);
    QFETCH(QString, shown);
    QFETCH(QString, tooltip);
    Fixture f(saved);
    LanguageSelector selector(false, &f.locale, &f.theme);
    QCOMPARE(selector.currentCode(), shown);
    QCOMPARE(selector.toolTip(), tooltip);
    const auto checked = selector.menu()->actions();
    for (QAction *a : checked)
        QCOMPARE(a->isChecked(), a->data().toString() == shown);
}

void TestLanguageSelector::menuListsLanguagesBelowButton()
{
    Fixture f;
    QWidget window;
    window.resize(300, 400);
    window.move(100, 100);
    auto *selector = new LanguageSelector(false, &f.locale, &f.theme, &window);
    selector->move(20, 20);
    window.show();
    // Global positions are compared below, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList names;
    for (QAction *a : selector->menu()->actions())
        names << a->text();
    // The comparison covers order as well as wording, and each language is named in itself
    // although the fixture runs in English.
    QCOMPARE(names, (QStringList{QStringLiteral("English"), QStringLiteral("Português"),
                                 QStringLiteral("Français"), QStringLiteral("தமிழ்"),
                                 QStringLiteral("മലയാളം")}));

    QVERIFY(!selector->isMenuOpen());
    QTest::mouseClick(selector, Qt::LeftButton);
    QVERIFY(selector->isMenuOpen());
    // This is the button's bottom left corner in screen coordinates; the menu must start 6 pixels
    // below it.
    const QPoint below = selector->mapToGlobal(QPoint(0, selector->height()));
    QCOMPARE(selector->menu()->geometry().topLeft(), below + QPoint(0, 6));
    for (QAction *a : selector->menu()->actions())
        QCOMPARE(selector->menu()->actionGeometry(a).height(), 48);
    selector->menu()->hide();
}

void TestLanguageSelector::choosingSwitchesLanguage()
{
    Fixture f;
    LanguageSelector selector(false, &f.locale, &f.theme);
    const QSize englishSize = selector.sizeHint();
    QSignalSpy changed(&f.locale, &LocaleProvider::localeChanged);

    // Actions are found by object name, "language_" plus the code. Triggering one takes the path
    // of a click without opening the menu, and the checks that follow run with no event loop
    // between, so the change must be complete when trigger() returns.
    auto *tamil = selector.menu()->findChild<QAction *>(QStringLiteral("language_ta"));
    QVERIFY(tamil);
    tamil->trigger();

    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.locale.languageCode(), QStringLiteral("ta"));
    QCOMPARE(f.store->getString(QStringLiteral("app_language")), std::optional<QString>(u"ta"_qs));
    QCOMPARE(selector.currentCode(), QStringLiteral("ta"));
    QCOMPARE(selector.toolTip(), QStringLiteral("மொழி"));
    QVERIFY(tamil->isChecked());
    QVERIFY(selector.sizeHint().isValid() && englishSize.isValid());

    // Choosing it again is no change at all.
    const int writes = f.store->writeCount();
    tamil->trigger();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.store->writeCount(), writes);
}

void TestLanguageSelector::lightOnDark_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("darkTheme");
    QTest::addColumn<bool>("light");
    // In these rows light is expected when either the flag or the dark theme is set.
    QTest::newRow("light theme") << false << false << false;
    QTest::newRow("dark theme") << false << true << true;
    QTest::newRow("asked on light theme") << true << false << true;
}

// The code's letters are the only thing painted in the text colour, so the darkest or
// lightest pixel tells which look the button uses.
void TestLanguageSelector::lightOnDark()
{
    QFETCH(bool, flag);
    QFETCH(bool, darkTheme);
    QFETCH(bool, light);
    Fixture f(QStringLiteral("fr"), darkTheme);
    LanguageSelector selector(flag, &f.locale, &f.theme);
    QCOMPARE(selector.drawsLight(), light);

    selector.resize(selector.sizeHint());
    QImage shot(selector.size(), QImage::Format_ARGB32_Premultiplied);
    // Mid grey has a qGray of 128, between both extremes, so light and dark letters each stand
    // out. Rendering with DrawChildren alone leaves out the window background, which would cover
    // the grey.
    shot.fill(QColor(0xFF808080));
    selector.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // Look only at the text between the flag and the arrow.
    int whitest = 0, blackest = 255;
    for (int y = 8; y < shot.height() - 8; ++y) {
        for (int x = 34; x < shot.width() - 22; ++x) {
            const int v = qGray(shot.pixel(x, y));
            whitest = qMax(whitest, v);
            blackest = qMin(blackest, v);
        }
    }
    // Plain backdrop meets the looser bounds (128 > 100 and 128 < 160) but not the strict ones, so
    // letters must really be painted, and in the right colour.
    if (light)
        QVERIFY2(whitest > 240 && blackest > 100, qPrintable(QString::number(whitest)));
    else
        QVERIFY2(blackest < 15 && whitest < 160, qPrintable(QString::number(blackest)));
}

// Writes the button with its menu open to the build folder for a look by eye.
void TestLanguageSelector::snapshot()
{
    for (const bool dark : {true, false}) {
        Fixture f(QStringLiteral("pt"), dark);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, dark ? QColor(Qt::black) : QColor(0xFFF9FAFB));
        window.setPalette(pal);
        window.resize(260, 340);
        auto *selector = new LanguageSelector(false, &f.locale, &f.theme, &window);
        selector->move(16, 16);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        selector->openMenu();
        QMenu *menu = selector->menu();
        QVERIFY(menu->isVisible());
        // Index 3 is Tamil, which puts the pointer over an entry other than the checked Portuguese
        // one.
        QTest::mouseMove(menu, menu->actionGeometry(menu->actions().at(3)).center());

        // The menu is a window of its own and is missing from the grab, so it is painted in at its
        // place relative to the window. The inner block ends the painter before the image is
        // saved.
        QImage image = window.grab().toImage();
        {
            QPainter p(&image);
            const QPoint at = window.mapFromGlobal(menu->geometry().topLeft());
            p.drawPixmap(at, menu->grab());
        }
        menu->hide();
        const QString path = QCoreApplication::applicationDirPath()
                             + (dark ? QStringLiteral("/language_selector_dark.png")
                                     : QStringLiteral("/language_selector_light.png"));
        QVERIFY(image.save(path));
    }
}

// The toolkit's own texts (a text field's context menu here) follow the chosen language
// where the system ships Qt's catalogue for it, and stay English where it ships none.
void TestLanguageSelector::toolkitTextsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("undo");
    QTest::newRow("french") << "fr" << "&Annuler";
    QTest::newRow("portuguese") << "pt" << "&Desfazer";
    QTest::newRow("tamil has no catalogue") << "ta" << "&Undo";
    QTest::newRow("malayalam has no catalogue") << "ml" << "&Undo";
}

void TestLanguageSelector::toolkitTextsFollowTheLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, undo);
    Fixture f;
    // Builds a new field and menu on each call, since a menu keeps the texts it was created with.
    // The caller owns the menu, and it is destroyed before the field. Cutting at the tab drops the
    // shortcut: "&Undo\tCtrl+Z" becomes "&Undo".
    const auto firstEntry = [] {
        QLineEdit field;
        field.setText(QStringLiteral("typed"));
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        return menu->actions().value(0) ? menu->actions().value(0)->text().section(u'\t', 0, 0) : QString();
    };
    f.locale.setLocale(code);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), undo);
    QCOMPARE(firstEntry(), undo);
    // From one catalogue to another, and back to English.
    f.locale.setLocale(code == QLatin1String("fr") ? QStringLiteral("pt") : QStringLiteral("fr"));
    // French switches to Portuguese and the other rows to French, so the text must change in each
    // row: for "ta", "&Undo" gives way to "&Annuler".
    QVERIFY(firstEntry() != undo);
    // Returning to English must remove the loaded catalogue's texts again.
    f.locale.setLocale(QStringLiteral("en"));
    QCOMPARE(firstEntry(), QStringLiteral("&Undo"));
}

QTEST_MAIN(TestLanguageSelector)
#include "tst_language_selector.moc"

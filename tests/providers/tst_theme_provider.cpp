/*
 * Checks the dark and light themes: which one is in force, how the choice is loaded and saved, and
 * which colours and fonts each gives. A new provider is dark at once and reads the saved mode
 * later, from an event posted to itself, so the tests deliver that event by hand at the moment
 * they need it. A toggle changes the mode, notifies and then saves, and a store that fails does
 * not undo it. Applying a theme to the application is a separate call, repeated after each change.
 */
#include "platform/key_value_store.h"
#include "providers/theme_provider.h"

#include <QApplication>
#include <QFontInfo>
#include <QSignalSpy>
#include <QtTest>

// Lets a QVariant hold the enum; QSignalSpy keeps the arguments of signals as variants.
Q_DECLARE_METATYPE(ThemeMode)

class TestThemeProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsSavedMode_data();
    void loadsSavedMode();
    void toggleNotifiesThenSaves();
    void failedSaveKeepsMode();
    void toggleBeforeLoadWins();
    void themeColours_data();
    void themeColours();
    void paletteAndStyleSheet();
    void brandFontsResolveToInstalledFonts();
};

void TestThemeProvider::loadsSavedMode_data()
{
    QTest::addColumn<QVariant>("saved"); // invalid: nothing saved
    QTest::addColumn<bool>("failReads");
    QTest::addColumn<bool>("dark");
    QTest::newRow("first start") << QVariant() << false << true;
    QTest::newRow("saved dark") << QVariant(true) << false << true;
    QTest::newRow("saved light") << QVariant(false) << false << false;
    // Light is stored but cannot be read, so ending up dark shows that the failure gave the
    // default and that the stored value did not slip through.
    QTest::newRow("unreadable store") << QVariant(false) << true << true;
}

// Dark from creation; the saved mode arrives with exactly one notification, even when
// it is dark again, and reading writes nothing.
void TestThemeProvider::loadsSavedMode()
{
    QFETCH(QVariant, saved);
    QFETCH(bool, failReads);
    QFETCH(bool, dark);

    auto store = std::make_shared<InMemoryKeyValueStore>();
    if (saved.isValid())
        store->setBool(QStringLiteral("theme_mode"), saved.toBool());
    store->setFailReads(failReads);
    const int writes = store->writeCount();

    // The read is still pending when the constructor returns, which leaves time to connect the spy
    // and see the untouched default.
    ThemeProvider provider(store);
    QSignalSpy changed(&provider, &ThemeProvider::themeModeChanged);
    QVERIFY(provider.isDark());
    QCOMPARE(changed.count(), 0);

    // Delivers what was posted to this one object, without an event loop or a wait, so the load
    // has finished when the call returns.
    QCoreApplication::sendPostedEvents(&provider);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(provider.isDark(), dark);
    QCOMPARE(provider.theme().isDark(), dark);
    QCOMPARE(store->writeCount(), writes);
}

void TestThemeProvider::toggleNotifiesThenSaves()
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    ThemeProvider provider(store);
    // Gets the load and its notification out of the way before the listener is connected.
    QCoreApplication::sendPostedEvents(&provider);

    std::optional<bool> savedWhenNotified;
    // Looks into the store from within the notification, which is the one moment that shows
    // whether saving comes first or last.
    connect(&provider, &ThemeProvider::themeModeChanged, this,
            [&] { savedWhenNotified = store->getBool(QStringLiteral("theme_mode")); });

    provider.toggleTheme();
    QCOMPARE(provider.themeMode(), ThemeMode::light);
    // Still empty while the listeners ran, yet false right after the toggle returned: the save
    // came last.
    QVERIFY(!savedWhenNotified.has_value());
    // The stored bool means dark: the first toggle goes from dark to light and stores false, the
    // second goes back and stores true.
    QCOMPARE(store->getBool(QStringLiteral("theme_mode")), std::optional<bool>(false));

    provider.toggleTheme();
    QCOMPARE(provider.themeMode(), ThemeMode::dark);
    QCOMPARE(store->getBool(QStringLiteral("theme_mode")), std::optional<bool>(true));
}

void TestThemeProvider::failedSaveKeepsMode()
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    ThemeProvider provider(store);
    QCoreApplication::sendPostedEvents(&provider);
    store->setFailWrites(true);
    QSignalSpy changed(&provider, &ThemeProvider::themeModeChanged);

    // The failed write must stay inside the toggle: one notification is sent and the new mode
    // holds for this run.
    provider.toggleTheme();

    QCOMPARE(changed.count(), 1);
    QCOMPARE(provider.themeMode(), ThemeMode::light);
}

void TestThemeProvider::toggleBeforeLoadWins()
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    // Dark is saved and the toggle leads to light, so the two disagree. If the late load still
    // applied its value, the mode would end up dark.
    store->setBool(QStringLiteral("theme_mode"), true);
    ThemeProvider provider(store);
    provider.toggleTheme();
    QCoreApplication::sendPostedEvents(&provider);
    QCOMPARE(provider.themeMode(), ThemeMode::light);
}

void TestThemeProvider::themeColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QColor>("colour");

    // Names each row after its theme and setting, such as "dark page". The colour is given as
    // alpha, red, green, blue, so the leading FF means opaque, and fromRgba() keeps that alpha in
    // the comparison.
    auto row = [](bool dark, const char *setting, QRgb rgb) {
        QTest::addRow("%s %s", dark ? "dark" : "light", setting)
            << dark << QString::fromLatin1(setting) << QColor::fromRgba(rgb);
    };
    row(true, "page", 0xFF000000);
    row(false, "page", 0xFFF9FAFB);
    row(true, "error", 0xFFCF6679);
    row(false, "error", 0xFFB00020);
    row(false, "onSecondary", 0xFF000000);
    row(true, "surface", 0xFF18181B);
    row(true, "background", 0xFF121212);
    row(false, "background", 0xFFFFFFFF);
    row(true, "card", 0xFF18181B);
    row(false, "card", 0xFFFFFFFF);
    row(true, "inputFill", 0xFF09090B);
    row(false, "inputFill", 0xFFF9FAFB);
    row(true, "inputBorder", 0xFF27272A);
    row(false, "inputBorder", 0xFFE5E7EB);
    row(true, "inputFocused", 0xFFFFFFFF);
    row(false, "inputFocused", 0xFF000000);
    row(true, "button", 0xFFFFFFFF);
    row(false, "buttonText", 0xFFFFFFFF);
    row(true, "appBar", 0xFF000000);
    row(false, "appBarText", 0xFF000000);
}

void TestThemeProvider::themeColours()
{
    QFETCH(bool, dark);
    QFETCH(QString, setting);
    QFETCH(QColor, colour);

    ThemeProvider provider(std::make_shared<InMemoryKeyValueStore>());
    // Both themes can be had whatever mode is in force: this provider is still in its dark start
    // state when the light one is asked for.
    const AppTheme t = dark ? provider.darkTheme() : provider.lightTheme();
    QCOMPARE(t.isDark(), dark);
    // Ties the names used in the data rows to the fields of the theme; a new row needs its name
    // here as well.
    const QHash<QString, QColor> settings = {
        {"page", t.scaffoldBackground},          {"error", t.colorScheme.error},
        {"onSecondary", t.colorScheme.onSecondary}, {"surface", t.colorScheme.surface},
        {"background", t.colorScheme.background}, {"card", t.cardColor},
        {"inputFill", t.inputFill},              {"inputBorder", t.inputEnabledBorder},
        {"inputFocused", t.inputFocusedBorder},  {"button", t.buttonBackground},
        {"buttonText", t.buttonForeground},      {"appBar", t.appBarBackground},
        {"appBarText", t.appBarTitleColor},
    };
    // For a name that is not in the table, value() would return an invalid colour, and the failure
    // would look like a wrong colour instead of a wrong name.
    QVERIFY(settings.contains(setting));
    QCOMPARE(settings.value(setting), colour);
}

void TestThemeProvider::paletteAndStyleSheet()
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    store->setBool(QStringLiteral("theme_mode"), false);
    ThemeProvider provider(store);
    QCoreApplication::sendPostedEvents(&provider);
    provider.applyTo(*qApp);

    QCOMPARE(qApp->palette().color(QPalette::Window), QColor(0xFFF9FAFB));
    QCOMPARE(qApp->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The light theme's input border, 0xFFE5E7EB in the colour rows, as it appears in the style
    // sheet: lower case and without alpha.
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("#e5e7eb")));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("border-radius: 8px")));

    provider.toggleTheme();
    // The test applies the theme anew after the toggle; palette and style sheet are then expected
    // to match the dark mode.
    provider.applyTo(*qApp);
    QCOMPARE(qApp->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("#27272a")));
    // The application object outlives this test, so its style sheet is emptied again.
    qApp->setStyleSheet(QString());
}

void TestThemeProvider::brandFontsResolveToInstalledFonts()
{
    // Comes before any font is resolved, since the checks below depend on what it sets up.
    AppTheme::installFonts();
    const AppTheme t = AppTheme::dark();
    // family() gives back the name that was asked for, installed or not. What is really drawn is
    // looked up further down.
    QCOMPARE(t.textTheme.displayLarge.family(), QStringLiteral("HouschkaRoundedAlt"));
    QCOMPARE(t.textTheme.displayLarge.weight(), QFont::Medium);
    QCOMPARE(t.textTheme.titleLarge.weight(), QFont::Bold);
    QCOMPARE(t.textTheme.bodySmall.weight(), QFont::Light);
    for (const QFont &f : {t.textTheme.bodyMedium, t.textTheme.displayLarge, t.appBarTitleFont}) {
        // QFontInfo reports the font that Qt matched to the request, so this shows that the brand
        // name leads to one of two expected families and not to some arbitrary fallback.
        const QString resolved = QFontInfo(f).family();
        QVERIFY2(resolved.startsWith(QLatin1String("Noto Sans"))
                     || resolved.startsWith(QLatin1String("DejaVu")),
                 qPrintable(resolved));
    }
    // A machine without the icon font skips just the last check; those above have already run.
    if (!AppTheme::iconFontAvailable())
        QSKIP("the Material Icons font is not installed here");
    QCOMPARE(QFontInfo(QFont(QString::fromLatin1(kIconFontFamily))).family(),
             QStringLiteral("Material Icons"));
}

// Palettes, style sheets and font matching need a full QApplication, which the guiless main does
// not create.
QTEST_MAIN(TestThemeProvider)
#include "tst_theme_provider.moc"

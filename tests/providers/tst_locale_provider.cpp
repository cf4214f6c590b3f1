/*
 * Checks how the program picks its language at start, switches it and remembers it. The provider
 * gets its store and a function that names the system's locale, so a test can set both without
 * touching the machine. A load reads the saved code or falls back to the system, while a switch
 * changes the texts, tells the listeners and then saves. The chosen language and the default
 * QLocale are global to the process, which is why they are put back after each test.
 */
#include "l10n/l10n.h"
#include "platform/key_value_store.h"
#include "providers/locale_provider.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Keeps a handle on the store beside the provider that uses it, so a test can seed it, make it
// fail and count its writes.
struct Fixture
{
    // The lambda takes its own copy of the locale name, since the argument may be a temporary that
    // is gone by the time the provider asks.
    explicit Fixture(const QString &systemLocale = QStringLiteral("en_US"))
        : store(std::make_shared<InMemoryKeyValueStore>()),
          provider(store, [systemLocale] { return QLocale(systemLocale); })
    {
    }
    // Declared before the provider because members are built in this order and the provider's
    // constructor is handed this store.
    std::shared_ptr<InMemoryKeyValueStore> store;
    LocaleProvider provider;
};

} // namespace

class TestLocaleProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row as well, so no row inherits the language of the one before.
    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
    }

    void loadPicksLanguage_data();
    void loadPicksLanguage();
    void loadSurvivesUnreadableStore();
    void setLocaleSwitchesNotifiesAndSaves();
    void choosingCurrentLanguageDoesNothing();
    void failedSaveKeepsLanguageForThisRun();
    void savedChoiceSurvivesRestart();
    void canonicalCode_data();
    void canonicalCode();
};

void TestLocaleProvider::loadPicksLanguage_data()
{
    // An empty text in this column means nothing was saved. The columns "code" and "language" are
    // apart because the provider's code and the language shown can differ.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("language");

    QTest::newRow("german system starts in English") << "" << "de_DE" << "en" << "en";
    QTest::newRow("tamil system starts in Tamil") << "" << "ta_IN" << "ta" << "ta";
    QTest::newRow("brazilian system") << "" << "pt_BR" << "pt" << "pt";
    QTest::newRow("portuguese of Portugal reads as pt") << "" << "pt_PT" << "pt" << "pt";
    QTest::newRow("saved choice beats system") << "fr" << "ta_IN" << "fr" << "fr";
    QTest::newRow("saved English beats system") << "en" << "ml_IN" << "en" << "en";
    // An unknown saved code is kept as the provider's but shows English.
    QTest::newRow("saved unsupported code") << "de" << "ta_IN" << "de" << "en";
}

void TestLocaleProvider::loadPicksLanguage()
{
    QFETCH(QString, saved);
    QFETCH(QString, system);
    QFETCH(QString, code);
    QFETCH(QString, language);

    Fixture f(system);
    if (!saved.isEmpty())
        f.store->setString(QStringLiteral("app_language"), saved);
    // Taken after the seeding, whose own write would otherwise count: with a saved code it is
    // already 1 here, and loading must leave it at 1.
    const int writesBefore = f.store->writeCount();
    QSignalSpy changed(&f.provider, &LocaleProvider::localeChanged);

    f.provider.load();

    QCOMPARE(f.provider.languageCode(), code);
    QCOMPARE(L10n::language(), language);
    // The default QLocale has to follow the language too. Passing the name through QLocale fills
    // in a bare code before the comparison, as QLocale("pt").name() gives "pt_BR".
    QCOMPARE(QLocale().name(), L10n::intlLocale() == QLatin1String("en_US")
                                   ? QStringLiteral("en_US")
                                   : QLocale(L10n::intlLocale()).name());
    // Loading is silent and reads without writing; the spy was connected beforehand and would have
    // caught a signal.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.store->writeCount(), writesBefore);
}

void TestLocaleProvider::loadSurvivesUnreadableStore()
{
    // A Tamil system makes the outcome telling: with a readable but empty store it would give
    // "ta", so "en" shows that a failed read does not fall through to the system's locale.
    Fixture f(QStringLiteral("ta_IN"));
    f.store->setFailReads(true);
    f.provider.load();
    QCOMPARE(f.provider.languageCode(), QStringLiteral("en"));
    QCOMPARE(L10n::language(), QStringLiteral("en"));
}

void TestLocaleProvider::setLocaleSwitchesNotifiesAndSaves()
{
    Fixture f;
    f.provider.load();
    QString languageSeenByListener;
    QString storedSeenByListener;
    // The signal is delivered directly, inside setLocale(), so these two variables hold the state
    // at the moment of notification and not the final one.
    connect(&f.provider, &LocaleProvider::localeChanged, this, [&] {
        // Listeners rebuild their texts, so the lookup must already be switched; the
        // save comes after them.
        languageSeenByListener = L10n::language();
        storedSeenByListener = f.store->getString(QStringLiteral("app_language")).value_or(QString());
    });
    QSignalSpy changed(&f.provider, &LocaleProvider::localeChanged);

    f.provider.setLocale(QLocale(QStringLiteral("pt_BR")));

    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("pt"));
    QCOMPARE(languageSeenByListener, QStringLiteral("pt"));
    // Nothing was stored yet when the listener ran. The check at the end of the test finds "pt",
    // so the save followed.
    QCOMPARE(storedSeenByListener, QString());
    QCOMPARE(f.provider.languageCode(), QStringLiteral("pt"));
    QCOMPARE(L10n::tr(QStringLiteral("Language")), QStringLiteral("Idioma"));
    // The country is dropped from the code, "pt_BR" becoming "pt", but dates and numbers still
    // follow a full locale.
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    QCOMPARE(f.store->getString(QStringLiteral("app_language")), std::optional<QString>(u"pt"_qs));
}

void TestLocaleProvider::choosingCurrentLanguageDoesNothing()
{
    Fixture f;
    f.store->setString(QStringLiteral("app_language"), QStringLiteral("ml"));
    f.provider.load();
    const int writes = f.store->writeCount();
    QSignalSpy changed(&f.provider, &LocaleProvider::localeChanged);

    // Both overloads are tried: the text "ml" and a QLocale for Malayalam in India come down to
    // the same code, so neither counts as a change.
    f.provider.setLocale(QStringLiteral("ml"));
    f.provider.setLocale(QLocale(QLocale::Malayalam, QLocale::India));

    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.store->writeCount(), writes);
}

void TestLocaleProvider::failedSaveKeepsLanguageForThisRun()
{
    Fixture f;
    f.provider.load();
    // Set after loading, so that the save inside setLocale() is what fails. The error must not
    // leave that call, and the switch and its signal stand.
    f.store->setFailWrites(true);
    QSignalSpy changed(&f.provider, &LocaleProvider::localeChanged);

    f.provider.setLocale(QStringLiteral("fr"));

    QCOMPARE(changed.count(), 1);
    QCOMPARE(L10n::language(), QStringLiteral("fr"));
    QVERIFY(!f.store->contains(QStringLiteral("app_language")));
}

// The real settings file: a choice made in one run is the language of the next.
void TestLocaleProvider::savedChoiceSurvivesRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("data/settings.ini"));
    auto system = [] { return QLocale(QStringLiteral("en_US")); };
    {
        LocaleProvider first(std::make_shared<SettingsKeyValueStore>(file), system);
        first.load();
        first.setLocale(QStringLiteral("ta"));
    }
    // The language is global and would still be "ta" from the first provider. Without this reset
    // the last check would pass even if the second one loaded nothing.
    L10n::setLanguage(QStringLiteral("en"));
    LocaleProvider second(std::make_shared<SettingsKeyValueStore>(file), system);
    second.load();
    QCOMPARE(second.languageCode(), QStringLiteral("ta"));
    QCOMPARE(L10n::language(), QStringLiteral("ta"));
}

void TestLocaleProvider::canonicalCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("plain") << "fr" << "fr";
    QTest::newRow("with country") << "pt_BR" << "pt";
    QTest::newRow("bcp47 dash") << "ta-IN" << "ta";
    QTest::newRow("upper case") << "ML" << "ml";
    // "iw" is the former ISO code for Hebrew and "he" the present one.
    QTest::newRow("old hebrew code") << "iw" << "he";
    // Putting a code in its standard form is not a check for support: one that nobody knows comes
    // back as it was.
    QTest::newRow("unknown kept") << "xx" << "xx";
}

void TestLocaleProvider::canonicalCode()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(LocaleProvider::canonicalCode(name), code);
}

QTEST_GUILESS_MAIN(TestLocaleProvider)
#include "tst_locale_provider.moc"

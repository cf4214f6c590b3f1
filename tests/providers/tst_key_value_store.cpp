/*
 * Exercises the key-value store that keeps settings, through its file-backed form and through the
 * instance shared by the whole process. The file tests work in a temporary folder of their own:
 * they write through one store and read back through another on the same path, so that what is
 * checked went through the disk. The remaining tests check that a failed write reaches the caller
 * as an exception, that the shared instance can be swapped for a fake, and where the default file
 * lies.
 */
#include "platform/key_value_store.h"

#include <QFile>
#include <QtTest>

class TestKeyValueStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsFileKeepsValuesAcrossInstances();
    void unwritableFileThrows();
    void processWideInstanceCanBeReplaced();
    void defaultFileIsInAppData();
    void onlyItsOwnerReadsTheFile_data();
    void onlyItsOwnerReadsTheFile();
};

void TestKeyValueStore::settingsFileKeepsValuesAcrossInstances()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // None of the three folders exists yet, so the first write can succeed only if the store makes
    // the whole chain.
    const QString file = dir.filePath(QStringLiteral("not/yet/there/settings.ini"));
    {
        SettingsKeyValueStore store(file);
        // A missing key reads as an empty optional, which callers can tell from a stored empty
        // text or a stored false.
        QVERIFY(!store.getString(QStringLiteral("app_language")).has_value());
        QVERIFY(!store.getBool(QStringLiteral("theme_mode")).has_value());
        store.setString(QStringLiteral("app_language"), QStringLiteral("ta"));
        store.setBool(QStringLiteral("theme_mode"), false);
        // The colon in the key and the quotes, braces and space in the value must come back
        // unchanged, although the file is plain text with a syntax of its own.
        store.setString(QStringLiteral("rascunho:1"), QStringLiteral("{\"a\": \"x y\"}"));
        store.setString(QStringLiteral("gone"), QStringLiteral("soon"));
        store.remove(QStringLiteral("gone"));
    }
    QVERIFY(QFile::exists(file));
    // The first store went out of scope with the block above, so this one starts from the file
    // alone.
    SettingsKeyValueStore again(file);
    QCOMPARE(again.getString(QStringLiteral("app_language")), std::optional<QString>(u"ta"_qs));
    // Comparing whole optionals checks two things at once: a lost value would be nullopt, which
    // differs from a stored false.
    QCOMPARE(again.getBool(QStringLiteral("theme_mode")), std::optional<bool>(false));
    QCOMPARE(again.getString(QStringLiteral("rascunho:1")),
             std::optional<QString>(u"{\"a\": \"x y\"}"_qs));
    QVERIFY(!again.contains(QStringLiteral("gone")));
    // A text that is not a bool is no bool.
    QVERIFY(!again.getBool(QStringLiteral("app_language")).has_value());
}

void TestKeyValueStore::unwritableFileThrows()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder of the file is a plain file, so nothing can be written there.
    SettingsKeyValueStore store(dir.filePath(QStringLiteral("blocker/settings.ini")));
    // Building the store on an impossible path must not throw, since that line stands outside this
    // check; the error belongs to the write.
    QVERIFY_THROWS_EXCEPTION(KeyValueStoreError,
                             store.setString(QStringLiteral("app_language"), QStringLiteral("fr")));
}

void TestKeyValueStore::processWideInstanceCanBeReplaced()
{
    auto fake = std::make_shared<InMemoryKeyValueStore>();
    KeyValueStore::setInstance(fake);
    QCOMPARE(KeyValueStore::instance().get(), fake.get());
    KeyValueStore::instance()->setBool(QStringLiteral("theme_mode"), true);
    QCOMPARE(fake->writeCount(), 1);
    // The instance is shared by the process, so the fake is taken out again before the next test
    // runs.
    KeyValueStore::setInstance(nullptr);
}

void TestKeyValueStore::defaultFileIsInAppData()
{
    // Must come before the paths are asked for: test mode moves Qt's standard locations away from
    // the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(SettingsKeyValueStore::defaultFilePath().endsWith(QLatin1String("/settings.ini")));
    QVERIFY(SettingsKeyValueStore::defaultFilePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
}

// The file holds drafts of bookings and sign-offs: other people on the machine read
// none of it, whether the file is new or was left open by an earlier version, and each
// save keeps it so.
void TestKeyValueStore::onlyItsOwnerReadsTheFile_data()
{
    QTest::addColumn<bool>("leftOpen");
    QTest::newRow("a new file") << false;
    QTest::newRow("a file left open to others") << true;
}

void TestKeyValueStore::onlyItsOwnerReadsTheFile()
{
    QFETCH(bool, leftOpen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    // The six bits that must stay clear. The owner's bits are left out of the mask and checked on
    // their own below.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (leftOpen) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[General]\ntheme_mode=false\n");
        old.close();
        // Adds the read bits whatever the umask gave the new file: a file made as 0600 becomes
        // 0644, so the row starts from an open file on a strict machine too.
        QVERIFY(QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    }
    SettingsKeyValueStore store(file);
    // Opening has to close a file that was left open, before anything is saved.
    QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
    store.setString(QStringLiteral("rascunho:fluxo:u-user"), QStringLiteral("{\"tipo\": \"engagement\"}"));
    store.setBool(QStringLiteral("theme_mode"), true);
    // An empty permission set would pass the mask checks as well, so the owner's own access is
    // asked for too.
    QVERIFY(QFile::permissions(file) & QFileDevice::ReadOwner);
    QVERIFY(QFile::permissions(file) & QFileDevice::WriteOwner);
    // Asked again after two saves, because a save that writes a new file in place of the old could
    // bring wider permissions back.
    QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
    QCOMPARE(SettingsKeyValueStore(file).getString(QStringLiteral("rascunho:fluxo:u-user")),
             std::optional<QString>(u"{\"tipo\": \"engagement\"}"_qs));
}

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_key_value_store.moc"

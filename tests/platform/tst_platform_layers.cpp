#include "platform/device_info.h"
#include "platform/haptics.h"
#include "platform/permissions.h"
#include "platform/reduced_motion.h"
#include "platform/standard_folders.h"
#include "platform/ui/file_opener.h"
#include "services/permissions_service.h"
#include "support/fakes/fake_platform.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(PermissionStatus)

class TestPlatformLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void systemDeviceInfoReadsProc();
    void systemDeviceInfoWithoutMemoryFails();
    void processorCount_data();
    void processorCount();

    void reducedMotionSetting_data();
    void reducedMotionSetting();

    void accessorsSwapAndRestore();
    void desktopPermissionsAreGranted();

    void initialPermissions_data();
    void initialPermissions();
    void initialPermissionsSurviveAFailingPlatform();

private:
    QTemporaryDir m_dir;
};

namespace {
class ThrowingPermissions : public Permissions
{
public:
    QCoro::Task<PermissionStatus> status(Permission) override
    {
        throw std::runtime_error("platform channel gone");
        co_return PermissionStatus::granted;
    }
    QCoro::Task<PermissionStatus> request(Permission) override
    {
        co_return PermissionStatus::granted;
    }
};

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

void TestPlatformLayers::initTestCase()
{
    qputenv("ORVELA_CONFIG_FILE", QFile::encodeName(m_dir.filePath(QStringLiteral("orvela.ini"))));
}

void TestPlatformLayers::cleanup()
{
    qunsetenv("ORVELA_REDUCED_MOTION");
    QFile::remove(m_dir.filePath(QStringLiteral("orvela.ini")));
    DeviceInfo::setInstance(nullptr);
    Permissions::setInstance(nullptr);
    Haptics::setInstance(nullptr);
    ReducedMotion::setInstance(nullptr);
    StandardFolders::setInstance(nullptr);
    FileOpener::setInstance(nullptr);
}

void TestPlatformLayers::systemDeviceInfoReadsProc()
{
    QTemporaryDir proc;
    writeFile(proc.filePath(QStringLiteral("cpuinfo")),
              "processor\t: 0\nmodel name\t: Test CPU\n\nprocessor\t: 1\nmodel name\t: Test CPU\n");
    writeFile(proc.filePath(QStringLiteral("meminfo")),
              "MemTotal:       16303512 kB\nMemFree:         1000000 kB\n");
    SystemDeviceInfo layer(proc.path());
    const DeviceInfoData d = QCoro::waitFor(layer.read());
    QCOMPARE(d.numberOfCores, 2);
    QCOMPARE(d.systemMemoryInMegabytes, qint64(16303512 / 1024));
    QCOMPARE(d.computerName, QSysInfo::machineHostName());
    QVERIFY(!d.productName.isEmpty());
}

void TestPlatformLayers::systemDeviceInfoWithoutMemoryFails()
{
    QTemporaryDir proc;
    SystemDeviceInfo layer(proc.path());
    // Caught inside a coroutine: a failure must reach the awaiting code, not the loop.
    auto failed = [](SystemDeviceInfo &l) -> QCoro::Task<bool> {
        try {
            co_await l.read();
        } catch (const std::runtime_error &) {
            co_return true;
        }
        co_return false;
    };
    QVERIFY(QCoro::waitFor(failed(layer)));
}

void TestPlatformLayers::processorCount_data()
{
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("arm style") << QByteArray("processor : 0\nBogoMIPS : 50\nprocessor : 1\nprocessor : 2\n") << 3;
    QTest::newRow("field named like it is not counted")
        << QByteArray("model name : processor: fast\nprocessor\t: 0\n") << 1;
}

void TestPlatformLayers::processorCount()
{
    QFETCH(QByteArray, cpuinfo);
    QFETCH(int, count);
    QCOMPARE(SystemDeviceInfo::countProcessors(cpuinfo), count);
}

void TestPlatformLayers::reducedMotionSetting_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("default off") << QByteArray() << QByteArray() << false;
    QTest::newRow("file on") << QByteArray("[ui]\nreduced_motion=true\n") << QByteArray() << true;
    QTest::newRow("env wins") << QByteArray("[ui]\nreduced_motion=true\n") << QByteArray("0") << false;
    QTest::newRow("env on") << QByteArray() << QByteArray("Yes") << true;
    QTest::newRow("nonsense off") << QByteArray() << QByteArray("sometimes") << false;
}

void TestPlatformLayers::reducedMotionSetting()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, env);
    QFETCH(bool, enabled);
    if (!file.isEmpty())
        writeFile(m_dir.filePath(QStringLiteral("orvela.ini")), file);
    if (!env.isEmpty())
        qputenv("ORVELA_REDUCED_MOTION", env);
    QCOMPARE(ConfiguredReducedMotion().enabled(), enabled);
}

void TestPlatformLayers::accessorsSwapAndRestore()
{
    auto haptics = std::make_shared<fakes::FakeHaptics>();
    Haptics::setInstance(haptics);
    Haptics::instance()->selectionClick();
    Haptics::instance()->heavyImpact();
    QCOMPARE(haptics->calls, (QStringList{QStringLiteral("selectionClick"), QStringLiteral("heavyImpact")}));
    Haptics::setInstance(nullptr);
    QVERIFY(std::dynamic_pointer_cast<NoHaptics>(Haptics::instance()));

    auto motion = std::make_shared<fakes::FakeReducedMotion>();
    motion->value = true;
    ReducedMotion::setInstance(motion);
    QVERIFY(ReducedMotion::instance()->enabled());
    ReducedMotion::setInstance(nullptr);
    QVERIFY(std::dynamic_pointer_cast<ConfiguredReducedMotion>(ReducedMotion::instance()));

    QVERIFY(std::dynamic_pointer_cast<SystemDeviceInfo>(DeviceInfo::instance()));
    QVERIFY(std::dynamic_pointer_cast<SystemStandardFolders>(StandardFolders::instance()));
    QVERIFY(std::dynamic_pointer_cast<DesktopFileOpener>(FileOpener::instance()));
    QVERIFY(std::dynamic_pointer_cast<DesktopPermissions>(Permissions::instance()));
}

void TestPlatformLayers::desktopPermissionsAreGranted()
{
    DesktopPermissions layer;
    for (Permission p : {Permission::notification, Permission::microphone, Permission::camera}) {
        QCOMPARE(QCoro::waitFor(layer.status(p)), PermissionStatus::granted);
        QCOMPARE(QCoro::waitFor(layer.request(p)), PermissionStatus::granted);
    }
}

void TestPlatformLayers::initialPermissions_data()
{
    QTest::addColumn<PermissionStatus>("status");
    QTest::addColumn<bool>("notificationAsked");
    QTest::addColumn<bool>("mediaAsked");
    QTest::newRow("granted") << PermissionStatus::granted << false << false;
    QTest::newRow("denied") << PermissionStatus::denied << true << true;
    QTest::newRow("limited: only notifications") << PermissionStatus::limited << true << false;
    QTest::newRow("permanently denied asked again") << PermissionStatus::permanentlyDenied << true << true;
    QTest::newRow("restricted left") << PermissionStatus::restricted << false << false;
}

void TestPlatformLayers::initialPermissions()
{
    QFETCH(PermissionStatus, status);
    QFETCH(bool, notificationAsked);
    QFETCH(bool, mediaAsked);
    auto fake = std::make_shared<fakes::FakePermissions>();
    for (Permission p : {Permission::notification, Permission::microphone, Permission::camera})
        fake->statuses[p] = status;
    fake->answerToRequest = PermissionStatus::denied; // a refusal is not a failure
    Permissions::setInstance(fake);

    QCoro::waitFor(PermissionsService::instance().requestInitialPermissions());

    std::vector<Permission> expected;
    if (notificationAsked)
        expected.push_back(Permission::notification);
    if (mediaAsked) {
        expected.push_back(Permission::microphone);
        expected.push_back(Permission::camera);
    }
    QCOMPARE(fake->requested(), expected);
    // Statuses are read in the fixed order, each before its request.
    QCOMPARE(fake->calls.front().second, Permission::notification);
    QCOMPARE(fake->calls.back().second, Permission::camera);
}

void TestPlatformLayers::initialPermissionsSurviveAFailingPlatform()
{
    Permissions::setInstance(std::make_shared<ThrowingPermissions>());
    QCoro::waitFor(PermissionsService::instance().requestInitialPermissions());
}

QTEST_MAIN(TestPlatformLayers)
#include "tst_platform_layers.moc"

/*
 * Checks the layers through which the program asks about its machine: device facts, permissions,
 * reduced motion, haptics and the accessors that hand them out. A test gives a layer known input,
 * through a made-up proc folder, a settings file, an environment variable or a fake put in with
 * setInstance(), and compares the answer. The instances are shared by the whole process, so
 * cleanup() resets them after every row. The last test examines the running program itself: it
 * locates its own relocation table and counts the table's pages in memory before and after they
 * are released.
 */
#include "platform/device_info.h"
#include "platform/freed_memory.h"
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

#include <elf.h>
#include <link.h>
#include <unistd.h>

// QTest stores column values by meta type, so the enum must be known as one before addColumn and
// QFETCH can carry it.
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

    void loaderTablesAreReleased();

private:
    // Holds orvela.ini. It lives as long as the test object, so the path set once in
    // initTestCase() stays valid for every test.
    QTemporaryDir m_dir;
};

namespace {
// A platform whose status query fails. request() would still grant, so the failure that the
// service meets can only come from status().
class ThrowingPermissions : public Permissions
{
public:
    QCoro::Task<PermissionStatus> status(Permission) override
    {
        throw std::runtime_error("platform channel gone");
        // Not reached, yet needed: it makes status() a coroutine, so the exception is kept in the
        // task and thrown at the co_await rather than out of the call itself.
        co_return PermissionStatus::granted;
    }
    QCoro::Task<PermissionStatus> request(Permission) override
    {
        co_return PermissionStatus::granted;
    }
};

// The file is flushed and closed when f goes out of scope, so the text is on disk before the
// caller's next statement.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Where this program's relocation table lies in memory, read from the file's own section
// table (not from what the loader was told).
struct Span
{
    // Half open: `to` is one past the last byte. Both stay 0 when no table was found, which the
    // test treats as too small to check.
    quintptr from = 0;
    quintptr to = 0;
};
Span relocationTable()
{
    QFile program(QStringLiteral("/proc/self/exe"));
    if (!program.open(QIODevice::ReadOnly))
        return {};
    Elf64_Ehdr header{};
    // e_shoff is the file offset of the section table. A short read or a failed seek gives the
    // empty span.
    if (program.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header) || !program.seek(qint64(header.e_shoff)))
        return {};
    QList<Elf64_Shdr> sections(header.e_shnum);
    program.read(reinterpret_cast<char *>(sections.data()), qint64(sizeof(Elf64_Shdr)) * header.e_shnum);
    // A section's name is an offset into one string table, and e_shstrndx tells which section
    // holds that table.
    const Elf64_Shdr &names = sections.value(header.e_shstrndx);
    program.seek(qint64(names.sh_offset));
    const QByteArray strings = program.read(qint64(names.sh_size));
    quintptr base = 0;
    // Section addresses are relative to where the program was loaded. The first object reported is
    // the main program, and returning 1 stops the walk there, before a shared library could
    // overwrite base.
    dl_iterate_phdr([](dl_phdr_info *info, size_t, void *out) -> int {
        *static_cast<quintptr *>(out) = info->dlpi_addr;
        return 1;
    }, &base);
    for (const Elf64_Shdr &section : sections)
        if (qstrcmp(strings.constData() + section.sh_name, ".rela.dyn") == 0)
            return {base + section.sh_addr, base + section.sh_addr + section.sh_size};
    return {};
}

// Pages of [from, to) that are in this process's memory now (whole pages only).
int residentPages(const Span &span)
{
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    QFile map(QStringLiteral("/proc/self/pagemap"));
    // -1 satisfies neither check in the test, so an unreadable map cannot pass for zero pages.
    if (!map.open(QIODevice::ReadOnly))
        return -1;
    int resident = 0;
    // Rounds the start up and the end down. With 4096-byte pages, 0x1800 to 0x4200 gives page
    // numbers 2 and 3; the partly covered pages 1 and 4 are left out.
    for (quintptr at = (span.from + page - 1) / page; at < span.to / page; ++at) {
        quint64 entry = 0;
        // The map holds one 64-bit entry per virtual page, so the page number times 8 is the file
        // offset.
        map.seek(qint64(at * sizeof entry));
        map.read(reinterpret_cast<char *>(&entry), sizeof entry);
        // The top bit says that the page is present, so the shift yields 0 or 1. An entry that
        // could not be read stays 0.
        resident += int(entry >> 63);
    }
    return resident;
}
} // namespace

void TestPlatformLayers::initTestCase()
{
    qputenv("ORVELA_CONFIG_FILE", QFile::encodeName(m_dir.filePath(QStringLiteral("orvela.ini"))));
}

void TestPlatformLayers::cleanup()
{
    // This runs after each data row too, so a row without a variable or a file does not see those
    // of the row before.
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
    // Whole megabytes, rounded down: 16303512 / 1024 is 15921.4, reported as 15921. MemFree in the
    // same file must not be taken for it.
    QCOMPARE(d.systemMemoryInMegabytes, qint64(16303512 / 1024));
    QCOMPARE(d.computerName, QSysInfo::machineHostName());
    QVERIFY(!d.productName.isEmpty());
}

void TestPlatformLayers::systemDeviceInfoWithoutMemoryFails()
{
    QTemporaryDir proc;
    // The folder is left empty, so there is no meminfo to read.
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
    // The coroutine uses the local layer by reference; waitFor() blocks until it ends, so the
    // layer outlives it.
    QVERIFY(QCoro::waitFor(failed(layer)));
}

void TestPlatformLayers::processorCount_data()
{
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("arm style") << QByteArray("processor : 0\nBogoMIPS : 50\nprocessor : 1\nprocessor : 2\n") << 3;
    // Only the field name counts: the first line has "processor" in its value, which leaves one
    // match.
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
    // The file says on and the variable says off, so the row shows which of the two decides.
    QTest::newRow("env wins") << QByteArray("[ui]\nreduced_motion=true\n") << QByteArray("0") << false;
    QTest::newRow("env on") << QByteArray() << QByteArray("Yes") << true;
    QTest::newRow("nonsense off") << QByteArray() << QByteArray("sometimes") << false;
}

void TestPlatformLayers::reducedMotionSetting()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, env);
    QFETCH(bool, enabled);
    // An empty column means no file at all, and below, a variable that is not set rather than one
    // set to nothing.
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
    // A null instance brings the default back rather than leaving the accessor empty.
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
    // mediaAsked stands for microphone and camera together, as every row gives all three
    // permissions the same status.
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
    // The order is compared as well: notification, microphone, camera. The limited row expects the
    // first alone.
    QCOMPARE(fake->requested(), expected);
    // Statuses are read in the fixed order, each before its request.
    QCOMPARE(fake->calls.front().second, Permission::notification);
    QCOMPARE(fake->calls.back().second, Permission::camera);
}

void TestPlatformLayers::initialPermissionsSurviveAFailingPlatform()
{
    Permissions::setInstance(std::make_shared<ThrowingPermissions>());
    // There is nothing to compare: an exception leaving the service would come out of waitFor()
    // and fail the test.
    QCoro::waitFor(PermissionsService::instance().requestInitialPermissions());
}

QTEST_MAIN(TestPlatformLayers)
// The loader's table of this program's relocations leaves memory once it has been used.
void TestPlatformLayers::loaderTablesAreReleased()
{
    const Span table = relocationTable();
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    // Two page lengths hold at least one whole page wherever they start: 0x1800 to 0x3800 covers
    // 0x2000 to 0x3000. The empty span is skipped here too.
    if (table.to < table.from + 2 * page)
        QSKIP("this build's relocation table fills no whole page");
    // Read it once so that every page is in, as after the loader's own pass.
    for (quintptr at = table.from; at < table.to; at += page)
        [[maybe_unused]] const char byte = *reinterpret_cast<const volatile char *>(at);
    // Without this, a zero at the end would prove nothing, as the pages might never have been
    // counted as present.
    QVERIFY(residentPages(table) > 0);

    FreedMemory::releaseLoaderTables();
    QCOMPARE(residentPages(table), 0);
}

#include "tst_platform_layers.moc"

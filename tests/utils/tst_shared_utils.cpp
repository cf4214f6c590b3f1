/*
 * Checks small shared helpers: window-width classes, clock-time text, machine-format dates, login
 * names, server URLs, selection colours, the quick-fill switch and device information. Most checks
 * come in pairs, where a _data slot fills a table and Qt runs the slot of the same name once per
 * row, fetching the columns by name. The helpers read process-wide state such as the base URL, the
 * language, environment variables and the DeviceInfo instance. The base URL is set once before the
 * tests, while cleanup resets the language, the account variable and the instance after each run.
 */
#include "config/api_config.h"
#include "l10n/l10n.h"
#include "platform/device_info.h"
#include "support/fakes/fake_platform.h"
#include "utils/absolute_url.h"
#include "utils/device_info_helper.h"
#include "utils/machine_date.h"
#include "utils/quick_fill.h"
#include "utils/responsive_helper.h"
#include "utils/time_formatter.h"
#include "utils/ui/selection_style.h"
#include "utils/visible_user.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

// Makes DeviceType known to Qt's meta-type system, which addColumn and QFETCH rely on to store and
// check a column's type.
Q_DECLARE_METATYPE(DeviceType)

class TestSharedUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void deviceType_data();
    void deviceType();
    void deviceTypeFollowsTheWindowNotTheWidget();

    void formatToAMPM_data();
    void formatToAMPM();
    void calculateEndTime_data();
    void calculateEndTime();
    void bookingTimeSlot_data();
    void bookingTimeSlot();
    void timeRange_data();
    void timeRange();

    void machineDateIgnoresLanguage();

    void usuarioVisivel_data();
    void usuarioVisivel();
    void absoluteUrl_data();
    void absoluteUrl();
    void selectedSurface();

    void quickFill_data();
    void quickFill();

    void deviceInfoCarriesAppAndMachine();
    void deviceInfoFailureBecomesError();

private:
    // Lives as long as the test object, so the path stays valid for the whole run; the directory
    // is removed on destruction. No none.ini is created in it here.
    QTemporaryDir m_configDir;
};

void TestSharedUtils::initTestCase()
{
    // Keep the developer's own config file out of the settings read here.
    qputenv("ORVELA_CONFIG_FILE", QFile::encodeName(m_configDir.filePath(QStringLiteral("none.ini"))));
    // The trailing slash matters to absoluteUrl, whose rows expect exactly one slash between host
    // and path.
    ApiConfig::overrideBaseUrl(QStringLiteral("https://svc.example/"));
}

// Qt calls this after each data row, even when a check failed and returned early, so a test may
// change these settings without undoing them itself.
void TestSharedUtils::cleanup()
{
    L10n::setLanguage(QStringLiteral("en"));
    qunsetenv("ORVELA_DEVELOPER_ACCOUNT");
    DeviceInfo::setInstance(nullptr);
}

void TestSharedUtils::deviceType_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<DeviceType>("type");
    // The rows sit on both sides of each limit: 599 is still mobile and 600 already tablet, 1199
    // is tablet and 1200 desktop.
    QTest::newRow("0") << 0 << DeviceType::mobile;
    QTest::newRow("599") << 599 << DeviceType::mobile;
    QTest::newRow("600") << 600 << DeviceType::tablet;
    QTest::newRow("1199") << 1199 << DeviceType::tablet;
    QTest::newRow("1200") << 1200 << DeviceType::desktop;
}

void TestSharedUtils::deviceType()
{
    QFETCH(int, width);
    QFETCH(DeviceType, type);
    QCOMPARE(ResponsiveHelper::getDeviceType(width), type);
    // The shortcut must agree with the full classification on every row, so at 600 it has to be
    // false.
    QCOMPARE(ResponsiveHelper::isMobile(width), type == DeviceType::mobile);
}

void TestSharedUtils::deviceTypeFollowsTheWindowNotTheWidget()
{
    QWidget window;
    window.resize(1200, 800);
    // The window owns the child and deletes it when it leaves scope, so there is no delete here.
    auto *child = new QWidget(&window);
    child->resize(300, 100);
    // The child's own 300 pixels would give mobile; desktop can only come from the window's 1200.
    QCOMPARE(ResponsiveHelper::getDeviceType(child), DeviceType::desktop);
    // Both widths are mobile now, so this step shows that the earlier desktop answer is not kept
    // once the window shrinks.
    window.resize(599, 800);
    QVERIFY(ResponsiveHelper::isMobile(child));
}

void TestSharedUtils::formatToAMPM_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("morning") << "09:05" << "9:05 AM";
    QTest::newRow("noon") << "12:30" << "12:30 PM";
    QTest::newRow("midnight hour") << "00:15" << "12:15 AM";
    QTest::newRow("afternoon") << "13:00" << "1:00 PM";
    // Midnight at the end of a day is midnight, not noon.
    QTest::newRow("24:00") << "24:00" << "12:00 AM";
    // Hours 24 to 47 belong to the next day and lose 24 before formatting: 31 - 24 = 7, hence 7:59
    // AM.
    QTest::newRow("next day's morning") << "31:59" << "7:59 AM";
    QTest::newRow("last minute of the next day") << "47:59" << "11:59 PM";
    // 48 is the first hour refused. Input that cannot be read as a time comes back unchanged, not
    // as an empty string.
    QTest::newRow("beyond the next day") << "48:00" << "48:00";
    QTest::newRow("far beyond") << "99999:00" << "99999:00";
    QTest::newRow("minutes above 59") << "12:75" << "12:75";
    QTest::newRow("negative hour") << "-1:00" << "-1:00";
    // One-digit minutes are accepted and padded, while the hour is shown without a leading zero.
    QTest::newRow("single-digit minutes padded") << "7:5" << "7:05 AM";
    QTest::newRow("no colon") << "9" << "9";
    QTest::newRow("three parts") << "09:00:00" << "09:00:00";
    QTest::newRow("not a number") << "ab:cd" << "ab:cd";
    QTest::newRow("empty") << "" << "";
}

void TestSharedUtils::formatToAMPM()
{
    QFETCH(QString, time);
    QFETCH(QString, shown);
    QCOMPARE(TimeFormatter::formatToAMPM(time), shown);
}

void TestSharedUtils::calculateEndTime_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("end");
    QTest::newRow("seven hours") << "09:30" << "SEVEN_HOURS" << "16:30";
    QTest::newRow("one hour") << "08:00" << "ONE_HOUR" << "09:00";
    QTest::newRow("lower-case name") << "08:00" << "two_hours" << "10:00";
    // A duration name that is not recognised counts as four hours, so 09:30 gives 13:30.
    QTest::newRow("unknown name is four hours") << "09:30" << "HALF_DAY" << "13:30";
    // The hour runs on past 24 (22 + 4 = 26), which keeps the information that the end falls on
    // the next day.
    QTest::newRow("no wrap at midnight") << "22:15" << "FOUR_HOURS" << "26:15";
    QTest::newRow("bad start unchanged") << "nine" << "ONE_HOUR" << "nine";
    QTest::newRow("start beyond a day unchanged") << "99999:00" << "EIGHT_HOURS" << "99999:00";
    QTest::newRow("minutes above 59 unchanged") << "12:75" << "ONE_HOUR" << "12:75";
    QTest::newRow("last minute plus eight hours") << "23:59" << "EIGHT_HOURS" << "31:59";
}

void TestSharedUtils::calculateEndTime()
{
    QFETCH(QString, start);
    QFETCH(QString, duration);
    QFETCH(QString, end);
    QCOMPARE(TimeFormatter::calculateEndTime(start, duration), end);
}

void TestSharedUtils::bookingTimeSlot_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("shown");
    QTest::newRow("same day") << "09:30" << "THREE_HOURS" << "9:30 AM - 12:30 PM";
    // 16 + 8 gives 24:00, which still closes the same day and carries no mark; 23:59 plus eight
    // hours gives 31:59 and does.
    QTest::newRow("ends at midnight") << "16:00" << "EIGHT_HOURS" << "4:00 PM - 12:00 AM";
    QTest::newRow("past midnight") << "23:59" << "EIGHT_HOURS" << "11:59 PM - 7:59 AM (next day)";
    QTest::newRow("start beyond a day") << "99999:00" << "ONE_HOUR" << "99999:00";
    // Hour 25 lies in the range formatToAMPM takes, but a booking must start within its own day,
    // so the start is returned alone, without a range.
    QTest::newRow("start at the next day's hour") << "25:00" << "ONE_HOUR" << "25:00";
    QTest::newRow("not a time") << "nine" << "ONE_HOUR" << "nine";
}

void TestSharedUtils::bookingTimeSlot()
{
    QFETCH(QString, start);
    QFETCH(QString, duration);
    QFETCH(QString, shown);
    QCOMPARE(TimeFormatter::formatBookingTimeSlot(start, duration), shown);
}

void TestSharedUtils::timeRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("shown");
    QTest::newRow("same day") << "09:00" << "17:30" << "9:00 AM - 5:30 PM";
    QTest::newRow("end written past 24") << "22:00" << "26:15" << "10:00 PM - 2:15 AM (next day)";
    // An end earlier than the start is taken as the next day, with the same mark as an end written
    // past 24.
    QTest::newRow("end before the start") << "22:00" << "01:00" << "10:00 PM - 1:00 AM (next day)";
    QTest::newRow("midnight sharp closes the day") << "22:00" << "24:00" << "10:00 PM - 12:00 AM";
    // Each side is formatted on its own: one that is not a valid time stays as written while the
    // other is still converted.
    QTest::newRow("impossible end as is") << "09:00" << "99999:00" << "9:00 AM - 99999:00";
    QTest::newRow("impossible start as is") << "12:75" << "13:00" << "12:75 - 1:00 PM";
}

void TestSharedUtils::timeRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, shown);
    QCOMPARE(TimeFormatter::formatTimeRange(start, end), shown);
    // The mark is in the user's language.
    if (shown.endsWith(QStringLiteral("(next day)"))) {
        L10n::setLanguage(QStringLiteral("fr"));
        const QString french = TimeFormatter::formatTimeRange(start, end);
        // Switched back before the check, because QVERIFY2 leaves the function when it fails.
        L10n::setLanguage(QStringLiteral("en"));
        QVERIFY2(french.endsWith(QStringLiteral("(le lendemain)")), qPrintable(french));
    }
}

void TestSharedUtils::machineDateIgnoresLanguage()
{
    L10n::setLanguage(QStringLiteral("ta"));
    // L10n and QLocale hold separate settings, so both are changed to show that neither affects
    // the result.
    QLocale::setDefault(QLocale(QStringLiteral("ta")));
    // A one-digit month and day make missing zero padding visible.
    const QDate d(2025, 3, 7);
    QCOMPARE(MachineDate::date().format(d), QStringLiteral("2025-03-07"));
    QCOMPARE(MachineDate::month().format(d), QStringLiteral("2025-03"));
    QCOMPARE(MachineDate::date().parse(QStringLiteral("2025-03-07")), d);
    QVERIFY(!MachineDate::date().parse(QStringLiteral("07/03/2025")).isValid());
    // cleanup does not touch the default locale, so it is reset here for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

void TestSharedUtils::usuarioVisivel_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("visible");
    QTest::newRow("mail") << "ana.souza@corp.example" << "ana.souza";
    QTest::newRow("plain") << "ana" << "ana";
    // Cutting at a leading @ would leave an empty name, so the login is kept whole.
    QTest::newRow("leading at stays whole") << "@ana" << "@ana";
    QTest::newRow("first at wins") << "a@b@c" << "a";
    QTest::newRow("empty") << "" << "";
}

void TestSharedUtils::usuarioVisivel()
{
    QFETCH(QString, login);
    QFETCH(QString, visible);
    // The leading :: is required: inside the class, the slot of the same name hides the free
    // function and takes no argument.
    QCOMPARE(::usuarioVisivel(login), visible);
}

void TestSharedUtils::absoluteUrl_data()
{
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<QString>("absolute");
    // No value and an empty value both give an empty string, not the bare base URL.
    QTest::newRow("none") << std::optional<QString>() << "";
    QTest::newRow("empty") << std::optional<QString>(QString()) << "";
    QTest::newRow("leading slash") << std::optional<QString>(QStringLiteral("/uploads/a.png"))
                                   << "https://svc.example/uploads/a.png";
    QTest::newRow("no slash") << std::optional<QString>(QStringLiteral("uploads/a.png"))
                              << "https://svc.example/uploads/a.png";
    // An address that already has an http or https scheme passes through without the base URL.
    QTest::newRow("https") << std::optional<QString>(QStringLiteral("https://cdn.example/a.png"))
                           << "https://cdn.example/a.png";
    QTest::newRow("http") << std::optional<QString>(QStringLiteral("http://cdn.example/a.png"))
                          << "http://cdn.example/a.png";
}

void TestSharedUtils::absoluteUrl()
{
    QFETCH(std::optional<QString>, url);
    QFETCH(QString, absolute);
    QCOMPARE(getAbsoluteUrl(url), absolute);
}

void TestSharedUtils::selectedSurface()
{
    const QColor dark = SelectionStyle::selectedSurface(true);
    const QColor light = SelectionStyle::selectedSurface(false);
    // rgb() reports an opaque colour whatever the alpha, so this compares the hue alone; the
    // opacity is checked below.
    QCOMPARE(dark.rgb(), QColor(0x10, 0xB9, 0x81).rgb());
    QCOMPARE(light.rgb(), dark.rgb());
    // QColor stores alpha with limited precision, so it is compared as a rounded percentage: 12 on
    // dark, 8 on light.
    QCOMPARE(qRound(dark.alphaF() * 100), 12);
    QCOMPARE(qRound(light.alphaF() * 100), 8);
}

void TestSharedUtils::quickFill_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<std::optional<QString>>("login");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nobody signed in") << "dev" << std::optional<QString>() << false;
    QTest::newRow("same user by mail")
        << "dev" << std::optional<QString>(QStringLiteral("Dev@Corp.example")) << true;
    QTest::newRow("account setting in capitals")
        << "DEV" << std::optional<QString>(QStringLiteral("dev")) << true;
    QTest::newRow("other user") << "dev" << std::optional<QString>(QStringLiteral("ana")) << false;
    // Both sides are empty and would compare equal, yet an empty account must never enable quick
    // fill.
    QTest::newRow("unset account, empty login")
        << "" << std::optional<QString>(QString()) << false;
}

void TestSharedUtils::quickFill()
{
    QFETCH(QString, account);
    QFETCH(std::optional<QString>, login);
    QFETCH(bool, enabled);
    qputenv("ORVELA_DEVELOPER_ACCOUNT", account.toUtf8());
    QCOMPARE(quickFillEnabled(login), enabled);
}

void TestSharedUtils::deviceInfoCarriesAppAndMachine()
{
    auto fake = std::make_shared<fakes::FakeDeviceInfo>();
    DeviceInfo::setInstance(fake);
    // waitFor runs an event loop until the coroutine finishes, so the test can stay an ordinary
    // slot.
    const QVariantMap info = QCoro::waitFor(DeviceInfoHelper::getDeviceInfo());
    // Compared with the helper's own answer instead of a literal, so the test holds on any
    // platform.
    QCOMPARE(info.value(QStringLiteral("platform")).toString(), DeviceInfoHelper::platformName());
    QVERIFY(!info.value(QStringLiteral("appName")).toString().isEmpty());
    QVERIFY(!info.value(QStringLiteral("appVersion")).toString().isEmpty());
    // Only the key's presence is required; an empty build number passes.
    QVERIFY(info.contains(QStringLiteral("buildNumber")));
    // These literals repeat what an unmodified FakeDeviceInfo supplies, so a change to its
    // defaults must be made here too.
    QCOMPARE(info.value(QStringLiteral("computerName")).toString(), QStringLiteral("DESK-01"));
    QCOMPARE(info.value(QStringLiteral("numberOfCores")).toInt(), 8);
    QCOMPARE(info.value(QStringLiteral("systemMemoryInMegabytes")).toLongLong(), 16384);
    QCOMPARE(info.value(QStringLiteral("productName")).toString(), QStringLiteral("Test OS 1"));
    QCOMPARE(info.value(QStringLiteral("displayVersion")).toString(), QStringLiteral("24H2"));
    QVERIFY(!info.contains(QStringLiteral("error")));
    // All machine fields must come from a single read of the device per request.
    QCOMPARE(fake->reads, 1);
}

void TestSharedUtils::deviceInfoFailureBecomesError()
{
    auto fake = std::make_shared<fakes::FakeDeviceInfo>();
    // Must be set before getDeviceInfo runs, since the fake reports this text as its failure.
    fake->failure = QStringLiteral("no access to /proc");
    DeviceInfo::setInstance(fake);
    const QVariantMap info = QCoro::waitFor(DeviceInfoHelper::getDeviceInfo());
    // The failure reaches the caller as an entry in the map, beside the platform field; the
    // machine fields are left out.
    QCOMPARE(info.value(QStringLiteral("error")).toString(), QStringLiteral("no access to /proc"));
    QVERIFY(!info.contains(QStringLiteral("computerName")));
    QVERIFY(info.contains(QStringLiteral("platform")));
}

// The QWidget test needs a QApplication, which QTEST_MAIN creates when Qt Widgets is in use. The
// .moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSharedUtils)
#include "tst_shared_utils.moc"

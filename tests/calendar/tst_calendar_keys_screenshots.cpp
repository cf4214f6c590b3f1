// Renders the calendar with a day focused by the keys (month and year views, dark and
// light, English and Tamil, wide and narrow) into PNGs for a look by eye, into
// $ORVELA_SCREENSHOT_DIR or next to the test binary; checks the focused day shows the
// shared ring in each.
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "screens/calendar/calendar_screen.h"
#include "services/ui/router/router_animations.h"
#include "support/test_support.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QtTest>

class TestCalendarKeysScreenshots : public QObject, testsupport::StandinApp
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        AppTheme::installFonts();
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }
    void cleanup()
    {
        stopApp();
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
    }

    void focusedDays_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("en dark wide") << "en" << true << 1280;
        QTest::newRow("en light wide") << "en" << false << 1280;
        QTest::newRow("ta dark wide") << "ta" << true << 1280;
        QTest::newRow("ta light narrow") << "ta" << false << 480;
        QTest::newRow("ta dark narrow") << "ta" << true << 480;
        QTest::newRow("en light narrow") << "en" << false << 480;
        QTest::newRow("en dark narrow") << "en" << true << 480;
    }
    void focusedDays()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        L10n::setLanguage(language);
        L10n::applyDateLocale();
        testsupport::setDarkTheme(dark);
        const QString tag = QStringLiteral("%1_%2_%3").arg(language, dark ? "dark" : "light").arg(width);
        startApp(QStringLiteral("MANAGER"), QStringLiteral("/app/book"), {width, 860});
        signInAs(QStringLiteral("marco.manager"));
        nav->go(QStringLiteral("/app/book/engagement?draftId=none"));
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        testsupport::waitUntilQuiet(fx->server());
        for (const bool year : {false, true}) {
            auto *toggle = nav->findChild<QPushButton *>(year ? QStringLiteral("calendarYearToggle")
                                                              : QStringLiteral("calendarMonthToggle"));
            QVERIFY(toggle);
            toggle->click();
            toggle->setFocus(Qt::TabFocusReason);
            // Into the grid by Tab, then a week on by the arrows. The grid of the chosen
            // view may still be on its way on a slow machine: Tab goes round the page
            // until it is there.
            [[maybe_unused]] const bool inGrid = QTest::qWaitFor([] {
                if (qobject_cast<DayCell *>(QApplication::focusWidget()))
                    return true;
                testsupport::press(Qt::Key_Tab);
                return false;
            }, 20000);
            auto *day = qobject_cast<DayCell *>(QApplication::focusWidget());
            QVERIFY2(day, qPrintable(testsupport::focusDescription()));
            testsupport::press(Qt::Key_Down);
            day = qobject_cast<DayCell *>(QApplication::focusWidget());
            QVERIFY(day);
            QVERIFY(KeyboardAccess::focusRingShown(day));
            QVERIFY(testsupport::saveScreenshot(nav.get(), QStringLiteral("calendar_keys_%1_%2.png").arg(year ? "year" : "month", tag)));
        }
    }
};

QTEST_MAIN(TestCalendarKeysScreenshots)
#include "tst_calendar_keys_screenshots.moc"

// The rooms page under the header's theme switch, in the whole signed-in window against
// the stand-in: the switch only restyles it. The chosen week and day, the keyboard's
// place and the booking form open over the page (with what was typed in it) stay, the
// form takes the new theme's colours too, and nothing is asked of the service again.
#include "app_start.h"
#include "providers/theme_provider.h"
#include "screens/rooms/rooms_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "support/test_support.h"
#include "utils/venue_clock.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/rooms/room_booking_form.h"
#include "widgets/rooms/room_day_panel.h"
#include "widgets/rooms/rooms_ui.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestRoomsTheme : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = true;

    // The rooms page of a user, on a Tuesday the service and the page share, loaded.
    RoomsScreen *openRooms(bool startDark)
    {
        useTheme(startDark);
        const QDateTime now = testsupport::weekdayAhead();
        VenueClock::setClock([now] { return now; });
        testsupport::ProgramStart start;
        start.service = std::make_shared<standin::StandinService>();
        start.service->setClock([now] { return now.toUTC(); });
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/book/rooms"));
        RoomsScreen *screen = nullptr;
        [&] { QTRY_VERIFY((screen = shown<RoomsScreen>()) && !screen->isLoading()); }();
        settle();
        return screen;
    }

    static void themeRows()
    {
        addThemeDirections();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        m_wasDark = ThemeProvider::instance().isDark();
    }
    void cleanup()
    {
        stopProgram();
        VenueClock::setClock({});
        useTheme(m_wasDark);
    }

    void pageKeepsItsDayAndFocus_data() { themeRows(); }
    void pageKeepsItsDayAndFocus()
    {
        QFETCH(bool, startDark);
        QPointer<RoomsScreen> screen = openRooms(startDark);
        QVERIFY(screen);
        // The next week's Thursday, chosen as a person does, with the keyboard on it.
        screen->findChild<QPushButton *>(QStringLiteral("nextWeek"))->click();
        QTRY_VERIFY(!screen->isLoading());
        screen->dayCell(4)->click();
        QTRY_VERIFY(!screen->isLoading());
        settle();
        const QDate day = screen->weekDates().value(4);
        QCOMPARE(screen->selectedDay(), day);
        screen->dayCell(4)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->dayCell(4)));
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<RoomsScreen>(), screen.data());
        QCOMPARE(screen->weekOffset(), 1);
        QCOMPARE(screen->selectedDay(), day);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->dayCell(4)));
        // The month's title and the chosen day are drawn in the new theme: dark text and
        // a black cell in the light one, light text and a white cell in the dark one.
        const QString month = screen->findChild<QLabel *>(QStringLiteral("roomsMonth"))->styleSheet();
        QVERIFY2(month.contains(startDark ? u"#ff111827" : u"#fff4f4f5"), qPrintable(month));
        QTRY_COMPARE(screen->dayCell(4)->shownLook().fill, startDark ? QColor(Qt::black) : QColor(Qt::white));
    }

    void openFormKeepsWhatWasTyped_data() { themeRows(); }
    void openFormKeepsWhatWasTyped()
    {
        QFETCH(bool, startDark);
        QPointer<RoomsScreen> screen = openRooms(startDark);
        QVERIFY(screen);
        QTest::mouseClick(screen->card(RoomType::BRIEFING_ROOM), Qt::LeftButton);
        QPointer<RoomDayPanel> day;
        QTRY_VERIFY(day = shown<RoomDayPanel>());
        day->bookButton()->click();
        QPointer<RoomBookingForm> form;
        QTRY_VERIFY(form = shown<RoomBookingForm>());
        form->purposeField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form->purposeField(), QStringLiteral("Partner sync"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->purposeField()));
        settle();
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<RoomsScreen>(), screen.data());
        QCOMPARE(shown<RoomBookingForm>(), form.data());
        QCOMPARE(form->purposeField()->toPlainText(), QStringLiteral("Partner sync"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->purposeField()));
        // The form's surface, its title and its fields are in the new theme's colours.
        const QString surface = startDark ? QStringLiteral("#ffffffff") : QStringLiteral("#ff18181b");
        QVERIFY2(form->styleSheet().contains(surface), qPrintable(form->styleSheet()));
        const QString title = form->findChild<QLabel *>(QStringLiteral("headerTitle"))->styleSheet();
        QVERIFY2(title.contains(startDark ? u"#ff111827" : u"#fff4f4f5"), qPrintable(title));
        const QString field = form->purposeField()->styleSheet();
        QVERIFY2(field.contains(startDark ? u"#F9FAFB" : u"#27272A"), qPrintable(field));
    }
};

QTEST_MAIN(TestRoomsTheme)
#include "tst_rooms_theme.moc"

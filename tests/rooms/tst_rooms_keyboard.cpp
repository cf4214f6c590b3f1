// Booking a room by keys alone, against the stand-in: a room card takes the focus and
// opens with Enter, the day panel's timeline blocks open their booking, the time
// picker takes typed keys, a refused booking leaves the focus on the submit button,
// and every panel keeps the keyboard and names its controls.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "screens/rooms/rooms_screen.h"
#include "services/rooms/room_rules.h"
#include "support/accessibility_tree.h"
#include "support/test_support.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/toast_notification.h"
#include "widgets/rooms/room_booking_form.h"
#include "widgets/rooms/room_day_panel.h"
#include "widgets/rooms/rooms_ui.h"
#include "utils/venue_clock.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using testsupport::press;
using testsupport::tabTo;

class TestRoomsKeyboard : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    template<typename T>
    T *shown()
    {
        const auto all = nav->findChildren<T *>();
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all[i]->isVisible())
                return all[i];
        return nullptr;
    }

    // Tabs to a control inside the open panel, failing the test if Tab leaves it.
    QWidget *tabInPanel(QWidget *inside, const QString &name)
    {
        AdaptivePanel *panel = AdaptivePanel::of(inside);
        [&] { QVERIFY(panel); }();
        if (!panel)
            return nullptr;
        QString where;
        QWidget *w = tabTo(name, panel, QString(), false, 80, &where);
        [&] { QVERIFY2(w, qPrintable(name + QStringLiteral(": ") + where)); }();
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](std::chrono::milliseconds, QObject *, std::function<void()>) {});
        KeyboardAccess::install();
    }

    void init()
    {
        // The service and the screens share one moment, set before anything is asked.
        testsupport::NavigatorStart start;
        start.role = QStringLiteral("USER");
        start.size = QSize(1200, 800);
        start.service = std::make_shared<standin::StandinService>();
        const QDateTime now = testsupport::weekdayAhead();
        start.service->setClock([now] { return now.toUTC(); });
        VenueClock::setClock([now] { return now; });
        start.login = QStringLiteral("ueli.user");
        start.active = true;
        startApp(start);
    }

    void cleanup()
    {
        stopApp();
        // A task still waiting when the program ends is leaked with all it holds: the
        // closed windows end their panels and loads, and those tasks finish here.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        VenueClock::setClock({});
    }

    void booksARoomByKeysAlone()
    {
        auto *screen = new RoomsScreen(false);
        screen->setParent(nav.get());
        screen->setGeometry(0, 0, 1100, 760);
        screen->show();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY2(testsupport::accessibilityProblems(screen).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(screen).join(u'\n')));

        // The card takes the focus by Tab, shows the ring and opens with Enter.
        RoomCard *card = screen->card(RoomType::BRIEFING_ROOM);
        QString where;
        QVERIFY2(tabTo(card->objectName(), nullptr, QString(), false, 80, &where), qPrintable(where));
        QVERIFY(KeyboardAccess::focusRingShown(card));
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Button);
        press(Qt::Key_Return);
        QTRY_VERIFY(shown<RoomDayPanel>());
        auto *day = shown<RoomDayPanel>();
        QTRY_VERIFY(testsupport::focusWithin(AdaptivePanel::of(day)));
        QVERIFY2(testsupport::accessibilityProblems(AdaptivePanel::of(day)).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(AdaptivePanel::of(day)).join(u'\n')));

        QVERIFY(tabInPanel(day, QStringLiteral("bookRoom")));
        press(Qt::Key_Space);
        QTRY_VERIFY(shown<RoomBookingForm>());
        auto *form = shown<RoomBookingForm>();
        QTRY_VERIFY(AdaptivePanel::of(form));
        QVERIFY2(testsupport::accessibilityProblems(AdaptivePanel::of(form)).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(AdaptivePanel::of(form)).join(u'\n')));

        // The time button says the time; its picker starts on the hours, which take
        // the arrow keys, and the focus comes back to the button.
        auto *start = tabInPanel(form, QStringLiteral("startTime"));
        QVERIFY(start);
        QCOMPARE(start->accessibleName(), QStringLiteral("Start Time, 10:30"));
        press(Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<QComboBox *>(QApplication::focusWidget()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("pickerHours"));
        press(Qt::Key_Down);
        QVERIFY(tabInPanel(QApplication::focusWidget(), QStringLiteral("pickerDone")));
        press(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QCOMPARE(form->startMinute(), 11 * 60 + 30);
        QCOMPARE(start->accessibleName(), QStringLiteral("Start Time, 11:30"));

        QVERIFY(tabInPanel(form, QStringLiteral("purpose")));
        testsupport::type(QStringLiteral("Partner sync"));
        // Tab leaves the multi-line field instead of typing into it.
        QVERIFY(tabInPanel(form, QStringLiteral("attendees")));
        QCOMPARE(form->purposeField()->toPlainText(), QStringLiteral("Partner sync"));
        press(Qt::Key_A, Qt::ControlModifier);
        testsupport::type(QStringLiteral("3"));

        // The service refuses a time past closing: the focus stays on the submit button.
        form->setPicked(true, 19 * 60 + 30);
        form->setPicked(false, 20 * 60 + 30);
        auto *submit = tabInPanel(form, QStringLiteral("submitBooking"));
        QVERIFY(submit);
        press(Qt::Key_Return);
        QTRY_VERIFY(SnackBar::current(form));
        // The refusal is an alert that a screen reader finds on screen, and speaks.
        QVERIFY2(testsupport::shownAlerts(nav.get()).contains(SnackBar::current(form)->message()),
                 qPrintable(testsupport::accessibilityTree(nav.get()).join(u'\n')));
        QTRY_VERIFY(submit->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), submit);

        form->setPicked(false, 20 * 60);
        QSignalSpy reloaded(screen, &RoomsScreen::loadFinished);
        press(Qt::Key_Return);
        QVERIFY(reloaded.wait());
        QCOMPARE(screen->card(RoomType::BRIEFING_ROOM)->pendingCount(), 1);
    }

    // A text field of the booking form shows that it holds the keyboard: its edge is
    // drawn otherwise than when the focus stands elsewhere, in either theme.
    void formFieldsShowTheFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("dark");
        QTest::newRow("purpose, dark") << QStringLiteral("purpose") << true;
        QTest::newRow("attendees, dark") << QStringLiteral("attendees") << true;
        QTest::newRow("purpose, light") << QStringLiteral("purpose") << false;
        QTest::newRow("attendees, light") << QStringLiteral("attendees") << false;
    }
    void formFieldsShowTheFocus()
    {
        QFETCH(QString, field);
        QFETCH(bool, dark);
        auto *form = new RoomBookingForm(RoomType::BRIEFING_ROOM, testsupport::weekdayAhead().date(), dark,
                                         [](QJsonObject) -> QCoro::Task<bool> { co_return false; });
        form->setParent(nav.get());
        form->setGeometry(0, 0, 560, 640);
        form->show();
        auto *input = form->findChild<QWidget *>(field);
        auto *submit = form->findChild<QWidget *>(QStringLiteral("submitBooking"));
        QVERIFY(input && submit);
        // The middle of the field's left edge: its border, clear of the rounded corners.
        auto edge = [input] {
            const QImage shot = input->grab().toImage();
            return shot.pixelColor(0, shot.height() / 2);
        };
        submit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(submit->hasFocus());
        const QColor resting = edge();
        input->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(input->hasFocus());
        QVERIFY2(edge() != resting, qPrintable(field + QStringLiteral(" looks the same with the focus")));
        delete form;
    }

    // A booked block of the timeline is a named button that opens its booking.
    void timelineBlocksOpenFromTheKeyboard()
    {
        const QString token = reviewtest::signIn(*service, QStringLiteral("ueli.user"));
        reviewtest::call(*service, "POST", "/api/rooms",
                         {{"room", "AGILE_SPACE"},
                          {"date", testsupport::weekdayAhead().date().toString(Qt::ISODate)},
                          {"startTime", "14:00"},
                          {"endTime", "15:00"},
                          {"purpose", "Sync"},
                          {"attendees", 3}},
                         token);
        auto *screen = new RoomsScreen(false);
        screen->setParent(nav.get());
        screen->setGeometry(0, 0, 1100, 760);
        screen->show();
        QTRY_VERIFY(!screen->isLoading());
        screen->card(RoomType::AGILE_SPACE)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_VERIFY(shown<RoomDayPanel>());
        auto *day = shown<RoomDayPanel>();
        auto *block = day->findChild<QWidget *>(QStringLiteral("bookedBox"));
        QVERIFY(block);
        QVERIFY(block->accessibleName().startsWith(QStringLiteral("14:00 – 15:00, Pending")));
        QVERIFY(tabInPanel(day, QStringLiteral("bookedBox")));
        QVERIFY(KeyboardAccess::focusRingShown(block));
        // Brought into view inside the timeline's scroll area.
        QCOMPARE(block->visibleRegion().boundingRect().height(), block->height());
        const int before = int(nav->findChildren<AdaptivePanel *>().size());
        press(Qt::Key_Return);
        QTRY_VERIFY(nav->findChildren<AdaptivePanel *>().size() > before);
    }
};

QTEST_MAIN(TestRoomsKeyboard)
#include "tst_rooms_keyboard.moc"

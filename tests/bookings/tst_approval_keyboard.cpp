// Approving a booking by keys alone, against the stand-in: the pending card takes the
// focus and opens its drawer with Enter, the drawer and its confirmation keep the
// keyboard, and every control the keyboard reaches is named.
#include "l10n/l10n.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/booking_list_screen.h"
#include "services/shell/ui/drawer_service.h"
#include "support/accessibility_tree.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/reason_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using testsupport::press;
using testsupport::tabTo;
using testsupport::type;

class TestApprovalKeyboard : public QObject, testsupport::StandinApp
{
    Q_OBJECT

private:
    // The approvals page once its lists show, and the first card of its new requests.
    void firstNewRequest(BookingListScreen *&page, BookingCard *&card)
    {
        page = qobject_cast<BookingListScreen *>(nav->currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->shownView(), QStringLiteral("lists"));
        for (QWidget *w : page->newRequestsSection()->cards())
            if (!card)
                card = qobject_cast<BookingCard *>(w);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        KeyboardAccess::install();
    }

    void init()
    {
        testsupport::NavigatorStart start;
        start.role = QStringLiteral("MANAGER");
        start.route = QStringLiteral("/app/pending");
        start.size = QSize(1280, 800);
        start.login = QStringLiteral("marco.manager");
        start.active = true;
        // The app's own drawer content, as its root view makes it.
        start.shell.drawerContents[DrawerType::bookingDetails] = [](const QString &id, QScrollArea *scroll,
                                                                     std::function<void()> close) -> QWidget * {
            return new BookingDetailsScreen(
                id, [] { return BookingDetails::Viewer{QStringLiteral("MANAGER"), QStringLiteral("u-manager")}; },
                scroll, std::move(close));
        };
        startApp(start);
    }

    void cleanup() { stopApp(); }


    void approvesByKeysAlone()
    {
        BookingListScreen *page = nullptr;
        BookingCard *card = nullptr;
        firstNewRequest(page, card);
        QVERIFY(card);
        QVERIFY2(testsupport::accessibilityProblems(page).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(page).join(u'\n')));

        // The list is one Tab stop, on its first card; Down walks on to the booking.
        QString where;
        QWidget *first = page->newRequestsSection()->cards().first();
        QVERIFY2(tabTo(first->objectName(), nullptr, QString(), false, 120, &where), qPrintable(where));
        for (int i = 0; i < 20 && QApplication::focusWidget() != card; ++i)
            press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), card);
        // An entry of its section's list, which a screen reader hears as a list.
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::ListItem);
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->parent()->role(), QAccessible::List);
        QVERIFY(KeyboardAccess::focusRingShown(card));
        press(Qt::Key_Return);
        QTRY_COMPARE(nav->findChildren<AdaptivePanel *>().size(), 1);
        BookingDetailsScreen *details = nullptr;
        QTRY_VERIFY((details = nav->findChild<BookingDetailsScreen *>()));
        AdaptivePanel *drawer = AdaptivePanel::of(details);
        QVERIFY(drawer);
        QTRY_VERIFY(details->booking().has_value());
        QTRY_VERIFY(details->actionButton(BookingDetails::DetailsAction::approve));
        QVERIFY2(testsupport::accessibilityProblems(drawer).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(drawer).join(u'\n')));

        // Ctrl+B waits while the drawer is open.
        press(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(nav->currentLocation().startsWith(QStringLiteral("/app/pending")));

        QWidget *approve = details->actionButton(BookingDetails::DetailsAction::approve);
        QVERIFY2(tabTo(approve->objectName(), drawer, approve->accessibleName(), false, 120, &where),
                 qPrintable(where));
        press(Qt::Key_Return);
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = nav->findChild<QPushButton *>(QStringLiteral("confirmYes"))));
        AdaptivePanel *confirm = AdaptivePanel::of(yes);
        QVERIFY(confirm);
        QVERIFY2(tabTo(QStringLiteral("confirmYes"), confirm, QString(), false, 20, &where), qPrintable(where));
        press(Qt::Key_Return);
        QTRY_VERIFY(toasts().contains(QStringLiteral("Booking approved successfully!")));
    }

    // Dialogs opened with the mouse hand the keyboard over at once: the reason dialog
    // to its field (what is typed goes in, Enter there is a new line, Escape backs out
    // to the button that opened it), a confirmation to its main button (Enter answers).
    void dialogsTakeTheKeyboardAtOnce()
    {
        BookingListScreen *page = nullptr;
        BookingCard *card = nullptr;
        firstNewRequest(page, card);
        QVERIFY(card);
        QVERIFY(KeyboardAccess::activate(card));
        BookingDetailsScreen *details = nullptr;
        QTRY_VERIFY((details = nav->findChild<BookingDetailsScreen *>()));
        QTRY_VERIFY(details->actionButton(BookingDetails::DetailsAction::cancelReview));

        QPushButton *decline = details->actionButton(BookingDetails::DetailsAction::cancelReview);
        QTest::mouseClick(decline, Qt::LeftButton);
        ReasonDialog *reason = nullptr;
        QTRY_VERIFY((reason = nav->findChild<ReasonDialog *>()));
        QTRY_COMPARE(QApplication::focusWidget(), reason->field());
        type(QStringLiteral("Dates clash"));
        QCOMPARE(reason->field()->toPlainText(), QStringLiteral("Dates clash"));
        press(Qt::Key_Return);
        QCOMPARE(reason->field()->toPlainText(), QStringLiteral("Dates clash\n"));
        QVERIFY(reason->isVisible());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!nav->findChild<ReasonDialog *>());
        QTRY_VERIFY(testsupport::focusIsOn(decline->objectName()));

        QPushButton *approve = details->actionButton(BookingDetails::DetailsAction::approve);
        QVERIFY(approve);
        QTest::mouseClick(approve, Qt::LeftButton);
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = nav->findChild<QPushButton *>(QStringLiteral("confirmYes"))));
        QTRY_COMPARE(QApplication::focusWidget(), yes);
        press(Qt::Key_Return);
        QTRY_VERIFY(toasts().contains(QStringLiteral("Booking approved successfully!")));
    }
};

QTEST_MAIN(TestApprovalKeyboard)
#include "tst_approval_keyboard.moc"

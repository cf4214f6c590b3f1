// Approving a booking by keys alone, against the stand-in: the pending card takes the
// focus and opens its drawer with Enter, the drawer and its confirmation keep the
// keyboard, and every control the keyboard reaches is named.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "router/fake_session.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/booking_list_screen.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "support/accessibility_tree.h"
#include "support/fake_credential_store.h"
#include "support/key_walk.h"
#include "support/standin_fixture.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <QPushButton>
#include <QtTest>

using testsupport::press;
using testsupport::runTask;
using testsupport::tabTo;

class TestApprovalKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;

    QStringList toasts() const
    {
        QStringList out;
        for (auto *t : nav->findChildren<ToastCard *>())
            out << t->message();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        KeyboardAccess::install();
    }

    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        session = std::make_unique<FakeSession>();
        nav = std::make_unique<RootNavigator>(session.get());
        nav->resize(1280, 800);
        nav->show();
        QApplication::setActiveWindow(nav.get());
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        DrawerService::instance().reset();
        // The app's own drawer content, as its root view installs it.
        DrawerService::setContentBuilder(
            DrawerType::bookingDetails, [](const QString &id, QScrollArea *scroll, std::function<void()> close) -> QWidget * {
                return new BookingDetailsScreen(
                    id, [] { return BookingDetails::Viewer{QStringLiteral("MANAGER"), QStringLiteral("u-manager")}; },
                    scroll, std::move(close));
            });
    }

    void cleanup()
    {
        nav.reset();
        session.reset();
        fx.reset();
    }

    void approvesByKeysAlone()
    {
        const QString token = reviewtest::signIn(*service, QStringLiteral("marco.manager"));
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        session->signIn(QStringLiteral("MANAGER"));
        nav->go(QStringLiteral("/app/pending"));
        auto *page = qobject_cast<BookingListScreen *>(nav->currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->shownView(), QStringLiteral("lists"));
        BookingCard *card = nullptr;
        for (QWidget *w : page->newRequestsSection()->cards())
            if (!card)
                card = qobject_cast<BookingCard *>(w);
        QVERIFY(card);
        QVERIFY2(testsupport::accessibilityProblems(page).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(page).join(u'\n')));

        QString where;
        QVERIFY2(tabTo(card->objectName(), nullptr, QString(), false, 120, &where), qPrintable(where));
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
        QTRY_VERIFY(details->actionButton(BookingDetails::Acao::approve));
        QVERIFY2(testsupport::accessibilityProblems(drawer).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(drawer).join(u'\n')));

        // Ctrl+B waits while the drawer is open.
        press(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(nav->currentLocation().startsWith(QStringLiteral("/app/pending")));

        QWidget *approve = details->actionButton(BookingDetails::Acao::approve);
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
};

QTEST_MAIN(TestApprovalKeyboard)
#include "tst_approval_keyboard.moc"

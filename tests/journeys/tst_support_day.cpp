// A support day through the assembled program: a requester writes a ticket with a
// picture and signs out; support staff sign in at the same window, take the ticket from
// the tickets screen, answer it with words and a picture and resolve it through the
// conversation's status control; the requester signs in again and reads the answer and
// the new status.
#include "journeys/journey_driver.h"
#include "support/standin_app.h"

#include "platform/device_info.h"
#include "screens/tickets/create_ticket_screen.h"
#include "services/tickets/ticket_chat_rules.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

using namespace journeys;

class TestSupportDay : public QObject, public JourneyProgram
{
    Q_OBJECT

    // Opens the status control's menu (it runs its own event loop while open) and picks
    // the status, by click or arrows.
    void chooseStatus(TicketStatus status)
    {
        const QString actionName = QStringLiteral("status_") + QString(json::toWire(status));
        bool picked = false;
        auto *poll = new QTimer(window.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, actionName, &picked] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll->stop();
            QAction *wanted = nullptr;
            for (QAction *a : menu->actions())
                if (a->objectName() == actionName)
                    wanted = a;
            if (!wanted) {
                menu->close();
                return;
            }
            if (byKeys()) {
                for (int i = 0; i < 10 && menu->activeAction() != wanted; ++i)
                    QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
            }
            picked = true;
        });
        poll->start();
        use(QStringLiteral("ticketChatStatusChip"));
        QTRY_VERIFY(picked);
        delete poll;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        DeviceInfo::setInstance(std::make_shared<fakes::FakeDeviceInfo>());
        usePicturePicker();
        CreateTicketScreen::setUploaderForTesting({});
        startProgram();
        listenLive();
    }
    void cleanupTestCase()
    {
        stopProgram();
        dropPicturePicker();
    }
    void cleanup()
    {
        // A row that ended early (failed, or stopped at an expected failure) leaves
        // someone signed in.
        if (QTest::currentTestFailed() || view()->auth()->currentUser())
            backToSignIn();
    }

    void ticketAnsweredAndResolved_data() { inputAndLanguageRows(); }
    void ticketAnsweredAndResolved()
    {
        QFETCH(Input, mode);
        QFETCH(QString, language);
        input = mode;
        const QString title = QStringLiteral("Projector flickers ") + QString::fromLatin1(QTest::currentDataTag());
        chooseLanguage(language);
        JOURNEY_STOP_ON_FAILURE();

        // The requester writes the ticket with a picture.
        signIn(QStringLiteral("ueli.user"));
        JOURNEY_STOP_ON_FAILURE();
        openFromMenu("Support", QStringLiteral("/app/support"));
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("newTicketButton"));
        JOURNEY_STOP_ON_FAILURE();
        QVERIFY(waitForRoute(QStringLiteral("/app/support/create")));
        fill(QStringLiteral("createTicketTitle"), title);
        JOURNEY_STOP_ON_FAILURE();
        fill(QStringLiteral("createTicketDescription"), QStringLiteral("Room two, since this morning"));
        JOURNEY_STOP_ON_FAILURE();
        attachPicture(QStringLiteral("createTicketAddMedia"), QStringLiteral("flicker.png"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(!named(QStringLiteral("pickImage")));
        use(QStringLiteral("createTicketSubmit"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/support"));
        QTRY_VERIFY(ticketRow(title));
        settle();

        // The switch: the profile panel is open when the requester signs out.
        signOutThroughProfile();
        JOURNEY_STOP_ON_FAILURE();
        signIn(QStringLiteral("sofia.support"));
        JOURNEY_STOP_ON_FAILURE();
        QVERIFY(!heard(QStringLiteral("Ueli User")) || ticketRow(title));
        if (!nav()->currentLocation().startsWith(QLatin1String("/app/support"))) {
            openFromMenu("Support", QStringLiteral("/app/support"));
            JOURNEY_STOP_ON_FAILURE();
        }
        openTicket(title);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(named(QStringLiteral("ticketChatInput")));
        settle();

        // An answer in words and a picture.
        fill(QStringLiteral("ticketChatInput"), QStringLiteral("On my way with a new cable"));
        JOURNEY_STOP_ON_FAILURE();
        testsupport::press(Qt::Key_Return);
        QTRY_VERIFY(heard(QStringLiteral("On my way with a new cable")));
        attachPicture(QStringLiteral("ticketChatAttachButton"), QStringLiteral("cable.png"));
        JOURNEY_STOP_ON_FAILURE();
        settle();

        // Support staff change the status in the conversation's header.
        const bool statusControlShown =
            QTest::qWaitFor([this] { return named(QStringLiteral("ticketChatStatusChip")) != nullptr; }, 2000);
        QVERIFY2(statusControlShown, "support staff find no status control in the conversation");
        chooseStatus(TicketStatus::RESOLVED);
        JOURNEY_STOP_ON_FAILURE();
        // Resolving asks what was done; the note goes to the requester.
        fill(QStringLiteral("ticketClosingNote"), QStringLiteral("Cable replaced"));
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("ticketClosingConfirm"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(!named(QStringLiteral("ticketClosingConfirm")));
        const QString resolved = ticketchat::statusLabel(TicketStatus::RESOLVED);
        const auto statusShown = [this, resolved] {
            auto *label = qobject_cast<QLabel *>(named(QStringLiteral("ticketChatStatus")));
            return label && label->text().contains(resolved);
        };
        QTRY_VERIFY2(statusShown(), qPrintable(resolved));
        settle();

        // The requester reads the answer and the new status.
        signOutThroughProfile();
        JOURNEY_STOP_ON_FAILURE();
        QVERIFY(!heard(QStringLiteral("On my way with a new cable")));
        signIn(QStringLiteral("ueli.user"));
        JOURNEY_STOP_ON_FAILURE();
        openFromMenu("Support", QStringLiteral("/app/support"));
        JOURNEY_STOP_ON_FAILURE();
        openTicket(title);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(heard(QStringLiteral("On my way with a new cable")));
        QTRY_VERIFY(heard(QStringLiteral("Cable replaced")));
        // The requester reads the status where their screen shows it (the row, or the
        // conversation's header when it has one).
        QTRY_VERIFY2(heard(resolved), qPrintable(resolved));
        QVERIFY(!named(QStringLiteral("sideMenuItem"), menuName("Users")));

        signOutThroughProfile();
        JOURNEY_STOP_ON_FAILURE();
        input = Input::mouse;
        chooseLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestSupportDay)
#include "tst_support_day.moc"

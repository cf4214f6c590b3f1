// A request that the service answers with the end of the session (401) takes the user to
// the signed-out page, and that page is all they see: no bar or toast of the screen they
// were on is left over it, covering the controls they need next.
#include "app_start.h"
#include "services/shell/ui/drawer_service.h"
#include "services/tickets/ticket_chat_state.h"
#include "services/ui/router/root_navigator.h"
#include "screens/admin/users_screen.h"
#include "screens/rooms/room_booking_details_screen.h"
#include "screens/tickets/create_ticket_screen.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/snack_bar.h"
#include "widgets/admin/approve_user_dialog.h"
#include "widgets/common/toast_notification.h"
#include "widgets/profile/profile_drawer.h"
#include "widgets/tickets/ticket_chat_view.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

// Each data row signs a user in, brings up one screen, scripts a 401 for the request that screen
// is about to send, and triggers it through the screen's own controls. What is checked is the
// difference between two looks at the window: noteMessages() fills `before` just ahead of the
// trigger, and newMessages() lists what has been added once the signed-out page is reached.
class TestSessionEndQuiet : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    QSet<QObject *> before;

    // Remembers the bars and toasts shown now, before the request goes out.
    void noteMessages()
    {
        // The list is held in a local because both iterators must come from the same container;
        // two calls of messages() would give two. The set is used for lookup by address only, so a
        // bar deleted in the meantime is never dereferenced.
        const QList<QWidget *> now = messages();
        before = QSet<QObject *>(now.cbegin(), now.cend());
    }

    // The bars and toasts in the window now.
    QList<QWidget *> messages() const
    {
        // findChildren searches the whole tree under the window and returns hidden widgets as
        // well, so a bar counts for as long as it exists there, seen or not.
        QList<QWidget *> out;
        for (auto *bar : window->findChildren<SnackBar *>())
            out << bar;
        for (auto *toast : window->findChildren<ToastCard *>())
            out << toast;
        return out;
    }

    // The bars and toasts that came after `before` was taken, by their text.
    QStringList newMessages() const
    {
        QStringList out;
        // Compared by object, not by text: a second bar with the same words as an earlier one is
        // still new. The class name in front tells bars from toasts in the failure output.
        for (QWidget *w : messages())
            if (!before.contains(w))
                out << QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(": ") + w->accessibleName();
        return out;
    }

    // Returns without waiting for the drawer, so callers poll for the screen they expect.
    void open(DrawerType type, const QString &key, const QString &id)
    {
        QVariantMap params;
        params.insert(key, id);
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // copies its parameters into its own frame, while captures would die with the temporary
        // lambda at the end of this statement. The QPointer covers a navigator that is gone by the
        // time the body runs.
        AppStart::runDetached([](QPointer<RootNavigator> at, DrawerType t, QVariantMap p) -> QCoro::Task<void> {
            if (at)
                co_await DrawerService::instance().openDrawer(at, t, p);
        }(QPointer<RootNavigator>(nav()), type, params));
    }

    // Opens the profile panel from the top bar, as a person does.
    ProfileDrawer *openProfile()
    {
        auto *opener = window->findChild<QAbstractButton *>(QStringLiteral("profileButton"));
        if (!opener)
            return nullptr;
        opener->click();
        ProfileDrawer *drawer = nullptr;
        // QTRY_VERIFY leaves its function with a plain return, which does not compile in one that
        // returns a pointer, hence the void lambda. On a timeout the drawer stays null and the
        // caller's QVERIFY stops the test.
        [&] { QTRY_VERIFY((drawer = shown<ProfileDrawer>())); }();
        settle();
        return drawer;
    }

    static standin::HttpResponse sessionEnded()
    {
        return standin::HttpResponse::json(401, QJsonObject{{"error", "Session expired"}});
    }

private Q_SLOTS:
    void initTestCase() { testsupport::switchOffDelays(); }
    // Runs before each data row, so every action starts in a newly started program and no sign-out
    // carries over to the next row.
    void init() { startProgram(); }
    void cleanup() { stopProgram(); }

    // The action strings pick the branch in the test below. The two chat actions share its final
    // else, so a new action needs its own branch or it will run as a chat message.
    void signedOutPageShowsNothingOfTheLastScreen_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("room booking approved") << "approve room booking";
        QTest::newRow("chat message sent") << "send chat message";
        QTest::newRow("failed chat message sent again") << "retry chat message";
        QTest::newRow("access request approved") << "approve access request";
        QTest::newRow("role switched") << "switch role";
        QTest::newRow("profile name saved") << "save profile name";
        QTest::newRow("ticket created") << "create ticket";
    }

    void signedOutPageShowsNothingOfTheLastScreen()
    {
        QFETCH(QString, action);
        if (action == u"approve room booking") {
            signIn(QStringLiteral("marco.manager"));
            open(DrawerType::roomBookingDetails, QStringLiteral("roomBookingId"), QStringLiteral("rb-pending"));
            RoomBookingDetailsScreen *details = nullptr;
            // The assignment is repeated on each try, so the pointer is the one that passed the
            // check, and isLoading() is asked only once the screen exists.
            QTRY_VERIFY((details = shown<RoomBookingDetailsScreen>()) && !details->isLoading());
            QPushButton *approve = details->actionButton(Rooms::Action::Approve);
            QVERIFY(approve);
            settle();
            fx->server().scriptNextReply("POST", QStringLiteral("/api/rooms/rb-pending/approve"), sessionEnded());
            // Taken last before the click, so that messages from signing in or opening the screen
            // are not blamed on the 401.
            noteMessages();
            approve->click();
        } else if (action == u"approve access request") {
            signIn(QStringLiteral("ana.admin"));
            nav()->go(QStringLiteral("/app/users"));
            UsersScreen *users = nullptr;
            QTRY_VERIFY((users = shown<UsersScreen>()) && !users->pendingUsers().isEmpty());
            settle();
            // The scripted path carries the id of the first pending user, so the test depends on
            // the first visible approve button belonging to that same user.
            const QString pending = users->pendingUsers().constFirst().id();
            QAbstractButton *opener = nullptr;
            for (auto *b : users->findChildren<QAbstractButton *>(QStringLiteral("approveButton")))
                if (!opener && b->isVisible())
                    opener = b;
            QVERIFY(opener);
            // This click only brings up the dialog; the request goes out on its confirm button, so
            // the reply is scripted and the messages noted in between.
            opener->click();
            AdminUi::ApproveUserDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = shown<AdminUi::ApproveUserDialog>()));
            settle();
            fx->server().scriptNextReply("POST", QStringLiteral("/api/auth/users/%1/approve").arg(pending),
                                         sessionEnded());
            noteMessages();
            dialog->confirmButton()->click();
        } else if (action == u"switch role" || action == u"save profile name") {
            // Both actions sit in the profile panel and differ only in the control used and the
            // request answered with 401.
            signIn(QStringLiteral("mira.multi"));
            ProfileDrawer *profile = openProfile();
            QVERIFY(profile);
            if (action == u"switch role") {
                auto *user = profile->findChild<QAbstractButton *>(QStringLiteral("roleSegment_USER"));
                QVERIFY(user);
                fx->server().scriptNextReply("POST", QStringLiteral("/api/auth/switch-role"), sessionEnded());
                noteMessages();
                user->click();
            } else {
                auto *name = profile->findChild<QLineEdit *>(QStringLiteral("profileNameFieldEdit"));
                auto *save = profile->findChild<QAbstractButton *>(QStringLiteral("profileSaveName"));
                QVERIFY(name && save);
                name->setText(QStringLiteral("Mira Renamed"));
                fx->server().scriptNextReply("PATCH", QStringLiteral("/api/auth/me/profile"), sessionEnded());
                noteMessages();
                save->click();
            }
        } else if (action == u"create ticket") {
            signIn(QStringLiteral("ueli.user"));
            nav()->go(QStringLiteral("/app/support/create"));
            CreateTicketScreen *form = nullptr;
            // The form is filled in only after its detection has finished.
            QTRY_VERIFY((form = shown<CreateTicketScreen>()) && form->detectionDone());
            settle();
            auto *title = form->findChild<QLineEdit *>(QStringLiteral("createTicketTitle"));
            auto *submit = form->findChild<QAbstractButton *>(QStringLiteral("createTicketSubmit"));
            QVERIFY(title && submit);
            title->setText(QStringLiteral("Projector flickers"));
            form->descriptionField()->setPlainText(QStringLiteral("Room two"));
            fx->server().scriptNextReply("POST", QStringLiteral("/api/tickets"), sessionEnded());
            noteMessages();
            submit->click();
        } else {
            signIn(QStringLiteral("sofia.support"));
            open(DrawerType::supportTicket, QStringLiteral("ticketId"), QStringLiteral("t-3"));
            TicketChatView *chat = nullptr;
            QTRY_VERIFY((chat = shown<TicketChatView>()) && !chat->state()->loading());
            auto *input = chat->findChild<QPlainTextEdit *>(QStringLiteral("ticketChatInput"));
            QVERIFY(input);
            settle();
            const QString path = QStringLiteral("/api/tickets/t-3/messages");
            const bool retry = action == u"retry chat message";
            // A retry needs a message that has failed first, so its first reply is a 503; a plain
            // send gets the 401 at once.
            fx->server().scriptNextReply("POST", path,
                                         retry ? standin::HttpResponse::json(503, QJsonObject{{"error", "Busy"}})
                                               : sessionEnded());
            input->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(input, QStringLiteral("The printer is back"));
            if (retry) {
                QTest::keyClick(input, Qt::Key_Return);
                QPushButton *again = nullptr;
                // The retry button shows that the 503 has been handled. Only then is the 401
                // scripted for the same path, and whatever the first failure put up is noted as
                // old.
                QTRY_VERIFY((again = chat->findChild<QPushButton *>(QStringLiteral("pendingRetry"))));
                settle();
                fx->server().scriptNextReply("POST", path, sessionEnded());
                noteMessages();
                again->click();
            } else {
                noteMessages();
                QTest::keyClick(input, Qt::Key_Return);
            }
        }
        // Reaching the page is not enough, since a late toast could still follow. Settling and
        // running the pending events gives it the chance to appear; without them an empty list
        // would prove little.
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/intro"));
        settle();
        QCoreApplication::processEvents();
        QVERIFY2(newMessages().isEmpty(), qPrintable(newMessages().join(u'\n')));
    }
};

QTEST_MAIN(TestSessionEndQuiet)
#include "tst_session_end_quiet.moc"

// Support tickets by keys alone, in the whole signed-in window against the stand-in:
// the page is reached from the side menu, a ticket is written and sent with a file
// attached through the picker, a conversation is opened from its row, a message and a
// picture go out from the chat, and the picture opens in the viewer and closes back
// onto itself. Every panel keeps the keyboard and hands it back to what opened it.
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/device_info.h"
#include "screens/tickets/create_ticket_screen.h"
#include "screens/tickets/tickets_screen.h"
#include "services/ui/router/root_navigator.h"
#include "services/web_socket_service.h"
#include "standin_websockets.h"
#include "support/fakes/fake_platform.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "support/wire_contract.h"
#include "tickets/media_fakes.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/tickets/gif_picker.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/tickets/ticket_chat_list.h"
#include "widgets/tickets/ticket_inbox.h"

#include <QImage>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

class TestTicketsKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    std::shared_ptr<fakes::FakeFilePicker> picker;
    std::shared_ptr<fakes::FakeDeviceInfo> device;
    std::unique_ptr<QTemporaryDir> dir;
    // The chat hears of its sent messages on the realtime channel.
    std::unique_ptr<standin::StandinWebSockets> sockets;

    QString pngFile(const QString &name)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x66, 0x99));
        const QString path = dir->filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // Opens Support and, by keys, the inbox's first conversation; its ticket id (empty
    // when it did not open).
    QString openFirstTicketByKeys()
    {
        nav()->go(QStringLiteral("/app/support"));
        TicketInbox *inbox = nullptr;
        [&] { QTRY_VERIFY((inbox = shown<TicketInbox>()) && !inbox->isLoading() && !inbox->tickets().isEmpty()); }();
        if (!inbox || inbox->tickets().isEmpty() || !reach(QStringLiteral("ticketRow_") + inbox->tickets().first().id()))
            return {};
        const QString id = inbox->tickets().first().id();
        press(Qt::Key_Return);
        [&] { QTRY_VERIFY(inbox->selectedTicket() && inbox->selectedTicket()->id() == id); }();
        settle();
        return inbox->selectedTicket() && inbox->selectedTicket()->id() == id ? id : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        device = std::make_shared<fakes::FakeDeviceInfo>();
        DeviceInfo::setInstance(device);
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        picker = std::make_shared<fakes::FakeFilePicker>();
        FilePicker::setInstance(picker);
        CreateTicketScreen::setUploaderForTesting({});
        startProgram();
        sockets = std::make_unique<standin::StandinWebSockets>(service);
        sockets->attach(fx->server());
        signIn(QStringLiteral("ueli.user"));
    }

    void cleanup()
    {
        stopProgram();
        WebSocketService::instance().resetForTesting();
        sockets.reset();
        FilePicker::setInstance(nullptr);
        qunsetenv("ORVELA_GIF_BASE_URL");
        dir.reset();
    }

    // From the side menu to a sent ticket with a file on it.
    void writesATicketByKeys()
    {
        QVERIFY(reach(QStringLiteral("sideMenuItem"), nullptr, QStringLiteral("Support")));
        press(Qt::Key_Return);
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/support"));
        auto *inbox = shown<TicketInbox>();
        QVERIFY(inbox);
        QTRY_VERIFY(!inbox->isLoading());
        // The keyboard stays on the page it opened, not lost to the window.
        QTRY_VERIFY2(QApplication::focusWidget(), "no focus after the page change");

        QVERIFY(reach(QStringLiteral("newTicketButton")));
        press(Qt::Key_Space);
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/support/create"));
        auto *form = shown<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());

        QVERIFY(reach(QStringLiteral("createTicketTitle"), nullptr));
        testsupport::type(QStringLiteral("Projector flickers"));
        QVERIFY(reach(QStringLiteral("createTicketDescription")));
        testsupport::type(QStringLiteral("Room two"));
        // Tab leaves the description: no tab character goes in.
        press(Qt::Key_Tab);
        QCOMPARE(form->descriptionField()->toPlainText(), QStringLiteral("Room two"));
        QVERIFY(form->descriptionField() != QApplication::focusWidget());

        // The attach control opens the picker, which keeps the keyboard; a picked file
        // comes back as an attachment and the keyboard to the control.
        QWidget *add = reach(QStringLiteral("createTicketAddMedia"));
        QVERIFY(add);
        picker->answer = pngFile(QStringLiteral("flicker.png"));
        press(Qt::Key_Return);
        QTRY_VERIFY(testsupport::topPanel(nav()));
        AdaptivePanel *panel = testsupport::topPanel(nav());
        QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        tabStaysIn(panel, 10);
        QVERIFY(reach(QStringLiteral("pickImage"), panel));
        press(Qt::Key_Space);
        QTRY_COMPARE(form->pickedFiles().size(), 1);
        QTRY_VERIFY(!testsupport::topPanel(nav()));
        QTRY_COMPARE(QApplication::focusWidget(), add);

        QVERIFY(reach(QStringLiteral("createTicketSubmit")));
        press(Qt::Key_Return);
        QTRY_COMPARE(sent("POST", QStringLiteral("/api/tickets")).size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(sent("POST", QStringLiteral("/api/tickets")).first().body).object();
        QCOMPARE(body["title"].toString(), QStringLiteral("Projector flickers"));
        QCOMPARE(body["description"].toString(), QStringLiteral("Room two"));
        QCOMPARE(body["attachments"].toArray().size(), 1);
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/support"));
        // Back on the list, the keyboard is on the ticket just written.
        QString created;
        QTRY_VERIFY(!(created = inbox->tickets().isEmpty() ? QString() : inbox->tickets().constFirst().id()).isEmpty()
                    && inbox->tickets().constFirst().title() == u"Projector flickers");
        settle();
        QTRY_VERIFY2(QApplication::focusWidget()
                         && QApplication::focusWidget()->objectName() == QStringLiteral("ticketRow_") + created,
                     qPrintable(focusDescription()));
    }

    // On a narrow window the conversation takes the list's place; its Back leads to the
    // list with the keyboard on the conversation it left.
    void narrowBackReturnsToTheRow()
    {
        stopProgram();
        testsupport::ProgramStart start;
        start.size = {480, 900};
        startProgram(start);
        sockets = std::make_unique<standin::StandinWebSockets>(service);
        sockets->attach(fx->server());
        signIn(QStringLiteral("sofia.support"));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/support"));
        TicketInbox *inbox = nullptr;
        QTRY_VERIFY((inbox = shown<TicketInbox>()) && !inbox->isLoading() && inbox->tickets().size() > 2);
        QVERIFY(inbox->isNarrow());
        const QString id = inbox->tickets().at(2).id();
        // The list is one Tab stop; the arrows go down to the third conversation.
        QVERIFY(reach(QStringLiteral("ticketRow_") + inbox->tickets().first().id()));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QTRY_VERIFY2(testsupport::focusIsOn(QStringLiteral("ticketRow_") + id), qPrintable(focusDescription()));
        press(Qt::Key_Space);
        QTRY_VERIFY(inbox->selectedTicket() && inbox->selectedTicket()->id() == id);
        settle();
        QVERIFY(reach(QStringLiteral("ticketChatBack")));
        press(Qt::Key_Return);
        QTRY_VERIFY(!inbox->selectedTicket());
        QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("ticketRow_") + id,
                     qPrintable(focusDescription()));
    }

    // A conversation opens from its row; a message and a picture go out; the picture
    // opens in the viewer and the keyboard comes back to it when the viewer closes.
    void chatsByKeys()
    {
        nav()->go(QStringLiteral("/app/support"));
        auto *inbox = [&] {
            TicketInbox *found = nullptr;
            [&] { QTRY_VERIFY((found = shown<TicketInbox>()) && !found->isLoading() && !found->tickets().isEmpty()); }();
            return found;
        }();
        QVERIFY(inbox);
        const QString id = inbox->tickets().first().id();
        QWidget *row = reach(QStringLiteral("ticketRow_") + id);
        QVERIFY(row);
        QVERIFY(KeyboardAccess::focusRingShown(row));
        shot(QStringLiteral("tickets-row"));
        press(Qt::Key_Return);
        QTRY_VERIFY(inbox->selectedTicket() && inbox->selectedTicket()->id() == id);
        settle();
        // The list is drawn anew with the ticket marked open; the keyboard stays on it.
        QTRY_VERIFY2(testsupport::focusIsOn(QStringLiteral("ticketRow_") + id), qPrintable(focusDescription()));
        // Opening the conversation drew the list anew; Tab still reads the list before
        // the conversation beside it.
        const QList<QWidget *> round = testsupport::tabRound();
        QVERIFY(round.size() > 3);
        const QStringList back = testsupport::backwardSteps(round);
        QVERIFY2(back.size() <= 1, qPrintable(back.join(QStringLiteral("; "))));
        // The inbox is one Tab stop, on the open conversation; the arrows walk the rows.
        QVERIFY(inbox->tickets().size() > 1);
        const auto rowStops = std::count_if(round.cbegin(), round.cend(), [](const QWidget *w) {
            return w->objectName().startsWith(QStringLiteral("ticketRow_"));
        });
        QCOMPARE(rowStops, 1);
        QVERIFY(reach(QStringLiteral("ticketRow_") + id));
        press(Qt::Key_Down);
        const QString second = QStringLiteral("ticketRow_") + inbox->tickets().at(1).id();
        QTRY_VERIFY2(testsupport::focusIsOn(second), qPrintable(focusDescription()));
        press(Qt::Key_Up);
        QTRY_VERIFY2(testsupport::focusIsOn(QStringLiteral("ticketRow_") + id), qPrintable(focusDescription()));

        const QString messages = QStringLiteral("/api/tickets/") + id + QStringLiteral("/messages");
        auto *input = qobject_cast<QPlainTextEdit *>(reach(QStringLiteral("ticketChatInput")));
        QVERIFY(input);
        testsupport::type(QStringLiteral("Still flickering"));
        press(Qt::Key_Return);
        QTRY_VERIFY(!sent("POST", messages).isEmpty());
        QCOMPARE(QJsonDocument::fromJson(sent("POST", messages).last().body).object()["content"].toString(),
                 QStringLiteral("Still flickering"));
        QTRY_COMPARE(QApplication::focusWidget(), input);

        // A picture through the attach control.
        QWidget *attach = reach(QStringLiteral("ticketChatAttachButton"));
        QVERIFY(attach);
        picker->answer = pngFile(QStringLiteral("screen.png"));
        const int before = int(sent("POST", messages).size());
        press(Qt::Key_Space);
        QTRY_VERIFY(testsupport::topPanel(nav()));
        AdaptivePanel *panel = testsupport::topPanel(nav());
        QTRY_VERIFY2(testsupport::focusWithin(panel), qPrintable(focusDescription()));
        QVERIFY(reach(QStringLiteral("pickImage"), panel));
        press(Qt::Key_Return);
        QTRY_VERIFY(!testsupport::topPanel(nav()));
        QTRY_COMPARE(QApplication::focusWidget(), attach);
        QTRY_COMPARE(int(sent("POST", messages).size()), before + 1);
        settle();

        // The conversation is one Tab stop: the keyboard lands on the newest message, the
        // picture. Enter opens it in the viewer; Escape closes it and the keyboard is back
        // on the same message.
        auto *list = qobject_cast<TicketChatList *>(reach(QStringLiteral("chat-") + id));
        QVERIFY(list);
        press(Qt::Key_End);
        const QModelIndex newest = list->currentIndex();
        QVERIFY(newest.isValid());
        QVERIFY(newest.data(TicketChatModel::MediaRole).toBool());
        QVERIFY(list->rowWidget(newest.row())->findChild<QWidget *>(QStringLiteral("attachmentImage")));
        shot(QStringLiteral("tickets-picture"));
        press(Qt::Key_Return);
        QTRY_VERIFY(shown<MediaFullscreenViewer>());
        auto *viewer = shown<MediaFullscreenViewer>();
        QTRY_VERIFY2(testsupport::focusWithin(viewer), qPrintable(focusDescription()));
        tabStaysIn(viewer, 12);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!shown<MediaFullscreenViewer>());
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex(), newest);
    }

    // A message that failed is sent again from its Retry by keys; the bubble is drawn
    // anew without the button, and the keyboard stays in the conversation instead of
    // falling to the next control of the window.
    void aRetryByKeysKeepsTheConversationFocused()
    {
        const QString id = openFirstTicketByKeys();
        QVERIFY(!id.isEmpty());

        const QString messages = QStringLiteral("/api/tickets/") + id + QStringLiteral("/messages");
        fx->server().scriptNextReply("POST", messages,
                                     standin::HttpResponse::json(503, QJsonObject{{"error", "Busy"}}));
        QVERIFY(reach(QStringLiteral("ticketChatInput")));
        testsupport::type(QStringLiteral("Sent twice"));
        press(Qt::Key_Return);
        auto *list = qobject_cast<TicketChatList *>(reach(QStringLiteral("chat-") + id));
        QVERIFY(list);
        QTRY_VERIFY(list->findChild<QWidget *>(QStringLiteral("pendingRetry")));
        press(Qt::Key_End);
        press(Qt::Key_Return);
        QTRY_VERIFY2(testsupport::focusIsOn(QStringLiteral("pendingRetry")), qPrintable(focusDescription()));
        press(Qt::Key_Space);
        QTRY_COMPARE(sent("POST", messages).size(), 2);
        QTRY_VERIFY(!list->findChild<QWidget *>(QStringLiteral("pendingRetry")));
        settle();
        QVERIFY2(QApplication::focusWidget() == list, qPrintable(focusDescription()));
        // The reader stays on the message sent again (pending, or stored once echoed),
        // not on the one above it.
        const int row = list->currentIndex().row();
        TicketChatModel *model = list->chatModel();
        const auto *pending = model->pending(row);
        const auto *stored = model->message(row);
        QVERIFY2(pending || stored, qPrintable(QString::number(row)));
        QCOMPARE(pending ? pending->content : stored->content(), QStringLiteral("Sent twice"));
    }

    // The GIF picker opens on its search: words typed at once find the GIF, Tab reaches
    // it and Enter sends it.
    void sendsAGifByKeys()
    {
        // The GIF search is a service of its own; the stand-in answers for it here.
        const wire::OffContract gifService("the GIF search service, not the scheduling service",
                                           {QStringLiteral("/api/gifs/search"), QStringLiteral("/api/gifs/trending")});
        qputenv("ORVELA_GIF_BASE_URL", (fx->baseUrl() + QStringLiteral("/api/gifs")).toUtf8());
        const QString id = openFirstTicketByKeys();
        QVERIFY(!id.isEmpty());

        QWidget *gifButton = reach(QStringLiteral("ticketChatGifButton"));
        QVERIFY(gifButton);
        press(Qt::Key_Space);
        QTRY_VERIFY(shown<GifPicker>());
        auto *search = shown<GifPicker>()->findChild<QLineEdit *>(QStringLiteral("gifSearch"));
        QVERIFY(search);
        QTRY_VERIFY2(QApplication::focusWidget() == search, qPrintable(focusDescription()));
        testsupport::type(QStringLiteral("thank"));
        QCOMPARE(search->text(), QStringLiteral("thank"));
        QWidget *result = nullptr;
        QTRY_VERIFY((result = shown<GifPicker>()->findChild<QWidget *>(QStringLiteral("gifResult0")))
                    && !shown<GifPicker>()->findChild<QWidget *>(QStringLiteral("gifResult1")));
        QVERIFY(reach(QStringLiteral("gifResult0"), shown<GifPicker>()));

        const QString messages = QStringLiteral("/api/tickets/") + id + QStringLiteral("/messages");
        const int before = int(sent("POST", messages).size());
        press(Qt::Key_Return);
        QTRY_COMPARE(int(sent("POST", messages).size()), before + 1);
        const QJsonArray attachments =
            QJsonDocument::fromJson(sent("POST", messages).last().body).object()["attachments"].toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments.first()["fileName"].toString(), QStringLiteral("giphy.gif"));
        QVERIFY(attachments.first()["fileUrl"].toString().endsWith(QStringLiteral("/thanks.gif")));
        QTRY_COMPARE(QApplication::focusWidget(), gifButton);
    }
};

QTEST_MAIN(TestTicketsKeyboard)
#include "tst_tickets_keyboard.moc"

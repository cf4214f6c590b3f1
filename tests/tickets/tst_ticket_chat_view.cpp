// The ticket chat as the user sees it, against the stand-in: every kind of bubble,
// the keyboard (Enter sends, Shift+Enter breaks the line), a long conversation that
// holds widgets only near what is seen yet reads every message out, the closed state,
// the staff status menu with its closing dialog, and pictures of it all for review.
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/moving_gif.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "tickets/chat_bubble_room.h"
#include "tickets/media_fakes.h"

#include "app_start.h"
#include "config/api_config.h"
#include "l10n/l10n.h"
#include "models/user.h"
#include "platform/reduced_motion.h"
#include "services/api_service.h"
#include "services/realtime_service.h"
#include "services/tickets/ticket_chat_state.h"
#include "services/token_storage.h"
#include "services/web_socket_service.h"
#include "utils/ui/picture_download.h"
#include "standin_service.h"
#include "standin_websockets.h"
#include "widgets/common/theme.h"
#include "widgets/tickets/audio_message_player.h"
#include "widgets/tickets/chat_emoji_panel.h"
#include "widgets/tickets/chat_image.h"
#include "widgets/common/contrast.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/tickets/ticket_chat_list.h"
#include "widgets/tickets/ticket_chat_view.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QFontDatabase>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

using standin::StandinWebSockets;

namespace {

// A still of the video attachments without decoding anything.
class StillSource : public VideoFrameSource
{
public:
    // The address is ignored and nothing is awaited, so a video bubble gets the same 320 by 240
    // picture whatever file it names, without a request or a decoder. Tests can therefore look for
    // the video's widget without depending on a codec.
    QCoro::Task<VideoStill> firstFrame(QUrl) override
    {
        // The colour is one flat fill because no test here compares the pixels of a video still;
        // the bubble needs a picture of a known size and nothing more.
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(0x1e, 0x3a, 0x8a));
        co_return VideoStill{image, 42'000};
    }
};

} // namespace
using testsupport::runTask;

// Each test runs against a server of its own: init() starts it and signs a user in, window() makes
// a themed host, and open() puts a chat in it and waits until its content shows. Tests then drive
// the view by keys, clicks and pushed events, and check both the view and its TicketChatState. The
// host is a local of the test function, so the chat, its child, is gone before cleanup() takes the
// server down.
class TestTicketChatView : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> m_fixture;
    // The same object answers the HTTP requests and feeds the web sockets. That is why
    // readMarksOfMediaFollowLive() can hand it a request directly and then see the result arrive
    // in the open chat as a live event.
    std::shared_ptr<standin::StandinService> m_service;
    // Made from m_service and attached to the fixture's server, so it has to be reset before
    // either of them in cleanup(). Tests also use it to push events that no request caused.
    std::unique_ptr<StandinWebSockets> m_sockets;
    // Made once in initTestCase() and kept as a member, so the player fakes last through all the
    // tests and not just through the function that makes them.
    std::unique_ptr<fakes::FakePlayers> m_players;
    QString m_login = QStringLiteral("ueli.user");

    // Finds a widget by object name among all widgets of the application, not just the host's
    // children, so a dialog in a window of its own is found too. Hidden widgets and those of
    // another type are passed over. The answer is null when nothing matches, which lets
    // QTRY_VERIFY poll it until the dialog is up.
    template<typename T>
    static T *visible(const char *name)
    {
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                if (auto *t = qobject_cast<T *>(w))
                    return t;
        return nullptr;
    }
    static QString outDir()
    {
        const QString env = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
    }
    // Logs in through the real ApiService, stores the session cookie's value and makes the chat
    // views take this user as their own. A second call replaces the first: tests that need staff
    // or another user call it again after init(), and do so before they open the chat. Tickets a
    // test posts before that second call still belong to the first user.
    void signIn(const QString &login, const QString &password)
    {
        const QJsonObject reply = runTask(ApiService::instance().post(
            QStringLiteral("/api/auth/login"), QJsonObject{{"email", login}, {"password", password}}));
        runTask(TokenStorage::instance().saveToken(reply.value("sessionCookie").toObject().value("value").toString()));
        const QJsonObject user = reply.value("user").toObject();
        // The lambda below holds its own copy of the user, so it stays valid after this function
        // has returned and for as long as the view's user source is in place.
        const std::optional<User> me = User::fromJson(user);
        TicketChatView::setUserSource([me] { return me; });
    }
    // Makes the top-level host for one chat, in the light or dark theme and without layout
    // margins, so the chat gets the full width asked for. Width checks rely on that: a host
    // resized to 400 gives a chat of 400. The caller owns the host.
    std::unique_ptr<QWidget> window(bool dark, int width)
    {
        auto w = std::make_unique<QWidget>();
        w->setProperty("orvelaThemeDark", dark);
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        w->setPalette(theme.palette());
        w->setAutoFillBackground(true);
        w->resize(width, 860);
        new QVBoxLayout(w.get());
        w->layout()->setContentsMargins(0, 0, 0, 0);
        return w;
    }
    // Puts a chat into the host, shows it and waits until the ticket is there, loading is over and
    // the content is on screen. Use it only where the ticket does load: theErrorViewReloadsByF5()
    // builds its view by hand, since its first load is made to fail. The host owns the returned
    // chat.
    TicketChatView *open(QWidget *host, const QString &ticketId, bool admin = false)
    {
        auto *chat = new TicketChatView(ticketId, {}, admin, host);
        host->layout()->addWidget(chat);
        host->show();
        // QVERIFY and QTRY_VERIFY leave the enclosing function with a plain return, which would
        // not compile in a function that returns a pointer. Inside a lambda they do. A failure is
        // recorded, but the lambda is all that ends, so the calling test still gets its chat and
        // runs on.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(host)); }();
        [&] { QTRY_VERIFY(chat->state()->ticket() && !chat->state()->loading() && chat->contentShown()); }();
        return chat;
    }

private Q_SLOTS:
    // These replacements are process-wide, so they are made once, before any view exists:
    // credentials stay in memory and not in the system's store, and video stills come from
    // StillSource.
    void initTestCase()
    {
        AppTheme::installFonts();
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        VideoFrameSource::setInstance(std::make_shared<StillSource>());
        m_players = std::make_unique<fakes::FakePlayers>();
    }
    // Qt Test calls this before each test function and again before each row of a data-driven one,
    // so the server and its service are new each time. A ticket closed or a message posted by one
    // test does not reach the next. The language is set first because many checks compare English
    // text.
    void init()
    {
        L10n::setLanguage(QStringLiteral("en"));
        m_fixture = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(m_fixture->isListening());
        m_service = std::make_shared<standin::StandinService>();
        m_fixture->server().setHandler(m_service);
        m_sockets = std::make_unique<StandinWebSockets>(m_service);
        m_sockets->attach(m_fixture->server());
        signIn("ueli.user", "User#2025xy");
    }
    // Runs after each test and each data row, also after a failed one. The client's
    // WebSocketService is a singleton that outlives the test, so it is reset first, while the
    // server is still up; then the sockets go, then the server they are attached to, and last the
    // service behind both.
    void cleanup()
    {
        WebSocketService::instance().resetForTesting();
        m_sockets.reset();
        m_fixture.reset();
        m_service.reset();
    }

    void showsEveryKindOfBubble()
    {
        auto host = window(false, 1100);
        TicketChatView *chat = open(host.get(), "t-1");
        QVERIFY(chat->findChild<QWidget *>("ticketOpeningCard"));
        QVERIFY(chat->findChild<QWidget *>("attachmentImage"));
        QVERIFY(chat->findChild<QWidget *>("attachmentAudio"));
        QVERIFY(chat->findChild<QWidget *>("attachmentVideo"));
        // Pictures, video and sound are widgets; the file and text messages are painted
        // rows. The seeded PDF is a real file, and its size is the true one.
        QVERIFY(chat->messageWidget("m-chat-1"));
        // A painted row has no widget of its own, so null is the right answer here. The row is
        // then checked through the model's roles, which is where the delegate and assistive
        // technology get their text.
        QVERIFY(!chat->messageWidget("m-chat-2"));
        const int fileRow = chat->messageRow("m-chat-2");
        // Row 0 belongs to the opening card, so a stored message has to have a row greater than
        // zero.
        QVERIFY(fileRow > 0);
        QCOMPARE(chat->conversation()->model()->index(fileRow, 0).data(TicketChatModel::FileLinesRole).toStringList(),
                 QStringList{QStringLiteral("[document]  1.2 KB")});
        QVERIFY(chat->messageRow("m-chat-5") > fileRow);
        // A read mark arriving on the channel reaches a painted row.
        QVERIFY(chat->state()->sendMessage(QStringLiteral("Thanks!")));
        // A sent message waits in pending() until the server has answered. Only then is it in
        // messages() under the id the server gave it, and that id is what the read event below has
        // to name.
        QTRY_VERIFY(chat->state()->pending().isEmpty());
        const QString sent = chat->state()->messages().last().id();
        // A plain QModelIndex is kept across the event. That holds because a read mark changes the
        // row's data and neither inserts nor removes rows above it.
        const QModelIndex answer = chat->conversation()->model()->index(chat->messageRow(sent), 0);
        QVERIFY(!chat->messageWidget(sent));
        QVERIFY(answer.data(Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("Not read yet")));
        m_sockets->push(QJsonObject{{"type", "message_read"},
                                    {"data", QJsonObject{{"ticketId", "t-1"}, {"messageId", sent},
                                                         {"readAt", "2025-01-15T12:00:00.000Z"}}}},
                        "u-user");
        // The pushed event travels through a socket and the event loop, so the check has to poll.
        // Once the role has changed, the description is expected to have changed with it and is
        // compared at once.
        QTRY_VERIFY(answer.data(TicketChatModel::ReadRole).toBool());
        QVERIFY(!answer.data(Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("Not read yet")));
        // ... and a row drawn as widgets (the voice note) turns its own mark, not another child.
        QWidget *voice = chat->messageWidget("m-chat-4");
        QVERIFY(voice);
        // The mark is looked up before the event and the same pointer is checked afterwards, so
        // the row is held to updating this very widget in place and not to building a new one.
        QWidget *voiceMark = voice->findChild<QWidget *>("readMark");
        QVERIFY(voiceMark);
        QCOMPARE(voiceMark->accessibleName(), QStringLiteral("Not read yet"));
        m_sockets->push(QJsonObject{{"type", "message_read"},
                                    {"data", QJsonObject{{"ticketId", "t-1"}, {"messageId", "m-chat-4"},
                                                         {"readAt", "2025-01-15T12:00:00.000Z"}}}},
                        "u-user");
        QTRY_COMPARE(voiceMark->accessibleName(), QStringLiteral("Read"));
        // Markup in a message is shown as text.
        for (QLabel *l : chat->findChildren<QLabel *>("messageText"))
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // A bubble is at most 480 wide on a wide window, 75 % of a narrow one.
        QCOMPARE(chat->maxBubbleWidth(), 480);
        // Three quarters of 1100 would be 825, so the cap of 480 applied above. At 400 the share
        // is the smaller of the two: 0.75 * 400 = 300. The resize is handled through the event
        // loop, hence the polling.
        host->resize(400, 800);
        QTRY_COMPARE(chat->maxBubbleWidth(), 300);
        // The back button has to show at this width as well, since the narrow layout offers it as
        // the way back to the ticket list.
        QTRY_VERIFY(chat->findChild<QToolButton *>("ticketChatBack")->isVisible());
    }
    // Walks one message from typing to its place in the list, then puts an emoji in the middle of
    // a text. The count is taken relative to what the ticket holds at the start, so the test does
    // not depend on how many messages are seeded.
    void keyboardSendsAndBreaksLines()
    {
        auto host = window(true, 900);
        TicketChatView *chat = open(host.get(), "t-1");
        const int before = int(chat->state()->messages().size());
        TicketChatInput *input = chat->input();
        input->setFocus();
        QTest::keyClicks(input, "first line");
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        // The keypad's Enter breaks the line here, as Shift+Return does, while the plain Return
        // further down sends. With the two breaks the text is "first line", an empty line and
        // "third".
        QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClicks(input, "third");
        QCOMPARE(input->toPlainText(), QStringLiteral("first line\n\nthird"));
        QVERIFY(chat->findChild<QToolButton *>("ticketChatSendButton")->isVisible());
        QTest::keyClick(input, Qt::Key_Return);
        // The input is emptied as soon as the key is handled, not when the server answers, so this
        // is checked without waiting while the stored message below is polled for.
        QVERIFY(input->toPlainText().isEmpty());
        QTRY_COMPARE(chat->state()->messages().size(), before + 1);
        QTRY_VERIFY(chat->state()->pending().isEmpty());
        QCOMPARE(chat->state()->messages().last().content(), QStringLiteral("first line\n\nthird"));
        QTRY_VERIFY(chat->messageRow(chat->state()->messages().last().id()) > 0);
        // The list follows the newest message.
        QScrollBar *bar = chat->conversation()->verticalScrollBar();
        // The scroll bar's maximum grows when the new row is laid out, so value and maximum are
        // compared until they agree and not read once.
        QTRY_COMPARE(bar->value(), bar->maximum());
        // The emoji panel puts its emoji where the cursor is.
        chat->toggleEmojiPanel();
        QVERIFY(chat->emojiPanel()->isVisible());
        chat->emojiPanel()->showCategory(1);
        QTest::keyClicks(input, "ab");
        // Moves the cursor from behind "ab" to between the two letters. An emoji appended at the
        // end would give another text than the one expected, so the check tells inserting from
        // appending.
        input->moveCursor(QTextCursor::Left);
        chat->insertEmoji(chat->emojiPanel()->shown().first());
        QCOMPARE(input->toPlainText(), QStringLiteral("a") + chat->emojiPanel()->shown().first() + QStringLiteral("b"));
    }
    // 120 messages of one user: every tenth a picture, every seventh a file.
    void longConversationBuildsOnlyWhatIsNear()
    {
        // The ticket and its messages are posted before any view exists, so the chat meets them as
        // history that it has to load page by page.
        const QJsonObject created = runTask(ApiService::instance().post(
            QStringLiteral("/api/tickets"), QJsonObject{{"title", "Long talk"},
                                                        {"description", "Many messages."},
                                                        {"category", "BUG"},
                                                        {"priority", "LOW"}}));
        const QString ticketId = created.value("id").toString();
        QVERIFY(!ticketId.isEmpty());
        for (int i = 1; i <= 120; ++i) {
            QJsonObject body{{"content", QStringLiteral("line %1").arg(i)}};
            // A number that fits both rules becomes a picture: 63 ends in 3 and is 9 * 7, and is
            // posted as shot-63.png. 119 is 17 * 7 and becomes log-119.pdf, while 120 fits neither
            // and stays plain text. The checks below rely on these last two.
            if (i % 10 == 3 || i % 7 == 0) {
                const bool picture = i % 10 == 3;
                const QString name = (picture ? QStringLiteral("shot-%1.png") : QStringLiteral("log-%1.pdf")).arg(i);
                const QString type = picture ? QStringLiteral("image/png") : QStringLiteral("application/pdf");
                // Pictures and files alike name the same seeded document. That will do because the
                // test counts which rows have widgets, which follows from the attachment's type,
                // and does not look at a decoded picture.
                QJsonObject file{{"fileName", name},
                                 {"fileUrl", "/api/upload/files/seed/browser-log.pdf"},
                                 {"fileSize", 1259},
                                 {"mimeType", type}};
                body.insert("attachments", QJsonArray{file});
            }
            runTask(ApiService::instance().post(QStringLiteral("/api/tickets/%1/messages").arg(ticketId), body));
        }
        auto host = window(false, 900);
        TicketChatView *chat = open(host.get(), ticketId);
        TicketChatList *list = chat->conversation();
        TicketChatModel *model = list->chatModel();
        QCOMPARE(model->rowCount(), 1 + 50);
        // Five pictures are among the newest fifty; only those near the bottom are built.
        QTRY_VERIFY(list->builtMediaRows() >= 1);
        QVERIFY(list->builtMediaRows() < 5);

        // Every row reaches assistive technology, painted ones included.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
        QVERIFY(a && a->tableInterface());
        const int last = model->rowCount() - 1;
        QAccessibleInterface *cell = a->tableInterface()->cellAt(last, 0);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("You: line 120"));
        QVERIFY(cell->text(QAccessible::Description).contains(QStringLiteral("Not read yet")));
        const int fileRow = chat->messageRow(chat->state()->messages().at(50 - 1 - (120 - 119)).id());
        QVERIFY(model->index(fileRow).data(Qt::AccessibleDescriptionRole).toString().contains("Attachment log-119.pdf"));

        // The keyboard lands on the newest message; Ctrl+C copies it; Enter opens a
        // file message's attachment full screen.
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->currentIndex().row(), last);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 120"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), fileRow);
        QTest::keyClick(list, Qt::Key_Return);
        // The viewer may be built after the key press has returned, so the search is repeated
        // inside the condition and the pointer is set by the round that finds it.
        MediaFullscreenViewer *viewer = nullptr;
        QTRY_VERIFY((viewer = host->findChild<MediaFullscreenViewer *>()));
        QVERIFY(viewer->accessibleName().contains(QStringLiteral("log-119.pdf")));
        viewer->close();

        // Scrolling up joins the older pages without moving what is on screen.
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(300);
        // Takes the row near the top of the view as a fixed point and remembers its message id.
        // The index itself would not do, because the older messages joined above it shift the row
        // numbers.
        QModelIndex anchor = list->indexAt(QPoint(40, 10));
        QVERIFY(anchor.isValid());
        const QString anchorId = anchor.data(TicketChatModel::IdRole).toString();
        const int anchorTop = list->visualRect(anchor).top();
        bar->setValue(150);
        // Compared without polling: the next fifty messages have to be in the model by the time
        // setValue() returns. A join that came later would let a frame be painted in between.
        QCOMPARE(model->rowCount(), 1 + 100);
        // Going from 300 to 150 moves the content down by 150 pixels, so the anchor has to stand
        // exactly 150 lower. The height of the fifty rows put in above it must not show up in this
        // number.
        QCOMPARE(list->visualRect(model->index(chat->messageRow(anchorId))).top(), anchorTop + 150);
        // Each jump to the top asks for another page and the wait lets it be laid out. The limit
        // of 20 rounds ends the loop if paging stalls, and the check after it then fails instead
        // of the test hanging.
        for (int i = 0; i < 20 && chat->state()->hasOlder(); ++i) {
            bar->setValue(0);
            QTest::qWait(20);
        }
        QVERIFY(!chat->state()->hasOlder());
        QCOMPARE(model->rowCount(), 1 + 120);
        bar->setValue(0);
        QTRY_VERIFY(chat->findChild<QWidget *>("ticketOpeningCard"));
        // The picture at the top is built; those far below let go of their widgets.
        QTRY_VERIFY(chat->messageWidget(chat->state()->messages().at(2).id()));
        QVERIFY(list->builtMediaRows() <= 6);
    }

    // The conversation is one Tab stop and a list on the bus: every row is a named list
    // item that stays the same interface, and the pictures, players and buttons inside
    // rows drawn by widgets are its children, named. Enter gives a failed message's Retry
    // the keyboard; Escape comes back to the row; Tab past the row leaves the list.
    void rowsAreOneTabStopAndTheirControlsAreOnTheBus()
    {
        auto host = window(false, 1100);
        TicketChatView *chat = open(host.get(), "t-1");
        TicketChatList *list = chat->conversation();
        TicketChatModel *model = list->chatModel();
        // Nothing answers at this address, so the message sent next fails and keeps its pending
        // row with a Retry button. The real address is put back as soon as the failure is seen,
        // because later requests of the chat need it.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        chat->state()->sendMessage("Did that fix it?");
        QTRY_VERIFY(!chat->state()->pending().isEmpty() && chat->state()->pending().first().hasFailed);
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        const int failed = model->firstPendingRow();
        QWidget *retry = nullptr;
        QTRY_VERIFY(list->rowWidget(failed) && (retry = list->rowWidget(failed)->findChild<QWidget *>("pendingRetry")));
        QTRY_VERIFY(list->builtMediaRows() >= 1);

        // A control that took Tab focus would be a stop of its own inside the list. The controls
        // can still be given the focus by code, and that is how Enter hands it to Retry further
        // down.
        for (QWidget *w : list->viewport()->findChildren<QWidget *>())
            QVERIFY2(!(w->focusPolicy() & Qt::TabFocus), qPrintable(testsupport::widgetPath(w)));

        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::List);
        QCOMPARE(a->childCount(), model->rowCount());
        QStringList controlNames;
        for (int row = 0; row < a->childCount(); ++row) {
            QAccessibleInterface *item = a->child(row);
            QVERIFY(item);
            QCOMPARE(a->child(row), item);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QVERIFY2(!item->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(QString::number(row)));
            QCOMPARE(a->indexOfChild(item), row);
            QCOMPARE(item->parent(), a);
            // The row's controls, less those inside another of them (listed under it).
            QList<QWidget *> controls;
            // Asked anew for each row, because the accessible children are compared with these
            // widgets one by one and in the same order.
            const QList<QWidget *> all = list->rowControls(row);
            for (QWidget *c : all)
                if (std::none_of(all.cbegin(), all.cend(), [c](QWidget *o) { return o != c && o->isAncestorOf(c); }))
                    controls << c;
            QCOMPARE(item->childCount(), int(controls.size()));
            for (int i = 0; i < item->childCount(); ++i) {
                QAccessibleInterface *control = item->child(i);
                QCOMPARE(control->object(), controls.at(i));
                QCOMPARE(item->indexOfChild(control), i);
                QVERIFY2(!control->text(QAccessible::Name).trimmed().isEmpty(),
                         qPrintable(testsupport::widgetPath(controls.at(i))));
                controlNames << control->object()->objectName();
            }
        }
        // A row without controls passes the loop above with nothing checked. Asking for these two
        // names makes sure the loop really met a picture and a Retry button.
        for (const char *name : {"attachmentImage", "pendingRetry"})
            QVERIFY2(controlNames.contains(QLatin1String(name)), qPrintable(controlNames.join(", ")));

        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(model->index(failed));
        QTRY_VERIFY(list->hasFocus());
        // With the focus on the list itself, the accessible focus is the current row's item. Once
        // Retry has the keyboard, the same call has to give the button.
        QCOMPARE(a->focusChild(), a->child(failed));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), retry);
        QCOMPARE(a->focusChild()->object(), retry);
        QTest::keyClick(retry, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), list);
        // The current row must still be the failed one, so that the next Enter leads to the same
        // button and not to another row's.
        QCOMPARE(list->currentIndex().row(), failed);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), retry);
        QTest::keyClick(retry, Qt::Key_Tab);
        QWidget *after = QApplication::focusWidget();
        QVERIFY(after && after != list && !list->isAncestorOf(after));
        // Going back with Shift+Tab from the control after the list has to land on the list and
        // not on Retry, or the row's button would have become a second stop.
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), list);

        // The row's menu opens from the keyboard by the Menu key (the platform turns it
        // into a context menu event) and by Shift+F10, and Escape hands the keyboard back.
        const auto openMenu = [&](const std::function<void()> &key) {
            // The offscreen platform leaves no window active once a popup has hidden,
            // where a desktop gives the keyboard back to the window under it.
            host->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(host.get()));
            list->setFocus(Qt::OtherFocusReason);
            key();
            QMenu *menu = nullptr;
            QTRY_VERIFY((menu = list->findChild<QMenu *>(QStringLiteral("ticketChatMessageMenu"))) && menu->isVisible());
            QVERIFY(menu->findChild<QAction *>(QStringLiteral("ticketChatCopyText")));
            QTest::keyClick(menu, Qt::Key_Escape);
            QCOMPARE(QApplication::focusWidget(), list);
            QTRY_VERIFY(!list->findChild<QMenu *>(QStringLiteral("ticketChatMessageMenu")));
        };
        openMenu([&] {
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1));
            QApplication::sendEvent(list, &menuKey);
        });
        openMenu([&] { QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier); });

        // A painted message's menu opens under its bubble, not mid-row.
        auto *delegate = static_cast<TicketChatDelegate *>(list->itemDelegate());
        QRect bubble;
        int painted = -1;
        // Looks for a row that can tell the two places apart. It must be painted, on screen and
        // have a bubble that ends in the left half of the row; with a wider bubble the row's
        // middle could lie inside it, and a menu opened mid-row would pass as well.
        for (int row = 0; row < model->rowCount() && painted < 0; ++row) {
            const QModelIndex index = model->index(row);
            const QRect rowRect = list->visualRect(index);
            const QRect b = delegate->geometry(index, rowRect.width()).bubble;
            if (list->rowWidget(row) || b.isEmpty() || !rowRect.isValid() || b.right() > rowRect.width() / 2)
                continue;
            painted = row;
            // A menu's position is in screen coordinates. The bubble is therefore moved from the
            // row to the viewport and from there to the screen before the two are compared.
            bubble = QRect(list->viewport()->mapToGlobal(b.translated(rowRect.topLeft()).topLeft()), b.size());
        }
        QVERIFY(painted >= 0);
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentIndex(model->index(painted));
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = list->findChild<QMenu *>(QStringLiteral("ticketChatMessageMenu"))) && menu->isVisible());
        // Only the horizontal place is checked, since how far down the menu opens also depends on
        // the room left on the screen.
        QVERIFY2(menu->x() >= bubble.left() && menu->x() <= bubble.right(),
                 qPrintable(QStringLiteral("menu at %1, bubble %2..%3").arg(menu->x()).arg(bubble.left()).arg(bubble.right())));
        QTest::keyClick(menu, Qt::Key_Escape);
    }

    // Checks that a closed ticket is closed to the keyboard as well as to the eye: the field is
    // disabled, its placeholder says why, and Return on a text put there by code sends nothing.
    void closedTicketTakesNoInput()
    {
        signIn("mira.multi", "Multi#2025x");
        // t-dash-12 is a closed ticket of this user.
        auto host = window(false, 900);
        TicketChatView *chat = open(host.get(), "t-dash-12");
        QVERIFY(chat->state()->isClosed());
        QVERIFY(!chat->input()->isEnabled());
        QCOMPARE(chat->input()->placeholderText(), QStringLiteral("Ticket closed"));
        // Setting the text by code works on a disabled field too. It makes sure that an empty
        // input is not the reason why nothing is sent.
        chat->input()->setPlainText("hello");
        QTest::keyClick(chat->input(), Qt::Key_Return);
        // Nothing is expected to happen, so there is no condition to poll for. The short wait
        // gives a message sent by mistake the time to show up in pending().
        QTest::qWait(100);
        QVERIFY(chat->state()->pending().isEmpty());
    }
    // Takes a ticket through two changes of status as staff: one that goes straight through and
    // one that first asks for a closing note. The note then has to appear as the ticket's last
    // message, and the chat has to close its input.
    void staffChangeStatusWithClosingNote()
    {
        signIn("sofia.support", "Support#2025x");
        auto host = window(false, 1000);
        TicketChatView *chat = open(host.get(), "t-1", true);
        // Counts the updates the state reports. The count taken after the first change is the base
        // for showing that choosing the same status again causes none.
        QSignalSpy updated(chat->state(), &TicketChatState::ticketUpdated);
        QVERIFY(chat->statusChip()->isVisible());
        AppStart::runDetached(chat->chooseStatus(TicketStatus::WAITING_USER));
        QTRY_COMPARE(chat->state()->ticket()->status(), TicketStatus::WAITING_USER);
        QVERIFY(updated.size() >= 1);
        // Choosing the status it has sends nothing.
        const int count = int(updated.size());
        // Run to its end, unlike the other two calls: with nothing to change no dialog opens, so
        // the task finishes by itself and the count can be compared straight away.
        runTask(chat->chooseStatus(TicketStatus::WAITING_USER));
        QCOMPARE(updated.size(), count);
        // Started detached because this task waits for the closing dialog. Waiting for it here
        // would never end, since the test itself has to fill in the note and press the button.
        AppStart::runDetached(chat->chooseStatus(TicketStatus::RESOLVED));
        QTRY_VERIFY(visible<QPlainTextEdit>("ticketClosingNote"));
        auto *note = visible<QPlainTextEdit>("ticketClosingNote");
        // The field holds at most 4000 characters and the cut applies to text set by code too: of
        // the 4100 put in, 4000 are left. The real note below replaces them.
        note->setPlainText(QString(4100, u'x'));
        QCOMPARE(note->toPlainText().size(), 4000);
        // The spaces at both ends are there on purpose: the message compared below has none, so
        // the note has to be trimmed on its way to the server.
        note->setPlainText("  Cleared the day view cache.  ");
        auto *confirm = visible<QPushButton>("ticketClosingConfirm");
        QVERIFY(confirm);
        confirm->click();
        QTRY_COMPARE(chat->state()->ticket()->status(), TicketStatus::RESOLVED);
        QTRY_COMPARE(chat->state()->messages().last().content(), QStringLiteral("Cleared the day view cache."));
        QTRY_VERIFY(!chat->input()->isEnabled());
    }

    // The read mark of a picture, a video or a sound turns to "read" as the other side
    // reads it, as a text's does.
    void readMarksOfMediaFollowLive()
    {
        auto host = window(false, 1000);
        TicketChatView *chat = open(host.get(), "t-1");
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(dir.filePath("shelf.png")));
        // Waits for the whole upload, so the file in the temporary directory is read while it
        // still exists. The message is then looked up in messages(), where it has the id the read
        // request needs.
        runTask(chat->state()->handleAttachment(dir.filePath("shelf.png"), "shelf.png", QFileInfo(dir.filePath("shelf.png")).size(), ""));
        QTRY_VERIFY(chat->state()->pending().isEmpty());
        const TicketMessage sent = chat->state()->messages().last();
        QCOMPARE(sent.attachments().first().fileName(), QStringLiteral("shelf.png"));
        QWidget *row = nullptr;
        QTRY_VERIFY((row = chat->messageWidget(sent.id())));
        auto *mark = row->findChild<QWidget *>("readMark");
        QVERIFY(mark);
        QCOMPARE(mark->accessibleName(), QStringLiteral("Not read yet"));
        // Signs the support user in by a request given straight to the service. Going through
        // signIn() would replace the stored session, and the open chat would then no longer act
        // for the user who sent the picture.
        const QString support = [&] {
            standin::HttpRequest r;
            r.method = "POST";
            r.target = "/api/auth/login";
            r.headers = {{"Content-Type", "application/json"}};
            r.body = QJsonDocument(QJsonObject{{"email", "sofia.support"}, {"password", "Support#2025x"}}).toJson();
            return QJsonDocument::fromJson(m_service->handle(r)->body)["sessionCookie"]["value"].toString();
        }();
        // Marks the message as read in the support user's name. Nothing in the chat asks for this,
        // so the change can reach it by the live channel alone.
        standin::HttpRequest read;
        read.method = "POST";
        read.target = "/api/tickets/t-1/read";
        read.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=" + support.toUtf8()}};
        read.body = QJsonDocument(QJsonObject{{"messageIds", QJsonArray{sent.id()}}}).toJson();
        QVERIFY(m_service->handle(read)->status < 300);
        // The state is checked before the mark, so a failure shows which half is at fault: the
        // event that did not arrive or the widget that did not follow it.
        QTRY_VERIFY(chat->state()->messages().last().readAt().has_value());
        QTRY_COMPARE(mark->accessibleName(), QStringLiteral("Read"));
    }

    // A sound in a bubble opens full screen like any attachment: by a click anywhere on
    // it but its own buttons, and by Enter when it has the focus.
    void aSoundOpensFullScreen_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("voice note") << QStringLiteral("audio_1736931480000.m4a");
        QTest::newRow("sound file, with its download button") << QStringLiteral("tone.mp3");
    }
    void aSoundOpensFullScreen()
    {
        QFETCH(QString, fileName);
        // The voice note is already among the ticket's messages. The other sound is not, so it is
        // posted before the chat opens; it uses the same seeded recording under another name and
        // type.
        if (!fileName.startsWith(u"audio_")) {
            QJsonObject file{{"fileName", fileName},
                             {"fileUrl", "/api/upload/files/seed/audio_1736931480000.m4a"},
                             {"fileSize", 44481},
                             {"mimeType", "audio/mpeg"}};
            runTask(ApiService::instance().post(QStringLiteral("/api/tickets/t-1/messages"),
                                                QJsonObject{{"content", ""}, {"attachments", QJsonArray{file}}}));
        }
        auto host = window(true, 1000);
        TicketChatView *chat = open(host.get(), "t-1");
        QString id;
        // Finds the message by its attachment's name, as the id of a message posted just now is
        // not known beforehand.
        for (const TicketMessage &m : chat->state()->messages())
            for (const TicketAttachment &a : m.attachments())
                if (a.fileName() == fileName)
                    id = m.id();
        QVERIFY(!id.isEmpty());
        AudioMessagePlayer *audio = nullptr;
        QTRY_VERIFY(chat->messageWidget(id)
                    && (audio = chat->messageWidget(id)->findChild<AudioMessagePlayer *>("attachmentAudio"))
                    && audio->isVisible());
        const auto viewer = [&] { return host->findChild<MediaFullscreenViewer *>(); };
        // Waits until the viewer can no longer be found under the host. Without that the next
        // search could return the one being closed, and the following click would seem to have
        // opened it.
        const auto closeViewer = [&] {
            viewer()->close();
            QTRY_VERIFY(!viewer());
        };

        // Its own buttons keep their clicks, a download button busy with a download too.
        auto *play = audio->findChild<QAbstractButton *>("audioPlayButton");
        QVERIFY(play);
        QTest::mouseClick(play, Qt::LeftButton);
        if (auto *download = audio->findChild<QAbstractButton *>("audioDownloadButton")) {
            // Qt passes a mouse press on a disabled widget on to its parent. While a download is
            // running, the click therefore reaches the sound itself, which must not open the
            // viewer for it.
            download->setEnabled(false);
            QTest::mouseClick(download, Qt::LeftButton);
            download->setEnabled(true);
        }
        // Handles what the clicks may have queued, so that a viewer opened a moment later would be
        // found by the check below.
        QCoreApplication::processEvents();
        QVERIFY(!viewer());

        // Anywhere else on it opens it: the sound, its name and its type reach the viewer.
        for (const char *part : {"audioWaveform", "audioDuration"}) {
            auto *w = audio->findChild<QWidget *>(part);
            QVERIFY(w);
            QTest::mouseClick(w, Qt::LeftButton);
            QTRY_VERIFY(viewer());
            QVERIFY(viewer()->audioPlayer());
            QVERIFY(viewer()->accessibleName().contains(fileName));
            closeViewer();
        }
        // The keyboard: Enter on the sound itself.
        audio->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(audio, Qt::Key_Return);
        QTRY_VERIFY(viewer());
        QVERIFY(viewer()->audioPlayer());
        closeViewer();
    }

    // The error view is pulled down to load again, and F5 does the same from the keys.
    void theErrorViewReloadsByF5()
    {
        // Scripted for one reply only: the first load of the ticket gets the error, and the reload
        // by F5 is answered by the service as usual.
        m_fixture->server().scriptNextReply("GET", "/api/tickets/t-1",
                                            standin::HttpResponse::json(500, QJsonObject{{"error", "Storage offline"}}));
        auto host = window(false, 900);
        auto *chat = new TicketChatView("t-1", {}, false, host.get());
        host->layout()->addWidget(chat);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QTRY_VERIFY(chat->state()->loadError().has_value());
        // reloadable() tells whether the view takes a reload itself. It has to be true on the
        // error view and false again as soon as messages are shown.
        QVERIFY(chat->reloadable());
        QTest::keyClick(chat, Qt::Key_F5);
        QTRY_VERIFY(chat->state()->ticket() && !chat->state()->loadError() && !chat->state()->loading());
        // With messages on screen F5 is left to the page around it.
        QVERIFY(!chat->reloadable());
    }

    // An empty conversation is pulled down to load again, as the error view is: a drag
    // from the list that passes the threshold asks for the ticket and its messages once
    // more; a short one asks nothing, and a conversation with messages is not reloaded.
    void theEmptyViewReloadsWhenPulled()
    {
        const QJsonObject created = runTask(ApiService::instance().post(
            QStringLiteral("/api/tickets"), QJsonObject{{"title", "Quiet"}, {"description", "Nothing said yet"},
                                                       {"category", "QUESTION"}, {"priority", "LOW"}}));
        const QString id = created.value("id").toString();
        QVERIFY(!id.isEmpty());
        // Counts the requests for exactly this ticket's path, so loads of its sub-paths or of
        // another ticket do not add to it.
        const auto loads = [&](const QString &ticket) {
            int n = 0;
            for (const auto &r : m_fixture->server().receivedRequests())
                if (r.method == "GET" && r.path() == QStringLiteral("/api/tickets/") + ticket)
                    ++n;
            return n;
        };
        // Drags straight down in steps of 10 pixels, as a hand would, because a pull is followed
        // through its mouse moves. It starts near the top and lets go at the full distance, so the
        // distance alone decides whether a reload is due.
        const auto pull = [](QWidget *area, int distance) {
            const QPoint start(area->width() / 2, 20);
            QTest::mousePress(area, Qt::LeftButton, {}, start);
            for (int d = 10; d <= distance; d += 10)
                QTest::mouseMove(area, start + QPoint(0, d));
            QTest::mouseRelease(area, Qt::LeftButton, {}, start + QPoint(0, distance));
        };

        auto host = window(false, 900);
        TicketChatView *chat = open(host.get(), id);
        QVERIFY(chat->state()->messages().isEmpty());
        QVERIFY(chat->reloadable());
        QWidget *area = chat->conversation()->viewport();
        // The number of loads it took to open the chat is not fixed here; the later counts are
        // compared with this one.
        const int first = loads(id);
        QVERIFY(first >= 1);

        pull(area, PullToRefresh::kThreshold / 2);
        // A fixed wait, since the right outcome is that no request is made and there is nothing to
        // poll for.
        QTest::qWait(200);
        QCOMPARE(loads(id), first);
        pull(area, PullToRefresh::kThreshold + 40);
        // Exactly one load more: a pull that asked again for every move past the threshold would
        // count higher.
        QTRY_COMPARE(loads(id), first + 1);
        QTRY_VERIFY(!chat->state()->loading() && chat->state()->ticket());

        // With messages on screen the same drag only scrolls.
        auto other = window(false, 900);
        TicketChatView *talk = open(other.get(), "t-1");
        QVERIFY(!talk->reloadable());
        // The first chat is still open in its own window. Counting by ticket keeps its requests
        // out of this comparison.
        const int before = loads("t-1");
        pull(talk->conversation()->viewport(), PullToRefresh::kThreshold + 40);
        QTest::qWait(200);
        QCOMPARE(loads("t-1"), before);
    }

    // A picture being sent is read once, scaled to its bubble, away from the window's
    // thread; the bubble shows it when it is ready.
    void aPendingPictureIsDecodedScaled()
    {
        auto host = window(false, 1000);
        TicketChatView *chat = open(host.get(), "t-1");
        QTemporaryDir dir;
        QImage big(3000, 2000, QImage::Format_RGB32);
        big.fill(Qt::darkRed);
        QVERIFY(big.save(dir.filePath("big.png")));
        // The upload fails, so the picture stays pending long enough to look at.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        // Returns once the upload has failed. The message stays in pending() after that, so the
        // server's address can be put back before the bubble is looked at.
        runTask(chat->state()->handleAttachment(dir.filePath("big.png"), "big.png", QFileInfo(dir.filePath("big.png")).size(), ""));
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        QCOMPARE(chat->state()->pending().size(), 1);
        const QString id = chat->state()->pending().first().id;
        ChatImage *image = nullptr;
        // Decoding ends some time after the bubble is built, so the widget, the loaded state and a
        // real width are polled together. A width over 200 also rules out a picture too coarse for
        // its bubble.
        QTRY_VERIFY(chat->pendingWidget(id) && (image = chat->pendingWidget(id)->findChild<ChatImage *>("pendingImage"))
                    && image->loaded() && image->pictureSize().width() > 200);
        // The bound grows with the screen's pixel ratio: at 1 it is 2 * 200 * 1.5 + 1 = 601
        // pixels, at 2 it is 1201. The source is 3000 wide, so a picture decoded at full size
        // fails at either.
        QVERIFY2(image->pictureSize().width() <= 2 * 200 * std::max(1.0, chat->devicePixelRatioF()) * 1.5 + 1,
                 qPrintable(QStringLiteral("%1").arg(image->pictureSize().width())));
    }

    // A file named like a picture that is none (random bytes) shows, while it goes up,
    // the broken-picture icon clear of its "Uploading..." line.
    void aPendingFileThatIsNoPictureKeepsItsLineReadable()
    {
        auto host = window(false, 1000);
        TicketChatView *chat = open(host.get(), "t-1");
        QTemporaryDir dir;
        QFile noise(dir.filePath("big.png"));
        QVERIFY(noise.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        // Each byte is drawn from the full range 0 to 255, so the file has a picture's name but no
        // picture format's header to recognise.
        for (char &b : bytes)
            b = char(QRandomGenerator::global()->bounded(256));
        noise.write(bytes);
        noise.close();
        // The upload is held, so the bubble stays in its uploading state while looked at.
        auto held = standin::HttpResponse::json(500, QJsonObject{{"error", "Storage offline"}});
        held.delayMs = 3000;
        m_fixture->server().scriptNextReply("POST", "/api/upload/attachment", held);
        // The task is kept and not awaited yet: the checks below need the upload to be under way.
        // It is awaited at the end of the test, so the held reply has been dealt with before the
        // view and the server go.
        auto sending = chat->state()->handleAttachment(noise.fileName(), "big.png", noise.size(), "");
        QTRY_COMPARE(chat->state()->pending().size(), 1);
        const QString id = chat->state()->pending().first().id;
        QVERIFY(chat->state()->pending().first().isUploading);
        ChatImage *image = nullptr;
        QTRY_VERIFY(chat->pendingWidget(id) && (image = chat->pendingWidget(id)->findChild<ChatImage *>("pendingImage"))
                    && image->failed());
        QLabel *line = nullptr;
        // The picture may hold other labels, some of them hidden. Only the one with this text that
        // would show along with the picture is the line to measure.
        for (QLabel *l : image->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Uploading...") && l->isVisibleTo(image))
                line = l;
        QVERIFY(line);
        QTRY_VERIFY(line->width() > 0);
        // The picture's own drawing, without the line on it: nothing of the icon in the
        // band the line takes, and the icon above it.
        const QRect band(0, line->mapTo(image, QPoint(0, 0)).y(), image->width(), line->height());
        QWidget *lineRow = line->parentWidget();
        // Hiding the line's row leaves only what the picture itself draws. With the text in the
        // grab, its letters would be counted as parts of the icon.
        lineRow->hide();
        const QImage drawn = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        lineRow->show();
        // One pixel at the left edge of the strip gives the plain background. The loops then ask
        // every pixel of the strip, less 8 at either side, to have exactly this colour.
        const QRgb veil = drawn.pixel(2, band.center().y());
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 8; x < image->width() - 8; ++x)
                QVERIFY2(drawn.pixel(x, y) == veil, qPrintable(QStringLiteral("icon at %1,%2").arg(x).arg(y)));
        // Without this second search the test would also pass if no icon were drawn at all. One
        // pixel above the strip that differs from the background is enough; 16 pixels at the edges
        // are left out.
        bool icon = false;
        for (int y = 16; y < band.top() && !icon; ++y)
            for (int x = 16; x < image->width() - 16 && !icon; ++x)
                icon = drawn.pixel(x, y) != veil;
        QVERIFY(icon);
        runTask(std::move(sending));
    }

    // With one picture the opening card's thumbnail spans the card, in a wide pane too.
    void theOpeningCardsPictureIsAsWideAsTheCard()
    {
        const QJsonObject u =
            runTask(ApiService::instance().uploadAttachment(testsupport::pngBytes(QSize(64, 48)), "desk.png"));
        const QJsonObject created = runTask(ApiService::instance().post(
            "/api/tickets", QJsonObject{{"title", "Wide"}, {"description", "Card"}, {"category", "BUG"}, {"priority", "LOW"},
                                        {"attachments", QJsonArray{QJsonObject{{"fileName", u["filename"]},
                                                                               {"fileUrl", u["url"]},
                                                                               {"fileSize", u["size"]},
                                                                               {"mimeType", u["type"]}}}}}));
        auto host = window(false, 1400);
        TicketChatView *chat = open(host.get(), created["id"].toString());
        QWidget *card = nullptr;
        QTRY_VERIFY((card = chat->findChild<QWidget *>("ticketOpeningCard")) && card->isVisible());
        auto *thumbnail = card->findChild<QWidget *>("openingThumbnail");
        QVERIFY(thumbnail);
        QCOMPARE(thumbnail->height(), 190);
        const QMargins padding = card->layout()->contentsMargins();
        // The expected width is worked out from the card's own margins, so the check holds
        // whatever padding the card has. It is polled because the card gets its final width in a
        // later layout pass.
        QTRY_COMPARE(thumbnail->width(), card->width() - padding.left() - padding.right());
        QVERIFY(card->width() <= chat->conversation()->viewport()->width());
    }

    // The opening card is as tall as its contents at the card's own width: a long
    // description wraps whole, and the document rows come under the pictures, in the
    // requester's chat and the staff's, wide and narrow.
    void theOpeningCardShowsItsWholeDescription_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<int>("pictures");
        QTest::newRow("1270, requester, one picture") << 1270 << false << 1;
        QTest::newRow("1270, staff, two pictures") << 1270 << true << 2;
        QTest::newRow("560, requester, two pictures") << 560 << false << 2;
        QTest::newRow("560, staff, one picture") << 560 << true << 1;
    }
    void theOpeningCardShowsItsWholeDescription()
    {
        QFETCH(int, width);
        QFETCH(bool, staff);
        QFETCH(int, pictures);
        const QString description = QStringLiteral(
            "The projector in the main hall shows no picture since this morning. We tried both cables and the spare "
            "remote control. The screen stays blue with a small warning sign in the corner. The event starts at nine "
            "tomorrow and the speakers need slides. Could someone from the technical team come and look at it today?");
        QJsonArray attachments;
        for (int i = 0; i < pictures; ++i) {
            const QJsonObject u = runTask(ApiService::instance().uploadAttachment(
                testsupport::pngBytes(QSize(64, 48)), QStringLiteral("hall-%1.png").arg(i)));
            attachments.append(QJsonObject{{"fileName", u["filename"]}, {"fileUrl", u["url"]}, {"fileSize", u["size"]},
                                           {"mimeType", u["type"]}});
        }
        const QJsonObject doc = runTask(ApiService::instance().uploadAttachment("text", "wiring.pdf"));
        attachments.append(QJsonObject{{"fileName", doc["filename"]}, {"fileUrl", doc["url"]}, {"fileSize", doc["size"]},
                                       {"mimeType", doc["type"]}});
        const QJsonObject created = runTask(ApiService::instance().post(
            "/api/tickets", QJsonObject{{"title", "Projector"}, {"description", description}, {"category", "BUG"},
                                        {"priority", "HIGH"}, {"attachments", attachments}}));
        // The switch comes after the ticket was posted, so the staff rows show a requester's
        // ticket to somebody else. Uploads and ticket are made by the same user in all four rows.
        if (staff)
            signIn("sofia.support", "Support#2025x");
        auto host = window(false, width);
        TicketChatView *chat = open(host.get(), created["id"].toString(), staff);
        QWidget *card = nullptr;
        QTRY_VERIFY((card = chat->findChild<QWidget *>("ticketOpeningCard")) && card->isVisible());
        QLabel *text = nullptr;
        // Other labels on the card hold the title and the like, so the description is found by its
        // full text. This also shows that the text was not shortened.
        for (QLabel *l : card->findChildren<QLabel *>())
            if (l->text() == description)
                text = l;
        QVERIFY(text);
        // heightForWidth() is the height the wrapped text needs at the width it really has. A
        // label lower than that cuts off its last lines, as happens when the height was worked out
        // for a wider card.
        QTRY_VERIFY2(text->height() >= text->heightForWidth(text->width()),
                     qPrintable(QStringLiteral("%1 < %2 at %3").arg(text->height()).arg(text->heightForWidth(text->width())).arg(text->width())));
        // The card ends inside its row, the row above the first message.
        QWidget *row = chat->findChild<QWidget *>("ticketChatTop");
        QVERIFY(row);
        QVERIFY(card->mapTo(row, QPoint(0, card->height())).y() <= row->height());
        auto *document = card->findChild<QPushButton *>("openingAttachment");
        QVERIFY(document);
        // Each picture's lower edge is mapped to the card first, since a thumbnail may sit inside
        // a container of its own and its plain y() would then be measured from there.
        for (QWidget *picture : card->findChildren<QWidget *>("openingThumbnail"))
            QVERIFY2(document->y() >= picture->mapTo(card, QPoint(0, picture->height())).y(),
                     qPrintable(QStringLiteral("document at %1, picture ends at %2")
                                    .arg(document->y())
                                    .arg(picture->mapTo(card, QPoint(0, picture->height())).y())));
        QVERIFY(text->mapTo(card, QPoint(0, text->height())).y() <= document->y());
    }

    // A moving GIF plays where the chat shows it (a message, the ticket's opening card)
    // and in the full-screen viewer, its frames decoded off the window's thread; under
    // reduced motion it stays on its first frame.
    void aMovingGifPlays_data()
    {
        QTest::addColumn<bool>("openingCard");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("message") << false << false;
        QTest::newRow("message, reduced motion") << false << true;
        QTest::newRow("opening card") << true << false;
        QTest::newRow("opening card, reduced motion") << true << true;
    }
    // The four rows combine the two places a picture can be shown with both motion settings. Red,
    // green and blue frames let the centre pixel tell which frame is on screen, in the chat first
    // and then in the viewer.
    void aMovingGifPlays()
    {
        QFETCH(bool, openingCard);
        QFETCH(bool, reduced);
        auto motion = std::make_shared<fakes::FakeReducedMotion>();
        motion->value = reduced;
        ReducedMotion::setInstance(motion);
        // A failed check leaves the function early. The guard puts the usual motion setting back
        // on every way out, so it does not leak into the tests that follow.
        const auto restore = qScopeGuard([] { ReducedMotion::setInstance(nullptr); });
        // Each row starts without the pictures fetched by the row before, which may have run under
        // the other motion setting.
        PictureDownload::clearCache();

        // Each frame a fifth of a second: every one of them is seen.
        const QList<QColor> colours{QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)};
        // A GIF counts its delays in hundredths of a second, so 20 means 200 ms a frame and 600 ms
        // for one round of three. That is slow enough for the polling checks to catch every frame.
        const QJsonObject u = runTask(
            ApiService::instance().uploadAttachment(testsupport::movingGif(QSize(40, 30), colours, 20), "dance.gif"));
        const QJsonObject file{{"fileName", u["filename"]}, {"fileUrl", u["url"]}, {"fileSize", u["size"]},
                               {"mimeType", u["type"]}};
        QJsonObject ticket{{"title", "Dance"}, {"description", "It moves"}, {"category", "BUG"}, {"priority", "LOW"}};
        if (openingCard)
            ticket.insert("attachments", QJsonArray{file});
        const QString id = runTask(ApiService::instance().post("/api/tickets", ticket))["id"].toString();
        if (!openingCard)
            runTask(ApiService::instance().post(QStringLiteral("/api/tickets/%1/messages").arg(id),
                                                QJsonObject{{"content", "Look"}, {"attachments", QJsonArray{file}}}));
        auto host = window(false, 1100);
        TicketChatView *chat = open(host.get(), id);
        ChatImage *picture = nullptr;
        if (openingCard) {
            QTRY_VERIFY((picture = chat->findChild<ChatImage *>("openingThumbnail")) && picture->isVisible());
        } else {
            QString messageId;
            for (const TicketMessage &m : chat->state()->messages())
                if (!m.attachments().isEmpty())
                    messageId = m.id();
            QVERIFY(!messageId.isEmpty());
            QTRY_VERIFY(chat->messageWidget(messageId)
                        && (picture = chat->messageWidget(messageId)->findChild<ChatImage *>("attachmentImage"))
                        && picture->isVisible());
        }
        // The frames are decoded on another thread, so the time this takes depends on the machine.
        // The limit is long to allow for a busy one; the wait ends as soon as the picture is
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT(picture->loaded(), 30000);
        const auto centreOf = [](const QImage &image) { return image.pixelColor(image.rect().center()); };
        if (reduced) {
            // Under reduced motion a single frame is kept, so there is nothing that could start to
            // move later. It has to be the first one, red.
            QCOMPARE(picture->frameCount(), 1);
            QVERIFY(!picture->playing());
            QCOMPARE(centreOf(picture->shownImage()), colours[0]);
        } else {
            QCOMPARE(picture->frameCount(), 3);
            // Each colour is waited for in turn, green, blue, red and green again. Red after blue
            // shows that the animation starts over at its end, and the second green that it goes
            // on from there.
            QVERIFY(picture->playing());
            // Round and round.
            for (const QColor &c : {colours[1], colours[2], colours[0], colours[1]})
                QTRY_COMPARE(centreOf(picture->shownImage()), c);
        }

        // The full-screen viewer plays it too (or holds it still).
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        MediaFullscreenViewer *viewer = nullptr;
        QTRY_VERIFY((viewer = host->findChild<MediaFullscreenViewer *>()) && viewer->isVisible());
        // The viewer has its own view with its own frames, so loading, frame count and playing are
        // checked again here and not taken from the bubble.
        auto *view = viewer->findChild<ZoomableImageView *>("mediaViewerImage");
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->loaded(), 30000);
        if (reduced) {
            QCOMPARE(view->frameCount(), 1);
            QVERIFY(!view->playing());
            QCOMPARE(centreOf(view->image()), colours[0]);
        } else {
            QCOMPARE(view->frameCount(), 3);
            QVERIFY(view->playing());
            for (const QColor &c : {colours[1], colours[2], colours[0]})
                QTRY_COMPARE(centreOf(view->image()), c);
        }
        viewer->close();
        QTRY_VERIFY(!host->findChild<MediaFullscreenViewer *>());
    }

    // What a screen reader lists under the conversation: each picture of the opening card
    // is named as the same picture in a message is, and a sound's own buttons are listed
    // once, under the sound (not a second time beside it).
    void openingPicturesAndSoundButtonsAreListedOnceByName()
    {
        QJsonArray pictures;
        for (const char *name : {"hall-left.png", "hall-right.png"}) {
            const QJsonObject u =
                runTask(ApiService::instance().uploadAttachment(testsupport::pngBytes(QSize(64, 48)), name));
            pictures.append(QJsonObject{{"fileName", u["filename"]}, {"fileUrl", u["url"]}, {"fileSize", u["size"]},
                                        {"mimeType", u["type"]}});
        }
        const QJsonObject created = runTask(ApiService::instance().post(
            "/api/tickets", QJsonObject{{"title", "Hall"}, {"description", "Two views"}, {"category", "BUG"},
                                        {"priority", "LOW"}, {"attachments", pictures}}));
        const QString id = created["id"].toString();
        const QJsonObject sound{{"fileName", "minutes.mp3"},
                                {"fileUrl", "/api/upload/files/seed/audio_1736931480000.m4a"},
                                {"fileSize", 44481},
                                {"mimeType", "audio/mpeg"}};
        runTask(ApiService::instance().post(QStringLiteral("/api/tickets/%1/messages").arg(id),
                                            QJsonObject{{"content", ""}, {"attachments", QJsonArray{sound}}}));
        auto host = window(false, 1100);
        TicketChatView *chat = open(host.get(), id);
        QTRY_VERIFY(chat->findChild<QWidget *>("ticketOpeningCard"));
        QTRY_VERIFY(chat->findChild<AudioMessagePlayer *>("attachmentAudio"));

        QStringList names;
        // Goes through the accessible tree from the list downwards and collects every name, empty
        // ones too. It is a std::function because a lambda cannot call itself by name, and the
        // depth limit ends the walk if the tree should ever loop.
        std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
            if (!node || depth > 12)
                return;
            names << node->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(chat->conversation()), 0);
        // Counting exactly one catches both mistakes: a picture without its name gives 0, and one
        // listed under two parents gives 2.
        for (const char *file : {"hall-left.png", "hall-right.png"})
            QVERIFY2(names.count(QStringLiteral("Image ") + QLatin1String(file)) == 1, qPrintable(names.join(u'|')));
        for (const char *button : {"Play", "Download audio"})
            QVERIFY2(names.count(QLatin1String(button)) == 1, qPrintable(names.join(u'|')));
    }

    // A picture of the opening card partly scrolled out of sight opens in the viewer with
    // one click, and the list does not move under the pointer.
    void aPartlyShownOpeningPictureOpensWithOneClick()
    {
        const QJsonObject u =
            runTask(ApiService::instance().uploadAttachment(testsupport::pngBytes(QSize(64, 48)), "desk.png"));
        const QJsonObject created = runTask(ApiService::instance().post(
            "/api/tickets", QJsonObject{{"title", "Desk"}, {"description", "Card"}, {"category", "BUG"}, {"priority", "LOW"},
                                        {"attachments", QJsonArray{QJsonObject{{"fileName", u["filename"]},
                                                                               {"fileUrl", u["url"]},
                                                                               {"fileSize", u["size"]},
                                                                               {"mimeType", u["type"]}}}}}));
        const QString id = created["id"].toString();
        // A dozen messages make the conversation taller than the window, so there is room to
        // scroll the card partly out of sight.
        for (int i = 1; i <= 12; ++i)
            runTask(ApiService::instance().post(QStringLiteral("/api/tickets/%1/messages").arg(id),
                                                QJsonObject{{"content", QStringLiteral("line %1").arg(i)}}));
        auto host = window(false, 1100);
        TicketChatView *chat = open(host.get(), id);
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        TicketChatList *list = chat->conversation();
        QWidget *picture = nullptr;
        QTRY_VERIFY((picture = chat->findChild<QWidget *>("openingThumbnail")));
        // Its upper half above the list's top edge.
        list->scrollTo(list->model()->index(0, 0), QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(picture->isVisible());
        QScrollBar *bar = list->verticalScrollBar();
        const int pictureTop = picture->mapTo(list->viewport(), QPoint(0, 0)).y();
        // Puts the middle of the picture on the viewport's top edge. With its top at 100 and a
        // height of 190 the bar moves by 100 + 95 = 195, which leaves the top at -95.
        bar->setValue(bar->value() + pictureTop + picture->height() / 2);
        QTRY_VERIFY(picture->mapTo(list->viewport(), QPoint(0, 0)).y() < 0);
        // How much of the picture is cut off, and so the first line of it that can be seen. The
        // check after it makes sure that more than 20 pixels are left, enough for a click 10 below
        // the edge.
        const int shownFrom = -picture->mapTo(list->viewport(), QPoint(0, 0)).y();
        QVERIFY(shownFrom < picture->height() - 20);
        // A list that scrolled the clicked row fully into view would change this value, and the
        // click could then land on something else.
        const int before = bar->value();
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(picture->width() / 2, shownFrom + 10));
        MediaFullscreenViewer *viewer = nullptr;
        QTRY_VERIFY((viewer = host->findChild<MediaFullscreenViewer *>()) && viewer->isVisible());
        QCOMPARE(bar->value(), before);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!host->findChild<MediaFullscreenViewer *>());
    }

    // A picture opened with the mouse and closed with Escape gives the keyboard back to
    // its message in the conversation, not to the window's next control.
    void escapeFromTheViewerReturnsToThePicture()
    {
        auto host = window(false, 1100);
        TicketChatView *chat = open(host.get(), "t-1");
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        TicketChatList *list = chat->conversation();
        const int row = chat->messageRow("m-chat-1");
        list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
        QWidget *picture = nullptr;
        QTRY_VERIFY(chat->messageWidget("m-chat-1")
                    && (picture = chat->messageWidget("m-chat-1")->findChild<QWidget *>("attachmentImage"))
                    && picture->isVisible());
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        MediaFullscreenViewer *viewer = nullptr;
        QTRY_VERIFY((viewer = host->findChild<MediaFullscreenViewer *>()) && viewer->isVisible());
        // Escape is sent to whatever has the focus, so the test waits until that is the viewer or
        // something in it. Sent too early, the key would go to the chat behind it.
        QTRY_VERIFY(QApplication::focusWidget()
                    && (QApplication::focusWidget() == viewer || viewer->isAncestorOf(QApplication::focusWidget())));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!host->findChild<MediaFullscreenViewer *>());
        QTRY_VERIFY2(QApplication::focusWidget()
                         && (QApplication::focusWidget() == list || list->isAncestorOf(QApplication::focusWidget())),
                     QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
        // Focus on the list alone is not enough: the current row has to be the picture's message,
        // so the arrow keys go on from there.
        QCOMPARE(list->currentIndex().row(), row);
    }

    // The skin tones' list that has not popped up is nothing a screen reader meets as
    // shown, whether the emoji panel is shut or open.
    void theShutToneListIsNotShown()
    {
        auto host = window(false, 900);
        TicketChatView *chat = open(host.get(), "t-1");
        // Installed before the accessible tree is read, so the panel is looked at with the app's
        // own keyboard and accessibility handling in place.
        KeyboardAccess::install();
        const QString hand = QStringLiteral("\u270B");
        // Collects the names a screen reader would meet as shown and that begin with the raised
        // hand. The combo box is left out because it is named by the hand as well and may be
        // visible. Children of an invisible node are still visited, so an entry that reports
        // itself as shown is found even under a hidden list.
        const auto shownTones = [&] {
            QStringList out;
            std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *face, int depth) {
                if (!face || !face->isValid() || depth > 60)
                    return;
                if (!face->state().invisible && face->role() != QAccessible::ComboBox
                    && face->text(QAccessible::Name).startsWith(hand))
                    out << face->text(QAccessible::Name);
                for (int i = 0; i < face->childCount(); ++i)
                    walk(face->child(i), depth + 1);
            };
            walk(QAccessible::queryAccessibleInterface(chat->emojiPanel()), 0);
            return out;
        };
        QVERIFY2(shownTones().isEmpty(), qPrintable(shownTones().join(u' ')));
        chat->toggleEmojiPanel();
        QTRY_VERIFY(chat->emojiPanel()->isVisible());
        QVERIFY2(shownTones().isEmpty(), qPrintable(shownTones().join(u' ')));
    }

    // The emoji panel draws with the colour emoji font the app installs.
    void theEmojiPanelUsesAColourEmojiFont()
    {
        auto host = window(false, 900);
        TicketChatView *chat = open(host.get(), "t-1");
        chat->toggleEmojiPanel();
        auto *emoji = chat->emojiPanel()->findChild<QToolButton *>("emojiCategory1");
        QVERIFY(emoji);
        // The emoji font has to come first in the button's list of families. Further back, an
        // earlier font with a plain glyph for the character would be used instead.
        QCOMPARE(emoji->font().families().value(0), QStringLiteral("Noto Color Emoji"));
        // Qt replaces a missing family without an error, so the name on the button proves little.
        // This check and the next make sure that the family is installed and that the font has a
        // glyph for the button's first character.
        QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("Noto Color Emoji")), "the colour emoji font is not installed");
        QVERIFY(QFontMetrics(emoji->font()).inFontUcs4(emoji->text().toUcs4().first()));
    }

    // In a narrow pane the ticket's opening card keeps its contents inside: a long file
    // name is cut and a single picture stays within the card's padding.
    void theOpeningCardKeepsItsContentInside()
    {
        const QJsonObject image =
            runTask(ApiService::instance().uploadAttachment(testsupport::pngBytes(QSize(64, 48)), "desk.png"));
        const QJsonObject file = runTask(ApiService::instance().uploadAttachment(
            "text", "a-very-long-report-name-that-goes-on-and-on-and-on-without-end-2026-12-15.pdf"));
        QJsonArray attachments;
        for (const QJsonObject &u : {image, file})
            attachments.append(QJsonObject{{"fileName", u["filename"]}, {"fileUrl", u["url"]}, {"fileSize", u["size"]},
                                           {"mimeType", u["type"]}});
        const QJsonObject created = runTask(ApiService::instance().post(
            "/api/tickets", QJsonObject{{"title", "Narrow"}, {"description", "Card"}, {"category", "BUG"},
                                        {"priority", "LOW"}, {"attachments", attachments}}));
        // A 960-pixel window whose conversation pane is narrow (the list beside it).
        auto host = window(false, 960);
        TicketChatView *chat = open(host.get(), created["id"].toString());
        // Narrows the chat and not the window, so the card has to follow the width of its pane. A
        // layout that went by the window's 960 pixels would still use the wide form.
        chat->setFixedWidth(400);
        QWidget *card = nullptr;
        QTRY_VERIFY((card = chat->findChild<QWidget *>("ticketOpeningCard")) && card->isVisible());
        QTRY_VERIFY(card->width() <= chat->conversation()->viewport()->width());
        // Takes 15 pixels off either side: in a card 360 wide, contents may reach from x = 15 to x
        // = 344. Nothing is taken off at the top or the bottom.
        const QRect inside = card->rect().adjusted(15, 0, -15, 0);
        // Checks the left, upper and right edges only, as the question here is width. The widget
        // is mapped to the card, since it may be nested deeper than the card's own layout.
        const auto within = [&](QWidget *w) {
            const QRect r(w->mapTo(card, QPoint(0, 0)), w->size());
            return inside.contains(r.topLeft()) && r.right() <= inside.right();
        };
        auto *thumbnail = card->findChild<QWidget *>("openingThumbnail");
        QVERIFY(thumbnail);
        QTRY_VERIFY2(within(thumbnail), qPrintable(QStringLiteral("%1 in %2").arg(thumbnail->geometry().right()).arg(card->width())));
        auto *row = card->findChild<QPushButton *>("openingAttachment");
        QVERIFY(row);
        QVERIFY2(within(row), qPrintable(QStringLiteral("%1 in %2").arg(row->geometry().right()).arg(card->width())));
        // The row may show the name cut, but a screen reader has to get all of it, as the server
        // returned it.
        QCOMPARE(row->accessibleName(), file["filename"].toString());
    }

    // In a pane narrower than a bubble may be (a drawer, the list beside it), long
    // messages wrap inside the conversation, painted and built rows alike, at each width
    // the pane takes; the newest message stays in view, and a message read further up
    // stays where it was while the pane changes width.
    void longMessagesWrapInANarrowPane()
    {
        const QString text = QStringLiteral("We found a stale cache of the day view and are clearing it now, so the "
                                            "bookings of this week show again. ")
                                 .repeated(3);
        // Messages 4, 8 and 12 carry a picture and the others are text alone, so each width below
        // is tried on painted and on built rows, and the newest message is a built one.
        for (int i = 1; i <= 12; ++i) {
            QJsonObject body{{"content", QStringLiteral("%1. %2").arg(i).arg(text)}};
            // Some carry a picture, so their rows are built of widgets.
            if (i % 4 == 0)
                body.insert("attachments", QJsonArray{QJsonObject{{"fileName", QStringLiteral("shot-%1.png").arg(i)},
                                                                  {"fileUrl", "/api/upload/files/seed/browser-log.pdf"},
                                                                  {"fileSize", 1259},
                                                                  {"mimeType", "image/png"}}});
            runTask(ApiService::instance().post(QStringLiteral("/api/tickets/t-1/messages"), body));
        }
        auto host = window(false, 960);
        TicketChatView *chat = open(host.get(), "t-1");
        TicketChatList *list = chat->conversation();
        QScrollBar *bar = list->verticalScrollBar();
        // Goes narrower and wider by turns and ends at the width it began with, so rows measured
        // for an earlier width would show up in either direction.
        for (const int width : {420, 340, 500, 300, 420}) {
            chat->setFixedWidth(width);
            // outOfRoom() gives one text for each bubble that does not fit, so an empty list means
            // that all of them do. It is polled because the rows are laid out again after the pane
            // has changed.
            QTRY_VERIFY2(chat_bubbles::outOfRoom(chat).isEmpty(),
                         qPrintable(QStringLiteral("%1 wide: ").arg(width) + chat_bubbles::outOfRoom(chat).join(u"; ")));
            QTRY_COMPARE(bar->value(), bar->maximum());
        }
        // Makes sure there is enough to scroll. In a short conversation the middle would be close
        // to the bottom, where the list follows the newest message instead of holding its place.
        QVERIFY(bar->maximum() > 600);
        bar->setValue(bar->maximum() / 2);
        // The row at the view's upper edge stands for the message being read. Its index stays good
        // through the change of width, as no rows come or go, and its top has to stay on exactly
        // the same pixel.
        const QModelIndex reading = list->indexAt(QPoint(40, 0));
        QVERIFY(reading.isValid());
        const int top = list->visualRect(reading).top();
        chat->setFixedWidth(340);
        QTRY_VERIFY2(chat_bubbles::outOfRoom(chat).isEmpty(), qPrintable(chat_bubbles::outOfRoom(chat).join(u"; ")));
        QCOMPARE(list->visualRect(reading).top(), top);
    }

    // Pictures for review: set ORVELA_SCREENSHOT_DIR to keep them.
    // The GIF button is a word: it must read as text on the input bar in both themes.
    void gifButtonReadsInBothThemes()
    {
        for (const bool dark : {false, true}) {
            auto host = window(dark, 900);
            TicketChatView *chat = open(host.get(), "t-1");
            auto *gif = chat->findChild<QToolButton *>("ticketChatGifButton");
            QVERIFY(gif);
            const QImage shot = gif->grab().toImage();
            // A pixel next to the corner is clear of the letters and gives the background as it is
            // really drawn, with the input bar behind it.
            const QColor background = shot.pixelColor(1, 1);
            // The text colour comes from the palette, because the edges of drawn letters are
            // blended with the background and no single pixel is sure to have the full colour. 4.5
            // is the contrast WCAG asks for in text of normal size.
            const QColor text = gif->palette().color(QPalette::Active, QPalette::ButtonText);
            QVERIFY2(Contrast::contrastRatio(text, background) >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2").arg(text.name(), background.name())));
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("lang");
        // Two themes, two widths and two languages make eight rows, named like "dark_narrow_ta".
        // The test builds its file names from the same three parts, so no row overwrites the
        // pictures of another.
        for (bool dark : {false, true})
            for (int width : {1100, 420})
                for (const char *lang : {"en", "ta"})
                    QTest::newRow(qPrintable(QStringLiteral("%1_%2_%3").arg(dark ? "dark" : "light",
                                                                         width > 600 ? "wide" : "narrow", lang)))
                        << dark << width << QString::fromLatin1(lang);
    }
    // Takes two pictures a row, the newest messages and the top of the conversation. The chat is
    // first brought into a state with failed messages and a typing sign, so these are in the
    // pictures too.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, lang);
        if (qEnvironmentVariable("ORVELA_SCREENSHOT_DIR").isEmpty())
            QSKIP("pictures only when ORVELA_SCREENSHOT_DIR is set");
        L10n::setLanguage(lang);
        auto host = window(dark, width);
        TicketChatView *chat = open(host.get(), "t-1");
        // A failed text and a failed voice message below the stored ones.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        chat->state()->sendMessage("Did that fix it?");
        QTRY_VERIFY(!chat->state()->pending().isEmpty() && chat->state()->pending().first().hasFailed);
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        // The typing sign has no request behind it in this test, so it is pushed as the live event
        // it would be. The wait for otherTyping() keeps the picture from being taken before it has
        // arrived.
        m_sockets->push(QJsonObject{{"type", "user_typing"}, {"data", QJsonObject{{"ticketId", "t-1"}, {"isTyping", true}}}},
                        "u-user");
        QTRY_VERIFY(chat->state()->otherTyping());
        // Lets the layout and any short animation settle before the picture is taken; then the
        // list is put at its end by hand.
        QTest::qWait(400);
        chat->conversation()->verticalScrollBar()->setValue(chat->conversation()->verticalScrollBar()->maximum());
        // Saving an image does not create missing directories, so the folder is made first.
        QDir().mkpath(outDir());
        const QString tag = QStringLiteral("%1_%2_%3").arg(dark ? "dark" : "light", width > 600 ? "wide" : "narrow", lang);
        QVERIFY(host->grab().save(outDir() + "/ticket_chat_" + tag + ".png"));
        chat->conversation()->verticalScrollBar()->setValue(0);
        QTest::qWait(100);
        QVERIFY(host->grab().save(outDir() + "/ticket_chat_top_" + tag + ".png"));
        L10n::setLanguage("en");
    }
};

// Makes the application object and runs the private slots of the class as tests. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestTicketChatView)
#include "tst_ticket_chat_view.moc"

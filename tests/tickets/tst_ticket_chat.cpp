// The ticket chat's rules, its state against the stand-in with two people in one
// conversation (the app's user through the app's own clients, the support person
// straight through the service and a socket of their own), and the stand-in's rules.
#include "app_start.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"

#include "config/api_config.h"
#include "l10n/l10n.h"
#include "models/user.h"
#include "services/api_service.h"
#include "services/realtime_service.h"
#include "models/decode_error.h"
#include "services/api_exceptions.h"
#include "services/tickets/gif_search.h"
#include "services/tickets/ticket_chat_reply.h"
#include "services/tickets/ticket_chat_rules.h"
#include "services/tickets/ticket_chat_state.h"
#include "services/token_storage.h"
#include "services/web_socket_service.h"
#include "standin_service.h"
#include "standin_websockets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "support/wire_contract.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

using namespace ticketchat;
using standin::StandinWebSockets;
using testsupport::runTask;

namespace {

// Builds a message through the same JSON decoding that replies go through. The author text serves
// as id, email and name at once, the ticket is fixed to t-1, and an attachment is added only when
// a file name is given.
TicketMessage message(const QString &id, const QString &author, const QString &content,
                      const QString &fileName = {}, const QString &at = QStringLiteral("2025-01-15T10:00:00.000Z"))
{
    QJsonArray attachments;
    if (!fileName.isEmpty())
        attachments.append(QJsonObject{{"id", "a-" + id}, {"fileName", fileName}, {"fileUrl", "/x/" + fileName},
                                       {"fileSize", 10}, {"mimeType", "image/png"}, {"uploadedById", author},
                                       {"createdAt", at}});
    return TicketMessage::fromJson(QJsonObject{
        {"id", id}, {"content", content}, {"isInternal", false}, {"ticketId", "t-1"},
        {"author", QJsonObject{{"id", author}, {"email", author}, {"name", author}, {"role", "USER"},
                               {"roles", QJsonArray{"USER"}}, {"createdAt", at}}},
        {"attachments", attachments}, {"createdAt", at}, {"updatedAt", at}});
}

// Builds a pending message whose upload is over (isUploading is false). The uploaded address is
// derived from the uploaded name, so leaving that name out describes a message for which no upload
// has returned anything.
PendingMessage pending(const QString &author, const QString &content, const QString &fileName = {}, bool failed = false,
                       const QString &uploadedName = {})
{
    PendingMessage p;
    // What the upload returned: the service's name and its address.
    p.uploadedName = uploadedName;
    p.uploadedUrl = uploadedName.isEmpty() ? QString() : "/x/" + uploadedName;
    p.id = QStringLiteral("temp_1");
    p.authorId = author;
    p.content = content;
    p.fileName = fileName;
    p.hasFailed = failed;
    p.isUploading = false;
    return p;
}

} // namespace

// Tests a ticket conversation from both ends. The app's side goes through ApiService and
// WebSocketService to a local server, which hands its requests to m_service; the support side
// calls m_service directly with its own token, and what it changes comes back to the app as events
// on the channel. Plain rules, such as file kinds, paging and reply reading, are tested in the
// same class without opening a chat. Each test starts with a new service, so nothing one test
// stores is seen by the next.
class TestTicketChat : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> m_fixture;
    std::shared_ptr<standin::StandinService> m_service;
    std::unique_ptr<StandinWebSockets> m_sockets;
    // Timers of the socket client wait here until a test fires them by hand, so a dropped channel
    // stays down for as long as the test needs.
    std::shared_ptr<channel::ManualScheduler> m_timers;
    // Session of the support person, kept apart from the token the app's client uses, so both
    // people can act at the same time.
    QString m_supportToken;

    void signIn(const QString &login, const QString &password)
    {
        // Signs in through the app's own client and stores the token, which later requests and the
        // socket of the app then use. Calling it again replaces the person the app acts as.
        const QJsonObject reply = runTask(ApiService::instance().post(
            QStringLiteral("/api/auth/login"), QJsonObject{{"email", login}, {"password", password}}));
        runTask(TokenStorage::instance().saveToken(reply.value("sessionCookie").toObject().value("value").toString()));
    }
    // The other side: requests straight to the service under its own session.
    QString tokenOf(const QString &login, const QString &password)
    {
        // Handled by the service directly, without the HTTP server. The app's stored token stays
        // as it is, and the request does not show up in the server's receivedRequests(), which
        // some tests count.
        standin::HttpRequest r;
        r.method = "POST";
        r.target = "/api/auth/login";
        r.headers = {{"Content-Type", "application/json"}};
        r.body = QJsonDocument(QJsonObject{{"email", login}, {"password", password}}).toJson();
        const auto reply = m_service->handle(r);
        return QJsonDocument::fromJson(reply->body).object().value("sessionCookie").toObject().value("value").toString();
    }
    // One request of a given session, again past the HTTP server and its log. Anything but a GET
    // gets a JSON body, an empty object when none is given. An event the request causes still
    // reaches the app, since the sockets are attached to the same service.
    standin::HttpResponse as(const QString &token, const QByteArray &method, const QByteArray &target,
                             const QJsonObject &body = {})
    {
        standin::HttpRequest r;
        r.method = method;
        r.target = target;
        r.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=" + token.toUtf8()}};
        if (method != "GET")
            r.body = QJsonDocument(body).toJson();
        return *m_service->handle(r);
    }
    // The person the chat takes as its own user. The id has to be the one the service has for this
    // login, or the user's messages would not be recognised as their own.
    static std::optional<User> ueli()
    {
        return User::fromJson(QJsonObject{{"id", "u-user"}, {"email", "ueli.user"}, {"name", "Ueli User"},
                                          {"role", "USER"}, {"roles", QJsonArray{"USER"}},
                                          {"createdAt", "2025-01-01T00:00:00.000Z"}});
    }
    static std::optional<User> sofia()
    {
        return User::fromJson(QJsonObject{{"id", "u-support"}, {"email", "sofia.support"}, {"name", "Sofia Support"},
                                          {"role", "SUPPORT"}, {"roles", QJsonArray{"SUPPORT"}},
                                          {"createdAt", "2025-01-01T00:00:00.000Z"}});
    }
    // Opens a chat and returns once the conversation is loaded and its channel is open. Without
    // the second wait, an event caused right afterwards could be missed. It expects exactly one
    // open ticket socket, so a test that opens another does so after this call.
    std::unique_ptr<TicketChatState> openChat(const QString &ticketId = QStringLiteral("t-1"))
    {
        auto state = std::make_unique<TicketChatState>(ticketId, [] { return ueli(); });
        TicketChatState::Timing timing;
        // Short times keep the tests quick, but their order matters: the repeat (60 ms) is well
        // below the idle time (150 ms), so continued typing is repeated before it can count as
        // stopped.
        timing.typingRepeatMs = 60;
        timing.typingIdleMs = 150;
        timing.recordingIndicatorMs = 60;
        timing.failedFileRemovalMs = 100;
        state->setTiming(timing);
        state->start();
        // QTRY macros leave the enclosing function with a bare return, which a function with a
        // return value does not allow, so each one sits in a lambda called on the spot. A failed
        // wait therefore ends only its lambda: the test is marked as failed, but the state is
        // still returned.
        [&] { QTRY_VERIFY(!state->loading() && state->ticket()); }();
        [&] { QTRY_COMPARE(m_sockets->openCount(StandinWebSockets::Channel::Ticket), 1); }();
        return state;
    }
    QJsonArray messagesOf(const QString &ticketId)
    {
        // Read as support, so internal notes are included. The user's chat is expected to hold
        // fewer messages than this list wherever the ticket has such notes.
        return QJsonDocument::fromJson(as(m_supportToken, "GET", "/api/tickets/" + ticketId.toUtf8()).body)
            .object()
            .value("messages")
            .toArray();
    }

private Q_SLOTS:
    // Done once, before the first sign-in, so that tokens go to a fake store and never to the
    // credential store of the machine.
    void initTestCase() { TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>()); }
    void init()
    {
        // The server, its handler and the sockets have to be in place before signIn(), which is
        // already a real request. The handler and the sockets get the same service object; that is
        // how a request made directly on the service becomes an event on the app's channel.
        m_fixture = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(m_fixture->isListening());
        m_service = std::make_shared<standin::StandinService>();
        m_fixture->server().setHandler(m_service);
        m_sockets = std::make_unique<StandinWebSockets>(m_service);
        m_sockets->attach(m_fixture->server());
        m_timers = std::make_shared<channel::ManualScheduler>();
        WebSocketService::instance().setTimingForTesting(m_timers, [] { return 0; });
        signIn("ueli.user", "User#2025xy");
        m_supportToken = tokenOf("sofia.support", "Support#2025x");
    }
    void cleanup()
    {
        // The client is reset first, while its server still exists. The sockets go before the
        // server they are attached to and the service they were built on.
        WebSocketService::instance().resetForTesting();
        m_sockets.reset();
        m_fixture.reset();
        m_service.reset();
    }

    // ---- Rules
    void fileKinds_data()
    {
        // Kind and label are separate rules. The kind picks how a file is shown, the label names
        // it in words, and they may disagree: a flac file is a plain file row yet still labelled
        // as audio. The extension is compared without regard to case and needs its dot, so "apng"
        // is no picture.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("png") << "a.PNG" << int(FileKind::image) << "[image]" << "insert_drive_file";
        QTest::newRow("ogg counts as video") << "clip.OGG" << int(FileKind::video) << "[video]" << "insert_drive_file";
        QTest::newRow("m4a") << "audio_1.m4a" << int(FileKind::audio) << "[audio]" << "insert_drive_file";
        QTest::newRow("flac is a file row") << "song.flac" << int(FileKind::other) << "[audio]" << "insert_drive_file";
        QTest::newRow("bmp is a file row") << "x.bmp" << int(FileKind::other) << "[image]" << "insert_drive_file";
        QTest::newRow("pdf") << "report.pdf" << int(FileKind::other) << "[document]" << "picture_as_pdf";
        QTest::newRow("zip") << "logs.7z" << int(FileKind::other) << "[attachment]" << "folder_zip";
        QTest::newRow("no dot") << "README" << int(FileKind::other) << "[attachment]" << "insert_drive_file";
        QTest::newRow("ends in png without dot") << "apng" << int(FileKind::other) << "[attachment]"
                                                 << "insert_drive_file";
    }
    void fileKinds()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QCOMPARE(int(fileKind(name)), kind);
        QCOMPARE(attachmentLabel(name), label);
        QCOMPARE(fileIcon(name), icon);
    }
    // Units step at powers of 1024, and the unit is chosen before rounding. 1048575 is one byte
    // short of a megabyte, so it stays in KB, where 1023.999 is rounded to 1024.0.
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("1073741824") << qint64(1073741824) << "1.0 GB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatFileSize(bytes), text);
    }
    // The service's copy replaces a pending message only when it is by the same person.
    // A failed one whose copy arrives was stored after all (its reply was lost). A file
    // is known by what its upload returned, which may be renamed.
    void twins_data()
    {
        QTest::addColumn<bool>("sameAuthor");
        QTest::addColumn<QString>("pendingText");
        QTest::addColumn<QString>("pendingFile");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("uploaded");
        QTest::addColumn<QString>("incomingText");
        QTest::addColumn<QString>("incomingFile");
        QTest::addColumn<bool>("twin");
        QTest::newRow("same words") << true << "ok" << "" << false << "" << "ok" << "" << true;
        QTest::newRow("other side's same words") << false << "ok" << "" << false << "" << "ok" << "" << false;
        QTest::newRow("failed but stored") << true << "ok" << "" << true << "" << "ok" << "" << true;
        QTest::newRow("different words") << true << "ok" << "" << false << "" << "ok!" << "" << false;
        // With a file on both sides the file decides: the texts differ here, "" against "x", and
        // it is still the same message.
        QTest::newRow("same file") << true << "" << "a.png" << false << "" << "x" << "a.png" << true;
        QTest::newRow("other file") << true << "" << "a.png" << false << "" << "" << "b.png" << false;
        // A pending file never matches a message without one, even when the words are the same.
        QTest::newRow("file against text") << true << "ok" << "a.png" << false << "" << "ok" << "" << false;
        // A file name of "null" counts as no file, so this row is compared by its words.
        QTest::newRow("null file name is text") << true << "ok" << "null" << false << "" << "ok" << "" << true;
        QTest::newRow("renamed by the service") << true << "" << "Screenshot 2026-12-15 101010.png" << false
                                                << "Screenshot_2026-12-15_101010.png" << ""
                                                << "Screenshot_2026-12-15_101010.png" << true;
        QTest::newRow("another upload of the same name") << true << "" << "a.png" << false << "a.png" << ""
                                                         << "a.png" << true;
        // Once the upload has returned a name, only that name counts. The incoming file has the
        // picked name, but the service stored relatorio.pdf, so this must be somebody's other
        // file.
        QTest::newRow("picked name after an upload that renamed it") << true << "" << "relatório.pdf" << false
                                                                     << "relatorio.pdf" << "" << "relatório.pdf"
                                                                     << false;
    }
    void twins()
    {
        QFETCH(bool, sameAuthor);
        QFETCH(QString, pendingText);
        QFETCH(QString, pendingFile);
        QFETCH(bool, failed);
        QFETCH(QString, uploaded);
        QFETCH(QString, incomingText);
        QFETCH(QString, incomingFile);
        QFETCH(bool, twin);
        // The pending message is always the user's; the flag changes only who wrote the incoming
        // one.
        const TicketMessage m = message("m1", sameAuthor ? "u-user" : "u-support", incomingText, incomingFile);
        QCOMPARE(isTwin(pending("u-user", pendingText, pendingFile, failed, uploaded), m), twin);
    }
    // Attachments are fetched only from the service itself and GIFs only from the GIF
    // service's own scheme, host and port; any other address a message names gives
    // nothing to fetch.
    void attachmentAddresses_data()
    {
        // QtTest calls this function before init() has started a server for the row, so the rows
        // can't contain the address. They carry "<base>" instead, and the test fills it in.
        QTest::addColumn<QString>("fileUrl");
        QTest::addColumn<QString>("gifBase");
        QTest::addColumn<QString>("fetched"); // "<base>" stands for the API base address
        const QString gifs = QStringLiteral("https://api.gifhost.example/v1");
        QTest::newRow("service path") << "/api/upload/files/k/a.png" << "" << "<base>/api/upload/files/k/a.png";
        QTest::newRow("service address") << "<base>/api/upload/files/k/a.png" << "" << "<base>/api/upload/files/k/a.png";
        // This row and the three after it must give nothing. The protocol-relative one begins with
        // a slash like a service path but names another host, so a check for a leading slash alone
        // would let it through.
        QTest::newRow("internal host") << "http://10.0.0.5/a.png" << "" << "";
        QTest::newRow("protocol-relative") << "//evil.example/a.png" << "" << "";
        QTest::newRow("no leading slash") << "api/upload/files/k/a.png" << "" << "";
        QTest::newRow("not http") << "file:///etc/passwd" << "" << "";
        QTest::newRow("GIF from the GIF service") << "https://api.gifhost.example/m/giphy.gif" << gifs
                                                  << "https://api.gifhost.example/m/giphy.gif";
        // 443 is the default port of https, so writing it out names the same server as leaving it
        // off. The address is then fetched as written, with the port still in it.
        QTest::newRow("GIF at the GIF service's written default port")
            << "https://api.gifhost.example:443/m/giphy.gif" << gifs << "https://api.gifhost.example:443/m/giphy.gif";
        // The right server is not enough: a GIF address must also end in the one file name that
        // the accepted rows for this service use.
        QTest::newRow("other file from the GIF service") << "https://api.gifhost.example/m/a.mp4" << gifs << "";
        QTest::newRow("GIF from a sibling host of the GIF service") << "https://media.gifhost.example/m/giphy.gif"
                                                                    << gifs << "";
        QTest::newRow("GIF from another port of the GIF host") << "https://api.gifhost.example:8443/m/giphy.gif"
                                                               << gifs << "";
        QTest::newRow("GIF over another scheme") << "http://api.gifhost.example/m/giphy.gif" << gifs << "";
        QTest::newRow("GIF from a local GIF service") << "http://127.0.0.1:8787/api/gifs/media/a.gif"
                                                      << "http://127.0.0.1:8787/api/gifs"
                                                      << "http://127.0.0.1:8787/api/gifs/media/a.gif";
        QTest::newRow("GIF from another port of a local GIF service") << "http://127.0.0.1:9999/api/gifs/media/a.gif"
                                                                      << "http://127.0.0.1:8787/api/gifs" << "";
        QTest::newRow("GIF from elsewhere") << "https://evil.example/giphy.gif" << gifs << "";
        // The service's name stands at the front of this host, but the host ends in another
        // domain. A comparison by prefix or by substring would accept it.
        QTest::newRow("GIF from a look-alike") << "https://gifhost.example.evil.example/giphy.gif" << gifs << "";
        QTest::newRow("GIF service by number has no siblings") << "http://10.0.0.1/x.gif"
                                                               << "http://127.0.0.1:8787/api/gifs" << "";
    }
    void attachmentAddresses()
    {
        QFETCH(QString, fileUrl);
        QFETCH(QString, gifBase);
        QFETCH(QString, fetched);
        const QString base = ApiConfig::baseUrl();
        // Set before the call, because attachmentUrl() has to see this row's service. The variable
        // belongs to the whole process, so it is removed again after the comparison.
        qputenv("ORVELA_GIF_BASE_URL", gifBase.toUtf8());
        QCOMPARE(attachmentUrl(QString(fileUrl).replace("<base>", base)), QString(fetched).replace("<base>", base));
        qunsetenv("ORVELA_GIF_BASE_URL");
    }
    void pages_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("shownAfterEachPage");
        // Pages hold 50 messages and are counted from the newest. Of 120, the first page keeps
        // index 70 onwards, the next brings 20 to 69, and the last brings the remaining 20, so 50,
        // 100 and 120 are shown. With exactly 50 there is no older page.
        QTest::newRow("120") << 120 << QList<int>{50, 100, 120};
        QTest::newRow("51") << 51 << QList<int>{50, 51};
        QTest::newRow("50") << 50 << QList<int>{50};
        QTest::newRow("0") << 0 << QList<int>{0};
    }
    void pages()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, shownAfterEachPage);
        // Follows the same steps as scrolling up: the number loaded goes into olderPage(), and the
        // range that comes back is added to it. The range is half open, so end minus start is its
        // length.
        int loaded = total - firstKeptIndex(total);
        QList<int> seen{loaded};
        bool hasOlder = firstKeptIndex(total) > 0;
        while (hasOlder) {
            const auto page = olderPage(total, loaded);
            QVERIFY(page);
            loaded += page->end - page->start;
            hasOlder = page->hasOlder;
            seen << loaded;
        }
        QCOMPARE(seen, shownAfterEachPage);
        // Asking again once everything is loaded must give no page rather than an empty one.
        QVERIFY(!olderPage(total, loaded));
    }
    // A reply's text of 120 messages, as written in several ways: the newest page reads
    // alone, and every way gives the ticket that Qt's reader gives for the whole text.
    void replyReadsPagesFromTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QJsonArray messages;
        // Message 7 contains quotes, brackets and a backslash inside its text, which would mislead
        // a reader that counts brackets without following strings. Every tenth message from the
        // fourth on has an attachment, so there are nested arrays and objects as well.
        for (int i = 0; i < 120; ++i)
            messages.append(message(QStringLiteral("m%1").arg(i), i % 2 ? "u-user" : "u-support",
                                    i == 7 ? QStringLiteral("a \"quoted\" }] { [ \\ line") : QStringLiteral("line %1").arg(i),
                                    i % 10 == 3 ? QStringLiteral("f%1.png").arg(i) : QString())
                                .toJson());
        // QJsonObject writes its keys in sorted order whatever the order here, so status, title
        // and updatedAt come after the messages in the text. Reading the head therefore means
        // finding the end of the message array and going on behind it.
        const QJsonObject ticket{{"id", "t-9"},          {"title", "Long"},
                                 {"description", "d"},   {"status", "OPEN"},
                                 {"createdBy", QJsonObject{{"id", "u-user"}, {"email", "u"}, {"name", "U"}, {"role", "USER"},
                                                           {"roles", QJsonArray{"USER"}}, {"createdAt", "2025-01-15T10:00:00.000Z"}}},
                                 {"messages", messages}, {"createdAt", "2025-01-15T10:00:00.000Z"},
                                 {"updatedAt", "2025-01-15T10:00:00.000Z"}};
        const QByteArray compact = QJsonDocument(ticket).toJson(QJsonDocument::Compact);
        QTest::newRow("compact") << compact;
        QTest::newRow("indented") << QJsonDocument(ticket).toJson(QJsonDocument::Indented);
        // An escaped key is left to Qt's reader, which reads it as the same key.
        QByteArray escaped = compact;
        escaped.replace("\"messages\"", "\"mess\\u0061ges\"");
        QTest::newRow("escaped key") << escaped;
    }
    void replyReadsPagesFromTheText()
    {
        QFETCH(QByteArray, text);
        // The yardstick: the whole text parsed by Qt and decoded at once. Everything read in parts
        // below is compared with it.
        const Ticket expected = Ticket::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(expected.messages().size(), 120);
        const ticketchat::ChatReply reply = ticketchat::ChatReply::read(text);
        // The head carries the ticket's own fields only. Messages are decoded when a range of them
        // is asked for.
        QVERIFY(reply.head().messages().isEmpty());
        QCOMPARE(reply.head().title(), QStringLiteral("Long"));
        QCOMPARE(reply.messageCount(), 120);
        // Ranges leave out their end: 70 to 120 are the newest 50, and 7 to 8 is the single
        // message with the awkward text.
        QCOMPARE(reply.messages(70, 120), expected.messages().mid(70));
        QCOMPARE(reply.messages(7, 8).first().content(), QStringLiteral("a \"quoted\" }] { [ \\ line"));
        QCOMPARE(reply.whole(), expected);
    }
    // A ticket that does not decode fails the load; an older message that does not
    // decode fails only its page.
    void replyFailures()
    {
        // An open object that ends in a comma. Each case below adds its own messages value and the
        // closing brace, so the cases differ in nothing else.
        const QByteArray head = R"({"id":"t-9","title":"T","description":"d","createdAt":"2025-01-15T10:00:00.000Z",)"
                                R"("updatedAt":"2025-01-15T10:00:00.000Z","createdBy":{"id":"u","email":"u","name":"U",)"
                                R"("role":"USER","roles":["USER"],"createdAt":"2025-01-15T10:00:00.000Z"},)";
        // The two exception types are kept apart: DecodeError for valid JSON of the wrong shape,
        // ApiException for text that is no JSON document, including a good document with something
        // after it.
        QVERIFY_THROWS_EXCEPTION(DecodeError, ticketchat::ChatReply::read(head + R"("messages":5})"));
        QVERIFY_THROWS_EXCEPTION(ApiException, ticketchat::ChatReply::read(head + R"("messages":[]} trailing)"));
        QVERIFY_THROWS_EXCEPTION(ApiException, ticketchat::ChatReply::read("not json"));
        QByteArray list;
        for (int i = 0; i < 60; ++i)
            list += (i ? "," : "") + QJsonDocument(message(QStringLiteral("m%1").arg(i), "u", "x").toJson()).toJson(QJsonDocument::Compact);
        // The closing quote is part of the pattern, so only m3 is changed and m30 to m39 are left
        // alone. Its id becomes a number, which is still valid JSON but doesn't decode as an id.
        list.replace("\"id\":\"m3\"", "\"id\":3");
        // Reading the reply succeeds with the bad message in it, and so does the range from 10 to
        // 60. Only a range that contains index 3 has to decode it.
        const ticketchat::ChatReply reply = ticketchat::ChatReply::read(head + R"("messages":[)" + list + "]}");
        QCOMPARE(reply.messageCount(), 60);
        QCOMPARE(reply.messages(10, 60).size(), 50);
        try {
            reply.messages(0, 10);
            QFAIL("an undecodable message was read");
        } catch (const DecodeError &e) {
            // The key names the place in the whole list, not in the page that was asked for. A
            // plain catch is used because the exception's content is checked, not only its type.
            QVERIFY2(e.key().startsWith(QStringLiteral("messages[3]")), qPrintable(e.key()));
        }
        // A null list is read as no messages, unlike the number above, which is refused.
        QVERIFY(ticketchat::ChatReply::read(head + R"("messages":null})").messageCount() == 0);
    }
    void gifReplies()
    {
        // Four cases in one reply: a has both sizes and the original is preferred, b has only the
        // smaller one and falls back to it, c has an address that is not a web address, and d has
        // none. The last two are dropped, which leaves two results. A missing title, as in b, is
        // no reason to drop one.
        const QByteArray json = "{\"data\":["
            "{\"id\":\"a\",\"title\":\"A\",\"images\":{\"original\":{\"url\":\"https://g.example/a.gif\"},\"downsized\":{\"url\":\"https://g.example/a-d.gif\"}}},"
            "{\"id\":\"b\",\"images\":{\"downsized\":{\"url\":\"https://g.example/b-d.gif\"}}},"
            "{\"id\":\"c\",\"images\":{\"original\":{\"url\":\"javascript:alert(1)\"}}},"
            "{\"id\":\"d\",\"images\":{}}]}";
        const QList<GifResult> gifs = gifsearch::parse(json);
        QCOMPARE(gifs.size(), 2);
        QCOMPARE(gifs[0].sendUrl(), QStringLiteral("https://g.example/a.gif"));
        QCOMPARE(gifs[1].sendUrl(), QStringLiteral("https://g.example/b-d.gif"));
        // The words are trimmed before they are encoded, and the ampersand becomes %26; left as it
        // is, it would end the q parameter and start another.
        QCOMPARE(gifsearch::requestUrl("https://g.example/v1", "", " cat & dog "),
                 QStringLiteral("https://g.example/v1/search?q=cat%20%26%20dog&limit=24&rating=g&lang=en"));
        QCOMPARE(gifsearch::requestUrl("https://g.example/v1", "k", ""),
                 QStringLiteral("https://g.example/v1/trending?api_key=k&limit=24&rating=g&lang=en"));
    }

    // ---- Two people in one conversation
    void loadsMarksReadAndHidesInternalNotes()
    {
        auto chat = openChat();
        // The list is read as support and has the internal note m-3, which the user's chat must
        // lack; hence one message fewer there.
        const QJsonArray all = messagesOf("t-1");
        // The internal note of the seed is staff-only.
        QCOMPARE(chat->messages().size(), all.size() - 1);
        for (const TicketMessage &m : chat->messages())
            QVERIFY(m.id() != u"m-3");
        QVERIFY(!chat->hasOlder());
        // Support's replies are read now; the user's own are not touched.
        QTRY_VERIFY(std::all_of(messagesOf("t-1").begin(), messagesOf("t-1").end(), [](const QJsonValue &v) {
            const QJsonObject m = v.toObject();
            const bool support = m.value("author").toObject().value("id").toString() == u"u-support";
            const bool internal = m.value("isInternal").toBool();
            return !support || internal || m.contains("readAt");
        }));
    }
    void textIsPendingThenConfirmed()
    {
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        const int before = int(chat->messages().size());
        // Blank text is refused: no id comes back and nothing becomes pending. In the next call
        // the blanks around the words are cut off before the message is shown or sent.
        QVERIFY(!chat->sendMessage("   "));
        const auto id = chat->sendMessage("  It works again, thanks  ");
        QVERIFY(id);
        QCOMPARE(chat->pending().size(), 1);
        QCOMPARE(chat->pending().first().content, QStringLiteral("It works again, thanks"));
        QVERIFY(chat->pending().first().isUploading);
        // No event has been processed since the first message was sent, so it is certainly still
        // on its way. The second one is refused, not queued.
        QVERIFY(!chat->sendMessage("second while sending"));
        QTRY_VERIFY(chat->pending().isEmpty());
        // Checked without waiting: the stored message has to be in the list by the time the
        // pending one is gone, so the bubble never disappears in between.
        QCOMPARE(chat->messages().size(), before + 1);
        QCOMPARE(chat->messages().last().content(), QStringLiteral("It works again, thanks"));
        QVERIFY(chat->isOwn(chat->messages().last()));
        // The channel's echo and the post's reply race each other: the echo may take the
        // pending copy while the post is still out, and the input stays busy until its reply.
        QTRY_VERIFY(!chat->sending());
        QCOMPARE(failures.size(), 0);
    }
    // Either order of the post's reply and the channel's echo ends in one confirmed message
    // and a free input: sending ends with the post however it ends, and the pending copy
    // goes with the echo.
    void sendingEndsWhicheverOfReplyAndEchoComesFirst_data()
    {
        QTest::addColumn<bool>("echoFirst");
        QTest::newRow("reply, then echo") << false;
        QTest::newRow("echo, then the reply is lost") << true;
    }
    void sendingEndsWhicheverOfReplyAndEchoComesFirst()
    {
        QFETCH(bool, echoFirst);
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        const int before = int(chat->messages().size());
        // The post is answered by the script, not stored: the echo comes from the
        // service when the test stores the message, so the test orders the two.
        standin::HttpResponse answer = standin::HttpResponse::json(201, QJsonObject());
        if (echoFirst)
            answer.delayMs = 24 * 60 * 60 * 1000; // held until the connection closes
        // Takes the place of the service for the next matching post only. The echo() further down
        // goes to the service directly and so is not caught by it.
        m_fixture->server().scriptNextReply("POST", "/api/tickets/t-1/messages", answer);
        const auto posted = [this] {
            const auto requests = m_fixture->server().receivedRequests();
            return std::any_of(requests.begin(), requests.end(), [](const standin::HttpRequest &r) {
                return r.method == "POST" && r.path() == u"/api/tickets/t-1/messages";
            });
        };
        QVERIFY(chat->sendMessage("Back online"));
        // The post has to reach the server before the test goes on. Otherwise the echo, or the
        // closing of the server, could come before there is any post for it to overtake.
        QTRY_VERIFY(posted());
        // A second session of the same person. The echo must come from the app's own user, since
        // the same words from anyone else would not replace the pending message.
        const QString userToken = tokenOf("ueli.user", "User#2025xy");
        // A failed check inside a lambda returns only from the lambda, so both callers look at
        // currentTestFailed() before they go on.
        const auto echo = [&] {
            QCOMPARE(as(userToken, "POST", "/api/tickets/t-1/messages", {{"content", "Back online"}}).status, 201);
            QTRY_VERIFY(chat->pending().isEmpty());
        };
        if (echoFirst) {
            echo();
            if (QTest::currentTestFailed())
                return;
            // The echo has already taken the pending message, yet sending() stays true: it follows
            // the post and not the list.
            QVERIFY(chat->sending());
            // The reply never comes: the service already has the message, so the lost
            // reply frees the input without an error.
            m_fixture->server().close();
            QTRY_VERIFY(!chat->sending());
        } else {
            // The reply has ended the sending, but the message has not come over the channel. The
            // pending copy has to stay, neither uploading nor failed, or the user's words would
            // vanish until the echo arrives.
            QTRY_VERIFY(!chat->sending());
            QCOMPARE(chat->pending().size(), 1);
            QVERIFY(!chat->pending().first().isUploading);
            QVERIFY(!chat->pending().first().hasFailed);
            echo();
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(chat->messages().size(), before + 1);
        QCOMPARE(chat->messages().last().content(), QStringLiteral("Back online"));
        QVERIFY(chat->isOwn(chat->messages().last()));
        QCOMPARE(failures.size(), 0);
    }
    void otherSidesSameWordsNeverRemoveAFailedMessage()
    {
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        // Nothing listens at this address, so the post fails. The channel was opened earlier and
        // stays up, and support's message still arrives over it.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        const auto id = chat->sendMessage("ok");
        QTRY_VERIFY(!chat->pending().isEmpty() && chat->pending().first().hasFailed);
        // Restored only after the failure has been seen, since sendMessage() returns before its
        // post is done. The retry further down needs the working address.
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().startsWith("Error sending message: "));
        // Support writes the very same word: it shows, and the failed one stays.
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/messages", {{"content", "ok"}}).status, 201);
        QTRY_VERIFY(chat->messages().last().content() == u"ok" && !chat->isOwn(chat->messages().last()));
        QCOMPARE(chat->pending().size(), 1);
        // The retry sends it and the user's own copy replaces it.
        runTask(chat->retryFailedTextMessage(*id));
        // The failed message and support's message have the same text, so it takes the author
        // check to tell which of them the echo of the retry belongs to.
        QTRY_VERIFY(chat->pending().isEmpty());
        QVERIFY(chat->isOwn(chat->messages().last()));
    }
    void fileVoiceAndGifMessages()
    {
        auto chat = openChat();
        QTemporaryDir dir;
        const QString file = dir.filePath("notes.pdf");
        {
            // The file lives in its own block, so it is closed and its content written out before
            // the upload reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 test");
        }
        // 13 is the number of bytes written above. The text sent along with a file keeps its
        // trailing blank, unlike text that goes through sendMessage().
        runTask(chat->handleAttachment(file, "notes.pdf", 13, "see the file "));
        QTRY_VERIFY(chat->pending().isEmpty());
        const TicketMessage withFile = chat->messages().last();
        QCOMPARE(withFile.content(), QStringLiteral("see the file "));
        QCOMPARE(withFile.attachments().first().fileName(), QStringLiteral("notes.pdf"));
        // The caller passes no type, so the one stored was worked out on the way.
        QCOMPARE(withFile.attachments().first().mimeType(), QStringLiteral("application/pdf"));

        const QString voice = dir.filePath("audio_1.m4a");
        {
            QFile f(voice);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("fake m4a");
        }
        runTask(chat->sendVoice(voice, "audio_1.m4a"));
        QTRY_VERIFY(chat->pending().isEmpty());
        QCOMPARE(chat->messages().last().attachments().first().fileName(), QStringLiteral("audio_1.m4a"));
        QVERIFY(!QFile::exists(voice)); // sent: the recording is gone

        // The service takes GIF addresses only at its own scheme, host and port, so the address is
        // built from the server that is running.
        const QString gif = m_fixture->baseUrl() + "/api/gifs/media/thanks.gif";
        QVERIFY(runTask(chat->sendGif(gif, "")));
        QTRY_COMPARE(chat->messages().last().attachments().first().fileName(), QStringLiteral("giphy.gif"));
        QCOMPARE(chat->messages().last().attachments().first().fileUrl(), gif);
        // Unlike texts and files, a GIF has no pending copy, so there is none to be left over.
        QVERIFY(chat->pending().isEmpty()); // a GIF shows only when echoed
    }
    // A voice message that could not be sent stays, failed, with its file, until the
    // user sends it again or drops it.
    void failedVoiceIsKeptForRetryOrDiscard()
    {
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        QTemporaryDir dir;
        const QString voice = dir.filePath("audio_2.m4a");
        {
            QFile f(voice);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("fake m4a");
        }
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        runTask(chat->sendVoice(voice, "audio_2.m4a"));
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        QCOMPARE(chat->pending().size(), 1);
        QVERIFY(chat->pending().first().hasFailed);
        // The failure must free the voice input even though the message itself stays in the list.
        QVERIFY(!chat->uploadingVoice());
        QCOMPARE(failures.size(), 1);
        QVERIFY(QFile::exists(voice));
        const QString id = chat->pending().first().id;
        // Dropping it removes the item and the file.
        QTemporaryDir keep;
        // Discarding deletes the recording from the disk, so a copy is put aside first for the
        // retry that follows.
        QVERIFY(QFile::copy(voice, keep.filePath("copy.m4a")));
        chat->discardVoice(id);
        QVERIFY(chat->pending().isEmpty());
        QVERIFY(!QFile::exists(voice));
        // Retrying another failed one sends it.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        // The file is called copy.m4a but is sent as audio_3.m4a. The stored name has to be the
        // one passed in, not one taken from the path.
        runTask(chat->sendVoice(keep.filePath("copy.m4a"), "audio_3.m4a"));
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        QVERIFY(chat->pending().first().hasFailed);
        // The retry gets only the id, so the file and the name must have been kept with the failed
        // message.
        runTask(chat->retryVoice(chat->pending().first().id));
        QTRY_VERIFY(chat->pending().isEmpty());
        QCOMPARE(chat->messages().last().attachments().first().fileName(), QStringLiteral("audio_3.m4a"));
    }
    // A file whose name the service rewrites leaves one bubble: the stored copy is
    // matched on what the upload returned, not on the picked name.
    void renamedUploadLeavesOneBubble_data()
    {
        QTest::addColumn<QString>("picked");
        // Names the service does not store as they are: one has colons, the other a leading dot
        // and an accented letter.
        QTest::newRow("colons") << "Screenshot 2026-12-15 10:10:10.png";
        QTest::newRow("leading dot and accented letters") << ".relatório.pdf";
    }
    void renamedUploadLeavesOneBubble()
    {
        QFETCH(QString, picked);
        auto chat = openChat();
        const int before = int(chat->messages().size());
        QTemporaryDir dir;
        // The file on the disk has a plain name and the picked name is passed separately, because
        // some systems do not allow colons in file names.
        const QString file = dir.filePath("picked");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not really a picture");
        }
        runTask(chat->handleAttachment(file, picked, 20, ""));
        QTRY_COMPARE(chat->messages().size(), before + 1);
        const QString stored = chat->messages().last().attachments().first().fileName();
        // Makes sure the service really changed the name. If it had not, matching by the picked
        // name would work too and the test would show nothing.
        QVERIFY2(stored != picked, qPrintable(stored));
        QTRY_VERIFY(chat->pending().isEmpty());
    }

    // One action, one request id: the retry of a failed text sends the first id again.
    void aRetryReusesItsRequestId()
    {
        auto chat = openChat();
        // A 503 is an answer, not a lost connection, so the post counts as failed and the message
        // offers its retry. Only the next post is answered this way; the retry reaches the
        // service.
        m_fixture->server().scriptNextReply("POST", "/api/tickets/t-1/messages",
                                            standin::HttpResponse::json(503, QJsonObject{{"error", "Busy"}}));
        const auto id = chat->sendMessage("once only");
        QVERIFY(id);
        QTRY_VERIFY(!chat->pending().isEmpty() && chat->pending().first().hasFailed);
        runTask(chat->retryFailedTextMessage(*id));
        QTRY_VERIFY(chat->pending().isEmpty());
        QStringList keys;
        for (const auto &r : m_fixture->server().receivedRequests())
            if (r.method == "POST" && r.path() == u"/api/tickets/t-1/messages")
                keys << QString::fromUtf8(r.header(ApiService::kRequestIdHeader));
        QCOMPARE(keys.size(), 2);
        // Two missing headers would also be equal, so the id must be there before the comparison
        // means anything.
        QVERIFY(!keys.first().isEmpty());
        QCOMPARE(keys.last(), keys.first());
    }

    // The service stored the message and its echo came, but the answer to the post was
    // lost: the message was sent, once, and no error is shown.
    void anEchoBeforeALostReplyIsASuccess()
    {
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        // The service handles the post, stores the message and sends its echo, and only the answer
        // is lost. The 300 ms give the echo time to arrive before the connection drops.
        auto dropped = standin::HttpResponse::droppedAfterHandling();
        dropped.delayMs = 300;
        m_fixture->server().scriptNextReply("POST", "/api/tickets/t-1/messages", dropped);
        QVERIFY(chat->sendMessage("stored once"));
        QTRY_VERIFY(!chat->sending());
        QTRY_VERIFY(chat->pending().isEmpty());
        QCOMPARE(failures.size(), 0);
        // Takes its list and condition as auto, so one lambda counts both the decoded messages on
        // screen and the raw JSON of the service.
        const auto count = [](const auto &list, const auto &content) {
            return std::count_if(list.begin(), list.end(), content);
        };
        // Exactly one on screen, and below exactly one at the service: a post repeated after the
        // lost answer must not be stored a second time.
        QCOMPARE(count(chat->messages(), [](const TicketMessage &m) { return m.content() == u"stored once"; }), 1);
        const QJsonArray stored = messagesOf("t-1");
        QCOMPARE(count(stored, [](const QJsonValue &v) { return v["content"].toString() == u"stored once"; }), 1);
    }

    // A message that cannot be read in an older page fails the conversation as the
    // whole reply would: the error view, not a list that stops paging for good.
    void anUnreadableOlderPageShowsTheError_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("a message that does not decode") << QByteArray("\"id\":\"m3\"") << QByteArray("\"id\":3");
        // JSON allows no leading zero in a number, so 03 makes the text itself invalid, while 3 in
        // the row above is valid JSON of the wrong type.
        QTest::newRow("a message that is no JSON") << QByteArray("\"id\":\"m3\"") << QByteArray("\"id\":03");
    }
    void anUnreadableOlderPageShowsTheError()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QString userToken = tokenOf("ueli.user", "User#2025xy");
        // The real ticket is taken as the user sees it, and only its messages are exchanged, so
        // everything else in the reply decodes as usual.
        QJsonObject ticket = QJsonDocument::fromJson(as(userToken, "GET", "/api/tickets/t-1").body).object();
        QJsonArray list;
        // Of 60 messages the newest page holds m10 to m59, so the bad m3 falls into the older
        // page. The minute is padded to two digits to keep the times valid and in ascending order.
        for (int i = 0; i < 60; ++i)
            list.append(message(QStringLiteral("m%1").arg(i), "u-support", QStringLiteral("n%1").arg(i), {},
                                QStringLiteral("2025-01-15T10:%1:00.000Z").arg(i, 2, 10, QLatin1Char('0')))
                            .toJson());
        ticket.insert("messages", list);
        QByteArray body = QJsonDocument(ticket).toJson(QJsonDocument::Compact);
        body.replace(from, to);
        // The response starts as an ordinary JSON answer and then gets its body replaced by raw
        // text, because a QJsonObject could not hold the broken message.
        standin::HttpResponse reply = standin::HttpResponse::json(200, QJsonObject());
        reply.body = body;
        m_fixture->server().scriptNextReply("GET", "/api/tickets/t-1", reply);
        // The newest page shows at once; the older ones are read behind it, and the
        // unreadable one turns the view to the error with its Retry.
        auto chat = openChat();
        QTRY_VERIFY(chat->loadError().has_value());
        QVERIFY(!chat->loading());
        QVERIFY(!chat->loadingOlder());
        // Scrolling up afterwards starts nothing that would never end.
        chat->loadMoreMessages();
        QVERIFY(!chat->loadingOlder());
        // Retry loads the conversation as the service has it.
        runTask(chat->loadTicketAndMessages());
        // The scripted answer served only one request, so the retry reads the unharmed ticket, and
        // a load that succeeds clears the error.
        QVERIFY(!chat->loadError());
    }

    // A message that arrives while a load runs stays on screen when the load ends.
    void aMessageDuringALoadStays()
    {
        auto chat = openChat();
        const QString userToken = tokenOf("ueli.user", "User#2025xy");
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject());
        // The body is taken before support writes, so the reply is already out of date when it
        // arrives. A load that simply put it in place of the list would lose the new message.
        slow.body = as(userToken, "GET", "/api/tickets/t-1").body;
        // Leaves 400 ms in which the event of the new message can arrive while the load is still
        // running.
        slow.delayMs = 400;
        m_fixture->server().scriptNextReply("GET", "/api/tickets/t-1", slow);
        // Started without waiting for its end; the test has to act while it is under way, and the
        // next line checks that it is.
        AppStart::runDetached(chat->loadTicketAndMessages());
        QVERIFY(chat->loading());
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/messages", {{"content", "while loading"}}).status, 201);
        QTRY_VERIFY(!chat->loading());
        QVERIFY(std::any_of(chat->messages().begin(), chat->messages().end(),
                            [](const TicketMessage &m) { return m.content() == u"while loading"; }));
    }

    // The conversation is loaded once when it opens, whenever its channel opens.
    void theChatLoadsOnceWhenItOpens()
    {
        auto chat = openChat();
        // The channel has to be open before the count, since its opening is the moment a second
        // load could be started.
        QTRY_VERIFY(WebSocketService::instance().isOpen());
        // Whatever the opening started has gone out by the time this answers.
        runTask(ApiService::instance().get("/api/tickets/t-3"));
        // Only the app's requests pass through this server, so the direct reads of other tests'
        // helpers could not raise the count. Each comparison adds 0 or 1.
        int loads = 0;
        for (const auto &r : m_fixture->server().receivedRequests())
            loads += r.method == "GET" && r.path() == u"/api/tickets/t-1";
        QCOMPARE(loads, 1);
    }

    // The first load does not wait for the ticket channel: with an opening that gets no
    // answer, the conversation is there all the same.
    void theFirstLoadDoesNotWaitForTheChannel()
    {
        // With the signal disconnected no one takes the upgrade to a WebSocket, so the opening
        // request is answered by the script below, after a minute.
        QObject::disconnect(&m_fixture->server(), &standin::StandinServer::webSocketUpgradeRequested, nullptr, nullptr);
        standin::HttpResponse silent = standin::HttpResponse::json(200, QJsonObject());
        silent.delayMs = 60'000;
        m_fixture->server().scriptNextReply("GET", "/ws", silent);
        // openChat() can't be used, as it waits for the very channel that stays shut here.
        auto chat = std::make_unique<TicketChatState>(QStringLiteral("t-1"), [] { return ueli(); });
        chat->start();
        // The limit of 10 s is far below the 60 s the channel's answer takes, so a load that
        // waited for the channel would run out of time.
        QTRY_VERIFY_WITH_TIMEOUT(!chat->loading() && chat->ticket(), 10'000);
        QVERIFY(!chat->loadError());
        QVERIFY(!WebSocketService::instance().isOpen());
    }

    // Events follow the role a person acts in: a support account acting as manager
    // hears no internal note, as its GET shows none; acting as support it does.
    void eventsFollowTheActiveRole()
    {
        QList<QPair<QString, QJsonObject>> heard;
        // The sink is handed every event with the id of the person it is meant for. It holds a
        // reference to the local list, so it is taken out again at the end of the test, before
        // that list is gone.
        m_service->setEventSink([&heard](const QString &userId, const QJsonObject &event) { heard << qMakePair(userId, event); });
        const QString mira = tokenOf("mira.multi", "Multi#2025x");
        const auto internalNotes = [&] {
            int n = 0;
            // as_const keeps the range loop from detaching, and so copying, the shared list.
            for (const auto &[user, event] : std::as_const(heard))
                n += user == u"u-multi" && event["type"].toString() == u"ticket_message" && event["data"]["isInternal"].toBool();
            return n;
        };
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-7/messages", {{"content", "note"}, {"isInternal", true}}).status, 201);
        QCOMPARE(internalNotes(), 0);
        QCOMPARE(as(mira, "POST", "/api/auth/switch-role", {{"role", "SUPPORT"}}).status, 200);
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-7/messages", {{"content", "note 2"}, {"isInternal", true}}).status, 201);
        // The count covers both notes. One means that the second was heard and that switching the
        // role did not deliver the first one afterwards.
        QCOMPARE(internalNotes(), 1);
        m_service->setEventSink({});
    }

    void failedFileDisappearsAfterItsDelay()
    {
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        // The file does not exist, so the upload fails on this side, before the service is
        // involved.
        runTask(chat->handleAttachment("/nonexistent/file.pdf", "file.pdf", 10, ""));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().startsWith("Upload failed: "));
        QCOMPARE(chat->pending().size(), 1);
        QVERIFY(chat->pending().first().hasFailed);
        // The failed item goes by itself after failedFileRemovalMs, which openChat() sets to 100
        // ms. It has to be seen before that, so the checks above do not wait.
        QTRY_VERIFY(chat->pending().isEmpty());
    }
    // Typing and recording reach the other side on its own socket, with their timers,
    // and never come back to whoever sent them.
    void typingAndRecordingSignals()
    {
        auto chat = openChat();
        // Records everything the app's own channel receives from here on, to show at the end that
        // none of the user's own signals came back.
        QSignalSpy own(&WebSocketService::instance(), &WebSocketService::messageReceived);
        // Has to live as long as the support socket below, which the test opens itself and which
        // is therefore not one of the app's requests.
        const wire::OffContract otherSide("support's own computer, opened by the test itself", {QStringLiteral("/ws")});
        QWebSocket support;
        QNetworkRequest request(QUrl(WebSocketService::socketUrlFor(m_fixture->baseUrl(), "u-support")));
        request.setRawHeader("Authorization", "Bearer " + m_supportToken.toUtf8());
        QList<QJsonObject> seen;
        connect(&support, &QWebSocket::textMessageReceived, this,
                [&](const QString &t) { seen << QJsonDocument::fromJson(t.toUtf8()).object(); });
        support.open(request);
        // The app's socket and this one. Nothing may be typed before both are open, or the first
        // signal would have no one to receive it.
        QTRY_COMPARE(m_sockets->openCount(StandinWebSockets::Channel::Ticket), 2);
        // Counts the signals about this user with the given flag that support has received so far.
        // The counts only grow, so each check below expects the total and not a difference.
        auto typing = [&](bool on) {
            return int(std::count_if(seen.begin(), seen.end(), [&](const QJsonObject &e) {
                return e.value("type").toString() == u"user_typing" && e.value("data").toObject().value("isTyping").toBool() == on
                    && e.value("data").toObject().value("userId").toString() == u"u-user";
            }));
        };
        chat->textChanged("h");
        QTRY_COMPARE(typing(true), 1);
        // Keeps typing: true again on the repeat timer; stops: false after the idle time.
        for (int i = 0; i < 8; ++i) {
            // Eight changes 25 ms apart make about 200 ms of typing. That is longer than the
            // repeat time of 60 ms, so the signal is sent again, while each gap is far below the
            // idle time of 150 ms, so no stop is sent in between.
            QTest::qWait(25);
            chat->textChanged("hello" + QString::number(i));
        }
        // A lower bound, since these timers run in real time and the exact number of repeats
        // depends on the machine.
        QVERIFY(typing(true) >= 2);
        QTRY_COMPARE(typing(false), 1);
        // Typing and then clearing the text adds one more stop signal, which brings the total to
        // two.
        chat->textChanged("x");
        chat->textChanged("");
        QTRY_COMPARE(typing(false), 2);
        // One call, but at least two signals: recording is repeated while it lasts, every 60 ms
        // here, and the last one sent must be the false after it ends.
        chat->setRecording(true);
        QTRY_VERIFY(std::count_if(seen.begin(), seen.end(), [](const QJsonObject &e) {
                        return e.value("type").toString() == u"user_recording" && e.value("data").toObject().value("isRecording").toBool();
                    }) >= 2);
        chat->setRecording(false);
        QTRY_VERIFY(seen.last().value("type").toString() == u"user_recording" && !seen.last().value("data").toObject().value("isRecording").toBool());
        // Looks through everything the app received during its own typing and recording, before
        // support's signals, which have the same types, begin.
        for (const QVariantList &args : own) {
            const QString type = args.first().toJsonObject().value("type").toString();
            QVERIFY2(type != u"user_typing" && type != u"user_recording", "own signal echoed");
        }
        // The other side's signals turn the indicators on and off.
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/typing", {{"isTyping", true}}).status, 200);
        QTRY_VERIFY(chat->otherTyping());
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/recording", {{"isRecording", true}}).status, 200);
        QTRY_VERIFY(chat->otherRecording());
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/typing", {{"isTyping", false}}).status, 200);
        QTRY_VERIFY(!chat->otherTyping());
        // Read marks of the user's messages arrive as support reads them.
        const auto sent = chat->sendMessage("read me");
        QVERIFY(sent);
        QTRY_VERIFY(chat->pending().isEmpty());
        // The id of the stored message, which the service knows; the one sendMessage() returned
        // names only the pending copy.
        const QString mine = chat->messages().last().id();
        QVERIFY(!chat->messages().last().readAt());
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/read", {{"messageIds", QJsonArray{mine}}}).status, 200);
        QTRY_VERIFY(chat->messages().last().readAt().has_value());
    }
    void statusChangesByStaffOnly()
    {
        auto chat = openChat();
        QSignalSpy failed(chat.get(), &TicketChatState::statusFailed);
        // The app is signed in as a user without a staff role. The service refuses the change, and
        // the chat must report it once, stay open and be free for another attempt.
        runTask(chat->applyStatus(TicketStatus::CLOSED, QStringLiteral("done")));
        QCOMPARE(failed.size(), 1);
        QVERIFY(!chat->isClosed());
        QVERIFY(!chat->changingStatus());
        // Staff close it with a note: the note arrives as a message and the chat closes.
        QCOMPARE(as(m_supportToken, "PATCH", "/api/tickets/t-1", {{"status", "RESOLVED"}, {"resolutionNote", "  Cache cleared.  "}}).status,
                 200);
        // The app has asked for nothing here: the new status and the note reach it over the
        // channel. The note arrives trimmed.
        QTRY_VERIFY(chat->isClosed());
        QTRY_COMPARE(chat->messages().last().content(), QStringLiteral("Cache cleared."));
        QVERIFY(!chat->sendMessage("after close"));
        // GIFs are refused in a closed chat like texts, and here with false instead of an empty
        // id.
        QVERIFY(!runTask(chat->sendGif("https://g.example/a.gif", "")));
    }
    // A status change with a note is done once and reported as done, when its answer
    // was lost (Qt sends it again on its own) and when only the reload after it fails.
    void aStatusChangeWithANoteIsDoneOnce_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::addColumn<bool>("reloadFails");
        QTest::newRow("answer lost, sent again") << true << false;
        QTest::newRow("the reload after it fails") << false << true;
    }
    void aStatusChangeWithANoteIsDoneOnce()
    {
        QFETCH(bool, answerLost);
        QFETCH(bool, reloadFails);
        // Replaces the user's token that init() stored, since only staff may change a status. The
        // chat's own user has to be changed with it.
        signIn("sofia.support", "Support#2025x");
        auto chat = std::make_unique<TicketChatState>(QStringLiteral("t-1"), [] { return sofia(); });
        chat->start();
        QTRY_VERIFY(!chat->loading() && chat->ticket());
        QSignalSpy failed(chat.get(), &TicketChatState::statusFailed);
        if (answerLost)
            m_fixture->server().scriptNextReply("PATCH", "/api/tickets/t-1", standin::HttpResponse::droppedAfterHandling());
        if (reloadFails) // the reload after the change, and one the channel's news of it may start
            for (int i = 0; i < 2; ++i)
                m_fixture->server().scriptNextReply("GET", "/api/tickets/t-1",
                                                    standin::HttpResponse::json(500, QJsonObject{{"error", "Away"}}));
        runTask(chat->applyStatus(TicketStatus::RESOLVED, QStringLiteral("Cache cleared.")));
        // The change counts as done when the service has made it; neither a lost answer nor a
        // failed reload may turn it back or report it as failed.
        QVERIFY(chat->isClosed());
        QVERIFY(!chat->changingStatus());
        if (reloadFails)
            QTRY_VERIFY(chat->loadError().has_value());
        QCOMPARE(failed.size(), 0);
        // The note is counted at the service, where a change carried out twice would leave it
        // twice.
        int notes = 0;
        for (const QJsonValue &m : messagesOf("t-1"))
            notes += m.toObject().value("content").toString() == u"Cache cleared.";
        QCOMPARE(notes, 1);
        // A set, so a request that is sent again under the same id adds nothing. More than one id
        // would mean that the service could not recognise the repetition.
        QSet<QByteArray> ids;
        for (const auto &r : m_fixture->server().receivedRequests())
            if (r.method == "PATCH" && r.path() == u"/api/tickets/t-1")
                ids << r.header(ApiService::kRequestIdHeader);
        QCOMPARE(ids.size(), 1);
        QVERIFY(!ids.values().first().isEmpty());
    }
    void channelDropLosesNothingAndDoublesNothing()
    {
        auto chat = openChat();
        // Cuts only the user's connection; the service goes on working, and support can write in
        // the meantime.
        m_sockets->dropConnections("u-user");
        QTRY_VERIFY(!WebSocketService::instance().isOpen());
        // Written while the channel is down: the event never reaches the app.
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/messages", {{"content", "while you were away"}}).status,
                 201);
        // Exactly one reconnection may be scheduled. It waits in the manual scheduler, so the
        // message above was certainly written while the channel was down; firing it lets the
        // client connect again.
        const auto shots = m_timers->oneShots();
        QCOMPARE(shots.size(), 1);
        m_timers->fire(shots.first().handle);
        // The event of this message was lost, so it can only come from a fresh load after the
        // reconnection.
        QTRY_VERIFY(!chat->messages().isEmpty() && chat->messages().last().content() == u"while you were away");
        QTRY_VERIFY(!chat->loading());
        const auto ids = [&] {
            QStringList out;
            for (const TicketMessage &m : chat->messages())
                out << m.id();
            return out;
        }();
        // A set drops repeated ids, so equal sizes mean that merging the reloaded list with the
        // one on screen doubled nothing.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        QCOMPARE(ids.size(), messagesOf("t-1").size() - 1); // all but the internal note
    }
    void malformedAndForeignEventsChangeNothing()
    {
        auto chat = openChat();
        const int before = int(chat->messages().size());
        QSignalSpy inserted(chat.get(), &TicketChatState::messageInserted);
        // Four events that must change nothing: a message whose id is a number, a message of
        // another ticket, a message that is already shown, and a read mark without its time.
        m_sockets->push(QJsonObject{{"type", "ticket_message"}, {"data", QJsonObject{{"ticketId", "t-1"}, {"id", 5}}}},
                        "u-user");
        QJsonObject foreign = message("x1", "u-support", "elsewhere").toJson();
        foreign.insert("ticketId", "t-2");
        m_sockets->push(QJsonObject{{"type", "ticket_message"}, {"data", foreign}}, "u-user");
        QJsonObject dup = chat->messages().first().toJson();
        m_sockets->push(QJsonObject{{"type", "ticket_message"}, {"data", dup}}, "u-user");
        m_sockets->push(QJsonObject{{"type", "message_read"}, {"data", QJsonObject{{"ticketId", "t-1"}, {"messageId", chat->messages().first().id()}}}},
                        "u-user");
        // Waits a fixed time because there is nothing to wait for: the test is that nothing
        // happens after the events have arrived.
        QTest::qWait(150);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(chat->messages().size(), before);
        QVERIFY(!chat->messages().first().readAt() || chat->messages().first().readAt()->isValid());
    }

    // ---- Stand-in rules
    void standInRefusesWhatTheClientWouldNot_data()
    {
        // The statuses follow a pattern: 400 for a request that is wrong in itself, 403 for
        // something the person may not do on a ticket they can see, and 404 for a ticket of
        // someone else, which does not reveal that it exists.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("empty message") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/messages")
                                       << QJsonObject{{"content", "   "}} << 400;
        QTest::newRow("unknown field") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/messages")
                                       << QJsonObject{{"content", "hi"}, {"authorId", "u-admin"}} << 400;
        QTest::newRow("internal by a user") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/messages")
                                            << QJsonObject{{"content", "hi"}, {"isInternal", true}} << 403;
        QTest::newRow("local file address") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/messages")
                                            << QJsonObject{{"attachments", QJsonArray{QJsonObject{{"fileName", "a"}, {"fileUrl", "file:///etc/passwd"}, {"fileSize", 1}, {"mimeType", "text/plain"}}}}}
                                            << 400;
        QTest::newRow("another host's address")
            << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/messages")
            << QJsonObject{{"attachments", QJsonArray{QJsonObject{{"fileName", "a.png"}, {"fileUrl", "http://10.0.0.5/a.png"}, {"fileSize", 1}, {"mimeType", "image/png"}}}}}
            << 400;
        QTest::newRow("an upload never stored")
            << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/messages")
            << QJsonObject{{"attachments", QJsonArray{QJsonObject{{"fileName", "a.png"}, {"fileUrl", "/api/upload/files/0000/a.png"}, {"fileSize", 1}, {"mimeType", "image/png"}}}}}
            << 400;
        QTest::newRow("someone else's ticket") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-2/messages")
                                               << QJsonObject{{"content", "hi"}} << 404;
        QTest::newRow("status by a user") << "user" << QByteArray("PATCH") << QByteArray("/api/tickets/t-1")
                                          << QJsonObject{{"status", "CLOSED"}} << 403;
        // This row and the next mark the limit from both sides: a note of 4000 characters is
        // accepted and 4001 is refused.
        QTest::newRow("note too long") << "support" << QByteArray("PATCH") << QByteArray("/api/tickets/t-1")
                                       << QJsonObject{{"status", "CLOSED"}, {"resolutionNote", QString(4001, u'x')}} << 400;
        QTest::newRow("note of 4000") << "support" << QByteArray("PATCH") << QByteArray("/api/tickets/t-1")
                                      << QJsonObject{{"status", "CLOSED"}, {"resolutionNote", QString(4000, u'x')}} << 200;
        QTest::newRow("bad status") << "support" << QByteArray("PATCH") << QByteArray("/api/tickets/t-1")
                                    << QJsonObject{{"status", "DONE"}} << 400;
        QTest::newRow("typing not a flag") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/typing")
                                           << QJsonObject{{"isTyping", "yes"}} << 400;
        QTest::newRow("read ids not text") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-1/read")
                                           << QJsonObject{{"messageIds", QJsonArray{1}}} << 400;
    }
    void standInRefusesWhatTheClientWouldNot()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // The rows name a role and not a token, because the tokens are issued by the service that
        // init() makes for each row.
        const QString token = who == u"user" ? tokenOf("ueli.user", "User#2025xy") : m_supportToken;
        QCOMPARE(as(token, method, path, body).status, status);
    }
    // The stand-in takes a GIF message only at its own scheme, host and port, as its
    // socket knows them: the Host header the sender writes decides nothing.
    void standInKnowsItsGifAddressWithoutTheHostHeader_data()
    {
        // The first three rows show what decides: the GIF's address counts whatever the Host
        // header says, and an address that agrees with a forged header is still refused. The
        // placeholders are filled in by the test, as the server's port is not known when the rows
        // are made.
        QTest::addColumn<QString>("host");    // the Host header sent
        QTest::addColumn<QString>("fileUrl"); // "<base>" and "<other port>" stand for the stand-in's own
        QTest::addColumn<int>("status");
        QTest::newRow("own address, true Host") << "<authority>" << "<base>/api/gifs/media/thanks.gif" << 201;
        QTest::newRow("own address, forged Host") << "evil.example" << "<base>/api/gifs/media/thanks.gif" << 201;
        QTest::newRow("the forged Host's address") << "evil.example" << "http://evil.example/api/gifs/media/thanks.gif"
                                                   << 400;
        QTest::newRow("own host, another port") << "<other port>" << "http://<other port>/api/gifs/media/thanks.gif"
                                                << 400;
        QTest::newRow("own address over https") << "<authority>" << "https://<authority>/api/gifs/media/thanks.gif"
                                                << 400;
    }
    void standInKnowsItsGifAddressWithoutTheHostHeader()
    {
        QFETCH(QString, host);
        QFETCH(QString, fileUrl);
        QFETCH(int, status);
        const QUrl base(m_fixture->baseUrl());
        const QString authority = base.host() + u':' + QString::number(base.port());
        // Any port other than the server's own will do. 65535 is the highest there is, so from
        // there it goes to 1 instead of leaving the range.
        const QString otherPort = base.host() + u':' + QString::number(base.port() == 65535 ? 1 : base.port() + 1);
        // Takes the text by value, since replace() changes the string it is called on.
        const auto fill = [&](QString text) {
            return text.replace("<base>", m_fixture->baseUrl())
                .replace("<authority>", authority)
                .replace("<other port>", otherPort);
        };
        const QByteArray body = QJsonDocument(QJsonObject{
            {"attachments", QJsonArray{QJsonObject{{"fileName", "giphy.gif"}, {"fileUrl", fill(fileUrl)},
                                                   {"fileSize", 0}, {"mimeType", "image/gif"}}}}})
                                    .toJson(QJsonDocument::Compact);
        const QString token = tokenOf("ueli.user", "User#2025xy");
        // Written by hand, as a forger would: not one of the client's requests.
        const wire::OffContract forged("a forged Host header", {});
        QTcpSocket socket;
        socket.connectToHost(base.host(), quint16(base.port()));
        QVERIFY(socket.waitForConnected(10'000));
        // A complete request in one piece. Content-Length is taken from the encoded body, so it
        // counts bytes as HTTP requires, and the blank line before the body ends the headers.
        socket.write("POST /api/tickets/t-1/messages HTTP/1.1\r\nHost: " + fill(host).toUtf8()
                     + "\r\nContent-Type: application/json\r\nCookie: auth_session=" + token.toUtf8()
                     + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                     + body);
        QByteArray answer;
        // The condition itself collects the answer: each try adds what has arrived, until the
        // first line is complete. The status is the second word of that line, as in "HTTP/1.1 201
        // Created".
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("\r\n"), 10'000);
        QCOMPARE(answer.split(' ').value(1).toInt(), status);
    }
    void standInNeverSendsInternalNotesToTheAuthor()
    {
        auto chat = openChat();
        const int before = int(chat->messages().size());
        // The internal note is sent first on purpose. Once the later public message has arrived, a
        // note sent to the user as well would have come before it, so the count can be checked
        // without a further wait.
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/messages", {{"content", "staff only"}, {"isInternal", true}}).status,
                 201);
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/messages", {{"content", "for everyone"}}).status, 201);
        QTRY_COMPARE(chat->messages().last().content(), QStringLiteral("for everyone"));
        QCOMPARE(chat->messages().size(), before + 1);
    }
    // The demo conversation's files are real: every attachment the seed lists under
    // the service's own uploads is served whole, of the size and kind it claims.
    void standInServesTheSeededFiles()
    {
        QStringList kinds;
        for (const QJsonValue &m : messagesOf("t-1")) {
            for (const QJsonValue &v : m["attachments"].toArray()) {
                const QJsonObject a = v.toObject();
                const QString url = a["fileUrl"].toString();
                // Only files the service stores itself can be fetched from it; attachments with
                // other addresses are passed over.
                if (!url.startsWith(u"/api/upload/files/"))
                    continue;
                const auto reply = as(m_supportToken, "GET", url.toUtf8());
                QCOMPARE(reply.status, 200);
                QCOMPARE(reply.body.size(), a["fileSize"].toInteger());
                const QString type = a["mimeType"].toString();
                if (type == u"application/pdf")
                    QVERIFY(reply.body.startsWith("%PDF-"));
                else
                    QCOMPARE(reply.body.mid(4, 4), QByteArray("ftyp")); // MP4 and M4A boxes
                kinds << type;
            }
        }
        // Sorted so that the order of the messages does not matter. The comparison also makes sure
        // that the loop found the three files; without it, a seed with no attachments would pass.
        kinds.sort();
        QCOMPARE(kinds, (QStringList{"application/pdf", "audio/mp4", "video/mp4"}));
    }
    void standInServesGifSearch()
    {
        const auto reply = as(m_supportToken, "GET", "/api/gifs/search?q=thank&rating=g&lang=en");
        QCOMPARE(reply.status, 200);
        const QList<GifResult> gifs = gifsearch::parse(reply.body);
        QCOMPARE(gifs.size(), 1);
        // Only the path is used, because as() hands requests straight to the service and needs no
        // host.
        const QByteArray path = QUrl(gifs.first().originalUrl).path().toUtf8();
        const auto image = as(m_supportToken, "GET", path);
        QCOMPARE(image.status, 200);
        QImage decoded;
        // The image is really decoded, with the format given, so that a reply with the right
        // status but other content would fail.
        QVERIFY(decoded.loadFromData(image.body, "GIF"));
        QCOMPARE(decoded.size(), QSize(200, 150));
    }
};

QTEST_MAIN(TestTicketChat)
#include "tst_ticket_chat.moc"

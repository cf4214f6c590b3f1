// The ticket chat's rules, its state against the stand-in with two people in one
// conversation (the app's user through the app's own clients, the support person
// straight through the service and a socket of their own), and the stand-in's rules.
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
#include <QWebSocket>
#include <QtTest>

using namespace ticketchat;
using standin::StandinWebSockets;
using testsupport::runTask;

namespace {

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

PendingMessage pending(const QString &author, const QString &content, const QString &fileName = {}, bool failed = false)
{
    PendingMessage p;
    p.id = QStringLiteral("temp_1");
    p.authorId = author;
    p.content = content;
    p.fileName = fileName;
    p.hasFailed = failed;
    p.isUploading = false;
    return p;
}

} // namespace

class TestTicketChat : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> m_fixture;
    std::shared_ptr<standin::StandinService> m_service;
    std::unique_ptr<StandinWebSockets> m_sockets;
    std::shared_ptr<channel::ManualScheduler> m_timers;
    QString m_supportToken;

    void signIn(const QString &login, const QString &password)
    {
        const QJsonObject reply = runTask(ApiService::instance().post(
            QStringLiteral("/api/auth/login"), QJsonObject{{"email", login}, {"password", password}}));
        runTask(TokenStorage::instance().saveToken(reply.value("sessionCookie").toObject().value("value").toString()));
    }
    // The other side: requests straight to the service under its own session.
    QString tokenOf(const QString &login, const QString &password)
    {
        standin::HttpRequest r;
        r.method = "POST";
        r.target = "/api/auth/login";
        r.headers = {{"Content-Type", "application/json"}};
        r.body = QJsonDocument(QJsonObject{{"email", login}, {"password", password}}).toJson();
        const auto reply = m_service->handle(r);
        return QJsonDocument::fromJson(reply->body).object().value("sessionCookie").toObject().value("value").toString();
    }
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
    static std::optional<User> ueli()
    {
        return User::fromJson(QJsonObject{{"id", "u-user"}, {"email", "ueli.user"}, {"name", "Ueli User"},
                                          {"role", "USER"}, {"roles", QJsonArray{"USER"}},
                                          {"createdAt", "2025-01-01T00:00:00.000Z"}});
    }
    std::unique_ptr<TicketChatState> openChat(const QString &ticketId = QStringLiteral("t-1"))
    {
        auto state = std::make_unique<TicketChatState>(ticketId, [] { return ueli(); });
        TicketChatState::Timing timing;
        timing.typingRepeatMs = 60;
        timing.typingIdleMs = 150;
        timing.recordingIndicatorMs = 60;
        timing.failedFileRemovalMs = 100;
        state->setTiming(timing);
        state->start();
        [&] { QTRY_VERIFY(!state->loading() && state->ticket()); }();
        [&] { QTRY_COMPARE(m_sockets->openCount(StandinWebSockets::Channel::Ticket), 1); }();
        return state;
    }
    QJsonArray messagesOf(const QString &ticketId)
    {
        return QJsonDocument::fromJson(as(m_supportToken, "GET", "/api/tickets/" + ticketId.toUtf8()).body)
            .object()
            .value("messages")
            .toArray();
    }

private Q_SLOTS:
    void initTestCase() { TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>()); }
    void init()
    {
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
        WebSocketService::instance().resetForTesting();
        m_sockets.reset();
        m_fixture.reset();
        m_service.reset();
    }

    // ---- Rules
    void fileKinds_data()
    {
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
    // The service's copy replaces a pending message only when it is by the same person;
    // a failed one waits for the user's retry or drop whatever arrives.
    void twins_data()
    {
        QTest::addColumn<bool>("sameAuthor");
        QTest::addColumn<QString>("pendingText");
        QTest::addColumn<QString>("pendingFile");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("incomingText");
        QTest::addColumn<QString>("incomingFile");
        QTest::addColumn<bool>("twin");
        QTest::newRow("same words") << true << "ok" << "" << false << "ok" << "" << true;
        QTest::newRow("other side's same words") << false << "ok" << "" << false << "ok" << "" << false;
        QTest::newRow("failed is never matched") << true << "ok" << "" << true << "ok" << "" << false;
        QTest::newRow("different words") << true << "ok" << "" << false << "ok!" << "" << false;
        QTest::newRow("same file") << true << "" << "a.png" << false << "x" << "a.png" << true;
        QTest::newRow("other file") << true << "" << "a.png" << false << "" << "b.png" << false;
        QTest::newRow("file against text") << true << "ok" << "a.png" << false << "ok" << "" << false;
        QTest::newRow("null file name is text") << true << "ok" << "null" << false << "ok" << "" << true;
    }
    void twins()
    {
        QFETCH(bool, sameAuthor);
        QFETCH(QString, pendingText);
        QFETCH(QString, pendingFile);
        QFETCH(bool, failed);
        QFETCH(QString, incomingText);
        QFETCH(QString, incomingFile);
        QFETCH(bool, twin);
        const TicketMessage m = message("m1", sameAuthor ? "u-user" : "u-support", incomingText, incomingFile);
        QCOMPARE(isTwin(pending("u-user", pendingText, pendingFile, failed), m), twin);
    }
    void pages_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("shownAfterEachPage");
        QTest::newRow("120") << 120 << QList<int>{50, 100, 120};
        QTest::newRow("51") << 51 << QList<int>{50, 51};
        QTest::newRow("50") << 50 << QList<int>{50};
        QTest::newRow("0") << 0 << QList<int>{0};
    }
    void pages()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, shownAfterEachPage);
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
        QVERIFY(!olderPage(total, loaded));
    }
    // A reply's text of 120 messages, as written in several ways: the newest page reads
    // alone, and every way gives the ticket that Qt's reader gives for the whole text.
    void replyReadsPagesFromTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QJsonArray messages;
        for (int i = 0; i < 120; ++i)
            messages.append(message(QStringLiteral("m%1").arg(i), i % 2 ? "u-user" : "u-support",
                                    i == 7 ? QStringLiteral("a \"quoted\" }] { [ \\ line") : QStringLiteral("line %1").arg(i),
                                    i % 10 == 3 ? QStringLiteral("f%1.png").arg(i) : QString())
                                .toJson());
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
        const Ticket expected = Ticket::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(expected.messages().size(), 120);
        const ticketchat::ChatReply reply = ticketchat::ChatReply::read(text);
        QVERIFY(reply.head().messages().isEmpty());
        QCOMPARE(reply.head().title(), QStringLiteral("Long"));
        QCOMPARE(reply.messageCount(), 120);
        QCOMPARE(reply.messages(70, 120), expected.messages().mid(70));
        QCOMPARE(reply.messages(7, 8).first().content(), QStringLiteral("a \"quoted\" }] { [ \\ line"));
        QCOMPARE(reply.whole(), expected);
    }
    // A ticket that does not decode fails the load; an older message that does not
    // decode fails only its page.
    void replyFailures()
    {
        const QByteArray head = R"({"id":"t-9","title":"T","description":"d","createdAt":"2025-01-15T10:00:00.000Z",)"
                                R"("updatedAt":"2025-01-15T10:00:00.000Z","createdBy":{"id":"u","email":"u","name":"U",)"
                                R"("role":"USER","roles":["USER"],"createdAt":"2025-01-15T10:00:00.000Z"},)";
        QVERIFY_THROWS_EXCEPTION(DecodeError, ticketchat::ChatReply::read(head + R"("messages":5})"));
        QVERIFY_THROWS_EXCEPTION(ApiException, ticketchat::ChatReply::read(head + R"("messages":[]} trailing)"));
        QVERIFY_THROWS_EXCEPTION(ApiException, ticketchat::ChatReply::read("not json"));
        QByteArray list;
        for (int i = 0; i < 60; ++i)
            list += (i ? "," : "") + QJsonDocument(message(QStringLiteral("m%1").arg(i), "u", "x").toJson()).toJson(QJsonDocument::Compact);
        list.replace("\"id\":\"m3\"", "\"id\":3");
        const ticketchat::ChatReply reply = ticketchat::ChatReply::read(head + R"("messages":[)" + list + "]}");
        QCOMPARE(reply.messageCount(), 60);
        QCOMPARE(reply.messages(10, 60).size(), 50);
        try {
            reply.messages(0, 10);
            QFAIL("an undecodable message was read");
        } catch (const DecodeError &e) {
            QVERIFY2(e.key().startsWith(QStringLiteral("messages[3]")), qPrintable(e.key()));
        }
        QVERIFY(ticketchat::ChatReply::read(head + R"("messages":null})").messageCount() == 0);
    }
    void gifReplies()
    {
        const QByteArray json = "{\"data\":["
            "{\"id\":\"a\",\"title\":\"A\",\"images\":{\"original\":{\"url\":\"https://g.example/a.gif\"},\"downsized\":{\"url\":\"https://g.example/a-d.gif\"}}},"
            "{\"id\":\"b\",\"images\":{\"downsized\":{\"url\":\"https://g.example/b-d.gif\"}}},"
            "{\"id\":\"c\",\"images\":{\"original\":{\"url\":\"javascript:alert(1)\"}}},"
            "{\"id\":\"d\",\"images\":{}}]}";
        const QList<GifResult> gifs = gifsearch::parse(json);
        QCOMPARE(gifs.size(), 2);
        QCOMPARE(gifs[0].sendUrl(), QStringLiteral("https://g.example/a.gif"));
        QCOMPARE(gifs[1].sendUrl(), QStringLiteral("https://g.example/b-d.gif"));
        QCOMPARE(gifsearch::requestUrl("https://g.example/v1", "", " cat & dog "),
                 QStringLiteral("https://g.example/v1/search?q=cat%20%26%20dog&limit=24&rating=g&lang=en"));
        QCOMPARE(gifsearch::requestUrl("https://g.example/v1", "k", ""),
                 QStringLiteral("https://g.example/v1/trending?api_key=k&limit=24&rating=g&lang=en"));
    }

    // ---- Two people in one conversation
    void loadsMarksReadAndHidesInternalNotes()
    {
        auto chat = openChat();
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
        QVERIFY(!chat->sendMessage("   "));
        const auto id = chat->sendMessage("  It works again, thanks  ");
        QVERIFY(id);
        QCOMPARE(chat->pending().size(), 1);
        QCOMPARE(chat->pending().first().content, QStringLiteral("It works again, thanks"));
        QVERIFY(chat->pending().first().isUploading);
        QVERIFY(!chat->sendMessage("second while sending"));
        QTRY_VERIFY(chat->pending().isEmpty());
        QCOMPARE(chat->messages().size(), before + 1);
        QCOMPARE(chat->messages().last().content(), QStringLiteral("It works again, thanks"));
        QVERIFY(chat->isOwn(chat->messages().last()));
        QVERIFY(!chat->sending());
        QCOMPARE(failures.size(), 0);
    }
    void otherSidesSameWordsNeverRemoveAFailedMessage()
    {
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        const auto id = chat->sendMessage("ok");
        QTRY_VERIFY(!chat->pending().isEmpty() && chat->pending().first().hasFailed);
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().startsWith("Error sending message: "));
        // Support writes the very same word: it shows, and the failed one stays.
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/messages", {{"content", "ok"}}).status, 201);
        QTRY_VERIFY(chat->messages().last().content() == u"ok" && !chat->isOwn(chat->messages().last()));
        QCOMPARE(chat->pending().size(), 1);
        // The retry sends it and the user's own copy replaces it.
        runTask(chat->retryFailedTextMessage(*id));
        QTRY_VERIFY(chat->pending().isEmpty());
        QVERIFY(chat->isOwn(chat->messages().last()));
    }
    void fileVoiceAndGifMessages()
    {
        auto chat = openChat();
        QTemporaryDir dir;
        const QString file = dir.filePath("notes.pdf");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 test");
        }
        runTask(chat->handleAttachment(file, "notes.pdf", 13, "see the file "));
        QTRY_VERIFY(chat->pending().isEmpty());
        const TicketMessage withFile = chat->messages().last();
        QCOMPARE(withFile.content(), QStringLiteral("see the file "));
        QCOMPARE(withFile.attachments().first().fileName(), QStringLiteral("notes.pdf"));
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

        QVERIFY(runTask(chat->sendGif("https://g.example/a.gif", "")));
        QTRY_COMPARE(chat->messages().last().attachments().first().fileName(), QStringLiteral("giphy.gif"));
        QCOMPARE(chat->messages().last().attachments().first().fileUrl(), QStringLiteral("https://g.example/a.gif"));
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
        QVERIFY(!chat->uploadingVoice());
        QCOMPARE(failures.size(), 1);
        QVERIFY(QFile::exists(voice));
        const QString id = chat->pending().first().id;
        // Dropping it removes the item and the file.
        QTemporaryDir keep;
        QVERIFY(QFile::copy(voice, keep.filePath("copy.m4a")));
        chat->discardVoice(id);
        QVERIFY(chat->pending().isEmpty());
        QVERIFY(!QFile::exists(voice));
        // Retrying another failed one sends it.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:1"));
        runTask(chat->sendVoice(keep.filePath("copy.m4a"), "audio_3.m4a"));
        ApiConfig::overrideBaseUrl(m_fixture->baseUrl());
        QVERIFY(chat->pending().first().hasFailed);
        runTask(chat->retryVoice(chat->pending().first().id));
        QTRY_VERIFY(chat->pending().isEmpty());
        QCOMPARE(chat->messages().last().attachments().first().fileName(), QStringLiteral("audio_3.m4a"));
    }
    void failedFileDisappearsAfterItsDelay()
    {
        auto chat = openChat();
        QSignalSpy failures(chat.get(), &TicketChatState::failure);
        runTask(chat->handleAttachment("/nonexistent/file.pdf", "file.pdf", 10, ""));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().startsWith("Upload failed: "));
        QCOMPARE(chat->pending().size(), 1);
        QVERIFY(chat->pending().first().hasFailed);
        QTRY_VERIFY(chat->pending().isEmpty());
    }
    // Typing and recording reach the other side on its own socket, with their timers,
    // and never come back to whoever sent them.
    void typingAndRecordingSignals()
    {
        auto chat = openChat();
        QSignalSpy own(&WebSocketService::instance(), &WebSocketService::messageReceived);
        QWebSocket support;
        QNetworkRequest request(QUrl(WebSocketService::socketUrlFor(m_fixture->baseUrl(), "u-support")));
        request.setRawHeader("Authorization", "Bearer " + m_supportToken.toUtf8());
        QList<QJsonObject> seen;
        connect(&support, &QWebSocket::textMessageReceived, this,
                [&](const QString &t) { seen << QJsonDocument::fromJson(t.toUtf8()).object(); });
        support.open(request);
        QTRY_COMPARE(m_sockets->openCount(StandinWebSockets::Channel::Ticket), 2);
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
            QTest::qWait(25);
            chat->textChanged("hello" + QString::number(i));
        }
        QVERIFY(typing(true) >= 2);
        QTRY_COMPARE(typing(false), 1);
        chat->textChanged("x");
        chat->textChanged("");
        QTRY_COMPARE(typing(false), 2);
        chat->setRecording(true);
        QTRY_VERIFY(std::count_if(seen.begin(), seen.end(), [](const QJsonObject &e) {
                        return e.value("type").toString() == u"user_recording" && e.value("data").toObject().value("isRecording").toBool();
                    }) >= 2);
        chat->setRecording(false);
        QTRY_VERIFY(seen.last().value("type").toString() == u"user_recording" && !seen.last().value("data").toObject().value("isRecording").toBool());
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
        const QString mine = chat->messages().last().id();
        QVERIFY(!chat->messages().last().readAt());
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/read", {{"messageIds", QJsonArray{mine}}}).status, 200);
        QTRY_VERIFY(chat->messages().last().readAt().has_value());
    }
    void statusChangesByStaffOnly()
    {
        auto chat = openChat();
        QSignalSpy failed(chat.get(), &TicketChatState::statusFailed);
        runTask(chat->applyStatus(TicketStatus::CLOSED, QStringLiteral("done")));
        QCOMPARE(failed.size(), 1);
        QVERIFY(!chat->isClosed());
        QVERIFY(!chat->changingStatus());
        // Staff close it with a note: the note arrives as a message and the chat closes.
        QCOMPARE(as(m_supportToken, "PATCH", "/api/tickets/t-1", {{"status", "RESOLVED"}, {"resolutionNote", "  Cache cleared.  "}}).status,
                 200);
        QTRY_VERIFY(chat->isClosed());
        QTRY_COMPARE(chat->messages().last().content(), QStringLiteral("Cache cleared."));
        QVERIFY(!chat->sendMessage("after close"));
        QVERIFY(!runTask(chat->sendGif("https://g.example/a.gif", "")));
    }
    void channelDropLosesNothingAndDoublesNothing()
    {
        auto chat = openChat();
        m_sockets->dropConnections("u-user");
        QTRY_VERIFY(!WebSocketService::instance().isOpen());
        // Written while the channel is down: the event never reaches the app.
        QCOMPARE(as(m_supportToken, "POST", "/api/tickets/t-1/messages", {{"content", "while you were away"}}).status,
                 201);
        const auto shots = m_timers->oneShots();
        QCOMPARE(shots.size(), 1);
        m_timers->fire(shots.first().handle);
        QTRY_VERIFY(!chat->messages().isEmpty() && chat->messages().last().content() == u"while you were away");
        QTRY_VERIFY(!chat->loading());
        const auto ids = [&] {
            QStringList out;
            for (const TicketMessage &m : chat->messages())
                out << m.id();
            return out;
        }();
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        QCOMPARE(ids.size(), messagesOf("t-1").size() - 1); // all but the internal note
    }
    void malformedAndForeignEventsChangeNothing()
    {
        auto chat = openChat();
        const int before = int(chat->messages().size());
        QSignalSpy inserted(chat.get(), &TicketChatState::messageInserted);
        m_sockets->push(QJsonObject{{"type", "ticket_message"}, {"data", QJsonObject{{"ticketId", "t-1"}, {"id", 5}}}},
                        "u-user");
        QJsonObject foreign = message("x1", "u-support", "elsewhere").toJson();
        foreign.insert("ticketId", "t-2");
        m_sockets->push(QJsonObject{{"type", "ticket_message"}, {"data", foreign}}, "u-user");
        QJsonObject dup = chat->messages().first().toJson();
        m_sockets->push(QJsonObject{{"type", "ticket_message"}, {"data", dup}}, "u-user");
        m_sockets->push(QJsonObject{{"type", "message_read"}, {"data", QJsonObject{{"ticketId", "t-1"}, {"messageId", chat->messages().first().id()}}}},
                        "u-user");
        QTest::qWait(150);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(chat->messages().size(), before);
        QVERIFY(!chat->messages().first().readAt() || chat->messages().first().readAt()->isValid());
    }

    // ---- Stand-in rules
    void standInRefusesWhatTheClientWouldNot_data()
    {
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
        QTest::newRow("someone else's ticket") << "user" << QByteArray("POST") << QByteArray("/api/tickets/t-2/messages")
                                               << QJsonObject{{"content", "hi"}} << 404;
        QTest::newRow("status by a user") << "user" << QByteArray("PATCH") << QByteArray("/api/tickets/t-1")
                                          << QJsonObject{{"status", "CLOSED"}} << 403;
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
        const QString token = who == u"user" ? tokenOf("ueli.user", "User#2025xy") : m_supportToken;
        QCOMPARE(as(token, method, path, body).status, status);
    }
    void standInNeverSendsInternalNotesToTheAuthor()
    {
        auto chat = openChat();
        const int before = int(chat->messages().size());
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
        kinds.sort();
        QCOMPARE(kinds, (QStringList{"application/pdf", "audio/mp4", "video/mp4"}));
    }
    void standInServesGifSearch()
    {
        const auto reply = as(m_supportToken, "GET", "/api/gifs/search?q=thank&rating=g&lang=en");
        QCOMPARE(reply.status, 200);
        const QList<GifResult> gifs = gifsearch::parse(reply.body);
        QCOMPARE(gifs.size(), 1);
        const QByteArray path = QUrl(gifs.first().originalUrl).path().toUtf8();
        const auto image = as(m_supportToken, "GET", path);
        QCOMPARE(image.status, 200);
        QImage decoded;
        QVERIFY(decoded.loadFromData(image.body, "GIF"));
        QCOMPARE(decoded.size(), QSize(200, 150));
    }
};

QTEST_MAIN(TestTicketChat)
#include "tst_ticket_chat.moc"

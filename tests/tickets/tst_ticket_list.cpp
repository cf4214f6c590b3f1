#include "l10n/l10n.h"
#include "models/ticket.h"
#include "services/tickets/ticket_form.h"
#include "services/tickets/ticket_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// The rules of the ticket lists and of the create form: order, archived rows, unread
// counts, time labels, the list request, the channel's events and the ticket body.
namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

QJsonObject user(const QString &id)
{
    return {{"id", id}, {"email", id + "@example.com"}, {"name", id.toUpper()}, {"role", "USER"}};
}

QJsonObject message(const QString &id, const QString &ticket, const QString &author, const QDateTime &at,
                    bool read = false)
{
    QJsonObject m{{"id", id},
                  {"ticketId", ticket},
                  {"content", "text " + id},
                  {"isInternal", false},
                  {"author", user(author)},
                  {"attachments", QJsonArray()},
                  {"createdAt", at.toString(Qt::ISODateWithMs)},
                  {"updatedAt", at.toString(Qt::ISODateWithMs)}};
    if (read)
        m.insert("readAt", at.addSecs(60).toString(Qt::ISODateWithMs));
    return m;
}

QJsonObject ticketJson(const QString &id, const QString &status, const QDateTime &created,
                       const QJsonArray &messages = {})
{
    return {{"id", id},
            {"title", "Ticket " + id},
            {"description", "About " + id},
            {"status", status},
            {"priority", "LOW"},
            {"category", "BUG"},
            {"createdBy", user("req")},
            {"messages", messages},
            {"createdAt", created.toString(Qt::ISODateWithMs)},
            {"updatedAt", created.toString(Qt::ISODateWithMs)}};
}

Ticket ticket(const QString &id, const QString &status, const QDateTime &created, const QJsonArray &messages = {})
{
    return Ticket::fromJson(ticketJson(id, status, created, messages));
}

QStringList ids(const QList<Ticket> &tickets)
{
    QStringList out;
    for (const Ticket &t : tickets)
        out << t.id();
    return out;
}

} // namespace

class TestTicketList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    void activeBeforeArchivedNewestFirst()
    {
        // The active ticket's last message is a day old; the resolved one moved a minute ago.
        QList<Ticket> list{
            ticket("resolved", "RESOLVED", kNow.addSecs(-60)),
            ticket("active", "OPEN", kNow.addDays(-3), {message("m1", "active", "req", kNow.addDays(-1))}),
            ticket("newer", "WAITING_USER", kNow.addSecs(-3600)),
            ticket("closed", "CLOSED", kNow.addDays(-9)),
        };
        TicketList::sortTickets(list);
        QCOMPARE(ids(list), QStringList({"newer", "active", "resolved", "closed"}));

        const auto rows = TicketList::userRows(list);
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[2].archivedMarker);
        QCOMPARE(rows[3].ticket, 2);

        const auto folded = TicketList::adminRows(list, false);
        QCOMPARE(folded.size(), 3);
        QVERIFY(folded.last().archivedMarker);
        const auto open = TicketList::adminRows(list, true);
        QCOMPARE(open.size(), 5);
        QCOMPARE(open.last().ticket, 3);
    }

    void noSeparatorWithOneGroup_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("only active") << "IN_PROGRESS";
        QTest::newRow("only archived") << "CLOSED";
    }
    void noSeparatorWithOneGroup()
    {
        QFETCH(QString, status);
        QList<Ticket> list{ticket("a", status, kNow.addDays(-1)), ticket("b", status, kNow)};
        TicketList::sortTickets(list);
        const auto rows = TicketList::userRows(list);
        QCOMPARE(rows, (QList<TicketList::Row>{{false, 0}, {false, 1}}));
        QCOMPARE(ids(list), QStringList({"b", "a"}));
        const bool archived = status == "CLOSED";
        QCOMPARE(TicketList::adminRows(list, false).size(), archived ? 1 : 2);
    }

    void unreadCountsOthersOnly()
    {
        QJsonArray messages;
        for (int i = 0; i < 150; ++i)
            messages.append(message(QString("s%1").arg(i), "t", "support", kNow.addSecs(i)));
        messages.append(message("own", "t", "me", kNow.addSecs(200)));
        messages.append(message("read", "t", "support", kNow.addSecs(300), true));
        const Ticket t = ticket("t", "OPEN", kNow, messages);
        QCOMPARE(TicketList::unreadCount(t, "me"), 150);
        QCOMPARE(TicketList::unreadBadge(150), QStringLiteral("99+"));
        QCOMPARE(TicketList::unreadBadge(99), QStringLiteral("99"));
        QCOMPARE(TicketList::unreadCount(t, "support"), 1);
    }

    void timeLabels_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("30 s") << qint64(30) << "now";
        QTest::newRow("future") << qint64(-600) << "now";
        QTest::newRow("59 min") << qint64(59 * 60 + 30) << "59m";
        QTest::newRow("3 h") << qint64(3 * 3600 + 5) << "3h";
        QTest::newRow("25 h") << qint64(25 * 3600) << "yesterday";
        QTest::newRow("8 days") << qint64(8 * 86400) << "Mar 2";
    }
    void timeLabels()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        QCOMPARE(TicketList::timeLabel(kNow.addSecs(-secondsAgo), kNow), expected);
    }

    void threeDaysShowTheWeekday()
    {
        const QDateTime at = kNow.addDays(-3);
        QCOMPARE(TicketList::timeLabel(at, kNow), QLocale(QLocale::English).toString(at.toLocalTime(), "ddd"));
    }

    void lastActivityWithoutMessagesIsCreation()
    {
        const Ticket t = ticket("t", "OPEN", kNow.addDays(-2));
        QCOMPARE(TicketList::lastActivity(t), kNow.addDays(-2));
        QVERIFY(!TicketList::lastMessage(t));
    }

    void listPath_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "" << "/api/tickets";
        QTest::newRow("two words") << "blank page" << "/api/tickets?search=blank%20page";
        QTest::newRow("lone blank") << " " << "/api/tickets?search=%20";
        QTest::newRow("reserved") << "a&b=c" << "/api/tickets?search=a%26b%3Dc";
    }
    void listPath()
    {
        QFETCH(QString, search);
        QFETCH(QString, path);
        QCOMPARE(TicketList::listPath(search), path);
    }

    void messageEvents()
    {
        QList<Ticket> list{ticket("a", "OPEN", kNow.addDays(-2), {message("m1", "a", "req", kNow.addDays(-2))}),
                           ticket("b", "OPEN", kNow.addDays(-1))};
        TicketList::sortTickets(list);
        QCOMPARE(ids(list), QStringList({"b", "a"}));
        const QJsonObject fresh{{"type", "ticket_message"}, {"data", message("m2", "a", "support", kNow)}};
        QCOMPARE(TicketList::applyEvent(list, fresh), TicketList::EventEffect::changed);
        QCOMPARE(ids(list), QStringList({"a", "b"}));
        QCOMPARE(list[0].messages().size(), 2);
        // The same message again, or one for a ticket not listed, changes nothing.
        QCOMPARE(TicketList::applyEvent(list, fresh), TicketList::EventEffect::none);
        QCOMPARE(TicketList::applyEvent(list, {{"type", "ticket_message"}, {"data", message("m9", "zz", "x", kNow)}}),
                 TicketList::EventEffect::none);
        QCOMPARE(TicketList::applyEvent(list, {{"type", "ticket_message"}, {"data", QJsonObject{{"id", 4}}}}),
                 TicketList::EventEffect::reload);
        QCOMPARE(TicketList::applyEvent(list, {{"type", "ticket_created"}, {"data", QJsonObject()}}),
                 TicketList::EventEffect::reload);
        QCOMPARE(TicketList::applyEvent(list, {{"type", "mark_as_read_success"}}), TicketList::EventEffect::none);
    }

    void readEvents()
    {
        QList<Ticket> list{ticket("a", "OPEN", kNow, {message("m1", "a", "support", kNow), message("m2", "a", "support", kNow.addSecs(5))})};
        QCOMPARE(TicketList::unreadCount(list[0], "me"), 2);
        // Without readAt nothing changes.
        QCOMPARE(TicketList::applyEvent(list, {{"type", "message_read"}, {"data", QJsonObject{{"ticketId", "a"}, {"messageId", "m1"}}}}),
                 TicketList::EventEffect::none);
        const QJsonObject read{{"ticketId", "a"}, {"messageId", "m1"}, {"readAt", kNow.addSecs(90).toString(Qt::ISODateWithMs)}};
        QCOMPARE(TicketList::applyEvent(list, {{"type", "message_read"}, {"data", read}}), TicketList::EventEffect::changed);
        QCOMPARE(TicketList::unreadCount(list[0], "me"), 1);

        // A whole ticket replaces the messages it shares, in place, and adds none.
        QJsonObject received = ticketJson("a", "OPEN", kNow, {message("m2", "a", "support", kNow.addSecs(5), true),
                                                               message("m3", "a", "support", kNow.addSecs(9))});
        QCOMPARE(TicketList::applyEvent(list, {{"type", "ticket_read"}, {"data", received}}), TicketList::EventEffect::changed);
        QCOMPARE(list[0].messages().size(), 2);
        QCOMPARE(TicketList::unreadCount(list[0], "me"), 0);
        QCOMPARE(TicketList::applyEvent(list, {{"type", "ticket_read"}, {"data", QJsonObject{{"id", "a"}}}}),
                 TicketList::EventEffect::none);
    }

    // Reads only go forward: a list taken before a read receipt keeps the read, from
    // the list it replaces or from the channel's news heard meanwhile.
    void readsOnlyGoForward_data()
    {
        QTest::addColumn<QJsonArray>("fresh");  // the messages of the reply
        QTest::addColumn<QJsonObject>("heard"); // a read event heard while it was on its way
        QTest::addColumn<int>("unread");
        const QJsonArray unread{message("m1", "a", "support", kNow), message("m2", "a", "support", kNow.addSecs(5))};
        const QJsonObject readM1{{"type", "message_read"},
                                 {"data", QJsonObject{{"ticketId", "a"}, {"messageId", "m1"},
                                                      {"readAt", kNow.addSecs(90).toString(Qt::ISODateWithMs)}}}};
        const QJsonObject wholeTicketRead{
            {"type", "ticket_read"},
            {"data", ticketJson("a", "RESOLVED", kNow, {message("m1", "a", "support", kNow, true),
                                                         message("m2", "a", "support", kNow.addSecs(5), true)})}};
        QTest::newRow("a message read while the reply was on its way") << unread << readM1 << 1;
        QTest::newRow("the whole ticket read meanwhile") << unread << wholeTicketRead << 0;
        QTest::newRow("nothing heard") << unread << QJsonObject{{"type", "ticket_updated"}} << 2;
        QTest::newRow("a reply that knows the read already")
            << QJsonArray{message("m1", "a", "support", kNow, true), message("m2", "a", "support", kNow.addSecs(5))}
            << readM1 << 1;
    }
    void readsOnlyGoForward()
    {
        QFETCH(QJsonArray, fresh);
        QFETCH(QJsonObject, heard);
        QFETCH(int, unread);
        QList<Ticket> list{ticket("a", "RESOLVED", kNow, fresh)};
        TicketList::keepReads(list, TicketList::readsOf(heard));
        QCOMPARE(TicketList::unreadCount(list[0], "me"), unread);
        // A read time the reply has is its own.
        if (fresh[0].toObject().contains("readAt"))
            QCOMPARE(list[0].messages()[0].readAt()->toString(Qt::ISODateWithMs),
                     fresh[0].toObject().value("readAt").toString());
        // A ticket put in place of the listed one keeps what the list had read.
        QList<Ticket> shown{ticket("a", "RESOLVED", kNow, {message("m1", "a", "support", kNow, true),
                                                            message("m2", "a", "support", kNow.addSecs(5), true)})};
        QVERIFY(TicketList::replaceTicket(shown, ticket("a", "RESOLVED", kNow, fresh)));
        QCOMPARE(TicketList::unreadCount(shown[0], "me"), 0);
    }

    void ticketBody()
    {
        TicketForm::Draft draft;
        draft.title = "  Printer  ";
        draft.description = "Blank pages";
        QJsonObject body = TicketForm::body(draft);
        QCOMPARE(body.keys(), QStringList({"category", "description", "priority", "title"}));
        QCOMPARE(body["title"].toString(), QStringLiteral("  Printer  "));
        QCOMPARE(body["category"].toString(), QStringLiteral("QUESTION"));
        QCOMPARE(body["priority"].toString(), QStringLiteral("MEDIUM"));

        draft.platform = TicketForm::detectedPlatform({{"platform", "LINUX"}, {"appName", "x"}});
        draft.deviceInfo = QVariantMap{{"platform", "LINUX"}, {"numberOfCores", 8}};
        draft.attachments.append(TicketForm::attachmentFromUpload(
            {{"filename", "a.png"}, {"url", "/api/upload/files/k/a.png"}, {"size", 12}, {"type", "image/png"}}));
        body = TicketForm::body(draft);
        QCOMPARE(body["platform"].toString(), QStringLiteral("LINUX"));
        QCOMPARE(body["deviceInfo"].toObject()["numberOfCores"].toInt(), 8);
        QCOMPARE(body["attachments"].toArray()[0].toObject(),
                 (QJsonObject{{"fileName", "a.png"}, {"fileUrl", "/api/upload/files/k/a.png"}, {"fileSize", 12},
                              {"mimeType", "image/png"}}));
        QCOMPARE(TicketForm::detectedPlatform({{"platform", "PLAN9"}}), Platform::WEB);
        QCOMPARE(TicketForm::detectedPlatform({}), Platform::WEB);
    }

    void fileRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("photo") << "IMG.JPG" << "image";
        QTest::newRow("video") << "clip.mov" << "videocam";
        QTest::newRow("audio") << "note.m4a" << "audio_file";
        QTest::newRow("pdf") << "a.b.pdf" << "picture_as_pdf";
        QTest::newRow("sheet") << "x.csv" << "table_chart";
        QTest::newRow("archive") << "x.tar" << "folder_zip";
        QTest::newRow("app") << "setup.exe" << "apps";
        QTest::newRow("none") << "README" << "insert_drive_file";
    }
    void fileRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(TicketForm::_getFileIcon(name), icon);
    }

    void fileSizes()
    {
        QCOMPARE(TicketForm::_formatFileSize(1023), QStringLiteral("1023 B"));
        QCOMPARE(TicketForm::_formatFileSize(1536), QStringLiteral("1.5 KB"));
        QCOMPARE(TicketForm::_formatFileSize(5 * 1048576), QStringLiteral("5.0 MB"));
        QCOMPARE(TicketForm::_formatFileSize(1073741824), QStringLiteral("1.0 GB"));
    }
};

QTEST_GUILESS_MAIN(TestTicketList)
#include "tst_ticket_list.moc"

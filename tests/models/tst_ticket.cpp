/*
 * Checks that tickets, with their messages and attachments, decode from JSON, encode back and give
 * labels in the current language. Fixture builders supply small valid objects, and each test adds
 * or overrides a few keys. Unknown status, priority and platform values fall back quietly, while
 * other malformed fields must throw a DecodeError that names the path. Encoding is checked both
 * key by key and by decoding the result again. One test switches the shared language, which
 * cleanup() resets.
 */
#include "l10n/l10n.h"
#include "models/ticket.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Stops the run on malformed fixture text, which would otherwise look like a fault in the decoder.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(err.errorString()));
    return doc.object();
}

// Later keys replace earlier ones at the top level only. A null is inserted like any other value,
// which is how the rows below make a required field count as missing.
QJsonObject merged(QJsonObject base, const QByteArray &extra)
{
    const QJsonObject more = parse(extra);
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Kept as text and not as an object because the builders below splice it into larger JSON text;
// roundTrip() parses it when it needs an object.
const QByteArray kAuthor = R"({"id": "u1", "email": "ana", "name": "Ana", "role": "USER",
                               "createdAt": "2025-01-01T00:00:00.000Z"})";

// Leaves out status, priority, category, platform and both lists. minimalTicketTakesDefaults()
// relies on that, so adding one of them here would empty its checks of meaning.
QJsonObject ticket(const QByteArray &extra = "{}")
{
    return merged(parse(R"({"id": "t1", "title": "Projector", "description": "No signal",
                           "createdBy": )" + kAuthor + R"(,
                           "createdAt": "2025-03-01T10:00:00.000Z",
                           "updatedAt": "2025-03-01T11:00:00.000Z"})"),
                  extra);
}

// Has no duration, which messageAndAttachmentRules() expects to read as empty.
QJsonObject attachment(const QByteArray &extra = "{}")
{
    return merged(parse(R"({"id": "f1", "fileName": "note.m4a", "fileUrl": "/uploads/note.m4a",
                           "fileSize": 48213, "mimeType": "audio/mp4", "uploadedById": "u1",
                           "createdAt": "2025-03-01T10:05:00.000Z"})"),
                  extra);
}

// Leaves out isInternal, readAt and attachments, so their defaults can be checked on the plain
// fixture.
QJsonObject message(const QByteArray &extra = "{}")
{
    return merged(parse(R"({"id": "m1", "content": "Hello", "ticketId": "t1", "author": )" + kAuthor
                        + R"(, "createdAt": "2025-03-01T10:06:00.000Z",
                           "updatedAt": "2025-03-01T10:06:00.000Z"})"),
                  extra);
}

// An empty result means that T accepted the object. Only DecodeError is caught, so any other
// exception still fails the test.
template <typename T>
QString failureKey(const QJsonObject &o)
{
    try {
        T::fromJson(o);
    } catch (const DecodeError &e) {
        return e.key();
    }
    return QString();
}

} // namespace

class TestTicket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and data row, so labels() cannot leave French behind for the next one.
    void cleanup() { L10n::setLanguage(u"en"_s); }

    void minimalTicketTakesDefaults();
    void enums_data();
    void enums();
    void counts();
    void rejects_data();
    void rejects();
    void messageAndAttachmentRules();
    void toJsonWritesNulls();
    void roundTrip();
    void labels_data();
    void labels();
};

void TestTicket::minimalTicketTakesDefaults()
{
    const Ticket t = Ticket::fromJson(ticket());
    QCOMPARE(t.status(), TicketStatus::OPEN);
    QCOMPARE(t.priority(), TicketPriority::LOW);
    QCOMPARE(t.category(), TicketCategory::OTHER);
    // An absent platform stays empty. That is not the same as an unknown one, which becomes WEB in
    // enums_data().
    QVERIFY(!t.platform());
    QVERIFY(!t.reference());
    QVERIFY(!t.assignedTo());
    QVERIFY(!t.closedAt());
    QVERIFY(t.attachments().isEmpty());
    QVERIFY(t.messages().isEmpty());
    // The count is empty and not 0, although the message list is empty: it is not worked out from
    // the list.
    QVERIFY(!t.messageCount());
    QCOMPARE(t.createdBy().name(), u"Ana"_s);
}

void TestTicket::enums_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<TicketStatus>("status");
    QTest::addColumn<TicketPriority>("priority");
    QTest::addColumn<std::optional<Platform>>("platform");

    QTest::newRow("matched") << R"({"status": "WAITING_ADMIN", "priority": "URGENT", "platform": "LINUX"})"_ba
                             << TicketStatus::WAITING_ADMIN << TicketPriority::URGENT
                             << std::optional<Platform>(Platform::LINUX);
    // Wire names are case-sensitive. "closed" is therefore unknown and gives OPEN, not CLOSED, and
    // "linux" gives WEB.
    QTest::newRow("lower case") << R"({"status": "closed", "priority": "urgent", "platform": "linux"})"_ba
                                << TicketStatus::OPEN << TicketPriority::LOW
                                << std::optional<Platform>(Platform::WEB);
    // A value of the wrong JSON type is treated like an unknown name; it does not throw.
    QTest::newRow("not texts") << R"({"status": 5, "priority": true, "platform": 1})"_ba
                               << TicketStatus::OPEN << TicketPriority::LOW
                               << std::optional<Platform>(Platform::WEB);
    // Null counts as absent, so the platform is empty and does not fall back to WEB.
    QTest::newRow("null platform") << R"({"platform": null})"_ba << TicketStatus::OPEN
                                   << TicketPriority::LOW << std::optional<Platform>();
}

void TestTicket::enums()
{
    QFETCH(QByteArray, extra);
    QFETCH(TicketStatus, status);
    QFETCH(TicketPriority, priority);
    QFETCH(std::optional<Platform>, platform);
    const Ticket t = Ticket::fromJson(ticket(extra));
    QCOMPARE(t.status(), status);
    QCOMPARE(t.priority(), priority);
    QCOMPARE(t.platform(), platform);
}

void TestTicket::counts()
{
    const Ticket t = Ticket::fromJson(ticket(R"({"_count": {"messages": 12}})"));
    QCOMPARE(t.messageCount(), std::optional<int>(12));
    // The fixture's _count has no attachments entry, so this count stays empty instead of becoming
    // 0.
    QVERIFY(!t.attachmentCount());
    // The counts are read but not written back, so they do not survive a round trip through
    // toJson().
    QVERIFY(!t.toJson().contains("_count"_L1));
}

void TestTicket::rejects_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("key");
    QTest::newRow("title missing") << R"({"title": null})"_ba << u"title"_s;
    QTest::newRow("createdBy missing") << R"({"createdBy": null})"_ba << u"createdBy"_s;
    QTest::newRow("createdBy a text") << R"({"createdBy": "u1"})"_ba << u"createdBy"_s;
    // The author object has an id and nothing else, and the path names email as the field that
    // failed.
    QTest::newRow("createdBy malformed") << R"({"createdBy": {"id": "u1"}})"_ba << u"createdBy.email"_s;
    QTest::newRow("assignedTo a text") << R"({"assignedTo": "u2"})"_ba << u"assignedTo"_s;
    QTest::newRow("reference a number") << R"({"reference": 7})"_ba << u"reference"_s;
    QTest::newRow("closedAt unparsable") << R"({"closedAt": "done"})"_ba << u"closedAt"_s;
    QTest::newRow("messages a map") << R"({"messages": {}})"_ba << u"messages"_s;
    // A bad message is not skipped: it fails the whole ticket. This one has only an id, so content
    // is the field reported.
    QTest::newRow("malformed message fails the ticket")
        << R"({"messages": [{"id": "m1"}]})"_ba << u"messages[0].content"_s;
    QTest::newRow("_count a list") << R"({"_count": [1]})"_ba << u"_count"_s;
    // Counts must be whole numbers; 1.5 is refused and not cut to 1.
    QTest::newRow("_count fraction") << R"({"_count": {"attachments": 1.5}})"_ba
                                     << u"_count.attachments"_s;
}

void TestTicket::rejects()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, key);
    QCOMPARE(failureKey<Ticket>(ticket(extra)), key);
}

void TestTicket::messageAndAttachmentRules()
{
    const TicketMessage m = TicketMessage::fromJson(message());
    QVERIFY(!m.isInternal());
    QVERIFY(m.attachments().isEmpty());
    QVERIFY(!m.readAt());
    QCOMPARE(failureKey<TicketMessage>(message(R"({"author": null})")), u"author"_s);
    // The flag may be absent, which reads as false, but a text in its place is an error.
    QCOMPARE(failureKey<TicketMessage>(message(R"({"isInternal": "no"})")), u"isInternal"_s);
    QCOMPARE(failureKey<TicketMessage>(message(R"({"readAt": "now"})")), u"readAt"_s);

    const TicketAttachment a = TicketAttachment::fromJson(attachment());
    QCOMPARE(a.fileSize(), 48213);
    QVERIFY(!a.duration());
    // value() returns Undefined for a key that is not there, and that differs from Null, so this
    // also proves that the key was written.
    QCOMPARE(a.toJson().value("duration"_L1), QJsonValue(QJsonValue::Null));
    QCOMPARE(TicketAttachment::fromJson(attachment(R"({"duration": 12})")).duration(),
             std::optional<int>(12));
    QCOMPARE(failureKey<TicketAttachment>(attachment(R"({"fileSize": "48213"})")), u"fileSize"_s);
    // 1e300 is a whole number but far beyond any integer type, so it must be reported and not
    // converted.
    QCOMPARE(failureKey<TicketAttachment>(attachment(R"({"fileSize": 1e300})")), u"fileSize"_s);
    // A fraction is refused here too, although an absent duration is accepted.
    QCOMPARE(failureKey<TicketAttachment>(attachment(R"({"duration": 1.25})")), u"duration"_s);
    QCOMPARE(failureKey<TicketAttachment>(attachment(R"({"mimeType": null})")), u"mimeType"_s);
}

void TestTicket::toJsonWritesNulls()
{
    const QJsonObject o = Ticket::fromJson(ticket()).toJson();
    // These fields are empty in the minimal ticket. They must be written as null and not dropped,
    // so a reader finds the key either way. The key is passed as the message so that a failure
    // names it.
    for (const char *key : {"reference", "platform", "assignedTo", "closedAt"}) {
        QVERIFY2(o.contains(QLatin1StringView(key)), key);
        QVERIFY2(o.value(QLatin1StringView(key)).isNull(), key);
    }
    // An empty list is written as [], not as null like the empty optional fields.
    QCOMPARE(o.value("attachments"_L1), QJsonValue(QJsonArray()));
    QCOMPARE(o.value("messages"_L1), QJsonValue(QJsonArray()));
    QCOMPARE(o.value("status"_L1).toString(), u"OPEN"_s);
    // The milliseconds are written even when they are zero, and UTC keeps its Z.
    QCOMPARE(o.value("createdAt"_L1).toString(), u"2025-03-01T10:00:00.000Z"_s);

    const QJsonObject m = TicketMessage::fromJson(message()).toJson();
    QVERIFY(m.value("readAt"_L1).isNull());
    QCOMPARE(m.value("isInternal"_L1), QJsonValue(false));
}

void TestTicket::roundTrip()
{
    // Builds three levels, a ticket with a message that has an attachment, using values that
    // differ from the defaults so that a field lost on the way would show.
    QJsonObject withMessage = message(R"({"isInternal": true, "readAt": "2025-03-01T12:00:00.000Z"})");
    withMessage.insert(u"attachments"_s, QJsonArray{attachment(R"({"duration": 9})")});
    QJsonObject full = ticket(R"({"reference": "SUP-12", "status": "RESOLVED", "priority": "HIGH",
        "category": "BUG", "platform": "WINDOWS", "closedAt": "2025-03-02T09:00:00.000Z"})");
    // Nested objects are inserted here as values, since the builders return objects and not text.
    full.insert(u"assignedTo"_s, parse(kAuthor));
    full.insert(u"attachments"_s, QJsonArray{attachment()});
    full.insert(u"messages"_s, QJsonArray{withMessage});

    const Ticket t = Ticket::fromJson(full);
    QCOMPARE(t.messages().size(), 1);
    QCOMPARE(t.messages().at(0).attachments().at(0).duration(), std::optional<int>(9));
    // Compares the decoded models and not the JSON. The fixture has no _count, because toJson()
    // does not write it.
    QCOMPARE(Ticket::fromJson(t.toJson()), t);
}

void TestTicket::labels_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("priority");
    QTest::newRow("en") << u"en"_s << u"Waiting for Support"_s << u"Feature Request"_s << u"Urgent"_s;
    QTest::newRow("fr") << u"fr"_s << u"En attente du support"_s << u"Demande de fonctionnalité"_s
                        << u"Urgente"_s;
}

void TestTicket::labels()
{
    QFETCH(QString, language);
    QFETCH(QString, status);
    QFETCH(QString, category);
    QFETCH(QString, priority);
    // The language has to be set before the labels are read. The French row shows that they are
    // translated; the English row shows that they are readable phrases and not wire names such as
    // WAITING_ADMIN.
    L10n::setLanguage(language);
    const Ticket t = Ticket::fromJson(
        ticket(R"({"status": "WAITING_ADMIN", "category": "FEATURE_REQUEST", "priority": "URGENT"})"));
    QCOMPARE(t.getStatusLabel(), status);
    QCOMPARE(t.getCategoryLabel(), category);
    QCOMPARE(t.getPriorityLabel(), priority);
}

// The include below brings in the meta-object code that Q_OBJECT needs for a class declared in a
// .cpp file.
QTEST_GUILESS_MAIN(TestTicket)
#include "tst_ticket.moc"

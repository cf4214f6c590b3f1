// Money, agenda wording and chat links of the area sign-off, as tables of cases.
#include "l10n/l10n.h"
#include "platform/ui/file_opener.h"
#include "platform/ui/share.h"
#include "services/areas/agenda_rules.h"
#include "services/areas/budget_rules.h"
#include "services/areas/ui/teams_link.h"
#include "support/fakes/fake_platform.h"

#include <QtTest>

#include <optional>

// Checks the pure rules behind budgets and agendas, from reading and writing amounts to links, by
// comparing each function's result with a table of expected values. The metatype declarations let
// optional values travel through those tables, where an empty optional means the input was refused
// or left blank. Most tests hold no state; the exception is chatOpensOrCopies, which replaces the
// shared FileOpener and Share instances with fakes and puts them back to null at the end.
// initTestCase sets the language first, because many expected texts are in English.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Stands in for the platform's Share so that a test can read what would have been shared or
// copied.
class RecordingShare : public Share
{
public:
    // Holds texts from both shareText and copyText in the order they arrive, so it does not tell
    // which of the two was called.
    QStringList copied;
    // co_return makes this a coroutine that finishes with an empty result; the PDF is not
    // recorded.
    QCoro::Task<QString> sharePdf(QByteArray, QString) override { co_return QString(); }
    void shareText(const QString &text, const QString &) override { copied << text; }
    void copyText(const QString &text) override { copied << text; }
};
} // namespace

class TestBudgetRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. The money texts keep "." between thousands and "," before the
    // cents even with English set, so that format does not follow the language.
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    // Amounts are whole cents. 123456 splits into 1234 and 56, and the first part is grouped by
    // three: 1.234,56.
    void money_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "BRL 0,00";
        // The cents are padded to two digits and the whole part is written as 0, so 5 does not
        // become "0,5".
        QTest::newRow("cents only") << qint64(5) << "BRL 0,05";
        QTest::newRow("thousands") << qint64(123456) << "BRL 1.234,56";
        QTest::newRow("millions") << qint64(100000000) << "BRL 1.000.000,00";
        // This row and the next lie on both sides of the point where the first separator appears.
        QTest::newRow("exactly a thousand") << qint64(100000) << "BRL 1.000,00";
        QTest::newRow("below a thousand") << qint64(99999) << "BRL 999,99";
        // The minus sign goes before the currency code, not between the code and the digits.
        QTest::newRow("negative") << qint64(-1999) << "-BRL 19,99";
        // The magnitude of this value is one more than the largest qint64, so simply negating it
        // would overflow. The text must still show every digit.
        QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min() << "-BRL 92.233.720.368.547.758,08";
    }
    void money()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(BudgetRules::moneyText(cents, QStringLiteral("BRL")), text);
    }

    // Amounts are read the way the app writes them ("." between thousands, "," before
    // the cents) or the English way ("," between thousands, "." before the cents).
    // What reads neither way, or both ways with different values, is refused.
    void moneyFromText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<qint64>>("cents");
        QTest::addColumn<QString>("error");
        const std::optional<qint64> none;
        // Every unreadable form gets this one message, while a readable amount above the limit
        // gets the other. The error column therefore also shows how far the reading came.
        const QString badForm = QStringLiteral("Write the amount as 1.234,56.");
        const QString tooBig = QStringLiteral("The amount may be at most BRL 1.000.000.000,00.");
        QTest::newRow("as the app writes it, with R$") << "R$ 1.234,56" << std::optional<qint64>(123456) << "";
        QTest::newRow("with the code the field shows") << "BRL 1.234,56" << std::optional<qint64>(123456) << "";
        // A single point followed by three digits separates thousands, so this is 1500 and gives
        // 150000 cents. Further down, "12.5" has one digit after the point and is read as a
        // decimal.
        QTest::newRow("thousands point, no cents") << "1.500" << std::optional<qint64>(150000) << "";
        QTest::newRow("plain digits") << "1500" << std::optional<qint64>(150000) << "";
        QTest::newRow("one decimal") << "12,5" << std::optional<qint64>(1250) << "";
        QTest::newRow("millions") << "1.234.567" << std::optional<qint64>(123456700) << "";
        QTest::newRow("zero") << "0" << std::optional<qint64>(0) << "";
        QTest::newRow("exactly the bound") << "1.000.000.000,00" << std::optional<qint64>(100000000000) << "";
        QTest::newRow("point as decimal mark") << "12.5" << std::optional<qint64>(1250) << "";
        QTest::newRow("point before two decimals") << "12.50" << std::optional<qint64>(1250) << "";
        QTest::newRow("english grouping") << "1,234.56" << std::optional<qint64>(123456) << "";
        QTest::newRow("english grouping with the code") << "BRL 1,234,567.5" << std::optional<qint64>(123456750) << "";
        QTest::newRow("english, one decimal") << "1,234.5" << std::optional<qint64>(123450) << "";
        // Refused, although "1.500" with a point is accepted: the comma is the app's decimal mark,
        // and three digits after it are no cents.
        QTest::newRow("comma groups without a point") << "1,234" << none << badForm;
        QTest::newRow("comma groups, many") << "1,234,567" << none << badForm;
        QTest::newRow("english, three decimals") << "0.125" << none << badForm;
        // Groups must have exactly three digits after the first comma; 23 has two.
        QTest::newRow("english, short group") << "1,23.45" << none << badForm;
        QTest::newRow("both marks, points twice") << "1.234.56" << none << badForm;
        // The form is valid English, so the error is about size: the value is one cent above the
        // bound accepted earlier.
        QTest::newRow("english past the bound") << "1,000,000,000.01" << none << tooBig;
        QTest::newRow("words between") << "R$ 12 e 50" << none << badForm;
        QTest::newRow("three decimals") << "0,125" << none << badForm;
        QTest::newRow("point before cents") << "1.23" << std::optional<qint64>(123) << "";
        QTest::newRow("negative") << "-5" << none << badForm;
        QTest::newRow("letters") << "abc" << none << badForm;
        // An empty field is neither a value nor an error, so a caller that needs an amount has to
        // check for the missing value and not rely on the error text.
        QTest::newRow("empty says nothing") << "" << none << "";
        QTest::newRow("one cent past the bound") << "1.000.000.000,01" << none << tooBig;
        // Too many digits for a 64-bit number still count as too big and not as badly written.
        QTest::newRow("beyond 64 bits") << "999999999999999999999" << none << tooBig;
    }
    void moneyFromText()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<qint64>, cents);
        QFETCH(QString, error);
        // readValue gives the amount together with the reason for a refusal; inCents, checked
        // below, gives the amount alone and must agree with it in every row.
        const BudgetRules::ValueReading read = BudgetRules::readValue(typed);
        QCOMPARE(read.cents, cents);
        QCOMPARE(read.error, error);
        QCOMPARE(BudgetRules::inCents(typed), cents);
    }

    // A quantity is a whole number from 1 to 100000. Anything else gives an empty optional, with
    // no message to tell the reasons apart.
    void quantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<int>>("quantity");
        const std::optional<int> none;
        QTest::newRow("padded") << " 3 " << std::optional<int>(3);
        // A point followed by three digits groups thousands here too, so this is one thousand and
        // not one.
        QTest::newRow("thousands point") << "1.000" << std::optional<int>(1000);
        QTest::newRow("the bound") << "100.000" << std::optional<int>(100000);
        QTest::newRow("past the bound") << "100.001" << none;
        QTest::newRow("with a word") << "2 units" << none;
        QTest::newRow("fraction") << "2,5" << none;
        QTest::newRow("zero") << "0" << none;
        QTest::newRow("negative") << "-2" << none;
        QTest::newRow("empty") << "" << none;
        // The value does not fit an int. It must be refused and not wrap round to a number that
        // looks valid.
        QTest::newRow("beyond 32 bits") << "99999999999" << none;
    }
    void quantity()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<int>, quantity);
        QCOMPARE(BudgetRules::quantity(typed), quantity);
    }

    void priceFieldAndItemAmount()
    {
        // The price field starts with the price as the app writes it, so saving it
        // unchanged reads back the same cents.
        QCOMPARE(BudgetRules::editablePrice(123456), QStringLiteral("1.234,56"));
        QCOMPARE(BudgetRules::editablePrice(5), QStringLiteral("0,05"));
        // Writes the largest allowed price and reads it back, which would fail if the two
        // directions disagreed on grouping or on the limit.
        QCOMPARE(BudgetRules::inCents(BudgetRules::editablePrice(100000000000)), std::optional<qint64>(100000000000));
        // 3 × 1050 cents is 3150. The next line shows that a negative quantity is multiplied as it
        // stands and not refused.
        QCOMPARE(BudgetRules::itemValue(3, 1050), std::optional<qint64>(3150));
        QCOMPARE(BudgetRules::itemValue(-3, 1050), std::optional<qint64>(-3150));
        // Half the largest value times three is about one and a half times the limit, so the
        // result is empty instead of wrapped.
        QCOMPARE(BudgetRules::itemValue(std::numeric_limits<qint64>::max() / 2, 3), std::nullopt);
        // The product would be 2^63, one more than the largest qint64. This is the one overflow
        // with a factor of -1, and checks based on division easily miss it.
        QCOMPARE(BudgetRules::itemValue(std::numeric_limits<qint64>::min(), -1), std::nullopt);
    }

    // For REQUESTED the priced flag decides both label and colour: without a price it waits for a
    // quote, with one it is a team estimate.
    void itemStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("priced");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("colour");
        QTest::newRow("waiting") << "REQUESTED" << false << "Waiting for a quote" << 0xFF9CA3AFu;
        QTest::newRow("estimate") << "REQUESTED" << true << "Team estimate" << 0xFFF59E0Bu;
        QTest::newRow("quoted") << "QUOTED" << true << "Quoted" << 0xFF3B82F6u;
        QTest::newRow("approved") << "APPROVED" << true << "In the proposal" << 0xFF10B981u;
        QTest::newRow("rejected") << "REJECTED" << false << "Left out" << 0xFFEF4444u;
        // A status the app does not know is shown as it came, in the same grey as a waiting item.
        QTest::newRow("unknown") << "ON_HOLD" << true << "ON_HOLD" << 0xFF9CA3AFu;
    }
    void itemStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, priced);
        QFETCH(QString, label);
        QFETCH(uint, colour);
        QCOMPARE(BudgetRules::statusLabel(status, priced), label);
        QCOMPARE(BudgetRules::statusColour(status, priced), colour);
    }

    void blockers_data()
    {
        QTest::addColumn<QJsonObject>("blocker");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list") << QJsonObject{{"codigo", "SEM_ITENS"}} << "The budget list is empty.";
        // A known code uses the app's own wording and ignores the message sent with it. The number
        // 2 comes from the second argument in blockers, not from the blocker.
        QTest::newRow("no quote counts")
            << QJsonObject{{"codigo", "SEM_COTACAO"}, {"mensagem", "ignored"}} << "2 item(s) still have no quote.";
        QTest::newRow("no account") << QJsonObject{{"codigo", "SEM_TAVEX"}}
                                    << "No Tavex account set — there is nobody to send the proposal to.";
        // For an unknown code the message that came with it is the text shown; without one, the
        // next row expects an empty text.
        QTest::newRow("unknown code") << QJsonObject{{"codigo", "X"}, {"mensagem", "Ask finance"}} << "Ask finance";
        QTest::newRow("unknown without text") << QJsonObject{{"codigo", "X"}} << "";
    }
    void blockers()
    {
        QFETCH(QJsonObject, blocker);
        QFETCH(QString, text);
        QCOMPARE(BudgetRules::blockerText(blocker, 2), text);
    }

    // Hours and the rest come from dividing by 60: 90 is 1 and 30, shown as "1h 30". A rest of 0
    // is left out, a single digit is not padded, and under an hour only minutes appear.
    void durations_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0 min";
        QTest::newRow("minutes") << 45 << "45 min";
        QTest::newRow("whole hour") << 60 << "1h";
        QTest::newRow("hour and a half") << 90 << "1h 30";
        QTest::newRow("rest not padded") << 65 << "1h 5";
        QTest::newRow("long day") << 600 << "10h";
    }
    void durations()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(AgendaRules::durationText(minutes), text);
    }

    void groupingKeepsTheServiceOrder()
    {
        // Blocks of the 21st stand before and after one of the 20th, so both joining blocks that
        // are not neighbours and keeping the order of first appearance are tested.
        const QJsonArray blocks{QJsonObject{{"id", 1}, {"date", "2025-05-21"}},
                                QJsonObject{{"id", 2}, {"date", "2025-05-20"}},
                                QJsonObject{{"id", 3}, {"date", "2025-05-21"}},
                                QJsonObject{{"id", 4}, {"date", 7}}};
        const auto days = AgendaRules::groupByDay(blocks);
        // Four blocks give three days, because ids 1 and 3 share a date.
        QCOMPARE(days.size(), 3);
        QCOMPARE(days[0].data, QStringLiteral("2025-05-21"));
        QCOMPARE(days[0].agendaBlocks.size(), 2);
        QCOMPARE(days[0].agendaBlocks[1].toObject().value("id").toInt(), 3);
        QCOMPARE(days[1].data, QStringLiteral("2025-05-20"));
        // A date that is not text still gets a group of its own, so the block is not lost.
        QCOMPARE(days[2].data, QStringLiteral("7"));
        QCOMPARE(AgendaRules::dayLabel(QStringLiteral("2025-05-21")), QStringLiteral("Wednesday, May 21"));
        // Text that is no date is returned unchanged instead of as an empty label.
        QCOMPARE(AgendaRules::dayLabel(QStringLiteral("soon")), QStringLiteral("soon"));
    }

    // Hour and minute are read separately and each has its own fallback, 9 and 0. So "xx:30" keeps
    // its minutes and gives 09:30, and "10:yy" keeps its hour.
    void pickerTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::newRow("plain") << "14:05" << QTime(14, 5);
        QTest::newRow("no colon") << "7" << QTime(7, 0);
        QTest::newRow("hour not a number") << "xx:30" << QTime(9, 30);
        QTest::newRow("minute not a number") << "10:yy" << QTime(10, 0);
        QTest::newRow("empty") << "" << QTime(9, 0);
    }
    void pickerTimes()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QCOMPARE(AgendaRules::timeOf(text), time);
    }

    void pickedValuesAndDefaults()
    {
        QCOMPARE(AgendaRules::timeText(QTime(14, 5)), QStringLiteral("14:05"));
        QCOMPARE(AgendaRules::timeText(QTime(9, 0)), QStringLiteral("09:00"));
        QCOMPARE(AgendaRules::toIso(QDate(2026, 3, 1)), QStringLiteral("2026-03-01"));
        // The current day is passed in, so the result does not depend on the clock.
        const QDate today(2026, 12, 14);
        QCOMPARE(AgendaRules::defaultDay({}, today), QStringLiteral("2026-12-14"));
        // With a block present its date wins, even though it lies before the given day.
        QCOMPARE(AgendaRules::defaultDay({QJsonObject{{"date", "2025-05-20"}}}, today), QStringLiteral("2025-05-20"));
        QCOMPARE(AgendaRules::roomOf(QStringLiteral("CONFERENCE_ROOM")), std::optional<QString>("CONFERENCE_ROOM"));
        // A room code outside the known ones gives no room, and so does a JSON null on the next
        // line, so callers need only one check.
        QCOMPARE(AgendaRules::roomOf(QStringLiteral("ROOFTOP")), std::nullopt);
        QCOMPARE(AgendaRules::roomOf(QJsonValue()), std::nullopt);
        QCOMPARE(AgendaRules::problemText(QStringLiteral("SEM_TITULO")), QStringLiteral("Every block needs a name."));
        // An unknown code is shown as it is, so a problem never appears without text.
        QCOMPARE(AgendaRules::problemText(QStringLiteral("ODD_CODE")), QStringLiteral("ODD_CODE"));
    }

    void inviteLink_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QString>>("link");
        const std::optional<QString> none;
        // The base ends with a slash and the path begins with one; the link must contain just one
        // of them.
        QTest::newRow("path") << "/invite/abc" << std::optional<QString>("https://site.test/invite/abc");
        QTest::newRow("empty") << "" << none;
        QTest::newRow("bare slash") << "/" << none;
        // Browsers read an address that starts with two slashes as naming another host, so a first
        // slash alone does not make it a path on the site.
        QTest::newRow("other host") << "//evil.test/x" << none;
        QTest::newRow("absolute address") << "https://evil.test/x" << none;
        QTest::newRow("relative") << "invite/abc" << none;
        // The literal holds a single backslash. Browsers treat it like a slash in web addresses,
        // so this form is refused for the same reason as two slashes.
        QTest::newRow("backslash host") << "/\\evil.test" << none;
        QTest::newRow("blank inside") << "/invite/a b" << none;
    }
    void inviteLink()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, link);
        QCOMPARE(AgendaRules::invitationLink(QStringLiteral("https://site.test/"), path), link);
    }

    void chatLinks_data()
    {
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QString>("link");
        const QString base = QStringLiteral("https://chat.test/l/chat/0/0?users=");
        // The "@" becomes %40 and the comma between addresses %2C, so the whole list is one query
        // value.
        QTest::newRow("two") << QStringList{"a@x.io", "b@x.io"} << base + "a%40x.io%2Cb%40x.io";
        QTest::newRow("trimmed") << QStringList{" a@x.io"} << base + "a%40x.io";
        QTest::newRow("case kept, repeat dropped")
            << QStringList{"A@x.io", "a@x.io", "A@x.io"} << base + "A%40x.io%2Ca%40x.io";
        QTest::newRow("without at dropped") << QStringList{"nobody", "", "c@x.io"} << base + "c%40x.io";
        // chat still returns a link with an empty list. It is abrirChat, tested below, that
        // declines to open one.
        QTest::newRow("nothing left") << QStringList{"nobody"} << base;
    }
    void chatLinks()
    {
        QFETCH(QStringList, emails);
        QFETCH(QString, link);
        QCOMPARE(TeamsLink::chat(emails, QStringLiteral("https://chat.test")), link);
    }

    void chatOpensOrCopies()
    {
        auto opener = std::make_shared<fakes::FakeFileOpener>();
        auto share = std::make_shared<RecordingShare>();
        // Both instances are global, so they must be in place before the first call to TeamsLink.
        FileOpener::setInstance(opener);
        Share::setInstance(share);
        // With no usable address the result is false and the opener is not reached, which the next
        // line confirms.
        QVERIFY(!TeamsLink::abrirChat({QStringLiteral("nobody")}));
        QVERIFY(opener->openedUrls.isEmpty());
        QVERIFY(TeamsLink::abrirChat({QStringLiteral("a@x.io")}));
        QCOMPARE(opener->openedUrls.size(), 1);
        // Only the end of the link is checked, because this call takes its host from a default and
        // not from the test.
        QVERIFY(opener->openedUrls.first().endsWith(QStringLiteral("/l/chat/0/0?users=a%40x.io")));
        // From here on the fake opener reports failure, and abrirChat must pass that on as false
        // even for a good address.
        opener->answer = {false, QStringLiteral("no handler")};
        QVERIFY(!TeamsLink::abrirChat({QStringLiteral("a@x.io")}));
        TeamsLink::copiarEmails({QStringLiteral(" a@x.io"), QStringLiteral("nobody")});
        // Copying joins the addresses with "; " exactly as given, with the blank kept and the
        // entry without "@" included, unlike the chat link. The single entry also shows that the
        // failed opening copied nothing by itself.
        QCOMPARE(share->copied, QStringList{QStringLiteral(" a@x.io; nobody")});
        // Takes the fakes out of the global instances again, so they do not outlive this test.
        FileOpener::setInstance(nullptr);
        Share::setInstance(nullptr);
    }
};

QTEST_MAIN(TestBudgetRules)
#include "tst_budget_rules.moc"

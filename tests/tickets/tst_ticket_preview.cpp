// The one-line conversation preview, the attachment kinds and the reference chip.
#include "l10n/l10n.h"
#include "services/tickets/ticket_preview.h"
#include "tickets/media_fakes.h"
#include "widgets/common/toast_notification.h"
#include "widgets/tickets/ticket_reference_chip.h"
#include "utils/error_message.h"

#include <QJsonArray>
#include <QtTest>

namespace {
// Checks the preview line, the attachment labels and the shortened reference with data tables,
// then drives the chip widget inside a real window. Messages and attachments are built as JSON and
// decoded with fromJson, so the functions under test get records made by the program's own
// decoder. The interface language, the Share instance and the toast scheduler are shared by the
// whole process; tests replace them and cleanup() sets them again after each one. The share below
// fails by throwing, which lets a test compare the toast with the raw exception text.
class FailingShare : public fakes::FakeShare
{
public:
    void copyText(const QString &) override { throw std::runtime_error("xcb_clipboard_owner failed"); }
};
} // namespace

namespace {
// The id and the URL both derive from the name, so two files of one message need different names
// to stay distinct.
QJsonObject attachmentJson(const QString &name, const QString &mime)
{
    return {{"id", "a-" + name}, {"fileName", name}, {"fileUrl", "https://files.test/" + name},
            {"fileSize", 100}, {"mimeType", mime}, {"uploadedById", "u1"},
            {"createdAt", "2026-05-01T10:00:00.000Z"}};
}

// Each pair is a file name and its MIME type; an empty list gives a message with text alone.
TicketMessage message(const QString &content, const QList<QPair<QString, QString>> &files)
{
    QJsonArray list;
    for (const auto &f : files)
        list.append(attachmentJson(f.first, f.second));
    return TicketMessage::fromJson(
        {{"id", "m1"}, {"ticketId", "t1"}, {"content", content}, {"isInternal", false},
         {"author", QJsonObject{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@x.test"}, {"role", "USER"}}},
         {"attachments", list}, {"createdAt", "2026-05-01T10:00:00.000Z"}, {"updatedAt", "2026-05-01T10:00:00.000Z"}});
}
} // namespace

using Files = QList<QPair<QString, QString>>;
// The alias is needed here: the comma inside QPair<QString, QString> would split the macro's
// argument in two. The declaration lets Files serve as a test data column.
Q_DECLARE_METATYPE(Files)

class TestTicketPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // a test that returns early leaves no Portuguese or fake share behind.
    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        Share::setInstance(nullptr);
        ToastNotification::setScheduler({});
    }

    void messageRecordDecodes()
    {
        // The fixture itself must be a valid message, or every row below tests nothing.
        const TicketMessage m = message(QStringLiteral("x"), {{"a.png", "image/png"}});
        QCOMPARE(m.attachments().size(), 1);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("hasMessage");
        QTest::addColumn<QString>("content");
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text on one line") << "d" << true << "  hello\n\nworld  " << Files{} << "hello world";
        QTest::newRow("tabs and runs") << "d" << true << "a\t\t b \r\n c" << Files{} << "a b c";
        // Text wins over the files: two pictures add the clip sign but no "+1".
        QTest::newRow("text with files: clip, files not counted")
            << "d" << true << "see this" << Files{{"a.png", "image/png"}, {"b.png", "image/png"}}
            << QStringLiteral("\U0001F4CE see this");
        QTest::newRow("voice note") << "d" << true << "" << Files{{"audio_1712345678901.m4a", "audio/mp4"}}
                                    << "Voice message";
        QTest::newRow("song") << "d" << true << "" << Files{{"song.mp3", "audio/mpeg"}} << "Audio";
        // Blank content counts as no text. The first file names the kind and the rest are counted,
        // 3 - 1 = 2; with no MIME type, the extension has to decide.
        QTest::newRow("three photos") << "d" << true << "  " << Files{{"a.jpg", ""}, {"b.jpg", ""}, {"c.jpg", ""}}
                                      << "Photo +2";
        // The kinds differ, and the label comes from the first file alone; the PDF just adds to
        // the count.
        QTest::newRow("two files count one more") << "d" << true << "" << Files{{"a.mov", ""}, {"b.pdf", ""}}
                                                  << "Video +1";
        QTest::newRow("one photo") << "d" << true << "" << Files{{"a.webp", "application/octet-stream"}} << "Photo";
        QTest::newRow("PDF by name in capitals") << "d" << true << ""
                                                 << Files{{"REPORT.PDF", "application/octet-stream"}} << "PDF";
        // The reverse of the row above: for a PDF the name decides, and the MIME type alone is not
        // enough.
        QTest::newRow("PDF type without the name is a file")
            << "d" << true << "" << Files{{"report", "application/pdf"}} << "File";
        QTest::newRow("no message") << "  first\nline " << false << "" << Files{} << "first line";
        // A message with neither text nor files falls back to the description, as if there were
        // none.
        QTest::newRow("empty message") << "desc" << true << " \n " << Files{} << "desc";
        QTest::newRow("empty description") << "" << false << "" << Files{} << "";
    }

    void preview()
    {
        QFETCH(QString, description);
        QFETCH(bool, hasMessage);
        QFETCH(QString, content);
        QFETCH(Files, files);
        QFETCH(QString, expected);
        // Stays empty when hasMessage is false, so such a row's content and files go unused.
        std::optional<TicketMessage> last;
        if (hasMessage)
            last = message(content, files);
        QCOMPARE(previaDaConversa(description, last), expected);
    }

    void labelsAreTranslatedExceptPdf()
    {
        L10n::setLanguage(QStringLiteral("pt"));
        QCOMPARE(_rotuloDoAnexo(TicketAttachment::fromJson(attachmentJson("x.png", "image/png"))),
                 QStringLiteral("Foto"));
        QCOMPARE(_rotuloDoAnexo(TicketAttachment::fromJson(attachmentJson("audio_1.m4a", "audio/mp4"))),
                 QStringLiteral("Mensagem de voz"));
        QCOMPARE(_rotuloDoAnexo(TicketAttachment::fromJson(attachmentJson("x.pdf", ""))), QStringLiteral("PDF"));
    }

    void shortReference_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("9 whole") << "TK-123456" << "TK-123456";
        // Ten characters is the first length that is cut: four from the start, an ellipsis, four
        // from the end. The result has nine, the longest length still shown whole.
        QTest::newRow("10 shortened") << "TK-1234567" << QStringLiteral("TK-1\u20264567");
        QTest::newRow("long") << "ORV-2026-000123-XYZW" << QStringLiteral("ORV-\u2026XYZW");
        QTest::newRow("empty") << "" << "";
    }

    void shortReference()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(shortTicketReference(code), shown);
        TicketReferenceChip chip(code, true);
        QCOMPARE(chip.shownText(), shown);
        // The tooltip keeps the full code even when the label is shortened.
        QCOMPARE(chip.toolTip(), code);
    }

    void chipCopiesWholeCodeAndConfirms()
    {
        auto share = std::make_shared<fakes::FakeShare>();
        Share::setInstance(share);
        // Drops the callback it is handed, so nothing the toast schedules runs and the card is
        // still there to be counted.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        QWidget window;
        window.resize(400, 300);
        auto *chip = new TicketReferenceChip(QStringLiteral("ORV-2026-000123"), false, &window);
        window.show();
        // The key press below needs a window that is really on screen, so the focus set next can
        // take hold.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chip->setFocus();
        QTest::keyClick(chip, Qt::Key_Space);
        QCOMPARE(share->copied, QStringList{QStringLiteral("ORV-2026-000123")});
        const auto toasts = window.findChildren<ToastCard *>();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->message(), QStringLiteral("Ticket code copied"));
        QVERIFY(toasts.first()->type() == ToastType::success);
        QVERIFY(!chip->accessibleName().isEmpty());
    }

    // A clipboard that fails is said in the user's words, not the layer's text.
    void chipSaysACopyFailureInPlainWords()
    {
        Share::setInstance(std::make_shared<FailingShare>());
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        QWidget window;
        window.resize(400, 300);
        auto *chip = new TicketReferenceChip(QStringLiteral("ORV-2026-000123"), false, &window);
        window.show();
        // click() runs the handler before it returns, so the toast can be looked up at once
        // without waiting.
        chip->click();
        const auto toasts = window.findChildren<ToastCard *>();
        QCOMPARE(toasts.size(), 1);
        QVERIFY(!toasts.first()->message().contains(QLatin1String("xcb_clipboard_owner")));
        // The expected words come from the same error mapping, so this holds when the wording
        // changes; the check above separately rules out the raw text.
        QCOMPARE(toasts.first()->message(), mensagemDeErro(std::runtime_error("xcb_clipboard_owner failed")));
        Share::setInstance(nullptr);
    }
};

QTEST_MAIN(TestTicketPreview)
#include "tst_ticket_preview.moc"

// Labels show plain text however they were made; markup is an explicit opt-in.
#include "widgets/common/plain_text.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// QLabel's default Qt::AutoText format would take this text for rich text because of its tags, so
// a label left at the default fails the tests.
const QString kMarkup = QStringLiteral("Lena <b>Ford</b><img src=\"orvela-missing.png\">");

// Passed through the test table as int and cast back in the test, so the column needs no metatype
// for this enum.
enum class Made { parentThenShown, parentNoShow, laidOutIntoShownParent, styled, textChangedAfterShow };
} // namespace

// Reads back the text format that labels end up with. No test sets a format itself, so a
// Qt::PlainText result has to come from code outside the test.
class TestPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelsArePlain_data()
    {
        QTest::addColumn<int>("made");
        QTest::newRow("created in its parent, then shown") << int(Made::parentThenShown);
        QTest::newRow("created in its parent, never shown") << int(Made::parentNoShow);
        QTest::newRow("put into a shown parent's layout") << int(Made::laidOutIntoShownParent);
        QTest::newRow("given a style sheet") << int(Made::styled);
        QTest::newRow("text changed after it was shown") << int(Made::textChangedAfterShow);
    }

    void labelsArePlain()
    {
        QFETCH(int, made);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        QLabel *label = nullptr;
        switch (Made(made)) {
        case Made::parentThenShown:
            label = new QLabel(kMarkup, &host);
            host.show();
            break;
        case Made::parentNoShow:
            // The host stays hidden, so no show event can be what makes this label plain.
            label = new QLabel(kMarkup, &host);
            // Looked at again once the event loop runs.
            QCoreApplication::processEvents();
            break;
        case Made::laidOutIntoShownParent:
            host.show();
            // Made with its text but no parent; addWidget gives it one. The layout shows it
            // through a queued call, so the check below runs before that.
            label = new QLabel(kMarkup);
            layout->addWidget(label);
            // At once: the label is whole when it moves into its parent.
            break;
        case Made::styled:
            label = new QLabel(kMarkup, &host);
            label->setStyleSheet(QStringLiteral("color: red;"));
            break;
        case Made::textChangedAfterShow:
            // Starts without tags, so the format has to hold when markup arrives later through
            // setText.
            label = new QLabel(QStringLiteral("Lena"), &host);
            host.show();
            label->setText(kMarkup);
            break;
        }
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // A label that builds its own markup keeps it, through polish and show.
    void optInKeepsMarkup()
    {
        QWidget host;
        auto *label = new QLabel(&host);
        // Only the outer bold tag is live: escaping turns the inner <b>Ford</b> into
        // &lt;b&gt;Ford&lt;/b&gt;, which displays as typed.
        PlainText::allowMarkup(label, QStringLiteral("<b>%1</b>").arg(kMarkup.toHtmlEscaped()));
        // Styling and showing come after the opt-in, since either could reset the format to plain.
        label->setStyleSheet(QStringLiteral("color: red;"));
        host.show();
        QCoreApplication::processEvents();
        QCOMPARE(label->textFormat(), Qt::RichText);
        QVERIFY(PlainText::allowsMarkup(label));
    }

    // Tooltips are labels too: a name in a tooltip is shown as typed.
    void tooltipsArePlain()
    {
        QWidget host;
        host.resize(200, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QToolTip::showText(host.mapToGlobal(QPoint(10, 10)), kMarkup, &host);
        QLabel *tip = nullptr;
        // QTipLabel is private to Qt, so the tip is found by class name among all widgets; hidden
        // ones are skipped.
        for (QWidget *w : QApplication::allWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = qobject_cast<QLabel *>(w);
        QVERIFY(tip);
        QCOMPARE(tip->textFormat(), Qt::PlainText);
        // The text must also be unchanged: escaping it would show entities to the reader in a
        // plain label.
        QCOMPARE(tip->text(), kMarkup);
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"

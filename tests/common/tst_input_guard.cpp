// The wheel over a closed drop-down or spin box scrolls the page unless the field has
// focus; Tab leaves multi-line fields instead of typing a tab.
#include "support/test_support.h"
#include "widgets/common/input_guard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

// Drives live Qt fields with wheel and Tab events and checks where the effect lands: in the
// field's value, the page's scroll position or the keyboard focus. The guard is installed once
// before the first test, and the fields themselves are plain Qt widgets with no set-up for it.
// Each wheel case builds a page, records value and scroll position, turns the wheel and compares
// both. The Tab cases type first, then walk out of the field and back before reading its text.
class TestInputGuard : public QObject
{
    Q_OBJECT

    // A turn of the real wheel (through the window, as the user's mouse reaches it), or
    // a wheel event handed straight to the field (as a widget passing one on does).
    static void wheelDown(QWidget *w, bool real)
    {
        if (real) {
            testsupport::turnWheel(w, -1);
            return;
        }
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        // An angle delta of -120 is one notch towards the user: it lowers a spin box, moves a
        // drop-down to its next entry and raises a scroll bar's value.
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // Delivery is synchronous, so the event can live on the stack and callers can compare as
        // soon as this returns.
        QApplication::sendEvent(w, &e);
    }

private slots:
    void initTestCase()
    {
        InputGuard::install();
    }

    void wheelScrollsThePageOverAnUnfocusedField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("real");
        QTest::newRow("drop-down") << "combo" << false << true;
        QTest::newRow("drop-down with focus") << "combo" << true << true;
        QTest::newRow("spin box") << "spin" << false << true;
        QTest::newRow("spin box with focus") << "spin" << true << true;
        QTest::newRow("time field") << "time" << false << true;
        QTest::newRow("time field with focus") << "time" << true << true;
        QTest::newRow("drop-down, event passed on") << "combo" << false << false;
        QTest::newRow("drop-down with focus, event passed on") << "combo" << true << false;
    }

    void wheelScrollsThePageOverAnUnfocusedField()
    {
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        QFETCH(bool, real);
        QScrollArea area;
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        auto *elsewhere = new QLineEdit;
        col->addWidget(elsewhere);
        col->addSpacing(600);
        QWidget *field = nullptr;
        // Reads any of the three kinds as text, so one before/after comparison serves them all.
        std::function<QString()> value;
        if (kind == u"combo") {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("BFSI"), QStringLiteral("Retail"), QStringLiteral("Others")});
            // Starts in the middle: on the last entry a notch down would change nothing, and the
            // focused case could not tell.
            combo->setCurrentIndex(1);
            field = combo;
            value = [combo] { return combo->currentText(); };
        } else if (kind == u"spin") {
            auto *spin = new QSpinBox;
            spin->setValue(5);
            field = spin;
            value = [spin] { return QString::number(spin->value()); };
        } else {
            auto *time = new QTimeEdit(QTime(9, 0));
            field = time;
            value = [time] { return time->time().toString(); };
        }
        col->addWidget(field);
        col->addSpacing(1200);
        // The layout must be filled first: the area does not resize its widget by default, so the
        // content gets its size from the layout's hint here. The area also takes ownership.
        area.setWidget(content);
        area.resize(300, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Set once shown, when the scroll range is known. With 600 px above the field and 1200
        // below, 400 brings it into view and leaves room to scroll on.
        area.verticalScrollBar()->setValue(400);
        QWidget *focus = focused ? field : elsewhere;
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
        const QString before = value();
        const int scroll = area.verticalScrollBar()->value();
        wheelDown(field, real);
        // The wheel alone never takes the keyboard from where it was.
        QVERIFY(focus->hasFocus());
        // Both sides are checked, so a notch that changes the value and scrolls the page too fails
        // either way.
        if (focused) {
            QVERIFY(value() != before);
            QCOMPARE(area.verticalScrollBar()->value(), scroll);
        } else {
            QCOMPARE(value(), before);
            QVERIFY(area.verticalScrollBar()->value() > scroll);
        }
    }

    void tabLeavesMultiLineFields_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain text field") << false;
        QTest::newRow("text field") << true;
    }

    void tabLeavesMultiLineFields()
    {
        QFETCH(bool, rich);
        QWidget host;
        auto *col = new QVBoxLayout(&host);
        auto *before = new QLineEdit;
        // The two editor classes share no direct pointer conversion, so one branch is cast to give
        // the conditional a common type.
        QWidget *notes = rich ? static_cast<QWidget *>(new QTextEdit) : new QPlainTextEdit;
        auto *after = new QLineEdit;
        col->addWidget(before);
        col->addWidget(notes);
        col->addWidget(after);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        notes->setFocus();
        QTRY_VERIFY(notes->hasFocus());
        QTest::keyClicks(notes, QStringLiteral("Internal"));
        QTest::keyClick(notes, Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(notes->hasFocus());
        // A Tab typed into the field would leave "Internal" with a tab character after it.
        const QString text = rich ? static_cast<QTextEdit *>(notes)->toPlainText()
                                  : static_cast<QPlainTextEdit *>(notes)->toPlainText();
        QCOMPARE(text, QStringLiteral("Internal"));
    }
};

QTEST_MAIN(TestInputGuard)
#include "tst_input_guard.moc"

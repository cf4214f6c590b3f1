// A collection that the keyboard meets as one Tab stop: the arrows walk rows of unequal
// length, closed items are passed over, the stop follows the focus and moves on when
// its item closes, and Tab leaves the collection.
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"

#include <QApplication>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Before, three rows of buttons named "r<row>c<column>" (3, 2 and 4 long), after.
struct Rows
{
    // Held by value and declared first: every other widget has it as direct or indirect parent, so
    // destroying a Rows frees them all. The pointers below only refer to them and must not be
    // deleted.
    QWidget window;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
    QWidget *box = nullptr;
    RovingFocus *keys = nullptr;

    // The order of creation matters, because Qt's default Tab order follows it: the field before,
    // the nine buttons, the field after. Creating the last field ahead of the box would put it in
    // front of the buttons.
    Rows()
    {
        auto *column = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        column->addWidget(before);
        box = new QWidget(&window);
        auto *rows = new QVBoxLayout(box);
        QList<QList<QWidget *>> items;
        // The middle row is the shortest, so a move down from r0c2 or up from r2c3 finds no such
        // column and has to settle on r1c1.
        const int lengths[] = {3, 2, 4};
        for (int r = 0; r < 3; ++r) {
            auto *line = new QHBoxLayout;
            QList<QWidget *> row;
            for (int c = 0; c < lengths[r]; ++c) {
                auto *b = new QPushButton(QStringLiteral("r%1c%2").arg(r).arg(c), box);
                b->setObjectName(b->text());
                line->addWidget(b);
                row << b;
            }
            rows->addLayout(line);
            items << row;
        }
        column->addWidget(box);
        after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        column->addWidget(after);
        keys = new RovingFocus(box);
        keys->setRows(items);
    }
    // Gives null for a name that no button carries, so callers must pass a full "r<row>c<column>"
    // name.
    QWidget *item(const QString &name) const { return box->findChild<QWidget *>(name); }
    int tabStops() const
    {
        int n = 0;
        // Counts the buttons Tab could land on. isVisible() is false until the window is shown, so
        // the count means something only after show(); a button that takes focus by click alone
        // has no TabFocus bit and is not counted.
        for (QWidget *w : box->findChildren<QPushButton *>())
            n += w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
        return n;
    }
};

// An empty string stands for no focus at all, so a comparison fails with readable names instead of
// dereferencing null.
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data feeds its rows
// to the slot of the same name. Each run builds its own widgets on the stack, so no focus or stop
// carries over from one row to the next.
class TestRovingFocus : public QObject
{
    Q_OBJECT

private slots:
    void arrowsWalkTheRows_data();
    void arrowsWalkTheRows();
    void oneTabStopThatFollowsTheFocus();
    void linesAndGridsWithoutRows_data();
    void linesAndGridsWithoutRows();
    void aLineLeavesPagingToItsScrollArea();
    void aRadioGroupChoosesAsTheArrowsMove_data();
    void aRadioGroupChoosesAsTheArrowsMove();
};

void TestRovingFocus::arrowsWalkTheRows_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QString>("closed"); // an item disabled first, when given
    QTest::addColumn<QString>("expected");

    QTest::newRow("right along the row") << "r0c0" << int(Qt::Key_Right) << false << "" << "r0c1";
    QTest::newRow("right off a row's end to the next") << "r0c2" << int(Qt::Key_Right) << false << "" << "r1c0";
    QTest::newRow("left at the first item stays") << "r0c0" << int(Qt::Key_Left) << false << "" << "r0c0";
    // Column 2 does not exist in a row of two, so the move ends on that row's last item, column 1.
    QTest::newRow("down into a shorter row") << "r0c2" << int(Qt::Key_Down) << false << "" << "r1c1";
    QTest::newRow("down into a longer row") << "r1c1" << int(Qt::Key_Down) << false << "" << "r2c1";
    QTest::newRow("up") << "r2c3" << int(Qt::Key_Up) << false << "" << "r1c1";
    QTest::newRow("down at the last row stays") << "r2c0" << int(Qt::Key_Down) << false << "" << "r2c0";
    QTest::newRow("home") << "r2c2" << int(Qt::Key_Home) << false << "" << "r2c0";
    QTest::newRow("end") << "r2c0" << int(Qt::Key_End) << false << "" << "r2c3";
    // In rows, Page Down goes to the last item of the last row; a single line leaves that key to
    // its scroll area, as a later test checks.
    QTest::newRow("page down to the last") << "r0c0" << int(Qt::Key_PageDown) << false << "" << "r2c3";
    QTest::newRow("right skips a disabled item") << "r0c0" << int(Qt::Key_Right) << false << "r0c1" << "r0c2";
    // "r1" names a whole row, not an item: with both of its buttons disabled, Down has to go from
    // row 0 straight to row 2, still in column 0.
    QTest::newRow("down passes a row with nothing open") << "r0c0" << int(Qt::Key_Down) << false << "r1" << "r2c0";
    QTest::newRow("right-to-left: left goes on") << "r0c0" << int(Qt::Key_Left) << true << "" << "r0c1";
    QTest::newRow("right-to-left: right goes back") << "r0c1" << int(Qt::Key_Right) << true << "" << "r0c0";
}

void TestRovingFocus::arrowsWalkTheRows()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(bool, rtl);
    QFETCH(QString, closed);
    QFETCH(QString, expected);
    Rows rows;
    // Child widgets inherit the direction from the window, so setting it here reaches the box and
    // its buttons.
    if (rtl)
        rows.window.setLayoutDirection(Qt::RightToLeft);
    // The row's name has to be caught before the general case, where looking up "r1" would find no
    // button and give null.
    if (closed == QLatin1String("r1")) {
        rows.item(QStringLiteral("r1c0"))->setEnabled(false);
        rows.item(QStringLiteral("r1c1"))->setEnabled(false);
    } else if (!closed.isEmpty()) {
        rows.item(closed)->setEnabled(false);
    }
    rows.window.show();
    // QApplication::focusWidget() reports only focus in an active window, so the test activates it
    // and waits before it moves the focus.
    QApplication::setActiveWindow(&rows.window);
    QVERIFY(QTest::qWaitForWindowActive(&rows.window));
    rows.keys->focusItem(rows.item(start));
    // Confirms the starting point first, so that a failure further down can be put down to the key
    // and not to focusItem().
    QCOMPARE(focusName(), start);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(focusName(), expected);
    // Checked for keys that move nothing as well: the stop must be the focused item, and the only
    // button left in the Tab order.
    QCOMPARE(rows.keys->stop(), rows.item(expected));
    QCOMPARE(rows.tabStops(), 1);
}

void TestRovingFocus::oneTabStopThatFollowsTheFocus()
{
    KeyboardAccess::install();
    Rows rows;
    rows.window.show();
    QApplication::setActiveWindow(&rows.window);
    QVERIFY(QTest::qWaitForWindowActive(&rows.window));
    rows.before->setFocus(Qt::TabFocusReason);
    // Nine buttons, one stop: Tab goes from the field before to the first, then on.
    QCOMPARE(rows.tabStops(), 1);
    QTest::keyClick(rows.before, Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("r0c0"));
    QVERIFY(KeyboardAccess::focusRingShown(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("after"));
    // Back in, on the item the keys left.
    rows.keys->focusItem(rows.item(QStringLiteral("r2c2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("after"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("r2c2"));
    // A click keeps the button's own focus and moves the stop there.
    QTest::mouseClick(rows.item(QStringLiteral("r1c0")), Qt::LeftButton);
    QCOMPARE(rows.keys->stop(), rows.item(QStringLiteral("r1c0")));
    // The stop's item closes: the stop moves on, so the rows stay in the Tab order.
    rows.after->setFocus(Qt::TabFocusReason);
    // The focus was moved to the field after first, since hiding a focused widget makes Qt pass
    // the focus on by itself, which would blur what the stop does on its own.
    rows.item(QStringLiteral("r1c0"))->hide();
    // Which item takes over is left open; the test asks only that there is one, that it is not the
    // hidden one, and that it is the single Tab stop.
    QVERIFY(rows.keys->stop());
    QVERIFY(rows.keys->stop() != rows.item(QStringLiteral("r1c0")));
    QCOMPARE(rows.tabStops(), 1);
    // Nothing open: no stop, and Tab passes by.
    for (QPushButton *b : rows.box->findChildren<QPushButton *>())
        b->setEnabled(false);
    QVERIFY(!rows.keys->stop());
    QTest::keyClick(rows.after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("before"));
    // One opens again: it takes the stop.
    rows.item(QStringLiteral("r2c1"))->setEnabled(true);
    // r1c0 is still hidden and the rest are disabled, so r2c1 is the only candidate. No events are
    // processed in between: the stop must be right as soon as the item is enabled.
    QCOMPARE(rows.keys->stop(), rows.item(QStringLiteral("r2c1")));
}

void TestRovingFocus::linesAndGridsWithoutRows_data()
{
    // 0 means one line; 3 cuts the six items into rows 0 to 2 and 3 to 5. Down from 1 therefore
    // gives 2 in the line but 1 + 3 = 4 in the grid.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // Six items in one line, or two rows of three.
    QTest::newRow("line: down steps on") << 0 << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("line: up steps back") << 0 << 1 << int(Qt::Key_Up) << 0;
    QTest::newRow("line: end") << 0 << 1 << int(Qt::Key_End) << 5;
    QTest::newRow("line: home") << 0 << 4 << int(Qt::Key_Home) << 0;
    QTest::newRow("grid: down a row") << 3 << 1 << int(Qt::Key_Down) << 4;
    QTest::newRow("grid: end of the row") << 3 << 3 << int(Qt::Key_End) << 5;
    QTest::newRow("grid: up at the top stays") << 3 << 2 << int(Qt::Key_Up) << 2;
}

void TestRovingFocus::linesAndGridsWithoutRows()
{
    QFETCH(int, columns);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    QWidget window;
    // All six buttons sit side by side even in the grid cases, so a move down a row can only come
    // from the item's index and the column count, not from its place on screen.
    auto *layout = new QHBoxLayout(&window);
    QList<QWidget *> items;
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::number(i), &window);
        layout->addWidget(b);
        items << b;
    }
    auto *keys = new RovingFocus(&window, columns);
    keys->setItems(items);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    keys->focusItem(items[start]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), items[expected]);
}

// A long list in a scroll area: Page Down still pages the view, Down walks the items.
void TestRovingFocus::aLineLeavesPagingToItsScrollArea()
{
    QScrollArea area;
    area.resize(300, 200);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    QList<QWidget *> items;
    for (int i = 0; i < 30; ++i) {
        auto *b = new QPushButton(QString::number(i), list);
        // Thirty buttons of at least 40 pixels need 1200 or more against a view 200 high, which
        // guarantees the scroll bar has room to move.
        b->setMinimumHeight(40);
        column->addWidget(b);
        items << b;
    }
    // The scroll area takes ownership of the list, which was created without a parent.
    area.setWidget(list);
    area.setWidgetResizable(true);
    (new RovingFocus(list))->setItems(items);
    area.show();
    QApplication::setActiveWindow(&area);
    QVERIFY(QTest::qWaitForWindowActive(&area));
    items.first()->setFocus(Qt::TabFocusReason);
    QCOMPARE(area.verticalScrollBar()->value(), 0);
    QTest::keyClick(items.first(), Qt::Key_PageDown);
    QVERIFY(area.verticalScrollBar()->value() > 0);
    // The view has paged but the focus has not moved, so the Down that follows starts from the
    // first item and reaches the second.
    QCOMPARE(QApplication::focusWidget(), items.first());
    QTest::keyClick(items.first(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), items[1]);
}

void TestRovingFocus::aRadioGroupChoosesAsTheArrowsMove_data()
{
    QTest::addColumn<int>("choosing"); // 0 never, 1 as the arrow moves, 2 once the key is handled
    QTest::newRow("radio group") << 1;
    QTest::newRow("row drawn anew by its choice") << 2;
    QTest::newRow("plain line") << 0;
}

// Exclusive choices follow the arrows when the owner asks for it; otherwise the arrows
// only move and the choice stays until Space.
void TestRovingFocus::aRadioGroupChoosesAsTheArrowsMove()
{
    QFETCH(int, choosing);
    const bool chooses = choosing != 0;
    QWidget box;
    auto *row = new QHBoxLayout(&box);
    QList<QWidget *> items;
    // A button group is exclusive by default: checking one button unchecks the others, which the
    // checks on items 0 and 1 rely on.
    QButtonGroup group;
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::number(i), &box);
        b->setCheckable(true);
        group.addButton(b);
        row->addWidget(b);
        items << b;
    }
    static_cast<QPushButton *>(items[0])->setChecked(true);
    auto *keys = new RovingFocus(&box);
    keys->setItems(items);
    // At most one of the two modes is on; with 0 both are off and the arrows only move.
    keys->setChoosesOnMove(choosing == 1);
    keys->setChoosesAfterMove(choosing == 2);
    QSignalSpy moved(keys, &RovingFocus::moved);
    // Turns null when the helper is deleted, which shows that the deferred choice really ran.
    QPointer<RovingFocus> alive(keys);
    if (choosing == 2) {
        // The choice draws the row anew: here it deletes the helper whose key it was.
        for (QWidget *item : items)
            QObject::connect(static_cast<QPushButton *>(item), &QPushButton::clicked, keys,
                             [keys] { delete keys; });
    }
    box.show();
    QApplication::setActiveWindow(&box);
    QVERIFY(QTest::qWaitForWindowActive(&box));
    items[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(items[0], Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), items[1]);
    QCOMPARE(moved.size(), 1);
    // Straight after the key, only mode 1 has chosen. In mode 2 the focus has moved and the signal
    // has been sent, but the click waits for the event loop, which the next line runs.
    QCOMPARE(static_cast<QPushButton *>(items[1])->isChecked(), choosing == 1);
    QCoreApplication::processEvents();
    QCOMPARE(static_cast<QPushButton *>(items[1])->isChecked(), chooses);
    QCOMPARE(static_cast<QPushButton *>(items[0])->isChecked(), !chooses);
    if (choosing == 2) {
        // The helper is gone, so keys dangles and the steps below cannot run in this mode.
        QVERIFY(!alive);
        return;
    }
    // At the edge nothing moves and nothing more is chosen.
    QTest::keyClick(items[1], Qt::Key_Left);
    // The first Left goes from item 1 back to item 0, the second meets the edge: one move right
    // and one left make the two signals expected below.
    QTest::keyClick(items[0], Qt::Key_Left);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), items[0]);
    QCOMPARE(moved.size(), 2);
    // Holds in both remaining modes: in mode 1 the move back chose item 0 again, in mode 0 it was
    // never unchecked.
    QVERIFY(static_cast<QPushButton *>(items[0])->isChecked());
}

QTEST_MAIN(TestRovingFocus)
#include "tst_roving_focus.moc"

/*
 * Sends synthetic key events to the widget that holds the focus and reads the focus back
 * afterwards, so a test can walk a window as the keyboard does. The walks by Tab are built on
 * `press`: some look for one control, one collects the stops, one checks that the focus stays in a
 * scope. The list of stops can then be checked against the layout, and two grabs of a button
 * compared for what its focus draws. Nothing is stored here between calls; the shared state is the
 * application's focus, so a walk begins where the last one ended.
 */
#include "support/key_walk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace testsupport {

namespace {
// Falling back to the active window lets the first Tab give the focus to something in a window
// where nothing has it yet. The result is null when the application has neither.
QWidget *keyTarget()
{
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}
} // namespace

void press(int key, int modifiers, const QString &text)
{
    QWidget *target = keyTarget();
    if (!target)
        return;
    const auto mods = Qt::KeyboardModifiers(modifiers);
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &down);
    // Looked up again because the press can move the focus: after a Tab, the release goes to the
    // widget that has just received it.
    QWidget *after = keyTarget();
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(after ? after : target, &up);
    // Runs what the two events queued, so that a caller can read the new focus as soon as this
    // returns.
    QCoreApplication::processEvents();
}

void type(const QString &text)
{
    for (const QChar c : text) {
        // For Latin letters and digits Qt's key code equals the upper-case character: 'a' is sent
        // as 0x41, which is Qt::Key_A, while the text stays "a". A capital is sent without the
        // Shift modifier; only its text tells it apart.
        int key = c.toUpper().unicode();
        if (c == u' ')
            key = Qt::Key_Space;
        press(key, 0, QString(c));
    }
}

QString focusDescription()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("(nothing)");
    return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" ") + w->objectName()
           + QStringLiteral(" '") + w->accessibleName() + QStringLiteral("'");
}

bool focusWithin(const QWidget *layer)
{
    QWidget *f = QApplication::focusWidget();
    return layer && f && (f == layer || layer->isAncestorOf(f));
}

bool focusIsOn(const QString &objectName)
{
    QWidget *f = QApplication::focusWidget();
    return f && f->objectName() == objectName;
}

QWidget *tabTo(const QString &objectName, QWidget *within, const QString &accessibleName, bool back, int limit,
               QString *where)
{
    QStringList path;
    for (int i = 0; i < limit; ++i) {
        // Qt reports Shift+Tab as Key_Backtab with Shift held, so the backward walk sends that
        // pair.
        press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : 0);
        QWidget *w = QApplication::focusWidget();
        path << focusDescription();
        // Tested before the name, so a control of the right name outside `within` is not accepted.
        // Having no focus at all also counts as leaving.
        if (within && (!w || (w != within && !within->isAncestorOf(w)))) {
            if (where)
                *where = QStringLiteral("left the panel: ") + path.join(QStringLiteral(" > "));
            return nullptr;
        }
        if (w && w->objectName() == objectName && (accessibleName.isEmpty() || w->accessibleName() == accessibleName))
            return w;
    }
    if (where)
        *where = QStringLiteral("not reached: ") + path.mid(0, 30).join(QStringLiteral(" > "));
    return nullptr;
}

QWidget *reach(const QString &objectName, QWidget *within, const QString &accessibleName)
{
    QString where;
    QWidget *w = tabTo(objectName, within, accessibleName, false, 120, &where);
    // QVERIFY2 returns without a value when it fails, which a function returning a pointer cannot
    // do, so it sits in a lambda. The failure is recorded, but the caller still runs on and
    // receives nullptr.
    [&] { QVERIFY2(w, qPrintable(objectName + QStringLiteral(": ") + where)); }();
    return w;
}

void tabStaysIn(QWidget *scope, int presses)
{
    for (int i = 0; i < presses; ++i) {
        press(Qt::Key_Tab);
        QVERIFY2(focusWithin(scope), qPrintable(QStringLiteral("Tab %1 left it for ").arg(i + 1) + focusDescription()));
    }
}

namespace {

// The child of `ancestor` that holds `w`.
QWidget *branchOf(QWidget *ancestor, QWidget *w)
{
    // Stops at the widget directly under `ancestor`, or at null when the chain of parents never
    // meets it. With a null `ancestor` it stops at the top-level widget, so a result alone does
    // not prove that there is a common parent.
    while (w && w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}

QString nameOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

} // namespace

QList<QWidget *> tabRound(int limit)
{
    QList<QWidget *> seen;
    // The first Tab sets the starting stop, so the round begins after the current focus: with A
    // focused among A, B and C, the list is B, C, A. A repeat of a stop other than the first is
    // skipped without ending the walk, and `limit` bounds a loop that never returns to the first.
    press(Qt::Key_Tab);
    QWidget *start = QApplication::focusWidget();
    if (!start)
        return seen;
    seen << start;
    for (int i = 0; i < limit; ++i) {
        press(Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        if (!w || w == start)
            break;
        if (!seen.contains(w))
            seen << w;
    }
    return seen;
}

QStringList backwardSteps(const QList<QWidget *> &stops)
{
    QStringList out;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QWidget *from = stops.at(i - 1);
        QWidget *to = stops.at(i);
        QWidget *common = from->parentWidget();
        while (common && !common->isAncestorOf(to))
            common = common->parentWidget();
        // Both branches are children of `common`, so their geometries share one coordinate system.
        // When one stop contains the other, both branches are the same widget and the step is
        // skipped.
        QWidget *a = branchOf(common, from);
        QWidget *b = branchOf(common, to);
        if (!common || !a || !b || a == b)
            continue;
        const QRect ra = a->geometry();
        const QRect rb = b->geometry();
        const bool sameColumn = rb.left() < ra.right() && ra.left() < rb.right();
        const bool sameRow = rb.top() < ra.bottom() && ra.top() < rb.bottom();
        // From (0, 100) to (0, 0), both 50 by 20, the columns overlap and 19 <= 100, so the step
        // is reported. With the target at (60, 0) instead, neither columns nor rows overlap and
        // the step passes.
        if ((sameColumn && rb.bottom() <= ra.top()) || (sameRow && rb.right() <= ra.left()))
            out << nameOf(from) + QStringLiteral(" -> ") + nameOf(to);
    }
    return out;
}

QString drawnInsideTheRing(QAbstractButton *button, QWidget *away)
{
    QTest::mouseMove(button, button->rect().center());
    if (!QTest::qWaitFor([button] { return button->underMouse(); }))
        return QStringLiteral("the pointer never rested on the button");
    // Taken with both pointer and focus on the button, while the second grab has neither, so a
    // hover tint counts as a difference too.
    const QImage ringed = button->grab().toImage();
    QTest::mouseMove(away, QPoint(2, 2));
    if (!QTest::qWaitFor([button] { return !button->underMouse(); }))
        return QStringLiteral("the pointer never left the button");
    button->clearFocus();
    const QImage plain = button->grab().toImage();
    if (ringed.size() != plain.size())
        return QStringLiteral("the button changed its size");

    // The ring and the line inside it take the outer 5 pixels, and their rounded corners
    // reach further in.
    const qreal ratio = plain.devicePixelRatio();
    // Worked in logical pixels: a 100 by 40 button at ratio 2 grabs as 200 by 80, and the area
    // compared runs from (5, 5) to (94, 34).
    const QRect inside = QRect(QPoint(0, 0), plain.size() / ratio).adjusted(5, 5, -5, -5);
    const auto inCorner = [&](int x, int y) {
        const bool nearSide = x < inside.left() + 12 || x > inside.right() - 12;
        const bool nearTopOrBottom = y < inside.top() + 12 || y > inside.bottom() - 12;
        return nearSide && nearTopOrBottom;
    };
    int differing = 0;
    QString first;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // One device pixel is read for each logical one, (20, 16) for (10, 8) at ratio 2, so
            // the count reported is in logical pixels.
            const QPoint at(int(x * ratio), int(y * ratio));
            if (inCorner(x, y) || ringed.pixel(at) == plain.pixel(at))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("(%1, %2): %3 with the ring, %4 without")
                            .arg(x)
                            .arg(y)
                            .arg(QColor::fromRgba(ringed.pixel(at)).name(QColor::HexArgb),
                                 QColor::fromRgba(plain.pixel(at)).name(QColor::HexArgb));
        }
    return differing == 0 ? QString() : QStringLiteral("%1 pixels differ, first at %2").arg(differing).arg(first);
}

} // namespace testsupport

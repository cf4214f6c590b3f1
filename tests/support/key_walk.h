#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class QAbstractButton;

namespace testsupport {

// Drives the app by keys alone, as a keyboard user does: every key goes to the widget
// that holds the focus (the active window when none does).
void press(int key, int modifiers = 0, const QString &text = QString());
void type(const QString &text);

// Presses Tab (Shift+Tab when `back`) until the focus is on a widget named
// `objectName` (and, when given, spoken as `accessibleName`). Each step must stay
// inside `within` when it is given (an open panel keeps the keyboard). Returns the
// widget, or nullptr after `limit` presses; `where` then says where the focus went.
QWidget *tabTo(const QString &objectName, QWidget *within = nullptr, const QString &accessibleName = QString(),
               bool back = false, int limit = 80, QString *where = nullptr);

// The focus widget's object name and spoken name, for messages.
QString focusDescription();

// Whether the keyboard is on `layer` or on a control inside it (not on a page behind).
bool focusWithin(const QWidget *layer);

// Whether the keyboard is on the control named `objectName` now.
bool focusIsOn(const QString &objectName);

// Tabs to the control named `objectName` (spoken as `accessibleName` when given) and
// fails the test when it is not reached or when the focus leaves `within` on the way.
QWidget *reach(const QString &objectName, QWidget *within = nullptr, const QString &accessibleName = QString());
// Presses Tab `presses` times and fails the test if the focus ever leaves `scope`.
void tabStaysIn(QWidget *scope, int presses = 30);

// The controls Tab visits from the focus, once round the window (or the open panel).
QList<QWidget *> tabRound(int limit = 400);

// Steps of a Tab walk (the controls in the order Tab reached them) that go back
// against the reading order: from one part of a screen to a part that stands wholly
// above it in the same column, or wholly to its left in the same row. A round of the
// whole window has one, its wrap from the end back to the start.
QStringList backwardSteps(const QList<QWidget *> &stops);

// What the keyboard's place draws inside the shared focus ring of `button`, which has
// the keyboard and its ring now. The pointer is rested on the button, the button is
// grabbed; then the pointer goes to `away`, the button loses the keyboard and is grabbed
// again. Empty when inside the ring (its outer 5 pixels and rounded corners) both look
// the same: no tint and no frame of the style's own; else how many pixels differ and the
// first of them.
QString drawnInsideTheRing(QAbstractButton *button, QWidget *away);

} // namespace testsupport

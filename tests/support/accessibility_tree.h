#pragma once

#include <QAccessible>
#include <QHash>
#include <QStringList>

class QWidget;

namespace testsupport {

// Walks the accessibility tree under `root` (what a screen reader lists) and returns
// one line per object the keyboard reaches (Tab, or the arrows inside a list) that
// would be read out badly. Empty when none is. A line is written for:
// - an object shown that the keyboard does not reach (a label, a picture) named by a
//   glyph name of the app's icon font ("badge", "error_outline"): an icon is named by
//   its meaning or hidden;
// - no name, or a name that is not words: an identifier ("sideMenuItem"), an icon's
//   glyph name ("chevron_right"), a bare number ("09"), a glyph or an ellipsis alone,
//   or a name with a sign read out as a symbol ("Dec 7 • 09:30", "→ 16:00");
// - no role, or the role of a thing that cannot be acted on (static text, a plain
//   client area that has a press action);
// - a state told in the description ("Checked") instead of being the object's state,
//   something checkable that is not a check box, radio button, toggle, tab or menu
//   item, and one choice of an exclusive group read as a check box;
// - rows of a list that are not list items (a lone "Load more" or an expanding header
//   among them is fine);
// - a slider, spin box or combo box that does not say its value (an optional choice
//   that still shows its placeholder has none yet), and a combo box with a name of
//   its own that is called by its value ("09") instead;
// - two objects with the same name that nothing around them tells apart (the same
//   named rows, groups or panels above both): "Edit" twice in a list whose rows have
//   no names;
// - a widget the Tab key stops on that the tree does not list at all.
QStringList accessibilityProblems(QWidget *root);

// The role a screen reader hears for `w`; NoRole for none.
QAccessible::Role accessibleRole(QWidget *w);

// Whether a screen reader hears `w` as checked (a chosen radio button, a ticked box).
bool accessiblyChecked(QWidget *w);

// Every focusable object under `root` as "role: name" lines, for messages.
QStringList focusableObjects(QWidget *root);

// The whole tree under `root`, one indented line per object with its role, name,
// value, description and the states a reader announces; for messages and for looking.
QStringList accessibilityTree(QWidget *root);

// Reads every object under `root` as a screen reader does on each focus change: name,
// description, value, role, states, place on screen, parent, and each child by index.
// A reader asks for children by a count it read a moment before, so each object is also
// asked for as many children as `counts` (the counts of the previous read, which this
// read replaces) says it had. Returns one line per wrong answer: a child missing within
// the count, one answered past it, or a child whose index or parent does not lead back.
// (A program that reads freed memory for an index past the end may crash here instead.)
QStringList readAsScreenReader(QWidget *root, QHash<QAccessible::Id, int> &counts);

// The names of the alerts on screen under `root` that the tree lists (a toast, a message
// bar): what a screen reader finds when it walks the window, and speaks as an alert
// when it shows.
QStringList shownAlerts(QWidget *root);

} // namespace testsupport

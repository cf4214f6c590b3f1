#pragma once

#include <QAccessible>
#include <QMarginsF>

#include <functional>

class QAction;
class QIcon;
class QKeyEvent;
class QLineEdit;

class QAbstractButton;
class QWidget;

// What makes the app usable from the keyboard alone, in one place:
// - Enter and Return press the focused button, as Space does (Qt leaves Enter to the
//   default button of a native dialog, and the app has none);
// - a control that took the focus from the keyboard draws a focus ring over itself, so
//   custom-painted buttons and cards show where the keyboard is; every check box and
//   radio button gets it too, with room round the box and its text, in place of the
//   style's faint dotted line;
// - a card that opens something (`makeActivatable`) is a Tab stop that opens with Enter
//   and Space and is read out as a button.
namespace KeyboardAccess {

// Puts the application-wide rules in place (idempotent). It runs by itself when the
// application object is created; the host calls it too so a static build keeps it.
void install();

// Makes `card` a control: it takes the focus by Tab and by click, shows the focus
// ring, runs `activate` on Enter, Return and Space, and a screen reader hears it as a
// `role` (a button unless told) whose press action runs `activate`. Call it before the
// card is first shown; it replaces an earlier `activate`.
void makeActivatable(QWidget *card, std::function<void()> activate,
                     QAccessible::Role role = QAccessible::Button);

// Runs the activation of a card made activatable; false for any other widget.
bool activate(QWidget *card);

// Enter or Return that reached a dialog layer unused (pressed on the layer itself, or in
// a one-line field, which lets it pass; a multi-line field keeps it as a new line)
// presses the dialog's main button (`FocusKeeper::defaultButtonIn`) when it is
// enabled. True when the layer has a main button: the key is then used up, so it never
// reaches the page behind.
bool pressDefaultButton(QWidget *layer, QKeyEvent *key);

// Moves the focus to the next (or previous) control inside `scope`, going round at the
// ends, so that Tab never leaves a modal layer. Controls are taken in reading order
// (tabOrder); hidden and disabled ones are skipped.
void cycleFocus(QWidget *scope, bool next);

// The controls inside `scope` that Tab visits, in the order the screen reads: down
// the widget tree, each widget's children in the order of its layout (a grid and a
// form by row, then column) and those outside any layout last. Qt's own focus chain
// follows the order widgets were made in, so a list drawn anew after the panes beside
// it would be visited last.
QList<QWidget *> tabOrder(QWidget *scope);

// A widget that paints its own focus mark asks the shared ring to leave it alone.
void setOwnFocusMark(QWidget *widget);

// When the keyboard reaches `control`, the scroll areas that hold it bring `frame` into
// view whole: the box drawn round a field's input (its border and the controls beside
// the input), not the input alone.
void setShownWith(QWidget *control, QWidget *frame);

// The ring drawn to a card's own shape: its outer edge `inset` in from the widget's
// edges, its corners of `radius`. A card that keeps a free margin round its border gets
// the ring outside that border with a gap, clear of what the card draws on itself (a
// selection border, a mark of its own); a card drawn with a margin of its own (room for
// a shadow) gets the ring on its edge. A control that would get no ring of its own gets
// it once given a shape; a check box or radio button given one before it is first shown
// keeps it, and the room round it its screen gave, instead of the shared default.
void setFocusRingShape(QWidget *widget, const QMarginsF &inset, qreal radius);

// Whether the focus ring shows on `widget` now (the keyboard put the focus there).
bool focusRingShown(const QWidget *widget);

// Whether the user's last input was a key (not a click or a touch): focus moves that
// only help a keyboard user (the first field of a new step) wait for this.
bool lastInputWasKeyboard();

// A chip or card that stands for one answer is read out as what it acts as: a radio
// button among answers of which one is chosen, a check box among answers that add up,
// a tab (selected when checked) among views of one page. Its checked state is the button's own (`isChecked`), and its press and toggle
// actions click it; how it looks and what a click does stay as they are.
void setChoiceRole(QAbstractButton *button, QAccessible::Role role);

// For a choice that draws its chosen look itself and is not checkable: whether it is
// the chosen one, as a screen reader hears it (checked; selected for a tab, and for a
// list item made activatable: the open row of its list).
void setChoiceState(QAbstractButton *button, bool chosen);

// A header that opens and closes a section below it: read out as a button that is
// expanded or collapsed (a state, not words in its description). Call it again on
// every change.
void setExpandedState(QAbstractButton *button, bool expanded);

// Names a panel's own frame (the panel, its surface, its scroll area) with a generic
// name. A modal layer whose name is such a frame name is heard by what it shows, in
// any language: the frame names are not compared as text, which a language change
// would leave behind.
void setFrameName(QWidget *widget, const QString &name);

// A plain container read out as what it holds (a list of days, a table): the role only,
// with the widget's own name and children.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// A picture at the start of a text field (a magnifier, an envelope) that only says what
// the field is for: heard as a picture rather than as a button without a name, since
// the field's own name already says it.
QAction *addFieldIcon(QLineEdit *edit, const QIcon &icon);

// A part of a screen drawn anew (a filter row, a list of tabs) deletes the control that
// had the keyboard. The name of that control, when it is inside `root`, taken before the
// redraw...
QString focusedNameWithin(const QWidget *root);
// ...and, after it, the keyboard handed to the one control inside `root` of that name,
// so it stays where the user was instead of where Qt goes after a deleted widget.
void focusTwin(QWidget *root, const QString &name);

} // namespace KeyboardAccess

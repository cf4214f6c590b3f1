#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class QPushButton;
class QScrollBar;

// Keeps the keyboard where the user was. Qt moves the focus on to the next control
// when the focused one is disabled, hidden or deleted: a button that goes busy, a list
// rebuilt after an action, a menu redrawn after a page change. The next key would then
// land on whatever came next (a panel's Close, a page's Back). The keeper notices such
// a loss inside a modal layer, parks the focus on the layer itself, and gives it back to
// the same control (or the control rebuilt in its place: same object name and spoken
// name) as soon as it can take it again. A user who moves on meanwhile keeps their way.
//
// Modal layers (panels, dialogs) mark themselves with `markLayer`; the keeper also
// returns the focus to the control that opened a layer once the layer closes.
namespace FocusKeeper {

// Puts the application-wide rule in place (idempotent); `KeyboardAccess::install`
// calls it.
void install();

// Where the focus was: the widget and what identifies its twin after a rebuild.
struct Place
{
    QPointer<QWidget> widget;
    QString objectName;
    QString accessibleName;
    QPointer<QWidget> layer; // the modal layer (or window) that held it
    // No other control of its layer had its object name: rebuilt under a new spoken
    // name, it is still known by its object name.
    bool onlyOfItsName = false;
    // The marked holders around it (`markHolder`), innermost first, inside its layer.
    QList<QPointer<QWidget>> holders;
};

// A modal layer: Tab stays inside it and the keeper parks the focus on it.
void markLayer(QWidget *layer);
// The layer is shown: what has the focus now opened it and gets it back on `closing`.
void opening(QWidget *layer);
// The layer is on its way out: it no longer holds the focus, which goes back to its
// opener (or the opener's twin), else to the top layer still open.
void closing(QWidget *layer);

// The control a layer's keyboard starts on when the layer opens (a picker's field, so
// typed digits go in at once). Without one, a dialog (a layer with a default button:
// its main one) starts on its first text field, else on that button; any other layer
// takes the focus itself.
void markFirstFocus(QWidget *widget);
// The marked first control inside `layer`, when it can take the focus now; else a
// dialog's first text field or its default button; else, when the layer holds a part
// marked as where the keyboard starts (`markKeyboardStart`: a step's form under its
// header), the first control of that part that is shown.
QWidget *firstFocusIn(QWidget *layer);
// The main button of a dialog layer: the default push button shown inside `layer`
// (not inside a layer nested in it), enabled or not; nullptr when it has none.
QPushButton *defaultButtonIn(QWidget *layer);

// The part of a layer where its keyboard starts: its first control is where a new step
// puts the keyboard, past the header's Back and Close.
void markKeyboardStart(QWidget *part);
// The first control inside `scope` in Tab order that can take the focus now.
QWidget *firstControlIn(QWidget *scope);

// New content came into the layer that holds `inside` (a step swapped in, a form
// loaded): when the keyboard is in use and the focus sits on the layer itself or
// nowhere, it goes to the layer's first control; otherwise the layer takes it, so a key
// never lands on the page behind. Does nothing while the user is elsewhere.
void startIn(QWidget *inside);

// The innermost open modal layer that holds `widget`, else its window.
QWidget *layerOf(QWidget *widget);
// The topmost open modal layer of `window`, if any.
QWidget *topLayer(QWidget *window);
// Whether `widget` belongs to the page under an open modal layer of its window: it is
// inside no open layer while one is open.
bool coveredByLayer(QWidget *widget);

// The place of `widget` (the focus widget when none is given).
Place placeOf(QWidget *widget = nullptr);

// The control at `place` if it still can take the focus, else its rebuilt twin in the
// same layer; nullptr when neither is there.
QWidget *find(const Place &place);

// How long a lost place waits for its control (or its twin) to come back: as long as
// the control's request may run, and a little more. Later the keyboard is not moved.
// A place whose keyboard is parked on its open panel waits as long as the panel is open.
std::chrono::milliseconds waitForLostPlace();
// Tests: the steady clock the wait is measured on; an empty function restores the
// machine's own.
void setClockForTesting(std::function<std::chrono::milliseconds()> now);

// Holds the keyboard on `holder` itself, where no key presses anything, while the
// control it was on is disabled or drawn anew (Qt would hand it on to the next control).
// Taking the keyboard brings the holder into view: `keepPlace`, when given, is put back
// where it stood. The holder lets it go again by taking Qt::NoFocus.
void holdOn(QWidget *holder, QScrollBar *keepPlace = nullptr);

// A part whose rows come and go (a list of cards): when the focused row is removed and
// nothing stands in for it, the keyboard stays in this part instead of being lost.
void markHolder(QWidget *part);
// Where the keyboard goes when neither the control at `place` nor its twin is there: the
// nearest marked holder still shown; nullptr when there is none.
QWidget *nearestHolder(const Place &place);

} // namespace FocusKeeper

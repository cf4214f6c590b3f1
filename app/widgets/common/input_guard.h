#pragma once

// Two habits of Qt's input widgets that trip users on long forms:
// - a closed drop-down or spin box under the pointer takes the wheel and changes its
//   value while the user only meant to scroll the page past it. Unless it has focus,
//   the wheel goes to what holds it (the page scrolls), and the wheel alone never
//   gives it the focus (a click or Tab does);
// - a multi-line field takes Tab as a character, so the keyboard cannot leave it. Tab
//   and Shift+Tab move focus out of every multi-line field, and out of lists, tables and
//   the calendar's grid of days (the arrows move inside those).
namespace InputGuard {

// Puts the application-wide rules in place (idempotent). It runs by itself when the
// application object is created; the host calls it too so a static build keeps it.
void install();

} // namespace InputGuard

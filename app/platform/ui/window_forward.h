#pragma once

class QWidget;

// Brings a top-level window back to the user: a minimised window is restored, a
// hidden one (closed to the tray) is shown, then it is raised and given the focus.
// The host's hand-over, the tray and a desktop-notification click all use this one.
void bringWindowForward(QWidget *window);

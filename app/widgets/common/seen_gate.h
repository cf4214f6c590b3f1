#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

namespace Motion {

// Calls `onSeen` now and whenever whether `widget` can be seen may have changed (shown,
// hidden, its window minimised or restored); under instant or reduced motion it is never
// seen. The watch belongs to `owner`; deleting the returned watch ends it. Looping motion
// (a spinner, a pulse) runs only while it is seen, so a hidden page or a minimised window
// costs no frames.
QObject *whileSeen(QWidget *widget, QObject *owner, std::function<void(bool)> onSeen);

} // namespace Motion

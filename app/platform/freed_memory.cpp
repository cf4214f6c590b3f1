#include "platform/freed_memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void returnNow() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void returnSoon(std::chrono::milliseconds delay) {
  auto *app = QCoreApplication::instance();
  if (!app)
    return;
  // One timer for the whole program, parented to it so it goes at exit.
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(app);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, app, &returnNow);
  }
  if (!timer->isActive())
    timer->start(delay);
}

} // namespace FreedMemory

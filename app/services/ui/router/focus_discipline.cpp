#include "services/ui/router/focus_discipline.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void FocusDiscipline::_derruba()
{
    QTimer::singleShot(0, this, [] {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    });
}

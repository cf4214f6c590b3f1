#include "services/ui/router/focus_discipline.h"

#include "widgets/common/focus_keeper.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void FocusDiscipline::_derruba()
{
    QTimer::singleShot(0, this, [] {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            return;
        // A layer on top that holds the keyboard keeps it (a dialog that opened as
        // another one closed): it is not on a page that went or is covered.
        QWidget *layer = FocusKeeper::layerOf(focused);
        if (layer && !layer->isWindow() && layer == FocusKeeper::topLayer(focused->window()))
            return;
        focused->clearFocus();
    });
}

/*
 * Keeps the host's mask equal to the area of its shown children: childEvent puts an event filter
 * on each added child widget, and what the filter sees, or a removal, leads to updateMask.
 */
#include "services/ui/router/overlay_host.h"

#include <QChildEvent>
#include <QRegion>

OverlayHost::OverlayHost(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overlayHost"));
    setAccessibleName(QStringLiteral("Overlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void OverlayHost::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (!event->child()->isWidgetType())
        return;
    if (event->added())
        event->child()->installEventFilter(this);
    else if (event->removed())
        updateMask();
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
        // The filter stays on a child that moved to another parent, whose events must not count
        // here.
        if (watched->parent() == this)
            updateMask();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::updateMask()
{
    QRegion covered;
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // While the host is hidden, isVisible() is false for every child; isVisibleTo ignores
        // that, so a shown child can bring the host back.
        if (w && !w->isWindow() && w->isVisibleTo(this))
            covered += w->geometry();
    }
    if (covered.isEmpty()) {
        hide();
        return;
    }
    if (covered == QRegion(rect()))
        clearMask();
    else
        setMask(covered);
    show();
    raise();
}

#include "widgets/common/scroll_area_accessible.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

QAccessibleInterface *scrollAreaAccessible(const QString &className, QObject *object)
{
    // Only the two classes Qt itself answers for with its own scroll area interface:
    // the views, editors and areas built on them have interfaces of their own.
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(object))
        return new ScrollAreaAccessible(area);
    return nullptr;
}

} // namespace

ScrollAreaAccessible::ScrollAreaAccessible(QAbstractScrollArea *area) : QAccessibleWidget(area, QAccessible::Client) {}

QAbstractScrollArea *ScrollAreaAccessible::area() const
{
    return static_cast<QAbstractScrollArea *>(object());
}

bool ScrollAreaAccessible::isValid() const
{
    return QAccessibleWidget::isValid() && area()->viewport();
}

QWidgetList ScrollAreaAccessible::parts() const
{
    QWidgetList out;
    QAbstractScrollArea *a = area();
    if (!a)
        return out;
    if (QWidget *viewport = a->viewport())
        out << viewport;
    // A scroll bar is read inside the container Qt keeps it (and any widgets added
    // beside it) in, and only while it shows.
    for (QScrollBar *bar : {a->horizontalScrollBar(), a->verticalScrollBar()})
        if (bar && bar->isVisible() && bar->parentWidget())
            out << bar->parentWidget();
    if (QWidget *corner = a->cornerWidget(); corner && corner->isVisible())
        out << corner;
    return out;
}

int ScrollAreaAccessible::childCount() const
{
    return int(parts().size());
}

QAccessibleInterface *ScrollAreaAccessible::child(int index) const
{
    const QWidgetList list = parts();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int ScrollAreaAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(parts().indexOf(static_cast<QWidget *>(child->object())));
}

void ScrollAreaAccessible::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(scrollAreaAccessible);
}

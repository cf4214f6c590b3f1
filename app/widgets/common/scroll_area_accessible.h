#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

// What a screen reader reads of a plain scroll area: its viewport, then the container
// of each scroll bar that shows, then the corner widget. Qt 6.4's own interface for it
// reads a child by index without checking the index, and a reader always asks by a
// count it read a moment before: when a scroll bar hides in between (a form grows or
// shrinks, a page closes), the reader's last index points past the list and the
// program reads whatever lies there. This one answers such an index with no child.
class ScrollAreaAccessible : public QAccessibleWidget
{
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea *area);

    bool isValid() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // Puts the interface in place for every QScrollArea and plain QAbstractScrollArea
    // (idempotent). Qt asks the newest factory first and adds its own when the
    // application object is made, so this runs once that is done.
    static void install();

private:
    QAbstractScrollArea *area() const;
    QWidgetList parts() const;
};

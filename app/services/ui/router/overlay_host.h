#pragma once

#include <QWidget>

// The layer above every page of the root navigator that carries panels, drawers,
// dialogs and toasts. It always covers the navigator and stays on top; it takes input
// only where one of its children is shown (its mask follows them) and hides itself
// while it has none, so the pages below stay usable.
class OverlayHost : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayHost(QWidget *parent);

protected:
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMask();
};

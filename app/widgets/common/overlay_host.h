#pragma once

#include <QWidget>

// The layer above a window's content on which panels, dialogs, drawers and toasts are
// placed as child widgets. It always covers the whole window and stays above the
// window's other children. It only takes the mouse where one of its children lies, so
// a toast never blocks the page around its own card; a child that paints more than it
// should catch (a shadow) can narrow its part with the QRect property "overlayHitRect"
// (in its own coordinates).
class OverlayHost : public QWidget
{
    Q_OBJECT
public:
    static inline const char *const kObjectName = "overlayHost";

    // The overlay of the window that holds `context`, created on first use. A widget
    // named "overlayHost" that the window already has (the router's) is used as it is.
    static QWidget *of(QWidget *context);

    explicit OverlayHost(QWidget *window);

    // Recomputes the region that takes the mouse; children call it when they change
    // their hit area without moving.
    void updateHitRegion();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void follow();
    bool m_pending = false;
};

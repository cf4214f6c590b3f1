#pragma once

#include "widgets/common/adaptive_panel_modal.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;

// The blocking spinner over the whole window while a booking is created or saved:
// no tap, Escape or back gesture closes it; only its owner does.
class BlockingSpinner : public ModalOverlay
{
    Q_OBJECT
public:
    // Shown on the overlay of `context`'s window; none when there is no window.
    static BlockingSpinner *show(QWidget *context);
    // Closes it; false when it was already closed.
    bool closeNow();

protected:
    QRect cardGeometry(const QSize &area) const override;

private:
    explicit BlockingSpinner(QWidget *host);
};

// "Resume where you stopped?": "Start over" answers false, "Resume" true; a tap outside
// or Escape closes it without a yes.
class ResumeDraftDialog : public ModalOverlay
{
    Q_OBJECT
public:
    static ResumeDraftDialog *open(QWidget *context, const QString &organization);

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;

private:
    ResumeDraftDialog(QWidget *host, const QString &organization);
};

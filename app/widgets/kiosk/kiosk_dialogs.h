#pragma once

#include "widgets/common/adaptive_panel_modal.h"

// The kiosk's two layers, laid on the kiosk screen itself: the celebration after a
// walk-in booking (it closes itself when it has played) and the "Could not book" alert.
class KioskCelebrationDialog : public ModalOverlay
{
    Q_OBJECT
public:
    explicit KioskCelebrationDialog(QWidget *host);

protected:
    QRect cardGeometry(const QSize &area) const override;
    void dismiss() override {} // neither a tap outside nor Escape ends it
};

class KioskAlertDialog : public ModalOverlay
{
    Q_OBJECT
public:
    KioskAlertDialog(QWidget *host, const QString &title, const QString &message);

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;
};


#pragma once

#include "services/badges/badge_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;

// The visitor's access ticket on screen: a 400 x 462 card (scaled down to fit, never
// up) with the QR code of the visitor's data, and optionally a row of actions under it.
// A tap opens the full-screen view. The same inputs make the printable document.
class AccessBadge : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kCardWidth = 400;
    static inline constexpr int kCardHeight = 462;

    AccessBadge(BadgeInfo badge, bool isDark, bool showActions, QWidget *parent = nullptr);

    const BadgeInfo &badge() const { return m_badge; }
    bool isDark() const { return m_dark; }

    // Height of a badge with its action row in `width`.
    static double alturaPara(double width);
    QByteArray badgeData() const { return BadgeRules::badgeData(m_badge); }
    QString endTime() const { return BadgeRules::endTime(m_badge); }
    QString publicUrl() const;

    // The card's own drawing at 1:1 in a 400 x 462 box at the painter's origin.
    static void paintCard(QPainter &painter, const BadgeInfo &badge, bool dark);
    // The back side (brand, office and the visitor instructions) in the same box.
    static void paintBackCard(QPainter &painter, bool dark);

    void abrirEmTelaCheia(QWidget *context);
    // Whether a tap on the card opens the full-screen view (not for the copy inside it).
    void setOpensFullScreen(bool opens);
    bool opensFullScreen() const { return m_opensFullScreen; }
    // The full-screen copy zooms (wheel, pinch, +/-, up to kMaxZoom) and pans (drag)
    // once zoomed; a double click or 0 goes back to the whole badge.
    static inline constexpr double kMaxZoom = 4.0;
    void setZoomable(bool zoomable);
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    void setZoom(double zoom, const QPointF &anchor = QPointF(-1, -1));
    QCoro::Task<void> handleShare();
    void handleCopyLink();
    // Opens the print preview (both sides); its "Print now" prints this badge through
    // the platform's print dialog. Failures show a toast.
    QCoro::Task<void> handlePrint();

    // The one-page document and its print job.
    QByteArray buildPdfBytes() const;
    QCoro::Task<bool> generateAndPrintPDF(QWidget *context) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, heightForWidth(120)}; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF cardRect() const;
    // Where the card is drawn once zoom and pan apply.
    QRectF shownCardRect() const;
    void clampPan();
    void retranslate();

    BadgeInfo m_badge;
    bool m_dark;
    bool m_showActions;
    bool m_opensFullScreen = true;
    bool m_zoomable = false;
    double m_zoom = 1.0;
    QPointF m_pan;
    std::optional<QPointF> m_dragFrom;
    QWidget *m_actions = nullptr;
    QPushButton *m_share = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_print = nullptr;
};

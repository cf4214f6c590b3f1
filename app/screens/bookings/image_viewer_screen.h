#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QToolButton;

// A set of images full screen on black, one page per image: drag sideways (or the
// arrow keys) to move between them, wheel or pinch to zoom, click to hide or show
// the controls.
class ImageViewerScreen : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr double kMaxZoomOfCover = 3.0;

    ImageViewerScreen(const QStringList &addresses, int initialIndex, QWidget *parent = nullptr);
    ~ImageViewerScreen() override;

    // Shows the viewer over the whole window of `context` and completes when it closes.
    static QCoro::Task<void> show(QWidget *context, QStringList addresses, int initialIndex);
    using QWidget::show;

    struct Page
    {
        QImage image;
        qint64 received = 0;
        qint64 total = -1;
        bool failed = false;
        bool loaded = false;
        // Share of the bytes received: 0 before the first, a fraction of 1 when the total is unknown.
        double progress() const;
    };

    int currentIndex() const { return _index; }
    int count() const { return int(m_addresses.size()); }
    const Page &page(int i) const { return m_pages[i]; }
    bool controlsVisible() const { return m_controls; }
    bool showsCounter() const { return m_controls && count() >= 2; }
    bool showsDots() const { return showsCounter(); }
    bool showsHint() const { return showsCounter(); }
    QString counterText() const;
    QToolButton *closeButton() const { return m_close; }
    double zoom() const { return m_zoom; }
    // The fitted size is the smallest zoom; three times the covering size the largest.
    double maxZoom() const;

    void goTo(int index);
    void toggleControls();
    void setZoom(double zoom);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void load(int i);
    void close();
    QRectF imageRect(const Page &page) const;

    QStringList m_addresses;
    QList<Page> m_pages;
    int _index = 0;
    bool m_controls = true;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_pressAt;
    QPointF m_lastMove;
    bool m_dragged = false;
    bool m_closed = false;
    QToolButton *m_close = nullptr;
};

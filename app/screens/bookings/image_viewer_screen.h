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
    int count() const { return int(_addresses.size()); }
    const Page &page(int i) const { return _pages[i]; }
    bool controlsVisible() const { return _controls; }
    bool showsCounter() const { return _controls && count() >= 2; }
    bool showsDots() const { return showsCounter(); }
    bool showsHint() const { return showsCounter(); }
    QString counterText() const;
    QToolButton *closeButton() const { return _close; }
    double zoom() const { return _zoom; }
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

    QStringList _addresses;
    QList<Page> _pages;
    int _index = 0;
    bool _controls = true;
    double _zoom = 1.0;
    QPointF _pan;
    QPointF _pressAt;
    QPointF _lastMove;
    bool _dragged = false;
    bool _closed = false;
    QToolButton *_close = nullptr;
};

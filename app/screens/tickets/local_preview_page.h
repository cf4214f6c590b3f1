#pragma once

#include <QCoroTask>
#include <QImage>
#include <QWidget>

class QLabel;
class QToolButton;

// A picked file seen before it is sent, from the disk: a picture fitted to the page
// that zooms between half and four times (wheel, +, -, 0) and pans (drag, arrows);
// a video or a PDF is named with "Preview not available", since nothing is played or
// rendered before the file is sent. A black page over the whole window with the
// file's name and a back arrow; Escape closes it too.
class LocalPreviewPage : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr double kMinZoom = 0.5;
    static inline constexpr double kMaxZoom = 4.0;

    LocalPreviewPage(QString path, QString fileName, QWidget *parent = nullptr);
    ~LocalPreviewPage() override;

    // Opens the page over the window of `context` and completes when it closes.
    static QCoro::Task<void> show(QWidget *context, QString path, QString fileName);

    bool showsPicture() const { return !m_image.isNull(); }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QPointF pan() const { return m_pan; }
    QToolButton *backButton() const { return m_back; }
    void close();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF pictureArea() const;
    QRectF pictureRect() const;
    void panBy(QPointF delta);

    QString m_name;
    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_dragFrom;
    bool m_closed = false;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
};

#pragma once

#include "platform/ui/media_player.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QImage>

// A video attachment in a chat bubble as a still tile: the first frame, a play mark
// and the length. Activating it opens the full-screen viewer, which plays the video.
class VideoMessagePreview : public QAbstractButton
{
    Q_OBJECT
public:
    VideoMessagePreview(QString videoUrl, QString fileName, double width, double height, bool ownMessage,
                        QWidget *parent = nullptr);

    bool ready() const { return m_ready; }
    bool failed() const { return m_failed; }
    const QImage &frame() const { return m_frame; }
    qint64 durationMs() const { return m_duration; }
    QString durationText() const;
    bool ownMessage() const { return m_own; }
    // The corner left square: bottom right for one's own message, bottom left otherwise.
    Qt::Corner squareCorner() const { return m_own ? Qt::BottomRightCorner : Qt::BottomLeftCorner; }
    QSize sizeHint() const override;
    // Where the progress circle's arc starts, in degrees: it turns while the video is
    // prepared.
    double spinnerAngle() const { return m_spinAngle; }

Q_SIGNALS:
    void prepared();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _initializeVideoPreview();
    void _openFullscreen();
    static void paintRoundedPlay(class QPainter &p, QPointF centre);
    void retranslate();

    QString m_url;
    QString m_name;
    QSizeF m_size;
    bool m_own;
    bool m_ready = false;
    bool m_failed = false;
    QImage m_frame;
    qint64 m_duration = 0;
    class QVariantAnimation *m_spin = nullptr;
    double m_spinAngle = 0;
};

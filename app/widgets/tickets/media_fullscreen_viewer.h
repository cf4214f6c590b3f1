#pragma once

#include "platform/ui/media_player.h"
#include "services/tickets/media_rules.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

class FramePlayer;
class FullscreenAudioPlayer;
class PdfPane;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedLayout;
class QToolButton;
class RoundIconButton;
class SeekBar;
class Spinner;

// A picture that loads from an address, fitted to the view; wheel, keys (+, -, 0) or a
// double click zoom it up to three times the scale at which it covers the view, and a
// drag or the arrow keys pan it.
class ZoomableImageView : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr double kMaxZoomOfCover = 3.0;
    explicit ZoomableImageView(QWidget *parent = nullptr);
    void load(const QUrl &url);
    bool loaded() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }
    const QImage &image() const { return m_image; }
    // The frame shown and how many the picture has: a moving GIF plays (still under
    // reduced motion).
    int frameIndex() const;
    int frameCount() const;
    // Its frames follow one another now.
    bool playing() const;
    double zoom() const { return m_zoom; }
    double maxZoom() const;
    void setZoom(double zoom);
    QPointF pan() const { return m_pan; }
    void panBy(QPointF delta);

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF imageRect() const;
    void clampPan();
    QImage m_image;
    FramePlayer *m_player = nullptr;
    bool m_failed = false;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_last;
};

// A video drawn from the player's frames, with play/pause, a seek bar, the times and
// a sound switch under it.
class VideoPlayerView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPlayerView(MediaPlayer *player, QWidget *parent = nullptr);
    MediaPlayer *player() const { return m_player; }
    const QImage &currentFrame() const { return m_frame; }
    RoundIconButton *playButton() const { return m_play; }
    SeekBar *seekBar() const { return m_seek; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    QPointer<MediaPlayer> m_player;
    QImage m_frame;
    bool m_playing = false;
    bool m_muted = false;
    RoundIconButton *m_play = nullptr;
    RoundIconButton *m_mute = nullptr;
    SeekBar *m_seek = nullptr;
    QLabel *m_time = nullptr;
};

// The full-screen page of one ticket attachment: a zoomable image, a video with
// controls, the large audio player, a PDF, or a card with a download button; every
// kind downloads from the top bar.
class MediaFullscreenViewer : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kTopBar = 56;

    MediaFullscreenViewer(QString fileUrl, QString fileName, QString mimeType, QWidget *parent = nullptr);
    ~MediaFullscreenViewer() override;

    // Shows the viewer over the whole window of `context`; completes when it closes.
    static QCoro::Task<void> show(QWidget *context, QString fileUrl, QString fileName, QString mimeType);
    using QWidget::show;

    media::ViewerKind kind() const { return m_kind; }
    bool downloading() const { return m_downloading; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *downloadButton() const { return m_download; }
    QPushButton *downloadFileButton() const { return m_downloadFile; }
    ZoomableImageView *imageView() const { return m_image; }
    VideoPlayerView *videoView() const { return m_video; }
    // The words shown in place of a video that cannot be opened; empty while none.
    QString videoFailureText() const { return m_videoFailed ? failureTextOf(m_videoFailureCause) : QString(); }
    FullscreenAudioPlayer *audioPlayer() const { return m_audio; }
    QPdfDocument *pdfDocument() const;
    QPdfView *pdfView() const;
    // How the PDF's load ended: none while it runs (or for another kind of file).
    std::optional<bool> pdfResult() const { return m_pdfResult; }
    // Last message shown at the bottom of the page, for tests and screen readers.
    QString lastMessage() const { return m_lastMessage; }
    // Where the keyboard starts when the viewer opens: its content.
    QWidget *initialFocus() const;
    void close();

Q_SIGNALS:
    void closed();
    void pdfFinished(bool ok);
    void downloadFinished(bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elideTitle();
    QWidget *_buildContent();
    QWidget *buildOtherCard();
    void _initializeVideoPlayer();
    static QString failureTextOf(const std::exception_ptr &cause);
    void showVideoFailure(std::exception_ptr cause);
    void refreshVideoProgress();
    QCoro::Task<void> loadPdf();
    QCoro::Task<void> _downloadFile();
    void showMessage(const QString &text, const QColor &colour, int ms);
    void refreshBar();
    void retranslate();

    QString m_url;
    QString m_name;
    // The sender's name as it is shown (see media::shownFileName); the download keeps
    // its own safe form of m_name.
    QString m_shownName;
    QString m_mime;
    media::ViewerKind m_kind;
    bool m_downloading = false;
    bool m_closed = false;
    std::optional<bool> m_pdfResult;
    QString m_lastMessage;
    QWidget *m_bar = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_download = nullptr;
    Spinner *m_barSpinner = nullptr;
    QPushButton *m_downloadFile = nullptr;
    QLabel *m_otherName = nullptr;
    QLabel *m_otherType = nullptr;
    ZoomableImageView *m_image = nullptr;
    Spinner *m_imageSpinner = nullptr;
    QPointer<MediaPlayer> m_videoPlayer;
    VideoPlayerView *m_video = nullptr;
    Spinner *m_videoSpinner = nullptr;
    QStackedLayout *m_videoStack = nullptr;
    QLabel *m_videoProgress = nullptr;
    int m_videoPercent = -1;
    QWidget *m_videoFailureHost = nullptr;
    QLabel *m_videoFailure = nullptr;
    bool m_videoFailed = false;
    std::exception_ptr m_videoFailureCause;
    FullscreenAudioPlayer *m_audio = nullptr;
    // Made by the media module; the view owns it (null when the module is missing).
    PdfPane *m_pdfPane = nullptr;
    QWidget *m_pdfView = nullptr;
    Spinner *m_pdfSpinner = nullptr;
};

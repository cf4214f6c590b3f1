/*
 * Shows one attachment over the whole window as a zoomable picture, a video, a sound, a PDF
 * document or a plain file card. The kind is fixed at construction and decides which content is
 * built; the top bar with Back and download is the same for them all. Pictures and sounds start
 * loading while the content is built, a video after that, and a PDF from the next turn of the
 * event loop. Loads and downloads can outlast the page, so the coroutines hold a guarded pointer
 * and test it after a wait before they touch members. Closing is reported once through `closed`,
 * which ends the wait in show() and one in loadPdf().
 */
#include "widgets/tickets/media_fullscreen_viewer.h"

#include "widgets/common/focus_keeper.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/ui/media_module.h"
#include "services/media_cache.h"
#include "services/tickets/attachment_download.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/download_file.h"
#include "utils/error_message.h"
#include "utils/streamed_download.h"
#include "utils/wake_gate.h"
#include "utils/ui/frame_player.h"
#include "utils/ui/picture_download.h"
#include "utils/url_encoding.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/spinner.h"
#include "widgets/tickets/fullscreen_audio_player.h"
#include "widgets/tickets/media_controls.h"
#include "widgets/tickets/pdf_pane.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoroSignal>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *barButton(const QString &icon, const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    // The text is a glyph of the icon font and says nothing to a screen reader; retranslate()
    // gives the button its accessible name.
    b->setText(Icon::glyph(icon));
    b->setFont(Icon::font(24));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFixedSize(44, 44);
    b->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; border: none; background: transparent; border-radius: 22px; }"
        "QToolButton:hover { background: rgba(255,255,255,30); }"
        "QToolButton:focus { border: 2px solid #2563EB; }"));
    return b;
}
} // namespace

// ---- ZoomableImageView

namespace {

// The picture is heard as a picture, with its size, not as a panel.
class ZoomableImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit ZoomableImageAccessible(ZoomableImageView *view) : QAccessibleWidget(view, QAccessible::Graphic) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // As the image interface is a second base class, it must be reached by a cast that adjusts
        // the pointer before it becomes void.
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The description repeats the accessible name, which the viewer sets from the file name. The
    // size below is that of the picture itself, not of the zoomed area on screen.
    QString imageDescription() const override { return text(QAccessible::Name); }
    QSize imageSize() const override { return view()->image().size(); }
    QPoint imagePosition() const override { return view()->mapToGlobal(QPoint(0, 0)); }

private:
    ZoomableImageView *view() const { return static_cast<ZoomableImageView *>(object()); }
};

QAccessibleInterface *zoomableImageAccessible(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<ZoomableImageView *>(object))
        return new ZoomableImageAccessible(view);
    return nullptr;
}

} // namespace

ZoomableImageView::ZoomableImageView(QWidget *parent) : QWidget(parent)
{
    // The static initialiser runs once for the whole process, with the first view, so the factory
    // is in place before that view can be asked for its interface.
    static const bool installed = [] {
        QAccessible::installFactory(zoomableImageAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
}

// Ends in finished() on success and on failure alike, so a caller that waits for it to hide a
// spinner need not tell the two apart. With an invalid address the signal comes from inside this
// call, hence connect first and load afterwards.
void ZoomableImageView::load(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty()) {
        m_failed = true;
        update();
        Q_EMIT finished();
        return;
    }
    // Decoded at its own size, since the view zooms into it, but within the caps.
    PictureDownload::Request request;
    request.url = url;
    request.owner = this;
    request.animated = FramePlayer::motionAllowed();
    // Made once and kept for later loads. It has to exist before the fetch starts, since the reply
    // hands its frames to it; from then on each advance replaces m_image, which is what gets
    // painted.
    if (!m_player) {
        m_player = new FramePlayer(this);
        connect(m_player, &FramePlayer::advanced, this, [this] {
            m_image = m_player->current();
            update();
        });
    }
    PictureDownload::fetchFramesThen(std::move(request), [this](const PictureDownload::Frames &frames) {
        m_image = frames.first();
        m_failed = m_image.isNull();
        m_player->setFrames(frames);
        update();
        Q_EMIT finished();
    });
}

int ZoomableImageView::frameIndex() const
{
    return m_player ? m_player->index() : 0;
}

bool ZoomableImageView::playing() const
{
    return m_player && m_player->playing();
}

int ZoomableImageView::frameCount() const
{
    // A still picture counts as one frame even when the player holds none, and no picture as 0.
    return m_player && m_player->frameCount() > 0 ? m_player->frameCount() : (m_image.isNull() ? 0 : 1);
}

// Zoom 1 means the whole picture fits, which uses the smaller of the two scales; covering the view
// needs the larger one. Their ratio is thus the zoom that covers. A 1000 x 1000 picture in a 1000
// x 500 view has scales 1 and 0.5, covers at zoom 2, and may go to kMaxZoomOfCover times 2.
// Without a picture or an area there is no ratio to divide by.
double ZoomableImageView::maxZoom() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return kMaxZoomOfCover;
    const double sx = double(width()) / m_image.width(), sy = double(height()) / m_image.height();
    return kMaxZoomOfCover * std::max(sx, sy) / std::min(sx, sy);
}

void ZoomableImageView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 1.0, maxZoom());
    // A smaller zoom leaves less room to pan, so the old offset is brought back into range;
    // otherwise the picture would stay pushed aside with a black strip next to it.
    clampPan();
    update();
}

void ZoomableImageView::panBy(QPointF delta)
{
    m_pan += delta;
    clampPan();
    update();
}

// Keeps m_pan, the offset from the centred position in view pixels, within half of what sticks out
// on each axis. A picture 1500 wide in a view of 1000 may move 250 either way. An axis that fits
// gets the range 0, which centres it, so going back to zoom 1 also undoes the panning.
void ZoomableImageView::clampPan()
{
    if (m_image.isNull())
        return;
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    const double mx = std::max(0.0, (fitted.width() - width()) / 2);
    const double my = std::max(0.0, (fitted.height() - height()) / 2);
    m_pan.setX(std::clamp(m_pan.x(), -mx, mx));
    m_pan.setY(std::clamp(m_pan.y(), -my, my));
}

// The one place that turns zoom and pan into a rectangle: fitted size times zoom, centred in the
// view, then shifted by m_pan. The fitting must stay the same as in clampPan(), or the limits
// would no longer match what is drawn.
QRectF ZoomableImageView::imageRect() const
{
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2) + m_pan, fitted);
}

void ZoomableImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // While the picture is still loading neither branch draws, which leaves the view empty for the
    // spinner shown with it.
    if (!m_image.isNull()) {
        p.drawImage(imageRect(), m_image);
    } else if (m_failed) {
        const QPointF c = rect().center();
        Icon::paint(p, QRectF(c.x() - 32, c.y() - 32, 64, 64), QStringLiteral("broken_image"), 64, Qt::white);
    }
    if (hasFocus() && !m_image.isNull()) {
        p.setPen(QPen(QColor(0x25, 0x63, 0xEB), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units and multiplies the zoom by 1.2. Finer devices send parts of it:
    // 60 units give the square root, about 1.095, and two such events add up to one notch. Turning
    // back divides by the same factor.
    const double steps = event->angleDelta().y() / 120.0;
    setZoom(m_zoom * std::pow(1.2, steps));
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    m_last = event->position();
    setFocus(Qt::MouseFocusReason);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    panBy(event->position() - m_last);
    // Remembered after each step, so that the next move passes on just its own distance and not
    // the whole drag again.
    m_last = event->position();
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *)
{
    // From any enlargement back to the fitted picture, otherwise to twice that size, as far as
    // maxZoom() allows.
    setZoom(m_zoom > 1.0 ? 1.0 : 2.0);
}

void ZoomableImageView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so the key counts without Shift as well.
    case Qt::Key_Equal: setZoom(m_zoom * 1.25); break;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); break;
    case Qt::Key_0: setZoom(1.0); break;
    // The arrows move the view, so the picture goes the other way: Left shifts it 40 pixels to the
    // right and brings in what lay beyond the left edge.
    case Qt::Key_Left: panBy({40, 0}); break;
    case Qt::Key_Right: panBy({-40, 0}); break;
    case Qt::Key_Up: panBy({0, 40}); break;
    case Qt::Key_Down: panBy({0, -40}); break;
    default: QWidget::keyPressEvent(event); return;
    }
}

// ---- VideoPlayerView

VideoPlayerView::VideoPlayerView(MediaPlayer *player, QWidget *parent) : QWidget(parent), m_player(player)
{
    setObjectName(QStringLiteral("videoPlayerView"));
    setFocusPolicy(Qt::StrongFocus);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 0, 16, 12);
    // The stretch takes the free height and pushes the row of controls to the bottom, where
    // paintEvent() leaves room for it.
    col->addStretch();
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_play = new RoundIconButton(44, this);
    m_play->setObjectName(QStringLiteral("videoPlayButton"));
    m_play->setColours(QColor(255, 255, 255, 40), Qt::white);
    m_play->setIconSize(28);
    connect(m_play, &QAbstractButton::clicked, this, [this] {
        if (!m_player)
            return;
        if (m_playing)
            m_player->pause();
        else
            m_player->play();
    });
    m_seek = new SeekBar(this);
    m_seek->setObjectName(QStringLiteral("videoSeekBar"));
    // The bar gives a share of the length, which seekTarget() turns into a time. The later
    // positionChanged moves the bar through setValue(), which emits no `moved`, so no second seek
    // follows.
    connect(m_seek, &SeekBar::moved, this, [this](double v) {
        if (m_player)
            m_player->seek(FullscreenAudioPlayer::seekTarget(m_player->duration(), v));
    });
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("videoTime"));
    m_time->setTextFormat(Qt::PlainText);
    m_time->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_mute = new RoundIconButton(40, this);
    m_mute->setObjectName(QStringLiteral("videoMuteButton"));
    m_mute->setColours(Qt::transparent, Qt::white);
    m_mute->setIconSize(24);
    connect(m_mute, &QAbstractButton::clicked, this, [this] {
        // Muting is remembered here and not read back from the player, so this handler has to
        // refresh the icon itself; play and pause wait for stateChanged instead.
        m_muted = !m_muted;
        if (m_player)
            m_player->setMuted(m_muted);
        refresh();
    });
    row->addWidget(m_play);
    row->addWidget(m_seek, 1);
    row->addWidget(m_time);
    row->addWidget(m_mute);
    col->addLayout(row);

    connect(player, &MediaPlayer::frame, this, [this](const QImage &frame) {
        m_frame = frame;
        update();
    });
    connect(player, &MediaPlayer::positionChanged, this, &VideoPlayerView::refresh);
    connect(player, &MediaPlayer::durationChanged, this, &VideoPlayerView::refresh);
    // Sole writer of m_playing after construction: the icon turns when the player changes state,
    // also when it stops by itself, not when the button is pressed.
    connect(player, &MediaPlayer::stateChanged, this, [this](MediaPlayer::State s) {
        m_playing = s == MediaPlayer::State::playing;
        refresh();
    });
    // Last, since it also runs refresh(), which writes to both buttons, the seek bar and the time
    // label.
    retranslate();
}

void VideoPlayerView::retranslate()
{
    setAccessibleName(L10n::tr(QStringLiteral("Video")));
    m_seek->setAccessibleName(L10n::tr(QStringLiteral("Playback position")));
    // Heard by its value ("00:12 / 01:05"); what it is is its description.
    m_time->setAccessibleDescription(L10n::tr(QStringLiteral("Elapsed time")));
    refresh();
}

void VideoPlayerView::refresh()
{
    // With the player gone both times read as 0, so the controls can still be redrawn.
    const qint64 pos = m_player ? m_player->position() : 0;
    const qint64 dur = m_player ? m_player->duration() : 0;
    m_play->setIconName(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    // The names tell what a press will do, not the present state: a playing video offers "Pause",
    // a muted one "Sound on".
    m_play->setAccessibleName(m_playing ? L10n::tr(QStringLiteral("Pause")) : L10n::tr(QStringLiteral("Play")));
    m_play->setToolTip(m_play->accessibleName());
    m_mute->setIconName(m_muted ? QStringLiteral("volume_off") : QStringLiteral("volume_up"));
    m_mute->setAccessibleName(m_muted ? L10n::tr(QStringLiteral("Sound on")) : L10n::tr(QStringLiteral("Sound off")));
    m_mute->setToolTip(m_mute->accessibleName());
    m_seek->setValue(media::progress(pos, dur));
    m_time->setText(media::formatDuration(pos) + QStringLiteral(" / ") + media::formatDuration(dur));
    // The screen reader hears the same times as the label shows, instead of the per cent the bar
    // would report by itself.
    m_seek->setValueText(m_time->text());
}

void VideoPlayerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_frame.isNull())
        return;
    // The lower 64 pixels stay free for the controls: the 44 pixel button and the margin of 12
    // leave a gap of 8. In a view of 1000 x 664 a 1920 x 1080 frame becomes 1000 x 562.5 and
    // starts 18.75 from the top.
    const QRectF area(0, 0, width(), height() - 64);
    QSizeF s = QSizeF(m_frame.size()).scaled(area.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(area.center() - QPointF(s.width() / 2, s.height() / 2), s), m_frame);
}

void VideoPlayerView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_K) {
        // Goes through the button, so keyboard and mouse share one handler. The key arrives here
        // from the view itself or from a control that passed it on, such as the seek bar.
        m_play->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- MediaFullscreenViewer

MediaFullscreenViewer::MediaFullscreenViewer(QString fileUrl, QString fileName, QString mimeType, QWidget *parent)
    : QWidget(parent), m_url(std::move(fileUrl)), m_name(std::move(fileName)),
      m_shownName(media::shownFileName(m_name)), m_mime(std::move(mimeType)), m_kind(media::viewerKind(m_mime, m_name))
{
    setObjectName(QStringLiteral("mediaFullscreenViewer"));
    setFocusPolicy(Qt::StrongFocus);
    // It covers the whole window: Tab goes round its own controls, never to the chat
    // or the menu behind it.
    FocusKeeper::markLayer(this);
    setAutoFillBackground(false);

    const auto name = [this](media::ViewerKind k) { return m_kind == k ? QStringLiteral("true") : QStringLiteral("false"); };
    qDebug().noquote() << "[MediaViewer] URL: " + m_url;
    qDebug().noquote() << "[MediaViewer] FileName: " + m_shownName;
    qDebug().noquote() << "[MediaViewer] MimeType: " + m_mime;
    qDebug().noquote() << "[MediaViewer] isImage: " + name(media::ViewerKind::image) + ", isVideo: "
                              + name(media::ViewerKind::video) + ", isAudio: " + name(media::ViewerKind::audio)
                              + ", isPdf: " + name(media::ViewerKind::pdf);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("mediaViewerTopBar"));
    m_bar->setFixedHeight(kTopBar);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(6, 6, 10, 6);
    bar->setSpacing(8);
    m_back = barButton(QStringLiteral("arrow_back"), QStringLiteral("mediaViewerBackButton"), m_bar);
    connect(m_back, &QToolButton::clicked, this, &MediaFullscreenViewer::close);
    m_title = new QLabel(m_bar);
    m_title->setObjectName(QStringLiteral("mediaViewerTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont tf = m_title->font();
    tf.setPixelSize(17);
    tf.setWeight(QFont::Medium);
    m_title->setFont(tf);
    m_title->setMinimumWidth(40);
    // The name is cut to the width the bar gives the title, which is known only once
    // the bar has laid it out.
    m_title->installEventFilter(this);
    // Ignored makes the bar's free space decide the width of the title, not its text. Otherwise
    // the shortened name would set the width for which it is shortened next.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_download = barButton(QStringLiteral("download"), QStringLiteral("mediaViewerDownloadButton"), m_bar);
    connect(m_download, &QToolButton::clicked, this, [this] { _downloadFile(); });
    m_barSpinner = new Spinner(Qt::white, m_bar, 22);
    m_barSpinner->setObjectName(QStringLiteral("mediaViewerDownloading"));
    m_barSpinner->hide();
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_download);
    bar->addWidget(m_barSpinner);
    col->addWidget(m_bar);
    col->addWidget(_buildContent(), 1);

    // Needs the bar and the content in place, as it writes to both. The video starts after it,
    // because a bad address shows its failure at once on the page built above.
    retranslate();
    if (m_kind == media::ViewerKind::video) {
        _initializeVideoPlayer();
    } else if (m_kind == media::ViewerKind::pdf) {
        // Qt PDF reads a document held in memory in one go, inside load(): started
        // from here, a file already on this machine was read and reported before
        // anyone could connect to pdfFinished. The load starts once the viewer is
        // built and its caller has wired it.
        QTimer::singleShot(0, this, [this] { AppStart::runDetached(loadPdf()); });
    }
}

MediaFullscreenViewer::~MediaFullscreenViewer()
{
    // The player's handlers use members of this page, so they are cut off before those members go.
    if (m_videoPlayer)
        m_videoPlayer->disconnect();
    // A page destroyed without close(), for example together with its host, still reports its end
    // here, so that a coroutine waiting for `closed` can finish. After close() the flag stops a
    // second report.
    if (!m_closed) {
        m_closed = true;
        Q_EMIT closed();
    }
}

// Builds the one page that suits m_kind and returns it for the room under the bar. The members of
// the other kinds are left alone, which is why refreshBar() and retranslate() test them before
// use.
QWidget *MediaFullscreenViewer::_buildContent()
{
    auto *host = new QWidget(this);
    auto *stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);
    switch (m_kind) {
    case media::ViewerKind::image: {
        auto *layers = new QStackedLayout;
        // StackAll shows both layers at once. The layer added first stays the current one and lies
        // on top, here the spinner, so it lets the mouse through to the picture beneath it.
        layers->setStackingMode(QStackedLayout::StackAll);
        m_image = new ZoomableImageView(host);
        m_image->setObjectName(QStringLiteral("mediaViewerImage"));
        m_imageSpinner = new Spinner(Qt::white, host, 36);
        auto *spinnerHost = new QWidget(host);
        spinnerHost->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *sl = new QVBoxLayout(spinnerHost);
        sl->addWidget(m_imageSpinner, 0, Qt::AlignCenter);
        layers->addWidget(spinnerHost);
        layers->addWidget(m_image);
        stack->addLayout(layers);
        // Connected before load(), which reports an invalid address at once; the other way round
        // the spinner would turn for ever.
        connect(m_image, &ZoomableImageView::finished, spinnerHost, &QWidget::hide);
        m_image->load(UrlEncoding::toUrl(m_url));
        break;
    }
    case media::ViewerKind::video: {
        auto *page = new QWidget(host);
        // Unlike the layers of a picture, this stack shows one page at a time: first the spinner,
        // later the player or the failure text.
        m_videoStack = new QStackedLayout(page);
        auto *spinnerHost = new QWidget(page);
        auto *sl = new QVBoxLayout(spinnerHost);
        m_videoSpinner = new Spinner(Qt::white, spinnerHost, 36);
        m_videoSpinner->setObjectName(QStringLiteral("mediaViewerVideoLoading"));
        sl->addStretch();
        sl->addWidget(m_videoSpinner, 0, Qt::AlignHCenter);
        // How much of a network video has arrived, while it is copied before playing.
        m_videoProgress = new QLabel(spinnerHost);
        m_videoProgress->setObjectName(QStringLiteral("mediaViewerVideoProgress"));
        m_videoProgress->setTextFormat(Qt::PlainText);
        m_videoProgress->setAlignment(Qt::AlignCenter);
        m_videoProgress->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));
        // Hidden until a share is known: a video whose total size is not told shows the spinner
        // alone.
        m_videoProgress->hide();
        sl->addSpacing(12);
        sl->addWidget(m_videoProgress);
        sl->addStretch();
        m_videoStack->addWidget(spinnerHost);
        m_videoFailureHost = new QWidget(page);
        auto *fl = new QVBoxLayout(m_videoFailureHost);
        fl->setContentsMargins(32, 0, 32, 0);
        fl->setSpacing(12);
        fl->addStretch();
        QLabel *broken = Icon::label(QStringLiteral("broken_image"), 64, Qt::white, m_videoFailureHost);
        fl->addWidget(broken, 0, Qt::AlignHCenter);
        m_videoFailure = new QLabel(m_videoFailureHost);
        m_videoFailure->setObjectName(QStringLiteral("mediaViewerVideoFailure"));
        m_videoFailure->setTextFormat(Qt::PlainText);
        m_videoFailure->setWordWrap(true);
        m_videoFailure->setAlignment(Qt::AlignCenter);
        m_videoFailure->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        QFont ff = m_videoFailure->font();
        ff.setPointSize(14);
        m_videoFailure->setFont(ff);
        fl->addWidget(m_videoFailure);
        fl->addStretch();
        m_videoStack->addWidget(m_videoFailureHost);
        stack->addWidget(page);
        break;
    }
    case media::ViewerKind::audio: {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(32, 0, 32, 0);
        // The card loads its source by itself as soon as it is made, so nothing more has to be
        // started for a sound.
        m_audio = new FullscreenAudioPlayer(m_url, m_shownName, host);
        m_audio->setMaximumWidth(500);
        row->addWidget(m_audio);
        stack->addLayout(row);
        break;
    }
    case media::ViewerKind::pdf: {
        auto *layers = new QStackedLayout;
        layers->setStackingMode(QStackedLayout::StackAll);
        // Qt PDF is in the media module; without it the load below says the file
        // cannot be shown.
        m_pdfPane = MediaModule::createPdfPane(host, this);
        m_pdfView = m_pdfPane ? m_pdfPane->widget() : nullptr;
        if (m_pdfView) {
            m_pdfView->setObjectName(QStringLiteral("mediaViewerPdf"));
            m_pdfView->setStyleSheet(QStringLiteral("QPdfView { background: #202020; border: none; }"));
            m_pdfView->setFocusPolicy(Qt::StrongFocus);
        }
        auto *spinnerHost = new QWidget(host);
        spinnerHost->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *sl = new QVBoxLayout(spinnerHost);
        m_pdfSpinner = new Spinner(Qt::white, spinnerHost, 36);
        sl->addWidget(m_pdfSpinner, 0, Qt::AlignCenter);
        // First into the stack and so on top, as with a picture. When there is no pane, the
        // spinner is the sole layer until loadPdf() hides it.
        layers->addWidget(spinnerHost);
        if (m_pdfView)
            layers->addWidget(m_pdfView);
        stack->addLayout(layers);
        break;
    }
    case media::ViewerKind::other:
        stack->addWidget(buildOtherCard());
        break;
    }
    return host;
}

QPdfDocument *MediaFullscreenViewer::pdfDocument() const
{
    return m_pdfPane ? m_pdfPane->document() : nullptr;
}

QPdfView *MediaFullscreenViewer::pdfView() const
{
    return m_pdfPane ? m_pdfPane->view() : nullptr;
}

// The card for a file that is not shown here: icon, name, type and a large download button. The
// text of the button comes from retranslate(), which runs after the content is built.
QWidget *MediaFullscreenViewer::buildOtherCard()
{
    auto *card = new QWidget(this);
    auto *col = new QVBoxLayout(card);
    col->setAlignment(Qt::AlignCenter);
    col->setSpacing(12);
    QLabel *icon = Icon::label(media::viewerFileIcon(m_mime), 80, Qt::white, card);
    icon->setObjectName(QStringLiteral("mediaViewerFileIcon"));
    icon->setProperty("iconName", media::viewerFileIcon(m_mime));
    col->addWidget(icon, 0, Qt::AlignHCenter);
    m_otherName = new QLabel(m_shownName, card);
    m_otherName->setObjectName(QStringLiteral("mediaViewerFileName"));
    m_otherName->setTextFormat(Qt::PlainText);
    m_otherName->setWordWrap(true);
    m_otherName->setAlignment(Qt::AlignCenter);
    QFont nf = m_otherName->font();
    nf.setPointSize(18);
    m_otherName->setFont(nf);
    m_otherName->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    col->addWidget(m_otherName);
    m_otherType = new QLabel(m_mime, card);
    m_otherType->setObjectName(QStringLiteral("mediaViewerMimeType"));
    m_otherType->setTextFormat(Qt::PlainText);
    m_otherType->setAlignment(Qt::AlignCenter);
    QFont mf = m_otherType->font();
    mf.setPointSize(14);
    m_otherType->setFont(mf);
    m_otherType->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));
    col->addWidget(m_otherType);
    col->addSpacing(12);
    m_downloadFile = new QPushButton(card);
    m_downloadFile->setObjectName(QStringLiteral("mediaViewerDownloadFileButton"));
    // Drawn for the pixel ratio of the screen, so that the icon stays sharp on a dense display.
    m_downloadFile->setIcon(QIcon(Icon::pixmap(QStringLiteral("download"), 20, Qt::black, devicePixelRatioF())));
    m_downloadFile->setCursor(Qt::PointingHandCursor);
    m_downloadFile->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: black; border: none; border-radius: 8px; padding: 10px 20px; "
        "font-weight: 600; }"
        "QPushButton:disabled { background: rgba(255,255,255,140); }"
        "QPushButton:focus { border: 2px solid #2563EB; }"));
    // Same coroutine as the button in the bar; its m_downloading guard keeps the two from
    // downloading at the same time.
    connect(m_downloadFile, &QPushButton::clicked, this, [this] { _downloadFile(); });
    col->addWidget(m_downloadFile, 0, Qt::AlignHCenter);
    return card;
}

void MediaFullscreenViewer::_initializeVideoPlayer()
{
    // The player copies a network video to the disk before opening it (its backend
    // would open the stream on this thread), so the page keeps turning and the spinner
    // shows meanwhile; the copy stops with the player when the page closes.
    m_videoPlayer = MediaPlayer::create(this);
    // Shared by the handlers, which live on after this function returns. It lets the first of the
    // two start signals build the view and makes the other do nothing.
    auto ready = std::make_shared<bool>(false);
    const auto start = [this, ready] {
        if (*ready || !m_videoPlayer || m_closed)
            return;
        *ready = true;
        // The view exists before play() is called, so it is already listening when the state turns
        // to playing; otherwise its button would keep the wrong icon.
        m_video = new VideoPlayerView(m_videoPlayer, this);
        m_videoStack->addWidget(m_video);
        m_videoStack->setCurrentWidget(m_video);
        // The controls start playback at once and do not loop.
        m_videoPlayer->play();
        // The keyboard moves to the player unless the user took it elsewhere meanwhile.
        if (QWidget *focus = QApplication::focusWidget(); !focus || focus == this || !isAncestorOf(focus))
            m_video->setFocus(Qt::OtherFocusReason);
    };
    // A length of 0 says nothing yet and does not start playback.
    connect(m_videoPlayer, &MediaPlayer::durationChanged, this, [start](qint64 ms) {
        if (ms > 0)
            start();
    });
    // A video that does not tell its length still plays; its times read 00:00.
    connect(m_videoPlayer, &MediaPlayer::opened, this, start);
    connect(m_videoPlayer, &MediaPlayer::loadingProgress, this, [this](qint64 received, qint64 total) {
        if (total <= 0)
            return;
        // A whole per cent held within 0 to 100: 3,000,000 of 12,000,000 bytes gives 25. The
        // number is stored, so that a change of language can write the line again.
        m_videoPercent = int(std::clamp<qint64>(received * 100 / total, 0, 100));
        refreshVideoProgress();
    });
    connect(m_videoPlayer, &MediaPlayer::failed, this, [this, ready](const QString &message) {
        qWarning().noquote() << "[MediaViewer] Video failed:" << message;
        // Back and download stay; the page says why there is nothing (more) to play,
        // also when the video failed after it had started.
        if (m_videoPlayer && !m_closed)
            showVideoFailure(m_videoPlayer->failure());
    });
    const QUrl url = UrlEncoding::toUrl(m_url);
    if (!url.isValid() || url.scheme().isEmpty()) {
        qWarning().noquote() << "[MediaViewer] Video failed: invalid address";
        // The failure is wrapped as an exception, like those of the player, so that
        // failureTextOf() words both and can word them again in another language.
        showVideoFailure(std::make_exception_ptr(MediaFileError("The video's address is not valid")));
        return;
    }
    // Comes after the connections, so that nothing the player reports while opening is missed.
    m_videoPlayer->setSource(url);
}

QString MediaFullscreenViewer::failureTextOf(const std::exception_ptr &cause)
{
    // Throwing the stored exception again is how its type is found out. The clauses are tried from
    // the top, so the two media errors stand before std::exception. A null cause and an exception
    // of some other type both fall through to the general sentence at the end.
    try {
        if (cause)
            std::rethrow_exception(cause);
    } catch (const MediaTooLargeError &e) {
        // The cap is told in whole units of 1024 * 1024 bytes: 209715200 reads as 200.
        return L10n::trArgs(QStringLiteral("The video is larger than %s MB, so it is not played here. Download it instead."),
                            {QString::number(e.capBytes() / (1024 * 1024))});
    } catch (const MediaFileError &) {
        return L10n::tr(QStringLiteral("This video cannot be played."));
    } catch (const std::exception &e) {
        return mensagemDeErro(e);
    } catch (...) {
    }
    return L10n::tr(QStringLiteral("This video cannot be played."));
}

void MediaFullscreenViewer::refreshVideoProgress()
{
    // retranslate() calls this for every kind of file, so the label may not exist; a percentage
    // below 0 means that none has been reported.
    if (!m_videoProgress || m_videoPercent < 0)
        return;
    m_videoProgress->setText(
        L10n::trArgs(QStringLiteral("Loading video… %s"), {QStringLiteral("%1 %").arg(m_videoPercent)}));
    m_videoProgress->show();
}

void MediaFullscreenViewer::showVideoFailure(std::exception_ptr cause)
{
    // The cause is stored and not just its text, because the sentence must be made anew when the
    // language changes.
    m_videoFailureCause = std::move(cause);
    m_videoFailed = true;
    m_videoFailure->setText(failureTextOf(m_videoFailureCause));
    m_videoStack->setCurrentWidget(m_videoFailureHost);
    // The page changes without the focus moving, so a screen reader has to be told to read the new
    // text.
    QAccessibleEvent alert(m_videoFailure, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// Gets the document as an open file, hands it to the pane, waits for the pane's verdict and
// reports it through pdfFinished. Failures of all steps meet in `failure` and share the ending
// below. When the page goes or closes during the wait, or the download is cancelled, the coroutine
// leaves without a report.
QCoro::Task<void> MediaFullscreenViewer::loadPdf()
{
    QPointer<MediaFullscreenViewer> self(this);
    const QUrl url = UrlEncoding::toUrl(m_url);
    QString failure;
    // The document is read from a file as the pages are drawn, never held whole.
    std::unique_ptr<QFile> source;
    try {
        // A local file is opened where it lies. A remote one is first copied into a temporary
        // file, which Qt removes from the disk when its object is destroyed.
        if (url.isLocalFile()) {
            source = std::make_unique<QFile>(url.toLocalFile());
            if (!source->open(QIODevice::ReadOnly))
                throw FileSystemError(source->errorString().toStdString());
        } else {
            auto copy = std::make_unique<QTemporaryFile>();
            if (!copy->open())
                throw FileSystemError(copy->errorString().toStdString());
            StreamedDownload::Request request;
            request.url = url;
            request.maxBytes = MediaCache::kPlaybackCap;
            request.wholeLimit = std::chrono::milliseconds(kAttachmentDownloadLimitMs);
            request.owner = this;
            request.headers = {{"Accept", "application/pdf"}};
            co_await StreamedDownload::streamTo(std::move(request), copy.get());
            // The page may have gone during the download, and from here on members are used again.
            if (!self)
                co_return;
            // Writing left the position at the end of the copy, where a reader would find nothing.
            if (!copy->seek(0))
                throw FileSystemError(copy->errorString().toStdString());
            source = std::move(copy);
        }
    } catch (const DownloadCancelled &) {
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        failure = mensagemDeErro(std::current_exception());
    }
    if (failure.isEmpty() && !m_pdfPane)
        failure = L10n::tr(QStringLiteral("This file cannot be shown as a PDF document."));
    if (failure.isEmpty()) {
        // release() gives up this frame's hold on the file, which must stay open after the
        // coroutine has ended, as pages are still read from it.
        m_pdfPane->load(source.release());
        // The wait ends with the document's next status or with the page: a page closed
        // while the document parses takes the document with it, whose status then never
        // changes again. The gate lives here, in the wait itself, so it outlives both.
        WakeGate gate;
        m_pdfPane->setStatusListener([&gate] { gate.wake(); });
        // The listener goes with this wait, however it ends (the pane goes with the page).
        struct ListenerRelease
        {
            // The pane is held by a plain pointer and goes with the page, so the viewer is watched
            // in its place: once it is gone the pane must not be touched.
            QPointer<MediaFullscreenViewer> viewer;
            PdfPane *pane;
            // Declared after the gate and so destroyed before it: the listener, which refers to
            // the gate, is taken away while the gate still exists.
            ~ListenerRelease()
            {
                if (viewer)
                    pane->setStatusListener({});
            }
        } release{self, m_pdfPane};
        // Both signals are needed: `closed` comes while the page still exists and is merely
        // hidden, `destroyed` when it goes. With the gate as context, the connections end with
        // this wait.
        QObject::connect(this, &QObject::destroyed, &gate, [&gate] { gate.wake(); });
        QObject::connect(this, &MediaFullscreenViewer::closed, &gate, [&gate] { gate.wake(); });
        // Being woken does not say why, so the status is read again; while it is still loading,
        // the wait goes on.
        while (m_pdfPane->status() == PdfPane::Status::loading) {
            co_await gate;
            // The pointer is tested first, since m_closed belongs to the page that may be gone.
            // The same return keeps the loop from asking a destroyed pane for its status.
            if (!self || m_closed)
                co_return;
        }
        if (m_pdfPane->status() == PdfPane::Status::ready) {
            m_pdfSpinner->hide();
            qDebug().noquote() << QStringLiteral("[PDF] ✅ Document loaded successfully!");
            qDebug().noquote() << QStringLiteral("[PDF] Pages: %1").arg(m_pdfPane->pageCount());
            // Set before the signal, so that a handler which reads the result finds it there.
            m_pdfResult = true;
            Q_EMIT pdfFinished(true);
            co_return;
        }
        // The engine's own words go to the log below; the user reads ours.
        failure = L10n::tr(QStringLiteral("This file cannot be shown as a PDF document."));
    }
    // Common ending for a file that could not be fetched, a missing pane and a document that the
    // pane refused.
    m_pdfSpinner->hide();
    qDebug().noquote() << QStringLiteral("[PDF] ❌ Load failed!");
    qDebug().noquote() << QStringLiteral("[PDF] Error: ")
                              + (m_pdfPane ? m_pdfPane->errorText() : QStringLiteral("Qt PDF is not available"));
    qDebug().noquote() << QStringLiteral("[PDF] Description: ") + failure;
    qDebug().noquote() << QStringLiteral("[PDF] URL: ") + m_url;
    showMessage(L10n::trArgs(QStringLiteral("Failed to load PDF: %s"), {failure}), QColor(0xFFF44336), 5000);
    m_pdfResult = false;
    Q_EMIT pdfFinished(false);
}

// Saves the attachment and tells the user how it went. The flag is raised before the first wait,
// so a second click on either download button returns at once; it is lowered on success and on a
// caught failure alike, as long as the page is still there.
QCoro::Task<void> MediaFullscreenViewer::_downloadFile()
{
    if (m_downloading)
        co_return;
    QPointer<MediaFullscreenViewer> self(this);
    m_downloading = true;
    refreshBar();
    bool ok = false;
    // A copy in the coroutine's own frame, which stays valid when the page and its members go
    // during the wait.
    const QString name = m_name;
    try {
        // Closing the viewer stops the download and leaves no file.
        const QString written = co_await downloadAttachment(m_url, name, this);
        ok = true;
        // The name of the file written, which differs from the sender's when one of
        // that name was there already.
        if (self)
            showMessage(L10n::trArgs(QStringLiteral("Downloaded: %s"), {QFileInfo(written).fileName()}),
                        QColor(0xFF2563EB), 2000);
    } catch (const std::exception &e) {
        // Every failed download is said, a refused reply included.
        if (self)
            showMessage(L10n::trArgs(QStringLiteral("Download failed: %s"), {mensagemDeErro(e)}), QColor(0xFFF44336),
                        4000);
    }
    if (!self)
        co_return;
    // The page is put back in order before the signal, so a handler already finds the buttons
    // ready for another download.
    m_downloading = false;
    refreshBar();
    Q_EMIT downloadFinished(ok);
}

void MediaFullscreenViewer::showMessage(const QString &text, const QColor &colour, int ms)
{
    m_lastMessage = text;
    SnackBar::Options options;
    options.background = colour;
    options.text = Qt::white;
    options.duration = std::chrono::milliseconds(ms);
    // The message is attached to this page and then raised, so that the content does not cover it.
    // show() may give no bar, hence the test.
    SnackBar *bar = SnackBar::show(this, text, options);
    if (bar)
        bar->raise();
}

void MediaFullscreenViewer::refreshBar()
{
    // Button and spinner trade places in the bar. The button on the file card stays visible but is
    // disabled, and it exists for that kind of file alone.
    m_download->setVisible(!m_downloading);
    m_barSpinner->setVisible(m_downloading);
    if (m_downloadFile)
        m_downloadFile->setEnabled(!m_downloading);
}

// Writes all translated text of the page again, at the end of the construction and on a change of
// language. State is kept as data, such as the percentage and the cause of a failure, so that the
// sentences can be rebuilt here.
void MediaFullscreenViewer::retranslate()
{
    setAccessibleName(L10n::trArgs(QStringLiteral("Attachment: %s"), {m_shownName}));
    m_back->setAccessibleName(L10n::tr(QStringLiteral("Back")));
    m_back->setToolTip(m_back->accessibleName());
    m_download->setAccessibleName(L10n::tr(QStringLiteral("Download")));
    m_download->setToolTip(m_download->accessibleName());
    m_barSpinner->setAccessibleName(L10n::tr(QStringLiteral("Downloading")));
    if (m_downloadFile) {
        m_downloadFile->setText(L10n::tr(QStringLiteral("Download File")));
        m_downloadFile->setAccessibleName(m_downloadFile->text());
    }
    if (m_image)
        m_image->setAccessibleName(L10n::trArgs(QStringLiteral("Picture: %s"), {m_shownName}));
    if (m_pdfView)
        m_pdfView->setAccessibleName(L10n::trArgs(QStringLiteral("Document: %s"), {m_shownName}));
    if (m_video)
        m_video->retranslate();
    if (m_videoSpinner)
        m_videoSpinner->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
    refreshVideoProgress();
    // The label exists for videos alone, and this flag is set just where it does.
    if (m_videoFailed)
        m_videoFailure->setText(failureTextOf(m_videoFailureCause));
    const QFontMetrics fm(m_title->font());
    m_title->setText(fm.elidedText(m_shownName, Qt::ElideRight, std::max(40, m_title->width())));
    m_title->setToolTip(m_shownName);
    refreshBar();
}

void MediaFullscreenViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void MediaFullscreenViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

bool MediaFullscreenViewer::eventFilter(QObject *watched, QEvent *event)
{
    // The layout of the bar can set the width of the title after the page's own resizeEvent() has
    // run, so the label is watched as well. The event is passed on, so the label still handles its
    // resize.
    if (watched == m_title && event->type() == QEvent::Resize)
        elideTitle();
    return QWidget::eventFilter(watched, event);
}

void MediaFullscreenViewer::elideTitle()
{
    const QFontMetrics fm(m_title->font());
    // Cuts the full name, not the text now shown, so that letters come back when the window grows.
    // The floor of 40 equals the label's minimum width.
    m_title->setText(fm.elidedText(m_shownName, Qt::ElideRight, std::max(40, m_title->width())));
}

void MediaFullscreenViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Paints the whole page black: it has no background of its own, and the chat would otherwise
    // show through around the content.
    p.fillRect(rect(), Qt::black);
}

// Reached when the focused control did not use the key, since the views here pass unknown keys on
// to their parent.
void MediaFullscreenViewer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Opens the page and finishes when it has closed, however that comes about. FocusKeeper hears of
// the opening before the focus moves, while the opener still has it. The page belongs to its host,
// and nothing after the wait touches it.
QCoro::Task<void> MediaFullscreenViewer::show(QWidget *context, QString fileUrl, QString fileName, QString mimeType)
{
    RootNavigator *navigator = rootNavigatorOf(context);
    // With a navigator the page goes into its overlay host and onto its list, and close() takes it
    // off again. Without one it is a plain child of the window and deletes itself.
    QWidget *host = navigator ? navigator->overlayHost() : context->window();
    QPointer<MediaFullscreenViewer> viewer = new MediaFullscreenViewer(fileUrl, fileName, mimeType, host);
    viewer->setGeometry(host->rect());
    // What opened it (the picture) takes the keyboard back when it closes.
    FocusKeeper::opening(viewer);
    if (navigator)
        navigator->pushOverlay(viewer);
    // The static show() of this class hides the one inherited from QWidget, so the base class has
    // to be named.
    viewer->QWidget::show();
    viewer->raise();
    // The keyboard starts on the content, so Space plays a video instead of pressing Back.
    viewer->initialFocus()->setFocus(Qt::OtherFocusReason);
    // A viewer destroyed with its host still tells `closed`, but from its destructor: a
    // queued wait on that signal would be dropped with the viewer and this frame would
    // stay suspended for ever. The gate lives here, so it outlives the viewer.
    WakeGate ended;
    QObject::connect(viewer.data(), &MediaFullscreenViewer::closed, &ended, [&ended] { ended.wake(); });
    co_await ended;
}

// Picks the widget that can use the keys at this moment. Where the content is not ready, the page
// itself takes them, so Escape still closes it; the casts are there because the method is const.
QWidget *MediaFullscreenViewer::initialFocus() const
{
    switch (m_kind) {
    case media::ViewerKind::image:
        return m_image;
    case media::ViewerKind::video:
        // Until the video is ready the page itself holds the keyboard; the player takes
        // it when it appears.
        return m_video ? static_cast<QWidget *>(m_video) : const_cast<MediaFullscreenViewer *>(this);
    case media::ViewerKind::audio:
        // The card shows once the sound is loaded; until then the page holds the keys.
        if (m_audio->playButton()->isVisibleTo(m_audio))
            return m_audio->playButton();
        return const_cast<MediaFullscreenViewer *>(this);
    case media::ViewerKind::pdf:
        return m_pdfView ? m_pdfView : const_cast<MediaFullscreenViewer *>(this);
    case media::ViewerKind::other:
        return m_downloadFile;
    }
    return m_back;
}

// Ends the page once, whether by Back, by Escape or by a caller. The order counts: the flag comes
// first, so that a repeated call or the destructor does not report again, and the page is hidden
// before `closed` tells others.
void MediaFullscreenViewer::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // The page is deleted later, not here, so the sound has to be stopped now.
    if (m_videoPlayer)
        m_videoPlayer->pause();
    // Told before hide(), which makes Qt take the focus away from the controls of the page.
    FocusKeeper::closing(this);
    hide();
    QPointer<MediaFullscreenViewer> self(this);
    // Looked up before the signal, because a handler of `closed` may destroy the page and there
    // would be nothing left to ask. Both pointers are guarded, so what is gone reads as null
    // afterwards.
    QPointer<RootNavigator> navigator(rootNavigatorOf(this));
    Q_EMIT closed();
    if (!self)
        return;
    // Off the navigator's list now (it deletes the viewer later): the focus the keeper
    // hands back to the picture must come after the navigator's own drop of the focus
    // on a change of layers, not before it.
    if (navigator)
        navigator->popOverlay(self);
    else
        self->deleteLater();
}

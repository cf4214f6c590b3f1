/*
 * Shows a video attachment as a tile that passes from a turning circle to either the still with
 * its play mark or a broken picture. The constructor starts the fetch of the first frame, which
 * fills m_frame and m_duration, sets m_ready or m_failed, stops the circle and emits prepared().
 * Painting and the accessible name follow those fields, so both are refreshed once they are set. A
 * click opens the full-screen viewer in every state.
 */
#include "widgets/tickets/video_message_preview.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "services/media_cache.h"
#include "services/tickets/media_rules.h"
#include "utils/url_encoding.h"
#include "widgets/common/icon.h"
#include "widgets/tickets/media_fullscreen_viewer.h"

#include <QDebug>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

VideoMessagePreview::VideoMessagePreview(QString videoUrl, QString fileName, double width, double height,
                                         bool ownMessage, QWidget *parent)
    : QAbstractButton(parent), m_url(std::move(videoUrl)), m_name(std::move(fileName)), m_size(width, height),
      m_own(ownMessage)
{
    setObjectName(QStringLiteral("videoMessagePreview"));
    setFixedSize(m_size.toSize());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &VideoMessagePreview::_openFullscreen);
    // The progress circle turns while the video is prepared (it stands when motion is
    // reduced).
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_spinAngle = v.toDouble();
        update();
    });
    if (!ReducedMotion::instance()->enabled())
        m_spin->start();
    retranslate();
    // Comes last because the coroutine runs at once up to its first wait: an address that is not
    // valid takes it to m_spin->stop() while still inside this constructor.
    _initializeVideoPreview();
}

QSize VideoMessagePreview::sizeHint() const
{
    return m_size.toSize();
}

QString VideoMessagePreview::durationText() const
{
    return media::formatDuration(m_duration);
}

QCoro::Task<void> VideoMessagePreview::_initializeVideoPreview()
{
    // The tile can be deleted while the frame is fetched, so after the wait this pointer is
    // checked on each path, error paths included, before a member is touched.
    QPointer<VideoMessagePreview> self(this);
    const QUrl url = UrlEncoding::toUrl(m_url);
    try {
        // QUrl also accepts a relative address such as a bare file name, so the scheme is asked
        // for separately.
        if (!url.isValid() || url.scheme().isEmpty())
            throw std::runtime_error("The video's address is not valid");
        const auto source = VideoFrameSource::instance();
        // The tile is the owner: a download made only for it stops when it goes.
        VideoStill still = co_await source->firstFrameFor(url, this);
        if (!self)
            co_return;
        m_frame = still.frame;
        m_duration = still.durationMs;
        m_ready = true;
    } catch (const MediaTooLargeError &) {
        if (!self)
            co_return;
        // Too large to fetch for a still: the tile shows its play mark on black and
        // the viewer plays it.
        m_ready = true;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qWarning().noquote() << "[VideoPreview] failed:" << e.what();
        m_failed = true;
    }
    // Success, a video too large and a failure all arrive here. Without the stop the endless
    // animation would go on repainting a finished tile.
    m_spin->stop();
    retranslate();
    update();
    // Sent last, when the fields are settled, and after a failure too: a listener has to ask
    // failed().
    Q_EMIT prepared();
}

void VideoMessagePreview::paintRoundedPlay(QPainter &p, QPointF c)
{
    // A play triangle of about 40 logical pixels with rounded corners: the triangle
    // drawn smaller and stroked with a round join gives its soft tips.
    constexpr double r = 3.0;
    QPainterPath triangle;
    // With r = 3 the corners lie at (-5, -7), (8, 0) and (-5, 7) from the centre; the stroke of 6
    // adds 3 around them, so the left side lands at -8.
    triangle.moveTo(c.x() - 8 + r, c.y() - 13 + 2 * r);
    triangle.lineTo(c.x() + 14 - 2 * r, c.y());
    triangle.lineTo(c.x() - 8 + r, c.y() + 13 - 2 * r);
    triangle.closeSubpath();
    p.save();
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::white, 2 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(triangle);
    // Gives the caller back its pen: paintEvent() fills the length badge afterwards and counts on
    // having no outline.
    p.restore();
}

void VideoMessagePreview::_openFullscreen()
{
    // The viewer always plays it as a video, whatever the file really is.
    MediaFullscreenViewer::show(this, m_url, m_name, QStringLiteral("video/mp4"));
}

void VideoMessagePreview::retranslate()
{
    if (m_ready && m_duration > 0)
        setAccessibleName(L10n::trArgs(QStringLiteral("Video, %s. Open"), {durationText()}));
    else
        setAccessibleName(L10n::tr(QStringLiteral("Video. Open")));
    setToolTip(m_name);
}

void VideoMessagePreview::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QAbstractButton::changeEvent(event);
}

void VideoMessagePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    constexpr double radius = 14;
    // Rounded everywhere but the one square corner at the bottom.
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // Uniting the rounded shape with a 14 by 14 square fills up that one corner; the clip then
    // shapes the black ground, the frame and the badge alike.
    const QRectF square = m_own ? QRectF(r.right() - radius, r.bottom() - radius, radius, radius)
                                : QRectF(r.left(), r.bottom() - radius, radius, radius);
    QPainterPath corner;
    corner.addRect(square);
    path = path.united(corner);
    p.setClipPath(path);
    p.fillRect(r, Qt::black);

    const QPointF c = r.center();
    if (!m_ready) {
        if (m_failed) {
            Icon::paint(p, QRectF(c.x() - 32, c.y() - 32, 64, 64), QStringLiteral("broken_image"), 64,
                        QColor(0xFF9E9E9E));
        } else {
            p.setPen(QPen(QColor(255, 255, 255, 60), 3));
            p.drawEllipse(c, 16, 16);
            p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
            // Qt counts sixteenths of a degree, anticlockwise from three o'clock. Taking 90 minus
            // the angle starts the arc at twelve and moves it clockwise: an angle of 90 gives 0,
            // three o'clock. The negative span draws 100 degrees clockwise.
            p.drawArc(QRectF(c.x() - 16, c.y() - 16, 32, 32), int((90 - m_spinAngle) * 16), -100 * 16);
        }
    } else {
        if (!m_frame.isNull()) {
            // Covers the tile at the video's own aspect, cropped.
            const QSizeF s = QSizeF(m_frame.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            // A 1920 by 1080 frame in a 270 by 270 tile becomes 480 by 270 and starts 105 left of
            // the tile, so 105 is cut off at each side.
            p.drawImage(QRectF(c - QPointF(s.width() / 2, s.height() / 2), s), m_frame);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawEllipse(c, 32, 32);
        paintRoundedPlay(p, c);
    }
    if (m_ready && m_duration > 0) {
        QFont f = font();
        f.setPointSize(12);
        f.setWeight(QFont::Medium);
        const QString text = durationText();
        const QFontMetricsF fm(f);
        const double w = 4 + 14 + 4 + fm.horizontalAdvance(text) + 6;
        const double h = std::max(20.0, fm.height() + 4);
        const QRectF badge(r.right() - 8 - w, r.bottom() - 8 - h, w, h);
        p.setBrush(QColor(0, 0, 0, 179));
        p.drawRoundedRect(badge, 4, 4);
        Icon::paint(p, QRectF(badge.left() + 4, badge.top(), 14, badge.height()), QStringLiteral("videocam"), 14,
                    Qt::white);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(badge.left() + 22, badge.top(), badge.width() - 24, badge.height()), Qt::AlignVCenter,
                   text);
    }
}

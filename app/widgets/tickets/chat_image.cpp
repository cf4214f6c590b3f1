/*
 * Shows one picture as a button, either given ready or fetched by address through the shared
 * picture cache. For an address, start settles at once on a bad address or a cache hit, and
 * otherwise shows a spinner until the download calls back. A FramePlayer holds the frames and
 * replaces the current image as it advances, and paintEvent draws whatever image and flags are set
 * at that moment.
 */
#include "widgets/tickets/chat_image.h"

#include "utils/ui/frame_player.h"
#include "utils/ui/picture_download.h"
#include "utils/url_encoding.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMaxSide = 600;

} // namespace

// A bad address or a cached picture is settled before the constructor returns, without
// finishedLoading. Callers should therefore look at loaded() and failed() first and wait for the
// signal only when both are false.
ChatImage::ChatImage(QString url, QSize size, int radius, QWidget *parent)
    : QAbstractButton(parent), m_url(std::move(url)), m_size(size), m_radius(radius)
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    start();
}

// There is no player and no spinner here, so the frame methods must cope with a null player. A
// null image counts as failed straight away.
ChatImage::ChatImage(QImage image, QSize size, int radius, QWidget *parent)
    : QAbstractButton(parent), m_size(size), m_radius(radius), m_image(std::move(image))
{
    setFixedSize(size);
    m_failed = m_image.isNull();
}

void ChatImage::clearCache()
{
    PictureDownload::clearCache();
}

void ChatImage::setVeiled(bool veiled)
{
    m_veiled = veiled;
    update();
}

void ChatImage::start()
{
    const QUrl url = UrlEncoding::toUrl(m_url);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        m_failed = true;
        return;
    }
    PictureDownload::Request request;
    request.url = url;
    // The shared cache keeps one copy per address for bubbles of every size: decoded to
    // fit the largest of them.
    request.shownSize = QSize(kMaxSide, kMaxSide);
    request.mode = Qt::KeepAspectRatio;
    request.owner = this;
    // Under reduced motion the frames after the first would never show.
    request.animated = FramePlayer::motionAllowed();
    m_player = new FramePlayer(this);
    connect(m_player, &FramePlayer::advanced, this, [this] {
        m_image = m_player->current();
        update();
    });
    // A miss is told by a null first frame, so the list must hold at least one entry. The first
    // frame is copied out before the list is moved into the player.
    if (PictureDownload::Frames hit = PictureDownload::cachedFrames(request); !hit.first().isNull()) {
        m_image = hit.first();
        m_player->setFrames(std::move(hit));
        return;
    }
    m_spinner = new Spinner(Qt::white, this, 24);
    m_spinner->move((m_size.width() - 24) / 2, (m_size.height() - 24) / 2);
    PictureDownload::fetchFramesThen(std::move(request), [this](const PictureDownload::Frames &frames) {
        // A null first frame means the download failed; paintEvent then draws the broken-image
        // icon.
        m_image = frames.first();
        m_failed = m_image.isNull();
        m_player->setFrames(frames);
        if (m_spinner)
            m_spinner->hide();
        update();
        Q_EMIT finishedLoading(!m_image.isNull());
    });
}

int ChatImage::frameIndex() const
{
    return m_player ? m_player->index() : 0;
}

bool ChatImage::playing() const
{
    return m_player && m_player->playing();
}

int ChatImage::frameCount() const
{
    // Without frames in a player the image itself decides: 1 when there is one, 0 when there is
    // none.
    return m_player && m_player->frameCount() > 0 ? m_player->frameCount() : (m_image.isNull() ? 0 : 1);
}

void ChatImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    // The rounding takes up a square as wide as the radius, so adding that square to the path
    // makes the corner sharp and leaves the other three round.
    if (m_square) {
        const double s = m_radius;
        QRectF corner;
        switch (*m_square) {
        case Qt::BottomRightCorner: corner = QRectF(r.right() - s, r.bottom() - s, s, s); break;
        case Qt::BottomLeftCorner: corner = QRectF(r.left(), r.bottom() - s, s, s); break;
        case Qt::TopRightCorner: corner = QRectF(r.right() - s, r.top(), s, s); break;
        case Qt::TopLeftCorner: corner = QRectF(r.left(), r.top(), s, s); break;
        }
        QPainterPath square;
        square.addRect(corner);
        path = path.united(square);
    }
    p.setClipPath(path);
    if (!m_image.isNull()) {
        // Scaled to cover the whole area and centred, with the overflow cut by the clip. A 600 by
        // 400 picture in a 200 square is drawn 300 by 200 from x = -50, losing 50 on each side.
        const QSize scaled = m_image.size().scaled(m_size, Qt::KeepAspectRatioByExpanding);
        const QRect target((m_size.width() - scaled.width()) / 2, (m_size.height() - scaled.height()) / 2,
                           scaled.width(), scaled.height());
        p.drawImage(target, m_image);
        if (m_veiled)
            p.fillRect(r, QColor(0, 0, 0, 110));
    } else {
        p.fillRect(r, QColor(0, 0, 0, 140));
        if (m_failed && m_veiled) {
            // A file on its way up carries its "Uploading..." line across the middle:
            // the icon stands above it, so the line stays readable.
            constexpr qreal kIcon = 36, kLineClearance = 14;
            // In a 200 high bubble the middle is at about 100, so the icon reaches from 50 to 86
            // and leaves 14 clear above the middle.
            const QRectF above(r.center().x() - kIcon / 2, r.center().y() - kLineClearance - kIcon, kIcon, kIcon);
            Icon::paint(p, above, QStringLiteral("broken_image"), 36, QColor(255, 255, 255, 200));
        } else if (m_failed) {
            Icon::paint(p, r, QStringLiteral("broken_image"), 36, QColor(255, 255, 255, 200));
        }
    }
}

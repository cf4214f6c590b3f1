/*
 * Shows a list of images one at a time on a black overlay, with everything but the close button
 * painted by hand. The constructor starts a download per address; its callbacks write into that
 * address's slot in m_pages, and paintEvent draws whatever state the current slot is in. Mouse,
 * wheel, keys and pinch feed goTo, setZoom and toggleControls, which keep the index and zoom in
 * range and ask for a repaint. The closed signal goes out once, from close or from the destructor,
 * and ends the wait in show.
 */
#include "screens/bookings/image_viewer_screen.h"

#include "l10n/l10n.h"
#include "services/bookings/attachment_rules.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/absolute_url.h"
#include "utils/file_utils.h"
#include "utils/ui/picture_download.h"
#include "utils/url_encoding.h"
#include "widgets/common/icon.h"

#include <QCoroSignal>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

namespace {
// Shortest sideways drag, in logical pixels, that turns the page.
constexpr int kSwipeDistance = 60;
// Height of the painted bar at the top; the hint's position is measured from it too.
constexpr int kViewerTopBar = 56;
}

// With a known total this is a share: 512 of 2048 bytes give 0.25. With a total of zero or less
// the byte count itself comes back, 512.0, and paintEvent caps it at 1, which draws a full ring.
double ImageViewerScreen::Page::progress() const
{
    if (received <= 0)
        return 0.0;
    return total > 0 ? double(received) / double(total) : double(received);
}

// m_pages gets one slot per address before any download starts, so the callbacks can write by
// index.
ImageViewerScreen::ImageViewerScreen(const QStringList &addresses, int initialIndex, QWidget *parent)
    : QWidget(parent), m_addresses(addresses), m_pages(addresses.size())
{
    setObjectName(QStringLiteral("imageViewerScreen"));
    setAccessibleName(L10n::tr(QStringLiteral("Image viewer")));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Without this grab no pinch would arrive in event().
    grabGesture(Qt::PinchGesture);
    // The inner max keeps the upper bound at 0 for an empty list, as clamp needs its bounds in
    // order. With three images a start of 5 becomes 2 and -1 becomes 0.
    _index = std::clamp(initialIndex, 0, std::max(0, int(addresses.size()) - 1));

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("imageViewerCloseButton"));
    m_close->setText(Icon::glyph(QStringLiteral("close")));
    m_close->setFont(Icon::font(26));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
    m_close->setAccessibleName(L10n::tr(QStringLiteral("Close")));
    m_close->setToolTip(m_close->accessibleName());
    m_close->setGeometry(8, 8, 40, 40);
    connect(m_close, &QToolButton::clicked, this, &ImageViewerScreen::close);

    // All the pages start loading at once, not just the one on show, so a neighbour may be ready
    // before it is turned to.
    for (int i = 0; i < count(); ++i)
        load(i);
}

ImageViewerScreen::~ImageViewerScreen()
{
    // Closed from outside (the navigator closing every overlay): the wait ends too.
    if (!m_closed) {
        m_closed = true;
        Q_EMIT closed();
    }
}

void ImageViewerScreen::load(int i)
{
    // Only from the service itself, and only up to the cap: the requester wrote the list.
    const auto address = Attachments::serviceAddress(m_addresses[i]);
    if (!address) {
        // The page shows its failure without any request having been sent. No repaint is asked
        // for, because load runs only in the constructor, before the first paint.
        m_pages[i].failed = true;
        return;
    }
    PictureDownload::Request request;
    request.url = *address;
    // A redirect could lead away from the address that was just checked.
    request.followRedirects = false;
    request.owner = this;
    // Progress is recorded for each page, but only the one on show is worth a repaint.
    request.progress = [this, i](qint64 got, qint64 total) {
        m_pages[i].received = got;
        m_pages[i].total = total;
        if (i == _index)
            update();
    };
    // A null image stands for a failed download, so from here on exactly one of loaded and failed
    // is true.
    PictureDownload::fetchThen(std::move(request), [this, i](const QImage &image) {
        m_pages[i].loaded = !image.isNull();
        m_pages[i].failed = image.isNull();
        m_pages[i].image = image;
        update();
    });
}

// Covers the navigator's overlay host, or the top-level window of `context` where there is no
// navigator. The addresses are taken by value, so they do not depend on the caller while the
// coroutine is suspended.
QCoro::Task<void> ImageViewerScreen::show(QWidget *context, QStringList addresses, int initialIndex)
{
    RootNavigator *navigator = rootNavigatorOf(context);
    QWidget *host = navigator ? navigator->overlayHost() : context->window();
    QPointer<ImageViewerScreen> viewer = new ImageViewerScreen(addresses, initialIndex, host);
    viewer->setGeometry(host->rect());
    if (navigator)
        navigator->pushOverlay(viewer);
    // Names QWidget's version outright, since this class has a static show of its own.
    viewer->QWidget::show();
    viewer->raise();
    // Arrow keys and Escape reach keyPressEvent only with the focus here.
    viewer->setFocus();
    // Both ways of ending emit closed, so the wait finishes even when the viewer is destroyed from
    // outside.
    co_await qCoro(viewer.data(), &ImageViewerScreen::closed);
}

// The flag is set before the signal goes out, so a second call from within a handler returns at
// once and the destructor does not emit again.
void ImageViewerScreen::close()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    Q_EMIT closed();
    // Removed on the next turn, so whoever awaits `closed` resumes first.
    QPointer<ImageViewerScreen> self(this);
    QPointer<RootNavigator> navigator(rootNavigatorOf(this));
    QTimer::singleShot(0, qApp, [self, navigator] {
        // The viewer may already have been destroyed by the time the timer fires. The timer hangs
        // on qApp, not on the viewer, so this check is what guards it.
        if (!self)
            return;
        if (navigator)
            navigator->popOverlay(self);
        else
            self->deleteLater();
    });
}

// Counts from one: index 0 of three images reads "1 / 3".
QString ImageViewerScreen::counterText() const
{
    return QString::number(_index + 1) + QStringLiteral(" / ") + QString::number(count());
}

// Steps past either end are ignored, so callers can pass _index + 1 or _index - 1 unchecked and
// the pages do not wrap round. The new page starts fitted and centred.
void ImageViewerScreen::goTo(int index)
{
    if (index < 0 || index >= count() || index == _index)
        return;
    _index = index;
    m_zoom = 1.0;
    m_pan = {};
    update();
}

// Only the close button is a widget to hide; the bar, counter, dots and hint follow m_controls at
// the next paint.
void ImageViewerScreen::toggleControls()
{
    m_controls = !m_controls;
    m_close->setVisible(m_controls);
    update();
}

// Zoom counts from the fitted size, so the covering size has to be put in those terms. A 2000x800
// image in a 1000x800 window has scales 0.5 and 1: it fits at 0.5, covers at 1, which is zoom 2,
// and the limit is 6. Without an image or a size the plain 3 avoids a division by zero.
double ImageViewerScreen::maxZoom() const
{
    // value() gives a default page when the list is empty, where indexing would be out of range.
    const Page &p = m_pages.value(_index);
    if (p.image.isNull() || width() <= 0 || height() <= 0)
        return kMaxZoomOfCover;
    const double sx = double(width()) / p.image.width(), sy = double(height()) / p.image.height();
    return kMaxZoomOfCover * std::max(sx, sy) / std::min(sx, sy);
}

void ImageViewerScreen::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 1.0, maxZoom());
    // clamp returns exactly 1.0 at the lower bound, so the comparison holds; a fitted image goes
    // back to the centre.
    if (m_zoom == 1.0)
        m_pan = {};
    update();
}

// Fits the image, enlarges it, centres it and then shifts it by the pan. In a 1000x800 window a
// 2000x800 image is 1000x400 at (0, 200); at zoom 2 it is 2000x800 at (-500, 0).
QRectF ImageViewerScreen::imageRect(const Page &p) const
{
    const QSizeF fitted = QSizeF(p.image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2) + m_pan, fitted);
}

void ImageViewerScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    // Has to come before m_pages is indexed, since an empty list has no page 0.
    if (count() == 0)
        return;
    const Page &p = m_pages[_index];
    const QPointF centre = rect().center();
    if (p.loaded) {
        painter.drawImage(imageRect(p), p.image);
    } else if (p.failed) {
        Icon::paint(painter, QRectF(centre.x() - 32, centre.y() - 56, 64, 64), FileUtils::getFileIcon(m_addresses[_index]),
                    64, QColor(255, 255, 255, 128));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, centre.y() + 14, width(), 24), Qt::AlignHCenter,
                         L10n::tr(QStringLiteral("Failed to load image")));
    } else {
        const QRectF ring(centre.x() - 20, centre.y() - 20, 40, 40);
        painter.setPen(QPen(QColor(255, 255, 255, 60), 3));
        painter.drawEllipse(ring);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise. The arc
        // therefore starts at the top, and its negative span runs clockwise: a quarter loaded
        // gives -1440.
        painter.drawArc(ring, 90 * 16, -int(360 * 16 * std::min(1.0, p.progress())));
    }
    if (!m_controls)
        return;
    painter.fillRect(QRectF(0, 0, width(), kViewerTopBar), QColor(0, 0, 0, 128));
    // A single image gets the bar but no counter, dots or hint.
    if (!showsCounter())
        return;
    QFont f = font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, width(), kViewerTopBar), Qt::AlignCenter, counterText());

    // The dots, 40 above the bottom edge.
    const int dot = 8, gap = 8;
    // Three images make 3 * 8 + 2 * 8 = 40, and the backing adds 12 on each side for a width of
    // 64.
    const double rowWidth = count() * dot + (count() - 1) * gap;
    QRectF backing(centre.x() - rowWidth / 2 - 12, height() - 40 - dot - 8, rowWidth + 24, dot + 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawRoundedRect(backing, backing.height() / 2, backing.height() / 2);
    for (int i = 0; i < count(); ++i) {
        painter.setBrush(i == _index ? QColor(Qt::white) : QColor(255, 255, 255, 102));
        painter.drawEllipse(QRectF(backing.left() + 12 + i * (dot + gap), backing.top() + 8, dot, dot));
    }

    const QString hint = L10n::tr(QStringLiteral("Swipe to navigate • Pinch to zoom • Tap to hide"));
    QFont hf = font();
    hf.setPixelSize(13);
    painter.setFont(hf);
    const QFontMetrics fm(hf);
    const int hw = fm.horizontalAdvance(hint) + 28;
    const QRectF hintBox(centre.x() - hw / 2.0, kViewerTopBar + 60 - 8, hw, fm.height() + 14);
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawRoundedRect(hintBox, hintBox.height() / 2, hintBox.height() / 2);
    painter.setPen(Qt::white);
    painter.drawText(hintBox, Qt::AlignCenter, hint);
}

// Each press starts as a click; mouseMoveEvent turns it into a drag.
void ImageViewerScreen::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = m_lastMove = event->position();
    m_dragged = false;
}

void ImageViewerScreen::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF delta = event->position() - m_lastMove;
    m_lastMove = event->position();
    // A few pixels of jitter still count as a click: 3 across and 3 down make 6 and pass, 4 and 3
    // do not. The flag stays set until the next press, so returning to the start does not make a
    // click again.
    if ((event->position() - m_pressAt).manhattanLength() > 6)
        m_dragged = true;
    if (m_zoom > 1.0) {
        m_pan += delta;
        update();
    }
}

// A click toggles the controls. A drag turns the page only at the fitted size, since on a zoomed
// image it has already panned: -75 goes to the next image, 75 to the one before, 40 nowhere.
void ImageViewerScreen::mouseReleaseEvent(QMouseEvent *event)
{
    const double dx = event->position().x() - m_pressAt.x();
    if (!m_dragged) {
        toggleControls();
    } else if (m_zoom <= 1.0 && std::abs(dx) >= kSwipeDistance) {
        goTo(_index + (dx < 0 ? 1 : -1));
    }
}

// The two factors are inverses, so a step in and a step out cancel unless the limit cut one short.
void ImageViewerScreen::wheelEvent(QWheelEvent *event)
{
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15));
}

void ImageViewerScreen::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right: goTo(_index + 1); break;
    case Qt::Key_Left: goTo(_index - 1); break;
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Plus: setZoom(m_zoom * 1.25); break;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); break;
    default: QWidget::keyPressEvent(event);
    }
}

// The largest zoom depends on the window's proportions, so the present zoom is clamped again for
// the new size.
void ImageViewerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setZoom(m_zoom);
}

bool ImageViewerScreen::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *g = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(g->gesture(Qt::PinchGesture))) {
            // scaleFactor is the change since the gesture's last step, so it multiplies the
            // present zoom.
            setZoom(m_zoom * pinch->scaleFactor());
            return true;
        }
    }
    return QWidget::event(event);
}

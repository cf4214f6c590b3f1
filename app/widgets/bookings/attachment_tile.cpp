/*
 * Draws one attachment as a square button that is in one of three states: file icon, loading ring
 * or picture. The constructor starts a fetch for image addresses; its callbacks store the progress
 * and then the decoded picture, and each asks for a repaint. Painting reads that state and keeps a
 * scaled copy of the picture, which is dropped whenever the size or the picture changes.
 */
#include "widgets/bookings/attachment_tile.h"

#include "services/bookings/attachment_rules.h"
#include "utils/file_utils.h"
#include "utils/ui/picture_download.h"
#include "widgets/bookings/booking_details_panels.h"
#include "widgets/common/icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace BookingPanels {

AttachmentTile::AttachmentTile(const QString &address, bool dark, QWidget *parent)
    : QAbstractButton(parent), m_address(address), m_dark(dark)
{
    setObjectName(QStringLiteral("attachmentTile"));
    setProperty("address", address);
    // The part after the last slash: "files/12/plan.pdf" gives "plan.pdf". An address without a
    // slash is used whole.
    const QString name = address.section(u'/', -1);
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(72, 72);
    if (FileUtils::isImage(address))
        fetch();
}

void AttachmentTile::fetch()
{
    // Only from the service itself, and only up to the cap: the requester wrote the list.
    const auto address = Attachments::serviceAddress(m_address);
    // The tile stays in its initial icon state, with no animation started.
    if (!address)
        return;
    const QUrl url = *address;
    m_state = State::loading;
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
    m_spin->start();
    PictureDownload::Request request;
    request.url = url;
    // The address was checked above; following a redirect could lead to one that was not.
    request.followRedirects = false;
    // Tiles are a third of a panel wide: decoded at the most a tile is drawn, so a large
    // photo never sits in memory at full size behind a thumbnail.
    request.shownSize = QSize(kTilePixels, kTilePixels);
    request.owner = this;
    request.progress = [this](qint64 got, qint64 total) {
        m_received = got;
        m_total = total;
        update();
    };
    // A null image means the picture could not be had, and the tile falls back to its icon. The
    // spinner loops for ever, so it has to be stopped here.
    PictureDownload::fetchThen(std::move(request), [this](const QImage &image) {
        m_spin->stop();
        m_picture = image;
        m_state = image.isNull() ? State::icon : State::picture;
        m_scaled = {};
        update();
    });
}

void AttachmentTile::resizeEvent(QResizeEvent *event)
{
    m_scaled = {};
    QAbstractButton::resizeEvent(event);
}

void AttachmentTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, 10, 10);
    if (m_state == State::picture) {
        const qreal dpr = devicePixelRatioF();
        // Measured in device pixels. A 100 by 100 tile at ratio 2 wants 200 by 200; a 400 by 200
        // picture already covers that, so the crop starts at x = (400 - 200) / 2 = 100 and y = 0.
        const QSize want = (QSizeF(size()) * dpr).toSize();
        if (m_scaled.isNull() || m_scaled.size() != want) {
            // Cropped to fill the square; scaled once per size so painting stays cheap.
            const QImage fitted = m_picture.scaled(want, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRect crop((fitted.width() - want.width()) / 2, (fitted.height() - want.height()) / 2, want.width(),
                             want.height());
            m_scaled = QPixmap::fromImage(fitted.copy(crop));
            m_scaled.setDevicePixelRatio(dpr);
        }
        // The rounded clip applies to the picture alone; restoring it lets the border below be
        // drawn at its full width.
        p.save();
        p.setClipPath(frame);
        p.drawPixmap(0, 0, m_scaled);
        p.restore();
    }
    p.setPen(QPen(hasFocus() ? QColor(0xFF3B82F6) : border(m_dark), hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    if (m_state == State::loading) {
        const QRectF ring(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
        p.setPen(QPen(border(m_dark), 3));
        p.drawEllipse(ring);
        p.setPen(QPen(QColor(0xFF3B82F6), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The ring
        // therefore starts at 90 * 16, the top, and a negative span runs clockwise: half received
        // gives -2880. While the total is unknown or zero, a quarter arc circles instead.
        if (m_total > 0)
            p.drawArc(ring, 90 * 16, -int(360.0 * 16 * double(m_received) / double(m_total)));
        else
            p.drawArc(ring, int(-m_angle * 16), 90 * 16);
    } else if (m_state == State::icon) {
        // An image address gets here when its picture was not fetched or did not decode.
        const bool image = FileUtils::isImage(m_address);
        const QString icon = image ? QStringLiteral("image") : FileUtils::getFileIcon(m_address);
        const QColor colour = image ? QColor(0xFF3B82F6) : QColor(FileUtils::getFileIconColor(m_address));
        const QPixmap pm = Icon::pixmap(icon, 40, colour, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 40) / 2.0, (height() - 40) / 2.0), pm);
    }
}

} // namespace BookingPanels

/*
 * Shows one local file over the whole host window, either as a picture the user can zoom and drag
 * or as a name with a notice. The constructor decides which by trying to decode the file, and from
 * then on a null image means there is nothing to draw, zoom with the wheel or pan. Painting
 * derives the picture's rectangle from the page size, the zoom and the pan each time, so input
 * handlers only change those values and ask for a repaint. A caller awaits the static show(),
 * which resumes on closed(); that signal goes out once, from close() or else from the destructor.
 */
#include "screens/tickets/local_preview_page.h"

#include "l10n/l10n.h"
#include "services/shell/ui/drawer_service.h"
#include "services/tickets/ticket_form.h"
#include "services/ui/router/root_navigator.h"
#include "utils/ui/picture_download.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPreviewTopBar = 56;

} // namespace

// The file name, not the path, decides whether decoding is tried. An image that fails to decode
// stays null and gets the same notice as a video or a document.
LocalPreviewPage::LocalPreviewPage(QString path, QString fileName, QWidget *parent)
    : QWidget(parent), m_name(std::move(fileName))
{
    setObjectName(QStringLiteral("localPreviewPage"));
    setAccessibleName(m_name);
    setFocusPolicy(Qt::StrongFocus);
    FocusKeeper::markLayer(this);
    if (TicketForm::isImageFile(m_name)) {
        // A 48-megapixel photo shows smaller rather than not at all.
        m_image = PictureDownload::decodeFile(path);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("localPreviewBar"));
    bar->setFixedHeight(kPreviewTopBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("localPreviewBack"));
    m_back->setAutoRaise(true);
    m_back->setFixedSize(40, 40);
    m_back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 24, Qt::white)));
    m_back->setAccessibleName(L10n::tr("Back"));
    m_back->setToolTip(L10n::tr("Back"));
    connect(m_back, &QToolButton::clicked, this, &LocalPreviewPage::close);
    row->addWidget(m_back);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("localPreviewTitle"));
    // Plain text keeps a file name containing markup characters from being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    // The ignored width lets a long name be cut off instead of widening the page; the tooltip
    // still carries it in full.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setText(m_name);
    m_title->setToolTip(m_name);
    row->addWidget(m_title, 1);
    column->addWidget(bar);
    if (m_image.isNull()) {
        // Nothing is played or rendered before the file is sent.
        column->addStretch(1);
        const bool video = TicketForm::isVideoFile(m_name);
        auto *icon = Icon::label(video ? QStringLiteral("videocam") : QStringLiteral("insert_drive_file"), 96,
                                 QColor(255, 255, 255, 150), this);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto *name = new QLabel(m_name, this);
        name->setObjectName(QStringLiteral("localPreviewName"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
        column->addWidget(name);
        auto *none = new QLabel(L10n::tr("Preview not available"), this);
        none->setObjectName(QStringLiteral("localPreviewUnavailable"));
        none->setTextFormat(Qt::PlainText);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6);"));
        column->addWidget(none);
        column->addStretch(1);
    } else {
        // The picture is painted by the page itself, so the layout only needs a stretch to hold
        // the bar at the top.
        column->addStretch(1);
    }
}

LocalPreviewPage::~LocalPreviewPage()
{
    // Closed by the navigator (Escape, sign-out): whoever waits hears of it.
    if (!m_closed) {
        m_closed = true;
        // Without this, a coroutine waiting in show() would never resume when the page is deleted
        // without close().
        Q_EMIT closed();
    }
}

QCoro::Task<void> LocalPreviewPage::show(QWidget *context, QString path, QString fileName)
{
    RootNavigator *navigator = rootNavigatorOf(context);
    QWidget *host = navigator ? navigator->overlayHost() : context->window();
    // A guarded pointer, since the page can be deleted while the coroutine is suspended.
    QPointer<LocalPreviewPage> page = new LocalPreviewPage(path, fileName, host);
    page->setGeometry(host->rect());
    FocusKeeper::opening(page);
    if (navigator)
        navigator->pushOverlay(page);
    // The static show() hides the inherited one, so the base class has to be named.
    page->QWidget::show();
    page->raise();
    page->m_back->setFocus();
    co_await qCoro(page.data(), &LocalPreviewPage::closed);
}

void LocalPreviewPage::close()
{
    if (m_closed)
        return;
    // Set before the signal, so a second close() or the destructor cannot emit it again.
    m_closed = true;
    FocusKeeper::closing(this);
    hide();
    QPointer<LocalPreviewPage> self(this);
    // Looked up before the signal, because a slot or the resumed waiter may delete the page, after
    // which only the guarded copies may be used.
    QPointer<RootNavigator> navigator(rootNavigatorOf(this));
    Q_EMIT closed();
    if (!self)
        return;
    if (navigator)
        navigator->popOverlay(self);
    else
        self->deleteLater();
}

QRectF LocalPreviewPage::pictureArea() const
{
    // The height is held at zero when the page is shorter than the bar.
    return QRectF(0, kPreviewTopBar, width(), std::max(0, height() - kPreviewTopBar));
}

QRectF LocalPreviewPage::pictureRect() const
{
    const QRectF area = pictureArea();
    // In an 800 x 600 area, a 1600 x 900 picture is fitted to 800 x 450, while a 400 x 300 one
    // keeps its own size rather than being enlarged. Zoom then multiplies that size, and pan
    // shifts it from the centre.
    QSizeF fitted = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    if (m_image.width() <= area.width() && m_image.height() <= area.height())
        fitted = m_image.size();
    fitted *= m_zoom;
    return QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2) + m_pan, fitted);
}

void LocalPreviewPage::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // At this zoom the picture fits the area, so it goes back to the centre.
    if (m_zoom <= 1.0)
        m_pan = {};
    update();
}

void LocalPreviewPage::panBy(QPointF delta)
{
    if (m_image.isNull())
        return;
    m_pan += delta;
    // The picture never leaves the page entirely.
    const QRectF area = pictureArea();
    // Half of the overhang is the furthest the picture may move each way: 1600 wide in an area of
    // 800 gives 400 left or right. A side that fits has a limit of 0 and stays centred.
    const QSizeF size = pictureRect().size();
    const double limitX = std::max(0.0, (size.width() - area.width()) / 2);
    const double limitY = std::max(0.0, (size.height() - area.height()) / 2);
    m_pan.setX(std::clamp(m_pan.x(), -limitX, limitX));
    m_pan.setY(std::clamp(m_pan.y(), -limitY, limitY));
    update();
}

void LocalPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    // Keeps an enlarged picture from being drawn behind the bar.
    p.setClipRect(pictureArea());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), m_image);
}

void LocalPreviewPage::wheelEvent(QWheelEvent *event)
{
    if (m_image.isNull())
        return QWidget::wheelEvent(event);
    // A usual wheel notch is 120 units, so each one multiplies the zoom by 1.2 and two give 1.44.
    // A negative delta divides by the same factor, and setZoom() clamps the result.
    setZoom(m_zoom * std::pow(1.2, event->angleDelta().y() / 120.0));
    event->accept();
}

void LocalPreviewPage::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom = event->position();
    setFocus(Qt::MouseFocusReason);
}

void LocalPreviewPage::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    panBy(event->position() - m_dragFrom);
    // Each move is measured from the previous one, so a drag that has hit the limit responds at
    // once when it turns back.
    m_dragFrom = event->position();
}

void LocalPreviewPage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Plus:
    // The equals key counts as plus, as the two share a key on many layouts and this spares the
    // user Shift.
    case Qt::Key_Equal: setZoom(m_zoom * 1.25); break;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); break;
    case Qt::Key_0: setZoom(1.0); break;
    // The arrows move the view, so the picture shifts the opposite way: Left pushes it 40 pixels
    // to the right.
    case Qt::Key_Left: panBy({40, 0}); break;
    case Qt::Key_Right: panBy({-40, 0}); break;
    case Qt::Key_Up: panBy({0, 40}); break;
    case Qt::Key_Down: panBy({0, -40}); break;
    // Unhandled keys go to the base class, which lets them travel on to the parent.
    default: QWidget::keyPressEvent(event); return;
    }
}

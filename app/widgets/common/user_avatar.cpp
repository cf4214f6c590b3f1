/*
 * Draws a round avatar that shows a loaded picture or, without one, initials on a gradient.
 * Setting an address raises the generation number and starts a coroutine that awaits the loader,
 * then stores the image, repaints and emits the outcome. Each callback first checks that the
 * widget is alive and that its generation is still the current one, so a late answer cannot
 * replace a newer picture. The loader is shared by all avatars and falls back to the network when
 * none is set.
 */
#include "widgets/common/user_avatar.h"

#include "utils/absolute_url.h"
#include "utils/service_text.h"
#include "utils/ui/picture_download.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/palette_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace {

AvatarDoUsuario::Loader &loaderRef()
{
    static AvatarDoUsuario::Loader l;
    return l;
}

QCoro::Task<QImage> loadFromNetwork(QUrl url, std::function<void()> onProgress, QSize shown,
                                    std::function<void(qint64, qint64)> onBytes, QObject *owner)
{
    PictureDownload::Request request;
    request.url = url;
    request.shownSize = shown;
    // A row that goes (the list left) stops its picture's download and decode, unless
    // another row still shows it.
    request.owner = owner;
    request.progress = [onProgress, onBytes](qint64 received, qint64 total) {
        if (onBytes)
            onBytes(received, total);
        if (received > 0 && onProgress)
            onProgress();
    };
    // A failed fetch becomes a null image, which is the Loader's sign of failure, so loadAll needs
    // no handler of its own.
    try {
        co_return co_await PictureDownload::fetch(std::move(request));
    } catch (const std::exception &) {
    }
    co_return QImage();
}

} // namespace

void AvatarDoUsuario::setLoader(Loader loader)
{
    loaderRef() = std::move(loader);
}

QString AvatarDoUsuario::absoluteUrl(const QString &address)
{
    return getAbsoluteUrl(address);
}

QString AvatarDoUsuario::iniciais(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // "Ana Maria Silva" splits into three parts and gives "AS"; "Ana" alone gives "A". Skipping
    // empty parts leaves at least one part here, because the trimmed name is not empty.
    const QStringList parts = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (parts.size() == 1)
        return QString(parts.first().at(0)).toUpper();
    return (QString(parts.first().at(0)) + QString(parts.last().at(0))).toUpper();
}

AvatarDoUsuario::AvatarDoUsuario(const QString &avatarUrl, const QString &name, int diameter,
                                 QWidget *parent)
    : QWidget(parent)
    // The initials and the label read the name in the order it was stored.
    , m_name(ServiceText::inStoredOrder(name))
    , m_diameter(diameter)
{
    setObjectName(QStringLiteral("avatarDoUsuario"));
    setAccessibleName(m_name.trimmed().isEmpty() ? QStringLiteral("?") : m_name.trimmed());
    // The hint is four pixels taller than the circle, so a diameter of 56 gives a widget of 56 by
    // 60, with room for part of the glow.
    setFixedSize(sizeHint());
    setAvatarUrl(avatarUrl);
}

void AvatarDoUsuario::setAvatarUrl(const QString &avatarUrl)
{
    m_address = avatarUrl;
    // Raising the number outdates every load already under way, even when the new address is
    // empty. Those loads still run to their end, but they no longer touch the widget.
    const int generation = ++m_generation;
    if (avatarUrl.isEmpty()) {
        m_loading = false;
        m_image = QImage();
        update();
        return;
    }
    loadAll(absoluteUrl(avatarUrl), generation);
}

QCoro::Task<> AvatarDoUsuario::loadAll(QString address, int generation)
{
    // The view may be gone when the load ends; the token says whether it still is.
    std::weak_ptr<int> alive = m_alive;
    AvatarDoUsuario *self = this;
    // Only the circle is drawn: the picture is decoded no larger than it.
    const QSize shown = QSize(m_diameter, m_diameter) * devicePixelRatioF();
    const auto bytes = [alive, self, generation](qint64 received, qint64 total) {
        if (!alive.expired() && self->m_generation == generation)
            Q_EMIT self->bytesArrived(received, total);
    };
    // A replaced loader receives just the address and the progress callback. The decode size, the
    // byte counts and the owner reach the network loader through this lambda.
    Loader loader = loaderRef() ? loaderRef()
                                : Loader([shown, bytes, self](const QUrl &url, const std::function<void()> &progress) {
                                      return loadFromNetwork(url, progress, shown, bytes, self);
                                  });
    // Named locals rather than temporaries inside the co_await: GCC 12 destroys such
    // temporaries twice.
    const QUrl url(address);
    const std::function<void()> progress = [alive, self, generation] {
        // Bytes of the new picture are arriving: the initials stand in meanwhile.
        if (!alive.expired() && self->m_generation == generation && !self->m_image.isNull()) {
            self->m_image = QImage();
            self->update();
        }
    };
    m_loading = true;
    QCoro::Task<QImage> task = loader(url, progress);
    const QImage img = co_await std::move(task);
    // The token must be tested before `self` is read, since the widget may have been destroyed
    // during the wait. An outdated load also leaves m_loading alone, because that flag now belongs
    // to the newer call.
    if (alive.expired() || self->m_generation != generation)
        co_return;
    self->m_loading = false;
    self->m_image = img;
    self->update();
    if (img.isNull())
        Q_EMIT self->imageFailed();
    else
        Q_EMIT self->imageLoaded();
}

void AvatarDoUsuario::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = Palette::isDarkTheme(this);
    const QRectF circle((width() - m_diameter) / 2.0, 1, m_diameter, m_diameter);

    // Soft glow under the circle: white in the dark theme, black in the light one.
    CardShadow::paintShadow(p, circle, m_diameter / 2.0,
                   dark ? QColor(255, 255, 255, 51) : QColor(0, 0, 0, 51), 2, 8);

    QPainterPath clip;
    clip.addEllipse(circle);
    p.setClipPath(clip);
    p.fillPath(clip, dark ? QColor(0x27, 0x27, 0x2A) : QColor(0xF3, 0xF4, 0xF6));

    if (!m_image.isNull()) {
        const QImage scaled = m_image.scaled(QSize(m_diameter, m_diameter) * devicePixelRatioF(),
                                             Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The scaled picture covers the circle, and its centred square is what gets drawn. At a
        // pixel ratio of 1 and a diameter of 56, a 200 by 100 picture scales to 112 by 56 and is
        // cut from x = 28.
        QRectF src(0, 0, scaled.width(), scaled.height());
        const qreal side = std::min(src.width(), src.height());
        src = QRectF((src.width() - side) / 2, (src.height() - side) / 2, side, side);
        p.drawImage(circle, scaled, src);
        return;
    }

    QLinearGradient g(circle.topLeft(), circle.bottomRight());
    g.setColorAt(0, dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xE5, 0xE7, 0xEB));
    g.setColorAt(1, dark ? QColor(0x18, 0x18, 0x1B) : QColor(0xF9, 0xFA, 0xFB));
    p.fillPath(clip, g);
    QFont f = font();
    // A diameter of 56 gives 21.28, rounded to 21 pixels. The floor of 1 is there because Qt
    // refuses a pixel size of zero.
    f.setPixelSize(std::max(1, int(std::lround(m_diameter * 0.38))));
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    p.setFont(f);
    p.setPen(dark ? Qt::white : Qt::black);
    p.drawText(circle, Qt::AlignCenter, iniciais(m_name));
}

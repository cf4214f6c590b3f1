/*
 * Stacks a picture, a dark veil with a spinner and a camera button in one fixed-size widget.
 * Siblings created later lie on top, so the constructor's order is also the stacking order. A
 * camera click only emits uploadRequested(); whoever handles it switches the veil on and off
 * through setUploading(). setUser() updates the picture underneath without touching that state.
 */
#include "widgets/profile/avatar_group.h"

#include "l10n/l10n.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/spinner.h"
#include "widgets/common/user_avatar.h"

#include <QPainter>

namespace profile {

namespace {

// Fills just the circle, so the corners around the round picture stay clear. The spinner is its
// child, so it paints above the veil and shows or hides with it.
class Veil : public QWidget
{
public:
    explicit Veil(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 128));
        p.drawEllipse(QRectF(0, 0, AvatarGroup::kDiameter, AvatarGroup::kDiameter));
    }
};

class CameraButton : public QAbstractButton
{
public:
    explicit CameraButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(AvatarGroup::kCameraSize, AvatarGroup::kCameraSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Palette::isDarkTheme(this);
        const QColor fill = dark ? QColor(Qt::white) : QColor(0x09, 0x09, 0x0B);
        const QColor ring = dark ? Palette::colour(Palette::kBackground) : QColor(Qt::white);
        p.setPen(QPen(ring, 2));
        p.setBrush(fill);
        // The 2 px pen straddles the outline, so the 1 px inset keeps the whole ring inside the
        // widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        Icon::paint(p, QRectF(rect()), QStringLiteral("photo_camera"), 14,
                    dark ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white));
    }
};

} // namespace

AvatarGroup::AvatarGroup(const QString &avatarUrl, const QString &name, QWidget *parent)
    : QWidget(parent), m_url(avatarUrl), m_name(name)
{
    setObjectName(QStringLiteral("profileAvatarGroup"));
    // 56 + 14 = 70 per side. The camera then sits at 70 - 26 = 44, overlapping the picture's
    // square by 12 px and reaching 14 px beyond it.
    const int side = kDiameter + kCameraOutside;
    setFixedSize(side, side);
    m_avatar = new AvatarDoUsuario(avatarUrl, name, kDiameter, this);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    m_avatar->setAccessibleName(name);
    m_avatar->setGeometry(0, -1, kDiameter, kDiameter + 4);
    m_veil = new Veil(this);
    m_veil->setObjectName(QStringLiteral("profileAvatarUploading"));
    m_veil->setGeometry(0, 0, kDiameter, kDiameter);
    m_veilSpinner = new Spinner(Qt::white, m_veil, 18);
    m_veilSpinner->move((kDiameter - 18) / 2, (kDiameter - 18) / 2);
    m_veil->hide();
    m_camera = new CameraButton(this);
    m_camera->setObjectName(QStringLiteral("profileAvatarUpload"));
    m_camera->setAccessibleName(L10n::tr("Change picture"));
    m_camera->setToolTip(m_camera->accessibleName());
    m_camera->move(side - kCameraSize, side - kCameraSize);
    connect(m_camera, &QAbstractButton::clicked, this, [this] {
        // A second pick while one upload runs would race the first.
        if (!m_uploading)
            Q_EMIT uploadRequested();
    });
}

// A new name replaces the avatar widget, a new address alone updates the existing one, and
// unchanged values do nothing.
void AvatarGroup::setUser(const QString &avatarUrl, const QString &name)
{
    if (name != m_name) {
        // The initials follow the name; only a new widget takes a new one.
        m_name = name;
        auto *fresh = new AvatarDoUsuario(avatarUrl, name, kDiameter, this);
        fresh->setObjectName(QStringLiteral("profileAvatar"));
        fresh->setAccessibleName(name);
        fresh->setGeometry(m_avatar->geometry());
        // A new child starts on top of its siblings and hidden when its parent is already visible:
        // without these two calls it would cover the veil and camera, or not appear.
        fresh->stackUnder(m_veil);
        fresh->show();
        // The old widget lives until the event loop deletes it, so a pointer taken earlier from
        // avatar() must be fetched again after a name change.
        m_avatar->deleteLater();
        m_avatar = fresh;
    } else if (avatarUrl != m_url) {
        m_avatar->setAvatarUrl(avatarUrl);
    }
    m_url = avatarUrl;
}

void AvatarGroup::setUploading(bool uploading)
{
    m_uploading = uploading;
    m_veil->setVisible(uploading);
    m_camera->setEnabled(!uploading);
}

} // namespace profile

#include "widgets/profile/profile_parts.h"
#include "widgets/common/spinner.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/theme.h"
#include "widgets/common/user_avatar.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace profile {

namespace {

struct Ink
{
    QColor card, border, borderStrong, text, muted, tile, tileStrong, iconSoft, hover;
};

Ink inkFor(const QWidget *w)
{
    if (Palette::isDarkTheme(w))
        return {QColor(0x11, 0x11, 0x13), Palette::cor(Palette::kBorder), QColor(0x52, 0x52, 0x5B),
                Qt::white, Palette::cor(Palette::kSoftText), QColor(255, 255, 255, 14),
                QColor(255, 255, 255, 38), Palette::cor(Palette::kSoftText), QColor(255, 255, 255, 10)};
    return {Qt::white, QColor(0xE4, 0xE4, 0xE7), QColor(0xA1, 0xA1, 0xAA), QColor(0x09, 0x09, 0x0B),
            QColor(0x71, 0x71, 0x7A), QColor(0, 0, 0, 10), QColor(0, 0, 0, 28), QColor(0x52, 0x52, 0x5B),
            QColor(0, 0, 0, 8)};
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()),
                  m(a.alpha(), b.alpha()));
}

QFont bodyFont(int px, QFont::Weight weight = QFont::Normal)
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// The header row of a section: painted, so its emphasis can follow the animation.
class SectionHeader : public QAbstractButton
{
public:
    SectionHeader(Section *section, const QString &icon, const QString &title)
        : QAbstractButton(section), m_section(section), m_icon(icon)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(60);
    }
    QSize sizeHint() const override { return {240, 60}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Ink ink = inkFor(this);
        const double t = m_section->emphasis();
        const QRectF tile(14, (height() - 36) / 2.0, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(mix(ink.tile, ink.tileStrong, t));
        p.drawRoundedRect(tile, 10, 10);
        Icon::paint(p, tile, m_icon, 20, mix(ink.iconSoft, ink.text, t));

        p.setPen(ink.text);
        p.setFont(bodyFont(15, m_section->expanded() ? QFont::Bold : QFont::Medium));
        const QRectF textRect(tile.right() + 12, 0, width() - tile.right() - 12 - 44, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));

        const QRectF chevron(width() - 40, (height() - 24) / 2.0, 24, 24);
        p.save();
        p.translate(chevron.center());
        p.rotate(180.0 * t);
        p.translate(-chevron.center());
        Icon::paint(p, chevron, QStringLiteral("expand_more"), 22, ink.muted);
        p.restore();
        // The keyboard's focus shows in the app's shared ring; a second, dashed one
        // inside it only blurred it.
    }

private:
    Section *m_section;
    QString m_icon;
};

// A one-pixel rule across the top of an open body.
class Rule : public QWidget
{
public:
    explicit Rule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(16, 0, width() - 32, 1), inkFor(this).border);
    }
};

} // namespace

int motionMs(int ms)
{
    return ReducedMotion::instance()->enabled() ? 0 : ms;
}

// ---- Section ------------------------------------------------------------------------

Section::Section(const QString &objectName, const QString &icon, const QString &title,
                 QWidget *body, QWidget *parent)
    : QFrame(parent), m_body(body)
{
    setObjectName(objectName);
    setAccessibleName(title);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    // Room for the shadow and the thicker border of an open card.
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    auto *header = new SectionHeader(this, icon, title);
    header->setObjectName(objectName + QStringLiteral("Header"));
    m_header = header;
    KeyboardAccess::setExpandedState(header, false);
    connect(header, &QAbstractButton::clicked, this, &Section::headerClicked);
    column->addWidget(header);

    m_clip = new QWidget(this);
    m_clip->setObjectName(objectName + QStringLiteral("Body"));
    auto *inner = new QVBoxLayout(m_clip);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(new Rule(m_clip));
    auto *pad = new QWidget(m_clip);
    auto *padLayout = new QVBoxLayout(pad);
    padLayout->setContentsMargins(16, 14, 16, 16);
    padLayout->addWidget(body);
    inner->addWidget(pad);
    column->addWidget(m_clip);
    m_clip->hide();
}

bool Section::bodyShown() const
{
    return !m_clip->isHidden();
}

void Section::setBodyHeight(double share)
{
    m_open = share;
    if (share <= 0.0) {
        m_clip->hide();
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
    } else if (share >= 1.0) {
        // Fully open, the body may grow (an error line appears) without a cap.
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
        m_clip->show();
    } else {
        m_clip->show();
        const int natural = m_clip->layout()->sizeHint().height();
        m_clip->setMaximumHeight(int(std::lround(natural * share)));
    }
    updateGeometry();
}

void Section::setExpanded(bool expanded, bool animate)
{
    if (m_expanded == expanded && (m_emphasisAnimation || m_emphasis == (expanded ? 1.0 : 0.0)))
        return;
    m_expanded = expanded;
    m_header->update();
    KeyboardAccess::setExpandedState(m_header, expanded);
    if (m_emphasisAnimation)
        m_emphasisAnimation->stop();
    if (m_bodyAnimation)
        m_bodyAnimation->stop();
    const double target = expanded ? 1.0 : 0.0;
    const int emphasisMs = animate ? motionMs(kEmphasisMs) : 0;
    const int bodyMs = animate ? motionMs(kBodyMs) : 0;
    m_emphasisAnimation = Motion::run(this, emphasisMs, m_emphasis, target,
                                      QEasingCurve(QEasingCurve::InOutCubic), [this](double v) {
                                          m_emphasis = v;
                                          m_header->update();
                                          update();
                                      });
    m_bodyAnimation = Motion::run(this, bodyMs, m_open, target,
                                  QEasingCurve(QEasingCurve::InOutCubic),
                                  [this](double v) { setBodyHeight(v); });
}

void Section::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ink ink = inkFor(this);
    const double t = m_emphasis;
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (t > 0.0)
        CardShadow::paintShadow(p, card, 14, QColor(0, 0, 0, int(70 * t)), 4, 14);
    const double pen = 1.0 + t;
    p.setPen(QPen(mix(ink.border, ink.borderStrong, t), pen));
    p.setBrush(ink.card);
    p.drawRoundedRect(card.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 14, 14);
}

// ---- Field --------------------------------------------------------------------------

Field::Field(const QString &objectName, const QString &label, const QString &icon, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label, this);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    caption->setProperty("role", QStringLiteral("caption"));
    column->addWidget(caption);

    m_box = new QFrame(this);
    m_box->setProperty("role", QStringLiteral("fieldBox"));
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    auto *glyph = Icon::glyphLabel(icon, 18, m_box);
    glyph->setProperty("role", QStringLiteral("fieldIcon"));
    row->addWidget(glyph);
    m_edit = new QLineEdit(m_box);
    m_edit->setObjectName(objectName + QStringLiteral("Edit"));
    m_edit->setAccessibleName(label);
    m_edit->setFrame(false);
    m_edit->setMinimumHeight(44);
    row->addWidget(m_edit, 1);
    column->addWidget(m_box);

    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
}

QString Field::text() const
{
    return m_edit->text();
}

void Field::setText(const QString &text)
{
    m_edit->setText(text);
}

void Field::makePassword(const QString &eyeObjectName)
{
    m_eye = new QPushButton(m_box);
    m_eye->setObjectName(eyeObjectName);
    m_eye->setProperty("role", QStringLiteral("eye"));
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setFocusPolicy(Qt::NoFocus);
    m_eye->setFixedSize(36, 36);
    m_eye->setFont(Icon::font(18));
    static_cast<QHBoxLayout *>(m_box->layout())->addWidget(m_eye);
    connect(m_eye, &QPushButton::clicked, this, [this] { setMasked(!m_masked); });
    // Passwords are not names or sentences: no completion, no smart input.
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase
                                | Qt::ImhNoPredictiveText);
    setMasked(true);
}

void Field::setMasked(bool masked)
{
    m_masked = masked;
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye) {
        m_eye->setText(Icon::glyph(masked ? QStringLiteral("visibility_off")
                                          : QStringLiteral("visibility")));
        m_eye->setAccessibleName(masked ? L10n::tr("Show password") : L10n::tr("Hide password"));
        m_eye->setToolTip(m_eye->accessibleName());
    }
}

void Field::setError(const std::optional<QString> &message)
{
    m_errorText = message;
    m_error->setText(message.value_or(QString()));
    m_error->setAccessibleName(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    m_box->setProperty("invalid", message.has_value());
    m_box->style()->unpolish(m_box);
    m_box->style()->polish(m_box);
}

void Field::setBusy(bool busy)
{
    m_edit->setEnabled(!busy);
    if (m_eye)
        m_eye->setEnabled(!busy);
}

// ---- ActionButton -------------------------------------------------------------------

ActionButton::ActionButton(const QString &objectName, const QString &text, const QString &icon,
                           QWidget *parent)
    : QPushButton(text, parent), m_icon(icon), m_spinner(new Spinner(Qt::black, this, 18))
{
    setObjectName(objectName);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(46);
    m_spinner->hide();
}

QSize ActionButton::sizeHint() const
{
    return {200, 46};
}

void ActionButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    m_spinner->setColour(Palette::isDarkTheme(this) ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white));
    m_spinner->move(iconRect().topLeft());
    m_spinner->setVisible(busy);
    update();
}

QFont ActionButton::labelFont() const
{
    return bodyFont(15, QFont::DemiBold);
}

QRect ActionButton::iconRect() const
{
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    const int total = 18 + 8 + textWidth;
    const int x = std::max(12, (width() - total) / 2);
    return {x, (height() - 18) / 2, 18, 18};
}

void ActionButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    m_spinner->move(iconRect().topLeft());
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    const QColor fill = dark ? QColor(Qt::white) : QColor(0x09, 0x09, 0x0B);
    const QColor ink = dark ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white);
    p.setOpacity(isEnabled() || m_busy ? 1.0 : 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(underMouse() && isEnabled() ? fill.darker(108) : fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);

    p.setFont(labelFont());
    const QFontMetrics fm(p.font());
    const QRect iconRect = this->iconRect();
    if (!m_busy)
        Icon::paint(p, iconRect, m_icon, 18, ink);
    p.setPen(ink);
    p.drawText(QRect(iconRect.right() + 9, 0, width() - iconRect.right() - 21, height()),
               Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, width() - iconRect.right() - 21));
}

// ---- AvatarGroup --------------------------------------------------------------------

namespace {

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
        const QColor ring = dark ? Palette::cor(Palette::kBackground) : QColor(Qt::white);
        p.setPen(QPen(ring, 2));
        p.setBrush(fill);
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

void AvatarGroup::setUser(const QString &avatarUrl, const QString &name)
{
    if (name != m_name) {
        // The initials follow the name; only a new widget takes a new one.
        m_name = name;
        auto *fresh = new AvatarDoUsuario(avatarUrl, name, kDiameter, this);
        fresh->setObjectName(QStringLiteral("profileAvatar"));
        fresh->setAccessibleName(name);
        fresh->setGeometry(m_avatar->geometry());
        fresh->stackUnder(m_veil);
        fresh->show();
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

// ---- EntryCard ----------------------------------------------------------------------

EntryCard::EntryCard(const QString &objectName, const QString &icon, const QString &title,
                     const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_subtitle(subtitle)
{
    setObjectName(objectName);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EntryCard::sizeHint() const
{
    return {260, 68};
}

void EntryCard::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EntryCard::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EntryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ink ink = inkFor(this);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ink.border, 1));
    p.setBrush(m_hover ? mix(ink.card, ink.text, 0.04) : ink.card);
    p.drawRoundedRect(card, 14, 14);
    const QRectF tile(14, (height() - 36) / 2.0, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.tile);
    p.drawRoundedRect(tile, 10, 10);
    Icon::paint(p, tile, m_icon, 20, ink.text);

    const int left = int(tile.right()) + 12;
    const int right = width() - 40;
    p.setPen(ink.text);
    p.setFont(bodyFont(15, QFont::DemiBold));
    QFontMetrics fm(p.font());
    p.drawText(QRect(left, height() / 2 - fm.height() - 1, right - left, fm.height()),
               Qt::AlignLeft | Qt::AlignBottom, fm.elidedText(text(), Qt::ElideRight, right - left));
    p.setPen(ink.muted);
    p.setFont(bodyFont(12));
    fm = QFontMetrics(p.font());
    p.drawText(QRect(left, height() / 2 + 2, right - left, fm.height()), Qt::AlignLeft | Qt::AlignTop,
               fm.elidedText(m_subtitle, Qt::ElideRight, right - left));
    Icon::paint(p, QRectF(width() - 36, (height() - 24) / 2.0, 24, 24), QStringLiteral("chevron_right"),
                22, ink.muted);
}

} // namespace profile

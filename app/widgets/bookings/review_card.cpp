#include "widgets/bookings/review_card.h"
#include "widgets/common/keyboard_access.h"

#include "providers/theme_provider.h"
#include "widgets/bookings/booking_status_stepper.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ReviewCard::ReviewCard(bool raised, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), _raised(raised), _dark(ThemeProvider::instance().isDark()), _onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // An entry of its section's list on the accessibility bus (pressing it opens the
    // booking), with the shared focus ring.
    KeyboardAccess::makeActivatable(this, [this] { click(); }, QAccessible::ListItem);
    setAttribute(Qt::WA_Hover);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(14, 12, 14, 8);
    _column->setSpacing(8);
    _row = new QHBoxLayout;
    _row->setSpacing(8);
    _column->addLayout(_row);

    _opacity = 0.0;
    _scale = 0.92;
    // Fades in over the first 60 % while growing over the whole entrance.
    Motion::run(this, kEntranceMs, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear), [this](double t) {
        _opacity = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(std::min(1.0, t / 0.6));
        _scale = 0.92 + 0.08 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
        update();
    });
}

QColor ReviewCard::surfaceColour() const
{
    if (_raised)
        return _dark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white);
    return _dark ? QColor(0x0A, 0x0A, 0x0B) : QColor(0xF3, 0xF4, 0xF6);
}

QColor ReviewCard::borderColour() const
{
    if (_raised)
        return _dark ? QColor(0x27, 0x27, 0x2A) : QColor(0xE5, 0xE7, 0xEB);
    return _dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xD1, 0xD5, 0xDB);
}

void ReviewCard::buildRow(const QString &icon, const QString &title, const QString &badgeText, QRgb badgeColour,
                          const QString &when)
{
    const QColor text = _dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = _dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    auto *glyph = Icon::label(icon, 18, muted, this);
    glyph->setAccessibleName(QString());
    _row->addWidget(glyph);

    _fullTitle = title;
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("cardTitle"));
    _title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; background: transparent;").arg(text.name()));
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _title->setMinimumWidth(40);
    _row->addWidget(_title, 3);

    if (!badgeText.isEmpty()) {
        const QColor c = QColor::fromRgba(badgeColour);
        _badge = new QLabel(badgeText, this);
        _badge->setObjectName(QStringLiteral("reviewReasonBadge"));
        _badge->setAccessibleName(badgeText);
        _badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,38); border-radius: 6px;"
                                             " padding: 2px 7px; font-size: 11px; font-weight: 700;")
                                  .arg(c.name())
                                  .arg(c.red())
                                  .arg(c.green())
                                  .arg(c.blue()));
        _row->addWidget(_badge);
    }

    _fullWhen = when;
    _when = new QLabel(when, this);
    _when->setObjectName(QStringLiteral("cardWhen"));
    _when->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(muted.name()));
    _when->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _when->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _when->setMinimumWidth(60);
    _row->addWidget(_when, 2);
    // Said as it is seen: what, its badge, when; the dot between day and time is
    // a pause, not a "bullet".
    QString spoken = title;
    if (!badgeText.isEmpty())
        spoken += QStringLiteral(", ") + badgeText;
    spoken += QStringLiteral(", ") + QString(when).replace(QStringLiteral(" • "), QStringLiteral(", "));
    setAccessibleName(spoken);
}

void ReviewCard::setStepRow(StepRow *row)
{
    _steps = row;
    _column->addWidget(row);
}

void ReviewCard::elide()
{
    if (_title)
        _title->setText(_title->fontMetrics().elidedText(_fullTitle, Qt::ElideRight, std::max(0, _title->width())));
    if (_when)
        _when->setText(_when->fontMetrics().elidedText(_fullWhen, Qt::ElideRight, std::max(0, _when->width())));
}

void ReviewCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elide();
}

void ReviewCard::click()
{
    if (_onTap)
        _onTap();
}

void ReviewCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(_opacity);
    const QRectF full = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double dx = full.width() * (1 - _scale) / 2, dy = full.height() * (1 - _scale) / 2;
    const QRectF r = full.adjusted(dx, dy, -dx, -dy);
    QColor border = borderColour();
    if (hasFocus() || underMouse())
        border = _dark ? QColor(0x52, 0x52, 0x5B) : QColor(0x9C, 0xA3, 0xAF);
    p.setPen(QPen(border, 1));
    p.setBrush(surfaceColour());
    p.drawRoundedRect(r, 12, 12);
}

void ReviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QFrame::mouseReleaseEvent(event);
}

void ReviewCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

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

namespace {

// The card's day and hours: the row sizes it by its whole text, so a time cut short
// once (a card laid out narrow before it was placed) is shown whole again when the card
// widens.
class ReviewCardWhenLabel : public QLabel
{
public:
    ReviewCardWhenLabel(const QString &text, QWidget *parent) : QLabel(text, parent), m_full(text) {}

    void setFull(const QString &text)
    {
        m_full = text;
        setText(text);
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        QSize s = QLabel::sizeHint();
        s.setWidth(fontMetrics().horizontalAdvance(m_full) + 1 + width() - contentsRect().width());
        return s;
    }

private:
    QString m_full;
};

} // namespace

ReviewCard::ReviewCard(bool raised, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), m_raised(raised), m_dark(ThemeProvider::instance().isDark()), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // An entry of its section's list on the accessibility bus (pressing it opens the
    // booking), with the shared focus ring.
    KeyboardAccess::makeActivatable(this, [this] { click(); }, QAccessible::ListItem);
    setAttribute(Qt::WA_Hover);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 12, 14, 8);
    m_column->setSpacing(8);
    m_row = new QHBoxLayout;
    m_row->setSpacing(8);
    m_column->addLayout(m_row);

    m_opacity = 0.0;
    m_scale = 0.92;
    // Fades in over the first 60 % while growing over the whole entrance.
    Motion::run(this, kEntranceMs, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear), [this](double t) {
        m_opacity = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(std::min(1.0, t / 0.6));
        m_scale = 0.92 + 0.08 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
        update();
    });
    // A theme switch recolours the card where it stands: its focus, its entrance and its
    // steps' pulse or change go on.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] {
        m_dark = ThemeProvider::instance().isDark();
        colourRow();
        if (_steps)
            _steps->setDark(m_dark);
        update();
    });
}

void ReviewCard::colourRow()
{
    const QColor text = m_dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = m_dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    if (m_glyph)
        m_glyph->setPixmap(Icon::pixmap(m_glyphName, 18, muted, devicePixelRatioF()));
    if (m_title)
        m_title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; background: transparent;").arg(text.name()));
    if (m_when)
        m_when->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(muted.name()));
}

QColor ReviewCard::surfaceColour() const
{
    if (m_raised)
        return m_dark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white);
    return m_dark ? QColor(0x0A, 0x0A, 0x0B) : QColor(0xF3, 0xF4, 0xF6);
}

QColor ReviewCard::borderColour() const
{
    if (m_raised)
        return m_dark ? QColor(0x27, 0x27, 0x2A) : QColor(0xE5, 0xE7, 0xEB);
    return m_dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xD1, 0xD5, 0xDB);
}

void ReviewCard::buildRow(const QString &icon, const QString &title, const QString &badgeText, QRgb badgeColour,
                          const QString &when)
{
    const QColor muted = m_dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    m_glyphName = icon;
    m_glyph = Icon::label(icon, 18, muted, this);
    m_glyph->setAccessibleName(QString());
    m_row->addWidget(m_glyph);

    m_fullTitle = title;
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    // The title takes what the badge and the day and hours leave, cut with an ellipsis.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumWidth(40);
    m_row->addWidget(m_title, 1);

    placeBadge(badgeText, badgeColour);

    m_fullWhen = when;
    m_when = new ReviewCardWhenLabel(when, this);
    m_when->setObjectName(QStringLiteral("cardWhen"));
    m_when->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Whole, beside a title already at its narrowest it gives way last (a card too
    // narrow for both).
    m_when->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_when->setMinimumWidth(60);
    m_row->addWidget(m_when);
    colourRow();
    nameForListeners();
}

void ReviewCard::placeBadge(const QString &text, QRgb colour)
{
    if (text.isEmpty()) {
        delete _badge;
        _badge = nullptr;
        return;
    }
    if (!_badge) {
        _badge = new QLabel(this);
        _badge->setObjectName(QStringLiteral("reviewReasonBadge"));
        // Before the day and hours, when those are already in the row.
        const int at = m_when ? m_row->indexOf(m_when) : -1;
        m_row->insertWidget(at, _badge);
    }
    const QColor c = QColor::fromRgba(colour);
    _badge->setText(text);
    _badge->setAccessibleName(text);
    _badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,38); border-radius: 6px;"
                                         " padding: 2px 7px; font-size: 11px; font-weight: 700;")
                              .arg(c.name())
                              .arg(c.red())
                              .arg(c.green())
                              .arg(c.blue()));
}

void ReviewCard::setRowTexts(const QString &title, const QString &badgeText, QRgb badgeColour, const QString &when)
{
    m_fullTitle = title;
    placeBadge(badgeText, badgeColour);
    m_fullWhen = when;
    if (m_when)
        static_cast<ReviewCardWhenLabel *>(m_when)->setFull(when);
    // Laid out now, so the title is cut to the width it gets beside a new badge.
    m_column->invalidate();
    m_column->activate();
    elide();
    nameForListeners();
}

void ReviewCard::setRaised(bool raised)
{
    if (raised == m_raised)
        return;
    m_raised = raised;
    update();
}

void ReviewCard::nameForListeners()
{
    // Said as it is seen: what, its badge, when; the dot between day and time is
    // a pause, not a "bullet".
    QString spoken = m_fullTitle;
    if (_badge)
        spoken += QStringLiteral(", ") + _badge->text();
    spoken += QStringLiteral(", ") + QString(m_fullWhen).replace(QStringLiteral(" • "), QStringLiteral(", "));
    m_spoken = spoken;
    // The status is seen on the steps (the current one in colour): a listener hears it
    // last, as the step's words on one line.
    const QString step = _steps ? _steps->labelText(_steps->currentStep() - 1).simplified() : QString();
    setAccessibleName(step.isEmpty() ? spoken : spoken + QStringLiteral(", ") + step);
}

void ReviewCard::setStepRow(StepRow *row)
{
    _steps = row;
    m_column->addWidget(row);
    nameForListeners();
}

void ReviewCard::elide()
{
    if (m_title)
        m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, std::max(0, m_title->width())));
    if (m_when)
        m_when->setText(m_when->fontMetrics().elidedText(m_fullWhen, Qt::ElideRight, std::max(0, m_when->width())));
}

void ReviewCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elide();
}

void ReviewCard::click()
{
    if (m_onTap)
        m_onTap();
}

void ReviewCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF full = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double dx = full.width() * (1 - m_scale) / 2, dy = full.height() * (1 - m_scale) / 2;
    const QRectF r = full.adjusted(dx, dy, -dx, -dy);
    QColor border = borderColour();
    if (hasFocus() || underMouse())
        border = m_dark ? QColor(0x52, 0x52, 0x5B) : QColor(0x9C, 0xA3, 0xAF);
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

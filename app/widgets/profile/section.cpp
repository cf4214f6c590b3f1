/*
 * Draws and animates a card that folds. Section stacks a painted header over a clipping widget
 * that holds a rule and the caller's body. A click only emits headerClicked; nothing moves until
 * the owner calls setExpanded, which starts two animations from wherever the card stands. One
 * drives m_emphasis, read when the header and the card are painted; the other drives m_open, which
 * setBodyHeight turns into a height limit on the clipping widget.
 */
#include "widgets/profile/section.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/spinner.h"
#include "widgets/common/user_avatar.h"
#include "widgets/profile/profile_parts.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace profile {

namespace {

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
        // With TabFocus a mouse click does not pull the keyboard focus to the header; Tab and
        // setFocus still do.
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
        // The weight follows expanded() and so switches as the animation starts, while the colours
        // and the chevron follow t gradually.
        p.setFont(bodyFont(15, m_section->expanded() ? QFont::Bold : QFont::Medium));
        // The 44 pixels keep the title clear of the chevron: at width 240 the text runs from 62 to
        // 196 and the chevron starts at 200.
        const QRectF textRect(tile.right() + 12, 0, width() - tile.right() - 12 - 44, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));

        const QRectF chevron(width() - 40, (height() - 24) / 2.0, 24, 24);
        p.save();
        // Rotation turns about the origin, so the origin is moved to the chevron's centre and back
        // again. At t = 0.5 the chevron has turned 90 degrees.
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
    // Adding the body to this layout makes it a child of the card, which then deletes it.
    padLayout->addWidget(body);
    inner->addWidget(pad);
    column->addWidget(m_clip);
    // Matches the starting values of m_expanded and m_open, so the first setExpanded(true) unfolds
    // from zero.
    m_clip->hide();
}

bool Section::bodyShown() const
{
    // isVisible would also be false while the panel around the card is hidden; isHidden tells only
    // of the clipping widget itself.
    return !m_clip->isHidden();
}

// Takes a share from 0 to 1 of the body's natural height: 0.25 of 220 pixels limits it to 55.
void Section::setBodyHeight(double share)
{
    m_open = share;
    if (share <= 0.0) {
        m_clip->hide();
        // Removes the last small limit, so it does not linger on the hidden body.
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
    } else if (share >= 1.0) {
        // Fully open, the body may grow (an error line appears) without a cap.
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
        m_clip->show();
    } else {
        m_clip->show();
        // Asked for at each step, so text that changes during the animation is counted. The limit
        // set below does not affect the layout's own hint.
        const int natural = m_clip->layout()->sizeHint().height();
        m_clip->setMaximumHeight(int(std::lround(natural * share)));
    }
    updateGeometry();
}

void Section::setExpanded(bool expanded, bool animate)
{
    // Nothing to do if the card is already in this state and has either arrived or is still on its
    // way.
    if (m_expanded == expanded && (m_emphasisAnimation || m_emphasis == (expanded ? 1.0 : 0.0)))
        return;
    m_expanded = expanded;
    m_header->update();
    KeyboardAccess::setExpandedState(m_header, expanded);
    // The old run must stop or both would write the same value. The new one starts from the
    // current value, so closing at 0.6 goes from 0.6 to 0 without a jump.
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
    // The border grows from 1 to 2 pixels. A pen is centred on its path, so the rectangle shrinks
    // by half the pen and the outer edge stays put.
    const double pen = 1.0 + t;
    p.setPen(QPen(mix(ink.border, ink.borderStrong, t), pen));
    p.setBrush(ink.card);
    p.drawRoundedRect(card.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 14, 14);
}

} // namespace profile

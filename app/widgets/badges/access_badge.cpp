/*
 * Paints a visitor's access badge as a scalable widget and offers sharing, link copying, printing
 * and a zoomable full-screen view of it. The card is drawn in fixed card coordinates by paintCard
 * and paintBackCard, and the widgets scale the painter to fit, so screen size does not affect the
 * layout inside the card. A tap, or the keyboard, opens BadgeFullScreen, which holds a second
 * AccessBadge for zooming but sends share and print back to the first. Printing goes through
 * BadgePrintPreview and continues only on a true answer. Zoom and pan are one shared state, used
 * alike for painting and for hit tests.
 */
#include "widgets/badges/access_badge.h"
#include "widgets/common/keyboard_access.h"

#include "config/guest_pages_config.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/ui/document_printer.h"
#include "platform/ui/share.h"
#include "providers/theme_provider.h"
#include "services/badges/ui/badge_document.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/error_message.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/theme.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QGestureEvent>
#include <QPinchGesture>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace BadgePaint;

namespace {

// The gap above the action row and the row's height, 58 together. heightForWidth adds them,
// cardRect takes them off again, and alturaPara holds the sum as a literal 58, so a change here
// must reach that number too.
constexpr int kActionsGap = 14;
constexpr int kActionsHeight = 44;

// A filled button has ink as its background and paper as its text; an outlined one is transparent
// with ink text. In a dark theme ink is white, so the filled button turns white with black text.
QString buttonStyle(bool filled, bool darkTheme)
{
    const QString ink = darkTheme ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    const QString paper = darkTheme ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    const QString border = darkTheme ? QStringLiteral("rgba(255,255,255,61)") : QStringLiteral("rgba(0,0,0,66)");
    if (filled)
        return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:20px;padding:12px 14px;"
                              "font-size:13px;font-weight:600;}QPushButton:disabled{background:rgba(128,128,128,90);}")
            .arg(ink, paper);
    return QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:20px;"
                          "padding:12px 14px;font-size:13px;font-weight:600;}")
        .arg(ink, border);
}

// The icon colour repeats the choice made in buttonStyle, because a pixmap does not take its
// colour from the style sheet. No text is set here; the retranslate of the owning class does that.
QPushButton *actionButton(const QString &objectName, const QString &icon, bool filled, bool darkTheme,
                          QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(objectName);
    b->setIcon(QIcon(Icon::pixmap(icon, 16, filled ? (darkTheme ? Qt::black : Qt::white)
                                                   : (darkTheme ? Qt::white : Qt::black), 2.0)));
    b->setIconSize({16, 16});
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(buttonStyle(filled, darkTheme));
    return b;
}

// The layer of the full-screen view under its controls: it fills the window, so a tap
// on it is a tap on the background, which closes the view.
class FullScreenBackdrop : public QWidget
{
public:
    explicit FullScreenBackdrop(std::function<void()> onTap) : m_onTap(std::move(onTap)) {}

protected:
    // The badge ignores presses beside its card, which then travel up to this parent. Presses of
    // other mouse buttons are accepted too, so they go no further, but the left one alone runs the
    // callback.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The full-screen view: the badge as large as the window allows over a dark barrier,
// a close button, and share and print at the bottom. Taps on the badge do nothing; a
// tap on the background closes the view.
class BadgeFullScreen : public ModalOverlay
{
public:
    // The source badge supplies the data and colours at opening time and later handles share and
    // print, so the view needs no copy of that logic.
    BadgeFullScreen(QWidget *host, AccessBadge *source)
        : ModalOverlay(host, 0.88, true)
        , m_source(source)
    {
        setObjectName(QStringLiteral("badgeFullScreen"));
        setAccessibleName(L10n::tr("Access badge"));
        auto *card = new FullScreenBackdrop([this] { closeWith(); });
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(20, 12, 20, 12);
        auto *top = new QHBoxLayout;
        top->addStretch();
        auto *close = new QToolButton(card);
        close->setObjectName(QStringLiteral("badgeFullScreenClose"));
        close->setToolTip(L10n::tr("Close"));
        close->setAccessibleName(L10n::tr("Close"));
        close->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 24, Qt::white, 2.0)));
        close->setIconSize({24, 24});
        close->setAutoRaise(true);
        close->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
        top->addWidget(close);
        column->addLayout(top);
        // This badge has no action row, since the view brings its own buttons. Full-screen opening
        // is switched off so that a tap on it does not stack a second view on this one; zooming
        // takes its place.
        m_copy = new AccessBadge(source->badge(), source->isDark(), false, card);
        m_copy->setObjectName(QStringLiteral("badgeFullScreenCard"));
        m_copy->setOpensFullScreen(false);
        m_copy->setZoomable(true);
        column->addWidget(m_copy, 1);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *share = actionButton(QStringLiteral("badgeFullScreenShare"), QStringLiteral("share"), true, true, card);
        auto *print = actionButton(QStringLiteral("badgeFullScreenPrint"), QStringLiteral("print"), false, true, card);
        m_close = close;
        m_share = share;
        m_print = print;
        // Must follow the three assignments above, as retranslate uses those pointers without a
        // null check.
        retranslate();
        row->addWidget(share, 2);
        row->addWidget(print, 1);
        column->addLayout(row);
        setCard(card);
        QObject::connect(close, &QToolButton::clicked, this, [this] { closeWith(); });
        // The source may be destroyed while the view is open. The QPointer then reads null and the
        // click does nothing, where a plain pointer would dangle.
        QObject::connect(share, &QPushButton::clicked, this, [this] {
            if (m_source)
                m_source->handleShare();
        });
        QObject::connect(print, &QPushButton::clicked, this, [this] {
            if (m_source)
                m_source->handlePrint();
        });
        open();
    }

protected:
    // A change of language while the view is open sets its texts again in place.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        ModalOverlay::changeEvent(event);
    }
    // The card covers the whole area, so the backdrop receives presses right up to the window's
    // edges.
    QRect cardGeometry(const QSize &area) const override { return QRect(QPoint(0, 0), area); }
    int enterMs() const override { return 220; }
    QEasingCurve enterCurve() const override { return Motion::easeOutCubic(); }
    // Grows the card about the window's centre from 96% to full size as t goes from 0 to 1. In a
    // window 1000 wide it starts at 960 and is 980 at t = 0.5. The base class runs first, so the
    // geometry set here is the one that stays.
    void animateCard(double t) override
    {
        ModalOverlay::animateCard(t);
        if (card()) {
            const QRect full(QPoint(0, 0), size());
            const double s = 0.96 + 0.04 * t;
            const QSize sz(int(full.width() * s), int(full.height() * s));
            card()->setGeometry(QRect(full.center() - QPoint(sz.width() / 2, sz.height() / 2), sz));
        }
    }

private:
    void retranslate()
    {
        setAccessibleName(L10n::tr("Access badge"));
        m_close->setToolTip(L10n::tr("Close"));
        m_close->setAccessibleName(L10n::tr("Close"));
        m_share->setText(L10n::tr("Share"));
        m_share->setAccessibleName(m_share->text());
        m_print->setText(L10n::tr("Print"));
        m_print->setAccessibleName(m_print->text());
    }

    QPointer<AccessBadge> m_source;
    AccessBadge *m_copy = nullptr;
    QToolButton *m_close = nullptr;
    QAbstractButton *m_share = nullptr;
    QAbstractButton *m_print = nullptr;
};

// The badge's back side on screen, drawn at 1:1 in a 400 x 462 box and scaled to the
// widget like the front.
class BadgeBackView : public QWidget
{
public:
    BadgeBackView(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
    {
        setObjectName(QStringLiteral("badgeBackSide"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(L10n::tr("BACK"));
    }
    bool hasHeightForWidth() const override { return true; }
    // Follows the width down but stops at the card's natural size. With a card of 400 x 462, a
    // width of 200 gives 231, and a width of 800 still gives 462. Rounding up keeps the last
    // fraction of a pixel from being cut off.
    int heightForWidth(int w) const override
    {
        return int(std::ceil(AccessBadge::kCardHeight * std::clamp(double(w) / AccessBadge::kCardWidth, 0.0, 1.0)));
    }
    QSize sizeHint() const override { return {AccessBadge::kCardWidth, AccessBadge::kCardHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The smaller of the two ratios makes the whole side fit, and 1.0 keeps it from growing
        // past its natural size. The floor of 0.05 avoids a zero scale while the widget has no
        // size yet.
        const double scale = std::max(0.05, std::min({1.0, double(width()) / AccessBadge::kCardWidth,
                                                      double(height()) / AccessBadge::kCardHeight}));
        // Centred across the width but held to the top edge, so spare height is left below the
        // card.
        p.translate((width() - AccessBadge::kCardWidth * scale) / 2, 0);
        p.scale(scale, scale);
        AccessBadge::paintBackCard(p, m_dark);
    }

private:
    bool m_dark;
};

// Both sides of the badge before printing; "Print now" closes it with true.
class BadgePrintPreview : public QWidget
{
public:
    // The texts and colours are set once here, for as long as the panel is open. The header rounds
    // the top corners and the scroll area the bottom ones, while the widget itself stays
    // transparent.
    BadgePrintPreview(const BadgeInfo &badge, bool dark)
    {
        setObjectName(QStringLiteral("badgePrintPreview"));
        setAccessibleName(L10n::tr("Print Preview"));
        setAttribute(Qt::WA_StyledBackground);
        const QString ink = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
        setStyleSheet(QStringLiteral("#badgePrintPreview{background:transparent;}"
                                     "#badgePreviewHeader{background:%1;border-top-left-radius:16px;border-top-right-radius:16px;}"
                                     "#badgePreviewBody{background:%2;border-bottom-left-radius:16px;border-bottom-right-radius:16px;}"
                                     "QLabel{color:%3;background:transparent;}")
                          .arg(dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                               dark ? QStringLiteral("#09090B") : QStringLiteral("#F9FAFB"), ink));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *header = new QWidget(this);
        header->setObjectName(QStringLiteral("badgePreviewHeader"));
        header->setAttribute(Qt::WA_StyledBackground);
        auto *hl = new QHBoxLayout(header);
        hl->setContentsMargins(20, 16, 12, 16);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        auto *title = new QLabel(L10n::tr("Print Preview"), header);
        title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
        auto *subtitle = new QLabel(L10n::tr("Review both sides before printing"), header);
        subtitle->setStyleSheet(QStringLiteral("font-size:12px;"));
        titles->addWidget(title);
        titles->addWidget(subtitle);
        hl->addLayout(titles, 1);
        auto *close = new QToolButton(header);
        close->setObjectName(QStringLiteral("badgePreviewClose"));
        close->setToolTip(L10n::tr("Close"));
        close->setAccessibleName(L10n::tr("Close"));
        close->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 22, QColor(ink), 2.0)));
        close->setIconSize({22, 22});
        close->setAutoRaise(true);
        hl->addWidget(close, 0, Qt::AlignTop);
        column->addWidget(header);

        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("badgePreviewBody"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Beyond 600 pixels the two sides scroll instead of making the panel taller.
        scroll->setMaximumHeight(600);
        scroll->viewport()->setAutoFillBackground(false);
        // Created without a parent because setWidget below hands it to the scroll area, which then
        // owns it.
        auto *body = new QWidget;
        body->setStyleSheet(QStringLiteral("background:transparent;"));
        auto *bl = new QVBoxLayout(body);
        bl->setContentsMargins(20, 20, 20, 20);
        bl->setSpacing(0);
        const auto caption = [body](const QString &text) {
            auto *l = new QLabel(text, body);
            QFont f = l->font();
            f.setPixelSize(12);
            f.setBold(true);
            f.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(text, 2));
            l->setFont(f);
            return l;
        };
        // The two captions read the same in every language, as the badge's own do.
        bl->addWidget(caption(QStringLiteral("FRONT")));
        bl->addSpacing(12);
        // A plain picture of the front: it has no action row, and tapping it must not open the
        // full-screen view from inside the print panel.
        auto *front = new AccessBadge(badge, dark, false, body);
        front->setObjectName(QStringLiteral("badgePreviewFront"));
        front->setOpensFullScreen(false);
        bl->addWidget(front);
        bl->addSpacing(32);
        auto *rule = new QFrame(body);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background:%1;").arg(dark ? QStringLiteral("rgba(255,255,255,31)")
                                                                       : QStringLiteral("rgba(0,0,0,26)")));
        bl->addWidget(rule);
        bl->addSpacing(32);
        bl->addWidget(caption(QStringLiteral("BACK")));
        bl->addSpacing(12);
        bl->addWidget(new BadgeBackView(dark, body));
        bl->addSpacing(24);
        auto *printNow = new QPushButton(L10n::tr("Print now"), body);
        printNow->setObjectName(QStringLiteral("badgePrintNow"));
        printNow->setAccessibleName(printNow->text());
        printNow->setCursor(Qt::PointingHandCursor);
        printNow->setIcon(QIcon(Icon::pixmap(QStringLiteral("print"), 18, dark ? Qt::black : Qt::white, 2.0)));
        printNow->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:12px;"
                                               "padding:16px;font-size:14px;font-weight:600;}")
                                    .arg(ink, dark ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF")));
        bl->addWidget(printNow);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);

        QObject::connect(close, &QToolButton::clicked, this, [this] { AdaptivePanel::close(this); });
        // The true passed here is the answer that handlePrint awaits. The close button above
        // passes no such value, and handlePrint goes on only when the answer converts to true.
        QObject::connect(printNow, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this, true); });
    }
};

} // namespace

// The action buttons exist only when showActions is set. Otherwise m_actions, m_share, m_copy and
// m_print are not created, which is why resizeEvent and retranslate test for them first.
AccessBadge::AccessBadge(BadgeInfo badge, bool isDark, bool showActions, QWidget *parent)
    : QWidget(parent)
    , m_badge(std::move(badge))
    , m_dark(isDark)
    , m_showActions(showActions)
{
    setObjectName(QStringLiteral("accessBadge"));
    setCursor(Qt::PointingHandCursor);
    // Enter and Space open the badge as a tap does.
    KeyboardAccess::makeActivatable(this, [this] {
        // The flag is read when the key is pressed, not when the handler is installed, so the
        // handler respects its current value.
        if (!m_opensFullScreen)
            return;
        Q_EMIT tapped();
        abrirEmTelaCheia(this);
    });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_showActions) {
        // The buttons take their colours from the theme around the badge, whereas the card is
        // painted by m_dark, so a light card can stand above dark-theme buttons.
        const bool darkTheme = Palette::isDarkTheme(this);
        m_actions = new QWidget(this);
        m_actions->setObjectName(QStringLiteral("badgeActions"));
        auto *row = new QHBoxLayout(m_actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_share = actionButton(QStringLiteral("badgeShareButton"), QStringLiteral("share"), true, darkTheme, m_actions);
        m_copy = actionButton(QStringLiteral("badgeCopyButton"), QStringLiteral("link"), false, darkTheme, m_actions);
        m_print = actionButton(QStringLiteral("badgePrintButton"), QStringLiteral("print"), false, darkTheme, m_actions);
        row->addWidget(m_share, 2);
        row->addWidget(m_copy, 1);
        row->addWidget(m_print, 1);
        connect(m_share, &QPushButton::clicked, this, [this] { handleShare(); });
        connect(m_copy, &QPushButton::clicked, this, [this] { handleCopyLink(); });
        connect(m_print, &QPushButton::clicked, this, [this] { handlePrint(); });
    }
    retranslate();
}

// The height of a badge with its action row at a given width: 58 is the gap of 14 plus the row of
// 44. It does not look at m_showActions, unlike heightForWidth, and does not round up.
double AccessBadge::alturaPara(double width)
{
    return 58 + kCardHeight * std::clamp(width / kCardWidth, 0.0, 1.0);
}

// The one place that builds the link, so handleShare and handleCopyLink give out the same address
// for a badge.
QString AccessBadge::publicUrl() const
{
    return BadgeRules::publicUrl(GuestPagesConfig::publicWebUrl(), m_badge);
}

// The card's height shrinks in proportion to the width and stops at its natural size; the action
// row keeps its full height. For a card of 400 x 462 with actions, a width of 400 gives 520 and a
// width of 200 gives 231 + 58 = 289.
int AccessBadge::heightForWidth(int width) const
{
    const double scale = std::clamp(double(width) / kCardWidth, 0.0, 1.0);
    return int(std::ceil(kCardHeight * scale)) + (m_showActions ? kActionsGap + kActionsHeight : 0);
}

QSize AccessBadge::sizeHint() const
{
    return {kCardWidth, heightForWidth(kCardWidth)};
}

// Where the card lies before zoom and pan: centred in the space above the action row, as large as
// fits but not above natural size. For a 400 x 462 card with actions in a 300 x 520 widget, 462 of
// height remain, the scale is 0.75 and the card measures 300 x 346.5, starting 57.75 from the top.
QRectF AccessBadge::cardRect() const
{
    const int available = height() - (m_showActions ? kActionsGap + kActionsHeight : 0);
    const double scale = std::max(0.05, std::min({1.0, double(width()) / kCardWidth, double(available) / kCardHeight}));
    const QSizeF size(kCardWidth * scale, kCardHeight * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (available - size.height()) / 2), size);
}

void AccessBadge::resizeEvent(QResizeEvent *)
{
    // The pan limits depend on the widget's size, so a pan that was allowed before the resize may
    // now be too far.
    clampPan();
    // The badge has no layout of its own, so the action row is placed by hand along the bottom
    // edge.
    if (m_actions)
        m_actions->setGeometry(0, height() - kActionsHeight, width(), kActionsHeight);
    // The keyboard's ring goes round the card, just outside its border, not round the
    // room the card stands in; a zoomable card moves inside its widget, which keeps the
    // ring round the whole view.
    if (!m_zoomable) {
        const QRectF card = cardRect();
        constexpr qreal kGap = 4;
        // The margins run from the widget's edges to 4 pixels outside the card, or 0 where the
        // card leaves no room. The radius scales with the card: at half size the corner of 16
        // becomes 8, plus the gap of 4 gives 12.
        KeyboardAccess::setFocusRingShape(
            this,
            QMarginsF(std::max(0.0, card.left() - kGap), std::max(0.0, card.top() - kGap),
                      std::max(0.0, width() - card.right() - kGap), std::max(0.0, height() - card.bottom() - kGap)),
            16 * card.width() / kCardWidth + kGap);
    }
}

// The card as it appears with zoom and pan applied. Painting and the mouse handlers both use this
// rectangle, so what counts as a hit is what the user sees.
QRectF AccessBadge::shownCardRect() const
{
    const QRectF r = cardRect();
    const QPointF centre = r.center() + m_pan;
    const QSizeF size = r.size() * m_zoom;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// Zoom keys need the keyboard focus, so a zoomable badge accepts it and one that is not gives it
// up. Either way the zoom returns to 1, which also clears the pan.
void AccessBadge::setZoomable(bool zoomable)
{
    m_zoomable = zoomable;
    setFocusPolicy(zoomable ? Qt::StrongFocus : Qt::NoFocus);
    if (zoomable)
        KeyboardAccess::setFocusRingShape(this, QMarginsF(), 12);
    // Qt delivers pinch gestures only to widgets that have asked for them. The grab is not undone
    // when zooming is turned off; event() checks m_zoomable before it acts on one.
    if (zoomable)
        grabGesture(Qt::PinchGesture);
    setZoom(1.0);
}

// Zoom is held between 1 and kMaxZoom. An anchor with a negative x means no anchor: the pan is
// then left as it was, apart from the limits set by clampPan.
void AccessBadge::setZoom(double zoom, const QPointF &anchor)
{
    const double next = std::clamp(zoom, 1.0, kMaxZoom);
    if (anchor.x() >= 0 && m_zoom > 0) {
        // The point under the anchor stays under it.
        const QPointF centre = cardRect().center() + m_pan;
        // Must use the old m_zoom, so it comes before the assignment below. Going from 1 to 2 with
        // the anchor 100 right of the centre adds 100 * (1 - 2) = -100: the centre moves 100 left,
        // and the point, now 200 from it, is back under the anchor.
        m_pan += (anchor - centre) * (1 - next / m_zoom);
    }
    m_zoom = next;
    clampPan();
    update();
}

// Keeps the pan within what the present zoom and size allow. It has to run after a change to the
// zoom, the pan or the widget's size, before the next paint.
void AccessBadge::clampPan()
{
    if (m_zoom <= 1.0) {
        m_pan = {};
        return;
    }
    // The card may move until its edge meets the widget's edge, no further.
    const QSizeF shown = cardRect().size() * m_zoom;
    // Half of the overhang: a card shown 500 wide in a widget 300 wide may move 100 either way. A
    // card narrower than the widget gives a negative value, which the 0 turns into no movement.
    const double maxX = std::max(0.0, (shown.width() - width()) / 2 + std::abs(cardRect().center().x() - width() / 2.0));
    // With an action row the card's centre lies 29 above the widget's centre, half of 58, and the
    // second term adds that to the limit so the edge can still be reached.
    const double maxY = std::max(0.0, (shown.height() - height()) / 2 + std::abs(cardRect().center().y() - height() / 2.0));
    m_pan.setX(std::clamp(m_pan.x(), -maxX, maxX));
    m_pan.setY(std::clamp(m_pan.y(), -maxY, maxY));
}

// The painter is scaled and the card drawn afresh, not stretched from an image, so text and QR
// tile stay sharp when zoomed.
void AccessBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = shownCardRect();
    p.translate(r.topLeft());
    p.scale(r.width() / kCardWidth, r.height() / kCardHeight);
    paintCard(p, m_badge, m_dark);
}

// Draws the front at natural size from the origin; callers scale the painter. A running y carries
// the position down the card, so a change to one row's height moves the rows after it. The
// painter's state is saved and restored for the caller.
void AccessBadge::paintCard(QPainter &p, const BadgeInfo &badge, bool dark)
{
    const QColor ink = dark ? Qt::white : Qt::black;
    const QColor caption = dark ? QColor(0xFF6B7280) : QColor(0xFF9CA3AF);
    const QColor secondary = dark ? QColor(0xFF9CA3AF) : QColor(0xFF6B7280);
    const QColor accent(0xFFF05E1B);
    const QRectF card(0, 0, kCardWidth, kCardHeight);

    p.save();
    // Drawn before the clip is set, because the shadow falls outside the card's outline and would
    // otherwise be cut away.
    CardShadow::paintShadow(p, card, 16, Palette::colour(0xFF000000, dark ? 0.5 : 0.12), 10, 26);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, dark ? QColor(0xFF09090B) : Qt::white);
    gradient.setColorAt(0.5, dark ? Qt::black : QColor(0xFFF9FAFB));
    gradient.setColorAt(1, dark ? QColor(0xFF09090B) : Qt::white);
    p.fillPath(shape, gradient);
    p.setClipPath(shape);

    // Punch-hole guides.
    for (const qreal cx : {kCardWidth / 2.0 - 24, kCardWidth / 2.0 + 24}) {
        p.setBrush(dark ? Palette::colour(0xFFFFFFFF, 0.06) : Palette::colour(0xFF000000, 0.06));
        p.setPen(QPen(dark ? Palette::colour(0xFFFFFFFF, 0.3) : Palette::colour(0xFF000000, 0.22), 1));
        p.drawEllipse(QPointF(cx, 18), 8, 8);
    }

    const qreal left = 20, width = kCardWidth - 40;
    qreal y = 20;
    // Header: brand column and the QR tile.
    const QRectF tile(left + width - 96, y, 96, 96);
    // For a card 400 wide the tile covers x from 284 to 380. Its inset of 18 on each side leaves a
    // QR area of 60 x 60, and the tile's colour is the opposite of the code's in either theme.
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    p.fillPath(tilePath, dark ? QColor(Qt::white) : QColor(0xFF18181B));
    paintQr(p, tile.adjusted(18, 18, -18, -18), BadgeRules::badgeData(badge), dark ? Qt::black : Qt::white);
    const QFont ticketFont = BadgePaint::font(10, QFont::Bold, 2, QString::fromLatin1("BasisGrotesquePro"));
    const QFont officeFont = BadgePaint::font(12, QFont::DemiBold, 0, QString::fromLatin1("BasisGrotesquePro"));
    // The height of the brand column: the mark of 22, a gap of 4 and two text lines. It is centred
    // against the 96 high tile, and the later step of 26 is that same mark plus gap.
    const qreal colH = 22 + 4 + lineHeight(ticketFont) + lineHeight(officeFont);
    qreal cy = y + (96 - colH) / 2;
    paintMark(p, QRectF(left, cy, 120, 22), dark, false);
    cy += 26;
    auto line = [&](qreal x, qreal yy, qreal w, const QString &text, const QFont &f, const QColor &c,
                    Qt::Alignment a = Qt::AlignLeft) {
        // A longer translation shrinks before it is cut; joined scripts lose the spacing.
        const QFont shown = fitted(f, text, w);
        setFontOn(p, shown);
        p.setPen(c);
        // The box takes its height from the requested font f, not from the shrunken one, so a text
        // that had to shrink stays centred in its row and the rows below do not shift.
        p.drawText(QRectF(x, yy, w, lineHeight(f)), int(a | Qt::AlignVCenter),
                   QFontMetricsF(shown).elidedText(text, Qt::ElideRight, w));
    };
    // The 110 taken off the width is the QR tile's 96 plus a gap of 14, so a long text stops
    // before the tile.
    line(left, cy, width - 110, L10n::tr("ACCESS TICKET"), ticketFont, caption);
    cy += lineHeight(ticketFont);
    line(left, cy, width - 110, L10n::tr("São Paulo Office"), officeFont, secondary);
    y += 96 + 16;

    QPainterPath bar;
    bar.addRoundedRect(QRectF(left, y, 34, 3), 2, 2);
    p.fillPath(bar, accent);
    p.fillRect(QRectF(left + 34, y + 1, width - 34, 1), dark ? Palette::colour(0xFFFFFFFF, 0.12) : Palette::colour(0xFF000000, 0.10));
    y += 3 + 16;

    const QFont visitorFont = BadgePaint::font(10, QFont::Bold, 2, QString::fromLatin1("BasisGrotesquePro"));
    line(left, y, width, QStringLiteral("VISITOR"), visitorFont, accent);
    y += lineHeight(visitorFont) + 8;
    drawWrapped(&p, {left, y}, width, badge.name, displayFont(25, QFont::Medium, -0.3), ink, 2, 1.1);
    // A fixed 53 is added whatever the name's real height, so the rows below start at the same
    // place for a short name and a long one.
    y += 53 + 12;

    const QFont capFont = BadgePaint::font(10, QFont::Bold, 2, QString::fromLatin1("BasisGrotesquePro"));
    const QFont valFont = BadgePaint::font(14, QFont::DemiBold, 0, QString::fromLatin1("BasisGrotesquePro"));
    // Two equal columns with a gap of 12: on a card 400 wide each is 174, and the second starts at
    // 206. The 50 added further down is again a fixed space for the values.
    const qreal col = (width - 12) / 2;
    const QList<QPair<QString, QString>> columns = {{QStringLiteral("POSITION"), BadgeRules::positionText(badge)},
                                                    {QStringLiteral("COMPANY"), badge.company}};
    for (int i = 0; i < 2; ++i) {
        const qreal x = left + i * (col + 12);
        line(x, y, col, columns[i].first, capFont, caption);
        drawWrapped(&p, {x, y + lineHeight(capFont) + 6}, col, columns[i].second, valFont, secondary, 3, 1.2);
    }
    y += lineHeight(capFont) + 6 + 50 + 12;
    p.fillRect(QRectF(left, y, width, 1), dark ? Palette::colour(0xFFFFFFFF, 0.10) : Palette::colour(0xFF000000, 0.10));
    y += 1 + 12;

    const QString end = BadgeRules::endTime(badge);
    const QStringList captions = {QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("DURATION")};
    const QStringList values = {DateFormat::format(badge.date, QStringLiteral("MMM d")), badge.startTime,
                                BadgeRules::durationValue(badge)};
    // The middle entry stays empty when there is no end time, so the start time stands alone
    // instead of above a dangling "to".
    const QStringList subs = {DateFormat::format(badge.date, QStringLiteral("yyyy")),
                              end.isEmpty() ? QString() : L10n::trArgs("to %s", {end}),
                              BadgeRules::durationSublabel(badge)};
    const QFont c9 = BadgePaint::font(9, QFont::Bold, 1.5, QString::fromLatin1("BasisGrotesquePro"));
    const QFont v14 = BadgePaint::font(14, QFont::Bold, 0, QString::fromLatin1("BasisGrotesquePro"));
    const QFont s10 = BadgePaint::font(10, QFont::Normal, 0, QString::fromLatin1("BasisGrotesquePro"));
    // Three boxes without gaps, 120 each on a card 400 wide; the centred texts keep them apart.
    const qreal box = width / 3;
    for (int i = 0; i < 3; ++i) {
        const qreal x = left + i * box;
        qreal yy = y;
        line(x, yy, box, captions[i], c9, caption, Qt::AlignHCenter);
        yy += lineHeight(c9) + 6;
        line(x, yy, box, values[i], v14, ink, Qt::AlignHCenter);
        yy += lineHeight(v14) + 2;
        line(x, yy, box, subs[i], s10, caption, Qt::AlignHCenter);
    }
    y += lineHeight(c9) + 6 + lineHeight(v14) + 2 + lineHeight(s10) + 12;

    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(10);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    line(left, y, width / 2, BadgeRules::bookingReference(badge.bookingId), mono, caption);
    line(left + width / 2, y, width / 2, L10n::tr("AUTHORIZED ACCESS"),
         BadgePaint::font(9, QFont::Bold, 1, QString::fromLatin1("BasisGrotesquePro")), caption, Qt::AlignRight);

    // Drawn while the clip still holds, so the strip along the bottom follows the card's rounded
    // corners.
    p.fillRect(QRectF(0, kCardHeight - 4, kCardWidth, 4), ink);
    // The border's pen is centred on the outline, so with the clip still on, its outer half would
    // be lost.
    p.setClipping(false);
    p.setPen(QPen(dark ? Palette::colour(0xFFFFFFFF, 0.25) : Palette::colour(0xFF000000, 0.12), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

void AccessBadge::setOpensFullScreen(bool opens)
{
    m_opensFullScreen = opens;
    setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The full-screen copy is a picture the keys zoom, not a button.
    setAccessibleDescription(QString());
    // Installed again because the accessible role depends on the flag: a button while the badge
    // opens something, a graphic when it does not.
    KeyboardAccess::makeActivatable(this, [this] {
        if (!m_opensFullScreen)
            return;
        Q_EMIT tapped();
        abrirEmTelaCheia(this);
    }, opens ? QAccessible::Button : QAccessible::Graphic);
}

void AccessBadge::mousePressEvent(QMouseEvent *event)
{
    // A press on the card belongs to the card; one beside it goes to what lies behind
    // (the full-screen view's background closes the view).
    if (shownCardRect().contains(event->position())) {
        event->accept();
        if (m_zoomable && event->button() == Qt::LeftButton)
            m_dragFrom = event->position();
    } else {
        event->ignore();
    }
}

// Each move adds just the distance since the last one, as m_dragFrom follows the pointer. It
// follows even when clampPan stops the card, so the card moves back as soon as the drag turns
// round. At zoom 1 there is nothing to pan and the event passes on.
void AccessBadge::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom || m_zoom <= 1.0) {
        event->ignore();
        return;
    }
    m_pan += event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    clampPan();
    update();
}

void AccessBadge::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_zoomable && shownCardRect().contains(event->position())) {
        // Any zoom above 1 goes back to 1, so a second double click resets a badge at 1.25 as well
        // as one at 2. Zooming in keeps the clicked point in place as far as the pan limits allow.
        setZoom(m_zoom > 1.0 ? 1.0 : 2.0, event->position());
        event->accept();
        return;
    }
    // The base class treats a double click as another press, so the usual press handling still
    // applies here.
    QWidget::mouseDoubleClickEvent(event);
}

void AccessBadge::wheelEvent(QWheelEvent *event)
{
    // Left unaccepted so that a scroll area around an ordinary badge, such as the print preview,
    // still scrolls.
    if (!m_zoomable) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // The factor is a power of the wheel's delta, so turning back undoes turning forward while no
    // limit is hit. A common notch of 120 multiplies the zoom by about 1.2, one of -120 by about
    // 0.84; a purely horizontal turn changes nothing.
    if (delta != 0)
        setZoom(m_zoom * std::pow(1.0015, delta), event->position());
    event->accept();
}

void AccessBadge::keyPressEvent(QKeyEvent *event)
{
    // The equals key counts as plus because the two share a key on many keyboards, which spares
    // the user the shift key. Keys not handled here go to the base class.
    if (m_zoomable && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        setZoom(m_zoom * 1.25);
    } else if (m_zoomable && event->key() == Qt::Key_Minus) {
        setZoom(m_zoom / 1.25);
    } else if (m_zoomable && event->key() == Qt::Key_0) {
        setZoom(1.0);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Gestures have no handler of their own in QWidget, so they are picked out here. With zooming off
// they go to the base class like other events.
bool AccessBadge::event(QEvent *event)
{
    if (m_zoomable && event->type() == QEvent::Gesture) {
        if (auto *pinch = static_cast<QPinchGesture *>(static_cast<QGestureEvent *>(event)->gesture(Qt::PinchGesture))) {
            // scaleFactor() is the change since the gesture's last update, so it multiplies the
            // current zoom. The centre arrives in global coordinates and must be mapped before it
            // can serve as an anchor.
            setZoom(m_zoom * pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            event->accept();
            return true;
        }
    }
    if (m_zoomable && event->type() == QEvent::NativeGesture) {
        auto *native = static_cast<QNativeGestureEvent *>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // The native value is a relative step: 0.05 enlarges the badge by 5%.
            setZoom(m_zoom * (1 + native->value()), native->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void AccessBadge::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the position is tested, so a drag also ends when the button is let go beside
    // the card.
    m_dragFrom.reset();
    if (!shownCardRect().contains(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    // The tap counts on release, and the signal goes out before the view opens. The full-screen
    // copy and the preview have the flag off, so for them the release ends here.
    if (event->button() == Qt::LeftButton && m_opensFullScreen) {
        Q_EMIT tapped();
        abrirEmTelaCheia(this);
    }
}

// With a navigator the view is shown on its overlay host and registered with pushOverlay. Without
// one it falls back to the window of the given widget and is not registered.
void AccessBadge::abrirEmTelaCheia(QWidget *context)
{
    RootNavigator *nav = rootNavigatorOf(context);
    QWidget *host = nav ? nav->overlayHost() : context->window();
    auto *view = new BadgeFullScreen(host, this);
    if (nav)
        nav->pushOverlay(view);
}

// Nothing is awaited, so the whole body runs within the call, and callers may drop the returned
// task. Exceptions derived from std::exception end in an error toast and do not reach the caller.
QCoro::Task<void> AccessBadge::handleShare()
{
    QPointer<AccessBadge> self(this);
    try {
        Share::instance()->shareText(BadgeRules::shareText(m_badge, publicUrl()),
                                     QString::fromLatin1(BadgeRules::kShareSubject));
        ToastNotification::show(this, L10n::tr("Link copied to clipboard"), ToastType::success,
                                std::chrono::milliseconds(2000));
    } catch (const std::exception &e) {
        if (self)
            ToastNotification::show(this, L10n::trArgs("Error sharing: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error);
    }
    co_return;
}

void AccessBadge::handleCopyLink()
{
    try {
        Share::instance()->copyText(publicUrl());
        ToastNotification::show(this, L10n::tr("Link copied to clipboard"), ToastType::success,
                                std::chrono::milliseconds(2000));
    } catch (const std::exception &e) {
        ToastNotification::show(this, L10n::trArgs("Error copying link: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                ToastType::error);
    }
}

// Shows the preview, waits for the answer, then prints. The widget can be destroyed during either
// wait, so after each one self is tested before the widget is used again.
QCoro::Task<void> AccessBadge::handlePrint()
{
    QPointer<AccessBadge> self(this);
    // Both sides first, in the app's theme; "Print now" prints the badge as it is.
    const bool themeDark = ThemeProvider::instance().isDark();
    // A copy taken before the first wait. The panel's factory captures it by value and so does not
    // depend on this widget.
    const BadgeInfo badge = m_badge;
    AdaptivePanelOptions options;
    options.backgroundColor = Qt::transparent;
    options.desktopMaxWidth = 800;
    auto asked = showAdaptivePanel(this, [badge, themeDark]() -> QWidget * { return new BadgePrintPreview(badge, themeDark); },
                                   std::move(options));
    const QVariant answer = co_await std::move(asked);
    // Closing the preview without "Print now" ends here, and so does the loss of the badge while
    // the panel was open.
    if (!self || !answer.toBool())
        co_return;
    try {
        auto task = generateAndPrintPDF(this);
        // The printed-or-not result is not used, so a print that returns false ends without a
        // message; only an exception leads to the toast.
        co_await std::move(task);
    } catch (const std::exception &e) {
        const QString text = mensagemDeErro(e, ServiceMessage::asItStands);
        if (self)
            ToastNotification::show(self, L10n::trArgs("Could not print badges: %s", {text}), ToastType::error);
    }
}

// Uses the badge's own m_dark, not the app's theme, as printing does.
QByteArray AccessBadge::buildPdfBytes() const
{
    return BadgeDocument::buildPdfBytes(m_badge, m_dark);
}

// Data and colours are copied first, and the paint callback captures those copies, so it can run
// after the await has begun without touching this widget.
QCoro::Task<bool> AccessBadge::generateAndPrintPDF(QWidget *context) const
{
    const BadgeInfo badge = m_badge;
    const bool dark = m_dark;
    const auto printer = DocumentPrinter::instance();
    const std::function<void(QPagedPaintDevice &)> paint = [badge, dark](QPagedPaintDevice &device) {
        BadgeDocument::render(device, {badge}, dark);
    };
    auto task = printer->print(context, QString::fromLatin1(BadgeRules::kSingleJobName), paint);
    const bool printed = co_await std::move(task);
    co_return printed;
}

// Draws the back at natural size. Its content is measured first, because the panel behind the
// instructions must be painted before them and the whole block is centred on the card.
void AccessBadge::paintBackCard(QPainter &p, bool dark)
{
    const QColor caption = dark ? QColor(0xFF6B7280) : QColor(0xFF9CA3AF);
    const QColor secondary = dark ? QColor(0xFF9CA3AF) : QColor(0xFF6B7280);
    const QRectF card(0, 0, kCardWidth, kCardHeight);
    p.save();
    CardShadow::paintShadow(p, card, 16, Palette::colour(dark ? 0xFFFFFFFF : 0xFF000000, 0.10), 2, 20);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, dark ? QColor(0xFF09090B) : Qt::white);
    gradient.setColorAt(0.5, dark ? Qt::black : QColor(0xFFF9FAFB));
    gradient.setColorAt(1, dark ? QColor(0xFF09090B) : Qt::white);
    p.fillPath(shape, gradient);

    const QStringList steps = {L10n::tr("Present this badge at reception"), L10n::tr("Valid for the date and time shown"),
                               L10n::tr("Keep badge visible at all times"), L10n::tr("Return badge upon departure")};
    const QFont office = BadgePaint::font(14, QFont::DemiBold, 0, QString::fromLatin1("BasisGrotesquePro"));
    const QFont title = BadgePaint::font(11, QFont::Bold, 2, QString::fromLatin1("BasisGrotesquePro"));
    const QFont stepFont = BadgePaint::font(13, QFont::Normal, 0, QString::fromLatin1("BasisGrotesquePro"));
    const QFont numeral = BadgePaint::font(12, QFont::Bold, 0, QString::fromLatin1("BasisGrotesquePro"));
    // textLeft is 56: padding 20, the disc of 24 and a gap of 12. On a card 400 wide the panel is
    // 336, which leaves 336 - 56 - 20 = 260 for the text.
    const qreal panelLeft = 32, panelWidth = kCardWidth - 64, textLeft = 20 + 24 + 12;
    const qreal textWidth = panelWidth - textLeft - 20;
    QList<qreal> rows;
    qreal panelHeight = 20 + lineHeight(title) + 16 + 20;
    for (const QString &s : steps) {
        // A null painter makes drawWrapped measure without drawing. A row is at least as high as
        // its disc of 24, and the 3 matches the offset at which the text is drawn later. Width,
        // font and the last two arguments must equal those of the drawing call, or the panel will
        // not fit its text.
        rows << std::max<qreal>(24, 3 + drawWrapped(nullptr, {0, 0}, textWidth, s, stepFont, Qt::black, 3, 1.2));
        panelHeight += rows.last();
    }
    // The gaps lie between rows, so four steps add 36.
    panelHeight += 12 * (steps.size() - 1);
    // Must list the same heights and gaps by which y advances below, or the block drifts from the
    // middle of the card.
    const qreal content = 40 + 8 + lineHeight(office) + 32 + panelHeight;
    qreal y = (kCardHeight - content) / 2;
    paintMark(p, QRectF(kCardWidth / 2 - 75, y, 150, 40), dark, true);
    y += 40 + 8;
    setFontOn(p, fitted(office, L10n::tr("São Paulo Office"), kCardWidth - 32));
    p.setPen(secondary);
    p.drawText(QRectF(0, y, kCardWidth, lineHeight(office)), Qt::AlignCenter, L10n::tr("São Paulo Office"));
    y += lineHeight(office) + 32;
    QPainterPath panel;
    panel.addRoundedRect(QRectF(panelLeft, y, panelWidth, panelHeight), 12, 12);
    p.fillPath(panel, Palette::colour(dark ? 0xFFFFFFFF : 0xFF000000, 0.05));
    y += 20;
    setFontOn(p, fitted(title, L10n::tr("VISITOR INSTRUCTIONS"), panelWidth - 24));
    p.setPen(caption);
    p.drawText(QRectF(panelLeft, y, panelWidth, lineHeight(title)), Qt::AlignCenter, L10n::tr("VISITOR INSTRUCTIONS"));
    y += lineHeight(title) + 16;
    for (int i = 0; i < steps.size(); ++i) {
        const QRectF disc(panelLeft + 20, y, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? Qt::white : Qt::black);
        p.drawEllipse(disc);
        p.setFont(numeral);
        p.setPen(dark ? Qt::black : Qt::white);
        p.drawText(disc, Qt::AlignCenter, QString::number(i + 1));
        drawWrapped(&p, {panelLeft + textLeft, y + 3}, textWidth, steps[i], stepFont, secondary, 3, 1.2);
        y += rows[i] + 12;
    }
    // No clip is set on this side, so the full width of the 3 pixel border shows.
    p.setPen(QPen(dark ? Qt::white : Qt::black, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

void AccessBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The texts painted on the card are looked up while painting, so the update() at the end is enough
// to change their language. The names and button labels are stored in widgets and have to be set
// again here.
void AccessBadge::retranslate()
{
    setAccessibleName(L10n::trArgs("Access badge of %s", {m_badge.name}));
    if (m_share) {
        m_share->setText(L10n::tr("Share"));
        m_share->setAccessibleName(L10n::tr("Share"));
        m_copy->setText(L10n::tr("Copy"));
        m_copy->setAccessibleName(L10n::tr("Copy link"));
        m_print->setText(L10n::tr("Print"));
        m_print->setAccessibleName(L10n::tr("Print"));
    }
    update();
}

/*
 * Opens the three ways into a booking and supplies the panel frame the rooms one uses. The
 * engagement and event openers set the kind on BookingFlowService and start a flow from it.
 * showRoomsPanel() wraps the room list in an EntryPanel, has showAdaptivePanel() present it and
 * waits for the result. EntryPanel stacks a header over a body, sizes itself by its window and
 * paints its own rounded background, while the header's button closes the panel.
 */
#include "screens/booking/booking_entry_panel.h"
#include "widgets/common/capped_label.h"

#include "screens/rooms/rooms_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/booking/ui/booking_flow_service.h"
#include "services/navigation_service.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor entryGrey(bool dark)
{
    return dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80);
}

// The room list is the panel's first step; its day panel and form follow as steps.
QWidget *roomsBody()
{
    // Created without a parent; adding it to the EntryPanel's layout puts it under the panel,
    // which then owns it.
    return new RoomsScreen(true);
}

} // namespace

// ---- header --------------------------------------------------------------------------

EntryPanelHeader::EntryPanelHeader(const QString &title, const QString &subtitle, const QString &badge,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entryPanelHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 8, 14);
    row->setSpacing(0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Title and subtitle take at most two lines each; the rest ends in an ellipsis.
    m_title = new CappedLabel(title, 2, this);
    m_title->setObjectName(QStringLiteral("entryPanelTitle"));
    QFont tf = m_title->font();
    tf.setPixelSize(19);
    tf.setBold(true);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    m_title->setFont(tf);
    m_subtitle = new CappedLabel(subtitle, 2, this);
    m_subtitle->setObjectName(QStringLiteral("entryPanelSubtitle"));
    QFont sf = m_subtitle->font();
    sf.setPixelSize(13);
    m_subtitle->setFont(sf);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts all spare width; the badge and the close button keep their own
    // size.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_badge = new QLabel(badge, this);
    m_badge->setObjectName(QStringLiteral("entryPanelBadge"));
    m_badge->setAccessibleName(badge);
    QFont bf = m_badge->font();
    // Point sizes may be fractional where pixel sizes may not: 11.5 * 0.75 = 8.625 points, which
    // is 11.5 pixels at 96 dpi.
    bf.setPointSizeF(11.5 * 0.75);   // 11.5 px
    bf.setWeight(QFont::DemiBold);
    m_badge->setFont(bf);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("entryPanelClose"));
    m_close->setAccessibleName(L10n::tr("Close"));
    m_close->setToolTip(L10n::tr("Close"));
    // The button's text is a glyph of the icon font, so font and text belong together, and the
    // accessible name above gives screen readers a real word.
    m_close->setFont(Icon::font(22));
    m_close->setText(Icon::glyph(QStringLiteral("close")));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFixedSize(36, 36);
    // The header passes itself, so it needs no pointer to the panel around it.
    connect(m_close, &QToolButton::clicked, this, [this] { AdaptivePanel::close(this); });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
}

// Colours are chosen here and not in the constructor, so they are worked out again on each show,
// when the header already stands in its window.
void EntryPanelHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const bool dark = Palette::isDarkTheme(this);
    const QString text = dark ? QStringLiteral("white") : QStringLiteral("black");
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(text));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(entryGrey(dark).name()));
    // Round ends: the corner is half the pill's height (the text and 5 px above and below).
    const int pill = QFontMetrics(m_badge->font()).height() + 10;
    // The 10 added above is this sheet's 5px padding, top and bottom, so the two change together:
    // text 14 high makes a pill of 24 and a radius of 12. The first arg() call fills %1 and %2,
    // the second %3.
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px; padding: 5px 10px;")
                               .arg(entryGrey(dark).name(), dark ? QStringLiteral("#27272A") : QStringLiteral("#F4F4F5"))
                               .arg(pill / 2));
    // A radius of 18px is half the button's fixed 36, so the hover background is a circle.
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; border-radius: 18px; }"
                                          " QToolButton:hover { background: %2; }")
                               .arg(text, dark ? QStringLiteral("rgba(255,255,255,0.08)") : QStringLiteral("rgba(0,0,0,0.06)")));
}

void EntryPanelHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Palette::isDarkTheme(this) ? Palette::colour(Palette::kBorder) : QColor(0xE5, 0xE7, 0xEB));
    // The separator is the header's last row of pixels; at height() it would fall outside the
    // widget.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- panel ---------------------------------------------------------------------------

EntryPanel::EntryPanel(const QString &title, const QString &subtitle, const QString &badge, QWidget *body,
                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entryPanel"));
    setAccessibleName(title);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_header = new EntryPanelHeader(title, subtitle, badge, this);
    l->addWidget(m_header);
    // A null body leaves a panel with only its header; otherwise the body takes all the height the
    // header does not need.
    if (body)
        l->addWidget(body, 1);
}

// Only the height is adjusted, and only inside another window; a panel that is its own window
// keeps the layout's hint. On mobile it is 95 percent of the window but at least 8 short of it:
// 800 gives 760, while 100 gives 92 and not 95. On wider windows it is the layout's height, raised
// to 60 percent of the window if lower.
QSize EntryPanel::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    const QWidget *w = window();
    if (w != this && AdaptivePanel::isMobile(w->width()))
        s.setHeight(std::min(int(w->height() * 0.95), w->height() - 8));
    else if (w != this)
        s.setHeight(std::max(s.height(), int(w->height() * 0.6)));
    return s;
}

void EntryPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    const QColor bg = dark ? Palette::colour(Palette::kBackground) : QColor(Qt::white);
    QPainterPath path;
    const bool mobile = AdaptivePanel::isMobile(window()->width());
    // On mobile the shape runs 30 past the bottom edge, more than the corner radius of 20, so the
    // lower corners fall outside and the panel ends square. Otherwise all four corners are round.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, mobile ? 30 : 0), 20, 20);
    p.fillPath(path, bg);
}

// ---- openers -------------------------------------------------------------------------

void showEngagementCalendarPanel(QWidget *context)
{
    // The kind is a static of the service, not an argument, so it is set before the flow is
    // created and started; without this line whatever value it held before would stand.
    BookingFlowService::tipoDoProximoFluxo = TipoAgendamento::engagement;
    BookingFlowService::createFlow()->iniciarFluxo(context);
}

void showEventCalendarPanel(QWidget *context)
{
    BookingFlowService::tipoDoProximoFluxo = TipoAgendamento::event;
    BookingFlowService::createFlow()->iniciarFluxo(context);
}

QCoro::Task<QVariant> showRoomsPanel(QWidget *context, bool replace)
{
    // The builder captures nothing, so it does not depend on this call's locals, and the texts are
    // translated when the panel is built.
    PanelBuilder builder = []() -> QWidget * {
        return new EntryPanel(L10n::tr("Choose a room"), L10n::tr("Agile, Briefing, Conference or Thinking space"),
                              L10n::trArgs("Step %s of %s", {1, 3}), roomsBody());
    };
    AdaptivePanelOptions o;
    // EntryPanel paints its own rounded background; a colour here would show behind its corners.
    o.backgroundColor = Qt::transparent;
    o.desktopMaxWidth = 920;
    o.desktopMaxHeightFactor = 0.92;
    o.replace = replace;
    auto shown = showAdaptivePanel(context, std::move(builder), std::move(o));
    // The coroutine is suspended here while the panel is open, then passes the panel's result to
    // its own caller. The context widget is not used after this point.
    const QVariant result = co_await std::move(shown);
    co_return result;
}

/*
 * Lays out one step of a flow: a header with navigation and titles, a scrolling body that takes
 * the spare height, and an optional footer. The constructor builds the widgets once from the
 * options; colours come later from applyTheme, which showEvent and each paint call. The window's
 * width decides between a bottom sheet and a dialog, which changes the outline, the handle and the
 * least height. That least height reaches the layout through sizeHint, heightForWidth and the
 * minimum height set on show. The colour helpers at the end are shared with the other flow widgets
 * so that greys and hairlines match.
 */
#include "widgets/booking/flow_panel_shell.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_step_dots.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/capped_label.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a round header button whose text is a glyph of the icon font. That glyph means nothing
// when read aloud, so each caller passes a spoken name as well.
QToolButton *panelIconButton(const QString &icon, const QString &name, const QString &accessible, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setFont(Icon::font(19));
    b->setText(Icon::glyph(icon));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFixedSize(32, 32);
    return b;
}

} // namespace

// ---- shell ---------------------------------------------------------------------------

FlowPanelShell::FlowPanelShell(Options o, QWidget *parent)
    : QWidget(parent)
    , m_scroll(o.scroll)
    , m_footer(o.footer)
    , m_mobileFactor(o.mobileHeightFactor)
{
    setObjectName(QStringLiteral("flowPanelShell"));
    setAccessibleName(o.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("flowPanelHeader"));
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(14, 12, 12, 14);
    hl->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_back = panelIconButton(QStringLiteral("arrow_back"), QStringLiteral("flowBackButton"), L10n::tr("Back"), header);
    // Without a callback the arrow stays in place but greyed out; only ownProgress, below, hides
    // it.
    m_back->setEnabled(bool(o.onBack));
    // The callback is copied into the lambda because the options are gone once the constructor
    // returns.
    if (o.onBack)
        connect(m_back, &QToolButton::clicked, this, [cb = o.onBack] { cb(); });
    row->addWidget(m_back);
    m_back->setVisible(!o.ownProgress);
    m_label = new QLabel(o.stepLabel.toUpper(), header);
    m_label->setObjectName(QStringLiteral("flowStepLabel"));
    // The capitals are for the eye only; the accessible name keeps the label as it was given.
    m_label->setAccessibleName(o.stepLabel);
    QFont lf = m_label->font();
    lf.setPixelSize(11);
    lf.setBold(true);
    lf.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(o.stepLabel, 1.4));
    m_label->setFont(lf);
    m_label->setVisible(!o.stepLabel.isEmpty());
    row->addWidget(m_label, 1);
    // A hidden label takes no room in the row, so this stretch takes over the job of pushing the
    // close button to the right edge.
    if (o.stepLabel.isEmpty())
        row->addStretch(1);
    if (o.trailing) {
        // From here on the header owns the trailing widget and deletes it with itself.
        o.trailing->setParent(header);
        row->addWidget(o.trailing);
    }
    m_close = panelIconButton(QStringLiteral("close"), QStringLiteral("flowCloseButton"), L10n::tr("Close"), header);
    m_close->setToolTip(L10n::tr("Close"));
    connect(m_close, &QToolButton::clicked, this, [this] { AdaptivePanel::close(this); });
    row->addWidget(m_close);
    hl->addLayout(row);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(6, 2, 6, 0);
    texts->setSpacing(4);
    // Title and subtitle take at most two lines each; the rest ends in an ellipsis.
    m_title = new CappedLabel(o.title, 2, header);
    m_title->setObjectName(QStringLiteral("flowTitle"));
    QFont tf = m_title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_title->setFont(tf);
    texts->addWidget(m_title);
    m_subtitle = new CappedLabel(o.subtitle, 2, header);
    m_subtitle->setObjectName(QStringLiteral("flowSubtitle"));
    QFont sf = m_subtitle->font();
    sf.setPixelSize(13);
    m_subtitle->setFont(sf);
    m_subtitle->setVisible(!o.subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    // A step that shows its own progress gets no dots, just as it gets no back arrow above.
    if (!o.ownProgress) {
        texts->addSpacing(8);
        texts->addWidget(new FlowStepDots(o.step, o.total, header));
    }
    hl->addLayout(texts);
    column->addWidget(header);

    // The caller may bring its own scroll area, for instance to keep hold of it; either way it
    // becomes a child of the shell and gets the same setup.
    if (!m_scroll)
        m_scroll = new QScrollArea;
    m_scroll->setParent(this);
    m_scroll->setObjectName(QStringLiteral("flowBodyScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Changing the parent hides a widget in Qt, so a scroll area that was handed in has to be
    // shown again.
    m_scroll->show();
    // Without a body the scroll area keeps the page it came with. With one, setWidget takes
    // ownership and deletes any earlier page.
    if (o.body) {
        m_scroll->setWidget(o.body);
        // A new step puts the keyboard on its form, past the header's Back and Close.
        FocusKeeper::markKeyboardStart(o.body);
        // The scroll area paints its page by default; the step shows the shell's surface.
        o.body->setAutoFillBackground(false);
    }
    // The only stretch in the column: header and footer keep their own heights and the body
    // scrolls in what is left.
    column->addWidget(m_scroll, 1);
    if (m_footer) {
        m_footer->setParent(this);
        column->addWidget(m_footer);
    }
}

bool FlowPanelShell::mobile() const
{
    // Measures the whole window, not the shell, whose own width depends on the panel around it.
    return AdaptivePanel::isMobile(window()->width());
}

// A narrow sheet opens at its share of the window even when the step is short.
int FlowPanelShell::mobileFloor() const
{
    // Before the shell sits in a window, window() is the shell itself, and its height would feed
    // back into its own minimum; hence the 0. Otherwise a factor of 0.5 in a narrow window 801 px
    // high gives 400, the fraction being cut off.
    return window() != this && mobile() ? int(window()->height() * m_mobileFactor) : 0;
}

// Raises only the height, and only when the content asks for less than the floor.
QSize FlowPanelShell::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    s.setHeight(std::max(s.height(), mobileFloor()));
    return s;
}

// A negative result is Qt's way of saying that height does not depend on width, so it passes
// through; std::max would turn -1 into 0 or more. With a floor of 480, a content height of 300
// becomes 480 and 600 stays.
int FlowPanelShell::heightForWidth(int width) const
{
    const int h = QWidget::heightForWidth(width);
    return h < 0 ? h : std::max(h, mobileFloor());
}

void FlowPanelShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyTheme();
    // The panel is read out by the step it shows ("Base Information"), not as a panel.
    if (AdaptivePanel *panel = AdaptivePanel::of(this))
        panel->setAccessibleName(accessibleName());
    // The sheet reads its height from its content's least size, so the opening share
    // of the window is set as this step's least height once the window is known.
    const int floor = mobileFloor();
    // Only a changed floor sets off a new layout of the panel. In a wide window the floor is 0,
    // which lifts a minimum set earlier.
    if (minimumHeight() != floor) {
        setMinimumHeight(floor);
        if (AdaptivePanel *panel = AdaptivePanel::of(this))
            panel->relayout();
    }
}

void FlowPanelShell::applyTheme()
{
    const bool dark = Palette::isDarkTheme(this);
    // Needed because paintEvent calls this too: setting palettes and style sheets asks for a
    // repaint, so without the early return each paint would bring on the next.
    if (m_themed == int(dark))
        return;
    m_themed = int(dark);
    const QColor text = dark ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27);
    const QColor grey = flowGreyText(dark);
    // Sets three roles at once because labels draw with WindowText, buttons with ButtonText and
    // fields with Text.
    const auto setColour = [](QWidget *w, const QColor &c) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::ButtonText, c);
        pal.setColor(QPalette::Text, c);
        w->setPalette(pal);
    };
    // Children without colours of their own inherit this one; the calls below then set the
    // exceptions.
    setColour(this, text);
    setColour(m_label, grey);
    setColour(m_subtitle, grey);
    setColour(m_title, text);
    setColour(m_back, text);
    setColour(m_close, text);
    // %1 is the normal colour, %2 the hover fill and %3 the grey of a disabled back arrow. The 16
    // px radius is half of the fixed 32 px size, which makes the hover fill a circle.
    const QString button = QStringLiteral("QToolButton { border: none; border-radius: 16px; color: %1; }"
                                          " QToolButton:hover { background: %2; }"
                                          " QToolButton:disabled { color: %3; }")
                               .arg(text.name(), dark ? QStringLiteral("rgba(255,255,255,0.08)")
                                                      : QStringLiteral("rgba(0,0,0,0.06)"),
                                    grey.name());
    m_back->setStyleSheet(button);
    m_close->setStyleSheet(button);
    // Style sheets take their colours from the application, not from the parent, so
    // the body's texts and fields get the theme's colours here.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QLabel { color: %1; }")
                                .arg(text.name())
                            + flowFieldStyle(dark));
    // On a sheet the 16 px at the top leave room for the handle, painted from y = 8 to 12.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->setContentsMargins(0, mobile() ? 16 : 0, 0, 0);
}

void FlowPanelShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    // Picks up a theme switch at the next repaint, without a separate change handler.
    applyTheme();
    const QColor bg = dark ? Palette::colour(Palette::kBackground) : QColor(Qt::white);
    if (mobile()) {
        QPainterPath path;
        // The shape runs 30 px past the bottom, so its lower 20 px curves fall outside the widget
        // and only the top corners look round. At a height of 600 they would start at 610.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 30), 20, 20);
        p.fillPath(path, bg);
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AdaptivePanel::kDialogRadius, AdaptivePanel::kDialogRadius);
        p.fillPath(path, bg);
    }
    if (mobile()) {
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? QColor(0x61, 0x61, 0x61) : QColor(0xE0, 0xE0, 0xE0));
        // The sheet's handle, centred: in a width of 375 it starts at x = 167.5. The radius of 2
        // is half its height and rounds the ends fully.
        p.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
    }
    // Hairline under the header.
    if (QWidget *header = findChild<QWidget *>(QStringLiteral("flowPanelHeader"))) {
        p.setPen(flowHairline(dark));
        // The header is a direct child, so its geometry is already in the shell's coordinates;
        // bottom() is its last pixel row, not the one below.
        const int y = header->geometry().bottom();
        p.drawLine(0, y, width(), y);
    }
}

// Grey field labels are picked by the dynamic property flowFieldLabel, which must be "true" on the
// label. That selector is more specific than the plain QLabel rule applyTheme puts before it, so
// it wins.
QString flowFieldStyle(bool dark)
{
    return dark ? QStringLiteral("QLabel[flowFieldLabel=\"true\"] { color: #BDBDBD; font-size: 14px; }"
                                 " QLineEdit { background: transparent; color: white; border: 1px solid #52525B;"
                                 " border-radius: 4px; padding: 8px 10px; }"
                                 " QLineEdit:focus { border-color: #10B981; }")
                : QStringLiteral("QLabel[flowFieldLabel=\"true\"] { color: #757575; font-size: 14px; }"
                                 " QLineEdit { background: transparent; color: #111827; border: 1px solid #D1D5DB;"
                                 " border-radius: 4px; padding: 8px 10px; }"
                                 " QLineEdit:focus { border-color: #10B981; }");
}

// Secondary text: the step label, the subtitle and the footer's note all take it from here.
QColor flowGreyText(bool dark)
{
    return dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80);
}

// One source for the line under the header, the footer's top line and the card border, so they
// change together.
QColor flowHairline(bool dark)
{
    return dark ? Palette::colour(Palette::kBorder) : QColor(0xE5, 0xE7, 0xEB);
}


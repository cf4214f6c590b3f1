#include "widgets/booking/flow_panel_shell.h"

#include "l10n/l10n.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/capped_label.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr QRgb kGreen = 0xFF10B981;

QColor greyText(bool dark)
{
    return dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80);
}

QColor hairline(bool dark)
{
    return dark ? Palette::cor(Palette::kBorder) : QColor(0xE5, 0xE7, 0xEB);
}

QToolButton *iconButton(const QString &icon, const QString &name, const QString &accessible, QWidget *parent)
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

// ---- primary button ------------------------------------------------------------------

FlowPrimaryButton::FlowPrimaryButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setMinimumWidth(120);
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    setFont(f);
}

void FlowPrimaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy && !m_spin) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(900);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        m_spin->start();
    } else if (!busy && m_spin) {
        m_spin->deleteLater();
        m_spin = nullptr;
    }
    update();
}

void FlowPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled() && !m_busy;
    QColor fill = Palette::cor(kGreen, enabled || m_busy ? 1.0 : 0.35);
    if (enabled && underMouse())
        fill = fill.darker(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (hasFocus() && enabled) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
    if (m_busy) {
        const QRectF r(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(r.adjusted(1, 1, -1, -1), int(-m_angle * 16), 270 * 16);
        return;
    }
    p.setPen(enabled ? QColor(Qt::white) : QColor(255, 255, 255, 150));
    p.setFont(font());
    p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter, text());
}

// ---- footer --------------------------------------------------------------------------

FlowFooter::FlowFooter(const QString &label, std::function<void()> action, const QString &hint,
                       QWidget *parent)
    : QWidget(parent)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("flowFooter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 14);
    row->setSpacing(12);
    m_hint = new QLabel(hint, this);
    m_hint->setObjectName(QStringLiteral("flowFooterHint"));
    m_hint->setWordWrap(true);
    row->addWidget(m_hint, 1);
    m_button = new FlowPrimaryButton(this);
    m_button->setObjectName(QStringLiteral("flowFooterButton"));
    m_button->setText(label);
    m_button->setAccessibleName(label);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_busy || !m_action)
            return;
        m_action();
    });
    refresh();
}

void FlowFooter::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    refresh();
}

void FlowFooter::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void FlowFooter::setHint(const QString &hint)
{
    m_hint->setText(hint);
    refresh();
}

void FlowFooter::refresh()
{
    m_button->setBusy(m_busy);
    m_button->setEnabled(!m_busy && bool(m_action));
    m_hint->setVisible(!m_hint->text().isEmpty());
}

void FlowFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool dark = Palette::isDarkTheme(this);
    p.setPen(hairline(dark));
    p.drawLine(0, 0, width(), 0);
    QPalette pal = m_hint->palette();
    pal.setColor(QPalette::WindowText, greyText(dark));
    m_hint->setPalette(pal);
}

// ---- card ----------------------------------------------------------------------------

FlowCard::FlowCard(QWidget *body, int spacing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("flowCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(spacing, spacing, spacing, spacing);
    if (body)
        l->addWidget(body);
}

void FlowCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    p.setPen(QPen(hairline(dark), 1));
    p.setBrush(dark ? Palette::cor(Palette::kSurface) : QColor(0xF9, 0xFA, 0xFB));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- step dots -----------------------------------------------------------------------

FlowStepDots::FlowStepDots(int step, int total, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_total(std::max(1, total))
{
    setObjectName(QStringLiteral("flowStepDots"));
    setAccessibleName(progressText());
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_colours.fill(0.0, m_total);
    for (int i = 0; i < std::min(m_step, m_total); ++i)
        m_colours[i] = 1.0;
    // The newest step's segment turns green as the step comes in.
    if (m_step >= 1 && m_step <= m_total)
        m_colours[m_step - 1] = 0.0;
}

void FlowStepDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setStep(m_step);
}

void FlowStepDots::setStep(int step)
{
    m_step = step;
    setAccessibleName(progressText());
    for (int i = 0; i < m_total; ++i) {
        const double to = i < m_step ? 1.0 : 0.0;
        if (m_colours[i] == to)
            continue;
        if (m_animations.value(i))
            m_animations[i]->stop();
        QPointer<FlowStepDots> self(this);
        m_animations[i] = Motion::run(this, kColourMs, m_colours[i], to, Motion::easeOutCubic(), [self, i](double v) {
            if (self) {
                self->m_colours[i] = v;
                self->update();
            }
        });
    }
    update();
}

QVariantAnimation *FlowStepDots::anim(int i) const
{
    return m_animations.value(i).data();
}

QColor FlowStepDots::segmentColour(int i) const
{
    const bool dark = Palette::isDarkTheme(this);
    const QColor faint = dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
    const QColor green = Palette::cor(kGreen);
    const double k = std::clamp(m_colours.value(i), 0.0, 1.0);
    return QColor::fromRgbF(faint.redF() + (green.redF() - faint.redF()) * k,
                            faint.greenF() + (green.greenF() - faint.greenF()) * k,
                            faint.blueF() + (green.blueF() - faint.blueF()) * k,
                            faint.alphaF() + (green.alphaF() - faint.alphaF()) * k);
}

QString FlowStepDots::progressText() const
{
    return L10n::trArgs("%s / %s", {m_step, m_total});
}

QSize FlowStepDots::sizeHint() const
{
    return {240, 16};
}

void FlowStepDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    const QString text = progressText();
    const int textWidth = p.fontMetrics().horizontalAdvance(text);
    const double barWidth = width() - textWidth - 12;
    const double segment = (barWidth - 5.0 * (m_total - 1)) / m_total;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_total; ++i) {
        p.setBrush(segmentColour(i));
        p.drawRoundedRect(QRectF(i * (segment + 5), height() / 2.0 - 2, segment, 4), 2, 2);
    }
    p.setPen(greyText(dark));
    p.drawText(QRectF(width() - textWidth, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignRight, text);
}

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
    m_back = iconButton(QStringLiteral("arrow_back"), QStringLiteral("flowBackButton"), L10n::tr("Back"), header);
    m_back->setEnabled(bool(o.onBack));
    if (o.onBack)
        connect(m_back, &QToolButton::clicked, this, [cb = o.onBack] { cb(); });
    row->addWidget(m_back);
    m_label = new QLabel(o.stepLabel.toUpper(), header);
    m_label->setObjectName(QStringLiteral("flowStepLabel"));
    m_label->setAccessibleName(o.stepLabel);
    QFont lf = m_label->font();
    lf.setPixelSize(11);
    lf.setBold(true);
    lf.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    m_label->setFont(lf);
    m_label->setVisible(!o.stepLabel.isEmpty());
    row->addWidget(m_label, 1);
    if (o.stepLabel.isEmpty())
        row->addStretch(1);
    if (o.trailing) {
        o.trailing->setParent(header);
        row->addWidget(o.trailing);
    }
    m_close = iconButton(QStringLiteral("close"), QStringLiteral("flowCloseButton"), L10n::tr("Close"), header);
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
    texts->addSpacing(8);
    texts->addWidget(new FlowStepDots(o.step, o.total, header));
    hl->addLayout(texts);
    column->addWidget(header);

    if (!m_scroll)
        m_scroll = new QScrollArea;
    m_scroll->setParent(this);
    m_scroll->setObjectName(QStringLiteral("flowBodyScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->show();
    if (o.body) {
        m_scroll->setWidget(o.body);
        // A new step puts the keyboard on its form, past the header's Back and Close.
        FocusKeeper::markKeyboardStart(o.body);
        // The scroll area paints its page by default; the step shows the shell's surface.
        o.body->setAutoFillBackground(false);
    }
    column->addWidget(m_scroll, 1);
    if (m_footer) {
        m_footer->setParent(this);
        column->addWidget(m_footer);
    }
}

bool FlowPanelShell::mobile() const
{
    return AdaptivePanel::isMobile(window()->width());
}

// A narrow sheet opens at its share of the window even when the step is short.
int FlowPanelShell::mobileFloor() const
{
    return window() != this && mobile() ? int(window()->height() * m_mobileFactor) : 0;
}

QSize FlowPanelShell::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    s.setHeight(std::max(s.height(), mobileFloor()));
    return s;
}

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
    if (minimumHeight() != floor) {
        setMinimumHeight(floor);
        if (AdaptivePanel *panel = AdaptivePanel::of(this))
            panel->relayout();
    }
}

void FlowPanelShell::applyTheme()
{
    const bool dark = Palette::isDarkTheme(this);
    if (m_themed == int(dark))
        return;
    m_themed = int(dark);
    const QColor text = dark ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27);
    const QColor grey = greyText(dark);
    const auto setColour = [](QWidget *w, const QColor &c) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::ButtonText, c);
        pal.setColor(QPalette::Text, c);
        w->setPalette(pal);
    };
    setColour(this, text);
    setColour(m_label, grey);
    setColour(m_subtitle, grey);
    setColour(m_title, text);
    setColour(m_back, text);
    setColour(m_close, text);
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
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->setContentsMargins(0, mobile() ? 16 : 0, 0, 0);
}

void FlowPanelShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    applyTheme();
    const QColor bg = dark ? Palette::cor(Palette::kBackground) : QColor(Qt::white);
    if (mobile()) {
        QPainterPath path;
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
        p.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
    }
    // Hairline under the header.
    if (QWidget *header = findChild<QWidget *>(QStringLiteral("flowPanelHeader"))) {
        p.setPen(hairline(dark));
        const int y = header->geometry().bottom();
        p.drawLine(0, y, width(), y);
    }
}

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

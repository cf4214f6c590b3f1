/*
 * The filter bar: a button that unfolds a panel of kind and period chips, with a spinner and a
 * caption beside it. A click on a chip changes nothing here by itself: it goes to the owner
 * through aoMudarTipo or aoMudarPeriodo, and the choice comes back through assign, which stores it
 * and calls refreshNow. refreshNow writes the stored state into the widgets, so build must have
 * made them first. setOpen slides the panel by animating the height of the wrapper that clips it.
 */
#include "widgets/dashboards/dashboard_filter_bar.h"

#include "l10n/l10n.h"
#include "services/dashboards/dashboard_rules.h"
#include "widgets/common/capped_label.h"
#include "widgets/common/icon.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"
#include "widgets/common/wrap_layout.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_chip.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Dashboards {

namespace {

// The "Filters" button: tune icon, word, count badge and an arrow that turns while the
// panel is open.
class FiltersButton : public QAbstractButton
{
public:
    FiltersButton(bool dark, QWidget *parent) : QAbstractButton(parent), m_dark(dark)
    {
        setObjectName(QStringLiteral("dashboardFiltersButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_spin = new QVariantAnimation(this);
        m_spin->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        // The box's border and fill change together over 160 ms: 0 is the plain box, 1
        // the green border, and the fill follows the count of active filters.
        m_box = new QVariantAnimation(this);
        // One run from 0 to 1 drives both levels; its value is the share of the way from the
        // m_...Of figures to the targets, so the start and end values never need changing.
        m_box->setObjectName(QStringLiteral("filtersBoxChange"));
        m_box->setEasingCurve(QEasingCurve::OutCubic);
        m_box->setStartValue(0.0);
        m_box->setEndValue(1.0);
        connect(m_box, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const double k = v.toDouble();
            m_highlight = m_highlightOf + (m_targetHighlight - m_highlightOf) * k;
            m_filled = m_filledOf + (m_filledTarget - m_filledOf) * k;
            // The levels are mirrored as dynamic properties, readable through QObject without
            // knowing this class. Each place that changes them must set both.
            setProperty("realce", m_highlight);
            setProperty("preenchido", m_filled);
            update();
        });
        setFixedHeight(36);
    }

    // Moves the border level and the fill level to new targets together, each from wherever it
    // stands now.
    void changeBox(double highlight, double filled)
    {
        // Compared with the targets, not the current levels: refreshNow calls in here often, on
        // each resize of an open bar for one, and a run under way must not start over for the same
        // goal.
        if (highlight == m_targetHighlight && filled == m_filledTarget)
            return;
        m_highlightOf = m_highlight;
        m_filledOf = m_filled;
        m_targetHighlight = highlight;
        m_filledTarget = filled;
        m_box->stop();
        const int ms = ChartKit::durationText(160);
        // No repaint is asked for on this path; assign, the caller, ends with update().
        if (ms <= 0) {
            m_highlight = highlight;
            m_filled = filled;
            setProperty("realce", m_highlight);
            setProperty("preenchido", m_filled);
            return;
        }
        m_box->setDuration(ms);
        m_box->start();
    }

    void setDark(bool dark)
    {
        m_dark = dark;
        update();
    }

    // Takes the count of active filters and whether the panel is open. The border turns green for
    // either, the fill only for the count: open with 0 active gives a green border and no fill,
    // open or shut with 2 active gives both.
    void assign(int activeCount, bool isOpen)
    {
        if (!m_started) {
            // The first look is drawn at once.
            m_started = true;
            m_highlight = m_targetHighlight = (isOpen || activeCount > 0) ? 1.0 : 0.0;
            m_filled = m_filledTarget = activeCount > 0 ? 1.0 : 0.0;
            setProperty("realce", m_highlight);
            setProperty("preenchido", m_filled);
        } else {
            changeBox((isOpen || activeCount > 0) ? 1.0 : 0.0, activeCount > 0 ? 1.0 : 0.0);
        }
        m_active = activeCount;
        // The arrow turns only when the opening changes, starting from its present angle, so a
        // quick second click turns it back from where it is.
        if (isOpen != m_open) {
            m_open = isOpen;
            m_spin->stop();
            const int ms = ChartKit::durationText(180);
            if (ms <= 0) {
                m_angle = isOpen ? 180 : 0;
            } else {
                m_spin->setStartValue(m_angle);
                m_spin->setEndValue(isOpen ? 180.0 : 0.0);
                m_spin->setDuration(ms);
                m_spin->start();
            }
        }
        setText(L10n::tr(QStringLiteral("Filters")));
        setAccessibleName(activeCount > 0 ? L10n::trArgs(QStringLiteral("Filters, %s active"), {activeCount})
                                     : L10n::tr(QStringLiteral("Filters")));
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFont f = textFont();
        // The same run of pieces that paintEvent walks through: margin 12, icon 15, gap 7, word,
        // gap 4, arrow 17, margin 10. That is 65 plus the word, and 23 more with the badge; a
        // change here needs the same change there.
        int w = 12 + 15 + 7 + QFontMetrics(f).horizontalAdvance(text()) + 4 + 17 + 10;
        if (m_active > 0)
            w += 6 + 17;
        return {w, 36};
    }

protected:
    QFont textFont() const
    {
        QFont f = font();
        f.setPixelSize(13);
        f.setBold(true);
        return f;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tones t = Tones::de(m_dark);
        // The border thickens from 1 to 1.4 as it turns green. The box is inset by half of it, so
        // the stroke stays inside the widget and is not cut at the edge.
        const double bw = 1.0 + 0.4 * m_highlight;
        QColor fill = t.green;
        // At its fullest the fill is an 8% tint of green, so the text keeps its plain colour over
        // it.
        fill.setAlphaF(0.08 * m_filled);
        const auto mix = [](const QColor &a, const QColor &b, double k) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * k, a.greenF() + (b.greenF() - a.greenF()) * k,
                                    a.blueF() + (b.blueF() - a.blueF()) * k, a.alphaF() + (b.alphaF() - a.alphaF()) * k);
        };
        p.setPen(QPen(mix(t.rowLine, t.green, m_highlight), bw));
        p.setBrush(m_filled > 0 ? QBrush(fill) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
        // The box is painted by hand, so the keyboard's place has to be drawn here too: a dotted
        // ring inside the border.
        if (hasFocus()) {
            p.setPen(QPen(t.green, 2, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        }
        double x = 12;
        Icon::paint(p, QRectF(x, 0, 15, height()), QStringLiteral("tune"), 15, t.text);
        x += 15 + 7;
        const QFont f = textFont();
        p.setFont(f);
        p.setPen(t.text);
        const int tw = QFontMetrics(f).horizontalAdvance(text());
        // Two pixels of slack keep a glyph that overhangs its measured advance from being clipped.
        p.drawText(QRectF(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += tw;
        if (m_active > 0) {
            x += 6;
            // The badge is a fixed square of 17, centred in the height; the number does not widen
            // it.
            const QRectF badge(x, (height() - 17) / 2.0, 17, 17);
            p.setPen(Qt::NoPen);
            p.setBrush(t.green);
            p.drawRoundedRect(badge, 5, 5);
            QFont bf = font();
            bf.setPixelSize(10);
            bf.setWeight(QFont::ExtraBold);
            p.setFont(bf);
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, QString::number(m_active));
            x += 17;
        }
        x += 4;
        p.save();
        // The origin moves to the arrow's centre, half of 17 along, before the rotation, so that
        // the arrow spins in place instead of swinging about the button's corner.
        p.translate(x + 8.5, height() / 2.0);
        p.rotate(m_angle);
        Icon::paint(p, QRectF(-8.5, -8.5, 17, 17), QStringLiteral("keyboard_arrow_down"), 17, t.text);
        p.restore();
    }

private:
    // m_highlight and m_filled are the levels painted now, the ...Of fields where the current
    // change began, and the target fields where it ends.
    QVariantAnimation *m_box = nullptr;
    bool m_started = false;
    double m_highlight = 0, m_highlightOf = 0, m_targetHighlight = 0;
    double m_filled = 0, m_filledOf = 0, m_filledTarget = 0;
    bool m_dark;
    int m_active = 0;
    bool m_open = false;
    double m_angle = 0;
    QVariantAnimation *m_spin;
};

// Makes an empty heading for a group of chips; refreshNow gives it its words, so that they follow
// the language.
QLabel *panelTitle(bool dark, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(10);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    textColour(l, Tones::de(dark).secondary);
    return l;
}

QString panelStyle(bool dark)
{
    // The rule names the panel's object, so the background and border do not spread to the labels
    // and chips inside. name() writes a colour without its alpha, which loses nothing here since
    // both colours are opaque.
    return QStringLiteral("#dashboardFilterPanel { background: %1; border: 1px solid %2; border-radius: 10px; }")
        .arg((dark ? colour(0xFF121214) : colour(0xFFFAFAFA)).name(), Tones::de(dark).rowLine.name());
}

} // namespace

DashboardFilterBar::DashboardFilterBar(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
{
    setObjectName(QStringLiteral("dashboardFilterBar"));
    // refreshNow reaches into every widget that build makes, so the order cannot be turned round.
    build();
    refreshNow();
}

void DashboardFilterBar::build()
{
    const Tones t = Tones::de(m_dark);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *buttonSpec = new FiltersButton(m_dark, this);
    m_button = buttonSpec;
    // The button only reports the click; m_open belongs to the bar, and the arrow follows when
    // refreshNow passes it on.
    connect(buttonSpec, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    row->addWidget(buttonSpec);
    row->addSpacing(10);
    m_spinner = new Spinner(t.text, this, 12);
    m_spinner->setObjectName(QStringLiteral("dashboardRefreshing"));
    // The gap is a widget rather than layout spacing so that it can be hidden with the spinner,
    // letting the caption move up to the button.
    m_spinnerGap = new QWidget(this);
    m_spinnerGap->setFixedWidth(8);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_spinnerGap);
    // At most two lines; a longer caption ends in an ellipsis.
    m_legendLabel = new CappedLabel(QString(), 2, this);
    m_legendLabel->setObjectName(QStringLiteral("dashboardCaption"));
    // Its own wish for width is ignored: a long caption takes the room left over instead of
    // widening the bar.
    m_legendLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont lf = m_legendLabel->font();
    lf.setPixelSize(12);
    m_legendLabel->setFont(lf);
    textColour(m_legendLabel, t.secondary);
    row->addWidget(m_legendLabel, 1);
    col->addLayout(row);

    m_wrapper = new QWidget(this);
    m_wrapper->setObjectName(QStringLiteral("dashboardFilterPanelArea"));
    // The wrapper has no layout. It is the window the panel is seen through: the panel keeps its
    // full height inside and shows as far as the wrapper's height allows, nothing at 0.
    m_wrapper->setFixedHeight(0);
    col->addWidget(m_wrapper);

    m_panel = new QWidget(m_wrapper);
    m_panel->setObjectName(QStringLiteral("dashboardFilterPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(panelStyle(m_dark));
    auto *pc = new QVBoxLayout(m_panel);
    pc->setContentsMargins(14, 12, 14, 14);
    pc->setSpacing(0);
    m_typeTitle = panelTitle(m_dark, m_panel);
    pc->addWidget(m_typeTitle);
    pc->addSpacing(7);
    auto *typesW = new QWidget(m_panel);
    auto *tl = new WrapLayout(typesW, 7, 7);
    tl->setContentsMargins(0, 0, 0, 0);
    // Chips are appended in the order of panelTypes(), and refreshNow pairs the two by index; the
    // period chips do the same with periods().
    for (TipoPainel tp : panelTypes()) {
        auto *c = new DashboardChip(m_dark, rotulo(tp), typeIcon(tp), typesW);
        c->setObjectName(QStringLiteral("kindChip_") + typeWire(tp));
        // The chip keeps its look until the owner calls assign with the new kind.
        connect(c, &QAbstractButton::clicked, this, [this, tp] {
            if (aoMudarTipo)
                aoMudarTipo(tp);
        });
        tl->addWidget(c);
        m_chipsType.append(c);
    }
    pc->addWidget(typesW);
    // A kind or a period asks the service for the statistics again: the arrows only
    // move along a row, and Space or Enter picks the chip.
    m_rovingType = new RovingFocus(typesW);
    // Given once the row is complete, since the arrows move through this list.
    m_rovingType->setItems(m_chipsType);
    pc->addSpacing(14);
    m_periodTitle = panelTitle(m_dark, m_panel);
    pc->addWidget(m_periodTitle);
    pc->addSpacing(7);
    auto *perW = new QWidget(m_panel);
    auto *plw = new WrapLayout(perW, 7, 7);
    plw->setContentsMargins(0, 0, 0, 0);
    for (PeriodoPainel pp : periods()) {
        auto *c = new DashboardChip(m_dark, periodChip(pp), {}, perW);
        c->setObjectName(QStringLiteral("periodChip_") + periodWire(pp));
        connect(c, &QAbstractButton::clicked, this, [this, pp] {
            if (aoMudarPeriodo)
                aoMudarPeriodo(pp);
        });
        plw->addWidget(c);
        m_chipsPeriod.append(c);
    }
    pc->addWidget(perW);
    m_rovingPeriod = new RovingFocus(perW);
    m_rovingPeriod->setItems(m_chipsPeriod);
    auto *reset = new DashboardTextButton(m_dark, QStringLiteral("restart_alt"), m_panel);
    reset->setObjectName(QStringLiteral("dashboardFilterReset"));
    connect(reset, &QAbstractButton::clicked, this, [this] {
        // Kind first, then period: the owner sees the two choices in this order.
        if (aoMudarTipo)
            aoMudarTipo(TipoPainel::tudo);
        if (aoMudarPeriodo)
            aoMudarPeriodo(PeriodoPainel::seisMeses);
    });
    m_reset = reset;
    pc->addSpacing(12);
    pc->addWidget(reset, 0, Qt::AlignRight);
    // Shut at first, and hidden rather than merely clipped, so that Tab cannot reach chips nobody
    // sees.
    m_panel->hide();

    m_height = new QVariantAnimation(this);
    m_height->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_height, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_wrapper->setFixedHeight(v.toInt());
    });
    // A stopped animation does not send finished, so reopening a panel halfway shut does not hide
    // it; the check on m_open covers the end of an opening run.
    connect(m_height, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            m_panel->hide();
    });
}

void DashboardFilterBar::setTheme(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // Recoloured where it stands: the bar keeps its height on the page, the panel its
    // opening, and the keyboard stays on the chip it was on.
    const Tones t = Tones::de(dark);
    // The widgets are held by base types; each cast here and in refreshNow relies on build having
    // put exactly that class in the member or list.
    static_cast<FiltersButton *>(m_button)->setDark(dark);
    m_spinner->setColour(t.text);
    textColour(m_legendLabel, t.secondary);
    m_panel->setStyleSheet(panelStyle(dark));
    textColour(m_typeTitle, t.secondary);
    textColour(m_periodTitle, t.secondary);
    for (QWidget *chip : std::as_const(m_chipsType))
        static_cast<DashboardChip *>(chip)->setDark(dark);
    for (QWidget *chip : std::as_const(m_chipsPeriod))
        static_cast<DashboardChip *>(chip)->setDark(dark);
    static_cast<DashboardTextButton *>(m_reset)->setDark(dark);
}

int DashboardFilterBar::activeShown() const
{
    return activeCount(m_period, m_type);
}

// The owner's way in: all four values are stored before the one refresh, so the widgets never show
// a mix of old and new.
void DashboardFilterBar::assign(PeriodoPainel periodo, TipoPainel tipo, const QString &legenda, bool atualizando)
{
    m_period = periodo;
    m_type = tipo;
    m_legend = legenda;
    m_updating = atualizando;
    refreshNow();
}

// Opens or shuts the panel. The sizes are worked out afresh on each call, since a shut bar does
// not follow changes of width.
void DashboardFilterBar::setOpen(bool isOpen)
{
    if (isOpen == m_open)
        return;
    m_open = isOpen;
    // A floor of 200 for a bar that is still very narrow, as before its first layout: at a width
    // of 120 the panel is laid out for 200.
    const int widthPx = std::max(200, width());
    // Needed when shutting as well as opening: the panel stays visible while it folds and is
    // hidden only at the end.
    m_panel->show();
    const int targetPanel = m_panel->layout()->totalHeightForWidth(widthPx);
    m_panel->setGeometry(0, 10, widthPx, targetPanel);
    // The panel sits 10 below the top of the wrapper, which makes the gap under the button; a
    // panel 180 high needs a wrapper of 190.
    const int targetValue = isOpen ? targetPanel + 10 : 0;
    m_height->stop();
    const int ms = ChartKit::durationText(180);
    if (ms <= 0) {
        m_wrapper->setFixedHeight(targetValue);
        if (!isOpen)
            m_panel->hide();
    } else {
        // From the height on screen, so a click during the slide reverses it without a jump.
        m_height->setStartValue(m_wrapper->height());
        m_height->setEndValue(targetValue);
        m_height->setDuration(ms);
        m_height->start();
    }
    refreshNow();
}

// Brings every widget in line with the stored state. It may run at any time after build and as
// often as needed: the button and the chips start an animation only when their own state changes.
void DashboardFilterBar::refreshNow()
{
    static_cast<FiltersButton *>(m_button)->assign(activeCount(m_period, m_type), m_open);
    m_spinner->setVisible(m_updating);
    m_spinnerGap->setVisible(m_updating);
    // The full text also goes to the accessible name, so a caption cut to two lines is still read
    // whole.
    m_legendLabel->setFullText(m_legend);
    m_legendLabel->setAccessibleName(m_legend);
    m_typeTitle->setText(L10n::tr(QStringLiteral("Type")).toUpper());
    m_periodTitle->setText(L10n::tr(QStringLiteral("Period")).toUpper());
    for (int i = 0; i < m_chipsType.size(); ++i) {
        auto *c = static_cast<DashboardChip *>(m_chipsType[i]);
        c->setButtonText(rotulo(panelTypes()[i]));
        c->setSelected(panelTypes()[i] == m_type);
        // Tab enters the row at the chosen chip; the period row works the same way.
        if (panelTypes()[i] == m_type)
            m_rovingType->setStop(c);
    }
    for (int i = 0; i < m_chipsPeriod.size(); ++i) {
        auto *c = static_cast<DashboardChip *>(m_chipsPeriod[i]);
        c->setButtonText(periodChip(periods()[i]));
        c->setSelected(periods()[i] == m_period);
        if (periods()[i] == m_period)
            m_rovingPeriod->setStop(c);
    }
    auto *reset = static_cast<DashboardTextButton *>(m_reset);
    reset->setButtonText(L10n::tr(QStringLiteral("Reset")));
    const bool showReset = activeCount(m_period, m_type) > 0;
    // Hiding the focused "Reset" would hand the keyboard to whatever follows on the page
    // (a chart far below), and the view would scroll there: the chosen kind takes it.
    if (!showReset && reset->hasFocus()) {
        // This has to come before the button is hidden. A kind missing from the list gives index
        // -1, for which value() returns null, and the focus is then left alone.
        const qsizetype chosen = panelTypes().indexOf(m_type);
        if (QWidget *chip = m_chipsType.value(chosen))
            chip->setFocus(Qt::OtherFocusReason);
    }
    reset->setVisible(showReset);
    // New words, a new width or "Reset" coming and going can all change the panel's height, so an
    // open panel is measured again.
    if (m_open && m_panel->isVisible()) {
        const int widthPx = std::max(200, width());
        const int h = m_panel->layout()->totalHeightForWidth(widthPx);
        m_panel->setGeometry(0, 10, widthPx, h);
        // While the panel slides, the animation alone sets the wrapper's height; setting it here
        // would make the panel jump to fully open.
        if (m_height->state() != QAbstractAnimation::Running)
            m_wrapper->setFixedHeight(h + 10);
    }
}

void DashboardFilterBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Another width may wrap the chips into more or fewer rows. A shut panel can wait, as setOpen
    // measures it.
    if (m_open)
        refreshNow();
}

void DashboardFilterBar::changeEvent(QEvent *e)
{
    // The words are looked up again in refreshNow, which also resizes an open panel to fit them.
    if (e->type() == QEvent::LanguageChange)
        refreshNow();
    QWidget::changeEvent(e);
}

} // namespace Dashboards

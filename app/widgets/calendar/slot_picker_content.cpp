/*
 * Lets the user choose one of a day's periods and reports its start time and a length in hours.
 * The constructor builds a header, a scrolling list with one card per period, and a confirm button
 * that stays disabled until select() accepts a card. confirm() then reads the chosen period back
 * from the configuration and calls onConfirm, while close() dismisses the picker and calls
 * onClose. An empty list of periods shows a spinner in place of the cards. Texts set by
 * retranslate() are renewed on a language change.
 */
#include "widgets/calendar/slot_picker_content.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/booking/occupancy.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/spinner.h"
#include "widgets/common/theme.h"

#include <QAbstractButton>
#include <QLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The service names its periods in English ("Morning (09:00 - 13:00)"); the period's
// word is shown in the user's language, the hours as they came.
QString shownLabel(const AvailablePeriod &period)
{
    const QString label = period.label();
    for (const char *word : {ORV_TR_NOOP("Morning"), ORV_TR_NOOP("Afternoon")}) {
        const QString english = QString::fromLatin1(word);
        if (label.startsWith(english))
            return L10n::tr(english) + label.mid(english.size());
    }
    // A label that starts with neither word is shown exactly as it came.
    return label;
}

// One selectable row of the list, painted by hand. It holds its own copy of the period and knows
// nothing of the other cards; keeping a single card checked is the work of
// SlotPickerContent::select().
class PeriodCard : public QAbstractButton
{
public:
    PeriodCard(const AvailablePeriod &period, bool dark, QWidget *parent)
        : QAbstractButton(parent)
        , m_period(period)
        , m_dark(dark)
    {
        setCheckable(true);
        // One period is chosen; a screen reader's toggle clicks the card as a tap
        // does, so the choice (and "Confirm") follows it.
        KeyboardAccess::setChoiceRole(this, QAccessible::RadioButton);
        // A period whose start the service wrote out of range cannot be booked.
        const bool usable = period.available() && serviceTime(period.startTime()).has_value();
        // A disabled button emits no clicked(), so an unusable period never reaches select() by
        // way of its card.
        setEnabled(usable);
        setCursor(usable ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        setMinimumHeight(64);
        setObjectName(QStringLiteral("periodCard-") + period.period());
        QString name = shownLabel(period);
        // The reason for the block joins the accessible name, since the painted second line cannot
        // be read by a screen reader.
        if (!period.available() && period.blockedBy())
            name += QStringLiteral(", ") + *period.blockedBy();
        setAccessibleName(name);
    }
    // The extra 14 pixels make room for the line that says what blocks the period.
    QSize sizeHint() const override { return {320, m_period.available() || !m_period.blockedBy() ? 64 : 78}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity holds for everything painted after it, so card, icon and texts of an
        // unusable period fade together.
        if (!isEnabled())
            p.setOpacity(0.45);
        const QColor green(0xFF10B981u);
        const QColor strong = m_dark ? QColor(Qt::white) : QColor(0xFF111827u);
        const QColor soft = m_dark ? QColor(0xFF9CA3AFu) : QColor(0xFF6B7280u);
        // The inset keeps the 2 pixel border of a checked card inside the widget, where it is not
        // clipped.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setBrush(m_dark ? QColor(0xFF18181Bu) : QColor(Qt::white));
        p.setPen(isChecked() ? QPen(green, 2) : QPen(m_dark ? QColor(0xFF27272Au) : QColor(0xFFE5E7EBu), 1));
        p.drawRoundedRect(r, 14, 14);
        // Any period code other than this one gets the night icon and its violet colour.
        const bool morning = m_period.period() == QLatin1String("MORNING");
        Icon::paint(p, QRectF(r.left() + 12, r.top() + 12, 28, 28), morning ? QStringLiteral("wb_sunny")
                                                                           : QStringLiteral("nights_stay"),
                    24, morning ? QColor(0xFFF59E0Bu) : QColor(0xFF8B5CF6u));
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(strong);
        // Of the 100 pixels taken off the width, 52 lie to the left for the icon and 48 to the
        // right for the check mark, so a long label does not run under either.
        p.drawText(QRectF(r.left() + 52, r.top() + 10, r.width() - 100, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   shownLabel(m_period));
        if (!m_period.available() && m_period.blockedBy()) {
            f.setBold(false);
            f.setPixelSize(12);
            p.setFont(f);
            p.setPen(soft);
            p.drawText(QRectF(r.left() + 52, r.top() + 34, r.width() - 100, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       *m_period.blockedBy());
        }
        if (isChecked())
            Icon::paint(p, QRectF(r.right() - 40, r.center().y() - 14, 28, 28), QStringLiteral("check_circle"), 24,
                        green);
    }

private:
    AvailablePeriod m_period;
    bool m_dark;
};

} // namespace

// Builds the whole picker once from the configuration; the periods are not read again afterwards
// to add or remove cards.
SlotPickerContent::SlotPickerContent(Config config, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("slotPicker"));
    // On a narrow window the shared sheet opens at three quarters of the height and
    // drags between half and nine tenths of it.
    AdaptivePanel::setSheetExtent(this, SheetExtent{0.75, 0.5, 0.9});
    const QColor strong = m_config.isDark ? QColor(Qt::white) : QColor(0xFF111827u);
    const QColor soft = m_config.isDark ? QColor(0xFF9CA3AFu) : QColor(0xFF6B7280u);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("slotPickerTitle"));
    QFont tf(QString::fromLatin1(kBodyFontFamily));
    tf.setPixelSize(20);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(strong.name()));
    titles->addWidget(m_title);
    auto *subtitle = new QLabel(m_config.subtitle, this);
    subtitle->setObjectName(QStringLiteral("slotPickerSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(soft.name()));
    titles->addWidget(subtitle);
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("slotPickerDate"));
    m_date->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(strong.name()));
    titles->addWidget(m_date);
    header->addLayout(titles, 1);
    m_closeButton = new QPushButton(Icon::glyph(QStringLiteral("close")), this);
    m_closeButton->setObjectName(QStringLiteral("slotPickerClose"));
    m_closeButton->setFont(Icon::font(22));
    m_closeButton->setFlat(true);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QStringLiteral("color: %1; border: none; padding: 4px;").arg(strong.name()));
    connect(m_closeButton, &QPushButton::clicked, this, &SlotPickerContent::close);
    header->addWidget(m_closeButton, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("slotPickerPeriods"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent, as the scroll area takes ownership in setWidget() below.
    auto *body = new QWidget;
    auto *cards = new QVBoxLayout(body);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    // No periods is taken to mean that they are still being loaded. With no card to click, the
    // confirm button stays disabled in this state.
    if (m_config.allPeriods.isEmpty()) {
        auto *loading = new QWidget(body);
        loading->setObjectName(QStringLiteral("slotPickerLoadingRow"));
        auto *row = new QVBoxLayout(loading);
        row->setContentsMargins(0, 24, 0, 0);
        row->setSpacing(12);
        auto *spinner = new Spinner(QColor(0xFF10B981u), loading, 28);
        spinner->setObjectName(QStringLiteral("slotPickerSpinner"));
        row->addWidget(spinner, 0, Qt::AlignHCenter);
        m_loading = new QLabel(loading);
        m_loading->setObjectName(QStringLiteral("slotPickerLoading"));
        m_loading->setAlignment(Qt::AlignCenter);
        m_loading->setStyleSheet(QStringLiteral("color: %1;").arg(soft.name()));
        row->addWidget(m_loading);
        cards->addWidget(loading);
    }
    for (int i = 0; i < m_config.allPeriods.size(); ++i) {
        auto *card = new PeriodCard(m_config.allPeriods.at(i), m_config.isDark, body);
        // The card passes its index, so m_cards has to keep the same order and length as
        // allPeriods; select() uses one number for both.
        connect(card, &QAbstractButton::clicked, this, [this, i] { select(i); });
        cards->addWidget(card);
        m_cards << card;
    }
    // Takes up the spare height below the cards, so that a short list stays at the top.
    cards->addStretch();
    scroll->setWidget(body);
    // Only the list stretches and scrolls; the header and the confirm button stay in view.
    column->addWidget(scroll, 1);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("slotPickerConfirm"));
    m_confirm->setFixedHeight(50);
    m_confirm->setEnabled(false);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setStyleSheet(QStringLiteral(
        "QPushButton { background: #10B981; color: white; border: none; border-radius: 12px; font-weight: 600; }"
        "QPushButton:disabled { background: #3F3F46; color: #A1A1AA; }"));
    connect(m_confirm, &QPushButton::clicked, this, &SlotPickerContent::confirm);
    column->addWidget(m_confirm);
    // Has to come last: it writes to the title, date, close button and confirm button without
    // checking that they exist.
    retranslate();
}

// The builder keeps its own copy of the configuration, so the caller's may go away while the panel
// is open. A rebuilt picker is a new widget and starts with no card checked.
AdaptivePanel *SlotPickerContent::open(QWidget *context, Config config)
{
    // The builder runs again on a language change; each run gets the same inputs.
    return AdaptivePanel::open(context, [config]() -> QWidget * { return new SlotPickerContent(config); });
}

QSize SlotPickerContent::sizeHint() const
{
    // As tall as its periods and buttons need: a sheet of three quarters of the window
    // around two cards was mostly empty.
    const int content = layout() ? layout()->sizeHint().height() : 360;
    // window() returns the widget itself when it has no parent window. The fixed limit of 520 is
    // used then, so the hint does not depend on the picker's own height.
    const QWidget *top = window();
    const int most = top && top != this ? top->height() * 3 / 4 : 520;
    // A window 800 high allows up to 600. One 360 high would allow 270, below the minimum, so the
    // upper bound is raised to 300; std::clamp needs its bounds in order.
    return {440, std::clamp(content, 300, std::max(300, most))};
}

// The match is exact and case-sensitive, and any other type, an empty one included, gets 2 hours.
int SlotPickerContent::hoursFor(const QString &engagementType)
{
    return engagementType == QLatin1String("INNOVATION_EXCHANGE") || engagementType == QLatin1String("HACKATHON")
        ? 6
        : 2;
}

// Repeats the test that enables a card, so a call that does not come from a click cannot choose an
// unusable period either. A refused call leaves the earlier choice as it was.
void SlotPickerContent::select(int index)
{
    // value() returns a default-constructed period for an index out of range, where at() would
    // assert.
    const AvailablePeriod period = m_config.allPeriods.value(index);
    if (!period.available() || !serviceTime(period.startTime()))
        return;
    m_selected = index;
    // A click has already toggled the card by the time this runs, so tapping the chosen card again
    // has just unchecked it. Setting every card from the index checks it again and clears the
    // others.
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setChecked(i == index);
    m_confirm->setEnabled(true);
}

// Does nothing without a choice or a callback. The start time is parsed again here because only
// the index is stored, and the picker is not closed by this method.
void SlotPickerContent::confirm()
{
    if (!m_selected || !m_config.onConfirm)
        return;
    const std::optional<QTime> start = serviceTime(m_config.allPeriods.at(*m_selected).startTime());
    if (!start)
        return;
    m_config.onConfirm(*start, hoursFor(m_config.engagementType));
}

// A picker that stands in no panel is only hidden; onClose runs in both cases.
void SlotPickerContent::close()
{
    const auto onClose = m_config.onClose;
    // Closing the panel may delete this widget; only the copied callback runs after it.
    if (AdaptivePanel::of(this))
        AdaptivePanel::close(this);
    else
        hide();
    if (onClose)
        onClose();
}

// Covers the texts the picker owns. The subtitle is left out because it comes from the caller as
// finished text.
void SlotPickerContent::retranslate()
{
    m_title->setText(L10n::tr("Select Period"));
    m_date->setText(DateFormat::format(m_config.date, QStringLiteral("MMMM d, yyyy")));
    m_closeButton->setToolTip(L10n::tr("Close"));
    m_closeButton->setAccessibleName(L10n::tr("Close"));
    // The loading label exists only when the picker was built without periods.
    if (m_loading)
        m_loading->setText(L10n::tr("Loading available periods..."));
    m_confirm->setText(L10n::tr("Confirm"));
    m_confirm->setAccessibleName(m_confirm->text());
}

void SlotPickerContent::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

/*
 * Turns one day's occupancy into one of three stacked pages: a hint while no day is chosen, an
 * empty state, or a scrolling list of cards. present() stores its input, refreshes the fixed
 * texts, builds the cards and picks the page. m_key names what is on screen, so a change of day
 * cross-fades while a reload of the same day swaps the list at once. A language change runs
 * present() again with the stored input, and a click on a booking card leaves as bookingOpened().
 */
#include "widgets/calendar/calendar_day_events.h"

#include "widgets/common/cross_fade.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/json_read.h"
#include "services/bookings/booking_details_rules.h"
#include "utils/time_formatter.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace {

// Moving between days, or between a list and the empty state.
constexpr int kTransitionMs = 300;

// The round status dot; a glowing one rises from 30 % to full strength once.
class EventStatusDot : public QWidget
{
public:
    EventStatusDot(QColor colour, bool glows, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
        , m_glows(glows)
    {
        setFixedSize(18, 18);
        if (glows) {
            auto *rise = new QVariantAnimation(this);
            rise->setStartValue(0.3);
            rise->setEndValue(1.0);
            rise->setDuration(1000);
            rise->setEasingCurve(QEasingCurve::InOutCubic);
            connect(rise, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_strength = v.toReal();
                update();
            });
            // Set before the first paint, so the dot does not flash at full strength before the
            // animation delivers its first value.
            m_strength = 0.3;
            rise->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // QRect::center() works in whole pixels: for 18 by 18 it is (8, 8), so the halo of radius
        // 8 spans 0 to 16 and stays inside the widget.
        const QPointF c = rect().center();
        if (m_glows) {
            QColor glow = m_colour;
            // The halo stays fainter than the dot: its alpha climbs from 0.25 * 0.3 = 0.075 to
            // 0.25.
            glow.setAlphaF(0.25 * m_strength);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, 8, 8);
        }
        QColor dot = m_colour;
        // Scales the colour's own alpha instead of replacing it, so the half-transparent grey of a
        // block stays at 0.6.
        dot.setAlphaF(dot.alphaF() * (m_glows ? m_strength : 1.0));
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(c, 5, 5);
    }

private:
    QColor m_colour;
    bool m_glows;
    qreal m_strength = 1.0;
};

// A card of the list; a booking card can be pressed, a block card cannot.
class EntryCard : public QAbstractButton
{
public:
    EntryCard(bool dark, QWidget *parent)
        : QAbstractButton(parent)
        , m_dark(dark)
    {
        setFocusPolicy(Qt::NoFocus);
        // With a fixed height the card keeps its size hint, and the stretch at the end of the list
        // takes the spare room of a short day.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void makePressable()
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_dark ? QColor(0xFF18181Bu) : QColor(Qt::white);
        // The focus policy doubles as the pressable flag: a card that never went through
        // makePressable() does not light up under the pointer.
        if (underMouse() && focusPolicy() != Qt::NoFocus)
            fill = m_dark ? QColor(0xFF1F1F23u) : QColor(0xFFF4F4F5u);
        p.setPen(QPen(m_dark ? QColor(0xFF27272Au) : QColor(0xFFE5E7EBu), hasFocus() ? 2 : 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    bool m_dark;
};

QLabel *text(const QString &s, int px, bool bold, const QColor &colour, QWidget *parent)
{
    // Company names and interest areas are other people's text: never markup.
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(s);
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    // Presses and hovering over the text belong to the card beneath, which is the button.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Long names give way on narrow windows instead of widening the card.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(0);
    return l;
}

} // namespace

CalendarDayEvents::CalendarDayEvents(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarDayEvents"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QStringLiteral("eventsDate"));
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(15);
    f.setBold(true);
    m_dateLabel->setFont(f);
    column->addWidget(m_dateLabel);

    // The pages sit in a host of their own, so a cross-fade covers them and leaves the date above
    // alone.
    auto *stackHost = new QWidget(this);
    stackHost->setObjectName(QStringLiteral("eventsStack"));
    m_stackHost = stackHost;
    m_stack = new QStackedLayout(stackHost);
    m_selectHint = new QLabel(stackHost);
    m_selectHint->setAlignment(Qt::AlignCenter);
    m_selectHint->setObjectName(QStringLiteral("eventsSelectHint"));
    m_stack->addWidget(m_selectHint);

    m_emptyPage = new QWidget(stackHost);
    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch();
    auto *icon = Icon::label(QStringLiteral("event_busy"), 32, QColor(0xFF9CA3AFu), m_emptyPage);
    icon->setAlignment(Qt::AlignCenter);
    // The icon has its own small size: centred over the text, as one block with it.
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("eventsEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch();
    m_stack->addWidget(m_emptyPage);

    m_scroll = new QScrollArea(stackHost);
    m_scroll->setObjectName(QStringLiteral("eventsList"));
    // The list follows the viewport's width, so long texts are cut rather than scrolled sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_stack->addWidget(m_scroll);
    column->addWidget(stackHost, 1);
    // Runs last because it writes to the hint and empty labels created above.
    retranslate();
}

// Keeps a pointer to `occupancy`, not a copy: the object must outlive this widget or stay alive
// until the next call, because a language change reads it again. changeEvent() passes m_input
// itself as `in`, so the assignment below may be a self-assignment, which changes nothing.
void CalendarDayEvents::present(const Input &in, const CalendarOccupancy &occupancy)
{
    m_input = in;
    m_occupancy = &occupancy;
    if (!in.day) {
        m_dateLabel->clear();
        retranslate();
        showPage(m_selectHint, QString());
        return;
    }
    const QDate day = *in.day;
    m_dateLabel->setText(DateFormat::format(day, QStringLiteral("EEE, MMM d")));
    m_dateLabel->setStyleSheet(QStringLiteral("color: %1;").arg(in.dark ? "#FFFFFF" : "#111827"));
    const QList<DayEntry> entries = dayEntries(occupancy, day, in.requester);
    // Needs m_input already stored, as the empty text depends on the day and on today.
    retranslate();
    if (entries.isEmpty()) {
        // The empty state has one key, so moving between two empty days does not animate.
        showPage(m_emptyPage, QStringLiteral("empty"));
        return;
    }
    // What is on screen now, taken before the list is replaced under it.
    const QString key = day.toString(Qt::ISODate);
    // The ISO date is the list's key and can never equal the empty state's key, so going from an
    // empty day to a full one counts as a change.
    const bool change = key != m_key;
    // A fade still running is finished before the snapshot for the next one is taken. On a reload
    // of the same day it is left to play on.
    if (CrossFade *playing = CrossFade::em(m_stackHost); playing && change)
        playing->finish();
    const QPixmap before = change ? CrossFade::portrait(m_stackHost) : QPixmap();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("eventsListBody"));
    list->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(8);
    // An entry that is not a block must carry a booking, since it is dereferenced here. The cards
    // are created without a parent and the layout hands them to `list`.
    for (const DayEntry &e : entries)
        column->addWidget(e.isBlock ? blockCard(e.block, in) : bookingCard(*e.booking, in));
    column->addStretch();
    m_scroll->setWidget(list); // deletes the previous list
    m_list = list;
    m_stack->setCurrentWidget(m_scroll);
    // A reload of the same day updates the list in place, without playing again.
    if (!change)
        return;
    // Stored only once the new list is in place; on the early return above it already holds this
    // key.
    m_key = key;
    CrossFade::play(m_stackHost, before, m_scroll, CrossFade::EntryItem{0.1, 1.0}, kTransitionMs);
}

void CalendarDayEvents::showPage(QWidget *page, const QString &key)
{
    // Both must match: the same key on the current page means nothing new to show. The caller has
    // already renewed the texts through retranslate(), so a language change still reaches a page
    // that does not fade.
    if (key == m_key && m_stack->currentWidget() == page)
        return;
    if (CrossFade *playing = CrossFade::em(m_stackHost))
        playing->finish();
    const QPixmap before = CrossFade::portrait(m_stackHost);
    m_key = key;
    m_stack->setCurrentWidget(page);
    // The empty state grows from 90 % of its size; the hint just fades.
    const CrossFade::EntryItem entry{0.0, page == m_emptyPage ? 0.9 : 1.0};
    CrossFade::play(m_stackHost, before, page, entry, kTransitionMs);
}

QList<QWidget *> CalendarDayEvents::cards() const
{
    QList<QWidget *> out;
    // The last list stays alive behind the hint and the empty state, so the current page is
    // checked too; otherwise cards of an earlier day would be returned. Block cards are included,
    // as both kinds are buttons.
    if (m_list && m_stack->currentWidget() == m_scroll)
        for (QWidget *w : m_list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (qobject_cast<QAbstractButton *>(w))
                out << w;
    return out;
}

QWidget *CalendarDayEvents::bookingCard(const Booking &b, const Input &in)
{
    auto *card = new EntryCard(in.dark, nullptr);
    card->makePressable();
    card->setObjectName(QStringLiteral("bookingCard"));
    const QColor colour = QColor::fromRgba(statusColour(b.status()));
    const QColor strong = in.dark ? QColor(Qt::white) : QColor(0xFF111827u);
    const QColor soft = in.dark ? QColor(0xFF9CA3AFu) : QColor(0xFF6B7280u);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new EventStatusDot(colour, statusGlows(b.status()), card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The title stays as it stands; a requester never sees whose booking it is.
    const QString title = in.requester ? QStringLiteral("Reserved") : b.companyName();
    auto *titleLabel = text(title, 14, true, strong, card);
    titleLabel->setObjectName(QStringLiteral("bookingCardTitle"));
    texts->addWidget(titleLabel);
    // The start and the end its length gives, on the 12-hour clock.
    const QString time = TimeFormatter::formatBookingTimeSlot(b.startTime(), BookingDetails::nameOf(b.duration()));
    texts->addWidget(text(time, 12, false, soft, card));
    // The card is one button made of several labels, so its accessible name is put together here:
    // title, time and, when shown, the status chip.
    QString spoken = title + QStringLiteral(", ") + time;
    // A requester gets neither the interest area nor the head count. The count shares the area's
    // line, so a booking without an area shows none, and a count of zero is left out.
    if (!in.requester && b.interestArea() && !b.interestArea()->isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(text(*b.interestArea(), 12, false, soft, card));
        if (b.expectedAttendees() > 0) {
            line->addWidget(Icon::label(QStringLiteral("people"), 14, soft, card));
            line->addWidget(text(QString::number(b.expectedAttendees()), 12, false, soft, card));
        }
        line->addStretch();
        texts->addLayout(line);
    }
    row->addLayout(texts, 1);
    if (!in.requester && (b.status() == BookingStatus::UNDER_REVIEW || b.status() == BookingStatus::APPROVED)) {
        const QString chip = b.status() == BookingStatus::UNDER_REVIEW ? L10n::tr("UNDER REVIEW")
                                                                      : QStringLiteral("APPROVED");
        auto *chipLabel = text(chip, 10, true, colour, card);
        // Undoes the ignored width set by text(): the chip asks for its full text width and the
        // title column gives way instead.
        chipLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QColor tint = colour;
        tint.setAlphaF(0.14);
        // Replaces the whole style sheet set by text(), so the text colour has to be given again.
        // The tint is written with its alpha, which the plain name() would drop.
        chipLabel->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 8px;")
                                     .arg(colour.name(), tint.name(QColor::HexArgb)));
        row->addWidget(chipLabel, 0, Qt::AlignTop);
        spoken += QStringLiteral(", ") + chip;
    }
    card->setAccessibleName(spoken);
    // The id and role are copied into the handler, because `b` and `in` are references that may be
    // gone by the time of the click.
    const QString id = b.id();
    const bool requester = in.requester;
    connect(card, &QAbstractButton::clicked, this, [this, id, requester] { Q_EMIT bookingOpened(id, requester); });
    return card;
}

QWidget *CalendarDayEvents::blockCard(const BlockEntry &b, const Input &in)
{
    // Never made pressable and its clicked signal is not connected, so the card takes no focus and
    // opens nothing.
    auto *card = new EntryCard(in.dark, nullptr);
    card->setObjectName(QStringLiteral("blockCard"));
    card->setEnabled(true);
    const QColor strong = in.dark ? QColor(Qt::white) : QColor(0xFF111827u);
    const QColor soft = in.dark ? QColor(0xFF9CA3AFu) : QColor(0xFF6B7280u);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    QColor grey(0xFF6B7280u);
    grey.setAlphaF(0.6);
    row->addWidget(new EventStatusDot(grey, false, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = in.requester ? QStringLiteral("Reserved") : L10n::tr(b.label);
    auto *titleLabel = text(title, 14, true, strong, card);
    titleLabel->setObjectName(QStringLiteral("blockCardTitle"));
    texts->addWidget(titleLabel);
    // A time such as "09:00 - 10:30" splits into two parts and is formatted as a range; text that
    // does not give exactly two parts is shown unchanged.
    const QStringList parts = b.time.split(QStringLiteral(" - "));
    const QString time = parts.size() == 2 ? TimeFormatter::formatTimeRange(parts[0], parts[1]) : b.time;
    texts->addWidget(text(time, 12, false, soft, card));
    row->addLayout(texts, 1);
    row->addWidget(Icon::label(QStringLiteral("lock_clock"), 18, soft, card), 0, Qt::AlignVCenter);
    card->setAccessibleName(title + QStringLiteral(", ") + time);
    return card;
}

void CalendarDayEvents::retranslate()
{
    m_selectHint->setText(L10n::tr("Select a date"));
    // Today itself is not past, and with no day chosen this is false.
    const bool past = m_input.day && *m_input.day < m_input.today;
    // "Past date" is shown as it stands.
    m_emptyText->setText(past ? QStringLiteral("Past date") : L10n::tr("No events"));
}

void CalendarDayEvents::changeEvent(QEvent *event)
{
    // The cards hold finished text, so they are rebuilt rather than relabelled. The key stays the
    // same, so nothing animates. Before the first present() there is no occupancy to read.
    if (event->type() == QEvent::LanguageChange && m_occupancy)
        present(m_input, *m_occupancy);
    QWidget::changeEvent(event);
}

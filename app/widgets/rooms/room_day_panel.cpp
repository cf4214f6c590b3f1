/*
 * Shows one room's day as a timeline of free cells and booked blocks, with a Book button below.
 * The constructor turns the day's slots into rows through Rooms::buildTimeline() and makes one
 * widget per row with freeRow() or bookedRow(). A booked block can be clicked or activated from
 * the keyboard, which leads through showSlotDetail() to a SlotDetail pop-up for that slot; the
 * Book button just calls the callback it was given. Colours that depend on the theme are set in
 * followTheme callbacks, so that they can be set again while the widgets are open.
 */
#include "widgets/rooms/room_day_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "utils/service_text.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/rooms/rooms_ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace RoomsUi;

namespace {

// One line of service text cut with an ellipsis at the width it gets; the whole text
// stays in the tooltip and the accessible name.
class ElidingLabel : public QLabel
{
public:
    // The whole text is kept in m_full because text() may hold only the cut form after a resize.
    ElidingLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(text);
        setAccessibleName(text);
        // Ignored lets the layout make the label narrower than its text. Otherwise a long text
        // would ask for its full width instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QLabel::setText(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cut from m_full each time, so the text grows back when the label gets wider. A negative
        // width counts as zero.
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, contentsRect().width()));
        // Setting a text asks for a new layout, so it is skipped when the visible text stays the
        // same; a resize then does not set off needless further ones.
        if (shown != text())
            QLabel::setText(shown);
    }

private:
    QString m_full;
};

// A box that runs an action when clicked.
class TapBox : public QWidget
{
public:
    std::function<void()> onTap;
    explicit TapBox(QWidget *parent = nullptr) : QWidget(parent)
    {
        // Keyboard activation and a mouse release both end in onTap. It is looked up at the moment
        // of use, so it can be set after the box is made, as bookedRow() does, and a box without
        // one does nothing.
        KeyboardAccess::makeActivatable(this, [this] {
            if (onTap)
                onTap();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A press that is dragged off the box and let go outside it does nothing, as with a
        // button.
        if (onTap && rect().contains(e->position().toPoint()))
            onTap();
    }
};

// Writes a colour for a style sheet with its opacity as a fraction: red 10, green 20 and blue 30
// at 0.12 give rgba(10,20,30,0.12). Blocks and chips use it to show one state colour at several
// strengths.
QString dayRgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

RoomDayPanel::RoomDayPanel(RoomType room, QList<BookedSlot> daySlots, const QDate &day, bool dark,
                           std::function<void()> onBook, std::function<void()> back, const QString &stepLabel,
                           QWidget *parent)
    : QWidget(parent), m_room(room), m_day(day), m_dark(dark), m_rows(Rooms::buildTimeline(daySlots))
{
    setObjectName(QStringLiteral("roomDayPanel"));
    setAccessibleName(RoomBooking::roomLabel(room));
    setAttribute(Qt::WA_StyledBackground);
    followTheme(this, dark, [this](bool d) {
        // The slot pop-up opened from here next takes this theme too.
        m_dark = d;
        setStyleSheet(QStringLiteral("#roomDayPanel { background: %1; }").arg(hex(panelBackground(d))));
    });
    AdaptivePanel::setSheetExtent(this, SheetExtent{0.7, 0.4, 0.9});
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QString subtitle = L10n::trArgs("Capacity: %s", {Rooms::facts(room).capacity}) + QStringLiteral(" · ")
        + DateFormat::format(day, QStringLiteral("EEE, MMM d"));
    _header = new FlowHeader(dark, back, stepLabel, RoomBooking::roomLabel(room), subtitle, {}, this);
    col->addWidget(_header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("timelineScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("timeline"));
    list->setStyleSheet(QStringLiteral("#timeline { background: transparent; }"));
    auto *rowsLayout = new QVBoxLayout(list);
    rowsLayout->setContentsMargins(16, 8, 16, 8);
    rowsLayout->setSpacing(1);
    // One widget per row in timeline order, so m_rowWidgets and m_rows match index by index. The
    // height comes from the row and not from the contents, so long texts cannot stretch the
    // timeline. Adding a widget to the layout puts it under list, which the search for booked
    // boxes after the loop relies on.
    for (const auto &r : std::as_const(m_rows)) {
        QWidget *w = r.booked ? bookedRow(r) : freeRow(r.minute);
        w->setFixedHeight(r.height());
        rowsLayout->addWidget(w);
        m_rowWidgets << w;
    }
    // Takes up the height left over on a tall panel, so the rows stay together at the top.
    rowsLayout->addStretch(1);
    // The day's booked blocks are one Tab stop, walked by Up and Down.
    (new RovingFocus(list))->setItems(list->findChildren<QWidget *>(QStringLiteral("bookedBox")));
    // list was made without a parent; this call hands it to the scroll area, which owns it from
    // then on.
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bookBar"));
    followTheme(bar, dark, [bar](bool d) {
        bar->setStyleSheet(QStringLiteral("#bookBar { border-top: 1px solid %1; }").arg(hex(borderColour(d))));
    });
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 12, 16, 16);
    m_book = new QPushButton(L10n::tr("Book"), bar);
    m_book->setObjectName(QStringLiteral("bookRoom"));
    m_book->setAccessibleName(L10n::tr("Book"));
    m_book->setFixedHeight(48);
    m_book->setCursor(Qt::PointingHandCursor);
    followTheme(m_book, dark, [book = m_book](bool d) {
        // The icon is a ready-drawn pixmap and does not take the text colour of the style sheet,
        // so both are switched together: black on white in the dark theme, white on black in the
        // light one.
        book->setIcon(QIcon(Icon::pixmap(QStringLiteral("add"), 20, d ? QColor(Qt::black) : QColor(Qt::white), 2.0)));
        book->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                           " font-size: 15px; font-weight: 600; }")
                                .arg(d ? QStringLiteral("white") : QStringLiteral("black"),
                                     d ? QStringLiteral("black") : QStringLiteral("white")));
    });
    // The handler keeps its own copy of onBook. It may be empty, and a click then does nothing.
    connect(m_book, &QPushButton::clicked, this, [onBook] {
        if (onBook)
            onBook();
    });
    barRow->addWidget(m_book);
    col->addWidget(bar);
}

// A free cell is a time and an empty box and takes no clicks; booking goes through the button
// below the timeline. The widget is returned without a parent, and the constructor's layout adopts
// it.
QWidget *RoomDayPanel::freeRow(int minute)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("freeCell"));
    w->setAccessibleName(Rooms::fromMinutes(minute));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *time = new QLabel(Rooms::fromMinutes(minute), w);
    // The same width as the time column in bookedRow(), so that the boxes of free and booked rows
    // line up.
    time->setFixedWidth(50);
    row->addWidget(time);
    auto *box = new QWidget(w);
    box->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(box, 1);
    followTheme(w, m_dark, [time, box](bool d) {
        time->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(hex(mutedColour(d))));
        box->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                               .arg(d ? QStringLiteral("#232327") : QStringLiteral("#F3F4F6")));
    });
    return w;
}

// Puts the start time on the left and a box that opens the booking on the right. The state colour,
// green or orange, is picked once and is the same in both themes; only the neutral texts follow
// the theme.
QWidget *RoomDayPanel::bookedRow(const Rooms::TimelineRow &r)
{
    const QColor colour = QColor::fromRgba(r.approved ? Rooms::kGreen : Rooms::kOrange);
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("bookedBlock"));
    const QString when = r.slot.startTime + QStringLiteral(" – ") + r.slot.endTime;
    w->setAccessibleName(when);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *time = new QLabel(r.slot.startTime, w);
    time->setFixedWidth(50);
    time->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    time->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 600; padding-top: 2px;").arg(colour.name()));
    row->addWidget(time);
    auto *box = new TapBox(w);
    // The name does two jobs. The style rule below matches on it, which keeps the box's border and
    // background off the labels inside, and the constructor collects the boxes by it for the arrow
    // keys.
    box->setObjectName(QStringLiteral("bookedBox"));
    box->setCursor(Qt::PointingHandCursor);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#bookedBox { background: %1; border: 1px solid %2; border-radius: 6px; }")
                           .arg(dayRgba(colour, 0.12), dayRgba(colour, 0.35)));
    // The handler holds its own copy of the slot, so it does not depend on the row reference
    // passed in.
    const BookedSlot slot = r.slot;
    box->onTap = [this, slot] { showSlotDetail(slot); };
    // The block opens its booking: the spoken name says when, its state and who booked.
    const QString booker = ServiceText::inStoredOrder(r.slot.bookedByName);
    // Without a booker's name the text ends after the state, for example "09:00 – 10:30, Pending",
    // and not in a loose comma.
    box->setAccessibleName(when + QStringLiteral(", ") + (r.approved ? L10n::tr("Confirmed") : L10n::tr("Pending"))
                           + (booker.isEmpty() ? QString() : QStringLiteral(", ") + booker));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 4, 10, 4);
    inner->setSpacing(2);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(Icon::label(r.approved ? QStringLiteral("check_circle") : QStringLiteral("schedule"), 14, colour, box));
    auto *whenLabel = new QLabel(when, box);
    followTheme(whenLabel, m_dark, [whenLabel](bool d) {
        whenLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 12px; background: transparent;"
                                                " border: none;")
                                     .arg(hex(textColour(d))));
    });
    line->addWidget(whenLabel);
    auto *chip = new QLabel(r.approved ? L10n::tr("Confirmed") : L10n::tr("Pending"), box);
    chip->setObjectName(QStringLiteral("blockChip"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border: none; border-radius: 6px; padding: 0 6px;"
                                       " font-size: 10px; font-weight: 600;")
                            .arg(colour.name(), dayRgba(colour, 0.2)));
    line->addWidget(chip);
    line->addStretch(1);
    inner->addLayout(line);
    // A block of one cell shows the time line alone. From two cells up the purpose, if there is
    // one, and the booker are added; for a single cell the pop-up still gives both.
    if (r.cells > 1) {
        const QString purpose = r.slot.purpose;
        if (!purpose.isEmpty()) {
            auto *p = new ElidingLabel(purpose, box);
            p->setObjectName(QStringLiteral("blockPurpose"));
            followTheme(p, m_dark, [p](bool d) {
                p->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent; border: none;")
                                     .arg(hex(textColour(d))));
            });
            p->setMinimumWidth(10);
            inner->addWidget(p);
        }
        const QString by = ServiceText::inStoredOrder(r.slot.bookedByName);
        auto *who = new QLabel(by.isEmpty() ? L10n::tr("Unknown") : by, box);
        who->setObjectName(QStringLiteral("blockBooker"));
        followTheme(who, m_dark, [who](bool d) {
            who->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent; border: none;")
                                   .arg(hex(mutedColour(d))));
        });
        inner->addWidget(who);
    }
    // Keeps the lines at the top of a tall block instead of spreading them over its height.
    inner->addStretch(1);
    row->addWidget(box, 1);
    return w;
}

// The builder can run again later, so it holds copies of the room, the slot and the day and does
// not capture this. The panel itself is reached through a QPointer, which is null once the panel
// has gone.
void RoomDayPanel::showSlotDetail(const BookedSlot &slot)
{
    const RoomType room = m_room;
    const QDate day = m_day;
    // Built again in a new language, the pop-up takes the theme in force then.
    const QPointer<RoomDayPanel> self(this);
    AdaptivePanelOptions o;
    o.backgroundColor = Qt::transparent;
    o.desktopMaxWidth = 440;
    AdaptivePanel::open(
        this, [room, slot, day, self]() -> QWidget * { return new SlotDetail(room, slot, day, Palette::isDarkTheme(self)); },
        o);
}

// Shows one booking for reading only, wholly from the slot and day it is handed: the room with a
// status chip on top, then one line per detail.
SlotDetail::SlotDetail(RoomType room, const BookedSlot &slot, const QDate &day, bool dark, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("slotDetail"));
    setAttribute(Qt::WA_StyledBackground);
    followTheme(this, dark, [this](bool d) {
        setStyleSheet(QStringLiteral("#slotDetail { background: %1; border-top-left-radius: 20px;"
                                     " border-top-right-radius: 20px; }")
                          .arg(hex(panelBackground(d))));
    });
    // An empty status counts as PENDING. Red and Rejected are set first, and only the exact words
    // APPROVED and PENDING replace them, so any other status is shown as rejected.
    const QString status = slot.status.isEmpty() ? QStringLiteral("PENDING") : slot.status;
    QColor colour = QColor::fromRgba(Rooms::kRed);
    m_status = L10n::tr("Rejected");
    if (status == u"APPROVED") {
        colour = QColor::fromRgba(Rooms::kGreen);
        m_status = L10n::tr("Approved");
    } else if (status == u"PENDING") {
        colour = QColor::fromRgba(Rooms::kOrange);
        m_status = L10n::tr("Pending");
    }
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 12, 24, 24);
    col->setSpacing(12);
    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    followTheme(handle, dark, [handle](bool d) {
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(hex(borderColour(d))));
    });
    col->addWidget(handle, 0, Qt::AlignHCenter);
    auto *top = new QHBoxLayout;
    top->addWidget(Icon::label(QString::fromLatin1(Rooms::facts(room).icon), 26, roomColour(room), this));
    auto *name = new QLabel(RoomBooking::roomLabel(room), this);
    followTheme(name, dark, [name](bool d) {
        name->setStyleSheet(QStringLiteral("color: %1; font-size: 19px; font-weight: 700;").arg(hex(textColour(d))));
    });
    top->addWidget(name, 1);
    auto *chip = new QLabel(m_status, this);
    chip->setObjectName(QStringLiteral("slotStatus"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 10px; font-weight: 600;")
                            .arg(colour.name(), dayRgba(colour, 0.15)));
    top->addWidget(chip);
    col->addLayout(top);
    const QString purpose = slot.purpose;
    const QString by = ServiceText::inStoredOrder(slot.bookedByName);
    // The lines are kept as data so that one loop lays them out alike. Gaps are filled here: a
    // dash for an empty purpose, Unknown for an empty booker.
    const struct
    {
        const char *icon;
        QString label, value;
    } rows[] = {
        {"calendar_today", L10n::tr("Date"), DateFormat::format(day, QStringLiteral("EEE, MMM d, yyyy"))},
        {"schedule", L10n::tr("Time"),
         slot.startTime + QStringLiteral(" - ") + slot.endTime},
        {"subject", L10n::tr("Purpose"), purpose.isEmpty() ? QStringLiteral("-") : purpose},
        {"person", L10n::tr("Booked by"), by.isEmpty() ? L10n::tr("Unknown") : by},
    };
    for (const auto &r : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        // Copied into a QString of its own because the theme callback below keeps it after the
        // loop and the table are gone.
        const QString iconName = QString::fromLatin1(r.icon);
        auto *icon = Icon::label(iconName, 18, mutedColour(dark), this);
        line->addWidget(icon);
        auto *label = new QLabel(r.label, this);
        label->setObjectName(QStringLiteral("slotLabel"));
        label->setFixedWidth(80);
        // The column is narrow: a longer label ("Booked by" in Tamil) goes on to a second
        // line instead of being cut off at its edge.
        label->setWordWrap(true);
        line->addWidget(label);
        auto *value = new QLabel(r.value, this);
        value->setObjectName(QStringLiteral("slotValue"));
        value->setWordWrap(true);
        line->addWidget(value, 1);
        // One callback restyles the whole line. The icon has its colour in the pixmap, so it is
        // drawn again, at the pixel ratio the label has at that moment.
        followTheme(value, dark, [icon, iconName, label, value](bool d) {
            icon->setPixmap(Icon::pixmap(iconName, 18, mutedColour(d), icon->devicePixelRatioF()));
            label->setStyleSheet(QStringLiteral("color: %1;").arg(hex(mutedColour(d))));
            value->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(hex(textColour(d))));
        });
        col->addLayout(line);
    }
}

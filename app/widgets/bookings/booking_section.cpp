/*
 * Builds one column from top to bottom: a header with title and count badge, a framed empty note,
 * a scroll area around the card list, and a spacer for spare height. setCards swaps the cards and
 * with them whether the note or the scroll area shows; setScrolls either frees the scroll area's
 * height or pins it to that of its cards. Both call placeSpareHeight, since the spacer depends on
 * both answers. The pinned height is measured only in setScrolls, so a section that does not
 * scroll needs that call again after its cards change.
 */
#include "widgets/bookings/booking_section.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/room_booking_card.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

// Keeps the two source pointers without copying their text, so they must outlive the section, as
// string literals do. Every widget is made before applyTheme, retranslate and setCards run at the
// end, because these use the members without null checks.
BookingSection::BookingSection(const char *titleSource, bool accentBadge, const QString &emptyIcon,
                               const char *emptySource, QWidget *parent)
    : QWidget(parent), m_titleSource(titleSource), m_emptySource(emptySource), m_accentBadge(accentBadge),
      m_emptyIconName(emptyIcon)
{
    const bool dark = ThemeProvider::instance().isDark();
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    QFont tf = m_title->font();
    tf.setPixelSize(17);
    tf.setWeight(QFont::DemiBold);
    m_title->setFont(tf);
    head->addWidget(m_title);
    _badge = new QLabel(QStringLiteral("0"), this);
    _badge->setObjectName(QStringLiteral("sectionCount"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setMinimumWidth(24);
    head->addWidget(_badge);
    head->addStretch(1);
    column->addLayout(head);

    m_empty = new QFrame(this);
    m_empty->setObjectName(QStringLiteral("sectionEmpty"));
    auto *emptyRow = new QVBoxLayout(m_empty);
    emptyRow->setContentsMargins(16, 28, 16, 28);
    m_emptyIcon = Icon::label(emptyIcon, 30, muted, m_empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyRow->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyRow->addWidget(m_emptyText);
    column->addWidget(m_empty);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("sectionList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 4, 0);
    m_listLayout->setSpacing(10);
    // Stays the last item of the list: it holds a few cards at the top, and setCards relies on it
    // when it inserts at count() - 1.
    m_listLayout->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sectionScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: rgba(128,128,128,110); border-radius: 3px; min-height: 32px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // QScrollArea::setWidget turns its widget's background fill on, so turning it off has to come
    // after that call.
    m_list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    // Takes the height the cards leave over (or all of it when there are none), so the
    // header and the empty note stay at the top at their own height.
    column->addStretch(1);
    // Reads back the stretch just added as the column's last item, so nothing may be added in
    // between. The layout owns the spacer.
    m_rest = column->itemAt(column->count() - 1)->spacerItem();
    m_column = column;
    // A long list of bookings is one Tab stop: Up and Down walk the cards.
    m_keys = new RovingFocus(m_list);
    // Read out as a list named by the section, so a screen reader says where the
    // arrows walk.
    KeyboardAccess::setAccessibleRole(m_list, QAccessible::List);
    applyTheme();
    // A theme switch recolours the section in place; its cards follow on their own.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &BookingSection::applyTheme);
    retranslate();
    setCards({}, 0);
}

void BookingSection::applyTheme()
{
    const bool dark = ThemeProvider::instance().isDark();
    const QColor text = dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    _badge->setStyleSheet(m_accentBadge ? QStringLiteral("background: #F05E1B; color: white; border-radius: 10px;"
                                                         " padding: 2px 8px; font-weight: 700;")
                                        : QStringLiteral("background: %1; color: %2; border-radius: 10px;"
                                                         " padding: 2px 8px; font-weight: 700;")
                                              .arg(dark ? QStringLiteral("#3F3F46") : QStringLiteral("#E5E7EB"),
                                                   dark ? QStringLiteral("#E4E4E7") : QStringLiteral("#374151")));
    // The id selector keeps the dashed border on the frame itself, off the labels inside it.
    m_empty->setStyleSheet(QStringLiteral("QFrame#sectionEmpty { border: 1px dashed %1; border-radius: 12px; }")
                               .arg(dark ? QStringLiteral("#27272A") : QStringLiteral("#D1D5DB")));
    // The colour is part of the pixmap, so the icon is drawn again for the theme instead of being
    // styled.
    m_emptyIcon->setPixmap(Icon::pixmap(m_emptyIconName, 30, muted, m_emptyIcon->devicePixelRatioF()));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(muted.name()));
}

// The prefix keeps the two kinds apart when their ids match: id 7 gives "b:7" and "r:7". Cards of
// another type are left out, and of two cards with the same key the later one wins.
QHash<QString, QWidget *> BookingSection::cardsByRecord() const
{
    QHash<QString, QWidget *> shown;
    for (QWidget *w : m_cards) {
        if (auto *b = qobject_cast<BookingCard *>(w))
            shown.insert(QStringLiteral("b:") + b->booking().id(), w);
        else if (auto *r = qobject_cast<RoomBookingCard *>(w))
            shown.insert(QStringLiteral("r:") + r->roomBooking().value(QLatin1String("id")).toString(), w);
    }
    return shown;
}

void BookingSection::setCards(const QList<QWidget *> &cards, int count)
{
    // Runs while m_cards still holds the old list. Deletion waits for the event loop, so a card
    // whose own signal led here is not destroyed in the middle of its handler.
    for (QWidget *old : std::as_const(m_cards))
        if (!cards.contains(old))
            old->deleteLater();
    m_cards = cards;
    _count = count;
    // Leaving the layout changes neither parent nor visibility, which is what lets a kept card
    // hold its focus; for a new card this does nothing.
    for (QWidget *c : cards)
        m_listLayout->removeWidget(c);
    // Each card goes just before the closing stretch. Given B, A, with only the stretch left, B
    // lands at 0 and A at 1.
    for (QWidget *c : cards)
        m_listLayout->insertWidget(m_listLayout->count() - 1, c);
    m_keys->setItems(cards);
    _badge->setText(QString::number(count));
    _badge->setAccessibleName(QString::number(count));
    // The note follows the cards, not the count: three cards with a count of 12 show 12 in the
    // badge and no note.
    m_empty->setVisible(cards.isEmpty());
    m_scroll->setVisible(!cards.isEmpty());
    placeSpareHeight();
    Q_EMIT cardsChanged();
}

void BookingSection::setScrolls(bool scrolls, int width)
{
    m_scrolls = scrolls;
    m_scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_scroll->setSizePolicy(QSizePolicy::Preferred, scrolls ? QSizePolicy::Expanding : QSizePolicy::Minimum);
    int full = 0;
    if (!scrolls) {
        // Brings the layout up to date with cards just added or changed before its height is read.
        m_listLayout->activate();
        const int w = width > 0 ? width : m_scroll->viewport()->width();
        // Two cards 80 and 100 high with the spacing of 10 give 190. Without a usable width, or
        // when no card's height depends on width, the size hint serves.
        full = m_listLayout->hasHeightForWidth() && w > 0 ? m_listLayout->totalHeightForWidth(w)
                                                         : m_list->sizeHint().height();
    }
    // When scrolling, full is still 0, so the minimum falls back to 0 and the maximum is lifted,
    // undoing an earlier pin. Otherwise both are the same height and the area can neither shrink
    // nor grow.
    m_scroll->setMinimumHeight(full);
    m_scroll->setMaximumHeight(scrolls ? QWIDGETSIZE_MAX : full);
    placeSpareHeight();
}

void BookingSection::placeSpareHeight()
{
    // Only a list that scrolls grows into the spare height; otherwise it stays empty
    // below the section's content.
    const bool cardsTakeIt = m_scrolls && !m_cards.isEmpty();
    // A Fixed spacer of height 0 can take nothing, so the scroll area gets all the spare height
    // although both have stretch 1. The layout does not notice changeSize by itself, hence the
    // invalidate after it.
    m_rest->changeSize(0, 0, QSizePolicy::Minimum, cardsTakeIt ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    m_column->invalidate();
}

// Asks for the explicit hidden flag rather than isVisible, so the answer also holds before the
// section's window is shown.
bool BookingSection::showsEmptyNote() const
{
    return !m_empty->isHidden();
}

void BookingSection::retranslate()
{
    m_title->setText(L10n::tr(QString::fromUtf8(m_titleSource)));
    m_list->setAccessibleName(m_title->text());
    m_emptyText->setText(L10n::tr(QString::fromUtf8(m_emptySource)));
}

void BookingSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

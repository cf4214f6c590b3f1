#include "widgets/bookings/booking_section.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

BookingSection::BookingSection(const char *titleSource, bool accentBadge, const QString &emptyIcon,
                               const char *emptySource, QWidget *parent)
    : QWidget(parent), _titleSource(titleSource), _emptySource(emptySource)
{
    const bool dark = ThemeProvider::instance().isDark();
    const QColor text = dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("sectionTitle"));
    QFont tf = _title->font();
    tf.setPixelSize(17);
    tf.setWeight(QFont::DemiBold);
    _title->setFont(tf);
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    head->addWidget(_title);
    _badge = new QLabel(QStringLiteral("0"), this);
    _badge->setObjectName(QStringLiteral("sectionCount"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setMinimumWidth(24);
    _badge->setStyleSheet(accentBadge ? QStringLiteral("background: #F05E1B; color: white; border-radius: 10px;"
                                                       " padding: 2px 8px; font-weight: 700;")
                                      : QStringLiteral("background: %1; color: %2; border-radius: 10px;"
                                                       " padding: 2px 8px; font-weight: 700;")
                                            .arg(dark ? QStringLiteral("#3F3F46") : QStringLiteral("#E5E7EB"),
                                                 dark ? QStringLiteral("#E4E4E7") : QStringLiteral("#374151")));
    head->addWidget(_badge);
    head->addStretch(1);
    column->addLayout(head);

    _empty = new QFrame(this);
    _empty->setObjectName(QStringLiteral("sectionEmpty"));
    _empty->setStyleSheet(QStringLiteral("QFrame#sectionEmpty { border: 1px dashed %1; border-radius: 12px; }")
                              .arg(dark ? QStringLiteral("#27272A") : QStringLiteral("#D1D5DB")));
    auto *emptyRow = new QVBoxLayout(_empty);
    emptyRow->setContentsMargins(16, 28, 16, 28);
    auto *icon = Icon::label(emptyIcon, 30, muted, _empty);
    icon->setAlignment(Qt::AlignCenter);
    emptyRow->addWidget(icon);
    _emptyText = new QLabel(_empty);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(muted.name()));
    emptyRow->addWidget(_emptyText);
    column->addWidget(_empty);

    _list = new QWidget;
    _list->setObjectName(QStringLiteral("sectionList"));
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 4, 0);
    _listLayout->setSpacing(10);
    _listLayout->addStretch(1);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("sectionScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_list);
    _scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: rgba(128,128,128,110); border-radius: 3px; min-height: 32px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    _list->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);
    // A long list of bookings is one Tab stop: Up and Down walk the cards.
    _keys = new RovingFocus(_list);
    // Read out as a list named by the section, so a screen reader says where the
    // arrows walk.
    KeyboardAccess::setAccessibleRole(_list, QAccessible::List);
    retranslate();
    setCards({}, 0);
}

void BookingSection::setCards(const QList<QWidget *> &cards, int count)
{
    for (QWidget *old : std::as_const(_cards))
        old->deleteLater();
    _cards = cards;
    _count = count;
    for (QWidget *c : cards)
        _listLayout->insertWidget(_listLayout->count() - 1, c);
    _keys->setItems(cards);
    _badge->setText(QString::number(count));
    _badge->setAccessibleName(QString::number(count));
    _empty->setVisible(cards.isEmpty());
    _scroll->setVisible(!cards.isEmpty());
    Q_EMIT cardsChanged();
}

void BookingSection::setScrolls(bool scrolls, int width)
{
    _scrolls = scrolls;
    _scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    _scroll->setSizePolicy(QSizePolicy::Preferred, scrolls ? QSizePolicy::Expanding : QSizePolicy::Minimum);
    int full = 0;
    if (!scrolls) {
        _listLayout->activate();
        const int w = width > 0 ? width : _scroll->viewport()->width();
        full = _listLayout->hasHeightForWidth() && w > 0 ? _listLayout->totalHeightForWidth(w)
                                                         : _list->sizeHint().height();
    }
    _scroll->setMinimumHeight(full);
    _scroll->setMaximumHeight(scrolls ? QWIDGETSIZE_MAX : full);
}

bool BookingSection::showsEmptyNote() const
{
    return !_empty->isHidden();
}

void BookingSection::retranslate()
{
    _title->setText(L10n::tr(QString::fromUtf8(_titleSource)));
    _list->setAccessibleName(_title->text());
    _emptyText->setText(L10n::tr(QString::fromUtf8(_emptySource)));
}

void BookingSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

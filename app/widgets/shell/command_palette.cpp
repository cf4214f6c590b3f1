/*
 * Builds a modal command palette: a search field above a painted list of matching commands, with a
 * hint strip below. Typing runs refreshNow, which filters the offered commands into m_visible. The
 * row painting, hit testing, card height and accessibility interfaces all read that list, together
 * with m_selected. Arrow keys are caught on their way to the search field, so keyboard focus stays
 * there while the selection moves. Enter, a left click and a screen reader's press action all end
 * in pick, which closes the overlay with the command's route. abrirPaleta waits for that result
 * and navigates.
 */
#include "widgets/shell/command_palette.h"
#include "widgets/common/overlay_end.h"

#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"

#include <QAccessibleWidget>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kPaletteRadius = 16;
constexpr int kSearchHeight = 56;
constexpr int kPaletteFooterHeight = 36;
// Space above the first row and below the last. Painting, hit testing, scrolling and the card
// height all add it, so they have to go on using the same value.
constexpr int kListPad = 6;
} // namespace

namespace detail {

// The result rows, painted: icon, label and key cap, the selected one tinted.
class PaletteRows : public QWidget
{
public:
    PaletteRows(CommandPalette *palette, bool dark)
        : QWidget(palette)
        , m_palette(palette)
        , m_dark(dark)
    {
        setObjectName(QStringLiteral("commandPaletteList"));
        setAccessibleName(L10n::tr("Commands"));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

    // The height covers every visible row, so three commands give 3 * 44 + 12 = 144. refreshNow
    // turns it into the minimum height after each filtering.
    QSize sizeHint() const override
    {
        return QSize(CommandPalette::kWidth,
                     int(m_palette->visibleSet().size()) * CommandPalette::kRowHeight + 2 * kListPad);
    }

    // Only the vertical position counts. Integer division rounds toward zero, so y = 0 to 5 would
    // also give row 0, and the kListPad test is what rejects the top padding. With rows 44 high, y
    // = 49 is still row 0 and y = 50 is row 1. Below the last row the result is -1.
    int rowAt(const QPoint &pos) const
    {
        const int i = (pos.y() - kListPad) / CommandPalette::kRowHeight;
        return pos.y() >= kListPad && i < m_palette->visibleSet().size() ? i : -1;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const auto items = m_palette->visibleSet();
        const QColor icon = m_dark ? QColor(255, 255, 255, 178) : QColor(0, 0, 0, 138);
        const QColor text = m_dark ? QColor(Qt::white) : QColor(0x18, 0x18, 0x1B);
        for (int i = 0; i < items.size(); ++i) {
            const QRect row(8, kListPad + i * CommandPalette::kRowHeight, width() - 16,
                            CommandPalette::kRowHeight);
            const bool sel = i == m_palette->selectedKey();
            if (sel || i == m_hover) {
                // The selected row is tinted about twice as strongly as a hovered one, and it wins
                // when the pointer is on it too. Hovering never changes the selection.
                const int a = sel ? (m_dark ? 15 : 10) : (m_dark ? 7 : 5);
                p.setPen(Qt::NoPen);
                p.setBrush(m_dark ? QColor(255, 255, 255, a) : QColor(0, 0, 0, a));
                p.drawRoundedRect(QRectF(row).adjusted(0, 2, 0, -2), 10, 10);
            }
            if (sel) {
                p.setPen(Qt::NoPen);
                p.setBrush(Palette::colour(Palette::kAccent));
                p.drawRoundedRect(QRectF(row.left() + 1, row.center().y() - 8, 3, 16), 1.5, 1.5);
            }
            Icon::paint(p, QRectF(row.left() + 14, row.center().y() - 9 + 0.5, 18, 18),
                        items[i].icon, 18, sel ? Palette::colour(Palette::kAccent) : icon);
            // The right edge available to the label. It moves left past the key cap when the
            // command has a shortcut, so a long label is elided before it can run under the cap.
            int right = row.right() - 12;
            if (items[i].shortcutSpec) {
                const QRect cap = KeyCap::paintShadow(p, right, row.center().y() + 1,
                                                textoDaTecla(*items[i].shortcutSpec), m_dark);
                right = cap.left() - 12;
            }
            QFont f = font();
            f.setPixelSize(14);
            f.setWeight(sel ? QFont::DemiBold : QFont::Medium);
            p.setFont(f);
            p.setPen(text);
            // The label starts 44 pixels into the row: 14 of inset, 18 of icon and 12 of gap. The
            // width subtracts the same 44, so both have to change together.
            const QRect label(row.left() + 14 + 18 + 12, row.top(), right - (row.left() + 44),
                              row.height());
            p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(f).elidedText(items[i].translatedLabel(), Qt::ElideRight,
                                                  label.width()));
        }
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int r = rowAt(e->position().toPoint());
        // Repaints only when the pointer crosses into another row, not on each mouse move.
        if (r != m_hover) {
            m_hover = r;
            update();
        }
    }

    void leaveEvent(QEvent *) override
    {
        m_hover = -1;
        update();
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        // Accepted for other buttons and for the padding as well, so the press does not travel on
        // to the parent widgets.
        e->accept();
        const int r = rowAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && r >= 0)
            m_palette->pick(r);
    }

public:
    CommandPalette *palette() const { return m_palette; }
    int count() const { return int(m_palette->visibleSet().size()); }
    QRect rowRect(int i) const
    {
        return QRect(8, kListPad + i * CommandPalette::kRowHeight, width() - 16, CommandPalette::kRowHeight);
    }

private:
    CommandPalette *m_palette;
    bool m_dark;
    int m_hover = -1;
};

// One entry of the palette as a screen reader sees it: a list item named by the
// command, its key as the shortcut, selected when the arrows are on it.
class PaletteItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaletteItemAccessible(PaletteRows *rows, int index) : m_rows(rows), m_index(index) {}

    // An item stands for a row position, not for one command. Filtering can leave its index past
    // the end, which makes it invalid until the list grows again.
    bool isValid() const override { return m_rows && m_index < m_rows->count(); }
    // Rows are painted, not widgets, so there is no object to return. Parent, window and rectangle
    // are worked out from the list widget instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_rows ? m_rows->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_rows.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const Comando c = m_rows->palette()->visibleSet().at(m_index);
        if (t == QAccessible::Name)
            return c.translatedLabel();
        if (t == QAccessible::Accelerator && c.shortcutSpec)
            return textoDaTecla(*c.shortcutSpec);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_rows->rowRect(m_index);
        return QRect(m_rows->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.selectable = true;
        st.focusable = true;
        st.invisible = !m_rows || !m_rows->isVisible();
        if (isValid() && m_index == m_rows->palette()->selectedKey()) {
            st.selected = true;
            st.focused = true;
            st.active = true;
        }
        return st;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the action base comes before the conversion to void *, because with two base
        // classes that part sits at a different address from the start of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_rows->palette()->pick(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null when the list widget is destroyed, so an interface still held by Qt's
    // accessibility registry answers as invalid instead of reaching a dead widget.
    QPointer<PaletteRows> m_rows;
    int m_index;
};

// The list of entries, with one item interface per row (made once, kept by Qt).
class PaletteListAccessible : public QAccessibleWidget
{
public:
    explicit PaletteListAccessible(PaletteRows *rows) : QAccessibleWidget(rows, QAccessible::List) {}

    int childCount() const override { return rows()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= rows()->count())
            return nullptr;
        // Creates the missing items in order, so position i in m_items always stands for row i.
        // Asking for child 4 first makes items 0 to 4. Items are kept when the list shrinks, and
        // the range check above hides them.
        while (m_items.size() <= index) {
            auto *item = new PaletteItemAccessible(rows(), int(m_items.size()));
            QAccessible::registerAccessibleInterface(item);
            m_items.append(item);
        }
        return m_items.at(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // An unknown interface gives -1, which passes the comparison and is returned as it is. An
        // item kept from a longer list has an index at or past the row count and also becomes -1.
        const qsizetype i = m_items.indexOf(const_cast<QAccessibleInterface *>(child));
        return i < rows()->count() ? int(i) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int i = rows()->rowAt(rows()->mapFromGlobal(QPoint(x, y)));
        return i >= 0 ? child(i) : nullptr;
    }
    // With no matches the selected index is 0 and the count is 0, so child returns null and no row
    // is reported as focused.
    QAccessibleInterface *focusChild() const override { return child(rows()->palette()->selectedKey()); }

private:
    PaletteRows *rows() const { return static_cast<PaletteRows *>(widget()); }
    mutable QList<QAccessibleInterface *> m_items;
};

QAccessibleInterface *paletteListAccessible(const QString &, QObject *object)
{
    // PaletteRows has no Q_OBJECT macro, so qobject_cast cannot be used on it. Returning null for
    // other objects lets Qt go on to its other factories.
    if (auto *rows = dynamic_cast<PaletteRows *>(object))
        return new PaletteListAccessible(rows);
    return nullptr;
}

} // namespace detail

namespace {
// Tells a screen reader which entry the arrows are on.
void announceSelected(QWidget *rows, int index)
{
    if (!QAccessible::isActive() || !rows)
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
    QAccessibleInterface *item = list ? list->child(index) : nullptr;
    if (!item)
        return;
    // The search field keeps the real keyboard focus, so a focus event is sent for the row itself
    // to make a screen reader follow the arrows.
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selected(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selected);
}
} // namespace

CommandPalette::CommandPalette(QWidget *host, QList<Comando> offered)
    : ModalOverlay(host, 0.55, true)
    , m_offered(std::move(offered))
    , m_dark(Palette::isDarkTheme(host))
{
    setObjectName(QStringLiteral("commandPalette"));
    setAccessibleName(L10n::tr("Command palette"));
    // A function-local static runs its initialiser once per process, so opening more palettes does
    // not install the factory again.
    static const bool factory = [] {
        QAccessible::installFactory(detail::paletteListAccessible);
        return true;
    }();
    Q_UNUSED(factory);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("commandPaletteBox"));
    card->setAccessibleName(L10n::tr("Command palette"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *searchRow = new QWidget(card);
    searchRow->setFixedHeight(kSearchHeight);
    auto *h = new QHBoxLayout(searchRow);
    h->setContentsMargins(18, 0, 18, 0);
    h->setSpacing(12);
    const QColor muted = Palette::colour(Palette::kMutedText);
    h->addWidget(Icon::label(QStringLiteral("search"), 20,
                             m_dark ? Palette::colour(Palette::kSoftText) : QColor(0x52, 0x52, 0x5B),
                             searchRow));
    m_field = new QLineEdit(searchRow);
    m_field->setObjectName(QStringLiteral("commandPaletteSearch"));
    m_field->setAccessibleName(L10n::tr("Type a command or search…"));
    m_field->setPlaceholderText(L10n::tr("Type a command or search…"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none;"
                                          " font-size: 15px; color: %1; selection-background-color: %2; }")
                               .arg(m_dark ? QStringLiteral("white") : QStringLiteral("black"),
                                    Palette::colour(Palette::kAccent).name()));
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::PlaceholderText, muted);
    m_field->setPalette(pal);
    h->addWidget(m_field, 1);
    col->addWidget(searchRow);

    auto *divisor = new QWidget(card);
    divisor->setFixedHeight(1);
    divisor->setAutoFillBackground(false);
    divisor->setStyleSheet(QStringLiteral("background: %1;")
                               .arg(m_dark ? Palette::colour(Palette::kBorder).name()
                                             : QStringLiteral("#E4E4E7")));
    col->addWidget(divisor);

    // The scroll area takes this widget over in setWidget and becomes its owner. The rows
    // therefore reach the palette through the pointer they were given, not through their parent.
    m_lines = new detail::PaletteRows(this, m_dark);
    m_scroll = new QScrollArea(card);
    m_scroll->setObjectName(QStringLiteral("commandPaletteScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 4px 2px; }"
        " QScrollBar::handle:vertical { background: rgba(127,127,127,0.35); border-radius: 3px; }"
        " QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_lines);
    // QScrollArea::setWidget switches this property on, so it is switched off after that call.
    // Done earlier it would be undone, and the list would cover the card painted by paintBackdrop.
    m_lines->setAutoFillBackground(false);
    col->addWidget(m_scroll, 1);

    m_empty = new QLabel(L10n::tr("Nothing matches that."), card);
    m_empty->setObjectName(QStringLiteral("commandPaletteEmpty"));
    m_empty->setAccessibleName(L10n::tr("Nothing matches that."));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(72);
    m_empty->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent;")
                               .arg(muted.name()));
    col->addWidget(m_empty, 1);

    m_footer = new QLabel(L10n::tr("↑↓ to move · Enter to open · Esc to close"), card);
    m_footer->setObjectName(QStringLiteral("commandPaletteHint"));
    m_footer->setAccessibleName(L10n::tr("↑↓ to move · Enter to open · Esc to close"));
    m_footer->setFixedHeight(kPaletteFooterHeight);
    m_footer->setContentsMargins(18, 0, 18, 0);
    m_footer->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;")
                                .arg(muted.name()));
    col->addWidget(m_footer);

    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        // Reset before refreshNow, which scrolls to and announces m_selected. An old index could
        // lie past the end of the shorter list.
        m_selected = 0;
        refreshNow();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &CommandPalette::confirm);

    setCard(card);
    // Fills m_visible before the overlay opens, because cardGeometry takes the card's height from
    // the number of matches.
    refreshNow();
    open();
    m_field->setFocus(Qt::OtherFocusReason);
}

void CommandPalette::refreshNow()
{
    m_visible = filtrarComandos(m_offered, m_field->text());
    const bool empty = m_visible.isEmpty();
    // Exactly one of the list and the message is shown, and each has the stretch that fills the
    // space between divider and footer.
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    m_lines->setAccessibleDescription(
        Plural::tr(m_visible.size(), ORV_TR_NOOP("%s command"), ORV_TR_NOOP("%s commands")));
    // The rows keep their full height inside the scroll area: a resizable scroll area
    // squeezes a widget without a minimum into its viewport, which left the rows below
    // the box's height unreachable, with no scroll bar and no wheel.
    m_lines->setMinimumHeight(m_lines->sizeHint().height());
    m_lines->updateGeometry();
    // The number of matches changes the card's height, so the layout is renewed before the scroll
    // position is worked out.
    relayout();
    scrollToSelected();
    m_lines->update();
    if (!empty)
        announceSelected(m_lines, m_selected);
}

void CommandPalette::scrollToSelected()
{
    if (m_visible.isEmpty())
        return;
    const int y = kListPad + m_selected * kRowHeight;
    // Aims at the middle of the row with a margin of half a row plus the padding. For row 3, y is
    // 138, the point is 160 and the margin 28, so 132 to 188 comes into view: the whole row and 6
    // pixels on either side.
    m_scroll->ensureVisible(0, y + kRowHeight / 2, 0, kRowHeight / 2 + kListPad);
}

void CommandPalette::moveFunction(int stepKey)
{
    const int n = int(m_visible.size());
    if (n == 0)
        return;
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // n: with five rows, going up from row 0 gives -1, then 4, the last row.
    m_selected = ((m_selected + stepKey) % n + n) % n;
    scrollToSelected();
    m_lines->update();
    announceSelected(m_lines, m_selected);
}

void CommandPalette::confirm()
{
    const int n = int(m_visible.size());
    if (n == 0)
        return;
    pick(std::clamp(m_selected, 0, n - 1));
}

void CommandPalette::pick(int itemIndex)
{
    // Once closing has begun, a second click or Enter cannot replace the choice already made.
    if (isClosing() || itemIndex < 0 || itemIndex >= m_visible.size())
        return;
    // Stored before closeWith, so chosen() is already filled for code that reacts to the closing.
    m_chosen = m_visible[itemIndex];
    closeWith(m_chosen->routeKey);
}

QRect CommandPalette::cardGeometry(const QSize &area) const
{
    const int w = std::min(kWidth, area.width() - 32);
    // The 72 matches the minimum height of the "nothing matches" label. Five matches give 232, and
    // with search row, divider and footer the card is 325 high. Seven rows still fit under
    // kMaxHeight; from eight on the list scrolls.
    const int listH = m_visible.isEmpty() ? 72 : int(m_visible.size()) * kRowHeight + 2 * kListPad;
    const int h = std::min({kMaxHeight, kSearchHeight + 1 + listH + kPaletteFooterHeight,
                            area.height() - 32});
    // Raised above the centre: -0.55 on a scale where -1 is the top edge.
    const int y = int((area.height() - h) * (1.0 - 0.55) / 2.0);
    return QRect((area.width() - w) / 2, y, w, h);
}

void CommandPalette::paintBackdrop(QPainter &p, const QRect &r)
{
    p.setOpacity(progress());
    CardShadow::paintShadow(p, r, kPaletteRadius, QColor(0, 0, 0, 89), 16, 40);
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel outline drawn at the end on pixel centres, which
    // keeps its straight edges sharp.
    shape.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kPaletteRadius, kPaletteRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white));
    p.drawPath(shape);
    // The hint strip, a shade off the box, clipped to the rounded corners.
    p.save();
    p.setClipPath(shape);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a card from 106 to
    // 430 the strip starts at 395 and covers exactly 36 rows.
    p.fillRect(QRect(r.left(), r.bottom() - kPaletteFooterHeight + 1, r.width(), kPaletteFooterHeight),
               m_dark ? QColor(0x12, 0x12, 0x14) : QColor(0xF4, 0xF4, 0xF5));
    p.setPen(m_dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7));
    p.drawLine(r.left(), r.bottom() - kPaletteFooterHeight + 1, r.right(), r.bottom() - kPaletteFooterHeight + 1);
    // Drops the clip before the outline is drawn, since clipping to the same shape would cut off
    // the outer half of the stroke.
    p.restore();
    p.setPen(QPen(m_dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 20), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Down:
            moveFunction(+1);
            // Returning true keeps the key from the line edit. Enter is not handled here: it
            // arrives through returnPressed.
            return true;
        case Qt::Key_Up:
            moveFunction(-1);
            return true;
        case Qt::Key_Escape:
            // Closes without a route, which abrirPaleta treats as a dismissal.
            closeWith();
            return true;
        default:
            break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

QCoro::Task<> abrirPaleta(QWidget *context, QString activeRole, Navigate navigate)
{
    if (activeRole.isEmpty() || !context)
        co_return;
    QWidget *host = OverlayHost::of(context);
    // The context may be destroyed while the palette is open, so it is tracked from before the
    // wait and tested after it.
    QPointer<QWidget> ctx(context);
    // The commands are taken for the role once, here. A role change while the palette is open does
    // not alter its list.
    auto *palette = new CommandPalette(host, visibleCommandsFor(activeRole));
    // A named awaiter: GCC 12 destroys temporaries inside a co_await twice. A palette
    // destroyed with its window ends the wait as dismissed.
    auto ended = OverlayEnd(static_cast<ModalOverlay *>(palette));
    const QVariant routeKey = co_await std::move(ended);
    if (!ctx || !routeKey.isValid() || routeKey.toString().isEmpty() || !navigate)
        co_return;
    navigate(routeKey.toString());
}

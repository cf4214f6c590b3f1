/*
 * Supplies the chips, captioned fields, notes and headings of step forms, a wrapping layout, and a
 * body widget that styles them. The controls tag themselves with dynamic properties, and the style
 * sheet from stepFormStyle selects on those names, so a property and its selector must change
 * together. StepBody sets that sheet on itself, which passes it on to its children, and renews it
 * when the theme changes. StepFlowLayout uses one routine both to measure its height and to place
 * its items.
 */
#include "widgets/booking/step_controls.h"

#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"

#include <QPainter>
#include <QVBoxLayout>

StepChip::StepChip(const QString &text, const QString &icon, QWidget *parent)
    : QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent)
    , m_icon(icon)
    , m_option(text)
{
    setCheckable(true);
    setProperty("stepChip", true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    // Chips mark answers that add up: check boxes, unless their owner says otherwise.
    KeyboardAccess::setChoiceRole(this, QAccessible::CheckBox);
    // Keeps the icon right when the user clicks; setMarked blocks this signal and refreshes the
    // icon itself.
    connect(this, &QPushButton::toggled, this, [this] { refreshIcon(); });
    refreshIcon();
}

QSize StepChip::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    QFont bold = font();
    bold.setBold(true);
    // The hint is measured in the current font, so the extra width bold needs is added. A text 50
    // px wide that takes 54 px in bold adds 4, plus 4 spare; a bold face that is narrower adds
    // only the spare.
    const int extra = QFontMetrics(bold).horizontalAdvance(m_option) - fontMetrics().horizontalAdvance(m_option);
    return size + QSize(std::max(extra, 0) + 4, 0);
}

// Sets the mark without emitting toggled, so listeners hear of user changes but not of this one.
// The block also silences the chip's own connection, hence the direct refresh.
void StepChip::setMarked(bool marked)
{
    const QSignalBlocker block(this);
    setChecked(marked);
    refreshIcon();
}

void StepChip::refreshIcon()
{
    const QString name = isChecked() ? QStringLiteral("check") : m_icon;
    if (name.isEmpty()) {
        // Without an icon of its own the chip must drop the check mark when it is unmarked.
        setIcon(QIcon());
        return;
    }
    setIcon(QIcon(Icon::pixmap(name, 16, isChecked() ? Palette::colour(Palette::kEmerald) : QColor(0x9C, 0xA3, 0xAF),
                               devicePixelRatioF())));
    setIconSize(QSize(16, 16));
}

StepField::StepField(const QString &caption, QWidget *field, QWidget *parent)
    : QWidget(parent)
    , m_field(field)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    m_caption = new QLabel(caption, this);
    m_caption->setProperty("flowFieldLabel", true);
    m_caption->setWordWrap(true);
    l->addWidget(m_caption);
    // The field becomes a child of this widget and is destroyed with it.
    field->setParent(this);
    // A name the field already carries wins over the caption.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(caption);
    l->addWidget(field);
    m_error = new QLabel(this);
    m_error->setProperty("stepError", true);
    m_error->setWordWrap(true);
    m_error->setAccessibleDescription(QString());
    m_error->hide();
    l->addWidget(m_error);
}

// The text also becomes the accessible name. An empty error hides the label, and the layout then
// gives it no room.
void StepField::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setAccessibleName(error);
    m_error->setVisible(!error.isEmpty());
}

QString StepField::error() const
{
    // isVisible is false while an ancestor is hidden, so the text check lets an error set before
    // the form is shown be read back.
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

// The placeholders are filled in order: %1 text, %2 input border, %3 muted text, %4 card border,
// %5 card background.
QString stepFormStyle(bool dark)
{
    const QString text = dark ? QStringLiteral("white") : QStringLiteral("#111827");
    const QString border = dark ? QStringLiteral("#52525B") : QStringLiteral("#D1D5DB");
    const QString muted = dark ? QStringLiteral("#9CA3AF") : QStringLiteral("#6B7280");
    const QString card = dark ? QStringLiteral("#18181B") : QStringLiteral("#F9FAFB");
    return QStringLiteral(
               "QPlainTextEdit, QComboBox, QTimeEdit { background: transparent; color: %1; border: 1px solid %2;"
               " border-radius: 4px; padding: 6px 8px; }"
               " QPlainTextEdit:focus, QComboBox:focus, QTimeEdit:focus { border-color: #10B981; }"
               " QComboBox QAbstractItemView { background: %5; color: %1; selection-background-color: rgba(16,185,129,0.25); }"
               " QPushButton[stepChip=\"true\"] { background: transparent; color: %1; border: 1px solid %2;"
               " border-radius: 14px; padding: 6px 12px; text-align: left; }"
               " QPushButton[stepChip=\"true\"]:hover { border-color: #10B981; }"
               " QPushButton[stepChip=\"true\"]:checked { background: rgba(16,185,129,0.15); border-color: #10B981;"
               " font-weight: 600; }"
               " QLabel[stepError=\"true\"] { color: #EF4444; font-size: 12px; }"
               " QLabel[stepNote=\"true\"] { color: %3; font-size: 13px; }"
               " QLabel[stepHeading=\"true\"] { color: %1; font-size: 15px; font-weight: 600; }"
               " QFrame[stepCard=\"true\"] { background: %5; border: 1px solid %4; border-radius: 12px; }"
               " QToolButton[stepLink=\"true\"] { color: #10B981; border: none; background: transparent; font-weight: 600; }"
               " QToolButton[stepChipClose=\"true\"] { color: %3; border: none; background: transparent; }"
               " QToolButton[stepChipClose=\"true\"]:hover { color: #EF4444; }"
               " QCheckBox { color: %1; }")
        .arg(text, border, muted, dark ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB"), card);
}

QLabel *stepNote(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // Help and error texts come from the service: never markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setProperty("stepNote", true);
    l->setWordWrap(true);
    return l;
}

QLabel *stepHeading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setProperty("stepHeading", true);
    l->setWordWrap(true);
    return l;
}

StepFlowLayout::StepFlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not the widgets in them. takeAt returns null once the list is
// empty, which ends the loop.
StepFlowLayout::~StepFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void StepFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

// Hands the item over to the caller, who must delete it; an index out of range gives null.
QLayoutItem *StepFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

// The width is only the margins and the height is that of the tallest item, so a parent can shrink
// the layout freely. The height for a real width comes from heightForWidth.
QSize StepFlowLayout::minimumSize() const
{
    // Items shrink to the line, so only the height matters here.
    QSize size(0, 0);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(QSize(0, item->sizeHint().height()));
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void StepFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

// Walks the items once and returns the height used, margins included; a dry run moves nothing, so
// measuring and placing agree. With a width of 200, a spacing of 8 and items 90, 90 and 60 wide
// and 30 high, the first two start at 0 and 98. The third would run from 196 to 256, so it wraps
// to y = 38 and the result is 68.
int StepFlowLayout::arrange(const QRect &rect, bool dryRun) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        // Skipped before any spacing is added, so a hidden item leaves no gap.
        if (item->widget() && item->widget()->isHidden())
            continue;
        QSize hint = item->sizeHint();
        int w = std::min(hint.width(), std::max(area.width(), 1));
        // The first item of a line never wraps, otherwise an item as wide as the line could leave
        // an empty line above it.
        if (x > area.x() && x + w > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        // A text that wraps (a placeholder) offers a narrow guess of its width, wrapped
        // early: it takes the rest of its line instead, and only the lines it needs there.
        if (item->hasHeightForWidth()) {
            w = std::max(area.x() + area.width() - x, 1);
            hint.setHeight(item->heightForWidth(w));
        }
        if (!dryRun)
            item->setGeometry(QRect(QPoint(x, y), QSize(w, hint.height())));
        x += w + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + m.bottom();
}

StepBody::StepBody(QWidget *parent)
    : QWidget(parent)
{
}

// m_dark starts at -1, so the first call always sets the sheet. Later calls return early unless
// the theme changed, which keeps the call from paintEvent cheap and stops each repaint from
// restyling and so causing another.
void StepBody::applyTheme()
{
    const int dark = Palette::isDarkTheme(this) ? 1 : 0;
    if (dark == m_dark)
        return;
    m_dark = dark;
    setStyleSheet(stepFormStyle(dark));
}

void StepBody::showEvent(QShowEvent *event)
{
    applyTheme();
    QWidget::showEvent(event);
}

void StepBody::paintEvent(QPaintEvent *event)
{
    // Painting also checks the theme, so a change while the form is on screen is picked up without
    // a new show.
    applyTheme();
    if (m_background) {
        QPainter p(this);
        p.fillRect(rect(), m_dark ? Palette::colour(Palette::kBackground) : QColor(Qt::white));
    }
    QWidget::paintEvent(event);
}

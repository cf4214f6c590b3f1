/*
 * Supplies the look and the parts of the sign-in screens: a dark style sheet, text and icon
 * builders, a mark, a button with a busy state, an input field and the scrolling page that centres
 * a column. The parts and styleSheet() are tied together by object names and by the properties
 * `role`, `kind`, `focused` and `invalid`, so these must be renamed in both places. The parts hold
 * display state only: clicks go out as signals, and the caller sets the result with setHidden(),
 * setBusy() or setError(). playEntrance() fades and slides a finished column in through its
 * layout's margins.
 */
#include "widgets/sign_in/sign_in_widgets.h"

#include "l10n/letter_spacing.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "services/api_exceptions.h"
#include "utils/error_message.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QSvgRenderer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <utility>

namespace SignIn {

QString styleSheet()
{
    // Where two rules match with equal weight the later one wins, so the :disabled rules stand
    // after the :hover ones and a disabled button does not light up. The suffix's 9 px corners are
    // the box's 10 px less its 1 px border. The scroll area's viewport lies between it and its
    // body, which is why the last rule goes down two levels.
    return QStringLiteral(
        "QWidget#signInRoot { background: #000000; }\n"
        "QLabel { color: #FAFAFA; background: transparent; }\n"
        "QLabel[role=\"subtitle\"] { color: #A1A1AA; }\n"
        "QLabel[role=\"fieldLabel\"] { color: #D4D4D8; font-weight: 600; }\n"
        "QLabel[role=\"error\"] { color: #F87171; }\n"
        "QLabel[role=\"note\"] { color: #A1A1AA; }\n"
        "QFrame#fieldBox { background: #0B0B0D; border: 1px solid #2A2A2E; border-radius: 10px; }\n"
        "QFrame#fieldBox[focused=\"true\"] { border: 1px solid #FF6A13; }\n"
        // After the focus look: a field in error stays red while it is typed in.
        "QFrame#fieldBox[invalid=\"true\"] { border: 1px solid #EF4444; }\n"
        "QFrame#fieldBox QLineEdit { background: transparent; border: none; color: #FAFAFA;"
        " padding: 0px; selection-background-color: #FF6A13; }\n"
        "QFrame#fieldBox QLineEdit:disabled { color: #71717A; }\n"
        "QLabel#fieldSuffix { color: #A1A1AA; background: #18181B; border-left: 1px solid #2A2A2E;"
        " border-top-right-radius: 9px; border-bottom-right-radius: 9px; padding: 0 12px; }\n"
        "QPushButton[kind=\"primary\"] { background: #FAFAFA; color: #09090B; border: none;"
        " border-radius: 10px; font-weight: 600; min-height: 46px; }\n"
        "QPushButton[kind=\"primary\"]:hover { background: #FFFFFF; }\n"
        "QPushButton[kind=\"primary\"]:disabled { background: #3F3F46; color: #A1A1AA; }\n"
        "QPushButton[kind=\"outlined\"] { background: transparent; color: #FAFAFA;"
        " border: 1px solid #3F3F46; border-radius: 10px; font-weight: 600; min-height: 46px; }\n"
        "QPushButton[kind=\"outlined\"]:hover { border-color: #71717A; }\n"
        "QPushButton[kind=\"text\"] { background: transparent; color: #E4E4E7; border: none;"
        " padding: 6px 8px; font-weight: 500; }\n"
        "QPushButton[kind=\"text\"]:hover { color: #FF6A13; }\n"
        "QPushButton[kind=\"text\"]:disabled { color: #52525B; }\n"
        "QPushButton[kind=\"eye\"] { background: transparent; border: none; color: #A1A1AA;"
        " font-family: 'Material Icons'; font-size: 20px; padding: 0 10px; }\n"
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }\n");
}

QString failureText(const std::exception_ptr &failure)
{
    // At sign-in a refused 401 means wrong credentials, not an ended session, so the
    // screens show "Unauthorized" rather than the session text every other screen uses.
    try {
        // Rethrown only to learn its type; a null pointer must be skipped, since rethrowing it is
        // undefined behaviour.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const UnauthorizedException &) {
        return L10n::tr("Unauthorized");
    } catch (...) {
    }
    // Everything else, null included, falls through to here with the original pointer.
    return mensagemDeErro(failure, ServiceMessage::asItStands);
}

QLabel *icon(const QString &name, int pixelSize, const QColor &color, QWidget *parent)
{
    // A picture beside words that say what it means: a screen reader skips it.
    auto *label = Icon::glyphLabel(name, pixelSize, parent);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(pixelSize + 2, pixelSize + 2);
    return label;
}

namespace {

class Dot : public QWidget
{
public:
    Dot(QColor color, QWidget *parent) : QWidget(parent), m_color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // Inset by 1 px on each side, the 8 px widget shows a 6 px dot whose smoothed edge is not
        // cut off.
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }

private:
    QColor m_color;
};

} // namespace

QWidget *eyebrow(const QString &text, QWidget *parent, const QColor &color)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("eyebrow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new Dot(color, row), 0, Qt::AlignVCenter);
    // Only the shown text is upper case; the row's accessible name keeps the text as given.
    auto *label = new QLabel(text.toUpper(), row);
    label->setObjectName(QStringLiteral("eyebrowText"));
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    // Spaced letters, except in scripts whose letters join into syllables (Tamil,
    // Malayalam): spacing would tear those apart.
    font.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(text, 2.2));
    label->setFont(font);
    // kAccent colours just the dot and leaves the words grey; another colour is used for both.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color == kAccent ? QStringLiteral("#D4D4D8")
                                                                           : color.name()));
    layout->addWidget(label);
    row->setAccessibleName(text);
    return row;
}

// Finds the label by the name eyebrow() gave it; a null row is ignored. The spacing is worked out
// again because the new text may be in another script, as after a change of language.
void setEyebrowText(QWidget *eyebrow, const QString &text)
{
    if (!eyebrow)
        return;
    if (auto *label = eyebrow->findChild<QLabel *>(QStringLiteral("eyebrowText"))) {
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(text, 2.2));
        label->setFont(font);
        label->setText(text.toUpper());
    }
    eyebrow->setAccessibleName(text);
}

QLabel *title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font(QString::fromLatin1(kDisplayFontFamily));
    font.setPixelSize(32);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}

QLabel *subtitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("subtitle"));
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setAccessibleName(text);
    return label;
}

} // namespace SignIn

// ---- SignInMark

SignInMark::SignInMark(int height, QWidget *parent) : QWidget(parent), m_height(height)
{
    setObjectName(QStringLiteral("appMark"));
    setAccessibleName(QStringLiteral("Orvela Scheduler"));
    setFixedSize(sizeHint());
}

QSize SignInMark::sizeHint() const
{
    return {m_height, m_height};
}

void SignInMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    static const QString kAsset = QStringLiteral(":/assets/logos/orvela-mark-w.svg");
    if (QFile::exists(kAsset)) {
        QSvgRenderer svg(kAsset);
        QSizeF size = QSizeF(svg.defaultSize()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
        svg.render(&p, QRectF(QPointF(0, 0), size));
        return;
    }
    // Drawn stand-in of the mark: a white ring cut by an accent arc.
    const qreal h = m_height;
    const qreal pen = qMax<qreal>(2.5, h * 0.11);
    // Half the pen lies outside the ring's rectangle, so the rectangle is inset by that half plus
    // 1 px. With h = 40 the pen is 4.4, the rectangle starts at 3.2 and is 33.6 wide, and the
    // stroke runs from 1 to 39.
    const QRectF ring(pen / 2 + 1, pen / 2 + 1, h - pen - 2, h - pen - 2);
    p.setPen(QPen(Qt::white, pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are sixteenths of a degree, counter-clockwise from three o'clock. White runs from 100
    // to 390 degrees, which is 30 again, and the accent from 30 to 80; the round caps narrow the
    // gap left between 80 and 100.
    p.drawArc(ring, 100 * 16, 290 * 16);
    p.setPen(QPen(SignIn::kAccent, pen, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, 30 * 16, 50 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(SignIn::kAccent);
    const qreal r = h * 0.12;
    p.drawEllipse(QPointF(h / 2, h / 2), r, r);
}

// ---- SignInButton

SignInButton::SignInButton(const QString &text, const QString &objectName, Kind kind,
                           QWidget *parent)
    : QPushButton(text, parent), m_label(text),
      m_spinner(new Spinner(kind == Kind::primary ? QColor(0x09, 0x09, 0x0B) : Qt::white, this))
{
    setObjectName(objectName);
    setAccessibleName(text);
    setProperty("kind", kind == Kind::primary ? QStringLiteral("primary") : QStringLiteral("outlined"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    m_spinner->hide();
}

void SignInButton::setLabel(const QString &text)
{
    // Kept apart from the button's text, which is empty while busy; a label changed during an
    // attempt appears when setBusy(false) restores it.
    m_label = text;
    setAccessibleName(text);
    if (!m_busy)
        setText(text);
}

void SignInButton::setBusy(bool busy)
{
    // Disabled with the keyboard on it, Qt would pass the focus down the form to the
    // next control still enabled (an eye control, a link), where the next Enter would
    // land. It waits nowhere instead and comes back here when the attempt is over.
    if (busy && hasFocus()) {
        m_focusBack = true;
        clearFocus();
    }
    m_busy = busy;
    // The focus test above has to come before this: a disabled button no longer has the focus to
    // report.
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    // No layout holds the spinner, so it is centred by hand from the button's size at this moment.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_spinner->setVisible(busy);
    // std::exchange() runs only when the attempt ends and clears the mark whatever follows, so the
    // focus returns at most once. It stays away if another widget has taken it or the button is
    // not visible.
    if (!busy && std::exchange(m_focusBack, false) && !QApplication::focusWidget() && isVisible())
        setFocus(Qt::OtherFocusReason);
}

// ---- SignInField

SignInField::SignInField(const QString &objectName, const QString &accessibleName, QWidget *parent)
    : QWidget(parent), m_box(new QFrame(this)), m_edit(new QLineEdit(m_box)),
      m_error(new QLabel(this))
{
    // From "email" come the names emailField for the whole, email for the input and emailError for
    // the message.
    setObjectName(objectName + QStringLiteral("Field"));
    m_box->setObjectName(QStringLiteral("fieldBox"));
    m_box->setFixedHeight(48);
    m_edit->setObjectName(objectName);
    m_edit->setAccessibleName(accessibleName);
    QFont f = m_edit->font();
    f.setPixelSize(15);
    m_edit->setFont(f);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(14, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);

    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    QFont ef = m_error->font();
    ef.setPixelSize(12);
    m_error->setFont(ef);
    m_error->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_box);
    column->addWidget(m_error);

    // The input has no frame of its own: the box around it shows where the keyboard is.
    m_edit->installEventFilter(this);
}

bool SignInField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The box follows focus through a property the style sheet reads.
        m_box->setProperty("focused", event->type() == QEvent::FocusIn);
        // Qt does not look at property selectors again by itself when a property changes; unpolish
        // and polish make it apply the rules anew.
        m_box->style()->unpolish(m_box);
        m_box->style()->polish(m_box);
        m_box->update();
    }
    return QWidget::eventFilter(watched, event);
}

void SignInField::setSuffixText(const QString &text)
{
    auto *suffix = new QLabel(text, m_box);
    suffix->setObjectName(QStringLiteral("fieldSuffix"));
    suffix->setAccessibleName(text);
    // The 48 px box less its border of 1 px above and below.
    suffix->setFixedHeight(46);
    // The cast relies on the constructor giving the box a QHBoxLayout. Each call adds another
    // label at its end.
    static_cast<QHBoxLayout *>(m_box->layout())->addWidget(suffix);
}

// Returns a control with neither glyph nor accessible name: setHidden() has to be called
// afterwards to give it both. A click changes nothing here; it goes out as eyeClicked and the
// receiver decides on the masking.
QPushButton *SignInField::addEyeControl(const QString &objectName)
{
    m_eye = new QPushButton(m_box);
    m_eye->setObjectName(objectName);
    m_eye->setProperty("kind", QStringLiteral("eye"));
    m_eye->setCursor(Qt::PointingHandCursor);
    // A Tab stop after its input: Space and Enter flip the masking.
    m_eye->setFocusPolicy(Qt::StrongFocus);
    m_eye->setFixedHeight(46);
    static_cast<QHBoxLayout *>(m_box->layout())->addWidget(m_eye);
    connect(m_eye, &QPushButton::clicked, this, &SignInField::eyeClicked);
    return m_eye;
}

void SignInField::setHidden(bool hidden)
{
    // Only the display changes, text() still gives what was typed, and this part works for a field
    // without an eye control too.
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    if (!m_eye)
        return;
    // The glyph shows what the text is now; the control is named by what it does.
    m_eye->setText(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    m_eye->setToolTip(hidden ? L10n::tr("Show password") : L10n::tr("Hide password"));
    m_eye->setAccessibleName(m_eye->toolTip());
}

// An empty optional clears the error; an optional holding an empty string still counts as one,
// with the red border and an empty message row.
void SignInField::setError(const std::optional<QString> &message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setAccessibleName(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    // A screen reader hears the message with the field it belongs to (Qt tells it of the
    // change); without one the field's description falls back to its hint.
    m_edit->setAccessibleDescription(message.value_or(QString()));
    m_box->setProperty("invalid", message.has_value());
    m_box->style()->unpolish(m_box);
    m_box->style()->polish(m_box);
}

std::optional<QString> SignInField::error() const
{
    // isHidden() rather than !isVisible(): a label on a page that is not shown yet is invisible
    // but not hidden, and its error must still be reported. setError(nullopt) both hides and
    // empties the label, which gives nullopt here.
    if (m_error->isHidden() && m_error->text().isEmpty())
        return std::nullopt;
    return m_error->text();
}

// ---- SignInPage

namespace {

// Lays the page's column out centred, as wide as the page allows up to its maximum
// width, and says the page's height for a width by the column's height at the column's
// own width. Qt's box layouts would answer the scroll area for the full page width,
// where wrapped texts take fewer lines: the page came out too short and the column's
// rows were squeezed (input boxes cut at the bottom) in languages with taller text.
class SignInColumnLayout final : public QLayout
{
public:
    SignInColumnLayout(QWidget *page, QWidget *column) : QLayout(page)
    {
        addWidget(column);
    }
    ~SignInColumnLayout() override
    {
        // Deletes the layout item alone; the column widget belongs to its parent.
        delete m_item;
    }

    void addItem(QLayoutItem *item) override
    {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem *takeAt(int index) override
    {
        QLayoutItem *item = index == 0 ? m_item : nullptr;
        // The caller owns what it takes, so m_item is cleared to keep the destructor from deleting
        // it again.
        if (item)
            m_item = nullptr;
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        // With a maximum of 420 and side margins of 24, a width of 1000 leaves 952, the column
        // takes 420, and the answer is its height at 420 plus the top and bottom margins.
        return m.top() + m.bottom() + columnHeight(columnWidth(width - m.left() - m.right()));
    }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        const QSize hint = m_item ? m_item->sizeHint() : QSize();
        return hint + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    QSize minimumSize() const override
    {
        const QMargins m = contentsMargins();
        const QSize min = m_item ? m_item->minimumSize() : QSize();
        return min + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (!m_item)
            return;
        const QRect area = rect.marginsRemoved(contentsMargins());
        const int width = columnWidth(area.width());
        const int height = columnHeight(width);
        // Centred both ways: 420 in an area 952 wide starts 266 in. A column taller than the area
        // would give a negative offset, so max() keeps it at the top margin, from where the page
        // scrolls.
        m_item->setGeometry(QRect(area.x() + (area.width() - width) / 2,
                                  area.y() + std::max(0, (area.height() - height) / 2), width, height));
    }

private:
    int columnWidth(int available) const
    {
        if (!m_item)
            return 0;
        return std::max(m_item->minimumSize().width(), std::min(available, m_item->maximumSize().width()));
    }
    int columnHeight(int width) const
    {
        if (!m_item)
            return 0;
        return m_item->hasHeightForWidth() ? m_item->heightForWidth(width) : m_item->sizeHint().height();
    }

    QLayoutItem *m_item = nullptr;
};

} // namespace

SignInPage::SignInPage(int maxWidth, QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_columnWidget(new QWidget),
      m_column(new QVBoxLayout(m_columnWidget))
{
    setObjectName(QStringLiteral("signInPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("signInScrollBody"));
    auto *centre = new SignInColumnLayout(inner, m_columnWidget);
    centre->setContentsMargins(24, 40, 24, 40);
    m_columnWidget->setObjectName(QStringLiteral("signInColumn"));
    m_columnWidget->setMaximumWidth(maxWidth);
    // Not capped at its size hint: that hint guesses the wrapped texts' lines for a
    // width of their own, and a language with longer or taller lines needs more.
    m_columnWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Set last, since QScrollArea needs the widget to have its layout already; it also takes
    // ownership of the widget.
    m_scroll->setWidget(inner);
}

void SignInPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void playEntrance(QWidget *column)
{
    // With reduced motion nothing has been touched yet, so the column stands in its final place at
    // once.
    if (ReducedMotion::instance()->enabled())
        return;
    auto *effect = new QGraphicsOpacityEffect(column);
    // Transparent before it is attached, so the column is not seen at full strength before the
    // first step.
    effect->setOpacity(0);
    column->setGraphicsEffect(effect);
    auto *controller = new QVariantAnimation(column);
    controller->setObjectName(QStringLiteral("_animationController"));
    controller->setStartValue(0.0);
    controller->setEndValue(1.0);
    controller->setDuration(800);
    auto *layout = column->layout();
    const QMargins base = layout ? layout->contentsMargins() : QMargins();
    QPointer<QWidget> target(column);
    QObject::connect(controller, &QVariantAnimation::valueChanged, column,
                     [target, effect, layout, base](const QVariant &v) {
                         const qreal t = v.toReal();
                         // Halfway, at t = 0.5, OutQuad gives an opacity of 0.75 and OutCubic
                         // 0.875, so slide is 0.125; a column 600 px high is then shifted by 7 px,
                         // against 60 px at the start.
                         effect->setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t));
                         const qreal slide = 1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
                         const int offset = int(target->height() * 0.1 * slide);
                         // The bottom margin gives up what the top one gains, though not below 0.
                         if (layout)
                             layout->setContentsMargins(base.left(), base.top() + offset, base.right(),
                                                        qMax(0, base.bottom() - offset));
                     });
    QObject::connect(controller, &QVariantAnimation::finished, column, [target, layout, base] {
        if (!target)
            return;
        // Removing the effect deletes it, and the column is painted directly again. The margins go
        // back to their exact first values.
        target->setGraphicsEffect(nullptr);
        if (layout)
            layout->setContentsMargins(base);
    });
    // The controller deletes itself at the end; as the column's child it goes earlier if the
    // column does.
    controller->start(QAbstractAnimation::DeleteWhenStopped);
}

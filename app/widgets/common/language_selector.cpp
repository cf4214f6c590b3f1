/*
 * Shows the language in force as a flag with its code on a button, and opens a self-painted menu
 * of the supported languages below it. Choosing a row only hands its code to the locale provider;
 * the provider's change signal then renames the button, refreshes the menu and asks for a new
 * size. The menu paints from a snapshot of colour mode and current code, so refreshMenu has to run
 * after a change to either and before the menu opens. Both painters work out positions from the
 * constants that the size calculations use, so the two sides have to change together.
 */
#include "widgets/common/language_selector.h"

#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "widgets/common/flag_icon.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kButtonHeight = 32;
constexpr int kButtonRadius = 9;
constexpr qreal kButtonFlagWidth = 20;
constexpr int kButtonPadLeft = 10;
constexpr int kButtonPadRight = 8;
constexpr int kFlagTextGap = 6;
constexpr int kTextArrowGap = 4;
constexpr int kArrowBox = 12;

constexpr int kMenuOffset = 6;
constexpr int kMenuRadius = 12;
constexpr int kMenuMargin = 6;
constexpr int kRowHeight = 48;
constexpr qreal kRowFlagWidth = 22;
constexpr int kRowFlagGap = 10;
constexpr int kRowPad = 14;
constexpr int kCheckBox = 18;
constexpr int kMinMenuWidth = 200;

// Built from an integer, a QColor ignores the alpha byte and is opaque; translucent colours have
// to go through withAlpha.
const QColor kLightBorder(0xFFE4E4E7);

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// The current row is heavier, so widths are measured with the heavy face; a row then keeps its
// size when it becomes the current one.
QFont rowFont(bool current)
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(14);
    f.setWeight(current ? QFont::DemiBold : QFont::Normal);
    return f;
}

// Rows of a fixed height and no frame of the style's own: the menu paints itself.
class MenuStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // Outside the text a row needs 14 + 22 + 10 + 16 + 18 + 14 = 94 px. A 120 px name gives 214; a
    // name under 94 px is raised to 188, which with the 6 px margin on both sides makes the 200 px
    // minimum. An option of another type counts as empty text.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_MenuItem) {
            const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            int textWidth = 0;
            if (item) {
                const QFontMetrics fm(rowFont(true));
                textWidth = fm.horizontalAdvance(item->text);
            }
            const int w = kRowPad + qCeil(kRowFlagWidth) + kRowFlagGap + textWidth + 16
                          + kCheckBox + kRowPad;
            return QSize(qMax(w, kMinMenuWidth - 2 * kMenuMargin), kRowHeight);
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    // With the frame widths at zero, the margin alone sets the rows in from the menu's edge, as
    // the minimum row width assumes.
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuDesktopFrameWidth:
            return 0;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return kMenuMargin;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

class LanguageMenu : public QMenu
{
public:
    explicit LanguageMenu(QWidget *parent) : QMenu(parent)
    {
        setObjectName(QStringLiteral("languageMenu"));
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        // The window is a rectangle; without a translucent background the area outside the rounded
        // corners would be filled.
        setAttribute(Qt::WA_TranslucentBackground);
        auto *style = new MenuStyle;
        // setStyle does not take ownership, so the style is made a child of the menu and is
        // deleted with it.
        style->setParent(this);
        setStyle(style);
    }

    // Written by refreshMenu and read by paintEvent. True means white text on a dark surface,
    // which can also be the case under a light theme when the button is set to light on dark.
    bool dark = true;
    QString current;

protected:
    // Replaces the stock painting completely; only the row rectangles still come from QMenu,
    // through the sizes MenuStyle gives.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor surface = dark ? QColor(0xFF18181B) : QColor(Qt::white);
        const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
        const QColor border = dark ? withAlpha(Qt::white, 0.12) : kLightBorder;

        // The half-pixel inset puts the 1 px pen on whole pixels and keeps it inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        p.setBrush(surface);
        p.drawRoundedRect(frame, kMenuRadius, kMenuRadius);

        for (QAction *action : actions()) {
            const QRect row = actionGeometry(action);
            if (row.isEmpty())
                continue;
            const QString code = action->data().toString();
            const bool isCurrent = code == current;
            if (action == activeAction()) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(text, 0.08));
                p.drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 8, 8);
            }
            const QRectF flag(row.left() + kRowPad,
                              row.center().y() + 0.5 - kRowFlagWidth * FlagIcon::kAspect / 2,
                              kRowFlagWidth, kRowFlagWidth * FlagIcon::kAspect);
            FlagIcon::paint(p, flag, code, text);

            const int textLeft = qCeil(flag.right()) + kRowFlagGap;
            // Stops 8 px short of the tick's box. In a row starting at 0 and sized for a 120 px
            // name, right() is 213 and the text starts at 46, so it gets 213 - 40 - 46 = 127 px.
            const QRect textRect(textLeft, row.top(),
                                 row.right() - kRowPad - kCheckBox - 8 - textLeft, row.height());
            p.setFont(rowFont(isCurrent));
            p.setPen(text);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, action->text());

            // The tick follows the stored code, not the action's checked state, which a click
            // toggles by itself.
            if (isCurrent) {
                const QRectF box(row.right() - kRowPad - kCheckBox,
                                 row.center().y() + 0.5 - kCheckBox / 2.0, kCheckBox, kCheckBox);
                QPainterPath check;
                // The points are fractions of the box, so the tick scales with it: in 18 px they
                // fall near (3.2, 9.4), (7.2, 13.3) and (15.1, 5.0).
                check.moveTo(box.left() + 0.18 * box.width(), box.top() + 0.52 * box.height());
                check.lineTo(box.left() + 0.40 * box.width(), box.top() + 0.74 * box.height());
                check.lineTo(box.left() + 0.84 * box.width(), box.top() + 0.28 * box.height());
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(text, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPath(check);
            }
        }
    }
};

// The button as a screen reader hears it: a button with a menu, named with the language
// in force; pressing it opens the menu.
class SelectorAccessible : public QAccessibleWidget
{
public:
    explicit SelectorAccessible(LanguageSelector *selector) : QAccessibleWidget(selector, QAccessible::ButtonMenu) {}

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == showMenuAction())
            static_cast<LanguageSelector *>(widget())->openMenu();
    }
    // Read from the menu's visibility on every query, so expanded and collapsed are always
    // opposites and need no stored flag.
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.hasPopup = true;
        st.expanded = static_cast<LanguageSelector *>(widget())->isMenuOpen();
        st.collapsed = !st.expanded;
        return st;
    }
};

// Qt passes the class name as text, so renaming LanguageSelector without changing this string
// would silently bring back the default interface. Returning null leaves the object to the other
// factories.
QAccessibleInterface *selectorAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("LanguageSelector") && object && object->isWidgetType())
        return new SelectorAccessible(static_cast<LanguageSelector *>(object));
    return nullptr;
}

} // namespace

LanguageSelector::LanguageSelector(bool lightOnDark, QWidget *parent)
    : LanguageSelector(lightOnDark, nullptr, nullptr, parent)
{
}

// A null provider means the application's own instance.
LanguageSelector::LanguageSelector(bool lightOnDark, LocaleProvider *locale,
                                   ThemeProvider *theme, QWidget *parent)
    : QAbstractButton(parent),
      m_lightOnDark(lightOnDark),
      m_locale(locale ? locale : &LocaleProvider::instance()),
      m_theme(theme ? theme : &ThemeProvider::instance())
{
    // A static local is initialised once, so the factory is installed once however many selectors
    // are made.
    static const bool factory = [] {
        QAccessible::installFactory(selectorAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("languageSelector"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint on enter and leave, which the hover fill in paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *menu = new LanguageMenu(this);
    m_menu = menu;
    for (const L10n::Language &language : L10n::supportedLanguages()) {
        QAction *action = menu->addAction(language.name);
        action->setObjectName(QStringLiteral("language_") + language.code);
        // The code stored here is the key that painting, ticking and choosing look up; the visible
        // name is never compared.
        action->setData(language.code);
        action->setCheckable(true);
    }
    connect(m_menu, &QMenu::triggered, this, [this](QAction *action) {
        if (m_locale)
            m_locale->setLocale(action->data().toString());
    });
    connect(this, &QAbstractButton::clicked, this, &LanguageSelector::openMenu);
    // The button's width depends on the code's text, so a new locale needs updateGeometry as well
    // as a repaint. A theme change below affects colours only.
    connect(m_locale, &LocaleProvider::localeChanged, this, [this] {
        retranslate();
        refreshMenu();
        updateGeometry();
        update();
    });
    connect(m_theme, &ThemeProvider::themeModeChanged, this, [this] {
        refreshMenu();
        update();
    });
    retranslate();
    refreshMenu();
}

LanguageSelector::~LanguageSelector() = default;

void LanguageSelector::setLightOnDark(bool on)
{
    if (on == m_lightOnDark)
        return;
    m_lightOnDark = on;
    refreshMenu();
    update();
}

// Light refers to what is drawn, not to the background: white on a dark theme, or on any theme
// when the button sits on a dark surface.
bool LanguageSelector::drawsLight() const
{
    return m_lightOnDark || (m_theme && m_theme->isDark());
}

// Falls back to the source language when the provider is gone or reports an unsupported code, so
// size, flag and tick agree on one code.
QString LanguageSelector::currentCode() const
{
    const QString code = m_locale ? m_locale->languageCode() : QString();
    return L10n::isSupported(code) ? code : L10n::sourceLanguage().code;
}

bool LanguageSelector::isMenuOpen() const
{
    return m_menu->isVisible();
}

void LanguageSelector::openMenu()
{
    // Choosing the language already in force unticks its checkable action; refreshing before each
    // opening puts the tick back for the loop below.
    refreshMenu();
    // popup returns at once, unlike exec, so the loop below runs with the menu already open.
    m_menu->popup(mapToGlobal(QPoint(0, height() + kMenuOffset)));
    // The arrows start from the language in force, and a screen reader hears it first.
    for (QAction *action : m_menu->actions()) {
        if (action->isChecked())
            m_menu->setActiveAction(action);
    }
}

// The translated texts are stored in the widgets, so this has to run again on every locale change.
void LanguageSelector::retranslate()
{
    const QString label = L10n::tr("Language");
    setToolTip(label);
    QString shown;
    for (const L10n::Language &language : L10n::supportedLanguages()) {
        if (language.code == currentCode())
            shown = language.name;
    }
    // Which language is in force, said with the button's name.
    setAccessibleName(shown.isEmpty() ? label : label + QStringLiteral(", ") + shown);
    m_menu->setAccessibleName(label);
}

void LanguageSelector::refreshMenu()
{
    auto *menu = static_cast<LanguageMenu *>(m_menu);
    menu->dark = drawsLight();
    menu->current = currentCode();
    // setChecked does not emit triggered, so syncing the ticks cannot loop back into setLocale.
    for (QAction *action : m_menu->actions())
        action->setChecked(action->data().toString() == menu->current);
    m_menu->update();
}

// Shared by sizeHint and paintEvent; the letter spacing counts in the measured width, so both need
// this same font.
QFont LanguageSelector::codeFont() const
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return f;
}

// The fixed parts add up to 10 + 20 + 6 + 4 + 12 + 8 = 60 px, so a code 16 px wide gives a button
// of 76 by 32.
QSize LanguageSelector::sizeHint() const
{
    const QFontMetrics fm(codeFont());
    const int text = fm.horizontalAdvance(currentCode().toUpper());
    return QSize(kButtonPadLeft + qCeil(kButtonFlagWidth) + kFlagTextGap + text + kTextArrowGap
                     + kArrowBox + kButtonPadRight,
                 kButtonHeight);
}

void LanguageSelector::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = drawsLight();
    const QColor fg = light ? QColor(Qt::white) : QColor(Qt::black);
    const QColor border = light ? withAlpha(Qt::white, 0.24) : kLightBorder;

    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(underMouse() || isDown() || isMenuOpen() ? withAlpha(fg, 0.06)
                                                        : QColor(Qt::transparent));
    p.drawRoundedRect(frame, kButtonRadius, kButtonRadius);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(fg, 0.6), 1));
        p.setBrush(Qt::NoBrush);
        // One pixel further in with a radius one smaller, so the focus ring's corners run parallel
        // to the border's.
        p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), kButtonRadius - 1, kButtonRadius - 1);
    }

    const QString code = currentCode();
    const qreal flagHeight = kButtonFlagWidth * FlagIcon::kAspect;
    const QRectF flag(kButtonPadLeft, (height() - flagHeight) / 2, kButtonFlagWidth, flagHeight);
    FlagIcon::paint(p, flag, code, fg);

    const QFont f = codeFont();
    const QFontMetrics fm(f);
    const QString label = code.toUpper();
    // The flag ends at 30, so the text starts at 36. A 16 px code puts the arrow's box at 56 to
    // 68, leaving the 8 px right padding of a 76 px button.
    const int textLeft = qCeil(flag.right()) + kFlagTextGap;
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRect(textLeft, 0, fm.horizontalAdvance(label) + 1, height()),
               Qt::AlignVCenter | Qt::AlignLeft, label);

    // A small chevron pointing down.
    const QRectF arrow(textLeft + fm.horizontalAdvance(label) + kTextArrowGap,
                       (height() - kArrowBox) / 2.0, kArrowBox, kArrowBox);
    QPainterPath chevron;
    // In the 12 px box the points are (3, 4.8), (6, 7.8) and (9, 4.8).
    chevron.moveTo(arrow.left() + 0.25 * kArrowBox, arrow.top() + 0.4 * kArrowBox);
    chevron.lineTo(arrow.center().x(), arrow.top() + 0.65 * kArrowBox);
    chevron.lineTo(arrow.right() - 0.25 * kArrowBox, arrow.top() + 0.4 * kArrowBox);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fg, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

void LanguageSelector::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    // The base class still needs the event: it releases a button that is disabled while held down.
    QAbstractButton::changeEvent(event);
}

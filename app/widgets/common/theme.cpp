#include "widgets/common/theme.h"

#include "l10n/l10n.h"

#include <QDir>
#include <QFontDatabase>
#include <QStandardPaths>

namespace {

QFont font(const char *family, QFont::Weight weight, int pixelSize)
{
    QFont f(QString::fromLatin1(family));
    f.setWeight(weight);
    f.setPixelSize(pixelSize);
    return f;
}

// The sizes are the usual Material ones; only families and weights are the brand's.
AppTextTheme defaultTextTheme()
{
    AppTextTheme t;
    t.displayLarge = font(kDisplayFontFamily, QFont::Medium, 57);
    t.displayMedium = font(kDisplayFontFamily, QFont::Medium, 45);
    t.displaySmall = font(kDisplayFontFamily, QFont::Medium, 36);
    t.headlineLarge = font(kDisplayFontFamily, QFont::Medium, 32);
    t.headlineMedium = font(kDisplayFontFamily, QFont::Medium, 28);
    t.headlineSmall = font(kDisplayFontFamily, QFont::Medium, 24);
    t.titleLarge = font(kBodyFontFamily, QFont::Bold, 22);
    t.titleMedium = font(kBodyFontFamily, QFont::Medium, 16);
    t.titleSmall = font(kBodyFontFamily, QFont::Medium, 14);
    t.bodyLarge = font(kBodyFontFamily, QFont::Normal, 16);
    t.bodyMedium = font(kBodyFontFamily, QFont::Normal, 14);
    t.bodySmall = font(kBodyFontFamily, QFont::Light, 12);
    t.labelLarge = font(kBodyFontFamily, QFont::Medium, 14);
    t.labelMedium = font(kBodyFontFamily, QFont::Normal, 12);
    t.labelSmall = font(kBodyFontFamily, QFont::Normal, 11);
    return t;
}

QString themeCss(const QColor &c)
{
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

AppTheme AppTheme::dark()
{
    AppTheme t;
    t.brightness = ThemeMode::dark;
    t.scaffoldBackground = Qt::black;
    t.primaryColor = Qt::white;
    t.colorScheme = {Qt::white, Qt::black,          Qt::white,          Qt::black,
                     QColor(0xFFCF6679), Qt::black, QColor(0xFF18181B), Qt::white,
                     QColor(0xFF121212), Qt::white};
    t.appBarBackground = Qt::black;
    t.appBarForeground = Qt::white;
    t.appBarTitleColor = Qt::white;
    t.cardColor = QColor(0xFF18181B);
    t.inputFill = QColor(0xFF09090B);
    t.inputBorder = QColor(0xFF27272A);
    t.inputEnabledBorder = QColor(0xFF27272A);
    t.inputFocusedBorder = Qt::white;
    t.buttonBackground = Qt::white;
    t.buttonForeground = Qt::black;
    t.appBarTitleFont = font(kDisplayFontFamily, QFont::Medium, 20);
    t.textTheme = defaultTextTheme();
    return t;
}

AppTheme AppTheme::light()
{
    AppTheme t;
    t.brightness = ThemeMode::light;
    t.scaffoldBackground = QColor(0xFFF9FAFB);
    t.primaryColor = Qt::black;
    t.colorScheme = {Qt::black,          Qt::white, Qt::black, Qt::black,
                     QColor(0xFFB00020), Qt::white, Qt::white, Qt::black,
                     Qt::white,          Qt::black};
    t.appBarBackground = Qt::white;
    t.appBarForeground = Qt::black;
    t.appBarTitleColor = Qt::black;
    t.cardColor = Qt::white;
    t.inputFill = QColor(0xFFF9FAFB);
    t.inputBorder = QColor(0xFFE5E7EB);
    t.inputEnabledBorder = QColor(0xFFE5E7EB);
    t.inputFocusedBorder = Qt::black;
    t.buttonBackground = Qt::black;
    t.buttonForeground = Qt::white;
    t.appBarTitleFont = font(kDisplayFontFamily, QFont::Medium, 20);
    t.textTheme = defaultTextTheme();
    return t;
}

QPalette AppTheme::palette() const
{
    const AppColorScheme &s = colorScheme;
    QPalette p;
    p.setColor(QPalette::Window, scaffoldBackground);
    p.setColor(QPalette::WindowText, s.onBackground);
    p.setColor(QPalette::Base, inputFill);
    p.setColor(QPalette::AlternateBase, cardColor);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Button, buttonBackground);
    p.setColor(QPalette::ButtonText, buttonForeground);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::ToolTipBase, s.surface);
    p.setColor(QPalette::ToolTipText, s.onSurface);
    p.setColor(QPalette::Link, s.primary);
    QColor muted = s.onSurface;
    muted.setAlphaF(0.5f);
    p.setColor(QPalette::PlaceholderText, muted);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    p.setColor(QPalette::Light, s.surface);
    p.setColor(QPalette::Mid, inputBorder);
    p.setColor(QPalette::Dark, inputBorder);
    return p;
}

QString AppTheme::styleSheet() const
{
    QColor disabledButton = buttonBackground;
    disabledButton.setAlphaF(0.38f);
    QColor disabledButtonText = buttonForeground;
    disabledButtonText.setAlphaF(0.6f);
    QColor checkOutline = colorScheme.onSurface;
    checkOutline.setAlphaF(0.55f);
    QColor checkDisabled = colorScheme.onSurface;
    checkDisabled.setAlphaF(0.3f);
    return QStringLiteral(
               "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, "
               "QTimeEdit, QComboBox {"
               " background: %1; color: %2; border: %3px solid %4; border-radius: %5px;"
               " padding: 8px 12px; }\n"
               "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, "
               "QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QComboBox:focus {"
               " border: %6px solid %7; }\n"
               // A styled box's drop-down part is otherwise drawn as a bevelled button of
               // its own that cuts through the rounded border; a chevron in the theme's
               // muted ink stands for it inside the box.
               "QComboBox::drop-down { border: none; background: transparent; width: 28px; }\n"
               "QComboBox::down-arrow { image: url(:/assets/icons/chevron-down-%21.svg); width: 14px;"
               " height: 14px; }\n"
               "QPushButton { background: %8; color: %9; border: none; border-radius: %10px;"
               " padding: 10px 20px; }\n"
               "QPushButton:disabled { background: %11; color: %12; }\n"
               // A flat button (an icon in a header) keeps no fill of its own.
               "QPushButton[flat=\"true\"] { background: transparent; color: palette(window-text); padding: 0; }\n"
               "QPushButton[flat=\"true\"]:hover { background: rgba(128, 128, 128, 40); }\n"
               "QFrame#card { background: %13; border: none; }\n"
               "QWidget#appBar { background: %14; color: %15; }\n"
               "QLabel#appBarTitle { color: %16; font-family: \"%17\"; font-size: 20px;"
               " font-weight: 500; }\n"
               // Thin rounded bars in both themes: once a style sheet is in force Qt draws
               // unstyled bars as bare lines with arrows.
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
               "QScrollBar::handle { background: rgba(128, 128, 128, 110); border-radius: 3px;"
               " margin: 2px; }\n"
               "QScrollBar::handle:hover { background: rgba(128, 128, 128, 170); }\n"
               "QScrollBar::handle:vertical { min-height: 32px; }\n"
               "QScrollBar::handle:horizontal { min-width: 32px; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none;"
               " background: none; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
               // Check boxes draw their own box: the platform's outline is a shade of the
               // window colour and vanishes on the dark theme's black.
               "QCheckBox { color: palette(window-text); spacing: 8px; }\n"
               "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px;"
               " border: 1.5px solid %18; background: %1; }\n"
               "QCheckBox::indicator:hover { border-color: %19; }\n"
               "QCheckBox::indicator:checked { background: #10B981; border-color: #10B981;"
               " image: url(:/assets/icons/check-tick.svg); }\n"
               "QCheckBox::indicator:disabled { border-color: %20; background: transparent; }\n"
               "QCheckBox:disabled { color: %20; }\n")
        .arg(themeCss(inputFill), themeCss(colorScheme.onSurface), QString::number(inputBorderWidth),
             themeCss(inputEnabledBorder), QString::number(inputBorderRadius),
             QString::number(inputFocusedBorderWidth), themeCss(inputFocusedBorder),
             themeCss(buttonBackground), themeCss(buttonForeground))
        .arg(QString::number(buttonRadius), themeCss(disabledButton), themeCss(disabledButtonText),
             themeCss(cardColor), themeCss(appBarBackground), themeCss(appBarForeground),
             themeCss(appBarTitleColor), QString::fromLatin1(kDisplayFontFamily))
        .arg(themeCss(checkOutline), themeCss(colorScheme.onSurface), themeCss(checkDisabled),
             isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
}

namespace {

bool &iconFontLoaded()
{
    static bool loaded = false;
    return loaded;
}

} // namespace

void AppTheme::installFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Both brand families stand for fontconfig's own sans family (Noto Sans on Debian
    // with the Noto fonts) rather than for named faces. Given a named face, Qt tries it
    // first for every script a text holds and warns for each one it lacks ("OpenType
    // support missing", a dozen and a half lines whenever the Tamil and Malayalam names
    // of the language menu are drawn); fontconfig's family is resolved per script, so
    // each text gets a face that has its letters and nothing is printed.
    const QStringList faces = {QStringLiteral("Sans Serif")};
    QFont::insertSubstitutions(QString::fromLatin1(kBodyFontFamily), faces);
    QFont::insertSubstitutions(QString::fromLatin1(kDisplayFontFamily), faces);
#else
    // Free look-alikes first; the languages' script fonts after them so a text in a
    // script the body font lacks (Tamil, Malayalam) keeps a face of its own family.
    QStringList scripts;
    for (const L10n::Language &language : L10n::supportedLanguages()) {
        if (!language.scriptFont.isEmpty())
            scripts << language.scriptFont;
    }
    scripts << QStringLiteral("DejaVu Sans");
    QFont::insertSubstitutions(QString::fromLatin1(kBodyFontFamily),
                               QStringList{QStringLiteral("Noto Sans")} + scripts);
    QFont::insertSubstitutions(
        QString::fromLatin1(kDisplayFontFamily),
        QStringList{QStringLiteral("Noto Sans Display"), QStringLiteral("Noto Sans")} + scripts);
#endif

    if (QFontDatabase::families().contains(QString::fromLatin1(kIconFontFamily))) {
        iconFontLoaded() = true;
        return;
    }
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont");
    for (const QString &folder : std::as_const(folders)) {
        for (const char *name : {"MaterialIcons-Regular.ttf", "material-design-icons-iconfont/MaterialIcons-Regular.ttf",
                                 "truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"}) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
                iconFontLoaded() = true;
                return;
            }
        }
    }
}

bool AppTheme::iconFontAvailable()
{
    return iconFontLoaded();
}

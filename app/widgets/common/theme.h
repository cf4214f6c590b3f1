#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

enum class ThemeMode { dark, light };

// The brand's two families. They are not shipped here; installFonts() maps them onto
// free fonts so every QFont naming them still renders.
inline constexpr const char *kBodyFontFamily = "BasisGrotesquePro";
inline constexpr const char *kDisplayFontFamily = "HouschkaRoundedAlt";
inline constexpr const char *kIconFontFamily = "Material Icons";

struct AppColorScheme
{
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor background, onBackground;
};

struct AppTextTheme
{
    QFont displayLarge, displayMedium, displaySmall;
    QFont headlineLarge, headlineMedium, headlineSmall;
    QFont titleLarge, titleMedium, titleSmall;
    QFont bodyLarge, bodyMedium, bodySmall;
    QFont labelLarge, labelMedium, labelSmall;
};

// One complete look of the app. Widgets read colours from here (through
// ThemeProvider::theme()) instead of hard-coding them, so a mode switch repaints
// them right.
struct AppTheme
{
    ThemeMode brightness = ThemeMode::dark;
    QColor scaffoldBackground;
    QColor primaryColor;
    AppColorScheme colorScheme;

    QColor appBarBackground, appBarForeground;
    QFont appBarTitleFont;
    QColor appBarTitleColor;

    QColor cardColor;

    QColor inputFill, inputBorder, inputEnabledBorder, inputFocusedBorder;
    int inputBorderRadius = 8;
    int inputBorderWidth = 1;
    int inputFocusedBorderWidth = 1;

    QColor buttonBackground, buttonForeground;
    int buttonRadius = 8;

    AppTextTheme textTheme;

    bool isDark() const { return brightness == ThemeMode::dark; }

    // What the whole application gets: a palette for the stock widgets and a style
    // sheet for inputs, raised buttons, cards ("card" object names) and the app bar
    // ("appBar" and "appBarTitle" object names).
    QPalette palette() const;
    QString styleSheet() const;

    static AppTheme dark();
    static AppTheme light();
    static AppTheme forMode(ThemeMode mode) { return mode == ThemeMode::dark ? dark() : light(); }

    // Maps the brand families onto installed free fonts and loads the icon font when
    // the system has it. Safe to call more than once; needs a QGuiApplication.
    static void installFonts();
    static bool iconFontAvailable();
};

#pragma once

#include "widgets/common/theme.h"

#include <QObject>

#include <memory>

class KeyValueStore;
class QApplication;

// Whether the app is drawn dark or light, kept between runs under "theme_mode" (true
// for dark). The app starts dark; the saved mode is read on the next turn of the
// event loop, and one notification follows even when it is dark again.
class ThemeProvider : public QObject
{
    Q_OBJECT
public:
    // A null store means the process-wide KeyValueStore::instance() at each use.
    explicit ThemeProvider(std::shared_ptr<KeyValueStore> store = {}, QObject *parent = nullptr);

    static ThemeProvider &instance();

    ThemeMode themeMode() const { return m_themeMode; }
    bool isDark() const { return m_themeMode == ThemeMode::dark; }

    // Flips the mode, notifies at once, then saves it; a failed save keeps the mode
    // for this run only.
    void toggleTheme();

    AppTheme lightTheme() const { return AppTheme::light(); }
    AppTheme darkTheme() const { return AppTheme::dark(); }
    // The theme of the current mode, for widgets that paint themselves.
    AppTheme theme() const { return AppTheme::forMode(m_themeMode); }

    // Gives the application the current theme's palette and style sheet.
    void applyTo(QApplication &app) const;

    static constexpr const char *kPreferenceKey = "theme_mode";

Q_SIGNALS:
    void themeModeChanged(ThemeMode mode);

private:
    void _loadTheme();
    std::shared_ptr<KeyValueStore> store() const;

    std::shared_ptr<KeyValueStore> m_store;
    ThemeMode m_themeMode = ThemeMode::dark;
    bool m_toggled = false;
};

/*
 * Keeps the dark or light mode, announces it and dresses the application in it. The constructor
 * only queues the read of the saved mode, so toggleTheme() can run before _loadTheme(); m_toggled
 * then makes the load announce the toggled mode instead of reading the store. Storage exceptions
 * are logged and the mode in memory stands.
 */
#include "providers/theme_provider.h"

#include "platform/key_value_store.h"

#include <QApplication>

#include <exception>

ThemeProvider::ThemeProvider(std::shared_ptr<KeyValueStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    // Fonts need a GUI application; under a plain QCoreApplication, or none, they are skipped.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        AppTheme::installFonts();
    // Not read here: whoever creates the provider connects first and then hears the
    // saved mode like any later change.
    QMetaObject::invokeMethod(this, &ThemeProvider::_loadTheme, Qt::QueuedConnection);
}

ThemeProvider &ThemeProvider::instance()
{
    // Not deleted at exit, so it outlives other static objects that may still use it.
    static ThemeProvider *provider = new ThemeProvider;
    return *provider;
}

std::shared_ptr<KeyValueStore> ThemeProvider::store() const
{
    return m_store ? m_store : KeyValueStore::instance();
}

void ThemeProvider::_loadTheme()
{
    // A toggle that came first is the user's newer word.
    if (m_toggled) {
        Q_EMIT themeModeChanged(m_themeMode);
        return;
    }
    bool dark = true;
    try {
        // A key with no saved value reads as dark.
        dark = store()->getBool(QString::fromLatin1(kPreferenceKey)).value_or(true);
    } catch (const std::exception &e) {
        qWarning("the saved theme cannot be read: %s", e.what());
    }
    m_themeMode = dark ? ThemeMode::dark : ThemeMode::light;
    Q_EMIT themeModeChanged(m_themeMode);
}

void ThemeProvider::toggleTheme()
{
    m_toggled = true;
    m_themeMode = isDark() ? ThemeMode::light : ThemeMode::dark;
    Q_EMIT themeModeChanged(m_themeMode);
    try {
        store()->setBool(QString::fromLatin1(kPreferenceKey), isDark());
    } catch (const std::exception &e) {
        qWarning("the chosen theme cannot be saved: %s", e.what());
    }
}

void ThemeProvider::applyTo(QApplication &app) const
{
    const AppTheme t = theme();
    app.setPalette(t.palette());
    app.setStyleSheet(t.styleSheet());
    QFont body(QString::fromLatin1(kBodyFontFamily));
    body.setPixelSize(14);
    app.setFont(body);
}

#include "providers/start_up_prefs.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace {

std::shared_ptr<StartUpPrefs> &current()
{
    static std::shared_ptr<StartUpPrefs> prefs;
    return prefs;
}

void check(const QSettings &settings)
{
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("the preference store cannot be used");
}

} // namespace

std::optional<QString> StartUpPrefs::string(const QString &key)
{
    const auto v = value(key);
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

bool StartUpPrefs::flag(const QString &key, bool fallback)
{
    const auto v = value(key);
    return v ? v->toBool() : fallback;
}

StartUpPrefs &StartUpPrefs::instance()
{
    if (!current())
        current() = std::make_shared<SettingsStartUpPrefs>();
    return *current();
}

void StartUpPrefs::setInstance(std::shared_ptr<StartUpPrefs> prefs)
{
    current() = std::move(prefs);
}

SettingsStartUpPrefs::SettingsStartUpPrefs(QString path) : m_path(std::move(path))
{
    if (m_path.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        m_path = QDir(folder).filePath(QStringLiteral("settings.ini"));
    }
}

std::optional<QVariant> SettingsStartUpPrefs::value(const QString &key)
{
    QSettings settings(m_path, QSettings::IniFormat);
    check(settings);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

void SettingsStartUpPrefs::setValue(const QString &key, const QVariant &value)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    check(settings);
}

std::optional<QVariant> InMemoryStartUpPrefs::value(const QString &key)
{
    if (failing)
        throw std::runtime_error("the preference store cannot be used");
    const auto it = values.constFind(key);
    return it == values.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
}

void InMemoryStartUpPrefs::setValue(const QString &key, const QVariant &value)
{
    if (failing)
        throw std::runtime_error("the preference store cannot be used");
    values.insert(key, value);
}

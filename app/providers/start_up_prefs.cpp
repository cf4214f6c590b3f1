/*
 * Reads and writes preferences through one interface with three backends: the app-wide key/value
 * store, an INI file and a map in memory. string() and flag() are built on the virtual value(), so
 * a backend supplies value() and setValue(). instance() fills a shared slot with the key/value
 * backend when setInstance() has put nothing there.
 */
#include "providers/start_up_prefs.h"

#include "platform/key_value_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace {

std::shared_ptr<StartUpPrefs> &currentPrefs()
{
    static std::shared_ptr<StartUpPrefs> prefs;
    return prefs;
}

void check(const QSettings &settings)
{
    // QSettings reports trouble through its status and does not throw, so it becomes an exception
    // here.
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
    // The fallback stands in for a missing key only; a stored false comes back as false.
    return v ? v->toBool() : fallback;
}

StartUpPrefs &StartUpPrefs::instance()
{
    if (!currentPrefs())
        currentPrefs() = std::make_shared<KeyValueStartUpPrefs>();
    return *currentPrefs();
}

void StartUpPrefs::setInstance(std::shared_ptr<StartUpPrefs> prefs)
{
    // A null pointer empties the slot, and the next instance() call builds the default again.
    currentPrefs() = std::move(prefs);
}

std::optional<QVariant> KeyValueStartUpPrefs::value(const QString &key)
{
    auto store = KeyValueStore::instance();
    if (!store->contains(key))
        return std::nullopt;
    if (const auto text = store->getString(key))
        return QVariant(*text);
    if (const auto flag = store->getBool(key))
        return QVariant(*flag);
    return std::nullopt;
}

void KeyValueStartUpPrefs::setValue(const QString &key, const QVariant &value)
{
    auto store = KeyValueStore::instance();
    // Only a bool keeps its type: the number 3 is stored as the text "3".
    if (value.typeId() == QMetaType::Bool)
        store->setBool(key, value.toBool());
    else
        store->setString(key, value.toString());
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
    // Written out now, so the check below sees a failed write.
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

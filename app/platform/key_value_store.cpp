#include "platform/key_value_store.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {

QMutex &instanceMutex()
{
    static QMutex m;
    return m;
}

std::shared_ptr<KeyValueStore> &instanceSlot()
{
    static std::shared_ptr<KeyValueStore> store;
    return store;
}

// INI files keep every value as text, so a bool written earlier comes back as
// "true"/"false"; anything else is not a bool.
std::optional<bool> asBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QString> asString(const QVariant &v)
{
    if (v.canConvert<QString>())
        return v.toString();
    return std::nullopt;
}

} // namespace

std::shared_ptr<KeyValueStore> KeyValueStore::instance()
{
    QMutexLocker lock(&instanceMutex());
    auto &slot = instanceSlot();
    if (!slot)
        slot = std::make_shared<SettingsKeyValueStore>();
    return slot;
}

void KeyValueStore::setInstance(std::shared_ptr<KeyValueStore> store)
{
    QMutexLocker lock(&instanceMutex());
    instanceSlot() = std::move(store);
}

struct SettingsKeyValueStore::Impl
{
    explicit Impl(const QString &path) : settings(path, QSettings::IniFormat) {}
    QSettings settings;
};

SettingsKeyValueStore::SettingsKeyValueStore(const QString &filePath)
    : m_filePath(filePath)
{
    // QSettings does not create missing folders; without this the first write of a
    // fresh installation would fail.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    d = std::make_unique<Impl>(filePath);
}

SettingsKeyValueStore::~SettingsKeyValueStore() = default;

QString SettingsKeyValueStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/settings.ini");
}

std::optional<QVariant> SettingsKeyValueStore::read(const QString &key)
{
    d->settings.sync();
    if (d->settings.status() == QSettings::FormatError)
        throw KeyValueStoreError("the settings file is malformed");
    if (!d->settings.contains(key))
        return std::nullopt;
    return d->settings.value(key);
}

void SettingsKeyValueStore::write(const QString &key, const QVariant &value)
{
    if (value.isValid())
        d->settings.setValue(key, value);
    else
        d->settings.remove(key);
    d->settings.sync();
    if (d->settings.status() != QSettings::NoError)
        throw KeyValueStoreError("the settings file cannot be written");
}

std::optional<QString> SettingsKeyValueStore::getString(const QString &key)
{
    const auto v = read(key);
    return v ? asString(*v) : std::nullopt;
}

std::optional<bool> SettingsKeyValueStore::getBool(const QString &key)
{
    const auto v = read(key);
    return v ? asBool(*v) : std::nullopt;
}

void SettingsKeyValueStore::setString(const QString &key, const QString &value)
{
    write(key, value);
}

void SettingsKeyValueStore::setBool(const QString &key, bool value)
{
    write(key, value);
}

void SettingsKeyValueStore::remove(const QString &key)
{
    write(key, QVariant());
}

bool SettingsKeyValueStore::contains(const QString &key)
{
    return read(key).has_value();
}

void InMemoryKeyValueStore::checkRead() const
{
    if (m_failReads)
        throw KeyValueStoreError("reading is switched off");
}

void InMemoryKeyValueStore::checkWrite()
{
    ++m_writes;
    if (m_failWrites)
        throw KeyValueStoreError("writing is switched off");
}

std::optional<QString> InMemoryKeyValueStore::getString(const QString &key)
{
    checkRead();
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? std::nullopt : asString(*it);
}

std::optional<bool> InMemoryKeyValueStore::getBool(const QString &key)
{
    checkRead();
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? std::nullopt : asBool(*it);
}

void InMemoryKeyValueStore::setString(const QString &key, const QString &value)
{
    checkWrite();
    m_values.insert(key, value);
}

void InMemoryKeyValueStore::setBool(const QString &key, bool value)
{
    checkWrite();
    m_values.insert(key, value);
}

void InMemoryKeyValueStore::remove(const QString &key)
{
    checkWrite();
    m_values.remove(key);
}

bool InMemoryKeyValueStore::contains(const QString &key)
{
    checkRead();
    return m_values.contains(key);
}

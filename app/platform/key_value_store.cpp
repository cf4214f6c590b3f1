/*
 * Stores small preferences behind one shared KeyValueStore, either in an INI file or in memory. In
 * the file-backed store the getters and contains() go through read() and the setters and remove()
 * through write(); both sync with the file on each call and turn a bad status into
 * KeyValueStoreError. asString() and asBool() convert values for both stores, so the two agree on
 * what counts as missing. The file's rights are narrowed before QSettings opens it and checked
 * again after each write.
 */
#include "platform/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Guards the shared pointer while it is created, swapped or copied out; calls on the store itself
// run outside this lock.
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
    // Case and outer blanks do not matter: " TRUE " reads as true, while "1" or "yes" gives no
    // value.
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
    // Checked under the lock, so two threads making the first call get the same store. The slot is
    // also empty after setInstance(nullptr), and then the settings file is opened again.
    if (!slot)
        slot = std::make_shared<SettingsKeyValueStore>();
    return slot;
}

void KeyValueStore::setInstance(std::shared_ptr<KeyValueStore> store)
{
    QMutexLocker lock(&instanceMutex());
    instanceSlot() = std::move(store);
}

// Keeps QSettings out of the header. The destructor is defaulted below this definition because
// unique_ptr needs the complete type to delete it.
struct SettingsKeyValueStore::Impl
{
    explicit Impl(const QString &path) : settings(path, QSettings::IniFormat) {}
    QSettings settings;
};

namespace {

// The file holds a person's unfinished bookings and sign-offs (drafts): only its owner
// reads it, whoever else uses the machine.
constexpr QFileDevice::Permissions kSettingsOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void keepSettingsToOwner(const QString &filePath)
{
    if (!QFile::exists(filePath))
        return;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(filePath);
    // Tested by masks, not equality, since permissions() can also report the current user's own
    // bits. Mode 0644 has ReadGroup set and is reset to 0600; 0400 lacks WriteOwner and is reset
    // as well.
    if ((now & others) || (now & kSettingsOwnerOnly) != kSettingsOwnerOnly)
        QFile::setPermissions(filePath, kSettingsOwnerOnly);
}

} // namespace

SettingsKeyValueStore::SettingsKeyValueStore(const QString &filePath)
    : m_filePath(filePath)
{
    // QSettings does not create missing folders; without this the first write of a
    // fresh installation would fail.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Made empty and private before anything is written: each save replaces the file
    // with one of the same rights, so no moment finds it open to others. A file left
    // readable by an earlier version is closed up now.
    if (!QFile::exists(filePath)) {
        QFile file(filePath);
        // NewOnly makes the open fail if the file has appeared since the check, so existing
        // settings are not truncated.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kSettingsOwnerOnly))
            file.close();
    }
    keepSettingsToOwner(filePath);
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
    // Picks up changes that another process or QSettings object has written to the file.
    d->settings.sync();
    if (d->settings.status() == QSettings::FormatError)
        throw KeyValueStoreError("the settings file is malformed");
    if (!d->settings.contains(key))
        return std::nullopt;
    return d->settings.value(key);
}

void SettingsKeyValueStore::write(const QString &key, const QVariant &value)
{
    // An invalid QVariant is the request to delete, which remove() relies on. An empty string
    // still makes a valid QVariant and is stored. QSettings::remove() also drops keys nested below
    // the given one, such as "a/b" for "a".
    if (value.isValid())
        d->settings.setValue(key, value);
    else
        d->settings.remove(key);
    // QSettings otherwise writes at a later time, and the status checked next would not yet show a
    // failed save.
    d->settings.sync();
    if (d->settings.status() != QSettings::NoError)
        throw KeyValueStoreError("the settings file cannot be written");
    keepSettingsToOwner(m_filePath);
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

// Goes through read(), so a malformed file throws here instead of answering false.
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
    // Counted before the failure check, so writeCount() includes attempts that threw, and removals
    // too.
    ++m_writes;
    if (m_failWrites)
        throw KeyValueStoreError("writing is switched off");
}

std::optional<QString> InMemoryKeyValueStore::getString(const QString &key)
{
    // Comes before the lookup, so with reads switched off even a missing key throws instead of
    // giving no value.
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

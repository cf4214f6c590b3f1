#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

// A failed read or write of the key/value store. Callers that must never fail
// outward (language, theme) catch it and go on with their defaults.
class KeyValueStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Small preferences kept between runs ("app_language", "theme_mode", ...). Reads of a
// missing key give no value; a value of another kind than asked is read as that kind
// when it converts cleanly, else as missing.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<QString> getString(const QString &key) = 0;
    virtual std::optional<bool> getBool(const QString &key) = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) = 0;

    // The store shared by the whole process. Until one is set, the first call opens
    // the settings file in the app's data folder.
    static std::shared_ptr<KeyValueStore> instance();
    static void setInstance(std::shared_ptr<KeyValueStore> store);
};

// The store of a real run: an INI file, by default "settings.ini" in the app's data
// folder. Tests give it a file in a temporary folder.
class SettingsKeyValueStore : public KeyValueStore
{
public:
    explicit SettingsKeyValueStore(const QString &filePath = defaultFilePath());
    ~SettingsKeyValueStore() override;

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    std::optional<QString> getString(const QString &key) override;
    std::optional<bool> getBool(const QString &key) override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) override;

private:
    void write(const QString &key, const QVariant &value);
    std::optional<QVariant> read(const QString &key);

    QString m_filePath;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A store in memory, for tests and for runs that must leave nothing behind. It counts
// writes and can be told to fail, so callers' failure paths can be driven.
class InMemoryKeyValueStore : public KeyValueStore
{
public:
    std::optional<QString> getString(const QString &key) override;
    std::optional<bool> getBool(const QString &key) override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) override;

    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }
    int writeCount() const { return m_writes; }
    QHash<QString, QVariant> values() const { return m_values; }

private:
    void checkRead() const;
    void checkWrite();

    QHash<QString, QVariant> m_values;
    bool m_failReads = false;
    bool m_failWrites = false;
    int m_writes = 0;
};

#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The few plain preferences the start-up reads and writes ("intro_vista_na_versao",
// "biometric_enabled"). By default they live in the app-wide key/value store; the
// interface stays so tests can hand in their own. Failures are thrown.
class StartUpPrefs
{
public:
    virtual ~StartUpPrefs() = default;

    virtual std::optional<QVariant> value(const QString &key) = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;

    std::optional<QString> string(const QString &key);
    bool flag(const QString &key, bool fallback = false);

    // The store in use: the app-wide KeyValueStore unless a test set another.
    static StartUpPrefs &instance();
    static void setInstance(std::shared_ptr<StartUpPrefs> prefs);

    static constexpr const char *kIntroSeenKey = "intro_vista_na_versao";
    static constexpr const char *kBiometricEnabledKey = "biometric_enabled";
};

// The app-wide key/value store (KeyValueStore::instance() at each use).
class KeyValueStartUpPrefs : public StartUpPrefs
{
public:
    std::optional<QVariant> value(const QString &key) override;
    void setValue(const QString &key, const QVariant &value) override;
};

// QSettings in an INI file of the app's data folder.
class SettingsStartUpPrefs : public StartUpPrefs
{
public:
    // An empty path means "settings.ini" in the app's writable data folder.
    explicit SettingsStartUpPrefs(QString path = {});
    std::optional<QVariant> value(const QString &key) override;
    void setValue(const QString &key, const QVariant &value) override;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// For tests: values in memory, and a switch that makes every call fail.
class InMemoryStartUpPrefs : public StartUpPrefs
{
public:
    std::optional<QVariant> value(const QString &key) override;
    void setValue(const QString &key, const QVariant &value) override;

    QHash<QString, QVariant> values;
    bool failing = false;
};

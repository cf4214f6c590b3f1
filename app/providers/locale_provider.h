#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class KeyValueStore;

// Holds the language the user reads the app in and keeps it between runs under
// "app_language". One instance serves the process (instance()); tests build their own
// with a store and a system locale of their choosing.
class LocaleProvider : public QObject
{
    Q_OBJECT
public:
    using SystemLocaleSource = std::function<QLocale()>;

    // A null store means the process-wide KeyValueStore::instance() at each use; a
    // null source means QLocale::system().
    explicit LocaleProvider(std::shared_ptr<KeyValueStore> store = {},
                            SystemLocaleSource systemLocale = {}, QObject *parent = nullptr);

    static LocaleProvider &instance();

    // A locale made of the language code only.
    QLocale locale() const { return QLocale(m_code); }
    QString languageCode() const { return m_code; }

    // Reads the saved language, else takes the system's when the app offers it. Never
    // fails and notifies nobody: it runs before any view exists.
    void load();

    // Switches the language, notifies, then saves it. Choosing the current language
    // does nothing. A failed save keeps the language for this run only.
    void setLocale(const QLocale &locale);
    void setLocale(const QString &code);

    static constexpr const char *kPreferenceKey = "app_language";

    // The language code of a locale name in the platform's canonical form ("iw" reads
    // as "he"); codes the platform does not know are kept as given, in lower case.
    static QString canonicalCode(const QString &name);

Q_SIGNALS:
    void localeChanged(const QString &languageCode);

private:
    std::shared_ptr<KeyValueStore> store() const;

    std::shared_ptr<KeyValueStore> m_store;
    SystemLocaleSource m_systemLocale;
    QString m_code = QStringLiteral("en");
};

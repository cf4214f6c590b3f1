/*
 * Holds the app's language as a bare language code and keeps L10n and the stored preference in
 * step with it. At load a saved choice wins over the system's language. Later changes pass through
 * setLocale, which applies the language, announces it and then saves it. Both paths reduce names
 * with canonicalCode first, so codes compare as plain strings.
 */
#include "providers/locale_provider.h"

#include "l10n/l10n.h"
#include "platform/key_value_store.h"

#include <exception>

LocaleProvider::LocaleProvider(std::shared_ptr<KeyValueStore> store,
                               SystemLocaleSource systemLocale, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_systemLocale(std::move(systemLocale))
{
}

LocaleProvider &LocaleProvider::instance()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static LocaleProvider *provider = new LocaleProvider;
    return *provider;
}

std::shared_ptr<KeyValueStore> LocaleProvider::store() const
{
    return m_store ? m_store : KeyValueStore::instance();
}

// Keeps the language part only: " pt-BR " is trimmed, becomes "pt_BR" and yields "pt". A name Qt
// does not know comes back as its lower-cased first part, and an empty one stays empty.
QString LocaleProvider::canonicalCode(const QString &name)
{
    QString trimmed = name.trimmed();
    trimmed.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString language = trimmed.section(QLatin1Char('_'), 0, 0).toLower();
    if (language.isEmpty())
        return language;
    // QLocale's constructor knows the old aliases; unknown names give the C locale.
    const QLocale::Language l = QLocale(language).language();
    if (l == QLocale::AnyLanguage || l == QLocale::C)
        return language;
    return QLocale::languageToCode(l, QLocale::ISO639Part1);
}

void LocaleProvider::load()
{
    try {
        const std::optional<QString> saved = store()->getString(QString::fromLatin1(kPreferenceKey));
        if (saved && !saved->isEmpty()) {
            m_code = canonicalCode(*saved);
            L10n::setLanguage(m_code);
        } else {
            const QLocale system = m_systemLocale ? m_systemLocale() : QLocale::system();
            const QString code =
                canonicalCode(QLocale::languageToCode(system.language(), QLocale::ISO639Part1));
            // An unsupported system language leaves m_code as it was, while a saved code above is
            // taken without this check.
            if (L10n::isSupported(code)) {
                m_code = code;
                L10n::setLanguage(code);
            }
        }
    } catch (const std::exception &e) {
        // The app stays in English; the user can still choose a language.
        qWarning("the saved language cannot be read: %s", e.what());
    }
    // Outside the try, so date formats are set even when reading the store failed.
    L10n::applyDateLocale();
}

void LocaleProvider::setLocale(const QLocale &locale)
{
    setLocale(QLocale::languageToCode(locale.language(), QLocale::ISO639Part1));
}

void LocaleProvider::setLocale(const QString &code)
{
    const QString next = canonicalCode(code);
    // Compared after reduction: with "pt" held, asking for "pt-BR" neither signals nor writes.
    if (next == m_code)
        return;
    m_code = next;
    L10n::setLanguage(next);
    L10n::applyDateLocale();
    // Sent after L10n has switched, so slots that fetch texts again get the new language.
    Q_EMIT localeChanged(next);
    // A failed save is only logged; the new language stays in force for this run.
    try {
        store()->setString(QString::fromLatin1(kPreferenceKey), next);
    } catch (const std::exception &e) {
        qWarning("the chosen language cannot be saved: %s", e.what());
    }
}

#include "l10n/l10n.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QResource>
#include <QSet>

#include <memory>
#include <mutex>
#include <utility>

namespace {

// The table ships compiled into the program as several JSON files (one per area of
// the app), each mapping a source string to its translations. Calls `visit` with
// each entry's source and its translations, file by file.
template<typename Visit>
void readTable(Visit visit)
{
    const QDir dir(QStringLiteral(":/l10n"));
    const auto files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        // Stored uncompressed in the program, so the bytes are parsed where they lie.
        const QResource resource(dir.filePath(name));
        const QByteArray bytes =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
                : resource.uncompressedData();
        if (!resource.isValid() || bytes.isEmpty()) {
            qWarning("translation table %s cannot be read", qPrintable(name));
            continue;
        }
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            qWarning("translation table %s is not a JSON object: %s", qPrintable(name),
                     qPrintable(err.errorString()));
            continue;
        }
        const QJsonObject root = doc.object();
        for (auto it = root.begin(); it != root.end(); ++it)
            visit(it.key(), it.value().toObject());
    }
}

// One language's texts (source -> translation). Built once and never changed after, so
// a thread that holds one reads it while the window's thread makes another language
// current: Qt's network thread and the picture decoders look texts up too.
using LanguageTexts = QHash<QString, QString>;

LanguageTexts readLanguageTexts(const QString &language)
{
    LanguageTexts texts;
    if (L10n::tableLanguages().contains(language)) {
        readTable([&](const QString &source, const QJsonObject &entry) {
            const QJsonValue v = entry.value(language);
            if (v.isString())
                texts.insert(source, v.toString());
        });
    }
    return texts;
}

// The language in force with its texts, swapped whole: a lookup copies the pointer and
// reads its own snapshot, never a language and texts from two different changes.
struct LanguageInForce
{
    QString language;
    std::shared_ptr<const LanguageTexts> texts;
};

struct L10nState
{
    // Held only to copy or swap a pointer. A standard mutex rather than a QMutex, whose
    // waits happen inside Qt where a thread checker cannot see them.
    std::mutex mutex;
    // Each language read on its first use: a start in one language builds and holds
    // that language alone, not all of them, before its first page is shown.
    QHash<QString, std::shared_ptr<const LanguageTexts>> byLanguage;
    std::shared_ptr<const LanguageInForce> current = std::make_shared<const LanguageInForce>(
        LanguageInForce{L10n::sourceLanguage().code, std::make_shared<const LanguageTexts>()});
};

L10nState &l10nState()
{
    static L10nState state;
    return state;
}

std::shared_ptr<const LanguageTexts> translations(const QString &language)
{
    L10nState &state = l10nState();
    {
        const std::lock_guard lock(state.mutex);
        if (const auto found = state.byLanguage.constFind(language); found != state.byLanguage.cend())
            return *found;
    }
    // Read outside the lock, so no lookup of the current texts waits on a table being
    // parsed; of two threads that read the same language at once, the first one kept
    // is the one everybody uses.
    auto texts = std::make_shared<const LanguageTexts>(readLanguageTexts(language));
    const std::lock_guard lock(state.mutex);
    if (const auto found = state.byLanguage.constFind(language); found != state.byLanguage.cend())
        return *found;
    state.byLanguage.insert(language, texts);
    return texts;
}

std::shared_ptr<const LanguageInForce> languageInForce()
{
    L10nState &state = l10nState();
    const std::lock_guard lock(state.mutex);
    return state.current;
}

void putLanguageInForce(const QString &language)
{
    // The texts are read before they are made current: a lookup never finds the
    // language without them.
    auto next = std::make_shared<const LanguageInForce>(LanguageInForce{language, translations(language)});
    L10nState &state = l10nState();
    // The old snapshot is let go outside the lock (when no reader still holds it).
    std::shared_ptr<const LanguageInForce> previous;
    const std::lock_guard lock(state.mutex);
    previous = std::exchange(state.current, std::move(next));
}

// The name of the toolkit's own catalogue for `language` (Qt's texts in its controls
// and dialogs), or empty where the system ships none.
QString toolkitCatalogue(const QString &language)
{
    const L10n::Language *record = L10n::findLanguage(language);
    return record ? record->toolkitCatalogue : QString();
}

// Qt's own texts (a text field's context menu, the file and print dialogs) in the
// current language, from the toolkit's catalogues the system installs. One translator
// stays installed and answers from the catalogue of the language in force: swapping
// catalogues under it sends no change event of its own, as the app retranslates its
// pages itself when the language changes.
class ToolkitTranslator : public QTranslator
{
public:
    // Leaves the application's list before its own members go: another thread may be
    // translating through it until then, and the base class would leave only after.
    // (Once the application is going, it asks no translator any more.)
    ~ToolkitTranslator() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(this);
    }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        const std::shared_ptr<const QTranslator> catalogue = inForce();
        return catalogue ? catalogue->translate(context, sourceText, disambiguation, n) : QString();
    }
    bool isEmpty() const override
    {
        const std::shared_ptr<const QTranslator> catalogue = inForce();
        return !catalogue || catalogue->isEmpty();
    }

    // On the window's thread only: the catalogues loaded so far are its own. A loaded
    // catalogue is never changed, so a thread that took it reads it to the end while
    // another is put in force.
    void use(const QString &language)
    {
        auto found = m_loaded.find(language);
        if (found == m_loaded.end()) {
            std::shared_ptr<const QTranslator> catalogue;
            const QString name = toolkitCatalogue(language);
            if (!name.isEmpty()) {
                auto t = std::make_shared<QTranslator>();
                if (t->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                    catalogue = std::move(t);
            }
            found = m_loaded.insert(language, catalogue);
        }
        const std::lock_guard lock(m_mutex);
        m_current = *found;
    }

private:
    // Any thread: Qt's network thread translates socket errors, the decoders their
    // readers' errors.
    std::shared_ptr<const QTranslator> inForce() const
    {
        const std::lock_guard lock(m_mutex);
        return m_current;
    }

    QHash<QString, std::shared_ptr<const QTranslator>> m_loaded;
    mutable std::mutex m_mutex;
    std::shared_ptr<const QTranslator> m_current;
};

void useToolkitLanguage(const QString &language)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    // Owned by the application, so it goes with it.
    static QPointer<ToolkitTranslator> translator;
    if (!translator) {
        if (toolkitCatalogue(language).isEmpty())
            return;   // nothing to translate yet: no need to install anything
        translator = new ToolkitTranslator;
        translator->setParent(app);
        translator->use(language);
        QCoreApplication::installTranslator(translator);
        return;
    }
    translator->use(language);
}

} // namespace

QString L10n::get(const QString &source)
{
    const std::shared_ptr<const LanguageInForce> now = languageInForce();
    return now->texts->value(source, source);
}

QString L10n::trIn(const QString &context, const QString &source)
{
    // One snapshot for both lookups: a change in between cannot mix two languages.
    const std::shared_ptr<const LanguageInForce> now = languageInForce();
    const LanguageTexts &texts = *now->texts;
    if (const auto found = texts.constFind(context + QStringLiteral(": ") + source); found != texts.constEnd())
        return *found;
    return texts.value(source, source);
}

QString L10n::trArgs(const QString &source, const QVariantList &args)
{
    const QString tmpl = get(source);
    QString out;
    out.reserve(tmpl.size() + 16 * args.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl.at(i);
        if (c == QLatin1Char('%') && i + 1 < tmpl.size()) {
            const QChar n = tmpl.at(i + 1);
            if (n == QLatin1Char('s') && next < args.size()) {
                const QVariant &a = args.at(next++);
                const QString value = a.isNull() ? QString() : a.toString();
                out += value;
                ++i;
                // A value that ends a sentence with its own full stop ("Ribeirão Têxtil
                // S.A.") takes the place of the text's: no double stop.
                if (value.endsWith(QLatin1Char('.')) && !value.endsWith(QLatin1String("..")) && i + 1 < tmpl.size()
                    && tmpl.at(i + 1) == QLatin1Char('.')
                    && (i + 2 >= tmpl.size() || tmpl.at(i + 2) != QLatin1Char('.')))
                    ++i;
                continue;
            }
            if (n == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void L10n::setLanguage(const QString &code)
{
    const QString language = isSupported(code) ? code : sourceLanguage().code;
    putLanguageInForce(language);
    useToolkitLanguage(language);
}

QString L10n::language()
{
    return languageInForce()->language;
}

QString L10n::intlLocale()
{
    const QString lang = language();
    const Language *record = findLanguage(lang);
    return record ? record->locale : lang;
}

void L10n::applyDateLocale()
{
    // Qt carries the formatting data of every locale, so there is nothing to load.
    QLocale::setDefault(QLocale(intlLocale()));
}

bool L10n::hasTranslation(const QString &language, const QString &source)
{
    return translations(language)->contains(source);
}

QString L10n::translation(const QString &language, const QString &source)
{
    return translations(language)->value(source);
}

QStringList L10n::sourceStrings()
{
    QStringList sources;
    QSet<QString> seen;
    readTable([&](const QString &source, const QJsonObject &) {
        if (!seen.contains(source)) {
            seen.insert(source);
            sources.append(source);
        }
    });
    return sources;
}

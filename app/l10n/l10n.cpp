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

// One language's texts (source -> translation), read on its first lookup: a start in
// one language builds and holds that language alone, not all of them, before its first
// page is shown. Texts are looked up on the GUI thread only, as the widgets that show
// them.
const QHash<QString, QString> &translations(const QString &language)
{
    static QHash<QString, QHash<QString, QString>> byLanguage;
    auto found = byLanguage.constFind(language);
    if (found != byLanguage.constEnd())
        return *found;
    QHash<QString, QString> texts;
    if (L10n::tableLanguages().contains(language)) {
        readTable([&](const QString &source, const QJsonObject &entry) {
            const QJsonValue v = entry.value(language);
            if (v.isString())
                texts.insert(source, v.toString());
        });
    }
    return *byLanguage.insert(language, std::move(texts));
}

QString &currentLanguage()
{
    static QString lang = L10n::sourceLanguage().code;
    return lang;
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
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        return m_current ? m_current->translate(context, sourceText, disambiguation, n) : QString();
    }
    bool isEmpty() const override { return !m_current || m_current->isEmpty(); }

    void use(const QString &language)
    {
        auto found = m_loaded.find(language);
        if (found == m_loaded.end()) {
            std::shared_ptr<QTranslator> catalogue;
            const QString name = toolkitCatalogue(language);
            if (!name.isEmpty()) {
                auto t = std::make_shared<QTranslator>();
                if (t->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                    catalogue = std::move(t);
            }
            found = m_loaded.insert(language, catalogue);
        }
        m_current = *found;
    }

private:
    QHash<QString, std::shared_ptr<QTranslator>> m_loaded;
    std::shared_ptr<QTranslator> m_current;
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
    const QString &lang = currentLanguage();
    if (lang == sourceLanguage().code)
        return source;
    return translations(lang).value(source, source);
}

QString L10n::trIn(const QString &context, const QString &source)
{
    const QString &lang = currentLanguage();
    if (lang != sourceLanguage().code) {
        const QHash<QString, QString> &texts = translations(lang);
        const auto found = texts.constFind(context + QStringLiteral(": ") + source);
        if (found != texts.constEnd())
            return *found;
    }
    return get(source);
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
    currentLanguage() = isSupported(code) ? code : sourceLanguage().code;
    useToolkitLanguage(currentLanguage());
}


QString L10n::language()
{
    return currentLanguage();
}

QString L10n::intlLocale()
{
    const QString &lang = currentLanguage();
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
    return translations(language).contains(source);
}

QString L10n::translation(const QString &language, const QString &source)
{
    return translations(language).value(source);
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

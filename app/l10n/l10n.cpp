#include "l10n/l10n.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

namespace {

const QStringList kTableLanguages = {QStringLiteral("pt"), QStringLiteral("fr"),
                                     QStringLiteral("ta"), QStringLiteral("ml")};

struct Table
{
    // language code -> (source -> translation)
    QHash<QString, QHash<QString, QString>> byLanguage;
    QStringList sources;
    QSet<QString> seen;
};

// The table ships compiled into the program as several JSON files (one per area of
// the app), each mapping a source string to its four translations. They are merged
// once, on first lookup.
const Table &table()
{
    static const Table t = [] {
        Table built;
        const QDir dir(QStringLiteral(":/l10n"));
        const auto files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                qWarning("translation table %s cannot be read", qPrintable(name));
                continue;
            }
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
            if (err.error != QJsonParseError::NoError || !doc.isObject()) {
                qWarning("translation table %s is not a JSON object: %s", qPrintable(name),
                         qPrintable(err.errorString()));
                continue;
            }
            const QJsonObject root = doc.object();
            for (auto it = root.begin(); it != root.end(); ++it) {
                if (!built.seen.contains(it.key())) {
                    built.seen.insert(it.key());
                    built.sources.append(it.key());
                }
                const QJsonObject texts = it.value().toObject();
                for (const QString &lang : kTableLanguages) {
                    const QJsonValue v = texts.value(lang);
                    if (v.isString())
                        built.byLanguage[lang].insert(it.key(), v.toString());
                }
            }
        }
        return built;
    }();
    return t;
}

QString &currentLanguage()
{
    static QString lang = QStringLiteral("en");
    return lang;
}

} // namespace

QString L10n::get(const QString &source)
{
    const QString &lang = currentLanguage();
    if (lang == QLatin1String("en"))
        return source;
    const auto langIt = table().byLanguage.constFind(lang);
    if (langIt == table().byLanguage.constEnd())
        return source;
    return langIt->value(source, source);
}

QString L10n::trIn(const QString &context, const QString &source)
{
    const QString &lang = currentLanguage();
    if (lang != QLatin1String("en")) {
        const auto langIt = table().byLanguage.constFind(lang);
        if (langIt != table().byLanguage.constEnd()) {
            const auto found = langIt->constFind(context + QStringLiteral(": ") + source);
            if (found != langIt->constEnd())
                return *found;
        }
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
                out += a.isNull() ? QString() : a.toString();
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
    currentLanguage() = kTableLanguages.contains(code) ? code : QStringLiteral("en");
}

QString L10n::language()
{
    return currentLanguage();
}

QString L10n::intlLocale()
{
    const QString &lang = currentLanguage();
    if (lang == QLatin1String("pt"))
        return QStringLiteral("pt_BR");
    if (lang == QLatin1String("en"))
        return QStringLiteral("en_US");
    return lang;
}

void L10n::applyDateLocale()
{
    // Qt carries the formatting data of every locale, so there is nothing to load.
    QLocale::setDefault(QLocale(intlLocale()));
}

QList<L10n::Language> L10n::supportedLanguages()
{
    // Names stay in their own script in every language, so they are not looked up.
    static const QList<Language> languages = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("ta"), QStringLiteral("தமிழ்")},
        {QStringLiteral("ml"), QStringLiteral("മലയാളം")},
    };
    return languages;
}

bool L10n::isSupported(const QString &code)
{
    for (const Language &l : supportedLanguages()) {
        if (l.code == code)
            return true;
    }
    return false;
}

QStringList L10n::tableLanguages()
{
    return kTableLanguages;
}

bool L10n::hasTranslation(const QString &language, const QString &source)
{
    return table().byLanguage.value(language).contains(source);
}

QString L10n::translation(const QString &language, const QString &source)
{
    return table().byLanguage.value(language).value(source);
}

QStringList L10n::sourceStrings()
{
    return table().sources;
}

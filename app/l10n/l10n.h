#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <QList>

// Marks an English source string that is stored now and looked up later (tables of
// messages, labels built elsewhere). The translation completeness test collects these
// together with every literal passed to L10n::tr and L10n::trArgs.
#define ORV_TR_NOOP(text) text

// Every text a user sees is an English source string looked up here when it is drawn.
// English needs no entry: a lookup in English, or of a string the table lacks, returns
// the source string itself.
class L10n
{
public:
    static QString get(const QString &source);
    static QString tr(const QString &source) { return get(source); }
    // A text whose translation depends on where it stands (a menu's "Pending" names a
    // list, a card's "Pending" a state): the entry "<context>: <source>" when the
    // language has one, else the plain entry.
    static QString trIn(const QString &context, const QString &source);

    // Fills each "%s" of the translated text, in order, with the next argument, then
    // turns "%%" into "%". The template is scanned once, so an argument that itself
    // holds "%s" or "%%" is copied as it is. Placeholders without an argument stay.
    static QString trArgs(const QString &source, const QVariantList &args);

    // Makes `code` current when the table knows it, else English.
    static void setLanguage(const QString &code);
    static QString language();

    // The locale name that dates and numbers follow for the current language.
    static QString intlLocale();

    // Makes the current language's locale the default of every date and number
    // format that names no locale (QLocale()).
    static void applyDateLocale();

    // The languages a user can choose, in the order the selector lists them, each
    // with its name in its own language and script.
    struct Language
    {
        QString code;
        QString name;
    };
    static QList<Language> supportedLanguages();
    static bool isSupported(const QString &code);

    // The four languages the table holds besides English.
    static QStringList tableLanguages();
    static bool hasTranslation(const QString &language, const QString &source);
    static QString translation(const QString &language, const QString &source);
    static QStringList sourceStrings();
};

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

    // Which form of a counted text ("%s badge" or "%s badges") a count takes.
    enum class PluralRule {
        oneIsOnlyOne,     // 1 takes the singular; 0 the plural
        oneIsZeroOrOne,   // 0 and 1 take the singular
    };

    // The flag a language is shown with; none shows its code in capitals.
    enum class Flag { none, unitedStates, brazil, france, india };

    // Everything the app knows of one language it speaks. Every list of languages reads
    // these records (the language menus, the translation tables, dates, counts, flags,
    // Qt's own texts, the release notes, fonts), so a new language is one more record
    // (languages.cpp) and its column in the translation tables.
    struct Language
    {
        QString code;
        // In its own language and script: never looked up.
        QString name;
        // What dates and numbers follow (intlLocale).
        QString locale;
        Flag flag = Flag::none;
        PluralRule pluralRule = PluralRule::oneIsOnlyOne;
        // The language's own order of each date pattern the screens write in English,
        // place for place with the source language's list, which holds those patterns
        // (DateFormat::localisedPattern).
        QStringList dateOrders;
        // The tags of its release notes, the best first.
        QStringList releaseNoteTags;
        // Qt's own catalogue for it, as the system installs it; empty where none ships.
        QString toolkitCatalogue;
        // A face for its script, where the body font may lack the letters and the
        // system does not choose a face per script.
        QString scriptFont;
    };

    // The languages a user can choose, in the order the selectors list them; the first
    // is English, the language of the source texts.
    static QList<Language> supportedLanguages();
    static bool isSupported(const QString &code);
    // The record of `code`, or null for a language the app does not speak.
    static const Language *findLanguage(const QString &code);
    static const Language &sourceLanguage();

    // The languages the table holds: every one but the source language.
    static QStringList tableLanguages();
    static bool hasTranslation(const QString &language, const QString &source);
    static QString translation(const QString &language, const QString &source);
    static QStringList sourceStrings();
};

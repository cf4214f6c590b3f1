#include "l10n/l10n.h"

namespace {

// One record per language, in the order the selectors list them. The date orders are
// each language's own medium and long dates, as its locale writes them. Tamil and
// Malayalam are both written in India and share its flag. Debian ships Qt's catalogues
// for Brazilian Portuguese and French and none for Tamil or Malayalam, whose Qt texts
// stay in English. Portuguese release notes are tagged "pt-BR".
const QList<L10n::Language> &languageRecords()
{
    static const QList<L10n::Language> languages = {
        {
            .code = QStringLiteral("en"),
            .name = QStringLiteral("English"),
            .locale = QStringLiteral("en_US"),
            .flag = L10n::Flag::unitedStates,
            .pluralRule = L10n::PluralRule::oneIsOnlyOne,
            // The patterns the screens write: the medium and long dates, in English order.
            .dateOrders = {QStringLiteral("EEEE, MMMM d, yyyy"), QStringLiteral("MMMM d, yyyy"),
                           QStringLiteral("MMM d, yyyy"), QStringLiteral("EEE, MMM d"), QStringLiteral("MMM d")},
            .releaseNoteTags = {QStringLiteral("en")},
        },
        {
            .code = QStringLiteral("pt"),
            .name = QStringLiteral("Português"),
            .locale = QStringLiteral("pt_BR"),
            .flag = L10n::Flag::brazil,
            .pluralRule = L10n::PluralRule::oneIsZeroOrOne,
            .dateOrders = {QStringLiteral("EEEE, d 'de' MMMM 'de' yyyy"), QStringLiteral("d 'de' MMMM 'de' yyyy"),
                           QStringLiteral("d 'de' MMM 'de' yyyy"), QStringLiteral("EEE, d 'de' MMM"),
                           QStringLiteral("d 'de' MMM")},
            .releaseNoteTags = {QStringLiteral("pt-BR"), QStringLiteral("pt")},
            .toolkitCatalogue = QStringLiteral("qtbase_pt_BR"),
        },
        {
            .code = QStringLiteral("fr"),
            .name = QStringLiteral("Français"),
            .locale = QStringLiteral("fr"),
            .flag = L10n::Flag::france,
            .pluralRule = L10n::PluralRule::oneIsZeroOrOne,
            .dateOrders = {QStringLiteral("EEEE d MMMM yyyy"), QStringLiteral("d MMMM yyyy"),
                           QStringLiteral("d MMM yyyy"), QStringLiteral("EEE d MMM"), QStringLiteral("d MMM")},
            .releaseNoteTags = {QStringLiteral("fr")},
            .toolkitCatalogue = QStringLiteral("qtbase_fr"),
        },
        {
            .code = QStringLiteral("ta"),
            .name = QStringLiteral("தமிழ்"),
            .locale = QStringLiteral("ta"),
            .flag = L10n::Flag::india,
            .pluralRule = L10n::PluralRule::oneIsOnlyOne,
            .dateOrders = {QStringLiteral("EEEE, d MMMM, yyyy"), QStringLiteral("d MMMM, yyyy"),
                           QStringLiteral("d MMM, yyyy"), QStringLiteral("EEE, d MMM"), QStringLiteral("d MMM")},
            .releaseNoteTags = {QStringLiteral("ta")},
            .scriptFont = QStringLiteral("Noto Sans Tamil"),
        },
        {
            .code = QStringLiteral("ml"),
            .name = QStringLiteral("മലയാളം"),
            .locale = QStringLiteral("ml"),
            .flag = L10n::Flag::india,
            .pluralRule = L10n::PluralRule::oneIsOnlyOne,
            .dateOrders = {QStringLiteral("yyyy, MMMM d, EEEE"), QStringLiteral("yyyy, MMMM d"),
                           QStringLiteral("yyyy, MMM d"), QStringLiteral("MMM d, EEE"), QStringLiteral("MMM d")},
            .releaseNoteTags = {QStringLiteral("ml")},
            .scriptFont = QStringLiteral("Noto Sans Malayalam"),
        },
    };
    return languages;
}

} // namespace

QList<L10n::Language> L10n::supportedLanguages()
{
    return languageRecords();
}

const L10n::Language *L10n::findLanguage(const QString &code)
{
    for (const Language &l : languageRecords()) {
        if (l.code == code)
            return &l;
    }
    return nullptr;
}

const L10n::Language &L10n::sourceLanguage()
{
    return languageRecords().first();
}

bool L10n::isSupported(const QString &code)
{
    return findLanguage(code) != nullptr;
}

QStringList L10n::tableLanguages()
{
    static const QStringList codes = [] {
        QStringList out;
        for (const Language &l : languageRecords().mid(1))
            out << l.code;
        return out;
    }();
    return codes;
}

/*
 * Decides whether a text can take letter spacing from the script of its characters, and gives the
 * result as a number or as a style-sheet declaration. Both results rest on the one test in suits,
 * so a script added to its list changes them together.
 */
#include "l10n/letter_spacing.h"

namespace LetterSpacing {

bool suits(const QString &text)
{
    // One character of a listed script rules out spacing for the whole text, so a caption mixing
    // Latin and Tamil gets none. An empty text passes.
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Tamil:
        case QChar::Script_Malayalam:
        case QChar::Script_Devanagari:
        case QChar::Script_Bengali:
        case QChar::Script_Telugu:
        case QChar::Script_Kannada:
        case QChar::Script_Gujarati:
        case QChar::Script_Gurmukhi:
        case QChar::Script_Oriya:
        case QChar::Script_Sinhala:
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Thai:
        case QChar::Script_Khmer:
        case QChar::Script_Myanmar:
            return false;
        default:
            break;
        }
    }
    return true;
}

double forText(const QString &text, double spacing)
{
    return suits(text) ? spacing : 0.0;
}

QString css(const QString &text, double px)
{
    // The declaration is written even when spacing is dropped: 1.5 gives "letter-spacing:1.5px;"
    // for Latin text and "letter-spacing:0px;" for Tamil. "%1" ignores the locale, so the decimal
    // mark stays the point that style sheets need.
    return QStringLiteral("letter-spacing:%1px;").arg(forText(text, px));
}

} // namespace LetterSpacing

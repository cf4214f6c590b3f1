#pragma once

#include <QString>

// Letter spacing spreads the letters of a word apart. Scripts whose letters join into
// syllables (Tamil, Malayalam and the other Indic scripts, Arabic) fall apart into loose
// signs when spaced, so spaced captions drop the spacing for text in those scripts.
namespace LetterSpacing {

// Whether spacing the letters of `text` keeps it readable.
bool suits(const QString &text);

// `spacing` for text that suits it, else 0.
double forText(const QString &text, double spacing);

// The style-sheet declaration "letter-spacing: <px>px;" for `text`, spaced as above.
QString css(const QString &text, double px);

} // namespace LetterSpacing

#pragma once

#include <QString>

// The part of a login shown as the user name: before the first "@" when there is
// something before it ("ana@corp.example" → "ana"), else the whole text.
QString usuarioVisivel(const QString &login);

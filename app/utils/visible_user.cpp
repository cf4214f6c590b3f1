/*
 * Cuts a login at its first "@" unless that comes first.
 */
#include "utils/visible_user.h"

QString usuarioVisivel(const QString &login)
{
    const qsizetype at = login.indexOf(QLatin1Char('@'));
    if (at > 0)
        return login.left(at);
    return login;
}

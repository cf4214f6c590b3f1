/*
 * Compares two lower-cased names, the configured account and what usuarioVisivel makes of the
 * login; a missing login, an unset account or an exception all answer false.
 */
#include "utils/quick_fill.h"

#include "config/app_config.h"
#include "utils/visible_user.h"

QString developerAccount()
{
    return AppConfig::value(QStringLiteral("developer/account"), "ORVELA_DEVELOPER_ACCOUNT")
        .trimmed()
        .toLower();
}

bool quickFillEnabled(const std::optional<QString> &signedInLogin)
{
    try {
        if (!signedInLogin)
            return false;
        const QString account = developerAccount();
        // An unset account must not match a user whose login is empty.
        if (account.isEmpty())
            return false;
        // Lower-cased here because developerAccount() already is.
        return usuarioVisivel(signedInLogin->toLower()) == account;
    } catch (...) {
        return false;
    }
}

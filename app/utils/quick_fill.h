#pragma once

#include <QString>

#include <optional>

// The one account allowed to use the sample-data buttons of forms: the setting
// "developer/account" (environment ORVELA_DEVELOPER_ACCOUNT), empty by default, which
// switches the buttons off for everyone.
QString developerAccount();

// Whether the sample-data buttons show for the signed-in user's login (none when
// nobody is signed in). Compared on the visible, lower-cased user name.
bool quickFillEnabled(const std::optional<QString> &signedInLogin);

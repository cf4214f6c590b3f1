#pragma once

#include <QString>
#include <QVariant>

// Settings of the installation: read from an INI file in the app's config folder
// (or the file named by ORVELA_CONFIG_FILE) and overridable by environment variables.
// Secrets have empty defaults and are never logged.
class AppConfig
{
public:
    // `key` is "group/name" in the INI file; `envName` wins when it is set.
    static QString value(const QString &key, const char *envName, const QString &fallback = {});
    static QString configFilePath();
};

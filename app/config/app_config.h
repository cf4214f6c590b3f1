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

    // Names the program to Qt, which builds its folders from them: on Linux the config
    // folder is ~/.config/Orvela/OrvelaScheduler/ and the data folder
    // ~/.local/share/Orvela/OrvelaScheduler/. The host calls it before anything reads a
    // setting.
    static void applyApplicationIdentity();

    static constexpr const char *kOrganizationName = "Orvela";
    static constexpr const char *kApplicationName = "OrvelaScheduler";
};

/*
 * Looks up one setting at a time in the order environment, INI file, fallback, and gives Qt the
 * names its folders are built from.
 */
#include "config/app_config.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

QString AppConfig::configFilePath()
{
    const QString fromEnv = qEnvironmentVariable("ORVELA_CONFIG_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/orvela.ini");
}

QString AppConfig::value(const QString &key, const char *envName, const QString &fallback)
{
    // Being set is enough: an empty variable gives an empty string and hides both file and
    // fallback.
    if (envName && qEnvironmentVariableIsSet(envName))
        return qEnvironmentVariable(envName);
    const QSettings file(configFilePath(), QSettings::IniFormat);
    return file.value(key, fallback).toString();
}

void AppConfig::applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
}

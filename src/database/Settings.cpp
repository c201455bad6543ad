/*
 * Looks each setting up in the environment first and then in an INI file, whose path the
 * environment can also replace.
 */
#include "Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace database {

QString Settings::settingsFilePath()
{
    const QString explicitFile = qEnvironmentVariable("R08_SETTINGS_FILE");
    if (!explicitFile.isEmpty())
        return explicitFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("r08/r08.conf"));
}

std::optional<QString> Settings::value(const char *envName, const QString &key)
{
    // A variable that is set but empty still wins over the file.
    if (qEnvironmentVariableIsSet(envName))
        return qEnvironmentVariable(envName);
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    const QVariant v = file.value(QStringLiteral("r08/") + key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> Settings::rolePassword()
{
    return value("R08_ROLE_PASSWORD", QStringLiteral("RolePassword"));
}

QString Settings::vendorCaption()
{
    // Absent and empty look the same to this caller, unlike rolePassword(), which keeps nullopt
    // for absent.
    return value("R08_VENDOR_CAPTION", QStringLiteral("VendorCaption")).value_or(QString());
}

} // namespace database

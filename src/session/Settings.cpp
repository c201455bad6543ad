/*
 * Resolves deployment settings through one lookup, value, which the public getters share. It tries
 * the environment first and then the INI file, and reports absence as nullopt, leaving each getter
 * to choose its fallback. The class keeps no copy, so each call looks the setting up again.
 */
#include "Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace session {

QString Settings::settingsFilePath()
{
    // Here an empty variable counts as unset, unlike in value.
    const QString explicitFile = qEnvironmentVariable("R08_SETTINGS_FILE");
    if (!explicitFile.isEmpty())
        return explicitFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("r08/r08.conf"));
}

std::optional<QString> Settings::value(const char *envName, const QString &key)
{
    // A variable set to empty text still wins and hides the file's entry, so rolePassword may
    // return an empty string rather than nullopt.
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

data::WaitLimits Settings::waitLimits()
{
    data::WaitLimits limits;
    const auto read = [](const char *envName, const QString &key, int &seconds) {
        const std::optional<QString> text = value(envName, key);
        if (!text)
            return;
        bool ok = false;
        const int n = text->trimmed().toInt(&ok);
        // seconds still holds the WaitLimits default here, so not assigning keeps it. " 20 " gives
        // 20; "0", "-5", "1.5", empty text and a number too large for int warn instead.
        if (ok && n > 0)
            seconds = n;
        else
            qWarning("%s", qPrintable(QStringLiteral("Valor inválido para %1 (%2): \"%3\"; vale o padrão de %4 s.")
                                          .arg(QLatin1String(envName), key, *text)
                                          .arg(seconds)));
    };
    read("R08_CONNECT_TIMEOUT", QStringLiteral("ConnectTimeout"), limits.connectSeconds);
    read("R08_STATEMENT_TIMEOUT", QStringLiteral("StatementTimeout"), limits.statementSeconds);
    read("R08_KEEPALIVE_IDLE", QStringLiteral("KeepaliveIdle"), limits.keepaliveSeconds);
    return limits;
}

QString Settings::vendorCaption()
{
    return value("R08_VENDOR_CAPTION", QStringLiteral("VendorCaption")).value_or(QString());
}

} // namespace session

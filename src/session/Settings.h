#pragma once

#include "data/WaitLimits.h"

#include <QString>
#include <optional>

namespace session {

// Settings of a deployment, kept outside the repository: an environment variable
// wins over the settings file ($XDG_CONFIG_HOME/r08/r08.conf, or the file named by
// R08_SETTINGS_FILE; INI format, section [r08]). Neither setting has a built-in
// value. The role password is never logged, shown or written anywhere by the module.
//
//   R08_ROLE_PASSWORD   / RolePassword    password that enables the database role
//   R08_VENDOR_CAPTION  / VendorCaption   caption naming the software vendor in the
//                                         report's page footer
//
// The waits on a database server have defaults (data::WaitLimits), in whole seconds:
//   R08_CONNECT_TIMEOUT   / ConnectTimeout    connecting (15)
//   R08_STATEMENT_TIMEOUT / StatementTimeout  one statement (300)
//   R08_KEEPALIVE_IDLE    / KeepaliveIdle     idle link before it is probed (30)
// A value that is not a positive whole number keeps the default, with a warning.
class Settings
{
public:
    static std::optional<QString> rolePassword();
    static QString vendorCaption(); // empty when not set
    static data::WaitLimits waitLimits();

    static QString settingsFilePath();

private:
    static std::optional<QString> value(const char *envName, const QString &key);
};

} // namespace session

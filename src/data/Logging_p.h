#pragma once

#include <QLoggingCategory>

namespace data {

// Diagnostics a plant's IT switches on (QT_LOGGING_RULES="r08.*=true", or the
// command line's --verbose); off by default. Neither ever carries a bound value
// or a password.
//   r08.sql      each statement: its time, its rows, its text without literals
//   r08.session  each connect, close and lost session, and the server it was on
Q_DECLARE_LOGGING_CATEGORY(lcSql)
Q_DECLARE_LOGGING_CATEGORY(lcSession)

} // namespace data

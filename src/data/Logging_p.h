#pragma once

#include <QLoggingCategory>

namespace data {

// The data layer's diagnostics. Like every category of the module (the rule and the
// whole list: docs/report-flow.md) they are named r08.<area>, written at info level
// and off until QT_LOGGING_RULES="r08.*=true" or a program's --verbose; neither ever
// carries a bound value or a password.
//   r08.sql      each statement: its time, its rows, its text without literals
//   r08.session  each connect, close and lost session, and the server it was on
Q_DECLARE_LOGGING_CATEGORY(lcSql)
Q_DECLARE_LOGGING_CATEGORY(lcSession)

} // namespace data

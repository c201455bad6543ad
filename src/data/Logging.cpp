/*
 * Defines the data layer's logging categories, by default silent below warning level.
 */
#include "Logging_p.h"

namespace data {

Q_LOGGING_CATEGORY(lcSql, "r08.sql", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "r08.session", QtWarningMsg)

} // namespace data

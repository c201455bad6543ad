/*
 * Helpers for the session tests: they replace the module's settings through environment variables,
 * reduce recorded SQL to the names of the set-up steps, and build a data module aimed at the test
 * database.
 */
#include "SessionTestSupport.h"

#include "TestDatabase.h"

#include <QRegularExpression>

void useTestSettings()
{
    qputenv("R08_SETTINGS_FILE", "/nonexistent/r08.conf");
    qputenv("R08_ROLE_PASSWORD", TestDatabase::rolePassword().toUtf8());
}

QStringList setUpSteps(const QSignalSpy &statements)
{
    // The role is enabled by a function on SQLite and by SET ROLE on PostgreSQL.
    static const QRegularExpression role(QStringLiteral("set[_ ]role"), QRegularExpression::CaseInsensitiveOption);
    QStringList steps;
    // Argument 0 of each recorded signal is the SQL text. Statements that match no step are passed
    // over, and one that matches several adds a name for each.
    for (const QList<QVariant> &s : statements) {
        const QString sql = s.at(0).toString();
        if (sql.contains(role))
            steps << QStringLiteral("set_role");
        for (const char *step : {"set_nls_parameters", "set_empresa"}) {
            if (sql.contains(QLatin1String(step), Qt::CaseInsensitive))
                steps << QLatin1String(step);
        }
    }
    return steps;
}

std::unique_ptr<session::TGlobal_Library> testDataModule(const TestDatabase &db, const QString &company)
{
    auto library = std::make_unique<session::TGlobal_Library>();
    library->DBXConnection->setDatabase(db.database());
    library->DBXConnection->setUserName(db.userName());
    library->DBXConnection->setPassword(db.password());
    library->DBXConnection->setParam(QStringLiteral("DEFAULT COMPANY"), company);
    return library;
}

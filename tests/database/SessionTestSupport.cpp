/*
 * Sets two environment variables for tests, and reduces a spy's recorded statements to the set-up
 * steps they mention, in recorded order.
 */
#include "SessionTestSupport.h"

#include "TestDatabase.h"

void useTestSettings()
{
    qputenv("R08_SETTINGS_FILE", "/nonexistent/r08.conf");
    qputenv("R08_ROLE_PASSWORD", TestDatabase::rolePassword().toUtf8());
}

QStringList setUpSteps(const QSignalSpy &statements)
{
    QStringList steps;
    for (const QList<QVariant> &s : statements) {
        for (const char *step : {"set_role", "set_nls_parameters", "set_empresa"}) {
            // Case is ignored; a statement naming none of the steps adds nothing.
            if (s.at(0).toString().contains(QLatin1String(step), Qt::CaseInsensitive))
                steps << QLatin1String(step);
        }
    }
    return steps;
}

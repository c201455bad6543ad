#pragma once

#include "base/Error.h"

#include <QTest>

// Runs a statement of the data layer (any expression or statement that may throw
// base::Error) and, when it fails, fails the test with the expression and the
// database's own text, as a reader of the log needs them:
//   R08_VERIFY_SQL(q.exec());
//   data::DataSet ds;
//   R08_VERIFY_SQL(ds = q.open());
// For test functions and other functions returning void, like QVERIFY.
#define R08_VERIFY_SQL(statement)                                                                      \
    do {                                                                                               \
        try {                                                                                          \
            statement;                                                                                 \
        } catch (const base::Error &r08VerifySqlError) {                                              \
            QTest::qFail(qPrintable(QStringLiteral("'%1' failed: %2")                                 \
                                        .arg(QString::fromUtf8(#statement), r08VerifySqlError.message())), \
                         __FILE__, __LINE__);                                                          \
            return;                                                                                    \
        }                                                                                              \
    } while (false)

// Runs an expression that must throw base::Error of the given kind and fails the test
// with what happened when it throws none or another kind:
//   R08_VERIFY_THROWS_KIND(base::Error::Kind::Database, q.open());
#define R08_VERIFY_THROWS_KIND(expectedKind, expression)                                           \
    do {                                                                                           \
        try {                                                                                      \
            expression;                                                                            \
            QTest::qFail("'" #expression "' threw nothing", __FILE__, __LINE__);                   \
            return;                                                                                \
        } catch (const base::Error &r08ThrownError) {                                              \
            if (r08ThrownError.kind() != (expectedKind)) {                                         \
                QTest::qFail(qPrintable(QStringLiteral("'%1' threw another kind of error: %2")     \
                                            .arg(QString::fromUtf8(#expression), r08ThrownError.message())), \
                             __FILE__, __LINE__);                                                  \
                return;                                                                            \
            }                                                                                      \
        }                                                                                          \
    } while (false)

#pragma once

#include "data/Error.h"

#include <QTest>

// Runs a statement of the data layer (any expression or statement that may throw
// data::Error) and, when it fails, fails the test with the expression and the
// database's own text, as a reader of the log needs them:
//   R08_VERIFY_SQL(q.exec());
//   data::DataSet ds;
//   R08_VERIFY_SQL(ds = q.open());
// For test functions and other functions returning void, like QVERIFY.
#define R08_VERIFY_SQL(statement)                                                                      \
    do {                                                                                               \
        try {                                                                                          \
            statement;                                                                                 \
        } catch (const data::Error &r08VerifySqlError) {                                              \
            QTest::qFail(qPrintable(QStringLiteral("'%1' failed: %2")                                 \
                                        .arg(QString::fromUtf8(#statement), r08VerifySqlError.message())), \
                         __FILE__, __LINE__);                                                          \
            return;                                                                                    \
        }                                                                                              \
    } while (false)

#pragma once

#include "TestDatabase.h"

#include <QDate>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

namespace data {
class Connection;
}

// A small plant day for the R08 report tests, on the reference schema.
//
// Company 1 classifies each half on its own (per-half setting 1, emission date 1);
// its line 10 slaughtered on dia():
//   register  seq lot  side A                      side B                 result
//   R1         1   1   chamber 3, UE, conforming   chamber 3, UE          EX
//   R2         2   1   chamber 3, UE, anomaly NE   chamber 3, UE          NE (HEMA)
//   R3         3   2   chamber 12, MI, rendering   chamber 12, UE         EX
//   R4         4   2   chamber 7 (quarantine), CN  chamber 7, CN          EX
//   R5         5   1   chamber 12, UE              chamber 12, UE         none
//   R6         6   1   chamber 9 (inactive), UE    chamber 9, UE          EX
// plus one register of the next day in chamber 3. Chamber 3 was opened that day with
// maturation and closed; chamber 12 has no opening record.
// Company 2 does not classify halves on its own; its line 20:
//   R7         1   1   chamber 21, MI, conforming  chamber 21             EX
//   R8         2   1   chamber 21, MI, anomaly NR  (no address)           EX
struct R08Fixture
{
    static QDate dia() { return QDate(2024, 3, 5); }
    static QDateTime fechamentoCamara3() { return QDateTime(QDate(2024, 3, 6), QTime(8, 30)); }
    static void cria(const TestDatabase &db);
    // An open connection to the fixture whose session works for the company.
    static std::unique_ptr<data::Connection> conecta(const TestDatabase &db, int empresa = 1);
};

// The base of the tests that run the r08 program on the small plant day: the day in a
// database of the engine under test, made once for the test case, and a folder for the
// run's files.
class R08TesteNoDia : public QObject
{
    Q_OBJECT

protected:
    // The host's connection text to the day's database, or to another database of the
    // engine under test, in the folder; gives its path.
    QString arquivoDeConexao();
    QString arquivoDeConexao(const TestDatabase &banco);

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase();
};

#pragma once

#include "session/TGlobal_Library.h"

#include <QSignalSpy>
#include <QStringList>
#include <memory>

class TestDatabase;

// Shared by the tests of the session set-up and of the module.

// Leaves the machine's settings file out and gives the module the test database's
// role password.
void useTestSettings();

// The session set-up steps ("set_role", "set_nls_parameters", "set_empresa") among the
// statements a connection reported through its executed() signal, in order.
QStringList setUpSteps(const QSignalSpy &statements);

// A data module whose connection points at the test database as the test user, with
// the company as "DEFAULT COMPANY"; closed.
std::unique_ptr<session::TGlobal_Library> testDataModule(const TestDatabase &db, const QString &company);

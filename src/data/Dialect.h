#pragma once

#include <QString>
#include <QVariant>
#include <memory>

namespace data {

enum class Engine { SQLite, PostgreSQL };

// The few things that differ between the database engines. Statements are written
// once, in SQL both engines accept, naming the host's objects as the plant's server
// does (schema-qualified: voran_pec.registro_abate, package functions as
// voran_pec.pkg_lote_abate.nome_pecuarista_lote(...)). translate() turns such a
// text into what the engine runs. Forms and reports never test the engine.
//
// Written once, translated here:
//   schema.table                 SQLite keeps only the table name (one file, no schemas)
//   schema.pkg_name.function(    a package function: schema.pkg_name__function( on
//                                PostgreSQL, pkg_name__function( on SQLite
//   SYSDATE                      the server's clock, a function of the reference schema
//   USER                         the database user of the session, in upper case
//   WM_CONCAT(expr)              comma-joining aggregate, no defined order
//   'dd/mm/yyyy'                 a date literal in the session's national format
//                                (SQLite stores ISO text, so it is rewritten there)
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;
    virtual QString translate(const QString &sql) const = 0;

    // The positional placeholder ("?") for one occurrence of a named parameter
    // holding v. A text without "?" stands for the value itself and takes no bound
    // value (an untyped null is written NULL where the engine must know each
    // parameter's type).
    virtual QString placeholder(const QVariant &v) const = 0;
    // How the "?" of the n-th bound value (from 1) is written in the text the driver
    // receives.
    virtual QString positional(int n) const = 0;
    // The value as the driver must receive it (dates as the engine stores them, ...).
    virtual QVariant toDriver(const QVariant &v) const = 0;

    // The statement that enables the module's database role at the start of a
    // session. When it holds the parameter :senha, the role's password is bound to it.
    virtual QString enableRoleStatement() const = 0;

    static std::unique_ptr<Dialect> create(Engine engine);
};

} // namespace data

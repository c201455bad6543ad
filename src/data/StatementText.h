#pragma once

#include "HostNames.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <utility>

namespace data {

// A statement as the engine receives it: the text, with one positional placeholder
// per bound value, and the values in the order of their placeholders.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};

// A ":name" parameter in a statement's text.
struct NamedParameter
{
    qsizetype start;
    qsizetype length;
    QString name; // upper-cased
};

// How one engine writes the module's statements: text only, no session, no engine
// handle, so that every rewriting is a pure function of the text and the host's
// names (and is tested as one).
//
// Statements are written once, in SQL both engines accept, naming the host's objects
// as the host's server does (schema-qualified tables, package functions as
// schema.package.function(...)), with the names the connection was given
// (HostNames). translate() turns such a text into what the engine runs: the
// schema qualifier kept or dropped (an engine with one file has no schemas), package
// functions written package__function(, and the server's clock (SYSDATE), session
// user (USER) and comma-joining aggregate (WM_CONCAT) in the engine's own words.
// Quoted literals, quoted names and comments are never changed.
class StatementText
{
public:
    virtual ~StatementText() = default;

    virtual QString translate(const QString &sql) const = 0;

    // The statement with its named parameters bound: each occurrence of a ":name"
    // (outside literals, quoted names and comments; "::" is a cast) becomes the
    // engine's placeholder for the value params hold under that upper-cased name
    // (null when none), then the text is translated. A name used several times takes
    // its value at each place.
    BoundStatement bind(const QString &text, const QVector<std::pair<QString, QVariant>> &params) const;

    // The ":name" parameters of a text, in order.
    static QVector<NamedParameter> namedParameters(const QString &sql);

    // A value written as a literal of its own type, for statement texts that are
    // handed on as text (a lookup's statement): numbers as numbers, dates and
    // date-times as the engine reads them whatever the session's date format,
    // texts quoted so that they always stay one literal. An invalid QVariant is NULL.
    // Nulls, whole numbers and booleans read the same on every engine; the rest is
    // the engine's own (typedLiteral).
    QString literal(const QVariant &v) const;

    // The positional placeholder ("?") for one occurrence of a named parameter
    // holding v. A text without "?" stands for the value itself and takes no bound
    // value (an untyped null is written NULL where the engine must know each
    // parameter's type).
    virtual QString placeholder(const QVariant &v) const = 0;
    // How the "?" of the n-th bound value (from 1) is written in the text the engine
    // receives.
    virtual QString positional(int n) const = 0;
    // The value as the engine must receive it (dates as the engine stores them, ...).
    virtual QVariant toDriver(const QVariant &v) const = 0;

    // The statement that enables the module's database role at the start of a
    // session. When it holds the parameter :senha, the role's password is bound to it.
    // Empty when the names give no way to enable it.
    virtual QString enableRoleStatement() const = 0;

protected:
    explicit StatementText(HostNames names) : m_names(std::move(names)) {}
    const HostNames &names() const { return m_names; }
    // A literal of a value that is not null, not a whole number and not a boolean.
    virtual QString typedLiteral(const QVariant &v) const = 0;

private:
    HostNames m_names;
};

} // namespace data

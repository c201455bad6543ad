#pragma once

#include <QString>
#include <exception>
#include <string>

// What ends the user's action, in every layer of the module and its programs.
namespace base {

// An error that ends the user's action. Its text is shown to the user as it stands,
// so it is always written in the user's language, naming what failed and the cause;
// an engine's or a library's own words go to the diagnostics. Each program catches
// it in one place (the exports, the window's event handling, a command, the board's
// answers); the kind is for the few catchers that answer differently.
class Error : public std::exception
{
public:
    enum class Kind {
        General,  // a bad value or request, a missing field or resource, the module's state
        Database, // the database refused a connect or a statement
        Output,   // a report's file, picture or printout could not be made or written
    };

    explicit Error(QString message) : Error(Kind::General, std::move(message)) {}
    Error(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

    Kind kind() const noexcept { return m_kind; }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::string m_utf8;
};

// A job stopped because the user asked it to: nothing to tell. The job leaves
// nothing behind: no page model, no file, no printout (a printer's job is aborted).
class Cancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelado"; }
};

} // namespace base

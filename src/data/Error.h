#pragma once

#include <QString>
#include <exception>
#include <string>

namespace data {

// An error that ends the user's action. Its text is shown to the user as it stands,
// so it is always written in the user's language, naming the database and the
// cause; the engine's own words go to the diagnostics (the r08.sql and r08.session
// logging categories).
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The database refused a connect or a statement.
class DatabaseError : public Error
{
public:
    using Error::Error;
};

} // namespace data

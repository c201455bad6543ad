#pragma once

#include <QString>
#include <stdexcept>

namespace reporting {

// An error of the report engine's output: a file that cannot be written, a printer
// that cannot start, a page range with no page. It ends the user's action; its text
// is shown as it stands, so the engine writes it in the user's language. Errors of
// the data sources pass through the engine as their own type.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace reporting

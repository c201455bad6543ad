#pragma once

#include <QString>
#include <QStringList>

namespace data {
class Connection;
}

namespace session {

// The connection text a host hands to DBSyncXE: lines of NAME=VALUE ending in CR LF,
// CR or LF. A name is the text before the first "=" of its line, compared without
// regard to the letter case of ASCII letters (and of no others) and never trimmed;
// the first line with a name counts.
class ConnectionText
{
public:
    explicit ConnectionText(const QString &text);

    // The value of the first line named name, as written; empty when no line has it.
    QString value(const QString &name) const;

    // The name of the line that names the database.
    static QString serverNameKey() { return QStringLiteral("SERVER NAME"); }
    // The name of the line, and of the connection's parameter, that names the company
    // the session starts in.
    static QString defaultCompanyKey() { return QStringLiteral("DEFAULT COMPANY"); }

    // A value without its leading and trailing blanks (control characters included).
    static QString trimmed(const QString &value);

    // Gives the connection the text's server, user and password (SERVER NAME,
    // USER NAME, PASSWORD), each trimmed; a changed one closes an open connection.
    void setLogin(data::Connection &connection) const;

private:
    QStringList m_lines;
};

} // namespace session

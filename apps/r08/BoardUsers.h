#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The board's access list: a text file of "name:hash" lines, the hash libsodium's
// argon2id string (salt and cost inside it), never the password. Read once when the
// server starts; written only by "r08 serve --add-user".
class BoardUsers
{
public:
    // Reads the file. Throws base::Error with the line at fault when it cannot be read
    // or a line is not "name:hash".
    static BoardUsers load(const QString &path);

    // Adds the user, or gives an existing one the new password, and writes the file
    // whole in place of the old one (readable by its owner only). Throws base::Error.
    static void addUser(const QString &path, const QString &name, const QByteArray &password);

    // A user name as the file keeps it: letters, digits, '.', '_' and '-', up to 64.
    static bool validName(const QString &name);

    bool isEmpty() const { return m_hashes.isEmpty(); }
    int size() const { return int(m_hashes.size()); }

    // Whether the password is the user's. Costly by design (about a tenth of a second
    // and tens of megabytes): call it off the server's event loop. Thread-safe.
    bool verify(const QString &name, const QByteArray &password) const;

private:
    QHash<QString, QByteArray> m_hashes;
};

/*
 * Keeps the board's users as argon2id hashes in a text file and checks passwords against them.
 * Loading and adding both start libsodium first and parse the file through readFile, which gives
 * up at the first bad line instead of skipping it. Adding rewrites the file but touches no loaded
 * table; verify looks at the loaded table alone, so a change in the file counts only after another
 * load.
 */
#include "BoardUsers.h"

#include "base/Error.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <sodium.h>

namespace {

void initSodium()
{
    // sodium_init gives 1 when the library is already started, so calling it again is fine and
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw base::Error(QStringLiteral("Não foi possível iniciar a biblioteca de criptografia."));
}

QHash<QString, QByteArray> readFile(const QString &path, bool mustExist)
{
    QHash<QString, QByteArray> hashes;
    QFile file(path);
    // Adding the first user starts from no file at all, which counts as an empty list.
    if (!file.exists() && !mustExist)
        return hashes;
    if (!file.open(QIODevice::ReadOnly))
        throw base::Error(QStringLiteral("Não foi possível ler o arquivo de usuários %1: %2").arg(path, file.errorString()));
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // The first colon splits the line: "ana:$argon2id..." is cut at 3. Without a colon the
        // index is -1, and the test below refuses the line.
        const qsizetype colon = line.indexOf(':');
        const QString name = QString::fromUtf8(line.left(colon));
        const QByteArray hash = line.mid(colon + 1);
        // STRBYTES counts the closing zero, so the longest text allowed is one byte shorter.
        if (colon < 0 || !BoardUsers::validName(name) || !hash.startsWith(crypto_pwhash_argon2id_STRPREFIX)
            || hash.size() >= crypto_pwhash_argon2id_STRBYTES)
            throw base::Error(QStringLiteral("O arquivo de usuários %1 tem uma linha inválida: %2.").arg(path).arg(number));
        // When a name appears twice, the later line wins.
        hashes.insert(name, hash);
    }
    return hashes;
}

} // namespace

bool BoardUsers::validName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return pattern.match(name).hasMatch();
}

BoardUsers BoardUsers::load(const QString &path)
{
    initSodium();
    BoardUsers users;
    users.m_hashes = readFile(path, true);
    return users;
}

void BoardUsers::addUser(const QString &path, const QString &name, const QByteArray &password)
{
    initSodium();
    if (!validName(name))
        throw base::Error(QStringLiteral("Nome de usuário inválido: use letras, números, '.', '_' ou '-' (até 64)."));
    if (password.size() < 8)
        throw base::Error(QStringLiteral("A senha precisa de ao menos 8 caracteres."));
    QHash<QString, QByteArray> hashes = readFile(path, false);
    char hash[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(hash, password.constData(), quint64(password.size()),
                                   crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE)
        != 0)
        throw base::Error(QStringLiteral("Memória insuficiente para calcular o resumo da senha."));
    // The copy stops at the closing zero, so the unused rest of the buffer does not reach the
    // file.
    hashes.insert(name, QByteArray(hash));

    // A QHash has no stable order; sorting keeps the file's lines in place from one write to the
    // next.
    QStringList names = hashes.keys();
    names.sort();
    // The new text goes to a temporary file that replaces the old one at commit, so a failure
    // before that leaves the old list whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw base::Error(QStringLiteral("Não foi possível gravar o arquivo de usuários %1: %2").arg(path, file.errorString()));
    // Narrowed before the first hash is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString &n : names)
        file.write(QByteArray(n.toUtf8() + ':' + hashes.value(n) + '\n'));
    if (!file.commit())
        throw base::Error(QStringLiteral("Não foi possível gravar o arquivo de usuários %1: %2").arg(path, file.errorString()));
}

bool BoardUsers::verify(const QString &name, const QByteArray &password) const
{
    const auto it = m_hashes.constFind(name);
    if (it == m_hashes.cend()) {
        // An unknown name costs what a known one does, so that the time of the answer
        // does not tell which names exist.
        static const QByteArray dummy = [] {
            char hash[crypto_pwhash_argon2id_STRBYTES];
            crypto_pwhash_argon2id_str(hash, "-", 1, crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE);
            return QByteArray(hash);
        }();
        // The result is dropped on purpose: even a password that matches the dummy is refused.
        crypto_pwhash_argon2id_str_verify(dummy.constData(), password.constData(), quint64(password.size()));
        return false;
    }
    return crypto_pwhash_argon2id_str_verify(it->constData(), password.constData(), quint64(password.size())) == 0;
}

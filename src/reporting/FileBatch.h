#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace reporting {

// The files of one job, written all or none. Each is written whole in its target's
// folder (so that the rename onto the target is atomic) as it is added: as a file
// without a name where the file system allows, which nothing can leave behind, not
// even a killed process; else as a hidden temporary file. commit() then gives each its
// target's name, and when one rename fails puts back what the ones before it replaced;
// while it renames, a stop signal (TERM, INT, HUP, QUIT) waits for it to end. Until
// commit() succeeds no target changes; what was not committed goes with the batch.
//
// A new file gets the permissions new files get; a replaced one keeps its own. A
// target that is a folder, a device or a pipe, or an existing file that may not be
// written, is refused.
// Errors throw base::Error "Não foi possível gravar o <what> "<target>": <reason>",
// the reason the system's, in Portuguese.
class FileBatch
{
public:
    FileBatch() = default;
    ~FileBatch();
    FileBatch(const FileBatch &) = delete;
    FileBatch &operator=(const FileBatch &) = delete;

    // `what` names the kind of file in messages ("arquivo", "arquivo PDF").
    void add(const QString &target, const QByteArray &content, const QString &what = QStringLiteral("arquivo"));
    void commit();

private:
    struct Entry
    {
        QString target, what;
        QByteArray targetPath, temporary, backup; // encoded file names
        int unnamed = -1; // the open file without a name, until commit names it
        bool renamed = false;
    };
    [[noreturn]] void fail(const Entry &entry, int error) const;
    void undo();

    std::vector<Entry> m_entries;
    bool m_committed = false;
};

// The system's reason for a failed file operation (an errno value), in Portuguese.
QString systemReason(int error);
// The error of a file that could not be written, in the words of FileBatch's.
base::Error writeError(const QString &what, const QString &target, const QString &reason);

} // namespace reporting

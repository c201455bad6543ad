#pragma once

#include <QString>

namespace reporting {

// Whether two paths name one file, so that writing to one would replace or destroy
// the other: the same path once made absolute and clean, or the same file reached
// another way (a symbolic or hard link, "..", another mount of the folder), told by
// its device and inode. Two files not there yet are one when they would be created
// under the same name in the same folder.
bool sameFile(const QString &a, const QString &b);

} // namespace reporting

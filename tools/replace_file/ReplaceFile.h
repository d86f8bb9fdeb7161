// A file of the data folder written anew from a finished temporary file
// beside it: the target is replaced in one rename, and only when its bytes
// differ, so that a folder the program runs in never sees a half-written
// file and an unchanged file keeps its inode and its time.
#pragma once

#include <QString>

namespace ob::datafiles {

// The temporary file for `target`, in the same folder (any old one removed).
QString Temporary_For(const QString& target);

// Puts the finished `temp` in place of `target`: removed when `target`
// already holds the same bytes, renamed over it otherwise. False, with the
// reason, when the rename fails (the temporary is removed, the target kept).
bool Replace_If_Changed(const QString& temp, const QString& target, QString* error = nullptr);

} // namespace ob::datafiles

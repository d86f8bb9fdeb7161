// The one way the program writes a file: the new content goes to a temporary
// file beside the target ("<target>.obtmp-" and six letters or digits,
// locked while it is written), every write and the flush to disk are
// checked, and only a complete file is renamed over the old one. Whatever
// fails, the old file stays exactly as it was and the temporary goes.
//
// Error numbers: 61 disk full, 70 the file or its folder cannot be written,
// 75 any other failure.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace ob::rt {

class FileReplacement {
public:
    // Creates the temporary beside `target`; error() tells when it could not.
    explicit FileReplacement(const QString& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends to the new file; false (and error() set) when the disk took
    // less than all of it. After a failure every call fails.
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes the new file to disk (keeping the old file's permissions) and
    // renames it over the target.
    bool place();
    // The new file on disk, not yet renamed: place() then only renames. For
    // several files placed together, each one readied before any is placed.
    bool ready();

    const QString& target() const { return target_; }
    // The temporary's path (file-system bytes).
    const QByteArray& temporary() const { return temp_; }
    int error() const { return error_; }
    // For the user: the full-disk text or the write error, and the file.
    QString errorText() const;

private:
    bool fail(int systemError);
    QString target_;
    QByteArray temp_;
    int fd_ = -1;
    int error_ = 0;
    int systemError_ = 0;
    bool ready_ = false;
    bool placed_ = false;
};

// Writes `bytes` as the whole new content of `path`. 0, or the error number
// with the user's text in *message.
int writeFileBytes(const QString& path, const QByteArray& bytes, QString* message = nullptr);

// Writes several files as one: each new file is written whole and to disk
// before any is renamed into place, so a full disk changes none of them.
// Before the first rename a record of the renames (".obcommit-" and six
// letters or digits, in the folder of the first file) is written to disk
// and after the last it goes: a run stopped between the renames is
// completed at the next start (completeInterruptedWrites), so that the
// files are found all old or all new.
// 0, or the error number with the user's text in *message and the file
// that could not be written in *failed; should a rename itself fail, the
// text names the files already replaced.
int writeFilesBytes(const std::vector<std::pair<QString, QByteArray>>& files, QString* message = nullptr,
                    QString* failed = nullptr);

// Renames a file over another after writing it to disk, and writes the
// folder's entry to disk: the target is the old file or the new one, never
// a mixture. 0, or the error number.
int replaceFile(const QString& from, const QString& to);

// For the user: why `path` could not be written (the full-disk text, a
// read-only file or folder, ...), the file named.
QString writeErrorText(const QString& path, int systemError);

// At start: the renames of several files placed as one that a stopped run
// left half done, in `folder`, are completed from their records; a record
// cut short is dropped (no rename had begun). The number completed.
int completeInterruptedWrites(const QString& folder);

// Whether a file name is that of a temporary of this writer.
bool isTemporaryName(const QString& name);

// Removes the temporaries of writes that ended before their rename (the
// program stopped or killed): in `folder`, those no running write holds;
// with `target`, only those of that file name. In the whole folder, the
// interrupted placements are completed first. The number removed.
int removeStaleTemporaries(const QString& folder, const QString& target = QString());

// The error number of a system error (errno).
int errorNumberOf(int systemError);

} // namespace ob::rt

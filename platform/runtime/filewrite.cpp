/*
 * Replaces files whole: the bytes go into a locked temporary beside the target, are flushed to
 * disk, and the temporary is renamed over the target. A FileReplacement goes through write, ready
 * and place, and its destructor removes a temporary that was not placed. writeFilesBytes readies
 * every file before the first rename and, for more than one, leaves a record of the pairs on disk
 * meanwhile. After an interrupted run, completeInterruptedWrites finishes the renames from such a
 * record, and removeStaleTemporaries deletes the temporaries that no lock holds.
 */
#include "runtime/filewrite.h"

#include "runtime/errors.h"
#include "runtime/faultpoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ob::rt {

namespace {

// Create_Temp writes this mark and the clean-up recognises temporaries by it, so temporaries left
// under another mark would no longer be found.
const QString Temp_Mark = QStringLiteral(".obtmp-");

// A lock on the whole file, held by the write that makes it for as long as
// it writes: a temporary nobody holds so is left by a run that ended.
bool Lock_Whole(int fd)
{
    // The zeroed length covers the file to its end, however far it grows. An open-file-description
    // lock belongs to this opening of the file: Sync_Path can open and close the same temporary
    // without releasing it, which an ordinary process-wide record lock would not survive. The call
    // does not wait, and a write lock needs a descriptor open for writing.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool Sync_Path(const QByteArray& path)
{
    // Works for folders too: flushing a folder makes a created, renamed or removed name in it last
    // through a power failure.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Creates a new file named `prefix` and six letters or digits, locked;
// -1 with errno set on failure.
int Create_Unique(const QString& prefix, QByteArray& name)
{
    static std::mt19937 random(std::random_device{}());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The bounds are inclusive and sizeof counts the closing null: 63 - 2 = 61 is the index of the
    // last of 62 characters.
    std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString path = prefix;
        for (int i = 0; i < 6; ++i)
            path += QLatin1Char(letters[pick(random)]);
        name = QFile::encodeName(path);
        // O_EXCL makes the check for an existing name and the creation one step, so two runs
        // cannot get the same file. A taken name leads to another try.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        // Where the file system keeps no locks the write still goes ahead
        // (and no temporary there is ever removed as stale).
        if (fd >= 0)
            Lock_Whole(fd);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Creates a new temporary beside `target`, locked; -1 with errno set on failure.
int Create_Temp(const QString& target, QByteArray& name)
{
    // Being in the target's folder keeps the later rename within one file system, where it can
    // replace the target in one step.
    return Create_Unique(target + Temp_Mark, name);
}

// The file a write replaces: the one a symbolic link names, so that the
// link stays.
QString Write_Target(const QString& target)
{
    const QFileInfo fi(target);
    if (fi.isSymLink()) {
        // Empty when the link leads to nothing; the path of the link itself is then used.
        const QString resolved = fi.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    return fi.absoluteFilePath();
}

} // namespace

int errorNumberOf(int systemError)
{
    // An exhausted quota counts as a full disk and a read-only file system as missing permission;
    // whatever is not listed becomes a path or file access error.
    switch (systemError) {
    case ENOSPC:
    case EDQUOT: return ErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return ErrPermissionDenied;
    default: return ErrPathFileAccess;
    }
}

FileReplacement::FileReplacement(const QString& target) : target_(Write_Target(target))
{
    // Has to be asked here, because a rename needs write permission on the folder only and would
    // replace a read-only file without complaint.
    const QFileInfo ti(target_);
    // A file the user protected stays as it is.
    if (ti.exists() && !ti.isWritable()) {
        error_ = ErrPermissionDenied;
        systemError_ = EACCES;
        return;
    }
    fd_ = Create_Temp(target_, temp_);
    if (fd_ < 0) {
        fail(errno);
        return;
    }
    // A replaced file keeps its permissions.
    if (struct stat st {}; ::stat(QFile::encodeName(target_).constData(), &st) == 0)
        ::fchmod(fd_, st.st_mode & 07777);
}

FileReplacement::~FileReplacement()
{
    // The name goes before the descriptor is closed, so the lock holds until the temporary is
    // gone. Once placed, the file is the target and only the descriptor is released.
    if (fd_ >= 0) {
        if (!placed_)
            ::unlink(temp_.constData());
        ::close(fd_);
    }
}

bool FileReplacement::fail(int systemError)
{
    systemError_ = systemError;
    error_ = errorNumberOf(systemError);
    return false;
}

bool FileReplacement::write(const char* data, qsizetype size)
{
    // Bytes added after ready() would reach the target without having been flushed, so they are
    // refused.
    if (error_ || ready_)
        return false;
    faultPoint(fault::Write);
    // The system may take fewer bytes than offered; the rest is offered again. An interrupted call
    // is repeated, and one that takes nothing counts as a full disk, which also ends the loop.
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(ENOSPC);
        data += n;
        size -= n;
    }
    return true;
}

bool FileReplacement::ready()
{
    if (error_)
        return false;
    // Flushes once only: place() calls ready() again after a caller has done so.
    if (!ready_ && ::fsync(fd_) != 0)
        return fail(errno);
    ready_ = true;
    return true;
}

bool FileReplacement::place()
{
    // A second call has nothing left to rename, as the temporary's name is gone.
    if (placed_)
        return true;
    if (!ready())
        return false;
    if (const int err = replaceFile(QFile::decodeName(temp_), target_)) {
        error_ = err;
        systemError_ = errno;
        return false;
    }
    // Keeps the destructor from unlinking the temporary's old name.
    placed_ = true;
    return true;
}

QString writeErrorText(const QString& path, int systemError)
{
    const QString file = QDir::toNativeSeparators(path);
    // The two common groups get one text each; the others are told apart below by the system's own
    // error, with its number shown when there is no wording for it.
    switch (errorNumberOf(systemError)) {
    case ErrDiskFull: return diskFullText() + QStringLiteral("\r\n(") + file + u')';
    case ErrPermissionDenied:
        return file + QStringLiteral(" に書き込みできません。\r\n")
               + QStringLiteral("フォルダーまたはファイルが読み取り専用か（読み取り専用の媒体を含む）、書き込みの権限がありません。");
    default: break;
    }
    QString cause;
    switch (systemError) {
    case ENOENT:
    case ENOTDIR: cause = QStringLiteral("フォルダーが見つかりません。"); break;
    case EISDIR: cause = QStringLiteral("同じ名前のフォルダーがあります。"); break;
    case EIO: cause = QStringLiteral("ディスクの読み書きに失敗しました。"); break;
    case ENAMETOOLONG: cause = QStringLiteral("ファイル名が長すぎます。"); break;
    default: cause = QStringLiteral("エラー番号 %1").arg(systemError); break;
    }
    return file + QStringLiteral(" に書き込みできません。\r\n") + cause;
}

QString FileReplacement::errorText() const
{
    // A full disk and an exhausted quota share one text, so ENOSPC stands for both.
    if (error_ == ErrDiskFull)
        return writeErrorText(target_, ENOSPC);
    return writeErrorText(target_, systemError_ ? systemError_ : EIO);
}

int writeFileBytes(const QString& path, const QByteArray& bytes, QString* message)
{
    return writeFilesBytes({{path, bytes}}, message);
}

namespace {

const QString Record_Mark = QStringLiteral(".obcommit-");
const QByteArray Record_Head = "obcommit 1\n";
// The last line of a record. Its presence shows that the record was written to its end, and
// completeInterruptedWrites acts on no record without it.
const QByteArray Record_End = "end\n";

bool Write_All(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, yet the caller reads errno for the reason, so
        // it is set here.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The record of several files placed as one: which temporary goes over
// which file. Written whole and to disk before the first rename and removed
// after the last, so that a run stopped between the renames is completed at
// the next start (completeInterruptedWrites). Locked while its write runs.
class Commit_Record {
public:
    // False with errno set when the record could not be written whole.
    bool write(const QString& folder, const std::vector<std::unique_ptr<FileReplacement>>& writes,
               const std::vector<QByteArray>& temps)
    {
        // One line for each file: temporary, blank, target. Base64 contains neither blanks nor
        // line breaks, so no file name can upset the format.
        QByteArray text = Record_Head;
        for (size_t i = 0; i < writes.size(); ++i)
            text += temps[i].toBase64() + ' ' + QFile::encodeName(writes[i]->target()).toBase64() + '\n';
        text += Record_End;
        faultPoint(fault::Write);
        fd_ = Create_Unique(QDir(folder).filePath(Record_Mark), path_);
        if (fd_ < 0) {
            // The last name tried may be another run's record, and the destructor removes whatever
            // path_ names.
            path_.clear();
            return false;
        }
        // The content is flushed first, then the folder, so that the record's name is on disk too
        // before any rename. On failure path_ stays set and the destructor removes the partial
        // record.
        if (!Write_All(fd_, text) || ::fsync(fd_) != 0 || !Sync_Path(QFile::encodeName(folder)))
            return false;
        return true;
    }
    ~Commit_Record()
    {
        // Runs after success and failure alike. The lock is still held while the name is removed,
        // so another run cannot take up the record in between.
        if (!path_.isEmpty()) {
            faultPoint(fault::Remove);
            ::unlink(path_.constData());
            Sync_Path(QFile::encodeName(QFileInfo(QFile::decodeName(path_)).absolutePath()));
        }
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_ = -1;
    QByteArray path_;
};

} // namespace

int writeFilesBytes(const std::vector<std::pair<QString, QByteArray>>& files, QString* message, QString* failed)
{
    const auto failedAt = [failed](const QString& path) {
        if (failed)
            *failed = path;
    };
    std::vector<std::unique_ptr<FileReplacement>> writes;
    // Nothing is renamed in this loop. If the third of three files finds the disk full, returning
    // destroys the writes, which removes their temporaries, and all three targets are as before.
    for (const auto& [path, bytes] : files) {
        auto w = std::make_unique<FileReplacement>(path);
        if (!w->write(bytes) || !w->ready()) {
            if (message)
                *message = w->errorText();
            failedAt(w->target());
            return w->error();
        }
        writes.push_back(std::move(w));
    }
    // More than one file: the record says which renames belong together.
    std::optional<Commit_Record> record;
    // The record is declared after the writes and so destroyed before them: when a rename fails,
    // it goes first, and a stop right then leaves only stale temporaries, not a record that would
    // place them later.
    if (writes.size() > 1) {
        std::vector<QByteArray> temps;
        for (const auto& w : writes)
            temps.push_back(w->temporary());
        // The record lies beside the first target, and completeInterruptedWrites has to be given
        // that folder to find it. The paths in it are absolute, so the other targets may lie
        // elsewhere.
        const QString folder = QFileInfo(writes.front()->target()).absolutePath();
        if (!record.emplace().write(folder, writes, temps)) {
            // Taken at once, before building the message can change errno.
            const int systemError = errno;
            if (message)
                *message = writeErrorText(folder, systemError);
            failedAt(writes.front()->target());
            return errorNumberOf(systemError);
        }
    }
    // Files already renamed are not put back when a later one fails; the message lists them
    // instead.
    QStringList placed;
    for (const auto& w : writes) {
        if (!w->place()) {
            if (message) {
                *message = w->errorText();
                if (!placed.isEmpty())
                    *message += QStringLiteral("\r\n次のファイルは書き込み済みです：\r\n") + placed.join(QStringLiteral("\r\n"));
            }
            failedAt(w->target());
            return w->error();
        }
        placed << QDir::toNativeSeparators(w->target());
    }
    return 0;
}

int replaceFile(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    // The content must be on disk before the name points to it, or a power failure after the
    // rename could leave the target empty or cut short.
    if (!Sync_Path(source))
        return ErrPathFileAccess;
    faultPoint(fault::Rename);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0)
        return errorNumberOf(errno);
    // The rename is already done, so a failed flush of the folder is not reported as a failed
    // replacement.
    Sync_Path(QFile::encodeName(QFileInfo(to).absolutePath()));
    return 0;
}

bool isTemporaryName(const QString& name)
{
    const qsizetype at = name.lastIndexOf(Temp_Mark);
    // Something must stand before the mark and exactly six characters after it:
    // "data.csv.obtmp-aB3xY9" has the mark at 8 and 8 + 7 + 6 = 21 characters.
    if (at <= 0 || name.size() != at + Temp_Mark.size() + 6)
        return false;
    for (qsizetype i = at + Temp_Mark.size(); i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

int completeInterruptedWrites(const QString& folder)
{
    int completed = 0;
    const QDir dir(folder);
    // Record names begin with a dot, so they are listed only with QDir::Hidden.
    const QStringList names = dir.entryList({Record_Mark + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.size() != Record_Mark.size() + 6)
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: another run is placing its files now.
        if (!Lock_Whole(fd)) {
            ::close(fd);
            continue;
        }
        // The QFile only borrows the descriptor: closing it leaves fd open, and with it the lock,
        // until the renames below are done.
        QFile f;
        QByteArray text;
        if (f.open(fd, QIODevice::ReadOnly))
            text = f.readAll();
        f.close();
        // Complete: every rename it names is done now. A record cut short was
        // written before any rename: its temporaries go as stale ones.
        if (text.startsWith(Record_Head) && text.endsWith('\n' + Record_End)) {
            // Cutting off head and end leaves lines that each close with a line break, so the
            // split yields an empty last piece, which the test for two parts skips.
            const QList<QByteArray> lines = text.mid(Record_Head.size(), text.size() - Record_Head.size() - Record_End.size()).split('\n');
            bool done = false;
            for (const QByteArray& line : lines) {
                const QList<QByteArray> pair = line.split(' ');
                if (pair.size() != 2)
                    continue;
                const QByteArray temp = QByteArray::fromBase64(pair[0]), target = QByteArray::fromBase64(pair[1]);
                // Only a temporary of the file it goes over.
                const QString tempName = QFile::decodeName(temp), targetName = QFile::decodeName(target);
                if (!tempName.startsWith(targetName + Temp_Mark) || !isTemporaryName(QFileInfo(tempName).fileName()))
                    continue;
                // A temporary that no longer exists was renamed before the run stopped, so its
                // target is already in place.
                if (::access(temp.constData(), F_OK) == 0 && replaceFile(tempName, targetName) == 0)
                    done = true;
            }
            // Counts records, not files, and only those for which a rename was still made.
            if (done)
                ++completed;
        }
        ::unlink(path.constData());
        ::close(fd);
        Sync_Path(QFile::encodeName(dir.absolutePath()));
    }
    return completed;
}

int removeStaleTemporaries(const QString& folder, const QString& target)
{
    // Has to come first: the temporaries of an interrupted group are no longer locked and would be
    // deleted below as stale, leaving the group half placed.
    if (target.isEmpty())
        completeInterruptedWrites(folder);
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // An empty target takes in every temporary of the folder. Otherwise it is compared with
        // bare file names, so it is given without its folder.
        if (!isTemporaryName(name) || (!target.isEmpty() && !name.startsWith(target + Temp_Mark)))
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: another run is writing it now.
        if (Lock_Whole(fd) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace ob::rt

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
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ob::rt {

namespace {

const QString Temp_Mark = QStringLiteral(".obtmp-");

// A lock on the whole file, held by the write that makes it for as long as
// it writes: a temporary nobody holds so is left by a run that ended.
bool Lock_Whole(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool Sync_Path(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Creates a new temporary beside `target`, locked; -1 with errno set on failure.
int Create_Temp(const QString& target, QByteArray& name)
{
    static std::mt19937 random(std::random_device{}());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString path = target + Temp_Mark;
        for (int i = 0; i < 6; ++i)
            path += QLatin1Char(letters[pick(random)]);
        name = QFile::encodeName(path);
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

// The file a write replaces: the one a symbolic link names, so that the
// link stays.
QString Write_Target(const QString& target)
{
    const QFileInfo fi(target);
    if (fi.isSymLink()) {
        const QString resolved = fi.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    return fi.absoluteFilePath();
}

} // namespace

int errorNumberOf(int systemError)
{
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
    if (error_ || ready_)
        return false;
    faultPoint(fault::Write);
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
    if (!ready_ && ::fsync(fd_) != 0)
        return fail(errno);
    ready_ = true;
    return true;
}

bool FileReplacement::place()
{
    if (placed_)
        return true;
    if (!ready())
        return false;
    if (const int err = replaceFile(QFile::decodeName(temp_), target_)) {
        error_ = err;
        systemError_ = errno;
        return false;
    }
    placed_ = true;
    return true;
}

QString FileReplacement::errorText() const
{
    const QString file = QDir::toNativeSeparators(target_);
    if (error_ == ErrDiskFull)
        return diskFullText() + QStringLiteral("\r\n(") + file + u')';
    const QString cause = systemError_ ? QString::fromLocal8Bit(std::strerror(systemError_)) : QString();
    return QStringLiteral("ファイルを書き込めません。(%1)").arg(file) + (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + cause);
}

int writeFileBytes(const QString& path, const QByteArray& bytes, QString* message)
{
    return writeFilesBytes({{path, bytes}}, message);
}

int writeFilesBytes(const std::vector<std::pair<QString, QByteArray>>& files, QString* message)
{
    std::vector<std::unique_ptr<FileReplacement>> writes;
    for (const auto& [path, bytes] : files) {
        auto w = std::make_unique<FileReplacement>(path);
        if (!w->write(bytes) || !w->ready()) {
            if (message)
                *message = w->errorText();
            return w->error();
        }
        writes.push_back(std::move(w));
    }
    QStringList placed;
    for (const auto& w : writes) {
        if (!w->place()) {
            if (message) {
                *message = w->errorText();
                if (!placed.isEmpty())
                    *message += QStringLiteral("\r\n次のファイルは書き込み済みです：\r\n") + placed.join(QStringLiteral("\r\n"));
            }
            return w->error();
        }
        placed << QDir::toNativeSeparators(w->target());
    }
    return 0;
}

int replaceFile(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    if (!Sync_Path(source))
        return ErrPathFileAccess;
    faultPoint(fault::Rename);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0)
        return errorNumberOf(errno);
    Sync_Path(QFile::encodeName(QFileInfo(to).absolutePath()));
    return 0;
}

bool isTemporaryName(const QString& name)
{
    const qsizetype at = name.lastIndexOf(Temp_Mark);
    if (at <= 0 || name.size() != at + Temp_Mark.size() + 6)
        return false;
    for (qsizetype i = at + Temp_Mark.size(); i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

int removeStaleTemporaries(const QString& folder, const QString& target)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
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

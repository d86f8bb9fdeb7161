// The claim takes the engine's own lock bytes of the file (those the unix
// file locks of SQLite use: the pending byte, the reserved byte and the
// shared range after them) for writing. Open-file-description locks are
// used, so the claim conflicts with the engine's locks of every process,
// this one included, and survives the closing of other descriptors of the
// file (a copy reading it).
#include "dao/FileClaim.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace ob::dao {

namespace {
constexpr off_t Pending_Byte = 0x40000000;
constexpr off_t Lock_Bytes = 2 + 510;   // pending, reserved, shared range

bool Lock(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = Pending_Byte;
    fl.l_len = Lock_Bytes;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Nobody holds any lock on the bytes (the file open for reading only).
bool Unlocked(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = Pending_Byte;
    fl.l_len = Lock_Bytes;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK;
}

// A journal of a write beside the file. One that is empty or whose header
// is zeroed is not: the engine takes its reserved lock before it writes a
// journal and passes such a one over itself, so with no lock on the file
// it was left by a run that ended (killed as it began or ended a write).
bool Journal_Beside(const QString& path)
{
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return true;
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return journal.exists();
    char first = 0;
    return journal.getChar(&first) && first != 0;
}
} // namespace

FileClaim FileClaim::take(const QString& path, Use use)
{
    FileClaim claim;
    if (Journal_Beside(path))
        return claim;
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), (use == Use::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    bool locked = fd >= 0 && Lock(fd, use == Use::Read ? F_RDLCK : F_WRLCK);
    if (fd < 0 && errno == EACCES) {
        // A file this program may not write: held against writers only.
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        locked = fd >= 0 && Unlocked(fd) && Lock(fd, F_RDLCK);
    }
    if (fd < 0) {
        claim.held_ = errno == ENOENT;
        return claim;
    }
    if (!locked) {
        ::close(fd);
        return claim;
    }
    claim.fd_ = fd;
    // A writer that made its journal just before the lock was taken.
    claim.held_ = !Journal_Beside(path);
    if (!claim.held_)
        claim.release();
    return claim;
}

FileClaim& FileClaim::operator=(FileClaim&& o) noexcept
{
    if (this != &o) {
        release();
        fd_ = std::exchange(o.fd_, -1);
        held_ = std::exchange(o.held_, false);
    }
    return *this;
}

void FileClaim::release()
{
    if (fd_ >= 0)
        ::close(fd_);   // ends the lock of this description
    fd_ = -1;
    held_ = false;
}

bool inUseElsewhere(const QString& path)
{
    return !FileClaim::take(path).held();
}

QString inUseText(const QString& path)
{
    return QFileInfo(path).fileName() + QStringLiteral(" は他のプログラムで使用中です。");
}

} // namespace ob::dao

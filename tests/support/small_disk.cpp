#include "small_disk.h"

#include "full_disk_copies.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ob::testsupport {
namespace {

const char Filler[] = "filler";

bool Write_Proc(const char* file, const char* text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
    ::close(fd);
    return ok;
}

// A mount namespace of the process's own, where its mounts are seen by it
// and its children only and vanish with them: as the administrator one of
// the system's, else one inside a user namespace of its own (the same user
// and group mapped onto themselves). Must run while the process has one
// thread, so before main.
bool Enter_Own_Mounts()
{
    // The other way, asked for (to see the tests pass where nothing mounts).
    if (std::getenv("OB_SMALL_DISK_UNMOUNTED"))
        return false;
    if (::unshare(CLONE_NEWNS) != 0) {
        const unsigned uid = ::getuid(), gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        char map[64];
        Write_Proc("/proc/self/setgroups", "deny");
        std::snprintf(map, sizeof map, "%u %u 1", uid, uid);
        if (!Write_Proc("/proc/self/uid_map", map))
            return false;
        std::snprintf(map, sizeof map, "%u %u 1", gid, gid);
        if (!Write_Proc("/proc/self/gid_map", map))
            return false;
    }
    // Nothing mounted here reaches the system's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

const bool Own_Mounts = Enter_Own_Mounts();

} // namespace

Small_Disk::Small_Disk(qint64 bytes)
{
    QByteArray templ = QFile::encodeName(QDir::tempPath()) + "/ob-small-disk-XXXXXX";
    if (!::mkdtemp(templ.data()))
        std::abort();
    path_ = QFile::decodeName(templ);
    if (Own_Mounts) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", templ.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
}

Small_Disk::~Small_Disk()
{
    refusal_.reset();
    const QByteArray at = QFile::encodeName(path_);
    if (mounted_)
        ::umount2(at.constData(), MNT_DETACH);
    QDir(path_).removeRecursively();
}

QString Small_Disk::file(const QString& name) const { return QDir(path_).filePath(name); }

void Small_Disk::fill(qint64 leave)
{
    if (!mounted_) {
        refusal_ = std::make_unique<Full_Disk_For_Copies>();
        return;
    }
    const QByteArray name = QFile::encodeName(file(QString::fromLatin1(Filler)));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    static const char block[4096] = {};
    for (;;) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    if (leave > 0) {
        struct stat st {};
        ::fstat(fd, &st);
        const qint64 pages = (leave + 4095) / 4096;
        ::ftruncate(fd, std::max<qint64>(0, (st.st_size / 4096 - pages) * 4096));
    }
    ::close(fd);
}

void Small_Disk::free()
{
    refusal_.reset();
    if (mounted_)
        QFile::remove(file(QString::fromLatin1(Filler)));
}

QByteArray File_Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write_File(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

} // namespace ob::testsupport

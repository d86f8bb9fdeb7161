#include "FrameDb.h"

#include "Declare1.h"

#include "runtime/faultpoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FrameDb {
namespace {
bool g_sekisanOpened = false, g_sekisanFailed = false;
bool g_tankaOpened = false, g_tankaFailed = false;
} // namespace

Binding& binding()
{
    static Binding b;
    return b;
}

void Open()
{
    if (binding().DB_Open_RTN)
        binding().DB_Open_RTN();
    const bool sekisan = Sekisan_In_Use();
    const bool tanka = Declare1::DB_Tanka_FLG == 1 && (!binding().Tanka_Ready || binding().Tanka_Ready());
    (sekisan ? g_sekisanOpened : g_sekisanFailed) = true;
    (tanka ? g_tankaOpened : g_tankaFailed) = true;
}

void Close()
{
    if (binding().Close_Tables)
        binding().Close_Tables();
    if (binding().DB_Close_RTN)
        binding().DB_Close_RTN();
}

QStringList Index_Names()
{
    if (Declare1::DB_Tanka_FLG != 1 || !binding().Index_Names)
        return {};
    return binding().Index_Names();
}

bool Sekisan_In_Use()
{
    return Declare1::DB_Sekisan_FLG == 1 && (!binding().Sekisan_Ready || binding().Sekisan_Ready());
}

bool Sekisan_Opened_Clean() { return g_sekisanOpened && !g_sekisanFailed; }
bool Tanka_Opened_Clean() { return g_tankaOpened && !g_tankaFailed; }

void Reset_Run_State()
{
    g_sekisanOpened = g_sekisanFailed = g_tankaOpened = g_tankaFailed = false;
}

namespace {

// The name of a copy being written: the target's name, ".obtmp-" and six
// random letters or digits, in the target's folder.
const QString Temp_Mark = QStringLiteral(".obtmp-");

bool Is_Temp_Name(const QString& name)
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

// A lock on the whole file, held by the copy that writes it for as long as
// it writes: a temporary nobody holds so is left by a run that ended.
bool Lock_Whole(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

int Error_Number(int e)
{
    switch (e) {
    case ENOSPC:
    case EDQUOT: return 61;
    case EACCES:
    case EPERM:
    case EROFS: return 70;
    default: return 75;
    }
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
        // Where the file system keeps no locks the copy still goes ahead
        // (and no temporary there is ever removed as stale).
        if (fd >= 0)
            Lock_Whole(fd);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool Write_All(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

int Copy_DB_File(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.exists())
        return 53;
    if (!in.open(QIODevice::ReadOnly))
        return 75;
    const QFileInfo ti(target);
    if (ti.exists() && !ti.isWritable())
        return 70;   // a copy the user protected stays as it is
    Remove_Stale_Copies(ti.absolutePath(), ti.fileName());
    ob::rt::faultPoint(ob::rt::fault::Copy);
    QByteArray temp;
    const int fd = Create_Temp(ti.absoluteFilePath(), temp);
    if (fd < 0)
        return errno == EEXIST ? 75 : Error_Number(errno);
    // Whatever happens from here, the temporary goes and the target stays
    // as it was until the rename.
    struct Temp_File {
        int fd;
        const QByteArray& name;
        bool placed = false;
        ~Temp_File()
        {
            if (!placed)
                ::unlink(name.constData());
            ::close(fd);
        }
    } file{fd, temp};
    // A replaced copy keeps its permissions.
    if (struct stat st {}; ::stat(QFile::encodeName(target).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    QByteArray buf;
    while (!(buf = in.read(1 << 20)).isEmpty()) {
        ob::rt::faultPoint(ob::rt::fault::Write);
        if (!Write_All(fd, buf.constData(), buf.size()))
            return Error_Number(errno);
    }
    if (in.error() != QFileDevice::NoError)
        return 75;
    if (::fsync(fd) != 0)
        return Error_Number(errno);
    if (const int err = Replace_File(QFile::decodeName(temp), target))
        return err;
    file.placed = true;
    return 0;
}

int Replace_File(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    if (!Sync_Path(source))
        return 75;
    ob::rt::faultPoint(ob::rt::fault::Rename);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0)
        return Error_Number(errno);
    Sync_Path(QFile::encodeName(QFileInfo(to).absolutePath()));
    return 0;
}

int Remove_Stale_Copies(const QString& folder, const QString& target)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!Is_Temp_Name(name) || (!target.isEmpty() && !name.startsWith(target + Temp_Mark)))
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

} // namespace FrameDb

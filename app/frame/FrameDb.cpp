/*
 * Opens and closes the two databases through the routines in the binding, and copies, keeps and
 * replaces their files. Each byte copy passes through Copy_DB_File, which writes a temporary
 * beside the target and renames it only when it is whole. Replace_Live_File builds on that: a
 * checked work copy first, then a claim on the live file, a kept copy of it, the rename, and last
 * the thinning of older copies. The binding and four run flags are shared by the open and close
 * functions; the list of copy folders lives on disk, so that the next start can clear what a
 * killed copy left.
 */
#include "FrameDb.h"

#include "SaveFailure.h"

#include "Declare1.h"

#include "dao/Dao.h"
#include "dao/FileClaim.h"
#include "runtime/faultpoint.h"
#include "runtime/filewrite.h"
#include "runtime/seqfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <vector>



namespace FrameDb {
namespace {
// Two flags for each database, because never opened and failed once both have to count as not
// clean. A good opening followed by a bad one leaves both true, and the clean test is then false
// until Reset_Run_State.
bool g_sekisanOpened = false, g_sekisanFailed = false;
bool g_tankaOpened = false, g_tankaFailed = false;
} // namespace

// A local static is built at the first call, so the binding exists however early in the program's
// start it is set.
Binding& binding()
{
    static Binding b;
    return b;
}

void Open()
{
    if (binding().DB_Open_RTN)
        binding().DB_Open_RTN();
    // Read only after the opening routine has returned, since it decides from the open flags and
    // the tables. With no routine bound the flags keep their values, and a database that is not
    // open is noted as failed.
    const bool sekisan = Sekisan_In_Use();
    const bool tanka = Declare1::DB_Tanka_FLG == 1 && (!binding().Tanka_Ready || binding().Tanka_Ready());
    (sekisan ? g_sekisanOpened : g_sekisanFailed) = true;
    (tanka ? g_tankaOpened : g_tankaFailed) = true;
}

void Close()
{
    // The tables go before the databases they belong to. Either routine may be unbound, as calling
    // an empty std::function throws.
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
    // The flag is tested first, so Sekisan_Ready is asked about tables only when the database is
    // open.
    return Declare1::DB_Sekisan_FLG == 1 && (!binding().Sekisan_Ready || binding().Sekisan_Ready());
}

bool Sekisan_Opened_Clean() { return g_sekisanOpened && !g_sekisanFailed; }
bool Tanka_Opened_Clean() { return g_tankaOpened && !g_tankaFailed; }

void Reset_Run_State()
{
    g_sekisanOpened = g_sekisanFailed = g_tankaOpened = g_tankaFailed = false;
}

namespace {

QString Copy_Folders_File() { return Declare1::Data_Path + Copy_Folders_Name; }

QStringList Noted_Copy_Folders()
{
    // With an empty Data_Path the name alone would point into the working directory, so nothing is
    // read then.
    ob::rt::SeqReader r;
    if (Declare1::Data_Path.isEmpty() || !r.open(Copy_Folders_File()))
        return {};
    QStringList folders;
    while (!r.atEnd())
        if (const QString line = r.lineInput(); !line.isEmpty())
            folders << line;
    return folders;
}

void Write_Copy_Folders(const QStringList& folders)
{
    // No folders means no file at all. Otherwise each folder takes one line, the last one ended
    // with CR LF too.
    if (folders.isEmpty())
        QFile::remove(Copy_Folders_File());
    else
        ob::rt::writeTextFile(Copy_Folders_File(), folders.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool Same_Folder(const QString& a, const QString& b)
{
    // The canonical path resolves links and "..", so two spellings of one folder match. It is
    // empty for a folder that does not exist, and two missing folders must not pass as the same
    // one.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

// A copy into a folder other than the data folder: the folder is noted first.
void Note_Copy_Folder(const QString& folder)
{
    if (Declare1::Data_Path.isEmpty() || Same_Folder(folder, Declare1::Data_Path))
        return;
    QStringList folders = Noted_Copy_Folders();
    for (const QString& f : folders)
        if (Same_Folder(f, folder))
            return;
    // Stored absolute, because the next start may run with another working directory.
    folders << QFileInfo(folder).absoluteFilePath();
    Write_Copy_Folders(folders);
}

} // namespace

void Remove_Stale_Copies_Everywhere()
{
    Remove_Stale_Copies(Declare1::Data_Path);
    // The work files of the maintenance commands, with their journals: one
    // left here is from a command that was stopped (the live file is whole).
    if (!Declare1::Data_Path.isEmpty()) {
        // The empty ending stands for the work file itself, so tempdb.mdb goes first and then
        // tempdb.mdb-journal, -wal and -shm. Removing a name that is not there does nothing.
        for (const QString& work : Maintenance_Work_Files)
            for (const char* end : {"", "-journal", "-wal", "-shm"})
                QFile::remove(Declare1::Data_Path + work + QLatin1String(end));
    }
    // A folder that was reached leaves the list, and the next copy into it notes it again. With
    // one backup folder reached and another on a detached drive, only the second is written back.
    QStringList kept;
    for (const QString& folder : Noted_Copy_Folders()) {
        if (QFileInfo(folder).isDir())
            Remove_Stale_Copies(folder);
        else
            kept << folder;   // not reachable now (a drive not attached)
    }
    if (QFileInfo::exists(Copy_Folders_File()))
        Write_Copy_Folders(kept);
}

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
    Note_Copy_Folder(ti.absolutePath());
    ob::rt::faultPoint(ob::rt::fault::Copy);
    // Whatever happens before the rename, the target stays as it was.
    ob::rt::FileReplacement out(ti.absoluteFilePath());
    // Read in pieces of 1 MiB: a file of 2.5 MiB takes three writes, and the empty fourth read
    // ends the loop.
    QByteArray buf;
    while (!out.error() && !(buf = in.read(1 << 20)).isEmpty())
        out.write(buf);
    if (out.error())
        return out.error();
    // An empty read means the end of the file or a read error. Without this test a copy cut short
    // by an error would be renamed over a good target.
    if (in.error() != QFileDevice::NoError)
        return 75;
    return out.place() ? 0 : out.error();
}

int Exit_Copy(const QString& source, const QString& target)
{
    // A missing source needs no claim or check; Copy_DB_File gives its 53.
    if (!QFileInfo::exists(source))
        return Copy_DB_File(source, target);
    // Held to read only: another program that reads the file does not stop
    // the copy, one that holds it or writes to it does, at once.
    const ob::dao::FileClaim claim = ob::dao::FileClaim::take(source, ob::dao::FileClaim::Use::Read);
    // The claim lives until the function returns, so it covers the check and the copy together.
    if (!claim)
        return Exit_Copy_In_Use;
    try {
        if (ob::dao::quickCheckDatabase(source) != u"ok")
            return Exit_Copy_Damaged;
    } catch (const ob::dao::DaoError& e) {
        // Only what the check finds wrong in the file is damage.
        switch (e.number()) {
        case ob::dao::err::Locked: return Exit_Copy_In_Use;
        case ob::dao::err::DiskFull:
        case ob::dao::err::PermissionDenied: return e.number();
        default: return Exit_Copy_Damaged;
        }
    }
    return Copy_DB_File(source, target);
}

QString New_Kept_Copy_Path(const QString& live, const QString& mark)
{
    const QFileInfo li(live);
    // The time is taken once, so the search for used numbers and the new name speak of the same
    // second.
    const QString stem = li.completeBaseName() + mark + QLatin1Char('_')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString suffix = QLatin1Char('.') + li.suffix();
    const QDir dir = li.absoluteDir();
    // Numbered after the highest number taken in that second, so that a
    // copy never takes a name an older one left free (the names keep the
    // order of the copies).
    const QRegularExpression numbered(QStringLiteral("^") + QRegularExpression::escape(stem)
                                      + QStringLiteral("(?:_(\\d+))?") + QRegularExpression::escape(suffix) + u'$');
    // The name without a number counts as 1. If the plain name and "_3" exist, highest is 3 and
    // the new copy becomes "_4", although "_2" is free.
    qlonglong highest = 0;
    for (const QString& f : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch m = numbered.match(f);
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).isEmpty() ? 1 : m.captured(1).toLongLong());
    }
    QString path = dir.filePath(highest == 0 ? stem + suffix : stem + QLatin1Char('_') + QString::number(highest + 1) + suffix);
    // A link whose target is gone does not exist for QFileInfo, yet its name is taken; hence the
    // second test. The first path used highest + 1, so the count goes on from highest + 2.
    for (qlonglong n = highest + 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(stem + QLatin1Char('_') + QString::number(n) + suffix);
    return path;
}

QStringList Kept_Copies(const QString& live, const QString& mark)
{
    const QFileInfo li(live);
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(li.completeBaseName() + mark)
                                  + QStringLiteral("_(\\d{8}_\\d{6})(?:_(\\d+))?\\.")
                                  + QRegularExpression::escape(li.suffix()) + u'$');
    struct Copy {
        QString stamp;
        qlonglong n;
        QString path;
    };
    std::vector<Copy> copies;
    const QDir dir = li.absoluteDir();
    for (const QString& f : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(f);
        if (m.hasMatch())
            copies.push_back({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toLongLong(), dir.filePath(f)});
    }
    // The stamp has a fixed width, so its text order is its time order. The number is compared as
    // a number, which puts "_10" after "_2".
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return std::tie(a.stamp, a.n) < std::tie(b.stamp, b.n); });
    QStringList out;
    for (const Copy& c : copies)
        out << c.path;
    return out;
}

namespace {
bool Same_Path(const QString& a, const QString& b) { return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath(); }
} // namespace

void Prune_Kept_Copies(const QString& live, const QString& mark, const QString& newest, int keep)
{
    QStringList older = Kept_Copies(live, mark);
    // The newest is taken out first and counted apart, so it survives even if the clock was set
    // back and its name sorts as older. With keep at 5 and six older copies, the loop removes two
    // and leaves four beside it.
    older.removeIf([&](const QString& p) { return Same_Path(p, newest); });
    for (qsizetype i = 0; i < older.size() - (keep - 1); ++i) {
        ob::rt::faultPoint(ob::rt::fault::Remove);
        QFile::remove(older[i]);
    }
}

int Remove_Left_Over(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 0;
    ob::rt::faultPoint(ob::rt::fault::Remove);
    return QFile::remove(path) ? 0 : 70;
}

QString In_Use_Text(const QString& live) { return ob::dao::inUseText(live); }

QString Read_Only_Text(const QString& live) { return Save_Failure::Read_Only_Text(live); }

namespace {
// A copy just kept that holds no data, or what the newest copy kept before
// it holds, keeps nothing the user could miss: it goes again, and pushes no
// older copy out. A copy that cannot be read stays: it may be all there is.
void Drop_Needless_Copy(const QString& live, const QString& mark, Replacement& r)
{
    using Unkept = Replacement::Unkept;
    // Only the last earlier copy is compared, not all of them. If reading either file throws,
    // unkept is still No and the new copy stays.
    try {
        const ob::dao::Contents now = ob::dao::contentsOf(r.kept);
        QStringList earlier = Kept_Copies(live, mark);
        earlier.removeIf([&](const QString& p) { return Same_Path(p, r.kept); });
        if (now.empty)
            r.unkept = Unkept::Empty;
        else if (!earlier.isEmpty() && ob::dao::contentsOf(earlier.last()).digest == now.digest) {
            r.unkept = Unkept::Same;
            r.same = earlier.last();
        }
    } catch (const ob::dao::DaoError&) {
        return;
    }
    if (r.unkept != Unkept::No) {
        QFile::remove(r.kept);
        // An empty path tells Replace_Live_File to skip the pruning, and Kept_Text to give the
        // reason instead of a file name.
        r.kept.clear();
    }
}
} // namespace

QString Kept_Text(const QString& done, const QString& what, const Replacement& r)
{
    using Unkept = Replacement::Unkept;
    if (!r.kept.isEmpty())
        return done + QStringLiteral("\r\n") + what + QStringLiteral("は ") + QFileInfo(r.kept).fileName()
               + QStringLiteral(" として残してあります。");
    if (r.unkept == Unkept::Empty)
        return done + QStringLiteral("\r\n") + what + QStringLiteral("は空だったため、コピーは残していません。");
    if (r.unkept == Unkept::Same)
        return done + QStringLiteral("\r\n") + what + QStringLiteral("は、前に残した ") + QFileInfo(r.same).fileName()
               + QStringLiteral(" と同じため、新しいコピーは残していません。");
    // Reached when there was no live file to keep, so the closing message stands alone.
    return done;
}

Replacement Replace_Live_File(const QString& live, const QString& source, const QString& mark,
                              const std::function<bool(const QString& copy)>& accept)
{
    using Outcome = Replacement::Outcome;
    if (!Read_Only_Text(live).isEmpty())
        return {Outcome::Read_Only};
    // Asked before the long copy so that a busy file is refused at once. Another program may still
    // start on it during the copy or the question, which is why the claim below can fail as well.
    if (ob::dao::inUseElsewhere(live))
        return {Outcome::In_Use};
    const QString temp = QFileInfo(live).absoluteDir().filePath(Restore_Work_File);
    if (const int err = Remove_Left_Over(temp))
        return {Outcome::Failed, err};
    if (const int err = Copy_DB_File(source, temp))
        return {Outcome::Failed, err};
    // Removes the work copy on every way out, a refusal or an exception included. After the rename
    // its name is gone and the removal does nothing.
    struct Remove_Temp {
        QString path;
        ~Remove_Temp() { QFile::remove(path); }
    } cleanup{temp};
    // Asked before the claim is taken, so the live file is not held while the user may be reading
    // a message.
    if (accept && !accept(temp))
        return {Outcome::Refused};
    // Held until the new file is in place: nobody starts on the old one meanwhile.
    const ob::dao::FileClaim claim = ob::dao::FileClaim::take(live);
    if (!claim)
        return {Outcome::In_Use};
    QString kept;
    // A missing live file is no failure: nothing is kept and the new file simply takes its place.
    if (QFileInfo::exists(live)) {
        kept = New_Kept_Copy_Path(live, mark);
        if (const int err = Copy_DB_File(live, kept))
            return {Outcome::Failed, err};
    }
    // The kept copy is already on disk when the rename fails, so its path goes back with the
    // error.
    if (const int err = Replace_File(temp, live))
        return {Outcome::Failed, err, kept};
    Replacement done{Outcome::Done, 0, kept};
    if (!kept.isEmpty())
        Drop_Needless_Copy(live, mark, done);
    // Only now that the new file is in place do older copies go.
    if (!done.kept.isEmpty())
        Prune_Kept_Copies(live, mark, done.kept);
    return done;
}

int Replace_File(const QString& from, const QString& to) { return ob::rt::replaceFile(from, to); }

int Remove_Stale_Copies(const QString& folder, const QString& target)
{
    return ob::rt::removeStaleTemporaries(folder, target);
}

} // namespace FrameDb

/*
 * Puts a file layer of its own in front of SQLite's default one and counts there how far the files
 * grow. Writes are charged to one budget shared by all files, while the other calls are handed on
 * to the real layer. Alongside, an auto extension lists each new connection and a close trace
 * takes it off again, so that page limits can be set on the open ones. Both the budget and the
 * list belong to the whole process, not to a holder.
 */
#include "full_disk.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace ob::testsupport {

namespace {

std::vector<sqlite3*> g_connections;
qint64 g_budget = -1;   // bytes the files may still grow by; -1: no limit
// The default layer found before ours took its place; once set, it also tells that g_vfs is filled
// in.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
bool g_registered = false;

// ---- Files that may not grow past the budget --------------------------------------

struct File {
    // Must stay the first member: SQLite only knows a sqlite3_file*, which is cast back to File.
    sqlite3_file base;
    sqlite3_file* real;   // placed behind this struct, in the block SQLite gives
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), buf, n, off); }
// Only growth past the present end costs budget. With 5000 left and a file of 4096 bytes, writing
// 4096 at offset 4096 leaves 904; the same at 8192 is then refused whole, with nothing written or
// charged. Overwriting existing bytes works even at 0.
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    sqlite3_file* r = real(f);
    if (g_budget >= 0) {
        sqlite3_int64 size = 0;
        r->pMethods->xFileSize(r, &size);
        const qint64 grows = std::max<qint64>(0, off + n - size);
        if (grows > g_budget)
            return SQLITE_FULL;
        g_budget -= grows;
    }
    return r->pMethods->xWrite(r, buf, n, off);
}
// Shrinking a file gives nothing back to the budget.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int xUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

// Version 1: no shared memory (the program's journal is a rollback journal)
// and no memory mapping.
const sqlite3_io_methods g_methods = {
    1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // SQLite closes a file whose pMethods is set even if the open failed. Clearing it first and
    // copying its state to `base` afterwards makes xClose reach the real file exactly when that
    // has methods to call.
    file->real->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    file->base.pMethods = file->real->pMethods ? &g_methods : nullptr;
    return rc;
}
int vDelete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
void* vDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void vDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void vDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int vSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

void registerVfs()
{
    if (!g_real) {
        sqlite3_initialize();
        // Has to come before our layer is registered as the default, or it would find itself and
        // call itself without end.
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = sqlite3_vfs{};
        // Version 2 is what makes SQLite look at xCurrentTimeInt64.
        g_vfs.iVersion = 2;
        // SQLite allocates this much for each file: our struct, then the real layer's own, which
        // vOpen places at file + 1.
        g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "ob_full_disk";
        g_vfs.xOpen = vOpen;
        g_vfs.xDelete = vDelete;
        g_vfs.xAccess = vAccess;
        g_vfs.xFullPathname = vFullPathname;
        g_vfs.xDlOpen = vDlOpen;
        g_vfs.xDlError = vDlError;
        g_vfs.xDlSym = vDlSym;
        g_vfs.xDlClose = vDlClose;
        g_vfs.xRandomness = vRandomness;
        g_vfs.xSleep = vSleep;
        g_vfs.xCurrentTime = vCurrentTime;
        g_vfs.xGetLastError = vGetLastError;
        g_vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
    }
    // Stays registered (connections opened through it may outlive the
    // holder); it is the default only while a holder lives.
    sqlite3_vfs_register(&g_vfs, 1);
    g_registered = true;
}

// ---- The connections ------------------------------------------------------------------

int forget(unsigned, void*, void* db, void*)
{
    // For SQLITE_TRACE_CLOSE this argument is the connection itself. Without the removal, pages()
    // and free() would use a closed handle.
    std::erase(g_connections, static_cast<sqlite3*>(db));
    return 0;
}

// Run by SQLite for each connection as it opens; anything but SQLITE_OK would make that open fail.
int note(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    g_connections.push_back(db);
    // A connection has just one trace callback, so code that sets another would replace this one
    // and leave the handle listed after closing.
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, forget, nullptr);
    return SQLITE_OK;
}

void runOn(sqlite3* db, const QString& sql)
{
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

} // namespace

Full_Disk::Full_Disk()
{
    registerVfs();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(note));
}

// The limits are lifted first, as connections may stay open and go on writing through our layer.
Full_Disk::~Full_Disk()
{
    free();
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(note));
    if (g_registered)
        sqlite3_vfs_register(g_real, 1);
    g_registered = false;
}

// Paths are compared in canonical form, so links and relative names match. The file must exist,
// since the canonical path is empty otherwise.
void Full_Disk::pages(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (sqlite3* db : g_connections) {
        const char* file = sqlite3_db_filename(db, "main");
        if (!file || QFileInfo(QString::fromUtf8(file)).canonicalFilePath() != wanted)
            continue;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
        const qint64 n = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        // A database of 12 pages gets a limit of 12: its pages can still be rewritten, but a 13th
        // is refused.
        runOn(db, QStringLiteral("PRAGMA max_page_count = %1").arg(n));
    }
}

// Sets the budget anew rather than adding to it; 0 refuses all growth and a negative number lifts
// the limit.
void Full_Disk::bytes(qint64 n) { g_budget = n; }

void Full_Disk::free()
{
    g_budget = -1;
    // The largest page count SQLite allows, set on every listed connection whether or not pages()
    // limited it.
    for (sqlite3* db : g_connections)
        runOn(db, QStringLiteral("PRAGMA max_page_count = 4294967294"));
}

} // namespace ob::testsupport

// What the main window needs of the two databases: opening and closing them,
// the names of the master index, and the byte copies made at program end.
//
// The opening and closing routines belong to the database module; the
// frame reaches them through this binding, which the program sets at start
// (BindDatabaseModule) and tests replace. With nothing bound the databases
// count as not open: the master index is empty and no copy is made.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace FrameDb {

struct Binding {
    std::function<void()> DB_Open_RTN;        // both databases, the list query, the master index
    std::function<void()> DB_Close_RTN;       // every recordset, then both databases
    std::function<void()> Close_Tables;       // the 積算2, 材積1 and 積算1 recordsets
    std::function<QStringList()> Index_Names; // TBL名称 of the master index in ソート order
    // After an opening: whether each database is fully in use (the estimate
    // database with its list query, the master database with its index).
    // Unset: its open flag decides.
    std::function<bool()> Sekisan_Ready, Tanka_Ready;
};
Binding& binding();

// Runs the bound opening and notes, for each database, whether it opened
// and is fully in use; a database that failed once in this run is not
// copied at program end, even if a later opening succeeds.
void Open();
void Close();
QStringList Index_Names();

// The estimate database open now and fully in use (its tables and list
// query present): estimates can be started, opened, copied and stored.
bool Sekisan_In_Use();

// True when the database opened at every opening in this run.
bool Sekisan_Opened_Clean();
bool Tanka_Opened_Clean();
void Reset_Run_State();   // a new run (tests)

// Byte copy of a closed database file through a temporary file in the
// target's folder ("<target>.obtmp-" and six letters or digits, locked while
// it is written), written to disk and renamed into place. 0 on success, else
// the error number: 53 source missing, 61 disk full, 70 target or folder not
// writable, 75 any other failure. A failed copy leaves the old target.
int Copy_DB_File(const QString& source, const QString& target);

// The exit copy of a database at program end: made only of a file that
// passes the engine's quick check, so that a file damaged inside its pages
// never replaces a good copy, and that no other program is using (nobody
// writes it while it is checked and copied). 0, Exit_Copy_Damaged or
// Exit_Copy_In_Use (the old copy stays either way), or the copy's error
// number.
inline constexpr int Exit_Copy_Damaged = -2;
inline constexpr int Exit_Copy_In_Use = -3;
int Exit_Copy(const QString& source, const QString& target);

// A new name beside `live` for a copy the program keeps of it before it is
// replaced: "OBSekisan10.mdb" with mark "_復元前" gives
// "OBSekisan10_復元前_20261218_093005.mdb" (the date and time), numbered
// "…_2", "…_3" after the highest number taken in that second; no kept copy is
// ever overwritten, and the names keep the order of the copies.
QString New_Kept_Copy_Path(const QString& live, const QString& mark);

// The copies kept of `live` with `mark` (New_Kept_Copy_Path), oldest first.
QStringList Kept_Copies(const QString& live, const QString& mark);
// Removes the older kept copies of `live` with `mark` until `keep` remain,
// `newest` (the copy just kept) among them whatever its name.
inline constexpr int Kept_Copies_Kept = 5;
void Prune_Kept_Copies(const QString& live, const QString& mark, const QString& newest, int keep = Kept_Copies_Kept);

// Removes a work file left by an interrupted run; 70 when it cannot be removed.
int Remove_Left_Over(const QString& path);

// "<file name> は他のプログラムで使用中です。"
QString In_Use_Text(const QString& live);

// Why the database file `live` cannot be written (the file or its folder
// read-only), naming it; empty when it can be.
QString Read_Only_Text(const QString& live);

// Puts `source` in place of the closed database file `live`: copied beside
// it as "temprs.mdb", offered to `accept` (which tells the user why when it
// refuses), then under the sole use of `live` (ob::dao::FileClaim) the live
// file is kept under a new name (New_Kept_Copy_Path with `mark`) and the
// copy renamed over it; then only the newest Kept_Copies_Kept copies with
// `mark` stay. Refused before anything changes while another
// program uses `live` or a write of its is unfinished, and while `live` or
// its folder cannot be written (Read_Only: the file the user protected
// stays as it is).
//
// A kept copy that holds no data, or the same data as the newest copy kept
// before it with `mark`, is not kept: it would only push an older copy out.
// One that cannot be read (a damaged file) is kept.
struct Replacement {
    enum class Outcome { Done, In_Use, Read_Only, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    int err = 0;    // Failed: the error number of the copy
    QString kept{}; // Done: the kept copy (empty when none was kept)
    // Done, the live file not kept: it held nothing (Empty), or what `same`
    // (the newest copy kept before) holds.
    enum class Unkept { No, Empty, Same } unkept = Unkept::No;
    QString same{};
};
Replacement Replace_Live_File(const QString& live, const QString& source, const QString& mark,
                              const std::function<bool(const QString& copy)>& accept = {});

// A closing message `done` with what became of the file replaced, `what`
// ("初期化前のデータ"): "…は <kept file> として残してあります。", or why no
// copy of it was kept.
QString Kept_Text(const QString& done, const QString& what, const Replacement& r);

// Renames a file over another after writing it to disk, and writes the
// folder's entry to disk: the target is the old file or the new one, never
// a mixture. 0, or 61, 70, 75 as for Copy_DB_File.
int Replace_File(const QString& from, const QString& to);

// Removes the temporaries of copies that ended before their rename (the
// program stopped or killed): in `folder`, those no running copy holds;
// with `target`, only those of that file name. The number removed.
int Remove_Stale_Copies(const QString& folder, const QString& target = QString());

// The folders outside the data folder that copies were made into (the
// backups), noted in the data folder's "OBCopyFolders.dat" before each such
// copy starts, so that the next start finds what a killed copy left there.
inline const QString Copy_Folders_Name = QStringLiteral("OBCopyFolders.dat");
// The maintenance commands' work files in the data folder: the target of a
// compaction and the checked copy of a restore.
inline const QString Compact_Work_File = QStringLiteral("tempdb.mdb");
inline const QString Restore_Work_File = QStringLiteral("temprs.mdb");
inline const QStringList Maintenance_Work_Files{Compact_Work_File, Restore_Work_File};

// At start: the stale temporaries of the data folder and of every noted
// folder removed, and the maintenance work files a stopped command left in
// the data folder; a folder that cannot be reached now stays noted.
void Remove_Stale_Copies_Everywhere();

} // namespace FrameDb

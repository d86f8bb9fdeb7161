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

// Renames a file over another after writing it to disk, and writes the
// folder's entry to disk: the target is the old file or the new one, never
// a mixture. 0, or 61, 70, 75 as for Copy_DB_File.
int Replace_File(const QString& from, const QString& to);

// Removes the temporaries of copies that ended before their rename (the
// program stopped or killed): in `folder`, those no running copy holds;
// with `target`, only those of that file name. The number removed.
int Remove_Stale_Copies(const QString& folder, const QString& target = QString());

} // namespace FrameDb

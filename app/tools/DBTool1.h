// Database maintenance: backup and restore of the estimate database and the
// master database, their optimisation (renumbering of every counter key of
// the estimate database, then compaction of both files) and the repair of
// the estimate database.
//
// Every change to a database file is whole or nothing: the renumbering and
// the deletion pass each run in one transaction, a compacted or restored file
// is written beside the live one, checked, and renamed over it. No question
// is asked and no event is processed while a transaction is open.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace DBTool1 {

// ---- The commands of the Tools menu -----------------------------------------
void BackUp_Sekisan_RTN();
void ReStore_Sekisan_RTN();
void BackUp_Tanka_RTN();
void ReStore_Tanka_RTN();
void DB_Saitekika_RTN();
void DB_Shuufuku_RTN();
// The exit copy ("BKSekisan10.mdb", "BKTanka10.mdb") put back over a
// database that does not open; the file it replaces is kept beside it.
void Restore_BK_Sekisan();
void Restore_BK_Tanka();

// Registers the commands under the names the main window calls.
void Register_Routines();

// ---- Renumbering and repair (the estimate database open in DB_Sekisan) ------

// What a renumbering or a deletion pass removed: detail lines and timber
// lines that belong to no place in an estimate, and customer references to
// customers that do not exist (set to 0).
struct Cleanup_Counts {
    int Lines = 0;
    int Timber = 0;
    int Kokyaku_Refs = 0;
    bool Any() const { return Lines || Timber || Kokyaku_Refs; }
};

// Gives headers, detail lines, timber lines and customers new keys from 1 and
// carries them into every reference, in one transaction; leaves the database
// open and its table recordsets closed. A failure throws and leaves the
// database as it was.
Cleanup_Counts Renumber_RTN();
// Deletes the detail lines that belong to no place in an estimate, in one
// transaction. Throws on failure, the database unchanged.
Cleanup_Counts Orphan_Delete_RTN();

// ---- Rules shared with the tests ---------------------------------------------

// The ancestor IDs a hierarchy path names: "0" gives none, "0_12_57" gives
// 12, 57. No value for a path that is empty, does not start at the root "0",
// has an empty or non-numeric segment, or names an ancestor twice.
std::optional<std::vector<int>> Path_Ancestors(const QString& path);

enum class Kind { Sekisan, Tanka };
// Why a database file cannot stand in for the live database of that kind
// (empty when it can): it must open, pass the engine's full check and hold
// the tables of that database.
QString Database_Refusal(const QString& path, Kind kind);

} // namespace DBTool1

// Points where tests stop or kill a maintenance run.
namespace DBTool1Hooks {
// Called after each step, by name ("Copy_temp_s2", "Replace 積算1", "Compact 見積" …).
inline std::function<void(const QString& step)> Step_Done;
} // namespace DBTool1Hooks

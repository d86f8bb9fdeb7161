// File helpers of the maintenance module.
#pragma once

#include "DBTool1.h"

#include <QString>

namespace DBTool1 {

// A file in the folder of the live database.
QString Beside(const QString& live, const QString& name);
// "OBSekisan10.mdb" with mark "_復元前" gives "OBSekisan10_復元前.mdb" beside it.
QString Kept_Copy_Path(const QString& live, const QString& mark);

// "<file name> は他のプログラムで使用中です。"
QString In_Use_Text(const QString& live);

// Removes a file left by an interrupted run; 70 when it cannot be removed.
int Remove_Stale(const QString& temp);

// Compacts the closed database `live` into `temp` (a stale one removed
// first), checks the result and renames it over `live`; refused while
// another program uses `live` or has written it meanwhile. Empty on success,
// else what went wrong; `live` is then untouched and `temp` gone.
QString Compact_File(const QString& live, const QString& temp, Kind kind);

} // namespace DBTool1

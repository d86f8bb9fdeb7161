// File helpers of the maintenance module.
#pragma once

#include "DBTool1.h"

#include <QString>

namespace DBTool1 {

// Compacts the closed database `live` into `temp` (a stale one removed
// first), checks the result and renames it over `live`; refused while
// another program uses `live` or has written it meanwhile. Empty on success,
// else what went wrong; `live` is then untouched and `temp` gone.
QString Compact_File(const QString& live, const QString& temp, Kind kind);

} // namespace DBTool1

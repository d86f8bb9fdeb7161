// Copy as new: a new estimate header with the texts and totals of an
// existing estimate and today's creation date, and copies of all its detail
// and timber-volume lines, whose hierarchy paths are rewritten to name the
// new line IDs. The whole copy is one transaction: it is stored complete or
// not at all.
#pragma once

#include <QString>
#include <map>

namespace DBTool2 {

// The estimate number of the new estimate, and the copied estimate's number.
inline int New_Mitumori_No = 0;
inline int Save_Mitumori_No = 0;

// Old line ID -> new line ID.
using Id_Map = std::map<qint32, qint32>;

// Copies the estimate whose number is in Mitumori_No inside the estimate
// database DB_Sekisan.
// Reports an estimate that no longer exists ("選択が無効です。", then
// Mitumori_No = 0) and a failed copy (nothing of it stays) through the
// prompter. True when the new estimate is complete; New_Mitumori_No then
// holds its number.
bool Copy_Mitumori_RTN();

// A hierarchy path with every ancestor ID replaced through the map: the
// components after the root keep their place, a component without an entry
// (and the root) stays as it is.
QString Rewrite_Path(const QString& Old_Path, const Id_Map& Map);

} // namespace DBTool2

// Totals of the open estimate: the five sums of Goukei_Array rebuilt from the
// stored detail and timber-volume lines, shown in the main window's status bar.
#pragma once

#include "runtime/money.h"

#include <QString>

#include <array>

namespace ob::dao {
class Recordset;
}

namespace Keisan {

// Reads RS_qdMitumori2_1 and RS_qdZaiseki1_1 as they stand (a closed one
// counts as empty), rewrites Goukei_Array and the panels 2, 4, 6, 8 and 10,
// then has the main window refresh its totals panel.
void Goukei_Keisan();

// The five amounts the current line of rs (a detail or timber-volume
// recordset) adds to Goukei_Array when it counts, in that array's order: a
// Null field adds nothing.
std::array<ob::rt::Money, 5> Line_Amounts(ob::dao::Recordset& rs);

// The five boxes of the totals panel for an estimate amount, as they show
// it: the amount, its consumption tax, the amount with tax, the profit
// (amount - Goukei_Array[3]) and the discount (Goukei_Array[0] - amount).
std::array<QString, 5> Goukei_Box_Texts(ob::rt::Money amount);

} // namespace Keisan

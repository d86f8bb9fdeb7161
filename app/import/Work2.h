// The staging grid of standard lines into the estimate: eight columns
// (名称 … 備考) below the detail-entry screen, moved as detail lines (or, on
// a timber-volume level, as 材種 and 備考 only), the rows left saved as
// "名称","規格","単位","数量","原価","単価","仕入原価","備考".
#pragma once

#include "CSVImport.h"

namespace Work2 {

const CSV_Import::Staging_Declaration& Declaration();
// "Work2.Unload" and "Work2.Work2_Resize2".
void Register_Routines();

} // namespace Work2

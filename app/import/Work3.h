// "Work3": the staging grid of timber lines for the estimate, under the
// detail-entry screen. "移　　動" writes the selected rows into the detail
// grid: timber-volume lines (volume and amounts calculated) on a timber
// list, standard lines (規格・仕様 from grade and dimensions, no prices) on
// a level of detail lines.
#pragma once

#include "CSVImport.h"

class CSV_Sheet;

namespace Work3 {
const CSV_Import::Staging_Declaration& Declaration();
void Register_Routines();   // "Work3.Unload", "Work3.Work3_Resize2"
// The open sheet, or nullptr.
CSV_Sheet* Instance();
void Move(CSV_Sheet& sheet);
} // namespace Work3

// "Work4": the staging grid of standard lines for a master, under the
// master editor. "移　　動" writes the selected rows after the last line of
// the master editor's grid, by the layout of the master open in it; the
// master stores them when the editor closes.
#pragma once

#include "CSVImport.h"

class CSV_Sheet;

namespace Work4 {
const CSV_Import::Staging_Declaration& Declaration();
void Register_Routines();   // "Work4.Unload", "Work4_Resize2"
CSV_Sheet* Instance();
void Move(CSV_Sheet& sheet);
} // namespace Work4

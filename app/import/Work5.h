// "Work5": the staging grid of timber lines for a master, under the master
// editor. "移　　動" writes the selected rows after the last line of the
// master editor's grid: timber lines with their 材積 into a timber master,
// standard lines (規格・仕様 from grade and dimensions, 単位 "ｍ3", the
// prices per m³) into a standard master. It stays open when the master
// editor closes, so that the rows can go into another master.
#pragma once

#include "CSVImport.h"

class CSV_Sheet;

namespace Work5 {
const CSV_Import::Staging_Declaration& Declaration();
void Register_Routines();   // "Work5.Unload", "Work5_Resize2"
CSV_Sheet* Instance();
void Move(CSV_Sheet& sheet);
// The question before timber rows go into a standard master.
QString Standard_Master_Question();
} // namespace Work5

// The column-mapping dialog of standard lines into the estimate: eight
// targets (名称 … 備考) for the staging grid Work2.
#pragma once

#include "CSVImport.h"

namespace GetCSV {

const CSV_Import::Dialog_Declaration& Declaration();
// "GetCSV.Show", the frame's CSV command on a detail level of standard lines.
void Register_Routines();

} // namespace GetCSV

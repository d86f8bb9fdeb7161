// "GetCSV3": the column-mapping dialog of standard lines for a master
// (名称 … 備考, four prices); it opens Work4.
#pragma once

#include "CSVImport.h"

namespace GetCSV3 {
const CSV_Import::Dialog_Declaration& Declaration();
void Register_Routines();   // "GetCSV3.Show"
} // namespace GetCSV3

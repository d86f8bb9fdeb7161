// "GetCSV2": the column-mapping dialog of timber lines for the estimate
// (材種 … 備考, the unit options of 厚, 幅 and 長); it opens Work3.
#pragma once

#include "CSVImport.h"

namespace GetCSV2 {
const CSV_Import::Dialog_Declaration& Declaration();
void Register_Routines();   // "GetCSV2.Show"
} // namespace GetCSV2

// "GetCSV4": the column-mapping dialog of timber lines for a master
// (材種 … 備考, four prices per m³, the unit options); it opens Work5.
#pragma once

#include "CSVImport.h"

namespace GetCSV4 {
const CSV_Import::Dialog_Declaration& Declaration();
void Register_Routines();   // "GetCSV4.Show"
} // namespace GetCSV4

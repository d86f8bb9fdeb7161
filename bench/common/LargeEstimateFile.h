// The estimate database of a builder after years of use, for the benchmarks
// that must show what a user waits for on a full file: 300 estimates of 900
// detail lines each in three levels (270,000 lines), 30 timber lines under
// each estimate, 200 customers, keys with the gaps that deleted estimates
// and lines leave behind; about 56 MB.
//
// The file is made from the ready data folder's estimate database the first
// time a benchmark asks for it, and kept in the build folder's bench-data
// (or the folder OB_BENCH_DATA_DIR names) for the runs after it.
#pragma once

#include <QString>

namespace benchdata {

struct Large_File_Shape {
    int Estimates = 300;
    int Tops = 9;       // first-level lines of an estimate
    int Middles = 9;    // second-level lines under each first-level line
    int Leaves = 10;    // third-level lines under each second-level line
    int Timber = 30;    // timber lines of an estimate, under its first leaves
    int Customers = 200;
    int Lines_Per_Estimate() const { return Tops * (1 + Middles * (1 + Leaves)); }
};

// The path of the large estimate database, made if it is not there yet.
QString Large_Estimate_File();

// Fills `folder` with the ready data folder, its estimate database replaced
// by a copy of the large one.
void Copy_Large_Data_Folder(const QString& folder);

// The numbers of rows the large file holds in 積算1, 積算2, 材積1 and 顧客.
struct Large_File_Rows {
    int Headers, Lines, Timber, Customers;
};
Large_File_Rows Large_File_Row_Counts();

} // namespace benchdata

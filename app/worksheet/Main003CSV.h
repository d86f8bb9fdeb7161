// The worksheet CSV file: a header line and one line per worksheet row, every
// field quoted (embedded quotes doubled), CR LF after every line, CP932.
// Detail lines give 11 fields, or 16 with the purchase-cost columns; timber
// lines 16 or 21. The rows written are the used rows but the subtotal row
// (found by its marker) and the empty row that stands just above it.
#pragma once

#include "GridCells.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Main003CSV {

// The header names of the file, by the layout and the options in force.
QStringList Header(bool timber);
// The grid rows the file holds, in grid order.
std::vector<int> Rows_Written(const GridWindow::Cells& cells, bool timber);
// The whole text; empty when no row is to be written.
QString CSV_Text(const GridWindow::Cells& cells, bool timber);
// Writes the file through a temporary file. "データがありません。" when no
// row is to be written (nothing is created), the system's failure message
// when the file cannot be written (an older file stays as it was); false then.
bool Write_CSV_File(const GridWindow::Cells& cells, bool timber, const QString& path);

} // namespace Main003CSV

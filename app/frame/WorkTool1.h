// The open-file dialogs of the imports: choose a sibling-product file or a
// CSV file, remember its folder for the next dialog of the same family, and
// open the window that reads it.
#pragma once

#include <QString>

namespace WorkTool1 {

void Read_File_RTN();       // by Read_Kind: structure, fittings or room-area file
void Read_CSV_RTN();        // CSV lines into the open estimate
void Read_Mast_CSV_RTN();   // CSV lines into the open master

// The folder of a chosen path, up to and including its last separator ("\"
// or "/"); empty when it has none.
QString Folder_Of(const QString& path);

} // namespace WorkTool1

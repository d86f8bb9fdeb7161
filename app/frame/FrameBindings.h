// Connects the frame to the database module as the program starts.
#pragma once

#include <QString>

namespace Frame {

void Bind_Program_Modules();

// Asks where the pseudo printer "PDF" writes the job `title` ("<title>.pdf"
// proposed); empty when the user cancels. The extension is added when left out.
QString Ask_Pdf_File(const QString& title);

// Tells `told` ("データベースに異常があります。" naming the file) and what
// can be done: the repair when both files opened (the damage is inside the
// data), otherwise, in the same box, where the exit copy of the file that
// would not open lies, with the offer to restore it once the maintenance
// routines offer that.
void Database_Failure_RTN(const QString& told);

} // namespace Frame

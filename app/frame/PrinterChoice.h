// The printer chosen in the printer setup, kept in the program's own
// settings file in the data folder with the folder a PDF file was last
// saved to, so that both hold from one start of the program to the next.
// The system's default printer is never changed.
#pragma once

#include <QString>

namespace Printer_Choice {

// The settings file: the printer's name, then the PDF folder, one quoted
// value a line; an empty name means the system's default printer.
inline const QString File_Name = QStringLiteral("OBPrinter.dat");
QString File_Path();

// Reads the kept choice into Frame::Current_Printer and the PDF folder
// (program start); asks nothing of the spooler.
void Load();
// Writes both; false, with a message for the user, when the file could
// not be written (the old one then stays).
bool Save(QString* message = nullptr);

// The printer a print run opens: the kept one while the spooler has that
// queue; otherwise the system's default (empty), the user told once in
// this run of the program that the kept printer is gone.
QString For_Run();

// The folder the PDF file dialog opens in: the one last saved to, else the
// user's documents folder.
QString Pdf_Folder();
void Set_Pdf_Folder(const QString& folder);

// The printer setup command: the spooler's printers offered, the choice
// kept. A spooler that does not answer is said so, nothing changed.
void Choose();

// Forgets what was read (tests).
void Reset();

} // namespace Printer_Choice

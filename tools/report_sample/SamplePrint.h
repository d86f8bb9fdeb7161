// Printing a sample estimate through the program's print run: the data a
// print command takes, and a run of report modules into a PDF file on the
// pseudo printer "PDF", or onto a queue of the spooler.
#pragma once

#include "ReportModule.h"
#include "SampleEstimate.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Report_Sample {

// The print command's data for an estimate (standard Gothic font, no offsets).
void Take_Print_Data(const Estimate& e, int32_t kaipage = 0, int16_t zero = 0);

// Opens the print run's printer on the pseudo printer "PDF", writing into `pdf`.
void Open_Pdf_Run(const QString& pdf);

// One print command: the modules' entries in order with one page counter,
// in mode "print" into `pdf`, templates from `dataFolder`. False when an
// entry answered False or the file was not written.
bool Print_To_Pdf(const Estimate& e, const QString& dataFolder, const QString& pdf,
                  const std::vector<Reports::Report_Module*>& modules);
// The same through the print dialogs' table of modules, by name, in the
// order given (the modules registered first).
bool Print_To_Pdf(const Estimate& e, const QString& dataFolder, const QString& pdf, const QStringList& modules);

// The same modules by name onto the spooler's queue `queue` (of the
// CUPS_SERVER of the environment), as the print dialogs print. False when an
// entry answered False; a queue that cannot be opened or end the job raises.
bool Print_To_Printer(const Estimate& e, const QString& dataFolder, const QString& queue, const QStringList& modules);

} // namespace Report_Sample

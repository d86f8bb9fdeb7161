// Prints the sample renovation estimate, breakdown then detail on A4
// portrait, through the report modules into a PDF file:
//   ob_report_sample <folder with the templates> <file.pdf> [detail pages]
#include "PMA4Tate1.h"
#include "PUA4Tate1.h"
#include "SamplePrint.h"

#include "forms/Prompter.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Only the pseudo printer "PDF": the sample never reaches a real queue.
    ::setenv("CUPS_SERVER", "/nonexistent/ob-report-sample.sock", 1);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <templates folder> <file.pdf> [detail pages]\n", argv[0]);
        return 2;
    }
    // The modules' messages go to the terminal: the tool runs without a screen.
    ob::forms::ScriptedPrompter prompter;
    const int pages = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::vector<Report_Sample::Line> lines = Report_Sample::Renovation_Lines(pages);
    const Report_Sample::Estimate e = Report_Sample::Build(lines, Report_Sample::Renovation_Amount(lines));
    const bool ok = Report_Sample::Print_To_Pdf(e, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                                {&PUA4Tate1::Module(), &PMA4Tate1::Module()});
    for (const auto& asked : prompter.asked)
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(asked.title), qUtf8Printable(asked.text));
    if (!ok)
        std::fprintf(stderr, "the sample was not printed\n");
    return ok ? 0 : 1;
}

// Prints an estimate through the report modules into a PDF file, the way a
// print dialog calls them (one print run, the page number a module hands on
// passed to the next):
//   ob_report_sample <templates folder> <file.pdf> [--pages N] [--lines FILE] MODULE…
// or the same pages onto a queue of the spooler (the CUPS_SERVER of the
// environment), as the print dialogs print them:
//   ob_report_sample <templates folder> --printer QUEUE [--pages N] [--lines FILE] MODULE…
// Without --lines it prints the sample renovation estimate, grown to about N
// detail pages (3 unless given); with it the lines of FILE, a UTF-8 CSV file
// with the header row "階層,名称,規格,単位,数量,単価,金額,備考". Without a
// MODULE it prints the breakdown and then the detail on A4 portrait.
#include "ReportModules.h"
#include "SamplePrint.h"

#include "forms/Prompter.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

namespace {

int Usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s <templates folder> <file.pdf> [--pages N] [--lines FILE] MODULE...\n"
                 "       %s <templates folder> --printer QUEUE [--pages N] [--lines FILE] MODULE...\n",
                 self, self);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Into a file, only the pseudo printer "PDF": no page reaches a real queue.
    const bool toPrinter = argc > 2 && std::strcmp(argv[2], "--printer") == 0;
    if (!toPrinter)
        ::setenv("CUPS_SERVER", "/nonexistent/ob-report-sample.sock", 1);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < (toPrinter ? 4 : 3))
        return Usage(argv[0]);
    const QString target = toPrinter ? args[3] : args[2];
    std::optional<int> pages;
    QString linesFile;
    QStringList modules;
    for (qsizetype i = toPrinter ? 4 : 3; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("--pages") || a == QLatin1String("--lines")) && i + 1 >= args.size())
            return Usage(argv[0]);
        if (a == QLatin1String("--pages")) {
            bool ok = false;
            pages = args[++i].toInt(&ok);
            if (!ok || *pages < 1) {
                std::fprintf(stderr, "--pages takes a number of pages from 1, not \"%s\"\n", qUtf8Printable(args[i]));
                return 2;
            }
        } else if (a == QLatin1String("--lines")) {
            linesFile = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage(argv[0]);
        } else {
            modules << a;
        }
    }
    if (pages && !linesFile.isEmpty()) {
        std::fprintf(stderr, "--pages grows the sample estimate; it has no meaning with --lines\n");
        return 2;
    }
    if (modules.isEmpty())
        modules = {QStringLiteral("PUA4Tate1"), QStringLiteral("PMA4Tate1")};
    Reports::Register_Modules();
    for (const QString& m : modules)
        if (!Report_Modules::Has(m)) {
            std::fprintf(stderr, "no report module \"%s\"\n", qUtf8Printable(m));
            return 2;
        }

    std::vector<Report_Sample::Line> lines;
    std::optional<double> amount;
    if (!linesFile.isEmpty()) {
        QFile f(linesFile);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qUtf8Printable(linesFile), qUtf8Printable(f.errorString()));
            return 1;
        }
        QString error;
        const auto read = Report_Sample::Lines_From_Csv(f.readAll(), &error);
        if (!read) {
            std::fprintf(stderr, "%s: %s\n", qUtf8Printable(linesFile), qUtf8Printable(error));
            return 1;
        }
        lines = *read;
    } else {
        lines = Report_Sample::Renovation_Lines(pages.value_or(3));
        amount = Report_Sample::Renovation_Amount(lines);
    }

    // The modules' messages go to the terminal: the tool runs without a screen.
    ob::forms::ScriptedPrompter prompter;
    bool ok = false;
    try {
        const Report_Sample::Estimate e = Report_Sample::Build(lines, amount);
        ok = toPrinter ? Report_Sample::Print_To_Printer(e, args[1], target, modules)
                       : Report_Sample::Print_To_Pdf(e, args[1], target, modules);
    } catch (const std::exception& error) {
        // An estimate the table cannot hold (a sum beyond the money range).
        std::fprintf(stderr, "%s\n", error.what());
    }
    for (const auto& asked : prompter.asked)
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(asked.title), qUtf8Printable(asked.text));
    if (!ok)
        std::fprintf(stderr, "the estimate was not printed\n");
    return ok ? 0 : 1;
}

// A detail estimate of 100 pages printed to PDF through the detail module,
// end to end from the module's entry (template loads, layout, gather, fill,
// the kit's drawing, the PDF file), against the same texts drawn straight
// onto a QPdfWriter in the same run: the form's rules, boxes and captions
// and the page's texts, from the description the templates are written from,
// at the same places in the same fonts, clipped to the objects' margins. The
// two runs alternate in every iteration; the medians of the seconds and of
// the ratio kit / direct (ratio_to_direct) are the figures (goal at most 2, and at most 0.5 s
// for the 100 pages), with the ratio of the two files' sizes and the module's
// own share (loads, layout, gather and fill, with no page sent) beside them. LibreOffice
// headless converting the same printed lines (a UTF-8 CSV read as UTF-8, every
// field as the text it is) to PDF is printed beside it as the user-level reference, when it is installed
// and its PDF is read back holding every one of those texts.
// The detail with a header page (header page and body pages, both templates
// laid out once per load) prints 100 pages in the same run: its seconds and
// its ratio to the detail's 100 pages (goal at most 1.2) are beside them.
#include <benchmark/benchmark.h>

#include "PMA4MTate1.h"
#include "PMA4Tate1.h"
#include "Declare1.h"
#include "PrintRun.h"
#include "SamplePrint.h"
#include "TemplateForms.h"
#include "TemplateInventory.h"

#include "forms/Prompter.h"
#include "forms/Units.h"
#include "gdi/DeviceContext.h"
#include "spooler/PrintJob.h"

#include "CWRReport.h"

#include "../common/DirectForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDetailPages = 100;


QApplication* App()
{
    static int argc = 1;
    static char name[] = "bench_report_pdf";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("CUPS_SERVER", "/nonexistent/ob-bench-cups.sock", 1);   // only the pseudo printer "PDF"
        return new QApplication(argc, argv);
    }();
    return app;
}

QString Templates() { return QStringLiteral(OB_PRISTINE_DATA_DIR); }

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The lines the kit prints, page after page: one CSV line per page line that
// holds a text, the line's texts in the page's family order.
QString Printed_Lines_Csv(const std::vector<Reports::Page_Buffer>& pages, QStringList& texts)
{
    const auto quoted = [](QString t) { return u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    QString out;
    for (const Reports::Page_Buffer& page : pages) {
        for (int line = 1; line <= page.Shape().lines; ++line) {
            QStringList fields;
            bool any = false;
            for (const QString& family : page.Shape().families) {
                const QString t = page.Text(family + QString::number(line));
                any = any || !t.trimmed().isEmpty();
                fields << quoted(t);
                if (!t.trimmed().isEmpty())
                    texts << t;
            }
            if (any)
                out += fields.join(u',') + u'\n';
        }
    }
    return out;
}

// A text without its blanks, as a PDF's text may come out split and its
// full-width spaces read back as plain ones.
QString Without_Blanks(QString t)
{
    t.removeIf([](QChar c) { return c.isSpace(); });
    return t;
}

// One conversion of `csv` to a PDF in `folder` by LibreOffice headless, on
// its own profile (an office the user has open elsewhere is not asked to do
// it): every field is taken as the text it is (quoted fields as text, no
// special numbers), read as UTF-8. False, with the reason printed, when it
// does not finish.
bool Office_Converts(const QString& soffice, const QString& csv, const QString& folder, const QString& profile)
{
    QProcess p;
    // The CSV filter's options: comma, double quote, UTF-8 (76), from line 1,
    // no column formats, the default language, quoted fields as text, no
    // special numbers: "4,658,570" and "001" print as typed, not as numbers.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1,,0,true,false"),
                      QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), folder, csv});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("user-level reference: LibreOffice did not convert the lines (%s); not measured\n",
                    qPrintable(QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
        return false;
    }
    return true;
}

// Seconds LibreOffice headless takes to turn the printed lines, as a UTF-8
// CSV read as UTF-8, into a PDF; negative when it is not installed or its
// PDF does not hold the lines' texts (then its time is not a reference).
// Its profile is made by a first conversion that is not timed, as a user's
// office has its profile before it prints.
double LibreOffice_Seconds(const std::vector<Reports::Page_Buffer>& pages, const QString& folder)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("user-level reference: LibreOffice (soffice) is not installed here; not measured\n");
        return -1;
    }
    const QString csv = folder + QStringLiteral("/bench_report_lines.csv");
    const QString pdf = folder + QStringLiteral("/bench_report_lines.pdf");
    QStringList texts;
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(Printed_Lines_Csv(pages, texts).toUtf8());
    f.close();
    QTemporaryDir profile(folder + QStringLiteral("/bench_report_office_XXXXXX"));
    if (!profile.isValid() || !Office_Converts(soffice, csv, folder, profile.path()))
        return -1;
    QFile::remove(pdf);
    const auto t0 = Clock::now();
    if (!Office_Converts(soffice, csv, folder, profile.path()))
        return -1;
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Its PDF must hold every printed text, read right, before its time counts.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(120000) || text.exitCode() != 0) {
        std::printf("user-level reference: its PDF could not be read back; not measured\n");
        return -1;
    }
    const QString got = Without_Blanks(QString::fromUtf8(text.readAllStandardOutput()));
    for (const QString& t : texts) {
        if (!got.contains(Without_Blanks(t))) {
            std::printf("user-level reference: its PDF lacks \"%s\"; not measured\n", qPrintable(t));
            return -1;
        }
    }
    return seconds;
}

void BM_DetailEstimateToPdf(benchmark::State& state)
{
    App();
    if (!QFile::exists(Templates() + QStringLiteral("/A4TateM1.v30"))) {
        state.SkipWithError("no templates in the data folder: build the data target first");
        return;
    }
    const QString folder = QDir::tempPath();
    const QString kitFile = folder + QStringLiteral("/bench_report_kit.pdf");
    const QString directFile = folder + QStringLiteral("/bench_report_direct.pdf");
    // The sample grown until its detail takes 100 pages.
    Report_Sample::Estimate e;
    std::vector<Reports::Page_Buffer> pages;
    for (int items = kDetailPages; pages.size() < size_t(kDetailPages); ++items) {
        const std::vector<Report_Sample::Line> lines = Report_Sample::Renovation_Lines(items);
        e = Report_Sample::Build(lines, Report_Sample::Renovation_Amount(lines));
        pages = Report_Sample::Gather_All(PMA4Tate1::Config(), e);
    }
    const directform::Direct_Form form = directform::Describe_Form(QStringLiteral("A4TateM1"));
    // The page's texts by object name, as each page is drawn.
    const auto texts = [&pages](size_t n) {
        const Reports::Page_Buffer& page = pages[n];
        std::map<QString, const QString*> named;
        for (int f = 0; f < page.Size(); ++f)
            named[page.Name(f)] = &page.At(f);
        return named;
    };
    const QString headerFile = folder + QStringLiteral("/bench_report_header.pdf");
    Report_Sample::Estimate withHeader;
    size_t headerPages = 0;
    for (int items = kDetailPages; headerPages < size_t(kDetailPages); ++items) {
        const std::vector<Report_Sample::Line> lines = Report_Sample::Renovation_Lines(items);
        withHeader = Report_Sample::Build(lines, Report_Sample::Renovation_Amount(lines));
        headerPages = Report_Sample::Gather_All(PMA4MTate1::Config(), withHeader).size();
    }

    // The module's own share: the same run with the pages not sent (no drawing).
    const auto moduleOnly = [&] {
        Declare1::Data_Path = Templates() + u'/';
        Report_Sample::Take_Print_Data(e);
        Reports::Run_Host host = Reports::Program_Host();
        host.sendPage = [](const QString&, const std::shared_ptr<kt::control::CWRReport>&, const QString&) {};
        QString mode = QStringLiteral("print");
        int16_t reserved = 0;
        int32_t pageNo = 1;
        const auto t0 = Clock::now();
        PMA4Tate1::Module().Print_Main_RTN(host, mode, reserved, pageNo);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };

    // A message of the modules (a failure) is recorded, never shown: nothing waits for a click.
    ob::forms::ScriptedPrompter prompter;
    std::vector<double> kitSeconds, directSeconds, ratios, moduleSeconds, headerSeconds, headerRatios;
    for (auto _ : state) {
        moduleSeconds.push_back(moduleOnly());
        if (!prompter.asked.empty()) {
            state.SkipWithError(prompter.asked.front().text.toStdString().c_str());
            break;
        }
        const auto t0 = Clock::now();
        if (!Report_Sample::Print_To_Pdf(e, Templates(), kitFile, {&PMA4Tate1::Module()})) {
            state.SkipWithError("the detail module did not print");
            break;
        }
        const auto t1 = Clock::now();
        directform::Direct_Pdf(directFile, pages.size(), texts, form);
        const auto t2 = Clock::now();
        kitSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
        directSeconds.push_back(std::chrono::duration<double>(t2 - t1).count());
        ratios.push_back(kitSeconds.back() / directSeconds.back());
        if (!Report_Sample::Print_To_Pdf(withHeader, Templates(), headerFile, {&PMA4MTate1::Module()})) {
            state.SkipWithError("the detail with a header page did not print");
            break;
        }
        headerSeconds.push_back(std::chrono::duration<double>(Clock::now() - t2).count());
        headerRatios.push_back(headerSeconds.back() / kitSeconds.back());
    }
    const double kitMedian = Median(kitSeconds);
    state.counters["pages"] = double(pages.size());
    state.counters["kit_s"] = kitMedian;
    state.counters["direct_s"] = Median(directSeconds);
    state.counters["ratio_to_direct"] = Median(ratios);
    state.counters["module_only_s"] = Median(moduleSeconds);
    state.counters["header_pages"] = double(headerPages);
    state.counters["header_kit_s"] = Median(headerSeconds);
    state.counters["header_ratio_to_detail"] = Median(headerRatios);
    const double directBytes = double(QFileInfo(directFile).size());
    state.counters["kit_bytes_over_direct"] = directBytes > 0 ? double(QFileInfo(kitFile).size()) / directBytes : 0;

    // The same lines in every run of the benchmark: the office converts them once.
    static const double office = LibreOffice_Seconds(pages, folder);
    if (office >= 0)
        std::printf("user-level reference: LibreOffice headless, the lines of the same %d pages: %.3f s, %.1f x the kit's run\n",
                    int(pages.size()), office,
                    kitMedian > 0 ? office / kitMedian : 0.0);
}
BENCHMARK(BM_DetailEstimateToPdf)->Unit(benchmark::kMillisecond)->MinTime(6.0);

} // namespace

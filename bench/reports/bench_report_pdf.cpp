// A detail estimate of 100 pages printed to PDF through the detail module,
// end to end from the module's entry (template loads, layout, gather, fill,
// the kit's drawing, the PDF file), against the same texts drawn straight
// onto a QPdfWriter in the same run at the same places, sizes and fonts with
// the boxes of the form as rectangles: the ratio kit / direct is the figure
// (goal at most 2, and at most 0.5 s for the 100 pages); the module's own
// share (loads, layout, gather and fill, with no page sent) beside it. LibreOffice
// headless converting the same estimate as a sheet (its CSV text) to PDF is
// printed beside it as the user-level reference, when it is installed.
#include <benchmark/benchmark.h>

#include "PMA4Tate1.h"
#include "Declare1.h"
#include "PrintRun.h"
#include "SamplePrint.h"
#include "TemplateInventory.h"

#include "forms/Prompter.h"
#include "spooler/PrintJob.h"

#include "CWRLayer.h"
#include "CWRObject.h"
#include "CWRReport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;
using kt::control::Value;

constexpr int kDetailPages = 100;
constexpr int kDpi = 600;

struct Field_Box {
    QRectF mm;
    double points = 10;
    bool right = false;
};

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

QString Templates() { return QStringLiteral(OB_DATA_DIR); }

// The places of the data objects of the detail template, read once.
std::map<QString, Field_Box> Boxes(const QStringList& names)
{
    std::map<QString, Field_Box> boxes;
    auto report = Print_Run::VE3ZOZO1().LoadReport(Templates() + QStringLiteral("/A4TateM1.v30"));
    auto frame = report->Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")));
    const double fl = frame->Left(), ft = frame->Top();
    for (const QString& name : names) {
        auto o = frame->WRObject(Value::str(name));
        const QString family = name.left(name.indexOf(u'_') + 1);
        boxes[name] = {QRectF(fl + o->Left(), ft + o->Top(), o->Width(), o->Height()), o->FontSize(),
                       ob::templates::IsFigureFamily(family)};
    }
    report->Delete();
    return boxes;
}

void Direct_Pdf(const QString& file, const std::vector<Reports::Page_Buffer>& pages,
                const std::map<QString, Field_Box>& boxes)
{
    QPdfWriter writer(file);
    writer.setResolution(kDpi);
    writer.setPageLayout(ob::spooler::FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait));
    QPainter p(&writer);
    const double px = kDpi / 25.4;
    QPen pen(Qt::black);
    pen.setWidth(0);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        const Reports::Page_Buffer& page = pages[i];
        for (int f = 0; f < page.Size(); ++f) {
            const Field_Box& b = boxes.at(page.Name(f));
            const QRectF r(b.mm.left() * px, b.mm.top() * px, b.mm.width() * px, b.mm.height() * px);
            p.setPen(pen);
            p.drawRect(r);
            if (page.At(f).isEmpty())
                continue;
            QFont font(QStringLiteral("IPAPGothic"));
            font.setPointSizeF(b.points);
            p.setFont(font);
            p.drawText(r, Qt::AlignVCenter | (b.right ? Qt::AlignRight : Qt::AlignLeft), page.At(f));
        }
    }
}

// Seconds LibreOffice headless takes to turn the estimate's CSV into a PDF;
// negative when it is not installed.
double LibreOffice_Seconds(const Report_Sample::Estimate& e, const QString& folder)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return -1;
    const QString csv = folder + QStringLiteral("/estimate.csv");
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(SheetTable::CSV_Text(*e.cells, SheetTable::Table::Jikkou1).toUtf8());
    f.close();
    const auto t0 = Clock::now();
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), folder, csv});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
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
    const auto boxes = Boxes(PMA4Tate1::Config().shape.Names());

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
    double kitSeconds = 0, directSeconds = 0, moduleSeconds = 0;
    for (auto _ : state) {
        moduleSeconds += moduleOnly();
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
        Direct_Pdf(directFile, pages, boxes);
        const auto t2 = Clock::now();
        kitSeconds += std::chrono::duration<double>(t1 - t0).count();
        directSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double runs = double(state.iterations());
    state.counters["pages"] = double(pages.size());
    state.counters["kit_s_per_run"] = runs > 0 ? kitSeconds / runs : 0;
    state.counters["direct_s_per_run"] = runs > 0 ? directSeconds / runs : 0;
    state.counters["kit_over_direct"] = directSeconds > 0 ? kitSeconds / directSeconds : 0;
    state.counters["module_only_s_per_run"] = runs > 0 ? moduleSeconds / runs : 0;

    const double office = LibreOffice_Seconds(e, folder);
    if (office < 0)
        std::printf("user-level reference: LibreOffice (soffice) is not installed here; not measured\n");
    else
        std::printf("user-level reference: LibreOffice headless %.3f s, %.1f x the kit's run\n", office,
                    kitSeconds > 0 ? office / (kitSeconds / runs) : 0.0);
}
BENCHMARK(BM_DetailEstimateToPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

// Pages printed to PDF through the printer object, with the object library
// the program loads: the detail form as the program ships it (its template
// A4TateM1.v30 from the data folder, every rule, box and caption drawn, the
// data objects empty), ten pages a job, against the same form drawn straight
// onto a QPdfWriter from the description the templates are written from
// (../common/DirectForm.h), the two alternating in every iteration. The
// figure is ratio_to_direct (engine time / direct time), the pages per
// second of each side beside it.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <map>

#include "Engine.h"
#include "EngineModule.h"
#include "Printer.h"
#include "Report.h"
#include "spooler/PrintJob.h"

#include "../common/DirectForm.h"
#include "../common/Ratio.h"

using namespace kt::engine;
using namespace ob::automation;

namespace {

constexpr int kPagesPerJob = 10;
const QString kTemplate = QStringLiteral("A4TateM1");

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        ::setenv("CUPS_SERVER", "/nonexistent/ob-bench-cups.sock", 1); // only the pseudo printer
        SetControlLibraryFileForTesting(OB_BIN_DIR "/libKTCTRL30.so");
        void* out = nullptr;
        if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
            std::abort();
        return static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    }();
    return engine;
}

QString TemplateFile() { return QStringLiteral(OB_PRISTINE_DATA_DIR "/") + kTemplate + QStringLiteral(".v30"); }

bool EngineJob(KTReport30* report)
{
    KTPrinter30* printer = nullptr;
    if (Engine()->CreatePrinter(u"PDF", &printer) != 0)
        return false;
    Variant off = Variant::boolean(0), result{};
    ArgList list{&off, 1};
    printer->Invoke(1007, INVOKE_PROPERTYPUT, &list, &result);
    bool ok = printer->OpenPrinter(0) == 0;
    for (int page = 0; ok && page < kPagesPerJob; ++page)
        ok = printer->PrintReportPage(report) == 0;
    ok = printer->ClosePrinter(true) == 0 && ok;
    printer->Delete();
    return ok;
}

void BM_PrintPagesToPdf(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_print";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (!QFile::exists(TemplateFile())) {
        state.SkipWithError("no templates in the data folder: build the data target first");
        return;
    }
    const QString folder = QDir::tempPath();
    const QString engineFile = folder + "/bench_print_engine.pdf", directFile = folder + "/bench_print_direct.pdf";
    ob::spooler::SetPdfFileChooser([engineFile](const QString&) { return engineFile; });
    KTReport30* report = nullptr;
    const std::u16string path = TemplateFile().toStdU16String();
    if (Engine()->LoadReport(path.c_str(), &report) != 0 || !report) {
        state.SkipWithError("the template did not load");
        return;
    }
    const directform::Direct_Form form = directform::Describe_Form(kTemplate);
    const auto noTexts = [](size_t) { return std::map<QString, const QString*>(); };
    using bench::Clock;
    double engineSeconds = 0, directSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!EngineJob(report)) {
            state.SkipWithError("printing failed");
            break;
        }
        const auto t1 = Clock::now();
        directform::Direct_Pdf(directFile, kPagesPerJob, noTexts, form);
        const auto t2 = Clock::now();
        engineSeconds += bench::Seconds(t0, t1);
        directSeconds += bench::Seconds(t1, t2);
        state.SetIterationTime(bench::Seconds(t0, t1));
    }
    const double pages = double(state.iterations()) * kPagesPerJob;
    state.counters["engine_pages_per_s"] = engineSeconds > 0 ? pages / engineSeconds : 0;
    state.counters["direct_pages_per_s"] = directSeconds > 0 ? pages / directSeconds : 0;
    bench::SetRatio(state, "direct", engineSeconds, directSeconds);
    Engine()->ForgetReport(report);
    delete report;
}
BENCHMARK(BM_PrintPagesToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

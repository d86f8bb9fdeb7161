// Pages per second printed to PDF through the printer object for a page of
// 214 objects (boxes that fill themselves and objects drawn as outlines),
// and the same primitives drawn straight onto a QPdfWriter in the same run:
// the ratio engine / direct is the figure.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstdlib>

#include "Engine.h"
#include "EngineModule.h"
#include "Printer.h"
#include "Report.h"
#include "spooler/PrintJob.h"

using namespace kt::engine;
using namespace ob::automation;

namespace {

constexpr int kObjects = 214;
constexpr int kPagesPerJob = 10;
constexpr int kDpi = 600;

struct Item {
    KTRect mm100;  // 0.01 mm
    bool filled;
};

std::vector<Item> Layout()
{
    std::vector<Item> items;
    for (int i = 0; i < kObjects; ++i) {
        const int32_t top = 1500 + (i / 4) * 500, left = 1000 + (i % 4) * 4700;
        items.push_back({KTRect{left, top, left + 4500, top + 420}, i % 3 != 0});
    }
    return items;
}

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        ::setenv("CUPS_SERVER", "/nonexistent/ob-bench-cups.sock", 1); // only the pseudo printer
        SetControlLibraryFileForTesting(OB_BIN_DIR "/libKTTestCtrl.so");
        void* out = nullptr;
        if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
            std::abort();
        return static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    }();
    return engine;
}

KTReport30* Page()
{
    KTReport30* report = nullptr;
    Engine()->CreateReport(&report);
    auto& objects = report->layers().layer(0).objects();
    for (const Item& item : Layout()) {
        KTObject30* o = nullptr;
        objects.NewObject(nullptr, item.filled ? kt::CLSID_WRBox30 : kt::CLSID_WRText30, item.mm100, true, &o);
        if (item.filled) {
            Variant arg = Variant::str(allocString(u"404040"));
            Variant result{};
            ArgList list{&arg, 1};
            o->libraryObject()->Invoke(300, INVOKE_PROPERTYPUT, &list, &result);
            freeString(arg.bstrVal);
        }
    }
    return report;
}

int Px(int32_t mm100) { return int(std::lround(mm100 * 100.0 * kDpi / 254000.0)); }

void DirectJob(const QString& file)
{
    QPdfWriter writer(file);
    writer.setResolution(kDpi);
    writer.setPageLayout(ob::spooler::FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait));
    QPainter p(&writer);
    static const std::vector<Item> items = Layout();
    for (int page = 0; page < kPagesPerJob; ++page) {
        if (page > 0)
            writer.newPage();
        for (const Item& item : items) {
            const QRect r(QPoint(Px(item.mm100.left), Px(item.mm100.top)),
                          QPoint(Px(item.mm100.right) - 1, Px(item.mm100.bottom) - 1));
            if (item.filled) {
                p.fillRect(r, QColor(0x40, 0x40, 0x40));
            } else {
                QPen pen(Qt::black);
                pen.setWidth(0);
                p.setPen(pen);
                const QPoint c[5] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
                p.drawPolyline(c, 5);
            }
        }
    }
}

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
    const QString folder = QDir::tempPath();
    const QString engineFile = folder + "/bench_print_engine.pdf", directFile = folder + "/bench_print_direct.pdf";
    ob::spooler::SetPdfFileChooser([engineFile](const QString&) { return engineFile; });
    KTReport30* report = Page();
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, directSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!EngineJob(report)) {
            state.SkipWithError("printing failed");
            break;
        }
        const auto t1 = Clock::now();
        DirectJob(directFile);
        const auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        directSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double pages = double(state.iterations()) * kPagesPerJob;
    state.counters["engine_pages_per_s"] = engineSeconds > 0 ? pages / engineSeconds : 0;
    state.counters["direct_pages_per_s"] = directSeconds > 0 ? pages / directSeconds : 0;
    state.counters["engine_over_direct"] = engineSeconds > 0 ? directSeconds / engineSeconds : 0;
    Engine()->ForgetReport(report);
    delete report;
}
BENCHMARK(BM_PrintPagesToPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

// The preview with 100 pages of a 220-text report: the time from the last
// ReportPrint to the first page drawn on screen, and paging forward through
// every page. The anchors are the bare snapshot of one page (a save in
// page-store mode), which each ReportPrint costs at least, and the bare load
// of one page file, which each page visit costs at least.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include "Engine.h"
#include "EngineModule.h"
#include "Preview.h"
#include "PreviewWindow.h"
#include "Report.h"

using namespace kt::engine;
using namespace ob::automation;

namespace {

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        static int argc = 1;
        static char name[] = "bench_preview";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        SetControlLibraryFileForTesting(OB_BIN_DIR "/libKTTestCtrl.so");
        void* out = nullptr;
        if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
            std::abort();
        auto* e = static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
        static int site = 0;
        void* s = nullptr;
        e->QueryInterface(&kt::IID_KIObject, &s);
        static_cast<WIObject*>(s)->SetSite(&site);
        return e;
    }();
    return engine;
}

KTReport30* PageReport()
{
    KTReport30* report = nullptr;
    Engine()->CreateReport(&report);
    auto& objects = report->layers().layer(1).objects();
    for (int i = 0; i < 220; ++i) {
        KTObject30* o = nullptr;
        const int32_t top = 1000 + (i / 4) * 450, left = 1000 + (i % 4) * 4500;
        objects.NewObject(nullptr, kt::CLSID_WRText30, KTRect{left, top, left + 4000, top + 400}, false, &o);
    }
    return report;
}

KTResult Call(KIDispatch* d, int32_t member, std::initializer_list<Variant> args)
{
    std::vector<Variant> a(args);
    ArgList list{a.data(), int32_t(a.size())};
    Variant result{};
    return d->Invoke(member, INVOKE_METHOD, &list, &result);
}

KTDisplay30* OpenPreview()
{
    Variant v{};
    ArgList none{nullptr, 0};
    Engine()->Invoke(10001, INVOKE_METHOD, &none, &v);
    auto* preview = static_cast<KTDisplay30*>(v.pdispVal);
    Call(preview, 12001, {Variant::ui4(1)});
    preview->window()->resize(900, 700);
    return preview;
}

constexpr int kPages = 100;

void BM_LastReportPrintToFirstPageShown(benchmark::State& state)
{
    KTReport30* report = PageReport();
    for (auto _ : state) {
        state.PauseTiming();
        KTDisplay30* preview = OpenPreview();
        for (int i = 0; i < kPages - 1; ++i)
            if (Call(preview, 12004, {Variant::dispatch(report)}) != 0) {
                state.SkipWithError("the engine does not draw reports");
                return;
            }
        // The last page is stored and the page shown is painted.
        state.ResumeTiming();
        Call(preview, 12004, {Variant::dispatch(report)});
        preview->window()->canvas()->grab();
        state.PauseTiming();
        Call(preview, 12003, {});
        state.ResumeTiming();
    }
    Engine()->ForgetReport(report);
    delete report;
}

void BM_PageForwardThroughAllPages(benchmark::State& state)
{
    KTReport30* report = PageReport();
    KTDisplay30* preview = OpenPreview();
    for (int i = 0; i < kPages; ++i)
        if (Call(preview, 12004, {Variant::dispatch(report)}) != 0) {
            state.SkipWithError("the engine does not draw reports");
            return;
        }
    for (auto _ : state) {
        preview->GoToPage(1);
        for (int p = 2; p <= kPages; ++p) {
            preview->CommandNextPage();
            preview->window()->canvas()->grab();
        }
    }
    state.SetItemsProcessed(state.iterations() * (kPages - 1));
    Call(preview, 12003, {});
    Engine()->ForgetReport(report);
    delete report;
}

void BM_AnchorSnapshotSave(benchmark::State& state)
{
    KTReport30* report = PageReport();
    const std::u16string path = (QDir::tempPath() + "/bench_preview_save.k30").toStdU16String();
    for (auto _ : state)
        report->SaveToFile(path.c_str(), true, 1);
    state.SetItemsProcessed(state.iterations());
    QFile::remove(QString::fromStdU16String(path));
    Engine()->ForgetReport(report);
    delete report;
}

void BM_AnchorSnapshotLoad(benchmark::State& state)
{
    KTReport30* report = PageReport();
    const std::u16string path = (QDir::tempPath() + "/bench_preview_page.k30").toStdU16String();
    report->SaveToFile(path.c_str(), true, 1);
    for (auto _ : state) {
        KTReport30* loaded = nullptr;
        Engine()->CreateReport(&loaded);
        loaded->LoadFromFile(path.c_str(), 1);
        Engine()->ForgetReport(loaded);
        delete loaded;
    }
    state.SetItemsProcessed(state.iterations());
    QFile::remove(QString::fromStdU16String(path));
    Engine()->ForgetReport(report);
    delete report;
}

} // namespace

BENCHMARK(BM_LastReportPrintToFirstPageShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageForwardThroughAllPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorSnapshotSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorSnapshotLoad)->Unit(benchmark::kMillisecond);

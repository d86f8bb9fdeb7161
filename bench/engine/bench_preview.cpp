// The preview with 100 pages of a 220-text report: the time from the last
// ReportPrint to the first page drawn on screen, and paging forward through
// every page.
//
// The anchors do the same storage and the same drawing the plainest way, in
// the same run and alternating with the program: for the last ReportPrint,
// the bare snapshot of the page (a save in page-store mode, which each
// ReportPrint makes) and a plain QPainter drawing, on a QImage the size of
// the preview's canvas, of a white page and the 220 objects' boxes; for each
// page visit, the bare load of one page file into a fresh report and the
// same plain drawing. Their figures are ratio_to_save_and_paint and
// ratio_to_load_and_paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include "Engine.h"
#include "EngineModule.h"
#include "Preview.h"
#include "PreviewWindow.h"
#include "Report.h"
#include "../common/Ratio.h"

#include <chrono>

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

// The anchors' drawing: the page white, then the 220 objects' boxes where the
// report places them, scaled to the canvas.
void PlainPaint(QImage& image)
{
    image.fill(Qt::lightGray);
    QPainter painter(&image);
    const double scale = image.width() / 21000.0;
    painter.fillRect(QRectF(0, 0, 21000 * scale, 29700 * scale), Qt::white);
    painter.setPen(Qt::black);
    for (int i = 0; i < 220; ++i) {
        const int top = 1000 + (i / 4) * 450, left = 1000 + (i % 4) * 4500;
        painter.drawRect(QRectF(left * scale, top * scale, 4000 * scale, 400 * scale));
    }
}

bool PlainLoad(const std::u16string& path)
{
    KTReport30* loaded = nullptr;
    Engine()->CreateReport(&loaded);
    const bool ok = loaded->LoadFromFile(path.c_str(), 1) == 0;
    Engine()->ForgetReport(loaded);
    delete loaded;
    return ok;
}

using bench::Clock;
using bench::Seconds;
void BM_LastReportPrintToFirstPageShown(benchmark::State& state)
{
    KTReport30* report = PageReport();
    const std::u16string path = (QDir::tempPath() + "/bench_preview_save.k30").toStdU16String();
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        KTDisplay30* preview = OpenPreview();
        for (int i = 0; i < kPages - 1; ++i)
            if (Call(preview, 12004, {Variant::dispatch(report)}) != 0) {
                state.SkipWithError("the engine does not draw reports");
                return;
            }
        // The last page is stored and the page shown is painted.
        const auto t0 = Clock::now();
        Call(preview, 12004, {Variant::dispatch(report)});
        preview->window()->canvas()->grab();
        const auto t1 = Clock::now();
        QImage image(preview->window()->canvas()->size(), QImage::Format_RGB32);
        const auto a0 = Clock::now();
        const bool saved = report->SaveToFile(path.c_str(), true, 1) == 0;
        PlainPaint(image);
        const auto a1 = Clock::now();
        Call(preview, 12003, {});
        if (!saved) {
            state.SkipWithError("the plain snapshot was not saved");
            break;
        }
        programSeconds += Seconds(t0, t1);
        anchorSeconds += Seconds(a0, a1);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["save_and_paint_ms"] = anchorSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "save_and_paint", programSeconds, anchorSeconds);
    QFile::remove(QString::fromStdU16String(path));
    Engine()->ForgetReport(report);
    delete report;
}

void BM_PageForwardThroughAllPages(benchmark::State& state)
{
    KTReport30* report = PageReport();
    const std::u16string path = (QDir::tempPath() + "/bench_preview_page.k30").toStdU16String();
    if (report->SaveToFile(path.c_str(), true, 1) != 0 || !PlainLoad(path)) {
        state.SkipWithError("the plain page file cannot be saved and loaded");
        return;
    }
    KTDisplay30* preview = OpenPreview();
    for (int i = 0; i < kPages; ++i)
        if (Call(preview, 12004, {Variant::dispatch(report)}) != 0) {
            state.SkipWithError("the engine does not draw reports");
            return;
        }
    QImage image(preview->window()->canvas()->size(), QImage::Format_RGB32);
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        preview->GoToPage(1);
        for (int p = 2; p <= kPages; ++p) {
            preview->CommandNextPage();
            preview->window()->canvas()->grab();
        }
        const auto t1 = Clock::now();
        bool ok = true;
        for (int p = 2; p <= kPages; ++p) {
            ok &= PlainLoad(path);
            PlainPaint(image);
        }
        const auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("the plain page load failed");
            break;
        }
        programSeconds += Seconds(t0, t1);
        anchorSeconds += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetItemsProcessed(state.iterations() * (kPages - 1));
    state.counters["load_and_paint_ms"] = anchorSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "load_and_paint", programSeconds, anchorSeconds);
    Call(preview, 12003, {});
    QFile::remove(QString::fromStdU16String(path));
    Engine()->ForgetReport(report);
    delete report;
}

} // namespace

BENCHMARK(BM_LastReportPrintToFirstPageShown)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageForwardThroughAllPages)->UseManualTime()->Unit(benchmark::kMillisecond);

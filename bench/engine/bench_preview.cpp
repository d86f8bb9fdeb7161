// The preview of a shipped estimate template (A4TateM1, every data field
// written with the module's longest sample texts) through the object
// library the program loads, so that texts are laid out and drawn as a user
// sees them. The anchors draw the same report onto QImages through the same
// object library's views, in the same run and alternating with the program:
//
// - 100 pages until the first page shows: the preview opened, 100
//   ReportPrint calls (each formats the page and stores it) and the first
//   page shown, against 100 bare snapshots of the page and one page drawn
//   (ratio_to_save_pages_and_draw_one).
// - 100 pages all shown: the same, then every page shown in turn, against
//   drawing the 100 pages onto QImages (ratio_to_draw_pages).
// - the last ReportPrint until the page shown is painted, against a bare
//   snapshot of the page (a save in page-store mode) and one page drawn
//   (ratio_to_save_and_draw).
// The preview writes its pages into new temporary files, so the anchors that
// save pages write new files as well, never over the files of a round before.
// - paging forward through the 100 pages, against the bare load of one
//   page file into a fresh report and the page drawn, per page
//   (ratio_to_load_and_draw).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "Engine.h"
#include "EngineModule.h"
#include "Preview.h"
#include "PreviewWindow.h"
#include "Report.h"
#include "TemplateInventory.h"
#include "TemplatePage.h"
#include "TemplateSamples.h"
#include "TemplateWriter.h"
#include "../common/Ratio.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <cstdlib>

using namespace kt::engine;
using namespace ob::automation;

namespace {

constexpr int kPages = 100;
const QString kTemplate = QStringLiteral("A4TateM1");

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        static int argc = 1;
        static char name[] = "bench_preview";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        new QApplication(argc, argv);
        SetControlLibraryFileForTesting(OB_BIN_DIR "/libKTCTRL30.so");
        KTEngine30* e = ob::templates::NewTemplateEngine(QStringLiteral(OB_BIN_DIR "/../data"));
        if (!e)
            std::abort();
        return e;
    }();
    return engine;
}

// The template loaded and filled as the estimate module fills a page.
KTReport30* PageReport()
{
    const ob::templates::TemplateEntry* entry = ob::templates::FindTemplate(kTemplate);
    KTReport30* report = nullptr;
    if (!entry
        || Engine()->LoadReport(ob::templates::FileName(*entry, false).toStdU16String().c_str(), &report) != 0
        || !ob::templates::FillSample(report, *entry)) {
        std::fprintf(stderr, "the template %s cannot be loaded from the data folder\n", qPrintable(kTemplate));
        std::abort();
    }
    return report;
}

void Forget(KTReport30* report)
{
    Engine()->ForgetReport(report);
    delete report;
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

void ClosePreview(KTDisplay30* preview)
{
    Call(preview, 12003, {});
    QApplication::processEvents();
}

// The anchors' drawing: the page at the screen's resolution.
int ScreenDpi()
{
    static const int dpi = [] {
        QImage probe(1, 1, QImage::Format_RGB32);
        return probe.logicalDpiX() > 0 ? probe.logicalDpiX() : 96;
    }();
    return dpi;
}

bool DrawPage(KTReport30* report)
{
    const QImage page = ob::templates::RenderPage(report, ScreenDpi());
    return !page.isNull();
}

bool PlainLoad(const std::u16string& path)
{
    KTReport30* loaded = nullptr;
    Engine()->CreateReport(&loaded);
    const bool ok = loaded->LoadFromFile(path.c_str(), 1) == 0;
    Forget(loaded);
    return ok;
}

using bench::Clock;
using bench::Seconds;

// The preview opened and the 100 pages handed to it (each formatted and
// stored), the first page shown; false when a page was refused.
bool HandOverPages(KTDisplay30* preview, KTReport30* report)
{
    bool printed = true;
    for (int i = 0; i < kPages; ++i)
        printed &= Call(preview, 12004, {Variant::dispatch(report)}) == 0;
    preview->window()->canvas()->grab();
    return printed && preview->pageCount() == kPages;
}

// Alternating rounds of the preview's work, from the preview opened until
// `shown` has shown what it must, and the anchor's; each true when done.
// `beforeAnchor` and `afterAnchor`, when given, run untimed around the
// anchor's work.
void PreviewRounds(benchmark::State& state, const std::string& anchorName,
                   const std::function<bool(KTDisplay30*, KTReport30*)>& shown,
                   const std::function<bool(KTReport30*)>& anchor,
                   const std::function<void()>& beforeAnchor = {}, const std::function<void()>& afterAnchor = {})
{
    KTReport30* report = PageReport();
    bench::Rounds rounds;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        KTDisplay30* preview = OpenPreview();
        const bool printed = HandOverPages(preview, report) && shown(preview, report);
        const auto t1 = Clock::now();
        ClosePreview(preview);
        if (beforeAnchor)
            beforeAnchor();
        const auto a0 = Clock::now();
        const bool done = anchor(report);
        const auto a1 = Clock::now();
        if (afterAnchor)
            afterAnchor();
        if (!printed || !done) {
            state.SkipWithError("the pages were not stored or drawn");
            break;
        }
        rounds.Add(Seconds(t0, t1), Seconds(a0, a1));
        state.SetIterationTime(Seconds(t0, t1));
    }
    rounds.Report(state, anchorName);
    Forget(report);
}

// Until the first page shows: the preview keeps 100 pages and paints one,
// against 100 bare snapshots of the page (saves in page-store mode) and one
// page drawn. The preview stores its pages in new temporary files, so the
// anchor writes new files too: each round into a folder of its own, made
// before and removed after the round's time is taken.
void BM_HundredPagesUntilFirstPageShown(benchmark::State& state)
{
    std::unique_ptr<QTemporaryDir> folder;
    PreviewRounds(state, "save_pages_and_draw_one", [](KTDisplay30*, KTReport30*) { return true; },
                  [&folder](KTReport30* report) {
                      bool stored = true;
                      for (int i = 0; i < kPages; ++i)
                          stored &= report->SaveToFile(
                                        (folder->path() + QStringLiteral("/page%1.k30").arg(i)).toStdU16String().c_str(),
                                        true, 1) == 0;
                      return stored && DrawPage(report);
                  },
                  [&folder] { folder = std::make_unique<QTemporaryDir>(); }, [&folder] { folder.reset(); });
}

// All 100 pages shown: the preview keeps 100 pages and shows each in turn,
// against the 100 pages drawn onto QImages.
void BM_HundredPagesAllShown(benchmark::State& state)
{
    PreviewRounds(state, "draw_pages",
                  [](KTDisplay30* preview, KTReport30*) {
                      for (int p = 2; p <= kPages; ++p) {
                          preview->CommandNextPage();
                          preview->window()->canvas()->grab();
                      }
                      return true;
                  },
                  [](KTReport30* report) {
                      bool drawn = true;
                      for (int i = 0; i < kPages; ++i)
                          drawn &= DrawPage(report);
                      return drawn;
                  });
}

void BM_LastReportPrintToFirstPageShown(benchmark::State& state)
{
    KTReport30* report = PageReport();
    QTemporaryDir folder;
    double programSeconds = 0, anchorSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        // A new file each round, as the preview's page is a new temporary file.
        const std::u16string path =
            (folder.path() + QStringLiteral("/bench_preview_save%1.k30").arg(round++)).toStdU16String();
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
        const auto a0 = Clock::now();
        const bool saved = report->SaveToFile(path.c_str(), true, 1) == 0;
        const bool drawn = DrawPage(report);
        const auto a1 = Clock::now();
        ClosePreview(preview);
        if (!saved || !drawn) {
            state.SkipWithError("the plain snapshot was not saved or drawn");
            break;
        }
        programSeconds += Seconds(t0, t1);
        anchorSeconds += Seconds(a0, a1);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["save_and_draw_ms"] = anchorSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "save_and_draw", programSeconds, anchorSeconds);
    Forget(report);
}

void BM_PageForwardThroughAllPages(benchmark::State& state)
{
    KTReport30* report = PageReport();
    QTemporaryDir folder;
    const std::u16string path = (folder.path() + "/bench_preview_page.k30").toStdU16String();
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
            ok &= DrawPage(report);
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
    state.counters["load_and_draw_ms"] = anchorSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "load_and_draw", programSeconds, anchorSeconds);
    ClosePreview(preview);
    Forget(report);
}

} // namespace

BENCHMARK(BM_HundredPagesUntilFirstPageShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HundredPagesAllShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LastReportPrintToFirstPageShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PageForwardThroughAllPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

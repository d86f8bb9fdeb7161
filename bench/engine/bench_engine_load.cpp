// Time to load a template of 220 text objects (the report modules reload
// their template every 101 pages).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>

#include "Engine.h"
#include "EngineModule.h"
#include "Report.h"

using namespace kt::engine;
using namespace ob::automation;

namespace {

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        SetControlLibraryFileForTesting(OB_BIN_DIR "/libKTTestCtrl.so");
        void* out = nullptr;
        if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
            std::abort();
        return static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    }();
    return engine;
}

std::u16string MakeTemplate()
{
    KTEngine30* engine = Engine();
    KTReport30* report = nullptr;
    engine->CreateReport(&report);
    auto& objects = report->layers().layer(1).objects();
    for (int i = 0; i < 220; ++i) {
        KTObject30* o = nullptr;
        const int32_t top = 1000 + (i / 4) * 450, left = 1000 + (i % 4) * 4500;
        objects.NewObject(nullptr, kt::CLSID_WRText30, KTRect{left, top, left + 4000, top + 400}, false, &o);
        const std::u16string text = u"品名・規格 " + QString::number(i).toStdU16String();
        Variant arg = Variant::str(allocString(text));
        Variant result{};
        ArgList list{&arg, 1};
        o->libraryObject()->Invoke(300, INVOKE_PROPERTYPUT, &list, &result);
        freeString(arg.bstrVal);
    }
    const std::u16string path = (QDir::tempPath() + "/bench_engine_220.v30").toStdU16String();
    report->SaveToFile(path.c_str(), true, 0);
    engine->ForgetReport(report);
    delete report;
    return path;
}

void BM_LoadTemplate220Texts(benchmark::State& state)
{
    static const std::u16string path = MakeTemplate();
    KTEngine30* engine = Engine();
    for (auto _ : state) {
        KTReport30* report = nullptr;
        if (engine->LoadReport(path.c_str(), &report) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(report);
        engine->ForgetReport(report);
        delete report;
    }
}
BENCHMARK(BM_LoadTemplate220Texts)->Unit(benchmark::kMicrosecond);

} // namespace

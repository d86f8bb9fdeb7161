// Fuzz target: a report template read from memory, through the engine's own
// loader, with objects created by the test object library; whatever loads is
// written out again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Engine.h"
#include "EngineModule.h"
#include "FileStorage.h"
#include "Report.h"

using namespace kt::engine;

namespace {

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        SetControlLibraryFileForTesting("libKTTestCtrl.so");
        void* out = nullptr;
        if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
            __builtin_trap();
        return static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    }();
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KTEngine30* engine = Engine();
    KTReport30* report = nullptr;
    if (engine->CreateReport(&report) != 0)
        return 0;
    for (int mode : {0, 1}) {
        auto* in = new KTFileStrg(std::make_unique<MemoryBacking>(std::vector<uint8_t>(data, data + size)));
        const KTResult r = report->ReadReportStream(in, mode);
        ReleaseStorage(in);
        if (r == 0) {
            auto* out = new KTFileStrg(std::make_unique<MemoryBacking>(std::vector<uint8_t>()));
            report->WriteReportStream(out, mode);
            ReleaseStorage(out);
        }
    }
    engine->ForgetReport(report);
    delete report;
    return 0;
}

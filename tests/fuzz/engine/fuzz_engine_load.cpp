// Fuzz target: a report template through the engine's own loader, with the
// objects of the program's object library. The bytes are read as a template
// opened from disk is (the file held in memory, its streams indexed), in both
// modes, and once more from a memory container (its streams walked one by
// one); whatever loads is drawn onto a page, as the printer draws it, and is
// written out again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include "../FuzzGuiApplication.h"
#include <QString>
#include <QTemporaryDir>

#include "Engine.h"
#include "EngineModule.h"
#include "FileStorage.h"
#include "Report.h"
#include "gdi/DeviceContext.h"

using namespace kt::engine;

namespace {

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        SetControlLibraryFileForTesting("libKTCTRL30.so");
        void* out = nullptr;
        if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
            __builtin_trap();
        return static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    }();
    return engine;
}

// The file each input is written to, in a folder of this process's own.
const std::u16string& TemplateFile()
{
    static QTemporaryDir folder;
    static const std::u16string path = (folder.path() + QStringLiteral("/input.v30")).toStdU16String();
    return path;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(QFile::encodeName(QString::fromStdU16String(TemplateFile())).constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The page at 30 dpi (the sheet's size as the report gives it, at most A3),
// drawn as the printer draws it: the page's background, then every layer.
void Draw(KTReport30* report)
{
    constexpr int kDpi = 30;
    const int w = std::clamp(int(report->paperWidth()) * kDpi / 254, 1, 4200 * kDpi / 254);
    const int h = std::clamp(int(report->paperLength()) * kDpi / 254, 1, 4200 * kDpi / 254);
    QImage page(w, h, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    page.fill(Qt::white);
    ob::gdi::DeviceContext dc(&page);
    KTRect empty{0, 0, 0, 0};
    report->BeginUse();
    report->DrawReport(nullptr, dc.handle(), 0, &empty, 0x80002001u);
    report->EndUse();
}

void WriteOut(KTReport30* report, int mode)
{
    auto* out = new KTFileStrg(std::make_unique<MemoryBacking>(std::vector<uint8_t>()));
    report->WriteReportStream(out, mode);
    ReleaseStorage(out);
}

} // namespace

// The object library's texts need an application object; no screen.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Start_Gui_Application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KTEngine30* engine = Engine();
    if (!WriteInput(data, size))
        __builtin_trap();
    for (int mode : {0, 1}) {
        KTReport30* report = nullptr;
        if (engine->CreateReport(&report) != 0)
            return 0;
        if (report->LoadFromFile(TemplateFile().c_str(), mode) == 0) {
            if (mode == 0)
                Draw(report);
            WriteOut(report, mode);
        }
        engine->ForgetReport(report);
        delete report;
    }
    KTReport30* report = nullptr;
    if (engine->CreateReport(&report) != 0)
        return 0;
    auto* in = new KTFileStrg(std::make_unique<MemoryBacking>(std::vector<uint8_t>(data, data + size)));
    if (report->ReadReportStream(in, 0) == 0)
        WriteOut(report, 0);
    ReleaseStorage(in);
    engine->ForgetReport(report);
    delete report;
    return 0;
}

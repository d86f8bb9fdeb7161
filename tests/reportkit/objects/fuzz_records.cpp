// libFuzzer target over one record loader of the object library, chosen at
// build time: box, circle, frame, line, text and number records through the
// object's own stream loader, or the font block. Whatever loads must save
// again; a loaded text or number is also drawn, at 300 and at 30 dots per inch.
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRFont.h"

#include <cstddef>
#include <cstdint>

#if defined(OB_FUZZ_LOADER_text) || defined(OB_FUZZ_LOADER_number)
#include "DeviceContext.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#endif

namespace {

[[maybe_unused]] void DrawAt(WIObject* object, int dpi)
{
#if defined(OB_FUZZ_LOADER_text) || defined(OB_FUZZ_LOADER_number)
    QImage image(64, 48, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    image.fill(Qt::white);
    ob::gdi::DeviceContext dc(&image);
    WIObjectView* view = nullptr;
    if (object->QueryInterface(&kt::IID_WIObjectView, reinterpret_cast<void**>(&view)) != 0)
        return;
    dc.Save();
    dc.SetTextColor(0);
    dc.SetBkColor(0);
    view->Draw(dc.handle(), 0, nullptr, 0, 1);
    view->Release();
#else
    (void)object;
    (void)dpi;
#endif
}

[[maybe_unused]] void LoadShape(KTClassId clsid, const uint8_t* data, size_t size, bool draw = false)
{
    WIObject* object = nullptr;
    if (KCreateObject(&clsid, &kt::IID_WIObject, reinterpret_cast<void**>(&object)) != 0)
        __builtin_trap();
    FakeSite site;
    object->SetSite(&site);
    WIPersistStream* persist = nullptr;
    object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&persist));
    persist->InitNew();
    MemoryStream in(std::vector<uint8_t>(data, data + size));
    if (persist->Load(&in) == 0) {
        MemoryStream out;
        if (persist->Save(&out) != 0)
            __builtin_trap();
        if (draw) {
            DrawAt(object, 300);
            DrawAt(object, 30);
        }
    }
    persist->Release();
    object->Release();
}

} // namespace

#if defined(OB_FUZZ_LOADER_text) || defined(OB_FUZZ_LOADER_number)
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if defined(OB_FUZZ_LOADER_box)
    LoadShape(kt::CLSID_WRBox30, data, size);
#elif defined(OB_FUZZ_LOADER_frame)
    LoadShape(kt::CLSID_WRFrame30, data, size);
#elif defined(OB_FUZZ_LOADER_circle)
    LoadShape(kt::CLSID_WRCircle30, data, size);
#elif defined(OB_FUZZ_LOADER_line)
    LoadShape(kt::CLSID_WRLine30, data, size);
#elif defined(OB_FUZZ_LOADER_text)
    LoadShape(kt::CLSID_WRText30, data, size, true);
#elif defined(OB_FUZZ_LOADER_number)
    LoadShape(kt::CLSID_WRNumber30, data, size, true);
#elif defined(OB_FUZZ_LOADER_font)
    wr::WRFont font;
    if (font.ReadFontBlock(wr::ByteView(data, size)) == 0) {
        int32_t n = 0;
        if (font.GetFontBlockSize(&n) == 0) {
            wr::Bytes block(size_t(n), 0);
            font.WriteFontBlock(block);
        }
    }
#endif
    return 0;
}

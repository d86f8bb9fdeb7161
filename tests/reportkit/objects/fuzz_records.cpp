// libFuzzer target over one record loader of the object library, chosen at
// build time: box, circle, frame and line records through the object's own
// stream loader, or the font block. Whatever loads must save again.
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRFont.h"

#include <cstddef>
#include <cstdint>

namespace {

[[maybe_unused]] void LoadShape(KTClassId clsid, const uint8_t* data, size_t size)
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
    }
    persist->Release();
    object->Release();
}

} // namespace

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

// libFuzzer target over one record loader of the object library, chosen at
// build time: box, circle, frame, line and image records through the
// object's own stream loader, the font block, or the picture readers.
// Whatever loads must save again, and draws at 600 and at 30 dots per inch.
#include "DrawTestSupport.h"
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRDib.h"
#include "WRFont.h"

#include <QGuiApplication>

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
        // An inch wide, half an inch high, from a quarter inch in.
        const KTRect r{63500, 63500, 317500, 190500};
        object->SetObjectRect(&r);
        for (int dpi : {600, 30}) {
            QImage page(64, 64, QImage::Format_RGB32);
            page.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
            page.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
            page.fill(Qt::white);
            ob::gdi::DeviceContext dc(&page);
            DrawView(View(object), dc, nullptr, 1);
        }
    }
    persist->Release();
    object->Release();
}

// The picture readers and the display copy over a file's bytes, and the
// same bytes handed over as a DIB.
[[maybe_unused]] void ReadPicture(const uint8_t* data, size_t size)
{
    const wr::Bytes file(data, data + size);
    const int kind = wr::DetectPictureKind(wr::ByteView(data, std::min<size_t>(size, 108)));
    wr::Bytes dib;
    WRResult r = -1;
    if (kind == wr::PictureBmp)
        r = wr::BmpToDib(wr::ByteView(file), dib);
    else if (kind == wr::PictureTiff)
        r = wr::DecodeToDib(file, kind, 1 + int(size % 3), dib);
    else
        r = wr::DecodeToDib(file, wr::PictureJpeg, 1, dib);
    if (r == 0) {
        wr::WRDibInfo info;
        if (wr::ParseDib(wr::ByteView(dib), info) != 0)
            __builtin_trap();   // a reader hands out only DIBs that pass the check
        wr::WRDisplayCopy copy;
        wr::BuildDisplayCopy(wr::ByteView(dib), 96, 96, copy);
    }
    wr::WRDibInfo raw;
    if (wr::ParseDib(wr::ByteView(data, size), raw) == 0) {
        wr::WRDisplayCopy copy;
        wr::BuildDisplayCopy(wr::ByteView(data, size), uint16_t(60 + size % 1400), 96, copy);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image plugins and fonts need an application object; no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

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
#elif defined(OB_FUZZ_LOADER_image)
    LoadShape(kt::CLSID_WRImage30, data, size);
#elif defined(OB_FUZZ_LOADER_picture)
    ReadPicture(data, size);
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

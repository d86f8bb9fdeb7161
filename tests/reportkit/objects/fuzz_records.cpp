// libFuzzer target over one record loader of the object library, chosen at
// build time: box, circle, frame, line, image, text and number records
// through the object's own stream loader, the font block, or the picture
// readers, or a logo file. Whatever loads must save again and is drawn into a rectangle an
// inch wide on an image that holds it: shapes and images at 600 and at 30
// dots per inch, a text or number at 300 and at 30; a frame on a site that
// draws its children, as the engine's does.
#include "DeviceContext.h"
#include "FrameSite.h"
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRDib.h"
#include "WRFont.h"

#include "../../fuzz/FuzzGuiApplication.h"
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// An image that holds the object's rectangle (a quarter inch in, an inch
// wide and half an inch high) at `dpi`, so that what is drawn lands on it.
[[maybe_unused]] void DrawAt(WIObject* object, int dpi)
{
    QImage image(dpi * 3 / 2, dpi * 4 / 5, QImage::Format_RGB32);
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
}

// Shapes are drawn at 600 and 30 dpi, texts and numbers at 300 and 30.
[[maybe_unused]] void LoadShape(KTClassId clsid, const uint8_t* data, size_t size, int dpi = 600)
{
    WIObject* object = nullptr;
    if (KCreateObject(&clsid, &kt::IID_WIObject, reinterpret_cast<void**>(&object)) != 0)
        __builtin_trap();
    // A frame draws only on a site that can draw its children.
    FrameSite site;
    site.offered = clsid == kt::CLSID_WRFrame30;
    object->SetSite(static_cast<WIContainer*>(&site));
    WIPersistStream* persist = nullptr;
    object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&persist));
    persist->InitNew();
    MemoryStream in(std::vector<uint8_t>(data, data + size));
    if (persist->Load(&in) == 0) {
        MemoryStream out;
        if (persist->Save(&out) != 0)
            __builtin_trap();
        const KTRect r{63500, 63500, 317500, 190500};
        object->SetObjectRect(&r);
        DrawAt(object, dpi);
        DrawAt(object, 30);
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

// A logo as the program takes one from the file its profile names, in any
// format the image readers know (a PNG too): sized as the report layout sizes
// it, read as the profile window shows it, then the ImageSource of an image
// object that keeps its ratio, as the templates' logo does, and drawn at 600
// and 30 dpi.
[[maybe_unused]] void LoadLogo(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const QString path = folder.path() + QStringLiteral("/logo.png");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            __builtin_trap();
    }
    (void)QImageReader(path).size();
    QImage shown;
    (void)shown.load(path);

    WIObject* object = nullptr;
    if (KCreateObject(&kt::CLSID_WRImage30, &kt::IID_WIObject, reinterpret_cast<void**>(&object)) != 0)
        __builtin_trap();
    FrameSite site;
    object->SetSite(static_cast<WIContainer*>(&site));
    WIPersistStream* persist = nullptr;
    object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&persist));
    persist->InitNew();
    persist->Release();
    const KTRect r{63500, 63500, 317500, 190500};
    object->SetObjectRect(&r);
    WIDispatch* dispatch = nullptr;
    if (object->QueryInterface(&kt::CLSID_WRImage30, reinterpret_cast<void**>(&dispatch)) != 0)
        __builtin_trap();
    namespace av = ob::automation;
    av::invoke(dispatch, 811, av::INVOKE_PROPERTYPUT, {av::Variant::ui4(1)}, nullptr);   // ZoomMode: ratio kept
    av::BStr name = av::allocString(path.toStdU16String());
    av::invoke(dispatch, 800, av::INVOKE_PROPERTYPUT, {av::Variant::str(name)}, nullptr);
    av::freeString(name);
    DrawAt(object, 600);
    DrawAt(object, 30);
    dispatch->Release();
    object->Release();
}

} // namespace

// Fonts and image plugins need an application object; no screen.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Start_Gui_Application();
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
#elif defined(OB_FUZZ_LOADER_logo)
    LoadLogo(data, size);
#elif defined(OB_FUZZ_LOADER_text)
    LoadShape(kt::CLSID_WRText30, data, size, 300);
#elif defined(OB_FUZZ_LOADER_number)
    LoadShape(kt::CLSID_WRNumber30, data, size, 300);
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

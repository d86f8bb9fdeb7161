// Text objects made as the engine makes them, with puts and gets through
// Invoke, a window for the site to lay out on, and ink finding on images.
#pragma once

#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRText30.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

// Builds a text object on a FakeSite, drives its properties by number through Invoke and measures
// the ink on an image. TextHolder brings the object up in a fixed order: site, InitNew, then
// rectangle. Puts and gets go to the text object itself, or to its font for the font's own
// numbers. Ink decides which pixels count as dark, and InkBox and InkBands build on it.
// EnsureApplication makes the QApplication once and has to run before fonts or widgets are used.
inline void EnsureApplication()
{
    // QApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// A text object on a site; released with the holder.
struct TextHolder {
    WIObject* object = nullptr;
    // Borrowed: the reference from QueryInterface is given back in the constructor, so the pointer
    // is good while object holds its own.
    wr::WRText30* text = nullptr;

    TextHolder(FakeSite& site, KTRect rect)
    {
        KTClassId cls = kt::CLSID_WRText30;
        KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&object));
        WIDispatch* d = nullptr;
        object->QueryInterface(&kt::IID_WIDispatch, reinterpret_cast<void**>(&d));
        text = static_cast<wr::WRText30*>(d);
        d->Release();
        object->SetSite(&site);
        WIPersistStream* p = persist();
        p->InitNew();
        p->Release();
        object->SetObjectRect(&rect);
    }
    ~TextHolder()
    {
        if (object)
            object->Release();
    }
    // A copy would release the same object twice.
    TextHolder(const TextHolder&) = delete;
    TextHolder& operator=(const TextHolder&) = delete;

    WIPersistStream* persist()
    {
        WIPersistStream* p = nullptr;
        object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p));
        return p;
    }
    KTResult put(int32_t id, KTVariant v)
    {
        KTArgList args{&v, 1};
        KTVariant result = KTVariant::empty();
        return text->Invoke(id, ob::automation::INVOKE_PROPERTYPUT, &args, &result);
    }
    KTResult putText(const std::u16string& s)
    {
        KTVariant v = KTVariant::str(ob::automation::allocString(s));
        const KTResult r = put(300, v);
        ob::automation::clearVariant(v);
        return r;
    }
    KTResult get(int32_t id, KTVariant& out)
    {
        KTArgList none{nullptr, 0};
        // Whatever out held is overwritten and not freed, so it should come in empty.
        out = KTVariant::empty();
        return text->Invoke(id, ob::automation::INVOKE_PROPERTYGET, &none, &out);
    }
    std::u16string textValue()
    {
        KTVariant v;
        get(300, v);
        // The text is copied out before clearVariant frees the string it came from.
        std::u16string s = ob::automation::toU16(v.bstrVal);
        ob::automation::clearVariant(v);
        return s;
    }
    KTResult putFont(int32_t sub, KTVariant v)
    {
        KTArgList args{&v, 1};
        KTVariant result = KTVariant::empty();
        return text->font().Invoke(sub, ob::automation::INVOKE_PROPERTYPUT, &args, &result);
    }
    // No side of the border drawn (a new text object has a black hairline
    // on all four).
    void hideBorder()
    {
        for (int32_t id : {261, 262, 263, 264})
            put(id, KTVariant::boolean(0));
    }
    KTResult putFontName(const std::u16string& name)
    {
        KTVariant v = KTVariant::str(ob::automation::allocString(name));
        const KTResult r = putFont(2, v);
        ob::automation::clearVariant(v);
        return r;
    }
};

// The image's pixels darker than mid grey.
inline bool Ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Bounding box of the ink inside a region (null rectangle for none).
inline QRect InkBox(const QImage& image, QRect region = {})
{
    if (region.isNull())
        region = image.rect();
    // Clipping to the image keeps the pixel reads inside it.
    region &= image.rect();
    int l = INT32_MAX, t = INT32_MAX, r = -1, b = -1;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (Ink(image, x, y)) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // Both corners are inclusive: ink from x 3 to 5 gives a width of 3. With no ink r is still -1.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Runs of rows (or columns) holding ink: [first, last] pairs.
inline std::vector<std::pair<int, int>> InkBands(const QImage& image, bool rows, QRect region = {})
{
    if (region.isNull())
        region = image.rect();
    region &= image.rect();
    std::vector<std::pair<int, int>> bands;
    const int from = rows ? region.top() : region.left(), to = rows ? region.bottom() : region.right();
    int start = -1;
    // The loop goes one line past the end, where any stays false, so a band touching the edge is
    // closed too. For ten rows with ink in 2 to 4 and 8 to 9 the bands are {2, 4} and {8, 9}, the
    // second pushed at i = 10.
    for (int i = from; i <= to + 1; ++i) {
        bool any = false;
        if (i <= to) {
            const int lo = rows ? region.left() : region.top(), hi = rows ? region.right() : region.bottom();
            for (int j = lo; j <= hi && !any; ++j)
                any = rows ? Ink(image, j, i) : Ink(image, i, j);
        }
        if (any && start < 0)
            start = i;
        if (!any && start >= 0) {
            bands.push_back({start, i - 1});
            start = -1;
        }
    }
    return bands;
}

/*
 * Builds a report in the engine from a FormDescription and saves it as a template file.
 * WriteTemplate sets the paper and title, creates the frames, places each item in the frame of its
 * layer, and saves to a temporary file that is then compared with the target. Properties are set
 * by number through automation puts, and their results run into one Failure, which keeps the first
 * message and decides whether anything is saved. The engine comes from NewTemplateEngine, serves
 * for many templates and is released by the caller.
 */
#include "TemplateWriter.h"

#include "ReplaceFile.h"

#include "ControlConstants.h"

#include "Engine.h"
#include "EngineModule.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <map>

namespace ob::templates {

using namespace kt::engine;
namespace av = ob::automation;
using av::Variant;

namespace {

// Holds an automation string for the length of one call. As a temporary in the argument list it
// lives until the whole call has returned, and then frees the string. Do not copy it, since both
// copies would free the same string.
struct Str {
    explicit Str(const QString& s) : value(av::allocString(s.toStdU16String())) {}
    ~Str() { av::freeString(value); }
    operator Variant() const { return Variant::str(value); }
    av::BStr value;
};

KTResult Put(KIDispatch* d, int32_t id, Variant v) { return av::invoke(d, id, av::INVOKE_PROPERTYPUT, {v}, nullptr); }

// The type tag and the union member must match, here and in I2 and UI2 below, because the receiver
// reads the value by its tag.
Variant R4(float f)
{
    Variant v = Variant::empty();
    v.vt = av::VT_R4;
    v.fltVal = f;
    return v;
}

Variant I2(int16_t n)
{
    Variant v = Variant::empty();
    v.vt = av::VT_I2;
    v.iVal = n;
    return v;
}

Variant UI2(uint16_t n)
{
    Variant v = Variant::empty();
    v.vt = av::VT_UI2;
    v.uiVal = n;
    return v;
}

// Millimetres in the report's units (0.01 mm or 0.001 inch).
int32_t ToUnits(double mm, uint16_t unit)
{
    // 210 mm become 8268 units on an inch report (8267.7 rounded) and 21000 on a metric one.
    return int32_t(std::lround(unit == kUnitInch ? mm * 1000.0 / 25.4 : mm * 100.0));
}

// Each edge is rounded by itself and not the width, so two boxes that share an edge in millimetres
// still share it in units.
KTRect ToRect(const QRectF& mm, uint16_t unit)
{
    return {ToUnits(mm.left(), unit), ToUnits(mm.top(), unit), ToUnits(mm.right(), unit),
            ToUnits(mm.bottom(), unit)};
}

// Gathers the results of a run of calls. check() answers for its own call, so a caller can branch
// on it, while ok() stays false after the first failure.
class Failure {
public:
    explicit Failure(QString* error) : error_(error) {}
    bool check(KTResult r, const QString& what)
    {
        // Only the first failure is written, and only into an empty string, so the caller must
        // pass an empty one. A null pointer is accepted and drops the text.
        if (r != 0 && error_ && error_->isEmpty())
            *error_ = QStringLiteral("%1: %2").arg(what).arg(r);
        ok_ = ok_ && r == 0;
        return r == 0;
    }
    bool ok() const { return ok_; }

private:
    QString* error_;
    bool ok_ = true;
};

KTResult SetPaper(KTReport30* report, const TemplateEntry& e)
{
    KTResult r = Put(report, 5003, UI2(e.unit));
    // Each put runs only if those before it succeeded, so the result is the first failure or 0.
    if (r == 0)
        r = Put(report, 5011, I2(e.paper));
    if (r == 0 && e.paper == kPaperCustom) {
        // The sides of a page of our own, in the report's display units.
        const auto display = [&](uint16_t tenths) {
            // Turns tenths of a millimetre into thousandths of an inch or hundredths of a
            // millimetre: 2540 tenths (10 inches) give 10000 or 25400.
            return e.unit == kUnitInch ? int32_t(std::lround(tenths * 100.0 / 25.4)) : int32_t(tenths) * 10;
        };
        r = Put(report, 5013, Variant::i4(display(kContinuousFormWidth)));
        if (r == 0)
            r = Put(report, 5012, Variant::i4(display(kContinuousFormLength)));
    }
    if (r == 0)
        r = Put(report, 5014, I2(e.orientation));
    return r;
}

void Border(Failure& f, KIDispatch* o, uint32_t colour, float width)
{
    // Each border property has four numbers, one for each side.
    for (int32_t id : {241, 242, 243, 244})
        f.check(Put(o, id, Variant::ui4(colour)), QStringLiteral("border colour"));
    for (int32_t id : {271, 272, 273, 274})
        f.check(Put(o, id, R4(width)), QStringLiteral("border width"));
    // Automation writes true as -1, not 1.
    f.check(Put(o, 102, Variant::boolean(-1)), QStringLiteral("transparent box"));
}

// Frames, texts and the logo draw neither border nor background, so that the data
// layer never covers the form beneath it.
void Clear(Failure& f, KIDispatch* o)
{
    for (int32_t id : {261, 262, 263, 264})
        f.check(Put(o, id, Variant::boolean(0)), QStringLiteral("border hidden"));
    f.check(Put(o, 102, Variant::boolean(-1)), QStringLiteral("transparent"));
}

void TextProperties(Failure& f, KIDispatch* o, const FormItem& item, uint32_t colour, uint16_t unit)
{
    Clear(f, o);
    if (!item.text.isEmpty())
        f.check(Put(o, 300, Str(item.text)), QStringLiteral("text"));
    // The item's value goes to the engine unconverted, so it has to be the engine's own alignment
    // number.
    f.check(Put(o, 309, Variant::ui4(uint32_t(item.align))), QStringLiteral("alignment"));
    f.check(Put(o, 308, Variant::ui4(kt::control::wrTEXTLAYOUTVERT_CENTER)), QStringLiteral("vertical alignment"));
    if (item.multiLine)
        f.check(Put(o, 314, Variant::boolean(-1)), QStringLiteral("multi-line"));
    if (item.wordWrap)
        f.check(Put(o, 315, Variant::ui4(kt::control::wrWORDWRAP_YES)), QStringLiteral("word wrap"));
    // A negative margin means not given and leaves the engine's own setting.
    if (item.rowMargin >= 0)
        for (int32_t id : {1, 2})   // top and bottom margin
            f.check(Put(o, id, Variant::length(ToUnits(item.rowMargin, unit))), QStringLiteral("row margin"));
    // A data field that starts empty is not given the form's colour and keeps the colour the
    // engine gave it.
    if (!item.data || !item.text.isEmpty())   // captions, also those the module shows or hides
        f.check(Put(o, 101, Variant::ui4(colour)), QStringLiteral("caption colour"));
    Variant font = Variant::empty();
    f.check(av::invoke(o, -512, av::INVOKE_PROPERTYGET, {}, &font), QStringLiteral("font"));
    // ok() also covers the puts above, so after any earlier failure the font is left alone.
    if (!f.ok() || font.vt != av::VT_DISPATCH || !font.pdispVal)
        return;
    KIDispatch* fd = font.pdispVal;
    f.check(Put(fd, 2, Str(item.font)), QStringLiteral("font name"));
    f.check(Put(fd, 3, R4(float(item.points))), QStringLiteral("font size"));
    if (item.bold)
        f.check(Put(fd, 4, Variant::boolean(-1)), QStringLiteral("bold"));
    if (item.underline)
        f.check(Put(fd, 6, Variant::boolean(-1)), QStringLiteral("underline"));
}

// Returns null only if the object could not be created. A property that fails later is recorded in
// f, and the object is still returned.
KTObject30* AddItem(Failure& f, KTObjects30& objects, KTObject30* frame, const FormItem& item, uint16_t unit,
                    uint32_t colour)
{
    // A new item type needs an entry here as well as a case in the switch below: at() throws for a
    // type it does not find.
    static const std::map<FormItem::Type, KTClassId> classes{{FormItem::Type::Box, kt::CLSID_WRBox30},
                                                             {FormItem::Type::Line, kt::CLSID_WRLine30},
                                                             {FormItem::Type::Text, kt::CLSID_WRText30},
                                                             {FormItem::Type::Image, kt::CLSID_WRImage30}};
    KTObject30* o = nullptr;
    if (!f.check(objects.NewObject(frame, classes.at(item.type), ToRect(item.mm, unit), false, &o),
                 QStringLiteral("new object %1").arg(item.name)))
        return nullptr;
    if (!item.name.isEmpty())
        f.check(objects.RenameObject(o, item.name.toStdU16String()), QStringLiteral("name %1").arg(item.name));
    KIDispatch* d = o->libraryObject();
    switch (item.type) {
    case FormItem::Type::Box: Border(f, d, colour, float(item.lineWidth)); break;
    case FormItem::Type::Line:
        f.check(Put(d, 210, Variant::ui4(colour)), QStringLiteral("line colour"));
        f.check(Put(d, 212, R4(float(item.lineWidth))), QStringLiteral("line width"));
        break;
    case FormItem::Type::Text: TextProperties(f, d, item, colour, unit); break;
    case FormItem::Type::Image:
        Clear(f, d);   // an empty logo leaves no mark
        f.check(Put(d, 811, Variant::ui4(kt::control::wrZOOMMODE_ZOOM)),   // the whole picture, its ratio kept
                QStringLiteral("zoom mode"));
        break;
    }
    return o;
}

} // namespace

KTEngine30* NewTemplateEngine(const QString& folder)
{
    void* out = nullptr;
    if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
        return nullptr;
    // A void pointer must first go back to the interface it was asked for; only then can the cast
    // down to the engine adjust the address.
    auto* engine = static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    void* site = nullptr;
    engine->QueryInterface(&kt::IID_KIObject, &site);
    // Static, so that the address given to the engine stays valid after this function returns.
    static int hostSite = 0;
    static_cast<WIObject*>(site)->SetSite(&hostSite);
    // Drops the reference QueryInterface added, after the site's last use. The one from
    // KCreateObject remains and passes to the caller.
    engine->Release();
    // Made absolute, so a later change of the current folder does not move it.
    Put(engine, 1, Str(QDir(folder).absolutePath()));
    return engine;
}

bool WriteTemplate(KTEngine30* engine, const FormDescription& d, const QString& folder, QString* error)
{
    Failure f(error);
    KTReport30* report = nullptr;
    if (!f.check(engine->CreateReport(&report), QStringLiteral("create report")))
        return false;
    f.check(SetPaper(report, *d.entry), QStringLiteral("paper"));
    f.check(Put(report, 5002, Str(DocumentTitle(*d.entry))), QStringLiteral("title"));
    const uint16_t unit = d.entry->unit;
    std::map<int, KTObject30*> frameOfLayer;
    for (const FrameRect& fr : d.frames) {
        KTObject30* o = nullptr;
        // FrameRect counts layers from 1, the report from 0.
        KTObjects30& objects = report->layers().layer(fr.layer - 1).objects();
        if (f.check(objects.NewObject(nullptr, kt::CLSID_WRFrame30, ToRect(fr.mm, unit), false, &o),
                    QStringLiteral("frame"))) {
            f.check(objects.RenameObject(o, fr.name.toStdU16String()), QStringLiteral("frame name"));
            Clear(f, o->libraryObject());
        }
        // The items look up their frame by layer number. A frame that failed is stored as null,
        // but f then stops the item loop before it is used. A layer without a frame also yields
        // null, and its items are created without a parent.
        frameOfLayer[fr.layer] = o;
    }
    const int dataLayer = d.entry->dataFrame == kDataFrame ? 2 : 1;
    for (const FormItem& item : d.items) {
        if (!f.ok())
            break;
        const int layer = item.data ? dataLayer : 1;
        AddItem(f, report->layers().layer(layer - 1).objects(), frameOfLayer[layer], item, unit, d.colour);
    }
    // Leaving before the save keeps the existing file as it was.
    if (!f.ok())
        return false;
    const QString target = QDir(folder).absoluteFilePath(d.file);
    const QString temp = ob::datafiles::Temporary_For(target);
    Variant ignored = Variant::empty();
    if (!f.check(av::invoke(report, 15002, av::INVOKE_METHOD, {Str(temp), Variant::boolean(-1)}, &ignored),
                 QStringLiteral("save")))
        return false;
    // This step writes its own reason into error, without going through f.
    return ob::datafiles::Replace_If_Changed(temp, target, error);
}

} // namespace ob::templates

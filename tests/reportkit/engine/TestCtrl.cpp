// A small object library for the engine's tests: a text class and a frame
// class with the exports, catalogue and interfaces the engine relies on.
// Its own record: the 54-byte common header, int32 text length, the text.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "DeviceContext.h"
#include "kt/KTInterfaces.h"

#define TESTCTRL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace ob::automation;

// Goes up in the TestObject constructor and down in its destructor. TestCtrlLiveObjects reports
// it, so a value that does not return to its start means a reference was kept.
std::atomic<int> g_live{0};
// Save writes this version into its header, while Load compares with a constant. Setting it to
// 0x00030002 therefore makes saved records that Load refuses with -120.
std::atomic<uint32_t> g_recordVersion{0x00030001};

// The 54 bytes of the header and the 4 bytes of the text length; the text starts at this offset.
constexpr uint32_t kFixedSize = 58;

struct ClassEntry {
    KTClassId id;
    int32_t flags;
    const char16_t* defaultName;
};

// The text class cannot draw itself (its view answers -2); the box fills its
// rectangle with the colour its text names ("RRGGBB", black when empty).
const ClassEntry kClasses[] = {
    {kt::CLSID_WRText30, 0x01, u"KtText"},
    {kt::CLSID_WRFrame30, 0x81, u"KtFrame"},
    {kt::CLSID_WRBox30, 0x01, u"KtBox"},
};
// Has to agree with the rows of kClasses and with the initialisers of Catalogue::records_, so a
// new class means a change in all three places.
constexpr int kClassCount = 3;

// Guards g_verbs, which DoVerb appends to and TestCtrlTakeVerbs empties.
std::mutex g_verbLock;
std::vector<std::pair<std::u16string, int32_t>> g_verbs;

// One implementation serves all three classes, told apart by the table row it refers to. The
// reference count starts at 0, so the first successful QueryInterface makes the first reference.
// The rectangle is kept in internal units and converted through the site on its way in and out.
class TestObject final : public KIDispatch,
                         public WIObject,
                         public WIObjectView,
                         public WIPersistStream {
public:
    explicit TestObject(const ClassEntry& cls) : cls_(cls), name_(cls.defaultName) { ++g_live; }
    ~TestObject() { --g_live; }

    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        if (!out)
            return -4;
        *out = nullptr;
        if (!iid)
            return -2;
        // Each interface is a different base inside the object with its own address. The cast to
        // the exact base must happen before the pointer turns into void*, or the caller would use
        // the wrong function table.
        if (*iid == cls_.id || *iid == kt::IID_KIDispatch || *iid == kt::IID_KIUnknown)
            *out = static_cast<KIDispatch*>(this);
        else if (*iid == kt::IID_KIObject)
            *out = static_cast<WIObject*>(this);
        else if (*iid == kt::IID_KIObjectView)
            *out = static_cast<WIObjectView*>(this);
        else if (*iid == kt::IID_KIPersistStream)
            *out = static_cast<WIPersistStream*>(this);
        else
            return -2;
        // Reached only when an interface was found; a refused query leaves the count alone and
        // *out null.
        AddRef();
        return 0;
    }
    int32_t AddRef() override { return ++refs_; }
    int32_t Release() override
    {
        // References taken through any of the four interfaces share this one count, so the object
        // goes with the last of them all.
        if (--refs_ > 0)
            return refs_;
        delete this;
        return 0;
    }

    // dispatch: property 300 is the text
    KTResult GetTypeInfo(KIUnknown** out) override { return -2; }
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -6; }
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override
    {
        if (!result)
            return -4;
        if (member != 300)
            return -6;
        if (kind == INVOKE_PROPERTYGET) {
            result->vt = VT_BSTR;
            result->bstrVal = allocString(text_);
            return 0;
        }
        if (kind == INVOKE_PROPERTYPUT) {
            if (!args || args->count != 1)
                return -7;
            if (args->args[0].vt != VT_BSTR)
                return -7;
            // Stored before the site is told, so a site that reads property 300 from inside the
            // notice gets the new text.
            text_ = toU16(args->args[0].bstrVal);
            if (site_)
                site_->OnPropertyChanged(300);
            return 0;
        }
        return -7;
    }

    // object part
    KTResult GetClassTypeInfo(KIUnknown**) override { return -2; }
    // The untyped pointer is taken to be a WIContainer, so the caller must convert to exactly that
    // type first. It is kept without a reference, and GetSite hands it out without one too.
    KTResult SetSite(void* site) override
    {
        site_ = static_cast<WIContainer*>(site);
        return 0;
    }
    KTResult GetSite(void** out) override
    {
        if (!out)
            return -4;
        *out = site_;
        return 0;
    }
    KTResult Reserved6() override { return -2; }
    KTResult DoVerb(int32_t verb) override
    {
        std::lock_guard<std::mutex> guard(g_verbLock);
        // The name is copied as it is now, so a later SetName does not change verbs already
        // recorded.
        g_verbs.push_back({name_, verb});
        return 0;
    }
    KTResult SetObjectRect(const KTRect* rect) override
    {
        if (!rect)
            return -7;
        // Starts as the caller's rectangle, so an object without a site stores the numbers
        // unconverted.
        KTRect internal = *rect;
        if (site_)
            site_->ConvertRect(rect, &internal, kt::CONVERT_TO_INTERNAL);
        rect_ = internal;
        return 0;
    }
    KTResult GetObjectRect(KTRect* out) override
    {
        if (!out)
            return -7;
        // Reading needs a site, although SetObjectRect works without one. When there is a site but
        // its conversion fails, the caller gets the internal rectangle with a result of 0.
        if (!site_)
            return -11;
        if (site_->ConvertRect(&rect_, out, kt::CONVERT_TO_SITE) != 0)
            *out = rect_;
        return 0;
    }
    KTResult SetName(const char16_t* name) override
    {
        if (!name)
            return -7;
        const size_t n = std::char_traits<char16_t>::length(name);
        // Takes 1 to 64 units; an empty name or one of 65 is refused and the old name stays.
        if (n < 1 || n > 64)
            return -7;
        name_ = name;
        return 0;
    }
    KTResult GetName(KTBstr* out) override
    {
        if (!out)
            return -7;
        *out = allocString(name_);
        return *out ? 0 : -5;
    }
    KTResult ClearData() override
    {
        ++refreshes_;
        return 0;
    }
    KTResult OnHandleMessage(int32_t, uint32_t, uintptr_t, intptr_t) override { return -2; }
    KTResult TranslateKey(void*) override { return -2; }
    // Size in bytes with the closing NUL: "KtText" has 6 units and gives 14.
    KTResult GetNameSize(int32_t* out) override
    {
        *out = int32_t((name_.size() + 1) * 2);
        return 0;
    }
    KTResult SetDeviceRect(const KTRect*, int32_t) override { return 0; }
    KTResult GetDeviceRect(KTRect*) override { return 0; }
    KTResult GetSize(int32_t*, int32_t*) override { return 0; }
    KTResult IsEditing() override { return 0; }
    KTResult Redraw() override { return 0; }
    KTResult Reserved21() override { return -2; }
    KTResult EndTracker() override { return 0; }
    KTResult NudgeTracker(int32_t, int32_t) override { return 0; }
    KTResult HideHandles() override { return 0; }
    KTResult Reserved25() override { return -2; }
    KTResult Reserved26() override { return -2; }
    KTResult Reserved27() override { return -2; }

    // view
    KTResult Draw(KTDC target, KTDC, const KTRect*, int32_t, uint32_t flags) override
    {
        if (!(cls_.id == kt::CLSID_WRBox30))
            return -2;
        ob::gdi::DeviceContext* dc = ob::gdi::DeviceContext::FromHandle(target);
        if (!dc)
            return -7;
        dc->Restore(-1);
        // Without the lowest flag bit nothing is painted, yet the call succeeds and the Restore
        // above has still been done.
        if (!(flags & 1))
            return 0;
        uint32_t rgb = 0;
        // Builds the number digit by digit from the left. Setting bit 0x20 makes letters lower
        // case, so F and f both give 15, and an empty text leaves 0. Characters are not checked,
        // so the text must be hexadecimal digits.
        for (char16_t c : text_)
            rgb = rgb * 16 + uint32_t(c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
        // Swaps red and blue, because the fill takes blue in the high byte: 0xFF8000 becomes
        // 0x0080FF.
        const uint32_t bgr = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        // There are 254000 internal units to the inch, so 10 mm is 100000 units, and at 300 dpi
        // that is 118.11, rounded to 118 pixels.
        auto px = [](int32_t internal, int dpi) { return int32_t(std::lround(double(internal) * dpi / 254000.0)); };
        // The smaller edge is taken as left or top, so a rectangle with swapped edges fills the
        // same area.
        const int32_t l = px(std::min(rect_.left, rect_.right), dc->DpiX());
        const int32_t r = px(std::max(rect_.left, rect_.right), dc->DpiX());
        const int32_t t = px(std::min(rect_.top, rect_.bottom), dc->DpiY());
        const int32_t b = px(std::max(rect_.top, rect_.bottom), dc->DpiY());
        // The size comes from the rounded edges rather than from a rounded width, so two boxes
        // that share an edge meet without a gap or an overlap.
        return dc->FillRect(QRect(l, t, r - l, b - t), bgr) ? 0 : -9;
    }
    KTResult Invalidate(int32_t flag) override
    {
        if (!flag || !site_)
            return 0;
        // The site is given the area in its own units, which is why this goes through
        // GetObjectRect and does not pass rect_.
        KTRect r{};
        GetObjectRect(&r);
        return site_->InvalidateRect(&r);
    }
    KTResult Freeze() override { return 0; }
    KTResult Unfreeze() override { return 0; }
    // Gives the internal units as stored, unlike GetObjectRect, and accepts a null pointer with 0.
    KTResult GetRect(KTRect* out) override
    {
        if (out)
            *out = rect_;
        return 0;
    }

    // persistence
    KTResult IsDirty() override { return 0; }
    KTResult ClearDirty() override { return 0; }
    // Only the text and the rectangle are reset. Name and site stay, and the site is not told.
    KTResult InitNew() override
    {
        text_.clear();
        rect_ = KTRect{};
        return 0;
    }
    KTResult GetSizeMax(uint32_t* out) override
    {
        if (!out)
            return -4;
        *out = kFixedSize + uint32_t(text_.size() * 2);
        return 0;
    }
    KTResult Save(KIStream* stream) override
    {
        if (!stream)
            return -4;
        // Zero-filled, so header bytes that no line below sets are saved as 0.
        std::vector<uint8_t> b(kFixedSize + text_.size() * 2, 0);
        // Copied bytewise because offsets such as 14 and 18 are not multiples of 4.
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
        auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
        put32(0, 54);
        put32(4, g_recordVersion.load());
        put16(8, 2000);
        put16(10, 4);
        put16(12, 1);
        put32(14, kFixedSize);
        // The text length is stored twice, here in bytes and at 54 in units: "ab" gives 4 and 2.
        // Load refuses a record where the two disagree.
        put32(18, uint32_t(text_.size() * 2));
        put32(46, 0);
        put32(50, 54);
        put32(54, uint32_t(text_.size()));
        if (!text_.empty())
            std::memcpy(&b[kFixedSize], text_.data(), text_.size() * 2);
        uint32_t written = 0;
        const KTResult r = stream->Write(b.data(), uint32_t(b.size()), &written);
        if (r != 0)
            return r;
        // A stream that reports success but took fewer bytes counts as a failed save.
        return written == b.size() ? 0 : -9;
    }
    KTResult Load(KIStream* stream) override
    {
        if (!stream)
            return -4;
        uint8_t h[kFixedSize];
        uint32_t got = 0;
        KTResult r = stream->Read(h, kFixedSize, &got);
        if (r != 0)
            return r;
        if (got != kFixedSize)
            return -1;
        uint32_t headerSize, version, fixed, variable, units;
        std::memcpy(&headerSize, h, 4);
        std::memcpy(&version, h + 4, 4);
        std::memcpy(&fixed, h + 14, 4);
        std::memcpy(&variable, h + 18, 4);
        std::memcpy(&units, h + 54, 4);
        // Older versions pass and only newer ones are refused. The two sizes must match exactly,
        // since the offsets used here depend on them.
        if (headerSize != 54 || version > 0x00030001 || fixed != kFixedSize)
            return -120;
        // Limits the text to 1 MiB before memory is taken for it. The product is made in 64 bits
        // because 0x80000001 units would wrap to 2 in 32 bits and match a length of 2.
        if (variable > 1u << 20 || uint64_t(units) * 2 != variable)
            return -9;
        // Read into a local string and moved over only when complete, so a failed load leaves the
        // object's text as it was.
        std::u16string text(units, u'\0');
        if (units) {
            r = stream->Read(text.data(), variable, &got);
            if (r != 0)
                return r;
            if (got != variable)
                return -1;
        }
        text_ = std::move(text);
        // Tells its site, as a library object may while it loads.
        if (site_)
            site_->OnPropertyChanged(300);
        return 0;
    }

private:
    const ClassEntry& cls_;
    int32_t refs_ = 0;
    WIContainer* site_ = nullptr;
    KTRect rect_{};
    std::u16string name_;
    std::u16string text_;
    int refreshes_ = 0;
};

// Lives inside the static catalogue, so its reference calls count nothing and a caller's Release
// frees nothing.
class Record final : public KIClassInfo {
public:
    explicit Record(const ClassEntry& cls) : cls_(cls) {}
    KTResult QueryInterface(const KTClassId*, void** out) override
    {
        if (out)
            *out = nullptr;
        return -2;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    KTResult GetResourceId() override { return 102; }
    KTResult GetClassId(KTClassId* out) override
    {
        if (!out)
            return -4;
        *out = cls_.id;
        return 0;
    }
    KTResult GetClassRecord(KTClassRecord* out) override
    {
        if (!out)
            return -4;
        // Cleared first, so every field except size and kind reads as zero.
        std::memset(out, 0, sizeof *out);
        out->size = 140;
        out->kind = kt::OUTLINE_RECT;
        return 0;
    }

private:
    const ClassEntry& cls_;
};

class Catalogue final : public KIClassImplInfo {
public:
    KTResult QueryInterface(const KTClassId*, void** out) override
    {
        if (out)
            *out = nullptr;
        return -2;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    int32_t GetClassCount() override { return kClassCount; }
    int32_t GetClassFlags(int32_t index) override
    {
        // Flags and errors share the return value; they stay apart because the flags in the table
        // are all positive.
        return index >= 0 && index < kClassCount ? kClasses[index].flags : -7;
    }
    // The pointer handed out belongs to the catalogue, and the index is checked before the out
    // pointer.
    KTResult GetClassInfo(int32_t index, KIClassInfo** out) override
    {
        if (index < 0 || index >= kClassCount)
            return -7;
        if (!out)
            return -4;
        *out = &records_[index];
        return 0;
    }

private:
    // Same order as kClasses, so one index means the same class in GetClassFlags and GetClassInfo.
    Record records_[kClassCount] = {Record(kClasses[0]), Record(kClasses[1]), Record(kClasses[2])};
};

Catalogue g_catalogue;

} // namespace

TESTCTRL_EXPORT KTResult KGetClassInfo(KIClassImplInfo** out)
{
    if (!out)
        return -4;
    *out = &g_catalogue;
    return 0;
}

#ifndef TESTCTRL_WITHOUT_CREATE
TESTCTRL_EXPORT KTResult KCreateObject(const KTClassId* clsid, const KTClassId* iid, void** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    for (const auto& cls : kClasses) {
        // A null class id matches no row and ends in -3, like an unknown one.
        if (clsid && *clsid == cls.id) {
            auto* o = new (std::nothrow) TestObject(cls);
            if (!o)
                return -5;
            const KTResult r = o->QueryInterface(iid, out);
            // The refused query took no reference, so the count is still 0 and the object is
            // deleted directly instead of released.
            if (r != 0)
                delete o;
            return r;
        }
    }
    return -3;
}
#endif

// Test hooks.
TESTCTRL_EXPORT int TestCtrlLiveObjects()
{
    return g_live.load();
}

TESTCTRL_EXPORT void TestCtrlSetRecordVersion(uint32_t version)
{
    g_recordVersion = version;
}

// The selection verbs objects received, as "name:verb" in order; cleared.
TESTCTRL_EXPORT int TestCtrlTakeVerbs(char16_t* out, int capacity)
{
    std::lock_guard<std::mutex> guard(g_verbLock);
    std::u16string all;
    for (const auto& [name, verb] : g_verbs) {
        if (!all.empty())
            all += u' ';
        // Two entries give, for example, "KtText:-4 KtBox:-8".
        all += name + u':';
        for (char c : std::to_string(verb))
            all += char16_t(c);
    }
    // The whole record is emptied, so whatever does not fit into the caller's buffer is gone for
    // the next call as well.
    g_verbs.clear();
    // One unit is set aside for the closing NUL, so the capacity must be at least 1.
    const int n = std::min<int>(capacity - 1, int(all.size()));
    std::copy(all.begin(), all.begin() + n, out);
    out[n] = 0;
    return n;
}

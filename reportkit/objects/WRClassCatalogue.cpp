/*
 * Keeps the process-wide table of live objects, the fixed catalogue of nine classes, and the two
 * exported entry points built on them. KCreateObject makes an object, enters it in the table,
 * hands it the index through Setup and only then queries the interface the caller asked for; the
 * object's last Release gives the index back. Unloading raises a flag under the table's lock and
 * destroys whatever is still registered. From then on add refuses, remove does nothing,
 * KGetClassInfo answers -10 and KCreateObject can hand out no object.
 */
#include "WRClassCatalogue.h"

#include "WRHelpers.h"
#include "WRHitTests.h"
#include "WRImage.h"
#include "WRShapes.h"
#include "WRNumber30.h"
#include "WRText30.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace wr {

// ------------------------------------------------------------------ live objects

WRLiveObjectTable& WRLiveObjectTable::instance()
{
    // Kept in the library's own storage and never destroyed, so that an
    // object released after every static destructor has run still finds it.
    alignas(WRLiveObjectTable) static unsigned char storage[sizeof(WRLiveObjectTable)];
    // The local static makes the placement new run once even when several threads arrive together,
    // and a plain pointer needs no destruction at exit.
    static WRLiveObjectTable* table = new (storage) WRLiveObjectTable;
    return *table;
}

// The entries are swapped out under the lock but abandoned after it is released, because lock_ is
// not recursive and a destructor that reached remove() would block on it. Setting unloading_ in
// the same locked block means no object can be added between the swap and the deletions. A second
// call finds an empty list.
void WRLiveObjectTable::unload()
{
    std::vector<WRControlDispatch*> objects;
    {
        std::lock_guard g(lock_);
        unloading_ = true;
        objects.swap(entries_);
        firstFree_ = 0;
    }
    for (WRControlDispatch* o : objects)
        if (o)
            o->Abandon();
}

bool WRLiveObjectTable::unloading() const
{
    std::lock_guard g(lock_);
    return unloading_;
}

// Fills the lowest free entry, or grows by one page when there is none. With 1024 entries all
// taken, firstFree_ is 1024 or the scan runs to the end, the vector grows to 2048 and the new
// object gets index 1024.
int32_t WRLiveObjectTable::add(WRControlDispatch* object)
{
    if (!object)
        return -1;
    std::lock_guard g(lock_);
    if (unloading_)
        return -1;
    // The lowest free entry; none below firstFree_ is free.
    for (std::size_t i = firstFree_; i < entries_.size(); ++i)
        if (!entries_[i]) {
            entries_[i] = object;
            firstFree_ = i + 1;
            return int32_t(i);
        }
    const std::size_t first = entries_.size();
    try {
        // A failed resize leaves the vector as it was, so the table stays usable and only this
        // object is turned away.
        entries_.resize(first + kPage, nullptr);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    entries_[first] = object;
    firstFree_ = first + 1;
    return int32_t(first);
}

// An index of -1, which add returns on refusal, is ignored here. Lowering firstFree_ keeps the
// rule that no entry below it is free: with firstFree_ at 7, removing 3 sets it to 3, while
// removing 9 leaves it at 7.
void WRLiveObjectTable::remove(int32_t index)
{
    std::lock_guard g(lock_);
    if (unloading_ || index < 0 || std::size_t(index) >= entries_.size())
        return;
    entries_[std::size_t(index)] = nullptr;
    firstFree_ = std::min(firstFree_, std::size_t(index));
}

int WRLiveObjectTable::pageCount() const
{
    std::lock_guard g(lock_);
    // The division is exact: the vector is either empty or has grown by whole pages in add().
    return int(entries_.size() / kPage);
}

int WRLiveObjectTable::liveCount() const
{
    std::lock_guard g(lock_);
    int n = 0;
    for (auto* e : entries_)
        n += e != nullptr;
    return n;
}

// ------------------------------------------------------------------ catalogue

namespace {

// Fields are written at byte offsets with memcpy, so neither the alignment nor the declared
// members of the record matter.
void PutU16(KTClassRecord& r, std::size_t o, uint16_t v) { std::memcpy(reinterpret_cast<char*>(&r) + o, &v, 2); }
void PutI32(KTClassRecord& r, std::size_t o, int32_t v) { std::memcpy(reinterpret_cast<char*>(&r) + o, &v, 4); }

// The outline kind does more than fill the record: it also selects the hit test and the rubber
// band routine of the class.
struct ClassRow {
    KTClassId id;
    int32_t flags;
    int32_t resourceId;
    uint16_t outline;
    const char16_t* name;
};

// Catalogue order: text, number, line, box, circle, image, barcode, document, frame.
const ClassRow kRows[9] = {
    {kt::CLSID_WRText30, 0x01, 102, kt::OUTLINE_RECT, u"ﾃｷｽﾄ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRNumber30, 0x01, 135, kt::OUTLINE_RECT, u"ﾅﾝﾊﾞｰ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRLine30, 0x01, 120, kt::OUTLINE_LINE, u"ﾗｲﾝ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRBox30, 0x01, 122, kt::OUTLINE_RECT, u"ﾎﾞｯｸｽ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRCircle30, 0x01, 124, kt::OUTLINE_ELLIPSE, u"ｻｰｸﾙ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRImage30, 0x01, 117, kt::OUTLINE_RECT, u"ｲﾒｰｼﾞ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRBarcode30, 0x01, 133, kt::OUTLINE_RECT, u"ﾊﾞｰｺｰﾄﾞ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRDocument30, 0x01, 130, kt::OUTLINE_RECT, u"OLEﾄﾞｷｭﾒﾝﾄ ｵﾌﾞｼﾞｪｸﾄ"},
    {kt::CLSID_WRFrame30, 0x81, 108, kt::OUTLINE_RECT, u"ﾌﾚｰﾑ ｵﾌﾞｼﾞｪｸﾄ"},
};

} // namespace

// Builds the record once; later calls only copy it out. The record is cleared first, so each byte
// not written below is zero, including the rest of both descriptions. At most 31 units of the name
// are taken.
void WRCtrlInfo::init(KIClassImplInfo* owner, KTClassId id, int32_t flags, uint16_t outline, int32_t resourceId,
                      const char16_t* name, KTHitTestProc hitTest)
{
    owner_ = owner;
    id_ = id;
    flags_ = flags;
    resourceId_ = resourceId;
    std::memset(&record_, 0, sizeof record_);
    PutI32(record_, 0, 140);
    PutI32(record_, 4, outline);
    PutI32(record_, 8, 1);
    PutI32(record_, 12, 3);
    PutI32(record_, 16, 3);
    PutU16(record_, 20, 2000);
    PutU16(record_, 22, 4);
    PutI32(record_, 24, 0x00030001);
    PutI32(record_, 28, 0x00030000);
    PutI32(record_, 32, 0);   // and the two entry slots at 36 and 40 stay zero
    hitTest_ = hitTest;
    const std::u16string_view n(name);
    for (std::size_t i = 0; i < n.size() && i < 31; ++i)
        record_.description[i] = n[i];
    // When the name cannot be converted, the narrow description simply stays empty and the record
    // is still valid for use.
    std::string ansi;
    if (ToAnsi(n, ansi))
        std::memcpy(record_.ansiDescription, ansi.data(), std::min<std::size_t>(ansi.size(), 31));
    rubberBand_ = outline == kt::OUTLINE_LINE ? RubberBandLine
        : outline == kt::OUTLINE_ELLIPSE      ? RubberBandEllipse
                                              : RubberBandRect;
}

KTResult WRCtrlInfo::GetClassId(KTClassId* out)
{
    if (!out)
        return -4;
    *out = id_;
    return 0;
}

KTResult WRCtrlInfo::GetClassRecord(KTClassRecord* out)
{
    if (!out)
        return -4;
    std::memcpy(out, &record_, sizeof record_);
    return 0;
}

// A row's position in kRows is the index that GetClassInfo and GetClassFlags take. Another class
// therefore needs a change in kRows, records_, GetClassCount and both index checks, and in
// KnownClass and NewObject to be creatable.
WRCtrlClassInfo30::WRCtrlClassInfo30()
{
    for (int i = 0; i < 9; ++i) {
        const ClassRow& r = kRows[i];
        const KTHitTestProc hit = r.outline == kt::OUTLINE_LINE ? HitTestLine
            : r.outline == kt::OUTLINE_ELLIPSE                  ? HitTestEllipse
                                                                : HitTestRect;
        records_[i].init(this, r.id, r.flags, r.outline, r.resourceId, r.name, hit);
    }
}

WRCtrlClassInfo30& WRCtrlClassInfo30::instance()
{
    static WRCtrlClassInfo30 catalogue;
    return catalogue;
}

// No reference is counted, since the catalogue is static. A query for the class info interface is
// answered with record 0, the text class.
KTResult WRCtrlClassInfo30::QueryInterface(const KTClassId* iid, void** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    if (!iid)
        return -4;
    if (*iid == kt::IID_WIUnknown || *iid == kt::IID_WIClassImplInfo)
        *out = static_cast<KIClassImplInfo*>(this);
    else if (*iid == kt::IID_WIClassInfo)
        *out = static_cast<KIClassInfo*>(&records_[0]);
    else
        return -2;
    return 0;
}

// Flags and the error share one return value; they stay apart because the flags in kRows are
// positive.
int32_t WRCtrlClassInfo30::GetClassFlags(int32_t index)
{
    if (index < 0 || index > 8)
        return -7;
    return records_[index].flags();
}

KTResult WRCtrlClassInfo30::GetClassInfo(int32_t index, KIClassInfo** out)
{
    if (index < 0 || index > 8)
        return -7;
    if (!out)
        return -4;
    *out = &records_[index];
    return 0;
}

// ------------------------------------------------------------------ creation

namespace {

// Null means either that memory ran out or that the class is known but has no object here. Box and
// frame are one type, told apart by the constructor argument.
WRControlDispatch* NewObject(const KTClassId& id)
{
    if (id == kt::CLSID_WRText30)
        return new (std::nothrow) WRText30();
    if (id == kt::CLSID_WRNumber30)
        return new (std::nothrow) WRNumber30();
    if (id == kt::CLSID_WRLine30)
        return new (std::nothrow) WRLine30();
    if (id == kt::CLSID_WRBox30)
        return new (std::nothrow) WRBox30(false);
    if (id == kt::CLSID_WRCircle30)
        return new (std::nothrow) WRCircle30();
    if (id == kt::CLSID_WRFrame30)
        return new (std::nothrow) WRBox30(true);
    if (id == kt::CLSID_WRImage30)
        return new (std::nothrow) WRImage30();
    return nullptr;
}

bool KnownClass(const KTClassId& id)
{
    // Compared in the order text, line, box, circle, frame, image, document, barcode, number.
    for (const KTClassId& c : {kt::CLSID_WRText30, kt::CLSID_WRLine30, kt::CLSID_WRBox30, kt::CLSID_WRCircle30,
                               kt::CLSID_WRFrame30, kt::CLSID_WRImage30, kt::CLSID_WRDocument30,
                               kt::CLSID_WRBarcode30, kt::CLSID_WRNumber30})
        if (id == c)
            return true;
    return false;
}

} // namespace

} // namespace wr

// The order matters: unload() runs the destructors of the remaining objects, and blocks() is
// closed only after they are done.
void wr::LibraryUnload()
{
    WRLiveObjectTable::instance().unload();
    WRText30::blocks().close();
}

namespace {

__attribute__((destructor)) void onUnload()
{
    wr::LibraryUnload();
}

} // namespace

KTResult KGetClassInfo(KIClassImplInfo** out)
{
    if (!out)
        return -4;
    // After unload the catalogue is gone with the objects: the engine learns
    // here that what it still holds of this library went with it.
    if (wr::WRLiveObjectTable::instance().unloading()) {
        *out = nullptr;
        return -10;
    }
    *out = &wr::WRCtrlClassInfo30::instance();
    return 0;
}

// A class id that is not in the catalogue gives -3, whereas a catalogued class that cannot be made
// gives -5. The result of Setup or QueryInterface is passed on unchanged.
KTResult KCreateObject(const KTClassId* clsid, const KTClassId* iid, void** out)
{
    using namespace wr;
    if (!clsid || !iid)
        return -4;
    if (!KnownClass(*clsid))
        return -3;
    WRControlDispatch* object = NewObject(*clsid);
    if (!object)
        return -5;   // classes this build does not make: document, barcode
    WRLiveObjectTable& table = WRLiveObjectTable::instance();
    const int32_t index = table.add(object);
    if (index < 0) {
        delete object;
        return -5;
    }
    // Setup must follow add, as it stores the index that Release later passes to remove().
    KTResult r = object->Setup(index);
    if (r == 0)
        r = object->QueryInterface(iid, out);
    if (r != 0) {
        // The entry is cleared before the delete, so the table never points at a destroyed object.
        table.remove(index);
        delete object;
    }
    return r;
}

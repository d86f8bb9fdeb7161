/*
 * Describes the object classes, enumerations, font and typed values of the library through small
 * constant tables. A holder builds the tables on first use and finds them by type id; a class
 * table leads to its object table, and an object table leads on to the types its properties use.
 * Tables keep no count of their own: AddRef and Release pass through the holder to its owner, so a
 * reference to a table is a reference to the owning object. Results are 0 for success, -4 for a
 * null out pointer, -5 for a failed allocation, -6 for an unknown id or index and -7 for a bad
 * position.
 */
#include "WRTypeInfo30.h"

#include <cstdlib>
#include <initializer_list>

namespace wr {

namespace {

using ob::automation::allocString;
using ob::automation::freeString;

constexpr KTClassId kFontClassId{0xA0010000, 0x00010001};
constexpr KTClassId kColorClassId{0xFFFF0000, 0x00010001};
constexpr KTClassId kFileNameClassId{0xFFFE0000, 0x00010001};
// Reported by tables that have no class id of their own: the class tables and the enumerations.
constexpr KTClassId kZeroId{0, 0};

// One row of kClasses, from which both the class table and the object table of a class are made.
// The tables keep references to the rows, so the rows must outlive every holder.
struct ClassEntry {
    WRClassKind kind;
    WRTypeId classTable;
    KTClassId cls;
    // An initializer_list does not own its elements. These stay valid because the rows are
    // initialised in place in a static array; a row filled in later from a temporary list would
    // dangle.
    std::initializer_list<WRTypeId> refs;
};

// The object classes: kind, class table id, class id, types the object table refers to.
const ClassEntry kClasses[] = {
    {KindText, TYPE_TextClass, kt::CLSID_WRText30,
     {0x10003FA, 0x10003FB, 0x10003FC, 0x10003FD, 0x10003FE, 0x10003FF, 0x1000400, 0x1000401, 0x1000402, TYPE_Font,
      TYPE_FontWidth, TYPE_Color, 0x1000409, 0x100040A, 0x100040B, 0x100040C}},
    {KindFrame, TYPE_FrameClass, kt::CLSID_WRFrame30, {0x10003FA, 0x10003FB, 0x10003FE, TYPE_Color, TYPE_EndCap}},
    {KindImage, TYPE_ImageClass, kt::CLSID_WRImage30,
     {0x10003FB, TYPE_ZoomMode, TYPE_LoadMode, TYPE_Color, TYPE_EndCap, TYPE_FileName}},
    {KindLine, TYPE_LineClass, kt::CLSID_WRLine30, {0x10003FB, 0x10003FE, TYPE_Color, TYPE_EndCap}},
    {KindBox, TYPE_BoxClass, kt::CLSID_WRBox30, {0x10003FA, 0x10003FB, 0x10003FE, TYPE_Color, TYPE_EndCap}},
    {KindCircle, TYPE_CircleClass, kt::CLSID_WRCircle30, {0x10003FB, 0x10003FE, TYPE_Color, TYPE_EndCap}},
    {KindNumber, TYPE_NumberClass, kt::CLSID_WRNumber30,
     {0x10003FA, 0x10003FB, 0x10003FC, 0x10003FD, 0x10003FE, 0x10003FF, 0x1000400, 0x1000401, 0x1000402, TYPE_Font,
      TYPE_FontWidth, TYPE_Color, 0x100040C}},
};

// The start of every GetNames: count 0 and the first `length` entries empty.
KTResult ClearNames(KTBstr* names, int32_t length, int32_t* count)
{
    // A null names array is accepted when length is 0 or less, since nothing is then written to
    // it.
    if (!count || (length > 0 && !names))
        return -4;
    *count = 0;
    for (int32_t i = 0; i < length; ++i)
        names[i] = nullptr;
    return 0;
}

// Fills only the first entry and expects ClearNames to have run. When there is no room or the
// allocation fails, the result is still 0, and the caller can tell from the count staying 0.
KTResult CopyName(const char16_t* name, KTBstr* names, int32_t length, int32_t* count)
{
    if (length <= 0)
        return 0;
    names[0] = allocString(name);
    if (names[0])
        *count = 1;
    return 0;
}

// Class table: one implemented type, the class's object table.
class ClassTable final : public WRTypeInfoBase {
public:
    ClassTable(WRTypeInfo30* h, const ClassEntry& c) : WRTypeInfoBase(h), c_(c) {}
    WRTypeId typeId() const override { return c_.classTable; }
    KTResult GetTypeAttr(WRTypeAttr** out) override { return NewAttr(out, kZeroId, 0, 0, 1, 0); }
    KTResult GetRefTypeInfo(WRTypeId type, WITypeInfo** out) override
    {
        if (!out)
            return -4;
        *out = nullptr;
        // The object table is the one type a class table refers to. For the text class, 0x1000000,
        // that is 0x1000010; any other id is refused before the holder is asked.
        if (type != c_.classTable + kObjectTableOffset)
            return -6;
        return FollowRef(type, out);
    }
    KTResult GetImplTypeFlags(int32_t index, int32_t* flags) override
    {
        // The flags are written even for a bad index, as 0, while the result is -6.
        if (!flags)
            return -4;
        *flags = index == 0 ? 1 : 0;
        return index == 0 ? 0 : -6;
    }
    KTResult GetRefTypeOfImplType(int32_t index, WRTypeId* type) override
    {
        if (!type)
            return -4;
        if (index != 0)
            return -6;
        *type = c_.classTable + kObjectTableOffset;
        return 0;
    }

private:
    const ClassEntry& c_;
};

// Position p of an order: the property id and whether it is the get.
struct Position {
    const WRPropertyInfo* prop = nullptr;
    bool get = false;
    bool empty = false;
};

// Walks the order, giving each property two positions, the put and then the get, or one if it is
// read-only. With a read-write A, a read-only B and a read-write C, positions 0 and 1 are A's put
// and get, 2 is B's get, 3 and 4 are C's. A negative position or one past the end gives a null
// prop.
Position PositionOf(WRClassKind kind, int32_t pos)
{
    if (pos < 0)
        return {};
    int at = 0;
    for (WRPropertyId id : DescriptionOrder(kind)) {
        const WRPropertyInfo* p = id ? FindProperty(id) : nullptr;
        // An id of 0, or one the catalogue lacks, still takes two positions, so the properties
        // after it keep their places.
        const int n = (p && p->readOnly) ? 1 : 2;
        if (pos < at + n) {
            if (!p)
                return Position{nullptr, false, true};
            return Position{p, p->readOnly || pos == at + 1, false};
        }
        at += n;
    }
    return {};
}

// Tells whether the class has the property. The test against 0 keeps the gaps in an order from
// matching a member of 0.
bool InOrder(WRClassKind kind, int32_t member)
{
    for (WRPropertyId id : DescriptionOrder(kind))
        if (id != 0 && id == member)
            return true;
    return false;
}

// Object table: the properties of one class.
class ObjectTable final : public WRTypeInfoBase {
public:
    ObjectTable(WRTypeInfo30* h, const ClassEntry& c) : WRTypeInfoBase(h), c_(c) {}
    WRTypeId typeId() const override { return c_.classTable + kObjectTableOffset; }
    KTResult GetTypeAttr(WRTypeAttr** out) override
    {
        // DescriptionCount has to count positions the way PositionOf hands them out: two for a
        // property or a gap, one for a read-only property.
        return NewAttr(out, c_.cls, 3, DescriptionCount(c_.kind), 0, 0);
    }
    KTResult GetPropertyDesc(int32_t position, WRPropertyDesc** out) override
    {
        if (KTResult r = NewDesc(out))
            return r;
        const Position p = PositionOf(c_.kind, position);
        // Gaps and positions out of range end alike: the block is freed and the pointer cleared,
        // so a caller never has to release anything after an error.
        if (!p.prop) {
            std::free(*out);
            *out = nullptr;
            return -7;
        }
        WRPropertyDesc& d = **out;
        d.memberId = p.prop->id;
        d.invokeKind = p.get ? 1 : 2;
        d.propertyMarker = 1;
        d.typeCode = p.prop->type;
        // Only a typed property names another table. For GetRefTypeInfo to follow the id, it must
        // also stand in the refs of the class's row.
        d.refTypeId = p.prop->type == PT_TYPED ? p.prop->typedBy : 0;
        d.typeCode2 = p.prop->type;
        d.flags = p.prop->flag3 ? 3 : 1;
        return 0;
    }
    KTResult GetNames(int32_t member, KTBstr* names, int32_t length, int32_t* count) override
    {
        if (KTResult r = ClearNames(names, length, count))
            return r;
        if (!InOrder(c_.kind, member))
            return -6;
        // The lookup result is used directly, so an id put into an order needs an entry in the
        // catalogue too.
        if (KTResult r = CopyName(FindProperty(member)->name, names, length, count))
            return r;
        // Member 800 has a second string, a file filter of labels and patterns parted by bars. It
        // is added only after the name itself was stored, so the filled entries stay contiguous
        // and the count stays true.
        if (member == 800 && length >= 2 && *count == 1) {
            names[1] = allocString(u"Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|TIFF ( *.tif)|*.tif|All Files (*.*)|*.*||");
            if (names[1])
                *count = 2;
        }
        return 0;
    }
    KTResult GetDocumentation(int32_t member, KTBstr* out) override
    {
        if (!out)
            return -4;
        *out = nullptr;
        if (!InOrder(c_.kind, member))
            return -6;
        *out = allocString(PropertyDescription(*FindProperty(member), c_.kind));
        return *out ? 0 : -5;
    }
    KTResult GetRefTypeInfo(WRTypeId type, WITypeInfo** out) override
    {
        if (!out)
            return -4;
        *out = nullptr;
        // Only types listed for this class are followed, even if the holder has the table. A line
        // object asked for 0x10003FA answers -6, while a text object passes it on.
        for (WRTypeId t : c_.refs)
            if (t == type)
                return FollowRef(type, out);
        return -6;
    }

private:
    const ClassEntry& c_;
};

// The items of one enumeration, each a constant whose value is its index in the list. Position 2
// is reported as member kEnumItemBase + 2 with value 2, and GetNames subtracts the base again to
// find the name. Reordering the items therefore changes their values.
class EnumTable final : public WRTypeInfoBase {
public:
    EnumTable(WRTypeInfo30* h, const WREnumeration& e) : WRTypeInfoBase(h), e_(e) {}
    WRTypeId typeId() const override { return e_.typeId; }
    KTResult GetTypeAttr(WRTypeAttr** out) override { return NewAttr(out, kZeroId, 1, int(e_.items.size()), 0, 0); }
    KTResult GetPropertyDesc(int32_t position, WRPropertyDesc** out) override
    {
        if (KTResult r = NewDesc(out))
            return r;
        if (position < 0 || position >= int32_t(e_.items.size())) {
            std::free(*out);
            *out = nullptr;
            return -7;
        }
        WRPropertyDesc& d = **out;
        d.memberId = kEnumItemBase + position;
        d.typeCode = d.typeCode2 = PT_UINT32;
        d.value = position;
        return 0;
    }
    KTResult GetNames(int32_t member, KTBstr* names, int32_t length, int32_t* count) override
    {
        if (KTResult r = ClearNames(names, length, count))
            return r;
        // Subtracted in 64 bits so that a member far from the base cannot overflow before the
        // range check.
        const int64_t v = int64_t(member) - kEnumItemBase;
        if (v < 0 || v >= int64_t(e_.items.size()))
            return -6;
        return CopyName(e_.items[std::size_t(v)], names, length, count);
    }

private:
    // Refers to an element of Enumerations(), whose storage must therefore last as long as the
    // table.
    const WREnumeration& e_;
};

// The font's properties, all with a put and a get, so the position maps by plain division:
// position 5 is property 5 / 2 = 2, and being odd it is the get.
class FontTable final : public WRTypeInfoBase {
public:
    using WRTypeInfoBase::WRTypeInfoBase;
    WRTypeId typeId() const override { return TYPE_Font; }
    KTResult GetTypeAttr(WRTypeAttr** out) override
    {
        return NewAttr(out, kFontClassId, 2, int(FontPropertyCatalogue().size() * 2), 0, 9);
    }
    KTResult GetPropertyDesc(int32_t position, WRPropertyDesc** out) override
    {
        if (KTResult r = NewDesc(out))
            return r;
        const auto fonts = FontPropertyCatalogue();
        if (position < 0 || position >= int32_t(fonts.size() * 2)) {
            std::free(*out);
            *out = nullptr;
            return -7;
        }
        const WRFontPropertyInfo& f = fonts[std::size_t(position / 2)];
        WRPropertyDesc& d = **out;
        d.memberId = f.id;
        d.invokeKind = position % 2 ? 1 : 2;
        d.propertyMarker = 1;
        d.typeCode = d.typeCode2 = f.type;
        d.flags = 1;
        return 0;
    }
    KTResult GetNames(int32_t member, KTBstr* names, int32_t length, int32_t* count) override
    {
        if (KTResult r = ClearNames(names, length, count))
            return r;
        for (const WRFontPropertyInfo& f : FontPropertyCatalogue())
            if (f.id == member)
                return CopyName(f.name, names, length, count);
        return -6;
    }
};

// A type that has only a class id and an alias code. It reports no properties, and the other
// queries keep the base's answer of -2.
class TypedValueTable final : public WRTypeInfoBase {
public:
    TypedValueTable(WRTypeInfo30* h, WRTypeId id, KTClassId cls, uint16_t alias)
        : WRTypeInfoBase(h), id_(id), cls_(cls), alias_(alias)
    {
    }
    WRTypeId typeId() const override { return id_; }
    KTResult GetTypeAttr(WRTypeAttr** out) override { return NewAttr(out, cls_, 2, 0, 0, alias_); }

private:
    WRTypeId id_;
    KTClassId cls_;
    uint16_t alias_;
};

} // namespace

KTResult WRTypeInfoBase::QueryInterface(const KTClassId* iid, void** out) { return holder_->QueryInterface(iid, out); }
int32_t WRTypeInfoBase::AddRef() { return holder_->AddRef(); }
int32_t WRTypeInfoBase::Release() { return holder_->Release(); }

// The three release methods use free because NewAttr and NewDesc allocate with calloc; the two
// sides must change together. Releasing null does nothing.
KTResult WRTypeInfoBase::ReleaseTypeAttr(WRTypeAttr* attr)
{
    std::free(attr);
    return 0;
}
KTResult WRTypeInfoBase::ReleaseMethodDesc(void* desc)
{
    std::free(desc);
    return 0;
}
KTResult WRTypeInfoBase::ReleasePropertyDesc(WRPropertyDesc* desc)
{
    std::free(desc);
    return 0;
}

// Allocates a zeroed block that the caller gives back through ReleaseTypeAttr. Fields not set here
// stay 0, and both counts are narrowed to 16 bits.
KTResult WRTypeInfoBase::NewAttr(WRTypeAttr** out, KTClassId cls, int32_t kind, int propertyCount, int implTypes,
                                 uint16_t alias)
{
    if (!out)
        return -4;
    *out = nullptr;
    auto* a = static_cast<WRTypeAttr*>(std::calloc(1, sizeof(WRTypeAttr)));
    if (!a)
        return -5;
    a->size = sizeof(WRTypeAttr);
    a->classId[0] = cls.word1;
    a->classId[1] = cls.word2;
    a->kind = kind;
    a->propertyCount = uint16_t(propertyCount);
    a->implTypeCount = uint16_t(implTypes);
    a->aliasCode = alias;
    *out = a;
    return 0;
}

// Gives a zeroed description, so the tables set only the fields that differ from 0. The caller
// owns it and returns it through ReleasePropertyDesc.
KTResult WRTypeInfoBase::NewDesc(WRPropertyDesc** out)
{
    if (!out)
        return -4;
    *out = static_cast<WRPropertyDesc*>(std::calloc(1, sizeof(WRPropertyDesc)));
    return *out ? 0 : -5;
}

// FindTypeInfo adds no reference, so it is added here for the caller, who must release it. Nothing
// is counted when the lookup fails.
KTResult WRTypeInfoBase::FollowRef(WRTypeId type, WITypeInfo** out)
{
    if (!holder_)
        return -1;
    KTResult r = holder_->FindTypeInfo(type, out);
    if (r == 0)
        (*out)->AddRef();
    return r;
}

WRTypeInfo30::WRTypeInfo30() = default;

// Builds the list once, even if several threads ask together. If building throws, call_once leaves
// the flag unset and the next call starts over, which is why the list must be empty again by then.
// Once built, the list does not change, so pointers to its tables hold until the holder is
// destroyed.
const std::vector<std::unique_ptr<WRTypeInfoBase>>& WRTypeInfo30::tables()
{
    std::call_once(made_, [this] {
        // A failure leaves no half-made list for the next attempt.
        struct Undo {
            std::vector<std::unique_ptr<WRTypeInfoBase>>& list;
            bool done = false;
            ~Undo()
            {
                if (!done)
                    list.clear();
            }
        } undo{tables_};
        for (const ClassEntry& c : kClasses) {
            tables_.push_back(std::make_unique<ClassTable>(this, c));
            tables_.push_back(std::make_unique<ObjectTable>(this, c));
        }
        for (const WREnumeration& e : Enumerations())
            tables_.push_back(std::make_unique<EnumTable>(this, e));
        tables_.push_back(std::make_unique<FontTable>(this));
        tables_.push_back(std::make_unique<TypedValueTable>(this, TYPE_Color, kColorClassId, 19));
        tables_.push_back(std::make_unique<TypedValueTable>(this, TYPE_FileName, kFileNameClassId, 8));
        // Must stay the last step: anything that throws before it makes Undo clear the list.
        undo.done = true;
    });
    return tables_;
}

WRTypeInfo30::~WRTypeInfo30() = default;

KTResult WRTypeInfo30::QueryInterface(const KTClassId* iid, void** out)
{
    // Before setOwner has been called, or after it was given null, this fails with -1 and leaves
    // *out untouched.
    return owner_ ? owner_->QueryInterface(iid, out) : -1;
}
// Without an owner nothing is counted: AddRef answers 0 and Release 1, and no object is freed.
int32_t WRTypeInfo30::AddRef() { return owner_ ? owner_->AddRef() : 0; }
int32_t WRTypeInfo30::Release() { return owner_ ? owner_->Release() : 1; }

// Maps a class id to its object table rather than its class table, or to the font table. The
// colour and file name class ids are not looked up here and give -6.
KTResult WRTypeInfo30::FindClassTypeInfo(const KTClassId& cls, WITypeInfo** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    WRTypeId type = 0;
    if (cls == kFontClassId)
        type = TYPE_Font;
    for (const ClassEntry& c : kClasses)
        if (cls == c.cls)
            type = c.classTable + kObjectTableOffset;
    if (type == 0)
        return -6;
    KTResult r = FindTypeInfo(type, out);
    // Counting on the holder equals counting on the table found, since both reach the same owner.
    if (r == 0)
        AddRef();
    return r;
}

// Returns the first table with this id, so ids must be unique across all tables. When none
// matches, *out is left as it was; the callers here clear it beforehand.
KTResult WRTypeInfo30::FindTypeInfo(WRTypeId type, WITypeInfo** out)
{
    if (!out)
        return -4;
    for (const auto& t : tables())
        if (t->typeId() == type) {
            *out = t.get();
            return 0;
        }
    return -6;
}

} // namespace wr

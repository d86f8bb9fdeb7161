// Object collection of a layer and the wrapper around each report object of
// the object library, with the two sites the library object talks to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "PointerSet.h"
#include "kt/KTInterfaces.h"

namespace kt::engine {

class KTEngine30;
class KTReport30;
class KTLayer30;
class KTObjects30;
class KTObject30;
class KTFileStrg;

// Siblings in two orders: by name (ascending, UTF-16 units unsigned) and by
// stacking (bottom-most first).
struct Siblings {
    std::vector<KTObject30*> byName;
    std::vector<KTObject30*> stacking;
    std::vector<KTObject30*> selected;  // in the order of selection
};

// The site of one report object (the library's WIContainer).
class KTObj30Container final : public WIContainer {
public:
    explicit KTObj30Container(KTObject30* object) : object_(object) {}
    KTResult Bind();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult RequestSelect(int16_t* allow) override;
    KTResult RequestEdit(int16_t* allow) override;
    KTResult RequestDeselect(int16_t* allow) override;
    KTResult RequestEndEdit(int16_t* allow) override;
    KTResult NotifyRectChanged(KTRect* rectInOut, const KTRect* newExtent,
                               const KTRect* oldExtent) override;
    KTResult AdjustTrackRect(uint32_t* out, KTRect* rectInOut, const KTRect* extent) override;
    KTResult GetWindow(uint32_t* out) override;
    KTResult SiteRequest(uint32_t* value) override;
    KTResult SetMenu(uint32_t value, uint32_t* out) override;
    KTResult RemoveMenu(uint32_t a, uint32_t unused, uint32_t b) override;
    KTResult SiteNotify(uint32_t value) override;
    KTResult RequestRect(KTRect* rect) override;
    KTResult RequestRect2(KTRect* rect) override;
    KTResult RequestRect3(KTRect* rect) override;
    KTResult NotifyDestroy() override;
    KTResult OnPropertyChanged(int32_t member) override;
    KTResult InvalidateRect(const KTRect* rect) override;
    KTResult ConvertRect(const KTRect* in, KTRect* out, int32_t mode) override;

    KTEngine30* engine() const { return engine_; }
    KTReport30* report() const { return report_; }
    KTLayer30* layer() const { return layer_; }

private:
    bool suppressed() const;
    // Fires an event with the three common arguments in front of `extra`.
    KTResult fire(int32_t event, std::initializer_list<KTVariant> extra);
    KTResult fireArgs(int32_t event, std::vector<KTVariant>& args);
    KTResult activation(int32_t event, int16_t* allow);
    KTResult rectRequest(int32_t event, KTRect* rect);

    KTObject30* object_;
    KTEngine30* engine_ = nullptr;
    KTReport30* report_ = nullptr;
    KTLayer30* layer_ = nullptr;
};

// Frame site: draws the children of a frame object.
class KTObj30FrameContainer final : public WIFrameContainer {
public:
    explicit KTObj30FrameContainer(KTObject30* object) : object_(object) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult DrawChildren(KTDC, KTDC, const KTRect*, WIObjectView*, uint32_t) override;
    KTResult EndChildren(KTDC, KTDC, const KTRect*, WIObjectView*, uint32_t) override { return 0; }

private:
    KTObject30* object_;
};

// Engine-side wrapper of one report object.
class KTObject30 final : public KIDispatch {
public:
    explicit KTObject30(const KTClassId& clsid);
    // Wrappers' blocks are kept for the next wrappers (see ObjectWrapper.cpp).
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    // How many freed wrappers' blocks are kept now.
    static std::size_t keptBlocksForTesting();
    ~KTObject30();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    // The wrapper's lock, for a caller that runs several of the calls below
    // in a row; it must be given back before the wrapper is deleted.
    using Held = std::unique_lock<std::recursive_mutex>;
    Held Hold() { return Held(lock_); }

    // Creates and binds the library object for the class id, under the
    // wrapper's lock held by the caller.
    KTResult Bind(KTObjects30* collection, const Held& held);

    KTResult GetRect(KTRect* out);
    KTResult SetRect(const KTRect& rect);   // range-checked
    KTResult GetName(std::u16string* out);
    KTResult SetLibraryName(const std::u16string& name);
    // The same, for a caller that holds the wrapper's lock and an engine
    // call: they take neither again.
    KTResult SetRect(const KTRect& rect, const Held& held);
    KTResult GetName(std::u16string* out, const Held& held);
    KTResult SetLibraryName(const std::u16string& name, const Held& held);
    KTResult Repaint();

    // A deleted wrapper stays as a tombstone (signature erased, self
    // reference cleared) until its collection goes, so that a call on it
    // answers -10. Kill makes it one; the library object is released at once
    // or, while an engine call runs, when the outermost call has ended.
    void Kill();
    // Gives back the wrapper's own references on the library object, after
    // taking the site away from it. Safe to repeat.
    void ReleaseLibrary();
    bool hasSignature() const;
    bool isLive() const { return linked && hasSignature(); }
    KTEngine30* engine() const { return site_.engine(); }

    const KTClassId& classId() const { return clsid_; }
    bool canHoldChildren() const { return canHoldChildren_; }
    uint16_t outlineKind() const { return outline_; }
    KTObjects30* owner() const { return owner_; }
    WIObject* geometry() const { return geometry_; }
    KIDispatch* libraryObject() const { return library_; }
    WIObjectView* view() const { return view_; }
    WIPersistStream* persist() const { return persist_; }  // may be null
    // Selection among its siblings (select with a non-zero flag).
    KTResult Select(bool select);
    bool IsSelected() const;
    KTResult IsInsideBounds(int32_t* inside);

    int32_t visible = 1;
    int32_t userValue = 0;
    int32_t eventsSuppressed = 1;
    bool linked = false;               // the self reference: set once linked
    std::u16string name;               // as last given to the library object
    KTObject30* parent = nullptr;      // frame that holds it, or none
    Siblings children;

private:
    KTResult memberEdge(int32_t member, int32_t kind, KTArgList* args, KTVariant* result);
    KTResult reportChange(int32_t member);

    std::recursive_mutex lock_;
    char signature_[10] = {'K', 'T', 'O', 'b', 'j', 'e', 'c', 't', '3', '0'};
    KTObjects30* owner_ = nullptr;
    KTClassId clsid_;
    KIDispatch* library_ = nullptr;
    WIObjectView* view_ = nullptr;
    WIPersistStream* persist_ = nullptr;
    WIObject* geometry_ = nullptr;
    KTObj30Container site_{this};
    KTObj30FrameContainer frameSite_{this};
    bool canHoldChildren_ = false;
    uint16_t outline_ = kt::OUTLINE_RECT;
};

class KTObjects30 final : public KIDispatch {
public:
    static constexpr int kMaxDepth = 64;

    KTObjects30() = default;
    ~KTObjects30();

    KTResult Init(KTLayer30* layer);
    KTLayer30* owner() const { return owner_; }
    KTEngine30* engine() const;
    bool hasSignature() const;
    // The report is deleted: every object goes, tombstones included, and
    // the collection answers -10 from now on.
    void Invalidate();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    KTResult NewObject(KTObject30* parent, const KTClassId& clsid, const KTRect& rect,
                       bool eventsSuppressed, KTObject30** out);
    KTResult FindObjectByName(const std::u16string& path, KTObject30* parent, KTObject30** out);
    KTResult ObjectAt(KTObject30* parent, uint32_t index, KTObject30** out);
    KTResult RenameObject(KTObject30* object, const std::u16string& name);
    KTResult RemoveObject(KTObject30* object);
    KTResult ClearObjects();
    KTResult MoveObjectZOrder(KTObject30* object, int32_t direction);
    KTResult CopyObject(KTObject30* target, KTObject30* source, KTObject30** out);
    KTResult MoveObject(KTObject30* target, KTObject30* source, KTObject30** out);
    // kind 1 name order, 2 stacking order.
    KTResult GetObjectList(KTObject30* parent, int kind, std::vector<KTObject30*>* out);
    KTResult RefreshAll();

    // Drawing of a layer's objects (or of a frame's children).
    KTResult DrawObjects(KTObject30* parent, KTDC dc, KTDC referenceDc, const KTRect* rect, int32_t restore,
                         uint32_t flags);
    KTResult DrawOneObject(KTObject30* object, KTDC dc, KTDC referenceDc, const KTRect* rect, int32_t restore,
                           uint32_t flags);

    // Selection of siblings (parent null: the top level).
    Siblings& siblings(KTObject30* parent) { return siblingsOf(parent); }
    KTResult AddToSelection(KTObject30* object);
    KTResult RemoveFromSelection(KTObject30* object);
    KTResult ClearSelection(KTObject30* parent);
    KTResult ClearAllSelections();
    KTResult SelectAll(KTObject30* parent);
    KTResult SelectInRect(KTObject30* parent, KTRect rect);
    KTResult HitTest(KTObject30* parent, KTObject30* start, int32_t x, int32_t y, KTObject30** out);
    KTResult MoveSelection(KTObject30* parent, int32_t dx, int32_t dy, KTRect* bounds);
    KTResult SelectionMember(int32_t member, KTArgList* args, KTVariant* result);

    KTResult SaveObjects(KTFileStrg* storage, bool visibleOnly);
    KTResult LoadObjects(KTFileStrg* storage, bool missingIsEmpty);

    // Checked handle: the wrapper behind a caller's object, or null.
    KTObject30* FindLive(const void* handle) const;
    std::u16string GetObjectPath(KTObject30* object) const;

    void SetUnit(uint16_t unit) { unit_ = unit; }
    void SetGrid(uint16_t lpi, uint16_t cpi) { lpi_ = lpi; cpi_ = cpi; }
    uint16_t unit() const { return unit_; }
    uint16_t lpi() const { return lpi_; }
    uint16_t cpi() const { return cpi_; }
    uint32_t topCount() const { return uint32_t(top_.byName.size()); }
    const Siblings& top() const { return top_; }
    size_t liveCount() const { return live_.size(); }

    // What the object library's catalogue says of a class, as a wrapper of
    // this collection last read it: looked up once per class, not per object.
    // The name a new object of the class has (the library gives every new
    // object its class's name) is kept once the first one has been asked.
    struct ClassFacts {
        KTGetClassInfoProc catalogue;
        KTClassId id;
        bool canHoldChildren;
        uint16_t outline;
        bool nameKnown = false;
        std::u16string newObjectName;
        bool namePlain = true; // the name holds no "."
        bool nameWhole = true; // nor a NUL unit
    };
    const ClassFacts* KnownClass(KTGetClassInfoProc catalogue, const KTClassId& id);
    void RememberClass(const ClassFacts& facts);
    size_t tombstoneCount() const { return graveyard_.size(); }

private:
    Siblings& siblingsOf(KTObject30* parent) { return parent ? parent->children : top_; }
    ClassFacts* FindClass(KTGetClassInfoProc catalogue, const KTClassId& id);
    // Room for about `count` objects read at the top level.
    void ReserveForObjects(size_t count);
    KTResult InsertObject(KTObject30* parent, KTObject30* object, bool keepStacking);
    // Where `name` goes in a list of siblings by name, and its insertion.
    std::vector<KTObject30*>::iterator PlaceOf(std::vector<KTObject30*>& list, std::u16string_view name);
    void PlaceByName(std::vector<KTObject30*>& list, std::vector<KTObject30*>::iterator at, KTObject30* object);
    // Links `object` (named already) in among its siblings at `at` of their list by name.
    void LinkAt(KTObject30* parent, Siblings& list, std::vector<KTObject30*>::iterator at, KTObject30* object,
                bool keepStacking);
    KTResult CreateObject(KTObject30* parent, const KTClassId& clsid, const KTRect& rect, bool eventsSuppressed,
                          const std::u16string* wanted, KTObject30** out, bool* named);
    // The same, for a caller that holds an engine call and the collection's
    // lock already (the read of a file): it takes neither again.
    KTResult CreateObjectHeld(KTObject30* parent, const KTClassId& clsid, const KTRect& rect, bool eventsSuppressed,
                              const std::u16string* wanted, KTObject30** out, bool* named);
    // Names the new object `wanted` and links it in, if that name is free.
    // `whole`: the generated name is a top-level one without a path (or a
    // NUL unit), which has been looked for already (and may be unbuilt).
    bool TakeWantedName(KTObject30* parent, KTObject30* object, const KTObject30::Held& held, bool whole,
                        const std::u16string& generated, const std::u16string& wanted);
    // Raises the bound below which generated names are looked for among
    // the top-level objects.
    void NoteTopLevelName(std::u16string_view name);
    void Unlink(KTObject30* object);
    // Removes the object's children, depth first, and empties its lists.
    void RemoveChildren(KTObject30* object);
    // Discards the live objects of a list and their children; the list
    // itself is left for the caller to empty.
    void DiscardAll(const std::vector<KTObject30*>& list);
    // The next name `base` and a number from the counter make that no
    // object has: the number in *number, the name built in *out (its room
    // reused; it must not be `base`). `plain`: base holds no "." (a
    // top-level name). With `mayDefer`, a plain name known free by its
    // number alone is left unbuilt (*built false) for BuildName to make.
    KTResult MakeUniqueName(const std::u16string& base, bool plain, bool mayDefer, std::u16string* out,
                            uint32_t* number, bool* built);
    static void BuildName(const std::u16string& base, uint32_t number, std::u16string* out);
    // The name `object` has as the library made it, before it is renamed;
    // whether it holds no "." (plain) and no NUL unit either (whole).
    KTResult NewObjectName(KTObject30* object, const KTObject30::Held& held, std::u16string* out, bool* plain,
                           bool* whole);
    void Discard(KTObject30* object);
    void PurgeGraveyard();
    KTResult CopyTree(KTObject30* target, KTObject30* source, KTObject30** out);
    KTResult WriteObjectRecords(KIStream* stream, const std::vector<KTObject30*>& objects,
                                uint16_t level, bool visibleOnly);
    // Records: the stream's records as read through it, or straight from a
    // copy held in memory (ObjectRecords.cpp).
    template <typename Records>
    KTResult ReadObjectRecords(Records& in, KTObject30* parent, uint16_t level, int depth);
    KTResult parentArg(const KTVariant& v, KTObject30** out) const;

    mutable std::recursive_mutex lock_;
    char signature_[11] = {'K', 'T', 'O', 'b', 'j', 'e', 'c', 't', 's', '3', '0'};
    KTLayer30* owner_ = nullptr;
    Siblings top_;
    PointerSet live_;
    std::vector<KTObject30*> graveyard_; // deleted wrappers of this layer
    uint16_t unit_ = 1;
    uint16_t lpi_ = 0;
    uint16_t cpi_ = 0;
    uint32_t nameCounter_ = 0;
    // Above every value of the digits a top-level name has ended in since
    // the top level was last empty (names that went are not taken out).
    uint64_t topDigitsCeiling_ = 0;
    // The list an object was last placed in by name, and where: a hint,
    // checked before use (the list may have changed since).
    struct Placed {
        const std::vector<KTObject30*>* list = nullptr;
        size_t at = 0;
    } lastPlaced_;
    std::u16string generatedName_; // room for the name a new object is given
    std::vector<ClassFacts> classes_; // forgotten with the objects
};

} // namespace kt::engine

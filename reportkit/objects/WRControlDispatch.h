// The dispatch base of every report object class: reference counting and the
// object's lock, interface lookup, type information and member names, the
// common Invoke procedure, the typed setters that store a variant into a
// field with range checks and unit conversion, change lists and the redraw
// after a change. The object part, view, persistence part and the inert
// event connection pair live here too, since every class has them.
#pragma once

#include "WRBytes.h"
#include "WRDrawContext.h"
#include "WRPropertyCatalogue.h"
#include "WRResult.h"
#include "WRStyles.h"
#include "WRTracker.h"
#include "WRTypeInfo30.h"

#include <QPointer>
#include <QPoint>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ob::gdi {
class DeviceContext;
}

namespace wr {

class WRControlDispatch;
class WRHandleWindow;

// Handle points of a rectangle (0-7) or of a line (16-18), in report units.
std::vector<std::pair<int32_t, KTPoint>> HandlePoints(const KTRect& r, bool line);

struct WRChangeEntry {
    std::int32_t id;
    std::int32_t inUse;
};
using WRChangeList = std::vector<WRChangeEntry>;

// The object part: geometry, name, selection, and the site.
class WRControlObject final : public WIObject {
public:
    // A new object part with its class's default name; nothing else to reset.
    WRControlObject(WRControlDispatch* owner, const char16_t* name);
    ~WRControlObject();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetClassTypeInfo(KIUnknown** out) override;
    KTResult SetSite(void* site) override;
    KTResult GetSite(void** out) override;
    KTResult Reserved6() override { return WR_E_NOTSUPPORTED; }
    KTResult DoVerb(int32_t verb) override;
    KTResult SetObjectRect(const KTRect* rect) override;
    KTResult GetObjectRect(KTRect* out) override;
    KTResult SetName(const char16_t* name) override;
    KTResult GetName(KTBstr* out) override;
    KTResult ClearData() override;
    KTResult OnHandleMessage(int32_t handle, uint32_t msg, uintptr_t wparam, intptr_t lparam) override;
    KTResult TranslateKey(void*) override { return WR_E_NOTSUPPORTED; }
    KTResult GetNameSize(int32_t* out) override;
    KTResult SetDeviceRect(const KTRect* rect, int32_t flags) override;
    KTResult GetDeviceRect(KTRect* out) override;
    KTResult GetSize(int32_t* width, int32_t* height) override;
    KTResult IsEditing() override { return 0; }
    KTResult Redraw() override;
    KTResult Reserved21() override { return WR_E_NOTSUPPORTED; }
    KTResult EndTracker() override;
    KTResult NudgeTracker(int32_t dx, int32_t dy) override;
    KTResult HideHandles() override;
    KTResult Reserved25() override { return WR_E_NOTSUPPORTED; }
    KTResult Reserved26() override { return WR_E_NOTSUPPORTED; }
    KTResult Reserved27() override { return WR_E_NOTSUPPORTED; }

    WIContainer* site() const { return site_; }
    const KTRect& rect() const { return rect_; }
    bool selected() const { return selected_; }
    // Construction and InitNew: a fresh name and geometry. The site the
    // engine gave stays (the engine sets it before InitNew).
    void reset(const char16_t* name);
    // Stores a new rectangle (report units) and tells the site.
    KTResult ApplyRect(const KTRect& r, bool storeOnly, bool normalize);
    // Records the mapping of the device context being drawn on: the mode
    // always, the extents and the viewport origin in the scaled modes.
    void RecordMapping(const ob::gdi::DeviceContext& dc);
    int32_t mapMode() const { return mapMode_; }
    // The designer mapping recorded at the last drawing: the handle margin.
    int32_t handleMarginX() const;
    int32_t handleMarginY() const;
    // Creates the handle windows on the site's window (first time) or moves
    // them to the current handle points; -1 when they cannot be made.
    KTResult ShowHandles();
    void DestroyHandles();
    // The handle windows that exist (null entries for none).
    const std::array<QPointer<WRHandleWindow>, 8>& handleWindows() const;
    // The designer drag in progress.
    const WRTrackState& trackState() const;

private:
    // Designer dragging (the tracker): start, move, Shift, end.
    void StartTrack(int32_t handle, uintptr_t keys, QPoint at);
    KTResult TrackMove(int32_t handle, bool shift, QPoint to);
    KTResult Retrack(int32_t handle, bool shift);
    void EndTrack();
    void DrawTracker(const KTRect& px);
    void EraseTracker();
    WRHandleWindow* HandleWindowOf(int32_t handle) const;

    static constexpr std::size_t kMaxName = 64;
    // Stores a name of at most kMaxName units.
    void storeName(std::u16string_view name);

    WRControlDispatch* owner_;
    char16_t name_[kMaxName + 1] = {};   // held in place: every object has one
    std::size_t nameLength_ = 0;
    bool hasName_ = false;
    KTRect rect_{};
    int32_t mapMode_ = 1;
    int32_t viewportOrgX_ = 0, viewportOrgY_ = 0;
    int32_t windowExtX_ = 1, windowExtY_ = 1, viewportExtX_ = 1, viewportExtY_ = 1;
    bool selected_ = false;
    WIContainer* site_ = nullptr;
    // What the designer's handles and drags keep: made the first time an
    // object shows its handles or is dragged, which most objects (every
    // one of a template loaded to print) never are.
    struct Designer {
        std::array<QPointer<WRHandleWindow>, 8> handles;
        WRTrackState track;
        int32_t lastHandle = -1;
    };
    // The designer state, made when first asked for; null without memory.
    Designer* designer();
    std::unique_ptr<Designer> designer_;
};

// The view part: drawing through the drawing layer.
class WRControlView final : public WIObjectView {
public:
    explicit WRControlView(WRControlDispatch* owner) : owner_(owner) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult Draw(KTDC dc, KTDC referenceDc, const KTRect* update, int32_t reserved, uint32_t flags) override;
    KTResult Invalidate(int32_t flag) override;
    KTResult Freeze() override
    {
        freeze_ = 0;
        return WR_OK;
    }
    KTResult Unfreeze() override
    {
        freeze_ = 0;
        return WR_OK;
    }
    KTResult GetRect(KTRect* out) override;

private:
    // The frame's drawing: background, the children (drawn by the site,
    // clipped to the outline, placed at the frame's corner), border.
    KTResult DrawFrame(ob::gdi::DeviceContext& dc, ob::gdi::DeviceContext& ref, const KTRect* update, uint32_t flags,
                       int32_t dx, int32_t dy);
    // The eight (line: three) selection marks at the handle points of a
    // rectangle in logical pixels: 6 x 6 device pixels each.
    void DrawHandleMarks(ob::gdi::DeviceContext& dc, const KTRect& pixels, uint32_t colour) const;

    WRControlDispatch* owner_;
    int32_t freeze_ = 0;
};

// The in-place part: passes designer requests to the object part.
class WRControlInPlaceObject final : public WIInPlaceObject {
public:
    explicit WRControlInPlaceObject(WRControlObject* object) : object_(object) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override { return object_ ? object_->AddRef() : 0; }
    int32_t Release() override { return object_ ? object_->Release() : 1; }
    KTResult Reserved21() override { return object_ ? object_->Reserved21() : WR_E_INTERNAL; }
    KTResult EndTracker() override { return object_ ? object_->EndTracker() : WR_E_INTERNAL; }
    KTResult NudgeTracker(int32_t dx, int32_t dy) override { return object_ ? object_->NudgeTracker(dx, dy) : WR_E_INTERNAL; }
    KTResult HideHandles() override { return object_ ? object_->HideHandles() : WR_E_INTERNAL; }
    KTResult Reserved25() override { return object_ ? object_->Reserved25() : WR_E_INTERNAL; }
    KTResult Reserved26() override { return object_ ? object_->Reserved26() : WR_E_INTERNAL; }
    KTResult Reserved27() override { return object_ ? object_->Reserved27() : WR_E_INTERNAL; }

private:
    WRControlObject* object_;
};

// The persistence part: the record procedure common to every class.
class WRControlPersistStream final : public WIPersistStream {
public:
    explicit WRControlPersistStream(WRControlDispatch* owner) : owner_(owner) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult IsDirty() override { return dirty_; }
    KTResult ClearDirty() override
    {
        dirty_ = 0;
        return WR_OK;
    }
    KTResult InitNew() override;
    KTResult Load(KIStream* stream) override;
    KTResult Save(KIStream* stream) override;
    KTResult GetSizeMax(uint32_t* out) override;

private:
    WRControlDispatch* owner_;
    int32_t dirty_ = 0;
};

// The event connection pair: inert, the library fires no events.
class WRControlCnct final : public KIConnectionPoint {
public:
    explicit WRControlCnct(WRControlDispatch* owner) : owner_(owner) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult Advise(KIUnknown*, int32_t*) override { return WR_OK; }
    KTResult Unadvise(int32_t) override { return WR_OK; }

private:
    WRControlDispatch* owner_;
};

class WRControlCnctContainer final : public KIConnectionPointContainer {
public:
    explicit WRControlCnctContainer(WRControlDispatch* owner) : owner_(owner) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult FindConnectionPoint(const KTClassId*, KIConnectionPoint**) override { return WR_OK; }

private:
    WRControlDispatch* owner_;
};

class WRControlDispatch : public WIDispatch {
public:
    struct Identity {
        WRClassKind kind;
        KTClassId classId;
        WRTypeId classTable;
        const char16_t* defaultName;
        std::int32_t recordSize;
    };

    // `id` is one of the classes' constant identities; it is kept by address.
    explicit WRControlDispatch(const Identity& id);
    virtual ~WRControlDispatch();

    // WIUnknown, WIDispatch
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;
    // The rectangle that drawing and selecting can touch (report units).
    virtual KTResult GetDrawExtent(const KTRect* rect, KTRect* out) = 0;

    // Set-up after creation: the live-object index. Every class's
    // constructor has left its properties at their defaults already.
    KTResult Setup(int32_t index);
    // Library unload: frees the object without telling its site.
    void Abandon();
    int32_t liveIndex() const { return liveIndex_; }
    const Identity& identity() const { return *id_; }
    std::recursive_mutex& lock() { return lock_; }
    WRControlObject& object() { return object_; }
    WRTypeInfo30& typeInfo() { return typeInfo_; }
    // The object's width or height changed (classes that lay out content).
    virtual void OnSizeChanged() {}

    // Per class.
    virtual void setDefaults() = 0;
    virtual KTResult getProperty(WRPropertyId id, KTVariant* result) = 0;
    // Stores one property; may fill `changes` (group setters), sets `changed`
    // when the stored value changed and clears `redraw` for switches that
    // do not change the drawing.
    virtual KTResult putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                                 bool& redraw) = 0;
    virtual Bytes saveRecord() = 0;
    virtual KTResult loadRecord(ByteView record) = 0;
    // The size of the record saveRecord writes.
    virtual std::int32_t recordSize() const { return id_->recordSize; }
    // The object part's ClearData: a layout refresh that drops loaded data.
    virtual KTResult clearData() { return WR_OK; }
    // The stream loader's header plausibility check (the frame leaves it out).
    virtual bool checksHeaderOnLoad() const { return true; }

    // The attribute block a drawing of the class reads (null for none).
    virtual const void* GetDrawBlock() const { return nullptr; }
    // Draws the class's own picture from a filled drawing record; the view
    // has checked the update rectangle and saved the device context. A class
    // that draws nothing of its own answers -2, so that its caller draws
    // the outline instead.
    virtual KTResult DrawContent(const WRDrawContext&) { return WR_E_NOTSUPPORTED; }
    // Objects whose children the engine keeps (the frame).
    virtual bool HoldsChildren() const { return false; }

    // The common extent: the normalised rectangle grown by the handle margin.
    KTRect HandleMarginExtent(const KTRect& r) const;
    // Grows the normalised rectangle by a line width (points), or the handle
    // margin when that is wider.
    KTRect LineWidthExtent(const KTRect& r, float width) const;

    // Redraw operations: invalidate the union of the old and the current
    // drawn extent, or the current one.
    void RedrawChange(const KTRect& oldExtent);
    void RedrawExtent();

protected:
    // Typed setters (variant, field, range ...; `changed` set when the value changed).
    KTResult PutPointsPixel(const KTVariant* v, float* field, float min, float max, int32_t* changed);
    KTResult PutPointsQuarter(const KTVariant* v, float* field, float min, float max, int32_t* changed);
    KTResult PutLong(const KTVariant* v, int32_t* field, int32_t min, int32_t max, bool isLength, bool snap,
                     int32_t* changed);
    KTResult PutBool(const KTVariant* v, int32_t* field, int32_t* changed);
    KTResult PutULong(const KTVariant* v, uint32_t* field, uint32_t min, uint32_t max, bool isLength, bool snap,
                      int32_t* changed);
    KTResult PutUShort(const KTVariant* v, uint16_t* field, uint32_t min, uint32_t max, bool isLength, bool snap,
                       int32_t* changed);
    KTResult PutDouble(const KTVariant* v, double* field, double min, double max, int32_t* changed);
    KTResult PutSingle(const KTVariant* v, float* field, float min, float max, int32_t* changed);
    KTResult PutLength(const KTVariant* v, int32_t* field, int32_t min, int32_t max, bool isLength, bool snap,
                       int32_t* changed);
    KTResult PutPositiveLength(const KTVariant* v, int32_t* field, uint32_t min, uint32_t max, bool isLength,
                               bool snap, int32_t* changed);
    KTResult PutEvenLength(const KTVariant* v, int32_t* field, int32_t min, int32_t max, bool isLength, bool snap,
                           int32_t* changed);
    KTResult PutRoundRadius(const KTVariant* v, int32_t* field, uint32_t max);
    // Copies the sub-properties of the font object in the variant into target.
    KTResult PutFont(const KTVariant* v, WIDispatch* target, int32_t* changed);
    KTResult PutString(const KTVariant* v, std::u16string* field, bool* hasText, bool checkLength, uint32_t min,
                       uint32_t max, int32_t* changed);
    KTResult GetLength(KTVariant* result, uint16_t vt, int32_t value);

    // Group setters over a border block.
    KTResult PutBorderColors(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list, int32_t& changed);
    KTResult PutBorderCaps(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list, int32_t& changed);
    KTResult PutBorderTypes(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list, int32_t& changed);
    KTResult PutBorderVisibles(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list, int32_t& changed);
    KTResult PutBorderWidths(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list, int32_t& changed);
    KTResult PutRoundCorners(WRPropertyId id, const KTVariant* v, WRBorderStyle& s, WRChangeList& list, int32_t& changed);

    // Gets and puts of the 38 border, background and corner properties.
    KTResult GetBorderStyleProperty(const WRBorderStyle& s, WRPropertyId id, KTVariant* result);
    KTResult PutBorderStyleProperty(WRBorderStyle& s, WRPropertyId id, const KTVariant* v, WRChangeList& changes,
                                    int32_t& changed, bool& redraw);

private:
    template <typename Member>
    KTResult PutSideGroup(WRPropertyId id, WRPropertyId base, const WRBorderStyle& s, WRChangeList& list,
                          Member store);
    KTResult PutSignedLength(const KTVariant* v, int32_t* field, int32_t min, int32_t max, bool isLength, bool snap,
                             bool even, int32_t* changed);
    // A length in the site's units, snapped when asked, in report units.
    int32_t SiteLength(int32_t x, bool snap, bool even);
    // A group of four uint32 side values; a change counts on a visible side.
    KTResult PutSideULongs(WRPropertyId id, WRPropertyId base, const KTVariant* v, WRBorderStyle& s,
                           uint32_t (&fields)[4], uint32_t (*max)(const WRBorderStyle&, int), WRChangeList& list,
                           int32_t& changed);

    const Identity* id_;
    std::recursive_mutex lock_;
    std::atomic<int32_t> refCount_{0};
    int32_t liveIndex_ = -1;
    WRControlObject object_;
    WRControlView view_;
    WRControlInPlaceObject inPlace_;
    WRControlCnctContainer cnctContainer_;
    WRControlCnct cnct_;
    WRTypeInfo30 typeInfo_;
    WRControlPersistStream persist_;

    friend class WRControlObject;
    friend class WRControlView;
    friend class WRControlPersistStream;
};

// Holds an object for the length of one of its operations that calls its
// site: a site may give up the object from inside the call (an event sink
// deletes it), and the object then goes only when the operation has ended.
class WRKeepAlive {
public:
    explicit WRKeepAlive(WRControlDispatch* object) : object_(object) { object_->AddRef(); }
    ~WRKeepAlive() { object_->Release(); }
    WRKeepAlive(const WRKeepAlive&) = delete;
    WRKeepAlive& operator=(const WRKeepAlive&) = delete;

private:
    WRControlDispatch* object_;
};

// Reads one object record from a stream: the 54-byte header, the plausibility
// check when asked, then the rest of the declared size.
KTResult ReadRecord(KIStream* stream, bool checkPlausible, Bytes& record);
// The same into `room` when the record fits there, else into `large`; `out`
// shows the record read.
KTResult ReadRecord(KIStream* stream, bool checkPlausible, std::span<std::uint8_t> room, Bytes& large, ByteView& out);

} // namespace wr

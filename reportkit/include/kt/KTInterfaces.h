// Component interfaces of the report kit, shared by the engine (KTENGN30),
// the object library (KTCTRL30) and the control.
//
// Every interface is a table of virtual operations in a fixed slot order; the
// first three are QueryInterface, AddRef and Release. Interfaces that the
// engine specifies carry the engine's names (KI...), those that the object
// library specifies carry the library's names (WI...); the base interfaces
// are one and the same and are reachable under both names.
#pragma once

#include <cstdint>

#include "Automation.h"
#include "kt/KTResult.h"

using KTClassId = ob::automation::ClassId;
using KTVariant = ob::automation::Variant;
using KTArgList = ob::automation::ArgList;
using KTBstr = ob::automation::BStr;
using KTMemberId = int32_t;
using KTInvokeKind = int32_t;

using KIUnknown = ob::automation::Unknown;
using KIDispatch = ob::automation::Dispatch;
using WIUnknown = KIUnknown;
using WIDispatch = KIDispatch;

using WRResult = KTResult;
using WRClassId = KTClassId;
using WRMemberId = KTMemberId;
using WRPropertyId = int32_t;
using WRInvokeKind = KTInvokeKind;

// Handle of a device context of the drawing layer (ob::gdi::HDC): a 32-bit
// value, so it travels in a VT_UI4 variant as it is. 0 is no context.
using KTDC = uint32_t;

struct KTRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(KTRect) == 16);
using WRRect = KTRect;

struct KTPoint {
    int32_t x;
    int32_t y;
};

// ---------------------------------------------------------------- ids

namespace kt {

constexpr KTClassId interfaceId(uint32_t n) { return KTClassId{n << 16, 0x00000001}; }

// Interfaces.
constexpr KTClassId IID_KIUnknown = interfaceId(0x8001);
constexpr KTClassId IID_KIDispatch = interfaceId(0x8002);
constexpr KTClassId IID_KIClassImplInfo = interfaceId(0x8003);
constexpr KTClassId IID_KIClassInfo = interfaceId(0x8004);
constexpr KTClassId IID_KIObject = interfaceId(0x8005);
constexpr KTClassId IID_KITypeInfo = interfaceId(0x8006);
constexpr KTClassId IID_KIObjectView = interfaceId(0x8008);
constexpr KTClassId IID_KIPersistStream = interfaceId(0x8009);
constexpr KTClassId IID_KIConnectionPointContainer = interfaceId(0x800B);
constexpr KTClassId IID_KIFrameContainer = interfaceId(0x800D);
constexpr KTClassId IID_KIInPlaceObject = interfaceId(0x8010);

constexpr KTClassId IID_WIUnknown = IID_KIUnknown;
constexpr KTClassId IID_WIDispatch = IID_KIDispatch;
constexpr KTClassId IID_WIClassImplInfo = IID_KIClassImplInfo;
constexpr KTClassId IID_WIClassInfo = IID_KIClassInfo;
constexpr KTClassId IID_WIObject = IID_KIObject;
constexpr KTClassId IID_WITypeInfo = IID_KITypeInfo;
constexpr KTClassId IID_WIObjectView = IID_KIObjectView;
constexpr KTClassId IID_WIPersistStream = IID_KIPersistStream;
constexpr KTClassId IID_WIConnectionPointContainer = IID_KIConnectionPointContainer;
constexpr KTClassId IID_WIFrameContainer = IID_KIFrameContainer;
constexpr KTClassId IID_WIInPlaceObject = IID_KIInPlaceObject;

// Engine classes.
constexpr KTClassId CLSID_KTEngine30 = {0x00010000, 0x00000100};
constexpr KTClassId IID_KTEngineEvents = {0x00010000, 0x00000101};
constexpr KTClassId CLSID_KTPrinter30 = {0x00010000, 0x10000100};
constexpr KTClassId CLSID_KTDisplay30 = {0x00010000, 0x20000100};
constexpr KTClassId CLSID_KTFile30 = {0x00010000, 0x30000100};
constexpr KTClassId CLSID_KTReport30 = {0x00010000, 0x40000100};
constexpr KTClassId CLSID_KTLayers30 = {0x00010000, 0x40100100};
constexpr KTClassId CLSID_KTLayer30 = {0x00010000, 0x40200100};
constexpr KTClassId CLSID_KTObjects30 = {0x00010000, 0x40300100};
constexpr KTClassId CLSID_KTObject30 = {0x00010000, 0x40400100};

// Report object classes of the object library: {kind << 16, 0x00000100}.
constexpr KTClassId CLSID_WRLine30 = {0x40000000, 0x00000100};
constexpr KTClassId CLSID_WRBox30 = {0x40010000, 0x00000100};
constexpr KTClassId CLSID_WRCircle30 = {0x40020000, 0x00000100};
constexpr KTClassId CLSID_WRText30 = {0x40100000, 0x00000100};
constexpr KTClassId CLSID_WRNumber30 = {0x40110000, 0x00000100};
constexpr KTClassId CLSID_WRImage30 = {0x40200000, 0x00000100};
constexpr KTClassId CLSID_WRBarcode30 = {0x40300000, 0x00000100};
constexpr KTClassId CLSID_WRFrame30 = {0x41500000, 0x00000100};
constexpr KTClassId CLSID_WRDocument30 = {0x42000000, 0x00000100};

// Class flag bit: objects of the class hold child objects.
constexpr int32_t CLASSFLAG_CONTAINER = 0x80;

// Outline kinds of a class record.
constexpr uint16_t OUTLINE_LINE = 1;
constexpr uint16_t OUTLINE_ELLIPSE = 2;
constexpr uint16_t OUTLINE_RECT = 4;

} // namespace kt

// ---------------------------------------------------------------- class records

// 140-byte class record, copied byte for byte (little-endian layout).
#pragma pack(push, 1)
struct KTClassRecord {
    int32_t size;            // 140
    int32_t kind;            // class kind / outline kind (read as uint16 at 4)
    int32_t values[3];       // 1, 3, 3
    uint16_t stamp[6];       // engine: 2000, 2, 8, 3, 0, 3
    // Offset 32: zero. The object library's 32-bit entry slots at 36 and 40
    // (rubber band, hit test) cannot hold an address on this 64-bit
    // platform: they stay zero, and hit tests follow the outline kind.
    uint8_t reserved[12];
    char16_t description[32];
    char ansiDescription[32];
};
#pragma pack(pop)
static_assert(sizeof(KTClassRecord) == 140);
using WRClassDescription = KTClassRecord;

// Hit-test function of an object class (record offset 40).
using KTHitTestProc = KTResult (*)(const KTRect* rect, const KTPoint* point, int32_t* hit);

// ---------------------------------------------------------------- catalogues

struct KIClassInfo : KIUnknown {
    virtual KTResult GetResourceId() = 0;  // the engine's record answers -2
    virtual KTResult GetClassId(KTClassId* out) = 0;
    virtual KTResult GetClassRecord(KTClassRecord* out) = 0;
    // The object library's name of the same operation.
    KTResult GetDescription(KTClassRecord* out) { return GetClassRecord(out); }

protected:
    ~KIClassInfo() = default;
};
using WIClassInfo = KIClassInfo;

struct KIClassImplInfo : KIUnknown {
    virtual int32_t GetClassCount() = 0;
    virtual int32_t GetClassFlags(int32_t index) = 0;
    virtual KTResult GetClassInfo(int32_t index, KIClassInfo** out) = 0;

protected:
    ~KIClassImplInfo() = default;
};
using WIClassImplInfo = KIClassImplInfo;

// Exports of the engine and of the object library (resolved by name).
using KTGetClassInfoProc = KTResult (*)(KIClassImplInfo** out);
using KTCreateObjectProc = KTResult (*)(const KTClassId* clsid, const KTClassId* iid, void** out);

// ---------------------------------------------------------------- streams

// Stream of a template container, or an in-memory stream.
struct KIStream : KIUnknown {
    virtual KTResult Read(void* buffer, uint32_t n, uint32_t* read) = 0;
    virtual KTResult Write(const void* buffer, uint32_t n, uint32_t* written) = 0;
    virtual KTResult Seek(int32_t offset, int32_t origin, uint32_t* position) = 0;
    virtual KTResult SetSize(uint32_t size) = 0;
    virtual KTResult CopyTo(KIStream* target, uint32_t n, uint32_t* copied) = 0;

protected:
    ~KIStream() = default;
};
using WIStream = KIStream;

// ---------------------------------------------------------------- events

struct KIConnectionPoint : KIUnknown {
    virtual KTResult Advise(KIUnknown* sink, int32_t* cookie) = 0;
    virtual KTResult Unadvise(int32_t cookie) = 0;

protected:
    ~KIConnectionPoint() = default;
};

struct KIConnectionPointContainer : KIUnknown {
    virtual KTResult FindConnectionPoint(const KTClassId* iid, KIConnectionPoint** out) = 0;

protected:
    ~KIConnectionPointContainer() = default;
};
using WIConnectionPointContainer = KIConnectionPointContainer;

// ---------------------------------------------------------------- the object site

struct WIContainer;
struct WIFrameContainer;
struct WIObjectView;

// The object part of a report object (28 operations). The engine's own site
// part answers the same interface id with the first six operations working
// and every later one answering -2.
struct WIObject : WIUnknown {
    virtual KTResult GetClassTypeInfo(KIUnknown** out) = 0;       // 3
    virtual KTResult SetSite(void* site) = 0;                     // 4
    virtual KTResult GetSite(void** out) = 0;                     // 5
    virtual KTResult Reserved6() = 0;                             // 6
    virtual KTResult DoVerb(int32_t verb) = 0;                    // 7
    virtual KTResult SetObjectRect(const KTRect* rect) = 0;       // 8, site units
    virtual KTResult GetObjectRect(KTRect* out) = 0;              // 9, site units
    virtual KTResult SetName(const char16_t* name) = 0;           // 10
    virtual KTResult GetName(KTBstr* out) = 0;                    // 11
    virtual KTResult ClearData() = 0;                             // 12, layout refresh
    virtual KTResult OnHandleMessage(int32_t handle, uint32_t msg, uintptr_t wparam,
                                     intptr_t lparam) = 0;        // 13
    virtual KTResult TranslateKey(void* msg) = 0;                 // 14
    virtual KTResult GetNameSize(int32_t* out) = 0;               // 15
    virtual KTResult SetDeviceRect(const KTRect* rect, int32_t flags) = 0; // 16
    virtual KTResult GetDeviceRect(KTRect* out) = 0;              // 17
    virtual KTResult GetSize(int32_t* width, int32_t* height) = 0; // 18
    virtual KTResult IsEditing() = 0;                             // 19
    virtual KTResult Redraw() = 0;                                // 20
    virtual KTResult Reserved21() = 0;                            // 21
    virtual KTResult EndTracker() = 0;                            // 22
    virtual KTResult NudgeTracker(int32_t dx, int32_t dy) = 0;    // 23
    virtual KTResult HideHandles() = 0;                           // 24
    virtual KTResult Reserved25() = 0;                            // 25
    virtual KTResult Reserved26() = 0;                            // 26
    virtual KTResult Reserved27() = 0;                            // 27

protected:
    ~WIObject() = default;
};
using KIObject = WIObject;

// Drawing part of a report object.
struct WIObjectView : WIUnknown {
    virtual KTResult Draw(KTDC dc, KTDC referenceDc, const KTRect* update, int32_t reserved,
                          uint32_t flags) = 0;
    virtual KTResult Invalidate(int32_t flag) = 0;
    virtual KTResult Freeze() = 0;
    virtual KTResult Unfreeze() = 0;
    virtual KTResult GetRect(KTRect* out) = 0;

protected:
    ~WIObjectView() = default;
};
using KIObjectView = WIObjectView;

// Persisted record of a report object.
struct WIPersistStream : WIUnknown {
    virtual KTResult IsDirty() = 0;
    virtual KTResult ClearDirty() = 0;
    virtual KTResult InitNew() = 0;
    virtual KTResult Load(KIStream* stream) = 0;
    virtual KTResult Save(KIStream* stream) = 0;
    virtual KTResult GetSizeMax(uint32_t* out) = 0;

protected:
    ~WIPersistStream() = default;
};
using KIPersistStream = WIPersistStream;

// Designer requests of a report object (passed to the object part).
struct WIInPlaceObject : WIUnknown {
    virtual KTResult Reserved21() = 0;
    virtual KTResult EndTracker() = 0;
    virtual KTResult NudgeTracker(int32_t dx, int32_t dy) = 0;
    virtual KTResult HideHandles() = 0;
    virtual KTResult Reserved25() = 0;
    virtual KTResult Reserved26() = 0;
    virtual KTResult Reserved27() = 0;

protected:
    ~WIInPlaceObject() = default;
};

// The site the engine gives each report object (21 operations).
struct WIContainer : WIUnknown {
    virtual KTResult RequestSelect(int16_t* allow) = 0;                        // 3
    virtual KTResult RequestEdit(int16_t* allow) = 0;                          // 4
    virtual KTResult RequestDeselect(int16_t* allow) = 0;                      // 5
    virtual KTResult RequestEndEdit(int16_t* allow) = 0;                       // 6
    virtual KTResult NotifyRectChanged(KTRect* rectInOut, const KTRect* newExtent,
                                       const KTRect* oldExtent) = 0;           // 7
    virtual KTResult AdjustTrackRect(uint32_t* out, KTRect* rectInOut,
                                     const KTRect* extent) = 0;                // 8
    virtual KTResult GetWindow(uint32_t* out) = 0;                             // 9
    virtual KTResult SiteRequest(uint32_t* value) = 0;                         // 10
    virtual KTResult SetMenu(uint32_t value, uint32_t* out) = 0;               // 11
    virtual KTResult RemoveMenu(uint32_t a, uint32_t unused, uint32_t b) = 0;  // 12
    virtual KTResult SiteNotify(uint32_t value) = 0;                           // 13
    virtual KTResult RequestRect(KTRect* rect) = 0;                            // 14
    virtual KTResult RequestRect2(KTRect* rect) = 0;                           // 15
    virtual KTResult RequestRect3(KTRect* rect) = 0;                           // 16
    virtual KTResult NotifyDestroy() = 0;                                      // 17
    virtual KTResult OnPropertyChanged(int32_t member) = 0;                    // 18
    virtual KTResult InvalidateRect(const KTRect* rect) = 0;                   // 19
    virtual KTResult ConvertRect(const KTRect* in, KTRect* out, int32_t mode) = 0; // 20

protected:
    ~WIContainer() = default;
};
using KIContainer = WIContainer;

// Frame site: draws the children of a frame object.
struct WIFrameContainer : WIUnknown {
    virtual KTResult DrawChildren(KTDC dc, KTDC referenceDc, const KTRect* update,
                                  WIObjectView* caller, uint32_t flags) = 0;
    virtual KTResult EndChildren(KTDC dc, KTDC referenceDc, const KTRect* update,
                                 WIObjectView* caller, uint32_t flags) = 0;

protected:
    ~WIFrameContainer() = default;
};
using KIFrameContainer = WIFrameContainer;

// Site conversion modes.
namespace kt {
constexpr int32_t CONVERT_TO_SITE = 1;     // internal units to report (site) units
constexpr int32_t CONVERT_TO_INTERNAL = 2; // report (site) units to internal units
} // namespace kt

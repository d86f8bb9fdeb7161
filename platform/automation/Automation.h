// Automation layer of the report kit: the 16-byte variant with the kit's type
// codes, length-prefixed UTF-16 strings, argument blocks, the two base
// interfaces every kit object offers, Invoke helpers, connection points and
// the translation of a result code into an error for a host.
//
// Everything that crosses a library boundary here is plain data or a table
// of virtual operations; no exception ever leaves an interface operation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ob::automation {

// 32-bit result of every operation: 0 success, negative failure.
using Result = int32_t;

// 8-byte class or interface id, compared word for word.
struct ClassId {
    uint32_t word1;
    uint32_t word2;
};
static_assert(sizeof(ClassId) == 8);

inline bool operator==(const ClassId& a, const ClassId& b)
{
    return a.word1 == b.word1 && a.word2 == b.word2;
}

// Variant type codes used across the kit.
enum VarType : uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_LENGTH = 14,  // the kit's own length: signed 32-bit value in report units
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_PTR = 26,     // pointer to a rectangle (four int32)
    VT_CLSID = 72,   // pointer to an 8-byte class id
    VT_BYREF = 0x4000,
};

constexpr uint16_t VT_BYREF_I4 = VT_BYREF | VT_I4;     // 16387
constexpr uint16_t VT_BYREF_BOOL = VT_BYREF | VT_BOOL; // 16395
constexpr uint16_t VT_BYREF_UI4 = VT_BYREF | VT_UI4;   // 16403

// Invoke kinds.
enum InvokeKind : int32_t {
    INVOKE_METHOD = 0,
    INVOKE_PROPERTYGET = 1,
    INVOKE_PROPERTYPUT = 2,
};

// Automation string: UTF-16, NUL-terminated, with its byte length stored in
// the four bytes in front of the first character. Null is a valid (absent)
// string. Allocation and release go through the functions below only.
using BStr = char16_t*;

BStr allocString(const char16_t* text);                  // null text gives null
BStr allocStringLen(const char16_t* text, uint32_t len); // text may be null: zero-filled
BStr allocString(const std::u16string& text);
void freeString(BStr s);
uint32_t stringLen(const BStr s);                         // characters; 0 for null
std::u16string toU16(const BStr s);                       // empty for null

struct Dispatch;

// The published 16-byte variant layout: type code at 0, three reserved
// 16-bit words, the value at offset 8.
struct Variant {
    uint16_t vt;
    uint16_t reserved1;
    uint16_t reserved2;
    uint16_t reserved3;
    union {
        int16_t iVal;
        uint16_t uiVal;
        int32_t lVal;
        uint32_t ulVal;
        float fltVal;
        double dblVal;
        double date;
        int16_t boolVal;
        BStr bstrVal;
        Dispatch* pdispVal;
        int32_t* plVal;
        int16_t* pboolVal;
        uint32_t* pulVal;
        void* byref;
        int64_t raw;
    };

    static Variant empty() { Variant v{}; return v; }
    static Variant null() { Variant v{}; v.vt = VT_NULL; return v; }
    static Variant i2(int16_t x) { Variant v{}; v.vt = VT_I2; v.iVal = x; return v; }
    static Variant i4(int32_t x) { Variant v{}; v.vt = VT_I4; v.lVal = x; return v; }
    static Variant ui2(uint16_t x) { Variant v{}; v.vt = VT_UI2; v.uiVal = x; return v; }
    static Variant ui4(uint32_t x) { Variant v{}; v.vt = VT_UI4; v.ulVal = x; return v; }
    static Variant boolean(int16_t x) { Variant v{}; v.vt = VT_BOOL; v.boolVal = x; return v; }
    static Variant length(int32_t x) { Variant v{}; v.vt = VT_LENGTH; v.lVal = x; return v; }
    static Variant dateValue(double x) { Variant v{}; v.vt = VT_DATE; v.date = x; return v; }
    // The string stays the caller's: it is not freed with the variant.
    static Variant str(BStr s) { Variant v{}; v.vt = VT_BSTR; v.bstrVal = s; return v; }
    static Variant dispatch(Dispatch* d) { Variant v{}; v.vt = VT_DISPATCH; v.pdispVal = d; return v; }
    static Variant pointer(uint16_t vt, void* p) { Variant v{}; v.vt = vt; v.byref = p; return v; }
    // A caller's buffer of raw bytes by reference (type code VT_BYREF alone):
    // its address, and its length in bytes in the second and third
    // reserved words, so the receiver never reads or writes past it.
    static Variant rawData(void* p, uint32_t bytes)
    {
        Variant v = pointer(VT_BYREF, p);
        v.reserved2 = uint16_t(bytes & 0xFFFF);
        v.reserved3 = uint16_t(bytes >> 16);
        return v;
    }
    uint32_t rawDataSize() const { return uint32_t(reserved2) | (uint32_t(reserved3) << 16); }
};
static_assert(sizeof(Variant) == 16);
static_assert(offsetof(Variant, lVal) == 8);

// Frees the string a result variant owns and empties it.
void clearVariant(Variant& v);

// Argument block of Invoke: the variants in parameter order and their count.
struct ArgList {
    Variant* args;
    int32_t count;
};

// Base interface of every kit object.
struct Unknown {
    virtual Result QueryInterface(const ClassId* iid, void** out) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~Unknown() = default;
};

// Automation interface: properties and methods by member id and kind.
struct Dispatch : Unknown {
    virtual Result GetTypeInfo(Unknown** out) = 0;
    virtual Result GetMemberId(const char16_t* name, int32_t* out) = 0;
    virtual Result Invoke(int32_t member, int32_t kind, ArgList* args, Variant* result) = 0;

protected:
    ~Dispatch() = default;
};

// Calls Invoke with the given arguments (kept by the caller).
Result invoke(Dispatch* target, int32_t member, int32_t kind, std::initializer_list<Variant> args,
              Variant* result);
Result invokeArgs(Dispatch* target, int32_t member, int32_t kind, std::vector<Variant>& args,
                  Variant* result);

// Common checks of an Invoke, in the kit's order: the argument block and the
// result location (-4), then the kind and the argument count of a put (-7).
// Answers 0 when the call may go on; `argc` receives the argument count.
Result checkInvokeFrame(int32_t kind, const ArgList* args, const Variant* result, int32_t* argc);

// True when the argument count and every type code match exactly.
bool argsMatch(const ArgList* args, std::initializer_list<uint16_t> types);

// Connection point with a fixed number of sink slots (cookies 1..capacity).
// Advise and Unadvise are serialised; firing takes no lock, so a sink may
// advise or unadvise from inside an event: each slot is read as the
// delivery reaches it, up to the end of the slots in use at that moment.
class ConnectionPoint {
public:
    static constexpr int kCapacity = 100;

    // Stores the sink in the first free slot; cookie = slot + 1. -4 for a
    // null cookie, -5 when every slot is taken.
    Result advise(Dispatch* sink, int32_t* cookie);
    // -8 for a cookie outside 1..capacity, -7 for a free slot.
    Result unadvise(int32_t cookie);
    // Calls Invoke(event, kind 0, args, null result) on every sink in slot
    // order. Answers the last sink's result, or -1 when no sink was called.
    // A sink that throws counts -1 and delivery goes on.
    Result fire(int32_t event, ArgList* args);
    int sinkCount() const;
    void clear();

private:
    // Moves end_ back past the free slots at the top.
    void trimEnd();

    mutable std::mutex lock_;
    std::atomic<Dispatch*> sinks_[kCapacity] = {};
    std::atomic<int> end_{0};   // one past the highest slot in use; changed under the lock
};

// Error raised towards a host (never across a kit interface). Besides the
// kit's result code it carries the automation status the host sees (0 for
// the generic error), whose low word is the error number a host's error
// trap reads, and the status's description (empty for the generic error).
class Error : public std::runtime_error {
public:
    explicit Error(Result code);
    Error(Result code, uint32_t status, std::u16string description);
    Result code() const { return code_; }
    uint32_t status() const { return status_; }
    int number() const { return int(status_ & 0xFFFFu); }
    const std::u16string& description() const { return description_; }

private:
    Result code_;
    uint32_t status_ = 0;
    std::u16string description_;
};

// Throws Error for a failure code; answers the code otherwise.
Result check(Result code);

} // namespace ob::automation

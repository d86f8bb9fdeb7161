// What the control shares with the wrappers it hands out: the engine, the
// last-error state and the three collections. Wrappers hold it by a shared
// reference, so a wrapper that a host keeps after the control has ended still
// finds its state (with no engine any more) instead of freed memory.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "HostDispatch.h"
#include "LastError.h"
#include "kt/KTInterfaces.h"

namespace kt::control {

class CWRFiles;

struct ControlCore {
    KIDispatch* engine = nullptr;  // null until connected and after the control let go of it
    LastErrorState lastError;
    std::shared_ptr<CWRFiles> previews;
    std::shared_ptr<CWRFiles> reports;
    std::shared_ptr<CWRFiles> printers;
};
using CorePtr = std::shared_ptr<ControlCore>;

// A wrapper of one engine object.
class EngineWrapper : public HostObject {
public:
    KIDispatch* EngineObject() const { return engineObject_; }

protected:
    explicit EngineWrapper(CorePtr core) : core_(std::move(core)) {}
    LastErrorState& LastError() { return core_->lastError; }
    KIDispatch* Engine() const { return core_->engine; }
    // True while the engine that made the object is still there.
    bool EngineAlive() const { return core_->engine != nullptr; }

    CorePtr core_;
    KIDispatch* engineObject_ = nullptr;
};

// ---------------------------------------------------------------- engine calls

using KitValue = ob::automation::Variant;

// Invoke on an engine object; never throws. A null target answers -40001.
int32_t EngineInvoke(KIDispatch* target, int32_t member, int32_t kind, std::vector<KitValue> args,
                     KitValue* result);
int32_t EngineGet(KIDispatch* target, int32_t member, KitValue* result);
int32_t EnginePut(KIDispatch* target, int32_t member, KitValue value);
int32_t EngineMethod(KIDispatch* target, int32_t member, std::vector<KitValue> args = {},
                     KitValue* result = nullptr);

// An automation string that the caller keeps and frees after the call.
class KitString {
public:
    explicit KitString(const QString& text);  // a null text counts as empty
    ~KitString();
    KitString(const KitString&) = delete;
    KitString& operator=(const KitString&) = delete;
    bool ok() const { return value_ != nullptr; }
    KitValue value() const { return KitValue::str(value_); }

private:
    ob::automation::BStr value_;
};

// Takes a string result (freeing the engine's string): a null string gives
// an empty text.
QString TakeString(KitValue& result);

// The length factor of a report: 100 for the metric unit (1), 1000 for any
// other; the unit's read result goes to `code`.
int32_t LengthFactor(KIDispatch* engineReport, int32_t* code);

// ---------------------------------------------------------------- host values

// A host number as a 32-bit integer: integers as they are, floating values
// rounded half to even, booleans -1 or 0; nothing for another kind or a
// value outside int32.
std::optional<int32_t> HostInteger(const Value& v);
// A host number as a double (floating, integer or boolean), else nothing.
std::optional<double> HostReal(const Value& v);
// A host string (a null string or a left-out value count as empty), else nothing.
std::optional<QString> HostString(const Value& v);
// A host boolean: any non-zero number is true.
std::optional<bool> HostBool(const Value& v);

// A scaled length for the engine: the value times the factor rounded as
// asked; nothing outside int32 or for a value that is no number.
enum class Rounding { TowardZero, HalfAwayFromZero, AddHalfThenCut };
std::optional<int32_t> ScaleLength(double value, int32_t factor, Rounding rounding);

// A value that fits in 16 bits, signed or unsigned (-32768 to 65535).
std::optional<uint16_t> Low16(const Value& v);

} // namespace kt::control

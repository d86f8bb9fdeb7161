// The host side of the control's automation: the values a host passes and
// receives, the objects it holds, member tables by dispatch id and name, and
// the automation errors raised towards it.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Automation.h"

namespace kt::control {

class HostObject;
using HostRef = std::shared_ptr<HostObject>;

// A value as a host passes it: left out, empty, a number of one of the
// automation widths, a boolean, a string (a null QString is a null string),
// a date, an object reference (null is Nothing), a byte array, or a
// reference to another value.
struct Value {
    enum Kind { Missing, Empty, I2, I4, R4, R8, Bool, Str, Date, Object, Bytes, ByRef };

    Kind kind = Empty;
    int32_t integer = 0;
    double real = 0.0;
    bool flag = false;
    QString text;
    HostRef object;
    std::vector<uint8_t> bytes;
    int32_t lowerBound = 0;     // of a byte array
    int dimensions = 1;         // of a byte array
    Value* target = nullptr;    // of a reference

    static Value missing() { Value v; v.kind = Missing; return v; }
    static Value i2(int16_t x) { Value v; v.kind = I2; v.integer = x; return v; }
    static Value i4(int32_t x) { Value v; v.kind = I4; v.integer = x; return v; }
    static Value r4(float x) { Value v; v.kind = R4; v.real = x; return v; }
    static Value r8(double x) { Value v; v.kind = R8; v.real = x; return v; }
    static Value boolean(bool x) { Value v; v.kind = Bool; v.flag = x; return v; }
    static Value str(const QString& x) { Value v; v.kind = Str; v.text = x; return v; }
    static Value date(double x) { Value v; v.kind = Date; v.real = x; return v; }
    static Value obj(HostRef x) { Value v; v.kind = Object; v.object = std::move(x); return v; }
    static Value byteArray(std::vector<uint8_t> data, int32_t lower = 1)
    {
        Value v; v.kind = Bytes; v.bytes = std::move(data); v.lowerBound = lower; return v;
    }
    static Value byRef(Value* x) { Value v; v.kind = ByRef; v.target = x; return v; }

    bool isNumber() const { return kind == I2 || kind == I4 || kind == R4 || kind == R8; }
    // The number a numeric value holds (a boolean counts -1 or 0).
    double number() const;
};

// Automation statuses the control raises, with their descriptions.
namespace status {
constexpr uint32_t kBadCall = 0x800A0005;        // "プロシジャの呼び出し、または引数が不正です。"
constexpr uint32_t kOutOfMemory = 0x800A0007;    // "メモリが不足しています｡"
constexpr uint32_t kBadIndex = 0x800A0009;       // "インデックスが有効範囲にありません。"
constexpr uint32_t kBadProperty = 0x800A017C;    // "プロパティの値が不正です。" / "…有効範囲外です。"
constexpr uint32_t kReadOnly = 0x800A017F;       // "値を設定できません。…"
constexpr uint32_t kNotSupported = 0x800A01B6;   // "オブジェクトは、このプロパティまたはメソッドをサポートしていません。"
constexpr uint32_t kUnknownName = 0x80020006;    // a name that no member bears
constexpr uint32_t kMemberNotFound = 0x80020003; // a dispatch id that no member has
} // namespace status

// Raises the automation errors that are never recorded as a last error.
[[noreturn]] void RaiseBadCall();
[[noreturn]] void RaiseReadOnly();
[[noreturn]] void RaiseBadPropertyValue();
[[noreturn]] void RaiseBadIndex();
[[noreturn]] void RaiseOutOfMemory();

// One member of a dispatch interface.
struct Member {
    int32_t dispid;
    const char16_t* name;
    bool readOnly = false;
};

// An automation object the control hands to its host: found by its
// interface, its members reached by dispatch id or looked up by name.
class HostObject : public std::enable_shared_from_this<HostObject> {
public:
    virtual ~HostObject() = default;

    // The interface id, as the type library writes it ("{F15D630F-…}").
    virtual const char16_t* InterfaceId() const = 0;
    virtual const std::vector<Member>& Members() const = 0;

    // The dispatch id of a member name (case does not count); raises
    // kUnknownName for a name that no member bears.
    int32_t MemberId(const QString& name) const;
    // Calls a member by dispatch id with kind 0 method, 1 get, 2 put (the
    // put's value is the last argument). A put of a read-only member raises
    // kReadOnly; an id that no member has raises kMemberNotFound. Neither
    // touches the last error.
    Value Invoke(int32_t dispid, int32_t kind, std::vector<Value> args = {});

protected:
    virtual Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) = 0;
};

// The argument at `index`, or a left-out value when there are fewer.
const Value& ArgAt(const std::vector<Value>& args, size_t index);

// The wrapper behind a host reference that answers the interface, or null.
template <class T> std::shared_ptr<T> AsWrapper(const Value& v)
{
    const Value* value = &v;
    if (value->kind == Value::ByRef && value->target)
        value = value->target;
    if (value->kind != Value::Object || !value->object)
        return nullptr;
    return std::dynamic_pointer_cast<T>(value->object);
}

} // namespace kt::control

/*
 * Bridges the control's two sides: calls on engine objects by numeric member id, and conversion of
 * host values into types the engine takes. The get, put and method helpers all go through one
 * invoke routine, which turns a null target or an exception into a result code. The host
 * conversions look through one level of reference and answer an unusable value with an empty
 * optional, so the caller chooses the error.
 */
#include "ControlCore.h"

#include <cmath>
#include <limits>

namespace kt::control {

namespace av = ob::automation;

int32_t EngineInvoke(KIDispatch* target, int32_t member, int32_t kind, std::vector<KitValue> args,
                     KitValue* result)
{
    if (!target)
        return -40001;
    // Takes the result when the caller wants none, so invokeArgs gets a place to write in either
    // case.
    KitValue scratch = KitValue::empty();
    try {
        return av::invokeArgs(target, member, kind, args, result ? result : &scratch);
    } catch (...) {
        // Whatever was thrown becomes -9; the exception's own code does not reach the caller.
        return -9;
    }
}

int32_t EngineGet(KIDispatch* target, int32_t member, KitValue* result)
{
    return EngineInvoke(target, member, av::INVOKE_PROPERTYGET, {}, result);
}

int32_t EnginePut(KIDispatch* target, int32_t member, KitValue value)
{
    return EngineInvoke(target, member, av::INVOKE_PROPERTYPUT, {value}, nullptr);
}

int32_t EngineMethod(KIDispatch* target, int32_t member, std::vector<KitValue> args, KitValue* result)
{
    return EngineInvoke(target, member, av::INVOKE_METHOD, std::move(args), result);
}

KitString::KitString(const QString& text)
    : value_(av::allocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), uint32_t(text.size())))
{
}

KitString::~KitString() { av::freeString(value_); }

QString TakeString(KitValue& result)
{
    QString text;
    // The length comes from the string itself, so embedded null characters survive the copy.
    if (result.vt == av::VT_BSTR && result.bstrVal)
        text = QString::fromUtf16(result.bstrVal, qsizetype(av::stringLen(result.bstrVal)));
    else
        text = QStringLiteral("");
    // Has to follow the copy, because clearing frees the engine's string. It also runs when the
    // result held another type.
    av::clearVariant(result);
    return text;
}

int32_t LengthFactor(KIDispatch* engineReport, int32_t* code)
{
    KitValue unit = KitValue::empty();
    *code = EngineGet(engineReport, 5003, &unit);
    // A failed read still yields a factor, so look at `code` before using it.
    return (unit.uiVal == 1) ? 100 : 1000;
}

std::optional<int32_t> HostInteger(const Value& source)
{
    // A reference without a target stays ByRef and ends in the default case, as does a reference
    // to a reference.
    const Value& v = (source.kind == Value::ByRef && source.target) ? *source.target : source;
    switch (v.kind) {
    case Value::I2:
    case Value::I4: return v.integer;
    case Value::Bool: return v.flag ? -1 : 0;
    case Value::R4:
    case Value::R8: {
        if (!std::isfinite(v.real))
            return std::nullopt;
        // The range check follows the rounding: 2147483647.4 becomes 2147483647 and passes,
        // 2147483647.5 becomes 2147483648 and is refused.
        const double r = std::nearbyint(v.real);
        if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        return int32_t(r);
    }
    default: return std::nullopt;
    }
}

std::optional<double> HostReal(const Value& source)
{
    const Value& v = (source.kind == Value::ByRef && source.target) ? *source.target : source;
    if (v.isNumber() || v.kind == Value::Bool)
        return v.number();
    return std::nullopt;
}

std::optional<QString> HostString(const Value& source)
{
    const Value& v = (source.kind == Value::ByRef && source.target) ? *source.target : source;
    if (v.kind == Value::Missing)
        return QStringLiteral("");
    if (v.kind != Value::Str)
        return std::nullopt;
    return v.text.isNull() ? QStringLiteral("") : v.text;
}

std::optional<bool> HostBool(const Value& source)
{
    const Value& v = (source.kind == Value::ByRef && source.target) ? *source.target : source;
    if (v.kind == Value::Bool)
        return v.flag;
    if (v.isNumber())
        return v.number() != 0.0;
    return std::nullopt;
}

std::optional<int32_t> ScaleLength(double value, int32_t factor, Rounding rounding)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double scaled = value * double(factor);
    // In enum order, a scaled 2.5 gives 2, 3 and 3, and a scaled -2.5 gives -2, -3 and -2.
    switch (rounding) {
    case Rounding::TowardZero: scaled = std::trunc(scaled); break;
    case Rounding::HalfAwayFromZero: scaled = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5); break;
    case Rounding::AddHalfThenCut: scaled = std::trunc(scaled + 0.5); break;
    }
    // Checked before the cast, since converting an out-of-range double to int32_t is undefined.
    if (scaled < double(std::numeric_limits<int32_t>::min()) || scaled > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(scaled);
}

std::optional<uint16_t> Low16(const Value& v)
{
    const auto n = HostInteger(v);
    if (!n || *n < -32768 || *n > 65535)
        return std::nullopt;
    // Negative numbers keep their bit pattern, so -1 and 65535 both give 0xFFFF.
    return uint16_t(*n);
}

} // namespace kt::control

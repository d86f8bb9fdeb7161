/*
 * Resolves names and dispatch ids against the member table that each object supplies, applies the
 * checks common to all objects, and leaves the work itself to the object's Dispatch. Failed
 * lookups are raised as errors, not returned, so a caller needs no check for a special id.
 */
#include "HostDispatch.h"

namespace kt::control {

using ob::automation::Error;

double Value::number() const
{
    switch (kind) {
    case I2:
    case I4: return integer;
    case R4:
    case R8:
    case Date: return real;
    case Bool: return flag ? -1.0 : 0.0;
    // Strings, objects and the other kinds count as 0.0, so check the kind first where zero
    // matters.
    default: return 0.0;
    }
}

void RaiseBadCall() { throw Error(-40007, status::kBadCall, u"プロシジャの呼び出し、または引数が不正です。"); }
void RaiseReadOnly() { throw Error(0, status::kReadOnly, u"値を設定できません。値の取得のみ可能なプロパティです。"); }
void RaiseBadPropertyValue() { throw Error(-40005, status::kBadProperty, u"プロパティの値が不正です。"); }
void RaiseBadIndex() { throw Error(0, status::kBadIndex, u"インデックスが有効範囲にありません。"); }
void RaiseOutOfMemory() { throw Error(-40000, status::kOutOfMemory, u"メモリが不足しています｡"); }

int32_t HostObject::MemberId(const QString& name) const
{
    for (const Member& m : Members()) {
        if (QString::fromUtf16(m.name).compare(name, Qt::CaseInsensitive) == 0)
            return m.dispid;
    }
    throw Error(0, status::kUnknownName, u"");
}

Value HostObject::Invoke(int32_t dispid, int32_t kind, std::vector<Value> args)
{
    const Member* member = nullptr;
    for (const Member& m : Members()) {
        if (m.dispid == dispid) {
            member = &m;
            break;
        }
    }
    if (!member)
        throw Error(0, status::kMemberNotFound, u"");
    // Only a put is stopped here; a get of the same member goes on to Dispatch.
    if (kind == ob::automation::INVOKE_PROPERTYPUT && member->readOnly)
        RaiseReadOnly();
    return Dispatch(dispid, kind, args);
}

const Value& ArgAt(const std::vector<Value>& args, size_t index)
{
    // Static, so the returned reference outlives the call; the other branch points into `args` and
    // lasts only as long as that vector's element.
    static const Value left = Value::missing();
    return index < args.size() ? args[index] : left;
}

} // namespace kt::control

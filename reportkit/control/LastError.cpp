/*
 * Keeps the latest result code with its text and turns codes into automation errors. A failure is
 * stored before anything is raised, so a host that catches the error can still read both.
 */
#include "LastError.h"

#include "Automation.h"
#include "HostDispatch.h"
#include "ResultTexts.h"

namespace kt::control {

using ob::automation::Error;

void RaiseGeneric(int32_t code)
{
    throw Error(code, 0, u"");
}

void LastErrorState::SetLastResult(int32_t code)
{
    if (code == 0) {
        Clear();
        return;
    }
    // Built before the lock is taken, which keeps the locked part to two assignments.
    const QString text = ResultText(code);
    {
        std::lock_guard<std::mutex> guard(lock_);
        text_ = text;
        // -40007 is kept as 40007. INT32_MIN has no positive counterpart and negating it would
        // overflow, so INT32_MAX stands in.
        code_ = code == INT32_MIN ? INT32_MAX : (code < 0 ? -code : code);
    }
    switch (code) {
    case -40007: throw Error(code, status::kBadCall, u"プロシジャの呼び出し、または引数が不正です。");
    case -40006: throw Error(code, status::kBadProperty, u"プロパティの値が有効範囲外です。");
    case -40005: throw Error(code, status::kBadProperty, u"プロパティの値が不正です。");
    case -6:
        throw Error(code, status::kNotSupported, u"オブジェクトは、このプロパティまたはメソッドをサポートしていません。");
    default: return;
    }
}

void LastErrorState::CheckResult(int32_t code)
{
    SetLastResult(code);
    // Reached only if SetLastResult did not already raise a specific error.
    if (code != 0)
        RaiseGeneric(code);
}

void LastErrorState::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    code_ = 0;
    text_.clear();
}

QString LastErrorState::Text() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return text_.isNull() ? QStringLiteral("") : text_;
}

} // namespace kt::control

// Result codes of the report kit and their texts: every operation of the
// engine, the object library and the control answers 0 or a negative code,
// and the control shows a failure as "RC( <code> ) : <message>".
#pragma once

#include <QString>

#include <cstddef>

namespace kt::control {

// The message of a code (without the prefix); null for a code the kit gives
// no text of its own (-100, the end of a stream, among them).
const char16_t* ResultMessage(int code);

// "RC( <code> ) : " followed by the code's message, or by
// "未定義のエラーが発生しました。" for a code without one.
QString ResultText(int code);

// How many codes have a message of their own.
std::size_t ResultTextCount();

} // namespace kt::control

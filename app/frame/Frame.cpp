#include "Frame.h"

#include "runtime/text.h"

namespace Frame {

QString Main_Caption(int major, int minor)
{
    return QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver ") + ob::rt::Format(double(major), QStringLiteral("#0"))
           + QLatin1Char('.') + ob::rt::Format(double(minor), QStringLiteral("00"));
}

} // namespace Frame

// libFuzzer target over the number format pictures: the first eight bytes
// are the value, the rest a UTF-16LE picture as a template file holds it.
// The picture is formatted with that value and with a few fixed ones; every
// answer must be one of the formatter's codes, and a second run with the
// same context must give the same text.
#include "WRNumberFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool KnownCode(wr::WRResult rc)
{
    switch (rc) {
    case 0: case -5: case -9: case -20502: case -20503: case -20504: case -20505: return true;
    default: return false;
    }
}

void Check(wr::WRNumberFormat& context, double value, const std::u16string& picture)
{
    std::u16string first, second;
    const wr::WRResult rc = wr::FormatNumber(context, value, picture.c_str(), first);
    if (!KnownCode(rc) || (rc != 0 && !first.empty()))
        __builtin_trap();
    if (wr::FormatNumber(context, value, picture.c_str(), second) != rc || first != second)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    std::u16string picture;
    for (size_t i = 0; i + 1 < size; i += 2)
        picture += char16_t(data[i] | data[i + 1] << 8);
    wr::WRNumberFormat context;
    for (double v : {value, 0.0, -0.4, 1234.5, -1234.5, 1e20, 100010000.0})
        Check(context, v, picture);
    return 0;
}

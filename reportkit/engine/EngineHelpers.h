// Small operations shared by every part of the engine: ids, strings, unit
// conversion, rectangles, the paper table, little-endian byte images.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kt/KTInterfaces.h"

namespace kt::engine {

inline int IsSameId(const KTClassId* a, const KTClassId* b)
{
    return (a && b && a->word1 == b->word1 && a->word2 == b->word2) ? 1 : 0;
}
inline void CopyId(const KTClassId* source, KTClassId* target) { *target = *source; }

// -1, 0 or 1; NUL-terminated UTF-16, units compared unsigned, shorter first.
int CompareWide(const char16_t* a, const char16_t* b);
int CompareWide(const std::u16string& a, const std::u16string& b);
// The same for 8-bit strings, bytes compared as signed numbers.
int CompareNarrow(const char* a, const char* b);

void NormalizeRect(KTRect* rect);

// Paper table: width << 16 | length in 0.1 mm, or -1.
int32_t PaperSizeDimensions(int16_t code);
int IsValidPaperSize(int16_t code);

// Length conversion between internal units (0.0001 mm) and report units.
// unit 1: 0.01 mm, 2: 0.001 inch, 3: 0.001 grid cell. axis 0 takes the lines
// per inch, any other value the characters per inch. Other units leave out
// unchanged.
int ToUserUnits(int unit, int axis, int lpi, int cpi, int32_t value, int32_t* out);
int ToInternalUnits(int unit, int axis, int lpi, int cpi, int32_t value, int32_t* out);
// The four edges at once (left and right on the column axis), either way.
// The default unit is converted here, in line (the object library asks for
// it many times per object); the others by ConvertRectOtherUnits.
void ConvertRectOtherUnits(bool toUser, int unit, int lpi, int cpi, const KTRect& in, KTRect* out);
// 0.0001 mm to 0.01 mm, halves away from zero.
inline int32_t HundredthsToUser(int32_t v)
{
    return v >= 0 ? int32_t((int64_t(v) + 50) / 100) : int32_t((int64_t(v) - 50) / 100);
}
inline void ConvertRectUnits(bool toUser, int unit, int lpi, int cpi, const KTRect& in, KTRect* out)
{
    if (unit != 1) {
        ConvertRectOtherUnits(toUser, unit, lpi, cpi, in, out);
        return;
    }
    if (toUser) {
#if defined(__SSE2__)
        // The four edges at once, as HundredthsToUser does each: the size
        // rounded half up, divided by 100 (a product by 2^37 / 100 rounded
        // up, exact for every 32-bit size), the sign put back.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&in));
        const __m128i sign = _mm_srai_epi32(v, 31);
        const __m128i size = _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(v, sign), sign), _mm_set1_epi32(50));
        const __m128i magic = _mm_set1_epi32(0x51EB851F);
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(size, magic), 37);
        const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(size, 32), magic), 37);
        const __m128i quotient = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
        const __m128i r = _mm_sub_epi32(_mm_xor_si128(quotient, sign), sign);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r);
#else
        *out = KTRect{HundredthsToUser(in.left), HundredthsToUser(in.top), HundredthsToUser(in.right),
                      HundredthsToUser(in.bottom)};
#endif
    } else
        *out = KTRect{int32_t(int64_t(in.left) * 100), int32_t(int64_t(in.top) * 100),
                      int32_t(int64_t(in.right) * 100), int32_t(int64_t(in.bottom) * 100)};
}

// Text after the last "." of a dotted name (the whole name without one).
const char16_t* LastNameComponent(const char16_t* name);

// Text of an automation string argument, or an empty text for null.
std::u16string WideText(const char16_t* s);

// A new automation string with the text (null for an absent text).
KTBstr NewString(const std::u16string& text);

// Writes a string result: a new copy, or a null string for an absent text;
// -5 when the copy cannot be made.
KTResult StringResult(const std::optional<std::u16string>& text, KTVariant* result);

// QueryInterface of an engine object that belongs to an owner: its own
// class id answers the object itself (uncounted), every other id goes to the
// owner; without an owner -9.
KTResult ChainQueryInterface(KIDispatch* self, const KTClassId& own, KIUnknown* owner,
                             const KTClassId* iid, void** out);

// File-system form of a path (the platform's 8-bit encoding).
std::string ToNativePath(const std::u16string& path);

// Little-endian byte image builder and reader.
class Bytes {
public:
    void u16(uint16_t v) { put(&v, 2); }
    void i32(int32_t v) { put(&v, 4); }
    void u32(uint32_t v) { put(&v, 4); }
    void f64(double v) { put(&v, 8); }
    void put(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
    }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }
    std::vector<uint8_t> data;
};

template <typename T> T ReadLE(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// The 140-byte constant block used by the class record and the report
// trailer (size, 0, 1, the version and date words, the description texts).
std::vector<uint8_t> KitInfoBlock(const uint16_t words[10]);

} // namespace kt::engine

/*
 * Supplies the arithmetic and text conversions shared by the drawing and property code. Lengths
 * pass from container to object units through the site, and between units and pixels through
 * MulDiv, whose rounding the results depend on. Decimal rounding and number output work on
 * 15-digit text instead of binary values. Number input goes through ToAnsi and a C-locale parser,
 * so the user's locale has no influence.
 */
#include "WRHelpers.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <iconv.h>
#include <limits>

namespace wr {

// Rounds halves away from zero: 5/2 gives 3 and -5/2 gives -3. The 64-bit product cannot overflow.
// A zero divisor or a result beyond 32 bits gives -1, which a caller cannot tell from a real -1.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * b;
    const std::int64_t q = std::int64_t(c);
    std::int64_t r = p / q;
    const std::int64_t rem = p % q;
    if (2 * (rem < 0 ? -rem : rem) >= (q < 0 ? -q : q))
        r += ((p < 0) != (q < 0)) ? -1 : 1;
    if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min())
        return -1;
    return std::int32_t(r);
}

std::int32_t RoundHalfAway(double v)
{
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    // The negated test also catches NaN, so NaN and values beyond 32 bits become 0 instead of an
    // undefined cast.
    if (!(r >= double(std::numeric_limits<std::int32_t>::min()) && r <= double(std::numeric_limits<std::int32_t>::max())))
        return 0;
    return std::int32_t(r);
}

KTRect NormalizeRect(const KTRect& r, bool normalize)
{
    KTRect n = r;
    if (normalize) {
        if (n.left > n.right)
            std::swap(n.left, n.right);
        if (n.top > n.bottom)
            std::swap(n.top, n.bottom);
    }
    return n;
}

// Units are rounded to hundreds first, then scaled at 2540 hundreds to the inch: 25400 units at
// 300 dpi are 254, then 30 pixels. Rounding twice is part of the result; 49 units already become
// 0.
std::int32_t UnitsToPixels(std::int32_t units, std::int32_t dpi) { return MulDiv(MulDiv(units, 1, 100), dpi, 2540); }

KTRect UnitsToPixels(const KTRect& r, std::int32_t dx, std::int32_t dy)
{
    return {UnitsToPixels(r.left, dx), UnitsToPixels(r.top, dy), UnitsToPixels(r.right, dx), UnitsToPixels(r.bottom, dy)};
}

std::int32_t PixelsToUnits(std::int32_t pixels, std::int32_t dpi) { return MulDiv(pixels, 2540, dpi) * 100; }

KTRect PixelsToUnits(const KTRect& r, std::int32_t dx, std::int32_t dy)
{
    return {PixelsToUnits(r.left, dx), PixelsToUnits(r.top, dy), PixelsToUnits(r.right, dx), PixelsToUnits(r.bottom, dy)};
}

std::int32_t PointsToPixels96(float points) { return std::int32_t(double(points) * 96.0 / 72.0 + 0.5); }
float Pixels96ToPoints(std::int32_t pixels) { return float(double(pixels) * 72.0 / 96.0); }

namespace {

// The length travels in the left edge of a rectangle. On failure out is left untouched, so callers
// preset it with the value they want to fall back on.
bool Convert(WIContainer* site, std::int32_t length, std::int32_t mode, std::int32_t& out)
{
    if (!site)
        return false;
    const KTRect in{length, 0, 0, 0};
    KTRect r{};
    if (site->ConvertRect(&in, &r, mode) != 0)
        return false;
    out = r.left;
    return true;
}

} // namespace

std::int32_t LengthToObject(WIContainer* site, std::int32_t length)
{
    std::int32_t out = length;
    Convert(site, length, kt::CONVERT_TO_INTERNAL, out);
    return out;
}

std::int32_t LengthToContainer(WIContainer* site, std::int32_t length)
{
    // No site gives 0 here, whereas LengthToObject returns the length unchanged.
    if (!site)
        return 0;
    std::int32_t out = length;
    Convert(site, length, kt::CONVERT_TO_SITE, out);
    return out;
}

// Rounds a length to whole 300-dpi pixels and converts it back. If the site changes nothing, 30000
// units make 35 pixels and return as 29600; with even set, 34 pixels return as 28800.
std::int32_t SnapLength300(WIContainer* site, std::int32_t length, bool even)
{
    const std::int32_t units = LengthToObject(site, length);
    std::int32_t px = UnitsToPixels(units, 300);
    if (even)
        px -= px % 2;
    const std::int32_t back = MulDiv(px, 2540, 300) * 100;
    std::int32_t out = back;
    Convert(site, back, kt::CONVERT_TO_SITE, out);
    return out;
}

namespace {

// The 15-digit text of a non-negative value as the C library's %.15f or %.15g
// writes it in the C locale.
std::string FixedText(double v)
{
    // The longest double has 309 integer digits; with the point and 15 decimals it fits.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 15);
    return std::string(buf, res.ptr);
}

std::string GeneralText(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

bool HasExponent(const std::string& s) { return s.find_first_of("eE") != std::string::npos; }

} // namespace

// Mode 0 rounds halves up, mode 1 rounds up on a nonzero digit and mode 2 cuts off, all on the
// magnitude. Working on text makes 1.005 to two places 1.01, though its binary value lies just
// below.
double RoundDecimal(double x, int n, int mode)
{
    if (mode < 0 || mode > 2 || n < 0 || n > 10 || !std::isfinite(x))
        return x;
    const double a = std::fabs(x);
    // Fixed notation keeps small values such as 0.00001 free of an exponent. Those that still have
    // one, from 1e15 up or at most 9e-16, are returned unchanged.
    const std::string text = (a > 9e-16 && a < 1) ? FixedText(a) : GeneralText(a);
    if (HasExponent(text))
        return x;
    const std::size_t point = text.find('.');
    const std::string intPart = text.substr(0, point);
    const std::string decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    std::string digits = intPart;
    for (int i = 0; i < n; ++i)
        digits += i < int(decimals.size()) ? decimals[std::size_t(i)] : '0';
    const char decide = n < int(decimals.size()) ? decimals[std::size_t(n)] : '0';
    const bool up = (mode == 0 && decide >= '5') || (mode == 1 && decide != '0');
    if (up) {
        // The carry runs left through nines: 9.99 to one place turns 99 into 00, gains a leading 1
        // and reads 10.0. The last n digits remain the decimals.
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[std::size_t(i)] == '9')
                digits[std::size_t(i)] = '0';
            else {
                ++digits[std::size_t(i)];
                break;
            }
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    std::string out = digits.substr(0, digits.size() - std::size_t(n));
    if (n > 0)
        out += "." + digits.substr(digits.size() - std::size_t(n));
    double v = 0;
    std::from_chars(out.data(), out.data() + out.size(), v);
    return x < 0 ? -v : v;
}

std::u16string DoubleToText(double x)
{
    const double a = std::fabs(x);
    const bool general = a >= 1 || (x != 0 && (a >= 1e16 || a <= 9e-16));
    std::string s = general ? GeneralText(a) : FixedText(a);
    if (x < 0)
        s.insert(s.begin(), '-');
    // Zeros are stripped only behind a decimal point, so 100 keeps its zeros and 0.000000000000000
    // becomes 0.
    if (!HasExponent(s) && s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return std::u16string(s.begin(), s.end());
}

KTResult DoubleToText(double x, KTBstr* text)
{
    if (!text)
        return -4;
    // The old string is freed first, so the caller must pass a null or a valid string, not an
    // uninitialised one.
    ob::automation::freeString(*text);
    *text = ob::automation::allocString(DoubleToText(x));
    return *text ? 0 : -5;
}

KTResult TextToDouble(const char16_t* text, double* out)
{
    if (!text || !out)
        return -7;
    const std::u16string_view t(text);
    std::string ansi;
    // Empty, unconvertible or overlong text, 128 units or more, fails and leaves out unchanged.
    if (t.empty() || t.size() >= 128 || !ToAnsi(t, ansi))
        return -7;
    // The C library's rule in the C locale, whose decimal point is the
    // Japanese one: blanks, sign, decimal or hexadecimal digits, exponent,
    // "inf" and "nan"; an overflow gives infinity; no number gives 0.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    *out = c ? strtod_l(ansi.c_str(), nullptr, c) : 0.0;
    return 0;
}

const WRLocaleNumberSymbols& GetLocaleNumberSymbols()
{
    static const WRLocaleNumberSymbols symbols;
    return symbols;
}

bool ToAnsi(std::u16string_view text, std::string& out)
{
    out.clear();
    if (text.empty())
        return true;
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == iconv_t(-1))
        return false;
    // iconv takes a non-const input pointer, hence the copy. Two bytes per unit are enough for
    // CP932.
    std::u16string src(text);
    char* in = reinterpret_cast<char*>(src.data());
    std::size_t inLeft = src.size() * 2;
    std::string buf(src.size() * 2 + 4, '\0');
    char* o = buf.data();
    std::size_t outLeft = buf.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // A character CP932 cannot represent fails the whole conversion, and out stays empty.
    if (rc == std::size_t(-1) || inLeft != 0)
        return false;
    out.assign(buf.data(), buf.size() - outLeft);
    return true;
}

} // namespace wr

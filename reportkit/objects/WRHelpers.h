// Small shared helpers of the object library: report-unit conversions,
// decimal rounding and number text with fixed Japanese number symbols (never
// the process locale), the ANSI code page, and 8-byte id comparison.
#pragma once

#include "kt/KTInterfaces.h"

#include <cstdint>
#include <string>

namespace wr {

// Report units: 1/10000 mm, 254000 per inch.
inline constexpr std::int32_t kUnitsPerInch = 254000;

// Rounded 32-bit multiply-divide with a 64-bit intermediate, halves away
// from zero; -1 for a zero divisor or a result that does not fit.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
// Rounds half away from zero.
std::int32_t RoundHalfAway(double v);

KTRect NormalizeRect(const KTRect& r, bool normalize = true);
// Report units to pixels at the given resolution (hundredths of a millimetre first).
std::int32_t UnitsToPixels(std::int32_t units, std::int32_t dpi);
KTRect UnitsToPixels(const KTRect& r, std::int32_t dpiX, std::int32_t dpiY);
std::int32_t PixelsToUnits(std::int32_t pixels, std::int32_t dpi);
KTRect PixelsToUnits(const KTRect& r, std::int32_t dpiX, std::int32_t dpiY);
std::int32_t PointsToPixels96(float points);
float Pixels96ToPoints(std::int32_t pixels);

// Lengths between the site's units and report units through the site's
// ConvertRect; a failed conversion takes the value unchanged.
std::int32_t LengthToObject(WIContainer* site, std::int32_t length);
std::int32_t LengthToContainer(WIContainer* site, std::int32_t length);
// Keeps a length (site units) on the 1/300-inch grid; `even` makes the pixel
// count even (toward zero).
std::int32_t SnapLength300(WIContainer* site, std::int32_t length, bool even = false);

// Decimal rounding of x to n places: mode 0 half up, 1 up, 2 down (on the
// 15-digit text of |x|); x unchanged for mode > 2, n > 10 or an exponent.
double RoundDecimal(double x, int n, int mode);
// The shortest decimal text of x as the number formats want it.
std::u16string DoubleToText(double x);
// Replaces *text (freed) with the number text; -5 when it cannot be allocated.
KTResult DoubleToText(double x, KTBstr* text);
// Reads a decimal number from text: -7 for a missing, empty or over-long
// text (128 units or more) or one the ANSI code page cannot hold.
KTResult TextToDouble(const char16_t* text, double* out);

// The number and currency symbols the number formats use: fixed Japanese
// values, whatever the process locale says.
struct WRLocaleNumberSymbols {
    std::u16string decimalSeparator = u".";
    std::u16string thousandsSeparator = u",";
    std::u16string grouping = u"3;0";
    std::int32_t fractionalDigits = 2;
    std::int32_t leadingZero = 1;
    std::u16string positiveSign = u"+";
    std::u16string negativeSign = u"-";
    std::int32_t negativeMode = 1;
    std::u16string nativeDigits = u"0123456789";
    std::u16string currencySymbol = u"¥";
    std::u16string intlCurrencySymbol = u"JPY";
    std::u16string monDecimalSeparator = u".";
    std::u16string monThousandsSeparator = u",";
    std::u16string monGrouping = u"3;0";
    std::int32_t currencyDigits = 0;
    std::int32_t intlCurrencyDigits = 2;
    std::int32_t positiveCurrencyMode = 0;
    std::int32_t negativeCurrencyMode = 1;
    std::int32_t positiveSignPosition = 3;
    std::int32_t negativeSignPosition = 3;
    std::int32_t positiveSymbolPrecedes = 1;
    std::int32_t positiveSepBySpace = 0;
    std::int32_t negativeSymbolPrecedes = 1;
    std::int32_t negativeSepBySpace = 0;
};
const WRLocaleNumberSymbols& GetLocaleNumberSymbols();

// UTF-16 to the ANSI code page (CP932). False when a character has no
// code there.
bool ToAnsi(std::u16string_view text, std::string& out);

inline bool IdEquals(const KTClassId& a, const KTClassId& b) { return a.word1 == b.word1 && a.word2 == b.word2; }

} // namespace wr

/*
 * Shared arithmetic and glue for the engine: three-way text comparison, rectangle ordering, a
 * paper table searched in order, unit conversion and small string, path and interface adapters.
 * The three public length conversions defined here funnel through convertLength, which picks the
 * formula from unit and direction and clamps its floating-point results through saturated. Results
 * come back as values, through out pointers or as negative codes, and nothing is remembered
 * between calls.
 */
#include "EngineHelpers.h"

#include <QFile>
#include <QString>

namespace kt::engine {

int CompareWide(const char16_t* a, const char16_t* b)
{
    // Equal units are tested for NUL after the difference test, so a shorter string loses on its
    // terminator: "ab" against "abc" compares 0 with 'c' and gives -1. Both pointers must be
    // non-null.
    for (;; ++a, ++b) {
        const uint16_t x = uint16_t(*a), y = uint16_t(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int CompareWide(const std::u16string& a, const std::u16string& b)
{
    // compare may return a number of any size, so it is cut down to the -1, 0, 1 of the pointer
    // overload. Unlike there, a NUL inside the text does not end the comparison.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareNarrow(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // The casts fix the order whatever the signedness of plain char: byte 0xE9 counts as -23
        // and sorts before 'A' (65).
        const auto x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

void NormalizeRect(KTRect* r)
{
    if (!r)
        return;
    // The two axes are put in order separately: left 50, right 20 becomes left 20, right 50 while
    // top and bottom stay as they are.
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
}

namespace {

struct Paper { int16_t code; uint16_t width; uint16_t length; };

constexpr Paper kPapers[] = {
    {1, 2159, 2794},   {2, 2159, 2794},   {3, 2794, 4318},   {4, 4318, 2794},
    {5, 2159, 3556},   {6, 1397, 2159},   {7, 1842, 2667},   {8, 2970, 4200},
    {9, 2100, 2970},   {10, 2100, 2970},  {11, 1480, 2100},  {12, 2570, 3640},
    {13, 1820, 2570},  {14, 2159, 3302},  {15, 2150, 2750},  {16, 2540, 3556},
    {17, 2794, 4318},  {18, 2159, 2794},  {19, 984, 2254},   {20, 1048, 2413},
    {21, 1143, 2635},  {22, 1207, 2794},  {23, 1270, 2921},  {24, 4318, 5588},
    {25, 5588, 8636},  {26, 8636, 11176}, {27, 1100, 2200},  {28, 1620, 2290},
    {29, 3240, 4580},  {30, 2290, 3240},  {31, 1140, 1620},  {32, 1140, 2290},
    {33, 2500, 3530},  {34, 1760, 2500},  {35, 1760, 1250},  {36, 1100, 2300},
    {37, 984, 1905},   {38, 921, 1651},   {39, 3778, 2794},  {40, 2159, 3048},
    {41, 2159, 3302},  {42, 2500, 3530},  {43, 1000, 1480},  {44, 2286, 2794},
    {45, 2540, 2794},  {46, 3810, 2794},  {47, 2200, 2200},  {50, 2413, 3048},
    {51, 2413, 3810},  {52, 2969, 4572},  {53, 2355, 3223},  {54, 2159, 2794},
    {55, 2100, 2970},  {56, 2413, 3048},  {57, 2270, 3560},  {58, 3050, 4870},
    {59, 2159, 3223},  {60, 2100, 3300},  {61, 1480, 2100},  {62, 1820, 2570},
    {63, 3220, 4450},  {64, 1740, 2350},  {65, 2010, 2760},  {66, 4200, 5940},
    {67, 2970, 4200},  {68, 3220, 4450},  {69, 2000, 1480},  {70, 1050, 1480},
    {71, 2400, 3320},  {72, 2160, 2770},  {73, 1200, 2350},  {74, 900, 2050},
    {75, 2794, 2159},  {76, 4200, 2970},  {77, 2970, 2100},  {78, 2100, 1480},
    {79, 3640, 2570},  {80, 2570, 1820},  {81, 1480, 1000},  {82, 1480, 2000},
    {83, 1480, 1050},  {84, 3320, 2400},  {85, 2770, 2160},  {86, 2350, 1200},
    {87, 2050, 900},   {88, 1280, 1820},  {89, 1820, 1280},  {90, 3049, 2795},
    {91, 1050, 2350},  {92, 2350, 1050},  {93, 1460, 2150},  {94, 970, 1510},
    {95, 1010, 1600},  {96, 1020, 1650},  {97, 1100, 1760},  {98, 1250, 1760},
    {99, 1100, 2080},  {100, 1100, 2200}, {101, 1200, 2300}, {102, 1600, 2300},
    {103, 1200, 3090}, {104, 2290, 3240}, {105, 3240, 4580}, {106, 2150, 1460},
    {107, 1510, 970},  {108, 1600, 1010}, {109, 1650, 1020}, {110, 1760, 1100},
    {111, 1760, 1250}, {112, 2080, 1100}, {113, 2200, 1100}, {114, 2300, 1200},
    {115, 2300, 1600}, {116, 3090, 1200}, {117, 3240, 2290}, {118, 4580, 3240},
};
// Codes 1 to 47 and 50 to 118 have one row each, 47 + 69 = 116; there is no row for 48 or 49. The
// check catches a row lost or doubled by an edit.
static_assert(sizeof(kPapers) / sizeof(kPapers[0]) == 116);

// A length beyond 32 bits stops at the end of the range on its own side, so
// that an edge far to the right never lands far to the left.
int32_t saturated(double v)
{
    // The range is tested while the value is still a double, because casting a double outside the
    // int32_t range is undefined in C++.
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    // A NaN is the one value unequal to itself; it passes both range tests and becomes 0 here.
    return v == v ? int32_t(v) : 0;
}

int32_t roundHalfAway(double v) { return saturated(v >= 0 ? v + 0.5 : v - 0.5); }

} // namespace

int32_t PaperSizeDimensions(int16_t code)
{
    // Code 9 gives 2100 << 16 | 2970 = 137628570. The widest row is 8636, below 32768, so a packed
    // size is never negative and cannot be confused with -1.
    for (const auto& p : kPapers)
        if (p.code == code)
            return int32_t((uint32_t(p.width) << 16) | p.length);
    return -1;
}

int IsValidPaperSize(int16_t code)
{
    // Code 256 counts as valid though it has no row in kPapers, so PaperSizeDimensions still
    // answers -1 for it; a valid code does not promise known dimensions.
    return ((code >= 1 && code <= 47) || (code >= 50 && code <= 118) || code == 256) ? 1 : 0;
}

namespace {

// One conversion in either direction; other units leave out unchanged.
void convertLength(bool toUser, int unit, int axis, int lpi, int cpi, int32_t v, int32_t* out)
{
    const int g = axis == 0 ? lpi : cpi;
    switch (unit) {
    case 1:
        if (toUser)
            *out = HundredthsToUser(v);
        else
            *out = saturated(double(int64_t(v) * 100));
        break;
    // One unit of 0.001 inch is 254 internal units, so 25400 becomes 100 on the way to the report.
    case 2:
        *out = toUser ? roundHalfAway(double(v) / 254.0) : saturated(double(v) * 10 * 25.4);
        break;
    // A thousandth of a cell is 254 / g internal units: at 6 lines per inch that is 42.33, and
    // 42333 becomes 1000. A density of zero or less leaves out alone and avoids the division.
    case 3:
        if (g > 0)
            *out = toUser ? roundHalfAway(double(v) / (254.0 / g)) : roundHalfAway((254.0 / g) * v);
        break;
    default:
        break;
    }
}

} // namespace

int ToUserUnits(int unit, int axis, int lpi, int cpi, int32_t v, int32_t* out)
{
    // The answer is 0 even when convertLength does nothing, so the caller must have put a usable
    // value in *out beforehand.
    convertLength(true, unit, axis, lpi, cpi, v, out);
    return 0;
}

int ToInternalUnits(int unit, int axis, int lpi, int cpi, int32_t u, int32_t* out)
{
    convertLength(false, unit, axis, lpi, cpi, u, out);
    return 0;
}

void ConvertRectOtherUnits(bool toUser, int unit, int lpi, int cpi, const KTRect& in, KTRect* out)
{
    // Starting from a copy lets the edges through unchanged when convertLength skips the unit, and
    // lets in and out be the same rectangle.
    KTRect r = in;
    convertLength(toUser, unit, 1, lpi, cpi, in.left, &r.left);
    convertLength(toUser, unit, 1, lpi, cpi, in.right, &r.right);
    convertLength(toUser, unit, 0, lpi, cpi, in.top, &r.top);
    convertLength(toUser, unit, 0, lpi, cpi, in.bottom, &r.bottom);
    *out = r;
}

const char16_t* LastNameComponent(const char16_t* name)
{
    if (!name)
        return nullptr;
    // A name without a dot is returned from its start, and one ending in a dot gives an empty
    // string. The result points into the argument and lives no longer than it does.
    const char16_t* last = name;
    for (const char16_t* p = name; *p; ++p)
        if (*p == u'.')
            last = p + 1;
    return last;
}

std::u16string WideText(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string();
}

KTBstr NewString(const std::u16string& text)
{
    return ob::automation::allocString(text);
}

KTResult StringResult(const std::optional<std::u16string>& text, KTVariant* result)
{
    // Type and null pointer are set before the copy is tried, so a failure still leaves a
    // well-formed null string. An earlier value is overwritten without being freed.
    result->vt = ob::automation::VT_BSTR;
    result->bstrVal = nullptr;
    if (text) {
        result->bstrVal = NewString(*text);
        if (!result->bstrVal)
            return -5;
    }
    return 0;
}

KTResult ChainQueryInterface(KIDispatch* self, const KTClassId& own, KIUnknown* owner,
                             const KTClassId* iid, void** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    // The owner is tested before the id, so an object without an owner does not answer even to its
    // own class id.
    if (!owner)
        return -9;
    if (iid && *iid == own) {
        *out = self;
        return 0;
    }
    return owner->QueryInterface(iid, out);
}

std::string ToNativePath(const std::u16string& path)
{
    const QString s = QString::fromUtf16(path.data(), qsizetype(path.size()));
    return QFile::encodeName(s).toStdString();
}

std::vector<uint8_t> KitInfoBlock(const uint16_t words[10])
{
    // The parts add up to the announced size: 12 bytes of numbers, 20 of words, 12 zeros, 64 of
    // wide text and 32 of narrow text make 140.
    Bytes b;
    b.i32(140);
    b.i32(0);
    b.i32(1);
    for (int i = 0; i < 10; ++i)
        b.u16(words[i]);
    b.zeros(12);
    const char16_t text[] = u"KoltaTrine v3.0";
    char16_t wide[32] = {};
    // The text with its NUL takes 32 of the 64 bytes; the array starts zeroed so that the rest of
    // the block is the same every time.
    std::memcpy(wide, text, sizeof(text));
    b.put(wide, 64);
    char ansi[32] = {};
    std::memcpy(ansi, "KoltaTrine v3.0", 15);
    b.put(ansi, 32);
    return b.data;
}

} // namespace kt::engine

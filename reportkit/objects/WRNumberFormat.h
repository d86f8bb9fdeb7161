// Number format pictures: the picture language of the number object, its
// table-driven parser and the formatter that turns a value into text.
//
// A picture has up to three sections (positive; negative; zero), each with a
// numeral style letter ("A" ASCII, "Z" full-width, "K0".."K3" kanji, "L" or
// none the fixed Japanese symbols), digit placeholders "#", "0", "@" grouped
// by ",", decimals after ".", a rounding letter ("R", "U", "T"), a sign ("-"
// or brackets), a currency ("Y", optionally with its own text in "[...]") and
// quoted literal texts before or after the number.
#pragma once

#include "WRResult.h"

#include "kt/KTInterfaces.h"

#include <array>
#include <cstdint>
#include <string>

namespace wr {

// Result codes of the formatter.
inline constexpr WRResult WR_E_FORMAT_END = -20501;     // inside the parser only: end of picture
inline constexpr WRResult WR_E_FORMAT_PICTURE = -20502; // invalid picture
inline constexpr WRResult WR_E_FORMAT_STATE = -20503;   // parser state out of range
inline constexpr WRResult WR_E_FORMAT_CLASS = -20504;   // character class out of range
inline constexpr WRResult WR_E_FORMAT_SLOTS = -20505;   // a prefix or suffix needs a 17th slot

// Character classes of the picture, the columns of the parser table.
enum WRFormatCharClass : int {
    FC_A = 1, FC_Z, FC_K, FC_L, FC_R, FC_U, FC_T, FC_Y,
    FC_MINUS, FC_WIDE_MINUS, FC_OPEN, FC_WIDE_OPEN, FC_WIDE_CLOSE, FC_CLOSE,
    FC_LBRACKET, FC_RBRACKET, FC_HASH, FC_ZERO, FC_DIGIT, FC_AT, FC_COMMA,
    FC_POINT, FC_SEMICOLON, FC_QUOTE, FC_BACKSLASH, FC_OTHER, FC_END, FC_NONE,
};
inline constexpr int kFormatClassCount = 28;
inline constexpr int kFormatStateCount = 34;

// The class of one picture character; 0 (the terminating zero) is the end.
int ClassifyFormatChar(char16_t c);

// Slot values of a section's prefix and suffix besides the literal markers
// '0'..'7'.
inline constexpr char16_t kSlotOpen = u'(';
inline constexpr char16_t kSlotClose = u')';
inline constexpr char16_t kSlotMinus = u'-';
inline constexpr char16_t kSlotCurrency = u'Y';
inline constexpr int kFormatSlots = 16;
inline constexpr int kFormatLiterals = 8;

// Currency position of a section.
inline constexpr int kCurrencyBefore = 0;
inline constexpr int kCurrencyAfter = 1;
inline constexpr int kCurrencyUnset = 2;

struct WRFormatSection {
    bool defined = false;
    int style = 6;
    int currencyPosition = kCurrencyUnset;
    int rounding = 0; // 0 half up ("R"), 1 up ("U"), 2 truncate ("T")
    bool signPlaced = false;
    bool currencyPlaced = false;
    std::array<char16_t, kFormatSlots> prefix{};
    std::array<char16_t, kFormatSlots> suffix{};
    std::u16string numberText;
    std::u16string minusText;
    std::u16string currencyText;
    char16_t openBracket = u'(';
    char16_t closeBracket = u')';
    char16_t thousandsSeparator = u',';
    char16_t decimalPoint = u'.';
    std::u16string picture; // the integer picture as written, with its "." part
    std::array<std::u16string, kFormatLiterals> literals;
    int literalCount = 0;
    std::u16string integerPicture;  // prepared, ones digit first
    std::u16string fractionPicture; // prepared, first decimal first
    std::uint32_t fractionMask = 0; // bit i: decimal i may be shown
    int fractionDigits = 0;         // 0 without ".", -1 for "." without placeholders
};

// The formatter context of one number object.
struct WRNumberFormat {
    int state = -1;
    int charClass = -1;
    int previousState = -1;
    int previousClass = -1;
    int savedState = 0; // where a closing quote returns to; 0 none
    int section = 0;
    std::array<WRFormatSection, 3> sections;
    int positiveSection = 0;
    int negativeSection = 0;
    int zeroSection = 0;
    char16_t current = 0;
    std::u16string output;
    std::u16string work; // the integer digits, right to left, while a text is built
};

// Runs the parser table's action for the context's state and class with
// its current character: -20503 for a state outside 1..34, -20504 for a
// class outside 1..28, -9 where the table holds no action.
WRResult RunFormatAction(WRNumberFormat& context);

// Clears the sections and the output and reloads the fixed symbols of
// style 6; 0, or -5 when memory runs out.
WRResult ResetNumberFormat(WRNumberFormat& context);
void FreeNumberFormat(WRNumberFormat& context);

// Formats value by picture (null: no picture). On success (0) *text holds
// the text, or is null when the result is empty; on failure *text is null.
// -20502 invalid picture, -20503/-20504 parser faults, -20505 too many
// prefix or suffix items, -9 a character no rule places, -5 no memory.
WRResult FormatNumber(WRNumberFormat& context, double value, const char16_t* picture, KTBstr* text);

// The same with the text as a string; `empty` is set when the result would
// be a null text.
WRResult FormatNumber(WRNumberFormat& context, double value, const char16_t* picture, std::u16string& text,
                      bool* empty = nullptr);

} // namespace wr

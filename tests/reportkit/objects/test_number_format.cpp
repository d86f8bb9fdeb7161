// Number format pictures: one table of picture, value and text, one of the
// pictures the parser refuses, and the context's life cycle.
#include "WRNumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using wr::FormatNumber;
using wr::WRNumberFormat;

// Turns UTF-16 into UTF-8 so that gtest can print pictures and texts legibly when a case fails.
// The unit count picks the branch: 円 is U+5186, so it lands in the three-byte branch and becomes
// E5 86 86. An empty string gives an empty result.
std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Joins a surrogate pair into one code point. D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The bound on i + 1 keeps a high half at the very end from reading past
        // the string, and the ++i consumes the low half so the loop does not encode it a second
        // time.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        // The limits must be tested in rising order, because each branch relies on the earlier
        // ones having taken the smaller values. A code point gets the shortest form that holds it,
        // with six payload bits in every byte after the first.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One row of the table: the value goes through the picture and must come out as the text. A null
// picture and an empty one are separate inputs, and both have rows. The row for -1.005 with
// "A0.00" expects -1.01. The nearest double lies just below 1.005 in magnitude, so the row holds
// only if the decimal digits are rounded and not the binary value.
struct Case {
    const char16_t* picture; // null: no picture
    double value;
    const char16_t* text;    // null: the empty (null) result
};

// gtest calls this to name a failing parameter; without it the raw bytes of the struct, pointers
// included, would be shown. The null check is needed because a u16string cannot be built from a
// null pointer.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << '"' << (c.picture ? Utf8(c.picture) : std::string("(none)")) << "\" " << c.value;
}

class Formats : public ::testing::TestWithParam<Case> {};

TEST_P(Formats, GivesText)
{
    const Case& c = GetParam();
    WRNumberFormat context;
    // Starts with leftover content so that the empty cases prove the formatter clears its output.
    // With an empty start, a call that left the string alone would pass as well.
    std::u16string text = u"stale";
    bool empty = false;
    // The assertion ends the case here when the picture is refused, so the checks below judge only
    // texts from a successful call.
    ASSERT_EQ(FormatNumber(context, c.value, c.picture, text, &empty), 0);
    // An empty result is a success with the flag set and the string cleared, as for 0 with "A#".
    // It is told apart from a shown zero: 0 with "A#,##0" gives "0" and leaves the flag false.
    if (!c.text) {
        EXPECT_TRUE(empty);
        EXPECT_EQ(text, u"");
    } else {
        EXPECT_FALSE(empty);
        // Both sides go through Utf8 so that a mismatch in kanji or full-width digits prints as
        // readable text.
        EXPECT_EQ(Utf8(text), Utf8(c.text));
    }
}

// clang-format off
const Case kCases[] = {
    // groups, signs and brackets
    {u"A#,##0", 1234567, u"1,234,567"},
    {u"A#,##0", -1234, u"-1,234"},
    {u"A#,##0", 0, u"0"},
    {u"A#,##0", 999, u"999"},
    {u"A#,##0", 1000, u"1,000"},
    {u"A#,##0", 123456789012345, u"123,456,789,012,345"},
    {u"A#,##0;A(#,##0)", -1234, u"(1,234)"},
    {u"A#,##0;A(#,##0)", 1234, u"1,234"},
    {u"A#,##0;A（#,##0）", -5, u"（5）"},
    {u"A(#,##0)", -5, u"(5)"},
    {u"A(#,##0)", 5, u"5"},
    {u"A#,##0-", -5, u"5-"},
    {u"A#,##0-", 5, u"5"},
    {u"A-#", -5, u"-5"},
    {u"A－#", -5, u"－5"},
    {u"Z#,##0", -1234, u"－１，２３４"},
    {u"A-[▲]#,##0", -1234, u"▲1,234"},
    {u"A#,##0-[△]", -12, u"12△"},
    {u"A-[\\]]#", -3, u"]3"},
    // decimals and rounding
    {u"A0.00", 3.14159, u"3.14"},
    {u"A0.00", 2.345, u"2.35"},
    {u"A0.00", -1.005, u"-1.01"},
    {u"A0.0T", 1.99, u"1.9"},
    {u"A0.0U", 1.91, u"2.0"},
    {u"A0.0R", 1.95, u"2.0"},
    {u"A0.0", 9.96, u"10.0"},
    {u"A#.##", 3, u"3"},
    {u"A#.##", 3.1, u"3.1"},
    {u"A0.0#", 3, u"3.0"},
    {u"A0.0#", 3.456, u"3.46"},
    {u"A#.#", 0.5, u".5"},
    {u"A#.#", -0.5, u"-0.5"},
    {u"A0.#", 0.5, u"0.5"},
    {u"A#,##0.00", 1234.5, u"1,234.50"},
    {u"A#,.0", 1234.5, u"1,234.5"},
    {u"A0.@@", 1.5, u"1.5 "},
    {u"A0.0@", 1, u"1.0 "},
    {u"A#.", 3.25, u"3.25"},
    {u"A#,##0", 0.4, u"0"},
    {u"A#,##0", 0.6, u"1"},
    // blanks and zeros
    {u"A#", 0, nullptr},
    {u"A#", 10, u"10"},
    {u"A#", 7.5, u"8"},
    {u"A@@@@0", 42, u"   42"},
    {u"A0000", 42, u"0042"},
    {u"A@@@,@@0", 42, u"     42"},
    {u"A@,@@0", 1234, u"1,234"},
    {u"A0,000", 5, u"0,005"},
    {u"Z@@0", 7, u"　　７"},
    // no picture: the value as it is, style 6 symbols
    {nullptr, 0, nullptr},
    {nullptr, 12.5, u"12.5"},
    {nullptr, -12.5, u"-12.5"},
    {u"", 3.14159, u"3.14159"},
    {u"A", 1234.5, u"1234.5"},
    {u"#,##0", 1234567, u"1,234,567"},
    {u"L#,##0", -1234567, u"-1,234,567"},
    {u"Y#,##0", 1500, u"¥1,500"},
    // currencies
    {u"AY#,##0", 1500, u"\\1,500"},
    {u"AY#,##0", -1500, u"\\-1,500"},
    {u"A#,##0Y", 1500, u"1,500\\"},
    {u"ZY#,##0", 1500, u"￥１，５００"},
    {u"AY[US$]#,##0.00", 2.5, u"US$2.50"},
    {u"A#,##0Y[ドル]", 3, u"3ドル"},
    {u"AY(#)", -3, u"\\(3)"},
    {u"K0Y#", 12, u"￥一二"},
    // signs, brackets and currencies in every order the parser takes
    {u"A-(#)", -5, u"-(5)"},
    {u"A-(Y#)", -5, u"-(\\5)"},
    {u"A-Y#", -5, u"-\\5"},
    {u"AY-#", -5, u"\\-5"},
    {u"A(Y#)", -5, u"(\\5)"},
    {u"A(Y#)", 5, u"\\5"},
    {u"A#Y-", -5, u"5\\-"},
    {u"A#-Y", -5, u"5-\\"},
    {u"A(#)Y", -5, u"(5)\\"},
    {u"A(#Y)", -5, u"(5\\)"},
    {u"A(#)-", -5, u"(5)-"},
    {u"AY-[▲]#", -5, u"\\▲5"},
    {u"AY[＄]-#", -5, u"＄-5"},
    {u"A-Y[＄]#", -5, u"-＄5"},
    {u"A#-[マイナス]", -5, u"5マイナス"},
    {u"A#Y-[▲]", -5, u"5\\▲"},
    {u"A#Y[円]-", -5, u"5円-"},
    {u"A#Y[円]'x'", -5, u"-5円x"},
    {u"A#Y[円]'x'", 5, u"5円x"},
    {u"A#'x'-", -5, u"5x-"},
    {u"A#'x'Y", 5, u"5x\\"},
    {u"A0.0'x'T", 1.99, u"1.9x"},
    {u"A(#)'x'", -5, u"(5)x"},
    {u"AY(#)'x'", -5, u"\\(5)x"},
    {u"A#,##0－", -5, u"5－"},
    {u"A;A(#)", -5, u"(5)"},
    {u"A;A(#)", 2.5, u"2.5"},
    {u"A#;;", -5, u"-5"},
    // literals
    {u"A#,##0'円'", 1500, u"1,500円"},
    {u"A'約'#", 5, u"約5"},
    {u"A#'個'R", 5.5, u"6個"},
    {u"A#' \\'s'", 5, u"5 's"},
    {u"'なし'", 5, u"なし"},
    {u"'なし'", -5, u"なし"},
    {u"'なし'", 0, u"なし"},
    {u"A0.0;A(0.0);'ゼロ'", 0, u"ゼロ"},
    {u"A0.0;A(0.0);'ゼロ'", -2.25, u"(2.3)"},
    // a value that rounds to 0 takes the zero section and no sign
    {u"A#,##0", -0.4, u"0"},
    {u"A#,##0", -0.6, u"-1"},
    {u"A0.00;A(0.00)", -0.001, u"0.00"},
    {u"A0.0;A(0.0);'ゼロ'", -0.04, u"ゼロ"},
    {u"A0.0;A(0.0);'ゼロ'", 0.04, u"ゼロ"},
    {u"A0.0;A(0.0);A0.00", -0.04, u"0.00"},
    // kanji numerals
    {u"K1#", 1234, u"一千二百三十四"},
    {u"K1#", 10, u"十"},
    {u"K1#", 11, u"十一"},
    {u"K1#", 100, u"百"},
    {u"K1#", 1000, u"一千"},
    {u"K1#", 10000, u"一万"},
    {u"K1#", 20000000, u"二千万"},
    {u"K1#", 100000000, u"一億"},
    {u"K1#", 100010000, u"一億一万"},
    {u"K1#", 1000000000000, u"一兆"},
    {u"K1#", 1230, u"一千二百三十"},
    {u"K1#", 10010, u"一万十"},
    {u"K1#", 110000, u"十一万"},
    {u"K1#", 123456789012345, u"百二十三兆四千五百六十七億八千九百一万二千三百四十五"},
    {u"K1#", 0, nullptr},
    {u"K1#Y", 1234, u"一千二百三十四円"},
    {u"K1#,###", 12345, u"一万二千三百四十五"},
    {u"K1-#", -7, u"－七"},
    {u"K2#", 1111, u"壱千百拾壱"},
    {u"K2#", 20, u"弐拾"},
    {u"K3#", 1111, u"壱千百十壱"},
    {u"K0#", 105, u"一〇五"},
    {u"K0#,###", 1234, u"一、二三四"},
    {u"K0#.#", 1.5, u"一．五"},
    {u"K1#.#", 1.5, u"一"},
    // texts that need an exponent print as they are
    {u"A#,##0", 1e20, u"1e+20"},
    {u"A#,##0", -1e20, u"-1e+20"},
    {u"A#", 1e15, u"1e+15"},
    {u"A#.", 1e-20, u"1e-20"},
    // values too small for a fixed text still round to zero
    {u"A0.00", 1e-20, u"0.00"},
    {u"A0.00", -1e-20, u"0.00"},
    {u"A0.00U", 1e-20, u"0.00"},
    {u"A#,##0;A(#,##0);'ゼロ'", -5e-17, u"ゼロ"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Pictures, Formats, ::testing::ValuesIn(kCases));

// A picture the formatter must turn down and the code it must answer. Codes are compared exactly,
// because running out of prefix slots (-20505) is kept apart from a malformed picture (-20502).
struct Refusal {
    const char16_t* picture;
    int code;
};

// Needs no null check, since each row of the refusal table has a picture.
std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << '"' << Utf8(r.picture) << '"'; }

class Refuses : public ::testing::TestWithParam<Refusal> {};

// The value is fixed at 1234, as the refusal is expected to come from the picture alone. The flag
// starts false, so finding it true shows that the formatter sets it on failure too. The text check
// makes sure that no partly built result is left behind.
TEST_P(Refuses, AnswersCodeAndNoText)
{
    WRNumberFormat context;
    std::u16string text;
    bool empty = false;
    EXPECT_EQ(FormatNumber(context, 1234, GetParam().picture, text, &empty), GetParam().code);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(empty);
}

// clang-format off
const Refusal kRefusals[] = {
    {u"A#,###0", -20502},          // a group of four, whichever placeholder exceeds it
    {u"A0,0000", -20502},
    {u"A@,@@@@", -20502},
    {u"A#;A#;A#;A#", -20502},      // a fourth section
    {u"AY#Y", -20502},             // a second currency
    {u"AY#,##0Y", -20502},
    {u"A-#-", -20502},             // two signs
    {u"A#)", -20502},              // ")" without "("
    {u"A(#", -20502},              // "(" without ")"
    {u"A((#))", -20502},
    {u"K4#", -20502},
    {u"K#", -20502},
    {u"K1#0", -20502},             // kanji styles take "#" only
    {u"K1@#", -20502},
    {u"K2#.0", -20502},
    {u"A0#", -20502},              // "0" left of... right of "#"
    {u"A#@0#", -20502},
    {u"A@#", -20502},
    {u"A0.#0", -20502},
    {u"A0.#@", -20502},
    {u"A0.0000000000000000", -20502}, // sixteen decimals
    {u"A0.0,0", -20502},
    {u"A#.##.", -20502},
    {u"A#X", -20502},
    {u"1#", -20502},
    {u"A#'open", -20502},          // unclosed literal
    {u"'a''b''c''d''e''f''g''h''i'", -20502}, // a ninth literal
    {u"AY[", -20502},
    {u"AY[]#", -20502},
    {u"AY[x", -20502},
    {u"A-[x;", -20502},
    {u"AA#", -20502},
    {u"A#R.0", -20502},
    {u"A#.0(", -20502},
    {u"AY)#", -20502},
    {u"A#(", -20502},
    {u"A[#", -20502},
    {u"A-[▲](#)", -20502},
    {u"A((((((((((((((((#", -20502},  // sixteen brackets fit, but are unbalanced
    {u"A(((((((((((((((((#", -20505}, // a seventeenth prefix slot
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Pictures, Refuses, ::testing::ValuesIn(kRefusals));

// Eight literals are the most a picture takes before or after its digits; the refusal table holds
// the case of a ninth. Adjacent quoted parts stay separate literals, so 'a''b' shows "ab" and not
// a quote mark between them.
TEST(NumberFormat, EightLiteralsOnEitherSide)
{
    WRNumberFormat context;
    std::u16string text;
    EXPECT_EQ(FormatNumber(context, 5, u"'a''b''c''d''e''f''g''h'A#", text), 0);
    EXPECT_EQ(text, u"abcdefgh5");
    EXPECT_EQ(FormatNumber(context, 5, u"A#'a''b''c''d''e''f''g''h'", text), 0);
    EXPECT_EQ(text, u"5abcdefgh");
}

// Covers the overload that hands out an allocated automation string. A null pointer together with
// result 0 means an empty text, so callers must not take null for an error.
TEST(NumberFormat, AutomationStringIsNullForAnEmptyResult)
{
    WRNumberFormat context;
    KTBstr text = nullptr;
    // The pointer is null before this call as well, so the check after it shows that no string is
    // allocated for an empty text.
    ASSERT_EQ(FormatNumber(context, 0, u"A#", &text), 0);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(FormatNumber(context, 1500, u"A#,##0", &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ob::automation::toU16(text), u"1,500");
    // The caller owns the string and frees it once its content has been copied for the comparison.
    ob::automation::freeString(text);
    // Set back to null so that the refused picture below can be seen to hand out nothing, and so
    // that the freed pointer is not kept.
    text = nullptr;
    EXPECT_EQ(FormatNumber(context, 1500, u"A#,###0", &text), -20502);
    EXPECT_EQ(text, nullptr);
    // The cast gives the null its type, which selects the string-pointer overload. A missing
    // output pointer is answered with -4 rather than a formatter code.
    EXPECT_EQ(FormatNumber(context, 1, u"A#", static_cast<KTBstr*>(nullptr)), -4);
}

TEST(NumberFormat, ContextIsReusedWithoutCarryingAnythingOver)
{
    WRNumberFormat context;
    std::u16string text;
    // A negative value takes the second section, so the text has brackets and no sign. Z widens
    // digits, comma and point, while the ASCII brackets of the picture stay as written.
    ASSERT_EQ(FormatNumber(context, -1234.5, u"ZY#,##0.0;Z(#,##0.0)'円';'ゼロ'", text), 0);
    EXPECT_EQ(Utf8(text), Utf8(u"(１，２３４．５)円"));
    // The new picture has a single section. If the bracketed section of the previous call were
    // still defined, -1234.5 would show in brackets; instead it rounds away from zero to -1,235
    // with a plain sign.
    ASSERT_EQ(FormatNumber(context, -1234.5, u"A#,##0", text), 0);
    EXPECT_EQ(text, u"-1,235");
    // Without a picture the value keeps its decimals, so neither the rounding nor the grouping of
    // the call before may linger.
    ASSERT_EQ(FormatNumber(context, -1234.5, nullptr, text), 0);
    EXPECT_EQ(text, u"-1234.5");
    ASSERT_EQ(wr::ResetNumberFormat(context), 0);
    // After a reset the state is -1 and the first section is undefined, so a context that has been
    // used can start again.
    EXPECT_EQ(context.state, -1);
    EXPECT_FALSE(context.sections[0].defined);
}

// The formatter itself answers 0 for infinity and NaN and shows their plain text, ignoring the
// picture. Keeping such values out is the number object's task, which refuses them on a put.
TEST(NumberFormat, ValuesThatAreNotFiniteShowTheirText)
{
    WRNumberFormat context;
    std::u16string text;
    ASSERT_EQ(FormatNumber(context, std::numeric_limits<double>::infinity(), u"A#,##0", text), 0);
    EXPECT_EQ(text, u"inf");
    ASSERT_EQ(FormatNumber(context, std::nan(""), u"A#,##0", text), 0);
    EXPECT_EQ(text, u"nan");
}

// Calls the action step directly with state and class pairs set by hand, since no picture leads to
// them. State 16 shows the difference between codes: FC_NONE gives -9 there, whereas the class
// numbers 0 and 29 give -20504.
TEST(NumberFormat, TableCellsThatNoPictureReaches)
{
    struct Cell {
        int state, charClass, code;
    } cells[] = {
        {30, wr::FC_HASH, -20503}, {30, wr::FC_END, -20503}, {30, wr::FC_NONE, -20503},
        {34, wr::FC_HASH, -9},     {16, wr::FC_NONE, -9},    {0, wr::FC_HASH, -20503},
        {35, wr::FC_HASH, -20503}, {16, 0, -20504},          {16, 29, -20504},
    };
    for (const Cell& c : cells) {
        WRNumberFormat context;
        // The reset has to come before the fields are set, because it puts the state back to -1
        // and would undo the cell under test.
        ASSERT_EQ(wr::ResetNumberFormat(context), 0);
        context.state = c.state;
        context.charClass = c.charClass;
        context.current = u'#';
        EXPECT_EQ(wr::RunFormatAction(context), c.code) << c.state << "/" << c.charClass;
    }
}

TEST(NumberFormat, ClassesOfThePictureCharacters)
{
    // The position in this string is the expected class: "A" at index 0 is class 1 and "#" at
    // index 16 is class 17. A character put into the middle would shift the expected class of
    // those after it. The backslash is escaped, so it counts as one character.
    const std::u16string chars = u"AZKLRUTY-－(（）)[]#01@,.;'\\x";
    for (std::size_t i = 0; i < chars.size(); ++i)
        EXPECT_EQ(wr::ClassifyFormatChar(chars[i]), int(i) + 1) << i;
    // Only 0 and 1 have classes of their own among the digits tried here; 9 falls into the general
    // digit class. The terminating null is a class too, which lets the end of the picture be
    // handled like any other character.
    EXPECT_EQ(wr::ClassifyFormatChar(u'9'), wr::FC_DIGIT);
    EXPECT_EQ(wr::ClassifyFormatChar(u'\0'), wr::FC_END);
    EXPECT_EQ(wr::ClassifyFormatChar(u'円'), wr::FC_OTHER);
}

} // namespace

// Measuring and row breaking with synthetic widths, and glyph placement
// from the row table: the character classes and word marks, the Japanese
// line-start and line-end rules, hanging and push-back, word wrapping,
// hard breaks, character limits, and how left-over length is spread.
#include "GdiText.h"
#include "WRTextDraw.h"
#include "WRTextLayout.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>

using namespace wr;

namespace {

// Given to the metrics as the font height, and the line height BreakRows then reports. The
// vertical numbers below follow from it: one row in a height of 100 leaves 60, so it starts at 60
// when aligned to the end and at 30 when centred.
constexpr std::int32_t kLineHeight = 40;

// Every character `width` units wide, or as the map says.
struct Widths {
    // With 10 units a character the expected rows can be worked out by hand: 35 units hold three
    // characters and leave 5.
    std::int32_t width = 10;
    std::map<char16_t, std::int32_t> special;
    bool operator()(char16_t c, ob::gdi::AbcWidths& w) const
    {
        const auto it = special.find(c);
        // The first and third widths are zero, so a character's whole advance is the middle one
        // and no side bearings enter the sums.
        w = {0, double(it == special.end() ? width : it->second), 0};
        return true;
    }
};

// Runs measuring, breaking and placing on one set of members. Properties have to be changed before
// run(), which reads them while breaking, and place() works from the tables the last run() left
// behind.
struct Layout {
    WRTextPropertyBlock props;
    WRTextMetrics metrics;
    WRCharTable chars;
    WRRowTable rows;
    std::u16string text;

    Layout()
    {
        // Comes first, because the assignments after it replace some of the defaults.
        props.setDefaults();
        // Flags of this block are -1 for on and 0 for off; tests that want a single row set it to
        // 0 before run().
        props.multiLine = -1;
        props.allowProhibitTop = ProhibitEvery;
        props.rowEndAdjust = RowEndAdjustYes;
        props.charAdjustMode = CharAdjustInterval;
        // BreakRows refuses metrics that are not marked valid and returns -9.
        metrics.valid = 1;
        metrics.resX = metrics.resY = 300;
        metrics.font.height = kLineHeight;
        metrics.font.ascent = 34;
        metrics.font.maxCharWidth = 20;
    }

    // Measures and breaks `t` into rows of `L` units (margins 0).
    void run(std::u16string t, std::int32_t L, Widths w = {}, std::int32_t H = 400)
    {
        // Kept in the member because texts() cuts the rows out of it and place() hands it on after
        // run() has returned.
        text = std::move(t);
        WRMeasureInput in;
        in.text = text;
        in.prohibitTop = kDefaultProhibitCharsTop;
        in.prohibitBottom = kDefaultProhibitCharsBottom;
        in.font = metrics.font;
        in.widths = w;
        // Measuring must precede breaking, which takes its advances and class flags from this
        // table. A failed ASSERT leaves run() alone; the calling test carries on with whatever the
        // tables then hold.
        ASSERT_EQ(MeasureText(in, chars), 0);
        WRBreakInput b;
        b.text = text;
        b.chars = &chars;
        b.props = &props;
        b.metrics = &metrics;
        // The margins are zero, so L is the full row length and H the full height over which
        // left-over space is shared.
        b.rect = {0, 0, L, H};
        ASSERT_EQ(BreakRows(b, rows), 0);
    }

    // The rows as UTF-8 texts.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        // A record's first and count are in UTF-16 units, so a pair counts two. The characters of
        // a hard break belong to no row: "AB\r\nCD" comes out as "AB" and "CD".
        for (const WRRowRecord& r : rows.rows)
            out.push_back(QString::fromStdU16String(text.substr(std::size_t(r.first), std::size_t(r.count))).toStdString());
        return out;
    }

    // L should be the length given to run(): the rows' gap shares were worked out for that length
    // and are used here as they stand.
    WRPlacement place(std::int32_t L, std::int32_t H)
    {
        WRTextDrawContext c;
        c.layoutRect = {0, 0, L, H};
        c.width = L;
        c.height = H;
        c.text = text;
        c.props = &props;
        c.rows = &rows;
        c.chars = &chars;
        // Derived from the properties at the time of the call, not stored by run().
        c.direction = GetTextDirection(props);
        c.metrics = &metrics;
        return PlaceGlyphs(c);
    }
};

// Takes the first n flags, so that the terminator's record stays out of the comparison.
std::vector<std::uint16_t> Classes(const WRCharTable& t, std::size_t n)
{
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(t[i].classFlags);
    return out;
}

} // namespace

// ------------------------------------------------------------------ measuring

TEST(TextMeasure, ClassesAndWordMarks)
{
    // In "AB CD" the 0x4000 mark is on A and C, where a word begins, and 0x8000 on B, where it
    // ends; D has no end mark because the text stops there. The single letter between blanks gets
    // neither. CR LF and LF CR are a pair whose second unit is flagged as such, while CR CR stays
    // two separate breaks.
    struct Case {
        const char16_t* text;
        std::vector<std::uint16_t> flags;
    } cases[] = {
        // A and B form a word, C and D a word left open at the end; the blank neither.
        {u"AB CD", {0x4001, 0x8001, 0x0001, 0x4001, 0x0001}},
        {u" a ", {0x0001, 0x0001, 0x0001}},
        {u"\r\n", {CharCR, CharPairSecond}},
        {u"\n\r", {CharLF, CharPairSecond}},
        {u"\r\r", {CharCR, CharCR}},
        // 、 may not start a row, 「 may not end one; full width is class 0.
        {u"あ、「", {0x0000, 0x0400, 0x0800}},
        // Half-width katakana and the yen sign are one byte in the code page.
        {u"ｱ¥", {0x0001, 0x0001}},
    };
    for (const Case& c : cases) {
        Layout l;
        // Wide enough that no case fills a row; the flags come from the measuring step.
        l.run(c.text, 1000);
        EXPECT_EQ(Classes(l.chars, c.flags.size()), c.flags) << QString::fromStdU16String(c.text).toStdString();
        EXPECT_EQ(l.chars.size(), std::u16string_view(c.text).size() + 1) << "one record per unit and the terminator";
    }
}

TEST(TextMeasure, TheBackslashIsMeasuredAsTheYenSignAJapaneseFontDraws)
{
    Widths w;
    // Three different widths tell the outcomes apart: 7 would mean the backslash itself was
    // measured, 13 the yen sign, 10 neither.
    w.special = {{u'\\', 7}, {char16_t(0x00A5), 13}};
    Layout l;
    l.run(u"\\1", 1000, w);
    EXPECT_EQ(l.chars[0].advance, 13);
    EXPECT_EQ(l.chars[0].charClass(), CharHalfWidth);
    // The second argument is the font's character set: the same backslash is replaced for 128 and
    // left alone for 0.
    EXPECT_EQ(DrawnChar(u'\\', 128), char16_t(0x00A5));
    EXPECT_EQ(DrawnChar(u'\\', 0), u'\\') << "a font of another character set draws the backslash";
}

TEST(TextMeasure, ASurrogatePairIsMeasuredAsOneCharacterOnItsFirstUnit)
{
    Widths w;
    w.special = {{char32_t(0x20BB7), 37}, {char32_t(0xFFFD), 5}};
    Layout l;
    // Three units: the first character is unit 0, the pair is units 1 and 2, and the terminator
    // takes record 3.
    l.run(u"橋𠮷", 1000, w);
    ASSERT_EQ(l.chars.size(), 4u) << "one record per unit and the terminator";
    EXPECT_EQ(l.chars[1].advance, 37) << "the whole character's width";
    EXPECT_EQ(l.chars[1].charClass(), CharFullWidth);
    EXPECT_EQ(l.chars[2].advance, 0) << "the second unit takes no room of its own";
    EXPECT_EQ(CharAt(l.text, 1), char32_t(0x20BB7));
    EXPECT_TRUE(JoinsPrevious(l.text, 2));
    // 0xD842 and 0xDFB7 are the two halves of U+20BB7, tried here without their partners. Joining
    // needs a high surrogate directly before the low one, and the letter a is none.
    EXPECT_FALSE(JoinsPrevious(u"a\xDFB7", 1)) << "a lone low surrogate joins nothing";
    EXPECT_EQ(CharAt(u"\xD842", 0), char32_t(0xD842)) << "a lone high surrogate stays itself";
}

// ------------------------------------------------------------------ row breaking

TEST(TextRows, BreaksAsTheLineRulesSay)
{
    // With characters of 10, the comma in the first case makes a content of 40 against 35: the
    // missing 5 can be shrunk away, so it hangs. Against 30 the missing 10 is more than four
    // characters can give at 2 each, so the character before the comma goes down with it. At 20
    // that would leave one character above, so the comma starts a row after all.
    struct Case {
        const char* what;
        const char16_t* text;
        std::int32_t L;
        std::vector<std::string> rows;
        // Changes the fixture's properties for one case; null keeps them as the constructor set
        // them.
        std::function<void(WRTextPropertyBlock&)> props = nullptr;
        // The word cases use 20 units, so a row of 100 holds five characters. "cdef" needs 80 and
        // moves down whole; "cdefghijk" needs 180, starts a new row and is cut after five.
        Widths widths = {};
    } cases[] = {
        {"、 at a row start hangs on a row that can shrink 2 per character", u"あいう、え", 35, {"あいう、", "え"}},
        {"a row that cannot shrink pushes its last character down", u"あいう、え", 30, {"あい", "う、え"}},
        {"push-back leaves the previous row at least 2 characters", u"あい、", 20, {"あい", "、"}},
        {"an opening bracket goes down with the character that did not fit", u"あい「う", 30, {"あい", "「う"}},
        {"prohibition omitted: the row starts with 、", u"あいう、え", 30, {"あいう", "、え"},
         [](WRTextPropertyBlock& p) { p.allowProhibitTop = ProhibitOmit; }},
        {"MaxChars 3 over A-G gives 3, 3, 1 whatever L is", u"ABCDEFG", 1000, {"ABC", "DEF", "G"},
         [](WRTextPropertyBlock& p) { p.maxChars = 3; }},
        {"CR LF is one break", u"AB\r\nCD", 1000, {"AB", "CD"}},
        {"LF CR is one break", u"AB\n\rCD", 1000, {"AB", "CD"}},
        {"CR CR leaves an empty row", u"AB\r\rCD", 1000, {"AB", "", "CD"}},
        {"a text ending in CR LF has no empty last row", u"AB\r\n", 1000, {"AB"}},
        {"one row only: the first break ends the layout", u"AB\r\nCD", 1000, {"AB"},
         [](WRTextPropertyBlock& p) { p.multiLine = 0; }},
        {"one row only: everything else stays in the row", u"ABCDEFGHIJ", 30, {"ABCDEFGHIJ"},
         [](WRTextPropertyBlock& p) { p.multiLine = 0; }},
        {"word wrap: a half-width word moves whole", u"ab cdef", 100, {"ab ", "cdef"},
         [](WRTextPropertyBlock& p) { p.allowWordWrap = WordWrapYes; }, Widths{20, {}}},
        {"word wrap: a word longer than a row breaks at the overflow", u"ab cdefghijk", 100,
         {"ab ", "cdefg", "hijk"}, [](WRTextPropertyBlock& p) { p.allowWordWrap = WordWrapYes; }, Widths{20, {}}},
        {"no word wrap: the word breaks where the row is full", u"ab cdef", 100, {"ab cd", "ef"}, nullptr,
         Widths{20, {}}},
        // A character beyond the BMP is two units of the text and one character of a row.
        {"a pair is one character: two a row", u"𠮷𠮷𠮷𠮷𠮷", 20, {"𠮷𠮷", "𠮷𠮷", "𠮷"}},
        {"a pair is one character: MaxChars counts it once", u"𠮷𠮷𠮷𠮷", 1000, {"𠮷𠮷𠮷", "𠮷"},
         [](WRTextPropertyBlock& p) { p.maxChars = 3; }},
        {"push-back moves a pair down whole", u"あい𠮷、", 30, {"あい", "𠮷、"}},
        {"a pair after a hard break", u"髙橋\r\n𠮷子", 1000, {"髙橋", "𠮷子"}},
    };
    for (const Case& c : cases) {
        Layout l;
        // Has to happen before run(), since the break reads the properties.
        if (c.props)
            c.props(l.props);
        l.run(c.text, c.L, c.widths);
        EXPECT_EQ(l.texts(), c.rows) << c.what;
    }
}

TEST(TextRows, AHungRowIsJustifiedAndItsLeftOverNegative)
{
    Layout l;
    l.run(u"あいう、え", 35);
    ASSERT_EQ(l.rows.rowCount(), 2);
    const WRRowRecord& r = l.rows.rows[0];
    EXPECT_EQ(r.justify, 1);
    // Four characters of 10, the hung comma included, in a row of 35: 40 of content and -5
    // remaining.
    EXPECT_EQ(r.content, 40);
    EXPECT_EQ(r.remaining, -5);
    EXPECT_EQ(r.gapExtra, -1);   // C division: -5 / 3
    // What the even share leaves: -5 - 3 x -1 = -2, so two of the three gaps shrink by one unit
    // more. The step matches 3 gaps / 2 units in whole numbers, which is 1.
    EXPECT_EQ(r.remainder, -2);
    EXPECT_EQ(r.step, 1);
    EXPECT_EQ(l.rows.rows[1].justify, 0) << "the last row is not spread";
}

TEST(TextRows, ABreakPastTheMeasuredTableNeverReadsBeyondTheText)
{
    // A table measured for a longer text ("AB\r\nCD") kept after the text
    // was cut to "AB\r": the LF record after the cut must not be stepped on.
    Layout l;
    l.run(u"AB\r\nCD", 1000);
    // Seven records for the six units and the terminator, while the cut text has three units.
    // Record 3 is the LF, flagged as the second half of a pair whose CR is the cut text's last
    // unit.
    WRCharTable stale = l.chars;
    const std::u16string cut = u"AB\r";
    WRBreakInput b;
    b.text = cut;
    b.chars = &stale;
    b.props = &l.props;
    b.metrics = &l.metrics;
    b.rect = {0, 0, 1000, 400};
    WRRowTable rows;
    ASSERT_EQ(BreakRows(b, rows), 0);
    // The CR ends the row and, being the end of the text, opens no empty one after it.
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.rows[0].count, 2);
    // And a table shorter than the text bounds the walk the other way.
    WRCharTable shorter(stale.begin(), stale.begin() + 2);
    b.text = u"AB\r\nCD";
    b.chars = &shorter;
    // The same row table is passed again and must come back holding the new result alone, not the
    // earlier row as well.
    ASSERT_EQ(BreakRows(b, rows), 0);
    EXPECT_EQ(rows.rowCount(), 1);
    // Two records stand for one unit and a terminator, so the row stops after A although the text
    // goes on.
    EXPECT_EQ(rows.rows[0].count, 1);
}

TEST(TextRows, WithoutValidMetricsNothingIsBroken)
{
    Layout l;
    l.metrics.valid = 0;
    // Two characters and the terminator: the table fits the text, which leaves the metrics as the
    // reason for the refusal.
    WRCharTable chars(3);
    const std::u16string t = u"AB";
    WRBreakInput b{t, &chars, &l.props, &l.metrics, {0, 0, 100, 100}, false, 1};
    WRRowTable rows;
    EXPECT_EQ(BreakRows(b, rows), -9);
}

TEST(TextRows, TheHeaderSharesTheLeftOverAcrossTheRows)
{
    Layout l;
    l.props.textLayoutVert = LayoutEvenPitch;
    l.run(u"A\r\nB\r\nC", 1000, {}, 3 * kLineHeight + 5);
    ASSERT_EQ(l.rows.rowCount(), 3);
    EXPECT_EQ(l.rows.lineHeight, kLineHeight);
    EXPECT_EQ(l.rows.blockLength, 3 * kLineHeight);
    // 125 of height less 3 x 40. The 5 units are shared over the two gaps between rows, not over
    // the three rows: 5 / 2 = 2 with 1 over, and a step of 2 gaps / 1 unit.
    EXPECT_EQ(l.rows.leftOver, 5);
    EXPECT_EQ(l.rows.gapExtra, 2);
    EXPECT_EQ(l.rows.remainder, 1);
    EXPECT_EQ(l.rows.step, 2);
    // The unit goes to the second gap: 42, then 43.
    const WRPlacement p = l.place(1000, 3 * kLineHeight + 5);
    // The breaks yield no glyphs, so glyph k is the single letter of row k and the differences in
    // y are the row pitches.
    ASSERT_EQ(p.glyphs.size(), 3u);
    EXPECT_EQ(p.glyphs[1].y - p.glyphs[0].y, kLineHeight + 2);
    EXPECT_EQ(p.glyphs[2].y - p.glyphs[1].y, kLineHeight + 3);
}

// ------------------------------------------------------------------ placement

TEST(TextPlace, AJustifiedRowOfFiveWithSevenLeftGivesTheFirstThreeGapsOneMore)
{
    Layout l;
    l.props.multiLine = 0;
    // Even pitch spreads a row that is also the last one; under the fixture's default layout the
    // last row is left unspread.
    l.props.textLayoutHorz = LayoutEvenPitch;
    l.run(u"ABCDE", 57);
    const WRRowRecord& r = l.rows.rows.at(0);
    // 57 - 50 = 7 over four gaps: 1 each with 3 over, and a step of 4 / 3 = 1, so the extra units
    // go to successive gaps from the first.
    EXPECT_EQ(r.gapExtra, 1);
    EXPECT_EQ(r.remainder, 3);
    EXPECT_EQ(r.step, 1);
    const WRPlacement p = l.place(57, 100);
    std::vector<std::int32_t> xs;
    for (const WRPlacedGlyph& g : p.glyphs)
        xs.push_back(g.x);
    // Three pitches of 10 + 1 + 1 and a last one of 10 + 1. The fifth glyph at 47 with its width
    // of 10 ends exactly at 57.
    EXPECT_EQ(xs, (std::vector<std::int32_t>{0, 12, 24, 36, 47}));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].end, 57) << "the row ends at the right edge";
}

TEST(TextPlace, ASurrogatePairIsOneGlyphAndAJustifiedRowSpreadsOverItsCharacters)
{
    Layout l;
    l.props.multiLine = 0;
    l.props.textLayoutHorz = LayoutEvenPitch;
    l.run(u"A𠮷BC", 46);   // four characters of 10, 6 left over three gaps
    const WRPlacement p = l.place(46, 100);
    std::vector<std::pair<std::int32_t, std::int32_t>> glyphs;
    for (const WRPlacedGlyph& g : p.glyphs)
        glyphs.push_back({g.index, g.x});
    // The index is the unit in the text, so it jumps from 1 to 3 past the pair's second half. The
    // pitch is 10 + 6 / 3 = 12; counting units instead of characters would make four gaps and lose
    // that even share.
    EXPECT_EQ(glyphs, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {1, 12}, {3, 24}, {4, 36}}));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].end, 46);
}

TEST(TextPlace, AlignmentOfOneRow)
{
    // ABC is 30 wide in 100, leaving 70: x is 70 at the end and 35 in the centre. A single A has
    // no gap to spread, so its left-over 90 is halved to 45.
    struct Case {
        std::uint32_t horz, vert;
        std::int32_t x, y;
    } cases[] = {
        {LayoutStart, LayoutStart, 0, 0},
        {LayoutEnd, LayoutStart, 70, 0},
        {LayoutCenter, LayoutStart, 35, 0},
        {LayoutStart, LayoutEnd, 0, 60},
        {LayoutStart, LayoutCenter, 0, 30},
        // A single character under even pitch is centred.
        {LayoutEvenPitch, LayoutStart, 45, 0},
    };
    for (const Case& c : cases) {
        Layout l;
        l.props.multiLine = 0;
        l.props.textLayoutHorz = c.horz;
        l.props.textLayoutVert = c.vert;
        l.run(c.horz == LayoutEvenPitch ? u"A" : u"ABC", 100, {}, 100);
        const WRPlacement p = l.place(100, 100);
        // Stops the test before glyphs[0] is read from an empty list.
        ASSERT_FALSE(p.glyphs.empty());
        EXPECT_EQ(p.glyphs[0].x, c.x) << c.horz << "/" << c.vert;
        EXPECT_EQ(p.glyphs[0].y, c.y) << c.horz << "/" << c.vert;
    }
}

TEST(TextPlace, DirectionTable)
{
    // The angles are tenths of a degree, and each step of the orientation takes 900 off the first
    // one, modulo 3600. In horizontal rows both angles agree; in vertical ones the second is the
    // first plus 2700, modulo 3600: 1800 gives 4500, which is 900. The swap and signs of a
    // vertical row equal those of the horizontal row one orientation further on, wrapping from 3
    // to 0.
    struct Case {
        int vert, orient;
        WRTextDirection d;
    } cases[] = {
        {0, 0, {0, 1, 1, 0, 0}},     {0, 1, {1, -1, 1, 2700, 2700}}, {0, 2, {0, -1, -1, 1800, 1800}},
        {0, 3, {1, 1, -1, 900, 900}}, {1, 0, {1, -1, 1, 0, 2700}},    {1, 1, {0, -1, -1, 2700, 1800}},
        {1, 2, {1, 1, -1, 1800, 900}}, {1, 3, {0, 1, 1, 900, 0}},
    };
    for (const Case& c : cases) {
        WRTextPropertyBlock p;
        p.vertWrite = c.vert ? -1 : 0;
        p.orientation = std::uint32_t(c.orient);
        const WRTextDirection d = GetTextDirection(p);
        EXPECT_EQ(d.swap, c.d.swap) << c.vert << c.orient;
        EXPECT_EQ(d.xSign, c.d.xSign) << c.vert << c.orient;
        EXPECT_EQ(d.ySign, c.d.ySign) << c.vert << c.orient;
        EXPECT_EQ(d.orientation, c.d.orientation) << c.vert << c.orient;
        EXPECT_EQ(d.escapement, c.d.escapement) << c.vert << c.orient;
    }
}

TEST(TextPlace, DecorationThickness)
{
    // Sizes and results are in points. Type 0 is a twentieth of the size but at least 0.75: size
    // 10 would give 0.5 and is raised, size 20 gives 1.0. Type 8 grows in proportion, 1.75 to 3.5.
    // In type 6 at size 20 the strike-through and the underline differ, so the two functions are
    // not interchangeable.
    struct Case {
        std::uint32_t type;
        float size, strike, underline;
    } cases[] = {
        {0, 10, 0.75f, 0.75f}, {0, 20, 1.0f, 1.0f}, {5, 10, 2.25f, 2.25f}, {6, 20, 3.5f, 2.25f},
        {8, 10, 1.75f, 1.75f}, {8, 20, 3.5f, 3.5f}, {9, 10, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(StrikeThickness(c.type, c.size), c.strike) << c.type << " " << c.size;
        EXPECT_FLOAT_EQ(UnderlineThickness(c.type, c.size), c.underline) << c.type << " " << c.size;
    }
}

TEST(TextRequiredSize, OneRowAndManyRows)
{
    Layout l;
    l.props.multiLine = 0;
    l.run(u"ABC", 1000);
    WRRequiredSizeInput in;
    // The input holds pointers, so the layout has to outlive the calls that use it.
    in.rows = &l.rows;
    in.props = &l.props;
    in.textEmpty = false;
    in.width = 1000;
    in.height = 500;
    in.marginLeft = in.marginRight = 6;
    in.marginTop = in.marginBottom = 4;
    std::int32_t w = 0, h = 0;
    GetRequiredSize(in, w, h);
    // A single row asks for its own content, not the 1000 on offer: three characters of 10 plus
    // both side margins, and one line height plus the top and bottom ones.
    EXPECT_EQ(w, 30 + 12);
    EXPECT_EQ(h, kLineHeight + 8);

    Layout m;
    m.run(u"A\r\nB\r\nC", 1000);
    // Sizes and margins stay as set above; the rows, properties and interval are what changes.
    in.rows = &m.rows;
    in.props = &m.props;
    in.rowInterval = 5;
    GetRequiredSize(in, w, h);
    // With several rows the given width is kept and the height alone follows the text: 120 for the
    // rows, 10 for the two intervals between them and 8 of margins, 138 in all.
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 3 * kLineHeight + 2 * 5 + 8);
    // An empty text gives back the width and height passed in, even though the row table still
    // holds three rows.
    in.textEmpty = true;
    GetRequiredSize(in, w, h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 500);
}

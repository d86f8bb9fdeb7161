/*
 * Turns a double into text by a picture of one to three sections split by ";", for positive,
 * negative and zero values. FormatNumber resets the context and feeds the picture, character by
 * character, to a state table whose actions fill the current section with prefix and suffix slots,
 * literals and a digit picture. Finished sections are normalised and validated; then the value
 * picks its section, is rounded there, becomes decimal text and is laid into the picture by
 * SectionWriter. All working state lives in the caller's WRNumberFormat, so it can be reused from
 * call to call but not shared by two calls at once.
 */
#include "WRNumberFormat.h"

#include "WRHelpers.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace wr {

namespace {

// ---------------------------------------------------------------------------
// Numeral styles

struct WRStyleSymbols {
    std::u16string digits; // ten characters; 0 where a digit has none
    std::u16string units;  // units of digit positions 1..14, empty for none
    char16_t minus;
    char16_t thousands;
    char16_t decimal;
    char16_t currencyBefore;
    char16_t currencyAfter;
    char16_t blank;
};

const std::u16string kKanjiDigits = u"〇一二三四五六七八九";
// The leading zero unit is added as a counted string, because a literal that began with it would
// be read as empty. SectionWriter::Push drops this unit, so a 0 shows nothing in the formal
// styles.
const std::u16string kFormalDigits = std::u16string(1, u'\0') + u"壱弐参四五六七八九";
// Indexed by digit position minus one: position 1 gives 十, position 4 gives 万, position 8 gives 億
// and position 12 gives 兆.
const std::u16string kKanjiUnits = u"十百千万十百千億十百千兆十百";
const std::u16string kFormalUnits = u"拾百千万拾百千億拾百千兆拾百";

char16_t FirstUnit(const std::u16string& s, char16_t fallback) { return s.empty() ? fallback : s[0]; }

// Style 6 takes the fixed Japanese number symbols, first code unit of each.
WRStyleSymbols LoadLocaleFormatSymbols()
{
    const WRLocaleNumberSymbols& l = GetLocaleNumberSymbols();
    // Digits are indexed by value, so fewer than ten native digits can't be used and the plain
    // ones take their place.
    std::u16string digits = l.nativeDigits.substr(0, 10);
    if (digits.size() < 10)
        digits = u"0123456789";
    const char16_t currency = FirstUnit(l.currencySymbol, u'\\');
    return {digits, u"", FirstUnit(l.negativeSign, u'-'), FirstUnit(l.thousandsSeparator, u','),
            FirstUnit(l.decimalSeparator, u'.'), currency, currency, u' '};
}

// The table is built on first use and then kept, so the locale symbols of style 6 are read once. A
// style outside 0 to 6 gets style 6.
const WRStyleSymbols& StyleSymbols(int style)
{
    static const WRStyleSymbols styles[7] = {
        {u"0123456789", u"", u'-', u',', u'.', u'\\', u'\\', u' '},
        {u"０１２３４５６７８９", u"", u'－', u'，', u'．', u'￥', u'￥', u'　'},
        {kKanjiDigits, u"", u'－', u'、', u'．', u'￥', u'円', u'　'},
        {kKanjiDigits, kKanjiUnits, u'－', u'、', u'．', u'￥', u'円', u'　'},
        {kFormalDigits, kFormalUnits, u'－', u'、', u'．', u'￥', u'円', u'　'},
        {kFormalDigits, kKanjiUnits, u'－', u'、', u'．', u'￥', u'円', u'　'},
        LoadLocaleFormatSymbols(),
    };
    return styles[style >= 0 && style <= 6 ? style : 6];
}

bool IsKanjiStyle(int style) { return style >= 3 && style <= 5; }

// Also replaces the section's minus text and separators, so a style must be set before the
// picture's own minus text is taken. The currency text is left alone.
void SetStyleSymbols(WRFormatSection& s, int style)
{
    const WRStyleSymbols& sym = StyleSymbols(style);
    s.style = style;
    s.minusText.assign(1, sym.minus);
    s.thousandsSeparator = sym.thousands;
    s.decimalPoint = sym.decimal;
}

// Reads s.style, so the style must be set first. With styles 2 to 5 the symbol is ￥ before the
// number and 円 after it.
void SetCurrencySymbol(WRFormatSection& s, int position)
{
    const WRStyleSymbols& sym = StyleSymbols(s.style);
    s.currencyPosition = position;
    s.currencyText.assign(1, position == kCurrencyAfter ? sym.currencyAfter : sym.currencyBefore);
}

// Clears a section in place; its strings keep their room for the next use.
void ClearSection(WRFormatSection& s)
{
    // With this off, a section left from an earlier picture is ignored by Finish and
    // ValidateFormatSections.
    s.defined = false;
    s.style = 6;
    s.currencyPosition = kCurrencyUnset;
    s.rounding = 0;
    s.signPlaced = s.currencyPlaced = false;
    s.prefix.fill(0);
    s.suffix.fill(0);
    for (std::u16string* t : {&s.numberText, &s.minusText, &s.currencyText, &s.picture, &s.integerPicture,
                              &s.fractionPicture})
        t->clear();
    for (std::u16string& t : s.literals)
        t.clear();
    s.literalCount = 0;
    s.openBracket = u'(';
    s.closeBracket = u')';
    s.fractionMask = 0;
    s.fractionDigits = 0;
}

// Each section starts in style 6 with nothing placed, so it takes over no style, sign or currency
// from the section before it.
void InitFormatSection(WRFormatSection& s)
{
    ClearSection(s);
    s.defined = true;
    s.numberText.reserve(32);
    s.picture.reserve(32);
    SetStyleSymbols(s, 6);
    s.currencyText.assign(1, StyleSymbols(6).currencyBefore);
}

// ---------------------------------------------------------------------------
// Parser actions. Each reads the current character from the context, changes
// the current section and sets the next state.

using Action = WRResult (*)(WRNumberFormat&);

WRFormatSection& Sec(WRNumberFormat& c) { return c.sections[std::size_t(c.section)]; }

bool IsWide(char16_t ch) { return ch == u'－' || ch == u'（' || ch == u'）'; }

// Fills the first free slot, so slots keep the order of the picture and SectionWriter can print
// them from front to back. A full array is an error, not a silent loss.
WRResult AddSlot(std::array<char16_t, kFormatSlots>& slots, char16_t item)
{
    for (char16_t& slot : slots)
        if (slot == 0) {
            slot = item;
            return WR_OK;
        }
    return WR_E_FORMAT_SLOTS;
}

bool HasSlot(const std::array<char16_t, kFormatSlots>& slots, char16_t item)
{
    for (char16_t slot : slots)
        if (slot == item)
            return true;
    return false;
}

// Next-state codes that depend on what the section has placed so far.
constexpr int kStay = 0;
constexpr int k33Or19 = -1; // 33 with a currency placed, else 19
constexpr int k16Or4 = -2;  // 16 with a currency placed, else 4
constexpr int k16Or9 = -3;  // 16 with a sign placed, else 9

// Codes of 0 and below are resolved against the current section. An action must therefore set
// signPlaced or currencyPlaced before it calls this.
WRResult Go(WRNumberFormat& c, int next)
{
    const WRFormatSection& s = Sec(c);
    switch (next) {
    case kStay: break;
    case k33Or19: c.state = s.currencyPlaced ? 33 : 19; break;
    case k16Or4: c.state = s.currencyPlaced ? 16 : 4; break;
    case k16Or9: c.state = s.signPlaced ? 16 : 9; break;
    default: c.state = next; break;
    }
    return WR_OK;
}

WRResult Error(WRNumberFormat&) { return WR_E_FORMAT_PICTURE; }
WRResult StateError(WRNumberFormat&) { return WR_E_FORMAT_STATE; }

template <int Style, int Next>
WRResult SetStyle(WRNumberFormat& c)
{
    SetStyleSymbols(Sec(c), Style);
    return Go(c, Next);
}

// "K0" to "K3" choose styles 2 to 5. The digit class also lets 4 to 9 through to here, and the
// default refuses them.
WRResult KanjiStyle(WRNumberFormat& c)
{
    switch (c.current) {
    case u'0': SetStyleSymbols(Sec(c), 2); break;
    case u'1': SetStyleSymbols(Sec(c), 3); break;
    case u'2': SetStyleSymbols(Sec(c), 4); break;
    case u'3': SetStyleSymbols(Sec(c), 5); break;
    default: return WR_E_FORMAT_PICTURE;
    }
    return Go(c, 3);
}

// Style6 is set for the actions of state 1, where no style letter has been read. The style must
// come before SetCurrencySymbol, which looks the symbol up by style. A second currency, as in
// "Y-Y0", isn't refused here but by the count in ValidateSection.
template <bool Style6>
WRResult PrefixCurrency(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    if (Style6)
        SetStyleSymbols(s, 6);
    if (WRResult rc = AddSlot(s.prefix, kSlotCurrency))
        return rc;
    SetCurrencySymbol(s, kCurrencyBefore);
    s.currencyPlaced = true;
    return Go(c, 5);
}

// A wide sign in the picture always gives a wide minus. A narrow one gives the minus of the style,
// which in style 1 is wide as well.
void TakeMinusText(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    s.minusText.assign(1, IsWide(c.current) ? u'－' : StyleSymbols(s.style).minus);
}

template <bool Style6>
WRResult PrefixMinus(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    if (Style6)
        SetStyleSymbols(s, 6);
    if (WRResult rc = AddSlot(s.prefix, kSlotMinus))
        return rc;
    TakeMinusText(c);
    s.signPlaced = true;
    return Go(c, 10);
}

// The width of both brackets follows the character typed, not the style; SuffixClose later sets
// the closing one again from its own character.
void TakeBrackets(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    const bool wide = IsWide(c.current);
    s.openBracket = wide ? u'（' : u'(';
    s.closeBracket = wide ? u'）' : u')';
}

// A bracket counts as the sign, so FinishFormatSection adds no minus of its own and "(0)" shows a
// negative value by its brackets alone.
template <bool Style6, int Next>
WRResult PrefixOpen(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    if (Style6)
        SetStyleSymbols(s, 6);
    if (WRResult rc = AddSlot(s.prefix, kSlotOpen))
        return rc;
    TakeBrackets(c);
    s.signPlaced = true;
    return Go(c, Next);
}

// An opening bracket inside the integer picture: only before any placeholder.
WRResult PictureOpen(WRNumberFormat& c)
{
    // State 16 can be reached with no placeholder yet. In "Y-(" the currency sends the opening
    // bracket's k16Or4 to 16 while the picture is still empty.
    if (!Sec(c).picture.empty())
        return WR_E_FORMAT_PICTURE;
    return PrefixOpen<false, k16Or4>(c);
}

template <int Next>
WRResult SuffixClose(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    // A closing bracket needs an opening one in the prefix, so "0)" fails at once. The opposite
    // case, "(0", shows only at the end and is caught by ValidateSection.
    if (!HasSlot(s.prefix, kSlotOpen))
        return WR_E_FORMAT_PICTURE;
    if (WRResult rc = AddSlot(s.suffix, kSlotClose))
        return rc;
    s.closeBracket = c.current == u'）' ? u'）' : u')';
    return Go(c, Next);
}

template <bool Style6, int Next>
WRResult PictureStart(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    if (Style6)
        SetStyleSymbols(s, 6);
    // A picture that starts with "," or "." gets an optional digit in front, so ".00" is kept as
    // "#.00" and the integer part is never empty.
    switch (c.current) {
    case u',': s.picture = u"#,"; break;
    case u'.': s.picture = u"#."; break;
    default: s.picture.assign(1, c.current); break;
    }
    return Go(c, Next);
}

WRResult PictureAppend(WRNumberFormat& c)
{
    Sec(c).picture += c.current;
    return WR_OK;
}

WRResult PicturePoint(WRNumberFormat& c)
{
    Sec(c).picture += u'.';
    return Go(c, 17);
}

WRResult Rounding(WRNumberFormat& c)
{
    // "U" gives mode 1 and "T" mode 2; "R" gives mode 0, which is also what a section without a
    // letter has.
    Sec(c).rounding = c.current == u'U' ? 1 : c.current == u'T' ? 2 : 0;
    return Go(c, 18);
}

WRResult SuffixCurrency(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    // One currency for a section: "Y0Y" is refused here.
    if (s.currencyPlaced)
        return WR_E_FORMAT_PICTURE;
    if (WRResult rc = AddSlot(s.suffix, kSlotCurrency))
        return rc;
    SetCurrencySymbol(s, kCurrencyAfter);
    s.currencyPlaced = true;
    return Go(c, 20);
}

WRResult SuffixMinus(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    // A sign already in the prefix is not looked for; "-0-" gets two minus slots and fails in
    // ValidateSection.
    if (WRResult rc = AddSlot(s.suffix, kSlotMinus))
        return rc;
    TakeMinusText(c);
    s.signPlaced = true;
    return Go(c, 25);
}

// Literal texts.
WRResult OpenLiteral(WRNumberFormat& c, std::array<char16_t, kFormatSlots>& slots, int next, int returnState)
{
    WRFormatSection& s = Sec(c);
    if (s.literalCount >= kFormatLiterals)
        return WR_E_FORMAT_PICTURE;
    // The slot holds the literal's index as a digit, '0' for the first, so the text keeps its
    // place among sign and currency while its characters go to s.literals.
    if (WRResult rc = AddSlot(slots, char16_t(u'0' + s.literalCount)))
        return rc;
    s.literals[std::size_t(s.literalCount)].clear();
    ++s.literalCount;
    // A given return state wins; otherwise the present state is saved, so that LiteralClose goes
    // on where the literal began.
    if (returnState)
        c.savedState = returnState;
    else if (c.savedState == 0)
        c.savedState = c.state;
    c.state = next;
    return WR_OK;
}

WRResult PrefixLiteral(WRNumberFormat& c) { return OpenLiteral(c, Sec(c).prefix, 15, 0); }
WRResult SuffixLiteral(WRNumberFormat& c) { return OpenLiteral(c, Sec(c).suffix, 32, 0); }
// Returning to 29 rather than to 16 or 17 ends the digit picture: after "0'a'" no further
// placeholder is accepted.
WRResult PictureSuffixLiteral(WRNumberFormat& c) { return OpenLiteral(c, Sec(c).suffix, 32, 29); }

// A literal after a suffix currency text also places the sign in front.
WRResult SignAndSuffixLiteral(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    if (WRResult rc = AddSlot(s.prefix, kSlotMinus))
        return rc;
    s.signPlaced = true;
    return SuffixLiteral(c);
}

template <int Next>
WRResult LiteralAppend(WRNumberFormat& c)
{
    WRFormatSection& s = Sec(c);
    s.literals[std::size_t(s.literalCount - 1)] += c.current;
    return Go(c, Next);
}

WRResult LiteralClose(WRNumberFormat& c)
{
    // The saved state is cleared so that the next literal can save its own.
    c.state = c.savedState;
    c.savedState = 0;
    return WR_OK;
}

// Currency and minus texts in "[...]".
template <int Next>
WRResult CurrencyTextOpen(WRNumberFormat& c)
{
    // The text in brackets replaces the symbol of the style. An empty "[]" is refused, since
    // states 6 and 21 have no move for "]".
    Sec(c).currencyText.clear();
    return Go(c, Next);
}

template <int Next>
WRResult CurrencyTextAppend(WRNumberFormat& c)
{
    Sec(c).currencyText += c.current;
    return Go(c, Next);
}

template <int Next>
WRResult MinusTextOpen(WRNumberFormat& c)
{
    Sec(c).minusText.clear();
    return Go(c, Next);
}

template <int Next>
WRResult MinusTextAppend(WRNumberFormat& c)
{
    Sec(c).minusText += c.current;
    return Go(c, Next);
}

template <int Next>
WRResult Move(WRNumberFormat& c)
{
    return Go(c, Next);
}

// Prepares the pictures of the current section (below).
WRResult FinishFormatSection(WRFormatSection& s);

// ";": closes the current section and opens the next; a fourth is refused.
WRResult NextSection(WRNumberFormat& c)
{
    // The section is finished before the index moves on, because FinishFormatSection needs the one
    // just read.
    if (WRResult rc = FinishFormatSection(Sec(c)))
        return rc;
    if (c.section >= 2)
        return WR_E_FORMAT_PICTURE;
    ++c.section;
    InitFormatSection(Sec(c));
    c.savedState = 0;
    c.state = 1;
    return WR_OK;
}

// The end of the picture: closes the section and picks the sections of
// negative and zero values.
WRResult Finish(WRNumberFormat& c)
{
    if (WRResult rc = FinishFormatSection(Sec(c)))
        return rc;
    // A missing section falls back to the first. A negative section that places no sign still gets
    // a minus from FinishFormatSection, so "0;0" shows -5 as "-5".
    c.negativeSection = c.sections[1].defined ? 1 : 0;
    c.zeroSection = c.sections[2].defined ? 2 : 0;
    // Not a failure: Parse waits for this code and turns it into WR_OK.
    return WR_E_FORMAT_END;
}

WRResult Style6NextSection(WRNumberFormat& c)
{
    SetStyleSymbols(Sec(c), 6);
    return NextSection(c);
}

WRResult Style6Finish(WRNumberFormat& c)
{
    SetStyleSymbols(Sec(c), 6);
    return Finish(c);
}

// ---------------------------------------------------------------------------
// The parser table: 34 states x 28 classes.

struct WRFormatTable {
    // States and classes count from 1, so row 0 and column 0 stay null.
    Action cells[kFormatStateCount + 1][kFormatClassCount + 1] = {};

    // A later call replaces an earlier one for the same cell, so the order of the calls in the
    // constructor matters.
    void On(int state, std::initializer_list<int> classes, Action a)
    {
        for (int cls : classes)
            cells[state][cls] = a;
    }
    // Covers the classes below FC_NONE. The excluded ones keep the action they had, which is the
    // error action unless it was set otherwise.
    void OnAllBut(int state, std::initializer_list<int> excluded, Action a)
    {
        for (int cls = 1; cls < FC_NONE; ++cls) {
            bool skip = false;
            for (int e : excluded)
                skip = skip || e == cls;
            if (!skip)
                cells[state][cls] = a;
        }
    }

    WRFormatTable();
};

const std::initializer_list<int> kPlaceholders = {FC_HASH, FC_ZERO, FC_AT};
const std::initializer_list<int> kMinus = {FC_MINUS, FC_WIDE_MINUS};
const std::initializer_list<int> kOpen = {FC_OPEN, FC_WIDE_OPEN};
const std::initializer_list<int> kClose = {FC_CLOSE, FC_WIDE_CLOSE};
const std::initializer_list<int> kRounding = {FC_R, FC_U, FC_T};

WRFormatTable::WRFormatTable()
{
    // Every cell starts as an error, so the lines below list just what a picture may contain. The
    // loop stops before state 34.
    for (int s = 1; s < kFormatStateCount; ++s)
        for (int cls = 1; cls < FC_NONE; ++cls)
            cells[s][cls] = s == 30 ? StateError : Error;

    // 1: section start
    On(1, {FC_A}, SetStyle<0, 3>);
    On(1, {FC_Z}, SetStyle<1, 3>);
    On(1, {FC_K}, Move<2>);
    On(1, {FC_L}, SetStyle<6, 3>);
    On(1, {FC_Y}, PrefixCurrency<true>);
    On(1, kMinus, PrefixMinus<true>);
    On(1, kOpen, PrefixOpen<true, 3>);
    On(1, kPlaceholders, PictureStart<true, 16>);
    On(1, {FC_COMMA}, PictureStart<true, 16>);
    On(1, {FC_POINT}, PictureStart<true, 17>);
    On(1, {FC_SEMICOLON}, Style6NextSection);
    On(1, {FC_QUOTE}, PrefixLiteral);
    On(1, {FC_END}, Style6Finish);

    // 2: after "K"
    On(2, {FC_ZERO, FC_DIGIT}, KanjiStyle);

    // 3: after a style or a prefix bracket; 4: after a bracket that follows a sign
    for (int s : {3, 4}) {
        // States 3 and 4 differ only in the two lines after the loop: a minus or another opening
        // bracket is allowed in 3 and refused in 4.
        On(s, {FC_Y}, PrefixCurrency<false>);
        On(s, kClose, SuffixClose<18>);
        On(s, kPlaceholders, PictureStart<false, 16>);
        On(s, {FC_COMMA, FC_POINT}, PictureStart<false, 16>);
        On(s, {FC_SEMICOLON}, NextSection);
        On(s, {FC_QUOTE}, PrefixLiteral);
        On(s, {FC_END}, Finish);
    }
    On(3, kMinus, PrefixMinus<false>);
    On(3, kOpen, PrefixOpen<false, 3>);

    // 5: after a prefix "Y"
    On(5, kMinus, PrefixMinus<false>);
    On(5, kOpen, PrefixOpen<false, 9>);
    On(5, kClose, SuffixClose<33>);
    On(5, {FC_LBRACKET}, CurrencyTextOpen<6>);

    // 9: after "Y" and a bracket, or a currency text
    On(9, kMinus, PrefixMinus<false>);
    On(9, kOpen, PrefixOpen<false, 9>);
    On(9, kClose, SuffixClose<k33Or19>);

    // 10: after a prefix sign
    On(10, {FC_Y}, PrefixCurrency<false>);
    On(10, kOpen, PrefixOpen<false, k16Or4>);
    On(10, kClose, SuffixClose<k33Or19>);
    On(10, {FC_LBRACKET}, MinusTextOpen<11>);
    On(10, {FC_POINT}, PictureStart<false, 17>);

    for (int s : {5, 9, 10}) {
        On(s, kPlaceholders, PictureStart<false, 16>);
        On(s, {FC_COMMA}, PictureStart<false, 16>);
        // State 10 already has its own action for the point, which leads to 17; setting it here
        // would lead to 16 instead.
        if (s != 10)
            On(s, {FC_POINT}, PictureStart<false, 16>);
        On(s, {FC_SEMICOLON}, NextSection);
        On(s, {FC_QUOTE}, PrefixLiteral);
        On(s, {FC_END}, Finish);
    }

    // 6-8 and 21-23: currency texts; 11-13 and 26-28: minus texts
    OnAllBut(6, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, CurrencyTextAppend<8>);
    On(6, {FC_BACKSLASH}, Move<7>);
    // After a backslash whatever follows is taken as text, even "]" or ";". Only the end of the
    // picture is still an error there.
    OnAllBut(7, {FC_END}, CurrencyTextAppend<8>);
    OnAllBut(8, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, CurrencyTextAppend<kStay>);
    On(8, {FC_BACKSLASH}, Move<7>);
    On(8, {FC_RBRACKET}, Move<k16Or9>);
    OnAllBut(21, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, CurrencyTextAppend<23>);
    On(21, {FC_BACKSLASH}, Move<22>);
    OnAllBut(22, {FC_END}, CurrencyTextAppend<23>);
    OnAllBut(23, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, CurrencyTextAppend<kStay>);
    On(23, {FC_BACKSLASH}, Move<22>);
    On(23, {FC_RBRACKET}, Move<24>);

    OnAllBut(11, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, MinusTextAppend<13>);
    On(11, {FC_BACKSLASH}, Move<12>);
    OnAllBut(12, {FC_END}, MinusTextAppend<13>);
    OnAllBut(13, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, MinusTextAppend<kStay>);
    On(13, {FC_BACKSLASH}, Move<12>);
    On(13, {FC_RBRACKET}, Move<k16Or4>);
    OnAllBut(26, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, MinusTextAppend<28>);
    On(26, {FC_BACKSLASH}, Move<27>);
    OnAllBut(27, {FC_END}, MinusTextAppend<28>);
    OnAllBut(28, {FC_BACKSLASH, FC_RBRACKET, FC_SEMICOLON, FC_END}, MinusTextAppend<kStay>);
    On(28, {FC_BACKSLASH}, Move<27>);
    On(28, {FC_RBRACKET}, Move<k33Or19>);

    // 14-15 and 31-32: literal texts (escaped, inside)
    for (int base : {14, 31}) {
        // The state after the backslash takes one character of any kind and goes back inside the
        // literal, so 'it\'s' gives it's.
        OnAllBut(base, {FC_END}, base == 14 ? LiteralAppend<15> : LiteralAppend<32>);
        OnAllBut(base + 1, {FC_QUOTE, FC_BACKSLASH, FC_END}, LiteralAppend<kStay>);
        On(base + 1, {FC_QUOTE}, LiteralClose);
        On(base + 1, {FC_BACKSLASH}, base == 14 ? Move<14> : Move<31>);
    }

    // 16: integer picture; 17: decimals; 18: after a rounding letter
    On(16, kPlaceholders, PictureAppend);
    On(16, {FC_COMMA}, PictureAppend);
    On(16, {FC_POINT}, PicturePoint);
    On(16, kOpen, PictureOpen);
    On(17, kPlaceholders, PictureAppend);
    for (int s : {16, 17, 18}) {
        // State 18 follows a rounding letter, so a second letter, as in "0.0RU", is refused.
        if (s != 18)
            On(s, kRounding, Rounding);
        On(s, {FC_Y}, SuffixCurrency);
        On(s, kMinus, SuffixMinus);
        On(s, kClose, SuffixClose<k33Or19>);
        On(s, {FC_SEMICOLON}, NextSection);
        // From 16 and 17 the literal must not return into the digit picture; 18 has already left
        // it and can simply be returned to.
        On(s, {FC_QUOTE}, s == 18 ? SuffixLiteral : PictureSuffixLiteral);
        On(s, {FC_END}, Finish);
    }
    On(18, kOpen, PictureOpen);

    // 19: after a suffix bracket
    On(19, {FC_Y}, SuffixCurrency);
    On(19, kMinus, SuffixMinus);
    On(19, kClose, SuffixClose<kStay>);

    // 20: after a suffix "Y"
    On(20, kMinus, SuffixMinus);
    On(20, kClose, SuffixClose<33>);
    On(20, {FC_LBRACKET}, CurrencyTextOpen<21>);

    // 24: after a suffix currency text
    On(24, kMinus, SuffixMinus);
    On(24, kClose, SuffixClose<kStay>);

    // 25: after a suffix sign
    On(25, {FC_Y}, SuffixCurrency);
    On(25, kClose, SuffixClose<k33Or19>);
    On(25, {FC_LBRACKET}, MinusTextOpen<26>);

    // 29: return point after a literal opened in the picture
    On(29, kRounding, Rounding);
    On(29, {FC_Y}, SuffixCurrency);
    On(29, kMinus, SuffixMinus);
    On(29, kClose, SuffixClose<k33Or19>);

    // 33: after the closing bracket of a currency-and-bracket suffix
    On(33, kClose, SuffixClose<kStay>);

    // States that may end a section. The bracket text states are not among them, so an unclosed
    // "[" is an error.
    for (int s : {19, 20, 24, 25, 29, 33}) {
        On(s, {FC_SEMICOLON}, NextSection);
        On(s, {FC_END}, Finish);
    }
    for (int s : {19, 20, 25, 33})
        On(s, {FC_QUOTE}, SuffixLiteral);
    On(24, {FC_QUOTE}, SignAndSuffixLiteral);
    On(29, {FC_QUOTE}, PictureSuffixLiteral);

    // 34 and class 28 hold no action.
    for (int cls = 1; cls <= kFormatClassCount; ++cls)
        cells[34][cls] = nullptr;
    cells[30][FC_NONE] = StateError;
}

const WRFormatTable& Table()
{
    // Built once, on the first call, and only read afterwards.
    static const WRFormatTable table;
    return table;
}

// ---------------------------------------------------------------------------
// Preparing and checking the sections

const std::u16string kFifteenHashes = u"###############";
const std::u16string kGroupedHashes = u"###,###,###,###,###";
// One bit for each of the 15 decimals; WriteFraction stops at the first bit that is off.
constexpr std::uint32_t kAllDecimals = (1u << 15) - 1;

// The integer picture, read from its ones digit up: "0"s, then "@"s, then
// "#"s, groups of at most three where the picture has ",".
WRResult PrepareInteger(WRFormatSection& s, std::u16string_view integer, bool grouped)
{
    std::u16string seq;
    seq.reserve(32);
    int count = 0;
    bool seenHash = false, seenAt = false;
    for (std::size_t i = integer.size(); i-- > 0;) {
        const char16_t ch = integer[i];
        // A group with fewer than three places is filled with "#". "#,##0" and "#,0" both come out
        // as "0##,###,###,###,###,###", with the ones digit first. The filler isn't recorded in
        // seenHash, so a "0" may still follow on the left.
        if (ch == u',') {
            for (; count < 3; ++count)
                seq += u'#';
            seq += u',';
            count = 0;
            continue;
        }
        if (ch != u'#' && ch != u'0' && ch != u'@')
            return WR_E_INTERNAL;
        // A fourth place in one group is refused: "0000,000" fails at its first zero.
        if (grouped && count >= 3)
            return WR_E_FORMAT_PICTURE;
        // Read from the right, a required digit can't stand left of an optional one: "#@0" passes,
        // "0#" and "@#" fail.
        if ((ch == u'0' && (seenHash || seenAt)) || (ch == u'@' && seenHash))
            return WR_E_FORMAT_PICTURE;
        seenHash = seenHash || ch == u'#';
        seenAt = seenAt || ch == u'@';
        seq += ch;
        ++count;
    }
    const std::u16string& tail = grouped ? kGroupedHashes : kFifteenHashes;
    // The tail goes on from inside the last group: with one place used, the grouped tail starts at
    // "##,", so the separators stay three digits apart. The min keeps the start within the tail
    // for long ungrouped pictures.
    seq += tail.substr(std::min<std::size_t>(std::size_t(count), tail.size()));
    s.integerPicture = std::move(seq);
    return WR_OK;
}

// The decimals: "0"s first, then "@"s or "#"s ("#" may follow "@").
WRResult PrepareFraction(WRFormatSection& s, std::u16string_view fraction)
{
    // Also keeps the shift for fractionMask below within 32 bits.
    if (fraction.size() > 15)
        return WR_E_FORMAT_PICTURE;
    // The phase only rises: "0@#" passes, while "#0" and "@0" fail.
    int phase = 0; // 0 zeros, 1 blanks, 2 optional digits
    for (char16_t ch : fraction) {
        switch (ch) {
        case u'0':
            if (phase > 0)
                return WR_E_FORMAT_PICTURE;
            break;
        case u'@':
            if (phase == 2)
                return WR_E_FORMAT_PICTURE;
            phase = 1;
            break;
        case u'#': phase = 2; break;
        case u',': return WR_E_FORMAT_PICTURE;
        default: return WR_E_INTERNAL;
        }
    }
    // The added "#"s end the padding in WriteFraction, which stops at the first one.
    s.fractionPicture = std::u16string(fraction) + kFifteenHashes;
    if (fraction.empty()) {
        // "." alone: the value is shown unrounded with all its decimals.
        s.fractionDigits = -1;
        s.fractionMask = kAllDecimals;
    } else {
        // ".0#" gives 2 digits and the mask binary 11, so at most two decimals are copied.
        s.fractionDigits = int(fraction.size());
        s.fractionMask = (1u << fraction.size()) - 1;
    }
    return WR_OK;
}

WRResult FinishFormatSection(WRFormatSection& s)
{
    // A section without a sign gets a minus as the last prefix slot, right before the number. A
    // section with a sign but no placeholder gets "#". A picture that stays empty here tells
    // ValidateSection that it holds literals only, or nothing.
    if (!s.signPlaced) {
        if (WRResult rc = AddSlot(s.prefix, kSlotMinus))
            return rc;
        s.signPlaced = true;
    } else if (s.picture.empty()) {
        s.picture = u"#";
    }
    // A currency alone also asks for the number, so "Y" works like "Y#".
    if (s.currencyPlaced && s.picture.empty())
        s.picture = u"#";

    const std::size_t point = s.picture.find(u'.');
    // A picture that starts with "." after a style letter goes on in state 16, which accepts
    // commas. "A.0,0" therefore gets this far and has to be refused here.
    if (point != std::u16string::npos && s.picture.find(u',', point) != std::u16string::npos)
        return WR_E_FORMAT_PICTURE;
    const std::u16string_view picture(s.picture);
    const bool grouped = picture.find(u',') != std::u16string_view::npos;
    if (WRResult rc = PrepareInteger(s, picture.substr(0, point), grouped))
        return rc;
    if (point != std::u16string::npos) {
        if (WRResult rc = PrepareFraction(s, picture.substr(point + 1)))
            return rc;
    } else {
        // No point in the picture means no decimals: the value is rounded to a whole number.
        s.fractionPicture = kFifteenHashes;
        s.fractionDigits = 0;
        s.fractionMask = 0;
    }
    if (s.picture.empty()) {
        // No picture: the value unrounded, as many digits as it has.
        s.integerPicture = kFifteenHashes;
        s.fractionPicture = kFifteenHashes;
        s.fractionDigits = -1;
        s.fractionMask = kAllDecimals;
    }
    return WR_OK;
}

bool IsMarker(char16_t slot) { return slot >= u'0' && slot < u'0' + kFormatLiterals; }

WRResult ValidateSection(WRFormatSection& s)
{
    // Signs, brackets and currency are counted over both ends, which catches what the single
    // actions let through.
    int open = 0, close = 0, minus = 0, currency = 0, markers = 0;
    for (char16_t slot : s.prefix) {
        if (slot == kSlotOpen)
            ++open;
        else if (slot == kSlotMinus)
            ++minus;
        else if (slot == kSlotCurrency)
            ++currency;
        else if (IsMarker(slot))
            ++markers;
        else if (slot != 0)
            return WR_E_FORMAT_PICTURE;
    }
    for (char16_t slot : s.suffix) {
        if (slot == kSlotClose)
            ++close;
        else if (slot == kSlotMinus)
            ++minus;
        else if (slot == kSlotCurrency)
            ++currency;
        else if (IsMarker(slot))
            ++markers;
        else if (slot != 0)
            return WR_E_FORMAT_PICTURE;
    }
    // Brackets must come as a pair, and sign and currency may each appear once. A minus beside a
    // pair of brackets is allowed.
    if (open > 1 || close > 1 || open != close || minus > 1 || currency > 1)
        return WR_E_FORMAT_PICTURE;
    if (!s.picture.empty()) {
        // The styles with units have no fixed width, so they can't pad with zeros or blanks: "K10"
        // is refused. Style 2 writes digits by position and isn't affected, so "K00" is valid.
        if (IsKanjiStyle(s.style) && s.picture.find_first_of(u"0@") != std::u16string::npos)
            return WR_E_FORMAT_PICTURE;
    } else if (markers > 0) {
        // A section of literals only prints its literals.
        for (auto* slots : {&s.prefix, &s.suffix})
            for (char16_t& slot : *slots)
                if (!IsMarker(slot))
                    slot = 0;
    } else {
        // SectionWriter writes the number only if the picture isn't empty. The prepared pictures
        // stay as they are, so the value is still shown unrounded.
        s.picture = u"#";
    }
    return WR_OK;
}

WRResult ValidateFormatSections(WRNumberFormat& c)
{
    for (WRFormatSection& s : c.sections)
        if (s.defined)
            if (WRResult rc = ValidateSection(s))
                return rc;
    return WR_OK;
}

// ---------------------------------------------------------------------------
// Building the text

// Kanji styles show digit 1 only at the ones and the group positions.
bool ShowsDigitOne(int position)
{
    // The thousands positions 3, 7 and 11 show it too: 1000 is 一千, while 100 is 百 and 10 is 十.
    switch (position) {
    case 0: case 3: case 4: case 7: case 8: case 11: case 12: return true;
    default: return false;
    }
}

// Marks a thousands separator in the work text; no digit, unit or blank
// uses this code unit.
constexpr char16_t kSeparatorMark = u'\uFFFF';

// Appends one section to out and uses work for the integer digits, which are built in reverse. It
// keeps references only, so the section and both strings must outlive it.
class SectionWriter {
public:
    SectionWriter(const WRFormatSection& s, bool negative, std::u16string& out, std::u16string& work)
        : s_(s), sym_(StyleSymbols(s.style)), negative_(negative), out_(out), work_(work)
    {
    }

    WRResult Write()
    {
        if (WRResult rc = WriteSlots(s_.prefix, kSlotOpen, s_.openBracket))
            return rc;
        // The picture is empty for a section of literals only; then just the slots are printed.
        if (!s_.picture.empty() && !s_.numberText.empty()) {
            WriteInteger();
            WriteFraction();
        }
        return WriteSlots(s_.suffix, kSlotClose, s_.closeBracket);
    }

private:
    WRResult WriteSlots(const std::array<char16_t, kFormatSlots>& slots, char16_t bracketSlot, char16_t bracket)
    {
        for (char16_t slot : slots) {
            if (slot == 0)
                continue;
            if (slot == bracketSlot) {
                // Brackets and minus appear only for a negative value, while currency and literals
                // are always printed.
                if (negative_)
                    out_ += bracket;
            } else if (slot == kSlotMinus) {
                if (negative_)
                    out_ += s_.minusText;
            } else if (slot == kSlotCurrency) {
                out_ += s_.currencyText;
            } else if (IsMarker(slot)) {
                out_ += s_.literals[std::size_t(slot - u'0')];
            } else {
                return WR_E_INTERNAL;
            }
        }
        return WR_OK;
    }

    // Places beyond the prepared picture count as optional digits, so a longer number is not cut.
    char16_t PictureAt(std::size_t i) const { return i < s_.integerPicture.size() ? s_.integerPicture[i] : u'#'; }

    // The styles with units use no separators, no padding and no decimals; WriteInteger and
    // WriteFraction both ask here.
    bool Grouping() const { return !IsKanjiStyle(s_.style); }

    void Push(char16_t ch)
    {
        // A zero unit stands for a digit without a symbol, such as 0 in the formal styles.
        if (ch)
            work_ += ch;
    }

    // Group units (万, 億, 兆) also show after a 0 when their group of four
    // holds a non-zero digit; positions above the highest digit count so.
    bool GroupNonZero(const std::u16string& digits, int position) const
    {
        // In 100000 position 4 holds a 0 but position 5 a 1, so 万 is shown and the text is 十万. In
        // 100000000 positions 4 to 7 are all 0, so 万 is left out after 億.
        for (int q = position; q < position + 4; ++q)
            if (q >= int(digits.size()) || digits[std::size_t(q)] != u'0')
                return true;
        return false;
    }

    void PushDigit(const std::u16string& digits, int p)
    {
        const int d = digits[std::size_t(p)] - u'0';
        if (IsKanjiStyle(s_.style)) {
            // The unit is pushed before its digit because Emit reverses the work text: 45 is
            // pushed as 五, 十, 四 and printed as 四十五.
            const bool unitShown = p > 0 && (d != 0 || (p % 4 == 0 && GroupNonZero(digits, p)));
            if (unitShown && std::size_t(p - 1) < sym_.units.size())
                Push(sym_.units[std::size_t(p - 1)]);
            if (d == 0 || (d == 1 && !ShowsDigitOne(p)))
                return;
        }
        Push(sym_.digits[std::size_t(d)]);
    }

    // Integer digits right to left into the work text, then padding, then
    // emitted left to right.
    void WriteInteger()
    {
        const std::u16string& text = s_.numberText;
        // Without a point find gives npos, and min turns that into the end of the text.
        const std::size_t intEnd = std::min(text.find(u'.'), text.size());
        std::u16string digits; // ones digit first
        for (std::size_t i = intEnd; i-- > 0;)
            if (text[i] >= u'0' && text[i] <= u'9')
                digits += text[i];
        // True for "0" and for a text like "0.5". With an optional ones place the zero is left
        // out: 0.5 is ".5" by "A#.0" and "0.5" by "A0.0".
        const bool bareZero = intEnd == 1 && text[0] == u'0';

        work_.clear();
        std::size_t pi = 0;
        // p counts digits and pi picture places, which also include commas. For 1234 by "A#,##0"
        // the comma at pi 3 puts a mark between 2 and 1, and Emit prints "1,234".
        for (int p = 0; p < int(digits.size()); ++p, ++pi) {
            // The commas are stepped over in the styles with units too, so that digits and places
            // stay in line; only the mark is left out.
            for (; PictureAt(pi) == u','; ++pi)
                if (Grouping())
                    Push(kSeparatorMark);
            if (p == 0 && bareZero && PictureAt(pi) == u'#')
                continue;
            PushDigit(digits, p);
        }
        // pi now points at the first place no digit has used, so padding goes on from there.
        if (Grouping())
            Pad(pi);
        Emit();
    }

    void Pad(std::size_t pi)
    {
        for (; pi < s_.integerPicture.size(); ++pi) {
            const char16_t pc = s_.integerPicture[pi];
            if (pc == u',') {
                // A comma is written only if a padded place follows it. 5 by "A0,000" gives
                // "0,005", while a comma followed by "#" would leave a separator with nothing
                // before it.
                const char16_t next = PictureAt(pi + 1);
                if (next == u'0' || next == u'@')
                    Push(kSeparatorMark);
            } else if (pc == u'0') {
                Push(sym_.digits[0]);
            } else if (pc == u'@') {
                Push(sym_.blank);
            } else {
                break;
            }
        }
    }

    // A separator before any digit, or after a blank, is a blank itself.
    void Emit()
    {
        // Starts true because nothing stands to the left yet. 5 by "A@,@@0" gives four blanks and
        // "5", as wide as "0,005".
        bool afterBlank = true;
        for (std::size_t i = work_.size(); i-- > 0;) {
            const char16_t ch = work_[i];
            if (ch == kSeparatorMark) {
                out_ += afterBlank ? sym_.blank : s_.thousandsSeparator;
            } else {
                out_ += ch;
                afterBlank = ch == sym_.blank;
            }
        }
    }

    void WriteFraction()
    {
        if (!Grouping())
            return;
        const std::u16string& text = s_.numberText;
        const std::size_t point = text.find(u'.');
        const bool hasPoint = point != std::u16string::npos;
        // Either the picture asks for decimals, or the value is unrounded and has some.
        if (!(s_.fractionDigits > 0 || (s_.fractionDigits == -1 && hasPoint)))
            return;
        bool pointShown = false;
        std::size_t fi = 0;
        if (hasPoint && point + 1 < text.size()) {
            out_ += s_.decimalPoint;
            pointShown = true;
            // The mask limits the digits to those of the picture. It matters above ten decimals,
            // where RoundForSection leaves the value as it is. The test fi < 32 must come before
            // the shift, which would be undefined from 32 on.
            for (std::size_t i = point + 1; i < text.size() && fi < 32 && (s_.fractionMask >> fi & 1u); ++i, ++fi)
                if (text[i] >= u'0' && text[i] <= u'9')
                    out_ += sym_.digits[std::size_t(text[i] - u'0')];
        }
        // Fills the places the value has no digits for. 2.5 by "A0.00" gets one zero; 2 gets the
        // point and two zeros, "2.00". With "A0.@@" the point becomes a blank as well, so 2 keeps
        // the same width. A "#" ends the loop, and "A0.##" shows 2 without a point.
        for (; fi < s_.fractionPicture.size(); ++fi) {
            const char16_t pc = s_.fractionPicture[fi];
            if (pc == u'0') {
                if (!pointShown)
                    out_ += s_.decimalPoint;
                out_ += sym_.digits[0];
            } else if (pc == u'@') {
                if (!pointShown)
                    out_ += sym_.blank;
                out_ += sym_.blank;
            } else {
                break;
            }
            pointShown = true;
        }
    }

    const WRFormatSection& s_;
    const WRStyleSymbols& sym_;
    bool negative_;
    std::u16string& out_;
    std::u16string& work_;
};

// Builds the text of a section: prefix, number, decimals, suffix.
WRResult ApplyFormatSection(const WRFormatSection& s, bool negative, std::u16string& out, std::u16string& work)
{
    return SectionWriter(s, negative, out, work).Write();
}

double RoundForSection(const WRFormatSection& s, double value)
{
    // Unrounded sections and those with more than ten decimals pass the value on unchanged.
    if (s.fractionDigits == -1 || s.fractionDigits > 10)
        return value;
    // Below 1e-15 the 15-digit text has an exponent and would come back
    // unrounded; such a value has no digit above the 15th decimal, so it
    // rounds to 0 in every mode.
    if (std::fabs(value) <= 9e-16)
        return 0;
    return RoundDecimal(value, s.fractionDigits, s.rounding);
}

bool HasExponentOrIsNotFinite(const std::u16string& text, double value)
{
    return !std::isfinite(value) || text.find_first_of(u"eE") != std::u16string::npos;
}

WRResult Parse(WRNumberFormat& c, const char16_t* picture)
{
    c.state = 1;
    c.savedState = 0;
    for (std::size_t i = 0;; ++i) {
        // A null picture acts like an empty one: the first character read is already the end.
        const char16_t ch = picture ? picture[i] : u'\0';
        c.previousState = c.state;
        c.previousClass = c.charClass;
        c.charClass = ClassifyFormatChar(ch);
        c.current = ch;
        const WRResult rc = RunFormatAction(c);
        if (rc == WR_E_FORMAT_END)
            return WR_OK;
        if (rc != WR_OK)
            return rc;
        // The closing zero must end the parse through Finish or an error; going on would read
        // beyond the string.
        if (ch == 0)
            return WR_E_INTERNAL;
    }
}

WRResult FormatInto(WRNumberFormat& c, double value, const char16_t* picture)
{
    if (WRResult rc = ResetNumberFormat(c))
        return rc;
    // The parser actions write to the current section, so the first must be set up before parsing;
    // NextSection does this for the others.
    InitFormatSection(c.sections[0]);
    if (WRResult rc = Parse(c, picture))
        return rc;
    if (WRResult rc = ValidateFormatSections(c))
        return rc;

    // The section and the sign follow the rounded value: a value that
    // rounds to 0 in its own section is printed as 0 by the zero section,
    // never as "-0" (nor as a small value when the zero section would keep
    // more decimals).
    int index = value > 0 ? c.positiveSection : value < 0 ? c.negativeSection : c.zeroSection;
    double rounded = RoundForSection(c.sections[std::size_t(index)], value);
    // Negative zero compares equal to 0 too, and the assignment replaces it by a plain 0 before it
    // is turned into text. The section may change here, so the text is stored only afterwards.
    if (rounded == 0) {
        index = c.zeroSection;
        rounded = 0;
    }
    WRFormatSection& s = c.sections[std::size_t(index)];
    s.numberText = DoubleToText(rounded);
    // A text with an exponent, or one that isn't a finite number, can't be laid into digit places.
    // It is returned as it is, without prefix, suffix or literals.
    if (HasExponentOrIsNotFinite(s.numberText, rounded)) {
        c.output = s.numberText;
        return WR_OK;
    }
    return ApplyFormatSection(s, rounded < 0, c.output, c.work);
}

} // namespace

WRResult RunFormatAction(WRNumberFormat& c)
{
    // ResetNumberFormat leaves the state at -1, so an action run before a parse has begun is
    // refused here.
    if (c.state < 1 || c.state > kFormatStateCount)
        return WR_E_FORMAT_STATE;
    if (c.charClass < 1 || c.charClass > kFormatClassCount)
        return WR_E_FORMAT_CLASS;
    const Action a = Table().cells[c.state][c.charClass];
    return a ? a(c) : WR_E_INTERNAL;
}

// Letters count only as capitals. Characters with no class of their own become FC_OTHER, which is
// accepted inside literals and bracket texts and nowhere else.
int ClassifyFormatChar(char16_t c)
{
    switch (c) {
    case u'A': return FC_A;
    case u'Z': return FC_Z;
    case u'K': return FC_K;
    case u'L': return FC_L;
    case u'R': return FC_R;
    case u'U': return FC_U;
    case u'T': return FC_T;
    case u'Y': return FC_Y;
    case u'-': return FC_MINUS;
    case u'－': return FC_WIDE_MINUS;
    case u'(': return FC_OPEN;
    case u'（': return FC_WIDE_OPEN;
    case u'）': return FC_WIDE_CLOSE;
    case u')': return FC_CLOSE;
    case u'[': return FC_LBRACKET;
    case u']': return FC_RBRACKET;
    case u'#': return FC_HASH;
    case u'0': return FC_ZERO;
    case u'@': return FC_AT;
    case u',': return FC_COMMA;
    case u'.': return FC_POINT;
    case u';': return FC_SEMICOLON;
    case u'\'': return FC_QUOTE;
    case u'\\': return FC_BACKSLASH;
    case u'\0': return FC_END;
    default: return c >= u'1' && c <= u'9' ? FC_DIGIT : FC_OTHER;
    }
}

WRResult ResetNumberFormat(WRNumberFormat& context)
{
    // reserve can run out of memory; the exception becomes a result code, so that callers need not
    // catch it.
    try {
        for (WRFormatSection& s : context.sections)
            ClearSection(s);
        context.output.clear();
        context.work.clear();
        context.state = context.charClass = context.previousState = context.previousClass = -1;
        context.savedState = 0;
        context.section = 0;
        context.positiveSection = context.negativeSection = context.zeroSection = 0;
        context.current = 0;
        context.output.reserve(64);
        return WR_OK;
    } catch (const std::bad_alloc&) {
        return WR_E_OUTOFMEMORY;
    }
}

void FreeNumberFormat(WRNumberFormat& context)
{
    // Gives back the memory that ClearSection keeps on purpose. The context stays usable, since
    // FormatNumber resets it before each use.
    for (WRFormatSection& s : context.sections)
        s = WRFormatSection{};
    context.output.clear();
    context.output.shrink_to_fit();
    context.work.clear();
    context.work.shrink_to_fit();
}

WRResult FormatNumber(WRNumberFormat& context, double value, const char16_t* picture, std::u16string& text, bool* empty)
{
    // The results are set to empty first, so a failure leaves no old text behind and reports it as
    // empty.
    text.clear();
    if (empty)
        *empty = true;
    WRResult rc;
    // The strings grow in parsing, preparing and writing alike, so one handler around the whole
    // run turns a failed allocation into a code.
    try {
        rc = FormatInto(context, value, picture);
        if (rc == WR_OK)
            text = context.output;
    } catch (const std::bad_alloc&) {
        rc = WR_E_OUTOFMEMORY;
    }
    if (rc != WR_OK)
        text.clear();
    else if (empty)
        *empty = text.empty();
    return rc;
}

WRResult FormatNumber(WRNumberFormat& context, double value, const char16_t* picture, KTBstr* text)
{
    if (!text)
        return WR_E_POINTER;
    *text = nullptr;
    std::u16string out;
    const WRResult rc = FormatNumber(context, value, picture, out);
    // A success with an empty text leaves the string null, so the caller must tell it from a
    // failure by the result code.
    if (rc != WR_OK || out.empty())
        return rc;
    *text = ob::automation::allocString(out);
    return *text ? WR_OK : WR_E_OUTOFMEMORY;
}

} // namespace wr

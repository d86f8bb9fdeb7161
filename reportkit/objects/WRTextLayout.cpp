/*
 * Measures a text into one record per UTF-16 unit, breaks it into rows and works out the size the
 * rows need. The stages share tables matched by index: measuring writes widths, classes and word
 * and prohibition flags, and breaking reads them to build the row table that the size is taken
 * from. The metrics must be filled first, because breaking answers an error unless they are marked
 * valid. One row is kept open at a time, and an unwanted break is settled by squeezing in one more
 * character or by moving characters down.
 */
#include "WRTextLayout.h"

#include "WRHelpers.h"

#include "GdiText.h"

#include <cmath>
#include <new>

namespace wr {

// Besides ASCII, the yen sign, the overline and the half-width katakana block count as half width.
// Surrogates fall outside these ranges, so both halves of a pair are classed as full width.
bool IsHalfWidthChar(char16_t c)
{
    return c <= 0x7F || c == 0x00A5 || c == 0x203E || (c >= 0xFF61 && c <= 0xFF9F);
}

// Under the Shift-JIS charset a backslash shows as a yen sign, so its width has to be asked for
// the yen glyph. The text itself keeps the backslash.
char16_t DrawnChar(char16_t c, std::uint16_t charset)
{
    return (c == u'\\' && charset == ob::gdi::SHIFTJIS_CHARSET) ? char16_t(0x00A5) : c;
}

// True only for a low surrogate directly after a high one. An index of zero or past the end
// answers false, so callers may ask about i + 1 at the last unit.
bool JoinsPrevious(std::u16string_view text, std::size_t i)
{
    return i > 0 && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i - 1] >= 0xD800 &&
           text[i - 1] <= 0xDBFF;
}

// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate comes back as it
// stands, and an index past the end gives 0.
char32_t CharAt(std::u16string_view text, std::size_t i)
{
    if (i >= text.size())
        return 0;
    if (JoinsPrevious(text, i + 1))
        return 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    return text[i];
}

// ------------------------------------------------------------------ measurement

namespace {

bool InWordRange(char16_t c) { return c >= 33 && c <= 126; }

bool Contains(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

// Adding a half before truncating rounds values from zero up to the nearest whole, 7.5 to 8. A
// negative overhang is cut towards zero instead: -1.7 becomes -1.
std::int32_t RoundScaled(double v, std::int32_t y, std::int32_t d)
{
    return std::int32_t(std::trunc(v * y / d + 0.5));
}

// Word runs: two or more half-width characters in 33..126.
class WordMarker {
public:
    explicit WordMarker(WRCharTable& t) : table_(t) {}
    bool inWord() const { return inWord_; }
    void clearPending() { pending_ = false; }

    // Has to be called for each index in order, because a word is confirmed only by its second
    // character and flagged backwards. In "ab c", `a` is pending, `b` makes it the word's first,
    // the space (32) makes `b` the last, and `c` is pending again. A word that reaches the end of
    // the text gets no last flag.
    void mark(std::size_t i, char16_t c)
    {
        const bool half = table_[i].charClass() == CharHalfWidth;
        if (!half) {
            // A break or a full-width character ends the word at the unit before it. `i - 1` is
            // valid here since being in a word implies earlier characters.
            if (inWord_)
                endAt(i - 1);
            inWord_ = pending_ = false;
            return;
        }
        if (pending_) {
            pending_ = false;
            if (InWordRange(c)) {
                inWord_ = true;
                table_[i - 1].classFlags |= FlagWordFirst;
            }
        } else if (!inWord_) {
            pending_ = InWordRange(c);
        } else if (!InWordRange(c)) {
            inWord_ = false;
            endAt(i - 1);
        }
    }

private:
    // The last character of a word carries neither prohibition, so the word may be followed by a
    // row break.
    void endAt(std::size_t i)
    {
        table_[i].classFlags = std::uint16_t((table_[i].classFlags | FlagWordLast) & ~(FlagNoRowStart | FlagNoRowEnd));
    }
    WRCharTable& table_;
    bool inWord_ = false, pending_ = false;
};

} // namespace

// The table gets one zeroed record more than the text has units, and row breaking takes its length
// as the table size less one. Breaks and second halves of pairs keep zero widths, so adding up
// records counts each character once.
WRResult MeasureText(const WRMeasureInput& in, WRCharTable& table)
{
    try {
        table.assign(in.text.size() + 1, WRCharRecord{});
    } catch (const std::bad_alloc&) {
        return WR_E_OUTOFMEMORY;
    }
    // A resolution that is zero or negative falls back to 300. With `swap` both factors are equal
    // and widths stay unscaled; otherwise they are multiplied by resY / resX.
    const std::int32_t y = in.resY > 0 ? in.resY : 300;
    const std::int32_t d = in.swap ? y : (in.resX > 0 ? in.resX : 300);
    WordMarker words(table);
    for (std::size_t i = 0; i < in.text.size(); ++i) {
        const char16_t ch = in.text[i];
        WRCharRecord& r = table[i];
        if (ch == u'\r' || ch == u'\n') {
            const bool cr = ch == u'\r';
            const std::uint16_t partner = cr ? CharLF : CharCR;
            // Only a direct partner joins a pair, in either order. In CR LF CR the second unit
            // becomes the pair's second half and the third is a break of its own, because the
            // record before it is no longer a plain LF.
            r.classFlags = (i > 0 && table[i - 1].classFlags == partner) ? CharPairSecond : (cr ? CharCR : CharLF);
            words.mark(i, ch);
            continue;
        }
        r.classFlags = IsHalfWidthChar(ch) ? CharHalfWidth : CharFullWidth;
        if (JoinsPrevious(in.text, i)) {
            // The second half of a pair: the first half measured the character.
            words.mark(i, ch);
            continue;
        }
        // The widest character stands in for the advance when there is no width callback or it
        // fails; the overhang fields then stay zero.
        r.advance = std::int16_t(MulDiv(in.font.maxCharWidth, y, d));
        const char32_t drawn = JoinsPrevious(in.text, i + 1) ? CharAt(in.text, i) : DrawnChar(ch, in.charset);
        ob::gdi::AbcWidths w;
        if (in.widths && in.widths(drawn, w)) {
            r.a = RoundScaled(w.a, y, d);
            r.b = RoundScaled(w.b, y, d);
            r.c = RoundScaled(w.c, y, d);
            // Rounded from the sum, not added up from the rounded parts, so the two can differ:
            // with a = 0.5, b = 7.5 and c = 0 the parts give 1 + 8 = 9 but the advance is 8.
            r.advance = std::int16_t(RoundScaled(w.a + w.b + w.c, y, d));
        }
        words.mark(i, ch);
        // Inside a confirmed word the prohibition sets are not consulted, so a comma directly
        // after a letter belongs to the word.
        if (!words.inWord()) {
            if (Contains(in.prohibitTop, ch)) {
                r.classFlags |= FlagNoRowStart;
                // A character barred from starting a row cannot become the first of a word either,
                // so the marker forgets it.
                words.clearPending();
            }
            // A character found in both sets keeps only the row-start prohibition.
            if (!r.has(FlagNoRowStart) && !r.has(FlagWordFirst) && Contains(in.prohibitBottom, ch))
                r.classFlags |= FlagNoRowEnd;
        }
    }
    return WR_OK;
}

// `in` is a copy, so the caller's resolution and width callback stay as they were. The callback
// refers to `dc` and lives only as long as this call.
WRResult MeasureText(const ob::gdi::DeviceContext& dc, WRMeasureInput in, WRCharTable& table)
{
    in.resX = dc.DpiX();
    in.resY = dc.DpiY();
    in.widths = [&dc](char32_t c, ob::gdi::AbcWidths& w) { return ob::gdi::GetCharAbcWidths(dc, c, w); };
    return MeasureText(in, table);
}

// The font query comes first, so a failure leaves `m` untouched. `valid` is set last, and
// BreakRows refuses metrics without it.
WRResult InitTextMetrics(const ob::gdi::DeviceContext& dc, const WRTextPropertyBlock& p, WRTextMetrics& m)
{
    ob::gdi::TextMetric tm;
    if (!ob::gdi::GetTextMetrics(dc, tm))
        return WR_E_INTERNAL;
    m.resX = dc.DpiX();
    m.resY = dc.DpiY();
    m.marginLeft = ToLayoutUnits(p.leftMargin);
    m.marginTop = ToLayoutUnits(p.topMargin);
    m.marginRight = ToLayoutUnits(p.rightMargin);
    m.marginBottom = ToLayoutUnits(p.bottomMargin);
    m.charInterval = ToLayoutUnits(p.charInterval);
    // The pitch is made even so that half of it, the unit of the half-width feed, loses nothing in
    // the division.
    m.charPitch = MakeEven(ToLayoutUnits(p.charPitch));
    m.rowInterval = ToLayoutUnits(p.rowInterval);
    m.rowPitch = MakeEven(ToLayoutUnits(p.rowPitch));
    WRFontMetrics& f = m.font;
    f = WRFontMetrics{};
    f.height = tm.height;
    f.ascent = tm.ascent;
    f.descent = tm.descent;
    f.internalLeading = tm.internalLeading;
    f.externalLeading = tm.externalLeading;
    f.aveCharWidth = tm.aveCharWidth;
    f.maxCharWidth = tm.maxCharWidth;
    f.weight = tm.weight;
    f.overhang = tm.overhang;
    f.digitizedAspectX = tm.digitizedAspectX;
    f.digitizedAspectY = tm.digitizedAspectY;
    f.firstChar = tm.firstChar;
    f.lastChar = tm.lastChar;
    f.defaultChar = tm.defaultChar;
    f.breakChar = tm.breakChar;
    f.italic = tm.italic;
    f.underlined = tm.underlined;
    f.struckOut = tm.struckOut;
    f.pitchAndFamily = tm.pitchAndFamily;
    f.charSet = tm.charSet;
    m.maxCharWidth = tm.maxCharWidth;
    // One and a half average widths, rounded: 7 gives 10.5 and then 11.
    m.aveCharWidth15 = std::int32_t(std::trunc(tm.aveCharWidth * 1.5 + 0.5));
    m.valid = 1;
    return WR_OK;
}

// ------------------------------------------------------------------ row breaking

namespace {

// Walks the characters once and collects closed rows in `rows_`, with the row being filled in
// `open_`. While a row is open its `used` leaves out the trailing overhang of its last character;
// closing adds it and reopening takes it off. It keeps references to its input, which must outlive
// it, and the pointers in that input must not be null.
class RowBreaker {
public:
    explicit RowBreaker(const WRBreakInput& in)
        : in_(in), t_(*in.chars), p_(*in.props), m_(*in.metrics)
    {
        // Every index stays inside both the text and its table.
        n_ = std::int32_t(std::min<std::size_t>(in.text.size(), t_.empty() ? 0 : t_.size() - 1));
        // Widened to 64 bits before subtracting, so extreme coordinates cannot overflow, and the
        // absolute value accepts a rectangle given in reverse.
        const std::int64_t w = std::abs(std::int64_t(in.rect.right) - in.rect.left);
        const std::int64_t h = std::abs(std::int64_t(in.rect.bottom) - in.rect.top);
        const std::int64_t across = w - m_.marginLeft - m_.marginRight, along = h - m_.marginTop - m_.marginBottom;
        // `L_` is the room along a row and `H_` the room across the rows; they trade places when
        // the direction is swapped. Margins wider than the rectangle make them negative, yet rows
        // still get a character, since starting a row tests no width.
        L_ = Saturate(in.swap ? along : across);
        H_ = Saturate(in.swap ? across : along);
        interval_ = p_.charAdjustMode >= CharAdjustInterval;
        half_ = p_.charFeedMode == CharFeedHalf;
        multi_ = WRTextPropertyBlock::isTrue(p_.multiLine);
        // Zero means no character limit.
        maxChars_ = std::int32_t(std::min<std::uint32_t>(p_.maxChars, 65536));
    }

    void run(WRRowTable& out)
    {
        walk();
        finish(out);
    }

private:
    using Row = WRRowRecord;

    // ---- character measures
    std::int64_t adv(std::int32_t i) const
    {
        // What one character takes along the row: its own advance plus the interval, its cells in
        // half pitches, or one whole pitch.
        const WRCharRecord& r = t_[std::size_t(i)];
        if (interval_)
            return std::int64_t(r.advance) + m_.charInterval;
        return half_ ? r.cells() * std::int64_t(m_.charPitch / 2) : m_.charPitch;
    }
    // Overhangs count only in interval mode. They are zero under a fixed pitch, which lets the
    // same length formulas serve every mode.
    std::int64_t lead(std::int32_t i) const { return interval_ ? t_[std::size_t(i)].leadingOverhang() : 0; }
    std::int64_t trail(std::int32_t i) const { return interval_ ? t_[std::size_t(i)].trailingOverhang() : 0; }
    std::int32_t cellsOf(std::int32_t i) const { return t_[std::size_t(i)].cells(); }
    const WRCharRecord& rec(std::int32_t i) const { return t_[std::size_t(i)]; }
    static std::int32_t last(const Row& r) { return r.first + r.count - 1; }

    bool appliesTop() const { return appliesRule(p_.allowProhibitTop); }
    bool appliesBottom() const { return appliesRule(p_.allowProhibitBottom); }
    bool appliesRule(std::uint32_t rule) const
    {
        // One setting applies always, the other only when rows have no character limit.
        return rule == ProhibitEvery || (rule == ProhibitOmitOnMaxChars && maxChars_ == 0);
    }
    // A row changed by a resolver is marked for justification, except when a character limit meets
    // a row-end setting of no adjustment.
    bool justifyOnMove() const { return !(maxChars_ > 0 && p_.rowEndAdjust == RowEndAdjustNo); }

    // ---- fixed-pitch lengths after a resolver
    std::int32_t pitchUnit() const { return half_ ? m_.charPitch / 2 : m_.charPitch; }
    // In a pitched row the last character counts by its own width and its place in the cell. With
    // five characters, a pitch of 100 and a last advance of 60, left placing gives 4 * 100 + 60 =
    // 460 and centred placing 30 + 50 + 400 = 480.
    std::int32_t fixedRowLength(const Row& r) const
    {
        const std::int64_t p = pitchUnit(), w = rec(last(r)).advance, e = half_ ? cellsOf(last(r)) : 1;
        const std::int64_t k = half_ ? std::int64_t(r.cells) - 1 : std::int64_t(r.count) - 1;
        switch (p_.charAdjustMode) {
        case CharAdjustLeft: return Saturate(k * p + w);
        case CharAdjustRight: return Saturate(p);
        default: return Saturate(w / 2 + e * p / 2 + k * p);
        }
    }
    std::int32_t fixedRunLength(const Row& r, std::int32_t moved) const
    {
        const std::int64_t p = pitchUnit(), w = rec(moved).advance, e = half_ ? cellsOf(moved) : 1;
        switch (p_.charAdjustMode) {
        case CharAdjustLeft: return Saturate(w + p);
        case CharAdjustRight: return Saturate(p);
        default: return Saturate(w / 2 + e * p / 2 + std::int64_t(half_ ? r.cells : r.count) * p);
        }
    }

    // ---- rows
    void start(std::int32_t i)
    {
        open_ = Row{};
        open_.first = i;
        open_.count = 1;
        open_.cells = cellsOf(i);
        open_.used = Saturate(adv(i) + lead(i));
        haveOpen_ = true;
    }
    void add(Row& r, std::int32_t i, std::int64_t newUsed)
    {
        r.count += 1;
        r.cells += cellsOf(i);
        r.used = Saturate(newUsed);
    }
    void push(Row r)
    {
        r.twiceCount = Saturate(2 * std::int64_t(r.count));
        rows_.push_back(r);
    }
    // Closes the open row at a width break; the trailing overhang joins it.
    void closeOpen()
    {
        // Only rows closed here take up the row-end adjustment; a hard break or the end of the
        // text does not set it.
        Row r = open_;
        r.used = Saturate(std::int64_t(r.used) + trail(last(r)));
        r.remaining = Saturate(std::int64_t(L_) - r.used);
        r.justify |= p_.rowEndAdjust == RowEndAdjustYes ? 1 : 0;
        push(r);
        haveOpen_ = false;
    }
    // The last closed row becomes the open one again.
    void reopen()
    {
        // Undoes closeOpen for the length alone: `justify` stays set, and `remaining` is worked
        // out again at the next close. References to the last closed row are dead after this.
        open_ = rows_.back();
        rows_.pop_back();
        open_.used -= trail(last(open_));
        haveOpen_ = true;
    }

    bool rowFits(std::int32_t i, std::int64_t& newUsed) const
    {
        if (interval_)
            newUsed = open_.used + adv(i);
        else if (half_)
            newUsed = std::int64_t(m_.charPitch / 2) * (std::int64_t(open_.cells) + cellsOf(i));
        else
            newUsed = std::int64_t(m_.charPitch) * (std::int64_t(open_.count) + 1);
        // A single-line text never wraps, whatever its length.
        if (!multi_)
            return true;
        // With a character limit the count alone decides, and the width is not tested.
        if (maxChars_ > 0)
            return open_.count + 1 <= maxChars_;
        return newUsed + lead(open_.first) + trail(i) <= L_;
    }

    // A row may shrink by 2 units per character to take one more.
    bool squeezes(const Row& r, bool trailIncluded, std::int32_t i) const
    {
        // With L 1000 and no overhangs, a row of 20 characters using 980 takes one more of 50,
        // since 980 - 40 + 50 = 990. The row then measures 1030, and the excess of 30 becomes
        // negative gaps in finishRow. A closed row already holds its trailing overhang, which has
        // to come off first.
        const std::int64_t len = std::int64_t(r.used) - 2 * std::int64_t(r.count) - (trailIncluded ? trail(last(r)) : 0) + trail(i) + adv(i);
        return len <= L_;
    }

    // Moves the last character of `from` to the front of `to`; answers the
    // lengths the two rows would have.
    void lengthsAfterMove(const Row& from, const Row& to, std::int32_t& fromUsed, std::int32_t& toUsed) const
    {
        // `from` is closed, so the overhang of its old last character is replaced by that of the
        // new one. `to` must begin right after `from`; its leading overhang is exchanged for that
        // of the moved character, and its trailing one is left for withTrail to add.
        const std::int32_t j = last(from);
        if (interval_) {
            fromUsed = Saturate(from.used - adv(j) - trail(j) + (from.count > 1 ? trail(j - 1) : 0));
            toUsed = Saturate(to.used + adv(j) - lead(to.first) + lead(j));
        } else {
            Row f = from, t = to;
            f.count -= 1;
            f.cells -= cellsOf(j);
            t.first = j;
            t.count += 1;
            t.cells += cellsOf(j);
            fromUsed = f.count > 0 ? fixedRowLength(f) : 0;
            toUsed = fixedRunLength(t, j);
        }
    }
    void applyMove(Row& from, Row& to, std::int32_t fromUsed, std::int32_t toUsed)
    {
        // Needs the lengths computed from the same two rows before the move. Giving up the last
        // index and making it the first of `to` keeps the rows contiguous.
        const std::int32_t j = last(from);
        from.count -= 1;
        from.cells -= cellsOf(j);
        from.used = fromUsed;
        to.first = j;
        to.count += 1;
        to.cells += cellsOf(j);
        to.used = toUsed;
    }
    std::int64_t withTrail(const Row& r, std::int32_t used) const { return std::int64_t(used) + trail(last(r)); }

    // Characters move down from `prev` (closed) to the open row until the
    // break is legal; `beforeLimit` says whether reaching L already stops.
    void pushBack(Row& prev, bool strictBelowL, bool stopOnRowEndOnly)
    {
        // At least two characters stay in `prev`. Under a character limit one move at most takes
        // place, because it drops the count below the limit. `strictBelowL` also refuses a move
        // that would fill the open row exactly, and `stopOnRowEndOnly` ignores whether the open
        // row may begin where it does. Moves already made stay even if no legal break is reached.
        while (prev.count > 2 && (maxChars_ == 0 || prev.count >= maxChars_)) {
            std::int32_t fromUsed = 0, toUsed = 0;
            lengthsAfterMove(prev, open_, fromUsed, toUsed);
            const std::int64_t need = withTrail(open_, toUsed);
            if (strictBelowL ? need >= L_ : need > L_)
                break;
            applyMove(prev, open_, fromUsed, toUsed);
            if (justifyOnMove())
                prev.justify = 1;
            const bool prevEndOk = !rec(last(prev)).has(FlagNoRowEnd);
            if (stopOnRowEndOnly ? prevEndOk : (!rec(open_.first).has(FlagNoRowStart) && prevEndOk))
                break;
        }
    }

    // Handles a character that may not begin a row, after the row before it was closed. It is
    // squeezed into that row if possible; otherwise it starts a new row and earlier characters
    // come down to stand before it.
    void resolveLineStart(std::int32_t i)
    {
        Row& prev = rows_.back();
        if (squeezes(prev, true, i) && (maxChars_ == 0 || prev.count < maxChars_)) {
            reopen();
            add(open_, i, open_.used + adv(i));
            if (!interval_)
                open_.used = fixedRowLength(open_);
            if (justifyOnMove())
                open_.justify = 1;
            return;
        }
        start(i);
        pushBack(prev, false, false);
    }

    // Handles an open row whose last character may not end it. Taking `i` in gives that character
    // a successor; failing that, characters move down until the row ends on a permitted one. The
    // row is still open, so its length holds no trailing overhang to remove.
    void resolveLineEnd(std::int32_t i)
    {
        if (squeezes(open_, false, i) && (maxChars_ == 0 || open_.count < maxChars_)) {
            add(open_, i, open_.used + adv(i));
            if (!interval_)
                open_.used = fixedRowLength(open_);
            if (justifyOnMove())
                open_.justify = 1;
            return;
        }
        // The row has to be closed before start, which overwrites `open_`.
        closeOpen();
        start(i);
        pushBack(rows_.back(), true, true);
    }

    // Called only without a character limit, so the squeeze needs no count check. If the row "ab
    // cdef" cannot take `g`, then f, e, d and c move down in turn until the word's first character
    // leads, giving "ab " and "cdefg" when that fits.
    void wrapWord(std::int32_t i)
    {
        Row& prev = rows_.back();
        if (squeezes(prev, true, i)) {
            reopen();
            add(open_, i, open_.used + adv(i));
            if (!interval_)
                open_.used = fixedRowLength(open_);
            open_.justify = 1;
            return;
        }
        start(i);
        if (prev.count < 3)
            return;
        // Try the whole move to the word's first character on copies first.
        Row from = prev, to = open_;
        bool found = false;
        while (from.count > 2) {
            std::int32_t fromUsed = 0, toUsed = 0;
            lengthsAfterMove(from, to, fromUsed, toUsed);
            if (withTrail(to, toUsed) > L_)
                break;
            applyMove(from, to, fromUsed, toUsed);
            if (rec(to.first).has(FlagWordFirst)) {
                found = true;
                break;
            }
        }
        // The word began too near the row's start or does not fit in one row. The copies are
        // dropped and the word is cut before `i`.
        if (!found)
            return;
        from.justify = p_.rowEndAdjust == RowEndAdjustYes ? 1 : 0;
        prev = from;
        open_ = to;
        // Keeps the rest of this word from being wrapped again when the new row fills up; the flag
        // clears at the word's last character.
        wordWrapped_ = true;
    }

    // Runs only with a row open, so `i - 1` exists. The row is closed first because both resolvers
    // work on the last closed row, and word wrapping comes before the row-start rule.
    void breakBefore(std::int32_t i)
    {
        const std::int32_t prevClass = rec(i - 1).charClass();
        closeOpen();
        if (maxChars_ == 0 && p_.allowWordWrap == WordWrapYes && inWord_ && !wordWrapped_)
            wrapWord(i);
        else if (rec(i).has(FlagNoRowStart) && appliesTop() && prevClass != CharCR && prevClass != CharLF
                 && prevClass != CharPairSecond && rows_.back().count >= 2)
            resolveLineStart(i);
        else
            start(i);
    }

    // A break with no open row adds an empty row that records the break's index. "a", LF, LF, "b"
    // gives three rows, while a single LF at the end of a text adds none.
    void hardBreak(std::int32_t i)
    {
        if (haveOpen_) {
            Row r = open_;
            r.used = Saturate(std::int64_t(r.used) + trail(last(r)));
            r.remaining = Saturate(std::int64_t(L_) - r.used);
            push(r);
        } else {
            Row empty;
            empty.first = i;
            push(empty);
        }
        haveOpen_ = false;
        inWord_ = false;
    }

    void walk()
    {
        std::int32_t i = 0;
        while (i < n_) {
            const WRCharRecord& r = rec(i);
            if (r.isBreak()) {
                hardBreak(i);
                ++i;
                // The second half of a pair is stepped over, so CR LF breaks once.
                if (i < n_ && rec(i).classFlags == CharPairSecond)
                    ++i;
                // A single-line text ends at its first break, and nothing after it is laid out.
                if (!multi_)
                    return;
                continue;
            }
            // Set before the fit test, so a break at this very character already counts as being
            // in a word.
            if (r.has(FlagWordFirst))
                inWord_ = true;
            std::int64_t newUsed = 0;
            if (!haveOpen_)
                start(i);
            else if (rowFits(i, newUsed))
                add(open_, i, newUsed);
            else if (rec(i - 1).has(FlagNoRowEnd) && appliesBottom() && rec(i - 1).charClass() != CharPairSecond
                     && open_.count >= 2)
                resolveLineEnd(i);
            else
                breakBefore(i);
            if (r.has(FlagWordLast))
                inWord_ = wordWrapped_ = false;
            ++i;
        }
        // The last row closes like a hard break: rows broken by wrapping
        // are the ones a row-end adjustment justifies.
        if (haveOpen_) {
            Row r = open_;
            r.used = Saturate(std::int64_t(r.used) + trail(last(r)));
            r.remaining = Saturate(std::int64_t(L_) - r.used);
            push(r);
            haveOpen_ = false;
        }
    }

    // In interval mode the length is summed again from the character table, which gives the figure
    // after all moves and squeezes.
    void finishRow(Row& r) const
    {
        if (r.count > 0 && interval_) {
            std::int64_t sum = 0;
            for (std::int32_t k = r.first; k <= last(r); ++k)
                sum += adv(k);
            r.content = Saturate(lead(r.first) + trail(last(r)) + sum);
        } else {
            r.content = r.count > 0 ? r.used : 0;
        }
        r.remaining = Saturate(std::int64_t(L_) - r.content);
        r.twiceCount = Saturate(2 * std::int64_t(r.count));
        r.gapExtra = r.remainder = r.step = r.counter = r.workRemainder = 0;
        // The room left is shared over count - 1 gaps, so shorter rows have nothing to share. With
        // 21 characters and -30 left, each of the 20 gaps gets -1, the remainder is -10 and the
        // step is 20 / 10 = 2 gaps to each leftover unit.
        if (r.count >= 2) {
            r.gapExtra = r.remaining / (r.count - 1);
            r.remainder = r.remaining % (r.count - 1);
            if (r.remainder != 0)
                r.step = (r.count - 1) / std::abs(r.remainder);
        }
    }

    void finish(WRRowTable& out) const
    {
        WRRowTable t;
        t.rows = rows_;
        for (Row& r : t.rows)
            finishRow(r);
        const WRFontMetrics& f = m_.font;
        const std::int32_t s = in_.acrossSign < 0 ? -1 : 1;
        const std::int32_t rows = t.rowCount();
        t.lineHeight = f.height + f.externalLeading;
        t.underlineBase = s * (in_.swap ? f.height + 1 : f.height);
        // Six tenths of the ascent without internal leading, below both leadings: ascent 40,
        // internal 5 and external 2 give 21 + 5 + 2 = 28, with the sign of the across axis.
        t.strikeOffset = s * (MulDiv(f.ascent - f.internalLeading, 6, 10) + f.internalLeading + f.externalLeading);
        // Holds line heights or row pitches only; the row interval is not part of it. `leftOver`
        // turns negative when the rows overflow the rectangle, and is split over the gaps between
        // rows as in finishRow.
        t.blockLength = Saturate(std::int64_t(rows) * (p_.rowFeedMode == RowFeedInterval ? t.lineHeight : m_.rowPitch));
        t.leftOver = Saturate(std::int64_t(H_) - t.blockLength);
        if (rows > 1) {
            t.gapExtra = t.leftOver / (rows - 1);
            t.remainder = t.leftOver % (rows - 1);
            if (t.remainder != 0)
                t.step = (rows - 1) / std::abs(t.remainder);
        }
        out = std::move(t);
    }

    const WRBreakInput& in_;
    const WRCharTable& t_;
    const WRTextPropertyBlock& p_;
    const WRTextMetrics& m_;
    std::int32_t n_ = 0, L_ = 0, H_ = 0, maxChars_ = 0;
    bool interval_ = true, half_ = false, multi_ = false;
    std::vector<Row> rows_;
    // Meaningful only while `haveOpen_` is set.
    Row open_;
    bool haveOpen_ = false;
    bool inWord_ = false, wordWrapped_ = false;
};

} // namespace

namespace {

// Breaks a text holding surrogate pairs: the rows are broken over its
// characters (each pair one record, so that every rule counts it once) and
// then given back in the text's units, each pair whole in one row.
void BreakCharacters(const WRBreakInput& in, WRRowTable& out)
{
    // For the units a, high, low, b the map is 0, 1, 3 and the end 4. A row of two characters
    // starting at character 1 becomes first unit 1 and count 4 - 1 = 3.
    const std::size_t n = std::min<std::size_t>(in.text.size(), in.chars->empty() ? 0 : in.chars->size() - 1);
    std::vector<std::int32_t> unitOf;   // character -> its first unit, and the end
    WRCharTable chars;
    for (std::size_t i = 0; i < n; ++i)
        if (!JoinsPrevious(in.text, i)) {
            unitOf.push_back(std::int32_t(i));
            chars.push_back((*in.chars)[i]);
        }
    unitOf.push_back(std::int32_t(n));
    chars.push_back(WRCharRecord{});
    // The breaker takes only the length from the text and everything else from the records, so
    // filler characters are enough.
    const std::u16string text(unitOf.size() - 1, u'x');
    WRBreakInput byChar = in;
    byChar.text = text;
    byChar.chars = &chars;
    RowBreaker(byChar).run(out);
    for (WRRowRecord& r : out.rows) {
        if (r.first < 0)
            continue;
        const std::int32_t first = unitOf[std::size_t(r.first)];
        const std::int32_t end = unitOf[std::size_t(std::min<std::int64_t>(std::int64_t(r.first) + r.count, std::int64_t(unitOf.size()) - 1))];
        r.first = first;
        r.count = end - first;
        // Only the position and the counts turn into units; cells, lengths and gap shares stay
        // those reckoned over characters.
        r.twiceCount = Saturate(2 * std::int64_t(r.count));
    }
}

bool HoldsPairs(const WRBreakInput& in)
{
    for (std::size_t i = 1; i < in.text.size(); ++i)
        if (JoinsPrevious(in.text, i))
            return true;
    return false;
}

} // namespace

// A missing pointer or unfilled metrics leave `out` as it was, whereas running out of memory
// empties it.
WRResult BreakRows(const WRBreakInput& in, WRRowTable& out)
{
    if (!in.chars || !in.props || !in.metrics)
        return WR_E_POINTER;
    if (!in.metrics->valid)
        return WR_E_INTERNAL;
    try {
        if (HoldsPairs(in))
            BreakCharacters(in, out);
        else
            RowBreaker(in).run(out);
    } catch (const std::bad_alloc&) {
        out = WRRowTable{};
        return WR_E_OUTOFMEMORY;
    }
    return WR_OK;
}

// ------------------------------------------------------------------ required size

void GetRequiredSize(const WRRequiredSizeInput& in, std::int32_t& width, std::int32_t& height)
{
    // The given size is the answer when there is no text, row table or property block.
    width = in.width;
    height = in.height;
    if (in.textEmpty || !in.rows || !in.props)
        return;
    const WRTextPropertyBlock& p = *in.props;
    const WRRowTable& t = *in.rows;
    const std::int32_t rows = t.rowCount();
    const std::int32_t lineH = t.lineHeight;
    // Looks at the first row only, which is the whole text in the single-line case that uses it.
    auto rowLength = [&]() -> std::int64_t {
        if (rows == 0)
            return 0;
        const WRRowRecord& r = t.rows.front();
        if (!in.fromDevice || p.charAdjustMode >= CharAdjustInterval)
            return r.used;
        const std::int64_t pitch = p.charPitch;
        // Each character takes a pitch, corrected by half a pitch for every cell short of two per
        // character. Four characters with six cells at a pitch of 36000 give 144000 - 36000 =
        // 108000, and the scaling then truncates 127.56 to 127.
        const std::int64_t report = r.count * pitch + MulDiv(std::int32_t(pitch), Saturate(std::int64_t(r.cells) - 2 * std::int64_t(r.count)), 2);
        return report * 300 / 254000;
    };
    // Intervals lie between rows only: three rows of 50 with an interval of 10 need 170. The
    // maximum keeps an empty table from subtracting one.
    const std::int64_t block = std::int64_t(rows) * lineH + std::int64_t(std::max(rows - 1, 0)) * in.rowInterval;
    const std::int64_t across = std::int64_t(in.marginLeft) + in.marginRight;
    const std::int64_t along = std::int64_t(in.marginTop) + in.marginBottom;
    if (!WRTextPropertyBlock::isTrue(p.multiLine)) {
        if (!in.swap) {
            width = Saturate((p.textLayoutHorz == LayoutEvenPitch ? in.width : rowLength()) + across);
            height = Saturate(lineH + along);
        } else {
            height = Saturate((p.textLayoutVert == LayoutEvenPitch ? in.height : rowLength()) + along);
            width = Saturate(lineH + across);
        }
        return;
    }
    // With several rows only the direction in which they stack is resized; the length along the
    // rows stays as given.
    if (!in.swap) {
        height = p.textLayoutVert == LayoutEvenPitch ? in.height : Saturate(block + along);
        width = in.width;
    } else {
        width = p.textLayoutHorz == LayoutEvenPitch ? in.width : Saturate(block + across);
        height = in.height;
    }
}

} // namespace wr

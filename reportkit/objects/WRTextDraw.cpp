/*
 * Turns an already laid-out text into glyph positions and paints it with its background,
 * strikethrough, underline and border. DrawText is the outer path: it fills the background, clips,
 * has PlaceGlyphs compute positions in layout units (300 to the inch), maps them to target pixels,
 * outputs the glyphs, adds the decoration lines and strokes the border last. Placement works on
 * two abstract axes, along the line and across the rows, whose signs come from GetTextDirection,
 * so the same arithmetic serves the turned and vertical directions. It also writes the block size
 * and the working counters into the row table it is given, so that table cannot be shared between
 * drawings running at once.
 */
#include "WRTextDraw.h"

#include "WRBorders.h"
#include "WRHelpers.h"
#include "WRStyles.h"
#include "WRTextLayout.h"

#include "DeviceContext.h"
#include "GdiText.h"
#include "Paths.h"

#include <algorithm>
#include <cmath>

namespace wr {

// ------------------------------------------------------------------ direction and thickness

WRTextDirection GetTextDirection(const WRTextPropertyBlock& p)
{
    struct Row {
        std::int32_t swap, xSign, ySign, escapement, orientation;
    };
    // Indexed by the orientation in quarter turns, with angles in tenths of a degree. A swap of 1
    // means the line runs along y and the rows follow each other along x; the signs say which way
    // each coordinate grows.
    static constexpr Row kHorizontal[4] = {
        {0, 1, 1, 0, 0}, {1, -1, 1, 2700, 2700}, {0, -1, -1, 1800, 1800}, {1, 1, -1, 900, 900}};
    // Each glyph angle is the line angle plus 900, modulo 3600: 2700 + 900 gives 0 and 1800 + 900
    // gives 2700. With orientation 0 the line runs down the page and the rows go from right to
    // left.
    static constexpr Row kVertical[4] = {
        {1, -1, 1, 2700, 0}, {0, -1, -1, 1800, 2700}, {1, 1, -1, 900, 1800}, {0, 1, 1, 0, 900}};
    WRTextDirection d;
    // The tables have four entries, so a larger value must leave here, with the default direction,
    // before it is used as an index.
    if (p.orientation > 3)
        return d;
    const Row& r = (WRTextPropertyBlock::isTrue(p.vertWrite) ? kVertical : kHorizontal)[p.orientation];
    d.swap = r.swap;
    d.xSign = r.xSign;
    d.ySign = r.ySign;
    d.escapement = r.escapement;
    d.orientation = r.orientation;
    return d;
}

namespace {

// Scales the line with the font size but keeps a minimum for each type. A plain line at size 10
// gives 0.5 and is raised to 0.75; at size 40 it is 2.0. For types 5 to 7 the caller's factor
// applies: at size 40 a strikethrough gets 7.0 and an underline 4.0.
float Thickness(std::uint32_t type, float size, float doubleFactor)
{
    // A NaN or infinite size would otherwise pass into the line width; as zero it ends at the
    // minimum of its type.
    if (!std::isfinite(size) || size < 0)
        size = 0;
    if (type >= 5 && type <= 7)
        return std::max(doubleFactor * size, 2.25f);
    if (type == 8)
        return std::max(0.175f * size, 1.75f);
    return std::max(0.05f * size, 0.75f);
}

} // namespace

float StrikeThickness(std::uint32_t type, float size) { return Thickness(type, size, 0.175f); }
float UnderlineThickness(std::uint32_t type, float size) { return Thickness(type, size, 0.1f); }

// ------------------------------------------------------------------ placement

namespace {

// Halves with rounding away from zero, the same on both sides: 5 gives 3 and -5 gives -3. Negative
// values do occur, for instance when a text is larger than its rectangle.
std::int64_t Half(std::int64_t v) { return v >= 0 ? (v + 1) / 2 : -((-v + 1) / 2); }

// Computes each position as an origin (Ol_, Or_) plus a running offset (Fl_, Fr_), the l pair
// along the line and the r pair across the rows. x and y are told apart just when a glyph is
// stored. It keeps references into the context, which must outlive it.
class GlyphPlacer {
public:
    explicit GlyphPlacer(const WRTextDrawContext& c) : c_(c), p_(*c.props), t_(*c.rows), chars_(*c.chars)
    {
        swap_ = c.direction.swap != 0;
        // sl_ is the sign along the line and sr_ the sign across the rows, so a swapped direction
        // takes them from the opposite coordinates.
        sl_ = swap_ ? c.direction.ySign : c.direction.xSign;
        sr_ = swap_ ? c.direction.xSign : c.direction.ySign;
        multi_ = WRTextPropertyBlock::isTrue(p_.multiLine);
        // Relies on the enum order: modes from CharAdjustInterval upwards advance by glyph width
        // plus interval, the lower ones by a fixed pitch.
        interval_ = p_.charAdjustMode >= CharAdjustInterval;
        half_ = p_.charFeedMode == CharFeedHalf;
        lineLayout_ = swap_ ? p_.textLayoutVert : p_.textLayoutHorz;
        rowLayout_ = swap_ ? p_.textLayoutHorz : p_.textLayoutVert;
        const KTRect& r = c.layoutRect;
        const KTRect& m = c.layoutMargins;
        Axis x{r.left, r.right, m.left, m.right, c.width};
        Axis y{r.top, r.bottom, m.top, m.bottom, c.height};
        line_ = swap_ ? y : x;
        row_ = swap_ ? x : y;
        // The last entry of the character table is not counted as a character. Taking the smaller
        // size keeps indexes inside both text and table, and an empty table gives 0 instead of
        // wrapping below zero.
        count_ = std::int32_t(std::min(c.text.size(), chars_.empty() ? 0 : chars_.size() - 1));
    }

    // The block size must be stored before rowOrigin reads it. Or_ is then fixed for the whole
    // text and later rows move through Fr_ alone, while Ol_ and Fl_ are set anew for each row that
    // has characters.
    WRPlacement run()
    {
        WRPlacement out;
        const std::int32_t rows = t_.rowCount();
        if (rows == 0)
            return out;
        const std::int32_t lineH = t_.lineHeight;
        // The product is converted as a whole, not row by row, so rounding does not add up.
        // Interval feed counts one interval fewer than there are rows.
        t_.blockWithIntervals = Saturate(p_.rowFeedMode == RowFeedInterval
            ? std::int64_t(rows) * lineH + ToLayoutUnits(std::int64_t(rows - 1) * c_.reportRowInterval)
            : ToLayoutUnits(std::int64_t(rows) * c_.reportRowPitch));
        // The remainder is copied because spread uses the copy up; the stored one stays intact,
        // and the same row table can be placed again.
        t_.workRemainder = t_.remainder;
        t_.counter = 0;
        const WRRowRecord& first = t_.rows.front();
        Ol_ = lineOrigin(first, true);
        Fl_ = glyphOffsetAtStart(first, true);
        Or_ = rowOrigin(multi_ ? t_.blockWithIntervals : lineH);
        Fr_ = multi_ ? firstRowOffset() : 0;
        for (std::int32_t k = 0; k < rows; ++k) {
            WRRowRecord& row = t_.rows[std::size_t(k)];
            if (k > 0)
                nextRowOrigin(k, row);
            // A negative first index ends the placement, including all rows after it.
            if (row.first < 0)
                break;
            placeRow(row, out);
        }
        return out;
    }

private:
    struct Axis {
        std::int64_t lo, hi, mLo, mHi, ext;
    };

    std::int32_t advanceOf(std::int32_t i) const { return chars_[std::size_t(i)].advance; }
    bool valid(std::int32_t i) const { return i >= 0 && i < count_; }
    // The second unit of a surrogate pair is drawn with the first.
    bool joined(std::int32_t i) const { return valid(i) && JoinsPrevious(c_.text, std::size_t(i)); }
    // Steps over the second half of a surrogate pair, so a pair at 4 and 5 leads from 4 to 6.
    std::int32_t nextChar(std::int32_t i) const { return joined(i + 1) ? i + 2 : i + 1; }
    std::int64_t startPitch(const WRRowRecord& r) const
    {
        const bool halfFirst = valid(r.first) && chars_[std::size_t(r.first)].charClass() == CharHalfWidth;
        return (half_ && halfFirst) ? c_.charPitch / 2 : c_.charPitch;
    }
    bool justified(const WRRowRecord& r) const { return multi_ ? r.justify != 0 : lineLayout_ == LayoutEvenPitch; }

    // Finds where the pen starts on the line axis. Start and end layouts name a side of the
    // rectangle, not of the reading direction: with a negative sign a start-aligned row begins at
    // the low margin plus its used width and runs back towards that margin.
    std::int64_t lineOrigin(const WRRowRecord& r, bool firstRow) const
    {
        const Axis& a = line_;
        const std::int64_t u = r.used, n = r.count;
        // On the first row of an end-aligned, unswapped line with negative sign, this interval
        // cancels the one glyphOffsetAtStart subtracts: +12 here and -12 there leave the first
        // glyph at the margin.
        const std::int64_t ci = (interval_ && firstRow) ? c_.charInterval : 0;
        if (!swap_) {
            if (justified(r) && n > 1)
                return sl_ > 0 ? a.lo + a.mLo : a.hi - a.mHi;
            if (lineLayout_ == LayoutEnd)
                return sl_ > 0 ? a.hi - a.mHi - u : a.hi - a.mHi + ci;
            // A single glyph has no gap to spread, so in even layout it is centred on the first
            // row.
            const bool centre = lineLayout_ == LayoutCenter || (firstRow && lineLayout_ == LayoutEvenPitch && n == 1);
            if (centre) {
                // The trailing interval is left out of the width. With extent 320, margins of 10,
                // used width 105 and interval 5, the spare space is 200, and the row starts 100
                // after the low margin.
                const std::int64_t uc = u - (interval_ ? c_.charInterval : 0);
                const std::int64_t v = Half(a.ext - a.mHi - a.mLo - uc);
                return sl_ > 0 ? a.lo + a.mLo + v : a.hi - v - a.mHi;
            }
            return sl_ > 0 ? a.lo + a.mLo : a.lo + a.mLo + u - ci;
        }
        if (justified(r))
            return sl_ > 0 ? a.lo + a.mLo : a.hi - a.mHi;
        if (lineLayout_ == LayoutEnd)
            return sl_ > 0 ? a.hi - a.mHi - u : a.hi - a.mHi;
        if (lineLayout_ == LayoutCenter) {
            const std::int64_t v = Half(a.ext - a.mHi - a.mLo - u);
            return sl_ > 0 ? a.lo + a.mLo + v : a.hi - v - a.mHi;
        }
        return sl_ > 0 ? a.lo + a.mLo : a.lo + a.mLo + u - ci;
    }

    // Places the first glyph inside its own cell. With pitch 50 and advance 30, right adjustment
    // shifts it by 20 and centre adjustment by 10, in the direction of the line.
    std::int64_t glyphOffsetAtStart(const WRRowRecord& r, bool firstRow) const
    {
        const std::int64_t c = startPitch(r), a1 = valid(r.first) ? advanceOf(r.first) : 0;
        if (p_.charAdjustMode == CharAdjustRight)
            return (c - a1) * sl_;
        if (p_.charAdjustMode == CharAdjustCenter)
            return Half(c - a1) * sl_;
        if (!swap_ && p_.textLayoutHorz == LayoutEnd && (!firstRow || interval_))
            return std::int64_t(c_.charInterval) * sl_;
        return 0;
    }

    // T is the size of the block across the rows. With a negative sign the rows move towards lower
    // coordinates, so the origin is the block's far edge. Even layout with a single row falls
    // through to centring, which uses the full extent without margins.
    std::int64_t rowOrigin(std::int64_t T) const
    {
        const Axis& a = row_;
        switch (rowLayout_) {
        case LayoutStart: return sr_ > 0 ? a.lo + a.mLo : a.lo + a.mLo + T;
        case LayoutEnd: return sr_ > 0 ? a.hi - a.mHi - T : a.hi - a.mHi;
        case LayoutEvenPitch:
            if (t_.rowCount() > 1)
                return sr_ > 0 ? a.lo + a.mLo : a.hi - a.mHi;
            [[fallthrough]];
        default: {
            const std::int64_t v = Half(a.ext - T);
            return sr_ > 0 ? a.lo + v : a.hi - v;
        }
        }
    }

    std::int64_t firstRowOffset() const
    {
        // Negative when the row pitch is smaller than the line height; the first row then moves
        // against the row direction.
        const std::int64_t spare = std::int64_t(c_.rowPitch) - t_.lineHeight;
        if (p_.rowFeedMode == RowFeedBottom)
            return spare * sr_;
        if (p_.rowFeedMode == RowFeedCenter)
            return Half(spare) * sr_;
        return 0;
    }

    void nextRowOrigin(std::int32_t k, const WRRowRecord& r)
    {
        // An empty row keeps the previous line origin, which nothing reads, as placeRow skips it.
        // Its row offset below is still advanced, so a blank line takes up its space.
        if (r.count > 0) {
            Ol_ = lineOrigin(r, false);
            Fl_ = glyphOffsetAtStart(r, false);
            if (swap_ && justified(r))
                Fl_ = 0;
        }
        const std::int64_t lineH = t_.lineHeight;
        // Outside even layout the offset is computed afresh from k, so conversion rounding cannot
        // build up over many rows. Even layout adds to the previous offset, because its extra gap
        // and remainder are handed out step by step.
        if (rowLayout_ != LayoutEvenPitch) {
            std::int64_t m = 0;
            switch (p_.rowFeedMode) {
            case RowFeedTop: m = ToLayoutUnits(std::int64_t(k) * c_.reportRowPitch); break;
            case RowFeedBottom: m = ToLayoutUnits(std::int64_t(k + 1) * c_.reportRowPitch) - lineH; break;
            case RowFeedCenter:
                m = Half(c_.rowPitch - lineH) + ToLayoutUnits(std::int64_t(k) * c_.reportRowPitch);
                break;
            default: m = k * lineH + ToLayoutUnits(std::int64_t(k) * c_.reportRowInterval); break;
            }
            Fr_ = sr_ * m;
            return;
        }
        Fr_ += sr_ * (std::int64_t(t_.gapExtra) + (p_.rowFeedMode == RowFeedInterval ? lineH : c_.rowPitch));
        spread(t_.step, t_.counter, t_.workRemainder, Fr_, sr_);
    }

    // One unit of a remainder at every distribution step, moving it toward 0.
    static void spread(std::int32_t step, std::int32_t& counter, std::int32_t& work, std::int64_t& offset,
                       std::int32_t sign)
    {
        // With step 3 and remainder 2, the third and the sixth call each move the offset by one
        // unit, and later calls add nothing. A negative remainder pulls the offset back in the
        // same way.
        if (step <= 0)
            return;
        if (++counter < step)
            return;
        counter = 0;
        if (work > 0) {
            offset += sign;
            --work;
        } else if (work < 0) {
            offset -= sign;
            ++work;
        }
    }

    // Sets the offset of the glyph after idx; placeRow calls it after counting idx as drawn.
    // Justified rows and interval mode add to the running offset, while the pitch modes work from
    // the start of the row, so their rounding does not accumulate.
    void nextGlyphOffset(WRRowRecord& r, std::int32_t idx, std::int32_t drawn, std::int32_t cellsDrawn)
    {
        const std::int64_t a = advanceOf(idx);
        const std::int32_t next = nextChar(idx);
        const std::int64_t a2 = valid(next) ? advanceOf(next) : 0;
        // In half feed the unit is half a pitch and positions count cells instead of glyphs: three
        // cells drawn at a report pitch of 100 put the next cell at 150 report units, before
        // conversion. d is the width of the next glyph in such units.
        const std::int64_t p = half_ ? c_.reportCharPitch / 2 : c_.reportCharPitch;
        const std::int64_t b = half_ ? cellsDrawn : drawn;
        const std::int64_t d = half_ && valid(next) ? chars_[std::size_t(next)].cells() : 1;
        if (justified(r)) {
            Fl_ += sl_ * ((interval_ ? a + c_.charInterval : std::int64_t(c_.charPitch)) + r.gapExtra);
            spread(r.step, r.counter, r.workRemainder, Fl_, sl_);
            return;
        }
        switch (p_.charAdjustMode) {
        case CharAdjustLeft: Fl_ = sl_ * std::int64_t(ToLayoutUnits(b * p)); break;
        // The end of the next cell less that glyph's own advance, so its trailing edge meets the
        // cell edge.
        case CharAdjustRight: Fl_ = sl_ * (ToLayoutUnits(p * (b + d)) - a2); break;
        case CharAdjustCenter:
            if (!swap_)
                Fl_ = sl_ * (ToLayoutUnits(b * p + p * d / 2) - a2 / 2);
            else
                Fl_ = sl_ * (ToLayoutUnits(b * p + p * (d - 1) / 2) + Half(c_.charPitch - a2));
            break;
        default: Fl_ += sl_ * (a + c_.charInterval); break;
        }
    }

    void placeRow(WRRowRecord& r, WRPlacement& out)
    {
        // Fresh working values for each pass, as spread changes them while the row is placed.
        r.workRemainder = r.remainder;
        r.counter = 0;
        if (r.count <= 0 || !valid(r.first))
            return;
        WRPlacedRow span{};
        std::int32_t cellsDrawn = 0, drawn = 0;
        const std::int32_t end = r.first + r.count;
        for (std::int32_t idx = r.first; idx < end; idx = nextChar(idx)) {
            if (!valid(idx))
                break;
            // Sums are kept in 64 bits and limited to 32 bits here, so extreme pitches or
            // rectangles stop at the limit instead of wrapping.
            const std::int32_t lineAt = Saturate(Ol_ + Fl_), rowAt = Saturate(Or_ + Fr_);
            const std::int32_t x = swap_ ? rowAt : lineAt, y = swap_ ? lineAt : rowAt;
            if (drawn == 0) {
                span.startX = x;
                span.startY = y;
            }
            out.glyphs.push_back({idx, x, y});
            ++drawn;
            cellsDrawn += chars_[std::size_t(idx)].cells();
            // The last glyph closes the span before any further offset is computed. Its end lies
            // one advance beyond the glyph in line direction: at 400 with advance 30 and a
            // negative sign, it is 370.
            if (nextChar(idx) >= end || !valid(nextChar(idx))) {
                span.end = Saturate(std::int64_t(lineAt) + sl_ * advanceOf(idx));
                out.rows.push_back(span);
                break;
            }
            nextGlyphOffset(r, idx, drawn, cellsDrawn);
        }
    }

    const WRTextDrawContext& c_;
    const WRTextPropertyBlock& p_;
    WRRowTable& t_;
    const WRCharTable& chars_;
    bool swap_ = false, multi_ = false, interval_ = true, half_ = false;
    std::int32_t sl_ = 1, sr_ = 1;
    std::uint32_t lineLayout_ = 0, rowLayout_ = 0;
    Axis line_{}, row_{};
    std::int32_t count_ = 0;
    std::int64_t Ol_ = 0, Fl_ = 0, Or_ = 0, Fr_ = 0;
};

} // namespace

WRPlacement PlaceGlyphs(const WRTextDrawContext& ctx)
{
    if (!ctx.props || !ctx.rows || !ctx.chars)
        return {};
    return GlyphPlacer(ctx).run();
}

// ------------------------------------------------------------------ drawing

namespace {

// A drawer on the context's target. Every coordinate the text drawing hands
// it is already in target pixels, so the reference resolution given to it is
// the target's: a layout measured at another resolution must not rescale the
// border or the decoration lines.
WRDrawer TextDrawer(const WRTextDrawContext& c)
{
    WRDrawer drawer;
    drawer.Attach(c.dc->handle(), c.refDc ? c.refDc->handle() : 0, c.resX, c.resY, c.resX, c.resY);
    return drawer;
}

} // namespace

// Both passes use the device rectangle, not the layout rectangle. In the background pass a
// non-null outline receives the shape that DrawText later clips the rows to; the border pass does
// not use it.
WRResult DrawTextBorderBlock(const WRTextDrawContext& c, WRBorderPass pass, ob::gdi::Region* outline)
{
    if (!c.dc || !c.props)
        return WR_E_INTERNAL;
    WRDrawer drawer = TextDrawer(c);
    if (pass == WRBorderPass::Background)
        return FillBackground(drawer, c.deviceRect, c.props->border, outline);
    return DrawBorder(drawer, c.deviceRect, c.props->border);
}

WRResult DrawDecorationLine(WRDrawer& drawer, QPoint from, QPoint to, std::uint32_t colour, std::uint32_t lineType,
                            float thickness)
{
    WRLineStyle style;
    style.lineColor = colour & 0xFFFFFF;
    style.lineType = lineType;
    style.lineWidth = thickness;
    // Flat ends: the line covers exactly the glyphs of its row.
    style.lineCap = wrENDCAP_FLAT;
    return drawer.DrawLine(from.x(), from.y(), to.x(), to.y(), style);
}

namespace {

// Converts layout units to target pixels on each axis separately: 150 units are 300 pixels at 600
// dpi.
struct DeviceMap {
    std::int32_t resX, resY;
    QPoint at(std::int32_t x, std::int32_t y) const { return {MulDiv(x, resX, 300), MulDiv(y, resY, 300)}; }
};

// Draws the lines of one placed row from its start to the end of its last glyph. Line and row axes
// follow the same swap as the placement, so resolutions and clip edges must be picked per axis.
void DrawDecorations(const WRTextDrawContext& c, const WRPlacedRow& row, const DeviceMap& map, WRDrawer& drawer)
{
    const WRTextPropertyBlock& p = *c.props;
    const bool swap = c.direction.swap != 0;
    const std::int32_t sr = swap ? c.direction.xSign : c.direction.ySign;
    const QPoint p0 = map.at(row.startX, row.startY);
    const std::int32_t lineRes = swap ? c.resY : c.resX, rowRes = swap ? c.resX : c.resY;
    const std::int32_t end = MulDiv(row.end, lineRes, 300);
    const std::int32_t clipLineLo = swap ? c.clip.top : c.clip.left, clipLineHi = swap ? c.clip.bottom : c.clip.right;
    const std::int32_t clipRowLo = swap ? c.clip.left : c.clip.top, clipRowHi = swap ? c.clip.right : c.clip.bottom;
    auto draw = [&](std::int32_t rowAt, std::uint32_t colour, std::uint32_t type, float thickness) {
        std::int32_t a = swap ? p0.y() : p0.x(), b = end;
        // Both ends are pulled into the clip range. A line wholly outside collapses to one point
        // and is skipped: with a range of 100 to 500, a line from 520 to 600 becomes 500 to 500.
        a = std::clamp(a, clipLineLo, clipLineHi);
        b = std::clamp(b, clipLineLo, clipLineHi);
        if (a == b || rowAt < clipRowLo || rowAt > clipRowHi)
            return;
        const QPoint from = swap ? QPoint(rowAt, a) : QPoint(a, rowAt);
        const QPoint to = swap ? QPoint(rowAt, b) : QPoint(b, rowAt);
        DrawDecorationLine(drawer, from, to, colour, type, thickness);
    };
    const std::int64_t rowStart = swap ? p0.x() : p0.y();
    if (c.fontStrikethru) {
        const float t = StrikeThickness(p.fontStrikethruType, c.fontSize);
        draw(Saturate(rowStart + MulDiv(c.rows->strikeOffset, rowRes, 300)), p.fontStrikethruColor & 0xFFFFFF,
             p.fontStrikethruType, t);
    }
    if (c.fontUnderline) {
        const float t = UnderlineThickness(p.fontUnderlineType, c.fontSize);
        const double refRow = std::clamp(swap ? c.refResX : c.refResY, 1, 4800);
        // Half the thickness in pixels at the reference resolution, less one, with thickness taken
        // in points. For 0.75 at 600 dpi, 3.125 is cut to 3 and gives 2; at 96 dpi the result is
        // -1.
        const std::int64_t h = std::int64_t(std::trunc(refRow * double(t) / 72 * 0.5)) - 1;
        const std::int64_t at = swap ? rowStart - sr * h : rowStart + MulDiv(c.rows->underlineBase, c.resY, 300) + sr * h;
        draw(Saturate(at), p.fontUnderlineColor & 0xFFFFFF, p.fontUnderlineType, t);
    }
}

// Outputs all glyphs in one call, each with its own position. If that fails, the result says so
// but the decoration lines are still drawn.
WRResult DrawTextRows(const WRTextDrawContext& c)
{
    const WRPlacement placed = PlaceGlyphs(c);
    const DeviceMap map{c.resX, c.resY};
    WRResult result = WR_OK;
    std::vector<ob::gdi::GlyphAt> glyphs;
    glyphs.reserve(placed.glyphs.size());
    for (const WRPlacedGlyph& g : placed.glyphs) {
        const std::uint8_t cls = (*c.chars)[std::size_t(g.index)].charClass();
        const char32_t whole = CharAt(c.text, std::size_t(g.index));
        // Characters beyond 0xFFFF skip the charset mapping, which takes a single UTF-16 unit.
        char32_t ch = whole > 0xFFFF ? whole : DrawnChar(char16_t(whole), c.charset);
        // These classes are output as a space. Since every glyph has its own position, the change
        // does not move its neighbours.
        if (cls == 0x08 || cls == CharBlankByte)
            ch = u' ';
        glyphs.push_back({map.at(g.x, g.y), ch});
    }
    if (!glyphs.empty() &&
        !ob::gdi::TextOutGlyphs(*c.dc, glyphs, c.direction.escapement, c.direction.orientation))
        result = WR_E_NOOWNER;
    WRDrawer drawer = TextDrawer(c);
    for (const WRPlacedRow& row : placed.rows)
        DrawDecorations(c, row, map, drawer);
    return result;
}

} // namespace

// Needs the device, properties, rows and characters, and fails before painting if one is absent.
// An empty text or a zero width or height still gets its background and border.
WRResult DrawText(const WRTextDrawContext& c)
{
    if (!c.dc || !c.props || !c.rows || !c.chars)
        return WR_E_INTERNAL;
    // Background and border failures are not the drawing's answer: the rows
    // are what the page must show. The outline is wanted only to clip rows.
    const bool rows = !c.text.empty() && c.width != 0 && c.height != 0;
    ob::gdi::Region outline;
    DrawTextBorderBlock(c, WRBorderPass::Background, rows ? &outline : nullptr);
    ob::gdi::DeviceContext& dc = *c.dc;
    // Taken before the text colour and the clips are set, so that the one Restore below undoes
    // them together.
    const int level = dc.Save();
    dc.SetTextColor(c.props->foreColor & 0xFFFFFF);
    WRResult result = WR_OK;
    if (rows) {
        // The rows stay inside the rounded outline as well as inside the
        // margins.
        ob::gdi::IntersectClip(dc, outline);
        const QRect clip(c.clip.left, c.clip.top, Saturate(std::int64_t(c.clip.right) - c.clip.left),
                         Saturate(std::int64_t(c.clip.bottom) - c.clip.top));
        // Adds the margin clip, converted to device coordinates, for the rows. It lasts to the end
        // of this block and so is released before the Restore.
        ob::gdi::ScopedClip scoped(dc, dc.LPtoDP(clip));
        result = DrawTextRows(c);
    }
    // Must come before the border pass, which would otherwise still be cut by the outline clip.
    dc.Restore(level);
    // A border with no side shown strokes nothing.
    const std::int32_t* shown = c.props->border.visible;
    if (std::any_of(shown, shown + 4, [](std::int32_t v) { return v != 0; }))
        DrawTextBorderBlock(c, WRBorderPass::Border);
    return result;
}

} // namespace wr

/*
 * Implements the text object: it keeps a string, measures it into a character table, breaks it
 * into rows, draws it, and saves or loads all of it as one record. Text and property changes store
 * their value and then go through LayoutText, which works on the caller's tables so that the
 * members are replaced when it succeeds. block_.metrics.valid is the shared sign that font metrics
 * may be reused; clearing it makes the next layout ask a device again. Without a window the text
 * is kept without rows and laid out by DrawContent. Loading reads the font first, then the
 * properties and sets, then the stored table and last the text, because laying out the text
 * depends on all of these.
 */
#include "WRText30.h"

#include "WRHandleWindow.h"
#include "WRHelpers.h"
#include "WRRecordDirectory.h"
#include "WRTextLayout.h"

#include "DeviceContext.h"
#include "GdiText.h"

#include <QImage>
#include <QWidget>

#include <cmath>

namespace wr {

namespace av = ob::automation;
using ob::gdi::DeviceContext;

namespace {

const WRControlDispatch::Identity kText{KindText, kt::CLSID_WRText30, TYPE_TextClass, u"WrText", 574};

// No string gives a string variant holding null, while a present but empty string is allocated as
// such.
KTVariant StringVariant(const std::optional<std::u16string>& s)
{
    return KTVariant::str(s ? av::allocString(*s) : nullptr);
}

// A context to measure on for a window: the window's resolution, no painting.
class WindowMeasureContext {
public:
    explicit WindowMeasureContext(QWidget* w) : image_(1, 1, QImage::Format_RGB32)
    {
        // Converts dots per inch to dots per meter, as QImage wants them: 96 / 0.0254 = 3779.5,
        // rounded to 3780.
        image_.setDotsPerMeterX(int(std::lround(w->logicalDpiX() / 0.0254)));
        image_.setDotsPerMeterY(int(std::lround(w->logicalDpiY() / 0.0254)));
        dc_ = std::make_unique<DeviceContext>(&image_);
    }
    DeviceContext* dc() { return dc_.get(); }

private:
    // Declared before dc_, so it is destroyed after the context that works on it.
    QImage image_;
    std::unique_ptr<DeviceContext> dc_;
};

// A limit of 0 means no limit. Lengths count UTF-16 units: with a limit of 5, "abcdefg" becomes
// "abcde".
std::u16string Truncated(std::u16string s, std::uint32_t maxLength)
{
    if (maxLength > 0 && s.size() > maxLength)
        s.resize(maxLength);
    return s;
}

} // namespace

WRText30::WRText30() : WRText30(kText, WRTextRecordLayout{}) {}

WRObjectBlocks& WRText30::blocks()
{
    // Never destroyed, like the table of live objects: an object released
    // after the static destructors still gives its block back.
    alignas(WRObjectBlocks) static unsigned char storage[sizeof(WRObjectBlocks)];
    // Initialised once, also when the first calls come from several threads. Just the pointer is
    // static, so no destructor is run for the object behind it.
    static WRObjectBlocks* kept = new (storage) WRObjectBlocks(sizeof(WRText30));
    return *kept;
}

// A null result makes the new expression give null without running the constructor, so callers of
// this form must test for it.
void* WRText30::operator new(std::size_t size, const std::nothrow_t&) noexcept { return blocks().allocate(size); }

// Plain new may not return null, so a failed allocation becomes an exception here.
void* WRText30::operator new(std::size_t size)
{
    if (void* block = blocks().allocate(size))
        return block;
    throw std::bad_alloc();
}

void WRText30::operator delete(void* block, std::size_t size) noexcept { blocks().deallocate(block, size); }

// A constructor that throws from a nothrow new: every block, kept or not,
// came from the allocator.
void WRText30::operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

// A new text object starts at the defaults ResetProperties gives: the
// default block, no text, the default sets.
WRText30::WRText30(const Identity& id, WRTextRecordLayout layout)
    : WRControlDispatch(id), block_(WRTextPropertyBlock::defaults()), font_(static_cast<WIDispatch*>(this), &typeInfo()),
      layout_(layout)
{
    top_.useDefault();
    bottom_.useDefault();
}

KTResult WRText30::QueryInterface(const KTClassId* iid, void** out)
{
    if (out && iid && *iid == kFontClassId) {
        *out = static_cast<WIDispatch*>(&font_);
        // The reference is counted on the text object, not on the font: font_ is a member and
        // lives just as long as its owner.
        AddRef();
        return WR_OK;
    }
    return WRControlDispatch::QueryInterface(iid, out);
}

KTResult WRText30::GetDrawExtent(const KTRect* rect, KTRect* out)
{
    if (!rect || !out)
        return WR_E_POINTER;
    // The widest finite side, written out for the four sides (asked for
    // twice whenever the rectangle changes).
    const auto wider = [](float w, float x) { return std::isfinite(x) && x > w ? x : w; };
    const float* sides = block_.border.width;
    // Negative, infinite and NaN widths are passed over: 1, NaN, 3 and infinity give 3, and four
    // unusable widths give 0. The result is capped at 1000 before it widens the rectangle.
    const float w = wider(wider(wider(wider(0.0f, sides[0]), sides[1]), sides[2]), sides[3]);
    *out = LineWidthExtent(*rect, std::min(w, 1000.0f));
    return WR_OK;
}

// ------------------------------------------------------------------ defaults and text

KTResult WRText30::ResetProperties()
{
    text_.reset();
    // The measured metrics survive the reset; the required size does not, as there is no text left
    // to need room.
    block_.setDefaultsKeepMetrics();
    block_.reqWidth = block_.reqHeight = 0;
    top_.useDefault();
    bottom_.useDefault();
    return WR_OK;
}

// Absent and empty text both end as no text with a required size of zero. Any other text is cut to
// maxLength and measured from scratch. If no window can be found the call still succeeds and the
// text is held without rows until it is drawn.
KTResult WRText30::SetText(const std::optional<std::u16string>& text)
{
    if (!text || text->empty()) {
        text_.reset();
        chars_.reset();
        rows_.reset();
        block_.reqWidth = block_.reqHeight = 0;
        return WR_OK;
    }
    std::u16string copy = Truncated(*text, block_.maxLength);
    block_.metrics.valid = 0;
    // Laid out into locals, so on failure the old text, table and rows stay together. The old
    // metrics have already been given up by then.
    std::optional<WRCharTable> table;
    std::optional<WRRowTable> rows;
    if (KTResult r = LayoutText(nullptr, &copy, true, table, rows))
        return r;
    chars_ = std::move(table);
    rows_ = std::move(rows);
    text_ = std::move(copy);
    return WR_OK;
}

// Used when loading: unlike SetText it keeps valid metrics and a matching character table, so
// stored measurements can serve without a device.
KTResult WRText30::SetTextKeepLayout(std::u16string text)
{
    // An empty text does not end the call, as it does in SetText. It passes through the layout and
    // is then held as a present, empty string.
    if (text.empty()) {
        text_.reset();
        chars_.reset();
        rows_.reset();
        block_.metrics.valid = 0;
    }
    if (block_.maxLength > 0 && text.size() > block_.maxLength)
        text.resize(block_.maxLength);
    // A table measured for this text is handed to the layout and comes back
    // as it was when the layout fails (it is only read then); a table for
    // another text would be dropped by the layout and is not copied for it.
    const bool forThisText = chars_ && chars_->size() == text.size() + 1;
    std::optional<WRCharTable> table;
    if (forThisText)
        table = std::move(chars_);
    std::optional<WRRowTable> rows;
    if (KTResult r = LayoutText(nullptr, &text, false, table, rows)) {
        if (forThisText)
            chars_ = std::move(table);
        return r;
    }
    chars_ = std::move(table);
    rows_ = std::move(rows);
    text_ = std::move(text);
    return WR_OK;
}

// With a null dc the measuring is done for the site's window. Nothing happens without text, so the
// metrics may still be invalid after WR_OK; DrawContent relies on PrepareMetrics for that case.
KTResult WRText30::Relayout(DeviceContext* dc, bool rebuild)
{
    if (!text_ || text_->empty())
        return WR_OK;
    // A copy, so that a failed layout leaves chars_ as it was. A successful call without a window
    // or font gives empty results, and those do replace the members.
    std::optional<WRCharTable> table = chars_;
    std::optional<WRRowTable> rows;
    if (KTResult r = LayoutText(dc, &*text_, rebuild, table, rows))
        return r;
    chars_ = std::move(table);
    rows_ = std::move(rows);
    return WR_OK;
}

// For changes that make the metrics stale. Pass rebuild as true when the character table is stale
// as well; otherwise a table of the right length is kept.
KTResult WRText30::Remeasure(bool rebuild)
{
    block_.metrics.valid = 0;
    if (!text_) {
        rows_.reset();
        return WR_OK;
    }
    return Relayout(nullptr, rebuild);
}

KTResult WRText30::NotifyTextChanged()
{
    WIContainer* site = object().site();
    if (!site)
        return WR_E_INTERNAL;
    // 300 is the id under which getProperty returns the text.
    site->OnPropertyChanged(300);
    return WR_OK;
}

// An object marked as a label keeps its text. The redraw is asked for even if clearing failed, and
// the first result is what the caller gets.
KTResult WRText30::clearData()
{
    KTResult r = WR_OK;
    {
        // The lock ends with this block, before Redraw, because DrawContent takes the same lock.
        std::lock_guard g(lock());
        if (!WRTextPropertyBlock::isTrue(block_.label))
            r = SetText(std::nullopt);
    }
    object().Redraw();
    return r;
}

// ------------------------------------------------------------------ layout

KTResult WRText30::MeasureInto(DeviceContext& dc, const std::u16string& text, WRCharTable& table)
{
    // The caller must have selected the reference font and set the mapping mode on dc, as
    // LayoutText does. The table then depends on font, text, direction and both prohibit sets, so
    // a change to one of them needs a new table and not just new rows.
    ++measureCount_;
    WRMeasureInput in;
    in.text = text;
    in.prohibitTop = top_.view();
    in.prohibitBottom = bottom_.view();
    ob::gdi::TextMetric tm;
    ob::gdi::GetTextMetrics(dc, tm);
    in.font.maxCharWidth = tm.maxCharWidth;
    in.swap = GetTextDirection(block_).swap != 0;
    in.charset = font_.charset();
    return MeasureText(dc, in, table);
}

// Turns the rows just broken into the required width and height that properties 91 and 90 report.
// It reads the rectangle and margins from the metrics, so LayoutText calls it after they are set.
void WRText30::RequiredSize(const WRRowTable& rows, bool withDevice, const std::u16string& text)
{
    const WRTextMetrics& m = block_.metrics;
    WRRequiredSizeInput in;
    in.rows = &rows;
    in.props = &block_;
    in.textEmpty = text.empty();
    in.swap = GetTextDirection(block_).swap != 0;
    in.width = std::abs(m.rect.right - m.rect.left);
    in.height = std::abs(m.rect.bottom - m.rect.top);
    in.marginLeft = m.marginLeft;
    in.marginTop = m.marginTop;
    in.marginRight = m.marginRight;
    in.marginBottom = m.marginBottom;
    in.rowInterval = ToLayoutUnits(block_.rowInterval);
    in.fromDevice = withDevice;
    std::int32_t w = 0, h = 0;
    GetRequiredSize(in, w, h);
    // Both variants measure in layout units.
    auto units = [](std::int32_t v) { return Saturate(std::int64_t(MulDiv(v, 2540, 300)) * 100); };
    // Converts from 300 to the inch into report units: 300 gives 2540 * 100 = 254000. Rounding
    // comes before the factor 100, so 1 gives 8 * 100 = 800. The product is formed in 64 bits and
    // then limited to 32.
    block_.reqWidth = units(w);
    block_.reqHeight = units(h);
}

// Turns text into a character table and rows. `table` goes in as a candidate for reuse and comes
// out as the one used; rowsOut is filled at the very end. WR_OK with empty rowsOut means not laid
// out: there was no text, no window or no usable font. An error leaves the caller to keep its old
// tables. On the way it also updates the metrics, the required size and the device class in the
// object.
KTResult WRText30::LayoutText(DeviceContext* given, const std::u16string* text, bool rebuild,
                              std::optional<WRCharTable>& table, std::optional<WRRowTable>& rowsOut)
{
    rowsOut.reset();
    if (!text)
        return WR_OK;
    if (!object().site())
        return WR_E_NOSITE;
    // A table measured for another text is never reused.
    if (table && table->size() != text->size() + 1)
        table.reset();
    WRTextMetrics& m = block_.metrics;
    // With valid metrics, a table of the right length and no rebuild, only the rows are broken
    // again. No device is touched, and the rectangle and margins already in the metrics are used.
    const bool reuse = m.valid && !rebuild && table;

    DeviceContext* dc = nullptr;
    // Outlives the measuring block because dc may point into it until the cleanup at the end.
    std::unique_ptr<WindowMeasureContext> window;
    int level = 0;
    bool madeFonts = false;
    // The outer optional tells whether a font was selected here at all, the inner one whether the
    // context had a font before.
    std::optional<std::optional<QFont>> previousFont;
    // Runs on each exit after the context is saved. The old font is selected again before the
    // fonts are deleted, so the context is not left with a deleted one. When no device was used it
    // does nothing.
    auto cleanup = [&]() {
        if (!dc)
            return;
        if (previousFont)
            dc->SelectFont(*previousFont);
        if (madeFonts)
            font_.DeleteFonts();
        if (level)
            dc->Restore(level);
    };
    if (!reuse) {
        dc = given;
        if (!dc) {
            QWidget* w = SiteWindow(object().site());
            if (!w) {
                // Drops the table along with the missing rows, so DrawContent sees that a layout
                // is needed.
                table.reset();
                return WR_OK;   // laid out when it is drawn
            }
            window = std::make_unique<WindowMeasureContext>(w);
            dc = window->dc();
        }
        level = dc->Save();
        dc->SetMapMode(ob::gdi::MM_TEXT);
        // The rectangle is taken at a fixed 300 to the inch, whatever the device resolution, so
        // that rows are broken in layout units on screen and printer alike.
        m.rect = UnitsToPixels(NormalizeRect(object().rect()), 300, 300);
        // While drawing, DrawContent has already made the fonts. They are used then and must not
        // be deleted here, which is what madeFonts keeps track of.
        if (!font_.GetReferenceFont()) {
            const WRTextDirection d = GetTextDirection(block_);
            font_.CreateFonts(dc->DpiX(), dc->DpiY(), d.escapement, d.orientation, std::int32_t(block_.fontWidth));
            madeFonts = true;
        }
        ob::gdi::TextMetric tm;
        // Without a font nothing can be measured. This counts as not laid out and not as an error.
        if (!font_.GetReferenceFont()) {
            cleanup();
            table.reset();
            return WR_OK;
        }
        previousFont = dc->SelectFont(*font_.GetReferenceFont());
        if (!ob::gdi::GetTextMetrics(*dc, tm)) {
            cleanup();
            table.reset();
            return WR_OK;
        }
        if (rebuild || !table) {
            // Measured into a local, so a failure leaves the caller's table untouched.
            WRCharTable fresh;
            if (KTResult r = MeasureInto(*dc, *text, fresh)) {
                cleanup();
                return r;
            }
            table = std::move(fresh);
        }
        // InitTextMetrics needs the reference font selected above. The margins below are refreshed
        // even when the metrics are still valid.
        if (!m.valid)
            InitTextMetrics(*dc, block_, m);
        m.marginLeft = UnitsToPixels(block_.leftMargin, 300);
        m.marginTop = UnitsToPixels(block_.topMargin, 300);
        m.marginRight = UnitsToPixels(block_.rightMargin, 300);
        m.marginBottom = UnitsToPixels(block_.bottomMargin, 300);
    }
    const WRTextDirection d = GetTextDirection(block_);
    WRBreakInput in;
    in.text = *text;
    // The table is present here: reuse requires one, and the other path measures one if it is
    // missing.
    in.chars = &*table;
    in.props = &block_;
    in.metrics = &m;
    in.rect = m.rect;
    in.swap = d.swap != 0;
    // Rows follow each other along x when the direction is swapped and along y otherwise, so the
    // sign comes from that axis.
    in.acrossSign = d.swap ? d.xSign : d.ySign;
    WRRowTable rows;
    if (KTResult r = BreakRows(in, rows)) {
        cleanup();
        return r;
    }
    RequiredSize(rows, dc != nullptr, *text);
    rowsOut = std::move(rows);
    // Remembers whether the rows were made for a printer, so DrawContent can tell when the device
    // class changes. Reused metrics keep the earlier answer.
    if (dc)
        printerLayout_ = (ob::gdi::DeviceTechnology(*dc) & ob::gdi::DT_RASPRINTER) ? 1 : 0;
    cleanup();
    return WR_OK;
}

// Fills the metrics from a device when no layout has done so, for example when there is no text.
// Returns 1 when the metrics can be used and 0 when they are invalid and there is no device.
std::int32_t WRText30::PrepareMetrics(DeviceContext* dc)
{
    WRTextMetrics& m = block_.metrics;
    if (m.valid)
        return 1;
    if (!dc)
        return 0;
    const int level = dc->Save();
    dc->SetMapMode(ob::gdi::MM_TEXT);
    // A font already selected on the context wins; the reference font is a fallback for a context
    // without one.
    if (!dc->Font() && font_.GetReferenceFont())
        dc->SelectFont(*font_.GetReferenceFont());
    const std::int32_t x = dc->DpiX(), y = dc->DpiY();
    // On failure the metrics are cleared but still marked valid below, so drawing goes on with
    // empty values and does not stop.
    if (InitTextMetrics(*dc, block_, m) != WR_OK) {
        m = WRTextMetrics{};
        m.font = WRFontMetrics{};
    }
    // Unlike LayoutText, which works at 300, the values here are at the device's own resolution.
    // It is stored with them so that PrepareContext can pass it on.
    m.resX = x;
    m.resY = y;
    m.marginLeft = UnitsToPixels(block_.leftMargin, x);
    m.marginTop = UnitsToPixels(block_.topMargin, y);
    m.marginRight = UnitsToPixels(block_.rightMargin, x);
    m.marginBottom = UnitsToPixels(block_.bottomMargin, y);
    m.charInterval = UnitsToPixels(block_.charInterval, x);
    // Both pitches are made even; the intervals are not.
    m.charPitch = MakeEven(UnitsToPixels(block_.charPitch, x));
    m.rowInterval = UnitsToPixels(block_.rowInterval, y);
    m.rowPitch = MakeEven(UnitsToPixels(block_.rowPitch, y));
    m.valid = 1;
    // Undoes the mapping mode and any font selected above.
    dc->Restore(level);
    return 1;
}

// ------------------------------------------------------------------ drawing

KTResult WRText30::PrepareContext(DeviceContext& dc, DeviceContext* ref, const KTRect& moved, const KTRect* update,
                                  WRTextDrawContext& out)
{
    if (!object().site())
        return WR_E_INTERNAL;
    const WRTextMetrics& m = block_.metrics;
    out = WRTextDrawContext{};
    out.dc = &dc;
    out.resX = dc.DpiX();
    out.resY = dc.DpiY();
    out.refDc = ref ? ref : &dc;
    // The resolution kept in the metrics wins over that of the reference device, as the metrics
    // were taken with it. Zero means none was stored.
    out.refResX = m.resX > 0 ? m.resX : out.refDc->DpiX();
    out.refResY = m.resY > 0 ? m.resY : out.refDc->DpiY();
    const KTRect r = NormalizeRect(moved);
    // The same rectangle is kept twice: in device pixels for painting, and at 300 to the inch to
    // match the row and character tables.
    out.deviceRect = UnitsToPixels(r, out.resX, out.resY);
    out.layoutRect = UnitsToPixels(r, 300, 300);
    const KTRect margins{block_.leftMargin, block_.topMargin, block_.rightMargin, block_.bottomMargin};
    out.deviceMargins = UnitsToPixels(margins, out.resX, out.resY);
    out.layoutMargins = UnitsToPixels(margins, 300, 300);
    if (update)
        out.update = NormalizeRect(*update);
    // The clip is the area inside the margins, one pixel larger on each side. A device rectangle
    // from 100 to 300 with margins of 10 clips from 109 to 291.
    out.clip = {out.deviceRect.left + out.deviceMargins.left - 1, out.deviceRect.top + out.deviceMargins.top - 1,
                out.deviceRect.right - out.deviceMargins.right + 1,
                out.deviceRect.bottom - out.deviceMargins.bottom + 1};
    out.charInterval = ToLayoutUnits(block_.charInterval);
    out.rowInterval = ToLayoutUnits(block_.rowInterval);
    out.charPitch = MakeEven(ToLayoutUnits(block_.charPitch));
    out.rowPitch = ToLayoutUnits(block_.rowPitch);
    out.width = std::abs(out.layoutRect.right - out.layoutRect.left);
    out.height = std::abs(out.layoutRect.bottom - out.layoutRect.top);
    out.reportCharInterval = block_.charInterval;
    out.reportRowInterval = block_.rowInterval;
    out.reportCharPitch = block_.charPitch;
    out.reportRowPitch = block_.rowPitch;
    out.reportMargins = margins;
    out.reportRect = r;
    if (text_)
        out.text = *text_;
    // These pointers lead into this object, so the context is good only while the lock is held and
    // the tables are not replaced. Missing rows or characters give null, which DrawContent fills
    // in.
    out.props = &block_;
    out.rows = rows_ ? &*rows_ : nullptr;
    out.chars = chars_ ? &*chars_ : nullptr;
    out.direction = GetTextDirection(block_);
    // The size as the fonts were made with it (a loaded size is taken as stored).
    out.fontSize = std::isnan(font_.size()) ? 2.0f : std::clamp(font_.size(), 2.0f, 255.0f);
    out.fontStrikethru = font_.strikethrough() != 0;
    out.fontUnderline = font_.underline() != 0;
    out.charset = font_.charset();
    out.metrics = &block_.metrics;
    return WR_OK;
}

// Makes the fonts for the device, lays out again if the tables do not fit it, gathers the drawing
// context and passes it to DrawText. ctx.dc is painted on, while the reference device is the one
// measured on.
KTResult WRText30::DrawContent(const WRDrawContext& ctx)
{
    DeviceContext* dc = DeviceContext::FromHandle(ctx.dc);
    if (!dc)
        return WR_E_INTERNAL;
    // A missing reference device, or a handle that does not resolve, falls back to the painting
    // device.
    DeviceContext* ref = ctx.referenceDc ? DeviceContext::FromHandle(ctx.referenceDc) : dc;
    if (!ref)
        ref = dc;
    // Held to the end, since the drawing context points into members that a text or property
    // change would replace.
    std::lock_guard g(lock());
    const WRTextDirection d = GetTextDirection(block_);
    // Made before any layout, so that LayoutText finds a reference font and neither makes nor
    // deletes its own.
    font_.CreateFonts(dc->DpiX(), dc->DpiY(), d.escapement, d.orientation, std::int32_t(block_.fontWidth));
    std::optional<QFont> previous = dc->Font();
    if (font_.GetReferenceFont())
        dc->SelectFont(*font_.GetReferenceFont());
    // Each return from here on has to go through this, or the context would keep one of our fonts
    // after it is deleted.
    auto finish = [&](KTResult r) {
        dc->SelectFont(previous);
        font_.DeleteFonts();
        return r;
    };
    const bool printer = (ob::gdi::DeviceTechnology(*dc) & ob::gdi::DT_RASPRINTER) != 0;
    // Rows made for a screen are not used on a printer, or the other way round. Missing tables
    // mean that an earlier layout had no window or font, or that there is no text.
    const bool needLayout = !rows_ || !chars_ || !block_.metrics.valid || printer != (printerLayout_ != 0);
    if (needLayout) {
        // A device of the other class gives its own metrics; the measured
        // table stays.
        if (printer != (printerLayout_ != 0))
            block_.metrics.valid = 0;
        // The character table is kept and only metrics and rows are renewed, unless there is no
        // table or its length does not match.
        const KTResult r = Relayout(ref, false);
        if (r != WR_OK)
            return finish(r);
        // Still not laid out, for want of a font: nothing is drawn, and this is no error.
        if (text_ && !text_->empty() && (!rows_ || !chars_))
            return finish(WR_OK);
    }
    // Reached with invalid metrics when there is no text, because Relayout then returns at once.
    if (!block_.metrics.valid && !PrepareMetrics(ref))
        return finish(WR_E_INTERNAL);
    WRTextDrawContext dctx;
    // An all-zero rectangle means no update area was given. {0, 0, 5, 5} has set bits and is
    // passed on; {0, 0, 0, 0} becomes null.
    const KTRect* update = (ctx.update.left | ctx.update.top | ctx.update.right | ctx.update.bottom) ? &ctx.update : nullptr;
    if (PrepareContext(*dc, ref, ctx.units, update, dctx) != WR_OK)
        return finish(WR_OK);
    WRRowTable noRows;
    WRCharTable noChars(1);
    if (!dctx.rows)
        dctx.rows = &noRows;
    if (!dctx.chars)
        dctx.chars = &noChars;
    // Layout uses the reference font and painting the device font, so the switch comes after the
    // layout.
    if (font_.GetDeviceFont())
        dc->SelectFont(*font_.GetDeviceFont());
    // DrawText runs first, as the argument; finish then restores the font and returns its result.
    return finish(DrawText(dctx));
}

// ------------------------------------------------------------------ properties

WRText30::LayoutClass WRText30::ClassOf(WRPropertyId id)
{
    // Sorts ids by how much of the layout a change makes stale. A renews metrics and character
    // table, B the metrics, C the table, and D just breaks the rows again. For example, the row
    // interval (302) is B, the prohibit sets (316, 317) are C because MeasureInto reads them, and
    // the text color (101) is in no class. A new property that affects layout must be entered
    // here, or the old rows stay.
    switch (id) {
    case -512:
    case 1:
    case 300:
    case 305:
    case 307:
    case 308:
    case 309:
    case 410: return LayoutClass::A;
    case 2:
    case 3:
    case 4:
    case 302:
    case 303:
    case 306:
    case 311:
    case 312:
    case 314: return LayoutClass::B;
    case 316:
    case 317: return LayoutClass::C;
    case 304:
    case 310:
    case 313:
    case 315:
    case 318:
    case 319:
    case 320:
    case 321: return LayoutClass::D;
    }
    return LayoutClass::None;
}

KTResult WRText30::ApplyLayoutClass(LayoutClass c)
{
    if (c == LayoutClass::None || !text_)
        return WR_OK;
    if (c == LayoutClass::A || c == LayoutClass::B)
        block_.metrics.valid = 0;
    const bool rebuild = c == LayoutClass::A || c == LayoutClass::C;
    // Copied so that a failed layout leaves the members alone. If property 306 cut a text of 10
    // units to 4, the copy has 11 records where 5 are needed, so LayoutText drops it and measures
    // again.
    std::optional<WRCharTable> table = chars_;
    std::optional<WRRowTable> rows;
    if (KTResult r = LayoutText(nullptr, &*text_, rebuild, table, rows))
        return r;
    chars_ = std::move(table);
    rows_ = std::move(rows);
    return WR_OK;
}

KTResult WRText30::getProperty(WRPropertyId id, KTVariant* r)
{
    const WRTextPropertyBlock& b = block_;
    auto length = [&](std::int32_t v) { return GetLength(r, av::VT_LENGTH, v); };
    auto ui4 = [&](std::uint32_t v) {
        *r = KTVariant::ui4(v);
        return WR_OK;
    };
    auto boolean = [&](std::int32_t v) {
        *r = KTVariant::boolean(std::int16_t(v));
        return WR_OK;
    };
    switch (id) {
    case -512: *r = KTVariant::dispatch(&font_); return WR_OK;
    case 1: return length(b.topMargin);
    case 2: return length(b.bottomMargin);
    case 3: return length(b.leftMargin);
    case 4: return length(b.rightMargin);
    // 90 and 91 are results of the last layout, which is why putProperty refuses them.
    case 90: return length(b.reqHeight);
    case 91: return length(b.reqWidth);
    case 101: return ui4(b.foreColor);
    case 300: *r = StringVariant(text_); return WR_OK;
    case 301: return boolean(b.label);
    case 302: return length(b.rowInterval);
    case 303: return length(b.rowPitch);
    case 304: return ui4(b.rowFeedMode);
    case 305: return boolean(b.vertWrite);
    case 306: return ui4(b.maxLength);
    case 307: return ui4(b.orientation);
    case 308: return ui4(b.textLayoutVert);
    case 309: return ui4(b.textLayoutHorz);
    case 310: return ui4(b.charAdjustMode);
    case 311: return length(b.charInterval);
    case 312: return length(b.charPitch);
    case 313: return ui4(b.charFeedMode);
    case 314: return boolean(b.multiLine);
    case 315: return ui4(b.allowWordWrap);
    case 316: *r = StringVariant(top_.get()); return WR_OK;
    case 317: *r = StringVariant(bottom_.get()); return WR_OK;
    case 318: return ui4(b.maxChars);
    case 319: return ui4(b.rowEndAdjust);
    case 320: return ui4(b.allowProhibitTop);
    case 321: return ui4(b.allowProhibitBottom);
    case 403: return ui4(b.fontUnderlineType);
    case 404: return ui4(b.fontUnderlineColor);
    case 408: return ui4(b.fontStrikethruType);
    case 409: return ui4(b.fontStrikethruColor);
    case 410: return ui4(b.fontWidth);
    }
    // Ids not handled above are looked up among the border properties.
    return GetBorderStyleProperty(block_.border, id, r);
}

// Stores the value, then renews as much of the layout as the id calls for. A failed store returns
// before the layout is touched.
KTResult WRText30::putProperty(WRPropertyId id, const KTVariant* v, WRChangeList& changes, int32_t& changed,
                               bool& redraw)
{
    WRTextPropertyBlock& b = block_;
    KTResult r = WR_OK;
    // Accepts 0 up to and including max.
    auto ulong = [&](std::uint32_t* f, std::uint32_t max) { return PutULong(v, f, 0, max, false, false, &changed); };
    auto set = [&](WRProhibitSet& field) {
        std::u16string s;
        bool has = false;
        KTResult res = PutString(v, &s, &has, false, 0, 0, &changed);
        // The set is replaced only once the string has been accepted, so a bad argument leaves the
        // old one.
        if (res == WR_OK)
            field.assign(std::move(s));
        return res;
    };
    switch (id) {
    case -512: r = PutFont(v, &font_, &changed); break;
    case 1: r = PutPositiveLength(v, &b.topMargin, 0, 200000, true, false, &changed); break;
    case 2: r = PutPositiveLength(v, &b.bottomMargin, 0, 200000, true, false, &changed); break;
    case 3: r = PutPositiveLength(v, &b.leftMargin, 0, 200000, true, false, &changed); break;
    case 4: r = PutPositiveLength(v, &b.rightMargin, 0, 200000, true, false, &changed); break;
    case 90:
    case 91: return WR_E_UNKNOWNPROPERTY;
    case 101: r = ulong(&b.foreColor, 0xFFFFFF); break;
    case 300:
        // A text counts as changed even when it equals the old one, and this is set before the
        // type check.
        changed = 1;
        // Text must arrive as a string; other types are refused and not converted.
        if (v->vt != av::VT_BSTR)
            return WR_E_TYPE;
        r = SetText(av::toU16(v->bstrVal));
        break;
    case 301:
        // The flag decides whether clearData empties the text, so setting it asks for no redraw.
        redraw = false;
        r = PutBool(v, &b.label, &changed);
        break;
    case 302: r = PutLength(v, &b.rowInterval, -1000000, 1000000, true, true, &changed); break;
    case 303: r = PutLength(v, &b.rowPitch, -1000000, 1000000, true, false, &changed); break;
    case 304: r = ulong(&b.rowFeedMode, 3); break;
    case 305: r = PutBool(v, &b.vertWrite, &changed); break;
    case 306:
        r = ulong(&b.maxLength, 65536);
        if (r == WR_OK) {
            // A limit of 0 cuts nothing. The text is cut in place and the layout at the end brings
            // the tables in line with it.
            if (text_ && b.maxLength > 0 && text_->size() > b.maxLength)
                text_->resize(b.maxLength);
            // Reports the text as changed too, whether or not it was cut.
            changes.push_back({300, 1});
        }
        break;
    case 307: r = ulong(&b.orientation, 3); break;
    case 308: r = ulong(&b.textLayoutVert, 3); break;
    case 309: r = ulong(&b.textLayoutHorz, 3); break;
    case 310: r = ulong(&b.charAdjustMode, 3); break;
    case 311: r = PutLength(v, &b.charInterval, -1000000, 1000000, true, true, &changed); break;
    case 312: r = PutEvenLength(v, &b.charPitch, -1000000, 1000000, true, true, &changed); break;
    case 313: r = ulong(&b.charFeedMode, 1); break;
    case 314: r = PutBool(v, &b.multiLine, &changed); break;
    case 315: r = ulong(&b.allowWordWrap, 1); break;
    case 316: r = set(top_); break;
    case 317: r = set(bottom_); break;
    case 318: r = ulong(&b.maxChars, 65536); break;
    case 319: r = ulong(&b.rowEndAdjust, 1); break;
    case 320: r = ulong(&b.allowProhibitTop, 2); break;
    case 321: r = ulong(&b.allowProhibitBottom, 2); break;
    case 403: r = ulong(&b.fontUnderlineType, 8); break;
    case 404: r = ulong(&b.fontUnderlineColor, 0xFFFFFF); break;
    case 408: r = ulong(&b.fontStrikethruType, 8); break;
    case 409: r = ulong(&b.fontStrikethruColor, 0xFFFFFF); break;
    case 410: r = ulong(&b.fontWidth, 8); break;
    // Border properties return from here and do not cause a new text layout.
    default: return PutBorderStyleProperty(block_.border, id, v, changes, changed, redraw);
    }
    if (r != WR_OK)
        return r;
    // The new value is already stored, so a layout error is returned with the property changed and
    // the old rows in place.
    return ApplyLayoutClass(ClassOf(id));
}

// ------------------------------------------------------------------ record

namespace {

Bytes StringBytes(std::u16string_view s)
{
    // Two bytes per unit and two for the terminator: "ab" takes 6 bytes.
    Bytes b(2 * s.size() + 2, 0);
    WritePartString(b, 0, s);
    return b;
}

// Both version and stamp must be no later than the ones this code writes.
bool StampNotLater(const WRStyleHeader& h) { return h.version <= std::uint32_t(kRecordVersion) && h.stamp <= kRecordStamp; }

} // namespace

// Builds the parts that follow the fixed area, in the order they are stored. A part without
// content is still listed, with no bytes. recordSize and saveRecord both use this list, so the
// size announced and the record written agree.
std::vector<WRText30::VariablePart> WRText30::variableParts() const
{
    std::vector<VariablePart> parts;
    int32_t fontSize = 0;
    Bytes font;
    if (font_.GetFontBlockSize(&fontSize) == WR_OK && fontSize > 0) {
        font.assign(std::size_t(fontSize), 0);
        font_.WriteFontBlock(font);
    }
    parts.push_back({SlotFont, std::move(font)});
    const bool hasText = text_ && !text_->empty();
    parts.push_back({SlotText, hasText ? StringBytes(*text_) : Bytes{}});
    parts.push_back({SlotProhibitBottom, bottom_ ? StringBytes(bottom_.view()) : Bytes{}});
    parts.push_back({SlotProhibitTop, top_ ? StringBytes(top_.view()) : Bytes{}});
    Bytes table;
    if (hasText && chars_) {
        WRCharTable t = *chars_;
        // LoadProperties believes a table only when it has one record per unit and one for the
        // terminator, so it is brought to that length on a copy.
        t.resize(text_->size() + 1);
        table = SaveCharTable(t);
    }
    parts.push_back({SlotCharTable, std::move(table)});
    return parts;
}

std::int32_t WRText30::recordSize() const
{
    std::int64_t size = layout_.fixedSize;
    for (const VariablePart& p : variableParts())
        size += std::int64_t(p.bytes.size());
    return Saturate(size);
}

// Lays the record out as header, directory, property block and own fields within the fixed size,
// with the variable parts behind it.
Bytes WRText30::saveRecord()
{
    const std::vector<VariablePart> parts = variableParts();
    std::int64_t variable = 0;
    for (const VariablePart& p : parts)
        variable += std::int64_t(p.bytes.size());
    // Zero-filled, so bytes that no step below writes have a known value.
    Bytes rec(std::size_t(layout_.fixedSize + variable), 0);
    WRPersistHeader h;
    h.fixedSize = layout_.fixedSize;
    h.variableSize = std::int32_t(variable);
    h.directoryOffset = kPersistHeaderSize;
    h.propertyBlockOffset = layout_.propertyBlockAt;
    h.write(rec);
    std::vector<WRDirectoryEntry> dir(std::size_t(layout_.directoryEntries));
    std::size_t at = std::size_t(layout_.fixedSize);
    for (const VariablePart& p : parts) {
        if (!p.bytes.empty()) {
            std::copy(p.bytes.begin(), p.bytes.end(), rec.begin() + std::ptrdiff_t(at));
            // Offsets count from the start of the record. With a fixed size of 1000 and a font of
            // 60 bytes, the font is at 1000 and the text at 1060. A part without bytes does not
            // move the position.
            dir[std::size_t(p.slot)] = {std::int32_t(at), std::int32_t(p.bytes.size())};
        } else if (p.slot == SlotText && text_) {
            dir[std::size_t(p.slot)] = {std::int32_t(at), 0};   // an empty text keeps its place
        }
        at += p.bytes.size();
    }
    // Written after the loop, when the offsets are known.
    WriteDirectory(rec, kPersistHeaderSize, dir);
    block_.write(rec, std::size_t(layout_.propertyBlockAt));
    // Comes last, so its fields are not overwritten by the blocks before it.
    writeOwnFields(rec);
    return rec;
}

KTResult WRText30::CopyPropertyBlock(ByteView rec, std::size_t at)
{
    if (!rec.contains(std::int64_t(at), WRTextPropertyBlock::kSize))
        return WR_OK;
    // The first word of the property block is the border block's offset, counted from the property
    // block itself. If the border lies outside the record, the present border is kept and the text
    // values are still taken.
    const std::int64_t border = std::int64_t(at) + rec.i32(at);
    if (rec.contains(border, WRBorderStyle::kSize))
        block_.border.takeLoaded(rec, std::size_t(border));
    block_.takeTextValues(rec, at);
    return WR_OK;
}

// Values go straight into the members, so an error part of the way leaves the object partly
// loaded. The font must have been read before, because the text is laid out at the end.
KTResult WRText30::LoadProperties(ByteView rec, const WRPersistHeader& h, std::span<const WRDirectoryEntry> dir)
{
    std::size_t borderAt = 0;
    if (KTResult r = LocateStyleBlock(rec, h, WRBorderStyle::kSize, borderAt))
        return r;
    const WRStyleHeader head = WRStyleHeader::read(rec, borderAt);
    // The size must match exactly, since the border fields are read at fixed offsets.
    if (!StampNotLater(head) || head.size != WRBorderStyle::kSize)
        return WR_E_NEWERVERSION;
    const std::size_t blockAt = std::size_t(h.propertyBlockOffset);
    if (!rec.contains(std::int64_t(blockAt), WRTextPropertyBlock::kSize))
        return WR_E_INTERNAL;
    if (KTResult r = CopyPropertyBlock(rec, blockAt))
        return r;
    auto readSet = [&](int slot, WRProhibitSet& field) -> KTResult {
        const WRDirectoryEntry& e = dir[std::size_t(slot)];
        // No bytes means that the record has no set, which differs from the default set.
        if (e.size == 0) {
            field.reset();
            return WR_OK;
        }
        // Offset 0 is the record's own header, so a part with a size cannot lie there.
        if (e.offset == 0)
            return WR_E_NOOWNER;
        // Most templates keep the default sets.
        if (PartHoldsString(rec, e, field.defaultSet())) {
            field.useDefault();
            return WR_OK;
        }
        std::size_t units = 0;
        if (KTResult r = PartStringUnits(rec, e, units))
            return r;
        field.assignStored(rec.data() + e.offset, units);
        return WR_OK;
    };
    if (KTResult r = readSet(SlotProhibitBottom, bottom_))
        return r;
    if (KTResult r = readSet(SlotProhibitTop, top_))
        return r;
    // Read after the property block, and before the text so that the layout can reuse the stored
    // metrics.
    block_.metrics = WRTextMetrics::read(rec, blockAt + WRTextPropertyBlock::kMetricsAt);
    // Metrics no device can have come from a damaged record: its table is
    // not believed either, and both are measured again.
    const bool implausible = block_.metrics.valid && !block_.metrics.plausible();
    if (implausible)
        block_.metrics.valid = 0;
    const WRDirectoryEntry& table = dir[SlotCharTable];
    if (table.size != 0 && implausible) {
        chars_.reset();
    } else if (table.size != 0) {
        if (table.offset == 0)
            return WR_E_NOOWNER;
        chars_ = LoadCharTable(rec.sub(std::size_t(table.offset), std::size_t(table.size)));
    } else {
        chars_.reset();
    }
    const WRDirectoryEntry& text = dir[SlotText];
    if (text.size == 0 || text.offset == 0)
        return WR_OK;
    std::u16string s;
    if (KTResult r = ReadPartString(rec, text, s))
        return r;
    // The loaded table belongs to this text only when it has one record per
    // unit and one for the terminator; anything else is measured anew.
    if (chars_ && std::int64_t(table.size) != (std::int64_t(s.size()) + 1) * std::int64_t(WRCharRecord::kSize))
        chars_.reset();
    // With valid metrics and a matching table only the rows are broken again, so loading needs a
    // site but no window. Otherwise the text is measured, or waits for DrawContent if there is no
    // window.
    return SetTextKeepLayout(std::move(s));
}

// Checks the header and the total size before anything is stored, then reads the directory, the
// font and the properties in that order.
KTResult WRText30::loadRecord(ByteView in)
{
    if (in.size() < std::size_t(kPersistHeaderSize))
        return WR_E_INTERNAL;
    const WRPersistHeader h = WRPersistHeader::read(in);
    if (!h.acceptedBy(kRecordVersion, kRecordStamp, layout_.fixedSize))
        return WR_E_NEWERVERSION;
    const std::int64_t total = h.totalSize();
    // The stored sizes may not reach past the input or fall short of the fixed area. Bytes after
    // the total are allowed and cut off below.
    if (total < layout_.fixedSize || !in.contains(0, total))
        return WR_E_INTERNAL;
    const ByteView rec = in.sub(0, std::size_t(total));
    const std::size_t entries = std::size_t(layout_.directoryEntries);
    // The directory is read into a fixed array on the stack, so a layout with more entries is
    // refused first.
    if (entries > kMaxDirectoryEntries)
        return WR_E_INTERNAL;
    WRDirectoryEntry read[kMaxDirectoryEntries];
    const std::span<WRDirectoryEntry> dir(read, entries);
    if (KTResult r = ReadDirectory(rec, h, dir))
        return r;
    const WRDirectoryEntry& font = dir[SlotFont];
    // Comes before LoadProperties, whose last step may measure text with this font.
    if (KTResult r = font_.ReadFontBlock(rec.sub(std::size_t(font.offset), std::size_t(font.size))))
        return r;
    // A font without a name could be neither made nor saved again.
    std::int32_t fontSize = 0;
    if (font_.GetFontBlockSize(&fontSize) != WR_OK)
        return WR_E_INTERNAL;
    return LoadProperties(rec, h, dir);
}

} // namespace wr

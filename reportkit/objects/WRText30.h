// The text object: one string in one font inside a rectangle, with margins,
// line breaking, the Japanese line rules, vertical writing and pitches. It
// keeps its property block, the text, the two prohibited-character sets,
// its font and the results of the last layout (character table, rows,
// metrics record), lays the text out again as far as a changed property
// needs, draws it through the text drawing of the layout, and saves all of
// it in its record so that a loaded template keeps its line breaks.
//
// The number object is built on this class: the members, the layout and
// the record code are meant for it as well (its record is this record with
// its own fixed size, block offset and two more fields).
#pragma once

#include "WRControlDispatch.h"
#include "WRFont.h"
#include "WRObjectBlocks.h"
#include "WRRecordDirectory.h"
#include "WRTextDraw.h"
#include "WRTextTypes.h"

#include <new>
#include <optional>
#include <span>
#include <string>

namespace ob::gdi {
class DeviceContext;
}

namespace wr {

// Where a record of the text family keeps its parts.
struct WRTextRecordLayout {
    std::int32_t fixedSize = 574;
    std::int32_t propertyBlockAt = 108;
    std::int32_t directoryEntries = 5;   // font, text, two sets, character table (then the class's own)
};

// Directory slots of the text record.
enum WRTextRecordSlot { SlotFont = 0, SlotText = 1, SlotProhibitBottom = 2, SlotProhibitTop = 3, SlotCharTable = 4 };

class WRText30 : public WRControlDispatch {
public:
    WRText30();

    // Text objects take their blocks from, and give them back to, the kept
    // blocks of their size; the number object (larger) uses the allocator.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;
    // The kept blocks of the text object's size.
    static WRObjectBlocks& blocks();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    KTResult GetDrawExtent(const KTRect* rect, KTRect* out) override;
    void setDefaults() override { ResetProperties(); }
    KTResult getProperty(WRPropertyId id, KTVariant* result) override;
    KTResult putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                         bool& redraw) override;
    Bytes saveRecord() override;
    KTResult loadRecord(ByteView record) override;
    std::int32_t recordSize() const override;
    KTResult DrawContent(const WRDrawContext& ctx) override;
    void OnSizeChanged() override { Remeasure(false); }
    KTResult clearData() override;

    // ---- text operations (the caller holds the lock where the object is shared)
    KTResult Relayout(ob::gdi::DeviceContext* dc, bool rebuild);
    KTResult RebuildLayout(ob::gdi::DeviceContext* dc) { return Relayout(dc, true); }
    KTResult Remeasure(bool rebuild);
    KTResult ResetProperties();
    // Fills the metrics record at the device's resolution: 1 when it is (or
    // already was) valid, 0 without a device.
    std::int32_t PrepareMetrics(ob::gdi::DeviceContext* dc);
    KTResult SetText(const std::optional<std::u16string>& text);
    // Sets a loaded text and reuses the loaded character table and metrics.
    KTResult SetTextKeepLayout(std::u16string text);
    KTResult NotifyTextChanged();
    std::int32_t IsLaidOutForPrinter() const { return printerLayout_; }
    std::int32_t GetTextSize() const { return text_ && !text_->empty() ? std::int32_t(2 * text_->size() + 2) : 0; }

    const WRTextPropertyBlock& GetPropertyBlock() const { return block_; }
    WRTextPropertyBlock& propertyBlock() { return block_; }
    const std::optional<std::u16string>& GetText() const { return text_; }
    const std::optional<std::u16string>& GetProhibitCharsTop() const { return top_.get(); }
    const std::optional<std::u16string>& GetProhibitCharsBottom() const { return bottom_.get(); }
    const std::optional<WRCharTable>& GetCharTable() const { return chars_; }
    const std::optional<WRRowTable>& GetRowTable() const { return rows_; }
    const WRTextMetrics& GetTextMetrics() const { return block_.metrics; }
    WRFont& font() { return font_; }
    // How many times the text was measured (character widths asked for).
    std::int64_t measureCount() const { return measureCount_; }

protected:
    WRText30(const Identity& id, WRTextRecordLayout layout);

    // Lays out `text`: takes `table` as it is when allowed and measures a new
    // one otherwise; rows and table come back on success.
    KTResult LayoutText(ob::gdi::DeviceContext* dc, const std::u16string* text, bool rebuild,
                        std::optional<WRCharTable>& table, std::optional<WRRowTable>& rows);
    // Fills the drawing record for a device (the rectangle moved by the offset).
    KTResult PrepareContext(ob::gdi::DeviceContext& dc, ob::gdi::DeviceContext* ref, const KTRect& movedRect,
                            const KTRect* update, WRTextDrawContext& out);

    // ---- record parts shared with the number object
    // The record's parts after the fixed part, in the order they are written.
    struct VariablePart {
        int slot;
        Bytes bytes;   // empty for an absent part
    };
    virtual std::vector<VariablePart> variableParts() const;
    // Writes the class's own fixed fields (none for the text).
    virtual void writeOwnFields(Bytes&) const {}
    // Reads the parts after the property block: sets, metrics, table, text.
    virtual KTResult LoadProperties(ByteView record, const WRPersistHeader& h, std::span<const WRDirectoryEntry> dir);
    // Copies the stored property values of a block at `at`.
    KTResult CopyPropertyBlock(ByteView record, std::size_t at);
    const WRTextRecordLayout& recordLayout() const { return layout_; }

    WRTextPropertyBlock block_;
    WRFont font_;
    std::optional<std::u16string> text_;
    WRProhibitSet top_{DefaultProhibitCharsTop()}, bottom_{DefaultProhibitCharsBottom()};
    std::optional<WRCharTable> chars_;
    std::optional<WRRowTable> rows_;
    std::int32_t printerLayout_ = 0;
    std::int32_t verbFlag_ = 0;

private:
    // A put's layout: A rebuilds the table and forgets the metrics, B keeps
    // the table and forgets the metrics, C rebuilds the table, D only breaks.
    enum class LayoutClass { None, A, B, C, D };
    static LayoutClass ClassOf(WRPropertyId id);
    KTResult ApplyLayoutClass(LayoutClass c);
    KTResult MeasureInto(ob::gdi::DeviceContext& dc, const std::u16string& text, WRCharTable& table);
    void RequiredSize(const WRRowTable& rows, bool withDevice, const std::u16string& text);

    WRTextRecordLayout layout_;
    std::int64_t measureCount_ = 0;
};

} // namespace wr

// The box, frame, circle and line classes: their property values, Invoke
// over them, their drawn extent and their persisted records. The box and the
// frame share everything but their identity and the frame's loader, which
// leaves the header plausibility check to the class check.
#pragma once

#include "WRControlDispatch.h"
#include "WRShapeRecords.h"

namespace wr {

// Defaults, puts, loads and saves all work on block_, so a new property has to live in that block
// to be reset, saved and loaded with the rest.
class WRBox30 final : public WRControlDispatch {
public:
    explicit WRBox30(bool frame);
    KTResult GetDrawExtent(const KTRect* rect, KTRect* out) override;
    void setDefaults() override { block_.setDefaults(); }
    KTResult getProperty(WRPropertyId id, KTVariant* result) override;
    KTResult putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                         bool& redraw) override;
    Bytes saveRecord() override { return SaveBoxRecord(block_); }
    // frame_ goes to the loader but not to SaveBoxRecord, so the flag can affect what a load
    // accepts and not what a save is given.
    KTResult loadRecord(ByteView record) override { return LoadBoxRecord(record, frame_, block_); }
    bool checksHeaderOnLoad() const override { return !frame_; }
    bool HoldsChildren() const override { return frame_; }
    KTResult DrawContent(const WRDrawContext& ctx) override;
    // The property block the views and designer trackers read.
    const WRBoxPropertyBlock& GetPropertyBlock() const { return block_; }
    // Points into block_, so it is valid no longer than the object and shows later puts and loads.
    // It is untyped: the reader must know which class it came from before casting, since the three
    // classes keep different block types.
    const void* GetDrawBlock() const override { return &block_.style; }

private:
    // Read by loadRecord, checksHeaderOnLoad and HoldsChildren. The three answers belong together,
    // so a new difference between box and frame should hang on this flag too.
    bool frame_;
    WRBoxPropertyBlock block_;
};

class WRCircle30 final : public WRControlDispatch {
public:
    WRCircle30();
    KTResult GetDrawExtent(const KTRect* rect, KTRect* out) override;
    void setDefaults() override { block_.setDefaults(); }
    KTResult getProperty(WRPropertyId id, KTVariant* result) override;
    KTResult putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                         bool& redraw) override;
    Bytes saveRecord() override { return SaveCircleRecord(block_); }
    // No flag is passed, and checksHeaderOnLoad is not overridden here, so the base class decides
    // on the header check.
    KTResult loadRecord(ByteView record) override { return LoadCircleRecord(record, block_); }
    KTResult DrawContent(const WRDrawContext& ctx) override;
    // A reference to the live block, not a copy; no lock is taken for the reader.
    const WRCirclePropertyBlock& GetPropertyBlock() const { return block_; }
    const void* GetDrawBlock() const override { return &block_.style; }

private:
    WRCirclePropertyBlock block_;
};

// Like the circle, this class leaves the header check and the question of children to the base
// class.
class WRLine30 final : public WRControlDispatch {
public:
    WRLine30();
    KTResult GetDrawExtent(const KTRect* rect, KTRect* out) override;
    void setDefaults() override { block_.setDefaults(); }
    KTResult getProperty(WRPropertyId id, KTVariant* result) override;
    KTResult putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                         bool& redraw) override;
    Bytes saveRecord() override { return SaveLineRecord(block_); }
    KTResult loadRecord(ByteView record) override { return LoadLineRecord(record, block_); }
    KTResult DrawContent(const WRDrawContext& ctx) override;
    const WRLinePropertyBlock& GetPropertyBlock() const { return block_; }
    const void* GetDrawBlock() const override { return &block_.style; }

private:
    WRLinePropertyBlock block_;
};

} // namespace wr

/*
 * Implements the box, frame, circle and line controls on one shared dispatch base. Each object
 * keeps its values in a property block that its constructor fills with defaults; the get and put
 * methods map property ids to fields of that block, and the extent methods pass its line width to
 * a common helper. Box and frame are one class told apart by a constructor flag and leave their
 * properties to shared border functions, while circle and line use switches of their own.
 */
#include "WRShapes.h"

#include "WRBorders.h"
#include "WRDrawer.h"
#include "WREllipses.h"

#include <cmath>

namespace wr {

namespace av = ob::automation;

namespace {

// An identity ties a class bit to its class id, type id, name and record size. Box and frame give
// the same size, 252, because they store the same block.
const WRControlDispatch::Identity kBox{KindBox, kt::CLSID_WRBox30, TYPE_BoxClass, u"WrBox", WRBoxPropertyBlock::kRecordSize};
const WRControlDispatch::Identity kFrame{KindFrame, kt::CLSID_WRFrame30, TYPE_FrameClass, u"WrFrame",
                                         WRBoxPropertyBlock::kRecordSize};
const WRControlDispatch::Identity kCircle{KindCircle, kt::CLSID_WRCircle30, TYPE_CircleClass, u"WrCircle",
                                          WRCirclePropertyBlock::kRecordSize};
const WRControlDispatch::Identity kLine{KindLine, kt::CLSID_WRLine30, TYPE_LineClass, u"WrLine",
                                        WRLinePropertyBlock::kRecordSize};

KTVariant Float(float v)
{
    // The type tag and the float field are set together, because readers of a variant choose the
    // field by its tag.
    KTVariant r = KTVariant::empty();
    r.vt = av::VT_R4;
    r.fltVal = v;
    return r;
}

} // namespace

// ------------------------------------------------------------------ box and frame

WRBox30::WRBox30(bool frame) : WRControlDispatch(frame ? kFrame : kBox), frame_(frame)
{
    // Without this call the block's reserved word would stay 0 instead of the 1 a new object
    // holds.
    block_.setDefaults();
}

KTResult WRBox30::GetDrawExtent(const KTRect* rect, KTRect* out)
{
    if (!rect || !out)
        return WR_E_POINTER;
    // A single extent serves all the borders, so the widest one counts. NaN widths are skipped:
    // 0.5, NaN and 2.25 give 2.25, and with no usable width w stays 0.
    float w = 0;
    for (float x : block_.style.width)
        if (!std::isnan(x) && x > w)
            w = x;
    *out = LineWidthExtent(*rect, w);
    return WR_OK;
}

KTResult WRBox30::getProperty(WRPropertyId id, KTVariant* result)
{
    return GetBorderStyleProperty(block_.style, id, result);
}

KTResult WRBox30::putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                              bool& redraw)
{
    return PutBorderStyleProperty(block_.style, id, arg, changes, changed, redraw);
}

KTResult WRBox30::DrawContent(const WRDrawContext& ctx) { return DrawBoxShape(ctx); }

// ------------------------------------------------------------------ circle

KTResult WRCircle30::DrawContent(const WRDrawContext& ctx) { return DrawEllipseShape(ctx); }

WRCircle30::WRCircle30() : WRControlDispatch(kCircle)
{
    block_.setDefaults();
}

KTResult WRCircle30::GetDrawExtent(const KTRect* rect, KTRect* out)
{
    if (!rect || !out)
        return WR_E_POINTER;
    *out = LineWidthExtent(*rect, block_.style.lineWidth);
    return WR_OK;
}

// An id outside the switch leaves *r untouched, so callers check the result before reading it.
KTResult WRCircle30::getProperty(WRPropertyId id, KTVariant* r)
{
    const WREllipseStyle& s = block_.style;
    switch (id) {
    case 100: *r = KTVariant::ui4(s.backColor); break;
    case 102: *r = KTVariant::boolean(int16_t(s.backTransparence)); break;
    case 210: *r = KTVariant::ui4(s.lineColor); break;
    case 213: *r = KTVariant::ui4(s.lineCap); break;
    case 211: *r = KTVariant::ui4(s.lineType); break;
    case 214: *r = KTVariant::boolean(int16_t(s.lineVisible)); break;
    case 212: *r = Float(s.lineWidth); break;
    case 110: *r = KTVariant::ui4(s.meshType); break;
    case 111: *r = KTVariant::ui4(s.meshColor); break;
    default: return WR_E_UNKNOWNPROPERTY;
    }
    return WR_OK;
}

// The put helpers get the field's address and the changed flag. The change list and the redraw
// flag are unnamed because this class uses neither.
KTResult WRCircle30::putProperty(WRPropertyId id, const KTVariant* v, WRChangeList&, int32_t& changed, bool&)
{
    WREllipseStyle& s = block_.style;
    switch (id) {
    case 100: return PutULong(v, &s.backColor, 0, 0xFFFFFF, false, false, &changed);
    case 102: return PutBool(v, &s.backTransparence, &changed);
    case 210: return PutULong(v, &s.lineColor, 0, 0xFFFFFF, false, false, &changed);
    case 213: return PutULong(v, &s.lineCap, 0, 1, false, false, &changed);
    // The highest line type depends on the width held now: 4 at width 1.0, 7 from 2.25 up. The
    // width therefore has to be set before a type above 4.
    case 211: return PutULong(v, &s.lineType, 0, s.lineWidth >= 2.25f ? 7 : 4, false, false, &changed);
    case 214: return PutBool(v, &s.lineVisible, &changed);
    case 212: return PutPointsQuarter(v, &s.lineWidth, 0.0f, 50.0f, &changed);
    case 110: return PutULong(v, &s.meshType, 0, 16, false, false, &changed);
    case 111: return PutULong(v, &s.meshColor, 0, 0xFFFFFF, false, false, &changed);
    }
    return WR_E_UNKNOWNPROPERTY;
}

// ------------------------------------------------------------------ line

KTResult WRLine30::DrawContent(const WRDrawContext& ctx) { return DrawLineShape(ctx); }

WRLine30::WRLine30() : WRControlDispatch(kLine)
{
    block_.setDefaults();
}

KTResult WRLine30::GetDrawExtent(const KTRect* rect, KTRect* out)
{
    if (!rect || !out)
        return WR_E_POINTER;
    *out = LineWidthExtent(*rect, block_.style.lineWidth);
    return WR_OK;
}

KTResult WRLine30::getProperty(WRPropertyId id, KTVariant* r)
{
    const WRLineStyle& s = block_.style;
    switch (id) {
    case 210: *r = KTVariant::ui4(s.lineColor); break;
    case 211: *r = KTVariant::ui4(s.lineType); break;
    case 212: *r = Float(s.lineWidth); break;
    case 213: *r = KTVariant::ui4(s.lineCap); break;
    default: return WR_E_UNKNOWNPROPERTY;
    }
    return WR_OK;
}

KTResult WRLine30::putProperty(WRPropertyId id, const KTVariant* v, WRChangeList&, int32_t& changed, bool&)
{
    WRLineStyle& s = block_.style;
    switch (id) {
    case 210: return PutULong(v, &s.lineColor, 0, 0xFFFFFF, false, false, &changed);
    case 211: return PutULong(v, &s.lineType, 0, s.lineWidth < 2.25f ? 4 : 8, false, false, &changed);
    case 212: {
        // The counterpart of the type limit above: types 5 to 8 need a width of at least 2.25, so
        // while one is set the width cannot be given a lower minimum. Going from width 1.0 and
        // type 0 to type 6 takes the width first; going back takes the type first.
        const float min = (s.lineType >= 5 && s.lineType <= 8) ? 2.25f : 0.0f;
        return PutPointsQuarter(v, &s.lineWidth, min, 50.0f, &changed);
    }
    case 213: return PutULong(v, &s.lineCap, 0, 1, false, false, &changed);
    }
    return WR_E_UNKNOWNPROPERTY;
}

} // namespace wr

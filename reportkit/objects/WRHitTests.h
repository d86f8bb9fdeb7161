// Hit tests and rubber bands that the class records carry: one pair for
// rectangles, one for lines, one for ellipses. Coordinates are the caller's.
#pragma once

#include "kt/WRObjectLibrary.h"

namespace wr {

KTResult HitTestRect(const KTRect* rect, const KTPoint* point, int32_t* hit);
KTResult HitTestLine(const KTRect* rect, const KTPoint* point, int32_t* hit);
KTResult HitTestEllipse(const KTRect* rect, const KTPoint* point, int32_t* hit);

// Rubber bands: with flag 0x8000 (Shift) the shape is constrained and the
// rectangle written back. The outline itself is drawn by the drawing layer.
KTResult RubberBandRect(KTDC dc, KTRect* rect, const KTRect* clip, uint32_t flags, uint32_t colour);
KTResult RubberBandLine(KTDC dc, KTRect* rect, const KTRect* clip, uint32_t flags, uint32_t colour);
KTResult RubberBandEllipse(KTDC dc, KTRect* rect, const KTRect* clip, uint32_t flags, uint32_t colour);

} // namespace wr

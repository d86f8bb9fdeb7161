// The drawing layer of the object views: the per-view drawer with its target
// and reference device contexts, the unit rules that turn points into device
// units, styled runs (dash patterns walked along straight segments and cubic
// Bezier pieces, wave lines) and their stroking through paths, and single
// and double lines.
//
// All coordinates given to the drawer are target device units; widths are
// points (1/72 inch).
#pragma once

#include "WRResult.h"
#include "kt/KTInterfaces.h"

#include <cstdint>
#include <vector>

namespace ob::gdi {
class DeviceContext;
class Path;
class Region;
}

namespace wr {

struct WRLineStyle;
struct WRDrawContext;

// Line types (also the border types) and end caps.
enum : std::int32_t {
    wrLINETYPE_SOLID = 0,
    wrLINETYPE_DASH = 1,
    wrLINETYPE_DOT = 2,
    wrLINETYPE_DASHDOT = 3,
    wrLINETYPE_DASHDOT2 = 4,
    wrLINETYPE_DOUBLE1 = 5,
    wrLINETYPE_DOUBLE2 = 6,
    wrLINETYPE_DOUBLE3 = 7,
    wrLINETYPE_WAVE = 8,
};
enum : std::int32_t { wrENDCAP_ROUND = 0, wrENDCAP_FLAT = 1 };

inline bool IsDoubleLine(std::uint32_t type) { return type >= wrLINETYPE_DOUBLE1 && type <= wrLINETYPE_DOUBLE3; }

// ---- unit rules
// A width as stored may be anything a record held: NaN and negatives draw as
// 0, anything above 50 points as 50.
float UsableWidth(float points);
// trunc(points × res / 72 + 0.5).
std::int32_t PointsToDevice(float points, std::int32_t res);
// v + (v mod 2): an odd value goes one further from zero.
std::int32_t MadeEven(std::int32_t v);
// trunc(res / 72 + 0.5), never below 1 (a zero unit would never advance a walk).
std::int32_t PixelsPerPoint(std::int32_t res);
// Rounds half away from zero.
KTPoint RoundPoint(double x, double y);

// The sub-lines of a double line: width as a fraction of the full width and
// the centre offset as a fraction num/den of it, for each side.
struct WRDoublePass {
    float widthFactor;
    std::int32_t num, den;
};
struct WRDoubleLine {
    WRDoublePass first, second;
};
WRDoubleLine DoubleLineOf(std::uint32_t type);

// ---- styled runs
enum WRRunKind : std::int32_t { RunHidden = 0, RunStraight = 1, RunPolyline = 2, RunBezier = 4 };

// One styled run of a drawing: a side, an arc, a zigzag.
struct WRStroke {
    std::uint32_t colour = 0;
    std::int32_t penWidth = 0;   // device units, even
    bool flat = false;           // flat ends and mitred joins; else round
    std::int32_t lineType = wrLINETYPE_SOLID;
    std::int32_t kind = RunHidden;
    std::int32_t penUpParity = 0;
    std::vector<KTPoint> points;
    std::int32_t dashIndex = 0;
    std::int32_t remaining = 0;
    std::vector<std::int32_t> dashes;
    double curX = 0, curY = 0;
    bool failed = false;         // a point list that could not grow

    // The dash entries of a line type with unit max(pen width, floor).
    void SetPattern(std::int32_t type, std::int32_t unitFloor);
    void SetDashes(std::vector<std::int32_t> entries) { dashes = std::move(entries); }
    void ResetPattern();
    // Pattern state, pen and current point of the run before.
    void ContinueFrom(const WRStroke& previous);
    // Current point = p, appended.
    void Start(KTPoint p);
    void Append(KTPoint p);
    void AppendCurrent();
    void WalkSegment(KTPoint end);
    void WalkBezier(KTPoint c1, KTPoint c2, KTPoint end);
    bool SamePen(const WRStroke& o) const;
};

// At most this many points in one run (a fault, not a drawing, beyond it).
inline constexpr std::size_t kMaxRunPoints = 4u << 20;

class WRDrawer {
public:
    void Attach(KTDC target, KTDC reference, std::int32_t resX, std::int32_t resY, std::int32_t refResX,
                std::int32_t refResY);
    ob::gdi::DeviceContext* target() const { return target_; }
    ob::gdi::DeviceContext* reference() const { return reference_; }
    bool Ready() const { return target_ && reference_; }
    std::int32_t resX() const { return resX_; }
    std::int32_t resY() const { return resY_; }
    std::int32_t refResX() const { return refResX_; }
    std::int32_t refResY() const { return refResY_; }

    // One line from (x1, y1) to (x2, y2) in the style's colour, type, width
    // and cap: 0, -1 (a run that cannot be built or stroked), -5, -11.
    WRResult DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const WRLineStyle& style);
    // Strokes the runs in one or more paths; false when a run or a stroke failed.
    bool StrokeRuns(std::vector<WRStroke>& runs);
    // The area the chain of runs encloses (no scaling).
    ob::gdi::Region OutlineRegion(const std::vector<WRStroke>& runs) const;

private:
    WRResult DrawDoubleLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                            const WRLineStyle& style);
    bool BuildLineRun(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const WRLineStyle& style,
                      WRStroke& run) const;
    void AddRun(ob::gdi::Path& path, const WRStroke& run, bool scale) const;

    ob::gdi::DeviceContext* target_ = nullptr;
    ob::gdi::DeviceContext* reference_ = nullptr;
    std::int32_t resX_ = 96, resY_ = 96, refResX_ = 96, refResY_ = 96;
};

// The zigzag of a wave line of amplitude a from (x1, y1) to (x2, y2); empty
// when it cannot be built.
std::vector<KTPoint> WaveVertices(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t a);

// The line view's drawing: the context's rectangle read as start (left, top)
// and end (right, bottom).
WRResult DrawLineShape(const WRDrawContext& ctx);

} // namespace wr

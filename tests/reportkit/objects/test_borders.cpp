// Backgrounds, meshes, dot patterns, rounded corners and double borders of
// rectangular objects, measured on page images against the figures the
// spacing and offset rules give.
#include "HexFixture.h"
#include "PageSupport.h"
#include "WRBorders.h"
#include "WRShapeRecords.h"
#include "WREllipses.h"
#include "WRStyles.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace wr;

namespace {

constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

WRBorderStyle Plain(bool borders = false)
{
    WRBorderStyle s;
    s.setBoxDefaults();
    for (int i = 0; i < 4; ++i)
        s.visible[i] = borders ? 1 : 0;
    return s;
}

struct Page {
    QImage image;
    ob::gdi::DeviceContext dc;
    WRDrawer drawer;
    Page(int dpi, int w, int h) : image(PageAt(dpi, w, h)), dc(&image)
    {
        drawer.Attach(dc.handle(), 0, dc.DpiX(), dc.DpiY(), dc.DpiX(), dc.DpiY());
    }
};

// Report units for a corner half-axis of n pixels at res.
std::int32_t CornerUnits(int n, int res) { return (n * 508000 + res - 1) / res; }

} // namespace

TEST(Meshes, VerticalNarrowAt600DpiIn600PixelsGives31LinesEvery19)
{
    Page page(600, 800, 400);
    WRBorderStyle s = Plain();
    s.meshType = 1;
    s.meshColor = kRed;
    const KTRect r{100, 100, 700, 300};
    ASSERT_EQ(FillBackground(page.drawer, r, s), 0);
    std::vector<int> xs;
    for (int x = 0; x < 800; ++x)
        if (page.image.pixel(x, 200) == RgbOf(kRed))
            xs.push_back(x);
    ASSERT_EQ(xs.size(), 31u);
    for (int k = 1; k <= 31; ++k)
        EXPECT_EQ(xs[std::size_t(k - 1)], 100 + 19 * k);
    EXPECT_EQ(page.image.pixel(100 + 19, 100), RgbOf(kRed)) << "from the top edge";
    EXPECT_EQ(page.image.pixel(100 + 19, 299), RgbOf(kRed)) << "to the bottom edge";
    EXPECT_EQ(page.image.pixel(100 + 19, 300), qRgb(255, 255, 255)) << "clipped at the rectangle";
}

TEST(Meshes, DiagonalSpacingsAt96Dpi)
{
    struct Case {
        std::uint32_t mesh;
        int spacing;
    };
    for (const Case c : {Case{7, 4}, Case{8, 6}, Case{9, 4}, Case{10, 6}, Case{1, 3}, Case{2, 4}}) {
        std::vector<KTPoint> lines;
        ASSERT_TRUE(BuildHatch({10, 10, 110, 60}, c.mesh, 96, lines));
        ASSERT_GE(lines.size(), 4u);
        std::set<int> tops;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].y == 10)
                tops.insert(lines[i].x);
        ASSERT_GE(tops.size(), 3u) << c.mesh;
        // Points along the top edge are one spacing apart.
        auto it = tops.begin();
        const int first = *it++, second = *it++, third = *it;
        EXPECT_EQ(second - first, c.spacing) << "mesh " << c.mesh;
        EXPECT_EQ(third - second, c.spacing) << "mesh " << c.mesh;
    }
    // Rising diagonals: (l + s, t) joins (l, t + s); falling: toward the right edge.
    std::vector<KTPoint> rising, falling;
    ASSERT_TRUE(BuildHatch({10, 10, 110, 60}, 7, 96, rising));
    EXPECT_EQ(rising[0].x, 14);
    EXPECT_EQ(rising[0].y, 10);
    EXPECT_EQ(rising[1].x, 10);
    EXPECT_EQ(rising[1].y, 14);
    ASSERT_TRUE(BuildHatch({10, 10, 110, 60}, 9, 96, falling));
    for (std::size_t i = 0; i + 1 < falling.size(); i += 2)
        EXPECT_EQ(falling[i + 1].x - falling[i].x, falling[i + 1].y - falling[i].y) << "45 degrees, falling, pair " << i;
    std::vector<KTPoint> none;
    EXPECT_FALSE(BuildHatch({10, 10, 110, 60}, 13, 96, none));
    EXPECT_FALSE(BuildHatch({10, 10, 110, 60}, 0, 96, none));
}

TEST(Meshes, ACrossHatchMatchesTheImageItsSpacingRuleGives)
{
    // Golden image built from the rule, not from the drawing: at 96 dpi the
    // spacing is 3; vertical lines at the inner walk points of the top edge,
    // horizontal ones at those of the left edge, background between, all
    // inside the rectangle and nothing outside it.
    Page page(96, 64, 48);
    WRBorderStyle s = Plain();
    s.backColor = kGreen;
    s.meshType = 5;
    s.meshColor = kBlue;
    const KTRect r{10, 10, 50, 40};
    ASSERT_EQ(FillBackground(page.drawer, r, s), 0);
    QImage golden = PageAt(96, 64, 48);
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 50; ++x) {
            const bool line = (x - 10) % 3 == 0 && x > 10 || (y - 10) % 3 == 0 && y > 10;
            golden.setPixel(x, y, RgbOf(line ? kBlue : kGreen));
        }
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (page.image.pixel(x, y) != golden.pixel(x, y) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

TEST(Meshes, DotPatternsStartAtTheRectanglesOwnCorner)
{
    // LIGHTPATTERN: the mesh colour at (1,1), (5,1), (3,5), (7,5) of every
    // 8 x 8 cell, the background everywhere else, also at an odd x.
    for (int left : {16, 13}) {
        Page page(96, 80, 60);
        WRBorderStyle s = Plain();
        s.backColor = kGreen;
        s.meshType = 13;
        s.meshColor = kRed;
        const KTRect r{left, 7, left + 48, 7 + 40};
        ASSERT_EQ(FillPlainBackground(page.drawer, r, s), 0);
        const std::set<std::pair<int, int>> dots{{1, 1}, {5, 1}, {3, 5}, {7, 5}};
        int wrong = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const bool dot = dots.count({(x - r.left) % 8, (y - r.top) % 8}) != 0;
                wrong += page.image.pixel(x, y) != RgbOf(dot ? kRed : kGreen);
            }
        EXPECT_EQ(wrong, 0) << "left " << left;
        EXPECT_EQ(page.image.pixel(r.right, r.top + 1), qRgb(255, 255, 255)) << "right edge outside";
    }
}

TEST(Meshes, AnUnknownMeshPaintsTheSolidColourAndAnswersMinus1AndTransparencyPaintsNothing)
{
    Page page(96, 60, 40);
    WRBorderStyle s = Plain();
    s.backColor = kGreen;
    s.meshType = 17;
    EXPECT_EQ(FillBackground(page.drawer, {10, 10, 50, 30}, s), -1);
    EXPECT_EQ(CountColour(page.image, RgbOf(kGreen)), 40 * 20);

    Page clear(96, 60, 40);
    s.meshType = 1;
    s.backTransparence = 1;
    EXPECT_EQ(FillBackground(clear.drawer, {10, 10, 50, 30}, s), 0);
    EXPECT_EQ(CountColour(clear.image, qRgb(255, 255, 255)), 60 * 40);
    ob::gdi::Region region;
    EXPECT_EQ(FillBackground(clear.drawer, {10, 10, 50, 30}, s, &region), 0);
    EXPECT_TRUE(region.IsValid()) << "the outline region is made for a transparent background too";
    EXPECT_TRUE(region.Contains({10, 10}));
    EXPECT_FALSE(region.Contains({50, 30}));
    EXPECT_EQ(CountColour(clear.image, qRgb(255, 255, 255)), 60 * 40);
}

TEST(Corners, ARoundedCornerCutsTheBackgroundAndNeedsBothHalfAxes)
{
    struct Case {
        const char* what;
        int hx, hy;
        bool cornerPainted;   // the pixel just inside the square corner
    };
    const Case cases[] = {
        {"rounded", 20, 20, false},
        {"only X set", 20, 0, true},
        {"larger than half the rectangle", 200, 200, false},
    };
    for (const Case& c : cases) {
        Page page(96, 140, 140);
        WRBorderStyle s = Plain();
        s.backColor = kGreen;
        s.round[4] = c.hx ? CornerUnits(c.hx, 96) : 0;   // TLX
        s.round[5] = c.hy ? CornerUnits(c.hy, 96) : 0;   // TLY
        const KTRect r{20, 20, 120, 100};
        ASSERT_EQ(FillBackground(page.drawer, r, s), 0) << c.what;
        EXPECT_EQ(page.image.pixel(21, 21) == RgbOf(kGreen), c.cornerPainted) << c.what;
        EXPECT_EQ(page.image.pixel(118, 98), RgbOf(kGreen)) << c.what << ": the other corners stay square";
        EXPECT_EQ(page.image.pixel(70, 60), RgbOf(kGreen)) << c.what;
    }
    // A corner larger than half: the arc spans the whole width, so the top
    // middle is the only painted pixel of the top row.
    Page page(96, 140, 140);
    WRBorderStyle s = Plain();
    s.backColor = kGreen;
    for (int i = 0; i < 8; ++i)
        s.round[i] = CornerUnits(200, 96);
    ASSERT_EQ(FillBackground(page.drawer, {20, 20, 120, 100}, s), 0);
    EXPECT_NE(page.image.pixel(30, 21), RgbOf(kGreen));
    EXPECT_EQ(page.image.pixel(70, 21), RgbOf(kGreen));
    EXPECT_NE(page.image.pixel(118, 60 - 30), RgbOf(kGreen)) << "an ellipse, not a rectangle";
}

TEST(Outlines, SquareCornersGiveFourRunsAndRoundedOnesAnArcPerCorner)
{
    Page page(96, 10, 10);
    WRBorderStyle s = Plain(true);
    std::vector<WRStroke> square = BuildOutline(page.drawer, {0, 0, 100, 50}, s);
    ASSERT_EQ(square.size(), 4u);
    for (const WRStroke& r : square)
        EXPECT_EQ(r.kind, RunStraight);
    for (int i = 0; i < 8; ++i)
        s.round[i] = CornerUnits(10, 96);
    std::vector<WRStroke> rounded = BuildOutline(page.drawer, {0, 0, 100, 50}, s);
    ASSERT_EQ(rounded.size(), 8u);
    const int kinds[8] = {RunBezier, RunStraight, RunBezier, RunStraight, RunBezier, RunStraight, RunBezier, RunStraight};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rounded[std::size_t(i)].kind, kinds[i]) << i;
    EXPECT_EQ(rounded[0].points.front().x, 0) << "the TL arc, owned by the top, opens the chain at the left middle";
    EXPECT_EQ(rounded[0].points.front().y, 10);

    // TL owned by the left side: the arc closes the chain instead.
    s.roundSel[CornerTL] = 1;
    std::vector<WRStroke> leftOwned = BuildOutline(page.drawer, {0, 0, 100, 50}, s);
    ASSERT_EQ(leftOwned.size(), 8u);
    EXPECT_EQ(leftOwned.front().kind, RunStraight);
    EXPECT_EQ(leftOwned.back().kind, RunBezier);
    EXPECT_EQ(leftOwned.back().points.back().x, 10);
    EXPECT_EQ(leftOwned.back().points.back().y, 0);
}

// The outline region is the area the chain of outline runs encloses, the
// same path whether the corners are rounded or square, whatever the sides'
// looks, on a device whose mapping is not one to one too.
TEST(Outlines, TheOutlineRegionIsTheAreaTheOutlineRunsEnclose)
{
    struct Case {
        const char* what;
        KTRect r;
        int cornerPixels;   // every corner's half-axes; 0 for square
        std::uint32_t type;
        bool flatTop;
    };
    const Case cases[] = {
        {"square", {20, 30, 220, 130}, 0, wrLINETYPE_SOLID, false},
        {"square, dashed hidden sides, caps differing", {20, 30, 220, 130}, 0, wrLINETYPE_DASHDOT, true},
        {"square, no height", {20, 30, 220, 30}, 0, wrLINETYPE_SOLID, false},
        {"square, negative corner", {-40, -10, 60, 90}, 0, wrLINETYPE_DOT, false},
        {"a radius too small for a pixel", {20, 30, 220, 130}, -1, wrLINETYPE_SOLID, false},
        {"rounded", {20, 30, 220, 130}, 12, wrLINETYPE_SOLID, false},
        {"rounded, no height", {20, 30, 220, 30}, 12, wrLINETYPE_SOLID, false},
    };
    for (const bool zoomed : {false, true}) {
        for (const Case& c : cases) {
            Page page(96, 300, 200);
            if (zoomed) {
                page.dc.SetMapMode(ob::gdi::MM_ANISOTROPIC);
                page.dc.SetWindowExt(QSize(100, 100));
                page.dc.SetViewportExt(QSize(150, 120));
                page.dc.SetViewportOrg(QPoint(7, 5));
            }
            WRBorderStyle s = Plain();
            for (int i = 0; i < 4; ++i)
                s.type[i] = c.type;
            s.cap[SideTop] = c.flatTop ? wrENDCAP_FLAT : 0;
            for (int i = 0; i < 8; ++i)
                s.round[i] = c.cornerPixels > 0 ? CornerUnits(c.cornerPixels, 96) : c.cornerPixels < 0 ? 100 : 0;
            // The runs the outline region has always been traced from.
            WRBorderStyle shape = s;
            for (int b = 0; b < 4; ++b) {
                shape.width[b] = 0;
                shape.type[b] = wrLINETYPE_SOLID;
                shape.visible[b] = 1;
            }
            const ob::gdi::Region traced = page.drawer.OutlineRegion(BuildOutline(page.drawer, c.r, shape));
            const ob::gdi::Region region = GetOutlineRegion(page.drawer, c.r, s);
            const std::string what = std::string(c.what) + (zoomed ? ", zoomed" : "");
            ASSERT_TRUE(traced.IsValid()) << what;
            ASSERT_TRUE(region.IsValid()) << what;
            EXPECT_EQ(region.devicePath(), traced.devicePath()) << what;
            EXPECT_EQ(region.deviceRect(), traced.deviceRect()) << what;
        }
    }
}

TEST(Outlines, ADashPhaseRunsOnFromTheTopSideThroughARoundedCornerIntoTheRightSide)
{
    Page page(96, 10, 10);
    WRBorderStyle s = Plain(true);
    for (int i = 0; i < 4; ++i) {
        s.type[i] = wrLINETYPE_DASH;
        s.width[i] = 3.0f;
    }
    s.round[6] = s.round[7] = CornerUnits(20, 96);   // TR
    const std::vector<WRStroke> runs = BuildOutline(page.drawer, {0, 0, 103, 77}, s);
    // top, TR arc, right, bottom, left
    ASSERT_EQ(runs.size(), 5u);
    const WRStroke &top = runs[0], &arc = runs[1], &right = runs[2];
    ASSERT_EQ(arc.kind, RunBezier);
    // Each run starts where and in the pattern state the run before ended.
    EXPECT_EQ(arc.points.front().x, top.points.back().x);
    EXPECT_EQ(right.points.front().y, arc.points.back().y);
    WRStroke probe;
    probe.ContinueFrom(top);
    EXPECT_EQ(probe.penUpParity, arc.penUpParity);
    EXPECT_EQ(runs[3].points.front().x, 103) << "square BR corner: the bottom starts at the corner";
}

TEST(DoubleBorders, FourDouble2SidesDrawAThinOuterAndAThickInnerOutline)
{
    // 10 pt at 600 dpi: L = 83; outer 8 px centred 37 outside, inner 50 px centred 25 inside.
    Page page(600, 800, 800);
    WRBorderStyle s = Plain(true);
    for (int i = 0; i < 4; ++i) {
        s.type[i] = wrLINETYPE_DOUBLE2;
        s.width[i] = 10.0f;
        s.cap[i] = wrENDCAP_FLAT;
    }
    ASSERT_EQ(DrawBorder(page.drawer, {200, 200, 600, 600}, s), 0);
    const std::vector<int> rows = InkedRows(page.image, 400, 0, 400);
    std::vector<int> thin, thick;
    for (int y : rows)
        (y < 180 ? thin : thick).push_back(y);
    ASSERT_EQ(thin.size(), 8u);
    ASSERT_EQ(thick.size(), 50u);
    EXPECT_EQ(thin.front() + 4, 200 - 37);
    EXPECT_EQ(thick.front() + 25, 200 + 25);
    // The same on the left side.
    const auto cols = RowRuns(page.image, 400, 100, 300);
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[1], (std::pair<bool, int>{true, 8}));
    EXPECT_EQ(cols[3], (std::pair<bool, int>{true, 50}));
}

TEST(DoubleBorders, ADouble1TopWithSolidSidesIsTwoThinLinesAndAPlainPass)
{
    Page page(600, 800, 800);
    WRBorderStyle s = Plain(true);
    s.type[SideTop] = wrLINETYPE_DOUBLE1;
    s.width[SideTop] = 10.0f;
    for (int i = 0; i < 4; ++i)
        s.cap[i] = wrENDCAP_FLAT;
    ASSERT_EQ(DrawBorder(page.drawer, {200, 200, 600, 600}, s), 0);
    const std::vector<int> rows = InkedRows(page.image, 400, 0, 400);
    std::vector<int> above, below;
    for (int y : rows)
        (y < 200 ? above : below).push_back(y);
    EXPECT_EQ(above.size(), 8u);
    EXPECT_EQ(below.size(), 8u);
    EXPECT_EQ(above.front() + 4, 200 - 37);
    EXPECT_EQ(below.front() + 4, 200 + 37);
    EXPECT_EQ(InkedRows(page.image, 400, 400, 800), (std::vector<int>{600})) << "the bottom: a solid hairline";
    EXPECT_TRUE(Ink(page.image, 200, 400)) << "the left side in the plain pass";
}

TEST(DoubleBorders, LowResolutionsAndRecordWidthsStillFinish)
{
    for (int dpi : {30, 10}) {
        Page page(dpi, 200, 200);
        WRBorderStyle s = Plain(true);
        for (int i = 0; i < 4; ++i) {
            s.type[i] = std::uint32_t(i + 1);
            s.width[i] = 1e30f;
        }
        for (int i = 0; i < 8; ++i)
            s.round[i] = 2000000;
        s.meshType = 9;
        EXPECT_EQ(FillBackground(page.drawer, {5, 5, 190, 150}, s), 0) << dpi;
        EXPECT_EQ(DrawBorder(page.drawer, {5, 5, 190, 150}, s), 0) << dpi;
    }
}

TEST(DoubleBorders, ADamagedRecordsCornerRadiusOfInt32MinDrawsASquareCorner)
{
    // A corner radius below 0 draws a square corner; the passes of a double
    // border grow and shrink the radius, and the inner one must not wrap it
    // round into a huge rounded corner.
    WRBoxPropertyBlock b;
    ASSERT_EQ(LoadBoxRecord(ByteView(ReadHexFixture("box_round_min.hex")), false, b), WR_OK);
    ASSERT_EQ(b.style.round[4], std::numeric_limits<std::int32_t>::min());
    WRBorderStyle square = b.style;
    square.round[4] = square.round[5] = 0;
    const auto draw = [](const WRBorderStyle& s) {
        Page page(600, 800, 800);
        EXPECT_EQ(DrawBorder(page.drawer, {200, 200, 600, 600}, s), 0);
        return page.image;
    };
    const QImage damaged = draw(b.style);
    EXPECT_TRUE(Ink(damaged, 226, 226)) << "the inner outline's square top left corner";
    EXPECT_TRUE(damaged == draw(square));
}

TEST(Ellipses, ADashedEllipseKeepsOneDashPhaseRoundItsFourQuarters)
{
    Page page(96, 10, 10);
    WREllipseStyle s;
    s.setCircleDefaults();
    s.lineType = wrLINETYPE_DASH;
    s.lineWidth = 3.0f;
    const std::vector<WRStroke> runs = BuildEllipseRuns(page.drawer, {0, 0, 301, 197}, s);
    ASSERT_EQ(runs.size(), 4u);
    // A fresh pattern would start every quarter with a whole first dash; a
    // continued one starts where the quarter before stopped.
    int continuedMidEntry = 0;
    for (std::size_t q = 1; q < 4; ++q) {
        EXPECT_EQ(runs[q].points.front().x, runs[q - 1].points.back().x) << q;
        EXPECT_EQ(runs[q].points.front().y, runs[q - 1].points.back().y) << q;
        WRStroke probe;
        probe.ContinueFrom(runs[q - 1]);
        EXPECT_EQ(runs[q].penUpParity, probe.penUpParity) << q;
        continuedMidEntry += probe.remaining != probe.dashes[std::size_t(probe.dashIndex)];
    }
    EXPECT_GT(continuedMidEntry, 0) << "at least one quarter boundary falls inside a dash or gap";
    // Hidden outline: the runs walk but draw nothing.
    s.lineVisible = 0;
    Page hidden(96, 320, 220);
    EXPECT_EQ(DrawEllipse(hidden.drawer, {0, 0, 301, 197}, s), 0);
    EXPECT_EQ(CountColour(hidden.image, qRgb(255, 255, 255)), 320 * 220);
}

// Styled lines through the drawer, measured on page images: dash lengths
// from the unit rules, wave zigzags, double lines, resolutions that would
// stall a walk, widths read from records.
#include "PageSupport.h"
#include "WRDrawer.h"
#include "WRStyles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace wr;

namespace {

WRLineStyle Style(std::uint32_t type, float width, std::uint32_t cap = wrENDCAP_ROUND, std::uint32_t colour = 0)
{
    WRLineStyle s;
    s.setLineDefaults();
    s.lineType = type;
    s.lineWidth = width;
    s.lineCap = cap;
    s.lineColor = colour;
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

} // namespace

TEST(UnitRules, PointsBecomeEvenDeviceUnitsAndRecordWidthsAreTamedFirst)
{
    struct Case {
        float points;
        int res;
        int device;
        int even;
    };
    const Case cases[] = {
        {0.5f, 600, 4, 4},   {2.25f, 96, 3, 4},    {10.0f, 600, 83, 84}, {0.0f, 600, 0, 0},
        {0.37f, 96, 0, 0},   {0.375f, 96, 1, 2},   {-3.0f, 600, 0, 0},   {1000.0f, 72, 50, 50},
        {std::numeric_limits<float>::quiet_NaN(), 600, 0, 0},
        {std::numeric_limits<float>::infinity(), 72, 50, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointsToDevice(c.points, c.res), c.device) << c.points << " pt at " << c.res;
        EXPECT_EQ(MadeEven(PointsToDevice(c.points, c.res)), c.even) << c.points << " pt at " << c.res;
    }
    EXPECT_EQ(PixelsPerPoint(600), 8);
    EXPECT_EQ(PixelsPerPoint(96), 1);
    EXPECT_EQ(PixelsPerPoint(30), 1) << "never 0: a walk by zero units never ends";
    EXPECT_EQ(MadeEven(-3), -4);
}

TEST(DashedLines, AHalfPointDashAt600DpiDraws48PixelDashesAnd16PixelGaps)
{
    // Pen 4 px, unit max(4, 8) = 8: entries 48, 16.
    Page page(600, 1200, 100);
    ASSERT_EQ(page.drawer.DrawLine(100, 50, 1100, 50, Style(wrLINETYPE_DASH, 0.5f, wrENDCAP_FLAT)), 0);
    const auto runs = RowRuns(page.image, 50, 100, 1100);
    ASSERT_GE(runs.size(), 30u);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i].second, runs[i].first ? 48 : 16) << "run " << i;
    EXPECT_TRUE(runs[0].first) << "the line starts with a dash";
    EXPECT_EQ(InkedRows(page.image, 120, 0, 100), (std::vector<int>{48, 49, 50, 51})) << "4 px wide";

    // Round ends reach half the pen beyond each dash.
    Page round(600, 1200, 100);
    ASSERT_EQ(round.drawer.DrawLine(100, 50, 1100, 50, Style(wrLINETYPE_DASH, 0.5f, wrENDCAP_ROUND)), 0);
    const auto roundRuns = RowRuns(round.image, 50, 110, 1000);
    EXPECT_EQ(roundRuns[1], (std::pair<bool, int>{false, 12}));
    EXPECT_EQ(roundRuns[2], (std::pair<bool, int>{true, 52}));
}

TEST(DashedLines, PatternsFollowTheTableAndSlopedLinesMeasureAlongTheLine)
{
    struct Case {
        std::uint32_t type;
        std::vector<int> entries;   // at 96 dpi, 3 pt: pen 4, unit 4
    };
    const Case cases[] = {
        {wrLINETYPE_DOT, {8, 8}},
        {wrLINETYPE_DASHDOT, {24, 8, 8, 8}},
        {wrLINETYPE_DASHDOT2, {24, 8, 8, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        Page page(96, 400, 40);
        ASSERT_EQ(page.drawer.DrawLine(10, 20, 390, 20, Style(c.type, 3.0f, wrENDCAP_FLAT)), 0);
        const auto runs = RowRuns(page.image, 20, 10, 390);
        for (std::size_t i = 0; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i].second, c.entries[i % c.entries.size()]) << "type " << c.type << " run " << i;
    }
    // A 3-4-5 slope: a 48-unit dash ends 48 units along the line.
    WRStroke run;
    run.penWidth = 4;
    run.SetPattern(wrLINETYPE_DASH, 8);
    run.ResetPattern();
    run.Start({0, 0});
    run.WalkSegment({400, 300});
    ASSERT_GE(run.points.size(), 3u);
    EXPECT_EQ(run.points[1].x, 38);   // 48 × 0.8 = 38.4
    EXPECT_EQ(run.points[1].y, 29);   // 48 × 0.6 = 28.8
    EXPECT_EQ(run.points[2].x, 51);   // 64 × 0.8 = 51.2
}

TEST(DashedLines, ASegmentOfWholePatternsListsItsEndTwice)
{
    WRStroke run;
    run.SetDashes({10, 10});
    run.ResetPattern();
    run.Start({0, 0});
    run.WalkSegment({40, 0});
    const std::vector<int> xs = [&] {
        std::vector<int> v;
        for (const KTPoint& p : run.points)
            v.push_back(p.x);
        return v;
    }();
    EXPECT_EQ(xs, (std::vector<int>{0, 10, 20, 30, 40, 40}));
    EXPECT_EQ(run.remaining, 10);
    EXPECT_EQ(run.dashIndex, 0);
}

TEST(WaveLines, A225PointWaveAt96DpiIsAZigzagOfAmplitude4)
{
    const std::vector<KTPoint> v = WaveVertices(10, 50, 110, 50, 4);
    ASSERT_EQ(v.size(), 26u);
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].x, 10 + 4 * int(i)) << i;
        EXPECT_EQ(v[i].y, i % 2 ? 52 : 48) << i;
    }
    Page page(96, 200, 100);
    ASSERT_EQ(page.drawer.DrawLine(10, 50, 110, 50, Style(wrLINETYPE_WAVE, 2.25f)), 0);
    for (const KTPoint& p : v)
        EXPECT_TRUE(Ink(page.image, p.x, p.y)) << p.x << "," << p.y;
    // A 1-px pen: every inked pixel lies on the zigzag band, one per column
    // between the turns.
    EXPECT_EQ(InkedRows(page.image, 12, 40, 60), (std::vector<int>{50}));
    EXPECT_TRUE(InkedRows(page.image, 130, 0, 100).empty());
}

TEST(WaveLines, ItsLastVertexLiesOnTheLineJoiningTheRailEnds)
{
    // 103 is no multiple of the 4-unit step: the last zig is cut at x = 103.
    const std::vector<KTPoint> v = WaveVertices(0, 0, 103, 0, 4);
    EXPECT_EQ(v.back().x, 103);
    EXPECT_EQ(v.front().y, -2);
    // Steep and backwards lines run the same way along their own axis.
    const std::vector<KTPoint> up = WaveVertices(0, 100, 0, 0, 4);
    EXPECT_EQ(up.front().x, -2);
    EXPECT_EQ(up.back().y, 0);
    for (std::size_t i = 1; i < up.size(); ++i)
        EXPECT_LT(up[i].y, up[i - 1].y);
}

TEST(WaveLines, TooThinAWaveIsDrawnSolid)
{
    Page page(96, 200, 60);
    // 0.3 pt converts to 0 at 96 dpi: a solid hairline.
    ASSERT_EQ(page.drawer.DrawLine(10, 30, 110, 30, Style(wrLINETYPE_WAVE, 0.3f)), 0);
    EXPECT_EQ(RowRuns(page.image, 30, 10, 110), (std::vector<std::pair<bool, int>>{{true, 100}}));
}

TEST(DoubleLines, Double2OfTenPointsPutsTheThinBandAboveWhenDrawnLeftToRight)
{
    // L = 83 px; thin band 8 px centred 37 above, thick band 50 px centred 25 below.
    struct Case {
        int x1, x2;
        int thinCentre, thickCentre;
    };
    for (const Case c : {Case{100, 500, 300 - 37, 300 + 25}, Case{500, 100, 300 + 37, 300 - 25}}) {
        Page page(600, 600, 600);
        ASSERT_EQ(page.drawer.DrawLine(c.x1, 300, c.x2, 300, Style(wrLINETYPE_DOUBLE2, 10.0f, wrENDCAP_FLAT)), 0);
        const std::vector<int> rows = InkedRows(page.image, 300, 0, 600);
        std::vector<int> thin, thick;
        for (int y : rows)
            (std::abs(y - c.thinCentre) < 10 ? thin : thick).push_back(y);
        ASSERT_EQ(thin.size(), 8u) << "from " << c.x1;
        ASSERT_EQ(thick.size(), 50u) << "from " << c.x1;
        EXPECT_EQ(thin.front() + 4, c.thinCentre);
        EXPECT_EQ(thick.front() + 25, c.thickCentre);
        EXPECT_EQ(thin.back() - thin.front(), 7) << "one band, no gap";
        EXPECT_EQ(thick.back() - thick.front(), 49);
    }
}

TEST(DoubleLines, Double1AndDouble3AndAVerticalLine)
{
    // Vertical DOUBLE3 of 10 pt at 600 dpi drawn downwards: first (thick,
    // 3/10) to the left-hand side of travel, which is +x for a downward line.
    Page page(600, 600, 600);
    ASSERT_EQ(page.drawer.DrawLine(300, 100, 300, 500, Style(wrLINETYPE_DOUBLE3, 10.0f, wrENDCAP_FLAT)), 0);
    const auto runs = RowRuns(page.image, 300, 200, 400);
    // paper, thin (8) at 300 - 37, paper, thick (50) at 300 + 25, paper
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1], (std::pair<bool, int>{true, 8}));
    EXPECT_EQ(runs[3], (std::pair<bool, int>{true, 50}));
    EXPECT_EQ(200 + runs[0].second + 4, 300 - 37);
}

TEST(LowResolutions, WalksAndHatchesStillAdvanceAt30And10Dpi)
{
    for (int dpi : {30, 10}) {
        Page page(dpi, 300, 300);
        for (std::uint32_t type : {wrLINETYPE_DASH, wrLINETYPE_DOT, wrLINETYPE_DASHDOT2, wrLINETYPE_WAVE}) {
            EXPECT_EQ(page.drawer.DrawLine(0, 10, 290, 280, Style(type, 0.0f)), 0) << dpi << " dpi type " << type;
            EXPECT_EQ(page.drawer.DrawLine(0, 10, 290, 280, Style(type, 2.25f)), 0) << dpi << " dpi type " << type;
        }
    }
}

TEST(Lines, ANewLineIsABlackHairlineAndAReferenceResolutionScalesThePoints)
{
    Page page(96, 200, 100);
    ASSERT_EQ(page.drawer.DrawLine(10, 20, 150, 20, Style(wrLINETYPE_SOLID, 0.0f)), 0);
    EXPECT_EQ(InkedRows(page.image, 80, 0, 100), (std::vector<int>{20}));
    EXPECT_EQ(page.image.pixel(80, 20), qRgb(0, 0, 0));

    // Points given for a 192-dpi reference land at half the place on a 96-dpi target.
    Page scaled(96, 200, 100);
    scaled.drawer.Attach(scaled.dc.handle(), 0, 96, 96, 192, 192);
    ASSERT_EQ(scaled.drawer.DrawLine(20, 80, 300, 80, Style(wrLINETYPE_SOLID, 0.0f)), 0);
    EXPECT_EQ(InkedRows(scaled.image, 80, 0, 100), (std::vector<int>{40}));
    EXPECT_FALSE(Ink(scaled.image, 155, 40));
}

TEST(Lines, WithoutADeviceContextTheDrawerAnswersMinus11)
{
    WRDrawer drawer;
    drawer.Attach(0, 0, 96, 96, 96, 96);
    EXPECT_EQ(drawer.DrawLine(0, 0, 10, 10, Style(wrLINETYPE_SOLID, 1.0f)), -11);
    EXPECT_EQ(drawer.DrawLine(0, 0, 10, 10, Style(wrLINETYPE_DOUBLE1, 3.0f)), -11);
}

// Rubber bands on a device context: an XOR outline that a second identical
// call erases, clipped when asked, with the Shift constraint written back.
#include "PageSupport.h"
#include "WRHitTests.h"

#include <gtest/gtest.h>

using namespace wr;

// A white page pixel is 0xFFFFFF, so an XOR shows 0xFF0000 there only if the operand is its
// complement, 0x00FFFF; a second XOR with the same operand brings white back.
TEST(RubberBands, DrawingTwiceLeavesThePageAsItWasAndOnceShowsTheColour)
{
    using Band = KTResult (*)(KTDC, KTRect*, const KTRect*, uint32_t, uint32_t);
    struct Case {
        const char* what;
        Band band;
        KTRect r;
        QPoint on, off;
    };
    // The off points sit close enough to catch a filled shape: (30, 25) is inside the rectangle,
    // and (12, 12) lies within the ellipse's bounding box but outside its curve. Its on point has
    // x = (10 + 60) / 2 = 35, the topmost pixel.
    const Case cases[] = {
        {"rectangle", RubberBandRect, {10, 10, 60, 40}, {30, 10}, {30, 25}},
        {"line", RubberBandLine, {10, 10, 60, 10}, {30, 10}, {30, 12}},
        {"ellipse", RubberBandEllipse, {10, 10, 60, 40}, {35, 10}, {12, 12}},
    };
    for (const Case& c : cases) {
        QImage page = PageAt(96, 80, 60);
        ob::gdi::DeviceContext dc(&page);
        // The band takes a writable rectangle, so each case works on a copy, and both calls must
        // get the same one or the second would not erase the first.
        KTRect r = c.r;
        ASSERT_EQ(c.band(dc.handle(), &r, nullptr, 0, 0xFF0000), 0) << c.what;
        EXPECT_EQ(page.pixel(c.on), RgbOf(0xFF0000)) << c.what;
        EXPECT_EQ(page.pixel(c.off), qRgb(255, 255, 255)) << c.what;
        ASSERT_EQ(c.band(dc.handle(), &r, nullptr, 0, 0xFF0000), 0) << c.what;
        EXPECT_EQ(CountColour(page, qRgb(255, 255, 255)), 80 * 60) << c.what << ": erased";
    }
}

TEST(RubberBands, AClipRectangleAndTheShiftConstraint)
{
    QImage page = PageAt(96, 80, 60);
    ob::gdi::DeviceContext dc(&page);
    KTRect r{10, 10, 60, 40};
    const KTRect clip{0, 0, 30, 60};
    ASSERT_EQ(RubberBandRect(dc.handle(), &r, &clip, 0, 0x0000FF), 0);
    EXPECT_EQ(page.pixel(20, 10), RgbOf(0x0000FF));
    EXPECT_EQ(page.pixel(40, 10), qRgb(255, 255, 255)) << "cut at the clip rectangle";

    // A null context is accepted here: nothing is drawn, yet the 200 by 50 drag is still cut to 50
    // by 50.
    KTRect drag{0, 0, 200, 50};
    ASSERT_EQ(RubberBandRect(0, &drag, nullptr, 0x8000, 0), 0);
    EXPECT_EQ(drag.right, 50) << "a square of the shorter side, written back";
    KTRect point{5, 5, 5, 5};
    EXPECT_EQ(RubberBandEllipse(dc.handle(), &point, nullptr, 0, 0), -1);
    EXPECT_EQ(RubberBandRect(dc.handle(), nullptr, nullptr, 0, 0), -7);
    // The drag is a 50 by 50 square by now, so the refusal cannot come from an empty rectangle as
    // it does for the point above.
    EXPECT_EQ(RubberBandLine(0xFFFFFF00u, &drag, nullptr, 0, 0), -1) << "a handle that names no context";
}

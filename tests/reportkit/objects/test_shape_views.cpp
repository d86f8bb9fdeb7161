// Box, circle, line and frame views drawing their shapes on page images:
// fills, outlines, double outlines, and a frame that has its children drawn
// by its site between its background and its border, clipped to its outline
// and placed at its corner.
#include "DrawTestSupport.h"
#include "FrameSite.h"
#include "ObjectTestSupport.h"
#include "PageSupport.h"
#include "WRClassCatalogue.h"

#include <gtest/gtest.h>

#include <functional>

using ob::automation::Variant;
namespace av = ob::automation;

namespace {

// Colours put into properties carry red in the low byte, the reverse of a QRgb, so they go through
// RgbOf before they are compared with a pixel.
constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr int32_t kMm = 10000;   // report units
const QRgb kWhite = qRgb(255, 255, 255);

// A report object made as the engine makes one, with a site of its own.
struct Shape {
    WIObject* object = nullptr;
    WIDispatch* dispatch = nullptr;
    // Uses EXPECT throughout, as the ASSERT macros return from the function and cannot be used in
    // a constructor. The site is set first, then InitNew gives the object its starting state, so
    // properties put later by a test are not overwritten. The site is a plain pointer and must
    // outlive the shape.
    Shape(KTClassId clsid, WIContainer* site, KTRect r)
    {
        EXPECT_EQ(KCreateObject(&clsid, &kt::IID_WIObject, reinterpret_cast<void**>(&object)), 0);
        object->SetSite(site);
        EXPECT_EQ(object->QueryInterface(&clsid, reinterpret_cast<void**>(&dispatch)), 0);
        WIPersistStream* p = nullptr;
        object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p));
        EXPECT_EQ(p->InitNew(), 0);
        p->Release();
        EXPECT_EQ(object->SetObjectRect(&r), 0);
    }
    ~Shape()
    {
        // The constructor obtained two references, one from creation and one from QueryInterface,
        // and each is given back here. A copied Shape would give them back twice, which is why
        // copying is deleted.
        dispatch->Release();
        object->Release();
    }
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    void put(int32_t id, Variant v) { EXPECT_EQ(av::invoke(dispatch, id, av::INVOKE_PROPERTYPUT, {v}, nullptr), 0) << id; }
    WIObjectView* view() { return View(object); }
};

struct Views : ::testing::Test {
    FakeSite site;
    FrameSite frameSite;
    void SetUp() override
    {
        // With conversion off, lengths put by the tests are taken as report units, so a test can
        // write 10 * kMm directly.
        site.converts = false;
        frameSite.converts = false;
    }
};

// Returns the leftmost column of the row with exactly this colour, or -1 when there is none, so
// callers must rule out -1 before doing sums with it.
int FirstInkedColumn(const QImage& image, int y, QRgb colour)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == colour)
            return x;
    return -1;
}

} // namespace

TEST_F(Views, ABoxDrawsItsBackgroundThenItsBorder)
{
    QImage image = PageAt(96, 200, 150);
    ob::gdi::DeviceContext dc(&image);
    // 96 dpi: 1 inch = 254000 units = 96 px.
    Shape box(kt::CLSID_WRBox30, &site, {254000 / 4, 254000 / 4, 254000, 254000});
    box.put(100, Variant::ui4(kGreen));
    // Without this the colour put for the bottom would not be the bottom's alone; the top is
    // expected to stay black.
    box.put(220, Variant::boolean(0));  // sides set one by one
    box.put(241, Variant::ui4(kRed));   // bottom colour
    ASSERT_EQ(DrawView(box.view(), dc, nullptr, 1), 0);
    EXPECT_EQ(image.pixel(60, 60), RgbOf(kGreen));
    EXPECT_EQ(image.pixel(60, 24), qRgb(0, 0, 0)) << "top";
    EXPECT_EQ(image.pixel(60, 96), RgbOf(kRed)) << "bottom over the background's edge";
    EXPECT_EQ(image.pixel(23, 60), kWhite);
    // A level of 0 means that each state the view saved on the context was restored, so later
    // drawing is not left with its clip or origin.
    EXPECT_EQ(dc.SaveLevel(), 0);
}

TEST_F(Views, ACircleFillsInsideItsEllipseAndStrokesItsOutline)
{
    struct Case {
        const char* what;
        bool transparent, outline;
        QRgb centre, onOutline;
    };
    // Property 102 switches the fill off and 214 shows the outline. With the outline hidden, the
    // fill itself must reach the top of the ellipse, so that pixel turns green and not white.
    const Case cases[] = {
        {"fill and outline", false, true, RgbOf(kGreen), RgbOf(kRed)},
        {"transparent", true, true, kWhite, RgbOf(kRed)},
        {"outline hidden", false, false, RgbOf(kGreen), RgbOf(kGreen)},
    };
    for (const Case& c : cases) {
        QImage image = PageAt(96, 200, 200);
        ob::gdi::DeviceContext dc(&image);
        Shape circle(kt::CLSID_WRCircle30, &site, {0, 0, 254000, 254000});   // 0..96 px square
        circle.put(100, Variant::ui4(kGreen));
        circle.put(210, Variant::ui4(kRed));
        circle.put(102, Variant::boolean(c.transparent ? -1 : 0));
        circle.put(214, Variant::boolean(c.outline ? -1 : 0));
        ASSERT_EQ(DrawView(circle.view(), dc, nullptr, 1), 0) << c.what;
        EXPECT_EQ(image.pixel(48, 48), c.centre) << c.what;
        EXPECT_EQ(image.pixel(48, 0), c.onOutline) << c.what << ": top of the ellipse";
        // From the centre (48, 48) this pixel is 45 * 1.41 = 64 px away, beyond the radius of 48.
        EXPECT_EQ(image.pixel(3, 3), kWhite) << c.what << ": outside the ellipse, inside its rectangle";
    }
}

TEST_F(Views, ADouble3CircleHasAThickOuterAndAThinInnerOutline)
{
    // 10 pt at 600 dpi: L = 83; outer 50 px centred 25 outside, inner 8 px centred 37 inside.
    QImage image = PageAt(600, 1000, 1000);
    ob::gdi::DeviceContext dc(&image);
    const int32_t px = 254000 / 600;
    Shape circle(kt::CLSID_WRCircle30, &site, {200 * px, 200 * px, 800 * px, 800 * px});
    circle.put(212, R4(10.0f));
    circle.put(211, Variant::ui4(7));
    circle.put(213, Variant::ui4(1));
    // No fill, so the row measured below holds nothing but the two outlines.
    circle.put(102, Variant::boolean(-1));
    ASSERT_EQ(DrawView(circle.view(), dc, nullptr, 1), 0);
    // Row 500 passes through the circle's centre, where the left edge is vertical and the widths
    // read true. The five runs are blank, thick band, gap, thin band, blank.
    const auto runs = RowRuns(image, 500, 100, 400);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].second, 50);
    EXPECT_EQ(runs[3].second, 8);
    // The scan starts at column 100. The thick band covers 150 to 199, so its middle is 100 + 50 +
    // 25 = 175; the thin one starts at 233, and 233 + 4 = 237.
    EXPECT_EQ(100 + runs[0].second + 25, 200 - 25) << "thick band centred 25 outside the left edge";
    EXPECT_EQ(100 + runs[0].second + runs[1].second + runs[2].second + 4, 200 + 37);
}

TEST_F(Views, ALineViewDrawsFromItsStartToItsEndMovedByTheOffset)
{
    QImage image = PageAt(96, 200, 100);
    ob::gdi::DeviceContext dc(&image);
    const int32_t px = 254000 / 96;
    // The start lies to the right of the end, so the line runs leftwards. Its y of 20 px plus the
    // offset of 30 px puts it on row 50, and both end pixels are drawn: columns 10 to 150 make
    // 141.
    Shape line(kt::CLSID_WRLine30, &site, {150 * px, 20 * px, 10 * px, 20 * px});
    ASSERT_EQ(DrawView(line.view(), dc, nullptr, 1, 0, 30 * px), 0);
    EXPECT_EQ(RowRuns(image, 50, 0, 200),
              (std::vector<std::pair<bool, int>>{{false, 10}, {true, 141}, {false, 49}}));
}

TEST_F(Views, AFrameMoved10MmDrawsItsChild236PixelsFurtherRightClippedAtItsRoundedOutline)
{
    // 600 dpi; frame 10..50 mm across, 10..40 mm down, TR corner rounded;
    // a green child box from 30 mm to 60 mm across (past the frame's right edge).
    auto draw = [&](int32_t frameLeft, QImage& image) {
        ob::gdi::DeviceContext dc(&image);
        Shape frame(kt::CLSID_WRFrame30, &frameSite, {frameLeft, 10 * kMm, frameLeft + 40 * kMm, 40 * kMm});
        frame.put(102, Variant::boolean(-1));
        frame.put(286, Variant::length(10 * kMm));   // RoundTRX (and, synchronised, every corner)
        frame.put(287, Variant::length(10 * kMm));   // RoundTRY
        // The child's rectangle is relative to the frame: 30 mm inside a frame at 10 mm starts at
        // 40 mm on the page, or 945 px.
        Shape child(kt::CLSID_WRBox30, &site, {30 * kMm, 0, 60 * kMm, 20 * kMm});
        child.put(100, Variant::ui4(kGreen));
        frameSite.children = {child.view()};
        const KTResult r = DrawView(frame.view(), dc, nullptr, 1);
        // Checked after the clip to the outline has been used, since a clip left on the context
        // would cut whatever is drawn next.
        EXPECT_EQ(dc.SaveLevel(), 0);
        return r;
    };
    QImage at = PageAt(600, 1800, 1000), moved = PageAt(600, 1800, 1000);
    ASSERT_EQ(draw(10 * kMm, at), 0);
    ASSERT_EQ(draw(20 * kMm, moved), 0);
    // The site keeps what it saw last, so these are the values of the second drawing, with the
    // frame at 20 mm.
    EXPECT_EQ(frameSite.seenX, 20 * kMm) << "the children's offset is the frame's corner";
    EXPECT_EQ(frameSite.seenY, 10 * kMm);
    // The row lies below the 10 mm rounding of the top corners, which ends at 20 mm, and above
    // that of the bottom ones, which begins at 30 mm, so the right edge is straight here.
    const int y = 600;   // 25.4 mm down, inside frame and child
    const int x0 = FirstInkedColumn(at, y, RgbOf(kGreen)), x1 = FirstInkedColumn(moved, y, RgbOf(kGreen));
    ASSERT_GT(x0, 0);
    // 10 mm are 10 / 25.4 * 600 = 236.2 px. Taking the difference of two drawings removes the
    // width of the child's own border from the result.
    EXPECT_EQ(x1 - x0, 236);
    // Cut at the frame's right edge (50 mm = 1181 px), not at the child's (60 mm).
    EXPECT_EQ(at.pixel(1175, y), RgbOf(kGreen));
    EXPECT_NE(at.pixel(1190, y), RgbOf(kGreen));
    // The rounded TR corner cuts the child near the corner.
    const int topRight = 1181 - 3, top = 236 + 3 + 1;
    EXPECT_NE(at.pixel(topRight, top), RgbOf(kGreen)) << "outside the arc";
    EXPECT_EQ(at.pixel(1000, top + 200), RgbOf(kGreen));
}

TEST_F(Views, FrameFlagsAndUpdateRectanglesDecideWhatIsDrawn)
{
    struct Case {
        const char* what;
        uint32_t flags;
        bool withUpdate;
        KTRect update;
        int childCalls;
        bool background, border;
    };
    // Bit 0 asks for the frame's own picture and its children; 0x20000000 asks for the children
    // alone. The update rectangles are in pixels, unlike the frame's, which covers 20 to 100 px:
    // 40 to 60 meets it and 150 to 190 does not, and then not even the children are asked for.
    const Case cases[] = {
        {"own picture", 1, false, {}, 1, true, true},
        {"children only", 0x20000000, false, {}, 1, false, false},
        {"nothing", 0, false, {}, 0, false, false},
        {"update meets", 1, true, {40, 40, 60, 60}, 1, true, true},
        {"update misses", 1, true, {150, 150, 190, 190}, 0, false, false},
    };
    const int32_t px = 254000 / 96;
    for (const Case& c : cases) {
        QImage image = PageAt(96, 200, 200);
        ob::gdi::DeviceContext dc(&image);
        // The fixture's site serves all cases of this loop, so its counters must start from 0 in
        // each.
        frameSite.drawCalls = frameSite.endCalls = 0;
        Shape frame(kt::CLSID_WRFrame30, &frameSite, {20 * px, 20 * px, 100 * px, 100 * px});
        frame.put(100, Variant::ui4(kBlue));
        Shape child(kt::CLSID_WRBox30, &site, {10 * px, 10 * px, 30 * px, 30 * px});
        child.put(100, Variant::ui4(kGreen));
        frameSite.children = {child.view()};
        ASSERT_EQ(DrawView(frame.view(), dc, c.withUpdate ? &c.update : nullptr, c.flags), 0) << c.what;
        EXPECT_EQ(frameSite.drawCalls, c.childCalls) << c.what;
        // Equal counts of draw and end calls show that children's drawing, once begun at the site,
        // is also ended.
        EXPECT_EQ(frameSite.endCalls, c.childCalls) << c.what;
        // The child covers 20 + 10 = 30 to 20 + 30 = 50 px, so (80, 80) shows the frame's
        // background and (40, 40) below shows the child.
        EXPECT_EQ(image.pixel(80, 80) == RgbOf(kBlue), c.background) << c.what;
        EXPECT_EQ(image.pixel(60, 20) == qRgb(0, 0, 0), c.border) << c.what;
        // Children get the frame's flags: without bit 0 they draw nothing of their own.
        EXPECT_EQ(image.pixel(40, 40) == RgbOf(kGreen), c.childCalls > 0 && (c.flags & 1)) << c.what;
        EXPECT_EQ(dc.SaveLevel(), 0) << c.what;
    }
}

TEST_F(Views, AFrameWithoutAContainerDrawsNothingAndAFailingChildIsReported)
{
    const int32_t px = 254000 / 96;
    QImage image = PageAt(96, 200, 200);
    ob::gdi::DeviceContext dc(&image);
    Shape frame(kt::CLSID_WRFrame30, &frameSite, {20 * px, 20 * px, 100 * px, 100 * px});
    frame.put(100, Variant::ui4(kBlue));
    // The site now offers no container. The frame must find that out before it draws, since the
    // whole page is expected to be white after the failure.
    frameSite.offered = false;
    EXPECT_EQ(DrawView(frame.view(), dc, nullptr, 1), -9);
    EXPECT_EQ(CountColour(image, kWhite), 200 * 200);
    EXPECT_EQ(dc.SaveLevel(), 0);

    // A child without a site answers -9: the frame's answer is not 0 even
    // though its border draws.
    frameSite.offered = true;
    // The child is created with a site, as Shape's constructor needs its calls to succeed, and
    // loses it only afterwards.
    Shape orphan(kt::CLSID_WRBox30, &site, {0, 0, 10 * px, 10 * px});
    orphan.object->SetSite(nullptr);
    frameSite.children = {orphan.view()};
    EXPECT_NE(DrawView(frame.view(), dc, nullptr, 1), 0);
    EXPECT_EQ(image.pixel(60, 20), qRgb(0, 0, 0)) << "the border is drawn all the same";
    EXPECT_EQ(dc.SaveLevel(), 0);
}

TEST_F(Views, NestedFramesAddTheirCorners)
{
    // The outer frame at (20, 20) px hands its corner to its children; the
    // inner frame at (10, 10) inside it hands (30, 30) to its own.
    const int32_t px = 254000 / 96;
    QImage image = PageAt(96, 200, 200);
    ob::gdi::DeviceContext dc(&image);
    // This site is not part of the fixture, so its conversion is switched off by hand. It is
    // declared before the frame that uses it and so is destroyed after it.
    FrameSite innerSite;
    innerSite.converts = false;
    Shape outer(kt::CLSID_WRFrame30, &frameSite, {20 * px, 20 * px, 180 * px, 180 * px});
    Shape inner(kt::CLSID_WRFrame30, &innerSite, {10 * px, 10 * px, 150 * px, 150 * px});
    Shape child(kt::CLSID_WRBox30, &site, {5 * px, 5 * px, 25 * px, 25 * px});
    child.put(100, Variant::ui4(kGreen));
    frameSite.children = {inner.view()};
    innerSite.children = {child.view()};
    ASSERT_EQ(DrawView(outer.view(), dc, nullptr, 1), 0);
    // The inner frame must add its own 10 px to the 20 px it was handed. Passing on either corner
    // alone would put the child at 15 or 25 px, not at 30 + 5 = 35.
    EXPECT_EQ(innerSite.seenX, 30 * px);
    EXPECT_EQ(FirstInkedColumn(image, 45, RgbOf(kGreen)), 36) << "35 px, inside the child's 1-px border";
}

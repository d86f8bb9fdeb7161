// Device contexts on an image: handles, saved states, mapping, solid fills.
#include "Automation.h"
#include "DeviceContext.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace ob::gdi;

namespace {

// Lays device contexts over small white images in memory and checks the handles, colours,
// coordinates and pixels they give against fixed values. Page makes the image, and its dots per
// metre are what a context's resolution is worked out from. Each image outlives the contexts
// drawing on it, and the fill tests close the context's block before they read pixels. State set
// on a context, such as mapping and colours, stays until it is changed or restored, so within a
// test the order of calls matters.
QImage Page(int dotsPerMeter = 3780)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(DeviceContextHandles, AHandleTravelsAsAnUnsigned32BitValueAndDiesWithItsContext)
{
    QImage a = Page(), b = Page();
    HDC ha = 0;
    {
        DeviceContext first(&a), second(&b);
        // Kept outside the block so that the number can still be looked up once its context is
        // gone.
        ha = first.handle();
        EXPECT_NE(ha, 0u);
        EXPECT_NE(first.handle(), second.handle());
        const auto v = ob::automation::Variant::ui4(second.handle());
        EXPECT_EQ(DeviceContext::FromHandle(v.ulVal), &second);
        EXPECT_EQ(DeviceContext::FromHandle(ha), &first);
    }
    EXPECT_EQ(DeviceContext::FromHandle(ha), nullptr) << "a gone context is not found";
    EXPECT_EQ(DeviceContext::FromHandle(0), nullptr);
    EXPECT_EQ(DeviceContext::FromHandle(0xFFFFFFF0u), nullptr);
    // The same image gets a new context, so the handle has to differ because of the context and
    // not because of the device.
    DeviceContext again(&a);
    EXPECT_NE(again.handle(), ha) << "a handle is not given out twice while others may still hold it";
}

TEST(DeviceContextState, SavedLevelsComeBackByNumberOrCountedBack)
{
    QImage image = Page();
    DeviceContext dc(&image);
    EXPECT_EQ(dc.TextColor(), 0x000000u);
    EXPECT_EQ(dc.BkColor(), 0xFFFFFFu);
    // Setters answer the value they replace, here the default black. Colours hold red in the
    // lowest byte, so 0x0000FF is red.
    EXPECT_EQ(dc.SetTextColor(0x0000FF), 0x000000u);
    EXPECT_EQ(dc.Save(), 1);
    dc.SetTextColor(0x00FF00);
    dc.SetMapMode(MM_ANISOTROPIC);
    EXPECT_EQ(dc.Save(), 2);
    dc.SetTextColor(0xFF0000);
    dc.SetBkColor(0x123456);
    EXPECT_EQ(dc.Save(), 3);
    dc.SetTextColor(7);

    // With three levels saved, 1 to 3 and -1 to -3 name a level; zero and anything beyond either
    // end is refused.
    EXPECT_FALSE(dc.Restore(0));
    EXPECT_FALSE(dc.Restore(4));
    EXPECT_FALSE(dc.Restore(-4));
    EXPECT_EQ(dc.SaveLevel(), 3) << "a refused restore changes nothing";
    EXPECT_EQ(dc.TextColor(), 7u);

    // Counting back one takes the newest level, so the colours set just before the third Save
    // return and two levels remain.
    ASSERT_TRUE(dc.Restore(-1));
    EXPECT_EQ(dc.SaveLevel(), 2);
    EXPECT_EQ(dc.TextColor(), 0xFF0000u);
    EXPECT_EQ(dc.BkColor(), 0x123456u);
    // Going to level 1 also drops level 2 above it, which leaves nothing saved, so the last
    // Restore below has nothing to go back to.
    ASSERT_TRUE(dc.Restore(1));
    EXPECT_EQ(dc.SaveLevel(), 0);
    EXPECT_EQ(dc.TextColor(), 0x0000FFu);
    EXPECT_EQ(dc.BkColor(), 0xFFFFFFu);
    EXPECT_EQ(dc.MapMode(), MM_TEXT);
    EXPECT_FALSE(dc.Restore(-1));
}

TEST(DeviceContextMapping, LogicalAndDeviceCoordinatesByMode)
{
    struct Case {
        const char* what;
        int32_t mode;
        QPoint windowOrg, viewportOrg;
        QSize windowExt, viewportExt;
        QPoint logical, device;
        QSize viewportAfter;
    };
    // Device is (logical - window origin) * viewport extent / window extent + viewport origin. In
    // the text case x is 15 - 10 + 1 = 6, and the extents passed are ignored. In the first
    // isotropic case the scales are 3 and 1.5, so the smaller rules and the viewport becomes 150
    // by 150.
    const Case cases[] = {
        {"text mode: origins only", MM_TEXT, {10, 20}, {1, 2}, {5, 5}, {9, 9}, {15, 30}, {6, 12}, {1, 1}},
        {"anisotropic halves x, doubles y", MM_ANISOTROPIC, {0, 0}, {0, 0}, {200, 100}, {100, 200}, {50, 10},
         {25, 20}, {100, 200}},
        {"anisotropic with flipped y", MM_ANISOTROPIC, {0, 0}, {0, 100}, {1, 1}, {1, -1}, {3, 40}, {3, 60},
         {1, -1}},
        {"isotropic shrinks the larger scale", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {300, 150}, {10, 10},
         {15, 15}, {150, 150}},
        {"isotropic keeps the sign", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {50, -300}, {10, 10}, {5, -5},
         {50, -50}},
    };
    for (const Case& c : cases) {
        QImage image = Page();
        DeviceContext dc(&image);
        EXPECT_EQ(dc.SetMapMode(c.mode), MM_TEXT) << c.what;
        dc.SetWindowOrg(c.windowOrg);
        dc.SetViewportOrg(c.viewportOrg);
        EXPECT_TRUE(dc.SetWindowExt(c.windowExt)) << c.what;
        EXPECT_TRUE(dc.SetViewportExt(c.viewportExt)) << c.what;
        // Read only after both extents are set, since the isotropic result depends on the two
        // together.
        EXPECT_EQ(dc.ViewportExt(), c.viewportAfter) << c.what;
        EXPECT_EQ(dc.LPtoDP(c.logical), c.device) << c.what;
        EXPECT_EQ(dc.DPtoLP(c.device), c.logical) << c.what;
    }
    QImage image = Page();
    DeviceContext dc(&image);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt({2, 2});
    // The viewport extent is still 1 by 1, so 51 / 2 = 25.5 goes to 26 and -25.5 to -26.
    EXPECT_EQ(dc.LPtoDP(QPoint(51, -51)), QPoint(26, -26)) << "halves away from zero";
    dc.SetMapMode(MM_TEXT);
    EXPECT_EQ(dc.WindowExt(), QSize(1, 1)) << "text mode drops the extents";
    // A successful call answers the previous mode, so 0 can only mean refusal.
    EXPECT_EQ(dc.SetMapMode(3), 0) << "modes the kit does not use are refused";
    EXPECT_EQ(dc.MapMode(), MM_TEXT);
    dc.SetMapMode(MM_ANISOTROPIC);
    // A zero extent would be a divisor in the mapping; the call fails as a whole and the height of
    // 5 is not taken either.
    EXPECT_FALSE(dc.SetWindowExt({0, 5}));
    EXPECT_EQ(dc.WindowExt(), QSize(1, 1));
}

TEST(DeviceContextResolution, TheImageDotsPerInch)
{
    // 3780 * 0.0254 is 96.01 and 11811 * 0.0254 is 299.999, so the dots per inch must be rounded,
    // not cut off.
    QImage screen = Page(3780), fine = Page(11811);
    DeviceContext a(&screen), b(&fine);
    EXPECT_EQ(a.DpiX(), 96);
    EXPECT_EQ(a.DpiY(), 96);
    EXPECT_EQ(b.DpiX(), 300);
}

TEST(DeviceContextFill, ASolidRectangleCoversLeftAndTopButNotRightAndBottom)
{
    QImage image = Page();
    {
        DeviceContext dc(&image);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt({2, 2});
        dc.SetViewportExt({1, 1});   // two logical units per pixel
        // QRect's second corner is inclusive, so this one is 20 units wide and high; halved, it
        // fills pixels 10 to 19 across and 5 to 14 down.
        ASSERT_TRUE(dc.FillRect(QRect(QPoint(20, 10), QPoint(39, 29)), 0x0000FF));   // 20..40 x 10..30
    }
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(10, 5), red);
    EXPECT_EQ(image.pixel(19, 14), red);
    EXPECT_EQ(image.pixel(20, 10), white);
    EXPECT_EQ(image.pixel(9, 5), white);
    EXPECT_EQ(image.pixel(10, 15), white);

    // The cast picks the constructor for a paint device, as a bare nullptr would fit the painter
    // one too.
    DeviceContext none(static_cast<QPaintDevice*>(nullptr));
    EXPECT_FALSE(none.FillRect(QRect(0, 0, 5, 5), 0));
}

TEST(DeviceContextFill, APainterOfTheCallerStaysTheCallers)
{
    QImage image = Page();
    QPainter painter(&image);
    {
        DeviceContext dc(&painter);
        EXPECT_EQ(dc.DpiX(), 96);
        // The origin moves the fill, so logical 0,0 lands on pixel 5,5 and pixel 4,4 stays white.
        dc.SetViewportOrg({5, 5});
        ASSERT_TRUE(dc.FillRect(QRect(0, 0, 2, 2), 0x00FF00));
    }
    // The context has gone by now and must not have ended a painter it was only lent.
    EXPECT_TRUE(painter.isActive());
    painter.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));
}

// The drawing contract every view keeps, on an image device context: the
// offset in the colours, the update rectangle, the drawing record's site,
// the selection marks.
#include "DrawTestSupport.h"
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"

#include <gtest/gtest.h>

namespace {

// The context takes red in the low byte, while QRgb keeps red above green and blue, so these
// values must go through Rgb() before they are compared with pixels: 0xFF0000 becomes qRgb(0, 0,
// 255).
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;   // 0x00BBGGRR
const QRgb kWhite = qRgb(255, 255, 255);
// Report units to the inch: 254000 units cover 96 pixels at 96 dpi, so kInch / 2 moves a drawing
// by 48 pixels.
constexpr int32_t kInch = 254000;

QRgb Rgb(uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Counts exact matches only, so a blended edge pixel would be missed. Comparing the total with
// marks x 36 catches missing pixels as well as stray ones.
int Count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

struct Draw : ::testing::Test {
    FakeSite site;
    // Must stay declared before dc, which is built on its address and has to be destroyed first.
    QImage image = WhitePage();
    ob::gdi::DeviceContext dc{&image};
    std::vector<WIObject*> objects;

    void SetUp() override
    {
        site.converts = false;   // rectangles in report units throughout
        dc.SetTextColor(kRed);
        dc.SetBkColor(kBlue);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so each object goes while the site it
        // points to still exists.
        for (WIObject* o : objects)
            o->Release();
    }
    // The reference from KCreateObject passes to the objects list, so a test must not release what
    // it gets here. The site is set before the rectangle.
    WIObject* Create(KTClassId cls, KTRect r)
    {
        WIObject* o = nullptr;
        EXPECT_EQ(KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
        o->SetSite(&site);
        EXPECT_EQ(o->SetObjectRect(&r), 0);
        objects.push_back(o);
        return o;
    }
    // A 6 x 6 mark centred on p: its corners in colour, the pixels just
    // outside it not.
    void ExpectMark(QPoint p, QRgb colour, const char* what)
    {
        // Six pixels centred on p run from p - 3 to p + 2: for 144 that is 141..146. Probing along
        // the diagonal keeps the outside pixels off the box's own outline, which leaves the marks
        // horizontally and vertically.
        EXPECT_EQ(image.pixel(p.x() - 3, p.y() - 3), colour) << what << " at " << p.x() << "," << p.y();
        EXPECT_EQ(image.pixel(p.x() + 2, p.y() + 2), colour) << what << " at " << p.x() << "," << p.y();
        EXPECT_EQ(image.pixel(p.x() - 4, p.y() - 4), kWhite) << what << " at " << p.x() << "," << p.y();
        EXPECT_EQ(image.pixel(p.x() + 3, p.y() + 3), kWhite) << what << " at " << p.x() << "," << p.y();
    }
};

// One to two inches across, one to one and a half down.
const KTRect kBox{kInch, kInch, 2 * kInch, 3 * kInch / 2};

} // namespace

TEST_F(Draw, TheOffsetColoursComeBackToTheCallersBeforeAnythingIsDrawn)
{
    WIObject* box = Create(kt::CLSID_WRBox30, kBox);
    // The offset is 48 pixels right and 24 down, which takes the box from 96..192 x 96..144 to
    // 144..240 x 120..168.
    ASSERT_EQ(DrawView(View(box), dc, nullptr, 0x8001, kInch / 2, kInch / 4), 0);
    EXPECT_EQ(dc.TextColor(), kRed);
    EXPECT_EQ(dc.BkColor(), kBlue);
    EXPECT_EQ(dc.SaveLevel(), 0) << "the view restores the caller's save and its own";
    EXPECT_EQ(Count(image, Rgb(kRed)), 8 * 36) << "marks in the caller's text colour, not in the offset";
    // The default box: a black hairline round the moved rectangle (144..240 x 120..168).
    EXPECT_EQ(image.pixel(170, 120), qRgb(0, 0, 0));
    // Both outline probes sit between marks: x = 170 lies clear of the marks ending at 146 and
    // starting at 189, and y = 150 clear of those ending at 146 and starting at 165. The white
    // probe is outside the moved box.
    EXPECT_EQ(image.pixel(144, 150), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(120, 100), kWhite);
}

TEST_F(Draw, HandleMarksSitAtTheHandlePointsOfTheMovedRectangleInTheColourTheFlagsChoose)
{
    struct Case {
        uint32_t flags;
        uint32_t colour;
    };
    // 0x8000 picks the text colour and 0x4000 the background colour; with both set the text colour
    // wins. All rounds share one context, so each also relies on the round before having put red
    // and blue back.
    for (const Case c : {Case{0x8000, kRed}, Case{0x4000, kBlue}, Case{0xC000, kRed}, Case{0x8001, kRed}}) {
        image.fill(Qt::white);
        WIObject* box = Create(kt::CLSID_WRBox30, kBox);
        ASSERT_EQ(DrawView(View(box), dc, nullptr, c.flags, kInch / 2, 0), 0);
        // 96 dpi, moved half an inch right: 144..240 across, 96..144 down.
        const QPoint points[] = {{144, 96}, {192, 96}, {240, 96}, {240, 120},
                                 {240, 144}, {192, 144}, {144, 144}, {144, 120}};
        for (QPoint p : points)
            ExpectMark(p, Rgb(c.colour), "box");
        // 8 x 36 = 288 pixels, so the marks are whole: neither the outline nor a neighbouring mark
        // covers part of one.
        EXPECT_EQ(Count(image, Rgb(c.colour)), 8 * 36) << std::hex << c.flags;
    }
    image.fill(Qt::white);
    ASSERT_EQ(DrawView(View(Create(kt::CLSID_WRBox30, kBox)), dc, nullptr, 0x0001), 0);
    EXPECT_EQ(Count(image, Rgb(kRed)) + Count(image, Rgb(kBlue)), 0) << "no marks without 0x8000 or 0x4000";
}

TEST_F(Draw, ALineHasThreeMarksAtItsEndsAndMiddleInItsOwnDirection)
{
    // From (300, 50) back to (100, 150) pixels.
    WIObject* line = Create(kt::CLSID_WRLine30, {kInch * 300 / 96, kInch * 50 / 96, kInch * 100 / 96, kInch * 150 / 96});
    ASSERT_EQ(DrawView(View(line), dc, nullptr, 0x4000), 0);
    // The middle is ((300 + 100) / 2, (50 + 150) / 2) = (200, 100). The end points show that the
    // rectangle's corners keep their order: sorted corners would put the end marks at (100, 50)
    // and (300, 150).
    for (QPoint p : {QPoint(300, 50), QPoint(100, 150), QPoint(200, 100)})
        ExpectMark(p, Rgb(kBlue), "line");
    EXPECT_EQ(Count(image, Rgb(kBlue)), 3 * 36);
}

TEST_F(Draw, AnUpdateRectangleDecidesByTheDrawnExtent)
{
    struct Case {
        const char* what;
        KTRect update;
        bool draws;
    };
    // The box covers 96..192 x 96..144 pixels; its extent reaches a handle
    // margin (6 pixels at 110 dpi, 5 at 96) further.
    const Case cases[] = {
        {"far away", {300, 200, 350, 250}, false},
        {"just right of the extent", {198, 96, 250, 144}, false},
        {"inside the margin only", {194, 96, 250, 144}, true},
        {"over the middle", {100, 100, 120, 120}, true},
    };
    for (const Case& c : cases) {
        image.fill(Qt::white);
        WIObject* box = Create(kt::CLSID_WRBox30, kBox);
        // The update rectangle is in device pixels, unlike kBox. The answer is 0 whether or not
        // anything is drawn, so only the pixels tell the cases apart.
        ASSERT_EQ(DrawView(View(box), dc, &c.update, 0x8001), 0) << c.what;
        EXPECT_EQ(dc.SaveLevel(), 0) << c.what;
        // Compared with zero only, which leaves open how much of a mark shows when the update
        // rectangle touches just part of the extent.
        EXPECT_EQ(Count(image, Rgb(kRed)) > 0, c.draws) << c.what;
    }
}

TEST_F(Draw, WithoutASiteOrAContextNothingIsDrawnAndTheAnswerIsMinus9)
{
    WIObject* box = Create(kt::CLSID_WRBox30, kBox);
    box->SetSite(nullptr);
    EXPECT_EQ(DrawView(View(box), dc, nullptr, 0x8001), -9);
    EXPECT_EQ(dc.SaveLevel(), 0) << "the caller's save is given back on this path too";
    EXPECT_EQ(dc.TextColor(), kRed);
    EXPECT_EQ(Count(image, kWhite), image.width() * image.height());

    box->SetSite(&site);
    EXPECT_EQ(View(box)->Draw(0, 0, nullptr, 0, 0x8001), -9) << "no device context";
    EXPECT_EQ(View(box)->Draw(0xFFFFFF00u, 0, nullptr, 0, 0x8001), -9) << "a handle that names none";
    // Draw takes back one save made by its caller, even when it fails. A direct call on a real
    // context therefore needs this Save, and the level is 0 again afterwards.
    dc.Save();
    EXPECT_EQ(View(box)->Draw(dc.handle(), 0xFFFFFF00u, nullptr, 0, 0x8001), -9) << "a bad reference context";
    EXPECT_EQ(dc.SaveLevel(), 0);

    ob::gdi::DeviceContext reference{static_cast<QPaintDevice*>(nullptr)};
    dc.Save();
    // The save must come first: it holds red and blue, and the colours set after it carry the
    // offset, here 0 both ways. The red marks counted below prove that the saved colours were
    // used.
    dc.SetTextColor(0);
    dc.SetBkColor(0);
    EXPECT_EQ(View(box)->Draw(dc.handle(), reference.handle(), nullptr, 0, 0x8000), 0)
        << "a reference context only lends its resolution";
    EXPECT_EQ(Count(image, Rgb(kRed)), 8 * 36);
}

TEST_F(Draw, FreezingNeverStopsTheDrawing)
{
    // Both freeze operations set the count to 0, so a view is never frozen.
    WIObject* box = Create(kt::CLSID_WRBox30, kBox);
    WIObjectView* view = View(box);
    ASSERT_EQ(view->Freeze(), 0);
    EXPECT_EQ(DrawView(view, dc, nullptr, 0x8000), 0);
    EXPECT_EQ(Count(image, Rgb(kRed)), 8 * 36);
}

TEST_F(Draw, ASelectedObjectGetsNoMarks)
{
    WIObject* box = Create(kt::CLSID_WRBox30, kBox);
    ASSERT_EQ(box->DoVerb(-3), 0);
    EXPECT_EQ(DrawView(View(box), dc, nullptr, 0x8001), 0);
    EXPECT_EQ(Count(image, Rgb(kRed)), 0) << "a selected object shows handle windows instead";
}

TEST_F(Draw, TheMappingOfTheContextIsRecordedAndMarksStaySixDevicePixels)
{
    WIObject* box = Create(kt::CLSID_WRBox30, kBox);
    // Drops whatever creating and placing the box reported, so that the single entry checked next
    // comes from Redraw.
    site.invalidated.clear();
    ASSERT_EQ(box->Redraw(), 0);
    ASSERT_EQ(site.invalidated.size(), 1u);
    // Redraw invalidates more than the object's rectangle. The distance between the left edges is
    // the handle margin in report units, taken here before any drawing as the value to compare
    // with.
    const int32_t margin = kBox.left - site.invalidated[0].left;

    // Two logical units per device pixel.
    dc.SetMapMode(ob::gdi::MM_ANISOTROPIC);
    dc.SetWindowExt({2, 2});
    dc.SetViewportExt({1, 1});
    ASSERT_EQ(DrawView(View(box), dc, nullptr, 0x8000), 0);
    EXPECT_EQ(dc.MapMode(), ob::gdi::MM_ANISOTROPIC) << "the caller's mapping is left as it was";
    // Logical 96 lands on pixel 48, and the far corner (192, 144) on (96, 72). The marks keep 6
    // pixels, which are now 12 logical units.
    ExpectMark({48, 48}, Rgb(kRed), "top left, at half scale");
    ExpectMark({96, 72}, Rgb(kRed), "bottom right, at half scale");
    EXPECT_EQ(Count(image, Rgb(kRed)), 8 * 36);

    site.invalidated.clear();
    ASSERT_EQ(box->Redraw(), 0);
    ASSERT_EQ(site.invalidated.size(), 1u);
    // Redraw is given no context, so the doubled margin can only come from the mapping recorded by
    // the last Draw. One unit of slack allows for rounding.
    EXPECT_NEAR(kBox.left - site.invalidated[0].left, 2 * margin, 1) << "the handle margin follows the mapping";
}

// Pages of every template filled with the worst cases the report modules
// write, each data object drawn at 300 dpi: all of its ink lies inside its
// box, clear of its edges, nothing of it cut off (drawn in a larger box it
// needs no more room), and a figure ends at the right of its box.
#include "TemplateTestSupport.h"

#include "TemplatePage.h"
#include "TemplateSamples.h"

using namespace tt;
using namespace ob::templates;

namespace {

constexpr int kDpi = 300;
constexpr int kMargin = 60;   // pixels drawn around each box

int MmToPixels(double mm) { return int(mm / 25.4 * kDpi); }

// The ink of the object drawn in a rectangle one inch larger on every side
// (a whole number of pixels, so the glyphs land on the same pixel grid):
// what the text needs when nothing cuts it.
QRect UncutInk(KTObject30* o, uint16_t unit)
{
    const KTRect own = RectOf(o);
    const int32_t inch = unit == kUnitInch ? 1000 : 2540;
    EXPECT_EQ(o->SetRect({own.left - inch, own.top - inch, own.right + inch, own.bottom + inch}), 0);
    const QRect ink = InkBounds(RenderAlone(o, unit, kDpi, kMargin, nullptr));
    EXPECT_EQ(o->SetRect(own), 0);
    return ink;
}

struct Ink : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_EQ(GeneratedTemplates::instance().generatorResult(), 0); }
};

} // namespace

TEST_F(Ink, EveryWorstCaseLiesInsideItsBoxOnEveryTemplate)
{
    for (const TemplateEntry& e : Inventory()) {
        SCOPED_TRACE(e.name.toStdString());
        KTReport30* report = GeneratedTemplates::instance().load(FileName(e, false));
        ASSERT_NE(report, nullptr);
        ASSERT_TRUE(FillSample(report, e));
        for (const RequiredObject& r : RequiredObjects(e)) {
            if (r.kind != ObjectKind::Text || SampleText(e, r.name).isEmpty())
                continue;
            KTObject30* o = FindDataObject(report, e, r.name);
            ASSERT_NE(o, nullptr) << r.name.toStdString();
            QRect box;
            const QImage image = RenderAlone(o, e.unit, kDpi, kMargin, &box);
            const QRect ink = InkBounds(image);
            ASSERT_FALSE(ink.isEmpty()) << r.name.toStdString() << " draws nothing";
            EXPECT_TRUE(box.adjusted(1, 1, -1, -1).contains(ink))
                << r.name.toStdString() << ": ink " << ink.left() << "," << ink.top() << " " << ink.width() << "x"
                << ink.height() << " box " << box.left() << "," << box.top() << " " << box.width() << "x"
                << box.height();
            const QRect uncut = UncutInk(o, e.unit);
            EXPECT_LE(std::abs(uncut.width() - ink.width()), 1) << r.name.toStdString() << ": cut across";
            EXPECT_LE(std::abs(uncut.height() - ink.height()), 1) << r.name.toStdString() << ": cut or broken down";
        }
    }
}

TEST_F(Ink, AOneInAnAmountBoxEndsWithinOneAndAHalfMillimetresOfItsRightEdge)
{
    for (const TemplateEntry& e : Inventory()) {
        if (!e.families.contains(QStringLiteral("Ki_")))
            continue;
        SCOPED_TRACE(e.name.toStdString());
        KTReport30* report = GeneratedTemplates::instance().load(FileName(e, false));
        ASSERT_NE(report, nullptr);
        for (int line : {1, e.lines}) {
            KTObject30* o = FindDataObject(report, e, LineObject(QStringLiteral("Ki_"), line));
            ASSERT_NE(o, nullptr);
            ASSERT_TRUE(SetText(o, QStringLiteral("1")));
            QRect box;
            const QRect ink = InkBounds(RenderAlone(o, e.unit, kDpi, kMargin, &box));
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_TRUE(box.contains(ink)) << line;
            EXPECT_GE(ink.right(), box.right() - MmToPixels(1.5)) << line;
        }
    }
}

// Text objects drawn through their view onto 300-dpi page images with the
// Japanese fonts: where the ink of the glyphs and rows lands.
#include "DrawTestSupport.h"
#include "TextTestSupport.h"
#include "WRHelpers.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kMm = 10000;
constexpr int kDpi = 300;

QImage Page(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    const int dpm = int(std::lround(kDpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

int Px(int32_t units) { return wr::UnitsToPixels(units, kDpi); }

struct TextDraw : ::testing::Test {
    FakeSite site;
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override { site.converts = false; }

    KTResult Draw(TextHolder& t, QImage& image)
    {
        ob::gdi::DeviceContext dc(&image);
        return DrawView(View(t.object), dc, nullptr, 1);
    }
};

} // namespace

TEST_F(TextDraw, AJapaneseLabelBreaksWhereItsRowsSayAndNoRowStartsWithAForbiddenCharacter)
{
    const KTRect rect{10 * kMm, 10 * kMm, 50 * kMm, 60 * kMm};
    TextHolder t(site, rect);
    t.putFontName(u"ＭＳ Ｐ明朝");
    t.put(314, KTVariant::boolean(-1));
    t.hideBorder();   // all the ink is the rows'
    t.putText(u"本見積書の有効期限は、発行日より三十日間とします。なお、工事内容の変更（追加・削除）により、"
              u"金額が変わる場合があります。");
    QImage image = Page(Px(60 * kMm), Px(70 * kMm));
    ASSERT_EQ(Draw(t, image), 0);

    const auto& rows = t.text->GetRowTable();
    ASSERT_TRUE(rows);
    ASSERT_GE(rows->rowCount(), 4);
    const std::u16string& text = *t.text->GetText();
    const std::u16string top = *t.text->GetProhibitCharsTop();
    for (int k = 1; k < rows->rowCount(); ++k) {
        const char16_t first = text[std::size_t(rows->rows[std::size_t(k)].first)];
        EXPECT_EQ(top.find(first), std::u16string::npos) << "row " << k << " starts with a forbidden character";
    }
    // One band of ink per row, each inside its row's cell, starting at the
    // left margin and not running past the right one by more than a hung
    // character.
    const int lineH = rows->lineHeight;   // layout units are pixels at 300 dpi
    const int left = Px(rect.left) + Px(5300), right = Px(rect.right) - Px(5300);
    const int top0 = Px(rect.top) + Px(5300);
    const auto bands = InkBands(image, true);
    ASSERT_EQ(int(bands.size()), rows->rowCount());
    for (int k = 0; k < rows->rowCount(); ++k) {
        const int cellTop = top0 + k * lineH;
        EXPECT_GE(bands[std::size_t(k)].first, cellTop) << k;
        EXPECT_LT(bands[std::size_t(k)].second, cellTop + lineH) << k;
        const QRect ink = InkBox(image, QRect(0, cellTop, image.width(), lineH));
        EXPECT_LE(std::abs(ink.left() - left), lineH / 4) << "row " << k << " starts at the left margin";
        EXPECT_LE(ink.right(), right + lineH) << k;
    }
}

TEST_F(TextDraw, FixedPitchPlacesGlyphKAtSixtyTimesKPixelsWithoutDrift)
{
    const KTRect rect{0, 0, 9 * 254000, 20 * kMm};
    TextHolder t(site, rect);
    t.putFontName(u"ＭＳ 明朝");
    t.put(310, KTVariant::ui4(0));          // left, fixed pitch
    t.put(312, KTVariant::length(50800));    // 5.08 mm
    t.hideBorder();                           // no sides among the glyphs' columns
    t.putText(std::u16string(40, u'｜'));
    QImage image = Page(Px(rect.right) + 20, Px(rect.bottom));
    ASSERT_EQ(Draw(t, image), 0);
    const auto runs = InkBands(image, false);
    ASSERT_EQ(runs.size(), 40u);
    for (std::size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k].first - runs[0].first, 60 * int(k)) << "glyph " << k;
}

TEST_F(TextDraw, VerticalWritingPutsTheFirstColumnOnTheRight)
{
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 60 * kMm};
    TextHolder t(site, rect);
    t.putFontName(u"ＭＳ 明朝");
    t.put(305, KTVariant::boolean(-1));
    t.put(314, KTVariant::boolean(-1));
    t.hideBorder();
    t.putText(u"見積\r\n　");   // the second column has no ink
    QImage image = Page(Px(70 * kMm), Px(70 * kMm));
    ASSERT_EQ(Draw(t, image), 0);
    const auto& rows = t.text->GetRowTable();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 2);
    const int lineH = rows->lineHeight;
    const int left = Px(rect.left) + Px(5300), top = Px(rect.top) + Px(5300);
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), left + lineH) << "the first column is the right one of the two";
    EXPECT_LE(ink.right(), left + 2 * lineH);
    EXPECT_GE(ink.top(), top);
    EXPECT_GT(ink.height(), lineH) << "two glyphs one under the other";
    EXPECT_LT(ink.width(), lineH);
}

TEST_F(TextDraw, AWaveUnderlineOfATenPointFontIsAZigzagOneAndThreeQuarterPointsHigh)
{
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 30 * kMm};
    TextHolder t(site, rect);
    t.putFontName(u"ＭＳ 明朝");
    t.putFont(6, KTVariant::boolean(-1));
    t.put(403, KTVariant::ui4(8));
    t.hideBorder();
    t.putText(u"　　　");   // blanks: the only ink is the underline
    QImage image = Page(Px(70 * kMm), Px(40 * kMm));
    ASSERT_EQ(Draw(t, image), 0);
    // 1.75 pt at 300 dpi is 7 pixels, made even 8: the zigzag runs between
    // rails 4 pixels either side of the line, stroked with a half-point pen
    // of 2 pixels.
    const int rowTop = Px(rect.top) + Px(5300);
    const int line = rowTop + t.text->GetTextMetrics().font.height + 2;   // + trunc(300 x 1.75 / 72 / 2) - 1
    const auto bands = InkBands(image, true);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_NEAR(bands[0].first, line - 5, 1);
    EXPECT_NEAR(bands[0].second, line + 4, 1);
    // A zigzag, not a bar: each column is inked over a few pixels only, and
    // the inked rows move up and down along the line.
    const QRect ink = InkBox(image);
    int lowest = INT32_MAX, highest = -1;
    for (int x = ink.left() + 4; x < ink.right() - 4; ++x) {
        const auto column = InkBands(image, true, QRect(x, ink.top(), 1, ink.height()));
        ASSERT_FALSE(column.empty()) << x;
        EXPECT_LT(column.front().second - column.front().first + 1, ink.height() - 2) << x;
        lowest = std::min(lowest, column.front().first);
        highest = std::max(highest, column.front().first);
    }
    EXPECT_GE(highest - lowest, 6);
}

namespace {

// One row of blanks with an underline or strike-through of a line type:
// the only ink on the page is the decoration line.
struct Decoration {
    const char* name;
    bool strike;
    uint32_t type;
    int expectedBands;         // across the line
    int bandThickness;         // pixels, each band
    int bandPitch;             // centre to centre, two bands
    int dash, gap;             // along the line, 0 for a continuous line
};

} // namespace

TEST_F(TextDraw, DecorationLinesTakeTheirLineTypeFromTheFontSettings)
{
    // A 10-point font at 300 dpi. Solid and dashed lines are max(0.5, 0.75)
    // = 0.75 pt: 3 pixels, made even 4; the dash unit is 4 pixels (6 on, 2
    // off). Double lines are 2.25 pt (9 pixels): two lines of 0.225 pt (2
    // pixels) with centres 4 pixels either side.
    const Decoration cases[] = {
        {"solid underline", false, 0, 1, 4, 0, 0, 0},
        {"dashed underline", false, 1, 1, 4, 0, 24, 8},
        {"dotted underline", false, 2, 1, 4, 0, 8, 8},
        {"double underline", false, 5, 2, 2, 8, 0, 0},
        {"solid strike-through", true, 0, 1, 4, 0, 0, 0},
        {"double strike-through", true, 5, 2, 2, 8, 0, 0},
    };
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 30 * kMm};
    for (const Decoration& c : cases) {
        SCOPED_TRACE(c.name);
        TextHolder t(site, rect);
        t.putFontName(u"ＭＳ 明朝");
        t.putFont(c.strike ? 7 : 6, KTVariant::boolean(-1));
        t.put(c.strike ? 408 : 403, KTVariant::ui4(c.type));
        t.put(c.strike ? 409 : 404, KTVariant::ui4(0x0000FF));   // red
        t.hideBorder();
        t.putText(u"　　　　　");
        QImage image = Page(Px(70 * kMm), Px(40 * kMm));
        ASSERT_EQ(Draw(t, image), 0);
        const auto& rows = t.text->GetRowTable();
        ASSERT_TRUE(rows);
        const int rowTop = Px(rect.top) + Px(5300), left = Px(rect.left) + Px(5300);
        const auto& font = t.text->GetTextMetrics().font;
        const int line = c.strike ? rowTop + rows->strikeOffset
                                  : rowTop + rows->underlineBase + int(300 * (c.type == 5 ? 2.25 : 0.75) / 72 / 2) - 1;
        const auto bands = InkBands(image, true);
        ASSERT_EQ(int(bands.size()), c.expectedBands);
        for (const auto& band : bands)
            EXPECT_EQ(band.second - band.first + 1, c.bandThickness);
        const double centre = (bands.front().first + bands.back().second + 1) / 2.0;
        EXPECT_NEAR(centre, line, 1.0) << "underline base " << rows->underlineBase << ", height " << font.height;
        if (c.expectedBands == 2) {
            EXPECT_EQ(bands[1].first - bands[0].first, c.bandPitch);
        }
        // Along the line: from the first glyph's start to the last glyph's
        // end, in the colour of the settings, solid or in dashes.
        const int y = bands.front().first;
        EXPECT_EQ(image.pixel(left + 2, y), qRgb(255, 0, 0));
        const auto runs = InkBands(image, false, QRect(0, y, image.width(), 1));
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().first, left);
        int advance = 0;
        for (int i = 0; i < 5; ++i)
            advance += (*t.text->GetCharTable())[std::size_t(i)].advance;
        if (c.dash == 0) {
            EXPECT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs.back().second + 1, left + advance);
        } else {
            // The pattern starts afresh at the row's start; the last dash
            // may be cut short by the row's end.
            EXPECT_LE(runs.back().second + 1, left + advance);
            EXPECT_GT(runs.back().second + 1 + c.gap, left + advance);
            ASSERT_GE(runs.size(), 3u);
            for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
                EXPECT_EQ(runs[k].second - runs[k].first + 1, c.dash) << k;
                EXPECT_EQ(runs[k + 1].first - runs[k].second - 1, c.gap) << k;
            }
        }
    }
}

TEST_F(TextDraw, AVerticalRowIsUnderlinedDownItsSide)
{
    const KTRect rect{10 * kMm, 10 * kMm, 40 * kMm, 60 * kMm};
    TextHolder t(site, rect);
    t.putFontName(u"ＭＳ 明朝");
    t.put(305, KTVariant::boolean(-1));
    t.putFont(6, KTVariant::boolean(-1));
    t.hideBorder();
    t.putText(u"　　　");
    QImage image = Page(Px(50 * kMm), Px(70 * kMm));
    ASSERT_EQ(Draw(t, image), 0);
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_EQ(ink.width(), 4) << "0.75 pt made even, across the column";
    int advance = 0;
    for (int i = 0; i < 3; ++i)
        advance += (*t.text->GetCharTable())[std::size_t(i)].advance;
    EXPECT_EQ(ink.height(), advance) << "down the three glyphs";
    EXPECT_EQ(ink.top(), Px(rect.top) + Px(5300));
}

TEST_F(TextDraw, TheBackslashIsDrawnAsTheYenSignAndTheTextKeepsIt)
{
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 30 * kMm};
    TextHolder a(site, rect), b(site, rect);
    a.putFontName(u"ＭＳ ゴシック");
    b.putFontName(u"ＭＳ ゴシック");
    a.putText(u"\\1,500");
    b.putText(u"¥1,500");
    QImage ia = Page(Px(70 * kMm), Px(40 * kMm)), ib = ia.copy();
    ASSERT_EQ(Draw(a, ia), 0);
    ASSERT_EQ(Draw(b, ib), 0);
    EXPECT_FALSE(InkBox(ia).isNull());
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(a.textValue(), u"\\1,500");
}

TEST_F(TextDraw, ALoadedTemplateDrawsTheSameRowsWithoutMeasuring)
{
    const KTRect rect{10 * kMm, 10 * kMm, 45 * kMm, 50 * kMm};
    TextHolder a(site, rect);
    a.put(314, KTVariant::boolean(-1));
    a.putText(u"工事名称：〇〇様邸新築工事（木造二階建て）に関する御見積");
    QImage ia = Page(Px(60 * kMm), Px(60 * kMm));
    ASSERT_EQ(Draw(a, ia), 0);
    ASSERT_GT(a.text->measureCount(), 0);
    MemoryStream saved;
    WIPersistStream* p = a.persist();
    ASSERT_EQ(p->Save(&saved), 0);
    p->Release();

    TextHolder b(site, rect);
    MemoryStream in(saved.data);
    p = b.persist();
    ASSERT_EQ(p->Load(&in), 0);
    p->Release();
    QImage ib = Page(Px(60 * kMm), Px(60 * kMm));
    ASSERT_EQ(Draw(b, ib), 0);
    EXPECT_EQ(b.text->measureCount(), 0);
    ASSERT_TRUE(b.text->GetRowTable());
    ASSERT_EQ(b.text->GetRowTable()->rowCount(), a.text->GetRowTable()->rowCount());
    for (int k = 0; k < a.text->GetRowTable()->rowCount(); ++k)
        EXPECT_EQ(b.text->GetRowTable()->rows[std::size_t(k)].first, a.text->GetRowTable()->rows[std::size_t(k)].first);
    EXPECT_EQ(ia, ib);
}

TEST_F(TextDraw, APrinterLaysTheTextOutAgainForItsDeviceClass)
{
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 30 * kMm};
    TextHolder t(site, rect);
    t.putText(u"請求書");
    QImage image = Page(Px(70 * kMm), Px(40 * kMm));
    ASSERT_EQ(Draw(t, image), 0);
    EXPECT_EQ(t.text->IsLaidOutForPrinter(), 0);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("t.pdf"));
    pdf.setResolution(600);
    {
        ob::gdi::DeviceContext dc(&pdf);
        ASSERT_EQ(DrawView(View(t.object), dc, nullptr, 1), 0);
    }
    EXPECT_EQ(t.text->IsLaidOutForPrinter(), 1);
    EXPECT_EQ(t.text->GetTextMetrics().resX, 600);
}

TEST_F(TextDraw, AnUpdateRectangleThatMissesTheTextDrawsNothing)
{
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 30 * kMm};
    TextHolder t(site, rect);
    t.putText(u"見積");
    QImage image = Page(Px(70 * kMm), Px(40 * kMm));
    ob::gdi::DeviceContext dc(&image);
    const KTRect miss{0, 0, 20, 20};
    ASSERT_EQ(DrawView(View(t.object), dc, &miss, 1), 0);
    EXPECT_TRUE(InkBox(image).isNull());
}

TEST_F(TextDraw, TurnedTextStaysInsideItsRectangle)
{
    // 0 and 180 degrees fill the same place, the second upside down; 90
    // degrees runs the row down the page.
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 60 * kMm};
    auto draw = [&](uint32_t orientation) {
        TextHolder t(site, rect);
        t.putFontName(u"ＭＳ 明朝");
        t.put(307, KTVariant::ui4(orientation));
        t.hideBorder();   // the ink is the glyphs'
        t.putText(u"見積書一式");
        QImage image = Page(Px(70 * kMm), Px(70 * kMm));
        EXPECT_EQ(Draw(t, image), 0);
        return image;
    };
    const QImage upright = draw(0), turned = draw(2), down = draw(1);
    const QRect a = InkBox(upright), b = InkBox(turned), c = InkBox(down);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    ASSERT_FALSE(c.isNull());
    EXPECT_LE(std::abs(a.left() - b.left()), 12);
    EXPECT_LE(std::abs(a.right() - b.right()), 12);
    EXPECT_LE(std::abs(a.top() - b.top()), 12);
    EXPECT_NE(upright, turned);
    EXPECT_GT(c.height(), 3 * c.width()) << "the row runs down";
    const QRect inside(Px(rect.left), Px(rect.top), Px(rect.right - rect.left), Px(rect.bottom - rect.top));
    for (const QRect& r : {a, b, c})
        EXPECT_TRUE(inside.contains(r));
}

// ------------------------------------------------------------------ background and border

namespace {

// A box on the same site: its view draws the shared border block alone.
struct BoxHolder {
    WIObject* object = nullptr;
    WIDispatch* dispatch = nullptr;

    BoxHolder(FakeSite& site, KTRect rect)
    {
        KTClassId cls = kt::CLSID_WRBox30;
        KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&object));
        object->QueryInterface(&kt::IID_WIDispatch, reinterpret_cast<void**>(&dispatch));
        object->SetSite(&site);
        WIPersistStream* p = nullptr;
        object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p));
        p->InitNew();
        p->Release();
        object->SetObjectRect(&rect);
    }
    ~BoxHolder()
    {
        dispatch->Release();
        object->Release();
    }
    BoxHolder(const BoxHolder&) = delete;
    BoxHolder& operator=(const BoxHolder&) = delete;
    KTResult put(int32_t id, KTVariant v)
    {
        KTArgList args{&v, 1};
        KTVariant result = KTVariant::empty();
        return dispatch->Invoke(id, ob::automation::INVOKE_PROPERTYPUT, &args, &result);
    }
};

using Puts = std::vector<std::pair<int32_t, KTVariant>>;

Puts AllSides(int32_t firstId, KTVariant v) { return {{firstId, v}, {firstId + 1, v}, {firstId + 2, v}, {firstId + 3, v}}; }

Puts operator+(Puts a, const Puts& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr uint32_t kRedRef = 0x0000FF, kYellowRef = 0x00FFFF;   // 0x00BBGGRR
const QRgb kRed = qRgb(255, 0, 0), kYellow = qRgb(255, 255, 0), kGrey = qRgb(208, 208, 208);

} // namespace

TEST_F(TextDraw, ATextObjectsBackgroundAndBorderAreThoseOfABoxWithTheSameBlock)
{
    // Text and box hold the same border and background block; without text
    // the two views must leave the same page. The box's drawing is pinned
    // pixel by pixel by the border tests.
    const KTRect rect{10 * kMm, 10 * kMm, 50 * kMm, 30 * kMm};
    struct Case {
        const char* name;
        Puts puts;
    } cases[] = {
        {"a new object: black hairlines, white background", {}},
        {"2 pt red sides", AllSides(271, R4(2.0f)) + AllSides(241, KTVariant::ui4(kRedRef))},
        {"a dashed top only", Puts{{251 + 3, KTVariant::ui4(1)}, {271 + 3, R4(1.0f)}, {261, KTVariant::boolean(0)},
                               {262, KTVariant::boolean(0)}, {263, KTVariant::boolean(0)}}},
        {"double sides of 3 pt", AllSides(271, R4(3.0f)) + AllSides(251, KTVariant::ui4(6))},
        {"rounded corners over a hatched yellow background",
         AllSides(280, KTVariant::length(60000)) + Puts{{100, KTVariant::ui4(kYellowRef)}, {110, KTVariant::ui4(7)}}},
        {"a transparent background, no sides", AllSides(261, KTVariant::boolean(0)) + Puts{{102, KTVariant::boolean(-1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextHolder text(site, rect);
        BoxHolder box(site, rect);
        // Both hold the sync switches on: a put of one side sets all four.
        // Switched off, each put stays on its own side.
        text.put(220, KTVariant::boolean(0));
        text.put(288, KTVariant::boolean(0));
        box.put(220, KTVariant::boolean(0));
        box.put(288, KTVariant::boolean(0));
        for (const auto& [id, v] : c.puts) {
            ASSERT_EQ(text.put(id, v), 0) << id;
            ASSERT_EQ(box.put(id, v), 0) << id;
        }
        QImage fromText = Page(Px(60 * kMm), Px(40 * kMm));
        fromText.fill(kGrey);
        QImage fromBox = fromText.copy();
        ASSERT_EQ(Draw(text, fromText), 0);
        {
            ob::gdi::DeviceContext dc(&fromBox);
            ASSERT_EQ(DrawView(View(box.object), dc, nullptr, 1), 0);
        }
        EXPECT_NE(fromText, Page(Px(60 * kMm), Px(40 * kMm)));
        EXPECT_EQ(fromText, fromBox);
    }
}

TEST_F(TextDraw, TheBackgroundLiesUnderTheRowsAndTheBorderOverThem)
{
    // No margins and a thick red border: the last glyph, cut at the right
    // side, reaches under the border's inner half. The yellow background shows between the glyphs, the black
    // glyphs over it, and wherever a glyph and the border meet the border's
    // red is on top.
    const KTRect rect{10 * kMm, 10 * kMm, 50 * kMm, 25 * kMm};
    auto draw = [&](bool border) {
        TextHolder t(site, rect);
        t.putFontName(u"ＭＳ ゴシック");
        t.putFont(3, R4(40.0f));
        for (int32_t id : {1, 2, 3, 4})
            t.put(id, KTVariant::length(0));
        t.put(100, KTVariant::ui4(kYellowRef));
        t.put(241, KTVariant::ui4(kRedRef));
        t.put(271, R4(6.0f));   // 25 pixels, made even 26: 13 inside the edge
        if (!border)
            t.hideBorder();
        t.putText(u"■■■");
        QImage image = Page(Px(60 * kMm), Px(35 * kMm));
        EXPECT_EQ(Draw(t, image), 0);
        return image;
    };
    const QImage plain = draw(false), bordered = draw(true);
    const QRect box(QPoint(Px(rect.left), Px(rect.top)), QPoint(Px(rect.right), Px(rect.bottom)));
    int glyphPixels = 0, under = 0, yellow = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool glyph = plain.pixel(x, y) == qRgb(0, 0, 0);
            glyphPixels += glyph;
            yellow += plain.pixel(x, y) == kYellow;
            const bool onBorder = x < box.left() + 13 || x > box.right() - 13 || y < box.top() + 13
                || y > box.bottom() - 13;
            if (glyph && onBorder) {
                ++under;
                EXPECT_EQ(bordered.pixel(x, y), kRed) << x << "," << y;
            }
        }
    EXPECT_GT(glyphPixels, 1000) << "the rows are drawn over the background";
    EXPECT_GT(yellow, 1000);
    EXPECT_GT(under, 0) << "some glyph reaches under the border";
    // Outside the sides the page is untouched by the background.
    EXPECT_EQ(plain.pixel(box.left() - 2, box.center().y()), qRgb(255, 255, 255));
}

TEST_F(TextDraw, RoundedCornersClipTheRowsToTheOutline)
{
    // A large glyph in the top-left corner with no margins: with square
    // corners it inks the corner, with a 10 mm rounded corner the part of it
    // outside the arc is cut off, and the page shows through there (the
    // background is transparent, no sides are drawn).
    const KTRect rect{10 * kMm, 10 * kMm, 50 * kMm, 30 * kMm};
    auto draw = [&](int32_t round) {
        TextHolder t(site, rect);
        t.putFontName(u"ＭＳ ゴシック");
        t.putFont(3, R4(48.0f));
        for (int32_t id : {1, 2, 3, 4})
            t.put(id, KTVariant::length(0));
        t.put(102, KTVariant::boolean(-1));
        t.hideBorder();
        t.put(284, KTVariant::length(round));   // RoundTLX, with RoundSync all corners
        t.put(285, KTVariant::length(round));
        t.putText(u"■");
        QImage image = Page(Px(60 * kMm), Px(40 * kMm));
        EXPECT_EQ(Draw(t, image), 0);
        return image;
    };
    const QImage square = draw(0), rounded = draw(200000);
    // The corner box is 20 mm (236 pixels): a quarter circle of radius 118
    // pixels. Glyph pixels well outside it are cut off, those well inside
    // are kept.
    const double r = Px(200000) / 2.0, cx = Px(rect.left) + r, cy = Px(rect.top) + r;
    int outside = 0, inside = 0;
    for (int y = Px(rect.top); y < cy; ++y)
        for (int x = Px(rect.left); x < cx; ++x) {
            if (!Ink(square, x, y))
                continue;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > r + 2) {
                ++outside;
                EXPECT_FALSE(Ink(rounded, x, y)) << x << "," << y;
            } else if (d < r - 2) {
                ++inside;
                EXPECT_TRUE(Ink(rounded, x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(outside, 100) << "the glyph reaches past the arc";
    EXPECT_GT(inside, 1000);
}

TEST_F(TextDraw, ATextLaidOutAtAnotherResolutionDrawsItsBorderWhereABoxDoes)
{
    // Laid out on a 300-dpi page, then drawn on a 150-dpi one of the same
    // device class: the layout (and the resolution it was measured at) is
    // kept, but the border is drawn in the pixels of the page it lands on.
    const KTRect rect{10 * kMm, 10 * kMm, 50 * kMm, 30 * kMm};
    TextHolder text(site, rect);
    BoxHolder box(site, rect);
    for (int32_t id : {271, 272, 273, 274}) {
        text.put(id, R4(1.5f));
        box.put(id, R4(1.5f));
    }
    text.putText(u"　");   // a blank: no ink of its own
    QImage fine = Page(Px(60 * kMm), Px(40 * kMm));
    ASSERT_EQ(Draw(text, fine), 0);
    ASSERT_EQ(text.text->GetTextMetrics().resY, 300);

    auto coarse = [] {
        QImage image(wr::UnitsToPixels(60 * kMm, 150), wr::UnitsToPixels(40 * kMm, 150), QImage::Format_RGB32);
        const int dpm = int(std::lround(150 / 0.0254));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        image.fill(Qt::white);
        return image;
    };
    QImage fromText = coarse(), fromBox = coarse();
    ASSERT_EQ(Draw(text, fromText), 0);
    EXPECT_EQ(text.text->GetTextMetrics().resY, 300) << "not laid out again";
    {
        ob::gdi::DeviceContext dc(&fromBox);
        ASSERT_EQ(DrawView(View(box.object), dc, nullptr, 1), 0);
    }
    EXPECT_FALSE(InkBox(fromText).isNull());
    EXPECT_EQ(fromText, fromBox);
}

// Fonts and character widths are kept between drawings: a text whose font or
// words change between two pages draws as a new object with the new font and
// words does, and back again as it did at first.
TEST_F(TextDraw, AFontOrTextChangedBetweenTwoDrawingsDrawsAsANewObjectWould)
{
    const KTRect rect{5 * kMm, 5 * kMm, 65 * kMm, 25 * kMm};
    struct Look {
        std::u16string text;
        float size;
        bool bold;
    };
    const auto fresh = [&](const Look& look) {
        TextHolder t(site, rect);
        t.putFont(3, R4(look.size));
        if (look.bold)
            t.putFont(4, KTVariant::boolean(-1));
        t.putText(look.text);
        QImage image = Page(Px(70 * kMm), Px(30 * kMm));
        EXPECT_EQ(Draw(t, image), 0);
        return image;
    };
    const Look looks[] = {{u"見積明細", 9, false}, {u"見積明細", 16, false}, {u"見積明細", 16, true},
                          {u"工事請負", 16, true}, {u"見積明細", 9, false}};
    TextHolder kept(site, rect);
    QImage first;
    for (const Look& look : looks) {
        SCOPED_TRACE(QString::fromStdU16String(look.text).toStdString() + " " + std::to_string(look.size) +
                     (look.bold ? " bold" : ""));
        kept.putFont(3, R4(look.size));
        kept.putFont(4, KTVariant::boolean(look.bold ? -1 : 0));
        kept.putText(look.text);
        QImage image = Page(Px(70 * kMm), Px(30 * kMm));
        ASSERT_EQ(Draw(kept, image), 0);
        EXPECT_FALSE(InkBox(image).isNull());
        EXPECT_TRUE(image == fresh(look)) << "drawn as the text looked before";
        if (first.isNull())
            first = image;
    }
    EXPECT_FALSE(first == fresh(looks[1])) << "the sizes draw alike: the case shows nothing";
}

TEST_F(TextDraw, ACharacterBeyondTheBmpPrintsAsTypedOnAPageAndInAPdf)
{
    // A family name as the database keeps it: 𠮷 (U+20BB7) is a surrogate pair.
    const std::u16string name = u"髙橋𠮷";
    const KTRect rect{10 * kMm, 10 * kMm, 60 * kMm, 20 * kMm};
    TextHolder t(site, rect);
    t.putFontName(u"ＭＳ Ｐ明朝");
    t.hideBorder();
    t.putText(name);
    QImage image = Page(Px(70 * kMm), Px(30 * kMm));
    ASSERT_EQ(Draw(t, image), 0);

    const auto& rows = t.text->GetRowTable();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->rows[0].count, 4) << "the row holds every unit of the text";
    const auto& chars = *t.text->GetCharTable();
    const int em = chars[0].advance;   // layout units are pixels at 300 dpi
    ASSERT_GT(em, 20);
    EXPECT_NEAR(chars[2].advance, em, em / 5) << "the pair is measured as one full-width character";
    EXPECT_EQ(chars[3].advance, 0);

    // One glyph in the third cell, nothing beyond it.
    const int left = Px(rect.left) + Px(5300);
    const QRect all = InkBox(image);
    ASSERT_FALSE(all.isNull());
    const QRect third = InkBox(image, QRect(left + 2 * em, 0, em, image.height()));
    ASSERT_FALSE(third.isNull()) << "the character is drawn";
    EXPECT_GT(third.width(), em / 2) << "a whole glyph, not a sliver";
    EXPECT_LE(all.right(), left + 3 * em + 2) << "no second glyph after it";

    // The PDF draws the character from the face that has it, and its text
    // keeps the rest of the name. (The PDF writer alone maps glyphs back to
    // text only inside the BMP; a print job gives 𠮷 its text afterwards, as
    // the spooler's tests show.)
    QTemporaryDir dir;
    const QString file = dir.filePath("name.pdf");
    {
        QPdfWriter pdf(file);
        pdf.setResolution(600);
        ob::gdi::DeviceContext dc(&pdf);
        ASSERT_EQ(DrawView(View(t.object), dc, nullptr, 1), 0);
    }
    const auto run = [&](const char* tool, const QStringList& args) {
        QProcess p;
        p.start(QString::fromLatin1(tool), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << tool << " (poppler-utils)";
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString text = run("pdftotext", {file, QStringLiteral("-")}).trimmed();
    EXPECT_TRUE(text.startsWith(QStringLiteral("髙橋"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0xFFFD))) << "no replacement character: " << text.toStdString();
    EXPECT_TRUE(run("pdffonts", {file}).contains(QStringLiteral("IPAmjMincho")))
        << "the one installed face that has U+20BB7 drew it";
}

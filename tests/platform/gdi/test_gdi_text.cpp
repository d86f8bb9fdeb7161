// Glyphs drawn on a device context go through its mapping like every other
// drawing: a zoom or a print scale shrinks them and a moved origin moves
// them, so text stays where the boxes around it are.
#include "DeviceContext.h"
#include "GdiText.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>

using namespace ob::gdi;

namespace {

// The inked box of a glyph drawn at a logical anchor under the mapping.
QRect GlyphBox(int32_t mode, QSize windowExt, QSize viewportExt, QPoint viewportOrg, int32_t escapement = 0,
               QPoint anchor = QPoint(40, 40))
{
    // Large enough for the biggest case: at one and a half, an 80 pixel glyph anchored at 40
    // starts near 70 and ends near 190.
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        DeviceContext dc(&image);
        dc.SetMapMode(mode);
        // Text mode has fixed extents of 1 by 1, so callers pass empty sizes for it and they are
        // not used.
        if (mode != MM_TEXT) {
            dc.SetWindowExt(windowExt);
            dc.SetViewportExt(viewportExt);
        }
        dc.SetViewportOrg(viewportOrg);
        QFont font(QStringLiteral("IPAGothic"));
        // The size is in logical units, so the mapping scales the glyph as well as its anchor.
        font.setPixelSize(80);
        dc.SelectFont(font);
        dc.SetTextColor(0);
        EXPECT_TRUE(TextOutGlyph(dc, anchor, u'見', escapement, escapement));
    }
    // Starts out invalid and stays so when no pixel is dark enough, which callers take as a sign
    // that no glyph was drawn. The threshold at mid grey keeps faint smoothed edges from widening
    // the box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(GlyphMapping, TheGlyphFollowsTheContextsScaleAndOrigin)
{
    // The unscaled glyph is the yardstick, so the test needs no knowledge of the font's own shape.
    const QRect plain = GlyphBox(MM_TEXT, {}, {}, {0, 0});
    ASSERT_TRUE(plain.isValid()) << "no font system";
    struct Case {
        const char* what;
        int32_t mode;
        QSize windowExt, viewportExt;
        QPoint origin;
        double scale;
    };
    const Case cases[] = {
        {"moved origin", MM_TEXT, {}, {}, {150, 90}, 1.0},
        {"half size (a preview at 50 %)", MM_ISOTROPIC, {100, 100}, {50, 50}, {0, 0}, 0.5},
        {"half size at a moved origin", MM_ISOTROPIC, {100, 100}, {50, 50}, {200, 120}, 0.5},
        {"one and a half (a print scale)", MM_ISOTROPIC, {100, 100}, {150, 150}, {10, 10}, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect box = GlyphBox(c.mode, c.windowExt, c.viewportExt, c.origin);
        ASSERT_TRUE(box.isValid());
        // The origin is in device pixels and is not scaled itself: at half size with the origin at
        // 200, a plain left edge of 44 is expected at 200 + 22 = 222. Two pixels are allowed for
        // rounding and smoothing.
        EXPECT_NEAR(box.left(), c.origin.x() + plain.left() * c.scale, 2);
        EXPECT_NEAR(box.top(), c.origin.y() + plain.top() * c.scale, 2);
        EXPECT_NEAR(box.width(), plain.width() * c.scale, 2);
        EXPECT_NEAR(box.height(), plain.height() * c.scale, 2);
    }
}

TEST(GlyphMapping, ATurnedGlyphIsScaledAroundItsCell)
{
    // Far enough from the edges that the turned glyph stays on the image whichever way it extends.
    // The half-size mapping puts the anchor on the same pixel, 100 + 200 * 0.5 = 200.
    const QPoint anchor(200, 200);
    const QRect plain = GlyphBox(MM_TEXT, {}, {}, {0, 0}, 900, anchor);
    const QRect half = GlyphBox(MM_ISOTROPIC, {100, 100}, {50, 50}, {100, 100}, 900, anchor);
    ASSERT_TRUE(plain.isValid() && half.isValid());
    EXPECT_NEAR(half.width(), plain.width() * 0.5, 2);
    // Centres show whether the turn happens around the scaled anchor; a glyph of the right size
    // turned about another point would pass the width check but miss here.
    EXPECT_NEAR(half.center().x(), 100 + plain.center().x() * 0.5, 2);
    EXPECT_NEAR(half.center().y(), 100 + plain.center().y() * 0.5, 2);
}

} // namespace

// Metrics and widths are kept per font: asked for in turn for fonts that
// differ in size, weight or family, each answers its own font's figures.
TEST(FontFigures, EachFontAnswersItsOwnMetricsAndWidthsWhenFontsAlternate)
{
    // Nothing is drawn on it; the context only needs a device to answer for.
    QImage image(10, 10, QImage::Format_RGB32);
    DeviceContext dc(&image);
    const auto font = [](const char* family, int pixels, bool bold) {
        QFont f(QString::fromLatin1(family));
        f.setPixelSize(pixels);
        f.setBold(bold);
        return f;
    };
    // Neighbours differ in size, weight or family, so figures kept under too coarse a key would
    // show up. The last font equals the first and must get the first one's figures again after the
    // others.
    const QFont fonts[] = {font("IPAPGothic", 40, false), font("IPAPGothic", 80, false), font("IPAPGothic", 40, true),
                           font("IPAMincho", 40, false), font("IPAPGothic", 40, false)};
    // In the second round each font has been asked for before, so figures that were kept are
    // checked as well as fresh ones.
    for (int round = 0; round < 2; ++round)
        for (const QFont& f : fonts) {
            SCOPED_TRACE(f.toString().toStdString());
            dc.SelectFont(f);
            TextMetric tm;
            ASSERT_TRUE(GetTextMetrics(dc, tm));
            const QFontMetrics m(f);
            // Qt's whole-number metrics for the same font are the reference, so these must match
            // exactly.
            EXPECT_EQ(tm.ascent, m.ascent());
            EXPECT_EQ(tm.descent, m.descent());
            EXPECT_EQ(tm.aveCharWidth, m.averageCharWidth());
            EXPECT_EQ(tm.maxCharWidth, m.maxWidth());
            for (const char16_t ch : {u'見', u'W', u'i', u'1'}) {
                AbcWidths w;
                ASSERT_TRUE(GetCharAbcWidths(dc, ch, w));
                // The gap before the ink, the ink and the gap after it add up to the advance. Half
                // a pixel is allowed because the reference advance is fractional.
                EXPECT_NEAR(w.a + w.b + w.c, QFontMetricsF(f).horizontalAdvance(QChar(ch)), 0.5) << char(ch);
            }
        }
}

// The clip of a device context: rectangles and areas narrow it, a restore
// brings the one before back, and what is drawn after any of that is cut
// by the clip in force then, on an image, on a caller's painter and in a PDF.
#include "DeviceContext.h"
#include "GdiText.h"
#include "Paths.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

using namespace ob::gdi;

namespace {

QImage White(int w = 120, int h = 80)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The rectangle around every pixel that is not white.
QRect Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A diamond: a clip area that is no rectangle.
Region Diamond(const DeviceContext& dc, QRect r)
{
    Path path;
    path.MoveTo({r.center().x(), r.top()});
    const QPoint corners[] = {{r.right() + 1, r.center().y()}, {r.center().x(), r.bottom() + 1},
                              {r.left(), r.center().y()}, {r.center().x(), r.top()}};
    path.PolylineTo(corners, 4);
    return Region::FromPath(dc, path);
}

} // namespace

// Each case sets clips on a fresh context, then fills the whole image; the
// ink shows the clip that was in force.
TEST(DeviceContextClip, WhatIsDrawnIsCutByTheClipInForceAfterNarrowingAndRestoring)
{
    struct Case {
        const char* what;
        void (*steps)(DeviceContext&);
        QRect ink;
    };
    const Case cases[] = {
        {"a rectangle", [](DeviceContext& dc) { dc.IntersectClipDeviceRect({10, 10, 50, 40}); }, {10, 10, 50, 40}},
        {"two rectangles make their intersection",
         [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({10, 10, 50, 40});
             dc.IntersectClipDeviceRect({30, 20, 60, 50});
         },
         {30, 20, 30, 30}},
        {"a restore brings the outer rectangle back",
         [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({10, 10, 50, 40});
             const int level = dc.Save();
             dc.IntersectClipDeviceRect({30, 20, 10, 10});
             dc.Restore(level);
         },
         {10, 10, 50, 40}},
        {"a restore after something was drawn in the inner one",
         [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({10, 10, 50, 40});
             const int level = dc.Save();
             dc.IntersectClipDeviceRect({30, 20, 10, 10});
             dc.FillDeviceRect({0, 0, 120, 80}, 0xFFFFFF);   // white on white: draws, leaves no ink
             dc.Restore(level);
         },
         {10, 10, 50, 40}},
        {"a rectangle region from a path is a rectangle clip",
         [](DeviceContext& dc) {
             Path path;
             path.MoveTo({5, 6});
             const QPoint corners[] = {{25, 6}, {25, 16}, {5, 16}, {5, 6}};
             path.PolylineTo(corners, 4);
             IntersectClip(dc, Region::FromPath(dc, path));
         },
         {5, 6, 20, 10}},
        {"disjoint rectangles leave nothing",
         [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({0, 0, 10, 10});
             dc.IntersectClipDeviceRect({50, 50, 10, 10});
         },
         {}},
        {"a rectangle inside an area, then back to the area alone",
         [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({0, 0, 100, 70});
             IntersectClip(dc, Diamond(dc, {20, 10, 40, 40}));
             const int level = dc.Save();
             dc.IntersectClipDeviceRect({0, 0, 40, 80});
             dc.Restore(level);
         },
         {20, 10, 40, 40}},
        {"an area inside a saved level is gone after its restore",
         [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({10, 10, 50, 40});
             const int level = dc.Save();
             IntersectClip(dc, Diamond(dc, {20, 10, 40, 40}));
             dc.IntersectClipDeviceRect({0, 0, 40, 80});
             dc.Restore(level);
         },
         {10, 10, 50, 40}},
        {"the paper's clip replaces the others", [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({10, 10, 5, 5});
             dc.SetClipDeviceRect({40, 30, 20, 20});
         },
         {40, 30, 20, 20}},
        {"a lifted clip", [](DeviceContext& dc) {
             dc.IntersectClipDeviceRect({10, 10, 5, 5});
             dc.ClearClip();
         },
         {0, 0, 120, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = White();
        {
            DeviceContext dc(&image);
            c.steps(dc);
            ASSERT_TRUE(dc.FillDeviceRect({0, 0, 120, 80}, 0x000000));
        }
        const QRect ink = Ink(image);
        if (c.ink.isEmpty())
            EXPECT_FALSE(ink.isValid()) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        else
            EXPECT_EQ(ink, c.ink);
    }
}

TEST(DeviceContextClip, ACallersPainterGetsItsClipBackWhenTheContextGoes)
{
    for (const bool callerClips : {false, true}) {
        SCOPED_TRACE(callerClips ? "the caller clipped" : "no clip of the caller's");
        QImage image = White();
        QPainter painter(&image);
        if (callerClips)
            painter.setClipRect(QRect(0, 0, 60, 80));
        {
            DeviceContext dc(&painter);
            dc.IntersectClipDeviceRect({10, 10, 20, 20});
            dc.Save();
            IntersectClip(dc, Diamond(dc, {10, 10, 20, 20}));
            dc.FillDeviceRect({0, 0, 120, 80}, 0x0000FF);
            // left unrestored
        }
        painter.fillRect(QRect(0, 0, 120, 80), Qt::black);
        painter.end();
        EXPECT_EQ(Ink(image), callerClips ? QRect(0, 0, 60, 80) : QRect(0, 0, 120, 80));
    }
}

namespace {

std::vector<GlyphAt> Line(const QString& text, QPoint at, int advance)
{
    std::vector<GlyphAt> glyphs;
    for (int i = 0; i < text.size(); ++i)
        glyphs.push_back({at + QPoint(i * advance, 0), char16_t(text[i].unicode())});
    return glyphs;
}

QFont Gothic(int pixels)
{
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Glyphs drawn as one run land where they land one by one, also around a
// character the font has no glyph for, and each text in its own font,
// colour and clip when texts follow one another.
TEST(GlyphRuns, ARunDrawsWhatTheGlyphsDrawOneByOne)
{
    struct Text {
        QString text;
        QPoint at;
        int pixels;
        COLORREF colour;
        QRect clip;
    };
    const std::vector<Text> texts = {
        {QStringLiteral("見積123"), {4, 10}, 40, 0x000000, {0, 0, 400, 200}},
        {QStringLiteral("합計A"), {10, 70}, 30, 0x0000FF, {0, 0, 400, 200}},   // Hangul: not in the face
        {QStringLiteral("明細書"), {150, 110}, 50, 0x00FF00, {160, 100, 70, 40}},
        {QStringLiteral("ab"), {300, 20}, 24, 0x000000, {0, 0, 400, 200}},
    };
    const auto draw = [&](bool asRuns) {
        QImage image = White(400, 200);
        DeviceContext dc(&image);
        for (const Text& t : texts) {
            const int level = dc.Save();
            dc.IntersectClipDeviceRect(t.clip);
            dc.SelectFont(Gothic(t.pixels));
            dc.SetTextColor(t.colour);
            const std::vector<GlyphAt> glyphs = Line(t.text, t.at, t.pixels);
            if (asRuns)
                EXPECT_TRUE(TextOutGlyphs(dc, glyphs, 0, 0));
            else
                for (const GlyphAt& g : glyphs)
                    EXPECT_TRUE(TextOutGlyph(dc, g.anchor, g.ch, 0, 0));
            dc.Restore(level);
        }
        return image;
    };
    const QImage one = draw(false), runs = draw(true);
    ASSERT_TRUE(Ink(one).isValid()) << "no font system";
    EXPECT_TRUE(one == runs) << "the runs' page differs from the glyph-by-glyph page";
    EXPECT_LE(Ink(runs).bottom(), 200);
}

// A font draws its own glyphs of the characters another font drew before
// it: on a page of fonts that alternate, each character lands as the
// painter draws it in that font, glyph by glyph and as runs.
TEST(GlyphRuns, EachFontDrawsItsOwnGlyphsOfCharactersAnotherFontDrewBefore)
{
    const auto font = [](const char* family) {
        QFont f(QString::fromLatin1(family));
        f.setPixelSize(36);
        return f;
    };
    // Faces that number their glyphs differently; one lacks the kanji.
    const QFont fonts[] = {font("IPAPMincho"), font("DejaVu Sans"), font("IPAPGothic"), font("DejaVu Serif")};
    const QString text = QStringLiteral("Ag見€Ωé");
    const std::vector<GlyphAt> glyphs = Line(text, {4, 8}, 40);
    const auto draw = [&](const QFont& f, bool asRuns) {
        QImage image = White(260, 60);
        DeviceContext dc(&image);
        dc.SelectFont(f);
        if (asRuns)
            EXPECT_TRUE(TextOutGlyphs(dc, glyphs, 0, 0));
        else
            for (const GlyphAt& g : glyphs)
                EXPECT_TRUE(TextOutGlyph(dc, g.anchor, g.ch, 0, 0));
        return image;
    };
    // Each character as the painter draws it in the font, on its baseline.
    const auto painted = [&](const QFont& f) {
        QImage image = White(260, 60);
        QPainter p(&image);
        p.setFont(f);
        p.setPen(Qt::black);
        const double ascent = QFontMetricsF(f).ascent();
        for (const GlyphAt& g : glyphs)
            p.drawText(QPointF(g.anchor.x(), g.anchor.y() + ascent), QString(QChar(char16_t(g.ch))));
        return image;
    };
    for (const bool asRuns : {false, true})
        for (int round = 0; round < 2; ++round)
            for (const QFont& f : fonts) {
                const QImage expected = painted(f);
                ASSERT_TRUE(Ink(expected).isValid()) << "no font system";
                EXPECT_TRUE(draw(f, asRuns) == expected) << f.family().toStdString() << (asRuns ? " as runs" : "");
            }
}

namespace {

// The page contents of a PDF, inflated.
QByteArray PageContents(const QByteArray& pdf)
{
    QByteArray all;
    static const QRegularExpression stream(QStringLiteral("stream\\r?\\n"));
    qsizetype at = 0;
    while (true) {
        const QRegularExpressionMatch m = stream.match(QString::fromLatin1(pdf), at);
        if (!m.hasMatch())
            break;
        const qsizetype begin = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        QByteArray sized(4, '\0');
        const quint32 guess = 1u << 20;
        sized[0] = char(guess >> 24);
        sized += pdf.mid(begin, end - begin);
        const QByteArray inflated = qUncompress(sized);
        if (inflated.contains(" Tf"))
            all += inflated;
        at = end;
    }
    return all;
}

} // namespace

TEST(GlyphRuns, APdfPageHoldsOneTextObjectForARunAndStatesEachClipOnce)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        DeviceContext dc(&writer);
        dc.SetClipDeviceRect({0, 0, 2000, 3000});
        dc.SelectFont(Gothic(40));
        dc.SetTextColor(0);
        for (int object = 0; object < 10; ++object) {
            // An object: its frame, its rectangle, its margins; nothing drawn in the frame.
            const int level = dc.Save();
            dc.IntersectClipDeviceRect({100, 100, 1800, 2800});
            dc.Save();
            dc.IntersectClipDeviceRect({100, 100 + object * 100, 800, 90});
            dc.IntersectClipDeviceRect({110, 105 + object * 100, 780, 80});
            ASSERT_TRUE(TextOutGlyphs(dc, Line(QStringLiteral("工事明細"), {110, 110 + object * 100}, 40), 0, 0));
            dc.Restore(level);
        }
    }
    const QByteArray page = PageContents(file.data());
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(page.count("BT"), 10) << "one text object per run";
    // The paper's clip once, then each object's margins once.
    EXPECT_GE(page.count("W* n"), 10);
    EXPECT_LE(page.count("W* n"), 11) << page.left(3000).toStdString();
}

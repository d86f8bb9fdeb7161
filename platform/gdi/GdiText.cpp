#include "GdiText.h"

#include "GlyphLog.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace ob::gdi {

namespace {

bool HaveFontSystem() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The whole-pixel metrics of a font (QFontMetrics).
struct WholeMetrics {
    int ascent, descent, leading, averageCharWidth, maxWidth;
};

// Raw fonts and metrics are dear to make and every text of a page asks for
// them again: those of the few fonts a page uses are kept, per thread, with
// the widths of the characters measured in them so far. An entry is found
// by the whole font description, so a font that differs in anything has
// its own.
struct RawFontCache {
    static constexpr std::size_t kKeep = 16;
    struct Entry {
        QFont font;
        QRawFont raw;
        double ascent, descent;
        WholeMetrics whole;
        std::unordered_map<char32_t, AbcWidths> widths;
        std::unordered_map<char32_t, quint32> glyphs;   // 0: not in the face
    };
    std::list<Entry> fonts;

    Entry& get(const QFont& font)
    {
        for (auto it = fonts.begin(); it != fonts.end(); ++it)
            if (it->font == font && it->font.pixelSize() == font.pixelSize()) {
                if (it != fonts.begin())
                    fonts.splice(fonts.begin(), fonts, it);
                return fonts.front();
            }
        const QFontMetricsF m(font);
        const QFontMetrics whole(font);
        fonts.push_front({font, QRawFont::fromFont(font), m.ascent(), m.descent(),
                          {whole.ascent(), whole.descent(), whole.leading(), whole.averageCharWidth(),
                           whole.maxWidth()},
                          {},
                          {}});
        if (fonts.size() > kKeep)
            fonts.pop_back();
        return fonts.front();
    }
};

RawFontCache& rawFonts()
{
    thread_local RawFontCache cache;
    return cache;
}

// The stretch a font width setting asked for; raw fonts do not apply it.
double StretchOf(const QFont& f)
{
    const int s = f.stretch();
    return (s > 0 && s != 100) ? s / 100.0 : 1.0;
}

// The UTF-16 text of one code point: one unit, or a surrogate pair.
QString CharText(char32_t ch) { return QString::fromUcs4(&ch, 1); }

quint32 GlyphOf(const QRawFont& raw, char32_t ch)
{
    if (!raw.isValid())
        return 0;
    const QString c = CharText(ch);
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    return raw.glyphIndexesForChars(c.constData(), int(c.size()), glyphs, &count) && count == 1 ? glyphs[0] : 0;
}

// The glyph of `ch` in the entry's raw font, looked up once a character.
quint32 GlyphIn(RawFontCache::Entry& entry, char32_t ch)
{
    const auto known = entry.glyphs.find(ch);
    if (known != entry.glyphs.end())
        return known->second;
    const quint32 glyph = GlyphOf(entry.raw, ch);
    entry.glyphs.emplace(ch, glyph);
    return glyph;
}

// The scale of the context's mapping on each axis (never a mirror).
QPointF MappingScale(const DeviceContext& dc)
{
    const QSize windowExt = dc.WindowExt(), viewportExt = dc.ViewportExt();
    return {windowExt.width() ? std::abs(double(viewportExt.width()) / windowExt.width()) : 1.0,
            windowExt.height() ? std::abs(double(viewportExt.height()) / windowExt.height()) : 1.0};
}

// Notes the glyphs the painter draws for `c` in `f` (the face that has the
// character, where the font itself has none) in the device's glyph log.
void LogText(QPainter* p, const QFont& f, const QString& c, char32_t ch)
{
    if (!AnyGlyphLogOpen())
        return;
    QTextLayout layout(c, f, p->device());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        LogGlyphs(p->device(), run.rawFont(), run.glyphIndexes(), {ch});
}

void UseTextColour(QPainter* p, const DeviceContext& dc)
{
    const QColor colour = ToQColor(dc.TextColor());
    if (p->pen().color() != colour || p->pen().style() != Qt::SolidLine)
        p->setPen(colour);
}

} // namespace

std::int32_t DeviceTechnology(const DeviceContext& dc)
{
    QPainter* p = dc.painter();
    if (p && dynamic_cast<QPagedPaintDevice*>(p->device()))
        return DT_RASPRINTER;
    return DT_RASDISPLAY;
}

bool GetTextMetrics(const DeviceContext& dc, TextMetric& out)
{
    if (!dc.Font() || !HaveFontSystem())
        return false;
    const QFont& f = *dc.Font();
    const WholeMetrics& m = rawFonts().get(f).whole;
    TextMetric t;
    t.ascent = m.ascent;
    t.descent = m.descent;
    t.height = t.ascent + t.descent;
    const int em = f.pixelSize() > 0 ? f.pixelSize() : t.height;
    t.internalLeading = std::max(0, t.height - em);
    t.externalLeading = std::max(0, m.leading);
    t.aveCharWidth = m.averageCharWidth;
    t.maxCharWidth = m.maxWidth;
    t.weight = f.weight();
    t.digitizedAspectX = dc.DpiX();
    t.digitizedAspectY = dc.DpiY();
    t.firstChar = 0x20;
    t.lastChar = 0xFC;
    t.defaultChar = 0x1F;
    t.breakChar = 0x20;
    t.italic = f.italic() ? 1 : 0;
    t.underlined = f.underline() ? 1 : 0;
    t.struckOut = f.strikeOut() ? 1 : 0;
    t.pitchAndFamily = TMPF_TRUETYPE | TMPF_VECTOR | (f.fixedPitch() ? 0 : TMPF_FIXED_PITCH);
    t.charSet = SHIFTJIS_CHARSET;
    out = t;
    return true;
}

namespace {

AbcWidths MeasureAbc(const QFont& f, const QRawFont& raw, char32_t ch)
{
    const double stretch = StretchOf(f);
    const quint32 glyph = GlyphOf(raw, ch);
    if (glyph == 0) {
        // Not in the font itself: the face that draws it in its place.
        return {0, QFontMetricsF(f).horizontalAdvance(CharText(ch)), 0};
    }
    const QList<QPointF> adv = raw.advancesForGlyphIndexes(QList<quint32>{glyph});
    const double advance = (adv.isEmpty() ? 0.0 : adv.front().x()) * stretch;
    const QRectF box = raw.boundingRect(glyph);
    if (box.isEmpty())
        return {0, advance, 0};
    const double a = box.left() * stretch, b = box.width() * stretch;
    return {a, b, advance - a - b};
}

} // namespace

bool GetCharAbcWidths(const DeviceContext& dc, char32_t ch, AbcWidths& out)
{
    if (!dc.Font() || !HaveFontSystem())
        return false;
    RawFontCache::Entry& entry = rawFonts().get(*dc.Font());
    const auto known = entry.widths.find(ch);
    if (known != entry.widths.end()) {
        out = known->second;
        return true;
    }
    out = MeasureAbc(entry.font, entry.raw, ch);
    entry.widths.emplace(ch, out);
    return true;
}

bool TextOutGlyph(DeviceContext& dc, QPoint anchor, char32_t ch, std::int32_t escapement, std::int32_t orientation)
{
    if (!dc.isActive() || !dc.Font() || !HaveFontSystem())
        return false;
    dc.ApplyClip();
    QPainter* p = dc.painter();
    const QFont& f = *dc.Font();
    RawFontCache::Entry& entry = rawFonts().get(f);
    const QRawFont& raw = entry.raw;
    const quint32 glyph = GlyphIn(entry, ch);
    const QString c = CharText(ch);
    const double stretch = StretchOf(f);
    const double ascent = entry.ascent, height = entry.ascent + entry.descent;
    const bool turned = escapement != 0 || orientation != 0;
    double advance = 0;
    if (turned) {
        if (glyph) {
            const QList<QPointF> adv = raw.advancesForGlyphIndexes(QList<quint32>{glyph});
            advance = adv.isEmpty() ? 0.0 : adv.front().x() * stretch;
        } else {
            advance = QFontMetricsF(f).horizontalAdvance(c);
        }
    }

    // The anchor is a logical point and the font is sized for the device at
    // one to one: under a scaling map mode (a preview's zoom, a printer's
    // scale) the glyph is scaled with the mapping, never mirrored.
    const QPoint device = dc.LPtoDP(anchor);
    const QPointF scale = MappingScale(dc);
    const double sx = scale.x(), sy = scale.y();
    const bool scaled = sx != 1.0 || sy != 1.0;
    const bool keepState =
        turned || !glyph || stretch != 1.0 || scaled || p->transform().type() != QTransform::TxNone;
    if (keepState) {
        p->save();
        p->resetTransform();
    }
    QPointF at(device);
    if (scaled) {
        p->translate(at);
        p->scale(sx, sy);
        at = QPointF(0, 0);
    }
    UseTextColour(p, dc);
    QPointF baseline(at.x(), at.y() + ascent);
    if (turned) {
        // The cell's centre along the escapement, then the glyph turned by
        // the orientation around it.
        const double e = escapement * M_PI / 1800.0;
        const QPointF along(std::cos(e), -std::sin(e)), down(std::sin(e), std::cos(e));
        const QPointF centre = at + along * (advance / 2) + down * (height / 2);
        p->translate(centre);
        p->rotate(-orientation / 10.0);
        baseline = QPointF(-advance / 2, -height / 2 + ascent);
    }
    if (glyph && stretch == 1.0) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF(0, 0)});
        p->drawGlyphRun(baseline, run);
        if (AnyGlyphLogOpen())
            LogGlyphs(p->device(), raw, run.glyphIndexes(), {ch});
    } else {
        p->setFont(f);
        p->drawText(baseline, c);
        LogText(p, f, c, ch);
    }
    if (keepState)
        p->restore();
    return true;
}

bool TextOutGlyphs(DeviceContext& dc, const std::vector<GlyphAt>& glyphs, std::int32_t escapement,
                   std::int32_t orientation)
{
    if (!dc.isActive() || !dc.Font() || !HaveFontSystem())
        return false;
    QPainter* p = dc.painter();
    const QFont& f = *dc.Font();
    const bool shared = escapement == 0 && orientation == 0 && StretchOf(f) == 1.0 &&
                        MappingScale(dc) == QPointF(1, 1) && p->transform().type() == QTransform::TxNone;
    if (!shared) {
        for (const GlyphAt& g : glyphs)
            TextOutGlyph(dc, g.anchor, g.ch, escapement, orientation);
        return true;
    }
    dc.ApplyClip();
    const RawFontCache::Entry& entry = rawFonts().get(f);
    const QRawFont raw = entry.raw;   // the cache may drop the entry while a glyph falls back
    const double ascent = entry.ascent;
    QList<quint32> indexes;
    QList<QPointF> positions;
    std::vector<char32_t> chars;   // kept only while a glyph log is open
    const bool logging = AnyGlyphLogOpen();
    // The glyphs gathered so far, on their baselines, as one run.
    const auto flush = [&] {
        if (indexes.isEmpty())
            return;
        UseTextColour(p, dc);
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        p->drawGlyphRun(QPointF(0, 0), run);
        if (logging)
            LogGlyphs(p->device(), raw, indexes, chars);
        indexes.clear();
        positions.clear();
        chars.clear();
    };
    RawFontCache::Entry* own = &rawFonts().get(f);
    for (const GlyphAt& g : glyphs) {
        const quint32 glyph = GlyphIn(*own, g.ch);
        if (glyph == 0) {
            // Drawn by the face that has it, in its place in the order.
            flush();
            TextOutGlyph(dc, g.anchor, g.ch, 0, 0);
            own = &rawFonts().get(f);   // the fall-back may have dropped the entry
            continue;
        }
        const QPoint device = dc.LPtoDP(g.anchor);
        indexes.push_back(glyph);
        positions.push_back(QPointF(device.x(), device.y() + ascent));
        if (logging)
            chars.push_back(g.ch);
    }
    flush();
    return true;
}

ScopedClip::ScopedClip(DeviceContext& dc, const QRect& device) : dc_(dc)
{
    if (!dc.isActive())
        return;
    level_ = dc.Save();
    dc.IntersectClipDeviceRect(device);
}

ScopedClip::~ScopedClip()
{
    if (level_ > 0)
        dc_.Restore(level_);
}

} // namespace ob::gdi

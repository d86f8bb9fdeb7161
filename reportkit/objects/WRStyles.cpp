/*
 * Moves the three style blocks between memory and their fixed byte layouts, and sets their
 * defaults. In each block the header takes the first 14 bytes and the fields follow at fixed
 * offsets from `o`, so a write and its read must name the same offsets. A read builds a whole
 * block, header included, while takeLoaded brings stored values into a block that keeps its own
 * header. The default setters also leave the header alone.
 */
#include "WRStyles.h"

namespace wr {

void WRBorderStyle::write(Bytes& rec, std::size_t o) const
{
    ByteWriter w(rec);
    header.write(rec, o);
    w.u32(o + 14, backColor);
    w.i32(o + 18, backTransparence);
    w.i32(o + 22, reserved22);
    // The per-side arrays are stored one after the other, not side by side: the color of side 2
    // (right) is at o + 46 + 8 = o + 54 and its width at o + 126 + 8 = o + 134.
    for (int i = 0; i < 4; ++i) {
        w.u32(o + 26 + 4 * i, cap[i]);
        w.u32(o + 46 + 4 * i, color[i]);
        w.u32(o + 62 + 4 * i, roundSel[i]);
        w.u32(o + 86 + 4 * i, type[i]);
        w.i32(o + 106 + 4 * i, visible[i]);
        w.f32(o + 126 + 4 * i, width[i]);
    }
    w.i32(o + 42, reserved42);
    w.i32(o + 78, borderSync);
    w.i32(o + 82, reserved82);
    w.i32(o + 102, reserved102);
    w.i32(o + 122, reserved122);
    w.u32(o + 142, meshType);
    w.u32(o + 146, meshColor);
    for (int i = 0; i < 8; ++i)
        w.i32(o + 150 + 4 * i, round[i]);
    w.i32(o + 182, roundSync);
    // The last word ends at 186 + 4 = 190, which is kSize; a field added here would need a larger
    // size.
    w.i32(o + 186, reserved186);
}

WRBorderStyle WRBorderStyle::read(ByteView v, std::size_t o)
{
    WRBorderStyle s;
    s.header = WRStyleHeader::read(v, o);
    // Shares the offsets with the stored-block takeLoaded, so a moved field is changed there and
    // in write(), not here. What follows are the words that takeLoaded leaves out.
    s.takeLoaded(v, o);
    s.reserved22 = v.i32(o + 22);
    s.reserved42 = v.i32(o + 42);
    s.reserved102 = v.i32(o + 102);
    s.reserved122 = v.i32(o + 122);
    s.reserved186 = v.i32(o + 186);
    return s;
}

// Keeps the header and the reserved words at 22, 42, 102, 122 and 186 of this object. A field
// added to the block must be added to both takeLoaded forms, or the two ways of loading would
// differ.
void WRBorderStyle::takeLoaded(const WRBorderStyle& l)
{
    backColor = l.backColor;
    backTransparence = l.backTransparence;
    for (int i = 0; i < 4; ++i) {
        cap[i] = l.cap[i];
        color[i] = l.color[i];
        roundSel[i] = l.roundSel[i];
        type[i] = l.type[i];
        visible[i] = l.visible[i];
        width[i] = l.width[i];
    }
    borderSync = l.borderSync;
    reserved82 = l.reserved82;
    meshColor = l.meshColor;
    meshType = l.meshType;
    for (int i = 0; i < 8; ++i)
        round[i] = l.round[i];
    roundSync = l.roundSync;
}

// The values takeLoaded(const WRBorderStyle&) takes, read straight from the
// stored block at `o` (read() reads the rest: the header and reserved words).
void WRBorderStyle::takeLoaded(ByteView v, std::size_t o)
{
    backColor = v.u32(o + 14);
    backTransparence = v.i32(o + 18);
    for (int i = 0; i < 4; ++i) {
        cap[i] = v.u32(o + 26 + 4 * i);
        color[i] = v.u32(o + 46 + 4 * i);
        roundSel[i] = v.u32(o + 62 + 4 * i);
        type[i] = v.u32(o + 86 + 4 * i);
        visible[i] = v.i32(o + 106 + 4 * i);
        width[i] = v.f32(o + 126 + 4 * i);
    }
    borderSync = v.i32(o + 78);
    reserved82 = v.i32(o + 82);
    meshType = v.u32(o + 142);
    meshColor = v.u32(o + 146);
    for (int i = 0; i < 8; ++i)
        round[i] = v.i32(o + 150 + 4 * i);
    roundSync = v.i32(o + 182);
}

// Differs from a freshly constructed block, whose sides are hidden, whose background is 0 and
// whose sync flags are 0. The header and the reserved words other than the one at 82 are not
// reset.
void WRBorderStyle::setBoxDefaults()
{
    backColor = 0xFFFFFF;
    backTransparence = 0;
    for (int i = 0; i < 4; ++i) {
        cap[i] = color[i] = roundSel[i] = type[i] = 0;
        visible[i] = 1;
        width[i] = 0.0f;
    }
    borderSync = 1;
    reserved82 = 0;
    meshType = meshColor = 0;
    for (auto& r : round)
        r = 0;
    roundSync = 1;
}

void WREllipseStyle::write(Bytes& rec, std::size_t o) const
{
    ByteWriter w(rec);
    header.write(rec, o);
    w.u32(o + 14, backColor);
    w.i32(o + 18, backTransparence);
    w.u32(o + 22, lineColor);
    w.u32(o + 26, lineCap);
    w.u32(o + 30, lineType);
    w.i32(o + 34, lineVisible);
    w.f32(o + 38, lineWidth);
    w.u32(o + 42, meshType);
    // Ends at 46 + 4 = 50, which is kSize.
    w.u32(o + 46, meshColor);
}

WREllipseStyle WREllipseStyle::read(ByteView v, std::size_t o)
{
    WREllipseStyle s;
    s.header = WRStyleHeader::read(v, o);
    s.backColor = v.u32(o + 14);
    s.backTransparence = v.i32(o + 18);
    s.lineColor = v.u32(o + 22);
    s.lineCap = v.u32(o + 26);
    s.lineType = v.u32(o + 30);
    s.lineVisible = v.i32(o + 34);
    s.lineWidth = v.f32(o + 38);
    s.meshType = v.u32(o + 42);
    s.meshColor = v.u32(o + 46);
    return s;
}

void WREllipseStyle::takeLoaded(const WREllipseStyle& l)
{
    // The ellipse block has no reserved words, so a whole copy with the header put back takes just
    // the values. A field added to the struct is then taken without a change here.
    const WRStyleHeader keep = header;
    *this = l;
    header = keep;
}

// Sets lineVisible to 1, which the constructor leaves at 0; without this call a new block has a
// hidden line.
void WREllipseStyle::setCircleDefaults()
{
    backColor = 0xFFFFFF;
    backTransparence = 0;
    lineColor = lineCap = lineType = 0;
    lineVisible = 1;
    lineWidth = 0.0f;
    meshType = meshColor = 0;
}

void WRLineStyle::write(Bytes& rec, std::size_t o) const
{
    ByteWriter w(rec);
    header.write(rec, o);
    // The order is color, type, width, cap, unlike the ellipse block, which stores the cap before
    // the type. The last field ends at 26 + 4 = 30, which is kSize.
    w.u32(o + 14, lineColor);
    w.u32(o + 18, lineType);
    w.f32(o + 22, lineWidth);
    w.u32(o + 26, lineCap);
}

WRLineStyle WRLineStyle::read(ByteView v, std::size_t o)
{
    WRLineStyle s;
    s.header = WRStyleHeader::read(v, o);
    s.lineColor = v.u32(o + 14);
    s.lineType = v.u32(o + 18);
    s.lineWidth = v.f32(o + 22);
    s.lineCap = v.u32(o + 26);
    return s;
}

// Copies field by field, so unlike the ellipse version a new field has to be added here by hand.
void WRLineStyle::takeLoaded(const WRLineStyle& l)
{
    lineColor = l.lineColor;
    lineCap = l.lineCap;
    lineType = l.lineType;
    lineWidth = l.lineWidth;
}

void WRLineStyle::setLineDefaults()
{
    lineColor = lineType = lineCap = 0;
    lineWidth = 0.0f;
}

} // namespace wr

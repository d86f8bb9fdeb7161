/*
 * Converts pictures between their file forms, packed device-independent bitmaps (header, colour
 * table or masks, then rows in one buffer) and QImage. ParseDib is the gate: it checks a packed
 * bitmap against its buffer and fills the WRDibInfo whose sizes and offsets DibToImage then uses
 * without further bounds checks. BmpToDib and DecodeToDib turn file bytes into a packed bitmap,
 * the second through Qt's reader and ImageToDib. BuildDisplayCopy chains the pieces: parse, choose
 * a resolution, decode, scale to 96 dpi, reduce to 8 bits and pack again. No state is kept between
 * calls; results go out through reference parameters or return values.
 */
#include "WRDib.h"

#include "WRHelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <limits>

namespace wr {

namespace {

constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;   // beyond this no picture is decoded

bool IsBitCount(std::uint16_t b) { return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; }

} // namespace

// Two kinds of failure are kept apart: WR_E_POINTER when the buffer is too short for what the
// header declares, WR_E_IMG_UNSUPPORTED when the header itself describes a form not handled here.
// On failure d may be partly filled, so it counts only after WR_OK.
WRResult ParseDib(ByteView v, WRDibInfo& d)
{
    if (!v.contains(0, 40))
        return WR_E_POINTER;
    d = {};
    d.headerSize = v.u32(0);
    if (d.headerSize < 40)
        return WR_E_IMG_UNSUPPORTED;
    if (d.headerSize > v.size())
        return WR_E_POINTER;
    d.width = v.i32(4);
    const std::int32_t h = v.i32(8);
    d.planes = v.u16(12);
    d.bits = v.u16(14);
    d.compression = v.u32(16);
    d.imageSize = v.u32(20);
    d.xPelsPerMeter = v.i32(24);
    d.yPelsPerMeter = v.i32(28);
    const std::uint32_t used = v.u32(32);
    // The smallest int32 is refused because its negation, needed below for a top-down height, does
    // not fit in an int32.
    if (d.width <= 0 || h == 0 || h == std::numeric_limits<std::int32_t>::min())
        return WR_E_IMG_UNSUPPORTED;
    d.topDown = h < 0;
    d.height = h < 0 ? -h : h;
    if (d.planes != 1 || !IsBitCount(d.bits))
        return WR_E_IMG_UNSUPPORTED;
    if (d.compression != kBI_RGB && !(d.compression == kBI_BITFIELDS && (d.bits == 16 || d.bits == 32)))
        return WR_E_IMG_UNSUPPORTED;
    if (d.bits <= 8) {
        // A palette has at most 2^bits entries, and a count of 0 means all of them: an 8-bit
        // picture with 0 gives 256 colours and a table of 1024 bytes.
        const std::uint32_t full = 1u << d.bits;
        if (used > full)
            return WR_E_IMG_UNSUPPORTED;
        d.colours = used ? used : full;
        d.tableBytes = std::int64_t(d.colours) * 4;
    } else if (d.compression == kBI_BITFIELDS) {
        // The three masks follow a 40-byte header or lie inside a longer one.
        if (d.headerSize == 40)
            d.tableBytes = 12;
        else if (d.headerSize < 52)
            return WR_E_IMG_UNSUPPORTED;
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    d.stride = ((std::int64_t(d.bits) * d.width + 31) / 32) * 4;
    if (d.height > std::int64_t(v.size()) / d.stride + 1)
        return WR_E_POINTER;   // rows that no buffer of this size holds (and no overflow below)
    d.pixelBytes = d.stride * d.height;
    // An image size of 0 means not stated; a stated one may exceed the rows but not fall short of
    // them. The larger of the two counts in packedSize, so trailing bytes that the header declares
    // stay part of the picture.
    if (d.imageSize != 0 && std::int64_t(d.imageSize) < d.pixelBytes)
        return WR_E_IMG_UNSUPPORTED;
    d.packedSize = std::int64_t(d.headerSize) + d.tableBytes + std::max<std::int64_t>(d.imageSize, d.pixelBytes);
    if (d.packedSize > std::int64_t(v.size()))
        return WR_E_POINTER;
    return WR_OK;
}

// The 16- and 32-bit forms pass only in original mode without transparency; otherwise just
// uncompressed 1, 4, 8 and 24 bits do. Expects a description that ParseDib has filled.
bool AcceptedDib(const WRDibInfo& d, bool originalMode, bool transparent)
{
    const bool plain = d.compression == kBI_RGB && (d.bits == 1 || d.bits == 4 || d.bits == 8 || d.bits == 24);
    if (!originalMode || transparent)
        return plain;
    return plain || ((d.bits == 16 || d.bits == 32) && (d.compression == kBI_RGB || d.compression == kBI_BITFIELDS));
}

// Judges by leading bytes alone, and each test first checks that enough bytes are there, so a
// short or empty buffer falls through to the error. The int returned is either a picture kind or
// an error code. JPEG data is not recognised here and gives the error too.
int DetectPictureKind(ByteView h)
{
    const std::size_t n = h.size();
    auto at = [&](std::size_t i) { return h.data()[i]; };
    if (n >= 4 && ((at(0) == 'M' && at(1) == 'M' && at(2) == 0 && at(3) == 42)
                   || (at(0) == 'I' && at(1) == 'I' && at(2) == 42 && at(3) == 0)))
        return PictureTiff;
    if (n >= 2 && at(0) == 'B' && at(1) == 'M')
        return PictureBmp;
    if (n >= 48 && h.u32(40) == 0x464D4520 && h.u32(44) == 0x00010000)
        return PictureEmf;
    return WR_E_IMG_UNKNOWNFORMAT;
}

WRResult ReadPictureFile(const QString& path, Bytes& bytes)
{
    QFile file(path);
    const QFileInfo info(path);
    // A missing file is reported differently when its directory is missing as well.
    if (!info.exists())
        return info.absoluteDir().exists() ? WR_E_IMG_FILENOTFOUND : WR_E_IMG_PATHNOTFOUND;
    if (!file.open(QIODevice::ReadOnly))
        return file.error() == QFileDevice::PermissionsError ? WR_E_IMG_ACCESSDENIED : WR_E_IMG_OPEN;
    const qint64 size = file.size();
    // The limit of 2^31 bytes is tested before the buffer is sized, so an oversized file costs no
    // memory. An empty file passes and yields empty bytes.
    if (size < 0 || size > (std::int64_t(1) << 31))
        return WR_E_IMG_READ;
    try {
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return WR_E_OUTOFMEMORY;
    }
    if (size > 0 && file.read(reinterpret_cast<char*>(bytes.data()), size) != size)
        return WR_E_IMG_READ;
    return WR_OK;
}

// Drops the 14-byte file header and closes any gap between the colour table and the rows, since a
// packed bitmap has its rows directly after the table.
WRResult BmpToDib(ByteView f, Bytes& dib)
{
    if (!f.contains(0, 14 + 40) || f.data()[0] != 'B' || f.data()[1] != 'M')
        return WR_E_IMG_UNSUPPORTED;
    const std::uint32_t offBits = f.u32(10);
    const ByteView body = f.sub(14, f.size() - 14);
    // The header and table as they lie after the file header; the rows from
    // where the file header says they start.
    const std::uint32_t hs = body.u32(0), used = body.u32(32), comp = body.u32(16);
    const std::uint16_t bits = body.u16(14);
    std::int64_t table = 0;
    // The table size is worked out by the same rules as in ParseDib, which can run only once the
    // packed form exists. A bit count that is not valid gets through here and is refused by
    // ParseDib below.
    if (bits <= 8)
        table = std::int64_t(used ? used : (1u << bits)) * 4;
    else if (comp == kBI_BITFIELDS && hs == 40)
        table = 12;
    const std::int64_t headAndTable = std::int64_t(hs) + table;
    // Signed 64-bit sums keep a huge header size or a row offset below 14 from wrapping. With a
    // 40-byte header and 256 colours, headAndTable is 1064, so the rows may start at file offset
    // 1078 at the earliest.
    if (std::int64_t(offBits) - 14 < headAndTable || !body.contains(0, headAndTable) || !f.contains(offBits, 0))
        return WR_E_IMG_UNSUPPORTED;
    try {
        dib.assign(body.data(), body.data() + headAndTable);
        dib.insert(dib.end(), f.data() + offBits, f.data() + f.size());
    } catch (const std::bad_alloc&) {
        return WR_E_OUTOFMEMORY;
    }
    WRDibInfo d;
    if (ParseDib(ByteView(dib), d) != WR_OK)
        return WR_E_IMG_UNSUPPORTED;   // a truncated or impossible file
    // ParseDib has shown that packedSize is no larger than the buffer, so this only cuts off bytes
    // that follow the picture.
    dib.resize(std::size_t(d.packedSize));
    return WR_OK;
}

namespace {

// Writes the 40-byte header into a buffer that must already be that long. A positive h declares
// bottom-up rows, the order in which ImageToDib stores them.
void PutHeader(Bytes& b, std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t colours,
               std::uint32_t imageSize, std::int32_t ppmX, std::int32_t ppmY)
{
    ByteWriter o(b);
    o.u32(0, 40);
    o.i32(4, w);
    o.i32(8, h);
    o.u16(12, 1);
    o.u16(14, bits);
    o.u32(16, kBI_RGB);
    o.u32(20, imageSize);
    o.i32(24, ppmX);
    o.i32(28, ppmY);
    o.u32(32, colours);
    o.u32(36, 0);
}

} // namespace

// Mono images become 1 bit, 8-bit grey and indexed ones 8 bits with a 256-entry table, and
// everything else 24 bits without a table. Running out of memory for the buffer throws
// std::bad_alloc, which the callers here turn into an error code.
Bytes ImageToDib(const QImage& source)
{
    const std::int32_t w = source.width(), h = source.height();
    std::uint16_t bits = 24;
    QImage image = source;
    QList<QRgb> table;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        bits = 1;
        // The bitmap keeps the leftmost pixel in the highest bit, so the least-significant-first
        // variant is reordered; rows can then be copied bytewise.
        image = image.convertToFormat(QImage::Format_Mono);
        table = image.colorTable();
        // Brings the table to exactly two entries; missing ones become 0, which is black.
        table.resize(2);
    } else if (image.format() == QImage::Format_Grayscale8) {
        bits = 8;
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(i, i, i));
    } else if (image.format() == QImage::Format_Indexed8) {
        bits = 8;
        table = image.colorTable();
        table.resize(256);
    } else {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    const std::int64_t stride = ((std::int64_t(bits) * w + 31) / 32) * 4;
    const std::uint32_t colours = std::uint32_t(table.size());
    const std::size_t tableAt = 40, pixelsAt = 40 + colours * 4;
    // The zero fill matters: row padding and the fourth byte of each table entry are not written
    // later. A 10 x 2 picture of 24 bits has a stride of 32 and takes 40 + 64 = 104 bytes.
    Bytes b(pixelsAt + std::size_t(stride * h), 0);
    PutHeader(b, w, h, bits, colours, std::uint32_t(stride * h), image.dotsPerMeterX(), image.dotsPerMeterY());
    for (std::uint32_t i = 0; i < colours; ++i) {
        const QRgb c = table[int(i)];
        b[tableAt + 4 * i] = std::uint8_t(qBlue(c));
        b[tableAt + 4 * i + 1] = std::uint8_t(qGreen(c));
        b[tableAt + 4 * i + 2] = std::uint8_t(qRed(c));
    }
    for (std::int32_t y = 0; y < h; ++y) {
        // Image row 0 is the top one and goes to the last row of the buffer.
        std::uint8_t* row = b.data() + pixelsAt + std::size_t(stride * (h - 1 - y));
        const uchar* src = image.constScanLine(y);
        if (bits == 1) {
            std::memcpy(row, src, std::size_t((w + 7) / 8));
        } else if (bits == 8) {
            std::memcpy(row, src, std::size_t(w));
        } else {
            const QRgb* px = reinterpret_cast<const QRgb*>(src);
            for (std::int32_t x = 0; x < w; ++x) {
                row[3 * x] = std::uint8_t(qBlue(px[x]));
                row[3 * x + 1] = std::uint8_t(qGreen(px[x]));
                row[3 * x + 2] = std::uint8_t(qRed(px[x]));
            }
        }
    }
    return b;
}

namespace {

// One colour channel of a bit-field mask, scaled to 0 … 255.
int Channel(std::uint32_t v, std::uint32_t mask)
{
    // Without this test the search for the lowest set bit would never end on an empty mask.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const std::uint32_t m = mask >> shift;
    const std::uint32_t x = (v & mask) >> shift;
    // Rounds to the nearest value, so the full channel gives exactly 255. For a 5-bit mask, 16
    // becomes (16 * 255 + 15) / 31 = 132. The 64-bit product leaves room for a mask of up to 32
    // bits.
    return int((std::uint64_t(x) * 255 + m / 2) / m);
}

} // namespace

// d must come from a successful ParseDib of this same dib, as the reads below go through raw
// pointers. The result is always RGB32, or a null image when the picture is too large or memory is
// short.
QImage DibToImage(ByteView dib, const WRDibInfo& d)
{
    if (std::int64_t(d.width) * d.height > kMaxPixels)
        return {};
    QImage image(d.width, d.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const std::uint8_t* table = dib.data() + d.headerSize;
    const std::uint8_t* pixels = table + d.tableBytes;
    auto entry = [&](std::uint32_t i) {
        // A pixel may hold an index beyond a shortened palette; with 16 colours, index 200 in an
        // 8-bit row is drawn black instead of reading past the table.
        if (i >= d.colours)
            return qRgb(0, 0, 0);
        return qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    };
    // Masks for pictures that bring none: five bits per channel at 16 bits, eight at 32 bits with
    // the top byte ignored.
    std::uint32_t rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
    if (d.bits == 32) {
        rMask = 0xFF0000;
        gMask = 0x00FF00;
        bMask = 0x0000FF;
    }
    if (d.compression == kBI_BITFIELDS) {
        // After a 40-byte header the masks stand where a colour table would; in a longer header
        // they are its bytes 40 to 51.
        const std::uint8_t* masks = d.headerSize == 40 ? table : dib.data() + 40;
        const ByteView m(masks, 12);
        rMask = m.u32(0);
        gMask = m.u32(4);
        bMask = m.u32(8);
    }
    for (std::int32_t y = 0; y < d.height; ++y) {
        const std::int64_t srcRow = d.topDown ? y : d.height - 1 - y;
        const std::uint8_t* p = pixels + srcRow * d.stride;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int32_t x = 0; x < d.width; ++x) {
            switch (d.bits) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. In
            // the 4-bit case the even pixel is the high half of the byte.
            case 1: out[x] = entry((p[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: out[x] = entry((p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
            case 8: out[x] = entry(p[x]); break;
            case 16: {
                const std::uint32_t v = std::uint32_t(p[2 * x]) | (std::uint32_t(p[2 * x + 1]) << 8);
                out[x] = qRgb(Channel(v, rMask), Channel(v, gMask), Channel(v, bMask));
                break;
            }
            case 24: out[x] = qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]); break;
            default: {
                const std::uint32_t v = ByteView(p + 4 * x, 4).u32(0);
                out[x] = qRgb(Channel(v, rMask), Channel(v, gMask), Channel(v, bMask));
                break;
            }
            }
        }
    }
    return image;
}

WRResult DecodeToDib(const Bytes& file, int kind, int page, Bytes& dib)
{
    // The array refers to the bytes of file without copying them, so file has to stay unchanged
    // while the reader works.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind == PictureTiff ? "tiff" : "jpeg");
    // Pages count from 1, the reader's images from 0; page 0 or 1 reads the first image. When the
    // reader gives no positive count, the jump alone decides whether the page exists.
    if (kind == PictureTiff && page > 1) {
        const int count = reader.imageCount();
        if ((count > 0 && page > count) || !reader.jumpToImage(page - 1))
            return WR_E_IMG_UNSUPPORTED;
    }
    QImage image = reader.read();
    if (image.isNull())
        return WR_E_IMG_READER;
    // Brings the image to one of the forms ImageToDib packs directly. An indexed image, even an
    // all-grey one, goes to RGB32 and so ends at 24 bits.
    QImage flat;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        flat = image.convertToFormat(QImage::Format_Mono);
    else if (image.isGrayscale() && image.format() != QImage::Format_Indexed8)
        flat = image.convertToFormat(QImage::Format_Grayscale8);
    else
        flat = image.convertToFormat(QImage::Format_RGB32);
    if (flat.isNull())
        return WR_E_IMG_NOMEMORY;
    try {
        dib = ImageToDib(flat);
    } catch (const std::bad_alloc&) {
        return WR_E_IMG_NOMEMORY;
    }
    return WR_OK;
}

namespace {

std::uint16_t UsableResolution(std::uint16_t r)
{
    if (r == 0)
        return 96;
    return std::uint16_t(std::clamp<int>(r, 60, 1440));
}

// Pixels per metre as dots per inch, when both axes give 60 … 1440.
bool DibResolution(const WRDibInfo& d, std::int32_t& x, std::int32_t& y)
{
    // x and y are overwritten even when the answer is false, so a caller has to set them again in
    // that case. 3780 pixels per metre give 96 dpi.
    x = MulDiv(d.xPelsPerMeter, 254, 10000);
    y = MulDiv(d.yPelsPerMeter, 254, 10000);
    return x >= 60 && x <= 1440 && y >= 60 && y <= 1440;
}

} // namespace

// Makes an 8-bit copy at 96 dpi and reports the resolution assumed for the source. Failures after
// that resolution is settled leave it set in out, with dib still empty.
WRResult BuildDisplayCopy(ByteView picture, std::uint16_t resolutionHorz, std::uint16_t resolutionVert,
                          WRDisplayCopy& out)
{
    out = {};
    WRDibInfo d;
    if (ParseDib(picture, d) != WR_OK)
        return WR_E_IMG_UNSUPPORTED;
    const std::int32_t rh = UsableResolution(resolutionHorz), rv = UsableResolution(resolutionVert);
    std::int32_t x = rh, y = rv;
    // Order of preference: the given resolution when both axes exceed 96, then the picture's own,
    // then an estimate for large pictures, then the given one after all.
    if (rh > 96 && rv > 96) {
        x = rh;
        y = rv;
    } else if (DibResolution(d, x, y)) {
        // the picture's own
    } else if (d.width > 1024 || d.height > 1024) {
        // The estimate brings the longer side to roughly 1024 pixels. For 3200 x 1600 at a given
        // 96 x 96, r is 96 * 3200 / 1024 = 300, and the copy becomes 1024 x 512.
        std::int32_t r = MulDiv(96, std::max(d.width, d.height), 1024);
        r -= r % 10;
        r = std::min(r, 300);
        if (d.width > d.height) {
            x = r;
            y = MulDiv(r, rv, rh);
        } else {
            y = r;
            x = MulDiv(r, rh, rv);
        }
    } else {
        x = rh;
        y = rv;
    }
    // Raises both axes to at least 96 in proportion, so the copy is never larger than the source.
    // 80 x 60 first becomes 96 x 72, then 128 x 96.
    if (x < 96) {
        y = MulDiv(y, 96, x);
        x = 96;
    }
    if (y < 96) {
        x = MulDiv(x, 96, y);
        y = 96;
    }
    out.sourceDpiX = x;
    out.sourceDpiY = y;
    const std::int32_t tw = std::max(1, MulDiv(d.width, 96, x)), th = std::max(1, MulDiv(d.height, 96, y));
    QImage image = DibToImage(picture, d);
    if (image.isNull())
        return WR_E_IMG_NOMEMORY;
    // At 96 x 96 the target size equals the source size, so a 24-bit picture skips the scaling.
    // Should scaling fail, the null image carries through the conversion and is caught by the test
    // after it.
    if (!(d.bits == 24 && x == 96 && y == 96))
        image = image.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage reduced = image.convertToFormat(QImage::Format_Indexed8, Qt::ColorOnly | Qt::DiffuseDither);
    if (reduced.isNull())
        return WR_E_IMG_NOMEMORY;
    // ImageToDib copies these values into the header, which marks the copy as 96 dpi instead of
    // the source's resolution.
    reduced.setDotsPerMeterX(3780);
    reduced.setDotsPerMeterY(3780);
    try {
        out.dib = ImageToDib(reduced);
    } catch (const std::bad_alloc&) {
        return WR_E_IMG_NOMEMORY;
    }
    return WR_OK;
}

} // namespace wr

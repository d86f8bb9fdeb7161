// Packed device-independent bitmaps (a 40-byte or longer info header, the
// colour table, the pixel rows) as the image object keeps its pictures:
// checking one that comes from outside, reading BMP, JPEG and TIFF files
// into one, decoding one for drawing, and the 96-dpi, 256-colour display
// copy.
#pragma once

#include "WRBytes.h"
#include "WRResult.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace wr {

// Result codes of pictures.
inline constexpr WRResult WR_E_IMG_PATHNOTFOUND = -22400;
inline constexpr WRResult WR_E_IMG_FILENOTFOUND = -22401;
inline constexpr WRResult WR_E_IMG_ACCESSDENIED = -22402;
inline constexpr WRResult WR_E_IMG_OPEN = -22403;
inline constexpr WRResult WR_E_IMG_READ = -22411;
inline constexpr WRResult WR_E_IMG_UNKNOWNFORMAT = -22423;
inline constexpr WRResult WR_E_IMG_UNSUPPORTED = -22424;
inline constexpr WRResult WR_E_IMG_READER = -22426;
inline constexpr WRResult WR_E_IMG_DRAW = -22428;
inline constexpr WRResult WR_E_IMG_NOMEMORY = -22100;
inline constexpr WRResult WR_E_IMG_NOPICTURE = -22101;

enum WRPictureKind { PictureBmp = 1, PictureJpeg = 2, PictureTiff = 3, PictureEmf = 4 };

inline constexpr std::uint32_t kBI_RGB = 0, kBI_BITFIELDS = 3;

// What a DIB's header says, with the sizes worked out in 64 bits.
struct WRDibInfo {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;        // rows; the header's sign gives topDown
    bool topDown = false;
    std::uint16_t planes = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;    // as the header says
    std::int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    std::uint32_t colours = 0;      // colour-table entries
    std::int64_t tableBytes = 0;    // colour table or bit-field masks
    std::int64_t stride = 0;        // bytes per row
    std::int64_t pixelBytes = 0;    // what the rows need
    std::int64_t packedSize = 0;    // header + table + pixels (the header's image size when larger)
    bool monochrome() const { return planes * bits == 1; }
};

// Reads and checks a header at the start of `bytes`: -4 when fewer than 40
// bytes or when the sizes it states do not fit in `bytes`; -22424 for a
// header that describes no picture this library can draw (size below 40,
// width not positive, height 0, a colour count above 2^bits, a bit count
// or compression outside the accepted ones, an image size below what the
// rows need).
WRResult ParseDib(ByteView bytes, WRDibInfo& info);
// The acceptance rule: with OriginalMode off or Transparent on only
// uncompressed 1, 4, 8 and 24 bits; else also 16 and 32 bits, uncompressed
// or with bit-field masks.
bool AcceptedDib(const WRDibInfo& info, bool originalMode, bool transparent);

// The kind of a file by its first bytes (up to 108): TIFF, BMP, EMF, or -22423.
int DetectPictureKind(ByteView head);

// Reads a whole file (a UTF-16 path): the open and read result codes above.
WRResult ReadPictureFile(const QString& path, Bytes& bytes);
// A BMP file to its DIB: the file without its 14-byte header, the pixel rows
// taken from where the file header says they start. -22424 for a file that
// is no BMP or is cut short.
WRResult BmpToDib(ByteView file, Bytes& dib);
// JPEG and TIFF (page 1 … 20) through the image plugins, to a 24-bit, 8-bit
// grey or 1-bit DIB. -22426 when the reader fails, -22424 for a page that
// does not exist.
WRResult DecodeToDib(const Bytes& file, int kind, int page, Bytes& dib);

// A QImage to a packed DIB: 1-bit for monochrome images, 8-bit with a grey
// table for grey ones, 8-bit with a 256-entry table for indexed ones, else
// 24-bit. Its pixels per metre are the image's.
Bytes ImageToDib(const QImage& image);
// A checked DIB to an image (RGB32, or Mono for 1-bit); a null image when
// memory runs out.
QImage DibToImage(ByteView dib, const WRDibInfo& info);

// The display copy: resampled to 96 dots per inch (from the resolutions the
// object gives, the DIB's own or its size) and reduced to 256 colours.
struct WRDisplayCopy {
    Bytes dib;
    std::int32_t sourceDpiX = 0, sourceDpiY = 0;
};
WRResult BuildDisplayCopy(ByteView picture, std::uint16_t resolutionHorz, std::uint16_t resolutionVert,
                          WRDisplayCopy& out);

} // namespace wr

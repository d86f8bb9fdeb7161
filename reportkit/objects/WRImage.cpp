/*
 * Holds a picture as a packed DIB, loads it from a file, a caller's buffer or a saved record, and
 * draws it inside a bordered rectangle. Two copies are kept: picture_ is the source, and display_
 * is derived from it for the current resolutions by RefreshDisplayCopy, so code that replaces the
 * picture must clear or rebuild the display copy too. Property puts go through LoadFile,
 * RereadPage or PutDib, which check the new DIB before they replace the old one. DrawContent sets
 * up clipping, background and border around DrawPicture, which chooses between the two copies.
 */
#include "WRImage.h"

#include "WRBorders.h"
#include "WRHelpers.h"

#include "Bitmaps.h"
#include "DeviceContext.h"
#include "Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace wr {

namespace av = ob::automation;

namespace {

const WRControlDispatch::Identity kImage{KindImage, kt::CLSID_WRImage30, TYPE_ImageClass, u"WrImage",
                                         WRImage30::kFixedSize};

// Records of both versions are accepted on load; saving writes the newer one.
constexpr std::int32_t kVersion31 = 0x00030001, kVersion32 = 0x00030002;
constexpr WRStamp kStamp31{2000, 4, 1}, kStamp32{2001, 2, 1};
// Record layout: the 38-byte directory starts at 54 and so ends at 92, exactly where the property
// block begins. Moving or growing one means moving the other.
constexpr std::size_t kDirectoryAt = 54, kBlockAt = 92;
constexpr std::int32_t kDirectorySize = 38;

// Gives a resolution that can serve as a divisor: 0 becomes 96, 30 becomes 60, 2000 becomes 1440.
// It is needed at drawing time because a loaded record may bring values outside the range that the
// property puts enforce.
std::uint16_t Usable(std::uint16_t r) { return r == 0 ? 96 : std::uint16_t(std::clamp<int>(r, 60, 1440)); }

} // namespace

void WRImagePropertyBlock::setDefaults()
{
    *this = WRImagePropertyBlock{};
    style.setBoxDefaults();
}

WRImage30::WRImage30() : WRControlDispatch(kImage)
{
    WRImage30::setDefaults();
}

void WRImage30::setDefaults()
{
    block_.setDefaults();
    name_.clear();
    hasName_ = false;
    picture_.clear();
    display_.clear();
}

KTResult WRImage30::GetDrawExtent(const KTRect* rect, KTRect* out)
{
    if (!rect || !out)
        return WR_E_POINTER;
    // The extent follows from the widest border side; NaN widths are skipped, and with no positive
    // width the extent is computed for 0.
    float w = 0;
    for (float x : block_.style.width)
        if (!std::isnan(x) && x > w)
            w = x;
    *out = LineWidthExtent(*rect, w);
    return WR_OK;
}

// ------------------------------------------------------------------ properties

KTResult WRImage30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    if (member != 801 || kind != av::INVOKE_PROPERTYGET)
        return WRControlDispatch::Invoke(member, kind, args, result);
    // DIBData is read into the caller's buffer, named by the one argument.
    if (!result || (args && args->count > 0 && !args->args))
        return WR_E_POINTER;
    if (!args || args->count != 1 || args->args[0].vt != av::VT_BYREF)
        return WR_E_TYPE;
    const KTVariant& buffer = args->args[0];
    // Held until the copy is done, so the size checked against the buffer is the size that is
    // copied.
    std::lock_guard g(lock());
    if (picture_.empty())
        return WR_E_IMG_NOPICTURE;
    // A buffer that is too small gets no partial data. The caller can learn the size needed from
    // property 802.
    if (!buffer.byref || buffer.rawDataSize() < picture_.size())
        return WR_E_POINTER;
    std::memcpy(buffer.byref, picture_.data(), picture_.size());
    *result = KTVariant::ui4(std::uint32_t(picture_.size()));
    return WR_OK;
}

KTResult WRImage30::getProperty(WRPropertyId id, KTVariant* r)
{
    const WRImagePropertyBlock& b = block_;
    switch (id) {
    case 800:
        *r = KTVariant::empty();
        // Without a name the result is a string variant with a null pointer, so hasName_ is what
        // separates that case from a failed allocation.
        r->vt = av::VT_BSTR;
        r->bstrVal = hasName_ ? av::allocString(name_) : nullptr;
        if (hasName_ && !r->bstrVal)
            return WR_E_OUTOFMEMORY;
        return WR_OK;
    case 801: return WR_E_TYPE;   // read through Invoke with a buffer
    case 802: *r = KTVariant::ui4(std::uint32_t(picture_.size())); return WR_OK;
    case 803: *r = KTVariant::ui4(b.loadMode); return WR_OK;
    case 804: *r = KTVariant::ui4(b.pictureNo); return WR_OK;
    case 805: *r = KTVariant::boolean(int16_t(b.disableClearData)); return WR_OK;
    case 810: *r = KTVariant::ui2(b.resolution); return WR_OK;
    case 811: *r = KTVariant::ui4(b.zoomMode); return WR_OK;
    case 812: *r = KTVariant::ui2(b.resolutionHorz); return WR_OK;
    case 813: *r = KTVariant::ui2(b.resolutionVert); return WR_OK;
    case 814: *r = KTVariant::boolean(int16_t(b.originalMode)); return WR_OK;
    case 820: *r = KTVariant::boolean(int16_t(b.transparent)); return WR_OK;
    case 830: *r = KTVariant::ui4(b.transparentColor); return WR_OK;
    default: return GetBorderStyleProperty(block_.style, id, r);
    }
}

KTResult WRImage30::putProperty(WRPropertyId id, const KTVariant* v, WRChangeList& changes, int32_t& changed,
                                bool& redraw)
{
    // Puts that alter the picture or its resolutions end with RefreshDisplayCopy, because the
    // display copy was made from the old values.
    WRImagePropertyBlock& b = block_;
    KTResult r = WR_OK;
    switch (id) {
    case 800:
        if (v->vt != av::VT_BSTR)
            return WR_E_TYPE;
        if ((r = LoadFile(v->bstrVal, changed)) != WR_OK)
            return r;
        return RefreshDisplayCopy();
    case 801:
        if (v->vt != av::VT_BYREF)
            return WR_E_TYPE;
        if ((r = PutDib(v->byref, v->rawDataSize(), changed)) != WR_OK)
            return r;
        return RefreshDisplayCopy();
    // The picture size follows from the data and cannot be set.
    case 802: return WR_E_UNKNOWNPROPERTY;
    case 803:
        // The load mode affects how later files are read, not the picture already held, so no
        // redraw is asked for.
        redraw = false;
        return PutULong(v, &b.loadMode, 0, 3, false, false, &changed);
    case 804: {
        // RereadPage takes the page number from the block, so the new value has to be stored
        // before the page is read. The old one is kept here for the way back.
        const std::uint32_t before = b.pictureNo;
        if ((r = PutULong(v, &b.pictureNo, 1, 20, false, false, &changed)) != WR_OK || !changed)
            return r;
        if ((r = RereadPage(changes, changed)) != WR_OK) {
            b.pictureNo = before;   // a page that cannot be read changes nothing
            changes.clear();
            return r;
        }
        return RefreshDisplayCopy();
    }
    case 805: return PutBool(v, &b.disableClearData, &changed);
    case 810:
        if ((r = PutUShort(v, &b.resolution, 60, 1440, false, false, &changed)) != WR_OK)
            return r;
        // The common resolution overwrites both axes; 812 and 813 can then set them apart again.
        b.resolutionHorz = b.resolutionVert = b.resolution;
        return RefreshDisplayCopy();
    case 811: return PutULong(v, &b.zoomMode, 0, 2, false, false, &changed);
    case 812:
    case 813:
        if ((r = PutUShort(v, id == 812 ? &b.resolutionHorz : &b.resolutionVert, 60, 1440, false, false, &changed)))
            return r;
        changes.push_back({id, 0});   // not reported to the site
        return RefreshDisplayCopy();
    case 814: {
        if ((r = PutBool(v, &b.originalMode, &changed)) != WR_OK)
            return r;
        // Original mode works without a display copy, so it is dropped at once. Leaving the mode
        // builds it again, but not when the value was already off.
        if (b.originalMode)
            display_.clear();
        else if (changed)
            return RefreshDisplayCopy();
        return WR_OK;
    }
    case 820: return PutBool(v, &b.transparent, &changed);
    case 830: return PutULong(v, &b.transparentColor, 0, 0xFFFFFF, false, false, &changed);
    default: return PutBorderStyleProperty(block_.style, id, v, changes, changed, redraw);
    }
}

// Clears the old copy first, so a failed build leaves none rather than a stale one. DrawPicture
// then falls back to the source picture.
KTResult WRImage30::RefreshDisplayCopy()
{
    display_.clear();
    if (block_.originalMode || picture_.empty())
        return WR_OK;
    WRDisplayCopy copy;
    if (KTResult r = BuildDisplayCopy(ByteView(picture_), block_.resolutionHorz, block_.resolutionVert, copy))
        return r;
    display_ = std::move(copy.dib);
    return WR_OK;
}

// A load mode of 1 to 3 forces the format whatever the file holds; otherwise the first 108 bytes
// at most are examined. The result may be an error code instead of a kind, which ReadPicture sorts
// out.
int WRImage30::KindOf(const Bytes& file) const
{
    switch (block_.loadMode) {
    case 1: return PictureBmp;
    case 2: return PictureJpeg;
    case 3: return PictureTiff;
    default: break;
    }
    return DetectPictureKind(ByteView(file.data(), std::min<std::size_t>(file.size(), 108)));
}

// Turns a file into a checked DIB without touching the object's own picture. A kind of 0 means
// that KindOf decides; RereadPage passes TIFF directly.
KTResult WRImage30::ReadPicture(const QString& path, int kind, Bytes& dib) const
{
    Bytes file;
    if (KTResult r = ReadPictureFile(path, file))
        return r;
    if (kind == 0)
        kind = KindOf(file);
    // This has to come before the test for negative kinds, which returns them to the caller as
    // errors.
    if (kind == WR_E_IMG_UNKNOWNFORMAT)
        kind = PictureJpeg;   // anything unrecognised is read as JPEG
    if (kind == PictureEmf)
        return WR_E_IMG_UNSUPPORTED;
    if (kind < 0)
        return kind;
    // A BMP is converted without a page number. For the other kinds the number is clamped, because
    // a loaded record may hold one outside 1 to 20: 0 reads page 1.
    KTResult r = kind == PictureBmp ? BmpToDib(ByteView(file), dib)
                                    : DecodeToDib(file, kind, int(std::clamp<std::uint32_t>(block_.pictureNo, 1, 20)), dib);
    if (r != WR_OK)
        return r;
    WRDibInfo info;
    // Acceptance depends on the original and transparent modes as they are now, not on the DIB
    // alone.
    if (ParseDib(ByteView(dib), info) != WR_OK || !AcceptedDib(info, block_.originalMode, block_.transparent))
        return WR_E_IMG_UNSUPPORTED;
    return WR_OK;
}

KTResult WRImage30::LoadFile(const char16_t* name, int32_t& changed)
{
    // A null name counts as an empty one, and both remove the picture.
    const std::u16string wanted = name ? std::u16string(name) : std::u16string();
    // The same name again reads nothing, unless the picture was cleared.
    if (hasName_ && name_ == wanted && !wanted.empty() && !picture_.empty()) {
        changed = 1;
        return WR_OK;
    }
    if (wanted.empty()) {
        name_.clear();
        hasName_ = false;
        picture_.clear();
        display_.clear();
        changed = 1;
        return WR_OK;
    }
    const QString path = QString::fromStdU16String(wanted);
    Bytes dib;
    if (KTResult r = ReadPicture(path, 0, dib))
        return r;
    if (dib.empty())
        return WR_OK;
    // The name is copied before anything else changes, so running out of memory here leaves the
    // old name and the old picture together.
    try {
        name_ = wanted;
    } catch (const std::bad_alloc&) {
        return WR_E_OUTOFMEMORY;
    }
    hasName_ = true;
    picture_ = std::move(dib);
    display_.clear();
    changed = 1;
    return WR_OK;
}

// Fetches the page in block_.pictureNo from the named file again. Without a name, or for formats
// other than TIFF, it succeeds and leaves the picture alone, since the page number has no effect
// there.
KTResult WRImage30::RereadPage(WRChangeList& changes, int32_t& changed)
{
    if (!hasName_)
        return WR_OK;
    const QString path = QString::fromStdU16String(name_);
    int kind = int(block_.loadMode);
    if (kind == 0) {
        // With automatic detection the file is read here just to find its kind; ReadPicture reads
        // it a second time.
        Bytes file;
        if (KTResult r = ReadPictureFile(path, file))
            return r;
        kind = KindOf(file);
    }
    if (kind != PictureTiff)
        return WR_OK;
    Bytes dib;
    if (KTResult r = ReadPicture(path, PictureTiff, dib))
        return r;
    if (dib.empty())
        return WR_E_INTERNAL;
    picture_ = std::move(dib);
    display_.clear();
    changed = 1;
    // The assignment replaces whatever the list held. The second value is 1 because, as with 812
    // and 813 in putProperty, 0 would keep the entry from being reported.
    changes = {{820, 1}, {830, 1}, {804, 1}};
    return WR_OK;
}

KTResult WRImage30::PutDib(const void* data, std::uint32_t size, int32_t& changed)
{
    // 40 bytes is the size of a BITMAPINFOHEADER, the least that can be parsed.
    if (!data || size < 40)
        return WR_E_POINTER;
    const ByteView bytes(static_cast<const std::uint8_t*>(data), size);
    WRDibInfo info;
    const WRResult parsed = ParseDib(bytes, info);
    if (parsed == WR_E_POINTER)
        return WR_E_POINTER;   // a header that claims more than the buffer holds
    if (parsed != WR_OK || !AcceptedDib(info, block_.originalMode, block_.transparent))
        return WR_E_IMG_UNSUPPORTED;
    try {
        // Copies as many bytes as the DIB itself occupies; anything after it in the caller's
        // buffer is dropped.
        picture_.assign(bytes.data(), bytes.data() + info.packedSize);
    } catch (const std::bad_alloc&) {
        return WR_E_OUTOFMEMORY;
    }
    display_.clear();
    changed = 1;
    return WR_OK;
}

KTResult WRImage30::clearData()
{
    {
        std::lock_guard g(lock());
        if (block_.disableClearData)
            return WR_OK;
        // The file name stays. LoadFile sees the empty picture and therefore reads the file again
        // when the same name is set.
        picture_.clear();
        display_.clear();
    }
    // Called after the block above has released the lock, so it is not held during the redraw.
    object().Redraw();
    return WR_OK;
}

// ------------------------------------------------------------------ record

std::int32_t WRImage30::recordSize() const
{
    // Two bytes per character plus a terminating zero: a name of three characters takes 8 bytes,
    // and a missing name takes none. The sum is made in 64 bits so that the limit check below
    // works.
    const std::int64_t nameBytes = hasName_ ? (std::int64_t(name_.size()) + 1) * 2 : 0;
    const std::int64_t size = kFixedSize + nameBytes + std::int64_t(picture_.size()) + std::int64_t(display_.size());
    // Pictures are refused long before a record could pass 2 GB; saturate
    // rather than wrap if one ever did.
    return size > INT32_MAX ? INT32_MAX : std::int32_t(size);
}

// Writes the fixed part, then the name, the picture and room for the display copy, in that order.
// The buffer starts out zeroed, so gaps and the name's terminator need no writing. recordSize must
// count the same parts, since the writes below rely on its length.
Bytes WRImage30::saveRecord()
{
    const std::uint32_t nameBytes = hasName_ ? std::uint32_t((name_.size() + 1) * 2) : 0;
    const std::uint32_t pictureBytes = std::uint32_t(picture_.size());
    Bytes rec(std::size_t(recordSize()), 0);
    WRPersistHeader h;
    h.version = kVersion32;
    h.stamp = kStamp32;
    h.fixedSize = kFixedSize;
    h.variableSize = std::int32_t(nameBytes + pictureBytes + display_.size());
    h.directoryOffset = std::int32_t(kDirectoryAt);
    h.propertyBlockOffset = std::int32_t(kBlockAt);
    h.write(rec);
    ByteWriter w(rec);
    WRStyleHeader{std::uint32_t(kRecordVersion), kRecordStamp, kDirectorySize}.write(rec, kDirectoryAt);
    // Directory offsets count from the start of the record, and 0 stands for an absent part. With
    // a name of three characters the picture starts at kFixedSize + 8.
    w.i32(kDirectoryAt + 14, pictureBytes ? std::int32_t(kFixedSize + nameBytes) : 0);
    w.u32(kDirectoryAt + 18, pictureBytes);
    w.i32(kDirectoryAt + 22, nameBytes ? kFixedSize : 0);
    w.u32(kDirectoryAt + 26, nameBytes);
    const WRImagePropertyBlock& b = block_;
    w.i32(kBlockAt, WRImagePropertyBlock::kBorderAt);
    w.i32(kBlockAt + 4, b.disableClearData);
    w.u32(kBlockAt + 8, b.loadMode);
    w.u32(kBlockAt + 12, b.pictureNo);
    w.u16(kBlockAt + 16, b.resolution);
    w.u16(kBlockAt + 18, b.resolutionHorz);
    w.u16(kBlockAt + 20, b.resolutionVert);
    w.u32(kBlockAt + 22, b.zoomMode);
    w.i32(kBlockAt + 26, b.transparent);
    w.u32(kBlockAt + 30, b.transparentColor);
    w.i32(kBlockAt + 34, b.reserved);
    // Works on a copy, so stamping the header for the record does not alter the live style.
    WRBorderStyle style = b.style;
    style.header = WRStyleHeader{std::uint32_t(kRecordVersion), kRecordStamp, WRBorderStyle::kSize};
    style.write(rec, kBlockAt + WRImagePropertyBlock::kBorderAt);
    // This field is what makes the 3.2 block 232 bytes long; a 3.1 block ends before it, at 228.
    w.i32(kBlockAt + 228, b.originalMode);
    std::size_t at = kFixedSize;
    for (char16_t c : name_) {
        if (!nameBytes)
            break;
        w.u16(at, c);
        at += 2;
    }
    if (nameBytes)
        at += 2;   // the terminating zero
    if (pictureBytes)
        std::memcpy(rec.data() + at, picture_.data(), pictureBytes);
    return rec;   // the display copy's room stays zero
}

namespace {

// The size must match exactly, while version and stamp may be older than or equal to the current
// ones.
bool NotNewer(const WRStyleHeader& h, std::int32_t size)
{
    return h.size == size && h.version <= std::uint32_t(kRecordVersion) && h.stamp <= kRecordStamp;
}

} // namespace

// Reads everything into local values and checks it there; the members are replaced together at the
// end, so a refused record leaves the object as it was. Offsets are checked against the record
// before they are used.
KTResult WRImage30::loadRecord(ByteView in)
{
    if (!in.contains(0, kPersistHeaderSize))
        return WR_E_NOOWNER;
    const WRPersistHeader h = WRPersistHeader::read(in);
    const bool v32 = h.acceptedBy(kVersion32, kStamp32, 324);
    const bool v31 = !v32 && h.acceptedBy(kVersion31, kStamp31, 320);
    if (!v32 && !v31)
        return WR_E_NEWERVERSION;
    const std::int64_t total = h.totalSize();
    if (total < 0 || !in.contains(0, total))
        return WR_E_NOOWNER;
    // From here on the limit is the total the header states, so an offset cannot reach into bytes
    // that follow the record in the input.
    const ByteView rec = in.sub(0, std::size_t(total));
    const std::int64_t dir = h.directoryOffset, blockAt = h.propertyBlockOffset;
    if (!rec.contains(dir, kDirectorySize))
        return WR_E_INTERNAL;
    if (!NotNewer(WRStyleHeader::read(rec, std::size_t(dir)), kDirectorySize))
        return WR_E_NEWERVERSION;
    const std::int64_t blockSize = v32 ? 232 : 228;
    if (!rec.contains(blockAt, blockSize))
        return WR_E_INTERNAL;
    const std::size_t p = std::size_t(blockAt);
    // The border's offset counts from the property block, unlike the directory's offsets, which
    // count from the start of the record.
    const std::int64_t borderAt = blockAt + rec.i32(p);
    if (!rec.contains(borderAt, WRBorderStyle::kSize))
        return WR_E_INTERNAL;
    const WRBorderStyle border = WRBorderStyle::read(rec, std::size_t(borderAt));
    if (!NotNewer(border.header, WRBorderStyle::kSize))
        return WR_E_NEWERVERSION;

    // Starts from the current block, so a 3.1 record, which has no original mode, leaves the
    // present setting in place.
    WRImagePropertyBlock b = block_;
    b.style.takeLoaded(border);
    if (v32)
        b.originalMode = rec.i32(p + 228);
    b.reserved = rec.i32(p + 34);
    b.transparent = rec.i32(p + 26);
    b.loadMode = rec.u32(p + 8);
    b.pictureNo = rec.u32(p + 12);
    b.resolution = rec.u16(p + 16);
    b.transparentColor = rec.u32(p + 30);
    b.zoomMode = rec.u32(p + 22);
    // A zero in either axis is replaced by 96; other values are taken as they are, and Usable
    // limits them when drawing.
    b.resolutionHorz = rec.u16(p + 18) ? rec.u16(p + 18) : 96;
    b.resolutionVert = rec.u16(p + 20) ? rec.u16(p + 20) : 96;
    b.disableClearData = rec.i32(p + 4);

    const std::size_t d = std::size_t(dir);
    const std::int32_t pictureAt = rec.i32(d + 14), nameAt = rec.i32(d + 22);
    const std::uint32_t pictureSize = rec.u32(d + 18), nameSize = rec.u32(d + 26);
    std::u16string name;
    bool hasName = false;
    if (nameSize != 0) {
        if (nameAt == 0)
            return WR_E_NOOWNER;
        if (!rec.contains(nameAt, nameSize))
            return WR_E_INTERNAL;
        // Reads whole 16-bit units up to the first zero, so an odd last byte is ignored: a size of
        // 5 gives at most two characters.
        for (std::uint32_t i = 0; i + 1 < nameSize; i += 2) {
            const char16_t c = rec.u16(std::size_t(nameAt) + i);
            if (c == 0)
                break;
            name.push_back(c);
        }
        hasName = true;
    }
    Bytes picture;
    if (pictureSize != 0) {
        if (pictureAt == 0)
            return WR_E_NOOWNER;
        if (!rec.contains(pictureAt, pictureSize))
            return WR_E_INTERNAL;
        // A picture from a record passes the checks a file's picture passes.
        const ByteView bytes = rec.sub(std::size_t(pictureAt), pictureSize);
        // The modes come from the record being loaded, not from block_, which still holds the old
        // ones here.
        WRDibInfo info;
        if (ParseDib(bytes, info) != WR_OK || !AcceptedDib(info, b.originalMode, b.transparent))
            return WR_E_IMG_UNSUPPORTED;
        try {
            picture.assign(bytes.data(), bytes.data() + bytes.size());
        } catch (const std::bad_alloc&) {
            return WR_E_OUTOFMEMORY;
        }
    }
    // All checks have passed. The block goes in before the display copy is rebuilt, which needs
    // the new resolutions and mode. A failure of that rebuild does not fail the load, since
    // drawing can use the picture itself.
    block_ = b;
    name_ = std::move(name);
    hasName_ = hasName;
    picture_ = std::move(picture);
    // A display copy found in a record is never taken: it is made afresh.
    RefreshDisplayCopy();
    return WR_OK;
}

// ------------------------------------------------------------------ drawing

KTResult WRImage30::DrawContent(const WRDrawContext& ctx)
{
    if (!ctx.dc)
        return WR_E_INTERNAL;
    WRDrawer drawer;
    drawer.Attach(ctx.dc, ctx.referenceDc, ctx.dpiX, ctx.dpiY, ctx.refDpiX, ctx.refDpiY);
    ob::gdi::DeviceContext* dc = drawer.target();
    if (!dc)
        return WR_E_INTERNAL;
    const WRBorderStyle& style = block_.style;
    const ob::gdi::Region outline = GetOutlineRegion(drawer, ctx.rect, style);
    // Save and Restore enclose the clipping to the outline, so the border afterwards is drawn
    // without it and on top of the picture.
    const int level = dc->Save();
    if (outline.IsValid())
        ob::gdi::IntersectClip(*dc, outline);
    if (!block_.transparent)
        FillPlainBackground(drawer, ctx.rect, style);
    // The result is kept rather than returned at once: the device context must be restored, and
    // the border is drawn even when the picture fails.
    const KTResult result = DrawPicture(*dc, ctx);
    dc->Restore(level);
    DrawBorder(drawer, ctx.rect, style);
    return result;
}

namespace {

// Which pixels of the drawn picture let the background through.
QImage TransparencyMask(const QImage& picture, std::uint32_t colour, QSize drawn)
{
    // The picture must have 32-bit pixels, because its lines are read as QRgb. 255 marks a hole.
    QImage mask(picture.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    // The colour has red in its lowest byte, the reverse of QRgb: 0x0000FF is pure red. The alpha
    // byte is left out of the comparison.
    const QRgb key = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            out[x] = (src[x] & 0xFFFFFF) == (key & 0xFFFFFF) ? 255 : 0;
    }
    // Fast scaling picks existing pixels and so keeps the mask at 0 or 255. Smooth scaling would
    // yield values between, and WithHoles treats every nonzero value as a hole.
    return mask.size() == drawn ? mask : mask.scaled(drawn, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Makes the masked pixels fully transparent. The mask must be at least as large as the image, as
// it is read at the same coordinates.
QImage WithHoles(const QImage& image, const QImage& mask)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < out.width(); ++x)
            if (m[x])
                px[x] = 0;
    }
    return out;
}

} // namespace

KTResult WRImage30::DrawPicture(ob::gdi::DeviceContext& dc, const WRDrawContext& ctx) const
{
    // Raster printers get the source picture; other devices get the display copy when there is
    // one.
    const Bytes& drawn = ob::gdi::IsRasterPrinter(dc) || display_.empty() ? picture_ : display_;
    if (drawn.empty())
        return WR_OK;
    WRDibInfo pic, use;
    // pic describes the source and gives the natural size; use describes the DIB really drawn,
    // whose pixel counts may differ.
    if (ParseDib(ByteView(picture_), pic) != WR_OK || ParseDib(ByteView(drawn), use) != WR_OK)
        return WR_E_INTERNAL;
    QImage image = DibToImage(ByteView(drawn), use);
    if (image.isNull())
        return WR_E_IMG_NOMEMORY;
    const std::int32_t rh = Usable(block_.resolutionHorz), rv = Usable(block_.resolutionVert);
    const KTRect r = NormalizeRect(ctx.rect);
    // Kept in 64 bits because the products in zoom mode 1 can exceed 32.
    const std::int64_t rw = std::int64_t(r.right) - r.left, rht = std::int64_t(r.bottom) - r.top;
    // The picture's natural size on this device.
    const std::int64_t nw = MulDiv(pic.width, ctx.dpiX, rh), nh = MulDiv(pic.height, ctx.dpiY, rv);
    QRect to(r.left, r.top, int(rw), int(rht));
    QRect from(0, 0, use.width, use.height);
    switch (block_.zoomMode) {
    case 1:
        // Fits the picture into the rectangle with its proportions kept, starting at the top-left
        // corner. A natural size of 400 by 200 in a 300 by 300 rectangle gives 300 by 150.
        if (nw > 0 && nh > 0) {
            if (nw * rht > nh * rw)
                to.setHeight(int(nh * rw / nw));
            else if (nw * rht < nh * rw)
                to.setWidth(int(nw * rht / nh));
        }
        break;
    // The whole picture is stretched over the whole rectangle.
    case 2: break;
    // For example, take a 200-pixel picture with a 100-pixel display copy, both resolutions being
    // 96. A rectangle 120 wide covers 60 pixels of the copy, so the source is cut to 60. One 300
    // wide would cover 150, more than there are, so the target shrinks to the natural 200.
    default: {
        // Natural size, cut at the rectangle: the rectangle in the drawn
        // DIB's pixels, from the picture's top-left corner.
        const std::int64_t sw = MulDiv(MulDiv(std::int32_t(rw), rh, ctx.dpiX), use.width, pic.width);
        const std::int64_t sh = MulDiv(MulDiv(std::int32_t(rht), rv, ctx.dpiY), use.height, pic.height);
        if (sw >= use.width)
            to.setWidth(int(nw));
        else
            from.setWidth(int(std::max<std::int64_t>(sw, 0)));
        if (sh >= use.height)
            to.setHeight(int(nh));
        else
            from.setHeight(int(std::max<std::int64_t>(sh, 0)));
        break;
    }
    }
    if (block_.transparent) {
        if (!use.monochrome()) {
            if (pic.monochrome())
                return WR_E_INTERNAL;
            if (pic.bits == 16 || pic.bits == 32 || pic.compression != kBI_RGB)
                return WR_E_IMG_UNSUPPORTED;
            // The transparent colour is looked for in the source picture, even when the display
            // copy is drawn, and the mask is then scaled to the drawn image.
            const QImage source = DibToImage(ByteView(picture_), pic);
            if (source.isNull())
                return WR_E_IMG_NOMEMORY;
            image = WithHoles(image, TransparencyMask(source, block_.transparentColor, image.size()));
        } else {
            // Monochrome: white lets the background through when it is the
            // transparent colour, black otherwise.
            const std::uint32_t key = block_.transparentColor == 0xFFFFFF ? 0xFFFFFF : 0x000000;
            image = WithHoles(image, TransparencyMask(image, key, image.size()));
        }
    }
    return ob::gdi::StretchImage(dc, to, image, from) ? WR_OK : WR_E_IMG_DRAW;
}

} // namespace wr

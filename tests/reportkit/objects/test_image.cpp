// The image object: pictures from files and from DIBs with their checks,
// the display copy's size, the record, ClearData, and drawing by zoom mode
// and transparent colour on page images.
#include "DrawTestSupport.h"
#include "HexFixture.h"
#include "ObjectTestSupport.h"
#include "PageSupport.h"
#include "WRClassCatalogue.h"
#include "WRDib.h"
#include "WRImage.h"

#include "Bitmaps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfWriter>

#include <cstring>

using ob::automation::Variant;
namespace av = ob::automation;
using wr::Bytes;

namespace {

// The value reads the same whether red or blue comes first in the number, so a test using it as
// the background cannot depend on that order.
constexpr std::uint32_t kGreen = 0x00FF00;
const QRgb kWhite = qRgb(255, 255, 255);

// One image object on its own site, held by two references, one from creation and one from
// QueryInterface. The object is given the address of the member site, so an Image must stay where
// it was built. The destructor body gives up both references before the site member is destroyed.
struct Image {
    FakeSite site;
    WIObject* object = nullptr;
    WIDispatch* dispatch = nullptr;
    // Rectangles are in units of 254000 to the inch, so the default is one inch square, or 96 x 96
    // pixels on a 96 dpi page.
    explicit Image(KTRect r = {0, 0, 254000, 254000})
    {
        site.converts = false;
        EXPECT_EQ(KCreateObject(&kt::CLSID_WRImage30, &kt::IID_WIObject, reinterpret_cast<void**>(&object)), 0);
        object->SetSite(&site);
        // The class id serves as the interface id here, and cls() relies on the pointer this
        // yields.
        EXPECT_EQ(object->QueryInterface(&kt::CLSID_WRImage30, reinterpret_cast<void**>(&dispatch)), 0);
        WIPersistStream* p = persist();
        EXPECT_EQ(p->InitNew(), 0);
        p->Release();
        object->SetObjectRect(&r);
    }
    ~Image()
    {
        dispatch->Release();
        object->Release();
    }
    // The caller owns the reference returned and must release it.
    WIPersistStream* persist()
    {
        WIPersistStream* p = nullptr;
        object->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p));
        return p;
    }
    // The downcast holds because the constructor creates nothing but CLSID_WRImage30. It lets
    // tests read picture() and displayCopy() without going through a property.
    wr::WRImage30& cls() { return *static_cast<wr::WRImage30*>(dispatch); }
    KTResult put(int32_t id, Variant v) { return av::invoke(dispatch, id, av::INVOKE_PROPERTYPUT, {v}, nullptr); }
    // The string is freed as soon as the put returns, yet the ClearData test still reads the name
    // back later, so the object must not lean on the caller's memory. The answer is returned
    // unchecked because several tests expect a failure.
    KTResult putSource(const QString& path)
    {
        const std::u16string s = path.toStdU16String();
        av::BStr b = av::allocString(s);
        const KTResult r = put(800, Variant::str(b));
        av::freeString(b);
        return r;
    }
    // A failed get is reported but does not stop the test, and the caller then sees an empty
    // variant. String results belong to the caller, which frees them with freeString.
    Variant get(int32_t id)
    {
        Variant out = Variant::empty();
        EXPECT_EQ(av::invoke(dispatch, id, av::INVOKE_PROPERTYGET, {}, &out), 0) << id;
        return out;
    }
    // The buffer travels as an argument of the property get and is filled in place, so the result
    // variant is not looked at. Its size goes along, which is how a short buffer can be refused.
    KTResult getDib(Bytes& buffer)
    {
        Variant out = Variant::empty();
        return av::invoke(dispatch, 801, av::INVOKE_PROPERTYGET,
                          {Variant::rawData(buffer.data(), uint32_t(buffer.size()))}, &out);
    }
};

// A file of the scratch folder.
QString Scratch(const char* name) { return QDir::current().absoluteFilePath(QString::fromLatin1(name)); }

void Write(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    // A fatal assertion needs a void function and leaves only this helper, so a failed open is
    // reported while the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// A BMP file: the 14-byte file header, then the DIB.
Bytes BmpFile(const Bytes& dib)
{
    // The DIB is parsed because the pixel offset depends on its header and colour table. With a
    // 40-byte header and no table it is 14 + 40 = 54.
    wr::WRDibInfo info;
    EXPECT_EQ(wr::ParseDib(wr::ByteView(dib), info), 0);
    Bytes f(14, 0);
    f[0] = 'B';
    f[1] = 'M';
    const uint32_t size = uint32_t(14 + dib.size()), off = uint32_t(14 + info.headerSize + info.tableBytes);
    // Both fields are stored lowest byte first, whatever the host's order: an offset of 54 puts
    // 0x36 into f[10] and zeros into the next three bytes.
    for (int i = 0; i < 4; ++i) {
        f[2 + i] = uint8_t(size >> (8 * i));
        f[10 + i] = uint8_t(off >> (8 * i));
    }
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
}

// Tests that need a DIB with no resolution pass the result through PlainDib instead of relying on
// a dpm of 0.
QImage Solid(int w, int h, QRgb c, int dpm = 0)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// A DIB without resolution information (zero pixels per metre).
Bytes PlainDib(const QImage& image)
{
    Bytes dib = wr::ImageToDib(image);
    // Bytes 24 to 31 of a DIB header are the horizontal and vertical pixels per metre. Everything
    // else in the DIB stays as it was made.
    std::fill(dib.begin() + 24, dib.begin() + 32, uint8_t(0));
    return dib;
}

// A DIB that does not parse fails the test without stopping it, so the size checks that follow may
// fail as well.
wr::WRDibInfo Info(const Bytes& dib)
{
    wr::WRDibInfo info;
    EXPECT_EQ(wr::ParseDib(wr::ByteView(dib), info), 0);
    return info;
}

// An uncompressed RGB TIFF of several pages, little-endian, one strip each.
Bytes Tiff(const std::vector<QImage>& pages)
{
    // The last four bytes are the offset of the first directory. They stay zero until the first
    // page is laid out.
    Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    // Both writers take offsets and index the vector afresh each time, because the resizes and
    // push_backs between calls may move its storage.
    auto u16 = [&](size_t at, uint16_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); };
    auto u32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
    // Position of the four bytes that must point to the next directory: first the one in the file
    // header, then the one closing the previous directory. The link after the last page is never
    // filled in, and its zero ends the chain.
    size_t link = 4;
    for (const QImage& page : pages) {
        const uint32_t w = uint32_t(page.width()), h = uint32_t(page.height());
        // Three 16-bit sample depths do not fit into an entry's four value bytes, so they are
        // stored ahead of the pixels and the entry holds their offset.
        const size_t bitsAt = b.size();
        b.resize(b.size() + 6);
        u16(bitsAt, 8); u16(bitsAt + 2, 8); u16(bitsAt + 4, 8);
        const size_t pixelsAt = b.size();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const QRgb c = page.pixel(int(x), int(y));
                b.push_back(uint8_t(qRed(c)));
                b.push_back(uint8_t(qGreen(c)));
                b.push_back(uint8_t(qBlue(c)));
            }
        // A TIFF directory has to begin at an even offset. The 4 x 3 page ends at 8 + 6 + 36 = 50
        // and needs no padding, while a 3 x 1 page would end at 23 and get one byte.
        if (b.size() % 2)
            b.push_back(0);
        const size_t ifd = b.size();
        u32(link, uint32_t(ifd));
        // Entries must stand in ascending tag order. Type 3 is a 16-bit value and type 4 a 32-bit
        // one, and since there is a single strip, its row count is the page height.
        const struct { uint16_t tag, type; uint32_t count, value; } entries[] = {
            {256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 3, uint32_t(bitsAt)}, {259, 3, 1, 1}, {262, 3, 1, 2},
            {273, 4, 1, uint32_t(pixelsAt)}, {277, 3, 1, 3}, {278, 4, 1, h}, {279, 4, 1, w * h * 3}, {284, 3, 1, 1},
        };
        // The directory takes 2 bytes for the count, 12 for each entry and 4 for the link. Ten
        // entries make 126 bytes, zeroed so that the link ends the chain unless another page fills
        // it.
        b.resize(ifd + 2 + 12 * std::size(entries) + 4, 0);
        u16(ifd, uint16_t(std::size(entries)));
        for (size_t i = 0; i < std::size(entries); ++i) {
            const size_t e = ifd + 2 + 12 * i;
            u16(e, entries[i].tag);
            u16(e + 2, entries[i].type);
            u32(e + 4, entries[i].count);
            // A single 16-bit value sits in the first two of the four value bytes. The sample
            // depths are 16-bit too, but there are three of them, so their entry takes the 32-bit
            // branch and stores an offset.
            if (entries[i].type == 3 && entries[i].count == 1)
                u16(e + 8, uint16_t(entries[i].value));
            else
                u32(e + 8, entries[i].value);
        }
        link = ifd + 2 + 12 * std::size(entries);
    }
    return b;
}

} // namespace

TEST(ImageFiles, A2000By1500BmpIsTheFileWithoutItsHeaderAndGetsA1067By800DisplayCopy)
{
    // With the resolution cleared, the size of the copy follows from the picture's dimensions: the
    // table in ImageDisplayCopies gives 180 dpi for this one, and 2000 x 96 / 180 rounds to 1067,
    // 1500 x 96 / 180 to 800.
    const Bytes dib = PlainDib(Solid(2000, 1500, qRgb(10, 20, 30)));
    const Bytes file = BmpFile(dib);
    Write(Scratch("big.bmp"), file);
    Image image;
    ASSERT_EQ(image.putSource(Scratch("big.bmp")), 0);
    EXPECT_EQ(image.get(802).ulVal, file.size() - 14);
    Bytes got(file.size() - 14);
    ASSERT_EQ(image.getDib(got), 0);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), file.begin() + 14)) << "DIBData is the file minus 14 bytes";
    const wr::WRDibInfo copy = Info(image.cls().displayCopy());
    EXPECT_EQ(copy.width, 1067);
    EXPECT_EQ(copy.height, 800);
    EXPECT_EQ(copy.bits, 8);
    EXPECT_EQ(copy.colours, 256u);

    Bytes shortBuffer(got.size() - 1);
    EXPECT_EQ(image.getDib(shortBuffer), -4) << "a buffer that cannot take the whole picture";
}

TEST(ImageFiles, ASmallPictureAt72DpiKeepsItsOwnSizeInTheDisplayCopy)
{
    Write(Scratch("small.bmp"), BmpFile(PlainDib(Solid(120, 80, qRgb(200, 0, 0)))));
    Image image;
    // The resolution is put before the file, so it is already in force when the picture loads.
    // Scaling by 96 / 72 would give 160 x 107, so the unchanged 120 x 80 shows that a resolution
    // below 96 does not enlarge the copy.
    ASSERT_EQ(image.put(810, Variant::ui2(72)), 0);
    EXPECT_EQ(image.get(812).uiVal, 72);
    ASSERT_EQ(image.putSource(Scratch("small.bmp")), 0);
    const wr::WRDibInfo copy = Info(image.cls().displayCopy());
    EXPECT_EQ(copy.width, 120);
    EXPECT_EQ(copy.height, 80);
}

TEST(ImageFiles, ATiffsSecondPageLoadsWithPictureNo2)
{
    Write(Scratch("pages.tif"), Tiff({Solid(4, 3, qRgb(255, 0, 0)), Solid(5, 2, qRgb(0, 0, 255))}));
    Image image;
    ASSERT_EQ(image.putSource(Scratch("pages.tif")), 0);
    EXPECT_EQ(Info(image.cls().picture()).width, 4);
    // Loading the file may have notified the site already. Clearing the list leaves just what the
    // page change raises, and the comparison below also fixes the order, with 804 last.
    image.site.changed.clear();
    ASSERT_EQ(image.put(804, Variant::ui4(2)), 0);
    const wr::WRDibInfo second = Info(image.cls().picture());
    EXPECT_EQ(second.width, 5);
    EXPECT_EQ(second.height, 2);
    EXPECT_EQ(second.bits, 24);
    EXPECT_EQ(image.site.changed, (std::vector<int32_t>{820, 830, 804}));
    EXPECT_EQ(image.put(804, Variant::ui4(3)), -22424) << "no third page";
    EXPECT_EQ(image.get(804).ulVal, 2u) << "a page that cannot be read changes nothing";
    // Number 21 gets a different code from number 3, so a value the property refuses can be told
    // from a page the file lacks.
    EXPECT_EQ(image.put(804, Variant::ui4(21)), -8);
}

TEST(ImageFiles, KindsAndOpenFailuresAnswerTheirCodes)
{
    // Just enough of an enhanced metafile header to be recognised: the signature at byte 40 and
    // the version at byte 44, with no drawing records.
    Bytes emf(108, 0);
    emf[40] = 0x20; emf[41] = 0x45; emf[42] = 0x4D; emf[43] = 0x46;   // " EMF"
    emf[44] = 0; emf[45] = 0; emf[46] = 1; emf[47] = 0;
    Write(Scratch("picture.emf"), emf);
    Write(Scratch("notes.bmp"), Bytes{'h', 'e', 'l', 'l', 'o'});
    // The headers still declare the full picture, so only a comparison with the bytes really
    // present can find the loss.
    Bytes cut = BmpFile(wr::ImageToDib(Solid(30, 30, kWhite)));
    cut.resize(cut.size() - 10);
    Write(Scratch("cut.bmp"), cut);
    struct Case {
        const char* what;
        QString path;
        uint32_t loadMode;
        KTResult answer;
    };
    // The same text file appears twice to show that the load mode picks the reader, and with it
    // the failure code. A missing folder and a missing file are told apart as well.
    const Case cases[] = {
        {"enhanced metafile", Scratch("picture.emf"), 0, -22424},
        {"text named .bmp is read as JPEG", Scratch("notes.bmp"), 0, -22426},
        {"the same text as a bitmap", Scratch("notes.bmp"), 1, -22424},
        {"a truncated BMP", Scratch("cut.bmp"), 0, -22424},
        {"missing file", Scratch("none.bmp"), 0, -22401},
        {"missing folder", Scratch("nowhere/none.bmp"), 0, -22400},
    };
    for (const Case& c : cases) {
        // A fresh object for each case makes the size of 0 below proof that the failed put stored
        // nothing. The load mode goes in first because the put of the name already reads the file.
        Image image;
        ASSERT_EQ(image.put(803, Variant::ui4(c.loadMode)), 0);
        EXPECT_EQ(image.putSource(c.path), c.answer) << c.what;
        EXPECT_EQ(image.get(802).ulVal, 0u) << c.what << ": nothing changes";
    }
}

TEST(ImageFiles, ClearDataDropsThePictureUnlessDisabledAndTheSameNameLoadsItAgain)
{
    Write(Scratch("keep.bmp"), BmpFile(PlainDib(Solid(16, 16, qRgb(1, 2, 3)))));
    Image image;
    ASSERT_EQ(image.putSource(Scratch("keep.bmp")), 0);
    const uint32_t size = image.get(802).ulVal;
    ASSERT_GT(size, 0u);
    // While property 805 is true, ClearData still answers 0 but drops nothing, so a caller cannot
    // tell from the answer whether the picture went.
    ASSERT_EQ(image.put(805, Variant::boolean(-1)), 0);
    EXPECT_EQ(image.object->ClearData(), 0);
    EXPECT_EQ(image.get(802).ulVal, size);
    ASSERT_EQ(image.put(805, Variant::boolean(0)), 0);
    EXPECT_EQ(image.object->ClearData(), 0);
    EXPECT_EQ(image.get(802).ulVal, 0u);
    Variant name = image.get(800);
    EXPECT_EQ(std::u16string(name.bstrVal), Scratch("keep.bmp").toStdU16String()) << "the name stays";
    av::freeString(name.bstrVal);
    // The name is unchanged since the first put, so treating an equal name as nothing to do would
    // leave the object empty here.
    ASSERT_EQ(image.putSource(Scratch("keep.bmp")), 0);
    EXPECT_EQ(image.get(802).ulVal, size) << "the same name after ClearData reads the file again";
}

TEST(ImageDibs, APutChecksTheHeaderAgainstTheBufferAndTheAcceptanceRule)
{
    Image image;
    // The header is well formed but describes 1000 rows of 3000 bytes, 3,000,000 in all, while the
    // buffer ends with the header. The second put is one byte too short even for the header.
    Bytes liar(40, 0);
    const uint32_t fields[] = {40, 1000, 1000};
    std::memcpy(liar.data(), fields, sizeof fields);
    liar[12] = 1;
    liar[14] = 24;
    EXPECT_EQ(image.put(801, Variant::rawData(liar.data(), 40)), -4) << "a header claiming 1000 x 1000 x 24 in 40 bytes";
    EXPECT_EQ(image.put(801, Variant::rawData(liar.data(), 39)), -4);
    EXPECT_EQ(image.put(801, Variant::pointer(av::VT_BYREF, nullptr)), -4);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> edit;
        KTResult answer;
    };
    const Bytes good = wr::ImageToDib(Solid(8, 4, kWhite));
    auto set32 = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // The edits work on header offsets: 4 width, 8 height, 14 bits per pixel, 16 compression, 20
    // image size, 32 colours used. A header that breaks the rule gives -22424, one that asks for
    // more bytes than the buffer has gives -4. In the last case the sides multiply to almost 2 to
    // the 62nd, so a size worked out in 32 bits would wrap and might seem to fit.
    const Case cases[] = {
        {"good", [](Bytes&) {}, 0},
        {"header size 12", [&](Bytes& b) { set32(b, 0, 12); }, -22424},
        {"width 0", [&](Bytes& b) { set32(b, 4, 0); }, -22424},
        {"negative width", [&](Bytes& b) { set32(b, 4, uint32_t(-8)); }, -22424},
        {"top-down rows", [&](Bytes& b) { set32(b, 8, uint32_t(-4)); }, 0},
        {"RLE compression", [&](Bytes& b) { set32(b, 16, 1); }, -22424},
        {"image size below the rows", [&](Bytes& b) { set32(b, 20, 10); }, -22424},
        {"more colours than bits allow", [&](Bytes& b) { b[14] = 1; set32(b, 32, 3); }, -22424},
        {"32 bits", [&](Bytes& b) { b[14] = 32; }, -22424},
        {"rows beyond any buffer", [&](Bytes& b) { set32(b, 4, 0x7FFFFFFF); set32(b, 8, 0x7FFFFFFF); }, -4},
    };
    for (const Case& c : cases) {
        Bytes dib = good;
        c.edit(dib);
        EXPECT_EQ(image.put(801, Variant::rawData(dib.data(), uint32_t(dib.size()))), c.answer) << c.what;
    }
}

TEST(ImageDibs, BitFieldMasksMustLieInsideTheHeaderOrAfterA40ByteOne)
{
    Image image;
    // These pictures have 32 bits per pixel, which are refused unless property 814 is on, so
    // without this line every case would fail for the wrong reason.
    ASSERT_EQ(image.put(814, Variant::boolean(-1)), 0);
    struct Case {
        uint32_t headerSize;
        KTResult answer;
    };
    for (const Case c : {Case{40, 0}, Case{41, -22424}, Case{44, -22424}, Case{52, 0}, Case{108, 0}}) {
        // Room for the header, three masks of 4 bytes and one 32-bit pixel.
        Bytes dib(c.headerSize + 12 + 4, 0);
        const uint32_t head[] = {c.headerSize, 1, 1};
        std::memcpy(dib.data(), head, sizeof head);
        dib[12] = 1;
        dib[14] = 32;
        dib[16] = 3;   // bit fields
        const uint32_t masks[] = {0xFF0000, 0x00FF00, 0x0000FF};
        // The masks are at byte 40 in every case, so the header size alone decides. At 40 they
        // follow the header and at 52 or 108 they lie inside it, but a header of 41 or 44 bytes
        // would end in the middle of bytes 40 to 51.
        std::memcpy(dib.data() + 40, masks, sizeof masks);
        EXPECT_EQ(image.put(801, Variant::rawData(dib.data(), uint32_t(dib.size()))), c.answer) << c.headerSize;
    }
}

TEST(ImageDibs, A32BitPictureNeedsOriginalModeAndThenDrawsNoTransparency)
{
    Bytes dib(40 + 4 * 4 * 4, 0);
    const uint32_t head[] = {40, 4, 4};
    std::memcpy(dib.data(), head, sizeof head);
    dib[12] = 1;
    dib[14] = 32;
    // A quarter of an inch is 24 pixels at 96 dpi, so the point (10, 0) checked below lies on the
    // top edge.
    Image image({0, 0, 254000 / 4, 254000 / 4});
    // The same bytes are put twice, so property 814 is the only difference between refusal and
    // acceptance.
    EXPECT_EQ(image.put(801, Variant::rawData(dib.data(), uint32_t(dib.size()))), -22424);
    ASSERT_EQ(image.put(814, Variant::boolean(-1)), 0);
    ASSERT_EQ(image.put(801, Variant::rawData(dib.data(), uint32_t(dib.size()))), 0);
    EXPECT_TRUE(image.cls().displayCopy().empty()) << "no display copy in original mode";
    ASSERT_EQ(image.put(820, Variant::boolean(-1)), 0);
    QImage page = PageAt(96, 60, 60);
    ob::gdi::DeviceContext dc(&page);
    EXPECT_EQ(DrawView(View(image.object), dc, nullptr, 1), -22424);
    EXPECT_EQ(page.pixel(10, 0), qRgb(0, 0, 0)) << "the border is drawn all the same";
}

TEST(ImageRecords, SaveAndLoadCarryNameAndPictureAndARecordPictureIsChecked)
{
    Write(Scratch("logo.bmp"), BmpFile(PlainDib(Solid(40, 20, qRgb(9, 8, 7)))));
    Image image;
    ASSERT_EQ(image.putSource(Scratch("logo.bmp")), 0);
    ASSERT_EQ(image.put(811, Variant::ui4(2)), 0);
    MemoryStream stream;
    WIPersistStream* p = image.persist();
    uint32_t max = 0;
    // The size announced beforehand must be exact and not just an upper bound, since it is
    // compared with the bytes written.
    ASSERT_EQ(p->GetSizeMax(&max), 0);
    ASSERT_EQ(p->Save(&stream), 0);
    p->Release();
    EXPECT_EQ(stream.data.size(), max);
    const uint32_t pictureSize = image.get(802).ulVal;
    // The name is stored as 16-bit units with a closing zero: "a.bmp" would take (5 + 1) x 2 = 12
    // bytes. The picture follows it, so this length also locates the picture block that is damaged
    // below.
    const size_t nameBytes = (Scratch("logo.bmp").size() + 1) * 2;
    EXPECT_EQ(stream.data.size(), 324 + nameBytes + pictureSize + image.cls().displayCopy().size());

    Image loaded;
    MemoryStream in(stream.data);
    WIPersistStream* q = loaded.persist();
    ASSERT_EQ(q->Load(&in), 0);
    q->Release();
    EXPECT_EQ(loaded.cls().picture(), image.cls().picture());
    EXPECT_EQ(loaded.get(811).ulVal, 2u);
    EXPECT_EQ(Info(loaded.cls().displayCopy()).width, 40) << "the display copy is made afresh";

    // A picture block whose header claims more rows than the block holds.
    Bytes bad = stream.data;
    const size_t pictureAt = 324 + nameBytes;
    const uint32_t tall = 4000;
    // Byte 8 of the DIB header is its height, here 4000 where the block holds 20 rows. Load
    // answers -22424 and leaves no picture behind.
    std::memcpy(bad.data() + pictureAt + 8, &tall, 4);
    Image refused;
    MemoryStream badIn(bad);
    WIPersistStream* r = refused.persist();
    EXPECT_EQ(r->Load(&badIn), -22424);
    r->Release();
    EXPECT_EQ(refused.get(802).ulVal, 0u);
}

TEST(ImageDrawing, ZoomModesPlaceThePictureInTheRectangle)
{
    // A 20 x 10 picture, left half red, right half blue, at 96 dpi, in a
    // rectangle of 40 x 40 device pixels.
    QImage picture = Solid(20, 10, qRgb(255, 0, 0), 3780);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    const Bytes dib = wr::ImageToDib(picture);
    // The division drops the remainder, giving 2645, so 40 of these units come to 39.99 pixels and
    // still cover 40 once rounded.
    const int32_t px = 254000 / 96;
    struct Case {
        uint32_t zoom;
        QPoint red, blue, background;
    };
    // The probes follow from the scale. At zoom 0 the picture ends at x = 20, so (25, 5) is
    // background. At zoom 1 it doubles to 40 x 20, the colours meet at x = 20 and row 30 is
    // background. At zoom 2 no background is left, which the negative point marks.
    const Case cases[] = {
        {0, {5, 5}, {15, 5}, {25, 5}},     // natural size at the corner
        {1, {15, 10}, {25, 10}, {20, 30}}, // fitted: 40 x 20
        {2, {15, 30}, {25, 30}, {-1, -1}}, // stretched over the whole rectangle
    };
    for (const Case& c : cases) {
        Image image({0, 0, 40 * px, 40 * px});
        ASSERT_EQ(image.put(100, Variant::ui4(kGreen)), 0);
        ASSERT_EQ(image.put(811, Variant::ui4(c.zoom)), 0);
        ASSERT_EQ(image.put(801, Variant::rawData(const_cast<uint8_t*>(dib.data()), uint32_t(dib.size()))), 0);
        QImage page = PageAt(96, 60, 60);
        ob::gdi::DeviceContext dc(&page);
        ASSERT_EQ(DrawView(View(image.object), dc, nullptr, 1), 0) << c.zoom;
        EXPECT_EQ(page.pixel(c.red), qRgb(255, 0, 0)) << "zoom " << c.zoom;
        EXPECT_EQ(page.pixel(c.blue), qRgb(0, 0, 255)) << "zoom " << c.zoom;
        if (c.background.x() >= 0)
            EXPECT_EQ(page.pixel(c.background), RgbOf(kGreen)) << "zoom " << c.zoom;
        EXPECT_EQ(page.pixel(50, 50), kWhite) << "nothing outside the rectangle";
    }
}

TEST(ImageDrawing, TheTransparentColourShowsTheBackgroundThrough)
{
    QImage picture = Solid(10, 10, qRgb(255, 255, 255), 3780);
    for (int y = 0; y < 10; ++y)
        picture.setPixel(2, y, qRgb(0, 0, 0));
    const Bytes dib = wr::ImageToDib(picture);
    const int32_t px = 254000 / 96;
    Image image({0, 0, 10 * px, 10 * px});
    // Green, the blue page and the white picture keep the outcomes apart: at (6, 5) white would
    // mean no transparency, green a painted background, and blue that the page shows through.
    ASSERT_EQ(image.put(100, Variant::ui4(kGreen)), 0);
    ASSERT_EQ(image.put(801, Variant::rawData(const_cast<uint8_t*>(dib.data()), uint32_t(dib.size()))), 0);
    // The test names no transparent colour. Switching property 820 on is enough to make white
    // transparent, while the black column stays.
    ASSERT_EQ(image.put(820, Variant::boolean(-1)), 0);
    QImage page = PageAt(96, 20, 20);
    page.fill(qRgb(0, 0, 255));
    ob::gdi::DeviceContext dc(&page);
    ASSERT_EQ(DrawView(View(image.object), dc, nullptr, 1), 0);
    EXPECT_EQ(page.pixel(2, 5), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(6, 5), qRgb(0, 0, 255)) << "white lets the page through: no background is painted";
}

TEST(ImageDrawing, PaperDevicesGetThePictureScreensTheDisplayCopy)
{
    // Nothing is drawn here: the test checks just the question that tells the two kinds of device
    // apart, with an image as the screen and a PDF writer as the paper.
    QImage page = PageAt(96, 10, 10);
    ob::gdi::DeviceContext screen(&page);
    EXPECT_FALSE(ob::gdi::IsRasterPrinter(screen));
    QPdfWriter pdf(Scratch("paper.pdf"));
    ob::gdi::DeviceContext paper(&pdf);
    EXPECT_TRUE(ob::gdi::IsRasterPrinter(paper));
}

TEST(ImageDisplayCopies, TheSourceResolutionComesFromTheObjectTheDibOrTheSize)
{
    struct Case {
        const char* what;
        int w, h;
        int32_t ppm;
        uint16_t rh, rv;
        int copyW, copyH;
    };
    // The copy is the source scaled by 96 over the resolution found. 7559 pixels per metre are 192
    // dpi, so 300 x 200 becomes 150 x 100; 1 pixel per metre rounds to 0 dpi and is passed over.
    // An object resolution of 200 wins over the DIB's 96, turning 400 x 200 into 192 x 96. At 280
    // dpi, 900 x 3000 becomes 309 x 1029.
    const Case cases[] = {
        {"no information, large: 180 dpi", 2000, 1500, 0, 96, 96, 1067, 800},
        {"the DIB's 192 dpi", 300, 200, 7559, 96, 96, 150, 100},
        {"the DIB's 96 dpi", 300, 200, 3780, 96, 96, 300, 200},
        {"a DIB resolution of 0 dpi is not used", 300, 200, 1, 96, 96, 300, 200},
        {"a negative one neither", 300, 200, -40000, 96, 96, 300, 200},
        {"the object's, both above 96", 400, 200, 3780, 200, 200, 192, 96},
        {"tall and large: the height decides, 280 dpi", 900, 3000, 0, 96, 96, 309, 1029},
    };
    for (const Case& c : cases) {
        Bytes dib = PlainDib(Solid(c.w, c.h, qRgb(50, 60, 70)));
        // Written straight into the header, so that even a negative resolution reaches the code
        // under test.
        std::memcpy(dib.data() + 24, &c.ppm, 4);
        std::memcpy(dib.data() + 28, &c.ppm, 4);
        wr::WRDisplayCopy copy;
        ASSERT_EQ(wr::BuildDisplayCopy(wr::ByteView(dib), c.rh, c.rv, copy), 0) << c.what;
        const wr::WRDibInfo info = Info(copy.dib);
        EXPECT_EQ(info.width, c.copyW) << c.what;
        EXPECT_EQ(info.height, c.copyH) << c.what;
        EXPECT_EQ(info.bits, 8) << c.what;
    }
}

TEST(ImageRecords, TheHandWrittenRecordLoads)
{
    Image image;
    // A round trip would still pass if Save and Load changed in the same way. Fixed bytes that
    // Save did not produce catch such a change of the record format.
    MemoryStream in(ReadHexFixture("image_set.hex"));
    WIPersistStream* p = image.persist();
    ASSERT_EQ(p->Load(&in), 0);
    p->Release();
    const wr::WRDibInfo info = Info(image.cls().picture());
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    Variant name = image.get(800);
    EXPECT_EQ(std::u16string(name.bstrVal), u"a.bmp");
    av::freeString(name.bstrVal);
}

// Persisted records of the box, frame, circle and line: byte-exact against the
// hand-written fixtures, the version rule, and the bounds of every offset.
#include "HexFixture.h"
#include "WRRecordDirectory.h"
#include "WRShapeRecords.h"

#include <gtest/gtest.h>

using namespace wr;

namespace {

// The property values that box_set.hex holds.
WRBoxPropertyBlock BoxSet()
{
    // Starts from the defaults and then overrides them, so a field not named here keeps the value
    // that a new box has.
    WRBoxPropertyBlock b;
    b.setDefaults();
    WRBorderStyle& s = b.style;
    s.backColor = 0xFFEECC;
    s.backTransparence = -1;
    // The colours, types and widths differ from side to side, so a writer that swaps two sides no
    // longer matches the fixture's bytes.
    const std::uint32_t caps[4] = {1, 0, 1, 0}, colors[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
    const std::uint32_t sels[4] = {1, 0, 1, 0}, types[4] = {1, 2, 3, 4};
    const std::int32_t vis[4] = {-1, 0, -1, 1};
    const float widths[4] = {0.5f, 1.0f, 2.25f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        s.cap[i] = caps[i];
        s.color[i] = colors[i];
        s.roundSel[i] = sels[i];
        s.type[i] = types[i];
        s.visible[i] = vis[i];
        s.width[i] = widths[i];
    }
    // Synchronisation is off for the borders here and for the corners below, in keeping with sides
    // that differ and a single corner that is rounded.
    s.borderSync = 0;
    s.meshType = 5;
    s.meshColor = 0x808080;
    // Each corner takes two neighbouring entries, the horizontal one at corner * 2 and the
    // vertical one right after it.
    s.round[CornerTL * 2] = 50000;
    s.round[CornerTL * 2 + 1] = 30000;
    s.roundSync = 0;
    return b;
}

// Both helpers overwrite bytes in place at a fixed offset, which lets a test spoil one field of a
// good record and leave the rest as it was.
void PutU16(Bytes& b, std::size_t o, std::uint16_t v) { ByteWriter(b).u16(o, v); }
void PutI32(Bytes& b, std::size_t o, std::int32_t v) { ByteWriter(b).i32(o, v); }

} // namespace

TEST(ShapeRecords, BoxSavesTheHandWrittenBytesAndReloadsToThem)
{
    const Bytes fixture = ReadHexFixture("box_set.hex");
    ASSERT_EQ(fixture.size(), 252u);
    EXPECT_EQ(SaveBoxRecord(BoxSet()), fixture);

    WRBoxPropertyBlock loaded;
    // The block starts from defaults that differ from the fixture, so a field the loader skips
    // shows up as different bytes when the block is saved again.
    loaded.setDefaults();
    ASSERT_EQ(LoadBoxRecord(ByteView(fixture), false, loaded), WR_OK);
    EXPECT_EQ(SaveBoxRecord(loaded), fixture);
    EXPECT_EQ(loaded.style.round[CornerTL * 2], 50000);
}

TEST(ShapeRecords, NewShapesSaveTheirDefaults)
{
    WRBoxPropertyBlock box;
    box.setDefaults();
    const Bytes rec = SaveBoxRecord(box);
    ASSERT_EQ(rec.size(), 252u);
    const ByteView v(rec);
    // The value at 54 is an offset counted from 54 itself, so the attribute block starts at 54 + 4
    // = 58. Its size field is 10 bytes in, and 58 + 190 = 248 leaves one last 4-byte value, which
    // ends the record at 252.
    EXPECT_EQ(v.i32(54), 4);
    EXPECT_EQ(v.i32(58 + 10), 190);
    EXPECT_EQ(v.u32(72), 0xFFFFFFu);          // white background
    EXPECT_EQ(v.i32(136), 1);                 // BorderSync written as 1, not -1
    EXPECT_EQ(v.i32(176), 1);                 // BorderVisibleTop
    EXPECT_EQ(v.i32(240), 1);                 // RoundSync
    EXPECT_EQ(v.i32(248), 1);

    WRCirclePropertyBlock circle;
    circle.setDefaults();
    EXPECT_EQ(SaveCircleRecord(circle).size(), 112u);
    WRLinePropertyBlock line;
    line.setDefaults();
    const Bytes lr = SaveLineRecord(line);
    ASSERT_EQ(lr.size(), 92u);
    EXPECT_EQ(ByteView(lr).i32(88), 1);
}

TEST(ShapeRecords, CircleAndLineMatchTheirFixtures)
{
    const Bytes cf = ReadHexFixture("circle_set.hex");
    ASSERT_EQ(cf.size(), 112u);
    // The circle goes from bytes to fields and back. The line below starts from fields, so its
    // writer is checked against the fixture before its loader is used.
    WRCirclePropertyBlock c;
    c.setDefaults();
    ASSERT_EQ(LoadCircleRecord(ByteView(cf), c), WR_OK);
    EXPECT_EQ(c.style.lineType, 6u);
    EXPECT_FLOAT_EQ(c.style.lineWidth, 2.5f);
    EXPECT_EQ(c.style.lineVisible, -1);
    EXPECT_EQ(SaveCircleRecord(c), cf);

    const Bytes lf = ReadHexFixture("line_set.hex");
    ASSERT_EQ(lf.size(), 92u);
    WRLinePropertyBlock l;
    l.setDefaults();
    l.style.lineColor = 0x0000FF;
    l.style.lineType = 5;
    l.style.lineWidth = 3.0f;
    l.style.lineCap = 1;
    EXPECT_EQ(SaveLineRecord(l), lf);
    WRLinePropertyBlock back;
    back.setDefaults();
    ASSERT_EQ(LoadLineRecord(ByteView(lf), back), WR_OK);
    EXPECT_EQ(SaveLineRecord(back), lf);
}

// The version rule: the writer's version, stamp and size, on the record and on
// its attribute block.
TEST(ShapeRecords, VersionRuleOfTheBoxRecord)
{
    struct Case {
        const char* what;
        std::size_t offset;
        // Selects the patch helper: the year, month and day of a stamp take 2 bytes each, versions
        // and sizes take 4.
        int width;   // 2 = uint16, 4 = int32
        std::int64_t value;
        WRResult box;
    };
    // Each case patches one field of a good record. The header holds its size at 0, version at 4,
    // year, month and day at 8, 10 and 12, and fixed size at 14; the block at 58 has its version
    // first, its day at +8 and its size at +10. An older version or stamp still loads. A size need
    // not be larger to be refused: 189 against the block's 190 gets the same answer as 253 against
    // the record's 252.
    const Case cases[] = {
        {"record dated 2000-04-02", 12, 2, 2, WR_E_NEWERVERSION},
        {"record dated 2000-05-01", 10, 2, 5, WR_E_NEWERVERSION},
        {"record dated 1999-12-31", 8, 2, 1999, WR_OK},
        {"record version 0x00030002", 4, 4, 0x00030002, WR_E_NEWERVERSION},
        {"record version 0x00020000", 4, 4, 0x00020000, WR_OK},
        {"fixed size 253", 14, 4, 253, WR_E_NEWERVERSION},
        {"header size 60", 0, 4, 60, WR_E_NEWERVERSION},
        {"block dated 2000-04-02", 58 + 8, 2, 2, WR_E_NEWERVERSION},
        {"block version 0x00030002", 58, 4, 0x00030002, WR_E_NEWERVERSION},
        {"block size 189", 58 + 10, 4, 189, WR_E_NEWERVERSION},
        {"fixed + variable below 54", 14, 4, 20, WR_E_INTERNAL},
    };
    const Bytes fixture = ReadHexFixture("box_set.hex");
    for (const Case& c : cases) {
        Bytes rec = fixture;
        if (c.width == 2)
            PutU16(rec, c.offset, std::uint16_t(c.value));
        else
            PutI32(rec, c.offset, std::int32_t(c.value));
        WRBoxPropertyBlock b;
        b.setDefaults();
        // Comparing saved bytes before and after checks all persisted fields at once, so a loader
        // that fills part of the block before it refuses would be caught.
        const Bytes before = SaveBoxRecord(b);
        EXPECT_EQ(LoadBoxRecord(ByteView(rec), false, b), c.box) << c.what;
        if (c.box != WR_OK) {
            EXPECT_EQ(SaveBoxRecord(b), before) << c.what << ": a refused record changes nothing";
        }
    }
}

// The second argument of LoadBoxRecord selects the frame's reading of the same bytes. A header
// size of 60 alone counts as newer for the box as well; joined with an empty stamp it is
// implausible to the box, which answers an internal error, while the frame goes on to the version
// rule.
TEST(ShapeRecords, HeaderPlausibilityIsTheBoxsCheckButNotTheFrames)
{
    Bytes rec = ReadHexFixture("box_set.hex");
    PutI32(rec, 0, 60);                  // header size 60 ...
    PutU16(rec, 8, 0);                   // ... and stamp 0000-00-00
    PutU16(rec, 10, 0);
    PutU16(rec, 12, 0);
    WRBoxPropertyBlock b;
    b.setDefaults();
    EXPECT_EQ(LoadBoxRecord(ByteView(rec), false, b), WR_E_INTERNAL);
    EXPECT_EQ(LoadBoxRecord(ByteView(rec), true, b), WR_E_NEWERVERSION);

    // Header size 54 with stamp 0000-00-00 passes both checks: the stamp is older.
    PutI32(rec, 0, 54);
    EXPECT_EQ(LoadBoxRecord(ByteView(rec), false, b), WR_OK);
}

TEST(ShapeRecords, OffsetsThatPointOutsideTheRecordAreRefused)
{
    const Bytes fixture = ReadHexFixture("box_set.hex");
    struct Case {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    // The sums decide. Property offset 250 leaves 2 of the 252 bytes, too few for the 4-byte
    // offset stored there. Attribute offset 10 puts the block at 54 + 10 = 64, so its 190 bytes
    // end at 254; offset -60 puts it at -6.
    const Case cases[] = {
        {"property block past the end", 50, 250},
        {"property block negative", 50, -4},
        {"attribute block past the end", 54, 10},
        {"attribute block before the record", 54, -60},
        {"variable size negative", 18, -8},
    };
    for (const Case& c : cases) {
        Bytes rec = fixture;
        PutI32(rec, c.offset, c.value);
        WRBoxPropertyBlock b;
        b.setDefaults();
        EXPECT_EQ(LoadBoxRecord(ByteView(rec), false, b), WR_E_INTERNAL) << c.what;
    }
    // Fewer bytes than the header declares: a short read.
    WRBoxPropertyBlock b;
    // 200 bytes hold the whole header but not the 252 it declares, and 40 do not even hold the
    // 54-byte header; both give the same answer, unlike a bad offset inside a complete record.
    EXPECT_EQ(LoadBoxRecord(ByteView(fixture.data(), 200), false, b), WR_E_NOOWNER);
    EXPECT_EQ(LoadBoxRecord(ByteView(fixture.data(), 40), false, b), WR_E_NOOWNER);
}

TEST(ShapeRecords, LegacyLineBlockLoadsOnlyWhenItFitsTheRecord)
{
    const Bytes legacy = ReadHexFixture("line_legacy.hex");
    ASSERT_EQ(legacy.size(), 96u);
    WRLinePropertyBlock l;
    l.setDefaults();
    ASSERT_EQ(LoadLineRecord(ByteView(legacy), l), WR_OK);
    EXPECT_EQ(l.style.lineColor, 0x008000u);
    EXPECT_EQ(l.style.lineType, 2u);
    EXPECT_FLOAT_EQ(l.style.lineWidth, 1.0f);
    EXPECT_EQ(l.style.lineCap, 1u);
    EXPECT_EQ(l.reserved, 7);

    // The same old block in a record of 92 bytes would run past its end.
    Bytes cut(legacy.begin(), legacy.begin() + 92);
    // With a variable size of 0 the header no longer declares more than the 92 bytes present. The
    // short-read answer therefore cannot come first, and the refusal is that of the old block's
    // own bounds.
    PutI32(cut, 18, 0);
    WRLinePropertyBlock m;
    m.setDefaults();
    EXPECT_EQ(LoadLineRecord(ByteView(cut), m), WR_E_INTERNAL);
    // The colour is still the default 0 and not the fixture's 0x008000, so the refused load left
    // it alone.
    EXPECT_EQ(m.style.lineColor, 0u);

    Bytes v2 = legacy;
    // The old block begins at 58 with its version, and its year and month follow at +4 and +6.
    // Version 2, or a stamp moved to April 2000, makes it too new to load.
    PutI32(v2, 58, 2);
    EXPECT_EQ(LoadLineRecord(ByteView(v2), m), WR_E_NEWERVERSION);
    Bytes april = legacy;
    PutU16(april, 58 + 4, 2000);
    PutU16(april, 58 + 6, 4);
    EXPECT_EQ(LoadLineRecord(ByteView(april), m), WR_E_NEWERVERSION);
}

// The directory of variable parts and the strings kept in them.
TEST(RecordDirectory, EntriesAndPartStringsStayInsideTheRecord)
{
    // A record of 54 header bytes, a two-entry directory at 54 and a string part.
    Bytes rec(54 + 30 + 12, 0);
    WRPersistHeader h;
    // The fixed part is the 54 header bytes plus the directory of 30, and the string part follows
    // at 84. With 12 variable bytes the record ends at 96, the limit for the offsets below.
    h.fixedSize = 84;
    h.variableSize = 12;
    h.directoryOffset = 54;
    h.propertyBlockOffset = 84;
    h.write(rec);
    // A directory has 14 bytes of its own and 8 for each entry, so 14 + 2 * 8 = 30, the size
    // checked below. The second entry, offset 0 and size 0, stands for an absent part and must not
    // make the directory fail.
    WriteDirectory(rec, 54, {{84, 12}, {0, 0}});
    WritePartString(rec, 84, u"御見積");
    EXPECT_EQ(ByteView(rec).i32(54 + 10), 30);

    std::vector<WRDirectoryEntry> dir;
    ASSERT_EQ(ReadDirectory(ByteView(rec), h, 2, dir), 0);
    std::u16string text;
    ASSERT_EQ(ReadPartString(ByteView(rec), dir[0], text), 0);
    EXPECT_EQ(text, u"御見積");

    struct Case {
        const char* what;
        WRDirectoryEntry part;
        WRResult expected;
    };
    // Three characters take 6 bytes and the closing zero 2 more. A part of 8 bytes just holds
    // them, one of 6 ends before the zero, and one of 12 at offset 90 would end at 102 in a record
    // of 96.
    const Case cases[] = {
        {"zero as the last unit", {84, 8}, 0},
        {"no zero inside the part", {84, 6}, WR_E_INTERNAL},
        {"part past the record", {90, 12}, WR_E_INTERNAL},
        {"negative offset", {-2, 4}, WR_E_INTERNAL},
        {"negative size", {84, -2}, WR_E_INTERNAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadPartString(ByteView(rec), c.part, text), c.expected) << c.what;

    Bytes outside = rec;
    // Entries start 14 bytes into the directory, so this is the first entry's offset; its size
    // stays 12 and the part would end at 90 + 12 = 102.
    ByteWriter(outside).i32(54 + 14, 90);    // first part now runs past the end
    EXPECT_EQ(ReadDirectory(ByteView(outside), h, 2, dir), WR_E_INTERNAL);
    Bytes newer = rec;
    ByteWriter(newer).u16(54 + 8, 2);        // directory dated 2000-04-02
    EXPECT_EQ(ReadDirectory(ByteView(newer), h, 2, dir), WR_E_NEWERVERSION);
    WRPersistHeader far = h;
    // ReadDirectory takes the offset from the header object it is given, so changing a copy is
    // enough and the bytes stay as they are. The directory would end at 80 + 30 = 110.
    far.directoryOffset = 80;
    EXPECT_EQ(ReadDirectory(ByteView(rec), far, 2, dir), WR_E_INTERNAL);
}

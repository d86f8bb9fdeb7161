// Report templates: save and load round trips, the hand-written golden file,
// damaged and newer files, and saves that fail without touching the target.
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

#include <sys/stat.h>

#include "EngineHelpers.h"
#include "EngineTestSupport.h"
#include "FileStorage.h"

using namespace kttest;

namespace {

// Reads the annotated hex notation of the golden files.
std::vector<uint8_t> ReadHexFixture(const QString& name)
{
    QFile f(QStringLiteral(OB_FIXTURES_DIR "/engine/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    std::vector<uint8_t> out;
    // Three kinds of token: a"..." gives one byte per character and w"..." two, zN gives N zero
    // bytes, and two hex digits give one byte. What matches none of them is passed over. For
    // example, w"AB" z3 FF becomes 41 00 42 00 00 00 00 FF.
    const QRegularExpression token(R"re(([wa])"([^"]*)"|z(\d+)|([0-9A-Fa-f]{2}))re");
    for (QString line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // The cut comes before the tokens are looked for, so a # ends the line even inside quotes;
        // a quoted text in a fixture cannot hold one.
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        auto it = token.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            // The letter is tested rather than the text, because an empty text "" is still a text
            // token and must not fall through to the hex branch.
            if (!m.captured(1).isEmpty()) {
                const QString text = m.captured(2);
                for (QChar c : text) {
                    // Low byte first, as the files store UTF-16. With the prefix a the high byte
                    // is dropped, so that form suits characters up to 0xFF.
                    out.push_back(uint8_t(c.unicode() & 0xFF));
                    if (m.captured(1) == u"w")
                        out.push_back(uint8_t(c.unicode() >> 8));
                }
            } else if (!m.captured(3).isEmpty()) {
                out.insert(out.end(), size_t(m.captured(3).toInt()), 0);
            } else {
                out.push_back(uint8_t(m.captured(4).toUInt(nullptr, 16)));
            }
        }
    }
    return out;
}

// Each test works in a scratch folder named after itself, and engine member 1 makes it the current
// folder. Relative names given to saves and loads therefore land there, while ReadFile and
// WriteFile need the full path.
struct FileFixture : ::testing::Test {
    EngineHolder h;
    QString folder;
    void SetUp() override
    {
        folder = Scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(Put(h.engine, 1, Str(U16(folder))), 0);
    }
    KTReport30* NewReport()
    {
        KTReport30* r = nullptr;
        EXPECT_EQ(h.engine->CreateReport(&r), 0);
        return r;
    }
    // Sets the result to null before the call, so a null found after a failure means that
    // LoadReport handed no report out.
    KTResult Load(const QString& name, KTReport30** out)
    {
        *out = nullptr;
        return h.engine->LoadReport(U16(name).c_str(), out);
    }
    // Loads the bytes by way of a real file, in.v30, which is written anew at each call. A caller
    // that needs just the result code leaves out empty.
    KTResult LoadBytes(const std::vector<uint8_t>& bytes, KTReport30** out = nullptr)
    {
        WriteFile(folder + "/in.v30", bytes);
        KTReport30* r = nullptr;
        const KTResult result = Load("in.v30", &r);
        if (out)
            *out = r;
        return result;
    }
};

// Builds the report of the round-trip test in code.
void BuildSample(KTReport30* report)
{
    ASSERT_EQ(Put(report, 5002, Str(u"御見積書")), 0);
    ASSERT_EQ(Put(report, 5015, Str(u"メモ")), 0);
    ASSERT_EQ(Put(report, 5021, Str(u"ORBEL")), 0);
    ASSERT_EQ(Put(report, 5027, Str(u"PDF")), 0);
    ASSERT_EQ(Put(report, 5019, Str(u"短い")), 0);
    // The values from here on differ from the defaults of a new report, so a member that the file
    // lost would show up in the round trip.
    ASSERT_EQ(Put(report, 5011, KTVariant::i2(13)), 0);
    ASSERT_EQ(Put(report, 5014, KTVariant::i2(2)), 0);
    ASSERT_EQ(Put(report, 5022, KTVariant::ui4(0x00030007)), 0);
    ASSERT_EQ(Put(report, 5023, KTVariant::dateValue(45000.5)), 0);
    ASSERT_EQ(Put(report, 5031, KTVariant::ui2(7)), 0);
    // the character grid: 10 characters and 6 lines per inch, grid units
    ASSERT_EQ(Put(report, 5008, KTVariant::ui2(10)), 0);
    ASSERT_EQ(Put(report, 5009, KTVariant::ui2(6)), 0);
    ASSERT_EQ(Put(report, 5003, KTVariant::ui2(3)), 0);

    auto& l1 = LayerObjects(report, 1);
    // LayerObjects counts layers from 1, as the stream names do.
    KTObject30* title = NewText(l1, nullptr, KTRect{1000, 2000, 40000, 3000});
    ASSERT_EQ(l1.RenameObject(title, u"Title"), 0);
    ASSERT_EQ(Put(title->libraryObject(), 300, Str(u"御見積書")), 0);

    auto& l2 = LayerObjects(report, 2);
    KTObject30* frame = NewFrame(l2, nullptr, KTRect{500, 4000, 60000, 30000});
    ASSERT_EQ(l2.RenameObject(frame, u"L2F01"), 0);
    // The children are placed from their frame's corner, not from the page: Name starts at 0, 0
    // although the frame starts at 500, 4000.
    KTObject30* name = NewText(l2, frame, KTRect{0, 0, 20000, 1000});
    KTObject30* amount = NewText(l2, frame, KTRect{20000, 0, 30000, 1000});
    ASSERT_EQ(l2.RenameObject(name, u"Name"), 0);
    ASSERT_EQ(l2.RenameObject(amount, u"Amount"), 0);
    // Hidden and with a user value of its own, Amount shows that both survive a full save; the
    // page-store test relies on its being hidden.
    ASSERT_EQ(Put(amount, 9003, KTVariant::boolean(0)), 0);
    ASSERT_EQ(Put(amount, 9009, KTVariant::i4(77)), 0);
    ASSERT_EQ(Call(name, 19003, {KTVariant::i2(1)}), 0); // Name on top of Amount
    // layers().layer() counts from 0, so this hides the third layer, the one that LayerObjects
    // calls 3.
    ASSERT_EQ(Put(&report->layers().layer(2), 7003, KTVariant::boolean(0)), 0);
}

std::vector<std::u16string> Names(const std::vector<KTObject30*>& list)
{
    // Keeps the order of the list it is given: bottom to top for a stacking list, sorted for a
    // byName list.
    std::vector<std::u16string> out;
    for (auto* o : list)
        out.push_back(o->name);
    return out;
}

} // namespace

TEST_F(FileFixture, ABuiltReportSavesReloadsAndSavesToTheSameBytes)
{
    KTReport30* report = NewReport();
    BuildSample(report);
    // The relative name is joined to the scratch folder, and a successful save leaves the full
    // path in member 5001.
    ASSERT_EQ(Call(report, 15002, {Str(u"a.v30"), KTVariant::boolean(0)}), 0);
    EXPECT_EQ(GetText(report, 5001), U16(folder + "/a.v30"));

    KTReport30* loaded = nullptr;
    ASSERT_EQ(Load("a.v30", &loaded), 0);
    for (int32_t m : {5002, 5015, 5021, 5027, 5019})
        EXPECT_EQ(GetText(loaded, m), GetText(report, m)) << m;
    for (int32_t m : {5003, 5008, 5009, 5011, 5012, 5013, 5014, 5022, 5031}) {
        KTVariant a{}, b{};
        ASSERT_EQ(Get(report, m, &a), 0);
        ASSERT_EQ(Get(loaded, m, &b), 0);
        // Compares the raw payload, so one loop serves members of different variant types.
        EXPECT_EQ(a.raw, b.raw) << m;
    }
    KTVariant date{};
    ASSERT_EQ(Get(loaded, 5023, &date), 0);
    // 45000.5 has an exact binary form, so the plain comparison of doubles holds.
    EXPECT_EQ(date.date, 45000.5);
    KTVariant cpi{};
    ASSERT_EQ(Get(loaded, 5008, &cpi), 0);
    EXPECT_EQ(cpi.uiVal, 10); // written crosswise, read back crosswise

    auto& l1 = LayerObjects(loaded, 1);
    ASSERT_EQ(Names(l1.top().stacking), std::vector<std::u16string>{u"Title"});
    EXPECT_EQ(GetText(l1.top().stacking[0]->libraryObject(), 300), u"御見積書");
    KTRect r{};
    ASSERT_EQ(l1.top().stacking[0]->GetRect(&r), 0);
    EXPECT_EQ(r.left, 1000);
    EXPECT_EQ(r.top, 2000);
    EXPECT_EQ(r.right, 40000);
    EXPECT_EQ(r.bottom, 3000);

    auto& l2 = LayerObjects(loaded, 2);
    ASSERT_EQ(l2.top().stacking.size(), 1u);
    KTObject30* frame = l2.top().stacking[0];
    EXPECT_EQ(frame->name, u"L2F01");
    EXPECT_TRUE(frame->canHoldChildren());
    // Stacking lists run from the bottom up: Name was moved on top, so it comes last although it
    // was made first. Index 0 below is therefore Amount.
    EXPECT_EQ(Names(frame->children.stacking), (std::vector<std::u16string>{u"Amount", u"Name"}));
    KTObject30* amount = frame->children.stacking[0];
    EXPECT_EQ(amount->visible, 0);
    EXPECT_EQ(amount->userValue, 77);
    ASSERT_EQ(amount->GetRect(&r), 0);
    EXPECT_EQ(r.left, 20000);
    EXPECT_EQ(r.right, 30000);
    EXPECT_EQ(frame->children.stacking[1]->visible, 1);
    // Counted from 0, this is the layer that BuildSample hid; the first layer is read too, to show
    // that the flag did not spread.
    EXPECT_EQ(loaded->layers().layer(2).GetVisible(), 0);
    EXPECT_EQ(loaded->layers().layer(0).GetVisible(), 1);

    ASSERT_EQ(Call(loaded, 15002, {Str(u"b.v30"), KTVariant::boolean(0)}), 0);
    // Equal bytes cover what the member checks leave out: a field lost or changed by the load
    // would make the second save differ. As the two files have different names, this also shows
    // that a file does not hold its own name.
    EXPECT_EQ(ReadFile(folder + "/a.v30"), ReadFile(folder + "/b.v30"));
}

// The backing below a container being written: counts the writes that
// reach it, and fails them from a given one on.
class CountingBacking final : public StorageBacking {
public:
    // With failFrom 0 no write is failed here; with 1 the first one already is. The backing below
    // is held by reference, so it has to outlive the container that owns this object.
    explicit CountingBacking(MemoryBacking& below, int failFrom = 0) : below_(below), failFrom_(failFrom) {}
    bool size(uint64_t* out) override { return below_.size(out); }
    bool readAt(uint64_t offset, void* buffer, uint32_t n) override { return below_.readAt(offset, buffer, n); }
    bool writeAt(uint64_t offset, const void* buffer, uint32_t n) override
    {
        // Counted before the test, so a failed write counts too. With failFrom 3 the first two
        // writes pass, and from the third on nothing reaches the backing below.
        ++writes;
        return (failFrom_ == 0 || writes < failFrom_) && below_.writeAt(offset, buffer, n);
    }
    int writes = 0;

private:
    MemoryBacking& below_;
    int failFrom_;
};

// The streams of a container written one after another: each a 48-byte
// header with its data's length, then the data.
int StreamsIn(const std::vector<uint8_t>& bytes)
{
    // Walks from header to header by the length at offset 44. Streams with 10 and 4 bytes of data
    // start at 0 and 58; the walk then stands at 110, the end, and the count is 2.
    int n = 0;
    for (size_t at = 0; at + 48 <= bytes.size(); ++n)
        at += 48 + ReadLE<uint32_t>(bytes.data() + at + 44);
    return n;
}

// A page of many objects, saved through a container whose writes are held
// back, reaches its backing in one write per stream and holds the bytes
// that the same save writes straight into memory; the saved files hold
// them too.
TEST_F(FileFixture, APageIsStoredInOneWritePerStreamWithTheBytesOfEveryWriteHandedOn)
{
    KTReport30* report = NewReport();
    BuildSample(report);
    auto& objects = LayerObjects(report, 1);
    for (int i = 0; i < 200; ++i) {
        KTObject30* o = nullptr;
        // Four columns and fifty rows with gaps between them: object 5 is in row 1, column 1, at
        // top 4450 and left 5500, and is 4000 wide in a column step of 4500.
        const int32_t top = 4000 + (i / 4) * 450, left = 1000 + (i % 4) * 4500;
        ASSERT_EQ(objects.NewObject(nullptr, kt::CLSID_WRText30, KTRect{left, top, left + 4000, top + 400}, false, &o), 0);
    }
    // Mode 0 is the full save and mode 1 the page store; both must hold for the held-back writes.
    for (int mode : {1, 0}) {
        // The container owns this backing; the plain pointer serves to read the bytes, which have
        // to be copied out before the container is released.
        auto* straight = new MemoryBacking({});
        KTFileStrg* direct = new KTFileStrg(std::unique_ptr<StorageBacking>(straight));
        ASSERT_EQ(report->WriteReportStream(direct, mode), 0);
        const std::vector<uint8_t> expected = straight->bytes();
        ReleaseStorage(direct);

        // Stands outside the container, so its bytes can still be compared after the container is
        // gone.
        MemoryBacking below({});
        auto* counting = new CountingBacking(below);
        KTFileStrg* held = new KTFileStrg(std::make_unique<BufferedBacking>(std::unique_ptr<StorageBacking>(counting)));
        ASSERT_EQ(report->WriteReportStream(held, mode), 0);
        // The last stream may still be held back at this point; the count of writes is complete
        // after the flush.
        ASSERT_EQ(held->Flush(), 0);
        // Guards the next check: with hardly any streams, one write per stream would prove little.
        EXPECT_GE(StreamsIn(expected), 5) << mode;
        EXPECT_EQ(counting->writes, StreamsIn(expected)) << mode;
        EXPECT_EQ(below.bytes(), expected) << mode;
        ReleaseStorage(held);
        // The release must add nothing and write nothing again once the flush has handed
        // everything on.
        EXPECT_EQ(below.bytes(), expected) << mode;

        const QString name = QStringLiteral("page%1.v30").arg(mode);
        ASSERT_EQ(report->SaveToFile(U16(folder + "/" + name).c_str(), true, mode), 0);
        const std::vector<uint8_t> file = ReadFile(folder + "/" + name);
        EXPECT_EQ(file, expected) << mode;
    }
}

// A write held back that cannot be written is told by the flush, by every
// flush after it, and by the container's Flush after its stream closed.
TEST(HeldWrites, AFailedWriteBelowIsTold)
{
    MemoryBacking below({});
    BufferedBacking held(std::make_unique<CountingBacking>(below, 1), 64);
    // Succeeds although the backing below fails from its first write on: the ten bytes are merely
    // held, well within the limit of 64.
    EXPECT_TRUE(held.writeAt(0, "0123456789", 10));
    EXPECT_FALSE(held.flush());
    // After the failure at least one of these two writes has to be refused. The test leaves open
    // which: the first may fail at once, or the second, whose offset 100 does not adjoin the held
    // bytes.
    EXPECT_FALSE(held.writeAt(0, "0123456789", 10) && held.writeAt(100, "x", 1));
    EXPECT_FALSE(held.flush());

    MemoryBacking full({});
    KTFileStrg* s = new KTFileStrg(std::make_unique<BufferedBacking>(std::make_unique<CountingBacking>(full, 1)));
    KIStream* stream = nullptr;
    ASSERT_EQ(s->CreateStream(u"KTREPORT30", 0, 0, &stream), 0);
    uint32_t n = 0;
    // The stream's own write and its Release give no sign of the failure, so a saver has to look
    // at the result of Flush before it takes the file as written.
    EXPECT_EQ(stream->Write("data", 4, &n), 0);
    stream->Release();
    EXPECT_EQ(s->Flush(), -111);
    ReleaseStorage(s);

    MemoryBacking grows({});
    {
        // The block ends the life of this backing on purpose: no flush is called, so the bytes
        // still held at its end must reach the backing below through the destructor.
        BufferedBacking runs(std::make_unique<CountingBacking>(grows), 16);
        ASSERT_TRUE(runs.writeAt(0, "abcdefgh", 8));
        // Falls inside the held run and changes it in place; the read after it must see the held
        // bytes, though nothing has been written below yet.
        ASSERT_TRUE(runs.writeAt(4, "XY", 2));
        char back[8] = {};
        ASSERT_TRUE(runs.readAt(0, back, 8));
        EXPECT_EQ(std::string(back, 8), "abcdXYgh");
        // 8 held bytes and 9 more make 17, one past the limit of 16, so the size below is checked
        // without a flush.
        ASSERT_TRUE(runs.writeAt(8, "ijklmnopq", 9)); // past the limit: handed on
        EXPECT_EQ(grows.bytes().size(), 17u);
        ASSERT_TRUE(runs.writeAt(2, "--", 2));        // before the run: written below
        // Leaves a gap after byte 16, so it cannot join what was written before. The final size of
        // 31 is offset 30 plus this one byte.
        ASSERT_TRUE(runs.writeAt(30, "z", 1));
    }
    const std::vector<uint8_t>& b = grows.bytes();
    ASSERT_EQ(b.size(), 31u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "ab--XYghijklmnopq");
    EXPECT_EQ(b[30], 'z');
}

TEST_F(FileFixture, AOneObjectFileMatchesTheHandWrittenGolden)
{
    KTReport30* report = NewReport();
    // Keeps the name of the machine's default printer out of the file, which would otherwise
    // differ from the golden one.
    ASSERT_EQ(Put(report, 5027, KTVariant::str(nullptr)), 0);
    NewText(LayerObjects(report, 1), nullptr, KTRect{100, 200, 300, 400});
    ASSERT_EQ(report->SaveToFile(u"one.v30", false, 0), 0);
    const auto golden = ReadHexFixture("one_text.k30.hex");
    ASSERT_FALSE(golden.empty());
    // The whole file is compared, so a change in the order of streams or records fails here even
    // if such files still load.
    EXPECT_EQ(ReadFile(folder + "/one.v30"), golden);

    // and the golden loads
    KTReport30* loaded = nullptr;
    WriteFile(folder + "/golden.v30", golden);
    ASSERT_EQ(Load("golden.v30", &loaded), 0);
    ASSERT_EQ(LayerObjects(loaded, 1).topCount(), 1u);
    // The first text made in a new report gets the number 0.
    EXPECT_EQ(LayerObjects(loaded, 1).top().byName[0]->name, u"KtText0");
}

TEST_F(FileFixture, DamagedAndNewerFilesAreRefused)
{
    KTReport30* report = NewReport();
    ASSERT_EQ(Put(report, 5027, KTVariant::str(nullptr)), 0); // no default printer's name in the record
    NewText(LayerObjects(report, 1), nullptr, KTRect{100, 200, 300, 400});
    ASSERT_EQ(report->SaveToFile(u"good.v30", false, 0), 0);
    const auto good = ReadFile(folder + "/good.v30");
    // 48 bytes of stream header, then 424 bytes of report data whose last 140 are the trailer,
    // which puts it at 332. The sum holds for this report with its empty texts; a text put into it
    // would move the trailer.
    const size_t trailerAt = 48 + 424 - 140; // the trailer closes KTREPORT30

    struct Case { const char* what; std::vector<uint8_t> bytes; KTResult expected; };
    std::vector<Case> cases;
    // Every length short of one whole stream header. Length 0 is left to its own case below, as it
    // has another result.
    for (size_t n = 1; n <= 47; ++n)
        cases.push_back({"1 to 47 bytes", std::vector<uint8_t>(good.begin(), good.begin() + n), -19001});
    auto v31 = good;
    v31[trailerAt + 14] = 1; // file version 3.1
    cases.push_back({"trailer of version 3.1", v31, -120});
    auto needs31 = good;
    needs31[trailerAt + 18] = 1;
    cases.push_back({"needs version 3.1", needs31, -120});
    // The last stream's header stays whole but promises ten bytes more than the file has.
    cases.push_back({"cut inside the last stream", std::vector<uint8_t>(good.begin(), good.end() - 10), -19001});
    // 68 bytes off the end fall inside the last header as long as the last stream holds 21 to 67
    // bytes of data.
    cases.push_back({"cut inside the last header", std::vector<uint8_t>(good.begin(), good.end() - 48 - 20), -19001});
    // An empty file gets the code of a missing one, not that of a damaged one.
    cases.push_back({"empty file", {}, -114});
    for (const auto& c : cases) {
        KTReport30* r = nullptr;
        EXPECT_EQ(LoadBytes(c.bytes, &r), c.expected) << c.what << " " << c.bytes.size();
        EXPECT_EQ(r, nullptr);
    }
    // A refused load must also take its half-read report off the engine again.
    EXPECT_EQ(h.engine->reportCount(), 1); // only the report made above
}

namespace {

// A template with a hand-built object stream for layer 1.
std::vector<uint8_t> WithObjects(const std::vector<uint8_t>& good, const std::vector<uint8_t>& objects)
{
    // find the KTOBJECT30-1 header and replace its data
    const std::u16string name = u"KTOBJECT30-1";
    for (size_t pos = 0; pos + 48 <= good.size();) {
        const uint32_t len = ReadLE<uint32_t>(good.data() + pos + 44);
        // The 12 units of the name are compared as bytes, and the byte after them must be 0, so
        // that a longer name with the same beginning does not match.
        if (std::memcmp(good.data() + pos + 10, name.data(), name.size() * 2) == 0 &&
            good[pos + 10 + name.size() * 2] == 0) {
            std::vector<uint8_t> out(good.begin(), good.begin() + pos + 48);
            const uint32_t n = uint32_t(objects.size());
            // The header must state the new length, since readers find the next stream by it. The
            // streams after this one are copied unchanged, from behind the old data.
            std::memcpy(out.data() + pos + 44, &n, 4);
            out.insert(out.end(), objects.begin(), objects.end());
            out.insert(out.end(), good.begin() + pos + 48 + len, good.end());
            return out;
        }
        pos += 48 + len;
    }
    // A function that returns a value cannot use the fatal FAIL(), so the failure is recorded and
    // the bytes go back unchanged.
    ADD_FAILURE() << "no object stream";
    return good;
}

// One record of an object stream: a 12-byte header with level, a zero, tag and length, then the
// data. The records of the report and layer streams have an 8-byte header of tag and length alone.
void Rec(Bytes& b, uint16_t level, int32_t tag, const void* data, uint32_t n)
{
    b.u16(level);
    b.u16(0);
    b.i32(tag);
    b.u32(n);
    b.put(data, n);
}

// Writes the full set of records for one object on the given level: class, name, four edges,
// visibility, user value and the object's own data. An object on level n + 1 belongs to the frame
// last written on level n.
void Block(Bytes& b, uint16_t level, const KTClassId& id, const std::u16string& name, bool withUser = true,
           uint32_t leftSurplus = 0)
{
    Rec(b, level, -1, &id, 8);
    std::u16string z = name;
    // The length of a name record counts its closing NUL, so "Same" takes 10 bytes.
    z.push_back(0);
    Rec(b, level, 9002, z.data(), uint32_t(z.size() * 2));
    const int32_t edges[] = {10, 20, 30, 40};
    const int32_t tags[] = {9005, 9004, 9007, 9006};
    for (int i = 0; i < 4; ++i) {
        // The surplus goes to the first edge, tag 9005, behind its four value bytes. It is filled
        // with 0xEE, so a reader that took more than the field would get a wrong number.
        std::vector<uint8_t> data(4 + (i == 0 ? leftSurplus : 0), 0xEE);
        std::memcpy(data.data(), &edges[i], 4);
        Rec(b, level, tags[i], data.data(), uint32_t(data.size()));
    }
    const int32_t one = 1, zero = 0;
    Rec(b, level, 9003, &one, 4);
    if (withUser)
        Rec(b, level, 9009, &zero, 4);
    Bytes own;
    // 58 bytes in all: 54 follow the first field, which holds that same 54. The second is the
    // record version, 3.1.
    own.i32(54); own.u32(0x00030001); own.u16(2000); own.u16(4); own.u16(1);
    own.i32(58); own.i32(0); own.zeros(24); own.i32(0); own.i32(54); own.i32(0);
    Rec(b, level, 0, own.data.data(), uint32_t(own.data.size()));
}

} // namespace

TEST_F(FileFixture, ObjectRecordsAreCheckedAndBounded)
{
    KTReport30* report = NewReport();
    ASSERT_EQ(report->SaveToFile(u"empty.v30", false, 0), 0);
    const auto empty = ReadFile(folder + "/empty.v30");
    // The template has to load unchanged first, so that a failure below comes from the objects put
    // into it.
    ASSERT_EQ(LoadBytes(empty), 0);

    struct Case { const char* what; Bytes objects; KTResult expected; };
    std::vector<Case> cases;
    {
        Case c{"two siblings of the same name", {}, -19006};
        Block(c.objects, 0, kt::CLSID_WRText30, u"Same");
        Block(c.objects, 0, kt::CLSID_WRText30, u"Same");
        cases.push_back(std::move(c));
    }
    {
        Case c{"same name in different frames", {}, 0};
        // Names have to differ among the children of one parent, not across the layer: the two
        // texts called Same sit in different frames.
        Block(c.objects, 0, kt::CLSID_WRFrame30, u"F1");
        Block(c.objects, 1, kt::CLSID_WRText30, u"Same");
        Block(c.objects, 0, kt::CLSID_WRFrame30, u"F2");
        Block(c.objects, 1, kt::CLSID_WRText30, u"Same");
        cases.push_back(std::move(c));
    }
    {
        Case c{"a block without its user value", {}, -19001};
        Block(c.objects, 0, kt::CLSID_WRText30, u"A", false);
        cases.push_back(std::move(c));
    }
    {
        Case c{"unknown records inside a block", {}, 0};
        const int32_t x = 5;
        // The reader has no use for these tags and must step over them by their length; they stand
        // ahead of the class record that opens the block.
        Rec(c.objects, 0, 9008, &x, 4);
        Rec(c.objects, 0, 12345, &x, 4);
        Block(c.objects, 0, kt::CLSID_WRText30, u"A");
        cases.push_back(std::move(c));
    }
    {
        Case c{"a name without its NUL", {}, -19001};
        const KTClassId id = kt::CLSID_WRText30;
        Rec(c.objects, 0, -1, &id, 8);
        Rec(c.objects, 0, 9002, u"AB", 4);
        cases.push_back(std::move(c));
    }
    {
        Case c{"a rectangle record longer than its field", {}, 0};
        // The record is 16 bytes long instead of 4; the reader takes the first four and goes on
        // behind the surplus.
        Block(c.objects, 0, kt::CLSID_WRText30, u"A", true, 12);
        cases.push_back(std::move(c));
    }
    {
        Case c{"a record running past the stream", {}, -19001};
        // Announces 100000 bytes and supplies none, so the length has to be checked against what
        // is left of the stream before it is used.
        c.objects.u16(0); c.objects.u16(0); c.objects.i32(777); c.objects.u32(100000);
        cases.push_back(std::move(c));
    }
    {
        Case c{"a header cut short", {}, -19001};
        // Eight of the twelve header bytes: the length is missing.
        c.objects.u16(0); c.objects.u16(0); c.objects.i32(9005);
        cases.push_back(std::move(c));
    }
    {
        Case c{"the stream ends inside a block", {}, -19001};
        const KTClassId id = kt::CLSID_WRText30;
        Rec(c.objects, 0, -1, &id, 8);
        cases.push_back(std::move(c));
    }
    {
        Case c{"children without their frame", {}, -19001};
        // The first block is already on level 1, so there is no frame on level 0 to take it.
        Block(c.objects, 1, kt::CLSID_WRText30, u"A");
        cases.push_back(std::move(c));
    }
    {
        Case c{"nesting beyond 64 levels", {}, -19001};
        // Levels 0 to 69. The next case, levels 0 to 63, marks the deepest nesting that loads. The
        // repeated name F is no clash, as each frame has a different parent.
        for (uint16_t level = 0; level < 70; ++level)
            Block(c.objects, level, kt::CLSID_WRFrame30, u"F");
        cases.push_back(std::move(c));
    }
    {
        Case c{"nesting of 64 levels", {}, 0};
        for (uint16_t level = 0; level < 64; ++level)
            Block(c.objects, level, kt::CLSID_WRFrame30, u"F");
        cases.push_back(std::move(c));
    }
    {
        Case c{"children of a plain object", {}, -10305};
        // A text is an object like a frame but holds no children, so the well-formed record on
        // level 1 gets a code of its own.
        Block(c.objects, 0, kt::CLSID_WRText30, u"T");
        Block(c.objects, 1, kt::CLSID_WRText30, u"C");
        cases.push_back(std::move(c));
    }
    for (const auto& c : cases) {
        KTReport30* r = nullptr;
        EXPECT_EQ(LoadBytes(WithObjects(empty, c.objects.data), &r), c.expected) << c.what;
    }
}

// A name record is read up to its first NUL unit, wherever that falls in
// the record and whatever the other units' bytes are; a record with no NUL
// unit within it is damaged (an odd last byte is no unit).
TEST_F(FileFixture, NameRecordsEndAtTheirFirstNulUnit)
{
    KTReport30* report = NewReport();
    ASSERT_EQ(report->SaveToFile(u"empty.v30", false, 0), 0);
    const auto empty = ReadFile(folder + "/empty.v30");
    struct Case {
        const char* what;
        std::u16string units;  // the record's units, NULs included
        bool oddByte;          // one more byte after them
        KTResult expected;
        std::u16string name;
    };
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal, so NULs inside it survive; built from a plain
    // pointer, "AB\0CDEF" would end after AB. The lengths lie on both sides of four and eight
    // units, and in the case of zero bytes 0x0100 has a zero low byte and 0x00FF a zero high byte,
    // which a search by bytes would take for an end.
    const Case cases[] = {
        {"one unit", u"A\0"s, false, 0, u"A"},
        {"a NUL closing the first four", u"ABC\0"s, false, 0, u"ABC"},
        {"a NUL after the first four", u"ABCD\0"s, false, 0, u"ABCD"},
        {"a NUL closing the second four", u"ABCDEFG\0"s, false, 0, u"ABCDEFG"},
        {"a NUL after the second four", u"ABCDEFGHI\0"s, false, 0, u"ABCDEFGHI"},
        {"units after the NUL", u"AB\0CDEF\0XY"s, false, 0, u"AB"},
        {"bytes of zero inside units", u"\x0100\x8000\x0001\x00FF\xFF00\x0080\0"s, false, 0,
         u"\x0100\x8000\x0001\x00FF\xFF00\x0080"},
        {"an odd byte after the NUL", u"AB\0"s, true, 0, u"AB"},
        {"only an odd zero byte at the end", u"AB"s, true, -19001, u""},
        {"eight units without a NUL", u"ABCDEFGH"s, false, -19001, u""},
    };
    for (const Case& c : cases) {
        // A block as Block writes it, with these bytes for its name record:
        // the class record takes 20 bytes, the name "X" 16 more.
        Bytes model;
        Block(model, 0, kt::CLSID_WRText30, u"X");
        // Filled with zeros, so the odd byte is a zero too: "AB" with it is five bytes, in which
        // half a NUL must not count as one.
        std::vector<uint8_t> bytes(c.units.size() * 2 + (c.oddByte ? 1 : 0), 0);
        std::memcpy(bytes.data(), c.units.data(), c.units.size() * 2);
        Bytes records;
        // 20 is the 12-byte record header and the 8-byte class id; the 36 below adds another
        // header and the 4 bytes of "X" with its NUL. Both numbers have to follow if Block
        // changes.
        records.put(model.data.data(), 20);
        Rec(records, 0, 9002, bytes.data(), uint32_t(bytes.size()));
        records.put(model.data.data() + 36, model.data.size() - 36);
        KTReport30* r = nullptr;
        ASSERT_EQ(LoadBytes(WithObjects(empty, records.data), &r), c.expected) << c.what;
        if (c.expected != 0)
            continue;
        EXPECT_EQ(Names(LayerObjects(r, 1).top().stacking), std::vector<std::u16string>{c.name}) << c.what;
        // The engine has to let go of the report before it is deleted, or it would keep a pointer
        // to a dead object.
        h.engine->ForgetReport(r);
        delete r;
    }
}

// A loaded object keeps the name of its file, and the names generated after
// the load run on as if each object had first been given a generated name
// and then renamed: a generated name already taken is passed over.
TEST_F(FileFixture, LoadedNamesAndTheGeneratedNamesAfterThem)
{
    KTReport30* report = NewReport();
    ASSERT_EQ(report->SaveToFile(u"empty.v30", false, 0), 0);
    const auto empty = ReadFile(folder + "/empty.v30");

    struct Object { uint16_t level; bool frame; std::u16string name; };
    struct Case {
        const char* what;
        std::vector<Object> objects;
        KTResult expected;
        std::vector<std::u16string> topNames;   // by stacking
        std::u16string nextTop;                 // the next text's name at the top
        std::u16string nextInFirstFrame;        // then inside the first frame
    };
    // One name that the library refuses for its length; like the empty one it ends the load with
    // -19006.
    const std::u16string tooLong(65, u'N');
    // The first case, traced: object one draws KtText0 and is renamed KtText1; object two finds
    // KtText1 taken, draws KtText2 and is renamed KtText0; so the next text is KtText3. In the
    // case with a frame, the frame uses up number 0 and its children 1 and 2, which leaves 3 for
    // the top and then 4 inside the frame.
    const std::vector<Case> cases = {
        {"names of generated form, out of order",
         {{0, false, u"KtText1"}, {0, false, u"KtText0"}}, 0, {u"KtText1", u"KtText0"}, u"KtText3", u""},
        {"the generated names themselves",
         {{0, false, u"KtText0"}, {0, false, u"KtText1"}, {0, false, u"KtText2"}}, 0,
         {u"KtText0", u"KtText1", u"KtText2"}, u"KtText3", u""},
        {"a file name taken later by a generated one",
         {{0, false, u"KtText2"}, {0, false, u"KtText1"}}, 0, {u"KtText2", u"KtText1"}, u"KtText3", u""},
        {"a generated name passed over inside the load",
         {{0, false, u"KtText1"}, {0, false, u"KtText2"}, {0, false, u"X"}}, 0,
         {u"KtText1", u"KtText2", u"X"}, u"KtText4", u""},
        {"plain names",
         {{0, false, u"A"}, {0, false, u"B"}}, 0, {u"A", u"B"}, u"KtText2", u""},
        {"children of a frame share the counter",
         {{0, true, u"F1"}, {1, false, u"KtText0"}, {1, false, u"KtText5"}}, 0, {u"F1"}, u"KtText3",
         u"KtText4"},
        {"a name the library refuses", {{0, false, tooLong}}, -19006, {}, u"", u""},
        {"an empty name", {{0, false, u""}}, -19006, {}, u"", u""},
    };
    for (const auto& c : cases) {
        Bytes records;
        for (const Object& o : c.objects)
            Block(records, o.level, o.frame ? kt::CLSID_WRFrame30 : kt::CLSID_WRText30, o.name);
        KTReport30* r = nullptr;
        ASSERT_EQ(LoadBytes(WithObjects(empty, records.data), &r), c.expected) << c.what;
        if (c.expected != 0)
            continue;
        auto& objects = LayerObjects(r, 1);
        EXPECT_EQ(Names(objects.top().stacking), c.topNames) << c.what;
        // every loaded name is found, and the list by name is in order
        for (const Object& o : c.objects)
            if (o.level == 0) {
                KTObject30* found = nullptr;
                EXPECT_EQ(objects.FindObjectByName(o.name, nullptr, &found), 0);
                EXPECT_TRUE(found && found->name == o.name) << c.what;
            }
        // Lookups by name go through this list, so its order has to hold even for names that came
        // out of order from the file.
        std::vector<std::u16string> sorted = Names(objects.top().byName);
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end())) << c.what;
        // The text at the top has to be made before the one in the frame: both draw from the same
        // counter, and the expected names are given in this order.
        EXPECT_EQ(NewText(objects, nullptr, KTRect{0, 0, 100, 100})->name, c.nextTop) << c.what;
        if (!c.nextInFirstFrame.empty()) {
            // The first object of the file is the lowest in the stacking, and in the case that
            // comes here it is the frame.
            KTObject30* frame = objects.top().stacking.front();
            EXPECT_EQ(NewText(objects, frame, KTRect{0, 0, 100, 100})->name, c.nextInFirstFrame) << c.what;
        }
        h.engine->ForgetReport(r);
        delete r;
    }
}

TEST_F(FileFixture, AnObjectOfANewerLibraryIsReportedAfterTheRestIsRead)
{
    KTReport30* report = NewReport();
    auto& l1 = LayerObjects(report, 1);
    KTObject30* a = NewText(l1, nullptr, KTRect{1, 2, 3, 4});
    NewText(l1, nullptr, KTRect{1, 2, 3, 4});
    NewText(LayerObjects(report, 4), nullptr, KTRect{1, 2, 3, 4});
    ASSERT_EQ(l1.RenameObject(a, u"First"), 0);
    // The setting is not tied to a report or engine, and it takes effect when records are saved.
    // Thus the texts made before this line are saved with version 3.2 as well.
    SetLibraryRecordVersion(0x00030002);
    KTObject30* b = NewText(l1, nullptr, KTRect{1, 2, 3, 4});
    ASSERT_EQ(l1.RenameObject(b, u"Newer"), 0);
    // only records saved now carry the newer version: save, then restore
    ASSERT_EQ(report->SaveToFile(u"newer.v30", false, 0), 0);
    // Has to go back before the load, so that the reader is at 3.1 and meets records of 3.2; it
    // would otherwise stay in force for the tests that follow.
    SetLibraryRecordVersion(0x00030001);
    KTReport30* loaded = nullptr;
    // Through the engine the same result code means no report at all, although the rest of the
    // file can be read, as the direct load below shows.
    EXPECT_EQ(LoadBytes(ReadFile(folder + "/newer.v30"), &loaded), -120);
    EXPECT_EQ(loaded, nullptr);
    // the report itself reads the rest: every object of every layer
    KTReport30* direct = NewReport();
    EXPECT_EQ(direct->LoadFromFile(U16(folder + "/newer.v30").c_str(), 0), -120);
    EXPECT_EQ(LayerObjects(direct, 1).topCount(), 3u);
    // Layer 4 comes after the layer with the first newer record, so its text shows that the
    // reading went on across streams.
    EXPECT_EQ(LayerObjects(direct, 4).topCount(), 1u);
}

TEST_F(FileFixture, AFailedSaveLeavesTheTargetAsItWas)
{
    KTReport30* report = NewReport();
    const QString target = folder + "/keep.v30";
    WriteFile(target, {1, 2, 3});
    // Without leave to overwrite, an existing target is refused before anything is written to it.
    EXPECT_EQ(report->SaveToFile(U16(target).c_str(), false, 0), -113);
    EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{1, 2, 3}));
    // With no path given, the report's own file name is used, and this report has none yet.
    EXPECT_EQ(report->SaveToFile(nullptr, true, 0), -19002);

    NewText(LayerObjects(report, 2), nullptr, KTRect{1, 2, 3, 4});
    EXPECT_EQ(report->SaveToFile(U16(target).c_str(), true, 0), 0);
    EXPECT_NE(ReadFile(target), (std::vector<uint8_t>{1, 2, 3}));
    const auto saved = ReadFile(target);

    // a folder that cannot be written: nothing is created, the target stays
    const QString locked = folder + "/locked";
    QDir().mkpath(locked);
    WriteFile(locked + "/t.v30", {9});
    ::chmod(locked.toLocal8Bit().constData(), 0555);
    // The mode bits do not hold back a user such as root, for whom the folder stays writable; the
    // checks inside would then fail for no fault of the save, so they are skipped.
    if (::access(locked.toLocal8Bit().constData(), W_OK) != 0) {
        // The file itself can still be written; it is the folder that refuses. A save needs a new
        // file beside the target, and that is what fails here.
        EXPECT_EQ(report->SaveToFile(U16(locked + "/t.v30").c_str(), true, 0), -115);
        EXPECT_EQ(ReadFile(locked + "/t.v30"), std::vector<uint8_t>{9});
        // Just t.v30 itself: a half-made file left beside it would make this 2.
        EXPECT_EQ(QDir(locked).entryList(QDir::Files).size(), 1);
    }
    ::chmod(locked.toLocal8Bit().constData(), 0755);

    // no temporary file is left behind in the target's folder
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        EXPECT_FALSE(f.startsWith(u"KT")) << f.toStdString();
    EXPECT_EQ(ReadFile(target), saved);
}

TEST_F(FileFixture, UnknownReportTagsAreSkippedAndMissingOnesKeepDefaults)
{
    // A report stream holding only Unit, an unknown tag, a -1 record of the
    // wrong length and the trailer.
    KTReport30* report = NewReport();
    ASSERT_EQ(report->SaveToFile(u"base.v30", false, 0), 0);
    auto bytes = ReadFile(folder + "/base.v30");
    // The report stream is the first in the file, so its length is at offset 44 and its data
    // starts at 48.
    const uint32_t reportLen = ReadLE<uint32_t>(bytes.data() + 44);
    Bytes s;
    // Records of this stream are tag, length and data, without a level.
    s.i32(5003); s.i32(2); s.u16(2);
    s.i32(5017); s.i32(10); s.zeros(10);
    // One byte short of the trailer's 140, so it must be stepped over and not read as the trailer.
    s.i32(-1); s.i32(139); s.zeros(139);
    // The real trailer is copied with its 8-byte record header, 148 bytes, from the end of the
    // report data.
    s.put(bytes.data() + 48 + reportLen - 148, 148); // the trailer record
    std::vector<uint8_t> file(bytes.begin(), bytes.begin() + 48);
    const uint32_t n = uint32_t(s.data.size());
    // The old header is kept and its length set to the new data; the streams behind it follow
    // unchanged.
    std::memcpy(file.data() + 44, &n, 4);
    file.insert(file.end(), s.data.begin(), s.data.end());
    file.insert(file.end(), bytes.begin() + 48 + reportLen, bytes.end());
    KTReport30* loaded = nullptr;
    ASSERT_EQ(LoadBytes(file, &loaded), 0);
    KTVariant v{};
    ASSERT_EQ(Get(loaded, 5003, &v), 0);
    EXPECT_EQ(v.uiVal, 2);
    // 100 and 9 are what a new report starts with: members without a record keep them.
    ASSERT_EQ(Get(loaded, 5031, &v), 0);
    EXPECT_EQ(v.uiVal, 100);
    ASSERT_EQ(Get(loaded, 5011, &v), 0);
    EXPECT_EQ(v.iVal, 9);
}

TEST_F(FileFixture, PageStoreModeWritesOnlyWhatPagesNeed)
{
    KTReport30* report = NewReport();
    BuildSample(report);
    ASSERT_EQ(report->SaveToFile(U16(folder + "/page.v30").c_str(), true, 1), 0);
    // A page-store save is no save of the document: the report does not take over the file's name.
    EXPECT_FALSE(report->fileName().has_value());
    KTReport30* loaded = NewReport();
    // Read in the mode it was written in, straight into a report, since the engine's LoadReport
    // takes no mode.
    ASSERT_EQ(loaded->LoadFromFile(U16(folder + "/page.v30").c_str(), 1), 0);
    KTVariant v{};
    ASSERT_EQ(Get(loaded, 5002, &v), 0);
    EXPECT_EQ(v.bstrVal, nullptr); // the title is left out
    EXPECT_EQ(GetText(loaded, 5021), u"ORBEL");
    EXPECT_EQ(LayerObjects(loaded, 3).topCount(), 0u); // hidden layer: no objects
    auto& frame = *LayerObjects(loaded, 2).top().stacking[0];
    EXPECT_EQ(Names(frame.children.stacking), std::vector<std::u16string>{u"Name"}); // hidden child left out
}

TEST_F(FileFixture, StoredLayerOrderIsKeptOnlyWhenTheEngineSaysSo)
{
    KTReport30* report = NewReport();
    // Reverses the layers: the first gets number 5 and the last 1, so a stored order cannot be
    // mistaken for the default one.
    for (uint16_t n = 1; n <= 5; ++n)
        report->layers().layer(n - 1).SetZOrder(uint16_t(6 - n));
    ASSERT_EQ(report->SaveToFile(u"order.v30", false, 0), 0);
    KTReport30* loaded = nullptr;
    ASSERT_EQ(Load("order.v30", &loaded), 0);
    // With engine member 6 as it starts out, the stored number 5 is ignored and the first layer is
    // 1 again; with it set to true, the same file gives 5.
    EXPECT_EQ(loaded->layers().layer(0).GetZOrder(), 1);
    ASSERT_EQ(Put(h.engine, 6, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Load("order.v30", &loaded), 0);
    EXPECT_EQ(loaded->layers().layer(0).GetZOrder(), 5);
}

TEST_F(FileFixture, SaveWithoutAPathWritesTheLoadedFileAndReloadReadsItAgain)
{
    KTReport30* report = NewReport();
    ASSERT_EQ(Put(report, 5002, Str(u"一")), 0);
    ASSERT_EQ(Call(report, 15002, {Str(u"r.v30"), KTVariant::boolean(0)}), 0);
    KTReport30* loaded = nullptr;
    ASSERT_EQ(Load("r.v30", &loaded), 0);
    ASSERT_EQ(Put(loaded, 5002, Str(u"二")), 0);
    // A null path means the file the report was loaded from. That file exists, so the second
    // argument has to be true.
    ASSERT_EQ(Call(loaded, 15002, {KTVariant::str(nullptr), KTVariant::boolean(-1)}), 0);
    // 15006 loads into the report it is called on, which replaces the title 一 held so far.
    ASSERT_EQ(Call(report, 15006, {Str(U16(folder + "/r.v30"))}), 0);
    EXPECT_EQ(GetText(report, 5002), u"二");
    EXPECT_EQ(Call(report, 15006, {Str(u"missing.v30")}), -114);
    WriteFile(folder + "/bad.v30", std::vector<uint8_t>(30, 1));
    // Thirty bytes are less than one stream header, so this fails as damaged, unlike the missing
    // file above.
    EXPECT_EQ(Call(report, 15006, {Str(u"bad.v30")}), -19001);
    KTVariant v{};
    ASSERT_EQ(Get(report, 5001, &v), 0);
    EXPECT_EQ(v.bstrVal, nullptr); // a failed load leaves no file name
}

TEST_F(FileFixture, ANameInAnotherCaseIsFoundInTheFolder)
{
    KTReport30* report = NewReport();
    ASSERT_EQ(report->SaveToFile(u"PMA4Tate1.v30", false, 0), 0);
    KTReport30* loaded = nullptr;
    // No file has exactly this name, so on a case-sensitive file system it has to be found by
    // comparing the folder's entries without regard to case.
    ASSERT_EQ(Load("pma4tate1.V30", &loaded), 0);
    // The report keeps the name as it stands on disk, so a later save without a path goes to the
    // same file and does not make a second one.
    EXPECT_EQ(*loaded->fileName(), U16(folder + "/PMA4Tate1.v30"));
    EXPECT_EQ(Load("other.v30", &loaded), -114);
}

TEST_F(FileFixture, ANewerChildInsideAFrameIsStillReported)
{
    KTReport30* report = NewReport();
    auto& l1 = LayerObjects(report, 1);
    KTObject30* frame = NewFrame(l1, nullptr, KTRect{1, 2, 3, 4});
    NewText(l1, frame, KTRect{1, 2, 3, 4});
    KTObject30* after = NewText(l1, nullptr, KTRect{1, 2, 3, 4});
    ASSERT_EQ(l1.RenameObject(after, u"ZLast"), 0);
    ASSERT_EQ(report->SaveToFile(u"child.v30", false, 0), 0);
    // make only the child's own record (the second one of the layer) newer
    auto bytes = ReadFile(folder + "/child.v30");
    // The start of an object's own data in little-endian form: 54, version 0x00030001, 2000 and 4,
    // the same values that Block writes.
    const uint8_t own[] = {0x36, 0, 0, 0, 0x01, 0, 0x03, 0, 0xD0, 0x07, 0x04, 0};
    int seen = 0;
    // The search runs over the whole file and counts matches in file order: the frame's record is
    // the first and its child's the second.
    for (size_t i = 0; i + sizeof own <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, own, sizeof own) == 0 && ++seen == 2) {
            // The low byte of the version, which turns 3.1 into 3.2 without moving anything else
            // in the file.
            bytes[i + 4] = 0x02;
            break;
        }
    }
    ASSERT_EQ(seen, 2);
    WriteFile(folder + "/child.v30", bytes);

    KTReport30* direct = NewReport();
    // the frame's children end with -120 on their level; the top level goes
    // on, reads the last object and still reports the newer record
    EXPECT_EQ(direct->LoadFromFile(U16(folder + "/child.v30").c_str(), 0), -120);
    // The frame and ZLast: the newer child inside the frame must not cost the object that follows
    // at the top.
    EXPECT_EQ(LayerObjects(direct, 1).topCount(), 2u);
}

namespace {

// Overwrites the int32 data of the record `tag` in the stream `name` of a
// template's bytes.
void PatchRecord(std::vector<uint8_t>& file, const std::u16string& name, int32_t tag, int32_t value)
{
    size_t at = 0;
    while (at + 48 <= file.size()) {
        std::u16string streamName;
        // A stream name is UTF-16 from offset 10 to at most the length field at 44, so it has up
        // to 17 units and ends sooner at a NUL.
        for (size_t i = 10; i < 44; i += 2) {
            const char16_t c = char16_t(file[at + i] | (file[at + i + 1] << 8));
            if (!c)
                break;
            streamName.push_back(c);
        }
        const uint32_t length = ReadLE<uint32_t>(file.data() + at + 44);
        if (streamName == name) {
            // Steps through the records by their 8-byte headers, so this suits the report and
            // layer streams but not the object streams, whose headers have 12 bytes.
            for (size_t r = at + 48; r + 8 <= at + 48 + length;) {
                const int32_t t = ReadLE<int32_t>(file.data() + r);
                const int32_t n = ReadLE<int32_t>(file.data() + r + 4);
                if (t == tag) {
                    // Just 4-byte records are patched, in place, so neither a stream's length nor
                    // the position of what follows changes.
                    ASSERT_EQ(n, 4);
                    std::memcpy(file.data() + r + 8, &value, 4);
                    return;
                }
                r += 8 + size_t(n);
            }
        }
        at += 48 + length;
    }
    FAIL() << "no record " << tag;
}

} // namespace

TEST_F(FileFixture, StoredSwitchesOfAnyWidthReadBackAsZeroOrOne)
{
    KTReport30* report = NewReport();
    ASSERT_EQ(report->SaveToFile(u"flags.v30", false, 0), 0);
    auto bytes = ReadFile(folder + "/flags.v30");
    struct Case { const char16_t* stream; int32_t tag; int32_t member; int32_t stored; int16_t reads; };
    // The stored values 0x10000 and 0x20000 have nothing in their low 16 bits: cut down to a
    // 16-bit boolean they would read as 0. The loader has to test the whole 32 bits for nonzero to
    // get the 1 expected here.
    const Case cases[] = {
        {u"KTREPORT30", 5004, 5004, 0x10000, 1}, // OnGrid
        {u"KTREPORT30", 5005, 5005, 0x20000, 1}, // GridView
        {u"KTREPORT30", 5020, 5020, 0x10000, 1}, // DesignFlag1
        {u"KTLAYER30-2", 7003, 7003, 0x10000, 1}, // a layer's Visible
        {u"KTLAYER30-3", 7003, 7003, 0, 0},
    };
    for (const Case& c : cases)
        PatchRecord(bytes, c.stream, c.tag, c.stored);
    PatchRecord(bytes, u"KTREPORT30", 5032, 0x10001); // DesignFlag2 keeps its 32 bits
    KTReport30* loaded = nullptr;
    ASSERT_EQ(LoadBytes(bytes, &loaded), 0);
    for (const Case& c : cases) {
        KIDispatch* holder = loaded;
        // Tag 7003 belongs to a layer. Character 10 of the stream name is its number, so
        // "KTLAYER30-2" gives '2' - '1' = 1, the index counted from 0.
        if (c.tag == 7003)
            holder = &loaded->layers().layer(c.stream[10] - u'1');
        KTVariant v{};
        ASSERT_EQ(Get(holder, c.member, &v), 0) << c.tag;
        EXPECT_EQ(v.vt, VT_BOOL);
        EXPECT_EQ(v.boolVal, c.reads) << c.tag;
    }
    EXPECT_EQ(loaded->layers().layer(1).GetVisible(), 1);
    ASSERT_EQ(loaded->SaveToFile(u"again.v30", false, 0), 0);
    auto again = ReadFile(folder + "/again.v30");
    // The expected file is the patched one with its switches set to what they read as. Record 5032
    // is left at 0x10001, so the comparison also shows that no other byte changed on the way
    // through load and save.
    auto expected = bytes;
    for (const Case& c : cases)
        PatchRecord(expected, c.stream, c.tag, c.reads);
    EXPECT_EQ(again, expected) << "saved as 0 or 1; DesignFlag2 exactly as stored";
}

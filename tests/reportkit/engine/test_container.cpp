// Template container: blocks, stream headers, the walk, records; the memory stream.
#include "EngineHelpers.h"
#include "EngineTestSupport.h"
#include "FileStorage.h"
#include "TempStream.h"

using namespace kttest;

namespace {

// Lays out one 48-byte stream header: the magic in bytes 0 to 9, the name in 10 to 43 and the data
// length in 44 to 47. The name field holds 17 units, so a longer name must not be passed.
std::vector<uint8_t> Header(const std::u16string& name, uint32_t length, bool magic = true)
{
    std::vector<uint8_t> h(48, 0);
    const char16_t m[] = u"KT30";
    // Ten bytes are the four letters and their NUL. Without the magic these bytes stay zero.
    if (magic)
        std::memcpy(h.data(), m, 10);
    // The rest of the field is already zero, so a name of up to 16 units ends in a NUL. One of 17
    // fills the field and has none, which a walk case below uses.
    std::memcpy(h.data() + 10, name.data(), name.size() * 2);
    std::memcpy(h.data() + 44, &length, 4);
    return h;
}

// The length written here is the true one. Cases of damage call Header directly to claim a length
// that the bytes do not have.
std::vector<uint8_t> Block(const std::u16string& name, std::vector<uint8_t> data)
{
    auto b = Header(name, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The caller owns the storage and gives it back with ReleaseStorage.
KTFileStrg* Memory(std::vector<uint8_t> bytes)
{
    return new KTFileStrg(std::make_unique<MemoryBacking>(std::move(bytes)));
}

// Makes a new storage for each look-up, so no answer can rest on an earlier walk. The stream is
// released before the storage it came from.
KTResult OpenIn(const std::vector<uint8_t>& bytes, const char16_t* name)
{
    KTFileStrg* s = Memory(bytes);
    KIStream* stream = nullptr;
    const KTResult r = s->OpenStream(name, 0, &stream);
    if (stream)
        stream->Release();
    ReleaseStorage(s);
    return r;
}

} // namespace

namespace {

struct WalkCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char16_t* name;
    KTResult expected;
};

std::vector<WalkCase> WalkCases()
{
    const auto two = Block(u"KTREPORT30", {1, 2, 3}) + Block(u"KTLAYERS30", {4});
    // Three failures are told apart: -114 when the walk ends without the name, -111 when the very
    // first header lacks the magic, and -19001 for damage met later or a length that does not fit
    // the file.
    std::vector<WalkCase> cases = {
        {"empty file", {}, u"KTREPORT30", -114},
        {"first stream", two, u"KTREPORT30", 0},
        {"second stream", two, u"KTLAYERS30", 0},
        {"absent stream", two, u"KTLAYER30-1", -114},
        {"first header without magic", Header(u"KTREPORT30", 0, false), u"KTREPORT30", -111},
        {"later header without magic", Block(u"A", {}) + Header(u"B", 0, false), u"B", -19001},
        {"length past the end", Header(u"A", 100) + std::vector<uint8_t>(10), u"B", -19001},
        {"found stream longer than the file", Header(u"A", 0x6D0001CC) + std::vector<uint8_t>(10), u"A", -19001},
        {"header cut short at the end", Block(u"A", {}) + std::vector<uint8_t>(20, 0x4B), u"B", -19001},
        {"name not terminated within 16", Block(u"ABCDEFGHIJKLMNOPQ", {}), u"ABCDEFGHIJKLMNOP", -114},
    };
    // Every size too short for one 48-byte header is damage. Size 0 is left out because an empty
    // file simply lacks the stream and gives -114, as the first case says.
    for (size_t n = 1; n <= 47; ++n)
        cases.push_back({"file of 1 to 47 bytes", std::vector<uint8_t>(n, 0x4B), u"KTREPORT30", -19001});
    return cases;
}

} // namespace

TEST(Container, TheWalkFindsStreamsAndReportsDamage)
{
    for (const auto& c : WalkCases())
        EXPECT_EQ(OpenIn(c.bytes, c.name), c.expected) << c.what << " (" << c.bytes.size() << ")";
}

// A file opened for reading is held in memory and its chain of headers
// walked once: every look-up after the first answers as the walk does,
// including the damage met beyond the streams found before it, and a
// stream found is the one read.
TEST(Container, AHeldFileAnswersEveryLookUpAsTheWalk)
{
    const QString folder = Scratch("container-held-walk");
    const std::u16string path = U16(folder + "/walk.v30");
    auto cases = WalkCases();
    // A stream before the damage is still found once the chain is known.
    cases.push_back({"stream before damage", Block(u"A", {7}) + Header(u"B", 0, false), u"A", 0});
    cases.push_back({"stream before a cut header", Block(u"A", {7, 8}) + std::vector<uint8_t>(20, 0x4B), u"A", 0});
    // Both names open with 0, so only the comparison of the data below can tell them apart: the
    // first stream is empty and the second holds the byte 9.
    cases.push_back({"same length other name", Block(u"KTLAYER30-1", {}) + Block(u"KTLAYER30-2", {9}), u"KTLAYER30-2", 0});
    for (const auto& c : cases) {
        QFile file(QString::fromStdU16String(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(c.bytes.data()), qint64(c.bytes.size()));
        // Closed, and so flushed, before the storage opens the same path.
        file.close();
        KTFileStrgObj files;
        KTFileStrg* s = nullptr;
        ASSERT_EQ(files.OpenStorage(path.c_str(), 1, &s), 0) << c.what;
        // Shows that the bytes really are held in memory; otherwise the case would pass without
        // testing the held look-up.
        ASSERT_NE(s->backing()->readOnlyBytes(), nullptr) << c.what;
        // Other names first, so that the case's own is looked up in a chain
        // already walked; then the case's name twice.
        for (const char16_t* other : {u"KTREPORT30", u"ZZ", u"A"}) {
            KIStream* stream = nullptr;
            // The answer is not checked, because in many cases these names are absent or lie
            // behind the damage. The call is made only to get the chain walked.
            s->OpenStream(other, 0, &stream);
            if (stream)
                stream->Release();
        }
        for (int twice = 0; twice < 2; ++twice) {
            KIStream* stream = nullptr;
            EXPECT_EQ(s->OpenStream(c.name, 0, &stream), c.expected) << c.what << " (" << c.bytes.size() << ")";
            if (c.expected == 0 && stream) {
                // The stream's data are the bytes after its own header.
                const std::u16string_view wanted(c.name);
                size_t at = 0;
                // A second walk written out by hand, so that the storage is not compared with
                // itself. It stops only at the wanted name, which is present in every case that
                // expects 0.
                for (;;) {
                    uint32_t len = 0;
                    std::memcpy(&len, c.bytes.data() + at + 44, 4);
                    // The stored name may lie at an odd offset: copy its units out.
                    std::u16string name;
                    // Stops at the NUL or at the end of the field, so a name of 17 units without a
                    // NUL does not run into the length.
                    for (size_t k = at + 10; k + 1 < at + 44; k += 2) {
                        char16_t unit = 0;
                        std::memcpy(&unit, c.bytes.data() + k, 2);
                        if (unit == 0)
                            break;
                        name.push_back(unit);
                    }
                    if (name == wanted) {
                        // Room for one byte more than the stream has, and one more is asked for. A
                        // stream that ran on into the next header would then report more than len.
                        std::vector<uint8_t> got(len + 1, 0xEE);
                        uint32_t read = 0;
                        stream->Read(got.data(), len + 1, &read);
                        ASSERT_EQ(read, len) << c.what;
                        got.resize(read);
                        EXPECT_EQ(got, std::vector<uint8_t>(c.bytes.begin() + std::ptrdiff_t(at + 48),
                                                            c.bytes.begin() + std::ptrdiff_t(at + 48 + len)))
                            << c.what;
                        break;
                    }
                    // The next header follows the data without padding: after a first stream of 3
                    // bytes it starts at 51, which is how names come to lie at odd offsets.
                    at += 48 + len;
                }
            }
            if (stream)
                stream->Release();
        }
        ReleaseStorage(s);
    }
}

TEST(Container, StreamsAreWrittenAtTheEndWithTheirLengthAlwaysCurrent)
{
    // The plain pointer is kept to look at the bytes while the storage owns the object, so it must
    // not be used once the storage is released.
    auto* backing = new MemoryBacking({});
    KTFileStrg* s = new KTFileStrg(std::unique_ptr<StorageBacking>(backing));
    KIStream* a = nullptr;
    // The name has 17 units. The limit is 16, since the 17-unit field must also hold the NUL.
    EXPECT_EQ(s->CreateStream(u"ABCDEFGHIJKLMNOPQ", 0, 0, &a), -7);
    ASSERT_EQ(s->CreateStream(u"ABCDEFGHIJKLMNOP", 0, 0, &a), 0);
    KIStream* b = nullptr;
    // While one stream is open the storage neither creates nor opens another. The refused calls
    // write nothing, so the size checked below is still the single header of 48 bytes.
    EXPECT_EQ(s->CreateStream(u"B", 0, 0, &b), -19000);
    EXPECT_EQ(s->OpenStream(u"B", 0, &b), -19000);
    EXPECT_EQ(backing->bytes().size(), 48u);
    uint32_t n = 0;
    EXPECT_EQ(a->Read(nullptr, 1, &n), -116);
    ASSERT_EQ(a->Write("0123456789", 10, &n), 0);
    // Checked before Release: the length in the header is brought up to date by each write and
    // does not wait for the stream to close.
    EXPECT_EQ(ReadLE<uint32_t>(backing->bytes().data() + 44), 10u);
    a->Release();
    // A name already present is refused without adding a header, so the size stays at 48 + 10 =
    // 58.
    EXPECT_EQ(s->CreateStream(u"ABCDEFGHIJKLMNOP", 0, 0, &b), -113);
    EXPECT_EQ(backing->bytes().size(), 58u);
    ASSERT_EQ(s->CreateStream(u"B", 0, 0, &b), 0);
    b->Release();
    EXPECT_EQ(backing->bytes().size(), 58u + 48u);

    ASSERT_EQ(s->OpenStream(u"ABCDEFGHIJKLMNOP", 0, &a), 0);
    char buf[8] = {};
    // A stream got from OpenStream is for reading, just as the created one above refused to read;
    // both answer -116.
    EXPECT_EQ(a->Write(buf, 1, &n), -116);
    uint32_t pos = 0;
    ASSERT_EQ(a->Seek(7, 0, &pos), 0);
    ASSERT_EQ(a->Read(buf, 8, &n), 0);
    // From position 7 of 10 bytes only 3 are left. A read that gets part of what it asked for
    // succeeds, and only the next one, with nothing left, answers -100.
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(a->Read(buf, 8, &n), -100);
    // Going back past the start is not an error; the position stops at 0.
    EXPECT_EQ(a->Seek(-5, 0, &pos), 0);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(a->Seek(0, 3, &pos), -7);
    EXPECT_EQ(a->SetSize(1), -2);
    a->Release();
    ReleaseStorage(s);
}

TEST(Container, FilesAreCreatedOpenedAndRefused)
{
    const QString folder = Scratch("container-files");
    const std::u16string path = U16(folder + "/a.v30");
    KTFileStrgObj files;
    KTFileStrg* s = nullptr;
    EXPECT_EQ(files.OpenStorage(path.c_str(), 1, &s), -114);
    // Mode 1 makes a new file and refuses an existing one, mode 3 also accepts an existing one,
    // and mode 2 is not taken.
    EXPECT_EQ(files.CreateStorage(path.c_str(), 2, 3, &s), -7);
    ASSERT_EQ(files.CreateStorage(path.c_str(), 1, 3, &s), 0);
    ReleaseStorage(s);
    EXPECT_EQ(files.CreateStorage(path.c_str(), 1, 3, &s), -113);
    EXPECT_EQ(files.CreateStorage(path.c_str(), 3, 3, &s), 0);
    ReleaseStorage(s);
    ASSERT_EQ(files.OpenStorage(path.c_str(), 1, &s), 0);
    KIStream* stream = nullptr;
    EXPECT_EQ(s->OpenStream(u"KTREPORT30", 0, &stream), -114); // empty file
    ReleaseStorage(s);
}

TEST(Container, AFileHeldByAnotherStorageIsRefusedAndKeepsItsContent)
{
    const QString folder = Scratch("container-locks");
    const std::u16string path = U16(folder + "/held.v30");
    KTFileStrgObj files;
    KTFileStrg* writer = nullptr;
    ASSERT_EQ(files.CreateStorage(path.c_str(), 1, 3, &writer), 0);
    KIStream* stream = nullptr;
    ASSERT_EQ(writer->CreateStream(u"KTREPORT30", 0, 0, &stream), 0);
    stream->Release();
    const auto before = ReadFile(folder + "/held.v30");
    // One empty stream is just its header. The file needs some content here, or a wrong truncation
    // would go unseen.
    ASSERT_EQ(before.size(), 48u);

    struct Case { const char* what; bool create; uint16_t mode; uint8_t access; };
    const Case cases[] = {
        {"read while written", false, 0, 1},
        {"write while written", false, 0, 3},
        {"truncate while written", true, 3, 3},
    };
    // Each attempt is followed by a comparison of the bytes. It matters most for the truncating
    // one, which must be refused before it empties the file.
    for (const Case& c : cases) {
        KTFileStrg* other = nullptr;
        const KTResult r = c.create ? files.CreateStorage(path.c_str(), c.mode, c.access, &other)
                                    : files.OpenStorage(path.c_str(), c.access, &other);
        EXPECT_EQ(r, -112) << c.what;
        EXPECT_EQ(other, nullptr) << c.what;
        EXPECT_EQ(ReadFile(folder + "/held.v30"), before) << c.what;
    }
    ReleaseStorage(writer);

    // Readers share the file; a writer waits for them.
    KTFileStrg* a = nullptr;
    KTFileStrg* b = nullptr;
    ASSERT_EQ(files.OpenStorage(path.c_str(), 1, &a), 0);
    EXPECT_EQ(files.OpenStorage(path.c_str(), 1, &b), 0);
    KTFileStrg* w = nullptr;
    // Refused while the two readers hold the file, and the unchanged content shows that nothing is
    // cut before the lock is had. The same call succeeds once both are released.
    EXPECT_EQ(files.CreateStorage(path.c_str(), 3, 3, &w), -112);
    EXPECT_EQ(ReadFile(folder + "/held.v30"), before);
    ReleaseStorage(a);
    ReleaseStorage(b);
    EXPECT_EQ(files.CreateStorage(path.c_str(), 3, 3, &w), 0);
    ReleaseStorage(w);
    EXPECT_TRUE(ReadFile(folder + "/held.v30").empty()) << "truncated once nobody held it";
}

TEST(Container, CreationFailuresOtherThanExistingAreMinus112)
{
    const QString folder = Scratch("container-create");
    KTFileStrgObj files;
    // The three results belong to mode 1, mode 3 and opening for reading, in the order the loop
    // makes the calls. None of them succeeds, so no call changes what the next one meets.
    struct Case { const char* what; std::u16string path; KTResult createNew, createOrTruncate, open; };
    const Case cases[] = {
        {"folder that refuses files", u"/sys/kt-container-test.v30", -112, -112, -114},
        {"missing folder", U16(folder + "/none/a.v30"), -112, -112, -114},
        {"a folder itself", U16(folder), -113, -112, -115},
    };
    for (const Case& c : cases) {
        KTFileStrg* s = nullptr;
        EXPECT_EQ(files.CreateStorage(c.path.c_str(), 1, 3, &s), c.createNew) << c.what;
        EXPECT_EQ(files.CreateStorage(c.path.c_str(), 3, 3, &s), c.createOrTruncate) << c.what;
        EXPECT_EQ(files.OpenStorage(c.path.c_str(), 1, &s), c.open) << c.what;
        // A single pointer serves all three calls, so this shows that none of the failures handed
        // out a storage.
        EXPECT_EQ(s, nullptr) << c.what;
    }
}

TEST(Container, CopyToAtTheEndOfTheDataIsAReadFailure)
{
    KTFileStrg* s = Memory(Block(u"A", {1, 2, 3}));
    KIStream* a = nullptr;
    ASSERT_EQ(s->OpenStream(u"A", 0, &a), 0);
    TempStream target;
    // Starts at 99, so a count that the call does not write would show.
    uint32_t n = 99;
    ASSERT_EQ(a->CopyTo(&target, 8, &n), 0);
    EXPECT_EQ(n, 3u) << "cut to what is left";
    // With nothing left the copy fails with -111 and sets the count to 0. A Read at the same place
    // answers -100 instead.
    EXPECT_EQ(a->CopyTo(&target, 1, &n), -111);
    EXPECT_EQ(n, 0u);
    a->Release();
    ReleaseStorage(s);
}

TEST(Container, RecordsAreReadWithinTheirBounds)
{
    // tag, length, data: a 2-byte field given 6 bytes, a string with and
    // without its NUL, and a length running past the stream.
    Bytes b;
    // Data of 6 bytes for a field of 2: only the first value, 7, belongs in the field, and the
    // other two must be passed over.
    b.i32(5003); b.i32(6); b.u16(7); b.u16(0xAAAA); b.u16(0xBBBB);
    b.i32(5002); b.i32(6); b.put(u"ab", 6);
    b.i32(5015); b.i32(4); b.put(u"cd", 4);
    b.i32(5021); b.i32(1000);
    KTFileStrg* s = Memory(Block(u"R", b.data));
    KIStream* stream = nullptr;
    ASSERT_EQ(s->OpenStream(u"R", 0, &stream), 0);
    uint8_t header[8];
    // The second element is a guard behind the field and must keep its value.
    uint16_t field[2] = {0x1111, 0x2222};
    ASSERT_EQ(ReadRecordData(stream, header, 8), 0);
    ASSERT_EQ(ReadRecordField(stream, field, 2, ReadLE<uint32_t>(header + 4)), 0);
    EXPECT_EQ(field[0], 7);
    EXPECT_EQ(field[1], 0x2222); // nothing written past the field
    std::u16string text;
    // Reading the right header here, and then "ab", depends on the call above having skipped the 4
    // bytes that did not fit its field.
    ASSERT_EQ(ReadRecordData(stream, header, 8), 0);
    ASSERT_EQ(ReadRecordString(stream, 6, &text), 0);
    EXPECT_EQ(text, u"ab");
    ASSERT_EQ(ReadRecordData(stream, header, 8), 0);
    EXPECT_EQ(ReadRecordString(stream, 4, &text), -19001); // no NUL
    ASSERT_EQ(ReadRecordData(stream, header, 8), 0);
    // The record claims 1000 bytes but the stream ends right after its header.
    EXPECT_EQ(ReadRecordString(stream, 1000, &text), -19001);
    stream->Release();
    ReleaseStorage(s);
}

TEST(MemoryStream, BehavesLikeAStreamInMemory)
{
    TempStream t;
    const std::vector<uint8_t>* handle = nullptr;
    // There is no handle before the first use. The read below finds nothing to read, yet after it
    // the handle exists.
    EXPECT_EQ(t.GetMemoryHandle(&handle), -1);
    uint8_t buf[16];
    uint32_t n = 99;
    // Reading at the end succeeds here with a count of 0, where a container stream answers -100.
    EXPECT_EQ(t.Read(buf, 4, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(t.GetMemoryHandle(&handle), 0);
    // An unknown origin gives -8 here and -7 on a container stream.
    EXPECT_EQ(t.Seek(0, 3, nullptr), -8);

    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    ASSERT_EQ(t.Write(data.data(), 3000, &n), 0);
    ASSERT_EQ(t.Seek(0, 0, nullptr), 0);

    // A target that notes the size of each write, so the test sees how the copy is cut up and not
    // only what arrives.
    struct Chunks final : KIStream {
        std::vector<uint32_t> sizes;
        std::vector<uint8_t> bytes;
        KTResult QueryInterface(const KTClassId*, void**) override { return -2; }
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 0; }
        KTResult Read(void*, uint32_t, uint32_t*) override { return -116; }
        KTResult Write(const void* p, uint32_t n, uint32_t* w) override
        {
            sizes.push_back(n);
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
            *w = n;
            return 0;
        }
        KTResult Seek(int32_t, int32_t, uint32_t*) override { return 0; }
        KTResult SetSize(uint32_t) override { return -2; }
        KTResult CopyTo(KIStream*, uint32_t, uint32_t*) override { return -2; }
    } target;
    uint32_t copied = 0;
    ASSERT_EQ(t.CopyTo(&target, 3000, &copied), 0);
    EXPECT_EQ(copied, 3000u);
    // The copy goes in pieces of at most 1024 bytes: 3000 is 1024 + 1024 + 952.
    EXPECT_EQ(target.sizes, (std::vector<uint32_t>{1024, 1024, 952}));
    EXPECT_EQ(target.bytes, data);
    // The stream now stands at its end, and copying nothing from there still succeeds.
    EXPECT_EQ(t.CopyTo(&target, 0, &copied), 0);
    EXPECT_EQ(copied, 0u);
}

// The stream in memory that object records are read from answers every call
// as the container's own stream does, from where that stream stood: a copy
// of a stream, and a stream read straight from a container file held in
// memory (the stream sits between two others there).
class HeldStreamKinds : public ::testing::TestWithParam<bool> {};
// Runs each test twice, with false for the copy and true for the view; the function gives the two
// runs readable names.
INSTANTIATE_TEST_SUITE_P(CopyAndView, HeldStreamKinds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ViewOfAHeldFile" : "Copy"; });

namespace {

// The container a case reads: for the view a file of `bytes` opened for
// reading (held in memory), for the copy the bytes in memory. Null when the
// file cannot be opened.
KTFileStrg* HeldKindStorage(bool view, const char* folder, const std::vector<uint8_t>& bytes)
{
    if (!view)
        return Memory(bytes);
    const QString path = Scratch(folder) + "/held.v30";
    WriteFile(path, bytes);
    KTFileStrg* s = nullptr;
    return KTFileStrgObj().OpenStorage(U16(path).c_str(), 1, &s) == 0 ? s : nullptr;
}

// Both ways read from where the file stream stands, and both give null when the stream is longer
// than the limit. The view is asked of the storage, which must hold its file in memory.
KIStream* Hold(bool view, KTFileStrg* s, KIStream* file, uint32_t limit)
{
    return view ? s->HoldOpenStream(file, limit) : HeldStream::Take(file, limit);
}

} // namespace

TEST_P(HeldStreamKinds, AnswersAsTheContainerStreamDoes)
{
    const bool view = GetParam();
    const std::vector<uint8_t> bytes = Block(u"Z", {77, 78}) + Block(u"A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) +
                                       Block(u"B", {99, 98, 97});
    KTFileStrg* s = HeldKindStorage(view, "held-stream", bytes);
    ASSERT_NE(s, nullptr);
    if (view)
        ASSERT_NE(s->backing()->readOnlyBytes(), nullptr);
    KIStream* file = nullptr;
    ASSERT_EQ(s->OpenStream(u"A", 0, &file), 0);
    // Moved off the start, so a held stream that began at 0 instead of 3 would differ at the first
    // step.
    ASSERT_EQ(file->Seek(3, 0, nullptr), 0);
    KIStream* held = Hold(view, s, file, 1 << 20);
    ASSERT_NE(held, nullptr);
    uint32_t at = 0;
    // A seek of 0 from the current place (origin 1) moves nothing and reports the position.
    ASSERT_EQ(file->Seek(0, 1, &at), 0);
    EXPECT_EQ(at, 3u) << "the container's stream is left where it stood";

    enum Op { Read, ReadNull, Seek, Write, SetSize, CopyTo };
    struct Step { const char* what; Op op; int32_t n; int32_t origin = 0; };
    // The steps build on each other, so their order matters. From position 3 of 10 the first read
    // ends at 7, the second gets 3 of its 10 bytes and ends at 10, and the seek back then goes to
    // 8.
    const Step steps[] = {
        {"read within", Read, 4},
        {"read past the end is cut", Read, 10},
        {"read at the end", Read, 1},
        {"nothing read at the end", Read, 0},
        {"seek back", Seek, -2, 1},
        {"seek past the end", Seek, 100, 0},
        {"read beyond the end", Read, 1},
        {"seek before the start", Seek, -50, 1},
        {"seek of an unknown origin", Seek, 0, 3},
        {"read to a missing buffer", ReadNull, 2},
        {"write", Write, 2},
        {"set size", SetSize, 4},
        {"copy", CopyTo, 3},
        {"seek from the end", Seek, -1, 2},
        {"copy past the end", CopyTo, 5},
        {"copy at the end", CopyTo, 1},
    };
    for (const Step& step : steps) {
        struct Answer {
            KTResult r = 0;
            // Both answers start from 99, so a call that leaves the count alone on one stream must
            // leave it alone on the other too.
            uint32_t count = 99;
            uint32_t position = 0;
            std::vector<uint8_t> bytes;
        };
        auto run = [&](KIStream* stream) {
            Answer a;
            uint8_t buffer[16] = {};
            TempStream target;
            switch (step.op) {
            case Read: a.r = stream->Read(buffer, uint32_t(step.n), &a.count); break;
            case ReadNull: a.r = stream->Read(nullptr, uint32_t(step.n), &a.count); break;
            case Seek: a.r = stream->Seek(step.n, step.origin, &a.count); break;
            case Write: a.r = stream->Write(buffer, uint32_t(step.n), &a.count); break;
            case SetSize: a.r = stream->SetSize(uint32_t(step.n)); break;
            case CopyTo: a.r = stream->CopyTo(&target, uint32_t(step.n), &a.count); break;
            }
            // All 16 bytes are compared, not only those counted, so bytes written beyond the count
            // on one side would show.
            a.bytes.assign(buffer, buffer + 16);
            if (step.op == CopyTo) {
                const std::vector<uint8_t>* copied = nullptr;
                // A target that was never written to has no handle; the answer then keeps the
                // untouched buffer, the same for both streams.
                if (target.GetMemoryHandle(&copied) == 0)
                    a.bytes = *copied;
            }
            stream->Seek(0, 1, &a.position);
            return a;
        };
        // The two streams keep separate positions, so running the step on one does not move the
        // other.
        const Answer expected = run(file), got = run(held);
        EXPECT_EQ(got.r, expected.r) << step.what;
        EXPECT_EQ(got.count, expected.count) << step.what;
        EXPECT_EQ(got.position, expected.position) << step.what;
        EXPECT_EQ(got.bytes, expected.bytes) << step.what;
    }
    held->Release();
    file->Release();
    ReleaseStorage(s);
}

TEST_P(HeldStreamKinds, AStreamLongerThanTheLimitIsNotHeld)
{
    const bool view = GetParam();
    KTFileStrg* s = HeldKindStorage(view, "held-limit", Block(u"A", {1, 2, 3, 4}));
    ASSERT_NE(s, nullptr);
    KIStream* file = nullptr;
    ASSERT_EQ(s->OpenStream(u"A", 0, &file), 0);
    // The stream has 4 bytes, so a limit of 3 refuses it and a limit of 4 takes it: the limit
    // itself is allowed. The refusal leaves the file stream fit for the second try.
    EXPECT_EQ(Hold(view, s, file, 3), nullptr);
    KIStream* held = Hold(view, s, file, 4);
    ASSERT_NE(held, nullptr);
    held->Release();
    file->Release();
    ReleaseStorage(s);
}

// A reader that takes a reference of its own while it reads (as an object
// library may, handed the stream) and gives it back leaves the stream open
// for the one who opened it.
TEST_P(HeldStreamKinds, AReferenceTakenAndGivenBackLeavesTheStreamOpen)
{
    const bool view = GetParam();
    KTFileStrg* s = HeldKindStorage(view, "held-reference", Block(u"A", {1, 2, 3, 4}));
    ASSERT_NE(s, nullptr);
    KIStream* file = nullptr;
    ASSERT_EQ(s->OpenStream(u"A", 0, &file), 0);
    KIStream* held = Hold(view, s, file, 1 << 20);
    ASSERT_NE(held, nullptr);
    for (KIStream* stream : {file, held}) {
        // Both calls return the count after the change. The opener holds 1, so it goes to 2 and
        // back to 1.
        EXPECT_EQ(stream->AddRef(), 2);
        EXPECT_EQ(stream->Release(), 1) << "the opener's reference is still held";
        uint8_t got[4] = {};
        uint32_t read = 0;
        // The read proves that the stream is still usable after the inner Release. Both streams
        // start at 0, and reading the first does not move the second.
        ASSERT_EQ(stream->Read(got, 4, &read), 0);
        EXPECT_EQ(read, 4u);
        EXPECT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    }
    EXPECT_EQ(held->Release(), 0);
    EXPECT_EQ(file->Release(), 0);
    ReleaseStorage(s);
}

TEST(Container, AStringRecordOfAnOddLengthEndsAtItsNul)
{
    // Text is made of 2-byte units, low byte first. In the first case the units are 'a' and NUL
    // and the single byte after them is ignored; in the second the NUL has only half its bytes and
    // does not count.
    struct Case { const char* what; std::vector<uint8_t> data; KTResult r; std::u16string text; };
    const Case cases[] = {
        {"NUL then an odd byte", {'a', 0, 0, 0, 'z'}, 0, u"a"},
        {"an odd byte where the NUL would be", {'a', 0, 0}, -19001, u""},
        {"empty text", {0, 0}, 0, u""},
        {"one byte", {0}, -19001, u""},
    };
    for (const Case& c : cases) {
        KTFileStrg* s = Memory(Block(u"R", c.data));
        KIStream* stream = nullptr;
        ASSERT_EQ(s->OpenStream(u"R", 0, &stream), 0);
        // Filled beforehand, so the check for the refused cases can tell an untouched text from
        // one that was emptied.
        std::u16string text = u"before";
        EXPECT_EQ(ReadRecordString(stream, uint32_t(c.data.size()), &text), c.r) << c.what;
        if (c.r == 0)
            EXPECT_EQ(text, c.text) << c.what;
        else
            EXPECT_EQ(text, u"before") << c.what << ": a refused string leaves the text alone";
        stream->Release();
        ReleaseStorage(s);
    }
}

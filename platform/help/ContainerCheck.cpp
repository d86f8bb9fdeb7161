/*
 * Checks the structure of a compiled help file held in memory and returns the first complaint as
 * text, or an empty string if there is none. The stages run in a fixed order because each reads
 * through bounds the one before has established: the headers locate the directory, the directory's
 * listing chunks fill entries_, and the compression tables are then found there by name. The index
 * tree is walked as well, though it adds no entries. Nothing is decompressed; only sizes, offsets
 * and links are compared.
 */
#include "help/ContainerCheck.h"

#include <cstring>
#include <map>
#include <vector>

namespace ob::help::reader {

namespace {

// Sizes the library itself works with.
constexpr std::uint64_t Itsf_V2_Header = 0x58;
constexpr std::uint64_t Itsf_V3_Header = 0x60;
// Includes the link to the next listing chunk, at 0x10.
constexpr std::uint64_t Itsp_Header = 0x54;
constexpr std::uint64_t Pmgl_Header = 0x14;
constexpr std::uint64_t Pmgi_Header = 0x08;
constexpr std::uint64_t Reset_Table_Header = 0x28;
// The library reads one compressed block into a buffer of the block's
// length and this much more.
constexpr std::uint64_t Compressed_Block_Slack = 6144;
// Directory chunks are a few KiB; compressed blocks 32 KiB.
constexpr std::uint64_t Most_Chunk_Bytes = 64 * 1024;
constexpr std::uint64_t Most_Block_Bytes = 1024 * 1024;
// An index of chunks of one KiB over 65,536 names is four levels deep.
constexpr int Most_Index_Depth = 16;
constexpr std::uint64_t Most_32_Bits = 0xFFFFFFFFu;

// These three names are looked up in entries_ byte for byte, so case and punctuation count.
const char* const Reset_Table_Name =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";
const char* const Content_Name = "::DataSpace/Storage/MSCompressed/Content";
const char* const Control_Name = "::DataSpace/Storage/MSCompressed/ControlData";

// A view of bytes owned elsewhere. The readers below check no bounds: a caller must first know,
// through has() or an earlier check, that the bytes are there.
struct Bytes {
    const unsigned char* at;
    std::uint64_t size;

    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        // Subtracting instead of adding keeps a huge length from wrapping round: in 100 bytes,
        // offset 90 and length 20 compare 20 with 10 and fail.
        return offset <= size && length <= size - offset;
    }
    std::uint32_t u32(std::uint64_t o) const
    {
        // Put together byte by byte, lowest first, so neither the host's byte order nor an odd
        // offset matters: 34 12 00 00 reads as 0x1234.
        return std::uint32_t(at[o]) | std::uint32_t(at[o + 1]) << 8 | std::uint32_t(at[o + 2]) << 16
               | std::uint32_t(at[o + 3]) << 24;
    }
    std::int32_t i32(std::uint64_t o) const { return static_cast<std::int32_t>(u32(o)); }
    std::uint64_t u64(std::uint64_t o) const { return u32(o) | std::uint64_t(u32(o + 4)) << 32; }
    bool tag(std::uint64_t o, const char* four) const { return std::memcmp(at + o, four, 4) == 0; }
};

struct Entry {
    // In section 0 the offset counts from dataOffset_ in the file; in section 1 it counts within
    // the uncompressed content.
    std::uint64_t section = 0, offset = 0, length = 0;
};

// One directory chunk's entries, read as the library reads them.
class Chunk_Reader {
public:
    Chunk_Reader(const unsigned char* begin, const unsigned char* end) : p_(begin), end_(end) {}
    bool done() const { return p_ >= end_; }
    // A variable-length number: seven bits a byte, the high bit set on all but the last.
    bool number(std::uint64_t* out)
    {
        std::uint64_t v = 0;
        // Nine bytes carry 63 bits, so v cannot overflow; a number still unfinished after them is
        // refused. The bytes 0x81 0x01 give 1 * 128 + 1 = 129.
        for (int n = 0; n < 9; ++n) {
            if (p_ >= end_)
                return false;
            const unsigned char b = *p_++;
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) {
                *out = v;
                return true;
            }
        }
        return false;
    }
    bool name(std::string* out)
    {
        std::uint64_t length = 0;
        // The library keeps names in a buffer of 512 bytes.
        if (!number(&length) || length == 0 || length >= 512 || length > std::uint64_t(end_ - p_))
            return false;
        // The length was compared with the bytes left before this, so the copy ends within the
        // chunk.
        out->assign(reinterpret_cast<const char*>(p_), length);
        p_ += length;
        return true;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

class Check {
public:
    explicit Check(Bytes file) : file_(file) {}
    std::string run();

private:
    std::string headers();
    std::string chunks();
    std::string listing(std::uint64_t chunk);
    std::string index(std::uint64_t chunk, std::vector<int>& state, int depth);
    std::string compressed();
    // Needs i < chunkCount_; the chunk then lies wholly inside the directory.
    const unsigned char* chunkAt(std::uint64_t i) const { return file_.at + dirOffset_ + i * chunkBytes_; }

    Bytes file_;
    std::uint64_t dirOffset_ = 0, chunkBytes_ = 0, chunkCount_ = 0, dataOffset_ = 0;
    // Signed, because -1 as the root means that there is no index tree.
    std::int64_t indexRoot_ = -1, indexHead_ = 0;
    std::map<std::string, Entry> entries_;
};

std::string Check::run()
{
    if (std::string e = headers(); !e.empty())
        return e;
    if (std::string e = chunks(); !e.empty())
        return e;
    return compressed();
}

std::string Check::headers()
{
    if (!file_.has(0, Itsf_V2_Header) || !file_.tag(0, "ITSF"))
        return "no container header";
    const std::uint32_t version = file_.u32(4);
    // An unknown version takes the shorter size here only to be refused by the next test.
    const std::uint64_t headerBytes = version == 3 ? Itsf_V3_Header : Itsf_V2_Header;
    if ((version != 2 && version != 3) || !file_.has(0, headerBytes))
        return "container header of an unknown version";
    const std::uint64_t dirStart = file_.u64(0x48), dirBytes = file_.u64(0x50);
    if (!file_.has(dirStart, dirBytes) || dirBytes < Itsp_Header)
        return "directory outside the file";
    // The sum cannot wrap, since has() has shown that the directory ends within the file. Version
    // 2 has no field for the offset, so its content follows the directory directly.
    dataOffset_ = version == 3 ? file_.u64(0x58) : dirStart + dirBytes;
    if (dataOffset_ > file_.size)
        return "content outside the file";
    if (!file_.tag(dirStart, "ITSP") || file_.i32(dirStart + 4) != 1 || file_.u32(dirStart + 8) != Itsp_Header)
        return "no directory header";
    chunkBytes_ = file_.u32(dirStart + 0x10);
    indexRoot_ = file_.i32(dirStart + 0x1c);
    indexHead_ = file_.i32(dirStart + 0x20);
    // The lower limit also keeps the later subtractions of a chunk header's size from going below
    // zero.
    if (chunkBytes_ < Pmgl_Header + 1 || chunkBytes_ > Most_Chunk_Bytes)
        return "directory chunk size " + std::to_string(chunkBytes_);
    dirOffset_ = dirStart + Itsp_Header;
    // The chunks the directory's length holds (the header's own count is not
    // written by every compiler).
    chunkCount_ = (dirBytes - Itsp_Header) / chunkBytes_;
    // Bytes left after the last whole chunk are not counted, so a directory shorter than one chunk
    // ends here.
    if (chunkCount_ == 0)
        return "no directory chunk";
    if (indexHead_ < 0 || std::uint64_t(indexHead_) >= chunkCount_)
        return "first listing chunk outside the directory";
    if (indexRoot_ < -1 || indexRoot_ >= std::int64_t(chunkCount_))
        return "index root outside the directory";
    return {};
}

std::string Check::chunks()
{
    // Every listing chunk from the first one on, each once.
    std::vector<bool> visited(chunkCount_, false);
    // Marking chunks as visited bounds the walk: links that form a loop are refused instead of
    // being followed forever.
    for (std::int64_t c = indexHead_; c != -1;) {
        if (c < 0 || std::uint64_t(c) >= chunkCount_)
            return "listing chains outside the directory";
        if (visited[std::size_t(c)])
            return "listing chunk " + std::to_string(c) + " is reached twice";
        visited[std::size_t(c)] = true;
        if (std::string e = listing(std::uint64_t(c)); !e.empty())
            return e;
        c = Bytes{chunkAt(std::uint64_t(c)), chunkBytes_}.i32(0x10);
    }
    // The index tree the library descends to find a name, with no way back up.
    const std::int64_t root = indexRoot_ == -1 ? indexHead_ : indexRoot_;
    std::vector<int> state(chunkCount_, 0);
    return index(std::uint64_t(root), state, 0);
}

std::string Check::listing(std::uint64_t chunk)
{
    const Bytes c{chunkAt(chunk), chunkBytes_};
    if (!c.tag(0, "PMGL"))
        return "listing chunk " + std::to_string(chunk) + " is no listing";
    const std::uint64_t free = c.u32(4);
    // Keeps the end of the entries from falling before their start; free room equal to the whole
    // remainder means an empty chunk.
    if (free > chunkBytes_ - Pmgl_Header)
        return "listing chunk " + std::to_string(chunk) + " has more free room than bytes";
    Chunk_Reader r(c.at + Pmgl_Header, c.at + chunkBytes_ - free);
    while (!r.done()) {
        std::string name;
        Entry e;
        if (!r.name(&name) || !r.number(&e.section) || !r.number(&e.offset) || !r.number(&e.length))
            return "listing chunk " + std::to_string(chunk) + " has an entry cut off";
        if (e.section > 1)
            return "entry in an unknown section";
        // The first comparison catches a sum that wraps past 64 bits, which would otherwise look
        // like a small offset inside the file.
        if (e.section == 0 && (dataOffset_ + e.offset < dataOffset_ || !file_.has(dataOffset_ + e.offset, e.length)))
            return "entry " + name + " outside the file";
        entries_[name] = e;
    }
    return {};
}

// Walks depth first. A chunk's state is 0 while unseen, 1 while it is on the path being descended
// and 2 once finished: meeting a 1 means a loop, while a 2 is merely shared and is not walked
// again. The depth limit bounds the recursion.
std::string Check::index(std::uint64_t chunk, std::vector<int>& state, int depth)
{
    if (depth > Most_Index_Depth)
        return "index deeper than a help file's";
    if (state[chunk] == 1)
        return "index chunk " + std::to_string(chunk) + " leads back to itself";
    if (state[chunk] == 2)
        return {};
    const Bytes c{chunkAt(chunk), chunkBytes_};
    // Listing chunks are the leaves, and chunks() has its own walk for their entries.
    if (c.tag(0, "PMGL")) {
        state[chunk] = 2;
        return {};
    }
    if (!c.tag(0, "PMGI"))
        return "index chunk " + std::to_string(chunk) + " is no index";
    const std::uint64_t free = c.u32(4);
    if (free > chunkBytes_ - Pmgi_Header)
        return "index chunk " + std::to_string(chunk) + " has more free room than bytes";
    // Must be set before the children are visited, or a chunk naming itself would not be noticed.
    state[chunk] = 1;
    Chunk_Reader r(c.at + Pmgi_Header, c.at + chunkBytes_ - free);
    while (!r.done()) {
        std::string name;
        std::uint64_t child = 0;
        if (!r.name(&name) || !r.number(&child))
            return "index chunk " + std::to_string(chunk) + " has an entry cut off";
        if (child >= chunkCount_)
            return "index chunk " + std::to_string(chunk) + " leads outside the directory";
        if (std::string e = index(child, state, depth + 1); !e.empty())
            return e;
    }
    state[chunk] = 2;
    return {};
}

std::string Check::compressed()
{
    const auto table = entries_.find(Reset_Table_Name);
    const auto content = entries_.find(Content_Name);
    const auto control = entries_.find(Control_Name);
    bool anyCompressed = false;
    for (const auto& [name, e] : entries_)
        anyCompressed = anyCompressed || e.section == 1;
    // A file that compresses nothing may lack the tables and passes; one with entries in section 1
    // may not.
    if (table == entries_.end() || content == entries_.end() || control == entries_.end())
        return anyCompressed ? "compressed entries without their tables" : std::string();
    // The tables describe how to unpack section 1, so they must be readable without unpacking it.
    if (table->second.section != 0 || content->second.section != 0 || control->second.section != 0)
        return "compression tables inside the compressed section";

    // The compression's settings: version 1 counts in bytes, version 2 in 32 KiB units.
    const Bytes file = file_;
    const std::uint64_t ctl = dataOffset_ + control->second.offset;
    // 0x18 bytes cover the fields read below, the last of them at 20 to 23.
    if (control->second.length < 0x18 || !file.tag(ctl + 4, "LZXC"))
        return "no compression settings";
    const std::uint32_t ctlVersion = file.u32(ctl + 8);
    std::uint64_t resetInterval = file.u32(ctl + 12), window = file.u32(ctl + 16);
    const std::uint64_t windowsPerReset = file.u32(ctl + 20);
    if (ctlVersion == 2) {
        // The product is taken in 64 bits, so it is exact before its range is tested: a stored 2
        // becomes 65,536 bytes.
        resetInterval *= 0x8000;
        window *= 0x8000;
    } else if (ctlVersion != 1) {
        return "compression settings of an unknown version";
    }
    // The library keeps these in 32 bits: a value past them wraps there.
    if (resetInterval > Most_32_Bits)
        return "compression reset out of range";
    // The window must be a power of two from 32 KiB to 2 MiB, which leaves a single bit set and
    // makes window & (window - 1) zero. Testing it first keeps the remainder from dividing by
    // zero. A window of 65,536 allows reset intervals of 32,768, 65,536 and so on.
    if (window < 0x8000 || window > 0x200000 || (window & (window - 1)) != 0 || resetInterval == 0
        || windowsPerReset == 0 || resetInterval % (window / 2) != 0)
        return "compression window out of range";

    const std::uint64_t t = dataOffset_ + table->second.offset, tableBytes = table->second.length;
    if (tableBytes < Reset_Table_Header || file.u32(t) != 2)
        return "no reset table";
    const std::uint64_t blocks = file.u32(t + 4), entryBytes = file.u32(t + 8), first = file.u32(t + 12);
    const std::uint64_t plainBytes = file.u64(t + 16), packedBytes = file.u64(t + 24), blockBytes = file.u64(t + 32);
    // first is compared with tableBytes before it is subtracted. A table of 64 bytes with entries
    // from 40 has room for (64 - 40) / 8 = 3 blocks.
    if (entryBytes != 8 || first < Reset_Table_Header || first > tableBytes || blocks > (tableBytes - first) / 8)
        return "reset table entries outside the table";
    // The product stays far below 64 bits, as blocks fits in 32 and blockBytes is at most 1 MiB.
    // With no blocks, only an empty section passes.
    if (blockBytes == 0 || blockBytes > Most_Block_Bytes || plainBytes > blocks * blockBytes)
        return "compressed blocks of a wrong size";
    if (packedBytes > content->second.length)
        return "compressed section longer than its content";
    // Blocks between resets, multiplied in 32 bits by the library and then
    // divided by: a product that wraps (to 0 at worst) is refused.
    if ((resetInterval / (window / 2)) * windowsPerReset > Most_32_Bits)
        return "compression reset out of range";
    std::uint64_t previous = 0;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        const std::uint64_t start = file.u64(t + first + b * 8);
        // Each block ends where the next one starts, the last at packedBytes: starts 0, 9,000 and
        // 20,000 with 26,000 packed bytes give lengths 9,000, 11,000 and 6,000.
        const std::uint64_t end = b + 1 < blocks ? file.u64(t + first + (b + 1) * 8) : packedBytes;
        if (start < previous || start > end || end > packedBytes)
            return "reset table entry " + std::to_string(b) + " out of order";
        // A packed block may be somewhat longer than its plain size: for 32,768 bytes the limit is
        // 38,912.
        if (end - start > blockBytes + Compressed_Block_Slack)
            return "compressed block " + std::to_string(b) + " longer than a block";
        previous = start;
    }
    // Entries in section 1 can be measured only now that the section's uncompressed length is
    // known.
    for (const auto& [name, e] : entries_)
        if (e.section == 1 && (e.offset > plainBytes || e.length > plainBytes - e.offset))
            return "entry " + name + " beyond the compressed section";
    return {};
}

} // namespace

// The bytes are neither copied nor kept, so they need to last only for the call.
std::string CheckContainer(const unsigned char* bytes, std::size_t size)
{
    return Check(Bytes{bytes, size}).run();
}

} // namespace ob::help::reader

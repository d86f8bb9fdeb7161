/*
 * Reads and writes a container file of named streams laid end to end, each a fixed header with
 * mark, name and length followed by its data. KTFileStrgObj opens and locks the file, then chooses
 * a backing: held in memory for reading where possible, buffered for creating. KTFileStrg finds
 * streams or appends them at the end, and owns the position, mode and header of the one stream
 * open at a time; KTFileStm works on that state under the storage's lock. HeldStream serves the
 * same reads from memory, and the record functions work through any KIStream.
 */
#include "FileStorage.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EngineHelpers.h"

namespace kt::engine {

namespace {

constexpr char16_t kMagic[] = u"KT30";

// Containers up to this size are held in memory while open for reading.
constexpr uint64_t kHeldFileLimit = 64u << 20;

// The mark takes bytes 0 to 9, the name has 10 to 43 (17 units) and the length 44 to 47. The name
// is copied unchecked, so lookup must have limited it first; the zero fill supplies its NUL and
// clears what is not set.
void putHeader(uint8_t* header, const std::u16string& name, uint32_t length)
{
    std::memset(header, 0, kStreamHeaderSize);
    std::memcpy(header, kMagic, 10);
    std::memcpy(header + 10, name.data(), name.size() * 2);
    std::memcpy(header + 44, &length, 4);
}

// Whether a fixed header field holds `text`: its UTF-16 units up to the
// first NUL, or all `units` of them when there is none.
bool fieldIs(const uint8_t* p, int units, std::u16string_view text)
{
    for (int i = 0; i < units; ++i) {
        // The unit is put together from two bytes, low byte first, so the field needs no
        // alignment.
        const char16_t c = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        // At the NUL the text must end too: a field holding "AB" matches "AB" at i = 2 but not
        // "ABC".
        if (!c)
            return size_t(i) == text.size();
        if (size_t(i) >= text.size() || text[size_t(i)] != c)
            return false;
    }
    return text.size() == size_t(units);
}

size_t nameLength(const char16_t* name)
{
    return std::char_traits<char16_t>::length(name);
}

// How many of n bytes a read at `position` of a stream of `length` bytes
// gives: -100 when nothing is left, else the bytes up to the end.
KTResult clampRead(uint32_t position, uint32_t length, uint32_t* n)
{
    // The sum is made in 64 bits so that it cannot wrap. With length 100, a read of 20 at 90 is
    // cut to 10 and one at 100 gives -100, while a read of 0 bytes at 100 succeeds.
    if (uint64_t(position) + *n > length) {
        if (position >= length)
            return -100;
        *n = length - position;
    }
    return 0;
}

// A seek's new position: before the start is the start, past 4 GB is 4 GB.
// -7 for an unknown origin.
KTResult seekTarget(int32_t offset, int32_t origin, uint32_t position, uint32_t length, uint32_t* out)
{
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = position; break;
    case 2: base = length; break;
    default: return -7;
    }
    // The result may lie past the stream's end; clampRead then answers -100 to a read there. For
    // an unknown origin *out is not touched.
    int64_t p = base + offset;
    if (p < 0)
        p = 0;
    if (p > 0xFFFFFFFFll)
        p = 0xFFFFFFFFll;
    *out = uint32_t(p);
    return 0;
}

// CopyTo of a stream open for reading: n bytes read from the position (the
// end reached is a read failure), written to the target; the position moves
// by what the target took.
template <typename Stream> KTResult copyReadStream(Stream& from, uint32_t* position, KIStream* target, uint32_t n, uint32_t* copied)
{
    // The buffer is sized by the count asked for, before it is cut to what the stream has left, so
    // a huge count can fail with -5 even on a short stream.
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(n);
    } catch (...) {
        return -5;
    }
    // position is the stream's own, and Read moves it. It is put back first and then advanced by
    // what the target took: 10 read and 6 written leaves it 6 further on, and a failed write
    // leaves it at the start.
    const uint32_t start = *position;
    uint32_t got = 0;
    if (from.Read(buffer.data(), n, &got) != 0)
        return -111;
    *position = start;
    uint32_t written = 0;
    const KTResult r = target->Write(buffer.data(), got, &written);
    if (r != 0)
        return r;
    *position = start + written;
    if (copied)
        *copied = written;
    return 0;
}

} // namespace

// ------------------------------------------------------------------ backings

FileBacking::~FileBacking()
{
    // Closing the descriptor also gives up the flock taken in openFile.
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileBacking::size(uint64_t* out)
{
    if (held_) {
        *out = heldSize_;
        return true;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return false;
    *out = uint64_t(st.st_size);
    return true;
}

// Runs pread or pwrite until all n bytes moved.
template <typename Io, typename Buffer> bool fullIo(Io io, int fd, Buffer* p, uint32_t n, uint64_t offset)
{
    // One call may move fewer bytes than asked, so pointer, offset and count advance together. An
    // interrupted call is repeated; a result of 0, such as the end of the file, counts as failure,
    // so true means the full n bytes.
    while (n) {
        const ssize_t r = io(fd, p, n, off_t(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        offset += uint64_t(r);
        n -= uint32_t(r);
    }
    return true;
}

bool FileBacking::readAt(uint64_t offset, void* buffer, uint32_t n)
{
    if (held_) {
        // Subtracting after the first test avoids a sum of offset and n that could wrap.
        if (offset > heldSize_ || heldSize_ - offset < n)
            return false;
        if (n)
            std::memcpy(buffer, held_.get() + offset, n);
        return true;
    }
    return fullIo(::pread, fd_, static_cast<char*>(buffer), n, offset);
}

bool FileBacking::writeAt(uint64_t offset, const void* buffer, uint32_t n)
{
    if (held_)
        return false; // a held file was opened for reading only
    return fullIo(::pwrite, fd_, static_cast<const char*>(buffer), n, offset);
}

bool FileBacking::holdInMemory(uint64_t limit, uint64_t size)
{
    // A second call reports the bytes already held. A false result does no harm: held_ stays empty
    // and readAt goes on using the file.
    if (held_ || size > limit)
        return bool(held_);
    // Not zero-filled: every byte is read over.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(size ? size : 1)]);
    if (!bytes)
        return false;
    // The size is narrowed to 32 bits here, so limit must stay below 4 GB.
    if (size && !fullIo(::pread, fd_, reinterpret_cast<char*>(bytes.get()), uint32_t(size), 0))
        return false;
    // The bytes are taken over after the whole file has been read, so a partial copy is never
    // served.
    held_ = std::move(bytes);
    heldSize_ = size;
    return true;
}

bool MemoryBacking::size(uint64_t* out)
{
    *out = bytes_.size();
    return true;
}

bool MemoryBacking::readAt(uint64_t offset, void* buffer, uint32_t n)
{
    if (offset > bytes_.size() || bytes_.size() - offset < n)
        return false;
    if (n)
        std::memcpy(buffer, bytes_.data() + offset, n);
    return true;
}

bool MemoryBacking::writeAt(uint64_t offset, const void* buffer, uint32_t n)
{
    // Writing past the end grows the vector, and a gap between the old end and offset is filled
    // with zeros.
    if (offset + n > bytes_.size())
        bytes_.resize(size_t(offset + n));
    if (n)
        std::memcpy(bytes_.data() + offset, buffer, n);
    return true;
}

BufferedBacking::~BufferedBacking()
{
    // The last chance to write out the run. Its result is lost here, so a caller who must know
    // calls the storage's Flush before.
    flush();
}

bool BufferedBacking::size(uint64_t* out)
{
    uint64_t below = 0;
    if (!below_->size(&below))
        return false;
    *out = run_.empty() ? below : std::max(below, runEnd());
    return true;
}

bool BufferedBacking::readAt(uint64_t offset, void* buffer, uint32_t n)
{
    // A range wholly inside the run is served from memory. Anything else, a partial overlap
    // included, flushes first so that the layer below has the latest bytes.
    if (!run_.empty() && offset >= start_ && offset + n <= runEnd()) {
        if (n)
            std::memcpy(buffer, run_.data() + (offset - start_), n);
        return true;
    }
    return flush() && below_->readAt(offset, buffer, n);
}

bool BufferedBacking::writeAt(uint64_t offset, const void* buffer, uint32_t n)
{
    // The run has to stay without gaps. With a run of 100 to 200, a write at 150 overwrites, one
    // at 200 appends, and one at 201 or at 99 flushes and starts a new run.
    if (!run_.empty() && (offset < start_ || offset > runEnd()) && !flush())
        return false;
    if (run_.empty())
        start_ = offset;
    const size_t at = size_t(offset - start_);
    if (at + n > run_.size())
        run_.resize(at + n);
    if (n)
        std::memcpy(run_.data() + at, buffer, n);
    // Growing past limit_ writes the run out at once, which bounds the memory used between writes.
    return run_.size() <= limit_ || flush();
}

bool BufferedBacking::flush()
{
    if (!run_.empty() && !below_->writeAt(start_, run_.data(), uint32_t(run_.size())))
        failed_ = true;
    // The run is dropped even when writing it failed. failed_ is not reset here, so later flushes
    // keep reporting the loss instead of passing over it.
    run_.clear();
    if (!below_->flush())
        failed_ = true;
    return !failed_;
}

// ------------------------------------------------------------------ storage

KTFileStrg::KTFileStrg(std::unique_ptr<StorageBacking> backing) : backing_(std::move(backing)) {}

KTFileStrg::~KTFileStrg()
{
    // The open stream goes with its storage whatever its own count, so its pointer must not be
    // used afterwards. storage_ is cleared first so that the stream no longer refers to an object
    // being destroyed.
    if (open_) {
        open_->storage_ = nullptr;
        delete open_;
    }
}

KTResult KTFileStrg::QueryInterface(const KTClassId*, void** out)
{
    if (out)
        *out = nullptr;
    return -2;
}

int32_t KTFileStrg::AddRef()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ++refs_;
}

int32_t KTFileStrg::Release()
{
    int32_t n;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // The new count is taken under the lock, but the delete waits until the guard is gone:
        // lock_ is a member and could not be unlocked after the object is freed.
        n = --refs_;
    }
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

void KTFileStrg::streamGone()
{
    // A stream written is handed on when it closes; a failure stays for
    // the container's Flush to tell.
    if (mode_ == 2)
        backing_->flush();
    // Clearing open_ lets lookup accept the next stream. The mode is reset after the flush above,
    // which depends on it; the caller holds lock_.
    open_ = nullptr;
    mode_ = 0;
    position_ = 0;
}

KTResult KTFileStrg::FindStreamHeader(std::u16string_view name, uint64_t* offset,
                                      uint32_t* length)
{
    *offset = 0;
    *length = 0;
    uint64_t size = 0;
    if (!backing_->size(&size))
        return -111;
    // An empty file is a container without streams, so the name is merely not found and
    // CreateStream can append the first one. One to a header less one byte is damage.
    if (size < kStreamHeaderSize)
        return size == 0 ? -114 : -19001;
    if (const uint8_t* bytes = backing_->readOnlyBytes()) {
        // The index is built at the first look-up and kept. When memory ran out for it, indexed_
        // stays false and the walk below does the work.
        if (!indexed_)
            IndexStreams(bytes, size);
        if (indexed_)
            return FindIndexedStream(bytes, name, offset, length);
    }
    uint64_t pos = 0;
    bool first = true;
    for (;;) {
        // A header cut short by the end of the file is damage, never read.
        if (size - pos < kStreamHeaderSize)
            return -19001;
        uint8_t header[kStreamHeaderSize];
        if (!backing_->readAt(pos, header, kStreamHeaderSize))
            return -111;
        // A wrong mark at the very start means the file is not a container (-111); after a good
        // stream it means damage (-19001).
        if (!fieldIs(header, 5, kMagic))
            return first ? -111 : -19001;
        first = false;
        const uint32_t len = ReadLE<uint32_t>(header + 44);
        // The first stream of that name wins; later ones are not reached.
        if (fieldIs(header + 10, 17, name)) {
            // The stream's data must lie within the file.
            if (pos + kStreamHeaderSize + uint64_t(len) > size)
                return -19001;
            *offset = pos;
            *length = len;
            return 0;
        }
        // The sum is 64 bits wide, so a large length cannot wrap round to an earlier header.
        // Ending exactly at the file's end is the regular end of the chain; since pos stays below
        // size, the subtraction above cannot wrap either.
        const uint64_t next = pos + kStreamHeaderSize + uint64_t(len);
        if (next == size)
            return -114;
        if (next > size)
            return -19001;
        pos = next;
    }
}

// The same walk as FindStreamHeader's, once, recording every header it
// would pass. A header whose data runs past the end stops the walk as
// damage whatever its name; so does one cut short or without the mark.
void KTFileStrg::IndexStreams(const uint8_t* bytes, uint64_t size)
{
    std::vector<StreamEntry> found;
    // The answer for a name that is not in the index: not found after a complete walk, else the
    // code of the damage that stopped it. With two good streams and a cut header, both still open
    // and another name gives -19001.
    KTResult after = -114;
    try {
        for (uint64_t pos = 0;;) {
            if (size - pos < kStreamHeaderSize) {
                after = -19001;
                break;
            }
            const uint8_t* header = bytes + pos;
            if (!fieldIs(header, 5, kMagic)) {
                after = pos == 0 ? -111 : -19001;
                break;
            }
            const uint32_t len = ReadLE<uint32_t>(header + 44);
            const uint64_t next = pos + kStreamHeaderSize + uint64_t(len);
            if (next > size) {
                after = -19001;
                break;
            }
            // The name's length is counted once, so FindIndexedStream can pass over most entries
            // without comparing text. A full field of 17 units has no NUL.
            uint32_t units = 0;
            while (units < 17 && (header[10 + 2 * units] | header[11 + 2 * units]))
                ++units;
            found.push_back({pos, len, units});
            if (next == size)
                break;
            pos = next;
        }
    } catch (...) {
        return; // memory is short: the chain is walked per look-up instead
    }
    // The members are set after the walk has finished, so running out of memory midway leaves no
    // half-built index.
    streams_ = std::move(found);
    afterStreams_ = after;
    indexed_ = true;
}

KTResult KTFileStrg::FindIndexedStream(const uint8_t* bytes, std::u16string_view name, uint64_t* offset,
                                       uint32_t* length) const
{
    for (const StreamEntry& e : streams_) {
        if (e.nameUnits == name.size() && fieldIs(bytes + e.offset + 10, 17, name)) {
            *offset = e.offset;
            *length = e.length;
            return 0;
        }
    }
    return afterStreams_;
}

KTResult KTFileStrg::lookup(const char16_t* name, KIStream** out, uint64_t* offset, uint32_t* length)
{
    if (!name || !out)
        return -4;
    *out = nullptr;
    // The limit protects putHeader, which copies the name into a fixed field without a check of
    // its own.
    if (nameLength(name) > kMaxStreamName)
        return -7;
    // Position, mode and header exist once per storage, so a second stream cannot be opened, even
    // for reading, until the first is released.
    if (open_)
        return -19000;
    return FindStreamHeader(name, offset, length);
}

KTResult KTFileStrg::openAt(const char16_t* name, uint64_t offset, uint32_t length, int mode,
                            KIStream** out)
{
    auto* stream = new (std::nothrow) KTFileStm(this);
    if (!stream)
        return -5;
    // header_ is the working copy of the stream's header; KTFileStm takes the length from it and
    // Write updates it before writing it back.
    putHeader(header_, name, length);
    open_ = stream;
    headerOffset_ = offset;
    position_ = 0;
    mode_ = mode;
    *out = stream;
    return 0;
}

KTResult KTFileStrg::CreateStream(const char16_t* name, uint32_t, uint32_t, KIStream** out)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    uint64_t offset;
    uint32_t length;
    const KTResult found = lookup(name, out, &offset, &length);
    // Here a stream that is found is the failure. Just -114 goes on to create; damage or a failed
    // read is returned, so nothing is appended to a broken chain.
    if (found == 0)
        return -113;
    if (found != -114)
        return found;
    uint64_t end = 0;
    if (!backing_->size(&end))
        return -111;
    uint8_t header[kStreamHeaderSize];
    // A header with length 0 is written at once, so a stream that gets no data is still a valid
    // link in the chain. Write raises the length as data arrives.
    putHeader(header, name, 0);
    if (!backing_->writeAt(end, header, kStreamHeaderSize))
        return -111;
    return openAt(name, end, 0, 2, out);
}

KTResult KTFileStrg::Flush()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // This also reports a failure from an earlier flush, such as the one made when a stream
    // closed.
    return backing_->flush() ? 0 : -111;
}

KTResult KTFileStrg::OpenStream(const char16_t* name, uint32_t, KIStream** out)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    uint64_t offset;
    uint32_t length;
    const KTResult found = lookup(name, out, &offset, &length);
    if (found != 0)
        return found;
    return openAt(name, offset, length, 1, out);
}

// ------------------------------------------------------------------ stream

KTResult KTFileStm::QueryInterface(const KTClassId*, void** out)
{
    if (out)
        *out = nullptr;
    return -2;
}

int32_t KTFileStm::AddRef()
{
    return ++refs_;
}

int32_t KTFileStm::Release()
{
    if (refs_ > 1)
        return --refs_;
    if (storage_) {
        // The storage is told before the stream is deleted, and the guard's block ends first, so
        // the lock is not held during the delete.
        std::lock_guard<std::recursive_mutex> guard(storage_->lock_);
        storage_->streamGone();
    }
    delete this;
    return 0;
}

KTResult KTFileStm::Read(void* buffer, uint32_t n, uint32_t* read)
{
    if (read)
        *read = 0;
    if (!storage_)
        return -9;
    std::lock_guard<std::recursive_mutex> guard(storage_->lock_);
    KTFileStrg& s = *storage_;
    if (s.mode_ != 1)
        return -116;
    // n is cut to what is left, so a successful read may be shorter than asked; *read gives the
    // real count.
    if (KTResult r = clampRead(s.position_, ReadLE<uint32_t>(s.header_ + 44), &n))
        return r;
    if (n && !buffer)
        return -4;
    if (!s.backing_->readAt(s.headerOffset_ + kStreamHeaderSize + s.position_, buffer, n))
        return -111;
    // The position moves after the read has succeeded, so a failed one can be tried again from the
    // same place.
    s.position_ += n;
    if (read)
        *read = n;
    return 0;
}

KTResult KTFileStm::Write(const void* buffer, uint32_t n, uint32_t* written)
{
    if (written)
        *written = 0;
    if (!storage_)
        return -9;
    std::lock_guard<std::recursive_mutex> guard(storage_->lock_);
    KTFileStrg& s = *storage_;
    if (s.mode_ != 2)
        return -116;
    if (n && !buffer)
        return -4;
    // Length and position are 32-bit fields, so a write that would carry the stream past them is
    // refused before anything is written.
    if (uint64_t(s.position_) + n > 0xFFFFFFFFull)
        return -111;
    if (!s.backing_->writeAt(s.headerOffset_ + kStreamHeaderSize + s.position_, buffer, n))
        return -111;
    const uint32_t length = ReadLE<uint32_t>(s.header_ + 44);
    // The header is rewritten when the stream grows: with length 100, writing 20 bytes at 90 makes
    // it 110, while 5 bytes at 10 leave it alone. The data goes first, so the stored length does
    // not run ahead of it.
    if (s.position_ + n > length) {
        const uint32_t newLength = s.position_ + n;
        std::memcpy(s.header_ + 44, &newLength, 4);
        if (!s.backing_->writeAt(s.headerOffset_, s.header_, kStreamHeaderSize))
            return -111;
    }
    s.position_ += n;
    if (written)
        *written = n;
    return 0;
}

KTResult KTFileStm::Seek(int32_t offset, int32_t origin, uint32_t* position)
{
    if (!storage_)
        return -9;
    std::lock_guard<std::recursive_mutex> guard(storage_->lock_);
    KTFileStrg& s = *storage_;
    if (KTResult r = seekTarget(offset, origin, s.position_, ReadLE<uint32_t>(s.header_ + 44), &s.position_))
        return r;
    if (position)
        *position = s.position_;
    return 0;
}

KTResult KTFileStm::SetSize(uint32_t)
{
    // A stream's length follows from what is written; it cannot be set directly.
    return -2;
}

KTResult KTFileStm::CopyTo(KIStream* target, uint32_t n, uint32_t* copied)
{
    if (copied)
        *copied = 0;
    if (!storage_ || !target)
        return -4;
    // copyReadStream calls Read, which takes this lock again, so lock_ has to be recursive.
    std::lock_guard<std::recursive_mutex> guard(storage_->lock_);
    if (storage_->mode_ != 1)
        return -116;
    // Nothing left to read is a read failure here, as any other.
    return copyReadStream(*this, &storage_->position_, target, n, copied);
}

// ------------------------------------------------------------------ held stream

HeldStream* HeldStream::Take(KIStream* stream, uint32_t limit)
{
    uint32_t here = 0, end = 0;
    KTResult r = stream->Seek(0, 1, &here);
    if (r == 0)
        r = stream->Seek(0, 2, &end);
    if (r == 0)
        r = stream->Seek(0, 0, nullptr);
    std::vector<uint8_t> bytes;
    if (r == 0 && end <= limit) {
        try {
            bytes.resize(end);
        } catch (...) {
            end = limit + 1; // too large to hold after all
        }
    }
    uint32_t got = 0;
    if (r == 0 && end <= limit && end)
        r = stream->Read(bytes.data(), end, &got);
    // Back where it stood, so that a caller reading it after all finds it as
    // it was.
    const KTResult back = stream->Seek(int32_t(here), 0, nullptr);
    if (r == 0)
        r = back;
    // Null stands alike for a failed call, a stream over the limit, a short read and no memory.
    // Where the seek back worked, the caller can go on with the original stream.
    if (r != 0 || end > limit || got != end)
        return nullptr;
    return new (std::nothrow) HeldStream(std::move(bytes), here);
}

HeldStream* HeldStream::View(const uint8_t* bytes, uint32_t length, uint32_t position)
{
    // The bytes are not copied, so they must outlive the view.
    return new (std::nothrow) HeldStream(bytes, length, position);
}

HeldStream* KTFileStrg::HoldOpenStream(KIStream* stream, uint32_t limit)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const uint8_t* bytes = backing_->readOnlyBytes();
        const uint32_t length = ReadLE<uint32_t>(header_ + 44);
        // A view is possible when the file is held in memory and the stream is this storage's own,
        // open for reading. It points into the storage's bytes, so the storage must stay alive as
        // long as the view; other cases get a copy.
        if (bytes && stream && stream == static_cast<KIStream*>(open_) && mode_ == 1 && length <= limit)
            return HeldStream::View(bytes + headerOffset_ + kStreamHeaderSize, length, position_);
    }
    return HeldStream::Take(stream, limit);
}

KTResult HeldStream::QueryInterface(const KTClassId*, void** out)
{
    if (out)
        *out = nullptr;
    return -2;
}

int32_t HeldStream::AddRef()
{
    return ++refs_;
}

int32_t HeldStream::Release()
{
    if (refs_ > 1)
        return --refs_;
    delete this;
    return 0;
}

KTResult HeldStream::Read(void* buffer, uint32_t n, uint32_t* read)
{
    if (read)
        *read = 0;
    // The same clamp as in KTFileStm::Read, so both give the same counts and codes. No lock is
    // taken, as position_ belongs to this object alone.
    if (KTResult r = clampRead(position_, length(), &n))
        return r;
    if (n && !buffer)
        return -4;
    if (n)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    if (read)
        *read = n;
    return 0;
}

KTResult HeldStream::Write(const void*, uint32_t, uint32_t* written)
{
    if (written)
        *written = 0;
    return -116; // open for reading
}

KTResult HeldStream::Seek(int32_t offset, int32_t origin, uint32_t* position)
{
    if (KTResult r = seekTarget(offset, origin, position_, length(), &position_))
        return r;
    if (position)
        *position = position_;
    return 0;
}

KTResult HeldStream::SetSize(uint32_t)
{
    return -2;
}

KTResult HeldStream::CopyTo(KIStream* target, uint32_t n, uint32_t* copied)
{
    if (copied)
        *copied = 0;
    if (!target)
        return -4;
    return copyReadStream(*this, &position_, target, n, copied);
}

// ------------------------------------------------------------------ factory

namespace {

// Creating knows only "exists" and every other failure; opening tells a
// missing file and a refused access apart.
KTResult openError(int err, bool creating)
{
    if (err == EEXIST)
        return -113;
    if (creating)
        return -112;
    switch (err) {
    case ENOENT:
    case ENOTDIR: return -114;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return -115;
    default: return -112;
    }
}

KTResult openFile(const char16_t* path, int flags, uint8_t access, bool creating, KTFileStrg** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    // A null or empty path is answered like a missing file.
    if (!path || !*path)
        return -114;
    const std::string native = ToNativePath(path);
    if (native.empty())
        return -10003;
    // Bit 1 of access asks for reading and bit 2 for writing: 3 opens for both, 2 for writing, 0
    // and 1 for reading. CreateStorage sets bit 2 itself.
    int rw = O_RDONLY;
    if ((access & 3) == 3)
        rw = O_RDWR;
    else if (access & 2)
        rw = O_WRONLY;
    // Truncation waits for the lock, so that a file someone else has open is
    // left as it was.
    const bool truncate = (flags & O_TRUNC) != 0;
    // O_CLOEXEC keeps the descriptor, and the lock that goes with it, from passing to a program
    // started meanwhile.
    const int fd = ::open(native.c_str(), (flags & ~O_TRUNC) | rw | O_CLOEXEC, 0644);
    if (fd < 0)
        return openError(errno, creating);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return creating ? -112 : -115; // a folder is no container
    }
    // Others may read the file meanwhile, nobody may write it: a file that
    // another holder has open in a way this one excludes is refused.
    if (::flock(fd, (access & 2) ? (LOCK_EX | LOCK_NB) : (LOCK_SH | LOCK_NB)) != 0) {
        ::close(fd);
        // LOCK_NB refuses at once instead of waiting. Such locks are advisory: they hold among
        // programs that also call flock.
        return -112;
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -112;
    }
    // From here the backing owns the descriptor and closes it, so the failure path below has no
    // close of its own.
    auto file = std::make_unique<FileBacking>(fd);
    // A container opened for reading is read in one go: loading a template
    // reads it a record field at a time. One being made is written in one
    // go: a page is saved a record at a time.
    if (rw == O_RDONLY)
        file->holdInMemory(kHeldFileLimit, uint64_t(st.st_size));
    std::unique_ptr<StorageBacking> backing = std::move(file);
    if (creating)
        backing = std::make_unique<BufferedBacking>(std::move(backing));
    auto* storage = new (std::nothrow) KTFileStrg(std::move(backing));
    if (!storage)
        return -5;
    *out = storage;
    return 0;
}

} // namespace

KTResult KTFileStrgObj::CreateStorage(const char16_t* path, uint16_t mode, uint8_t access,
                                      KTFileStrg** out)
{
    int flags;
    // Mode 1 makes a new file and fails with -113 if there is one; mode 3 also accepts an existing
    // file and empties it once locked.
    if (mode == 1)
        flags = O_CREAT | O_EXCL;
    else if (mode == 3)
        flags = O_CREAT | O_TRUNC;
    else
        return -7;
    return openFile(path, flags, access | 2, true, out);
}

KTResult KTFileStrgObj::OpenStorage(const char16_t* path, uint8_t access, KTFileStrg** out)
{
    return openFile(path, 0, access, false, out);
}

void ReleaseStorage(KTFileStrg*& storage)
{
    // References are released until the count is used up, so the storage goes even if others still
    // hold it. A result of 0 means it is already deleted and ends the loop without another call.
    while (storage && storage->Release() > 0) {
    }
    storage = nullptr;
}

// ------------------------------------------------------------------ records

KTResult WriteRecord(KIStream* stream, int32_t tag, uint32_t length, const void* data)
{
    uint8_t header[8];
    std::memcpy(header, &tag, 4);
    std::memcpy(header + 4, &length, 4);
    uint32_t written = 0;
    KTResult r = stream->Write(header, 8, &written);
    if (r != 0)
        return r;
    // Null data with a length writes the 8-byte header alone, leaving the data for the caller to
    // write. With data, a record of 3 bytes takes 11.
    if (length && data)
        r = stream->Write(data, length, &written);
    return r;
}

KTResult ReadRecordData(KIStream* stream, void* destination, uint32_t n)
{
    uint32_t got = 0;
    const KTResult r = stream->Read(destination, n, &got);
    if (r != 0)
        return r;
    // A stream that ends partway gives a short but successful read, which is damage for a record.
    // Standing at the very end gives the stream's own code, so the caller can tell the two apart.
    return got < n ? -19001 : 0;
}

KTResult StreamRemaining(KIStream* stream, uint32_t* out)
{
    // The size is found by seeking to the end and back, so the stream stands where it did
    // afterwards, provided each seek succeeds. A position past the end counts as 0 left.
    uint32_t here = 0, end = 0;
    KTResult r = stream->Seek(0, 1, &here);
    if (r == 0)
        r = stream->Seek(0, 2, &end);
    if (r == 0)
        r = stream->Seek(int32_t(here), 0, &here);
    if (r != 0)
        return r;
    *out = end > here ? end - here : 0;
    return 0;
}

KTResult SkipRecordData(KIStream* stream, uint32_t n)
{
    uint32_t remaining = 0;
    KTResult r = StreamRemaining(stream, &remaining);
    if (r != 0)
        return r;
    // The check is needed because Seek accepts a target past the end without an error.
    if (remaining < n)
        return -19001;
    return stream->Seek(int32_t(n), 1, nullptr);
}

KTResult ReadRecordField(KIStream* stream, void* field, uint32_t width, uint32_t n)
{
    // With a width of 4, a record of 2 bytes fills the first 2 and leaves the others as the caller
    // set them; one of 10 fills 4 and skips 6.
    if (n <= width)
        return ReadRecordData(stream, field, n);
    uint32_t remaining = 0;
    KTResult r = StreamRemaining(stream, &remaining);
    if (r != 0)
        return r;
    // The whole record is checked before any of it is read, so a cut one leaves the field
    // untouched.
    if (remaining < n)
        return -19001;
    r = ReadRecordData(stream, field, width);
    if (r != 0)
        return r;
    return stream->Seek(int32_t(n - width), 1, nullptr);
}

KTResult ReadRecordString(KIStream* stream, uint32_t n, std::u16string* out)
{
    uint32_t remaining = 0;
    KTResult r = StreamRemaining(stream, &remaining);
    if (r != 0)
        return r;
    // The length comes from the file, so it is checked against what is there before memory is set
    // aside for it.
    if (remaining < n)
        return -19001;
    // The units are read straight into the text; an odd last byte is read
    // too (it belongs to the record) but is no unit.
    static_assert(std::endian::native == std::endian::little, "template strings are UTF-16LE");
    std::u16string s;
    try {
        // Rounding up makes room for an odd last byte: 7 bytes need 4 units, of which 3 count as
        // text.
        s.resize((size_t(n) + 1) / 2);
    } catch (...) {
        return -5;
    }
    if (n % 2)
        s.back() = 0;
    r = ReadRecordData(stream, s.data(), n);
    if (r != 0)
        return r;
    const size_t units = n / 2;
    // The text ends at its first NUL and what follows is dropped. A record of 0 or 1 bytes has no
    // unit for the NUL and is refused; *out changes on success alone.
    const size_t end = std::u16string_view(s.data(), units).find(u'\0');
    if (end == std::u16string_view::npos)
        return -19001; // a string without its NUL
    s.resize(end);
    *out = std::move(s);
    return 0;
}

} // namespace kt::engine

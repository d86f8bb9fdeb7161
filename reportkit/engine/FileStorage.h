// Template container: a flat chain of named streams, each a 48-byte header
// followed by its data. KTFileStrgObj opens or creates a container,
// KTFileStrg stands for the open container, KTFileStm is its one open stream.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kt/KTInterfaces.h"

namespace kt::engine {

constexpr uint32_t kStreamHeaderSize = 48;
constexpr int kMaxStreamName = 16;

// Where a container's bytes live: a file, or a block of memory.
class StorageBacking {
public:
    virtual ~StorageBacking() = default;
    virtual bool size(uint64_t* out) = 0;
    virtual bool readAt(uint64_t offset, void* buffer, uint32_t n) = 0;   // all or nothing
    virtual bool writeAt(uint64_t offset, const void* buffer, uint32_t n) = 0;
    // The whole container when it is held in memory for reading only (it
    // stays as it is while the backing lives), else null.
    virtual const uint8_t* readOnlyBytes() const { return nullptr; }
    // Hands on the writes held back; false when they could not be written.
    virtual bool flush() { return true; }
};

class FileBacking : public StorageBacking {
public:
    explicit FileBacking(int fd) : fd_(fd) {}
    ~FileBacking() override;
    bool size(uint64_t* out) override;
    bool readAt(uint64_t offset, void* buffer, uint32_t n) override;
    bool writeAt(uint64_t offset, const void* buffer, uint32_t n) override;
    // Reads the whole file once and serves every later read from memory; for
    // a file opened only for reading (a template is read field by field).
    // The descriptor and its lock stay held. `size` is the file's, as just
    // found. False: the file is larger than `limit` or could not be read,
    // and reads go to the file as before.
    bool holdInMemory(uint64_t limit, uint64_t size);
    const uint8_t* readOnlyBytes() const override { return held_.get(); }

private:
    int fd_;
    std::unique_ptr<uint8_t[]> held_; // the whole file, once held
    uint64_t heldSize_ = 0;
};

class MemoryBacking : public StorageBacking {
public:
    explicit MemoryBacking(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool size(uint64_t* out) override;
    bool readAt(uint64_t offset, void* buffer, uint32_t n) override;
    bool writeAt(uint64_t offset, const void* buffer, uint32_t n) override;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Holds the writes to a container being written back in memory, as one run
// of bytes, and hands them to the backing below in one write: when flushed
// (the container flushes when the stream written is closed), when a write
// falls outside the run, or when the run grows past its limit. Reads see the
// bytes held back. The bytes below end up as they would have with every
// write handed on at once. A write below that failed makes every later
// flush fail.
class BufferedBacking final : public StorageBacking {
public:
    static constexpr size_t kRunLimit = 8u << 20;

    explicit BufferedBacking(std::unique_ptr<StorageBacking> below, size_t runLimit = kRunLimit)
        : below_(std::move(below)), limit_(runLimit)
    {
    }
    // Hands on what is held, its result lost: flush first to know it.
    ~BufferedBacking() override;
    bool size(uint64_t* out) override;
    bool readAt(uint64_t offset, void* buffer, uint32_t n) override;
    bool writeAt(uint64_t offset, const void* buffer, uint32_t n) override;
    bool flush() override;

private:
    uint64_t runEnd() const { return start_ + run_.size(); }

    std::unique_ptr<StorageBacking> below_;
    size_t limit_;
    uint64_t start_ = 0;
    std::vector<uint8_t> run_;
    bool failed_ = false;
};

class KTFileStrg;

// A read-only copy of a container stream in memory, read and moved in as the
// container's own stream is (same results at its end, on a write, on a
// seek), without a trip to the container per call. For reading the many
// small records of an object stream. Reference counted as KTFileStm: the
// creator's reference is the first; Release with one reference left deletes.
class HeldStream final : public KIStream {
public:
    // Copies the whole of `stream` and stands where it stood; the stream is
    // left there too. Null when the stream is longer than `limit`, cannot be
    // read or memory is short: then read the stream itself.
    static HeldStream* Take(KIStream* stream, uint32_t limit);
    // The same over bytes that stay as they are while the held stream is
    // used (a container held in memory): they are not copied.
    static HeldStream* View(const uint8_t* bytes, uint32_t length, uint32_t position);

    KTResult QueryInterface(const KTClassId*, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult Read(void* buffer, uint32_t n, uint32_t* read) override;
    KTResult Write(const void* buffer, uint32_t n, uint32_t* written) override;
    KTResult Seek(int32_t offset, int32_t origin, uint32_t* position) override;
    KTResult SetSize(uint32_t size) override;
    KTResult CopyTo(KIStream* target, uint32_t n, uint32_t* copied) override;

    // The held bytes, for a reader that walks them itself; it moves the
    // position with moveTo, as Read and Seek would.
    const uint8_t* bytes() const { return data_; }
    uint32_t size() const { return length(); }
    uint32_t position() const { return position_; }
    void moveTo(uint32_t position) { position_ = position; }

private:
    HeldStream(std::vector<uint8_t> bytes, uint32_t position)
        : copy_(std::move(bytes)), data_(copy_.data()), length_(uint32_t(copy_.size())), position_(position)
    {
    }
    HeldStream(const uint8_t* bytes, uint32_t length, uint32_t position)
        : data_(bytes), length_(length), position_(position)
    {
    }
    ~HeldStream() = default;
    uint32_t length() const { return length_; }

    std::vector<uint8_t> copy_; // empty for a view
    const uint8_t* data_;
    uint32_t length_;
    uint32_t position_;
    int32_t refs_ = 1; // the creator's
};

// The stream that is open in a container.
class KTFileStm final : public KIStream {
public:
    explicit KTFileStm(KTFileStrg* storage) : storage_(storage) {}
    KTResult QueryInterface(const KTClassId*, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult Read(void* buffer, uint32_t n, uint32_t* read) override;
    KTResult Write(const void* buffer, uint32_t n, uint32_t* written) override;
    KTResult Seek(int32_t offset, int32_t origin, uint32_t* position) override;
    KTResult SetSize(uint32_t size) override;
    KTResult CopyTo(KIStream* target, uint32_t n, uint32_t* copied) override;

private:
    ~KTFileStm() = default;
    friend class KTFileStrg;
    KTFileStrg* storage_;
    int32_t refs_ = 1; // the opener's
};

// An open container (KIStorage).
class KTFileStrg {
public:
    explicit KTFileStrg(std::unique_ptr<StorageBacking> backing);
    ~KTFileStrg();

    KTResult QueryInterface(const KTClassId*, void** out);
    int32_t AddRef();
    int32_t Release();
    // Appends a new, empty stream and opens it for writing.
    KTResult CreateStream(const char16_t* name, uint32_t, uint32_t, KIStream** out);
    // Opens an existing stream for reading.
    KTResult OpenStream(const char16_t* name, uint32_t, KIStream** out);
    // The stream open for reading in this container held in memory (see
    // HeldStream): straight over the container's bytes when it is held
    // itself, else a copy. Used while the stream stays open.
    HeldStream* HoldOpenStream(KIStream* stream, uint32_t limit);
    // Writes what the backing holds back (see BufferedBacking); -111 when
    // it cannot be written or an earlier write of it failed. A container
    // written is flushed before it is released, so that a failure is told.
    KTResult Flush();

    StorageBacking* backing() { return backing_.get(); }

private:
    friend class KTFileStm;
    KTResult FindStreamHeader(std::u16string_view name, uint64_t* offset, uint32_t* length);
    // A container held for reading only keeps its chain of headers once
    // walked: each header's place and name length, and what the walk met
    // after the last good one (-114 the end, else the damage found).
    struct StreamEntry {
        uint64_t offset;
        uint32_t length;
        uint32_t nameUnits;
    };
    void IndexStreams(const uint8_t* bytes, uint64_t size);
    KTResult FindIndexedStream(const uint8_t* bytes, std::u16string_view name, uint64_t* offset, uint32_t* length) const;
    KTResult lookup(const char16_t* name, KIStream** out, uint64_t* offset, uint32_t* length);
    KTResult openAt(const char16_t* name, uint64_t offset, uint32_t length, int mode, KIStream** out);
    void streamGone();

    std::unique_ptr<StorageBacking> backing_;
    std::recursive_mutex lock_;
    int32_t refs_ = 1;
    KTFileStm* open_ = nullptr;
    uint64_t headerOffset_ = 0;
    uint32_t position_ = 0;
    int mode_ = 0; // 1 read, 2 write
    uint8_t header_[kStreamHeaderSize] = {};
    bool indexed_ = false;
    std::vector<StreamEntry> streams_;
    KTResult afterStreams_ = 0;
};

// Factory for containers (KIStorageObject).
class KTFileStrgObj {
public:
    KTResult QueryInterface(const KTClassId*, void** out) { if (out) *out = nullptr; return -2; }
    int32_t AddRef() { return 1; }
    int32_t Release() { return 0; }
    // mode 1: create a new file, fail when it exists; 3: create or truncate.
    // The writes to each of its streams reach the file in one write, when
    // the stream closes (see BufferedBacking).
    KTResult CreateStorage(const char16_t* path, uint16_t mode, uint8_t access, KTFileStrg** out);
    KTResult OpenStorage(const char16_t* path, uint8_t access, KTFileStrg** out);
};

// Releases a container until it is gone.
void ReleaseStorage(KTFileStrg*& storage);

// Record framing of the report and layer streams: int32 tag, int32 length.
KTResult WriteRecord(KIStream* stream, int32_t tag, uint32_t length, const void* data);
// Reads exactly n bytes; fewer gives -19001.
KTResult ReadRecordData(KIStream* stream, void* destination, uint32_t n);
// Reads a record of n bytes into a field of `width` bytes: at most the field
// is filled, the rest of the record is skipped.
KTResult ReadRecordField(KIStream* stream, void* field, uint32_t width, uint32_t n);
// Reads a string record of n bytes; it must hold a NUL unit within its
// length, else -19001.
KTResult ReadRecordString(KIStream* stream, uint32_t n, std::u16string* out);
// Moves over n bytes of record data; data running past the stream -19001.
KTResult SkipRecordData(KIStream* stream, uint32_t n);
// Bytes left between the position and the end of the stream.
KTResult StreamRemaining(KIStream* stream, uint32_t* out);

} // namespace kt::engine

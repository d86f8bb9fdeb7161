/*
 * Keeps the bytes of a stream in a growing vector and moves one 32-bit position over them, which
 * Read, Write, Seek and CopyTo share. The vector is created by the first operation that needs it,
 * through ensure(). CopyTo goes through Read, so it starts at the current position and advances
 * it.
 */
#include "TempStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kt::engine {

KTResult TempStream::QueryInterface(const KTClassId*, void** out)
{
    if (out)
        *out = nullptr;
    return -2;
}

KTResult TempStream::ensure()
{
    if (memory_)
        return 0;
    memory_.reset(new (std::nothrow) std::vector<uint8_t>());
    return memory_ ? 0 : -5;
}

KTResult TempStream::Read(void* buffer, uint32_t n, uint32_t* read)
{
    if (read)
        *read = 0;
    if (KTResult r = ensure())
        return r;
    if (n && !buffer)
        return -4;
    const uint32_t size = uint32_t(memory_->size());
    // The position may lie past the end after Seek or a shrinking SetSize; nothing is available
    // then.
    const uint32_t available = position_ < size ? size - position_ : 0;
    const uint32_t take = std::min(n, available);
    if (take)
        std::memcpy(buffer, memory_->data() + position_, take);
    position_ += take;
    if (read)
        *read = take;
    // Just a partial read gives -1. With 10 bytes and position 8, a read of 4 takes 2 and returns
    // -1; the next one returns 0 with a count of 0.
    return take < n && n != 0 && take != 0 ? -1 : 0;
}

KTResult TempStream::Write(const void* buffer, uint32_t n, uint32_t* written)
{
    if (written)
        *written = 0;
    if (KTResult r = ensure())
        return r;
    if (n && !buffer)
        return -4;
    const uint64_t end = uint64_t(position_) + n;
    if (end > 0xFFFFFFFFull)
        return -5;
    try {
        // Grows before the copy. If the position lies past the end, resize fills the gap with
        // zeros: size 4, position 6 and n = 2 give size 8 with bytes 4 and 5 zero.
        if (end > memory_->size())
            memory_->resize(size_t(end));
    } catch (...) {
        return -5;
    }
    if (n)
        std::memcpy(memory_->data() + position_, buffer, n);
    position_ += n;
    if (written)
        *written = n;
    return 0;
}

KTResult TempStream::Seek(int32_t offset, int32_t origin, uint32_t* position)
{
    if (KTResult r = ensure())
        return r;
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = int64_t(memory_->size()); break;
    default: return -8;
    }
    const int64_t p = base + offset;
    if (p < 0 || p > 0xFFFFFFFFll)
        return -9;
    position_ = uint32_t(p);
    if (position)
        *position = position_;
    return 0;
}

KTResult TempStream::SetSize(uint32_t size)
{
    if (KTResult r = ensure())
        return r;
    try {
        memory_->resize(size);
    } catch (...) {
        return -5;
    }
    return 0;
}

KTResult TempStream::CopyTo(KIStream* target, uint32_t n, uint32_t* copied)
{
    if (copied)
        *copied = 0;
    if (KTResult r = ensure())
        return r;
    if (!target)
        return -4;
    uint32_t done = 0;
    uint8_t chunk[1024];
    while (done < n) {
        uint32_t got = 0;
        const uint32_t want = std::min<uint32_t>(1024, n - done);
        const KTResult r = Read(chunk, want, &got);
        // A partial read (-1) still carries bytes to pass on; the end shows as got == 0.
        if (r != 0 && r != -1)
            return -9;
        if (got == 0)
            return 0;
        uint32_t written = 0;
        if (KTResult w = target->Write(chunk, got, &written))
            return w;
        done += written;
        if (copied)
            *copied = done;
    }
    return 0;
}

KTResult TempStream::GetMemoryHandle(const std::vector<uint8_t>** out) const
{
    if (!out)
        return -4;
    *out = nullptr;
    if (!memory_)
        return -1;
    *out = memory_.get();
    return 0;
}

} // namespace kt::engine

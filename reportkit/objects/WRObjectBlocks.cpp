/*
 * Recycles equal-sized memory blocks through a small locked stack, going to the heap when the
 * stack is empty on take, or full or closed on give.
 */
#include "WRObjectBlocks.h"

#include <mutex>
#include <new>

namespace wr {

void* WRObjectBlocks::take() noexcept
{
    {
        std::lock_guard g(lock_);
        if (count_ > 0)
            return kept_[--count_];
    }
    // Reached with the lock released; exhaustion yields null rather than an exception.
    return ::operator new(size_, std::nothrow);
}

void WRObjectBlocks::give(void* block) noexcept
{
    if (!block)
        return;
    {
        std::lock_guard g(lock_);
        if (!closed_ && count_ < kKept) {
            kept_[count_++] = block;
            return;
        }
    }
    ::operator delete(block);
}

void WRObjectBlocks::close() noexcept
{
    std::size_t n = 0;
    void* blocks[kKept > 0 ? kKept : 1];
    {
        std::lock_guard g(lock_);
        closed_ = true;
        n = count_;
        // Copied out so the heap frees below run without holding the lock.
        for (std::size_t i = 0; i < n; ++i)
            blocks[i] = kept_[i];
        count_ = 0;
    }
    for (std::size_t i = 0; i < n; ++i)
        ::operator delete(blocks[i]);
}

std::size_t WRObjectBlocks::keptCount() const
{
    std::lock_guard g(lock_);
    return count_;
}

} // namespace wr

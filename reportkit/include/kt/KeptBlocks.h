// Freed blocks of one object size kept for the next objects of that size: a
// loaded template's objects (the engine's wrappers, the library's texts) are
// freed and made again by the hundred, and the general allocator's search
// for a block that large among the other freed blocks around them costs more
// than the object's construction. At most kKept blocks are kept; the rest,
// and every block given back after close(), go back to the allocator.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <thread>

namespace kt {

class KeptBlocks {
public:
    // Builds with the address sanitizer keep nothing, so that it still sees
    // every use of a freed object.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kKeeps = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kKeeps = false;
#else
    static constexpr bool kKeeps = true;
#endif
#else
    static constexpr bool kKeeps = true;
#endif
    static constexpr std::size_t kKept = kKeeps ? 256 : 0;

    explicit KeptBlocks(std::size_t blockSize) : size_(blockSize) {}
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;

    std::size_t blockSize() const { return size_; }

    // The block kept last, else a new one; null without memory.
    void* take() noexcept
    {
        lock();
        void* block = count_ > 0 ? kept_[--count_] : nullptr;
        unlock();
        return block ? block : ::operator new(size_, std::nothrow);
    }

    // Keeps a block of blockSize bytes that take gave, or frees it.
    void give(void* block) noexcept
    {
        if (!block)
            return;
        lock();
        const bool kept = !closed_ && count_ < kKept;
        if (kept)
            kept_[count_++] = block;
        unlock();
        if (!kept)
            ::operator delete(block);
    }

    // For a class's operators new and delete: blocks of blockSize bytes are
    // taken and given as above, others (a larger derived class) come from
    // and go back to the allocator.
    void* allocate(std::size_t size) noexcept { return size == size_ ? take() : ::operator new(size, std::nothrow); }
    void deallocate(void* block, std::size_t size) noexcept
    {
        if (size == size_)
            give(block);
        else
            ::operator delete(block);
    }

    // Frees the kept blocks; every block given from now on is freed.
    void close() noexcept
    {
        void* blocks[kKept > 0 ? kKept : 1];
        lock();
        closed_ = true;
        const std::size_t n = count_;
        for (std::size_t i = 0; i < n; ++i)
            blocks[i] = kept_[i];
        count_ = 0;
        unlock();
        for (std::size_t i = 0; i < n; ++i)
            ::operator delete(blocks[i]);
    }

    std::size_t keptCount() const noexcept
    {
        lock();
        const std::size_t n = count_;
        unlock();
        return n;
    }

private:
    // Held for a few loads and stores of the list only, never while the
    // allocator runs: one atomic exchange instead of a mutex's two calls
    // into the thread library.
    void lock() const noexcept
    {
        while (held_.test_and_set(std::memory_order_acquire))
            while (held_.test(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() const noexcept { held_.clear(std::memory_order_release); }

    const std::size_t size_;
    mutable std::atomic_flag held_;
    bool closed_ = false;
    std::size_t count_ = 0;
    void* kept_[kKept > 0 ? kKept : 1] = {};
};

} // namespace kt

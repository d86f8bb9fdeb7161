// Freed blocks of one object size kept for the next objects of that size: a
// loaded template makes and frees its text objects by the hundred, and the
// general allocator's search for a block that large (among the freed blocks
// of the engine's objects around it) costs more than the object's
// construction. At most kKept blocks are kept; the rest, and every block
// given back after close(), go back to the allocator.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace wr {

class WRObjectBlocks {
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

    explicit WRObjectBlocks(std::size_t blockSize) : size_(blockSize) {}
    WRObjectBlocks(const WRObjectBlocks&) = delete;
    WRObjectBlocks& operator=(const WRObjectBlocks&) = delete;

    std::size_t blockSize() const { return size_; }
    // The block kept last, else a new one; null without memory.
    void* take() noexcept;
    // Keeps a block of blockSize bytes that take gave, or frees it.
    void give(void* block) noexcept;
    // Frees the kept blocks; every block given from now on is freed.
    void close() noexcept;
    std::size_t keptCount() const;

private:
    // Held for a few loads and stores of the list only (never while the
    // allocator runs): a flag taken by one atomic exchange, where a mutex
    // would cost a call into the thread library both ways.
    class Lock {
    public:
        void lock() const noexcept
        {
            while (held_.test_and_set(std::memory_order_acquire))
                while (held_.test(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        void unlock() const noexcept { held_.clear(std::memory_order_release); }

    private:
        mutable std::atomic_flag held_;
    };

    const std::size_t size_;
    Lock lock_;
    bool closed_ = false;
    std::size_t count_ = 0;
    void* kept_[kKept > 0 ? kKept : 1] = {};
};

} // namespace wr

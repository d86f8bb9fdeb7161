// A set of addresses held in one open-addressed table: no allocation per
// member, unlike a node-based set, for the many small inserts and erases of
// objects coming and going. Linear probing; an erase shifts the members
// behind it back, so the table carries no tombstones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt::engine {

class PointerSet {
public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    size_t count(const void* p) const { return p && find(p) != kNone ? 1 : 0; }

    // False when the address was there already (a null one is never held).
    bool insert(const void* p)
    {
        if (!p)
            return false;
        if ((size_ + 1) * 4 > slots_.size() * 3)
            grow();
        size_t i = home(p);
        for (; slots_[i]; i = next(i))
            if (slots_[i] == p)
                return false;
        slots_[i] = p;
        ++size_;
        return true;
    }

    void erase(const void* p)
    {
        size_t hole = p ? find(p) : kNone;
        if (hole == kNone)
            return;
        slots_[hole] = nullptr;
        --size_;
        // Members of the run after the hole that could stand in it move up,
        // so that every member stays reachable from its home slot.
        for (size_t i = next(hole); slots_[i]; i = next(i)) {
            const size_t h = home(slots_[i]);
            const bool stays = hole <= i ? (hole < h && h <= i) : (hole < h || h <= i);
            if (stays)
                continue;
            slots_[hole] = slots_[i];
            slots_[i] = nullptr;
            hole = i;
        }
    }

    // Room for `n` members without growing.
    void reserve(size_t n)
    {
        size_t capacity = slots_.empty() ? 16 : slots_.size();
        while (n * 4 > capacity * 3)
            capacity *= 2;
        if (capacity > slots_.size())
            rehash(capacity);
    }

    void clear()
    {
        slots_.assign(slots_.size(), nullptr);
        size_ = 0;
    }

private:
    static constexpr size_t kNone = SIZE_MAX;

    size_t home(const void* p) const
    {
        // Fibonacci hashing of the address: allocations differ mostly in
        // their middle bits, and the product spreads them to the top.
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> shift_);
    }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

    size_t find(const void* p) const
    {
        if (slots_.empty())
            return kNone;
        for (size_t i = home(p); slots_[i]; i = next(i))
            if (slots_[i] == p)
                return i;
        return kNone;
    }

    void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }

    void rehash(size_t capacity)
    {
        std::vector<const void*> old;
        old.swap(slots_);
        slots_.assign(capacity, nullptr);
        shift_ = 64;
        for (size_t c = capacity; c > 1; c /= 2)
            --shift_;
        size_ = 0;
        for (const void* p : old)
            if (p)
                insert(p);
    }

    std::vector<const void*> slots_; // a power of two in size, or empty
    size_t size_ = 0;
    unsigned shift_ = 64;
};

} // namespace kt::engine

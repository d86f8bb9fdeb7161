// The address set of the object collections, against a node-based set doing
// the same inserts and erases: members crowded into a few home slots, erased
// from the middle of their runs and across the table's wrap-around.
#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

#include "PointerSet.h"

using kt::engine::PointerSet;

namespace {

// Addresses of one block, as allocations of neighbouring objects are.
std::vector<const void*> Addresses(size_t n, size_t stride)
{
    static std::vector<char> block(1 << 20);
    std::vector<const void*> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(block.data() + 8 + i * stride);
    return out;
}

void ExpectSame(const PointerSet& set, const std::unordered_set<const void*>& reference,
                const std::vector<const void*>& all)
{
    ASSERT_EQ(set.size(), reference.size());
    EXPECT_EQ(set.empty(), reference.empty());
    for (const void* p : all)
        ASSERT_EQ(set.count(p), reference.count(p)) << p;
}

} // namespace

TEST(PointerSet, FollowsANodeSetThroughMixedInsertsAndErases)
{
    struct Case {
        size_t count;
        size_t stride;
        unsigned seed;
        size_t reserved;
    };
    const Case cases[] = {
        {3, 8, 1, 0},       // fewer than the first table holds
        {220, 168, 2, 0},   // a template's wrappers
        {220, 168, 5, 300}, // the same with room made first
        {5000, 16, 3, 0},   // many growths, dense addresses
        {2000, 4096, 4, 0}, // addresses that differ only in high bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<const void*> all = Addresses(c.count, c.stride);
        PointerSet set;
        std::unordered_set<const void*> reference;
        std::mt19937 random(c.seed);
        set.reserve(c.reserved);
        for (int round = 0; round < 4; ++round) {
            for (const void* p : all)
                if (random() % 3 != 0)
                    EXPECT_EQ(set.insert(p), reference.insert(p).second);
            ExpectSame(set, reference, all);
            for (const void* p : all)
                if (random() % 2 == 0) {
                    set.erase(p);
                    reference.erase(p);
                }
            ExpectSame(set, reference, all);
        }
        for (const void* p : all)
            set.erase(p);
        EXPECT_TRUE(set.empty());
        for (const void* p : all)
            ASSERT_EQ(set.count(p), 0u);
    }
}

TEST(PointerSet, NullIsNeverAMemberAndClearEmpties)
{
    PointerSet set;
    EXPECT_EQ(set.count(nullptr), 0u);
    EXPECT_FALSE(set.insert(nullptr));
    set.erase(nullptr);
    const std::vector<const void*> all = Addresses(100, 24);
    for (const void* p : all)
        EXPECT_TRUE(set.insert(p));
    EXPECT_FALSE(set.insert(all[40]));
    EXPECT_EQ(set.size(), 100u);
    set.clear();
    EXPECT_TRUE(set.empty());
    for (const void* p : all)
        ASSERT_EQ(set.count(p), 0u);
    EXPECT_TRUE(set.insert(all[7]));
    EXPECT_EQ(set.count(all[7]), 1u);
}

// The shared interface headers are usable on their own and keep their layout.
#include <gtest/gtest.h>

#include <cstddef>

#include "kt/KTInterfaces.h"

// Compares interface ids, class record offsets and two error codes with literal numbers, so a
// field that changes size or place shows up here; ansiDescription, for example, must start 64
// bytes after description, at 108.
TEST(KitInterfaces, IdsAndRecordsKeepTheirLayout)
{
    EXPECT_EQ(kt::IID_KIObject.word1, 0x80050000u);
    EXPECT_EQ(kt::IID_KIObject.word2, 1u);
    EXPECT_EQ(kt::IID_WIInPlaceObject.word1, 0x80100000u);
    EXPECT_TRUE(kt::CLSID_KTEngine30 == (KTClassId{0x00010000, 0x00000100}));
    EXPECT_EQ(offsetof(KTClassRecord, stamp), 20u);
    EXPECT_EQ(offsetof(KTClassRecord, reserved), 32u);
    EXPECT_EQ(offsetof(KTClassRecord, description), 44u);
    EXPECT_EQ(offsetof(KTClassRecord, ansiDescription), 108u);
    EXPECT_EQ(KT_ERR_NOCTRL, -10000);
    EXPECT_EQ(KT_ERR_DAMAGED, -19001);
}

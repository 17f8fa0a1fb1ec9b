// SPDX-License-Identifier: GPL-3.0-or-later
// The wipe overwrites every byte of a file with the pattern, the last partial pattern and files
// shorter than one pattern included, before the name goes; files of whole wipe blocks, which
// may bypass the cache, and of whole blocks and a tail too.
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace bs::test {
namespace {

class Wipe : public EngineTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Wipe, EveryByteIsOverwritten) {
    const std::size_t size = GetParam();
    ASSERT_TRUE(drives.WriteFile("C:\\w\\file.bin", RandomBytes(size, 7)));
    TFolder folder(context, "W", "");
    RefillWipePattern();
    ASSERT_EQ(folder.Overwrite("C:\\w\\file.bin", true), WipeStep::Overwritten);
    const std::string after = drives.ReadFile("C:\\w\\file.bin");
    ASSERT_EQ(after.size(), size);
    const std::uint8_t* pattern = WipePattern();
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < size; ++i)
        wrong += static_cast<std::uint8_t>(after[i]) != pattern[i % kWipePatternSize];
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Wipe,
                         ::testing::Values(1, 9999, 10000, 10001, 25007, 2560000, 5132345),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

} // namespace
} // namespace bs::test

// SPDX-License-Identifier: GPL-3.0-or-later
// What the decryption tells the replace prompt: the full path, and both versions of the file, the
// one on the disk (as it is now) and the archived one, by size and last write.
#include <gtest/gtest.h>

#include "common/DosDateTime.h"
#include "engine/EngineFixture.h"
#include "engine/ReplaceDetails.h"
#include "lang/Catalogue.h"

namespace bs::test {
namespace {

class ReplaceDetailsTest : public EngineTest {};

TEST_F(ReplaceDetailsTest, TheDecryptionShowsBothVersions) {
    const std::int32_t stored = PackDosDateTime(2024, 1, 1, 10, 20, 30);
    const std::int32_t newer = PackDosDateTime(2026, 5, 6, 7, 8, 10);
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\a.txt", "alpha"));
    Touch("C:\\docs\\sub\\a.txt", faArchive, stored);
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\b.txt", "beta"));
    auto folder = MakeFolder("Docs", "secret123", {"C:\\docs"});
    folder->Encrypt();
    ASSERT_TRUE(folder->IsEncrypted()) << MessagesOf(ui);
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\a.txt", "alpha, newer"));
    Touch("C:\\docs\\sub\\a.txt", faArchive, newer);

    ui.replace.defaultAnswer = rrNo;
    ASSERT_TRUE(folder->Decrypt("secret123"));
    ASSERT_EQ(ui.replace.promptedDetails.size(), 1u);
    EXPECT_EQ(ui.replace.prompted, (std::vector<std::string>{"a.txt"}));
    const ReplaceDetails& file = ui.replace.promptedDetails[0];
    EXPECT_EQ(file.path, "C:\\docs\\sub\\a.txt");
    EXPECT_EQ(file.existingSize, 12);
    EXPECT_EQ(file.existingTime, newer);
    EXPECT_EQ(file.archivedSize, 5);
    EXPECT_EQ(file.archivedTime, stored);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\sub\\a.txt"), "alpha, newer");
}

TEST(ReplaceDetailsText, OneVersionAsThePromptsShowIt) {
    SelectLanguage("english"); // the word for bytes comes from the catalogue
    EXPECT_EQ(DescribeVersion(18422, PackDosDateTime(2026, 3, 14, 9, 26, 52)),
              "18422 bytes, 2026-03-14 09:26:52");
    EXPECT_EQ(DescribeVersion(0, PackDosDateTime(1980, 1, 1, 0, 0, 0)),
              "0 bytes, 1980-01-01 00:00:00");
    EXPECT_EQ(DescribeVersion(7, 0), "7 bytes");
    EXPECT_EQ(DescribeVersion(-1, PackDosDateTime(2026, 3, 14, 9, 26, 52)), "-");
}

} // namespace
} // namespace bs::test

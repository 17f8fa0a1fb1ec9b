// SPDX-License-Identifier: GPL-3.0-or-later
// A folder holding a host name that a DOS path cannot stand for is refused before anything is
// written: no name is skipped, none is opened through a '?' stand-in.
#include <gtest/gtest.h>

#include "common/Cp1252.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "lang/GlobalTexts.h"
#include "support/HostTree.h"

namespace bs::test {
namespace {

struct NameCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files; // below C:\F on the host, UTF-8
    std::string named;                                      // the entry the message names
};

class UnstorableNames : public EngineTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(UnstorableNames, RefuseTheRunBeforeAnythingIsWritten) {
    const NameCase& c = GetParam();
    const std::string folderDir = drives.HostPath('C', "F");
    ASSERT_TRUE(WriteHostFile(folderDir + "/plain.txt", "plain"));
    for (const auto& [name, bytes] : c.files)
        ASSERT_TRUE(WriteHostFile(folderDir + "/" + name, bytes));
    auto folder = MakeFolder("Docs", "secret123", {"C:\\F"});
    const std::string definition = DefinitionBytes(*folder, 'C');
    const HostTree before = ReadHostTree(drives.Root(), kFolderDirName);

    folder->Encrypt();

    EXPECT_NE(folder->State, fsEncrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_NameNotStorable.Text(),
                                               Utf8ToCp1252Visible(folderDir + "/" + c.named)));
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Error");
    const HostTree after = ReadHostTree(drives.Root(), kFolderDirName);
    EXPECT_EQ(before, after) << HostTreeDifference(before, after);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), definition);
}

const NameCase kNameCases[] = {
    // '?' is a name 1252 holds; the CJK character beside it would list as '?' too.
    {"CjkFileBesideAQuestionMark",
     {{"?.txt", std::string(5000, 'q')}, {"\xE6\xB0\xB4.txt", "w"}},
     "\xE6\xB0\xB4.txt"},
    {"CjkSubdirectory", {{"\xE6\x97\xA5\xE6\x9C\xAC/s.txt", "s"}}, "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"DeepInASubdirectory", {{"sub/deeper/\xD0\x96.txt", "z"}}, "sub/deeper/\xD0\x96.txt"},
    {"BytesThatAreNotUtf8", {{"caf\xE9.txt", "latin-1 name"}}, "caf\xE9.txt"},
    {"Backslash", {{"a\\b.txt", "b"}}, "a\\b.txt"},
};

INSTANTIATE_TEST_SUITE_P(Names, UnstorableNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(VisibleHostNames, SpellOutWhatCodePage1252Lacks) {
    EXPECT_EQ(Utf8ToCp1252Visible("/d/caf\xC3\xA9/\xE6\xB0\xB4\xE9.txt"),
              "/d/caf\xE9/<U+6C34><xE9>.txt");
    EXPECT_EQ(Utf8ToCp1252Visible("\xF0\x9F\x98\x80"), "<U+1F600>");
}

} // namespace
} // namespace bs::test

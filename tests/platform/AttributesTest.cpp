// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <string>
#include <sys/xattr.h>

#include "platform/Attributes.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

std::string StoredValue(const std::string& host) {
    char buffer[64];
    const ssize_t n = ::getxattr(host.c_str(), kDosAttribName, buffer, sizeof buffer);
    return n < 0 ? "<none>" : std::string(buffer, static_cast<std::size_t>(n));
}

class AttributesTest : public ::testing::Test {
protected:
    // The test is skipped where the temporary drives' host filesystem lacks extended attributes.
    // Otherwise each test starts with the file C:\f holding "data" and the directory C:\d.
    void SetUp() override {
        if (!drives.XattrsWork())
            GTEST_SKIP() << "no extended attributes where the temporary drives are";
        ASSERT_TRUE(drives.WriteFile("C:\\f", "data"));
        ASSERT_TRUE(drives.MakeDirectory("C:\\d"));
    }
    TempDrives drives;
    Platform& p = drives.Platform();
};

// Without the attribute, a file reports faArchive and any directory, the root included, reports
// faDirectory. A missing path or an unmapped drive returns -1.
TEST_F(AttributesTest, DefaultsWithoutTheExtendedAttribute) {
    EXPECT_EQ(p.GetAttributes("C:\\f"), faArchive);
    EXPECT_EQ(p.GetAttributes("C:\\d"), faDirectory);
    EXPECT_EQ(p.GetAttributes("C:\\"), faDirectory);
    EXPECT_EQ(p.GetAttributes("C:\\missing"), -1);
    EXPECT_EQ(p.GetAttributes("Q:\\f"), -1);
}

TEST_F(AttributesTest, RoundTripsAndTheStoredForm) {
    const std::string host = drives.HostPath("C:\\f");
    // Each pair holds the requested attributes and the exact stored text: lowercase hex, with no
    // padding. faReadOnly alone stores "0x0" because read-only is kept in the permission bits, not
    // in this value.
    const std::pair<int, const char*> fileCases[] = {
        {0, "0x0"},
        {faHidden, "0x2"},
        {faSysFile | faArchive, "0x24"},
        {faReadOnly | faHidden | faSysFile | faArchive, "0x26"},
        {faReadOnly, "0x0"},
        {faArchive, "0x20"},
    };
    for (const auto& [attr, stored] : fileCases) {
        ASSERT_TRUE(p.SetAttributes("C:\\f", attr)) << attr;
        EXPECT_EQ(p.GetAttributes("C:\\f"), attr);
        EXPECT_EQ(StoredValue(host), stored) << attr;
    }
    // A directory keeps its directory bit whatever is asked.
    ASSERT_TRUE(p.SetAttributes("C:\\d", faHidden));
    EXPECT_EQ(p.GetAttributes("C:\\d"), faDirectory | faHidden);
    ASSERT_TRUE(p.SetAttributes("C:\\d", faDirectory | faReadOnly));
    EXPECT_EQ(p.GetAttributes("C:\\d"), faDirectory | faReadOnly);
    ASSERT_TRUE(p.SetAttributes("C:\\d", 0));
    EXPECT_EQ(p.GetAttributes("C:\\d"), faDirectory);
    EXPECT_FALSE(p.SetAttributes("C:\\missing", faHidden));
}

// Setting read-only on mode 0664 removes every write bit, giving 0444. Clearing it restores only
// the owner's write bit, giving 0644. Mode 0466 reads as read-only because only the owner's bit
// counts.
TEST_F(AttributesTest, ReadOnlyIsTheAbsenceOfWritePermission) {
    ASSERT_TRUE(p.SetMode("C:\\f", 0664));
    ASSERT_TRUE(p.SetAttributes("C:\\f", faReadOnly | faArchive));
    EXPECT_EQ(p.GetMode("C:\\f"), 0444); // every write bit removed
    ASSERT_TRUE(p.SetAttributes("C:\\f", faArchive));
    EXPECT_EQ(p.GetMode("C:\\f"), 0644); // the owner's write bit comes back

    ASSERT_TRUE(p.SetMode("C:\\f", 0466)); // others may write, the owner may not
    EXPECT_EQ(p.GetAttributes("C:\\f") & faReadOnly, faReadOnly);
}

// store writes raw values the way another tool might. Text up to a NUL is read and the rest
// ignored, an upper-case 0X prefix is accepted, and a directory bit on a file is dropped.
TEST_F(AttributesTest, ValuesWrittenByOtherToolsAreReadTolerantly) {
    const std::string host = drives.HostPath("C:\\f");
    auto store = [&](const std::string& value) {
        ASSERT_EQ(::setxattr(host.c_str(), kDosAttribName, value.data(), value.size(), 0), 0);
    };
    store(std::string("0x22\0\x03\x00\x04\xFF", 9)); // text, NUL, then a binary record
    EXPECT_EQ(p.GetAttributes("C:\\f"), faHidden | faArchive);
    store("0X4");
    EXPECT_EQ(p.GetAttributes("C:\\f"), faSysFile);
    store("0x10"); // a directory bit on a file is not believed
    EXPECT_EQ(p.GetAttributes("C:\\f"), 0);
    // Each malformed value reads as if no attribute were stored, so the file reports only
    // faArchive.
    for (const std::string junk : {"", "0x", "22", "0x2g", "\x01\x02\x03", "0x123456789"}) {
        store(junk);
        EXPECT_EQ(p.GetAttributes("C:\\f"), faArchive) << "value " << junk; // as if absent
    }
    // Bits this layer does not own survive a change of the others.
    store("0x2020");
    ASSERT_TRUE(p.SetAttributes("C:\\f", faHidden));
    EXPECT_EQ(StoredValue(host), "0x2002");
}

// Parsing needs the 0x prefix and tolerates a trailing NUL but not a trailing space. Formatting is
// lowercase hex with no padding, so 0 becomes "0x0".
TEST(DosAttribFormatTest, ParseAndFormat) {
    EXPECT_EQ(ParseDosAttrib("0x26"), 0x26);
    EXPECT_EQ(ParseDosAttrib(std::string("0x20\0", 5)), 0x20);
    EXPECT_EQ(ParseDosAttrib("0xff"), 0xFF);
    EXPECT_FALSE(ParseDosAttrib("0x20 "));
    EXPECT_FALSE(ParseDosAttrib("32"));
    EXPECT_EQ(FormatDosAttrib(0x26), "0x26");
    EXPECT_EQ(FormatDosAttrib(0), "0x0");
}

} // namespace
} // namespace bs

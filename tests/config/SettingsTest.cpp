// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/Settings.h"

#include <gtest/gtest.h>

#include "FakePlatform.h"

namespace bs {
namespace {

using test::FakePlatform;

// The path under which FakePlatform keeps the profile values of these tests.
const std::string kFile = "/cfg/Brackenshade.INI";

// Default means the reader fell back to the default passed by the caller.
enum class Reads { True, False, Default };

struct BoolCase {
    const char* value;
    Reads expected;
};

class BoolValueTest : public ::testing::TestWithParam<BoolCase> {};

// Each value is read once with each default, so a Default row cannot pass by matching one default
// by chance.
TEST_P(BoolValueTest, ReadsAsNumberOrDefault) {
    const BoolCase& c = GetParam();
    FakePlatform platform;
    platform.SetProfile(kFile, "Settings", "AutoEncrypt", c.value);
    for (bool defaultValue : {false, true}) {
        const bool expected =
            c.expected == Reads::Default ? defaultValue : c.expected == Reads::True;
        EXPECT_EQ(ReadBoolSetting(platform, kFile, "AutoEncrypt", defaultValue), expected)
            << "value \"" << c.value << "\", default " << defaultValue;
    }
}

// Values are read as 32-bit integers: decimal with an optional sign, or hexadecimal after 0x or
// 0X. Any non-zero value is true and zero is false. Anything that is not wholly a number gives the
// default, as does a value outside the range: surrounding spaces, trailing characters, a bare
// prefix or sign, a decimal point, or the empty string. Hex takes up to 0xFFFFFFFF, and leading
// zeros are allowed when the value fits.
INSTANTIATE_TEST_SUITE_P(
    ValueForms, BoolValueTest,
    ::testing::Values(
        BoolCase{"1", Reads::True}, BoolCase{"0", Reads::False}, BoolCase{"yes", Reads::Default},
        BoolCase{"0x1", Reads::True}, BoolCase{"2", Reads::True}, BoolCase{"0X10", Reads::True},
        BoolCase{"0x0", Reads::False}, BoolCase{"0x", Reads::Default},
        BoolCase{"0X", Reads::Default}, BoolCase{"", Reads::Default},
        BoolCase{" 1 ", Reads::Default}, BoolCase{"1 ", Reads::Default},
        BoolCase{"-1", Reads::True}, BoolCase{"+1", Reads::True}, BoolCase{"-0", Reads::False},
        BoolCase{"00", Reads::False}, BoolCase{"-", Reads::Default}, BoolCase{"1x", Reads::Default},
        BoolCase{"0x1g", Reads::Default}, BoolCase{"0x-1", Reads::Default},
        BoolCase{"$1", Reads::Default}, BoolCase{"1.0", Reads::Default},
        BoolCase{"2147483647", Reads::True}, BoolCase{"-2147483648", Reads::True},
        BoolCase{"2147483648", Reads::Default}, BoolCase{"-2147483649", Reads::Default},
        BoolCase{"99999999999", Reads::Default}, BoolCase{"0xFFFFFFFF", Reads::True},
        BoolCase{"0x000000000", Reads::False}, BoolCase{"0x100000000", Reads::Default}),
    [](const ::testing::TestParamInfo<BoolCase>& info) {
        // The value spelled out: test names may hold only letters, digits and underscores.
        std::string name = "Value_";
        // Turns the value into a test name, e.g. "-2147483648" into "Value_Minus2147483648" and "
        // 1 " into "Value_Space1Space". Letters and digits are copied as they are.
        for (const char* c = info.param.value; *c != '\0'; ++c) {
            switch (*c) {
            case '-':
                name += "Minus";
                break;
            case '+':
                name += "Plus";
                break;
            case ' ':
                name += "Space";
                break;
            case '$':
                name += "Dollar";
                break;
            case '.':
                name += "Dot";
                break;
            default:
                name += *c;
            }
        }
        // An empty value adds nothing in the loop, so "Empty" gives it a name of its own.
        return info.param.value[0] == '\0' ? name + "Empty" : name;
    });

// 0xFFFFFFFF is taken as 32 bits and comes back as -1. Leading zeros are decimal, not octal: "007"
// is 7.
TEST(ProfileIntegerTest, GivesTheValue) {
    EXPECT_EQ(ParseProfileInteger("0X10"), 16);
    EXPECT_EQ(ParseProfileInteger("0xff"), 255);
    EXPECT_EQ(ParseProfileInteger("0xFFFFFFFF"), -1);
    EXPECT_EQ(ParseProfileInteger("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseProfileInteger("2147483647"), INT32_MAX);
    EXPECT_EQ(ParseProfileInteger("007"), 7);
}

// A file that holds nothing and a key that is absent both give the default, whichever it is.
TEST(ReadBoolSettingTest, MissingFileOrKeyGivesDefault) {
    FakePlatform platform;
    platform.SetProfile(kFile, "Settings", "TrashFiles", "1");
    EXPECT_FALSE(ReadBoolSetting(platform, "/elsewhere.ini", "TrashFiles", false));
    EXPECT_TRUE(ReadBoolSetting(platform, "/elsewhere.ini", "TrashFiles", true));
    EXPECT_FALSE(ReadBoolSetting(platform, kFile, "AutoEncrypt", false));
    EXPECT_TRUE(ReadBoolSetting(platform, kFile, "AutoEncrypt", true));
}

// The reader sees at most 1023 characters of a value. With 1023 zeros the 'x' falls outside, the
// value parses as zero and gives false despite the true default. With 1022 zeros the 'x' is read,
// the value is malformed, and the default true comes back.
TEST(ReadBoolSettingTest, ReadsOnlyWhatTheBufferHolds) {
    // 1023 zeros fit the buffer; the 'x' after them is never seen, so the value is zero.
    FakePlatform platform;
    platform.SetProfile(kFile, "Settings", "TrashFiles", std::string(1023, '0') + "x");
    EXPECT_FALSE(ReadBoolSetting(platform, kFile, "TrashFiles", true));
    platform.SetProfile(kFile, "Settings", "TrashFiles", std::string(1022, '0') + "x");
    EXPECT_TRUE(ReadBoolSetting(platform, kFile, "TrashFiles", true));
}

// The file name is appended, with a slash only when the directory does not already end in one.
TEST(SettingsFilePathTest, JoinsDirectoryAndName) {
    EXPECT_EQ(SettingsFilePath("/home/u/.config/brackenshade"),
              "/home/u/.config/brackenshade/Brackenshade.INI");
    EXPECT_EQ(SettingsFilePath("/home/u/.config/brackenshade/"),
              "/home/u/.config/brackenshade/Brackenshade.INI");
}

// With no keys the dialog's settings read false and an empty code, while ReadTrashFilesForEngine
// reads true. The two disagree until SaveSettings stores "0".
TEST(LoadSettingsTest, WithoutKeysTheDialogReadsFalseWhileTheEngineTrashes) {
    FakePlatform platform;
    const Settings settings = LoadSettings(platform, kFile);
    EXPECT_FALSE(settings.AutoEncrypt);
    EXPECT_FALSE(settings.TrashFiles);
    EXPECT_EQ(settings.MasterPasswordCode, "");
    EXPECT_TRUE(ReadTrashFilesForEngine(platform, kFile));
    EXPECT_FALSE(ReadAutoEncrypt(platform, kFile));
    EXPECT_FALSE(HasMasterPassword(platform, kFile));

    // After the dialog's OK the key is stored and both readers agree.
    ASSERT_TRUE(SaveSettings(platform, kFile, settings));
    // Profile shows the value stored in the fake file.
    EXPECT_EQ(platform.Profile(kFile, "Settings", "TrashFiles"), "0");
    EXPECT_FALSE(ReadTrashFilesForEngine(platform, kFile));
}

// LoadSettings reads exactly three keys from section Settings, in this order. TrashFiles "0x1" is
// read by the same integer rule as AutoEncrypt.
TEST(LoadSettingsTest, ReadsTheThreeKeysInOrder) {
    FakePlatform platform;
    platform.SetProfile(kFile, "Settings", "AutoEncrypt", "1");
    platform.SetProfile(kFile, "Settings", "TrashFiles", "0x1");
    platform.SetProfile(kFile, "Settings", "Password", "*\"AbCd");
    const Settings settings = LoadSettings(platform, kFile);
    EXPECT_TRUE(settings.AutoEncrypt);
    EXPECT_TRUE(settings.TrashFiles);
    EXPECT_EQ(settings.MasterPasswordCode, "*\"AbCd");
    ASSERT_EQ(platform.reads.size(), 3u);
    EXPECT_EQ(platform.reads[0].key, "AutoEncrypt");
    EXPECT_EQ(platform.reads[1].key, "TrashFiles");
    EXPECT_EQ(platform.reads[2].key, "Password");
    for (const auto& read : platform.reads) {
        EXPECT_EQ(read.file, kFile);
        EXPECT_EQ(read.section, "Settings");
    }
}

// Both LoadSettings and ReadMasterPasswordCode keep the first 255 characters of the code, and the
// cut code still counts as a master password.
TEST(LoadSettingsTest, CutsTheCodeToAShortString) {
    FakePlatform platform;
    const std::string longCode = "*\"" + std::string(300, 'A');
    platform.SetProfile(kFile, "Settings", "Password", longCode);
    EXPECT_EQ(LoadSettings(platform, kFile).MasterPasswordCode, longCode.substr(0, 255));
    EXPECT_EQ(ReadMasterPasswordCode(platform, kFile), longCode.substr(0, 255));
    EXPECT_TRUE(HasMasterPassword(platform, kFile));
}

// Plain text under Password is not taken as a code, so HasMasterPassword is false until a value of
// the code form is stored.
TEST(LoadSettingsTest, AMalformedCodeCountsAsNoMasterPassword) {
    FakePlatform platform;
    platform.SetProfile(kFile, "Settings", "Password", "secret123");
    EXPECT_FALSE(HasMasterPassword(platform, kFile));
    platform.SetProfile(kFile, "Settings", "Password", "*\"AbCd");
    EXPECT_TRUE(HasMasterPassword(platform, kFile));
}

// The keys are written in the same order LoadSettings reads them, booleans as "1" or "0" and the
// code verbatim. An empty code is written as an empty value, not skipped.
TEST(SaveSettingsTest, WritesTheThreeKeysInOrder) {
    FakePlatform platform;
    ASSERT_TRUE(SaveSettings(platform, kFile, Settings{true, false, "*#code"}));
    const std::vector<FakePlatform::Access> expected = {
        {kFile, "Settings", "AutoEncrypt", "1"},
        {kFile, "Settings", "TrashFiles", "0"},
        {kFile, "Settings", "Password", "*#code"},
    };
    EXPECT_EQ(platform.writes, expected);

    platform.writes.clear();
    ASSERT_TRUE(SaveSettings(platform, kFile, Settings{false, true, ""}));
    EXPECT_EQ(platform.writes[0].value, "0");
    EXPECT_EQ(platform.writes[1].value, "1");
    EXPECT_EQ(platform.writes[2].value, "");
}

// Each key is made to fail in turn. The writes stop at the failing key, which is still recorded as
// tried, hence failing + 1. Keys before it are stored; the failing key and those after it are not,
// and SaveSettings gives false.
TEST(SaveSettingsTest, StopsAtTheFirstFailedWrite) {
    const std::vector<std::string> keys = {"AutoEncrypt", "TrashFiles", "Password"};
    for (std::size_t failing = 0; failing < keys.size(); ++failing) {
        FakePlatform platform;
        platform.FailWritesOf(keys[failing]);
        EXPECT_FALSE(SaveSettings(platform, kFile, Settings{true, true, "*#code"}));
        ASSERT_EQ(platform.writes.size(), failing + 1) << keys[failing];
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(platform.Profile(kFile, "Settings", keys[i]).has_value(), i < failing)
                << "failing " << keys[failing] << ", key " << keys[i];
    }
}

// The message is "Unable to write to " followed by the path as given.
TEST(SaveSettingsTest, UnableToWriteMessageNamesThePath) {
    EXPECT_EQ(UnableToWriteMessage("/home/u/.config/brackenshade/Brackenshade.INI"),
              "Unable to write to /home/u/.config/brackenshade/Brackenshade.INI");
}

// Writing the code touches only the Password key. A failed write gives false and leaves the
// earlier code in place.
TEST(MasterPasswordCodeFileTest, WritingTheCodeTouchesOnlyThePassword) {
    FakePlatform platform;
    ASSERT_TRUE(WriteMasterPasswordCode(platform, kFile, "*#abc"));
    ASSERT_EQ(platform.writes.size(), 1u);
    EXPECT_EQ(platform.writes[0].key, "Password");
    EXPECT_EQ(ReadMasterPasswordCode(platform, kFile), "*#abc");
    platform.FailWritesOf("Password");
    EXPECT_FALSE(WriteMasterPasswordCode(platform, kFile, "*#xyz"));
    EXPECT_EQ(ReadMasterPasswordCode(platform, kFile), "*#abc");
}

} // namespace
} // namespace bs

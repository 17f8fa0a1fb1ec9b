// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and the directory rules over the real Linux platform and a temporary tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Random.h"
#include "config/FolderRules.h"
#include "config/MasterPassword.h"
#include "config/Settings.h"
#include "platform/LinuxPlatform.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// Builds a temporary tree with C: mapped as a fixed drive and D: as a removable one, plus a
// configuration directory, and points the platform's Windows directory at C:\WINDOWS.
class ConfigOnLinuxTest : public ::testing::Test {
protected:
    ConfigOnLinuxTest() {
        std::string pattern = (fs::temp_directory_path() / "bs-config-XXXXXX").string();
        // If mkdtemp fails, root stays empty. Each test asserts it is non-empty first, and the
        // destructor then skips the removal.
        root = mkdtemp(pattern.data()) ? pattern : std::string();
        fs::create_directories(root + "/c/Users/ann/Docs");
        fs::create_directories(root + "/c/WINDOWS/Briefcase");
        fs::create_directories(root + "/config");
        DriveMap map;
        // Indices 2 and 3 are C: and D:, as the tests below use them. D:'s directory is never
        // created, and E: has no mapping at all.
        map.drives[2] = DriveMapping{root + "/c", DriveType::Fixed};
        map.drives[3] = DriveMapping{root + "/d", DriveType::Removable};
        map.windowsDirectory = "C:\\WINDOWS";
        platform.emplace(map);
        settingsFile = SettingsFilePath(root + "/config");
    }
    ~ConfigOnLinuxTest() override {
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }

    void WriteText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string root;
    // Held in an optional because the platform can only be built once the drive map is filled.
    std::optional<LinuxPlatform> platform;
    std::string settingsFile;
};

TEST_F(ConfigOnLinuxTest, SettingsSurviveTheFile) {
    ASSERT_FALSE(root.empty());
    // A fixed seed gives the same 200 passwords on every run; each is 32 random bytes, so zero
    // bytes and bytes above 127 are included.
    RandSeed(99);
    for (int i = 0; i < 200; ++i) {
        std::string password;
        for (int j = 0; j < 32; ++j)
            password += static_cast<char>(Random(256));
        // i % 2 and i % 3 together give all four combinations of the two flags across the loop.
        const Settings saved{i % 2 == 0, i % 3 == 0, EncodeMasterPasswordWithCurrentSeed(password)};
        ASSERT_TRUE(SaveSettings(*platform, settingsFile, saved));
        const Settings loaded = LoadSettings(*platform, settingsFile);
        EXPECT_EQ(loaded.AutoEncrypt, saved.AutoEncrypt);
        EXPECT_EQ(loaded.TrashFiles, saved.TrashFiles);
        ASSERT_EQ(loaded.MasterPasswordCode, saved.MasterPasswordCode);
        EXPECT_TRUE(MatchMasterPassword(loaded.MasterPasswordCode, password));
    }
    // The keys must also appear in the file in this order.
    const std::string text = ReadText(settingsFile);
    EXPECT_LT(text.find("AutoEncrypt="), text.find("TrashFiles="));
    EXPECT_LT(text.find("TrashFiles="), text.find("Password="));
}

TEST_F(ConfigOnLinuxTest, HandWrittenValuesAreTrimmedBeforeTheyAreRead) {
    ASSERT_FALSE(root.empty());
    // A hand-written file with a lower-case key, spaces around the value and CRLF line ends. The
    // two readers take "TrashFiles=yes" differently: LoadSettings reads it as false,
    // ReadTrashFilesForEngine as true.
    WriteText(settingsFile, "[settings]\r\nautoencrypt = 1 \r\nTrashFiles=yes\r\n");
    EXPECT_TRUE(ReadAutoEncrypt(*platform, settingsFile));
    EXPECT_FALSE(LoadSettings(*platform, settingsFile).TrashFiles);
    EXPECT_TRUE(ReadTrashFilesForEngine(*platform, settingsFile));
    EXPECT_FALSE(HasMasterPassword(*platform, settingsFile));
}

TEST_F(ConfigOnLinuxTest, UnwritableFileFailsTheSave) {
    ASSERT_FALSE(root.empty());
    // The settings path lies beneath a plain file, so it cannot be created, and both kinds of save
    // must report failure.
    WriteText(root + "/plainfile", "x");
    const std::string file = SettingsFilePath(root + "/plainfile");
    EXPECT_FALSE(SaveSettings(*platform, file, Settings{true, true, "*\"abcd"}));
    EXPECT_FALSE(WriteMasterPasswordCode(*platform, file, "*\"abcd"));
}

TEST_F(ConfigOnLinuxTest, DirectoryRulesOnRealDirectories) {
    ASSERT_FALSE(root.empty());
    const std::vector<FolderInfo> none;
    // An existing directory is accepted, while a missing one is refused. D: (removable) and E:
    // (unmapped) are both refused as not local.
    EXPECT_EQ(CheckDirectory(*platform, "C:\\Users\\ann\\Docs", none).result, RuleResult::Ok);
    EXPECT_EQ(CheckDirectory(*platform, "C:\\Users\\bob", none).result,
              RuleResult::DirectoryMissing);
    EXPECT_EQ(CheckDirectory(*platform, "D:\\x", none).result, RuleResult::LocalDisksOnly);
    EXPECT_EQ(CheckDirectory(*platform, "E:\\x", none).result, RuleResult::LocalDisksOnly);
    EXPECT_EQ(CheckDirectory(*platform, "C:\\WINDOWS\\Briefcase", none).result,
              RuleResult::WindowsDir);
    // Once this desktop.ini is written, the subdirectory of the Windows directory is accepted; the
    // Windows directory itself is still refused.
    WriteText(root + "/c/WINDOWS/Briefcase/desktop.ini",
              "[.ShellClassInfo]\r\nCLSID={85BBD920-42A0-1069-A2E4-08002B30309D}\r\n");
    EXPECT_EQ(CheckDirectory(*platform, "C:\\WINDOWS\\Briefcase", none).result, RuleResult::Ok);
    EXPECT_EQ(CheckDirectory(*platform, "C:\\WINDOWS", none).result, RuleResult::WindowsDir);
}

// The configuration directory inside a drive (C: is the home directory, the settings in
// C:\.config\brackenshade): neither it, nor a directory that holds it, nor one inside it may be
// a folder's, by whatever path the configuration directory is given.
TEST_F(ConfigOnLinuxTest, DirectoryRulesRefuseTheConfigurationDirectory) {
    ASSERT_FALSE(root.empty());
    fs::create_directories(root + "/c/.config/brackenshade/sub");
    fs::create_directories(root + "/c/.config/other");
    fs::create_directories(root + "/c/.conf");
    // A link to the drive's .config directory, used below to give the configuration directory by a
    // second path.
    fs::create_directory_symlink(root + "/c/.config", root + "/linked");
    const std::vector<FolderInfo> none;
    // Without a configuration directory given, nothing is compared.
    EXPECT_EQ(CheckDirectory(*platform, "C:\\.config", none).result, RuleResult::Ok);
    // From here on, the refusal applies to the configuration directory, any directory that holds
    // it and any directory inside it.
    platform->SetConfigDirectory(root + "/c/.config/brackenshade");
    const struct {
        const char* path;
        RuleResult expected;
    } cases[] = {
        {"C:\\.config", RuleResult::ConfigDir},
        {"C:\\.config\\brackenshade", RuleResult::ConfigDir},
        {"C:\\.config\\brackenshade\\sub", RuleResult::ConfigDir},
        {"C:\\.config\\other", RuleResult::Ok},
        {"C:\\.conf", RuleResult::Ok},
        {"C:\\Users", RuleResult::Ok},
    };
    // C:\.conf is a text prefix of C:\.config but not an ancestor of it, and C:\.config\other is a
    // sibling; both are accepted, so the comparison works on whole path parts.
    for (const auto& c : cases)
        EXPECT_EQ(CheckDirectory(*platform, c.path, none).result, c.expected) << c.path;
    // The drive's whole tree holds it: a new folder of several directories is refused at the
    // one that does.
    const DirectoriesCheck check =
        CheckNewFolderDirectories(*platform, "Home", {"C:\\Users", "C:\\.config"}, {});
    EXPECT_EQ(check.result, RuleResult::ConfigDir);
    // Index 1 is the second directory of the list, C:\.config; C:\Users before it passes.
    EXPECT_EQ(check.directory, 1u);
    // Given as a path with a trailing slash and a detour, or through a link, it is the same
    // directory.
    for (const std::string& given :
         {root + "/c/Users/../.config/brackenshade/", root + "/linked/brackenshade"}) {
        // The same directory given with "..", with a trailing slash, or through the link must
        // still be recognised.
        platform->SetConfigDirectory(given);
        EXPECT_EQ(CheckDirectory(*platform, "C:\\.config", none).result, RuleResult::ConfigDir)
            << given;
        EXPECT_EQ(CheckDirectory(*platform, "C:\\Users", none).result, RuleResult::Ok) << given;
    }
}

} // namespace
} // namespace bs

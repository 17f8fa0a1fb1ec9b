// SPDX-License-Identifier: GPL-3.0-or-later
// A strong folder's recovery key with the command-line tool: shown once when the folder gets a
// key pair, opening the folder when its password is lost, and renewed with every new key pair.
#include <gtest/gtest.h>

#include <regex>

#include "cipher/strong/PlainPart.h"
#include "cipher/strong/StrongTestSupport.h"
#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

// Set at create and later lost; the last test uses it again as the password it changes back to.
const std::string kPassword = "the strong password that will be forgotten";
const std::string kNewPassword = "a new strong password, kept this time";

class Recover : public ::testing::Test {
protected:
    // One file on each drive, and a master password, which create needs before it accepts a
    // folder.
    void SetUp() override {
        base = {
            "--config-dir", drives.ConfigDir(),          "--drive",    "C=" + drives.DriveDir('C'),
            "--drive",      "D=" + drives.DriveDir('D'), "--language", "english"};
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
        ASSERT_TRUE(drives.WriteFile("D:\\pics\\p.bin", std::string(70000, 'p')));
        ASSERT_EQ(Run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    // The strong folder Vault over C: and D:; its FileId and the recovery key printed.
    std::string Create(const std::vector<std::string>& options, std::string& key) {
        // The given options go between "create --strong" and the folder's name and directories.
        std::vector<std::string> args = options;
        args.insert(args.begin(), {"create", "--strong"});
        args.insert(args.end(), {"Vault", "C:\\docs", "D:\\pics"});
        const ProcessResult r = Run(args, "master-pw\n" + kPassword + "\n" + kPassword + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        // Stored in the fixture, since PlainPartOn needs the id to find the definition file.
        id = r.out.substr(0, 6);
        // Create's output is the six-character id, one separator, then the key. Without a key it
        // is just "XXXXXX\n", seven characters, so key stays empty.
        key = r.out.size() > 7 ? r.out.substr(7) : std::string();
        if (!key.empty() && key.back() == '\n')
            key.pop_back();
        return id;
    }

    // The plain part of a drive's definition file.
    strong::PlainPart PlainPartOn(char letter) {
        // Only valid after Create, which set id; both drives carry their own copy of the
        // definition.
        const std::string file =
            drives.ReadFile(std::string(1, letter) + ":\\Brackenshade.DIR\\" + id + ".FLD");
        const std::vector<std::uint8_t> bytes(file.begin(), file.end());
        MemorySource source(bytes);
        strong::PlainPart part;
        std::vector<std::uint8_t> plain;
        // The decoded plain bytes are not needed here; only the parsed part is returned.
        EXPECT_EQ(strong::ReadPlainPart(source, part, plain), strong::Status::Ok) << letter;
        return part;
    }

    // After an encryption a.txt is gone from C:, so finding it again means the folder was opened.
    bool Restored() { return drives.Platform().Exists("C:\\docs\\a.txt"); }

    TempDrives drives{'C', 'D'};
    std::vector<std::string> base;
    std::string id;
};

// 14 groups of 4 of Crockford's base32.
const std::regex kKeyForm("([0-9A-HJKMNP-TV-Z]{4}-){13}[0-9A-HJKMNP-TV-Z]{4}");

TEST_F(Recover, ALostPasswordIsReplacedWithTheRecoveryKey) {
    std::string key;
    Create({}, key);
    // A key is 14 groups of 4 with 13 dashes, 69 characters in all; this length is used below to
    // cut keys out of the output.
    ASSERT_TRUE(std::regex_match(key, kKeyForm)) << key;
    for (const char letter : {'C', 'D'})
        EXPECT_TRUE(PlainPartOn(letter).hasRecovery) << letter;
    // Kept to show that recovery installs a new key pair.
    const auto oldPublic = PlainPartOn('C').publicKey;
    ASSERT_EQ(Run({"--quiet", "encrypt", "Vault"}).status, 0);
    ASSERT_FALSE(Restored());

    // Typed with one character changed: refused as mistyped, nothing tried.
    std::string typo = key;
    // Always differs from the real key: an 'A' becomes 'B', anything else becomes 'A'.
    typo[0] = typo[0] == 'A' ? 'B' : 'A';
    ProcessResult r =
        Run({"recover", "Vault"}, typo + "\n" + kNewPassword + "\n" + kNewPassword + "\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("mistyped"), std::string::npos) << r.err;
    EXPECT_FALSE(Restored());
    // Another folder's key: refused, nothing restored.
    ASSERT_TRUE(drives.WriteFile("C:\\other\\o.txt", "o"));
    const ProcessResult other = Run({"create", "--strong", "Other", "C:\\other"},
                                    "master-pw\n" + kPassword + "\n" + kPassword + "\n");
    ASSERT_EQ(other.status, 0) << other.err;
    // The other folder's key sits at the same offset and has the same length, since every key has
    // the same form.
    const std::string otherKey = other.out.substr(7, key.size());
    r = Run({"recover", "Vault"}, otherKey + "\n" + kNewPassword + "\n" + kNewPassword + "\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("the recovery key does not open Vault"), std::string::npos) << r.err;
    EXPECT_FALSE(Restored());
    // The refused attempts left Vault encrypted.
    EXPECT_NE(Run({"list"}).out.find("\tencrypted\tVault\t"), std::string::npos);

    // The right one, in lower case and without dashes: restored, then a new password.
    std::string typed;
    // Dashes dropped and letters lowered, to show recover still accepts the key typed this way.
    for (const char c : key)
        if (c != '-')
            typed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    r = Run({"--quiet", "recover", "Vault"},
            typed + "\n" + kNewPassword + "\n" + kNewPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    EXPECT_EQ(drives.ReadFile("D:\\pics\\p.bin"), std::string(70000, 'p'));
    // With --quiet, standard output starts with the new recovery key.
    const std::string newKey = r.out.substr(0, key.size());
    EXPECT_TRUE(std::regex_match(newKey, kKeyForm)) << r.out;
    EXPECT_NE(newKey, key);
    EXPECT_NE(r.err.find("write it down"), std::string::npos) << r.err;
    // Recovery replaces the key pair, and the new pair still carries a recovery slot on D: as
    // well.
    EXPECT_NE(PlainPartOn('C').publicKey, oldPublic);
    EXPECT_TRUE(PlainPartOn('D').hasRecovery);

    // The old password and the old recovery key open nothing; the new ones do.
    ASSERT_EQ(Run({"--quiet", "encrypt", "Vault"}).status, 0);
    // Status 3 is the same refusal a mistyped or foreign key gets above.
    EXPECT_EQ(Run({"decrypt", "Vault"}, kPassword + "\n").status, 3);
    r = Run({"recover", "Vault"}, key + "\n" + kNewPassword + "\n" + kNewPassword + "\n");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_FALSE(Restored());
    r = Run({"--quiet", "decrypt", "Vault"}, kNewPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

TEST_F(Recover, ADecryptedFolderTakesANewPasswordWithItsRecoveryKey) {
    std::string key;
    Create({}, key);
    // A new password refused by the rule keeps the folder as it was.
    ProcessResult r = Run({"recover", "Vault"}, key + "\nshort\nshort\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("run brackenshade-cli recover again"), std::string::npos) << r.err;
    r = Run({"recover", "--no-recovery-key", "Vault"},
            key + "\n" + kNewPassword + "\n" + kNewPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ""); // no new recovery key, on purpose
    // The slot is removed when --no-recovery-key is given, though the folder had one before.
    EXPECT_FALSE(PlainPartOn('C').hasRecovery);
    // passwd accepts the password just set by recover, proving it took effect.
    EXPECT_EQ(
        Run({"passwd", "Vault"}, kNewPassword + "\n" + kPassword + "\n" + kPassword + "\n").status,
        0);
}

TEST_F(Recover, NoRecoveryKeyLeavesTheSlotOutAndRecoverSaysSo) {
    std::string key;
    Create({"--no-recovery-key"}, key);
    // Create's output was only the id line, so no key was cut from it.
    EXPECT_EQ(key, "");
    for (const char letter : {'C', 'D'})
        EXPECT_FALSE(PlainPartOn(letter).hasRecovery) << letter;
    ASSERT_EQ(Run({"--quiet", "encrypt", "Vault"}).status, 0);
    const ProcessResult r = Run({"recover", "Vault"}, "whatever\n");
    // Refused with status 1 before any key is checked, since "whatever" is never looked at.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brackenshade-cli: Vault has no recovery key (it was made without one); only "
                     "its password opens it\n");
    EXPECT_FALSE(Restored());

    // A folder in the standard format has none either.
    ASSERT_TRUE(drives.WriteFile("C:\\given\\g.txt", "g"));
    ASSERT_EQ(Run({"create", "Given", "C:\\given"}, "master-pw\nsecret123\nsecret123\n").status, 0);
    // Recover is refused for a folder that is not in the strong format.
    EXPECT_NE(Run({"recover", "Given"}).err.find("only a folder in the strong format"),
              std::string::npos);
}

TEST_F(Recover, PasswdGivesANewKeyPairAndRecoveryKeyAndRefusesWhileEncrypted) {
    std::string key;
    Create({}, key);
    const auto oldPublic = PlainPartOn('C').publicKey;
    const std::string change = kPassword + "\n" + kNewPassword + "\n" + kNewPassword + "\n";
    ProcessResult r = Run({"passwd", "Vault"}, change);
    ASSERT_EQ(r.status, 0) << r.err;
    // passwd prints the new recovery key at the start of standard output, like recover.
    const std::string newKey = r.out.substr(0, key.size());
    EXPECT_TRUE(std::regex_match(newKey, kKeyForm)) << r.out;
    EXPECT_NE(newKey, key);
    EXPECT_NE(PlainPartOn('C').publicKey, oldPublic);
    // Both drives' definitions now carry the same new public key.
    EXPECT_EQ(PlainPartOn('D').publicKey, PlainPartOn('C').publicKey);

    ASSERT_EQ(Run({"--quiet", "encrypt", "Vault"}).status, 0);
    // Encrypted: refused, the archives stay sealed to the pair they have.
    r = Run({"passwd", "Vault"}, kNewPassword + "\n" + kPassword + "\n" + kPassword + "\n");
    // The change is refused while the folder is encrypted, and the password stays kNewPassword.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Vault is encrypted; decrypt it before changing it"), std::string::npos)
        << r.err;
    // The old password no longer opens the folder after the earlier change.
    EXPECT_EQ(Run({"decrypt", "Vault"}, kPassword + "\n").status, 3);
    EXPECT_FALSE(Restored());
    // The key from before the passwd change no longer works, since passwd replaced the key pair.
    EXPECT_EQ(Run({"--quiet", "recover", "Vault"}, key + "\n" + kPassword + "\n" + kPassword + "\n")
                  .status,
              3);
    r = Run({"--quiet", "decrypt", "Vault"}, kNewPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");

    // --no-recovery-key: a new pair without a slot.
    r = Run({"passwd", "--no-recovery-key", "Vault"},
            kNewPassword + "\n" + kPassword + "\n" + kPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(PlainPartOn('C').hasRecovery);
}

} // namespace
} // namespace bs::test

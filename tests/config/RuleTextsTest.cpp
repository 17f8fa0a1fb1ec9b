// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/RuleTexts.h"

#include <gtest/gtest.h>

#include "lang/Catalogue.h"

namespace bs {
namespace {

// The results the loops below walk over. A RuleResult left out of this list is not checked by
// them.
const RuleResult kAllResults[] = {
    RuleResult::Ok,
    RuleResult::FolderListFull,
    RuleResult::NameMissing,
    RuleResult::NameExists,
    RuleResult::NoPassword,
    RuleResult::NoDirectories,
    RuleResult::NameTooLong,
    RuleResult::NameCharacters,
    RuleResult::LastDirectory,
    RuleResult::LocalDisksOnly,
    RuleResult::NotFullPath,
    RuleResult::RootDir,
    RuleResult::PathTooLong,
    RuleResult::ProgramDir,
    RuleResult::DirectoryMissing,
    RuleResult::ConfigDir,
    RuleResult::WindowsDir,
    RuleResult::DirInOtherFolder,
    RuleResult::NoNewFolder,
    RuleResult::MustConfirmPassword,
    RuleResult::PasswordTooShort,
    RuleResult::WrongPasswordChange,
    RuleResult::CannotChangePassword,
    RuleResult::MasterPasswordTooShort,
    RuleResult::MasterPasswordTooLong,
    RuleResult::FirstPasswordsDiffer,
    RuleResult::FirstPasswordTooShort,
    RuleResult::PasswordCharacters,
    RuleResult::StrongPasswordLength,
};

// The three results for which DescribeRule must give no message. Every other result in kAllResults
// must have one.
bool HasCatalogueText(RuleResult result) {
    return result != RuleResult::Ok && result != RuleResult::NotFullPath &&
           result != RuleResult::DirectoryMissing;
}

// For each language a catalogue is built, and DescribeRule must give a message exactly when
// HasCatalogueText says so, each with non-empty text and title. ASSERT stops at the first result
// that breaks this rule.
TEST(DescribeRuleTest, EveryRefusalWithASlotHasTextAndTitleInEveryLanguage) {
    for (Language language : kLanguages) {
        const RuleCatalogue catalogue(language);
        for (RuleResult result : kAllResults) {
            // "Photos" is the folder name put into texts that name a folder.
            const auto message = DescribeRule(result, catalogue.Sources(), "Photos");
            ASSERT_EQ(message.has_value(), HasCatalogueText(result))
                << static_cast<int>(result) << " in " << LanguageName(language);
            if (message) {
                EXPECT_FALSE(message->text.empty()) << static_cast<int>(result);
                EXPECT_FALSE(message->title.empty()) << static_cast<int>(result);
            }
        }
    }
}

// A directory that is a folder's directory, or lies inside one, is said as such; the
// catalogue's own text stays for one around a folder's directory.
TEST(DescribeRuleTest, ADirectoryCheckSaysHowTheDirectoryMeetsTheFolder) {
    // For DirInOtherFolder, check.overlap chooses the wording. Same and Inside get their own
    // texts; Around keeps the catalogue's text. Each text ends with the folder name after two
    // carriage returns.
    const RuleCatalogue catalogue(Language::English);
    DirectoryCheck check;
    check.result = RuleResult::DirInOtherFolder;
    check.folderName = "Photos";
    const struct {
        DirectoryOverlap overlap;
        const char* text;
    } cases[] = {
        {DirectoryOverlap::Same, "This directory already belongs to the folder:\r\rPhotos"},
        {DirectoryOverlap::Inside,
         "This directory lies inside a directory of the folder:\r\rPhotos"},
        {DirectoryOverlap::Around,
         "This directory contains at least one directory that already exists in the "
         "folder:\r\rPhotos"},
    };
    for (const auto& c : cases) {
        check.overlap = c.overlap;
        // "C:\\x" is the directory argument. None of the expected texts show it.
        const auto message = DescribeDirectoryCheck(check, catalogue.Sources(), "C:\\x");
        ASSERT_TRUE(message) << c.text;
        EXPECT_EQ(message->text, c.text);
        EXPECT_EQ(message->title, "Wrong directory selected");
    }
    // In every language the Inside and Around texts must differ, so no language may use one text
    // for both.
    for (Language language : kLanguages) {
        const RuleCatalogue other(language);
        check.overlap = DirectoryOverlap::Inside;
        const auto inside = DescribeDirectoryCheck(check, other.Sources(), "C:\\x");
        check.overlap = DirectoryOverlap::Around;
        const auto around = DescribeDirectoryCheck(check, other.Sources(), "C:\\x");
        ASSERT_TRUE(inside && around);
        EXPECT_NE(inside->text, around->text) << LanguageName(language);
    }
    // Any other refusal as DescribeRule says it.
    check = {};
    check.result = RuleResult::RootDir;
    EXPECT_EQ(DescribeDirectoryCheck(check, catalogue.Sources(), "C:\\")->text,
              "You can not encrypt the root of a drive!");
}

TEST(DescribeRuleTest, EnglishTextsAndTitles) {
    const RuleCatalogue catalogue(Language::English);
    struct Case {
        RuleResult result;
        const char* text;
        const char* title;
    };
    // Texts and titles are compared verbatim, capitals and \r breaks included; PathTooLong even
    // ends with a \r.
    const Case cases[] = {
        {RuleResult::NameMissing, "You must enter a name to the folder.", "Brackenshade"},
        {RuleResult::NameExists, "This foldername already exists!", "Brackenshade"},
        {RuleResult::RootDir, "You can not encrypt the root of a drive!",
         "Wrong directory selected"},
        {RuleResult::LocalDisksOnly, "You can only choose local harddisks.", "Wrong drive"},
        {RuleResult::WindowsDir,
         "You can not encrypt the Windows directory or a \rsubdirectory to Windows. Note though "
         "that you can \renrypt briefcases in Windows",
         "Wrong directory selected"},
        {RuleResult::ProgramDir,
         "This directory holds the encrypted folders of Brackenshade and cannot be protected "
         "itself.",
         "Wrong directory selected"},
        {RuleResult::ConfigDir,
         "This directory holds the settings of Brackenshade (its master password and what it "
         "keeps of every folder) or lies inside them, and cannot be protected.",
         "Wrong directory selected"},
        {RuleResult::DirInOtherFolder,
         "This directory contains at least one directory that already exists in the "
         "folder:\r\rPhotos",
         "Wrong directory selected"},
        {RuleResult::NoNewFolder, "No new folder will be created because of incorrect password",
         "Wrong password"},
        {RuleResult::MustConfirmPassword, "You must confirm the entered password.", "Bad password"},
        {RuleResult::PasswordTooShort, "The password must be at least 8 characters.",
         "Bad password"},
        {RuleResult::StrongPasswordLength,
         "A password for strong protection may have at most 128 characters.", "Bad password"},
        {RuleResult::PasswordCharacters,
         "The password holds a character that Brackenshade cannot store. Please use other "
         "characters.",
         "Bad password"},
        {RuleResult::WrongPasswordChange, "Can not change password, wrong password entered!",
         "Wrong password"},
        {RuleResult::CannotChangePassword,
         "Can not change the password!\r\rEnter new password again (at least 8 characters).",
         "Wrong password"},
        {RuleResult::MasterPasswordTooShort, "Password must be at least 8 characters.",
         "Bad Password"},
        {RuleResult::PathTooLong, "The path is too long. At most 254 characters can be used.\r",
         "Brackenshade - Bad path"},
        // This program's own: the limits filled in, the folder named after a removal refused.
        {RuleResult::MasterPasswordTooLong,
         "A master password has at most 32 characters, and the one typed is longer: type one of "
         "at most 32.",
         "Bad password"},
        {RuleResult::NameTooLong, "A folder name has at most 60 characters. Choose a shorter name.",
         "Brackenshade"},
        {RuleResult::NameCharacters,
         "A folder name can hold only the characters of code page 1252 (Western European). "
         "Choose another name.",
         "Brackenshade"},
        {RuleResult::LastDirectory,
         "A folder keeps at least one directory, and this would remove its last. Add another "
         "directory first, or delete the folder.\r\rPhotos",
         "Brackenshade"},
    };
    for (const Case& c : cases) {
        const auto message = DescribeRule(c.result, catalogue.Sources(), "Photos");
        ASSERT_TRUE(message) << c.text;
        EXPECT_EQ(message->text, c.text);
        EXPECT_EQ(message->title, c.title) << c.text;
    }
}

// Each result draws on a particular source. With only the global texts, NameMissing and
// MasterPasswordTooShort give no message while PasswordTooShort does. A missing source yields
// nullopt, not an empty message.
TEST(DescribeRuleTest, MissingSourceGivesNoMessage) {
    const RuleCatalogue catalogue(Language::English);
    // Only global is set; every other source keeps its default-constructed value.
    RuleTextSources onlyGlobal;
    onlyGlobal.global = &catalogue.global;
    EXPECT_FALSE(DescribeRule(RuleResult::NameMissing, onlyGlobal));
    EXPECT_FALSE(DescribeRule(RuleResult::MasterPasswordTooShort, onlyGlobal));
    EXPECT_TRUE(DescribeRule(RuleResult::PasswordTooShort, onlyGlobal));

    // The folder password dialog has only its own two texts.
    ChangePasswordTexts own;
    // ApplyTexts fills the dialog's own texts for German. DescribeRule must hand back that dialog
    // text and refuse results the dialog has no text for.
    ApplyTexts(Language::German, own);
    RuleTextSources dialog;
    dialog.changePassword = &own;
    EXPECT_EQ(DescribeRule(RuleResult::WrongPasswordChange, dialog)->text,
              own.Msg_WrongPasswordChange.Text());
    EXPECT_FALSE(DescribeRule(RuleResult::MasterPasswordTooShort, dialog));
}

// A catalogue without a language still gives a message, only with empty text. A missing source, by
// contrast, gives none at all.
TEST(DescribeRuleTest, UnknownLanguageLeavesTextsEmpty) {
    const RuleCatalogue catalogue(std::nullopt);
    const auto message = DescribeRule(RuleResult::NameMissing, catalogue.Sources());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "");
}

} // namespace
} // namespace bs

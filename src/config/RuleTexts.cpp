// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/RuleTexts.h"

#include <string>

#include "config/PasswordRules.h"
#include "lang/Catalogue.h"

namespace bs {
namespace {

// The text with every "%s" replaced by the number.
std::string WithLimit(std::string text, std::size_t limit) {
    // Each match is replaced by the decimal digits of limit: "at most %s" with 60 gives "at most
    // 60".
    const std::string value = std::to_string(limit);
    // The next search starts after the inserted digits, so the scan moves past each replacement
    // instead of rescanning it.
    for (std::size_t at = text.find("%s"); at != std::string::npos;
         at = text.find("%s", at + value.size()))
        text.replace(at, 2, value);
    return text;
}

// Takes the message and title slots' Text() in that order, so each case only has to name its two
// slots.
template <class Text, class Title>
std::optional<RuleMessage> From(const Text& text, const Title& title) {
    return RuleMessage{text.Text(), title.Text()};
}

// Several results borrow another result's title. NameTooLong and NameCharacters use NameMissing's
// title, and LastDirectory uses NoDirectories's. Results this switch does not list give nullopt.
std::optional<RuleMessage> FromSetup(RuleResult result, const SetupTexts& t,
                                     std::string_view folderName) {
    switch (result) {
    case RuleResult::FolderListFull:
        return From(t.Setup_Msg_FolderListFull, t.Setup_Title_FolderListFull);
    case RuleResult::NameMissing:
        return From(t.Setup_Msg_NameMissing, t.Setup_Title_NameMissing);
    case RuleResult::NameExists:
        return From(t.Setup_Msg_NameExists, t.Setup_Title_NameExists);
    case RuleResult::NoPassword:
        return From(t.Setup_Msg_NoPassword, t.Setup_Title_NoPassword);
    case RuleResult::NoDirectories:
        return From(t.Setup_Msg_NoDirectories, t.Setup_Title_NoDirectories);
    case RuleResult::NameTooLong:
        // The catalogue text's "%s" becomes kFolderNameMaxLength.
        return RuleMessage{WithLimit(t.Setup_Msg_NameTooLong.Text(), kFolderNameMaxLength),
                           t.Setup_Title_NameMissing.Text()};
    case RuleResult::NameCharacters:
        return From(t.Setup_Msg_NameCharacters, t.Setup_Title_NameMissing);
    case RuleResult::LastDirectory:
        // The folder's name follows the text after two carriage returns, as for DirInOtherFolder.
        return RuleMessage{t.Setup_Msg_LastDirectory.Text() + "\r\r" + std::string(folderName),
                           t.Setup_Title_NoDirectories.Text()};
    case RuleResult::LocalDisksOnly:
        return From(t.Setup_Msg_LocalDisksOnly, t.Setup_Title_WrongDrive);
    case RuleResult::RootDir:
        return From(t.Setup_Msg_RootDir, t.Setup_Title_RootDir);
    case RuleResult::ProgramDir:
        return From(t.Setup_Msg_ProgramDir, t.Setup_Title_ProgramDir);
    case RuleResult::WindowsDir:
        return From(t.Setup_Msg_WindowsDir, t.Setup_Title_WindowsDir);
    case RuleResult::ConfigDir:
        return From(t.Setup_Msg_ConfigDir, t.Setup_Title_ConfigDir);
    case RuleResult::DirInOtherFolder:
        return RuleMessage{t.Text_DirInOtherFolder.Text() + "\r\r" + std::string(folderName),
                           t.Setup_Title_DirInOtherFolder.Text()};
    case RuleResult::NoNewFolder:
        return From(t.Setup_Msg_NoNewFolder, t.Setup_Title_NoNewFolder);
    default:
        return std::nullopt;
    }
}

// Only the general password and path results have a slot here; MasterPasswordTooLong is built in
// DescribeRule because it needs WithLimit.
std::optional<RuleMessage> FromGlobal(RuleResult result, const GlobalTexts& t) {
    switch (result) {
    case RuleResult::MustConfirmPassword:
        return From(t.Msg_MustConfirmPassword, t.Title_BadPassword);
    case RuleResult::PasswordTooShort:
        return From(t.Msg_PasswordTooShort, t.Title_BadPassword);
    case RuleResult::PathTooLong:
        return From(t.Msg_PathTooLong, t.Title_BadPath);
    case RuleResult::PasswordCharacters:
        return From(t.Msg_PasswordCharacters, t.Title_BadPassword);
    case RuleResult::StrongPasswordLength:
        return From(t.Msg_StrongPasswordLength, t.Title_BadPassword);
    default:
        return std::nullopt;
    }
}

// Takes either dialog's copy of the texts, which is why DescribeRule can pass changeCreatePassword
// here.
std::optional<RuleMessage> FromChangePassword(RuleResult result, const ChangePasswordTexts& t) {
    switch (result) {
    case RuleResult::WrongPasswordChange:
        return From(t.Msg_WrongPasswordChange, t.Title_WrongPasswordChange);
    case RuleResult::CannotChangePassword:
        return From(t.Msg_CannotChangePassword, t.Title_CannotChangePassword);
    default:
        return std::nullopt;
    }
}

std::optional<RuleMessage> FromFirstMasterPassword(RuleResult result,
                                                   const FirstMasterPasswordTexts& t) {
    switch (result) {
    case RuleResult::FirstPasswordsDiffer:
        return From(t.Msg_PasswordsDiffer, t.Title_PasswordsDiffer);
    case RuleResult::FirstPasswordTooShort:
        return From(t.Msg_PasswordTooShort, t.Title_BadPassword);
    default:
        return std::nullopt;
    }
}

} // namespace

// The switch lists every enumerator and routes each to the source that holds its slots. A missing
// source yields nullopt rather than an empty message.
std::optional<RuleMessage> DescribeRule(RuleResult result, const RuleTextSources& sources,
                                        std::string_view folderName) {
    switch (result) {
    case RuleResult::Ok:
    // The catalogue has no text for these, so the caller words them itself.
    case RuleResult::NotFullPath:
    case RuleResult::DirectoryMissing:
        return std::nullopt;

    case RuleResult::FolderListFull:
    case RuleResult::NameMissing:
    case RuleResult::NameExists:
    case RuleResult::NoPassword:
    case RuleResult::NoDirectories:
    case RuleResult::NameTooLong:
    case RuleResult::NameCharacters:
    case RuleResult::LastDirectory:
    case RuleResult::LocalDisksOnly:
    case RuleResult::RootDir:
    case RuleResult::ProgramDir:
    case RuleResult::WindowsDir:
    case RuleResult::ConfigDir:
    case RuleResult::DirInOtherFolder:
    case RuleResult::NoNewFolder:
        return sources.setup ? FromSetup(result, *sources.setup, folderName) : std::nullopt;

    case RuleResult::MustConfirmPassword:
    case RuleResult::PasswordTooShort:
    case RuleResult::PathTooLong:
    case RuleResult::PasswordCharacters:
    case RuleResult::StrongPasswordLength:
        return sources.global ? FromGlobal(result, *sources.global) : std::nullopt;

    case RuleResult::WrongPasswordChange:
    case RuleResult::CannotChangePassword: {
        // A ChangeCreatePasswordTexts pointer serves in place of a ChangePasswordTexts one, and
        // the dedicated source wins when both are given. RuleCatalogue fills only
        // changeCreatePassword, so the command-line tool goes through the fallback.
        const ChangePasswordTexts* texts = sources.changePassword;
        if (!texts)
            texts = sources.changeCreatePassword;
        return texts ? FromChangePassword(result, *texts) : std::nullopt;
    }

    case RuleResult::MasterPasswordTooLong:
        if (!sources.global)
            return std::nullopt;
        return RuleMessage{
            WithLimit(sources.global->Msg_MasterPasswordTooLong.Text(), kMasterPasswordMaxLength),
            sources.global->Title_BadPassword.Text()};

    case RuleResult::MasterPasswordTooShort:
        if (!sources.changeCreatePassword)
            return std::nullopt;
        return From(sources.changeCreatePassword->Msg_PasswordTooShort2,
                    sources.changeCreatePassword->Title_BadPassword2);

    case RuleResult::FirstPasswordsDiffer:
    case RuleResult::FirstPasswordTooShort:
        return sources.firstMasterPassword
                   ? FromFirstMasterPassword(result, *sources.firstMasterPassword)
                   : std::nullopt;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return std::nullopt;
}

std::optional<RuleMessage> DescribeDirectoryCheck(const DirectoryCheck& check,
                                                  const RuleTextSources& sources,
                                                  std::string_view subject) {
    // Here subject becomes folderName, which among these results only LastDirectory's text
    // appends.
    if (check.result != RuleResult::DirInOtherFolder)
        return DescribeRule(check.result, sources, subject);
    if (!sources.setup)
        return std::nullopt;
    const SetupTexts& t = *sources.setup;
    std::string text;
    switch (check.overlap) {
    case DirectoryOverlap::Same:
        text = t.Setup_Msg_DirAlreadyInFolder.Text();
        break;
    case DirectoryOverlap::Inside:
        text = t.Setup_Msg_DirInsideFolder.Text();
        break;
    default: // around a folder's directory: the catalogue's own text says it
        // This passes check.folderName, not subject, so the message names the folder whose
        // directory lies inside the checked one.
        return DescribeRule(check.result, sources, check.folderName);
    }
    // Same and Inside both end here: the chosen text, two carriage returns, then the overlapping
    // folder's name.
    return RuleMessage{text + "\r\r" + check.folderName, t.Setup_Title_DirInOtherFolder.Text()};
}

// Each set is filled in the language given; with none, the texts stay empty, as the header states.
RuleCatalogue::RuleCatalogue(std::optional<Language> language) {
    ApplyTexts(language, global);
    ApplyTexts(language, setup);
    ApplyTexts(language, changeCreatePassword);
    ApplyTexts(language, firstMasterPassword);
}

// The pointers refer to this object's members, so the result must not outlive the catalogue.
// changePassword stays null.
RuleTextSources RuleCatalogue::Sources() const {
    RuleTextSources sources;
    sources.global = &global;
    sources.setup = &setup;
    sources.changeCreatePassword = &changeCreatePassword;
    sources.firstMasterPassword = &firstMasterPassword;
    return sources;
}

} // namespace bs

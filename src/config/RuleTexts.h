// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message that a refused rule shows: its text and title from the catalogue's slots.
#include <optional>
#include <string>
#include <string_view>

#include "config/FolderRules.h"
#include "config/RuleResult.h"
#include "lang/DialogTexts.h"
#include "lang/GlobalTexts.h"
#include "lang/Language.h"

namespace bs {

// Where the texts come from; a source that is not given gives no message for its results.
struct RuleTextSources {
    const GlobalTexts* global = nullptr; // MustConfirmPassword, PasswordTooShort, PathTooLong
    const SetupTexts* setup = nullptr;   // the folder, drive and directory rules, NoNewFolder
    // WrongPasswordChange, CannotChangePassword (either dialog's copy).
    const ChangePasswordTexts* changePassword = nullptr;
    const ChangeCreatePasswordTexts* changeCreatePassword = nullptr; // MasterPasswordTooShort
    const FirstMasterPasswordTexts* firstMasterPassword = nullptr;   // FirstPasswords...
};

struct RuleMessage {
    std::string text;
    std::string title;
};

// The message of a refusal; for DirInOtherFolder the text is followed by two carriage returns
// and folderName. nullopt for Ok, for a result the catalogue has no text for (NotFullPath,
// DirectoryMissing: the caller words them) and when the source is not given.
std::optional<RuleMessage> DescribeRule(RuleResult result, const RuleTextSources& sources,
                                        std::string_view folderName = {});

// The message of a refused directory: as DescribeRule, but a directory that is, or lies
// inside, a folder's directory is said as such (the catalogue's own text speaks of one that
// holds a folder's directory). subject: the directory, or for DirInOtherFolder ignored.
std::optional<RuleMessage> DescribeDirectoryCheck(const DirectoryCheck& check,
                                                  const RuleTextSources& sources,
                                                  std::string_view subject = {});

// Every text a rule can show, in one language, for a front end that has no dialogs of its own
// (the command-line tool). With no language every text is empty.
struct RuleCatalogue {
    explicit RuleCatalogue(std::optional<Language> language);
    RuleTextSources Sources() const;

    GlobalTexts global;
    SetupTexts setup;
    ChangeCreatePasswordTexts changeCreatePassword;
    FirstMasterPasswordTexts firstMasterPassword;
};

} // namespace bs

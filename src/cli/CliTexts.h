// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line tool's own texts in the four languages: its lines on standard error, its
// prompts, its summary and its help. The engine's and the dialogs' texts come from the
// catalogue; these are the tool's alone. "%1", "%2", "%3" stand for the values given.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "lang/Language.h"

namespace bs::cli {

enum class CliText {
    UsageHint, // after a usage error
    NoCommand,
    UnknownCommand,  // %1 command
    UnknownOption,   // %1 option
    NeedsValue,      // %1 option
    UnknownLanguage, // %1 name
    ReplaceValue,    // %1 value
    DriveMalformed,  // %1 mapping
    NeedsFolder,
    OneFolder,
    NoArguments,
    CreateNeedsNameAndDir,
    CreateNeedsDir,
    Cancelled,
    CommandFailed,       // %1 command
    InputEnded,          // %1 prompt
    NoSuchFolder,        // %1 name
    ReplaceCancelChosen, // %1 file
    ReplaceNoTerminal,   // %1 file
    ReplaceInputEnded,   // %1 file
    ReplaceCancelled,
    ReplacePrompt, // %1 file
    NoMasterPassword,
    DriveNotMapped,    // %1 drive, %2 letter, %3 drive map file
    DriveNotDirectory, // %1 drive, %2 host directory
    DeleteEncrypted,   // %1 folder
    NotFullPath,       // %1 path
    NoSuchDirectory,   // %1 path
    Refused,
    PromptMasterPassword,
    PromptNewFolderPassword, // %1 folder
    PromptConfirmPassword,
    PromptOldMasterPassword,
    PromptNewMasterPassword,
    PromptConfirmNewMasterPassword,
    PromptPasswordFor,          // %1 folder
    PromptPasswordToSign,       // %1 folder
    PromptNewPasswordFor,       // %1 folder
    PromptNewStrongPasswordFor, // %1 folder
    PromptConfirmNewPassword,
    SummaryEncrypted, // %1 files, %2 size, %3 time
    SummaryDecrypted, // %1 files, %2 size, %3 time
    OneFile,
    ManyFiles,             // %1 count
    TimeLeft,              // %1 time
    ConfigDirMissing,      // %1 directory
    PasswordTooLongCreate, // %1 most characters kept
    PasswordTooLongChange, // %1 most characters kept, %2 folder
    DriveDirMissing,       // %1 drive, %2 host directory
    EditEncrypted,         // %1 folder
    NotADirectoryOf,       // %1 path, %2 folder
    SettingsArgument,      // %1 argument
    SettingsTwice,         // %1 key
    HelpUnknownCommand,    // %1 command
    RecoveryKeyShown,      // %1 folder
    PromptRecoveryKeyFor,  // %1 folder
    RecoveryKeyMistyped,
    RecoveryKeyWrong,     // %1 folder
    NoRecoveryKey,        // %1 folder
    RecoverNotStrong,     // %1 folder
    RecoveredOldPassword, // %1 folder
    // The commands, as the help lists them.
    HelpList,
    HelpMasterPassword,
    HelpCreate,
    HelpConvert,
    HelpDelete,
    HelpEncrypt,
    HelpDecrypt,
    HelpEncryptAll,
    HelpTexts,
    HelpPasswd,
    HelpRecover,
    HelpRename,
    HelpAddDir,
    HelpRemoveDir,
    HelpSettings,
    HelpHelp,
    HelpUsage,    // "usage:"
    HelpCommands, // "commands:"
    HelpOptions,  // "options:"
    HelpFolderIs, // what FOLDER and TYPE stand for
    HelpOptionConfigDir,
    HelpOptionDrive,
    HelpOptionLanguage,
    HelpOptionReplace,
    HelpOptionQuiet,
    HelpOptionStrong,
    HelpOptionAcceptOlder,
    HelpOptionAcceptUnsigned,
    HelpOptionNoRecoveryKey,
    HelpMore, // where more is said: "help COMMAND", the manual page
    RenameArguments,
    DirectoryArguments,
    AtMostArguments,     // %1 count
    AcceptOlderHint,     // after a decryption refused as older
    AcceptUnsignedHint,  // after a decryption of an unsigned archive refused
    DriveNotFixed,       // %1 drive, %2 host directory, %3 its type, %4 letter, %5 drive map file
    AlreadyEncrypted,    // %1 folder
    NotEncrypted,        // %1 folder
    ReplaceKept,         // %1 file, %2 the archived copy's size and time
    SummaryKept,         // %1 files
    OptionNotForCommand, // %1 option, %2 command, %3 the commands it is for
    CreateWithoutStrong, // what --no-recovery-key does nothing for
    HelpExitStatus,      // "exit status:"
    HelpCommonOptions,   // the options every command takes
    StatusDone,
    StatusFailed,
    StatusUsage,
    StatusWrongPassword,
    StatusCancelled,
    Count
};

// The language the tool speaks, chosen once at its start (English until then).
void SetCliLanguage(std::optional<Language> language);
std::optional<Language> CliLanguage();

// The text in the tool's language with %1, %2, %3 replaced by the values given, in UTF-8.
std::string Tr(CliText id, std::initializer_list<std::string_view> values = {});
// The same in a given language (the tests compare the four).
std::string TrIn(Language language, CliText id, std::initializer_list<std::string_view> values);

} // namespace bs::cli

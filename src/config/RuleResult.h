// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outcome of a configuration rule. The rules show nothing themselves: the configuration
// dialog, the password dialogs and the command-line tool turn a refusal into their message
// (RuleTexts.h maps each result to the catalogue's text and title where the catalogue has one).
namespace bs {

enum class RuleResult {
    Ok,

    // Folders and their names.
    FolderListFull, // the folder list already holds the most folders it can take
    NameMissing,    // "You must enter a name to the folder."
    NameExists,     // "This foldername already exists!"
    NoPassword,     // "No password entered!"
    NoDirectories,  // "No directories selected!"
    NameTooLong,    // longer than a folder name may be (kFolderNameMaxLength); never cut
    NameCharacters, // a typed name holds a character code page 1252 lacks
    LastDirectory,  // removing every directory a folder has: it must keep one

    // Drives and directories.
    LocalDisksOnly,   // "You can only choose local harddisks."
    NotFullPath,      // not a full DOS path in its plain form (see NormalizeDirectoryPath)
    RootDir,          // "You can not encrypt the root of a drive!"
    PathTooLong,      // longer than a path of the program may be
    ProgramDir,       // the folder directory at a drive's root, or below it
    DirectoryMissing, // no such directory
    ConfigDir,        // the configuration directory, a directory that holds it, or one inside it
    WindowsDir,       // the Windows or system directory, or below them, and not a briefcase
    DirInOtherFolder, // overlaps a directory of a folder; the folder's name goes with it

    // Passwords.
    NoNewFolder,            // master password wrong before a new folder is made
    MustConfirmPassword,    // "You must confirm the entered password."
    PasswordTooShort,       // "The password must be at least 8 characters."
    WrongPasswordChange,    // "Can not change password, wrong password entered!"
    CannotChangePassword,   // "Can not change the password!\r\rEnter new password again ..."
    MasterPasswordTooShort, // "Password must be at least 8 characters."
    MasterPasswordTooLong,  // more than kMasterPasswordMaxLength characters; never cut
    FirstPasswordsDiffer,   // the first master password and its confirmation differ
    FirstPasswordTooShort,  // the first master password has fewer than 8 characters
    PasswordCharacters,     // a typed password holds a character code page 1252 lacks
    StrongPasswordLength,   // a strong folder's password: more than 128 characters, or not text
};

} // namespace bs

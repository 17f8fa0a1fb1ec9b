// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text slots that dialogs keep as their own fields. Each form embeds its struct and the
// catalogue fills it (ApplyTexts in lang/Catalogue.h). kOwner is the form's class name.
#include "lang/Slots.h"

#include <concepts>
#include <string_view>
#include <type_traits>

namespace bs {

// TForm_Main.
struct MainTexts {
    static constexpr std::string_view kOwner = "TForm_Main";

    SSlot Caption_EncryptButton;  // Button_EncryptDecrypt when the folder can be encrypted
    SSlot Caption_DecryptButton;  // Button_EncryptDecrypt when the folder can be decrypted
    LSlot Text_NoHtmlHelp;        // no HTML Help on this computer; ends with the support address
    LSlot Text_BrowserNoHtmlHelp; // the browser cannot host HTML Help; ends with the address
};

// TForm_ChangePassword (the folder password); TForm_ChangeCreatePassword has its own copy.
struct ChangePasswordTexts {
    static constexpr std::string_view kOwner = "TForm_ChangePassword";

    // New password and confirmation differ, or too short. The Spanish text has 101 characters,
    // one more than a 100-character buffer holds, so this slot is the wider form.
    T255 Msg_CannotChangePassword;
    T100 Title_CannotChangePassword;
    T100 Msg_WrongPasswordChange; // the old password is wrong
    T100 Title_WrongPasswordChange;
};

// TForm_ChangeCreatePassword (the master password).
struct ChangeCreatePasswordTexts : ChangePasswordTexts {
    static constexpr std::string_view kOwner = "TForm_ChangeCreatePassword";

    T100 Msg_PasswordTooShort2; // the new master password is too short
    T100 Title_BadPassword2;
};

// TForm_Setup, the configuration dialog.
struct SetupTexts {
    static constexpr std::string_view kOwner = "TForm_Setup";

    SSlot Text_DirInOtherFolder; // + two carriage returns + the other folder's name
    T100 Setup_Msg_NoDirectories;
    T100 Setup_Title_NoDirectories;
    T100 Setup_Msg_DeleteFolder;
    T100 Setup_Title_DeleteFolder;
    T100 Setup_Msg_NameExists;
    T100 Setup_Title_NameExists;
    T100 Setup_Msg_NameMissing;
    T100 Setup_Title_NameMissing;
    T100 Setup_Msg_NoPassword;
    T100 Setup_Title_NoPassword;
    T100 Setup_Title_DirInOtherFolder;
    T100 Setup_Msg_RootDir;
    T100 Setup_Title_RootDir;
    T400 Setup_Msg_WindowsDir;
    T100 Setup_Title_WindowsDir;
    T100 Setup_Msg_LocalDisksOnly;
    T100 Setup_Title_WrongDrive;
    T100 Setup_Msg_NoNewFolder;
    T100 Setup_Title_NoNewFolder;

    // Added by this program.
    T255 Setup_Msg_FolderListFull; // New refused: the folder list has reached its limit
    T100 Setup_Title_FolderListFull;
    T255 Setup_Msg_ProgramDir; // the directory is the folder directory or lies below it
    T100 Setup_Title_ProgramDir;
    T255 Setup_Msg_ConfigDir; // the directory is the configuration directory, holds or is in it
    T100 Setup_Title_ConfigDir;
    // A typed name the name field could not hold whole: longer than it ("%s": the limit), or
    // with a character code page 1252 lacks. Title Setup_Title_NameMissing.
    T255 Setup_Msg_NameTooLong;
    T255 Setup_Msg_NameCharacters;
    // A directory that is, or lies inside, a directory of a folder (+ two carriage returns and
    // the folder's name; Text_DirInOtherFolder says the third case, a directory around one).
    // Title Setup_Title_DirInOtherFolder.
    T255 Setup_Msg_DirAlreadyInFolder;
    T255 Setup_Msg_DirInsideFolder;
    // Removing every directory of a folder (+ the folder's name); title Setup_Title_NoDirectories.
    T255 Setup_Msg_LastDirectory;
};

// TForm_FirstMasterPassword, added by this program: asks for the first master password when
// the settings file holds none. Its captions are in the caption table.
struct FirstMasterPasswordTexts {
    static constexpr std::string_view kOwner = "TForm_FirstMasterPassword";

    T100 Msg_PasswordTooShort;   // fewer than 8 characters
    T100 Title_BadPassword;      // title of Msg_PasswordTooShort
    T100 Msg_PasswordsDiffer;    // new password and confirmation differ
    T100 Title_PasswordsDiffer;  // title of Msg_PasswordsDiffer
    T400 Msg_NoMasterPassword;   // the user cancelled: what that means, and that we ask again
    T100 Title_NoMasterPassword; // title of Msg_NoMasterPassword
};

// Calls visit(name, slot) for every slot of a dialog's texts, in declaration order.
template <class Texts, class Visit>
requires std::same_as<std::remove_const_t<Texts>, MainTexts>
void ForEachSlot(Texts& t, Visit&& visit) {
    visit("Caption_EncryptButton", t.Caption_EncryptButton);
    visit("Caption_DecryptButton", t.Caption_DecryptButton);
    visit("Text_NoHtmlHelp", t.Text_NoHtmlHelp);
    visit("Text_BrowserNoHtmlHelp", t.Text_BrowserNoHtmlHelp);
}

template <class Texts, class Visit>
requires std::same_as<std::remove_const_t<Texts>, ChangePasswordTexts> ||
    std::same_as<std::remove_const_t<Texts>, ChangeCreatePasswordTexts>
void ForEachSlot(Texts& t, Visit&& visit) {
    visit("Msg_CannotChangePassword", t.Msg_CannotChangePassword);
    visit("Title_CannotChangePassword", t.Title_CannotChangePassword);
    visit("Msg_WrongPasswordChange", t.Msg_WrongPasswordChange);
    visit("Title_WrongPasswordChange", t.Title_WrongPasswordChange);
    if constexpr (std::same_as<std::remove_const_t<Texts>, ChangeCreatePasswordTexts>) {
        visit("Msg_PasswordTooShort2", t.Msg_PasswordTooShort2);
        visit("Title_BadPassword2", t.Title_BadPassword2);
    }
}

template <class Texts, class Visit>
requires std::same_as<std::remove_const_t<Texts>, SetupTexts>
void ForEachSlot(Texts& t, Visit&& visit) {
    visit("Text_DirInOtherFolder", t.Text_DirInOtherFolder);
    visit("Setup_Msg_NoDirectories", t.Setup_Msg_NoDirectories);
    visit("Setup_Title_NoDirectories", t.Setup_Title_NoDirectories);
    visit("Setup_Msg_DeleteFolder", t.Setup_Msg_DeleteFolder);
    visit("Setup_Title_DeleteFolder", t.Setup_Title_DeleteFolder);
    visit("Setup_Msg_NameExists", t.Setup_Msg_NameExists);
    visit("Setup_Title_NameExists", t.Setup_Title_NameExists);
    visit("Setup_Msg_NameMissing", t.Setup_Msg_NameMissing);
    visit("Setup_Title_NameMissing", t.Setup_Title_NameMissing);
    visit("Setup_Msg_NoPassword", t.Setup_Msg_NoPassword);
    visit("Setup_Title_NoPassword", t.Setup_Title_NoPassword);
    visit("Setup_Title_DirInOtherFolder", t.Setup_Title_DirInOtherFolder);
    visit("Setup_Msg_RootDir", t.Setup_Msg_RootDir);
    visit("Setup_Title_RootDir", t.Setup_Title_RootDir);
    visit("Setup_Msg_WindowsDir", t.Setup_Msg_WindowsDir);
    visit("Setup_Title_WindowsDir", t.Setup_Title_WindowsDir);
    visit("Setup_Msg_LocalDisksOnly", t.Setup_Msg_LocalDisksOnly);
    visit("Setup_Title_WrongDrive", t.Setup_Title_WrongDrive);
    visit("Setup_Msg_NoNewFolder", t.Setup_Msg_NoNewFolder);
    visit("Setup_Title_NoNewFolder", t.Setup_Title_NoNewFolder);
    visit("Setup_Msg_FolderListFull", t.Setup_Msg_FolderListFull);
    visit("Setup_Title_FolderListFull", t.Setup_Title_FolderListFull);
    visit("Setup_Msg_ProgramDir", t.Setup_Msg_ProgramDir);
    visit("Setup_Title_ProgramDir", t.Setup_Title_ProgramDir);
    visit("Setup_Msg_ConfigDir", t.Setup_Msg_ConfigDir);
    visit("Setup_Title_ConfigDir", t.Setup_Title_ConfigDir);
    visit("Setup_Msg_NameTooLong", t.Setup_Msg_NameTooLong);
    visit("Setup_Msg_NameCharacters", t.Setup_Msg_NameCharacters);
    visit("Setup_Msg_DirAlreadyInFolder", t.Setup_Msg_DirAlreadyInFolder);
    visit("Setup_Msg_DirInsideFolder", t.Setup_Msg_DirInsideFolder);
    visit("Setup_Msg_LastDirectory", t.Setup_Msg_LastDirectory);
}

template <class Texts, class Visit>
requires std::same_as<std::remove_const_t<Texts>, FirstMasterPasswordTexts>
void ForEachSlot(Texts& t, Visit&& visit) {
    visit("Msg_PasswordTooShort", t.Msg_PasswordTooShort);
    visit("Title_BadPassword", t.Title_BadPassword);
    visit("Msg_PasswordsDiffer", t.Msg_PasswordsDiffer);
    visit("Title_PasswordsDiffer", t.Title_PasswordsDiffer);
    visit("Msg_NoMasterPassword", t.Msg_NoMasterPassword);
    visit("Title_NoMasterPassword", t.Title_NoMasterPassword);
}

} // namespace bs

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue's global slots: the texts of the engine's, the folder set's and the main
// window's messages. Empty (all bytes zero) until a language is applied.
#include "lang/Slots.h"

#include <concepts>
#include <type_traits>

namespace bs {

struct GlobalTexts {
    static constexpr std::string_view kOwner = "Global";

    SSlot Text_PasswordTitlePrefix;
    T100 Text_Encrypting;
    T100 Text_Decrypting;
    T100 Text_Cleaning;
    T255 Title_Warning;
    SSlot Text_MissingDir1;
    SSlot Text_MissingDir2;
    SSlot Text_MissingDir3;
    T100 Text_NoSpace1;
    T100 Text_NoSpace2;
    T100 Title_NoSpace;
    T100 Msg_WrongPasswordEntered;
    T100 Title_WrongPassword;
    T100 Title_Checksum;
    T100 Msg_WrongChecksum;
    T100 Msg_CannotRemoveFile;
    T100 Title_RemoveFileError;
    T100 Msg_CannotRemoveEncrypted;
    T100 Title_EncryptError;
    T100 Msg_CannotCreateDir;
    T100 Title_DecryptError;
    T100 Title_ReadError;
    T100 Msg_ReadFileError;
    T100 Msg_ReadFolderError;
    T100 Title_WriteError;
    T100 Msg_WriteFileError;
    T100 Msg_WriteFolderError;
    T100 Title_BadPath;
    T100 Msg_PathTooLong;
    M26 Text_EncryptedMarker;
    SSlot Text_EncryptedWith;
    SSlot Msg_CannotOpenFolder;
    SSlot Msg_CannotReadFolderName;
    SSlot Msg_CannotReadFolder;
    SSlot Title_FolderReadError;
    T50 Title_BadPassword;
    T100 Msg_PasswordTooShort;
    T100 Msg_MustConfirmPassword;

    // Texts this program adds to the catalogue. A message whose comment says "+ name" is shown
    // as the text, two carriage returns and that name.
    T255 Msg_FileTooLarge;             // a file of 2 GiB or more cannot be stored (+ path); title
                                       // Title_EncryptError
    T255 Msg_FolderBusy;               // another run works on the folder (+ folder name)
    T100 Title_FolderBusy;             // title of Msg_FolderBusy
    T255 Msg_MasterPasswordUnreadable; // the stored master-password code is malformed; title
                                       // "Brackenshade"
    T255 Msg_FolderChanged;   // the disk no longer matches what was shown: left as it is on the
                              // disk (+ folder name)
    T255 Msg_DeleteEncrypted; // a folder to delete is encrypted on the disk (+ folder name)
    T100 Title_FolderChanged; // title of Msg_FolderChanged and Msg_DeleteEncrypted
    T255 Msg_SessionEndNotEncrypted; // followed by the folders the session end left unencrypted
    T255 Msg_TooManyFiles;           // the folder holds more files than one run can record; title
                                     // Title_EncryptError
    T255 Msg_UnableToWrite;          // a settings write failed; "%s" stands for the file's path
    T255 Msg_CannotOpenFile;         // a picture or other file could not be read; "%s" is its path
    T255 Msg_NoSystemTray;      // the desktop has no notification area; the window stays reachable
    T100 Title_NoSystemTray;    // title of Msg_NoSystemTray
    T255 Msg_EncryptIncomplete; // encryption refused: drives of the folder are missing
                                // (+ drive letters); title Title_FolderIncomplete
    T255 Msg_DrivesStillEncrypted;   // decryption restored what was there; these drives were
                                     // missing and stay encrypted (+ drive letters)
    T255 Msg_EncryptPartlyDecrypted; // encryption refused: the folder is decrypted on some
                                     // drives and still encrypted on others (+ drive letters)
    T100 Title_FolderIncomplete;     // title of the three above
    T255 Msg_DriveSkipped;           // a drive cannot hold the folder directory and was left out of
                                     // the folder (+ drive letters); title Title_DriveSkipped
    T100 Title_DriveSkipped;         // title of Msg_DriveSkipped
    T255 Msg_NameNotStorable;        // a host name has no exact DOS form (+ host path); title
                                     // Title_EncryptError
    T255 Msg_MountPointInFolder;     // a file system is mounted below a folder directory (+ host
                                     // path); title Title_EncryptError
    T255 Msg_FolderDirUnsafe;    // a drive's folder directory is not the user's own (+ its path)
    T100 Title_FolderDirUnsafe;  // title of Msg_FolderDirUnsafe
    T255 Msg_FilesChanged;       // files not wiped because they changed (+ their paths); title
                                 // Title_Warning
    T255 Msg_PasswordCharacters; // a typed password holds a character 1252 lacks; title
                                 // Title_BadPassword
    // The built-in help viewer: its title and its buttons.
    T100 Title_Help;
    T100 Caption_HelpContents;
    T100 Caption_HelpBack;
    T100 Caption_HelpForward;
    T100 Caption_HelpInBrowser;
    T255 Msg_StrongDamaged;        // a strong folder's file failed its check (+ folder name); title
                                   // Title_ReadError
    T255 Msg_StrongPasswordLength; // a strong folder's password is too long; Title_BadPassword
    T255 Msg_ConvertNeedsDecrypted; // only a decrypted folder converts (+ name); Title_Warning
    T255 Msg_AlreadyStrong;         // the folder is strong already (+ name); Title_Warning
    T100 Text_FormatGiven;          // the format in folder lists
    T100 Text_FormatStrong;
    // A strong folder's recovery key: the title of its messages, a key that is not one as shown
    // (a typo), one that does not open the folder, a folder without one (+ name each).
    T100 Title_RecoveryKey;
    T255 Msg_RecoveryKeyMistyped;
    T255 Msg_RecoveryKeyWrong;
    T255 Msg_NoRecoveryKey;
    // Under a recovery key shown in the configuration dialog: it counts once OK saves it.
    T255 Text_RecoveryKeyAtOk;
    T255 Msg_TargetDirUnsafe;      // decryption refused: a directory it would write into is not the
                                   // user's own (+ its path); title Title_FolderDirUnsafe
    T255 Msg_SetIdBitsDropped;     // restored without set-user-ID/set-group-ID (+ paths);
                                   // title Title_Warning
    T255 Msg_NamesShortened;       // names too long for the file system, restored shorter (+ each
                                   // archived name and the name given); title Title_Warning
    T255 Msg_DamagedArchiveKept;   // after Msg_WrongChecksum: where the archive's copy was kept
    T255 Msg_DirectoryNotOwn;      // encryption refused: a directory of the folder is not the
                                   // user's alone (+ its path); title Title_FolderDirUnsafe
    T255 Msg_RunNotRemembered;     // encryption stopped: its run could not be recorded (+ the
                                   // file); title Title_WriteError
    T255 Msg_GivenPasswordTooLong; // a new standard password over 15 characters is refused, not
                                   // cut; title Title_BadPassword
    T255 Msg_RestorePending;       // encryption refused: files of the last decryption still wait
                             // under private names (+ the first real name); Title_EncryptError
    T255 Msg_DirectoryMoved;  // decryption undone: a directory it wrote into was moved or replaced
                              // (+ its path); title Title_WriteError
    T255 Msg_PlainCopiesLeft; // after an undone decryption: private files it could not reach in a
                              // directory moved away (+ where the directory was)
    T255 Msg_FilesWaitUnderPrivateNames; // decrypted, but files could not take their names; the
                                         // journal keeps them (+ the first real name)
    // The progress dialog's whole run; "%s" stands for a size, a duration or a number.
    T100 Text_RunBytes;                  // "%s of %s": bytes done, then the run's total
    T100 Text_TimeLeft;                  // the time the run still needs
    T100 Text_FileCount;                 // the files worked on so far
    T100 Text_FileCountOfTotal;          // the same, of the run's total ("%s of %s")
    T100 Text_Version;                   // the About box's version line; "%s" is the version number
    T255 Msg_LastSessionEndNotEncrypted; // at the next start: the last session end left these
                                         // folders unencrypted (+ folder names); title
                                         // Title_LastSessionEnd
    T255 Msg_LastSessionEndMessages;     // at the next start: what the last session end said
                                         // (+ its messages); title Title_LastSessionEnd
    T100 Title_LastSessionEnd;           // title of the two above
    // The replace prompt's two versions of a file: labels, then "<size> bytes, <date time>".
    T100 Text_ReplaceOnDisk;
    T100 Text_ReplaceArchived;
    T100 Text_Bytes;
    // Too little free memory for a strong folder's key derivation (+ name); Title_ReadError.
    T255 Msg_StrongNoMemory;
    // A folder's key or format is not the one remembered for it (+ name); Title_FolderChanged.
    T255 Msg_DefinitionReplaced;
    // Definition files bound to another folder or drive (+ name: drives); Title_FolderChanged.
    T255 Msg_DefinitionMisplaced;
    // A decryption's archives come from different encryptions (+ name: drives);
    // Title_FolderChanged.
    T255 Msg_ArchivesOfDifferentRuns;
    // The archives are older than the last encryption remembered: the question (Yes decrypts
    // them all the same) and the refusal (+ name); title Title_OlderArchive.
    T255 Msg_AskDecryptOlder;
    T255 Msg_OlderArchiveRefused;
    T100 Title_OlderArchive;
    // At the configuration dialog's OK, a folder the user changed has also been changed on the
    // disk: "%s" stands for what changed there (the texts below, ", " between them); the
    // user's changes to it were not written (+ name); Title_FolderChanged.
    T255 Msg_FolderOutOfDate;
    T50 Text_ChangedDeleted;
    T50 Text_ChangedName;
    T50 Text_ChangedDirectories;
    T50 Text_ChangedFormat;
    T50 Text_ChangedPassword;
    T50 Text_ChangedState;
    // An encryption refused: a directory of the folder is the configuration directory, holds
    // it or lies inside it (+ that directory); title Title_EncryptError.
    T255 Msg_ConfigDirInFolder;
    // A master password typed longer than one may be; both "%s" stand for the limit. Title
    // Title_BadPassword.
    T255 Msg_MasterPasswordTooLong;
    // A folder's state in words, for the tool tip and the screen reader's name of its picture.
    T100 Text_StateEncrypted;
    T100 Text_StateDecrypted;
    T100 Text_StatePartly;
    T255 Text_StatePartlyWhy; // the tool tip's second line for the partly state
    // A strong archive whose signature is not the folder's writer key's: someone without the
    // password made it (+ name); Title_ReadError.
    T255 Msg_ArchiveForged;
    // An archive written without the writer key (on a computer that does not keep it): the
    // question (Yes decrypts it all the same) and the refusal (+ name); Title_UnsignedArchive.
    T255 Msg_AskDecryptUnsigned;
    T255 Msg_UnsignedArchiveRefused;
    T100 Title_UnsignedArchive;
    // An encryption wrote the archive unsigned: this computer does not keep the folder's writer
    // key (+ name); Title_Warning.
    T255 Msg_WrittenUnsigned;
    // A definition file of a later format version (+ name); Title_ReadError.
    T255 Msg_NewerFormat;
    // Too little free memory to check a strong folder's password before a change; Title_ReadError.
    T255 Msg_StrongNoMemoryUnchanged;
};

// Calls visit(name, slot) for every slot of the global texts, in declaration order.
template <class Texts, class Visit>
requires std::same_as<std::remove_const_t<Texts>, GlobalTexts>
void ForEachSlot(Texts& t, Visit&& visit) {
    visit("Text_PasswordTitlePrefix", t.Text_PasswordTitlePrefix);
    visit("Text_Encrypting", t.Text_Encrypting);
    visit("Text_Decrypting", t.Text_Decrypting);
    visit("Text_Cleaning", t.Text_Cleaning);
    visit("Title_Warning", t.Title_Warning);
    visit("Text_MissingDir1", t.Text_MissingDir1);
    visit("Text_MissingDir2", t.Text_MissingDir2);
    visit("Text_MissingDir3", t.Text_MissingDir3);
    visit("Text_NoSpace1", t.Text_NoSpace1);
    visit("Text_NoSpace2", t.Text_NoSpace2);
    visit("Title_NoSpace", t.Title_NoSpace);
    visit("Msg_WrongPasswordEntered", t.Msg_WrongPasswordEntered);
    visit("Title_WrongPassword", t.Title_WrongPassword);
    visit("Title_Checksum", t.Title_Checksum);
    visit("Msg_WrongChecksum", t.Msg_WrongChecksum);
    visit("Msg_CannotRemoveFile", t.Msg_CannotRemoveFile);
    visit("Title_RemoveFileError", t.Title_RemoveFileError);
    visit("Msg_CannotRemoveEncrypted", t.Msg_CannotRemoveEncrypted);
    visit("Title_EncryptError", t.Title_EncryptError);
    visit("Msg_CannotCreateDir", t.Msg_CannotCreateDir);
    visit("Title_DecryptError", t.Title_DecryptError);
    visit("Title_ReadError", t.Title_ReadError);
    visit("Msg_ReadFileError", t.Msg_ReadFileError);
    visit("Msg_ReadFolderError", t.Msg_ReadFolderError);
    visit("Title_WriteError", t.Title_WriteError);
    visit("Msg_WriteFileError", t.Msg_WriteFileError);
    visit("Msg_WriteFolderError", t.Msg_WriteFolderError);
    visit("Title_BadPath", t.Title_BadPath);
    visit("Msg_PathTooLong", t.Msg_PathTooLong);
    visit("Text_EncryptedMarker", t.Text_EncryptedMarker);
    visit("Text_EncryptedWith", t.Text_EncryptedWith);
    visit("Msg_CannotOpenFolder", t.Msg_CannotOpenFolder);
    visit("Msg_CannotReadFolderName", t.Msg_CannotReadFolderName);
    visit("Msg_CannotReadFolder", t.Msg_CannotReadFolder);
    visit("Title_FolderReadError", t.Title_FolderReadError);
    visit("Title_BadPassword", t.Title_BadPassword);
    visit("Msg_PasswordTooShort", t.Msg_PasswordTooShort);
    visit("Msg_MustConfirmPassword", t.Msg_MustConfirmPassword);
    visit("Msg_FileTooLarge", t.Msg_FileTooLarge);
    visit("Msg_FolderBusy", t.Msg_FolderBusy);
    visit("Title_FolderBusy", t.Title_FolderBusy);
    visit("Msg_MasterPasswordUnreadable", t.Msg_MasterPasswordUnreadable);
    visit("Msg_FolderChanged", t.Msg_FolderChanged);
    visit("Msg_DeleteEncrypted", t.Msg_DeleteEncrypted);
    visit("Title_FolderChanged", t.Title_FolderChanged);
    visit("Msg_SessionEndNotEncrypted", t.Msg_SessionEndNotEncrypted);
    visit("Msg_TooManyFiles", t.Msg_TooManyFiles);
    visit("Msg_UnableToWrite", t.Msg_UnableToWrite);
    visit("Msg_CannotOpenFile", t.Msg_CannotOpenFile);
    visit("Msg_NoSystemTray", t.Msg_NoSystemTray);
    visit("Title_NoSystemTray", t.Title_NoSystemTray);
    visit("Msg_EncryptIncomplete", t.Msg_EncryptIncomplete);
    visit("Msg_DrivesStillEncrypted", t.Msg_DrivesStillEncrypted);
    visit("Msg_EncryptPartlyDecrypted", t.Msg_EncryptPartlyDecrypted);
    visit("Title_FolderIncomplete", t.Title_FolderIncomplete);
    visit("Msg_DriveSkipped", t.Msg_DriveSkipped);
    visit("Title_DriveSkipped", t.Title_DriveSkipped);
    visit("Msg_NameNotStorable", t.Msg_NameNotStorable);
    visit("Msg_MountPointInFolder", t.Msg_MountPointInFolder);
    visit("Msg_FolderDirUnsafe", t.Msg_FolderDirUnsafe);
    visit("Title_FolderDirUnsafe", t.Title_FolderDirUnsafe);
    visit("Msg_FilesChanged", t.Msg_FilesChanged);
    visit("Msg_PasswordCharacters", t.Msg_PasswordCharacters);
    visit("Title_Help", t.Title_Help);
    visit("Caption_HelpContents", t.Caption_HelpContents);
    visit("Caption_HelpBack", t.Caption_HelpBack);
    visit("Caption_HelpForward", t.Caption_HelpForward);
    visit("Caption_HelpInBrowser", t.Caption_HelpInBrowser);
    visit("Msg_StrongDamaged", t.Msg_StrongDamaged);
    visit("Msg_StrongPasswordLength", t.Msg_StrongPasswordLength);
    visit("Msg_ConvertNeedsDecrypted", t.Msg_ConvertNeedsDecrypted);
    visit("Msg_AlreadyStrong", t.Msg_AlreadyStrong);
    visit("Text_FormatGiven", t.Text_FormatGiven);
    visit("Text_FormatStrong", t.Text_FormatStrong);
    visit("Title_RecoveryKey", t.Title_RecoveryKey);
    visit("Msg_RecoveryKeyMistyped", t.Msg_RecoveryKeyMistyped);
    visit("Msg_RecoveryKeyWrong", t.Msg_RecoveryKeyWrong);
    visit("Msg_NoRecoveryKey", t.Msg_NoRecoveryKey);
    visit("Text_RecoveryKeyAtOk", t.Text_RecoveryKeyAtOk);
    visit("Msg_TargetDirUnsafe", t.Msg_TargetDirUnsafe);
    visit("Msg_SetIdBitsDropped", t.Msg_SetIdBitsDropped);
    visit("Msg_NamesShortened", t.Msg_NamesShortened);
    visit("Msg_DamagedArchiveKept", t.Msg_DamagedArchiveKept);
    visit("Msg_DirectoryNotOwn", t.Msg_DirectoryNotOwn);
    visit("Msg_RunNotRemembered", t.Msg_RunNotRemembered);
    visit("Msg_GivenPasswordTooLong", t.Msg_GivenPasswordTooLong);
    visit("Msg_RestorePending", t.Msg_RestorePending);
    visit("Msg_DirectoryMoved", t.Msg_DirectoryMoved);
    visit("Msg_PlainCopiesLeft", t.Msg_PlainCopiesLeft);
    visit("Msg_FilesWaitUnderPrivateNames", t.Msg_FilesWaitUnderPrivateNames);
    visit("Text_RunBytes", t.Text_RunBytes);
    visit("Text_TimeLeft", t.Text_TimeLeft);
    visit("Text_FileCount", t.Text_FileCount);
    visit("Text_FileCountOfTotal", t.Text_FileCountOfTotal);
    visit("Text_Version", t.Text_Version);
    visit("Msg_LastSessionEndNotEncrypted", t.Msg_LastSessionEndNotEncrypted);
    visit("Msg_LastSessionEndMessages", t.Msg_LastSessionEndMessages);
    visit("Title_LastSessionEnd", t.Title_LastSessionEnd);
    visit("Text_ReplaceOnDisk", t.Text_ReplaceOnDisk);
    visit("Text_ReplaceArchived", t.Text_ReplaceArchived);
    visit("Text_Bytes", t.Text_Bytes);
    visit("Msg_StrongNoMemory", t.Msg_StrongNoMemory);
    visit("Msg_DefinitionReplaced", t.Msg_DefinitionReplaced);
    visit("Msg_DefinitionMisplaced", t.Msg_DefinitionMisplaced);
    visit("Msg_ArchivesOfDifferentRuns", t.Msg_ArchivesOfDifferentRuns);
    visit("Msg_AskDecryptOlder", t.Msg_AskDecryptOlder);
    visit("Msg_OlderArchiveRefused", t.Msg_OlderArchiveRefused);
    visit("Title_OlderArchive", t.Title_OlderArchive);
    visit("Msg_FolderOutOfDate", t.Msg_FolderOutOfDate);
    visit("Text_ChangedDeleted", t.Text_ChangedDeleted);
    visit("Text_ChangedName", t.Text_ChangedName);
    visit("Text_ChangedDirectories", t.Text_ChangedDirectories);
    visit("Text_ChangedFormat", t.Text_ChangedFormat);
    visit("Text_ChangedPassword", t.Text_ChangedPassword);
    visit("Text_ChangedState", t.Text_ChangedState);
    visit("Msg_ConfigDirInFolder", t.Msg_ConfigDirInFolder);
    visit("Msg_MasterPasswordTooLong", t.Msg_MasterPasswordTooLong);
    visit("Text_StateEncrypted", t.Text_StateEncrypted);
    visit("Text_StateDecrypted", t.Text_StateDecrypted);
    visit("Text_StatePartly", t.Text_StatePartly);
    visit("Text_StatePartlyWhy", t.Text_StatePartlyWhy);
    visit("Msg_ArchiveForged", t.Msg_ArchiveForged);
    visit("Msg_AskDecryptUnsigned", t.Msg_AskDecryptUnsigned);
    visit("Msg_UnsignedArchiveRefused", t.Msg_UnsignedArchiveRefused);
    visit("Title_UnsignedArchive", t.Title_UnsignedArchive);
    visit("Msg_WrittenUnsigned", t.Msg_WrittenUnsigned);
    visit("Msg_NewerFormat", t.Msg_NewerFormat);
    visit("Msg_StrongNoMemoryUnchanged", t.Msg_StrongNoMemoryUnchanged);
}

// The program's one set of global slots (one language per process).
GlobalTexts& Texts();

} // namespace bs

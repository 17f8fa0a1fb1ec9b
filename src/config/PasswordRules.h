// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the password dialogs and of the command-line tool's password commands. Each
// rule takes the texts as the entry fields hold them (FieldText cuts typed text to a field's
// width) and returns the first refusal in the dialogs' order, or Ok.
//
// The dialogs first look for an empty field (FirstEmptyField over the fields in tab order;
// only fields that are enabled take part) and put the focus there without a message; only
// when no field is empty do they apply the rule. A front end without fields skips that step:
// an empty text then meets the rule like any other text.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "config/RuleResult.h"

namespace bs {

inline constexpr std::size_t kPasswordMinLength = 8;
inline constexpr std::size_t kFolderPasswordKept = 15;       // a definition keeps this many
inline constexpr std::size_t kStrongPasswordMaxLength = 128; // characters, never cut
// What a strong password's entry field holds, in UTF-16 units. A character after NFC is typed
// as at most four code points of at most two units each, so a field of this width never cuts
// a password of 128 characters, and text it had to cut is over 128 and refused whole.
inline constexpr std::size_t kStrongPasswordFieldUnits = 8 * kStrongPasswordMaxLength + 1;
inline constexpr std::size_t kPasswordFieldWidth = 32;     // every password field takes this many
inline constexpr std::size_t kMasterPromptFieldWidth = 32; // the prompt before a new folder
inline constexpr std::size_t kNewFolderNameFieldWidth = 32;
inline constexpr std::size_t kFolderNameFieldWidth = 60; // the configuration dialog's name field
// A master password has at most as many characters as its fields take: a longer one typed
// where no field cuts it (the command-line tool) is refused, never cut.
inline constexpr std::size_t kMasterPasswordMaxLength = kPasswordFieldWidth;

// What an entry field of the given width holds when text is typed or pasted into it.
std::string FieldText(std::string_view typed, std::size_t width);

// A password typed as UTF-8 (the command-line tool's input) in the program's code page 1252.
// PasswordCharacters when a character has no 1252 form: it would become '?', and any other
// such character would then open the folder too. The dialogs' fields never let one in.
RuleResult ConvertTypedPassword(std::string_view typed, std::string& cp1252);

// The index of the first empty text, in the order given; nullopt when none is empty.
std::optional<std::size_t> FirstEmptyField(std::initializer_list<std::string_view> fields);

// The part of a folder password that is kept: its first 15 characters.
std::string CutFolderPassword(std::string_view password);

// A new folder's password and its confirmation: equal (MustConfirmPassword), then at least 8
// characters (PasswordTooShort). The caller keeps CutFolderPassword(password).
RuleResult CheckNewFolderPassword(std::string_view password, std::string_view confirmation);

// A strong folder's password (UTF-8, any Unicode character) and its confirmation, both as
// typed: equal after NFC normalisation (MustConfirmPassword), at least 8 characters
// (PasswordTooShort) and at most 128 (StrongPasswordLength, also for text that is not UTF-8).
// Nothing is cut: the caller keeps the password whole.
RuleResult CheckNewStrongPassword(std::string_view password, std::string_view confirmation);

// Setting or changing a folder's password. The old password is asked only when the folder has
// one (currentPassword not empty) and must equal it exactly, unshortened
// (WrongPasswordChange); then new and confirmation must be equal and at least 8 characters
// (CannotChangePassword). The caller sets CutFolderPassword(newPassword).
RuleResult CheckFolderPasswordChange(std::string_view currentPassword, std::string_view oldPassword,
                                     std::string_view newPassword, std::string_view confirmation);

// Changing the master password: the old one must match the stored code (WrongPasswordChange),
// new and confirmation must be equal (CannotChangePassword), and the new one at least 8
// characters (MasterPasswordTooShort). The caller stores EncodeMasterPassword(newPassword).
RuleResult CheckMasterPasswordChange(std::string_view code, std::string_view oldPassword,
                                     std::string_view newPassword, std::string_view confirmation);

// A master password as typed, before any other rule: at most kMasterPasswordMaxLength
// characters (MasterPasswordTooLong). Cutting it would let every text that begins with the
// same 32 characters open it.
RuleResult CheckMasterPasswordLength(std::string_view password);

// Choosing the first master password when none is stored: new and confirmation equal
// (FirstPasswordsDiffer), at least 8 characters (FirstPasswordTooShort).
RuleResult CheckFirstMasterPassword(std::string_view newPassword, std::string_view confirmation);

// The master password typed before a new folder is made (NoNewFolder when it does not match).
RuleResult CheckMasterPasswordEntry(std::string_view code, std::string_view entered);

} // namespace bs

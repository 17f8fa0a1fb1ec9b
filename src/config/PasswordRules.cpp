// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/PasswordRules.h"

#include "cipher/strong/StrongPassword.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/MasterPassword.h"

namespace bs {

// When Utf8ToCp1252 fails, whatever it left in cp1252 is wiped with SecureClear, so a refused
// password leaves none of its bytes in the caller's string.
RuleResult ConvertTypedPassword(std::string_view typed, std::string& cp1252) {
    if (Utf8ToCp1252(typed, cp1252))
        return RuleResult::Ok;
    SecureClear(cp1252);
    return RuleResult::PasswordCharacters;
}

// substr keeps text that is shorter than the width whole: 40 typed characters in a field of width
// 32 give the first 32, and 10 stay 10.
std::string FieldText(std::string_view typed, std::size_t width) {
    return std::string(typed.substr(0, width));
}

// Indices count from 0 in the order given: {"a", "", ""} gives 1, the first empty one. An empty
// list gives nullopt.
std::optional<std::size_t> FirstEmptyField(std::initializer_list<std::string_view> fields) {
    std::size_t index = 0;
    for (std::string_view field : fields) {
        if (field.empty())
            return index;
        ++index;
    }
    return std::nullopt;
}

std::string CutFolderPassword(std::string_view password) {
    return std::string(password.substr(0, kFolderPasswordKept));
}

// Equality is tested first, so two different short texts report MustConfirmPassword, not
// PasswordTooShort. The length is read from confirmation, which equals password by then.
RuleResult CheckNewFolderPassword(std::string_view password, std::string_view confirmation) {
    if (password != confirmation)
        return RuleResult::MustConfirmPassword;
    if (confirmation.size() < kPasswordMinLength)
        return RuleResult::PasswordTooShort;
    return RuleResult::Ok;
}

// Both normalised copies are cleared before any return. When they are missing or differ while the
// raw texts are equal, normalisation itself failed, so the refusal is StrongPasswordLength. Texts
// that differ as typed give MustConfirmPassword.
RuleResult CheckNewStrongPassword(std::string_view password, std::string_view confirmation) {
    auto normalised = strong::NormalisePassword(password);
    auto confirmed = strong::NormalisePassword(confirmation);
    const bool same = normalised && confirmed && *normalised == *confirmed;
    if (normalised)
        SecureClear(*normalised);
    if (confirmed)
        SecureClear(*confirmed);
    if (!same)
        return password == confirmation ? RuleResult::StrongPasswordLength
                                        : RuleResult::MustConfirmPassword;
    // Reached only when both texts normalised and agree. The bounds apply to characters, not
    // bytes: 8 to 128 inclusive pass.
    const std::optional<std::size_t> characters = strong::PasswordCharacters(password);
    if (*characters < kPasswordMinLength)
        return RuleResult::PasswordTooShort;
    if (*characters > kStrongPasswordMaxLength)
        return RuleResult::StrongPasswordLength;
    return RuleResult::Ok;
}

// With no current password, oldPassword is not looked at. A new password that differs from its
// confirmation and one that is too short both give the same CannotChangePassword.
RuleResult CheckFolderPasswordChange(std::string_view currentPassword, std::string_view oldPassword,
                                     std::string_view newPassword, std::string_view confirmation) {
    if (!currentPassword.empty() && oldPassword != currentPassword)
        return RuleResult::WrongPasswordChange;
    if (newPassword != confirmation || confirmation.size() < kPasswordMinLength)
        return RuleResult::CannotChangePassword;
    return RuleResult::Ok;
}

// A stored code that is not well formed matches nothing, so every change is then refused as
// WrongPasswordChange.
RuleResult CheckMasterPasswordChange(std::string_view code, std::string_view oldPassword,
                                     std::string_view newPassword, std::string_view confirmation) {
    if (!MatchMasterPassword(code, oldPassword))
        return RuleResult::WrongPasswordChange;
    if (newPassword != confirmation)
        return RuleResult::CannotChangePassword;
    if (newPassword.size() < kPasswordMinLength)
        return RuleResult::MasterPasswordTooShort;
    return RuleResult::Ok;
}

// Counts bytes of the 1252 text: 32 passes, 33 is refused.
RuleResult CheckMasterPasswordLength(std::string_view password) {
    return password.size() > kMasterPasswordMaxLength ? RuleResult::MasterPasswordTooLong
                                                      : RuleResult::Ok;
}

RuleResult CheckFirstMasterPassword(std::string_view newPassword, std::string_view confirmation) {
    if (newPassword != confirmation)
        return RuleResult::FirstPasswordsDiffer;
    if (newPassword.size() < kPasswordMinLength)
        return RuleResult::FirstPasswordTooShort;
    return RuleResult::Ok;
}

RuleResult CheckMasterPasswordEntry(std::string_view code, std::string_view entered) {
    return MatchMasterPassword(code, entered) ? RuleResult::Ok : RuleResult::NoNewFolder;
}

} // namespace bs

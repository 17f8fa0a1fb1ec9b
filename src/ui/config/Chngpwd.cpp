// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/Chngpwd.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "config/RuleTexts.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"
#include "ui/config/RecoveryKeyDialogs.h"

namespace bs {

// The check box is made directly and given an objectName so that SetFormCaptions can find it and
// write its caption.
TForm_ChangePassword::TForm_ChangePassword(QWidget* parent)
    : TPasswordDialog("TForm_ChangePassword", 352, 127, false, Placement::BesideFolderPanel,
                      parent) {
    Edit_OldPassword =
        MakeEdit("Edit_OldPassword", QRect(128, 8, 136, 21), kPasswordFieldWidth, true);
    Edit_NewPassword =
        MakeEdit("Edit_NewPassword", QRect(128, 38, 136, 21), kPasswordFieldWidth, true);
    Edit_ConfirmPassword =
        MakeEdit("Edit_ConfirmPassword", QRect(128, 68, 136, 21), kPasswordFieldWidth, true);
    Label_OldPassword = MakeLabel("Label_OldPassword", QRect(8, 11, 116, 16), Edit_OldPassword);
    Label_NewPassword = MakeLabel("Label_NewPassword", QRect(8, 41, 116, 16), Edit_NewPassword);
    Label_ConfirmPassword =
        MakeLabel("Label_ConfirmPassword", QRect(8, 71, 116, 16), Edit_ConfirmPassword);
    CheckBox_RecoveryKey = new QCheckBox(this);
    CheckBox_RecoveryKey->setObjectName(QStringLiteral("CheckBox_RecoveryKey"));
    CheckBox_RecoveryKey->setGeometry(QRect(128, 98, 216, 21));
    Button_OK = MakeButton("Button_OK", QRect(272, 8, 72, 25));
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(272, 40, 72, 25));
    setTabOrder(Edit_OldPassword, Edit_NewPassword);
    setTabOrder(Edit_NewPassword, Edit_ConfirmPassword);
    setTabOrder(Edit_ConfirmPassword, CheckBox_RecoveryKey);
    setTabOrder(CheckBox_RecoveryKey, Button_OK);
    setTabOrder(Button_OK, Button_Cancel);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_ChangePassword::Button_OKClick);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetFormCaptions(this, "TForm_ChangePassword", std::nullopt);
}

void TForm_ChangePassword::FormShow() {
    // FormShow depends on the folder bound by SetFolder beforehand. The old field is strong only
    // while the folder already is strong. The new fields follow StrongTarget, so in a conversion
    // the old field stays plain while the new ones are strong.
    SetStrongPasswordField(Edit_OldPassword, folder_ && folder_->Format == FolderFormat::Strong);
    SetStrongPasswordField(Edit_NewPassword, StrongTarget());
    SetStrongPasswordField(Edit_ConfirmPassword, StrongTarget());
    CheckBox_RecoveryKey->setVisible(StrongTarget());
    // Ticked again on each showing, so a recovery key is asked for unless the user clears the box
    // this time.
    CheckBox_RecoveryKey->setChecked(true);
    // Without a folder, the old field and its label keep the enabled state they had before.
    if (folder_) {
        const bool hasPassword = folder_->HasPassword();
        Label_OldPassword->setEnabled(hasPassword);
        Edit_OldPassword->setEnabled(hasPassword);
    }
    Edit_OldPassword->clear();
    Edit_NewPassword->clear();
    Edit_ConfirmPassword->clear();
    // The focus goes to the first field that takes input.
    if (Edit_OldPassword->isEnabled())
        Edit_OldPassword->setFocus();
    else
        Edit_NewPassword->setFocus();
}

// True when a conversion was asked for, or when the folder is already strong. Button_OKClick
// checks for a folder before it relies on this.
bool TForm_ChangePassword::StrongTarget() const {
    return toStrong_ || (folder_ && folder_->Format == FolderFormat::Strong);
}

// Needs a bound folder. With askOld false, the old password is not checked at all.
void TForm_ChangePassword::AcceptStrong(bool askOld) {
    const bool wasStrong = folder_->Format == FolderFormat::Strong;
    std::string oldPassword = wasStrong ? TypedText(Edit_OldPassword) : EditText(Edit_OldPassword);
    // The check has three branches: when the old password is not asked, it passes; for a strong
    // folder, the folder checks it against its key; for a plain folder, it is compared with the
    // stored Password.
    const strong::Status checked = !askOld     ? strong::Status::Ok
                                   : wasStrong ? folder_->CheckStrongPassword(oldPassword)
                                   : oldPassword == folder_->Password
                                       ? strong::Status::Ok
                                       : strong::Status::WrongPassword;
    // Too little memory to derive the key says nothing of the password.
    if (checked == strong::Status::OutOfMemory) {
        SecureClear(oldPassword);
        ShowMessage(this, Texts().Msg_StrongNoMemoryUnchanged.Text(),
                    Texts().Title_ReadError.Text(), BoxIcon::Error);
        return;
    }
    if (checked != strong::Status::Ok) {
        ShowMessage(this, Slots.Msg_WrongPasswordChange.Text(),
                    Slots.Title_WrongPasswordChange.Text(), BoxIcon::Error);
        FocusFaultyField(Edit_OldPassword);
        return;
    }
    SecureClear(oldPassword);
    // When AcceptNewStrongPassword refuses the new password, the dialog stays open and nothing has
    // changed.
    if (!AcceptNewStrongPassword(this, Edit_NewPassword, Edit_ConfirmPassword))
        return;
    std::string newPassword = TypedText(Edit_NewPassword);
    std::string recoveryText;
    // A null pointer when the box is not ticked, so no recovery key text is requested.
    std::string* recovery = CheckBox_RecoveryKey->isChecked() ? &recoveryText : nullptr;
    // A new key pair (and recovery key) every time: an old definition file and the old
    // password open nothing encrypted afterwards. An encrypted folder is refused (its archives
    // are sealed to the pair being replaced); the editor offers no change then anyway.
    const bool set = wasStrong ? folder_->SetStrongPassword(newPassword, recovery)
                               : folder_->ConvertToStrong(newPassword, recovery);
    // Cleared whether or not the folder took the password.
    SecureClear(newPassword);
    if (set)
        ShowRecoveryKey(this, folder_->Name, recoveryText, true);
    // A refused change closes the dialog with mrCancel; it does not keep the dialog open.
    done(set ? mrOk : mrCancel);
}

void TForm_ChangePassword::Button_OKClick() {
    // Whether the old field is enabled was decided by FormShow from the folder's HasPassword.
    const bool askOld = Edit_OldPassword->isEnabled();
    const std::string oldPassword = EditText(Edit_OldPassword);
    const std::string newPassword = EditText(Edit_NewPassword);
    const std::string confirmation = EditText(Edit_ConfirmPassword);

    // Only the fields that are enabled take part in the search for an empty one.
    std::vector<QLineEdit*> fields;
    if (askOld)
        fields.push_back(Edit_OldPassword);
    fields.push_back(Edit_NewPassword);
    fields.push_back(Edit_ConfirmPassword);
    // `fields` and the list passed here hold the same fields in the same order, so the index maps
    // straight to a field. Without the old field, a filled new password and an empty confirmation
    // give 1, which is Edit_ConfirmPassword.
    const std::optional<std::size_t> empty =
        askOld ? FirstEmptyField({oldPassword, newPassword, confirmation})
               : FirstEmptyField({newPassword, confirmation});
    if (empty) {
        fields[*empty]->setFocus();
        return;
    }
    // Without a folder there is no password to set.
    if (!folder_) {
        done(mrCancel);
        return;
    }
    // Strong targets leave here, so the rule check and the length limit below apply only to plain
    // passwords.
    if (StrongTarget()) {
        AcceptStrong(askOld);
        return;
    }
    // The old password is compared only when its field is asked for.
    const std::string current = askOld ? folder_->Password : std::string();
    switch (CheckFolderPasswordChange(current, oldPassword, newPassword, confirmation)) {
    case RuleResult::Ok:
        break;
    case RuleResult::WrongPasswordChange:
        ShowMessage(this, Slots.Msg_WrongPasswordChange.Text(),
                    Slots.Title_WrongPasswordChange.Text(), BoxIcon::Error);
        FocusFaultyField(Edit_OldPassword);
        return;
    default: // CannotChangePassword: too short, or the confirmation differs
        ShowMessage(this, Slots.Msg_CannotChangePassword.Text(),
                    Slots.Title_CannotChangePassword.Text(), BoxIcon::Error);
        FocusFaultyField(Edit_NewPassword);
        return;
    }
    // A new password is never cut: a longer one is refused, as the command-line tool does.
    if (newPassword.size() > kFolderPasswordKept) {
        const GlobalTexts& texts = bs::Texts();
        ShowMessage(this, texts.Msg_GivenPasswordTooLong.Text(), texts.Title_BadPassword.Text(),
                    BoxIcon::Error);
        FocusFaultyField(Edit_NewPassword);
        return;
    }
    // Reaching this line means every check passed. The password is stored on the folder, and only
    // then does the dialog close with mrOk.
    folder_->SetPassword(EditText(Edit_NewPassword));
    done(mrOk);
}

} // namespace bs

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/ChangeCreatePassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ShortString.h"
#include "config/MasterPassword.h"
#include "config/PasswordRules.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"

namespace bs {

// The edits are made before their labels so that each label can be handed the edit it belongs to.
TForm_ChangeCreatePassword::TForm_ChangeCreatePassword(QWidget* parent)
    : TPasswordDialog("TForm_ChangeCreatePassword", 396, 103, true, Placement::BesideFolderPanel,
                      parent) {
    Edit_OldPassword =
        MakeEdit("Edit_OldPassword", QRect(128, 8, 170, 21), kPasswordFieldWidth, true);
    Edit_NewPassword =
        MakeEdit("Edit_NewPassword", QRect(128, 38, 170, 21), kPasswordFieldWidth, true);
    Edit_ConfirmPassword =
        MakeEdit("Edit_ConfirmPassword", QRect(128, 68, 170, 21), kPasswordFieldWidth, true);
    Label_OldPassword = MakeLabel("Label_OldPassword", QRect(8, 11, 116, 16), Edit_OldPassword);
    Label_NewPassword = MakeLabel("Label_NewPassword", QRect(8, 41, 116, 16), Edit_NewPassword);
    Label_ConfirmPassword =
        MakeLabel("Label_ConfirmPassword", QRect(8, 71, 116, 16), Edit_ConfirmPassword);
    Button_OK = MakeButton("Button_OK", QRect(312, 8, 75, 25));
    // As the default button, OK also answers Enter pressed in any of the fields.
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(312, 40, 75, 25));
    // The tab order runs old, new, confirmation, OK, Cancel, whatever order the widgets were made
    // in.
    setTabOrder(Edit_OldPassword, Edit_NewPassword);
    setTabOrder(Edit_NewPassword, Edit_ConfirmPassword);
    setTabOrder(Edit_ConfirmPassword, Button_OK);
    setTabOrder(Button_OK, Button_Cancel);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_ChangeCreatePassword::Button_OKClick);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Captions come last: SetFormCaptions finds the controls by objectName, so they must exist by
    // then.
    SetFormCaptions(this, "TForm_ChangeCreatePassword", std::nullopt);
}

void TForm_ChangeCreatePassword::SetMasterPasswordCode(const std::string& code) {
    // Kept in the same short form as the code Button_OKClick stores on success.
    code_ = Short(code);
}

// Runs on each showing, so text typed the last time the dialog was open is never offered again.
void TForm_ChangeCreatePassword::FormShow() {
    Edit_OldPassword->setEnabled(true);
    Edit_OldPassword->clear();
    Edit_NewPassword->clear();
    Edit_ConfirmPassword->clear();
    Edit_OldPassword->setFocus();
}

// An empty field only takes the focus; no message is shown and the dialog stays open.
// FirstEmptyField's index follows the order of `fields`: with the old password filled in and the
// new one empty, it gives 1 and Edit_NewPassword gets the focus.
void TForm_ChangeCreatePassword::Button_OKClick() {
    QLineEdit* const fields[] = {Edit_OldPassword, Edit_NewPassword, Edit_ConfirmPassword};
    const std::string oldPassword = EditText(Edit_OldPassword);
    const std::string newPassword = EditText(Edit_NewPassword);
    const std::string confirmation = EditText(Edit_ConfirmPassword);
    if (auto empty = FirstEmptyField({oldPassword, newPassword, confirmation})) {
        fields[*empty]->setFocus();
        return;
    }
    // Only on Ok is code_ replaced, with the new password encoded, ready for
    // GetMasterPasswordCode. After every other result code_ keeps the caller's code and the dialog
    // stays open.
    switch (CheckMasterPasswordChange(code_, oldPassword, newPassword, confirmation)) {
    case RuleResult::Ok:
        code_ = Short(EncodeMasterPassword(newPassword));
        done(mrOk);
        return;
    case RuleResult::WrongPasswordChange:
        ShowMessage(this, Slots.Msg_WrongPasswordChange.Text(),
                    Slots.Title_WrongPasswordChange.Text(), BoxIcon::Error);
        FocusFaultyField(Edit_OldPassword);
        return;
    case RuleResult::MasterPasswordTooShort:
        ShowMessage(this, Slots.Msg_PasswordTooShort2.Text(), Slots.Title_BadPassword2.Text(),
                    BoxIcon::None);
        FocusFaultyField(Edit_NewPassword);
        return;
    // Any result not named above also lands here.
    default: // CannotChangePassword: new password and confirmation differ
        ShowMessage(this, Slots.Msg_CannotChangePassword.Text(),
                    Slots.Title_CannotChangePassword.Text(), BoxIcon::Error);
        FocusFaultyField(Edit_NewPassword);
        return;
    }
}

} // namespace bs

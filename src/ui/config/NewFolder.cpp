// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/NewFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "config/PasswordRules.h"
#include "lang/GlobalTexts.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"

namespace bs {

TFormNewFolder::TFormNewFolder(QWidget* parent)
    : TPasswordDialog("TFormNewFolder", 368, 127, false, Placement::CentredOnScreen, parent) {
    Edit_Name = MakeEdit("Edit_Name", QRect(136, 8, 144, 21), kNewFolderNameFieldWidth, false);
    Edit_NewPassword =
        MakeEdit("Edit_NewPassword", QRect(136, 38, 144, 21), kPasswordFieldWidth, true);
    Edit_ConfirmPassword =
        MakeEdit("Edit_ConfirmPassword", QRect(136, 68, 144, 21), kPasswordFieldWidth, true);
    Label_Name = MakeLabel("Label_Name", QRect(8, 11, 124, 16), Edit_Name);
    Label_NewPassword = MakeLabel("Label_NewPassword", QRect(8, 41, 124, 16), Edit_NewPassword);
    Label_ConfirmPassword =
        MakeLabel("Label_ConfirmPassword", QRect(8, 71, 124, 16), Edit_ConfirmPassword);
    CheckBox_Strong = new QCheckBox(this);
    CheckBox_Strong->setObjectName(QStringLiteral("CheckBox_Strong"));
    CheckBox_Strong->setGeometry(QRect(288, 68, 76, 21));
    CheckBox_RecoveryKey = new QCheckBox(this);
    CheckBox_RecoveryKey->setObjectName(QStringLiteral("CheckBox_RecoveryKey"));
    CheckBox_RecoveryKey->setGeometry(QRect(136, 98, 224, 21));
    CheckBox_RecoveryKey->setChecked(true);
    CheckBox_RecoveryKey->setEnabled(false);
    Button_OK = MakeButton("Button_OK", QRect(288, 8, 72, 25));
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(288, 40, 72, 25));
    setTabOrder(Edit_Name, Edit_NewPassword);
    setTabOrder(Edit_NewPassword, Edit_ConfirmPassword);
    setTabOrder(Edit_ConfirmPassword, CheckBox_Strong);
    setTabOrder(CheckBox_Strong, CheckBox_RecoveryKey);
    setTabOrder(CheckBox_RecoveryKey, Button_OK);
    setTabOrder(Button_OK, Button_Cancel);
    connect(Button_OK, &QPushButton::clicked, this, &TFormNewFolder::Button_OKClick);
    connect(CheckBox_Strong, &QCheckBox::toggled, this, &TFormNewFolder::CheckBox_StrongToggled);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetFormCaptions(this, "TFormNewFolder", std::nullopt);
}

void TFormNewFolder::FormShow() {
    Edit_Name->setFocus();
}

// The fields start again: a strong password may hold what code page 1252 lacks, and a given
// one would be cut to the narrower field.
void TFormNewFolder::CheckBox_StrongToggled(bool strong) {
    CheckBox_RecoveryKey->setEnabled(strong);
    for (QLineEdit* edit : {Edit_NewPassword, Edit_ConfirmPassword}) {
        edit->clear();
        SetStrongPasswordField(edit, strong);
    }
}

void TFormNewFolder::Button_OKClick() {
    QLineEdit* const fields[] = {Edit_Name, Edit_NewPassword, Edit_ConfirmPassword};
    const std::string password = EditText(Edit_NewPassword);
    const std::string confirmation = EditText(Edit_ConfirmPassword);
    if (auto empty = FirstEmptyField({EditText(Edit_Name), password, confirmation})) {
        fields[*empty]->setFocus();
        return;
    }
    if (CheckBox_Strong->isChecked()) {
        if (AcceptNewStrongPassword(this, Edit_NewPassword, Edit_ConfirmPassword))
            done(mrOk);
        return;
    }
    const GlobalTexts& texts = bs::Texts();
    switch (CheckNewFolderPassword(password, confirmation)) {
    case RuleResult::Ok:
        break;
    case RuleResult::MustConfirmPassword:
        ShowMessage(this, texts.Msg_MustConfirmPassword.Text(), texts.Title_BadPassword.Text(),
                    BoxIcon::None);
        FocusFaultyField(Edit_ConfirmPassword);
        return;
    default: // PasswordTooShort
        ShowMessage(this, texts.Msg_PasswordTooShort.Text(), texts.Title_BadPassword.Text(),
                    BoxIcon::None);
        FocusFaultyField(Edit_NewPassword);
        return;
    }
    if (password.size() > kFolderPasswordKept)
        Edit_NewPassword->setText(Qs(CutFolderPassword(password)));
    done(mrOk);
}

} // namespace bs

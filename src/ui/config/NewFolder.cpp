// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/NewFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "lang/GlobalTexts.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"

namespace bs {

TFormNewFolder::TFormNewFolder(QWidget* parent)
    : TPasswordDialog("TFormNewFolder", 368, 157, false, Placement::CentredOnScreen, parent) {
    // From the top down as the user fills it in: the name, the format (and with it the recovery
    // key), then the password the format takes, then OK.
    Edit_Name = MakeEdit("Edit_Name", QRect(136, 8, 144, 21), kNewFolderNameFieldWidth, false);
    CheckBox_Strong = new QCheckBox(this);
    CheckBox_Strong->setObjectName(QStringLiteral("CheckBox_Strong"));
    CheckBox_Strong->setGeometry(QRect(136, 38, 144, 21));
    CheckBox_RecoveryKey = new QCheckBox(this);
    CheckBox_RecoveryKey->setObjectName(QStringLiteral("CheckBox_RecoveryKey"));
    CheckBox_RecoveryKey->setGeometry(QRect(152, 68, 208, 21));
    CheckBox_RecoveryKey->setChecked(true);
    CheckBox_RecoveryKey->setEnabled(false);
    Edit_NewPassword =
        MakeEdit("Edit_NewPassword", QRect(136, 98, 144, 21), kPasswordFieldWidth, true);
    Edit_ConfirmPassword =
        MakeEdit("Edit_ConfirmPassword", QRect(136, 128, 144, 21), kPasswordFieldWidth, true);
    Label_Name = MakeLabel("Label_Name", QRect(8, 11, 124, 16), Edit_Name);
    Label_NewPassword = MakeLabel("Label_NewPassword", QRect(8, 101, 124, 16), Edit_NewPassword);
    Label_ConfirmPassword =
        MakeLabel("Label_ConfirmPassword", QRect(8, 131, 124, 16), Edit_ConfirmPassword);
    Button_OK = MakeButton("Button_OK", QRect(288, 8, 72, 25));
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(288, 40, 72, 25));
    setTabOrder(Edit_Name, CheckBox_Strong);
    setTabOrder(CheckBox_Strong, CheckBox_RecoveryKey);
    setTabOrder(CheckBox_RecoveryKey, Edit_NewPassword);
    setTabOrder(Edit_NewPassword, Edit_ConfirmPassword);
    setTabOrder(Edit_ConfirmPassword, Button_OK);
    setTabOrder(Button_OK, Button_Cancel);
    connect(Button_OK, &QPushButton::clicked, this, &TFormNewFolder::Button_OKClick);
    connect(CheckBox_Strong, &QCheckBox::toggled, this, &TFormNewFolder::CheckBox_StrongToggled);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetFormCaptions(this, "TFormNewFolder", std::nullopt);
}

void TFormNewFolder::FormShow() {
    Edit_Name->setFocus();
}

// What is typed stays: a strong field takes every character and length of a given one. A given
// field keeps a strong password's text as typed too (shortening it would throw away what the
// user typed); OK then refuses a character code page 1252 lacks, or more characters than a
// given folder keeps.
void TFormNewFolder::CheckBox_StrongToggled(bool strong) {
    CheckBox_RecoveryKey->setEnabled(strong);
    for (QLineEdit* edit : {Edit_NewPassword, Edit_ConfirmPassword}) {
        if (strong) {
            SetStrongPasswordField(edit, true);
            continue;
        }
        std::string cp1252;
        const bool fits = ConvertTypedPassword(TypedText(edit), cp1252) == RuleResult::Ok &&
                          static_cast<std::size_t>(edit->text().size()) <= kPasswordFieldWidth;
        if (fits)
            SetStrongPasswordField(edit, false);
    }
}

void TFormNewFolder::Button_OKClick() {
    QLineEdit* const fields[] = {Edit_Name, Edit_NewPassword, Edit_ConfirmPassword};
    if (auto empty = FirstEmptyField(
            {EditText(Edit_Name), TypedText(Edit_NewPassword), TypedText(Edit_ConfirmPassword)})) {
        fields[*empty]->setFocus();
        return;
    }
    if (CheckBox_Strong->isChecked()) {
        if (AcceptNewStrongPassword(this, Edit_NewPassword, Edit_ConfirmPassword))
            done(mrOk);
        return;
    }
    const GlobalTexts& texts = bs::Texts();
    // Text typed while the box was ticked may hold what a given folder cannot keep.
    std::string password;
    std::string confirmation;
    const ClearOnExit wipe{&password};
    const ClearOnExit wipeConfirmation{&confirmation};
    for (QLineEdit* edit : {Edit_NewPassword, Edit_ConfirmPassword}) {
        std::string& converted = edit == Edit_NewPassword ? password : confirmation;
        std::string typed = TypedText(edit);
        const ClearOnExit wipeTyped{&typed};
        if (ConvertTypedPassword(typed, converted) != RuleResult::Ok) {
            ShowMessage(this, texts.Msg_PasswordCharacters.Text(), texts.Title_BadPassword.Text(),
                        BoxIcon::Error);
            FocusFaultyField(edit);
            return;
        }
    }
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
    // A new password is never cut: a longer one is refused, as the command-line tool does.
    if (password.size() > kFolderPasswordKept) {
        ShowMessage(this, texts.Msg_GivenPasswordTooLong.Text(), texts.Title_BadPassword.Text(),
                    BoxIcon::Error);
        FocusFaultyField(Edit_NewPassword);
        return;
    }
    done(mrOk);
}

} // namespace bs

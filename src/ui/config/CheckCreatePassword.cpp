// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/CheckCreatePassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "config/PasswordRules.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"

namespace bs {

// OK closes with mrOk without looking at the text; the caller reads Edit_Password afterwards.
TForm_CheckCreatePassword::TForm_CheckCreatePassword(QWidget* parent)
    : TPasswordDialog("TForm_CheckCreatePassword", 292, 117, false, Placement::BesideFolderPanel,
                      parent) {
    Label_Please = MakeLabel("Label_Please", QRect(8, 8, 276, 30));
    // The label's 30-pixel height leaves room for the wrapped prompt to take a second line.
    Label_Please->setWordWrap(true);
    // The prompt takes as many characters as the change dialog lets a master password have.
    Edit_Password =
        MakeEdit("Edit_Password", QRect(88, 46, 196, 21), kMasterPromptFieldWidth, true);
    // Made after the edit so the label can be handed the field it belongs to.
    Label_Password = MakeLabel("Label_Password", QRect(8, 49, 78, 16), Edit_Password);
    Button_OK = MakeButton("Button_OK", QRect(128, 84, 75, 25));
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(209, 84, 75, 25));
    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetFormCaptions(this, "TForm_CheckCreatePassword", std::nullopt);
}

// Clearing on each showing keeps a password typed earlier out of the next prompt.
void TForm_CheckCreatePassword::FormShow() {
    Edit_Password->clear();
    Edit_Password->setFocus();
}

} // namespace bs

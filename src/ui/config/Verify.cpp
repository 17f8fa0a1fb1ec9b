// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/Verify.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ShortString.h"
#include "config/PasswordRules.h"
#include "lang/GlobalTexts.h"
#include "ui/common/FormFont.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/TextFit.h"
#include "ui/common/UiText.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/main/Cryptdlg.h"

namespace bs {

// Lays the widgets out at fixed positions in a 292 x 132 dialog; the recovery-key button starts
// hidden, and only SetStrong(true) shows it.
TForm_VerifyPassword::TForm_VerifyPassword(QWidget* parent)
    : TPasswordDialog("TForm_VerifyPassword", 292, 132, false, Placement::CentredOnScreen, parent) {
    Label_Please = MakeLabel("Label_Please", QRect(8, 8, 276, 16));
    Label_Please->setWordWrap(true);
    Label_FolderName = MakeLabel("Label_FolderName", QRect(8, 28, 276, 18));
    Label_FolderName->setFont(FormFont(kFormFontPixels, true));
    Edit_Password = MakeEdit("Edit_Password", QRect(88, 58, 196, 21), kPasswordFieldWidth, true);
    Label_Password = MakeLabel("Label_Password", QRect(8, 61, 78, 16), Edit_Password);
    Button_OK = MakeButton("Button_OK", QRect(128, 98, 75, 25));
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(209, 98, 75, 25));
    Button_RecoveryKey = MakeButton("Button_RecoveryKey", QRect(8, 98, 114, 25));
    Button_RecoveryKey->setVisible(false);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_VerifyPassword::Button_OKClick);
    // The field is cleared before closing, so a caller that reads Edit_Password after
    // mrRecoveryKey finds nothing typed there.
    connect(Button_RecoveryKey, &QPushButton::clicked, this, [this] {
        Edit_Password->clear();
        done(mrRecoveryKey);
    });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetFormCaptions(this, "TForm_VerifyPassword", std::nullopt);
}

// The label shows the name whole, while the title joins the language's prefix and the name and
// passes through Short; FitTitle then sizes the dialog to that title.
void TForm_VerifyPassword::SetFolder(const std::string& name) {
    Label_FolderName->setText(Qs(name));
    setWindowTitle(Qs(Short(Texts().Text_PasswordTitlePrefix.Text() + name)));
    FitTitle(this);
}

// Runs on each showing. It lowers the progress dialog's Cancelled flag, when that dialog exists,
// so a Cancel from an earlier run does not stop this one, and it empties the field so no earlier
// password is offered again.
void TForm_VerifyPassword::FormShow() {
    if (TForm_Crypting* progress = Forms().Form_Crypting)
        progress->Cancelled = false;
    Edit_Password->clear();
    Edit_Password->setFocus();
}

void TForm_VerifyPassword::SetStrong(bool strong) {
    strong_ = strong;
    SetStrongPasswordField(Edit_Password, strong);
    Button_RecoveryKey->setVisible(strong);
}

// For a folder that is not strong, a password longer than kFolderPasswordKept is written back into
// the field as CutFolderPassword leaves it, and the caller reads that text; a strong folder's
// password stays whole. An empty field still closes with mrOk.
void TForm_VerifyPassword::Button_OKClick() {
    const std::string password = EditText(Edit_Password);
    if (!strong_ && password.size() > kFolderPasswordKept)
        Edit_Password->setText(Qs(CutFolderPassword(password)));
    done(mrOk);
}

} // namespace bs

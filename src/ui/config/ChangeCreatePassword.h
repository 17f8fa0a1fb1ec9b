// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_ChangeCreatePassword: changes the master password. The caller hands in the stored code
// and, after OK, takes the new code back.
#include "lang/DialogTexts.h"
#include "ui/config/PasswordDialog.h"

namespace bs {

class TForm_ChangeCreatePassword : public TPasswordDialog {
    Q_OBJECT
public:
    explicit TForm_ChangeCreatePassword(QWidget* parent = nullptr);

    void SetMasterPasswordCode(const std::string& code);
    const std::string& GetMasterPasswordCode() const { return code_; }

    QLabel* Label_OldPassword;
    QLabel* Label_NewPassword;
    QLabel* Label_ConfirmPassword;
    QLineEdit* Edit_OldPassword;
    QLineEdit* Edit_NewPassword;
    QLineEdit* Edit_ConfirmPassword;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

    // The dialog's own message texts, written by the catalogue.
    ChangeCreatePasswordTexts Slots;

public slots:
    void Button_OKClick();

protected:
    void FormShow() override;

private:
    std::string code_; // a short string
};

} // namespace bs

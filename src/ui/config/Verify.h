// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_VerifyPassword: asks for a folder's password before the folder is decrypted. The caller
// names the folder (SetFolder); the decryption checks the password.
#include <string>

#include "ui/config/PasswordDialog.h"

namespace bs {

class TForm_VerifyPassword : public TPasswordDialog {
    Q_OBJECT
public:
    explicit TForm_VerifyPassword(QWidget* parent = nullptr);

    QLabel* Label_Please;
    QLabel* Label_FolderName;
    QLabel* Label_Password;
    QLineEdit* Edit_Password;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;
    // A strong folder's lost password: closes the dialog with mrRecoveryKey.
    QPushButton* Button_RecoveryKey;

    // The folder's name under the request and, after the caption's prefix, in the title; the
    // dialog widens for a long title.
    void SetFolder(const std::string& name);
    // For a strong folder the field takes its password whole (any character, up to 128).
    void SetStrong(bool strong);
    bool Strong() const { return strong_; }

public slots:
    void Button_OKClick();

protected:
    void FormShow() override;

private:
    bool strong_ = false;
};

} // namespace bs

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_ChangePassword: sets or changes the password of one folder (bound with SetFolder). The
// old password is asked only when the folder has one.
#include "lang/DialogTexts.h"
#include "ui/config/PasswordDialog.h"

class QCheckBox;

namespace bs {

class TFolder;

class TForm_ChangePassword : public TPasswordDialog {
    Q_OBJECT
public:
    explicit TForm_ChangePassword(QWidget* parent = nullptr);

    // toStrong: the new password makes a given folder strong (a conversion).
    void SetFolder(TFolder* folder, bool toStrong = false) {
        folder_ = folder;
        toStrong_ = toStrong;
    }
    TFolder* Folder() const { return folder_; }

    QLabel* Label_OldPassword;
    QLabel* Label_NewPassword;
    QLabel* Label_ConfirmPassword;
    QLineEdit* Edit_OldPassword;
    QLineEdit* Edit_NewPassword;
    QLineEdit* Edit_ConfirmPassword;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;
    // A strong folder's new key pair comes with a recovery key while this is ticked.
    QCheckBox* CheckBox_RecoveryKey;

    // The dialog's own message texts, written by the catalogue.
    ChangePasswordTexts Slots;

public slots:
    void Button_OKClick();

protected:
    void FormShow() override;

private:
    bool StrongTarget() const;
    void AcceptStrong(bool askOld);

    TFolder* folder_ = nullptr;
    bool toStrong_ = false;
};

} // namespace bs

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFormNewFolder: the name, format and password of a new protected folder. The caller empties
// the fields and clears the Strong box, shows the dialog and, after OK, reads the name, the box
// and the password: a given folder's already shortened, a strong folder's whole as typed.
#include "ui/config/PasswordDialog.h"

class QCheckBox;

namespace bs {

class TFormNewFolder : public TPasswordDialog {
    Q_OBJECT
public:
    explicit TFormNewFolder(QWidget* parent = nullptr);

    QLabel* Label_Name;
    QLabel* Label_NewPassword;
    QLabel* Label_ConfirmPassword;
    QLineEdit* Edit_Name;
    QLineEdit* Edit_NewPassword;
    QLineEdit* Edit_ConfirmPassword;
    QCheckBox* CheckBox_Strong;
    // With Strong: the folder gets a recovery key (ticked unless the user says otherwise).
    QCheckBox* CheckBox_RecoveryKey;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

public slots:
    void Button_OKClick();
    void CheckBox_StrongToggled(bool strong);

protected:
    void FormShow() override;
};

} // namespace bs

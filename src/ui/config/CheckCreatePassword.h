// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_CheckCreatePassword: asks for the master password before a new protected folder is
// made. It checks nothing itself; the caller matches the text against the stored code.
#include "ui/config/PasswordDialog.h"

namespace bs {

class TForm_CheckCreatePassword : public TPasswordDialog {
    Q_OBJECT
public:
    explicit TForm_CheckCreatePassword(QWidget* parent = nullptr);

    QLabel* Label_Please;
    QLabel* Label_Password;
    QLineEdit* Edit_Password;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

protected:
    void FormShow() override;
};

} // namespace bs

#pragma once
// TForm_VerifyPassword: asks for a folder's password before the folder is decrypted. The caller
// sets the folder's name and the caption; the decryption checks the password.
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

public slots:
    void Button_OKClick();

protected:
    void FormShow() override;
};

} // namespace bs

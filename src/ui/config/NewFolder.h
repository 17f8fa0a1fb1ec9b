#pragma once
// TFormNewFolder: the name and password of a new protected folder. The caller empties the
// fields, shows the dialog and, after OK, reads the name and the (already shortened) password.
#include "ui/config/PasswordDialog.h"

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
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

public slots:
    void Button_OKClick();

protected:
    void FormShow() override;
};

} // namespace bs

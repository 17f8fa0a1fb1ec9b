// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A strong folder's recovery key in the desktop program: TForm_RecoveryKey shows a new one once
// (selectable, with a Copy button; OK only after the user ticks that it is written down), and
// TForm_RecoverFolder asks for it and for a new password when the folder's password is lost.
#include <optional>
#include <string>

#include "cipher/strong/RecoveryKey.h"
#include "ui/config/PasswordDialog.h"

class QCheckBox;

namespace bs {

class TFolder;

class TForm_RecoveryKey : public TPasswordDialog {
    Q_OBJECT
public:
    explicit TForm_RecoveryKey(QWidget* parent = nullptr);

    QLabel* Label_Explain;
    QLineEdit* Edit_RecoveryKey;
    QPushButton* Button_Copy;
    QLabel* Label_AtOk; // a key of the configuration dialog: it counts once OK saves it
    QCheckBox* CheckBox_WrittenDown;
    QPushButton* Button_OK;

    // The key's text form; the folder's name in the title. atOk: the key belongs to a change
    // of the configuration dialog, written only when it is closed with OK (said under the key).
    void SetKey(const std::string& folderName, const std::string& text, bool atOk = false);

    // Closing is only OK, and only once the key is said to be written down.
    void reject() override;

protected:
    void hideEvent(QHideEvent* event) override;
};

// Shows a new recovery key over parent until the user confirms it is written down, then
// clears text. Nothing when text is empty (the folder got no recovery key).
void ShowRecoveryKey(QWidget* parent, const std::string& folderName, std::string& text,
                     bool atOk = false);

// The password question's "Recovery key..." button closes it with this result.
inline constexpr int mrRecoveryKey = 100;

class TForm_RecoverFolder : public TPasswordDialog {
    Q_OBJECT
public:
    explicit TForm_RecoverFolder(QWidget* parent = nullptr);

    QLabel* Label_Please;
    QLabel* Label_RecoveryKey;
    QLabel* Label_NewPassword;
    QLabel* Label_ConfirmPassword;
    QLineEdit* Edit_RecoveryKey;
    QLineEdit* Edit_NewPassword;
    QLineEdit* Edit_ConfirmPassword;
    QCheckBox* CheckBox_RecoveryKey;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

    void SetFolder(const std::string& name);
    // After OK: the key typed (its check passed).
    const strong::RecoveryKey& Key() const { return key_; }

public slots:
    void Button_OKClick();

protected:
    void FormShow() override;
    void hideEvent(QHideEvent* event) override;

private:
    strong::RecoveryKey key_;
};

// The password question's Recovery key...: asks for the key and a new password, decrypts the
// folder with the key, gives it the new password (a new key pair) and shows its new recovery
// key. Every refusal is said in a message box over parent. False when the user cancelled the
// key's entry: the password question comes back.
bool RecoverFolder(QWidget* parent, TFolder& folder);

} // namespace bs

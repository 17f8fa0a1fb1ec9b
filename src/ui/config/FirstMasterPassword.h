// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_FirstMasterPassword: asks for the first master password when the settings file holds
// none, so that protected folders can be created at all. It takes a new password and its
// confirmation and stores the password's code in the settings file.
#include <optional>
#include <string>

#include "lang/DialogTexts.h"
#include "lang/Language.h"
#include "ui/config/PasswordDialog.h"

namespace bs {

class Platform;

class TForm_FirstMasterPassword : public TPasswordDialog {
    Q_OBJECT
public:
    TForm_FirstMasterPassword(Platform& platform, std::string settingsFile,
                              QWidget* parent = nullptr);

    QLabel* Label_Please;
    QLabel* Label_NewPassword;
    QLabel* Label_ConfirmPassword;
    QLineEdit* Edit_NewPassword;
    QLineEdit* Edit_ConfirmPassword;
    QPushButton* Button_OK;
    QPushButton* Button_Cancel;

    // The dialog's message texts, written by the catalogue.
    FirstMasterPasswordTexts Slots;

public slots:
    // Stops at an empty field (focus, no message), at a refused password (its message), and at
    // a settings file that cannot be written ("Unable to write to ..."); the dialog then stays
    // open. Otherwise the code is stored and the dialog closes with OK.
    void Button_OKClick();

protected:
    void FormShow() override;

private:
    Platform& platform_;
    std::string settingsFile_;
};

// The first-run step of the start-up: when the settings file holds no master password, shows
// the dialog (texts and captions in the given language; none: the designed captions). A
// cancelled dialog is followed by a notice that no folder can be created until a master
// password is set. True when the file holds a master password afterwards.
bool EnsureMasterPassword(Platform& platform, const std::string& settingsFile,
                          std::optional<Language> language);

} // namespace bs

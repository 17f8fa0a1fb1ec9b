// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/Setupwin.h"

// The settings page of the configuration dialog: the two settings, the autostart entry and the
// master password.
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "config/MasterPassword.h"
#include "config/Settings.h"
#include "desktop/Autostart.h"
#include "desktop/HelpRouter.h"
#include "lang/Catalogue.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/Resources.h"
#include "ui/common/UiText.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/FirstMasterPassword.h"
#include "ui/config/SetupControls.h"
#include "ui/config/WriteFailure.h"

namespace bs {

using namespace setup;

void TForm_Setup::BuildSettingsPage(QWidget* page) {
    SetHelpContext(page, kHelpSettings);
    Panel_Options = MakePanel(page, "Panel_Options", QRect(7, 8, 449, 330));
    Image_Options = Make<QLabel>(Panel_Options, "Image_Options", QRect(16, 16, 33, 33));
    Image_Options->setPixmap(ProgramIcon().pixmap(32, 32));
    Image_Options->setAlignment(Qt::AlignCenter);
    GroupBox_Settings =
        Make<QGroupBox>(Panel_Options, "GroupBox_Settings", QRect(64, 12, 372, 160));
    CheckBox_AutoEncrypt =
        Make<QCheckBox>(GroupBox_Settings, "CheckBox_AutoEncrypt", QRect(12, 24, 352, 22));
    Checkbox_TrashFiles =
        Make<QCheckBox>(GroupBox_Settings, "Checkbox_TrashFiles", QRect(12, 52, 352, 22));
    Button_Password = MakeButton(GroupBox_Settings, "Button_Password", QRect(12, 90, 180, 25));
    CheckBox_Autostart =
        Make<QCheckBox>(GroupBox_Settings, "CheckBox_Autostart", QRect(12, 126, 352, 22));
    SetHelpContext(Button_Password, kHelpMasterPasswordChange);
}

void TForm_Setup::ShowSettings() {
    const Settings settings = LoadSettings(*context_.platform, context_.settingsFile);
    CheckBox_AutoEncrypt->setChecked(settings.AutoEncrypt);
    Checkbox_TrashFiles->setChecked(settings.TrashFiles);
    MasterPasswordCode = settings.MasterPasswordCode;
    CheckBox_Autostart->setChecked(AutostartEnabled());
}

bool TForm_Setup::SaveCurrentSettings() {
    Settings settings;
    settings.AutoEncrypt = CheckBox_AutoEncrypt->isChecked();
    settings.TrashFiles = Checkbox_TrashFiles->isChecked();
    settings.MasterPasswordCode = MasterPasswordCode;
    if (!SaveSettings(*context_.platform, context_.settingsFile, settings)) {
        ReportUnableToWrite(this, context_.settingsFile);
        return false;
    }
    // The entry is touched only when the box was changed.
    const bool autostart = CheckBox_Autostart->isChecked();
    if (autostart != AutostartEnabled() &&
        !SetAutostart(autostart, QCoreApplication::applicationFilePath().toStdString())) {
        ReportUnableToWrite(this, AutostartEntryPath());
        return false;
    }
    return true;
}

bool TForm_Setup::MasterPasswordChosen() const {
    // A code that is not well formed matches no password: it counts as none.
    return IsWellFormedMasterPasswordCode(MasterPasswordCode);
}

// Without a master password there is none to ask for or to change: the user may choose one
// now, under the first start's rules. The dialog stores it at once, as a change is stored.
bool TForm_Setup::OfferFirstMasterPassword() {
    TForm_FirstMasterPassword dialog(*context_.platform, context_.settingsFile, this);
    ApplyTexts(TextLanguage, dialog.Slots);
    SetFormCaptions(&dialog, "TForm_FirstMasterPassword", TextLanguage);
    if (dialog.exec() != mrOk)
        return false;
    MasterPasswordCode = ReadMasterPasswordCode(*context_.platform, context_.settingsFile);
    return MasterPasswordChosen();
}

void TForm_Setup::Button_PasswordClick() {
    if (!MasterPasswordChosen()) {
        OfferFirstMasterPassword();
        return;
    }
    TForm_ChangeCreatePassword* change = Forms().Form_ChangeCreatePassword;
    if (!change)
        return;
    change->PlacementPanel = Panel_FolderConfig;
    change->SetMasterPasswordCode(MasterPasswordCode);
    if (change->exec() != mrOk)
        return;
    MasterPasswordCode = change->GetMasterPasswordCode();
    // Written at once, with the check boxes as they stand; it stays even if the dialog is
    // then cancelled.
    SaveCurrentSettings();
}

} // namespace bs

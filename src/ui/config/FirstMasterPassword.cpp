// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/FirstMasterPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "common/SecureZero.h"
#include "config/MasterPassword.h"
#include "config/PasswordRules.h"
#include "config/RuleTexts.h"
#include "config/Settings.h"
#include "desktop/HelpRouter.h"
#include "lang/Catalogue.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"
#include "ui/config/WriteFailure.h"

namespace bs {
namespace {

// The dialog's help context, passed to SetHelpContext in the constructor; nothing else in this
// file reads it.
constexpr int kHelpFirstMasterPassword = 42;

} // namespace

// Widgets sit at fixed coordinates in a 368-pixel-wide client area. The 150 given to the base
// class is only a starting height, because the height is worked out again from the OK button's
// position and the style's margin.
TForm_FirstMasterPassword::TForm_FirstMasterPassword(Platform& platform, std::string settingsFile,
                                                     QWidget* parent)
    : TPasswordDialog("TForm_FirstMasterPassword", 368, 150, false, Placement::CentredOnScreen,
                      parent),
      platform_(platform), settingsFile_(std::move(settingsFile)) {
    Label_Please = MakeLabel("Label_Please", QRect(8, 8, 352, 58));
    Label_Please->setWordWrap(true);
    Edit_NewPassword =
        MakeEdit("Edit_NewPassword", QRect(152, 74, 208, 21), kPasswordFieldWidth, true);
    Edit_ConfirmPassword =
        MakeEdit("Edit_ConfirmPassword", QRect(152, 102, 208, 21), kPasswordFieldWidth, true);
    Label_NewPassword = MakeLabel("Label_NewPassword", QRect(8, 77, 140, 16), Edit_NewPassword);
    Label_ConfirmPassword =
        MakeLabel("Label_ConfirmPassword", QRect(8, 105, 140, 16), Edit_ConfirmPassword);
    Button_OK = MakeButton("Button_OK", QRect(204, 131, 75, 25));
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(285, 131, 75, 25));
    // The buttons keep the margin a laid-out dialog of this style has below its content, and
    // at least the margin the texts keep from the left edge.
    const int margin = std::max(Label_Please->x(),
                                style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, this));
    // QRect::bottom() is top + height - 1, so the OK button at y 131 with height 25 ends at 155.
    // With a style bottom margin of 11, margin is max(8, 11) = 11 and the fixed height becomes 155
    // + 1 + 11 = 167.
    setFixedHeight(Button_OK->geometry().bottom() + 1 + margin);
    // The two edits, then OK, then Cancel. The labels are the edits' buddies, so they take no
    // place in the chain.
    setTabOrder(Edit_NewPassword, Edit_ConfirmPassword);
    setTabOrder(Edit_ConfirmPassword, Button_OK);
    setTabOrder(Button_OK, Button_Cancel);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_FirstMasterPassword::Button_OKClick);
    // Cancel closes with the same mrCancel that the base class's reject gives for Esc and the
    // close box.
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetHelpContext(this, kHelpFirstMasterPassword);
    SetFormCaptions(this, "TForm_FirstMasterPassword", std::nullopt);
}

// Called from the base class's showEvent each time the program shows the dialog. A reopened dialog
// therefore starts with empty fields and the cursor in the first one.
void TForm_FirstMasterPassword::FormShow() {
    Edit_NewPassword->clear();
    Edit_ConfirmPassword->clear();
    Edit_NewPassword->setFocus();
}

// The checks run in a fixed order: empty fields, then the password rule, then the write. Only a
// successful write closes the dialog.
void TForm_FirstMasterPassword::Button_OKClick() {
    std::string password = EditText(Edit_NewPassword);
    std::string confirmation = EditText(Edit_ConfirmPassword);
    // Both strings hold the plain password. Declaring the guard right after them means every
    // return below leaves through its destructor.
    const ClearOnExit wipe{&password, &confirmation};

    QLineEdit* const fields[] = {Edit_NewPassword, Edit_ConfirmPassword};
    // The index refers to the list in the same order as fields. For example, an empty confirmation
    // gives 1 and focuses Edit_ConfirmPassword.
    if (auto empty = FirstEmptyField({password, confirmation})) {
        fields[*empty]->setFocus();
        return;
    }
    const RuleResult result = CheckFirstMasterPassword(password, confirmation);
    if (result != RuleResult::Ok) {
        RuleTextSources sources;
        // DescribeRule gets only this dialog's Slots as a text source. If it yields no message,
        // the field is still refocused below.
        sources.firstMasterPassword = &Slots;
        if (const auto message = DescribeRule(result, sources))
            ShowMessage(this, message->text, message->title,
                        result == RuleResult::FirstPasswordTooShort ? BoxIcon::None
                                                                    : BoxIcon::Error);
        // Too short, or the two differ: the new password is typed again.
        FocusFaultyField(Edit_NewPassword);
        return;
    }
    // What gets stored is EncodeMasterPassword's result, not the password itself. A failed write
    // keeps the dialog open with the fields as typed, so the user can press OK again after the
    // report.
    if (!WriteMasterPasswordCode(platform_, settingsFile_, EncodeMasterPassword(password))) {
        ReportUnableToWrite(this, settingsFile_);
        return;
    }
    // The fields are emptied before closing so the typed password does not stay in the widgets
    // after OK.
    Edit_NewPassword->clear();
    Edit_ConfirmPassword->clear();
    done(mrOk);
}

// The dialog appears only when the settings file has no master password yet.
bool EnsureMasterPassword(Platform& platform, const std::string& settingsFile,
                          std::optional<Language> language) {
    if (HasMasterPassword(platform, settingsFile))
        return true;
    TForm_FirstMasterPassword dialog(platform, settingsFile);
    // The texts are applied before exec so that Button_OKClick's messages use the chosen language.
    // The captions set here replace the designed ones the constructor set.
    ApplyTexts(language, dialog.Slots);
    SetFormCaptions(&dialog, "TForm_FirstMasterPassword", language);
    if (dialog.exec() == mrOk)
        return true;
    ShowMessage(nullptr, dialog.Slots.Msg_NoMasterPassword.Text(),
                dialog.Slots.Title_NoMasterPassword.Text(), BoxIcon::Information);
    // The file is read again rather than returning false, so the result reports what the settings
    // file actually holds after the dialog.
    return HasMasterPassword(platform, settingsFile);
}

} // namespace bs

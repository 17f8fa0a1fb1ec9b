// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/RecoveryKeyDialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "config/PasswordRules.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/TextFit.h"
#include "ui/common/UiText.h"

namespace bs {

namespace {

// Room for the key with a dash or space after every character a user might add.
constexpr std::size_t kRecoveryFieldWidth = 2 * strong::kRecoveryTextCharacters;

// The same name-and-geometry setup that TPasswordDialog's makers give other widgets, for the check
// boxes these dialogs need.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, QRect geometry) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

// A message about the folder, its name on a line of its own as the engine's messages have it.
std::string WithSubjectLine(const std::string& text, const std::string& name) {
    // The two carriage returns leave an empty line before the name. For example, "Wrong key" and
    // "Docs" give "Wrong key\r\rDocs".
    return text + "\r\r" + name;
}

void ShowRecoveryMessage(QWidget* parent, const std::string& text) {
    // Every recovery message shares the Title_RecoveryKey title and the error icon.
    ShowMessage(parent, text, Texts().Title_RecoveryKey.Text(), BoxIcon::Error);
}

// The width a line edit needs to show `text` whole, without scrolling: the text in the field's
// font, the edit's own margins and frame (as its size hint counts them) and room for the
// cursor after the last character.
int WidthShowingWhole(const QLineEdit* edit, const QString& text) {
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins margins = edit->textMargins();
    constexpr int kHintCharacters = 17; // what QLineEdit's size hint is wide for
    constexpr int kInnerMargins = 2 * 2;
    const int hintText = metrics.horizontalAdvance(QLatin1Char('x')) * kHintCharacters +
                         kInnerMargins + margins.left() + margins.right();
    // The frame is what the size hint has beyond its own text width. With an 'x' of 7 pixels and
    // no text margins, hintText is 7 * 17 + 4 = 123, and a hint of 127 leaves a frame of 4. The
    // max(0, ...) keeps a narrower hint from giving a negative frame.
    const int frame = std::max(0, edit->sizeHint().width() - hintText);
    constexpr int kCursorRoom = 4;
    // Continuing the example above, a text 300 pixels wide needs 300 + 4 + 0 + 4 + 4 = 312 pixels.
    return metrics.horizontalAdvance(text) + kInnerMargins + margins.left() + margins.right() +
           frame + kCursorRoom;
}

// A key as wide as any key can be drawn in these metrics: every character the widest one a
// key uses, in the key's groups.
QString WidestKeyText(const QFontMetrics& metrics) {
    const QString characters = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
    QChar widest = characters[0];
    // The comparison is strict, so the first of several equally wide characters is kept.
    for (const QChar c : characters)
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    QString text;
    // A dash comes before every group except the first. With 8 characters in groups of 4 and 'W'
    // as the widest, the result is "WWWW-WWWW".
    for (std::size_t i = 0; i < strong::kRecoveryTextCharacters; ++i) {
        if (i > 0 && i % strong::kRecoveryGroupSize == 0)
            text += QLatin1Char('-');
        text += widest;
    }
    return text;
}

} // namespace

// The field is at least 420 wide and widens to hold the widest possible key. The dialog is 8
// pixels wider on each side, and Label_AtOk, the check box and OK are all placed from that width.
TForm_RecoveryKey::TForm_RecoveryKey(QWidget* parent)
    : TPasswordDialog("TForm_RecoveryKey", 436, 160, false, Placement::CentredOnScreen, parent) {
    Edit_RecoveryKey =
        MakeEdit("Edit_RecoveryKey", QRect(8, 62, 420, 23), kRecoveryFieldWidth, false);
    // Read-only, so the key can be selected and copied but not changed. The fixed-width font makes
    // each character's width the same.
    Edit_RecoveryKey->setReadOnly(true);
    Edit_RecoveryKey->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The key is copied down by hand: every group of it in view at once, never scrolled.
    const int fieldWidth = std::max(
        420, WidthShowingWhole(Edit_RecoveryKey, WidestKeyText(Edit_RecoveryKey->fontMetrics())));
    // For example, if the widest key needs 460 pixels, the dialog is 476 wide, Label_AtOk is 376
    // wide and OK sits at x 393.
    const int width = fieldWidth + 16;
    setFixedSize(width, 160);
    Edit_RecoveryKey->resize(fieldWidth, 23);
    Label_Explain = MakeLabel("Label_Explain", QRect(8, 8, fieldWidth, 48));
    Label_Explain->setWordWrap(true);
    Button_Copy = MakeButton("Button_Copy", QRect(8, 92, 75, 25));
    Label_AtOk = MakeLabel("Label_AtOk", QRect(92, 90, width - 100, 32));
    Label_AtOk->setWordWrap(true);
    Label_AtOk->setVisible(false);
    CheckBox_WrittenDown =
        MakeCheckBox(this, "CheckBox_WrittenDown", QRect(8, 128, width - 136, 21));
    Button_OK = MakeButton("Button_OK", QRect(width - 83, 126, 75, 25));
    // OK stays disabled until CheckBox_WrittenDown is ticked, and the toggled connection below
    // enables it again whenever the tick is set.
    Button_OK->setEnabled(false);
    // Once the tick is set, Enter closes the dialog.
    Button_OK->setDefault(true);
    setTabOrder(Edit_RecoveryKey, Button_Copy);
    setTabOrder(Button_Copy, CheckBox_WrittenDown);
    setTabOrder(CheckBox_WrittenDown, Button_OK);
    connect(Button_Copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Edit_RecoveryKey->text()); });
    connect(CheckBox_WrittenDown, &QCheckBox::toggled, Button_OK, &QPushButton::setEnabled);
    // The tick is checked again on the click itself, so OK closes the dialog only while the box is
    // ticked.
    connect(Button_OK, &QPushButton::clicked, this, [this] {
        if (CheckBox_WrittenDown->isChecked())
            done(mrOk);
    });
    SetFormCaptions(this, "TForm_RecoveryKey", std::nullopt);
}

// The dialog may be the shared Forms().Form_RecoveryKey, reused for several folders. The tick, OK
// and the texts are therefore set again on every call.
void TForm_RecoveryKey::SetKey(const std::string& folderName, const std::string& text, bool atOk) {
    Label_AtOk->setText(Qs(Texts().Text_RecoveryKeyAtOk.Text()));
    Label_AtOk->setVisible(atOk);
    // The key's bytes are read as Latin-1 with an explicit length, so the whole string is used as
    // given.
    Edit_RecoveryKey->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
    // Shown from its first group on.
    Edit_RecoveryKey->setCursorPosition(0);
    // No label leads to the field: a screen reader names it by the dialog's subject.
    Edit_RecoveryKey->setAccessibleName(Qs(Texts().Title_RecoveryKey.Text()));
    Edit_RecoveryKey->setAccessibleDescription(Label_Explain->text());
    // Clearing the tick here makes the user confirm again for each key shown.
    CheckBox_WrittenDown->setChecked(false);
    Button_OK->setEnabled(false);
    setWindowTitle(Qs(Short(Texts().Title_RecoveryKey.Text() + " - " + folderName)));
    FitTitle(this);
}

// Esc and the close box do nothing until the box is ticked, and then close with OK rather than
// Cancel.
void TForm_RecoveryKey::reject() {
    if (CheckBox_WrittenDown->isChecked())
        done(mrOk);
}

void TForm_RecoveryKey::hideEvent(QHideEvent* event) {
    // The key is cleared from the field whenever the dialog hides, whichever way it closed, so a
    // reused dialog never shows an earlier key.
    Edit_RecoveryKey->clear();
    TPasswordDialog::hideEvent(event);
}

// An empty key shows nothing. The caller's string is cleared after SetKey has put the key into the
// field and before exec, so during the dialog the key is held only by the widget. made owns a
// dialog only when no shared one exists, and it is destroyed on return.
void ShowRecoveryKey(QWidget* parent, const std::string& folderName, std::string& text, bool atOk) {
    if (text.empty())
        return;
    // The program's own (in its language), or one made for the purpose.
    std::unique_ptr<TForm_RecoveryKey> made;
    TForm_RecoveryKey* dialog = Forms().Form_RecoveryKey;
    if (dialog == nullptr)
        dialog = (made = std::make_unique<TForm_RecoveryKey>(parent)).get();
    dialog->SetKey(folderName, text, atOk);
    SecureClear(text);
    dialog->exec();
}

TForm_RecoverFolder::TForm_RecoverFolder(QWidget* parent)
    : TPasswordDialog("TForm_RecoverFolder", 436, 160, false, Placement::CentredOnScreen, parent) {
    Label_Please = MakeLabel("Label_Please", QRect(8, 8, 420, 16));
    Edit_RecoveryKey =
        MakeEdit("Edit_RecoveryKey", QRect(128, 30, 300, 21), kRecoveryFieldWidth, false);
    Edit_RecoveryKey->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Edit_NewPassword =
        MakeEdit("Edit_NewPassword", QRect(128, 58, 300, 21), kPasswordFieldWidth, true);
    Edit_ConfirmPassword =
        MakeEdit("Edit_ConfirmPassword", QRect(128, 86, 300, 21), kPasswordFieldWidth, true);
    // The fields are made with the given width and the code page 1252 validator, then switched at
    // once to strong. This removes the validator and sets the strong length.
    SetStrongPasswordField(Edit_NewPassword, true);
    SetStrongPasswordField(Edit_ConfirmPassword, true);
    Label_RecoveryKey = MakeLabel("Label_RecoveryKey", QRect(8, 33, 116, 16), Edit_RecoveryKey);
    Label_NewPassword = MakeLabel("Label_NewPassword", QRect(8, 61, 116, 16), Edit_NewPassword);
    Label_ConfirmPassword =
        MakeLabel("Label_ConfirmPassword", QRect(8, 89, 116, 16), Edit_ConfirmPassword);
    // Ticked by default. FormShow ticks it again on every show, so an earlier untick does not
    // carry over.
    CheckBox_RecoveryKey = MakeCheckBox(this, "CheckBox_RecoveryKey", QRect(8, 128, 250, 21));
    CheckBox_RecoveryKey->setChecked(true);
    Button_OK = MakeButton("Button_OK", QRect(272, 126, 75, 25));
    Button_OK->setDefault(true);
    Button_Cancel = MakeButton("Button_Cancel", QRect(353, 126, 75, 25));
    setTabOrder(Edit_RecoveryKey, Edit_NewPassword);
    setTabOrder(Edit_NewPassword, Edit_ConfirmPassword);
    setTabOrder(Edit_ConfirmPassword, CheckBox_RecoveryKey);
    setTabOrder(CheckBox_RecoveryKey, Button_OK);
    setTabOrder(Button_OK, Button_Cancel);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_RecoverFolder::Button_OKClick);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetFormCaptions(this, "TForm_RecoverFolder", std::nullopt);
}

// Only the title changes. The key field is emptied in hideEvent, and the password fields are
// emptied by RecoverFolder after it reads them.
void TForm_RecoverFolder::SetFolder(const std::string& name) {
    setWindowTitle(Qs(Short(Texts().Title_RecoveryKey.Text() + " - " + name)));
    FitTitle(this);
}

void TForm_RecoverFolder::FormShow() {
    CheckBox_RecoveryKey->setChecked(true);
    Edit_RecoveryKey->setFocus();
}

void TForm_RecoverFolder::hideEvent(QHideEvent* event) {
    Edit_RecoveryKey->clear();
    TPasswordDialog::hideEvent(event);
}

// The checks run in order: empty fields, the key's form, then the strong password rule. key_ is
// set only when all three pass, so Key() is read only after an OK.
void TForm_RecoverFolder::Button_OKClick() {
    QLineEdit* const fields[] = {Edit_RecoveryKey, Edit_NewPassword, Edit_ConfirmPassword};
    std::string typed = EditText(Edit_RecoveryKey);
    const ClearOnExit wipe{&typed};
    if (auto empty =
            FirstEmptyField({typed, EditText(Edit_NewPassword), EditText(Edit_ConfirmPassword)})) {
        fields[*empty]->setFocus();
        return;
    }
    // A key that does not parse is refused here, before the password fields are checked.
    const auto key = strong::ParseRecoveryKey(typed);
    if (!key) {
        ShowRecoveryMessage(this, Texts().Msg_RecoveryKeyMistyped.Text());
        FocusFaultyField(Edit_RecoveryKey);
        return;
    }
    if (!AcceptNewStrongPassword(this, Edit_NewPassword, Edit_ConfirmPassword))
        return;
    key_ = *key;
    done(mrOk);
}

// Returns false only when the user cancels the dialog. Every other path returns true, including
// the ones where a failure has been reported.
bool RecoverFolder(QWidget* parent, TFolder& folder) {
    const GlobalTexts& texts = Texts();
    // A folder without a recovery key gets the message and no dialog.
    if (!folder.StrongKeys.hasRecovery) {
        ShowRecoveryMessage(parent, WithSubjectLine(texts.Msg_NoRecoveryKey.Text(), folder.Name));
        return true;
    }
    std::unique_ptr<TForm_RecoverFolder> made;
    TForm_RecoverFolder* asked = Forms().Form_RecoverFolder;
    if (asked == nullptr)
        asked = (made = std::make_unique<TForm_RecoverFolder>(parent)).get();
    TForm_RecoverFolder& form = *asked;
    form.SetFolder(folder.Name);
    if (form.exec() != mrOk)
        return false;
    // The password is copied and both password fields are emptied before decryption starts, so the
    // shared form keeps no password afterwards.
    std::string password = TypedText(form.Edit_NewPassword);
    const ClearOnExit wipe{&password};
    form.Edit_NewPassword->clear();
    form.Edit_ConfirmPassword->clear();
    const bool makeKey = form.CheckBox_RecoveryKey->isChecked();
    // Only Opened goes on; each other outcome ends after its message, or silently for Stopped.
    switch (folder.DecryptWithRecoveryKey(form.Key())) {
    case TFolder::Recovery::Opened:
        break;
    case TFolder::Recovery::WrongKey:
        ShowRecoveryMessage(parent,
                            WithSubjectLine(texts.Msg_RecoveryKeyWrong.Text(), folder.Name));
        return true;
    case TFolder::Recovery::NoRecoveryKey:
        ShowRecoveryMessage(parent, WithSubjectLine(texts.Msg_NoRecoveryKey.Text(), folder.Name));
        return true;
    case TFolder::Recovery::Damaged:
        ShowMessage(parent, WithSubjectLine(texts.Msg_StrongDamaged.Text(), folder.Name),
                    texts.Title_ReadError.Text(), BoxIcon::Error);
        return true;
    case TFolder::Recovery::Stopped:
        return true; // reported
    }
    // Opened alone is not enough: the folder's state must also be fsDecrypted before a new
    // password is set.
    if (folder.State != fsDecrypted)
        return true; // the run said why
    std::string recoveryText;
    const ClearOnExit wipeKey{&recoveryText};
    // recoveryText is filled only when a new key was asked for. Otherwise it stays empty, and
    // ShowRecoveryKey below returns without showing anything.
    if (!folder.SetStrongPassword(password, makeKey ? &recoveryText : nullptr))
        return true;
    // If saving the definition fails, the user gets a warning and no new key is shown.
    if (folder.SaveDefinition() != DiskOutcome::Done) {
        ShowMessage(parent, WithSubjectLine(texts.Msg_FolderChanged.Text(), folder.Name),
                    texts.Title_FolderChanged.Text(), BoxIcon::Warning);
        return true;
    }
    // The new key is shown only after the definition holding it has been saved.
    ShowRecoveryKey(parent, folder.Name, recoveryText);
    return true;
}

} // namespace bs

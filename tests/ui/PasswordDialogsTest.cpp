// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "cipher/strong/KeySchedule.h"
#include "common/Cp1252.h"
#include "config/MasterPassword.h"
#include "engine/Folders.h"
#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"
#include "ui/QtTestSupport.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/NewFolder.h"
#include "ui/config/Verify.h"
#include "ui/main/Cryptdlg.h"

namespace bs::test {
namespace {

// What one press of OK must lead to.
struct Outcome {
    const char* focus = nullptr; // the empty field that gets the focus (no message)
    const char* text = nullptr;  // the message's text...
    const char* caption = nullptr;
    BoxIcon icon = BoxIcon::None;
    const char* faulty = nullptr; // ...and the field that has the focus after it
    bool closes = false;          // ...or the dialog closes with OK
};

// Outcome where OK refuses silently: no message box appears, and the focus moves to the named
// empty field.
Outcome Focus(const char* field) {
    return {field, nullptr, nullptr, BoxIcon::None, nullptr, false};
}
// Outcome of exactly one message box with this text, caption and icon, owned by the dialog, after
// which the focus is in the faulty field.
Outcome Box(const char* text, const char* caption, BoxIcon icon, const char* faulty) {
    return {nullptr, text, caption, icon, faulty, false};
}
// Outcome where OK accepts: the dialog hides with mrOk and shows no box.
Outcome Closes() {
    return {nullptr, nullptr, nullptr, BoxIcon::None, nullptr, true};
}

struct Entry {
    // Pairs of an edit's object name and its text in code page 1252 bytes. Their order matters,
    // because the last one typed holds the focus when OK is pressed.
    std::vector<std::pair<const char*, std::string>> fields; // typed into the edits
    Outcome outcome;
};

class PasswordDialogsTest : public ::testing::Test {
protected:
    // English is selected for each test so that the expected message texts and captions match. The
    // destructor selects "" again afterwards.
    PasswordDialogsTest() { SelectLanguage("english"); }
    ~PasswordDialogsTest() override { SelectLanguage(""); }

    // Shows the dialog, types the entry, presses OK and checks the outcome.
    void Check(TPasswordDialog& dialog, const Entry& entry, const std::string& label) {
        SCOPED_TRACE(label);
        // Records every message box shown while it lives, so the box count and its contents can be
        // checked instead of a window blocking the test.
        MessageRecorder boxes;
        dialog.show();
        // The 1252 bytes are converted to UTF-8 for the field, and the same conversion is used
        // below to compare what remains.
        for (const auto& [name, text] : entry.fields)
            SetEditText(&dialog, name, QString::fromStdString(Cp1252ToUtf8(text)));
        // OK as Enter in the last field typed presses it: the focus is there.
        if (!entry.fields.empty())
            Find<QLineEdit>(&dialog, entry.fields.back().first)->setFocus();
        ClickButton(&dialog, "Button_OK");
        const Outcome& expected = entry.outcome;
        if (expected.closes) {
            // An accepted entry must end hidden, with mrOk and no box; the early return skips the
            // Cancel below.
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), mrOk);
            EXPECT_TRUE(boxes.messages.empty());
            return;
        }
        EXPECT_TRUE(dialog.isVisible()); // a refusal leaves it open with its fields as typed
        // A refused entry must leave every typed field exactly as typed, so nothing is cut or
        // cleared on refusal.
        for (const auto& [name, text] : entry.fields)
            EXPECT_EQ(Find<QLineEdit>(&dialog, name)->text().toStdString(), Cp1252ToUtf8(text));
        if (expected.focus) {
            EXPECT_TRUE(boxes.messages.empty());
            EXPECT_EQ(dialog.focusWidget(), Find<QWidget>(&dialog, expected.focus));
        } else {
            ASSERT_EQ(boxes.messages.size(), 1u);
            EXPECT_EQ(boxes.messages[0].text, expected.text);
            EXPECT_EQ(boxes.messages[0].caption, expected.caption);
            EXPECT_EQ(boxes.messages[0].icon, expected.icon);
            EXPECT_EQ(boxes.messages[0].owner, &dialog);
            // On failure, the message names the widget that got the focus instead.
            EXPECT_EQ(dialog.focusWidget(), Find<QWidget>(&dialog, expected.faulty))
                << "the focus is in " << dialog.focusWidget()->objectName().toStdString();
        }
        // Cancel closes the refused dialog, so the next Check's show() starts from a closed
        // dialog. The result must then read mrCancel.
        ClickButton(&dialog, "Button_Cancel");
        EXPECT_EQ(dialog.result(), mrCancel);
    }
};

// k15 is the first 15 characters of k20. This matches how many a standard folder keeps, which the
// change-password test relies on.
const std::string k20 = "abcdefghijklmnopqrst";
const std::string k15 = "abcdefghijklmno";

TEST_F(PasswordDialogsTest, NewFolderRules) {
    TFormNewFolder dialog;
    // Fixed size and title as the form declares them.
    EXPECT_EQ(dialog.size(), QSize(368, 157));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create new protected folder"));
    const char* confirm = "You must confirm the entered password.";
    const char* tooShort = "The password must be at least 8 characters.";
    // Empty fields are checked in order: name, new password, confirmation. Then the confirmation
    // must match exactly, including case and trailing space, and a password under 8 characters is
    // refused.
    const Entry entries[] = {
        {{}, Focus("Edit_Name")},
        {{{"Edit_Name", "Archive"}}, Focus("Edit_NewPassword")},
        {{{"Edit_Name", "Archive"}, {"Edit_NewPassword", "secret12"}},
         Focus("Edit_ConfirmPassword")},
        {{{"Edit_NewPassword", "secret12"}, {"Edit_ConfirmPassword", "secret12"}},
         Focus("Edit_Name")},
        // One trailing space of difference.
        {{{"Edit_Name", "Archive"},
          {"Edit_NewPassword", "secret12"},
          {"Edit_ConfirmPassword", "secret12 "}},
         Box(confirm, "Bad password", BoxIcon::None, "Edit_ConfirmPassword")},
        {{{"Edit_Name", "Archive"},
          {"Edit_NewPassword", "seven77"},
          {"Edit_ConfirmPassword", "seven77"}},
         Box(tooShort, "Bad password", BoxIcon::None, "Edit_NewPassword")},
        {{{"Edit_Name", "Archive"},
          {"Edit_NewPassword", "Secret12"},
          {"Edit_ConfirmPassword", "secret12"}},
         Box(confirm, "Bad password", BoxIcon::None, "Edit_ConfirmPassword")},
        {{{"Edit_Name", "Archive"},
          {"Edit_NewPassword", "secret12"},
          {"Edit_ConfirmPassword", "secret12"}},
         Closes()},
    };
    // Fields are emptied before each entry because a refused entry leaves its text in the edits.
    int n = 0;
    for (const Entry& entry : entries) {
        dialog.Edit_Name->clear();
        dialog.Edit_NewPassword->clear();
        dialog.Edit_ConfirmPassword->clear();
        Check(dialog, entry, "entry " + std::to_string(n++));
    }
}

// A standard folder keeps 15 characters of its password: a longer new one is refused, never cut
// (as in the command-line tool), and 15 are taken as they are.
TEST_F(PasswordDialogsTest, NewFolderRefusesALongerPasswordThanItKeeps) {
    TFormNewFolder dialog;
    // The expected text comes from the catalogue rather than a literal.
    const std::string tooLong = Texts().Msg_GivenPasswordTooLong.Text();
    Check(dialog,
          {{{"Edit_Name", "Caf\xE9"}, {"Edit_NewPassword", k20}, {"Edit_ConfirmPassword", k20}},
           Box(tooLong.c_str(), "Bad password", BoxIcon::Error, "Edit_NewPassword")},
          "20 characters");
    EXPECT_EQ(EditText(dialog.Edit_NewPassword), k20); // nothing cut
    Check(dialog,
          {{{"Edit_Name", "Caf\xE9"}, {"Edit_NewPassword", k15}, {"Edit_ConfirmPassword", k15}},
           Closes()},
          "15 characters");
    // The 1252 byte 0xE9 round-trips through the field unchanged.
    EXPECT_EQ(EditText(dialog.Edit_Name), "Caf\xE9");
    // The fields take at most 32 characters as they are typed.
    dialog.show();
    // Forty characters typed into the field leave 32, the field's maximum length.
    SetEditText(&dialog, "Edit_NewPassword", QString(40, QChar('x')));
    EXPECT_EQ(dialog.Edit_NewPassword->text().size(), 32);
    EXPECT_EQ(dialog.Edit_NewPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.Edit_Name->echoMode(), QLineEdit::Normal);
    // A character that code page 1252 lacks cannot be typed.
    SetEditText(&dialog, "Edit_Name",
                QString::fromUtf8("a\xE2\x82\xAC\xE2\x98\x83"
                                  "b"));
    // Of the two characters between a and b, only the first survives, so the second is the one
    // code page 1252 lacks.
    EXPECT_EQ(dialog.Edit_Name->text(), QString::fromUtf8("a\xE2\x82\xAC"
                                                          "b"));
    dialog.reject();
}

// Filled from the top down with Tab: the name, the format box (and its recovery-key box), then
// the password and its confirmation, then OK and Cancel.
TEST_F(PasswordDialogsTest, NewFolderTabOrderFollowsTheForm) {
    TFormNewFolder dialog;
    dialog.show();
    // Lets the freshly shown dialog settle before the focus is set and the chain is walked.
    QApplication::processEvents();
    dialog.CheckBox_Strong->setChecked(true); // the recovery-key box takes part only then
    dialog.Edit_Name->setFocus();
    const char* const order[] = {"Edit_Name",
                                 "CheckBox_Strong",
                                 "CheckBox_RecoveryKey",
                                 "Edit_NewPassword",
                                 "Edit_ConfirmPassword",
                                 "Button_OK",
                                 "Button_Cancel",
                                 "Edit_Name"};
    // Walks the focus chain from the name field, skipping widgets Tab would not stop at because
    // they lack TabFocus or are disabled or hidden. The list ends with Edit_Name again to prove
    // the chain wraps.
    QWidget* at = dialog.Edit_Name;
    for (const char* expected : order) {
        EXPECT_EQ(at->objectName().toStdString(), expected);
        at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus) || !at->isEnabled() || !at->isVisible())
            at = at->nextInFocusChain();
    }
    // Each control stands below the one before it.
    const QWidget* previous = nullptr;
    for (const char* name : {"Edit_Name", "CheckBox_Strong", "CheckBox_RecoveryKey",
                             "Edit_NewPassword", "Edit_ConfirmPassword"}) {
        const QWidget* control = Find<QWidget>(&dialog, name);
        if (previous) {
            EXPECT_GT(control->y(), previous->y()) << name;
        }
        previous = control;
    }
    dialog.reject();
}

// Ticking or clearing the strong box keeps what was typed in the password fields.
TEST_F(PasswordDialogsTest, NewFolderKeepsTypedPasswordsWhenTheFormatChanges) {
    TFormNewFolder dialog;
    dialog.show();
    QApplication::processEvents();
    const QString typed = QStringLiteral("secret password");
    SetEditText(&dialog, "Edit_NewPassword", typed);
    SetEditText(&dialog, "Edit_ConfirmPassword", typed);
    // Three clicks from an unticked box give ticked, unticked, ticked. The typed 15-character text
    // must survive each switch.
    for (const bool strong : {true, false, true}) {
        dialog.CheckBox_Strong->click();
        EXPECT_EQ(dialog.CheckBox_Strong->isChecked(), strong);
        EXPECT_EQ(dialog.Edit_NewPassword->text(), typed) << strong;
        EXPECT_EQ(dialog.Edit_ConfirmPassword->text(), typed) << strong;
    }
    // Typed as strong, with a character code page 1252 lacks and beyond a given field's width:
    // a given folder refuses it at OK rather than cutting it away as the box is cleared.
    const QString snowman =
        QString::fromUtf8("a snowman \xE2\x98\x83 stands in the garden all night");
    SetEditText(&dialog, "Edit_Name", QStringLiteral("Garden"));
    SetEditText(&dialog, "Edit_NewPassword", snowman);
    SetEditText(&dialog, "Edit_ConfirmPassword", snowman);
    // A fourth click clears the box; the fields still hold the whole text rather than a cut one.
    dialog.CheckBox_Strong->click();
    ASSERT_FALSE(dialog.CheckBox_Strong->isChecked());
    EXPECT_EQ(dialog.Edit_NewPassword->text(), snowman);
    EXPECT_EQ(dialog.Edit_ConfirmPassword->text(), snowman);
    MessageRecorder boxes;
    dialog.Button_OK->click();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, Texts().Msg_PasswordCharacters.Text());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit_NewPassword);
    // Ticked again, the same text makes a strong folder.
    dialog.CheckBox_Strong->click();
    dialog.Button_OK->click();
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(dialog.Edit_NewPassword->text(), snowman);
}

TEST_F(PasswordDialogsTest, ChangePasswordOfAFolderWithAPassword) {
    TFolder folder(EngineContext{}, "Archive", "00000001");
    // The folder holds the 15 characters k15, so the full k20 typed as old password does not
    // match.
    folder.SetPassword(k15); // created with 20 characters, of which 15 were kept
    TForm_ChangePassword dialog;
    ApplyTexts(Language::English, dialog.Slots);
    dialog.SetFolder(&folder);
    const char* wrong = "Can not change password, wrong password entered!";
    const char* cannot =
        "Can not change the password!\r\rEnter new password again (at least 8 characters).";
    // The checks run in order: empty fields first, then the old password, then a mismatched or too
    // short new one, each with its own message and focus.
    const Entry entries[] = {
        {{}, Focus("Edit_OldPassword")},
        {{{"Edit_OldPassword", k15}}, Focus("Edit_NewPassword")},
        {{{"Edit_OldPassword", k15}, {"Edit_NewPassword", "newpass1"}},
         Focus("Edit_ConfirmPassword")},
        // The old password typed in full is not what the folder kept.
        {{{"Edit_OldPassword", k20},
          {"Edit_NewPassword", "newpass1"},
          {"Edit_ConfirmPassword", "newpass1"}},
         Box(wrong, "Wrong password", BoxIcon::Error, "Edit_OldPassword")},
        {{{"Edit_OldPassword", k15},
          {"Edit_NewPassword", "newpass1"},
          {"Edit_ConfirmPassword", "newpass2"}},
         Box(cannot, "Wrong password", BoxIcon::Error, "Edit_NewPassword")},
        {{{"Edit_OldPassword", k15},
          {"Edit_NewPassword", "seven77"},
          {"Edit_ConfirmPassword", "seven77"}},
         Box(cannot, "Wrong password", BoxIcon::Error, "Edit_NewPassword")},
    };
    int n = 0;
    for (const Entry& entry : entries)
        Check(dialog, entry, "entry " + std::to_string(n++));
    // None of the refusals above altered the folder's password.
    EXPECT_EQ(folder.Password, k15); // nothing changed by a refusal

    const std::string tooLong = Texts().Msg_GivenPasswordTooLong.Text();
    Check(dialog,
          {{{"Edit_OldPassword", k15}, {"Edit_NewPassword", k20}, {"Edit_ConfirmPassword", k20}},
           Box(tooLong.c_str(), "Bad password", BoxIcon::Error, "Edit_NewPassword")},
          "refused, not cut");
    EXPECT_EQ(folder.Password, k15);
    EXPECT_EQ(EditText(dialog.Edit_NewPassword), k20);
    Check(dialog,
          {{{"Edit_OldPassword", k15},
            {"Edit_NewPassword", "newpass1"},
            {"Edit_ConfirmPassword", "newpass1"}},
           Closes()},
          "changed again");
    // Only the accepted entry changes the folder's password.
    EXPECT_EQ(folder.Password, "newpass1");
}

TEST_F(PasswordDialogsTest, ChangePasswordOfAFolderWithoutOneNeedsOnlyTheNewOne) {
    TFolder folder(EngineContext{}, "Archive", "00000001");
    TForm_ChangePassword dialog;
    ApplyTexts(Language::English, dialog.Slots);
    dialog.SetFolder(&folder);
    dialog.show();
    // A folder with no password disables the old-password label and edit, and the focus starts in
    // the new one.
    EXPECT_FALSE(dialog.Label_OldPassword->isEnabled());
    EXPECT_FALSE(dialog.Edit_OldPassword->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit_NewPassword);
    // The reject closes the dialog so that Check can show it again.
    dialog.reject();
    Check(dialog, {{{"Edit_NewPassword", "newpass1"}}, Focus("Edit_ConfirmPassword")}, "half");
    Check(dialog,
          {{{"Edit_NewPassword", "newpass1"}, {"Edit_ConfirmPassword", "newpass1"}}, Closes()},
          "set");
    EXPECT_EQ(folder.Password, "newpass1");
    // Now it has one: the next showing asks for it.
    dialog.show();
    // After the change the folder has a password, and the next showing enables the old field and
    // focuses it.
    EXPECT_TRUE(dialog.Edit_OldPassword->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit_OldPassword);
    dialog.reject();
}

TEST_F(PasswordDialogsTest, ChangeMasterPasswordRules) {
    // The dialog compares the typed old password against this code, not against plain text.
    const std::string code = EncodeMasterPassword("master-pw");
    TForm_ChangeCreatePassword dialog;
    ApplyTexts(Language::English, dialog.Slots);
    dialog.SetMasterPasswordCode(code);
    // The second entry fills the old password and the confirmation but not the new one, so the
    // empty new field gets the focus. The third differs only in case and is refused as wrong.
    const Entry entries[] = {
        {{}, Focus("Edit_OldPassword")},
        {{{"Edit_OldPassword", "master-pw"}, {"Edit_ConfirmPassword", "x"}},
         Focus("Edit_NewPassword")},
        {{{"Edit_OldPassword", "Master-pw"},
          {"Edit_NewPassword", "newmaster"},
          {"Edit_ConfirmPassword", "newmaster"}},
         Box("Can not change password, wrong password entered!", "Wrong password", BoxIcon::Error,
             "Edit_OldPassword")},
        {{{"Edit_OldPassword", "master-pw"},
          {"Edit_NewPassword", "newmaster"},
          {"Edit_ConfirmPassword", "newmastr"}},
         Box("Can not change the password!\r\rEnter new password again (at least 8 "
             "characters).",
             "Wrong password", BoxIcon::Error, "Edit_NewPassword")},
        {{{"Edit_OldPassword", "master-pw"},
          {"Edit_NewPassword", "seven77"},
          {"Edit_ConfirmPassword", "seven77"}},
         Box("Password must be at least 8 characters.", "Bad Password", BoxIcon::None,
             "Edit_NewPassword")},
    };
    int n = 0;
    for (const Entry& entry : entries)
        Check(dialog, entry, "entry " + std::to_string(n++));
    // The Cancel after each refused entry leaves the code handed in untouched.
    EXPECT_EQ(dialog.GetMasterPasswordCode(), code); // Cancel keeps the code handed in

    // The whole new password counts, up to 32 characters.
    const std::string longMaster(32, 'M');
    Check(dialog,
          {{{"Edit_OldPassword", "master-pw"},
            {"Edit_NewPassword", longMaster},
            {"Edit_ConfirmPassword", longMaster}},
           Closes()},
          "accepted");
    // The new code matches all 32 characters and no longer matches the old password.
    EXPECT_TRUE(MatchMasterPassword(dialog.GetMasterPasswordCode(), longMaster));
    EXPECT_FALSE(MatchMasterPassword(dialog.GetMasterPasswordCode(), "master-pw"));
    dialog.show();
    // The fields are emptied on showing and the focus returns to the old password.
    EXPECT_TRUE(dialog.Edit_OldPassword->text().isEmpty());
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit_OldPassword);
    dialog.reject();
}

TEST_F(PasswordDialogsTest, MasterPasswordPromptTakesWhatIsTypedAndChecksNothing) {
    TForm_CheckCreatePassword dialog;
    EXPECT_EQ(dialog.size(), QSize(292, 117));
    // The prompt accepts even an empty field without a box.
    Check(dialog, {{}, Closes()}, "empty");
    Check(dialog, {{{"Edit_Password", std::string(32, 'M')}}, Closes()}, "32 characters");
    // A master password may have up to 32 characters, so the prompt takes as many.
    EXPECT_EQ(EditText(dialog.Edit_Password), std::string(32, 'M'));
    dialog.show();
    EXPECT_TRUE(dialog.Edit_Password->text().isEmpty()); // emptied on every showing
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit_Password);
    dialog.reject();
    EXPECT_EQ(dialog.result(), mrCancel);
}

TEST_F(PasswordDialogsTest, VerifyPasswordCutsTo15AndClearsTheCancelFlag) {
    TForm_Crypting progress;
    // The global Form_Crypting points at this local form for the test and is reset to nullptr at
    // its end, so it does not outlive progress.
    Forms().Form_Crypting = &progress;
    progress.Cancelled = true;
    TForm_VerifyPassword dialog;
    EXPECT_EQ(dialog.size(), QSize(292, 132));
    EXPECT_TRUE(dialog.Label_FolderName->font().bold());
    dialog.show();
    // Showing the dialog cleared the progress form's cancel flag.
    EXPECT_FALSE(progress.Cancelled);
    dialog.reject();
    // OK accepts 20 characters and leaves the first 15 in the field.
    Check(dialog, {{{"Edit_Password", k20}}, Closes()}, "20 characters");
    EXPECT_EQ(EditText(dialog.Edit_Password), k15);
    Check(dialog, {{}, Closes()}, "empty: the decryption decides");
    Forms().Form_Crypting = nullptr;
}

TEST_F(PasswordDialogsTest, VerifyTakesAStrongFoldersPasswordWhole) {
    TForm_VerifyPassword dialog;
    dialog.SetStrong(true);
    dialog.show();
    // Forty-six characters, one of them outside code page 1252: nothing is cut or refused.
    const QString typed = QString::fromUtf8("\xE6\x97\xA5") + QString(45, QChar('x'));
    SetEditText(&dialog, "Edit_Password", typed);
    ClickButton(&dialog, "Button_OK");
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(dialog.Edit_Password->text(), typed);
    // Back to a folder of the given format: 32 characters at most, cut to 15 at OK.
    dialog.SetStrong(false);
    dialog.show();
    SetEditText(&dialog, "Edit_Password", QString(40, QChar('y')));
    EXPECT_EQ(dialog.Edit_Password->text().size(), 32);
    ClickButton(&dialog, "Button_OK");
    EXPECT_EQ(EditText(dialog.Edit_Password), std::string(15, 'y'));
}

// A new strong password typed into the dialog, counted as the command-line tool counts it:
// characters after NFC, not UTF-16 units.
struct StrongLengthRow {
    const char* name;
    QString typed;
    bool accepted; // else refused whole with the length message
};

// Lets gtest print a row by its name rather than by its bytes.
void PrintTo(const StrongLengthRow& row, std::ostream* os) {
    *os << row.name;
}

// Decodes UTF-8 and repeats it. A two-unit character repeated 128 times fills 256 UTF-16 units but
// counts 128 characters, and "e" with a combining accent composes to one character under NFC.
QString Repeated(const char* utf8, int times) {
    return QString::fromUtf8(utf8).repeated(times);
}

// Joins the fixture, for its English texts and Check, with a row parameter.
class StrongPasswordLengthTest : public PasswordDialogsTest,
                                 public ::testing::WithParamInterface<StrongLengthRow> {};

TEST_P(StrongPasswordLengthTest, ConvertingCountsCharactersAfterNfc) {
    const StrongLengthRow& row = GetParam();
    TFolder folder(EngineContext{}, "Archive", "00000001");
    folder.State = fsDecrypted;
    TForm_ChangePassword dialog;
    ApplyTexts(Language::English, dialog.Slots);
    // The folder starts in the given format and ends strong only if the row is accepted.
    dialog.SetFolder(&folder, true);
    MessageRecorder boxes;
    dialog.show();
    SetEditText(&dialog, "Edit_NewPassword", row.typed);
    SetEditText(&dialog, "Edit_ConfirmPassword", row.typed);
    EXPECT_EQ(dialog.Edit_NewPassword->text(), row.typed); // the field cut nothing
    // The conversion's key pair comes with a recovery key, shown before the dialog closes.
    QString shownKey;
    // Registers the handler for the next modal window: it must be the recovery-key window, and the
    // handler reads the key, ticks the written-down box and presses OK.
    if (row.accepted)
        WhenModal([&shownKey](QWidget* shown) {
            EXPECT_EQ(shown->objectName(), QStringLiteral("TForm_RecoveryKey"));
            shownKey = Find<QLineEdit>(shown, "Edit_RecoveryKey")->text();
            Find<QCheckBox>(shown, "CheckBox_WrittenDown")->click();
            ClickButton(shown, "Button_OK");
        });
    ClickButton(&dialog, "Button_OK");
    if (row.accepted) {
        // No modal action is pending, so the recovery-key window was shown and handled.
        EXPECT_FALSE(ModalActionPending());
        EXPECT_TRUE(folder.StrongKeys.hasRecovery);
        // The key shown to the user must parse and unwrap the folder's secret key with status Ok.
        const auto key = strong::ParseRecoveryKey(shownKey.toStdString());
        ASSERT_TRUE(key.has_value()) << shownKey.toStdString();
        strong::SecretKey secret;
        EXPECT_EQ(strong::UnwrapWithRecoveryKey(folder.StrongKeys, *key, secret),
                  strong::Status::Ok);
        EXPECT_TRUE(boxes.messages.empty());
        EXPECT_EQ(dialog.result(), mrOk);
        EXPECT_EQ(folder.Format, FolderFormat::Strong);
        EXPECT_TRUE(folder.IsStrongPassword(row.typed.toStdString()));
    } else {
        // A refusal shows the single length message and leaves the folder in the given format.
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text,
                  "A password for strong protection may have at most 128 characters.");
        EXPECT_EQ(folder.Format, FolderFormat::Given);
        dialog.reject();
    }
}

TEST_F(PasswordDialogsTest, AnUntickedRecoveryKeyBoxLeavesTheSlotOut) {
    TFolder folder(EngineContext{}, "Archive", "00000001");
    folder.State = fsDecrypted;
    folder.Format = FolderFormat::Strong;
    folder.StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(folder.SetStrongPassword("the old strong password"));
    // The old public key is kept to show that the change makes a new key pair.
    const auto oldPublic = folder.StrongKeys.publicKey;
    TForm_ChangePassword dialog;
    ApplyTexts(Language::English, dialog.Slots);
    dialog.SetFolder(&folder);
    MessageRecorder boxes;
    dialog.show();
    auto* box = Find<QCheckBox>(&dialog, "CheckBox_RecoveryKey");
    EXPECT_TRUE(box->isVisible());
    // For a strong folder the recovery-key box is visible and ticked by default; the click unticks
    // it.
    EXPECT_TRUE(box->isChecked());
    box->click();
    SetEditText(&dialog, "Edit_OldPassword", QStringLiteral("the old strong password"));
    SetEditText(&dialog, "Edit_NewPassword", QStringLiteral("the new strong password"));
    SetEditText(&dialog, "Edit_ConfirmPassword", QStringLiteral("the new strong password"));
    // Counts dialogs opened during OK. Zero means no recovery-key window appeared for the unticked
    // box.
    DialogCatcher catcher;
    ClickButton(&dialog, "Button_OK");
    EXPECT_EQ(catcher.caught, 0);
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_FALSE(folder.StrongKeys.hasRecovery);
    // A new key pair under the new password.
    EXPECT_NE(folder.StrongKeys.publicKey, oldPublic);
    EXPECT_FALSE(folder.IsStrongPassword("the old strong password"));
    EXPECT_TRUE(folder.IsStrongPassword("the new strong password"));
}

// U+1F511 lies outside the Basic Multilingual Plane: two UTF-16 units, one character.
INSTANTIATE_TEST_SUITE_P(
    Rows, StrongPasswordLengthTest,
    ::testing::Values(StrongLengthRow{"OutsideTheBmp128", Repeated("\xF0\x9F\x94\x91", 128), true},
                      StrongLengthRow{"OutsideTheBmp129", Repeated("\xF0\x9F\x94\x91", 129), false},
                      StrongLengthRow{"Decomposed128", Repeated("e\xCC\x81", 128), true},
                      StrongLengthRow{"Ascii129", Repeated("x", 129), false}),
    [](const ::testing::TestParamInfo<StrongLengthRow>& info) { return info.param.name; });

TEST_F(PasswordDialogsTest, DialogsBesideTheFolderPanelOpenAtItsCornerPlus30) {
    QWidget setup;
    setup.setGeometry(200, 150, 500, 400);
    QWidget panel(&setup);
    panel.setGeometry(12, 40, 300, 200);
    setup.show();
    TForm_ChangePassword dialog;
    dialog.PlacementPanel = &panel;
    dialog.show();
    // The setup widget is at (200,150) and the panel at (12,40) inside it. The dialog opens at the
    // panel's corner plus 30 on each axis, mapped to global coordinates.
    EXPECT_EQ(dialog.pos(), setup.mapToGlobal(QPoint(12 + 30, 40 + 30)));
    dialog.reject();
}

} // namespace
} // namespace bs::test

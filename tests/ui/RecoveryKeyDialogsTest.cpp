// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery key's dialogs on their own: the key shown once with Copy and a confirmation
// before OK, and the recovery form's refusals.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "lang/Catalogue.h"
#include "ui/QtTestSupport.h"
#include "ui/RecoveryKeyView.h"
#include "ui/common/MessageBox.h"
#include "ui/config/RecoveryKeyDialogs.h"

namespace bs::test {
namespace {

class RecoveryKeyDialogs : public ::testing::Test {
protected:
    RecoveryKeyDialogs() { SelectLanguage("english"); }
    ~RecoveryKeyDialogs() override { SelectLanguage(""); }
};

TEST_F(RecoveryKeyDialogs, CopyPutsTheKeyOnTheClipboardAndOkWaitsForTheTick) {
    const std::string text = strong::RecoveryKeyText(strong::NewRecoveryKey());
    TForm_RecoveryKey dialog;
    dialog.SetKey("Vault", text);
    dialog.show();
    QApplication::processEvents();

    auto* edit = Find<QLineEdit>(&dialog, "Edit_RecoveryKey");
    EXPECT_EQ(edit->text().toStdString(), text);
    EXPECT_TRUE(edit->isReadOnly());
    edit->selectAll(); // selectable, to be copied by hand too
    EXPECT_EQ(edit->selectedText().toStdString(), text);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_NE(dialog.windowTitle().indexOf(QStringLiteral("Vault")), -1);
    EXPECT_FALSE(Find<QLabel>(&dialog, "Label_AtOk")->isVisible());

    QApplication::clipboard()->clear();
    ClickButton(&dialog, "Button_Copy");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);

    auto* ok = Find<QPushButton>(&dialog, "Button_OK");
    auto* tick = Find<QCheckBox>(&dialog, "CheckBox_WrittenDown");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(tick->isChecked());
    // Neither Esc nor the close box gets past the confirmation.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    tick->click();
    EXPECT_TRUE(ok->isEnabled());
    tick->click();
    EXPECT_FALSE(ok->isEnabled());
    tick->click();
    ClickButton(&dialog, "Button_OK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
    // Once closed the key is gone from the form.
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(RecoveryKeyDialogs, TheNoteOfTheConfigurationDialogFitsInEveryLanguage) {
    const std::string text = strong::RecoveryKeyText(strong::NewRecoveryKey());
    for (const char* language : {"english", "dutch", "german", "spanish"}) {
        SelectLanguage(language);
        TForm_RecoveryKey dialog;
        dialog.SetKey("Vault", text, true);
        dialog.show();
        QApplication::processEvents();
        auto* note = Find<QLabel>(&dialog, "Label_AtOk");
        EXPECT_TRUE(note->isVisible()) << language;
        EXPECT_FALSE(note->text().isEmpty()) << language;
        EXPECT_LE(note->heightForWidth(note->width()), note->height()) << language;
        dialog.CheckBox_WrittenDown->click();
        ClickButton(&dialog, "Button_OK");
    }
}

// The user copies the key down by hand: every group of it in view at once, in every language,
// with the dialog whole on the screen.
TEST_F(RecoveryKeyDialogs, TheWholeKeyIsInViewInEveryLanguage) {
    ExpectWholeRecoveryKeyInView();
}

// Enter after the tick closes the dialog: OK is its default button.
TEST_F(RecoveryKeyDialogs, EnterAfterTheTickIsOk) {
    const std::string text = strong::RecoveryKeyText(strong::NewRecoveryKey());
    TForm_RecoveryKey dialog;
    dialog.SetKey("Vault", text);
    dialog.show();
    QApplication::processEvents();
    auto* tick = Find<QCheckBox>(&dialog, "CheckBox_WrittenDown");
    tick->setFocus();
    QTest::keyClick(tick, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter before the tick";
    QTest::keyClick(tick, Qt::Key_Space);
    ASSERT_TRUE(tick->isChecked());
    QTest::keyClick(tick, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
}

TEST_F(RecoveryKeyDialogs, ShowRecoveryKeyShowsNothingWithoutAKey) {
    std::string none;
    DialogCatcher catcher;
    ShowRecoveryKey(nullptr, "Vault", none);
    EXPECT_EQ(catcher.caught, 0);
}

TEST_F(RecoveryKeyDialogs, AMistypedKeyOrAWeakPasswordKeepsTheFormOpen) {
    strong::RecoveryKey key = strong::NewRecoveryKey();
    const std::string text = strong::RecoveryKeyText(key);
    std::string typo = text;
    typo[5] = typo[5] == 'Q' ? 'R' : 'Q';
    const QString strongPassword = QStringLiteral("a new strong password");

    TForm_RecoverFolder form;
    form.SetFolder("Vault");
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(Find<QCheckBox>(&form, "CheckBox_RecoveryKey")->isChecked());

    struct Case {
        std::string key;
        QString password, confirmation;
        const char* message; // the start of the message shown, or null when the form closes
        const char* focus;   // the field that has the focus after the message
    };
    const Case cases[] = {
        {typo, strongPassword, strongPassword, "This is not the recovery key as it was shown",
         "Edit_RecoveryKey"},
        {text, QStringLiteral("short password"), QStringLiteral("another one"), "",
         "Edit_ConfirmPassword"},
        {text, strongPassword, strongPassword, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        MessageRecorder boxes;
        SetEditText(&form, "Edit_RecoveryKey", QString::fromStdString(c.key));
        SetEditText(&form, "Edit_NewPassword", c.password);
        SetEditText(&form, "Edit_ConfirmPassword", c.confirmation);
        ClickButton(&form, "Button_OK");
        EXPECT_EQ(form.isVisible(), c.message != nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.messages.empty());
            continue;
        }
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text.rfind(c.message, 0), 0u) << boxes.messages[0].text;
        EXPECT_EQ(form.focusWidget(), Find<QLineEdit>(&form, c.focus));
    }
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_TRUE(std::equal(key.data(), key.data() + key.size(), form.Key().data()));
}

} // namespace
} // namespace bs::test

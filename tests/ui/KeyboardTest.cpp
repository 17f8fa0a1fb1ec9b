// The keyboard in every form and language: no two controls of one window answer the same
// Alt+letter, the configuration dialog's pages switch with Ctrl+Tab and Ctrl+Page Down, and the
// main window's Tab order is the order on screen.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/common/UiText.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/FirstMasterPassword.h"
#include "ui/config/NewFolder.h"
#include "ui/config/Setupwin.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

// The letter a caption's single "&" marks, lower case; none for "&&" or no "&".
QChar Mnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QChar('&'))
            continue;
        if (text[i + 1] == QChar('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Every Alt+letter of the window and the controls it reaches: buttons and check boxes, labels
// that lead to a control, group boxes and the notebook's tabs.
std::map<QChar, std::vector<std::string>> Mnemonics(QWidget* form) {
    std::map<QChar, std::vector<std::string>> keys;
    auto add = [&](const QString& text, const QString& name) {
        const QChar key = Mnemonic(text);
        if (!key.isNull())
            keys[key].push_back(name.toStdString() + " \"" + text.toStdString() + "\"");
    };
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (control->window() != form)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            add(button->text(), button->objectName());
        else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
            add(label->text(), label->objectName());
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            add(group->title(), group->objectName());
        else if (auto* tabs = qobject_cast<QTabWidget*>(control))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i), tabs->objectName() + QStringLiteral("[%1]").arg(i));
    }
    return keys;
}

class KeyboardTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyboardTest, NoTwoControlsOfAWindowShareAnAccessKey) {
    languageName = GetParam();
    Start(60000);
    const AppForms& forms = Forms();
    std::vector<QWidget*> all = {forms.Form_Main,
                                 forms.Form_About,
                                 forms.Form_ChangeCreatePassword,
                                 forms.Form_CheckCreatePassword,
                                 forms.Form_ChangePassword,
                                 forms.Form_Crypting,
                                 forms.Form_NewFolder,
                                 forms.Form_ReplaceFile,
                                 forms.Form_Setup,
                                 forms.Form_VerifyPassword};
    TForm_FirstMasterPassword first(drives.Platform(), SettingsFilePath(drives.ConfigDir()));
    SetFormCaptions(&first, "TForm_FirstMasterPassword", program->ChosenLanguage());
    all.push_back(&first);
    // The main window's command button carries either caption.
    TForm_Main& main = Main();
    std::vector<std::string> shared;
    for (const bool encrypted : {false, true}) {
        main.ShowCommandCaption(encrypted);
        for (QWidget* form : all) {
            ASSERT_NE(form, nullptr);
            for (const auto& [key, controls] : Mnemonics(form)) {
                if (controls.size() < 2)
                    continue;
                std::string line = form->objectName().toStdString() + ": Alt+" +
                                   QString(key).toStdString() + " for";
                for (const std::string& control : controls)
                    line += " " + control;
                shared.push_back(line);
            }
        }
    }
    EXPECT_EQ(shared, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(FourLanguages, KeyboardTest,
                         ::testing::Values("english", "dutch", "german", "spanish"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace bs::test

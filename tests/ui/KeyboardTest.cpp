// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard in every form and language: no two controls of one window answer the same
// Alt+letter, the configuration dialog's pages switch with Ctrl+Tab and Ctrl+Page Down, the
// main window's Tab order is the order on screen, and a notice takes the focus.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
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

// An access key means one control of its window whatever the main window's command button
// shows: the clash between its caption and another control is settled once for both captions,
// not afresh each time the caption changes with the selected folder.
TEST_P(KeyboardTest, AnAccessKeyMeansOneControlWhicheverCaptionTheCommandButtonShows) {
    languageName = GetParam();
    Start(60000);
    TForm_Main& main = Main();
    std::map<QChar, std::set<std::string>> holders;
    for (const bool encrypted : {false, true, false}) {
        main.ShowCommandCaption(encrypted);
        EXPECT_EQ(main.Button_EncryptDecrypt->text().remove(QLatin1Char('&')).toStdString(),
                  Qs(encrypted ? main.Slots.Caption_DecryptButton.Text()
                               : main.Slots.Caption_EncryptButton.Text())
                      .remove(QLatin1Char('&'))
                      .toStdString());
        for (const auto& [key, controls] : Mnemonics(&main))
            for (const std::string& control : controls)
                holders[key].insert(control.substr(0, control.find(' ')));
    }
    std::vector<std::string> moving;
    for (const auto& [key, controls] : holders)
        if (controls.size() > 1) {
            std::string line = "Alt+" + QString(key).toStdString() + " for";
            for (const std::string& control : controls)
                line += " " + control;
            moving.push_back(line);
        }
    EXPECT_EQ(moving, std::vector<std::string>{});
}

// Wherever the focus is on a page, the page keys turn the pages, round and round.
TEST_F(ProgramTest, CtrlTabAndCtrlPageKeysTurnTheConfigurationPages) {
    Start();
    auto* setup = static_cast<TForm_Setup*>(Forms().Form_Setup);
    setup->show();
    setup->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(setup));
    setup->ListBox_Folders->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } presses[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
    };
    for (const auto& press : presses) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->window(), setup);
        QTest::keyClick(focus, press.key, press.modifiers);
        EXPECT_EQ(setup->TabbedNotebook->currentIndex(), press.page)
            << QKeySequence(press.key | press.modifiers).toString().toStdString() << " in "
            << focus->objectName().toStdString();
        // Into the page, as the user would go on.
        if (press.page == 0)
            setup->ListBox_Folders->setFocus();
        else
            setup->CheckBox_AutoEncrypt->setFocus();
    }
    setup->reject();
}

// Tab goes through the main window's controls in the order they stand on the screen: from top
// to bottom, and from left to right in a row.
TEST_F(ProgramTest, TheMainWindowsTabOrderIsTheOrderOnScreen) {
    Start();
    TForm_Main& main = Main();
    WaitForFirstSplashEnd();
    tray.last->notify(TrayMouse::LeftDoubleClick);
    ASSERT_TRUE(main.isVisible());
    std::vector<QWidget*> chain;
    QWidget* first = main.ListBox_Folders;
    for (QWidget* w = first; chain.empty() || w != first; w = w->nextInFocusChain())
        if (w->window() == &main && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            chain.push_back(w);
    std::vector<QWidget*> onScreen = chain;
    std::stable_sort(onScreen.begin(), onScreen.end(), [&main](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(&main, QPoint(0, 0)), pb = b->mapTo(&main, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    auto names = [](const std::vector<QWidget*>& widgets) {
        std::vector<std::string> result;
        for (QWidget* w : widgets)
            result.push_back(w->objectName().toStdString());
        return result;
    };
    EXPECT_GE(chain.size(), 5u);
    EXPECT_EQ(names(chain), names(onScreen));
}

// A notice (the missing notification area) takes the keyboard, even when its window is shown
// right after it (the window that cannot go to the tray stays on screen): Enter answers the
// notice and does not press the default button of the window behind it.
TEST(NoticeTest, TheNoticeTakesTheFocusAndEnterClosesIt) {
    QDialog window;
    auto* command = new QPushButton(QStringLiteral("Decrypt"), &window);
    command->setDefault(true);
    int pressed = 0;
    QObject::connect(command, &QPushButton::clicked, [&pressed] { ++pressed; });
    ShowNotice(&window, "No notification area", "Brackenshade", BoxIcon::Information);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(WaitUntil([] {
        return QApplication::activeWindow() &&
               QApplication::activeWindow()->inherits("QMessageBox");
    })) << "the notice does not take the focus";
    QWidget* notice = QApplication::activeWindow();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([notice] { return !notice->isVisible(); }));
    EXPECT_EQ(pressed, 0);
}

INSTANTIATE_TEST_SUITE_P(FourLanguages, KeyboardTest,
                         ::testing::Values("english", "dutch", "german", "spanish"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace bs::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Every window as a screen reader meets it, through Qt's accessibility interface: a dump of
// each window's tree in which no control the user can work with lacks a name; the folder
// list's lines say their state in words; the progress gauge reports its value; and the fields
// of each password dialog are reached with Tab from the top down.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cipher/strong/RecoveryKey.h"
#include "config/Settings.h"
#include "desktop/HelpViewer.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/common/Gauge.h"
#include "ui/common/UiText.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/FirstMasterPassword.h"
#include "ui/config/NewFolder.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

// The roles of what the user works with: each needs a name to be told apart.
bool Interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ProgressBar:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

struct Dump {
    std::vector<std::string> lines;    // the whole tree, one element a line
    std::vector<std::string> nameless; // interactive elements without a name
};

void Walk(QAccessibleInterface* element, int depth, Dump& dump) {
    if (!element || !element->isValid() || depth > 30)
        return;
    const QAccessible::State state = element->state();
    if (state.invisible)
        return;
    const QAccessible::Role role = element->role();
    // Scroll bars come and go with the content; a screen reader reads the view instead.
    if (role == QAccessible::ScrollBar)
        return;
    const QString name = element->text(QAccessible::Name).trimmed();
    std::string line = std::string(2 * depth, ' ') + "role " + std::to_string(role) + " \"" +
                       name.toStdString() + "\"";
    if (QObject* object = element->object(); object && !object->objectName().isEmpty())
        line += " (" + object->objectName().toStdString() + ")";
    if (const QString value = element->text(QAccessible::Value); !value.isEmpty())
        line += " = " + value.toStdString();
    dump.lines.push_back(line);
    if (Interactive(role) && name.isEmpty())
        dump.nameless.push_back(line);
    for (int i = 0; i < element->childCount(); ++i)
        Walk(element->child(i), depth + 1, dump);
}

Dump DumpWindow(QWidget* window) {
    Dump dump;
    Walk(QAccessible::queryAccessibleInterface(window), 0, dump);
    return dump;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class AccessibilityTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Shows the window, dumps it and expects a name on every control the user works with.
    void ExpectEveryControlNamed(QWidget* window, const std::string& what) {
        ASSERT_NE(window, nullptr) << what;
        const bool wasShown = window->isVisible();
        window->show();
        QApplication::processEvents();
        const Dump dump = DumpWindow(window);
        EXPECT_GT(dump.lines.size(), 1u) << what;
        EXPECT_EQ(Joined(dump.nameless), "") << what << ":\n" << Joined(dump.lines);
        if (!wasShown)
            window->hide();
    }
};

TEST_P(AccessibilityTest, NoControlOfAnyWindowLacksAName) {
    languageName = GetParam();
    ASSERT_TRUE(drives.MakeDirectory("C:\\photos"));
    MakeFolder("Photos", "password2", {"C:\\photos"}, true);
    ASSERT_TRUE(drives.MakeDirectory("C:\\letters"));
    MakeFolder("Letters", "password3", {"C:\\letters"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    ExpectEveryControlNamed(&main, "main window");

    const AppForms& forms = Forms();
    ExpectEveryControlNamed(forms.Form_About, "About");
    ExpectEveryControlNamed(forms.Form_ChangeCreatePassword, "master password change");
    ExpectEveryControlNamed(forms.Form_CheckCreatePassword, "master password prompt");
    ExpectEveryControlNamed(forms.Form_ChangePassword, "folder password change");
    ExpectEveryControlNamed(forms.Form_NewFolder, "new folder");
    ExpectEveryControlNamed(forms.Form_RecoverFolder, "recovery");
    forms.Form_VerifyPassword->SetFolder("Photos");
    forms.Form_VerifyPassword->SetStrong(true);
    ExpectEveryControlNamed(forms.Form_VerifyPassword, "password question");
    forms.Form_ReplaceFile->SetFileName("notes.txt");
    ExpectEveryControlNamed(forms.Form_ReplaceFile, "replace prompt");
    forms.Form_RecoveryKey->SetKey("Photos", strong::RecoveryKeyText(strong::NewRecoveryKey()));
    ExpectEveryControlNamed(forms.Form_RecoveryKey, "recovery key");
    forms.Form_RecoveryKey->CheckBox_WrittenDown->setChecked(true);
    forms.Form_RecoveryKey->reject();

    TForm_Crypting* progress = forms.Form_Crypting;
    progress->SetCaption(Texts().Text_Encrypting.Text());
    progress->Show();
    progress->SetGaugeMax(200);
    progress->SetGaugePos(50);
    ExpectEveryControlNamed(progress, "progress");
    progress->Close();

    // Every page of the configuration dialog.
    QDialog* setup = forms.Form_Setup;
    setup->show();
    auto* pages = setup->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook"));
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        ExpectEveryControlNamed(setup, "configuration page " + std::to_string(page));
    }
    setup->reject();

    TForm_FirstMasterPassword first(drives.Platform(), SettingsFilePath(drives.ConfigDir()));
    SetFormCaptions(&first, "TForm_FirstMasterPassword", program->ChosenLanguage());
    ExpectEveryControlNamed(&first, "first master password");

    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><a href=\"index.html\">help</a></body></html>");
    page.close();
    THelpViewer& viewer = THelpViewer::Instance();
    ASSERT_TRUE(viewer.ShowPage(QUrl::fromLocalFile(page.fileName())));
    ExpectEveryControlNamed(&viewer, "help");
    THelpViewer::CloseInstance();

    // The tray icon's text equivalent.
    EXPECT_FALSE(tray.last->toolTip.isEmpty());
}

// The state pictures of the folder list in words: each line's name says its folder and its
// state, and its tool tip the state, for the partly state also why.
TEST_P(AccessibilityTest, TheFolderLinesSayTheirStateInWords) {
    languageName = GetParam();
    ASSERT_TRUE(drives.MakeDirectory("C:\\photos"));
    MakeFolder("Photos", "password2", {"C:\\photos"}, true);
    ASSERT_TRUE(drives.MakeDirectory("C:\\letters"));
    MakeFolder("Letters", "password3", {"C:\\letters"});
    ASSERT_TRUE(drives.MakeDirectory("C:\\music"));
    MakeFolder("Music", "password4", {"C:\\music"}, true);
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    // Music was last written to a drive D: that is not there now: neither locked nor open.
    TFolder* music = nullptr;
    for (const auto& item : main.FolderSet->Folders)
        if (item.Folder->Name == "Music")
            music = &*item.Folder;
    ASSERT_NE(music, nullptr);
    music->MissingDrives = "D";
    main.UpdateEncryptDecryptCaption();
    QApplication::processEvents();

    const GlobalTexts& texts = Texts();
    const QString encrypted = Qs(texts.Text_StateEncrypted.Text());
    const QString decrypted = Qs(texts.Text_StateDecrypted.Text());
    const QString partly = Qs(texts.Text_StatePartly.Text());
    ASSERT_FALSE(encrypted.isEmpty());
    struct Line {
        const char* folder;
        QString state;
    };
    const Line lines[] = {{"Photos", encrypted}, {"Letters", decrypted}, {"Music", partly}};
    QListWidget* list = main.ListBox_Folders;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(view, nullptr);
    std::vector<QString> names;
    for (int i = 0; i < view->childCount(); ++i)
        if (QAccessibleInterface* child = view->child(i);
            child && child->role() == QAccessible::ListItem)
            names.push_back(child->text(QAccessible::Name));
    for (const Line& line : lines) {
        SCOPED_TRACE(line.folder);
        const QString expected =
            QString::fromLatin1(line.folder) + QStringLiteral(", ") + line.state;
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end())
            << expected.toStdString();
        QListWidgetItem* item = nullptr;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == QLatin1String(line.folder))
                item = list->item(row);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->toolTip().startsWith(line.state)) << item->toolTip().toStdString();
    }
    // The partly state says why on a second line.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == QLatin1String("Music")) {
            EXPECT_TRUE(list->item(row)->toolTip().endsWith(Qs(texts.Text_StatePartlyWhy.Text())));
        }
    }
}

// The gauge is a progress bar whose value a screen reader can read: the work done of its
// maximum, and the percentage.
TEST(GaugeAccessibility, TheGaugeReportsItsValue) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Encrypting"));
    auto* gauge = new TGauge(&window);
    gauge->SetMaxValue(200);
    gauge->SetProgress(50);
    window.show();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(gauge);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::ProgressBar);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Encrypting"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("25%"));
    QAccessibleValueInterface* value = element->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->maximumValue().toInt(), 200);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    gauge->SetProgress(200);
    EXPECT_EQ(value->currentValue().toInt(), 200);
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("100%"));
}

// In each password dialog Tab reaches the fields and boxes from the top down, as they stand.
TEST(PasswordDialogFocus, TabReachesTheFieldsFromTheTopDown) {
    TFormNewFolder newFolder;
    newFolder.CheckBox_Strong->setChecked(true);
    TForm_ChangeCreatePassword changeMaster;
    TForm_CheckCreatePassword checkMaster;
    TForm_ChangePassword changeFolder;
    TForm_VerifyPassword verify;
    TForm_RecoverFolder recover;
    TForm_RecoveryKey key;
    for (QDialog* dialog : std::initializer_list<QDialog*>{
             &newFolder, &changeMaster, &checkMaster, &changeFolder, &verify, &recover, &key}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        QApplication::processEvents();
        std::vector<QWidget*> fields;
        QWidget* start = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QWidget* at = start;
        do {
            if (at->window() == dialog && at->isVisible() && at->isEnabled() &&
                (at->focusPolicy() & Qt::TabFocus) &&
                (qobject_cast<QLineEdit*>(at) || qobject_cast<QCheckBox*>(at)))
                fields.push_back(at);
            at = at->nextInFocusChain();
        } while (at != start);
        // From the first field in the chain's order (the chain is a ring).
        const auto first = std::min_element(fields.begin(), fields.end(),
                                            [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        std::rotate(fields.begin(), first, fields.end());
        for (std::size_t i = 1; i < fields.size(); ++i)
            EXPECT_GT(fields[i]->y(), fields[i - 1]->y())
                << fields[i - 1]->objectName().toStdString() << " before "
                << fields[i]->objectName().toStdString();
        dialog->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(FourLanguages, AccessibilityTest,
                         ::testing::Values("english", "dutch", "german", "spanish"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace bs::test

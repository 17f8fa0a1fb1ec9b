// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/Setupwin.h"

// The dialog's frame: its two pages and buttons, what happens at each showing, and the
// messages and help that every part uses. The parts live beside it: SetupFolderList.cpp,
// SetupFolderEditor.cpp, SetupSettingsPage.cpp and SetupTransaction.cpp.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <optional>

#include "config/RuleTexts.h"
#include "desktop/HelpRouter.h"
#include "lang/GlobalTexts.h"
#include "ui/common/FormFont.h"
#include "ui/common/MessageBox.h"
#include "ui/common/ScreenPlacement.h"
#include "ui/common/UiText.h"
#include "ui/config/SetupControls.h"

namespace bs {

using namespace setup;

TForm_Setup::TForm_Setup(const EngineContext& context, SetupHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context), host_(host) {
    setObjectName(QStringLiteral("TForm_Setup"));
    setFont(FormFont());
    setFixedSize(487, 424);
    SetHelpContext(this, kHelpConfiguration);

    TabbedNotebook = Make<QTabWidget>(this, "TabbedNotebook", QRect(8, 8, 473, 377));
    auto* folderPage = new QWidget();
    folderPage->setObjectName(QStringLiteral("TabPage_Folders"));
    auto* settingsPage = new QWidget();
    settingsPage->setObjectName(QStringLiteral("TabPage_Settings"));
    TabbedNotebook->addTab(folderPage, QString());
    TabbedNotebook->addTab(settingsPage, QString());
    SetHelpContext(folderPage, kHelpFolderList);
    BuildFolderList(folderPage);
    BuildFolderEditor(folderPage);
    BuildSettingsPage(settingsPage);

    Button_Hlp = MakeButton(this, "Button_Hlp", QRect(16, 391, 75, 25));
    Button_Ok = MakeButton(this, "Button_Ok", QRect(310, 391, 75, 25));
    Button_Ok->setDefault(true);
    Button_Cancel = MakeButton(this, "Button_Cancel", QRect(398, 391, 75, 25));

    // Ctrl+Tab and Ctrl+Page Down show the next page, Ctrl+Shift+Tab and Ctrl+Page Up the one
    // before, wherever the focus is (a list or a field would keep the keys for itself).
    const auto turnPage = [this](int step) {
        const int count = TabbedNotebook->count();
        TabbedNotebook->setCurrentIndex((TabbedNotebook->currentIndex() + step + count) % count);
    };
    for (const auto& [keys, step] :
         {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [turnPage, step = step] { turnPage(step); });
    }

    setTabOrder(TabbedNotebook, Button_Hlp);
    setTabOrder(Button_Hlp, Button_Ok);
    setTabOrder(Button_Ok, Button_Cancel);

    connect(Button_Hlp, &QPushButton::clicked, this, &TForm_Setup::Button_HlpClick);
    connect(Button_Ok, &QPushButton::clicked, this, &TForm_Setup::Button_OkClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &TForm_Setup::Button_CancelClick);
    connect(ListBox_Folders, &QListWidget::currentRowChanged, this,
            &TForm_Setup::ListBox_FoldersClick);
    connect(DriveComboBox, &QComboBox::currentIndexChanged, this,
            &TForm_Setup::DriveComboBoxChange);
    connect(Button_Add, &QPushButton::clicked, this, &TForm_Setup::Button_AddClick);
    connect(Button_Remove, &QPushButton::clicked, this, &TForm_Setup::Button_RemoveClick);
    connect(Button_SetPassword, &QPushButton::clicked, this, &TForm_Setup::Button_SetPasswordClick);
    connect(CheckBox_Strong, &QCheckBox::clicked, this, &TForm_Setup::CheckBox_StrongClick);
    connect(Button_New, &QPushButton::clicked, this, &TForm_Setup::Button_NewClick);
    connect(Button_Delete, &QPushButton::clicked, this, &TForm_Setup::Button_DeleteClick);
    connect(Button_Password, &QPushButton::clicked, this, &TForm_Setup::Button_PasswordClick);
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &TForm_Setup::FocusChanged);

    setWindowTitle(QStringLiteral("Settings for Brackenshade"));
    SetFormCaptions(this, "TForm_Setup", std::nullopt);
}

TForm_Setup::TForm_Setup(const EngineContext& context, std::unique_ptr<SetupHost> host,
                         QWidget* parent)
    : TForm_Setup(context, *host, parent) {
    ownedHost_ = std::move(host);
}

// The focus moves while the widgets are being destroyed; this dialog no longer follows it.
TForm_Setup::~TForm_Setup() {
    disconnect(focusConnection_);
}

// ---------------------------------------------------------------------------------------------
// Showing

void TForm_Setup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormShow();
    }
}

bool TForm_Setup::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void TForm_Setup::FormShow() {
    // 1. The first page.
    TabbedNotebook->setCurrentIndex(0);
    // 2., 3. A fresh working copy, 4. in the folder list with the main window's selection.
    TakeWorkingCopy();
    ShowFolderList();
    // 5. The editor.
    SyncFolderEditor();
    // 6. The list has the focus; the directory list shows the first drive it may.
    ListBox_Folders->setFocus();
    ShowStartDrive();
    // 7. The settings.
    ShowSettings();
}

void TForm_Setup::FormActivate() {
    if (directories_)
        ReadDirectoryList();
}

// ---------------------------------------------------------------------------------------------
// What every part uses

void TForm_Setup::ShowRule(RuleResult result, const std::string& folderName) {
    RuleTextSources sources;
    sources.global = &bs::Texts();
    sources.setup = &Slots;
    const std::optional<RuleMessage> message = DescribeRule(result, sources, folderName);
    if (!message)
        return;
    const BoxIcon icon = result == RuleResult::FolderListFull ? BoxIcon::None : BoxIcon::Error;
    ShowMessage(this, message->text, message->title, icon);
}

void TForm_Setup::Button_HlpClick() {
    host_.ShowHelp();
}

} // namespace bs

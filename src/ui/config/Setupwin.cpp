#include "ui/config/Setupwin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <cctype>

#include "common/SecureZero.h"
#include "config/FolderRules.h"
#include "config/PasswordRules.h"
#include "config/RuleTexts.h"
#include "config/Settings.h"
#include "desktop/Autostart.h"
#include "desktop/HelpRouter.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"
#include "platform/Platform.h"
#include "ui/common/Cp1252Validator.h"
#include "ui/common/FolderLine.h"
#include "ui/common/FormFont.h"
#include "ui/common/Forms.h"
#include "ui/common/MaskedDraw.h"
#include "ui/common/MessageBox.h"
#include "ui/common/Resources.h"
#include "ui/common/ScreenPlacement.h"
#include "ui/common/UiText.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/DirectoryTree.h"
#include "ui/config/NewFolder.h"
#include "ui/config/PasswordDialog.h"
#include "ui/config/WriteFailure.h"

namespace bs {
namespace {

constexpr int kPathRole = Qt::UserRole; // ListBox_Selected: the DOS path, code page 1252

// Help contexts of the dialog's parts (the help router's table).
constexpr int kHelpConfiguration = 30;
constexpr int kHelpFolderList = 31;
constexpr int kHelpFolderEditor = 32;
constexpr int kHelpSettings = 33;
constexpr int kHelpMasterPasswordChange = 41;

template <class Widget> Widget* Make(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry) {
    auto* button = Make<QPushButton>(parent, name, geometry);
    button->setAutoDefault(false);
    return button;
}

QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = Make<QFrame>(parent, name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, QWidget* buddy) {
    auto* label = Make<QLabel>(parent, name, geometry);
    label->setBuddy(buddy);
    return label;
}

bool IsInside(const QWidget* widget, const QWidget* container) {
    for (; widget; widget = widget->parentWidget())
        if (widget == container)
            return true;
    return false;
}

std::vector<FolderInfo> InfoOf(const TFolderSet& set) {
    std::vector<FolderInfo> infos;
    infos.reserve(set.Folders.size());
    for (const TFolderSet::Item& item : set.Folders)
        infos.push_back({item.Folder->Name, item.Folder->Directories, item.Folder->FileId});
    return infos;
}

std::string SelectedPath(const QListWidgetItem* item) {
    return item->data(kPathRole).toByteArray().toStdString();
}

} // namespace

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
    BuildFolderPage(folderPage);
    BuildSettingsPage(settingsPage);

    Button_Hlp = MakeButton(this, "Button_Hlp", QRect(16, 391, 75, 25));
    Button_Ok = MakeButton(this, "Button_Ok", QRect(310, 391, 75, 25));
    Button_Ok->setDefault(true);
    Button_Cancel = MakeButton(this, "Button_Cancel", QRect(398, 391, 75, 25));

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

void TForm_Setup::BuildFolderPage(QWidget* page) {
    SetHelpContext(page, kHelpFolderList);

    Panel_Folder = MakePanel(page, "Panel_Folder", QRect(7, 8, 449, 129));
    ListBox_Folders = Make<QListWidget>(Panel_Folder, "ListBox_Folders", QRect(8, 22, 340, 98));
    ListBox_Folders->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox_Folders->setUniformItemSizes(true);
    ListBox_Folders->setItemDelegate(new FolderLineDelegate<TForm_Setup>(this, ListBox_Folders));
    Label_Folder = MakeLabel(Panel_Folder, "Label_Folder", QRect(8, 5, 200, 16), ListBox_Folders);
    Button_New = MakeButton(Panel_Folder, "Button_New", QRect(362, 22, 75, 25));
    Button_Delete = MakeButton(Panel_Folder, "Button_Delete", QRect(362, 54, 75, 25));

    Panel_FolderConfig = MakePanel(page, "Panel_FolderConfig", QRect(7, 145, 449, 193));
    SetHelpContext(Panel_FolderConfig, kHelpFolderEditor);
    QWidget* editor = Panel_FolderConfig;
    Edit_FolderName = Make<QLineEdit>(editor, "Edit_FolderName", QRect(8, 22, 250, 21));
    Edit_FolderName->setMaxLength(static_cast<int>(kFolderNameFieldWidth));
    AcceptOnlyCp1252(Edit_FolderName);
    Label_FolderName = MakeLabel(editor, "Label_FolderName", QRect(8, 5, 250, 16), Edit_FolderName);
    Button_SetPassword = MakeButton(editor, "Button_SetPassword", QRect(266, 20, 75, 25));
    CheckBox_Strong = Make<QCheckBox>(editor, "CheckBox_Strong", QRect(349, 22, 96, 22));

    DriveComboBox = Make<QComboBox>(editor, "DriveComboBox", QRect(56, 50, 150, 22));
    Label_Drive = MakeLabel(editor, "Label_Drive", QRect(8, 53, 46, 16), DriveComboBox);
    DirectoryListBox_Directories =
        Make<QTreeView>(editor, "DirectoryListBox_Directories", QRect(8, 96, 198, 90));
    DirectoryListBox_Directories->setHeaderHidden(true);
    DirectoryListBox_Directories->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox_Directories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Label_Directories =
        MakeLabel(editor, "Label_Directories", QRect(8, 79, 198, 16), DirectoryListBox_Directories);

    Button_Add = MakeButton(editor, "Button_Add", QRect(214, 96, 72, 25));
    Button_Remove = MakeButton(editor, "Button_Remove", QRect(214, 128, 72, 25));

    ListBox_Selected = Make<QListWidget>(editor, "ListBox_Selected", QRect(294, 66, 147, 120));
    ListBox_Selected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label_FolderDirectories =
        MakeLabel(editor, "Label_FolderDirectories", QRect(294, 49, 147, 16), ListBox_Selected);

    // The editor starts disabled; SyncFolderEditor enables it for a folder it may change.
    SetEditorEnabled(false);
}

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

// ---------------------------------------------------------------------------------------------
// Showing and closing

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
    // 2. Whatever an earlier showing left goes; so do its pending deletions.
    ReleaseWorkingCopy();
    // 3. The working copy.
    const TFolderSet* folders = host_.FoldersToEdit();
    workingSet = folders ? folders->Clone() : TFolderSet::CreateEmpty(context_);
    {
        const QSignalBlocker blocker(ListBox_Folders);
        ListBox_Folders->clear();
        for (const TFolderSet::Item& item : workingSet->Folders)
            ListBox_Folders->addItem(Qs(item.Name));
    }
    // 4. The main window's selection; its first folder when it has folders but no selection,
    // so that the editor has a folder to show.
    int selected = host_.SelectedFolder();
    if (selected < 0 || selected >= ListBox_Folders->count())
        selected = ListBox_Folders->count() > 0 ? 0 : -1;
    SelectFolderEntry(selected);
    // 5. The editor.
    SyncFolderEditor();
    // 6. The list has the focus; the directory list and the drive selector show drive C, or
    // the first hard disk when C is none (no refusal at every showing).
    ListBox_Folders->setFocus();
    FillDriveComboBox();
    char start = 0;
    if (CheckDrive(*context_.platform, 'C') == RuleResult::Ok)
        start = 'C';
    for (char letter = 'A'; !start && letter <= 'Z'; ++letter)
        if (CheckDrive(*context_.platform, letter) == RuleResult::Ok)
            start = letter;
    directoryDrive_ = 0;
    if (start) {
        SetDirectoryListRoot(start);
        {
            const QSignalBlocker blocker(DriveComboBox);
            DriveComboBox->setCurrentIndex(DriveComboBox->findData(QVariant(int(start))));
        }
        DriveComboBoxChange();
    }
    // 7. The settings.
    const Settings settings = LoadSettings(*context_.platform, context_.settingsFile);
    CheckBox_AutoEncrypt->setChecked(settings.AutoEncrypt);
    Checkbox_TrashFiles->setChecked(settings.TrashFiles);
    MasterPasswordCode = settings.MasterPasswordCode;
    CheckBox_Autostart->setChecked(AutostartEnabled());
}

void TForm_Setup::FormActivate() {
    if (directories_)
        ReadDirectoryList();
}

void TForm_Setup::done(int result) {
    ++closings_;
    QDialog::done(result);
    // The copies hold folder passwords and are used by nothing else once the dialog is closed.
    ReleaseWorkingCopy();
}

void TForm_Setup::ReleaseWorkingCopy() {
    if (TForm_ChangePassword* change = Forms().Form_ChangePassword) {
        // The folder password dialog must not keep a folder of a copy that goes.
        TFolder* bound = change->Folder();
        const bool ours =
            workingSet && std::any_of(workingSet->Folders.begin(), workingSet->Folders.end(),
                                      [bound](const TFolderSet::Item& item) {
                                          return item.Folder.get() == bound;
                                      });
        if (bound && ours)
            change->SetFolder(nullptr);
    }
    currentFolder = nullptr;
    deletedFolders.clear();
    workingSet.reset();
    {
        const QSignalBlocker blocker(ListBox_Folders);
        ListBox_Folders->clear();
    }
    Edit_FolderName->clear();
    ListBox_Selected->clear();
    SetEditorEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// The folder list and the folder editor

int TForm_Setup::IndexOfCurrentFolder() const {
    if (!workingSet || !currentFolder)
        return -1;
    for (std::size_t i = 0; i < workingSet->Folders.size(); ++i)
        if (workingSet->Folders[i].Folder.get() == currentFolder)
            return static_cast<int>(i);
    return -1;
}

void TForm_Setup::SelectFolderEntry(int index) {
    const QSignalBlocker blocker(ListBox_Folders);
    updatingFolderList_ = true;
    ListBox_Folders->setCurrentRow(index);
    if (index < 0)
        ListBox_Folders->clearSelection();
    updatingFolderList_ = false;
}

void TForm_Setup::RepaintFolderEntry(int index) {
    if (QListWidgetItem* item = ListBox_Folders->item(index))
        ListBox_Folders->viewport()->update(ListBox_Folders->visualItemRect(item));
}

void TForm_Setup::SetEditorEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(Label_FolderName), static_cast<QWidget*>(Edit_FolderName),
          static_cast<QWidget*>(Button_SetPassword), static_cast<QWidget*>(CheckBox_Strong),
          static_cast<QWidget*>(Label_Drive), static_cast<QWidget*>(DriveComboBox),
          static_cast<QWidget*>(Label_Directories),
          static_cast<QWidget*>(DirectoryListBox_Directories), static_cast<QWidget*>(Button_Add),
          static_cast<QWidget*>(Button_Remove), static_cast<QWidget*>(Label_FolderDirectories),
          static_cast<QWidget*>(ListBox_Selected), static_cast<QWidget*>(Button_Delete)})
        control->setEnabled(enabled);
}

void TForm_Setup::SyncFolderEditor() {
    // 1. Write the editor back into the folder it shows.
    if (currentFolder) {
        currentFolder->SetName(Cp(Edit_FolderName->text()));
        std::vector<std::string> directories;
        for (int i = 0; i < ListBox_Selected->count(); ++i)
            directories.push_back(SelectedPath(ListBox_Selected->item(i)));
        currentFolder->SetDirectories(directories);
        // The list's name goes with the folder's, so that the main window's list (and the
        // search by typing in it) shows the new name.
        const int index = IndexOfCurrentFolder();
        if (index >= 0) {
            workingSet->Folders[static_cast<std::size_t>(index)].Name = currentFolder->Name;
            if (QListWidgetItem* item = ListBox_Folders->item(index))
                item->setText(Qs(currentFolder->Name));
        }
        RepaintFolderEntry(index);
    }
    // 2. Empty the editor.
    currentFolder = nullptr;
    Edit_FolderName->clear();
    ListBox_Selected->clear();
    // 3. Load the selected folder.
    const int selected = ListBox_Folders->currentRow();
    if (workingSet && selected >= 0 && selected < static_cast<int>(workingSet->Folders.size())) {
        currentFolder = workingSet->Folders[static_cast<std::size_t>(selected)].Folder.get();
        Edit_FolderName->setText(Qs(currentFolder->Name));
        std::vector<std::string> directories;
        currentFolder->GetDirectories(directories);
        for (const std::string& path : directories) {
            auto* item = new QListWidgetItem(Qs(path), ListBox_Selected);
            item->setData(kPathRole, QByteArray::fromStdString(path));
        }
    }
    // 4. Only a folder that is not encrypted can be changed or deleted.
    SetEditorEnabled(currentFolder && !currentFolder->IsEncrypted());
    ShowFormat();
}

void TForm_Setup::ShowFormat() {
    const bool strong = currentFolder && currentFolder->Format == FolderFormat::Strong;
    const QSignalBlocker blocker(CheckBox_Strong);
    CheckBox_Strong->setChecked(strong);
    if (strong)
        CheckBox_Strong->setEnabled(false);
}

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

bool TForm_Setup::CheckFolderName() {
    if (!currentFolder || currentFolder->IsEncrypted())
        return true;
    const RuleResult result = bs::CheckFolderName(Cp(Edit_FolderName->text()), InfoOf(*workingSet),
                                                  static_cast<std::size_t>(IndexOfCurrentFolder()));
    if (result == RuleResult::Ok)
        return true;
    ShowRule(result);
    return false;
}

bool TForm_Setup::ValidateCurrentFolder() {
    if (!currentFolder || currentFolder->IsEncrypted())
        return true;
    if (!CheckFolderName()) {
        Edit_FolderName->setFocus();
        return false;
    }
    const RuleResult result =
        ValidateFolder(Cp(Edit_FolderName->text()), currentFolder->HasPassword(),
                       static_cast<std::size_t>(ListBox_Selected->count()), InfoOf(*workingSet),
                       static_cast<std::size_t>(IndexOfCurrentFolder()));
    switch (result) {
    case RuleResult::Ok:
        return true;
    case RuleResult::NoPassword:
        ShowRule(result);
        // The user sets the password here and then repeats the command.
        Button_SetPasswordClick();
        Panel_FolderConfig->setFocus();
        return false;
    default:
        ShowRule(result);
        return false;
    }
}

void TForm_Setup::ListBox_FoldersDrawItem(QPainter& canvas, int index, const QRect& rect,
                                          const QStyleOptionViewItem& option) {
    if (!workingSet || index < 0 || index >= static_cast<int>(workingSet->Folders.size())) {
        DrawFolderLine(canvas, rect, option, ListBox_Folders, host_.LockedMaskBitmap(), nullptr,
                       {});
        return;
    }
    TFolder* folder = workingSet->Folders[static_cast<std::size_t>(index)].Folder.get();
    // No file access (and no message) from inside a paint: a state that could not be read has
    // been reported already.
    const bool encrypted = folder->State != fsUnknown && folder->IsEncrypted();
    DrawFolderLine(canvas, rect, option, ListBox_Folders, host_.LockedMaskBitmap(),
                   encrypted ? &host_.LockedBitmap() : &host_.UnlockedBitmap(), folder->Name,
                   FormatText(*folder));
}

void TForm_Setup::ListBox_FoldersClick() {
    if (updatingFolderList_ || !workingSet)
        return;
    const int previous = IndexOfCurrentFolder();
    if (ValidateCurrentFolder())
        SyncFolderEditor();
    else
        SelectFolderEntry(previous);
}

bool TForm_Setup::LeaveFolderName() {
    if (!CheckFolderName()) {
        Edit_FolderName->setFocus();
        return false;
    }
    SyncFolderEditor();
    return true;
}

void TForm_Setup::Edit_FolderNameExit() {
    LeaveFolderName();
}

void TForm_Setup::Panel_FolderConfigExit() {
    SyncFolderEditor();
}

// Leaving the name field and leaving the editor panel are moves of the focus inside this
// dialog; the focus going to a message box or another window is neither.
void TForm_Setup::FocusChanged(QWidget* old, QWidget* now) {
    if (handlingFocus_ || !workingSet || !isVisible() || !now || now->window() != this)
        return;
    handlingFocus_ = true;
    bool stay = false;
    if (old == Edit_FolderName && now != Edit_FolderName)
        stay = !LeaveFolderName();
    if (!stay && IsInside(old, Panel_FolderConfig) && !IsInside(now, Panel_FolderConfig))
        Panel_FolderConfigExit();
    handlingFocus_ = false;
}

// ---------------------------------------------------------------------------------------------
// Drives and directories

void TForm_Setup::FillDriveComboBox() {
    const QSignalBlocker blocker(DriveComboBox);
    DriveComboBox->clear();
    Platform& platform = *context_.platform;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveType type = platform.GetDriveType(letter);
        if (type == DriveType::NoRootDir || type == DriveType::Unknown)
            continue;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        const std::string host = platform.HostPath(DriveRoot(letter));
        DriveComboBox->addItem(QStringLiteral("%1:  [%2]")
                                   .arg(QString(QLatin1Char(lower)), QString::fromStdString(host)),
                               QVariant(static_cast<int>(letter)));
    }
}

char TForm_Setup::SelectedDrive() const {
    const QVariant letter = DriveComboBox->currentData();
    return letter.isValid() ? static_cast<char>(letter.toInt()) : 0;
}

void TForm_Setup::SetSelectedDrive(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (SelectedDrive() == letter)
        return;
    const int index = DriveComboBox->findData(QVariant(static_cast<int>(letter)));
    {
        const QSignalBlocker blocker(DriveComboBox);
        DriveComboBox->setCurrentIndex(index);
    }
    DriveComboBoxChange();
}

void TForm_Setup::DriveComboBoxChange() {
    const char letter = SelectedDrive();
    if (letter && CheckDrive(*context_.platform, letter) == RuleResult::Ok) {
        SetDirectoryListRoot(letter);
        return;
    }
    // Back to the drive that the directory list shows, whose root it then shows; then the
    // refusal.
    if (directoryDrive_ && directoryDrive_ != letter)
        SetSelectedDrive(directoryDrive_);
    ShowRule(RuleResult::LocalDisksOnly);
}

void TForm_Setup::SetDirectoryListRoot(char letter) {
    auto* model = new DirectoryTreeModel(*context_.platform, letter, this);
    QItemSelectionModel* oldSelection = DirectoryListBox_Directories->selectionModel();
    DirectoryListBox_Directories->setModel(model);
    delete oldSelection;
    if (directories_)
        directories_->deleteLater();
    directories_ = model;
    directoryDrive_ = letter;
    for (int column = 1; column < model->columnCount(model->ViewRoot()); ++column)
        DirectoryListBox_Directories->hideColumn(column);
    DirectoryListBox_Directories->setRootIndex(model->ViewRoot());
    const QModelIndex drive = model->DriveEntry();
    DirectoryListBox_Directories->expand(drive);
    DirectoryListBox_Directories->setCurrentIndex(drive);
}

std::string TForm_Setup::HighlightedDirectory() const {
    if (!directories_)
        return {};
    const QModelIndex current = DirectoryListBox_Directories->currentIndex();
    const std::string path = directories_->DosPath(current);
    return path.empty() ? DriveRoot(directoryDrive_) : path;
}

bool TForm_Setup::HighlightDirectory(const std::string& dosPath) {
    if (!directories_)
        return false;
    const QModelIndex entry = directories_->EntryOf(dosPath);
    if (!entry.isValid())
        return false;
    for (QModelIndex parent = entry.parent(); parent.isValid(); parent = parent.parent())
        DirectoryListBox_Directories->expand(parent);
    DirectoryListBox_Directories->setCurrentIndex(entry);
    return true;
}

void TForm_Setup::ReadDirectoryList() {
    if (!directoryDrive_)
        return;
    const std::string highlighted = HighlightedDirectory();
    SetDirectoryListRoot(directoryDrive_);
    HighlightDirectory(highlighted);
}

void TForm_Setup::Button_AddClick() {
    if (!currentFolder || !workingSet)
        return;
    const std::string path = HighlightedDirectory();
    const DirectoryCheck check = CheckDirectory(*context_.platform, path, InfoOf(*workingSet));
    if (check.result == RuleResult::DirectoryMissing) {
        // Gone since the list was read: show the disk as it is now.
        ReadDirectoryList();
        return;
    }
    if (check.result != RuleResult::Ok) {
        ShowRule(check.result, check.folderName);
        return;
    }
    currentFolder->AddDirectory(path);
    auto* item = new QListWidgetItem(Qs(path), ListBox_Selected);
    item->setData(kPathRole, QByteArray::fromStdString(path));
    if (ListBox_Selected->selectedItems().isEmpty())
        ListBox_Selected->item(0)->setSelected(true);
}

void TForm_Setup::Button_RemoveClick() {
    if (!currentFolder)
        return;
    for (int i = 0; i < ListBox_Selected->count();) {
        QListWidgetItem* item = ListBox_Selected->item(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        currentFolder->RemoveDirectory(SelectedPath(item));
        delete ListBox_Selected->takeItem(i);
    }
    if (ListBox_Selected->count() > 0) {
        ListBox_Selected->setCurrentRow(0);
        ListBox_Selected->item(0)->setSelected(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void TForm_Setup::Button_SetPasswordClick() {
    TForm_ChangePassword* change = Forms().Form_ChangePassword;
    if (!change || !currentFolder || ListBox_Folders->currentRow() < 0)
        return;
    change->PlacementPanel = Panel_FolderConfig;
    change->SetFolder(currentFolder);
    change->exec();
}

void TForm_Setup::CheckBox_StrongClick() {
    // A conversion needs the strong format's password: without it the box goes back.
    TForm_ChangePassword* change = Forms().Form_ChangePassword;
    if (change && currentFolder && !currentFolder->IsEncrypted() &&
        currentFolder->Format == FolderFormat::Given) {
        change->PlacementPanel = Panel_FolderConfig;
        change->SetFolder(currentFolder, true);
        change->exec();
        change->SetFolder(currentFolder);
    }
    ShowFormat();
    RepaintFolderEntry(IndexOfCurrentFolder());
}

void TForm_Setup::EnsureDistinctFileIds() {
    // A new folder's FileId is chosen among the definition files on the disks; another new
    // folder of this showing has none there yet, and two folders must never share one (the
    // second definition would overwrite the first). New folders stand after the loaded ones,
    // so the later of two is the new one; an encrypted folder keeps its id whatever happens.
    auto& folders = workingSet->Folders;
    for (std::size_t i = 1; i < folders.size(); ++i) {
        TFolder& folder = *folders[i].Folder;
        if (folder.State == fsEncrypted || folder.FileId.empty())
            continue;
        auto taken = [&] {
            return std::any_of(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i),
                               [&folder](const TFolderSet::Item& item) {
                                   return item.Folder->FileId == folder.FileId;
                               });
        };
        while (taken())
            folder.FileId = folder.NewFileId();
    }
}

void TForm_Setup::Button_NewClick() {
    if (!workingSet)
        return;
    // 1. The list can take no more folders.
    if (CheckFolderCount(static_cast<std::size_t>(ListBox_Folders->count())) != RuleResult::Ok) {
        ShowRule(RuleResult::FolderListFull);
        return;
    }
    // 2. The folder being edited must be complete.
    if (!ValidateCurrentFolder())
        return;
    // 3, 4. The master password.
    TForm_CheckCreatePassword* check = Forms().Form_CheckCreatePassword;
    TFormNewFolder* newFolder = Forms().Form_NewFolder;
    if (!check || !newFolder)
        return;
    check->PlacementPanel = Panel_FolderConfig;
    if (check->exec() != mrOk)
        return;
    const std::string master = EditText(check->Edit_Password);
    check->Edit_Password->clear();
    if (CheckMasterPasswordEntry(MasterPasswordCode, master) != RuleResult::Ok) {
        ShowRule(RuleResult::NoNewFolder);
        return;
    }
    // 5. The new folder's name and password.
    newFolder->Edit_Name->clear();
    newFolder->Edit_NewPassword->clear();
    newFolder->Edit_ConfirmPassword->clear();
    newFolder->CheckBox_Strong->setChecked(false);
    if (newFolder->exec() != mrOk)
        return;
    const std::string name = EditText(newFolder->Edit_Name);
    const bool strong = newFolder->CheckBox_Strong->isChecked();
    std::string password =
        strong ? TypedText(newFolder->Edit_NewPassword) : EditText(newFolder->Edit_NewPassword);
    newFolder->Edit_NewPassword->clear();
    newFolder->Edit_ConfirmPassword->clear();
    // 6. The folder, at the end of the list, selected. Its name is compared with the others
    // when the user leaves it.
    auto folder = std::make_unique<TFolder>(context_, name, std::string());
    const std::string kept = folder->Name;
    workingSet->Folders.push_back({kept, std::move(folder)});
    {
        const QSignalBlocker blocker(ListBox_Folders);
        ListBox_Folders->addItem(Qs(kept));
    }
    SelectFolderEntry(ListBox_Folders->count() - 1);
    // 7. The folder edited before is written back, the new one loaded (which gives it its
    // FileId).
    SyncFolderEditor();
    if (!currentFolder)
        return;
    EnsureDistinctFileIds();
    // 8. Its format and password. Without keys a strong folder would have no password: it
    // stays in the given format, and OK asks for one as for any folder without.
    if (strong) {
        currentFolder->Format = FolderFormat::Strong;
        if (!currentFolder->SetStrongPassword(password))
            currentFolder->Format = FolderFormat::Given;
        ShowFormat();
        RepaintFolderEntry(IndexOfCurrentFolder());
    } else
        currentFolder->SetPassword(password);
    SecureClear(password);
}

void TForm_Setup::Button_DeleteClick() {
    if (!workingSet || !currentFolder || currentFolder->IsEncrypted())
        return;
    if (ShowMessage(this, Slots.Setup_Msg_DeleteFolder.Text(),
                    Slots.Setup_Title_DeleteFolder.Text(), BoxIcon::Question,
                    BoxButtons::YesNoDefaultNo) != mrYes)
        return;
    const int index = IndexOfCurrentFolder();
    if (index < 0)
        return;
    // 1. A copy to delete at OK.
    deletedFolders.push_back({currentFolder->Name, currentFolder->Clone()});
    // 2. Out of the working copy and the list.
    if (TForm_ChangePassword* change = Forms().Form_ChangePassword;
        change && change->Folder() == currentFolder)
        change->SetFolder(nullptr);
    currentFolder = nullptr;
    workingSet->Folders.erase(workingSet->Folders.begin() + index);
    {
        const QSignalBlocker blocker(ListBox_Folders);
        delete ListBox_Folders->takeItem(index);
    }
    // 3. The entry now at that place, or the one before when the last went.
    const int count = ListBox_Folders->count();
    SelectFolderEntry(count == 0 ? -1 : std::min(index, count - 1));
    // 4. The editor shows it.
    SyncFolderEditor();
}

void TForm_Setup::Button_PasswordClick() {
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

void TForm_Setup::Button_HlpClick() {
    host_.ShowHelp();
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

void TForm_Setup::Button_OkClick() {
    if (!workingSet)
        return;
    // Every message box below may outlive this showing: the end of the session cancels the
    // dialog (and frees the working copy) under it. After each one OK goes on only while the
    // same showing is still open.
    const int showing = closings_;
    const auto stillOpen = [this, showing] { return workingSet && closings_ == showing; };
    // 1, 2. The folder being edited must be complete; then it is written back.
    if (!ValidateCurrentFolder() || !stillOpen())
        return;
    SyncFolderEditor();
    // 3. The settings; a failed write stops here and the dialog stays open.
    if (!SaveCurrentSettings() || !stillOpen())
        return;
    EnsureDistinctFileIds();
    // 4. The deleted folders' definition files are wiped, and 5. every folder's definition is
    // written, each under the folder's lock and against what its files hold now: what another
    // program changed since the dialog was opened stays as it is on the disk, and the user is
    // told.
    const GlobalTexts& texts = bs::Texts();
    for (std::size_t i = 0; i < deletedFolders.size(); ++i) {
        TFolder& folder = *deletedFolders[i].Folder;
        if (folder.DeleteFromDisk() == DiskOutcome::Changed)
            ShowMessage(this, WithSubject(texts.Msg_DeleteEncrypted.Text(), folder.Name),
                        texts.Title_FolderChanged.Text(), BoxIcon::Warning);
        if (!stillOpen())
            return;
    }
    deletedFolders.clear();
    for (std::size_t i = 0; i < workingSet->Folders.size(); ++i) {
        TFolder& folder = *workingSet->Folders[i].Folder;
        if (folder.SaveDefinition() == DiskOutcome::Changed) {
            workingSet->Folders[i].Name = folder.Name;
            ShowMessage(this, WithSubject(texts.Msg_FolderChanged.Text(), folder.Name),
                        texts.Title_FolderChanged.Text(), BoxIcon::Warning);
        }
        if (!stillOpen())
            return;
    }
    // 6. The main window takes a copy of the working copy as the disk now holds it, and the
    // selection.
    host_.TakeFolders(workingSet->Clone(), ListBox_Folders->currentRow());
    // 7.
    done(mrOk);
}

void TForm_Setup::Button_CancelClick() {
    done(mrCancel);
}

// Esc and the close box close with Cancel.
void TForm_Setup::reject() {
    done(mrCancel);
}

} // namespace bs

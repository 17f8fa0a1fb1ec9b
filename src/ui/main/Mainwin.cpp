// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/Mainwin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <exception>

#include "common/Random.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "desktop/HelpRouter.h"
#include "desktop/TrayIcon.h"
#include "engine/Folders.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"
#include "ui/common/AccessKeys.h"
#include "ui/common/FolderLine.h"
#include "ui/common/FormFont.h"
#include "ui/common/Forms.h"
#include "ui/common/Image.h"
#include "ui/common/MaskedDraw.h"
#include "ui/common/MessageBox.h"
#include "ui/common/Resources.h"
#include "ui/common/UiText.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/SingleInstance.h"

namespace bs {
namespace {

// A state that could not be read has been reported already: no file access (and no message
// box) from inside a paint.
bool ShowsEncrypted(TFolder& folder) {
    return folder.State != fsUnknown && folder.IsEncrypted();
}

// What a folder's line shows: a drive missing, or plain files beside archives, is neither
// locked nor open.
enum class FolderLook { Decrypted, Encrypted, Partly };

FolderLook LookOf(TFolder& folder) {
    if (!folder.MissingDrives.empty() || !folder.PlainDrives.empty())
        return FolderLook::Partly;
    return ShowsEncrypted(folder) ? FolderLook::Encrypted : FolderLook::Decrypted;
}

// A strong folder whose writer key this computer does not keep (its password was never used
// here) is encrypted without a password, but its archive could then not be told from one
// someone else made: the password is asked once, and the key it gives is kept for this and
// every later encryption. Cancel encrypts unsigned (the run says so); a wrong password
// encrypts nothing, so that it can be typed again.
bool KeepWriterKeyFirst(TFolder& folder) {
    if (folder.Format != FolderFormat::Strong || folder.HasWriterKeyHere())
        return true;
    TForm_VerifyPassword* verify = Forms().Form_VerifyPassword;
    if (!verify)
        return true;
    verify->SetFolder(folder.Name);
    verify->SetStrong(true);
    verify->Button_RecoveryKey->setVisible(false);
    const int answer = verify->exec();
    std::string password = TypedText(verify->Edit_Password);
    verify->Edit_Password->clear();
    const strong::Status status =
        answer == mrOk ? folder.KeepWriterKeyWith(password) : strong::Status::Ok;
    SecureClear(password);
    const GlobalTexts& texts = bs::Texts();
    switch (status) {
    case strong::Status::Ok:
        return true;
    case strong::Status::WrongPassword:
    case strong::Status::InvalidPassword:
        ShowMessage(nullptr, texts.Msg_WrongPasswordEntered.Text(),
                    texts.Title_WrongPassword.Text(), BoxIcon::Error);
        return false;
    case strong::Status::OutOfMemory:
        ShowMessage(nullptr, texts.Msg_StrongNoMemoryUnchanged.Text(), texts.Title_ReadError.Text(),
                    BoxIcon::Error);
        return true;
    default:
        return true; // encrypted unsigned, and said so by the run
    }
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    // Enter presses the focused button; elsewhere it presses the window's default button.
    button->setAutoDefault(true);
    return button;
}

TImage* MakeImage(QWidget* parent, const char* name, QRect geometry) {
    auto* image = new TImage(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(geometry);
    return image;
}

QAction* MakeItem(QMenu* menu, const char* name) {
    auto* action = new QAction(menu);
    action->setObjectName(QLatin1String(name));
    menu->addAction(action);
    return action;
}

} // namespace

TForm_Main::TForm_Main(const EngineContext& context, const std::string& configDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      context_(context), configDir_(configDir) {
    setObjectName(QStringLiteral("TForm_Main"));
    setFont(FormFont());
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);

    Image_Title = MakeImage(this, "Image_Title", QRect(48, 2, 417, 35));

    ListBox_Folders = new QListWidget(this);
    ListBox_Folders->setObjectName(QStringLiteral("ListBox_Folders"));
    ListBox_Folders->setGeometry(114, 59, 257, 157);
    ListBox_Folders->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox_Folders->setUniformItemSizes(true);
    ListBox_Folders->setItemDelegate(new FolderLineDelegate<TForm_Main>(this, ListBox_Folders));

    Label_Folder = new QLabel(this);
    Label_Folder->setObjectName(QStringLiteral("Label_Folder"));
    Label_Folder->setGeometry(114, 44, 255, 17);
    Label_Folder->setBuddy(ListBox_Folders);

    Image_RapaNui = MakeImage(this, "Image_RapaNui", QRect(7, 60, 98, 156));
    Image_RapaNui->Stretch = true;
    Image_RapaNui->SetPicture(LoadBitmap("RAPANUI"));

    Panel_Split = new QFrame(this);
    Panel_Split->setObjectName(QStringLiteral("Panel_Split"));
    Panel_Split->setGeometry(8, 227, 363, 2);
    Panel_Split->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_Split->setLineWidth(1);

    Button_Help = MakeButton(this, "Button_Help", QRect(8, 241, 81, 24));
    Button_About = MakeButton(this, "Button_About", QRect(96, 241, 81, 24));
    Button_Setup = MakeButton(this, "Button_Setup", QRect(200, 241, 81, 24));
    Button_EncryptDecrypt = MakeButton(this, "Button_EncryptDecrypt", QRect(288, 241, 81, 24));
    Button_EncryptDecrypt->setDefault(true);

    Image_SplashScreen = MakeImage(this, "Image_SplashScreen", QRect(399, 36, 400, 400));
    Image_SplashScreen->hide();

    Timer_SplashScreen = new QTimer(this);
    Timer_SplashScreen->setObjectName(QStringLiteral("Timer_SplashScreen"));
    Timer_SplashScreen->setInterval(SplashInterval);

    // Tab goes as the eye does: the list, then the buttons from left to right.
    setTabOrder(ListBox_Folders, Button_Help);
    setTabOrder(Button_Help, Button_About);
    setTabOrder(Button_About, Button_Setup);
    setTabOrder(Button_Setup, Button_EncryptDecrypt);

    PopupMenu_Tray = new QMenu(this);
    PopupMenu_Tray->setObjectName(QStringLiteral("PopupMenu_Tray"));
    Properties = MakeItem(PopupMenu_Tray, "Properties");
    EncryptAll = MakeItem(PopupMenu_Tray, "EncryptAll");
    Upgrade = MakeItem(PopupMenu_Tray, "Upgrade");
    About = MakeItem(PopupMenu_Tray, "About");
    Line = MakeItem(PopupMenu_Tray, "Line");
    Line->setSeparator(true);
    InternetSite = MakeItem(PopupMenu_Tray, "InternetSite");

    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->SetIcon(ProgramIcon());
    TrayIcon1->SetPopupMenu(PopupMenu_Tray);
    TrayIcon1->OnDblClick = [this](TTrayIcon*) { TrayIcon1DblClick(); };
    // A status-notifier host's single click does what the double-click does elsewhere.
    TrayIcon1->OnActivate = [this](TTrayIcon*) { TrayIcon1DblClick(); };

    // One help router per process: the first main window owns it.
    if (!THTMLhelpRouter::Instance()) {
        HTMLhelpRouter1 = new THTMLhelpRouter(this);
        HTMLhelpRouter1->setObjectName(QStringLiteral("HTMLhelpRouter1"));
        HTMLhelpRouter1->SetHelpType(htAuto);
        HTMLhelpRouter1->ApplicationHelpFile = [] { return Application().HelpFile; };
    }
    // F1 on the main window and its tray menu: the page about them.
    SetHelpContext(this, 2);
    SetHelpContext(PopupMenu_Tray, 2);

    setWindowTitle(QStringLiteral("Brackenshade"));
    SetFormCaptions(this, "TForm_Main", std::nullopt);

    connect(Timer_SplashScreen, &QTimer::timeout, this, &TForm_Main::Timer_SplashScreenTimer);
    connect(ListBox_Folders, &QListWidget::itemSelectionChanged, this,
            &TForm_Main::ListBox_FoldersClick);
    connect(ListBox_Folders, &QListWidget::itemDoubleClicked, this,
            &TForm_Main::ListBox_FoldersDblClick);
    connect(Button_EncryptDecrypt, &QPushButton::clicked, this,
            &TForm_Main::Button_EncryptDecryptClick);
    connect(Button_Setup, &QPushButton::clicked, this, &TForm_Main::Button_SetupClick);
    connect(Button_About, &QPushButton::clicked, this, &TForm_Main::Button_AboutClick);
    connect(Button_Help, &QPushButton::clicked, this, &TForm_Main::Button_HelpClick);
    connect(Image_RapaNui, &TImage::DblClick, this, &TForm_Main::Image_RapaNuiDblClick);
    connect(Properties, &QAction::triggered, this, &TForm_Main::PropertiesClick);
    connect(EncryptAll, &QAction::triggered, this, &TForm_Main::EncryptAllClick);
    connect(Upgrade, &QAction::triggered, this, &TForm_Main::Button_HelpClick);
    connect(About, &QAction::triggered, this, &TForm_Main::AboutClick);
    connect(InternetSite, &QAction::triggered, this, &TForm_Main::InternetSiteClick);

    logo_ = LoadBitmap("LOGO");
    logoMask_ = LoadBitmap("LOGO_MASK");
}

TForm_Main::~TForm_Main() = default;

bool TForm_Main::FormCreate() {
    // 1. The random generator.
    Randomize();

    // 2. One instance only.
    singleInstance_ = new TSingleInstance(*context_.platform, configDir_, this);
    if (singleInstance_->FindRunningInstance())
        return false;
    connect(singleInstance_, &TSingleInstance::RaiseRequested, this, &TForm_Main::BringToFront);
    // The icon goes into the tray only now: a second start shows nothing at all.
    TrayIcon1->SetActive(true);
    StartTrayWatch();

    // 3. The normal layout's size, centred on the screen.
    SizingByProgram = true;
    SetClientSize(ListBox_Folders->x() + ListBox_Folders->width() + Button_Help->x(),
                  Button_Help->y() + Button_Help->height() + Image_Title->y());
    NormalBounds = CentredClientRect(size());
    setGeometry(NormalBounds);
    SizingByProgram = false;

    // 4. The decorative picture centred in the margin left of the list (halves to even).
    Image_RapaNui->move(
        static_cast<int>(std::nearbyint((ListBox_Folders->x() - Image_RapaNui->width()) * 0.5)),
        static_cast<int>(
            std::nearbyint((ListBox_Folders->height() - Image_RapaNui->height()) * 0.5)) +
            ListBox_Folders->y());

    // 5. The folders.
    FolderSet = TFolderSet::Create(context_);
    FillFolderList();
    WatchFolderDirectories();

    // 6. The state pictures.
    Bitmap_Locked = LoadBitmap("LOCKED");
    Bitmap_Unlocked = LoadBitmap("UNLOCKED");
    Bitmap_Incomplete = LoadBitmap("INCOMPLETE");
    Bitmap_LockedMask = LoadBitmap("LOCKED_MASK");

    // 7. The tray.
    TrayIcon1->SetToolTip("Brackenshade");
    TrayBusy = true;

    // 8. The splash picture, a file beside the program.
    QFile splash(QString::fromStdString(SplashFile));
    if (!splash.open(QIODevice::ReadOnly)) {
        ShowMessage(nullptr, "Cannot open file " + SplashFile, Application().Title, BoxIcon::Error);
        return true;
    }
    // The file's own content says its format (the pictures shipped are PNG).
    QImage picture;
    if (!picture.load(&splash, nullptr)) {
        ShowMessage(nullptr, "Bitmap image is not valid", Application().Title, BoxIcon::Error);
        return true;
    }
    Bitmap_Splash = FineSplash(picture).convertToFormat(QImage::Format_RGB32);
    Image_SplashScreen->SetPicture(Bitmap_Splash);
    Image_SplashScreen->resize(LogicalSize(Bitmap_Splash));
    ShowSplashImage();
    return true;
}

// On a scaled screen the splash file's twin at twice the size ("NAME@2x.png" beside it) is
// shown instead, when it is exactly twice as large; the normal file decides everything else.
QImage TForm_Main::FineSplash(const QImage& normal) const {
    if (ArtworkScale() < 2)
        return normal;
    const QString path = QString::fromStdString(SplashFile);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= path.lastIndexOf(QLatin1Char('/')))
        return normal;
    QImage fine;
    if (!fine.load(path.left(dot) + QStringLiteral("@2x") + path.mid(dot)) ||
        fine.size() != normal.size() * 2)
        return normal;
    fine.setDevicePixelRatio(2);
    return fine;
}

void TForm_Main::FillFolderList() {
    ListBox_Folders->clear();
    if (!FolderSet) {
        UpdateEncryptDecryptCaption();
        return;
    }
    for (const TFolderSet::Item& item : FolderSet->Folders)
        ListBox_Folders->addItem(Qs(item.Name));
    // A folder that cannot be used follows the others, greyed: it can be neither selected nor
    // acted on, and its tool tip says why.
    for (const UnusableFolder& folder : FolderSet->Unusable) {
        auto* item = new QListWidgetItem(Qs(ShownName(folder)));
        item->setFlags(Qt::NoItemFlags);
        item->setToolTip(Qs(UnusableReasonText(context_, folder)));
        ListBox_Folders->addItem(item);
    }
    // Each folder's state is read here, where a failure may show its message, and not while a
    // line is painted.
    for (const TFolderSet::Item& item : FolderSet->Folders)
        item.Folder->IsEncrypted();
    UpdateEncryptDecryptCaption();
}

void TForm_Main::ReloadFolders() {
    const TFolder* selected = FolderOfLine(ItemIndex());
    const std::string selectedId = selected ? selected->FileId : std::string();
    FolderSet = TFolderSet::Create(context_);
    FillFolderList();
    for (int line = 0; !selectedId.empty() && line < ListBox_Folders->count(); ++line)
        if (const TFolder* folder = FolderOfLine(line); folder && folder->FileId == selectedId) {
            ListBox_Folders->setCurrentRow(line);
            break;
        }
    ListBox_Folders->viewport()->update();
}

int TForm_Main::ItemIndex() const {
    const QList<QListWidgetItem*> selected = ListBox_Folders->selectedItems();
    return selected.isEmpty() ? -1 : ListBox_Folders->row(selected.front());
}

TFolder* TForm_Main::FolderOfLine(int index) const {
    if (!FolderSet || index < 0 || index >= static_cast<int>(FolderSet->Folders.size()))
        return nullptr;
    return FolderSet->Folders[static_cast<std::size_t>(index)].Folder.get();
}

const UnusableFolder* TForm_Main::UnusableOfLine(int index) const {
    if (!FolderSet || index < 0)
        return nullptr;
    const std::size_t line = static_cast<std::size_t>(index);
    const std::size_t folders = FolderSet->Folders.size();
    if (line < folders || line - folders >= FolderSet->Unusable.size())
        return nullptr;
    return &FolderSet->Unusable[line - folders];
}

void TForm_Main::SetClientSize(int width, int height) {
    allowedSize_ = QSize(width, height);
    setFixedSize(allowedSize_);
}

// Placed by the client area, never by the frame's corner: before the window manager has framed
// the window its frame is not known, and a position taken then and given back later would
// land the window a title bar lower.
QRect TForm_Main::CentredClientRect(QSize client) const {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(geometry().topLeft(), client);
    const QRect area = screen->geometry();
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QSize outer = client.grownBy(margins);
    return QRect(QPoint(area.x() + (area.width() - outer.width()) / 2 + margins.left(),
                        area.y() + (area.height() - outer.height()) / 2 + margins.top()),
                 client);
}

void TForm_Main::ShowSplashImage() {
    SizingByProgram = true;
    SetClientSize(Image_SplashScreen->width(), Image_SplashScreen->height());
    setGeometry(CentredClientRect(size()));
    Image_SplashScreen->move(0, 0);
    SizingByProgram = false;

    Image_SplashScreen->show();
    for (QWidget* w : {static_cast<QWidget*>(Image_RapaNui), static_cast<QWidget*>(Image_Title),
                       static_cast<QWidget*>(Label_Folder), static_cast<QWidget*>(ListBox_Folders),
                       static_cast<QWidget*>(Panel_Split), static_cast<QWidget*>(Button_Help),
                       static_cast<QWidget*>(Button_About), static_cast<QWidget*>(Button_Setup),
                       static_cast<QWidget*>(Button_EncryptDecrypt)})
        w->hide();
}

void TForm_Main::HideSplashImage() {
    SizingByProgram = true;
    SetClientSize(NormalBounds.width(), NormalBounds.height());
    setGeometry(NormalBounds);
    SizingByProgram = false;

    Timer_SplashScreen->stop();
    Image_SplashScreen->hide();
    for (QWidget* w : {static_cast<QWidget*>(Image_RapaNui), static_cast<QWidget*>(Image_Title),
                       static_cast<QWidget*>(Label_Folder), static_cast<QWidget*>(ListBox_Folders),
                       static_cast<QWidget*>(Panel_Split), static_cast<QWidget*>(Button_Help),
                       static_cast<QWidget*>(Button_Setup), static_cast<QWidget*>(Button_About),
                       static_cast<QWidget*>(Button_EncryptDecrypt)})
        w->show();

    // A splash shown during an operation ends while the list is disabled: it cannot take the
    // focus then, and the operation's end gives the controls back.
    if (ListBox_Folders->isEnabled())
        ListBox_Folders->setFocus();
    if (ListBox_Folders->count() > 0)
        ListBox_Folders->setCurrentRow(0);
}

void TForm_Main::paintEvent(QPaintEvent*) {
    FormPaint();
}

void TForm_Main::FormPaint() {
    if (!Image_SplashScreen->isHidden()) {
        // A running timer is not restarted: one display lasts one interval from its first paint.
        if (!Timer_SplashScreen->isActive()) {
            Timer_SplashScreen->setInterval(SplashInterval);
            Timer_SplashScreen->start();
        }
        Image_SplashScreen->show();
    } else if (!Image_RapaNui->isHidden()) {
        DrawLogo();
    }
}

void TForm_Main::DrawLogo() {
    if (logo_.isNull() || logoMask_.isNull())
        return;
    // A := the window's background AND the mask, OR the logo: the logo over the background.
    QImage a = logoMask_;
    a.fill(palette().color(QPalette::Window));
    CombineAnd(a, QPoint(0, 0), logoMask_);
    CombineOr(a, QPoint(0, 0), logo_);
    // The title strip's picture starts white, so AND gives A itself, and does again on every
    // later paint.
    QImage title = Image_Title->Picture();
    if (title.isNull()) {
        title = QImage(a.size(), QImage::Format_RGB32);
        title.setDevicePixelRatio(a.devicePixelRatio());
        title.fill(Qt::white);
    }
    CombineAnd(title, QPoint(0, 0), a);
    Image_Title->SetPicture(title);
}

void TForm_Main::Timer_SplashScreenTimer() {
    if (FirstSplash) {
        FirstSplash = false;
        SendToTray();
        QCoreApplication::processEvents();
        SplashInterval = SplashInterval > 0 ? SplashInterval : 3000;
        Timer_SplashScreen->setInterval(SplashInterval);
    }
    HideSplashImage();
    emit SplashEnded();
}

// SendToTray and the other handlers of the tray life are in TrayLife.cpp.

void TForm_Main::TellNoSystemTray() {
    if (toldNoSystemTray_)
        return;
    toldNoSystemTray_ = true;
    std::fprintf(stderr, "brackenshade: no notification area (system tray); the window stays "
                         "on screen.\n");
    ShowNoSystemTrayNotice();
}

// One window at a time: while a dialog waits for its answer (the first start's master
// password), the notice waits for it, and it waits for the splash to end (the window takes its
// frame back then, and would stand in front of the notice). A notification area that has come
// meanwhile makes the notice needless.
void TForm_Main::ShowNoSystemTrayNotice() {
    if (!toldNoSystemTray_ || TrayIcon1->Available() || noSystemTrayNotice_)
        return;
    if (!Image_SplashScreen->isHidden()) {
        connect(this, &TForm_Main::SplashEnded, this, &TForm_Main::ShowNoSystemTrayNotice,
                Qt::SingleShotConnection);
        return;
    }
    if (QApplication::activeModalWidget()) {
        constexpr int kNoticeWaitMs = 100;
        QTimer::singleShot(kNoticeWaitMs, this, &TForm_Main::ShowNoSystemTrayNotice);
        return;
    }
    noSystemTrayNotice_ = ShowNotice(this, bs::Texts().Msg_NoSystemTray.Text(),
                                     bs::Texts().Title_NoSystemTray.Text(), BoxIcon::Information);
}

// The notice says something no longer true once a notification area is there.
void TForm_Main::CloseNoSystemTrayNotice() {
    if (noSystemTrayNotice_)
        noSystemTrayNotice_->close();
}

void TForm_Main::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    WMWindowPosChanging(event);
}

// The user may move the window but never resize it; only the program changes its size.
void TForm_Main::WMWindowPosChanging(QResizeEvent*) {
    if (SizingByProgram || !isVisible() || !allowedSize_.isValid())
        return;
    if (size() != allowedSize_)
        resize(allowedSize_);
}

void TForm_Main::ListBox_FoldersDrawItem(QPainter& canvas, int index, const QRect& rect,
                                         const QStyleOptionViewItem& option) {
    TFolder* folder = FolderOfLine(index);
    if (!folder) {
        DrawFolderLine(canvas, rect, option, ListBox_Folders, Bitmap_LockedMask, nullptr, {});
        if (const UnusableFolder* unusable = UnusableOfLine(index)) {
            // No state picture: the folder's state is not known. Its name in the disabled
            // colour, where a folder's name stands.
            canvas.save();
            canvas.setFont(ListBox_Folders->font());
            canvas.setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
            const QRect name = rect.adjusted(30, 1, -4, 0);
            canvas.drawText(
                name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                ShownFolderName(canvas.fontMetrics(), ShownName(*unusable), name.width()));
            canvas.restore();
        }
        return;
    }
    const bool encrypted = ShowsEncrypted(*folder);
    const FolderLook look = LookOf(*folder);
    const QImage* picture = look == FolderLook::Partly      ? &Bitmap_Incomplete
                            : look == FolderLook::Encrypted ? &Bitmap_Locked
                                                            : &Bitmap_Unlocked;
    DrawFolderLine(canvas, rect, option, ListBox_Folders, Bitmap_LockedMask, picture, folder->Name,
                   FormatText(*folder));
    // A redrawn selected line sets the command button's caption.
    if (index == ItemIndex())
        ShowCommandCaption(encrypted);
}

void TForm_Main::ListBox_FoldersClick() {
    UpdateEncryptDecryptCaption();
}

void TForm_Main::ListBox_FoldersDblClick() {
    Button_EncryptDecryptClick();
}

// The state pictures in words: a tool tip for whoever does not know the colours, and the line's
// name for a screen reader ("Letters, encrypted").
void TForm_Main::DescribeFolderStates() {
    const GlobalTexts& texts = bs::Texts();
    for (int line = 0; line < ListBox_Folders->count(); ++line) {
        TFolder* folder = FolderOfLine(line);
        QListWidgetItem* item = ListBox_Folders->item(line);
        if (!folder || !item)
            continue;
        QString state;
        QString tip;
        switch (LookOf(*folder)) {
        case FolderLook::Encrypted:
            state = tip = Qs(texts.Text_StateEncrypted.Text());
            break;
        case FolderLook::Decrypted:
            state = tip = Qs(texts.Text_StateDecrypted.Text());
            break;
        case FolderLook::Partly:
            state = Qs(texts.Text_StatePartly.Text());
            tip = state + QLatin1Char('\n') + Qs(texts.Text_StatePartlyWhy.Text());
            break;
        }
        item->setData(Qt::AccessibleTextRole,
                      state.isEmpty() ? Qs(folder->Name)
                                      : Qs(folder->Name) + QStringLiteral(", ") + state);
        item->setToolTip(tip);
    }
}

void TForm_Main::UpdateEncryptDecryptCaption() {
    DescribeFolderStates();
    TFolder* folder = FolderOfLine(ItemIndex());
    // Without a folder to work on the command does nothing: it is not offered.
    Button_EncryptDecrypt->setEnabled(folder != nullptr && !OperationRunning());
    if (!folder)
        return;
    ShowCommandCaption(folder->IsEncrypted());
}

void TForm_Main::ShowCommandCaption(bool encrypted) {
    ShowCaptionChoice(Button_EncryptDecrypt, encrypted ? 1 : 0);
}

// Both captions hold their access keys at once, so that a key means the same control whatever
// folder is selected.
void TForm_Main::SetCommandCaptions() {
    const QStringList captions = {Qs(Slots.Caption_EncryptButton.Text()),
                                  Qs(Slots.Caption_DecryptButton.Text())};
    TFolder* folder = FolderOfLine(ItemIndex());
    SetCaptionChoices(Button_EncryptDecrypt, captions, folder && folder->IsEncrypted() ? 1 : 0);
    DescribeFolderStates();
}

void TForm_Main::SetOperationControlsEnabled(bool enabled) {
    // The decorative picture too: its double-click would start a splash whose end gives the
    // focus to the disabled list.
    for (QWidget* w : {static_cast<QWidget*>(ListBox_Folders), static_cast<QWidget*>(Label_Folder),
                       static_cast<QWidget*>(Button_Help), static_cast<QWidget*>(Button_About),
                       static_cast<QWidget*>(Button_Setup), static_cast<QWidget*>(Image_RapaNui)})
        w->setEnabled(enabled);
    Button_EncryptDecrypt->setEnabled(enabled && FolderOfLine(ItemIndex()) != nullptr);
}

bool TForm_Main::OperationRunning() const {
    return !ListBox_Folders->isEnabled();
}

void TForm_Main::Button_EncryptDecryptClick() {
    const int index = ItemIndex();
    if (index < 0 || OperationRunning())
        return;
    TFolder* folder = FolderOfLine(index);
    if (!folder)
        return;
    SetOperationControlsEnabled(false);
    try {
        if (folder->IsEncrypted()) {
            TForm_VerifyPassword* verify = Forms().Form_VerifyPassword;
            if (verify) {
                verify->SetFolder(folder->Name);
                const bool strong = folder->Format == FolderFormat::Strong;
                verify->SetStrong(strong);
                int answer = verify->exec();
                // Cancelling the recovery key's entry goes back to the password question.
                while (answer == mrRecoveryKey && !RecoverFolder(this, *folder))
                    answer = verify->exec();
                if (answer == mrOk) {
                    std::string password = strong ? TypedText(verify->Edit_Password)
                                                  : Short(Cp(verify->Edit_Password->text()));
                    verify->Edit_Password->clear();
                    if (!folder->Decrypt(password))
                        ShowMessage(nullptr, bs::WrongPasswordText(*folder),
                                    bs::Texts().Title_WrongPassword.Text(), BoxIcon::Error);
                }
            }
        } else if (KeepWriterKeyFirst(*folder)) {
            folder->Encrypt();
        }
    } catch (const std::exception& e) {
        // The engine reports its expected failures itself; anything else still ends the
        // command, with the controls given back.
        ShowMessage(this, e.what(), Application().Title, BoxIcon::Error);
    }
    // Redraw the line at once, so the new state picture shows.
    if (QListWidgetItem* item = ListBox_Folders->item(index)) {
        const QRect line = ListBox_Folders->visualItemRect(item);
        ListBox_Folders->viewport()->update(line);
        ListBox_Folders->viewport()->repaint(line);
    }
    EndFolderOperation();
}

void TForm_Main::EndFolderOperation() {
    UpdateEncryptDecryptCaption();
    SetOperationControlsEnabled(true);
    // A session-end query that came during the command runs now.
    emit FolderOperationEnded();
}

void TForm_Main::Button_SetupClick() {
    QDialog* setup = Forms().Form_Setup;
    if (!setup)
        return;
    setup->exec();
    if (ListBox_Folders->count() > 0 && ItemIndex() >= 0)
        UpdateEncryptDecryptCaption();
}

void TForm_Main::Button_AboutClick() {
    if (TForm_About* about = Forms().Form_About)
        about->exec();
}

// The help command: the checks for a browser and for the help pages, then the help's table
// of contents through the help router; a failed check shows its message instead.
void TForm_Main::Button_HelpClick() {
    DesktopHelpEnvironment environment;
    switch (RunHelpCommand(environment).outcome) {
    case HelpCommandOutcome::BrowserNoHtmlHelp:
        ShowMessage(nullptr, Slots.Text_BrowserNoHtmlHelp.Text(), Application().Title,
                    BoxIcon::None);
        break;
    case HelpCommandOutcome::NoHtmlHelp:
        ShowMessage(nullptr, Slots.Text_NoHtmlHelp.Text(), Application().Title, BoxIcon::None);
        break;
    case HelpCommandOutcome::HelpRequested:
        break;
    }
}

void TForm_Main::Image_RapaNuiDblClick() {
    ShowSplashImage();
}

// TrayIcon1DblClick, the tray menu's commands and closeEvent are in TrayLife.cpp.

void TForm_Main::BringToFront() {
    if (isHidden() && !TrayBusy) {
        TrayIcon1DblClick();
        return;
    }
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TForm_Main::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        Button_EncryptDecrypt->isVisible() && Button_EncryptDecrypt->isEnabled()) {
        Button_EncryptDecrypt->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace bs

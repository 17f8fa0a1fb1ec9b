// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_Main: the program's one main window. It starts in the splash layout (only the splash
// picture) and otherwise shows the normal layout: the folder list, where each line carries a
// state picture (red: encrypted, green: not), and the buttons, among them the encrypt/decrypt
// command. Its tray icon and tray menu keep the program reachable while the window is hidden.
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "lang/DialogTexts.h"

class QAction;
class QFileSystemWatcher;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStyleOptionViewItem;
class QTimer;

namespace bs {

class TFolder;
class TFolderSet;
class TImage;
class THTMLhelpRouter;
class TSingleInstance;
class TTrayIcon;
struct UnusableFolder;

class TForm_Main : public QWidget {
    Q_OBJECT
public:
    TForm_Main(const EngineContext& context, const std::string& configDir,
               QWidget* parent = nullptr);
    ~TForm_Main() override;

    // Runs when the window is created. False when another instance runs: it has been asked to
    // come forward, and this process is to end at once with exit code 0.
    bool FormCreate();

    // Controls.
    TImage* Image_Title;
    QLabel* Label_Folder;
    QListWidget* ListBox_Folders;
    TImage* Image_RapaNui;
    QFrame* Panel_Split;
    QPushButton* Button_Help;
    QPushButton* Button_About;
    QPushButton* Button_Setup;
    QPushButton* Button_EncryptDecrypt;
    TImage* Image_SplashScreen;
    QTimer* Timer_SplashScreen;
    QMenu* PopupMenu_Tray;
    QAction* Properties;
    QAction* EncryptAll;
    QAction* Upgrade;
    QAction* About;
    QAction* Line;
    QAction* InternetSite;
    TTrayIcon* TrayIcon1;
    // Routes the program's help requests (nullptr when another router was made first).
    THTMLhelpRouter* HTMLhelpRouter1 = nullptr;

    // Owned by the window; the configuration dialog replaces it.
    std::unique_ptr<TFolderSet> FolderSet;
    QImage Bitmap_LockedMask;
    QImage Bitmap_Locked;
    QImage Bitmap_Unlocked;
    QImage Bitmap_Incomplete; // a drive of the folder is missing
    QImage Bitmap_Splash;
    // Caption_EncryptButton, Caption_DecryptButton and the help messages, written by the
    // catalogue.
    MainTexts Slots;
    // The web-site address given at start-up; the tray menu's InternetSite item opens it.
    std::string WebSiteCaption;

    // State of the window's module.
    bool SizingByProgram = false;
    bool FirstSplash = true;
    bool TrayBusy = false;
    QRect NormalBounds; // the client area of the normal layout, centred at the start

    // Where the splash picture is read from (set before FormCreate).
    std::string SplashFile;
    // How long one splash display lasts; tests shorten it.
    int SplashInterval = 3000;

    // The selected line, or -1.
    int ItemIndex() const;
    // The folder of a line of the list, or nullptr.
    TFolder* FolderOfLine(int index) const;
    // The folder that cannot be used of a line of the list (they follow the folders), or
    // nullptr.
    const UnusableFolder* UnusableOfLine(int index) const;
    // Refills the list with the names of FolderSet's folders and reads their states; the
    // folders that cannot be used follow, greyed.
    void FillFolderList();
    // Reads the folders from the disk again and refills the list, keeping the selected folder.
    void ReloadFolders();
    // Watches every drive's folder directory and reads the folders again when it changes.
    void WatchFolderDirectories();
    void FolderDirectoryChanged();

    void ShowSplashImage();
    QImage FineSplash(const QImage& normal) const;
    void HideSplashImage();
    // Sends the program to the tray: the window disappears and only the tray icon remains.
    // Where the desktop has no notification area the window stays on screen instead.
    void SendToTray();

    // A system command for the window (SC_CLOSE, SC_MINIMIZE; the low four bits are ignored).
    // While no folder operation runs, close sends the program to the tray and minimise
    // minimises the window; during one a close is dropped, so the process never ends mid-run.
    void WMSysCommand(int command);
    static constexpr int SC_MINIMIZE = 0xF020;
    static constexpr int SC_CLOSE = 0xF060;
    // The desktop session is ending: with "AutoEncrypt" set every folder that is not encrypted
    // is encrypted first. The answer is always 1 (the session may end).
    int WMQueryEndSession();
    // The folders the last query left unencrypted (names, code page 1252).
    std::vector<std::string> NotEncryptedAtSessionEnd;
    // A folder command of the window, the tray's "Encrypt all folders", the session-end
    // encryption or any other run of the progress dialog is under way.
    bool FolderOperationRunning() const;
    // The notification area is looked at now and then for as long as the program runs; when it
    // has been there and then is gone twice in a row, the window comes back on screen
    // (restored and raised, whether it was in the tray, minimised or shown) with a notice.
    void CheckTrayStillThere();
    int TrayWatchInterval = 5000;

    // Draws line `index` of the folder list into `rect` of the canvas.
    void ListBox_FoldersDrawItem(QPainter& canvas, int index, const QRect& rect,
                                 const QStyleOptionViewItem& option);

    TSingleInstance* SingleInstance() const { return singleInstance_; }

public slots:
    void FormPaint();
    void Timer_SplashScreenTimer();
    void ListBox_FoldersClick();
    void ListBox_FoldersDblClick();
    void Button_EncryptDecryptClick();
    void Button_SetupClick();
    void Button_AboutClick();
    void Button_HelpClick();
    void Image_RapaNuiDblClick();
    void UpdateEncryptDecryptCaption();
    // The command button's caption: Decrypt for an encrypted folder, else Encrypt.
    void ShowCommandCaption(bool encrypted);
    // The command button's two captions in the language of the slots.
    void SetCommandCaptions();
    // Each line's state in words: its tool tip and its name for a screen reader.
    void DescribeFolderStates();
    void EndFolderOperation();
    void TrayIcon1DblClick();
    void PropertiesClick();
    void EncryptAllClick();
    void AboutClick();
    void InternetSiteClick();
    // Another start of the program asked this one to come forward.
    void BringToFront();

signals:
    // A splash display has ended and the normal layout is in place.
    void SplashEnded();
    // A folder command or a tray command that ran the folder engine has ended.
    void FolderOperationEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WMWindowPosChanging(QResizeEvent* event);
    void SetClientSize(int width, int height);
    // A client area of `client`'s size whose window (frame included, once known) is centred on
    // the screen that holds the pointer.
    QRect CentredClientRect(QSize client) const;
    void DrawLogo();
    void SetOperationControlsEnabled(bool enabled);
    bool OperationRunning() const;
    void TellNoSystemTray();
    void ShowNoSystemTrayNotice();
    void CloseNoSystemTrayNotice();

    EngineContext context_;
    std::string configDir_;
    TSingleInstance* singleInstance_ = nullptr;
    QImage logo_;
    QImage logoMask_;
    QSize allowedSize_;
    bool toldNoSystemTray_ = false;
    // The notice that there is no notification area, while it is on screen.
    QPointer<QWidget> noSystemTrayNotice_;
    // The tray's "Encrypt all folders" or the session-end encryption is running.
    bool trayEncrypting_ = false;
    bool sessionEncrypting_ = false;
    QFileSystemWatcher* folderWatch_ = nullptr;
    QTimer* reloadTimer_ = nullptr;
    bool reloadPending_ = false;
    void StartTrayWatch();
    void TrayLost();
    QTimer* trayWatch_ = nullptr;
    int trayMisses_ = 0;
    // The notification area has been seen since the start or since it was last lost.
    bool trayWasThere_ = false;
};

} // namespace bs

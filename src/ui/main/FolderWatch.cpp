// SPDX-License-Identifier: GPL-3.0-or-later
// The window follows the disk: another program (the command-line tool) may create, encrypt,
// decrypt or delete folders at any time. Every drive's folder directory is watched, and the
// folders are read again when a definition file appears, changes or goes; while a command
// works on the folders the reading waits for its end.
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "engine/Folders.h"
#include "platform/Platform.h"
#include "ui/main/Mainwin.h"

namespace bs {

void TForm_Main::WatchFolderDirectories() {
    if (!folderWatch_) {
        folderWatch_ = new QFileSystemWatcher(this);
        reloadTimer_ = new QTimer(this);
        reloadTimer_->setSingleShot(true);
        reloadTimer_->setInterval(100); // a run writes several files: one reading for all
        connect(folderWatch_, &QFileSystemWatcher::directoryChanged, reloadTimer_,
                qOverload<>(&QTimer::start));
        connect(reloadTimer_, &QTimer::timeout, this, &TForm_Main::FolderDirectoryChanged);
        connect(this, &TForm_Main::FolderOperationEnded, this, [this] {
            if (reloadPending_)
                reloadTimer_->start();
        });
    }
    QStringList paths;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        const std::string dir = context_.platform->HostPath(FolderDirectory(letter));
        const std::string root = context_.platform->HostPath(DriveRoot(letter));
        // A drive without a folder directory yet: its root tells when one is made.
        if (!dir.empty() && QFileInfo::exists(QString::fromStdString(dir)))
            paths << QString::fromStdString(dir);
        else if (!root.empty())
            paths << QString::fromStdString(root);
    }
    const QStringList watched = folderWatch_->directories();
    if (!watched.isEmpty())
        folderWatch_->removePaths(watched);
    if (!paths.isEmpty())
        folderWatch_->addPaths(paths);
}

void TForm_Main::FolderDirectoryChanged() {
    // A command holds folders of the set (and the session end replaces it itself): the set
    // is read again once it has ended.
    if (FolderOperationRunning()) {
        reloadPending_ = true;
        return;
    }
    reloadPending_ = false;
    ReloadFolders();
    UpdateEncryptDecryptCaption();
    WatchFolderDirectories();
}

} // namespace bs

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/MainWindowHost.h"

#include <QListWidget>

#include "engine/Foldset.h"
#include "ui/main/Mainwin.h"

namespace bs {

// Each member forwards to the main window. The folder set is lent, not handed over, and the
// pointer may be null when the main window holds none.
const TFolderSet* TMainWindowSetupHost::FoldersToEdit() const {
    return main_.FolderSet.get();
}

int TMainWindowSetupHost::SelectedFolder() const {
    return main_.ItemIndex();
}

// The set's ownership moves to the main window and the list is refilled first. The index is then
// checked against the refilled count, so -1 or an index past the end leaves the selection as
// FillFolderList left it.
void TMainWindowSetupHost::TakeFolders(std::unique_ptr<TFolderSet> folders, int selectedIndex) {
    main_.FolderSet = std::move(folders);
    main_.FillFolderList();
    if (selectedIndex >= 0 && selectedIndex < main_.ListBox_Folders->count())
        main_.ListBox_Folders->setCurrentRow(selectedIndex);
}

const QImage& TMainWindowSetupHost::LockedMaskBitmap() const {
    return main_.Bitmap_LockedMask;
}

const QImage& TMainWindowSetupHost::LockedBitmap() const {
    return main_.Bitmap_Locked;
}

const QImage& TMainWindowSetupHost::UnlockedBitmap() const {
    return main_.Bitmap_Unlocked;
}

void TMainWindowSetupHost::ShowHelp() {
    main_.Button_HelpClick();
}

} // namespace bs
